#include "picture/PictureWriter.h"

#if KESTRUNE_PNG_AND_GIF
#include <png.h>
#include <zlib.h>
#endif

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "picture/FileSink.h"
#include "picture/Palette.h"
#include "picture/PictureSettings.h"

namespace kestrune {

namespace {

// libpng reports its failures through these callbacks, which jump back to the setjmp in
// WritePng.
struct TPngFailure {
  // A copy: libpng may format a message in a buffer that the jump leaves behind.
  char message[200] = "";
};

#if KESTRUNE_PNG_AND_GIF

extern "C" void PngWrite(png_structp png, png_bytep data, std::size_t length) {
  if (!static_cast<TByteSink*>(png_get_io_ptr(png))->Write(data, length))
    png_error(png, "write failed");
}

extern "C" void PngFlush(png_structp) {}

extern "C" void PngError(png_structp png, png_const_charp message) {
  TPngFailure* failure = static_cast<TPngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  png_longjmp(png, 1);
}

extern "C" void PngWarning(png_structp, png_const_charp) {}

// No filter and run-length matching only: a line drawing is long runs of one colour, which this
// finds at a fraction of the cost of the default search, for files of about the same size
// (PictureWriterBench; the figures are in the commit that chose it).
void ApplyCompression(png_structp png) {
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_strategy(png, Z_RLE);
}

// A PNG of the fewest bits that hold the picture exactly: indexed at 1, 2, 4 or 8 bits a pixel
// when the raster has a palette, else 24-bit RGB. The indices of a row come from the raster
// indexed already, when given, else from the palette's pass over the row; `indexRow` holds one
// row of them. Nothing here may need destroying when libpng jumps back to the setjmp, so buffers
// and the settings text (nullptr for none) come from the caller.
bool WritePng(const TRasterView& image, const TPalette* palette, const TIndexedImage* indexed,
              std::uint8_t* indexRow, const char* settings, TByteSink& sink, TPngFailure& failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, PngError, PngWarning);
  if (png == nullptr) throw std::bad_alloc();
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, PngWrite, PngFlush);
  const auto width = static_cast<png_uint_32>(image.Width());
  const auto height = static_cast<png_uint_32>(image.Height());
  if (palette != nullptr) {
    png_set_IHDR(png, info, width, height, palette->BitDepth(), PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[TPalette::LargestSize];
    for (int i = 0; i < palette->Size(); ++i) {
      const auto [red, green, blue] = palette->Colour(i);
      colours[i] = png_color{red, green, blue};
    }
    png_set_PLTE(png, info, colours, palette->Size());
  } else {
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  }
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  if (settings != nullptr) {
    char keyword[SettingsKeyword.size() + 1] = {};
    std::memcpy(keyword, SettingsKeyword.data(), SettingsKeyword.size());
    png_text text{};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = keyword;
    text.text = const_cast<char*>(settings);
    text.text_length = std::strlen(settings);
    png_set_text(png, info, &text, 1);
  }
  ApplyCompression(png);
  png_write_info(png, info);
  if (palette != nullptr) {
    std::size_t run = 0;
    for (int y = 0; y < image.Height(); ++y) {
      if (indexed != nullptr)
        run = indexed->PackRow(run, indexRow, palette->BitDepth());
      else
        palette->IndexRow(image, y, indexRow);
      png_write_row(png, indexRow);
    }
  } else {
    // The raster keeps each pixel as blue, green, red, rows packed top to bottom.
    png_set_bgr(png);
    for (int y = 0; y < image.Height(); ++y) png_write_row(png, image.ScanLine(y));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

#endif

bool WritePpm(const TRasterView& image, const std::string* settings, TByteSink& sink) {
  std::string header = "P6\n";
  if (settings != nullptr) header += "# " + std::string(SettingsKeyword) + ": " + *settings + "\n";
  header += std::to_string(image.Width()) + " " + std::to_string(image.Height()) + "\n255\n";
  sink.Write(header.data(), header.size());
  std::vector<std::uint8_t> row(3 * static_cast<std::size_t>(image.Width()));
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint8_t* pixel = image.ScanLine(y);
    for (std::size_t x = 0; x < row.size(); x += 3) {
      row[x] = pixel[x + 2];
      row[x + 1] = pixel[x + 1];
      row[x + 2] = pixel[x];
    }
    if (!sink.Write(row.data(), row.size())) return false;
  }
  return true;
}

// Encodes the picture into the sink; false when a write or the encoder failed, whose reason
// `pngFailure` then holds.
bool Encode(const TRasterView& image, const TIndexedImage* indexed, TPictureFormat format,
            const std::optional<TRunEntries>& settings, TByteSink& sink, TPngFailure& pngFailure) {
  std::optional<std::string> settingsText;
  if (settings) settingsText = SettingsText({*settings, image.Width(), image.Height()});
  if (format == TPictureFormat::Ppm)
    return WritePpm(image, settingsText ? &*settingsText : nullptr, sink);
#if KESTRUNE_PNG_AND_GIF
  std::optional<TPalette> palette;
  if (indexed == nullptr) palette = TPalette::Of(image);
  const TPalette* used = indexed != nullptr ? &indexed->Palette() : palette ? &*palette : nullptr;
  std::vector<std::uint8_t> indexRow;
  if (used != nullptr)
    indexRow.resize((static_cast<std::size_t>(image.Width()) * used->BitDepth() + 7) / 8);
  return WritePng(image, used, indexed, indexRow.data(),
                  settingsText ? settingsText->c_str() : nullptr, sink, pngFailure);
#else
  (void)indexed;
  std::snprintf(pngFailure.message, sizeof pngFailure.message, "%s",
                "this build writes no PNG, only PPM");
  return false;
#endif
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() &&
         std::equal(ending.begin(), ending.end(), text.end() - ending.size(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

std::optional<TPictureFormat> FormatOfFileName(std::string_view fileName) {
  if (EndsWithIgnoringCase(fileName, ".png")) return TPictureFormat::Png;
  if (EndsWithIgnoringCase(fileName, ".ppm")) return TPictureFormat::Ppm;
  return std::nullopt;
}

bool IsGifFileName(std::string_view fileName) { return EndsWithIgnoringCase(fileName, ".gif"); }

std::string WritePicture(const TRasterView& image, TPictureFormat format, int descriptor,
                         const std::optional<TRunEntries>& settings) {
  TFileSink sink(descriptor);
  TPngFailure pngFailure;
  if (Encode(image, nullptr, format, settings, sink, pngFailure) && sink.Flush()) return "";
  // A failed write gives the system's reason; libpng speaks only for failures of its own.
  return sink.Error() != 0 ? std::strerror(sink.Error()) : pngFailure.message;
}

std::string EncodePicture(const TRasterView& image, const TIndexedImage* indexed,
                          TPictureFormat format, const TRunEntries& settings,
                          std::vector<std::uint8_t>& bytes) {
  TMemorySink sink;
  sink.Bytes().swap(bytes);
  sink.Bytes().clear();
  TPngFailure pngFailure;
  const bool encoded = Encode(image, indexed, format, settings, sink, pngFailure);
  if (sink.OutOfMemory()) throw std::bad_alloc();
  bytes.swap(sink.Bytes());
  return encoded ? "" : pngFailure.message;
}

}  // namespace kestrune
