#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>

#include "picture/PictureWriter.h"

class QAction;
class QFileDialog;
class QWidget;

namespace kestrune {

class TImage;
class TRunExplanation;
class TZoomArea;

// The actions of the view on its picture: Zoom in, Zoom out, Actual pixels, Save picture…, Copy
// picture, Open settings…, Copy settings as command and Replay the run…, with their keys and the
// view's context menu, where All digits in the readout is offered too; the file dialog, the picture
// file and the report of a failed save.
//
// It is the one owner of the view's actions: it sets their keys, connects each to what carries
// it out and offers them in the menu and in the windows that share them. Open settings… is
// carried out by the control panel, as it fills the panel's boxes, and Replay the run… by the
// replay window; both are handed in. It reads the raster, and zooms through the zoom area; it
// never writes the raster or the drawing state. The actions themselves are described with the
// window, which owns them.
class TPictureActions final : public QObject {
  Q_OBJECT

 public:
  struct TActions {
    QAction& zoomIn;
    QAction& zoomOut;
    QAction& actualPixels;
    QAction& save;
    QAction& copy;
    QAction& openSettings;
    QAction& copyCommand;
    QAction& replay;     // offered in the menu; the replay window does it
    QAction& allDigits;  // offered in the menu; the run's explanation keeps the setting
  };

  TPictureActions(QWidget& window, TActions actions, TZoomArea& zoomArea, const TImage& image,
                  const TRunExplanation& run, std::function<void()> replay);

  // What Open settings… does, in every window that offers it.
  void SetOpenSettings(std::function<void()> openSettings);
  // Offers Save picture…, Copy settings as command and Open settings… in another window too,
  // with their keys.
  void OfferIn(QWidget& otherWindow);

  // Asks for a file name and writes the raster there as PNG or PPM, by the name's ending.
  void SavePicture();
  // Writes the raster to the file, as PNG or PPM by the name's ending; a name without one gets
  // the ending of `chosen`. Returns false, after reporting why, when the file could not be written.
  bool SavePictureAs(const QString& fileName, TPictureFormat chosen = TPictureFormat::Png);
  // Puts the raster on the clipboard, at actual pixels whatever the zoom.
  void CopyPicture();
  // Puts on the clipboard the renderer's command line that draws the picture shown again, from
  // the settings of the run that drew it, at the raster's size, into kestrune.png.
  void CopySettingsAsCommand();
  // Opens the context menu at a point of the screen.
  void ShowMenu(QPoint at);

  // Stand-ins for the file dialog and the message box, for tests.
  void SetFileNameQuestion(std::function<QString()> question);
  void SetSaveErrorReport(std::function<void(const QString&)> report);

  QAction& ZoomInAction() { return actions_.zoomIn; }
  QAction& ZoomOutAction() { return actions_.zoomOut; }
  QAction& ActualPixelsAction() { return actions_.actualPixels; }
  QAction& SaveAction() { return actions_.save; }
  QAction& CopyAction() { return actions_.copy; }
  QAction& OpenSettingsAction() { return actions_.openSettings; }
  QAction& CopyCommandAction() { return actions_.copyCommand; }

 private:
  QWidget& window_;
  TActions actions_;
  const TImage& image_;
  // The run whose picture is saved: a saved picture carries its settings, and a copied command
  // draws them.
  const TRunExplanation& run_;
  std::function<void()> replay_;
  std::function<void()> openSettings_;
  std::function<QString()> fileNameQuestion_;
  std::function<void(const QString&)> saveErrorReport_;
};

}  // namespace kestrune
