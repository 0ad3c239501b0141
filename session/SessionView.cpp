/*
 * Keeps one RGBA copy of whichever raster is shown, the drawn picture or the replay's, and
 * recopies what has changed. Drawing widens a box through Written, moving the replay sets
 * replayChanged_, and TakeChanged resets the one it reads, so a second caller would miss what the
 * first took. The replay is built on the session's trace, so it opens only while the session
 * offers one, and Start closes it before a new picture clears that trace.
 */
#include "session/SessionView.h"

#include <algorithm>
#include <new>
#include <optional>

namespace kestrune {

std::uint8_t* TChangedImage::ScanLine(int y) {
  return bytes_.data() + static_cast<std::size_t>(y) * width_ * 3;
}

const std::uint8_t* TChangedImage::ScanLine(int y) const {
  return bytes_.data() + static_cast<std::size_t>(y) * width_ * 3;
}

void TChangedImage::Written(TScreenPoint first, TScreenPoint last) {
  Touch(std::min(first.x, last.x), std::min(first.y, last.y), std::max(first.x, last.x),
        std::max(first.y, last.y));
}

void TChangedImage::NewRaster() {
  width_ = height_ = 0;
  bytes_.clear();
}

void TChangedImage::SetRasterSize(int width, int height) {
  NewRaster();
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  bytes_.assign(static_cast<std::size_t>(width_) * height_ * 3, 0);
  TouchAll();
}

TPixelBox TChangedImage::TakeWritten() {
  // INT32_MAX at the left and top with -1 at the right and bottom stands for nothing written, so
  // the first Touch sets all four edges. The edges are inclusive: columns 3 to 5 give a width of
  // 3.
  if (left_ > right_ || top_ > bottom_) return {};
  const TPixelBox box{left_, top_, right_ - left_ + 1, bottom_ - top_ + 1};
  left_ = top_ = INT32_MAX;
  right_ = bottom_ = -1;
  return box;
}

void TChangedImage::Touch(int left, int top, int right, int bottom) {
  left_ = std::min(left_, left);
  top_ = std::min(top_, top);
  right_ = std::max(right_, right);
  bottom_ = std::max(bottom_, bottom);
}

TSessionView::TSessionView(int width, int height) : width_(width), height_(height) {
  state_.SetImageSize(width_, height_);
  state_.ClearImage(255, 255, 255);
  // Alpha becomes 255 here once; TakeChanged writes the other three bytes and leaves it.
  rgba_.assign(static_cast<std::size_t>(width_) * height_ * 4, 255);
}

bool TSessionView::Start(const TBoxTexts& texts) {
  if (session_.RunsInProgress() == 0) CloseReplay();
  return session_.Start(texts);
}

TPixelBox TSessionView::TakeChanged() {
  TPixelBox box;
  if (!replay_) {
    box = image_.TakeWritten();
  } else if (replayChanged_) {
    // The flag says that the replay moved, not where, so the whole raster is copied.
    replayChanged_ = false;
    box = {0, 0, width_, height_};
  }
  for (int y = box.Y; y < box.Y + box.Height; ++y) {
    const std::uint8_t* from = ShownRow(y) + box.X * 3;
    // Three bytes a pixel in, four out: x 5, y 2 in a view 100 wide goes to byte (2 * 100 + 5) * 4
    // = 820. The loop turns blue, green, red into red, green, blue.
    std::uint8_t* to = rgba_.data() + (static_cast<std::size_t>(y) * width_ + box.X) * 4;
    for (int x = 0; x < box.Width; ++x, from += 3, to += 4) {
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
    }
  }
  return box;
}

std::string TSessionView::Rgb() const {
  std::string rgb(static_cast<std::size_t>(width_) * height_ * 3, '\0');
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* from = image_.ScanLine(y);
    char* to = rgb.data() + static_cast<std::size_t>(y) * width_ * 3;
    for (int x = 0; x < width_; ++x, from += 3, to += 3) {
      to[0] = static_cast<char>(from[2]);
      to[1] = static_cast<char>(from[1]);
      to[2] = static_cast<char>(from[0]);
    }
  }
  return rgb;
}

