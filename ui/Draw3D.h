#pragma once

#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "engine/DrawState.h"
#include "engine/RasterImage.h"
#include "picture/PictureWriter.h"
#include "plot/PlotRun.h"

namespace Ui {
class Draw3D;
}

class QAction;
class QLabel;

namespace kestrune {

class TImage;
class TRasterView;

// The view window. It holds the drawing state and shows its raster: a panel with a raised one-pixel
// bevel at 0,0 of a scrolling client area, and the image at 1,1 inside the panel.
//
// Until SetImageSize takes them out of it, the panel fills the client area and the image fills the
// inside of the panel's bevel; from then on both keep the size they were given, and a client area
// smaller than the panel gets scroll bars.
//
// It is the program's main window: closing it ends the program once the handler that is running
// (a plot run, say) has returned, and minimizing it minimizes every other window with it. A run
// that would never return, its family stalled, then ends that family, so that closing the window
// always ends the program, the control panel hidden or not.
//
// The view is also a tool for looking at the picture: it zooms in whole steps, every raster pixel
// a block of one colour (Ctrl + wheel, Ctrl + plus, Ctrl + minus, Ctrl + 0 for actual pixels),
// tells the column, row, colour and plane point of the pixel under the mouse, saves the raster
// as a PNG or PPM file and copies it to the clipboard. None of this changes the raster, the
// drawing state or the client area the program reads.
class TDraw3D final : public QWidget, public TRasterImage, public TPlotHost {
  Q_OBJECT

 public:
  explicit TDraw3D(QWidget* parent = nullptr);
  ~TDraw3D() override;

  TDrawState& State() { return state_; }
  TImage& Image();
  QWidget& Panel();

  // The client area as the program sees it: the part of the window that shows its contents,
  // without the scroll bars.
  int ClientWidth() const;
  int ClientHeight() const;
  QSize ClientSize() const;

  // TRasterImage: the image control's size, never more than the raster holds.
  int Width() const override;
  int Height() const override;
  std::uint8_t* ScanLine(int y) override;
  void Written(TScreenPoint first, TScreenPoint last) override;
  void SetPanelSize(int width, int height) override;
  void ReleaseImageAlignment() override;
  void NewRaster() override;
  void SetRasterSize(int width, int height) override;
  void SetImageControlSize(int width, int height) override;
  void ShowImage() override;

  // TPlotHost.
  void ShowView() override;
  void RepaintView() override;
  void ProcessEvents() override;
  void WindowSet() override;
  TStalledFamilyAction FamilyStalled(TFamily family) override;

  // Zoom: raster pixels shown as blocks of Zoom() x Zoom() screen pixels, 1 to LargestZoom.
  static constexpr int LargestZoom = 16;
  int Zoom() const;
  // Sets the zoom, keeping the raster pixel at `anchor` (a point of the scrolling area's viewport)
  // where it is, as far as the scroll bars allow.
  void ZoomTo(int zoom, QPointF anchor);
  void ZoomIn();
  void ZoomOut();
  void ActualPixels();

  // What the readout shows for a raster pixel (x its column, y its row); empty outside the
  // picture.
  QString ReadoutText(QPoint pixel) const;
  // The readout as it stands, empty while hidden.
  QString Readout() const;

  // Asks for a file name and writes the raster there as PNG or PPM, by the name's ending.
  void SavePicture();
  // Writes the raster to the file, as PNG or PPM by the name's ending; a name without one gets
  // the ending of `chosen`. Returns false, after reporting why, when the file could not be written.
  bool SavePictureAs(const QString& fileName, TPictureFormat chosen = TPictureFormat::Png);
  void CopyPicture();

  // Stand-ins for the file dialog and the message box, for tests.
  void SetFileNameQuestion(std::function<QString()> question);
  void SetSaveErrorReport(std::function<void(const QString&)> report);

  QAction& ZoomInAction() { return *zoomIn_; }
  QAction& ZoomOutAction() { return *zoomOut_; }
  QAction& ActualPixelsAction() { return *actualPixels_; }
  QAction& SaveAction() { return *save_; }
  QAction& CopyAction() { return *copy_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // An action of the view, in its context menu, with its keys working anywhere in the window.
  // The text is also the name assistive technology reads.
  QAction* AddAction(const QString& text, const QList<QKeySequence>& shortcuts,
                     void (TDraw3D::*handler)());
  QSize ImageControlSize() const;
  // The zoom `steps` steps in (or out, below 0) from the present one.
  int ZoomedBy(int steps) const;
  void PlaceZoomed();
  QPointF ZoomAnchor() const;
  void ShowContextMenu(QPoint at);
  void ShowReadout(QPointF imagePoint);
  void HideReadout();
  TRasterView RasterView() const;

  std::unique_ptr<Ui::Draw3D> ui_;
  TDrawState state_{*this};
  // The sizes the drawing code gave the panel and the image, which zooming multiplies.
  std::optional<QSize> panelSize_;
  std::optional<QSize> imageSize_;
  // Whether the last run set its window mapping, so that plane points can be read.
  bool windowSet_ = false;
  // Where the mouse is over the picture, on the screen, while it is.
  std::optional<QPointF> mouse_;
  // Wheel turns below one notch, kept until they add up to one.
  int wheelAngle_ = 0;
  QAction* zoomIn_ = nullptr;
  QAction* zoomOut_ = nullptr;
  QAction* actualPixels_ = nullptr;
  QAction* save_ = nullptr;
  QAction* copy_ = nullptr;
  QLabel* readout_ = nullptr;
  std::function<QString()> fileNameQuestion_;
  std::function<void(const QString&)> saveErrorReport_;
  QList<QPointer<QWidget>> minimizedWithMe_;
  // Set once closing the window has asked the program to end.
  bool closeRequested_ = false;
};

}  // namespace kestrune
