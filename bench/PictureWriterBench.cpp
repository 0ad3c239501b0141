// Writing the picture of the default entries, at 500 by 500 and at 4000 by 4000, to /dev/null:
// the PNG encoder that fits the picture's colours, the 24-bit RGB encoder it replaced (libpng's
// simplified interface with its default filters and compression) as the reference, and PPM.
// A picture of 300 colours shows the RGB path of the new encoder. The WithSettings variants write
// the run's settings too, as kestrune-render does.

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "picture/PictureWriter.h"

namespace kestrune::bench {
namespace {

// The default picture, drawn once per size.
const TMemoryImage& DefaultPicture(int side) {
  static std::vector<std::unique_ptr<TWhiteCanvas>> canvases;
  for (const auto& canvas : canvases)
    if (canvas->image.Width() == side) return canvas->image;
  canvases.push_back(std::make_unique<TWhiteCanvas>(side, side));
  THeadlessHost host;
  PlotRun(canvases.back()->state, TRunEntries{}, host);
  return canvases.back()->image;
}

// The default picture with every pixel of its curves in one of 300 colours.
const TMemoryImage& ManyColourPicture(int side) {
  static TMemoryImage image;
  if (image.Width() == side) return image;
  image = DefaultPicture(side);
  int next = 0;
  for (int y = 0; y < side; ++y) {
    std::uint8_t* pixel = image.ScanLine(y);
    for (int x = 0; x < side; ++x, pixel += 3) {
      if (pixel[0] == 255 && pixel[1] == 255) continue;
      pixel[0] = static_cast<std::uint8_t>(next % 300);
      next = (next + 1) % 300;
    }
  }
  return image;
}

class TNullFile {
 public:
  TNullFile() : descriptor_(open("/dev/null", O_WRONLY | O_CLOEXEC)) {
    if (descriptor_ < 0) throw std::runtime_error("cannot open /dev/null");
  }
  ~TNullFile() { close(descriptor_); }
  int Descriptor() const { return descriptor_; }

 private:
  int descriptor_;
};

void Write(benchmark::State& state, const TMemoryImage& image, TPictureFormat format,
           const std::optional<TRunEntries>& settings = std::nullopt) {
  const TNullFile null;
  for (auto _ : state) {
    const std::string reason = WritePicture(image, format, null.Descriptor(), settings);
    if (!reason.empty()) state.SkipWithError(reason.c_str());
  }
}

void WritePng(benchmark::State& state) {
  Write(state, DefaultPicture(int(state.range(0))), TPictureFormat::Png);
}
void WritePpm(benchmark::State& state) {
  Write(state, DefaultPicture(int(state.range(0))), TPictureFormat::Ppm);
}
void WritePngWithSettings(benchmark::State& state) {
  Write(state, DefaultPicture(int(state.range(0))), TPictureFormat::Png, TRunEntries{});
}
void WritePpmWithSettings(benchmark::State& state) {
  Write(state, DefaultPicture(int(state.range(0))), TPictureFormat::Ppm, TRunEntries{});
}
void WritePng300Colours(benchmark::State& state) {
  Write(state, ManyColourPicture(int(state.range(0))), TPictureFormat::Png);
}

// The encoder as it was: 24-bit RGB through libpng's simplified interface.
void ReferenceRgbPng(benchmark::State& state) {
  const TMemoryImage& image = DefaultPicture(int(state.range(0)));
  std::FILE* null = std::fopen("/dev/null", "wb");
  for (auto _ : state) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.Width());
    png.height = static_cast<png_uint_32>(image.Height());
    png.format = PNG_FORMAT_BGR;
    if (!png_image_write_to_stdio(&png, null, 0, image.Bytes().data(), 3 * image.Width(), nullptr))
      state.SkipWithError(png.message);
    png_image_free(&png);
  }
  std::fclose(null);
}

BENCHMARK(WritePng)->Apply(Spread)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReferenceRgbPng)->Apply(Spread)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(WritePng300Colours)->Apply(Spread)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(WritePpm)->Apply(Spread)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(WritePngWithSettings)->Apply(Spread)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(WritePpmWithSettings)->Apply(Spread)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrune::bench
