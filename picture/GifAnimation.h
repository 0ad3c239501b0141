#pragma once

// An animated GIF written frame by frame: raster (blue, green, red) -> the frame's few colours in
// a palette -> one index byte a pixel -> giflib's LZW encoder -> the file sink. Each frame is
// encoded as soon as it is given and nothing of it is kept, so the memory an animation needs does
// not grow with its frames.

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

struct GifFileType;

namespace kestrune {

// An animation that cannot be encoded, for a reason of its own rather than a failed write: a frame
// of more than 256 colours, or the encoder's failure. The message names the reason.
class TGifError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The frames of one animation, all of one size, each shown for the same delay; the animation
// loops for ever. Every pixel of a frame decodes to exactly the raster's colour: the first frame's
// colours are the global colour table, and a frame with a colour that table lacks carries a table
// of its own. Before each frame a comment holds the settings of the run that drew it, the same
// line a PNG carries ("Kestrune settings: alfa=5 beta=20 ... size=500x500").
class TGifAnimation {
 public:
  // The GIF stores a delay as a 16-bit count of hundredths of a second.
  static constexpr int LargestFrameDelay = 65535;

  // Nothing is written until the first frame, whose colours the file's header holds.
  TGifAnimation(TFileSink& sink, int width, int height, int frameDelay);  // throws TGifError
  ~TGifAnimation();

  TGifAnimation(const TGifAnimation&) = delete;
  TGifAnimation& operator=(const TGifAnimation&) = delete;

  // Appends a frame of the animation's size, drawn by a run of `entries`. Returns false once a
  // write has failed; the sink keeps the system's reason. Throws TGifError or std::bad_alloc.
  bool AddFrame(const TRasterView& image, const TRunEntries& entries);
  // Ends the file after its last frame, of at least one. Returns false when a write failed. Throws
  // TGifError.
  bool Finish();

 private:
  bool WriteHeader(const TPalette& palette);
  // After a step that failed: false when a write failed, as the sink keeps the system's reason;
  // else the encoder's own failure is thrown.
  bool Failed() const;

  TFileSink& sink_;
  GifFileType* gif_ = nullptr;
  int width_, height_, frameDelay_;
  std::optional<TPalette> global_;  // the first frame's colours
  std::vector<std::uint8_t> row_;   // one row of indices
};

}  // namespace kestrune
