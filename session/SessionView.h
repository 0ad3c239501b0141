#pragma once

// A view of a fixed size with everything a front end without widgets of its own shows in it: the
// session, the raster the runs draw into with the box of what they wrote since it was last shown,
// and the replay the view opens. The page's bindings (web/bindings.cpp and the files beside it)
// only turn its answers into JavaScript values.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/DrawState.h"
#include "engine/RasterImage.h"
#include "plot/PlotRun.h"
#include "plot/RunReplay.h"
#include "plot/RunWords.h"
#include "session/Session.h"

namespace kestrune {

// A box of pixels: all 0 for none.
struct TPixelBox {
  int X = 0, Y = 0, Width = 0, Height = 0;
  friend bool operator==(const TPixelBox&, const TPixelBox&) = default;
};

// A raster in memory, three bytes a pixel (blue, green, red) as the engine writes it, and the box
// of the pixels written since it was last taken.
class TChangedImage final : public TRasterImage {
 public:
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  std::uint8_t* ScanLine(int y) override;
  const std::uint8_t* ScanLine(int y) const;
  void Written(TScreenPoint first, TScreenPoint last) override;
  void SetPanelSize(int, int) override {}
  void ReleaseImageAlignment() override {}
  void NewRaster() override;
  void SetRasterSize(int width, int height) override;
  void SetImageControlSize(int, int) override {}
  void ShowImage() override {}

  // The whole raster counts as written.
  void TouchAll() { Touch(0, 0, width_ - 1, height_ - 1); }
  // The box written since the last call.
  TPixelBox TakeWritten();

 private:
  void Touch(int left, int top, int right, int bottom);

  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> bytes_;
  int left_ = INT32_MAX, top_ = INT32_MAX, right_ = -1, bottom_ = -1;
};

// A host whose view shows itself: the front end gives its events their turn between two steps of
// the session, so ProcessEvents has nothing to do, and a family that never ends goes on drawing,
// as on the desktop, until the run is stopped.
class TKeepDrawingHost final : public TPlotHost {
 public:
  void ShowView() override {}
  void RepaintView() override {}
  void ProcessEvents() override {}
  TStalledFamilyAction FamilyStalled(TFamily) override { return TStalledFamilyAction::KeepDrawing; }
};

class TSessionView {
 public:
  TSessionView(int width, int height);
  TSessionView(const TSessionView&) = delete;
  TSessionView& operator=(const TSessionView&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  TSession& Session() { return session_; }
  const TSession& Session() const { return session_; }

  // Start with the boxes' texts: a Start with no run drawing closes the replay first.
  bool Start(const TBoxTexts& texts);

  // The shown raster's pixels (the replay's while it is open) changed since the last call, the
  // whole raster's red, green, blue and alpha bytes in Rgba() brought up to date in that box.
  TPixelBox TakeChanged();
  const std::vector<std::uint8_t>& Rgba() const { return rgba_; }
  // The picture the runs drew (not the replay's), red, green, blue bytes a pixel, top row first.
  std::string Rgb() const;

  // The readout of `pixel` as the view shows it now: at the replay's step while it is open.
  std::vector<TWordLine> Readout(TScreenPoint pixel) const;
  // The writes list of `pixel`: every write in the whole run, as the desktop's replay lists them;
  // none while a run draws, before any has ended or where memory runs out. Without the replay
  // open, one is made for the answer and let go.
  std::vector<TWordLine> WriteList(TScreenPoint pixel) const;

  // The replay of the picture's trace, from its end; false while a run draws, before any has, or
  // where memory runs out (ReplayWhy says which).
  bool OpenReplay();
  void CloseReplay();
  const TRunReplay* Replay() const { return replay_.get(); }
  // Why the replay shows no steps, in every front end's words: "" where it opens.
  std::string ReplayWhy() const;
  void ReplayMove(TReplayMove move);
  // To event `position`, or the last where it is past it.
  void ReplaySeek(std::size_t position);
  // A frame of play (TReplayPlayer::Advance); true at the end, and where no replay is open.
  bool ReplayPlay(TReplayPlayer& player, double milliseconds, double speed, TReplayMove by);
  // What the overlay draws for the step, the mouse over `hovered` (any pixel off the picture for
  // none); empty while no step is shown.
  std::vector<TMarkShape> ReplayMarks(TScreenPoint hovered) const;

 private:
  const std::uint8_t* ShownRow(int y) const;
  bool InView(TScreenPoint pixel) const;

  int width_, height_;
  TChangedImage image_;
  TDrawState state_{image_};
  TKeepDrawingHost host_;
  TSession session_{state_, host_};
  std::unique_ptr<TRunReplay> replay_;
  // The replay's raster changed since it was last taken.
  bool replayChanged_ = false;
  // The last OpenReplay ran out of memory.
  bool replayFailed_ = false;
  std::vector<std::uint8_t> rgba_;
};

}  // namespace kestrune
