#pragma once

// An animated GIF written frame by frame: raster (blue, green, red) -> one pass that finds the
// frame's few colours and indexes its pixels (TIndexedImage) -> LZW codes (TGifLzw) -> the frame's
// bytes -> the file sink. A frame is encoded apart from the file, on any thread, and appended in
// order; nothing of it is kept once written, so the memory an animation needs does not grow with
// its frames.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "picture/FileSink.h"
#include "picture/Palette.h"
#include "picture/PictureWriter.h"
#include "picture/RasterView.h"
#include "plot/RunEntries.h"

namespace kestrune {

// An animation that cannot be encoded, for a reason of its own rather than a failed write: a frame
// of more than 256 colours, or no frame at all. The message names the reason.
class TGifError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One frame encoded, ready to be appended: a comment with the settings of the run that drew it,
// the delay, the image descriptor, a colour table of its own where it needs one, and the
// compressed pixels.
struct TGifFrame {
  TPalette Palette;  // the frame's colours, in order of first appearance
  std::vector<std::uint8_t> Bytes;
};

// The frames of one animation, all of one size, each shown for the same delay; the animation
// loops for ever. Every pixel of a frame decodes to exactly the raster's colour: the first frame's
// colours are the global colour table, and a frame with a colour that table lacks carries a table
// of its own. Before each frame a comment holds the settings of the run that drew it, the same
// line a PNG carries ("Kestrune settings: alfa=5 beta=20 ... size=500x500"). The bytes depend
// only on the frames, not on which thread encoded which.
class TGifAnimation {
 public:
  // The GIF stores a delay as a 16-bit count of hundredths of a second.
  static constexpr int LargestFrameDelay = 65535;

  // Nothing is written until the first frame, whose colours the file's header holds.
  TGifAnimation(TFileSink& sink, int width, int height);

  TGifAnimation(const TGifAnimation&) = delete;
  TGifAnimation& operator=(const TGifAnimation&) = delete;

  // Encodes a frame drawn by a run of `entries` into `frame`, reusing its room and that of
  // `indexed`, which is left holding the frame's indices. `first` is the palette of the
  // animation's first frame, its global colour table; nullptr when this is the first frame.
  // Touches no animation, so frames may be encoded on several threads at once. Throws TGifError
  // or std::bad_alloc.
  static void EncodeFrame(const TRasterView& image, const TRunEntries& entries, int frameDelay,
                          const TPalette* first, TIndexedImage& indexed, TGifFrame& frame);

  // Appends a frame of the animation's size, encoded, unless it is the first, with the first
  // frame's palette. Returns false once a write has failed; the sink
  // keeps the system's reason.
  bool AddFrame(const TGifFrame& frame);
  // Ends the file after its last frame, of at least one. Returns false when a write failed. Throws
  // TGifError.
  bool Finish();

 private:
  TFileSink& sink_;
  int width_, height_;
  bool started_ = false;
};

}  // namespace kestrune
