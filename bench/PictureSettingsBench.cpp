// Reading a picture's settings from files of several kinds: the renderer's pictures of the
// default entries at 500 by 500, and damaged files that a reader walking every byte would take
// seconds over. Each damaged file is 2 GiB, sparse, with only its first bytes written: a PNG
// signature and nothing after it, a PNG whose third chunk claims nearly 2 GiB more than the file
// holds, and a PPM whose first comment never ends. A PNG of 100001 empty chunks shows the most
// chunks the reader walks before it gives up.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bench/BenchSupport.h"
#include "picture/PictureSettings.h"
#include "picture/PictureWriter.h"

namespace kestrune::bench {
namespace {

constexpr std::uint64_t Huge = std::uint64_t{1} << 31;

// The files, written once into a folder of their own that is removed at the end.
class TFiles {
 public:
  TFiles() {
    char name[] = "/tmp/kestrune-bench-XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("cannot make a folder in /tmp");
    folder_ = name;
    TWhiteCanvas canvas(500, 500);
    THeadlessHost host;
    PlotRun(canvas.state, TRunEntries{}, host);
    for (const auto& [file, format] :
         {std::pair{"picture.png", TPictureFormat::Png}, {"picture.ppm", TPictureFormat::Ppm}}) {
      const int descriptor =
          open(Path(file).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      WritePicture(canvas.image, format, descriptor, TRunEntries{});
      close(descriptor);
    }
    const std::string signature("\x89PNG\r\n\x1a\n", 8);
    Sparse("signature.png", signature);
    std::string start;
    {
      std::ifstream picture(Path("picture.png"), std::ios::binary);
      start.resize(33);  // the signature and IHDR
      picture.read(start.data(), 33);
    }
    Sparse("past-the-end.png", start + std::string("\x7f\xff\xff\xf0IDAT", 8));
    Sparse("comment.ppm", "P6\n# a comment that never ends");
    std::string chunks = signature;
    for (int i = 0; i <= 100000; ++i) chunks += std::string("\0\0\0\0abCd\0\0\0\0", 12);
    std::ofstream(Path("many-chunks.png"), std::ios::binary) << chunks;
  }
  ~TFiles() { std::filesystem::remove_all(folder_); }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

 private:
  void Sparse(const std::string& name, const std::string& start) const {
    std::ofstream(Path(name), std::ios::binary) << start;
    if (truncate(Path(name).c_str(), static_cast<off_t>(Huge)) != 0)
      throw std::runtime_error("cannot make " + name + " 2 GiB long");
  }

  std::filesystem::path folder_;
};

const TFiles& Files() {
  static const TFiles files;
  return files;
}

void Read(benchmark::State& state, const char* name, bool damaged) {
  const std::string path = Files().Path(name);
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(ReadPictureSettings(path));
      if (damaged) state.SkipWithError("a damaged file was read");
    } catch (const TSettingsError& error) {
      if (!damaged) state.SkipWithError(error.what());
    }
  }
}

void NormalPng(benchmark::State& state) { Read(state, "picture.png", false); }
void NormalPpm(benchmark::State& state) { Read(state, "picture.ppm", false); }
void SparsePngSignature(benchmark::State& state) { Read(state, "signature.png", true); }
void SparsePngChunkPastTheEnd(benchmark::State& state) { Read(state, "past-the-end.png", true); }
void SparsePpmEndlessComment(benchmark::State& state) { Read(state, "comment.ppm", true); }
void PngOfManyEmptyChunks(benchmark::State& state) { Read(state, "many-chunks.png", true); }

BENCHMARK(NormalPng)->Apply(Spread)->Unit(benchmark::kMicrosecond);
BENCHMARK(NormalPpm)->Apply(Spread)->Unit(benchmark::kMicrosecond);
BENCHMARK(SparsePngSignature)->Apply(Spread)->Unit(benchmark::kMicrosecond);
BENCHMARK(SparsePngChunkPastTheEnd)->Apply(Spread)->Unit(benchmark::kMicrosecond);
BENCHMARK(SparsePpmEndlessComment)->Apply(Spread)->Unit(benchmark::kMicrosecond);
BENCHMARK(PngOfManyEmptyChunks)->Apply(Spread)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrune::bench
