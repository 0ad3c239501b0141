#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "plot/RunReplay.h"
#include "ui/ReplayHoverMark.h"
#include "ui/ReplayOverlay.h"
#include "ui/ReplayWritesList.h"

namespace Ui {
class ReplayWindow;
}

namespace kestrune {

class TImage;
class TZoomArea;
class TRunExplanation;
class TRunReplay;

// The step-through replay of the run whose picture the view shows: a small window of its own
// beside the view, whose client area keeps its size. Steps of one pixel, one segment or one curve,
// Home and End, play and pause at a chosen speed and a slider over the whole run take the view to
// the raster as it stood after any step, with the step written out as a learner would write it.
//
// This is the player. It owns the replay of the trace (plot/RunReplay.h), the overlay on the
// view's image with the current step's mark, the list of a pixel's writes (ReplayWritesList.h)
// and the marking of the segment under the mouse (ReplayHoverMark.h), and asks the image to paint
// the replayed raster in its raster's place while it is open. It may not write the view's raster
// or the drawing state: closing it shows the picture again, and saving or copying always gives
// the picture. A picture of several runs is replayed as it was drawn. A new run takes the replay
// off the view while it draws; once it ends, the replay follows it, at its last step.
class TReplayWindow final : public QWidget {
  Q_OBJECT

 public:
  TReplayWindow(QWidget& view, TImage& image, TZoomArea& zoomArea, TRunExplanation& explanation);
  ~TReplayWindow() override;

  // Shows the window beside the view, or raises it, with the replay of the run shown.
  void Open();

  // The replay of the run shown; nullptr where there is none (no run, a run drawing, memory, or
  // the window closed).
  const TRunReplay* Replay() const { return replay_.get(); }
  // Goes to the raster after `position` steps.
  void SeekTo(std::size_t position);
  // The step as the text panel shows it, and why there is no replay when there is none.
  QString StepText() const;
  QString Notice() const;
  bool Playing() const { return player_.isActive(); }
  TReplayOverlay& Overlay();

  // The mouse at a point of the view's image, or off the picture: the segment that wrote the
  // pixel there is marked beside the current one, its ideal line too at the grid's zoom.
  void Hover(std::optional<QPointF> imagePoint);
  // A click on the view's image while the replay is open: the pixel there is the one whose writes
  // the list offers, until a step writes another.
  void ChoosePixel(QPointF imagePoint);

 signals:
  // The view shows another picture: a step of the replay, or the run's whole picture again.
  void PictureShown();

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void Load();
  void Unload();
  void SayWhy(const QString& notice);
  void Follow();
  void ShowStep();
  void ShowPosition();
  void GoToTyped();
  void ShowLineSamples();
  void PlayOrPause();
  void Play();
  void Pause();
  void Tick();

  std::unique_ptr<Ui::ReplayWindow> ui_;
  QWidget& view_;
  // The image and its overlay are the view's, taken down before this window.
  QPointer<TImage> image_;
  QPointer<TZoomArea> zoomArea_;
  TRunExplanation& explanation_;
  QPointer<TReplayOverlay> overlay_;
  std::unique_ptr<TRunReplay> replay_;
  // The replay's raster as the image paints it, over the replay's own memory.
  QImage shown_;
  QTimer player_;
  TReplayWritesList* writes_;
  TReplayHoverMark hover_;
  // The steps play owes, a pixel, a segment or a curve at a time.
  TReplayPlayer pacing_;
};

}  // namespace kestrune
