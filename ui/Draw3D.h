#pragma once

#include <QList>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <memory>

#include "engine/DrawState.h"
#include "engine/RasterImage.h"
#include "plot/PlotRun.h"

namespace Ui {
class Draw3D;
}

namespace kestrune {

class TImage;
class TPictureActions;
class TPixelReadout;
class TReplayWindow;
class TRunExplanation;
class TZoomArea;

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
// The window owns its widgets, the raster the engine draws into, the host of the plot run, and
// its close and minimize policy. The view is also a tool for looking at the picture, in rooms of
// its own that the window holds: the zoom area (the zoom, its mappings between the image and the
// raster, scrolling, and the client size the program reads, the same at every zoom), the pixel
// readout with the explanation of the run that drew each pixel, the picture actions (every
// action of the view, with its keys and the menu), and the step-through replay of the run, in a
// small window of its own beside this one.
// None of them changes the raster or the drawing state.
class TDraw3D final : public QWidget, public TRasterImage, public TPlotHost {
  Q_OBJECT

 public:
  explicit TDraw3D(QWidget* parent = nullptr);
  ~TDraw3D() override;

  TDrawState& State() { return state_; }
  TImage& Image();
  QWidget& Panel();
  TZoomArea& ZoomArea() { return *zoomArea_; }
  TPixelReadout& Readout() { return *readout_; }
  TPictureActions& Actions() { return *actions_; }
  TRunExplanation& Explanation() { return *explanation_; }
  // The replay window, made when it is first asked for: a program that never replays never
  // builds it.
  TReplayWindow& Replay();

  // The client area as the program sees it, as the zoom area works it out: at actual pixels
  // whatever the zoom.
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
  TStalledFamilyAction FamilyStalled(TFamily family) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QSize ImageControlSize() const;
  // Says again what the readout says of the pixel under the mouse, which may have changed.
  void RefreshReadout();

  std::unique_ptr<Ui::Draw3D> ui_;
  TDrawState state_{*this};
  std::unique_ptr<TRunExplanation> explanation_;
  TZoomArea* zoomArea_ = nullptr;
  TPixelReadout* readout_ = nullptr;
  TPictureActions* actions_ = nullptr;
  TReplayWindow* replay_ = nullptr;
  QList<QPointer<QWidget>> minimizedWithMe_;
  // Set once closing the window has asked the program to end.
  bool closeRequested_ = false;
};

}  // namespace kestrune
