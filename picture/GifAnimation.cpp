#include "picture/GifAnimation.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "picture/GifLzw.h"
#include "picture/PictureSettings.h"

namespace kestrune {

namespace {

void PutWord(std::vector<std::uint8_t>& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// A palette as a GIF colour table: red, green, blue, padded with black to a power of two, at
// least two entries.
void PutColourTable(std::vector<std::uint8_t>& out, const TPalette& palette) {
  const int size = 1 << palette.BitDepth();
  for (int i = 0; i < size; ++i) {
    const std::array<std::uint8_t, 3> colour =
        i < palette.Size() ? palette.Colour(i) : std::array<std::uint8_t, 3>{};
    out.insert(out.end(), colour.begin(), colour.end());
  }
}

// The frame's indices, in the frame's own palette, as the indices of `table`, one run at a time.
void PutPixels(const TIndexedImage& indexed, const std::array<std::uint8_t, 256>& toTable,
               int codeSize, std::vector<std::uint8_t>& out) {
  TGifLzw lzw(codeSize, out);
  for (const std::uint32_t run : indexed.Runs())
    lzw.PutRun(toTable[TIndexedImage::RunIndex(run)], TIndexedImage::RunLength(run));
  lzw.Finish();
}

}  // namespace

TGifAnimation::TGifAnimation(TFileSink& sink, int width, int height)
    : sink_(sink), width_(width), height_(height) {}

void TGifAnimation::EncodeFrame(const TRasterView& image, const TRunEntries& entries,
                                int frameDelay, const TPalette* first, TIndexedImage& indexed,
                                TGifFrame& frame) {
  if (!indexed.Index(image))
    throw TGifError("a frame has more than " + std::to_string(TPalette::LargestSize) +
                    " colours, more than a GIF holds");
  frame.Palette = indexed.Palette();
  // A frame whose colours are all in the global table is indexed by it; any other brings its own.
  const TPalette& palette = indexed.Palette();
  const bool own = first != nullptr && !first->Holds(palette);
  const TPalette& table = first == nullptr || own ? palette : *first;
  std::array<std::uint8_t, 256> toTable{};
  for (int i = 0; i < palette.Size(); ++i)
    toTable[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(table.IndexOf(palette, i));

  std::vector<std::uint8_t>& out = frame.Bytes;
  out.clear();
  // The comment, in sub-blocks of at most 255 bytes.
  const std::string comment =
      std::string(SettingsKeyword) + ": " + SettingsText({entries, image.Width(), image.Height()});
  out.insert(out.end(), {0x21, 0xfe});
  for (std::size_t at = 0; at < comment.size(); at += 255) {
    const std::size_t length = std::min<std::size_t>(255, comment.size() - at);
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), comment.begin() + static_cast<std::ptrdiff_t>(at),
               comment.begin() + static_cast<std::ptrdiff_t>(at + length));
  }
  out.push_back(0);
  // The graphic control: no disposal given, no user input, no transparent colour (whose index
  // is then written as 255); the delay.
  out.insert(out.end(), {0x21, 0xf9, 4, 0});
  PutWord(out, frameDelay);
  out.insert(out.end(), {0xff, 0});
  // The image descriptor, the whole screen, not interlaced.
  out.push_back(0x2c);
  PutWord(out, 0);
  PutWord(out, 0);
  PutWord(out, image.Width());
  PutWord(out, image.Height());
  out.push_back(own ? static_cast<std::uint8_t>(0x80 | (palette.BitDepth() - 1)) : 0);
  if (own) PutColourTable(out, palette);
  PutPixels(indexed, toTable, std::max(2, table.BitDepth()), out);
}

// GIF89a, for the comments, the frame delays and the loop; the global colour table; and the
// application extension that browsers and viewers read as "loop for ever".
bool TGifAnimation::AddFrame(const TGifFrame& frame) {
  if (!started_) {
    std::vector<std::uint8_t> header{'G', 'I', 'F', '8', '9', 'a'};
    PutWord(header, width_);
    PutWord(header, height_);
    // A global table of 8 bits of colour resolution, the background its first colour.
    header.insert(header.end(),
                  {static_cast<std::uint8_t>(0xf0 | (frame.Palette.BitDepth() - 1)), 0, 0});
    PutColourTable(header, frame.Palette);
    header.insert(header.end(), {0x21, 0xff, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.',
                                 '0', 3, 1, 0, 0, 0});
    if (!sink_.Write(header.data(), header.size())) return false;
    started_ = true;
  }
  // Each frame goes to the file once encoded, so that the sink's buffer holds at most one frame
  // (up to its block) whether the animation has ten frames or a thousand.
  return sink_.Write(frame.Bytes.data(), frame.Bytes.size()) && sink_.Flush();
}

bool TGifAnimation::Finish() {
  if (!started_) throw TGifError("an animation needs at least one frame");
  constexpr std::uint8_t Trailer = 0x3b;
  return sink_.Write(&Trailer, 1) && sink_.Flush();
}

}  // namespace kestrune
