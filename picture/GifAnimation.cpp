#include "picture/GifAnimation.h"

#include <gif_lib.h>

#include <algorithm>
#include <cctype>
#include <new>
#include <string>

#include "picture/PictureSettings.h"

namespace kestrune {

namespace {

extern "C" int GifWrite(GifFileType* gif, const GifByteType* bytes, int length) {
  return static_cast<TFileSink*>(gif->UserData)->Write(bytes, static_cast<std::size_t>(length))
             ? length
             : 0;
}

// A palette as a GIF colour table: red, green, blue, padded with black to a power of two, at
// least two entries.
ColorMapObject* ColourTable(const TPalette& palette) {
  GifColorType colours[TPalette::LargestSize] = {};
  for (int i = 0; i < palette.Size(); ++i) {
    const auto [red, green, blue] = palette.Colour(i);
    colours[i] = GifColorType{red, green, blue};
  }
  ColorMapObject* table = GifMakeMapObject(1 << palette.BitDepth(), colours);
  if (table == nullptr) throw std::bad_alloc();
  return table;
}

}  // namespace

TGifAnimation::TGifAnimation(TFileSink& sink, int width, int height, int frameDelay)
    : sink_(sink), width_(width), height_(height), frameDelay_(frameDelay) {
  int error = 0;
  gif_ = EGifOpen(&sink_, GifWrite, &error);
  if (gif_ == nullptr) {
    if (error == E_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
    throw TGifError(GifErrorString(error));
  }
  row_.resize(static_cast<std::size_t>(width));
}

TGifAnimation::~TGifAnimation() {
  // An animation given up half-way: its file is thrown away, so the trailer this writes does not
  // matter.
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

bool TGifAnimation::Failed() const {
  // A write that failed is the sink's to report, with the system's reason.
  if (sink_.Error() != 0) return false;
  if (gif_->Error == E_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
  throw TGifError(GifErrorString(gif_->Error));
}

// GIF89a, for the comments, the frame delays and the loop; the global colour table; and the
// application extension that browsers and viewers read as "loop for ever".
bool TGifAnimation::WriteHeader(const TPalette& palette) {
  EGifSetGifVersion(gif_, true);
  ColorMapObject* table = ColourTable(palette);
  const int written = EGifPutScreenDesc(gif_, width_, height_, 8, 0, table);
  GifFreeMapObject(table);
  if (written == GIF_ERROR) return false;
  static constexpr GifByteType Netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static constexpr GifByteType LoopForEver[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
         EGifPutExtensionBlock(gif_, sizeof Netscape, Netscape) != GIF_ERROR &&
         EGifPutExtensionBlock(gif_, sizeof LoopForEver, LoopForEver) != GIF_ERROR &&
         EGifPutExtensionTrailer(gif_) != GIF_ERROR;
}

bool TGifAnimation::AddFrame(const TRasterView& image, const TRunEntries& entries) {
  const std::optional<TPalette> palette = TPalette::Of(image);
  if (!palette)
    throw TGifError("a frame has more than " + std::to_string(TPalette::LargestSize) +
                    " colours, more than a GIF holds");
  if (!global_) {
    global_ = palette;
    if (!WriteHeader(*palette)) return Failed();
  }
  // A frame whose colours are all in the global table is indexed by it; any other brings its own.
  const bool own = !global_->Holds(*palette);
  const TPalette& indexing = own ? *palette : *global_;

  const std::string comment =
      std::string(SettingsKeyword) + ": " + SettingsText({entries, width_, height_});
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSAL_UNSPECIFIED;
  control.UserInputFlag = false;
  control.DelayTime = frameDelay_;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType controlBytes[4];
  const std::size_t controlSize = EGifGCBToExtension(&control, controlBytes);
  ColorMapObject* table = own ? ColourTable(*palette) : nullptr;
  // giflib 5.2 keeps a copy of the last frame's own table and, given none for the next frame,
  // forgets it without freeing it: a frame on the global table after one with its own would leak
  // the copy (LeakSanitizer found it). It is freed here, and the field left empty as giflib leaves
  // it.
  if (table == nullptr && gif_->Image.ColorMap != nullptr) {
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
  const bool described =
      EGifPutComment(gif_, comment.c_str()) != GIF_ERROR &&
      EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(controlSize), controlBytes) !=
          GIF_ERROR &&
      EGifPutImageDesc(gif_, 0, 0, width_, height_, false, table) != GIF_ERROR;
  if (table != nullptr) GifFreeMapObject(table);
  if (!described) return Failed();
  for (int y = 0; y < height_; ++y) {
    indexing.IndexRow(image, y, row_.data(), 8);
    if (EGifPutLine(gif_, row_.data(), width_) == GIF_ERROR) return Failed();
  }
  // Each frame goes to the file once encoded, so that the sink's buffer holds at most one frame
  // (up to its block) whether the animation has ten frames or a thousand.
  return sink_.Flush();
}

bool TGifAnimation::Finish() {
  if (!global_) throw TGifError("an animation needs at least one frame");
  int error = 0;
  const int closed = EGifCloseFile(gif_, &error);
  gif_ = nullptr;
  if (closed == GIF_ERROR && sink_.Error() == 0) {
    if (error == E_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
    throw TGifError(GifErrorString(error));
  }
  return sink_.Flush();
}

}  // namespace kestrune