std::vector<TWordLine> TSessionView::Readout(TScreenPoint pixel) const {
  if (!InView(pixel)) return {};
  const std::uint8_t* bytes = ShownRow(pixel.y) + 3 * pixel.x;
  std::optional<std::size_t> shown;
  // With the replay open but no current step, no write is shown yet, so 0 is passed; an empty
  // value would mean all of them.
  if (replay_) shown = replay_->Current() != nullptr ? replay_->Current()->WritesAfter : 0;
  return session_.Readout(pixel, bytes[2], bytes[1], bytes[0], shown);
}

std::vector<TWordLine> TSessionView::WriteList(TScreenPoint pixel) const {
  if (session_.Trace() == nullptr || !InView(pixel)) return {};
  // Holds a replay made just for this answer until the list has been built from it.
  std::unique_ptr<TRunReplay> made;
  const TRunReplay* replay = replay_.get();
  try {
    if (replay == nullptr) {
      made = std::make_unique<TRunReplay>(*session_.Trace(), width_, height_);
      replay = made.get();
    }
    return WriteListLines(*replay, pixel, session_.NumberStyle());
  } catch (const std::bad_alloc&) {
    return {};
  }
}

bool TSessionView::OpenReplay() {
  if (session_.Trace() == nullptr) return false;
  try {
    // If memory runs out here, the assignment never happens and a replay already open stays;
    // ReplayWhy therefore reports the failure only where none is open.
    replay_ = std::make_unique<TRunReplay>(*session_.Trace(), width_, height_);
  } catch (const std::bad_alloc&) {
    replayFailed_ = true;
    return false;
  }
  replayFailed_ = false;
  replayChanged_ = true;
  return true;
}

void TSessionView::CloseReplay() {
  if (!replay_) return;
  replay_.reset();
  // Rgba() may still hold the replay's pixels, so the next TakeChanged must copy the whole picture
  // over them.
  image_.TouchAll();
}

std::string TSessionView::ReplayWhy() const {
  if (session_.RunsInProgress() > 0) return NoReplayLine(TNoReplay::RunDrawing);
  if (session_.Trace() == nullptr) return NoReplayLine(TNoReplay::NoFinishedRun);
  if (replayFailed_ && !replay_) return NoReplayLine(TNoReplay::OutOfMemory);
  return {};
}

void TSessionView::ReplayMove(TReplayMove move) {
  if (replay_) ReplaySeek(replay_->PositionAfter(move));
}

void TSessionView::ReplaySeek(std::size_t position) {
  if (!replay_) return;
  replay_->Seek(std::min(position, replay_->Steps()));
  replayChanged_ = true;
}

bool TSessionView::ReplayPlay(TReplayPlayer& player, double milliseconds, double speed,
                              TReplayMove by) {
  if (!replay_) return true;
  const std::size_t before = replay_->Position();
  const bool atEnd = player.Advance(*replay_, milliseconds, speed, by);
  // A frame that owes no step leaves the raster shown as it is.
  if (replay_->Position() != before) replayChanged_ = true;
  return atEnd;
}

std::vector<TMarkShape> TSessionView::ReplayMarks(TScreenPoint hovered) const {
  if (!replay_) return {};
  const std::optional<TSegmentMark> current = replay_->CurrentMark();
  if (!current) return {};
  const std::optional<TSegmentMark> mark = replay_->MarkOfPixel(hovered);
  // Null where the hovered pixel has no mark; the current step's mark is still passed.
  return MarkShapes(*current, mark ? &*mark : nullptr);
}

const std::uint8_t* TSessionView::ShownRow(int y) const {
  if (replay_) return replay_->Raster().ScanLine(y);
  return image_.ScanLine(y);
}

bool TSessionView::InView(TScreenPoint pixel) const {
  return pixel.x >= 0 && pixel.y >= 0 && pixel.x < width_ && pixel.y < height_;
}

}  // namespace kestrune
