// Writes what the plot run leaves behind for every entry set of tests/plot/RunCases.h into a
// folder: per entry set the raster bytes, the drawing state's bytes, and the host calls with the
// outcome; and, for each entry set that runs alone, the run's trace as the renderer writes it.
// bench/check-identical-run builds it against two versions of the code and compares.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/DrawState.h"
#include "engine/PackedImage.h"
#include "plot/RunTrace.h"
#include "plot/RunTraceCsv.h"
#include "tests/plot/RunCases.h"

namespace {

std::string FileName(std::string name) {
  for (char& c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.')) c = '_';
  return name;
}

void Write(const std::string& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  for (const auto& runCase : kestrune::testing::RunCases()) {
    const auto record = kestrune::testing::RecordRun(runCase, &kestrune::PlotRun);
    const std::string base = folder + "/" + FileName(runCase.name);
    Write(base + ".raster", record.raster.data(), record.raster.size());
    Write(base + ".state", record.state.data(), record.state.size());
    const std::string text = record.outcome + "\n" + record.hostCalls + "\n";
    Write(base + ".calls", text.data(), text.size());
    if (runCase.nestedAtEvents == 0) {
      kestrune::TMemoryImage image;
      kestrune::TDrawState state(image);
      state.SetImageSize(runCase.width, runCase.height);
      state.ClearImage(255, 255, 255);
      kestrune::testing::TScriptedHost host(runCase, state, &kestrune::PlotRun);
      const kestrune::TRunTrace trace = kestrune::TraceRun(state, runCase.entries, host);
      std::string csv;
      kestrune::WriteTraceCsv(trace, [&csv](std::string_view text) { csv += text; });
      Write(base + ".trace.csv", csv.data(), csv.size());
    }
    std::printf("%-45s %s\n", runCase.name.c_str(), record.outcome.c_str());
  }
  return 0;
}
