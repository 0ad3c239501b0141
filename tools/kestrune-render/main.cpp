// kestrune-render: performs the plot run that Start performs, without windows, and writes the
// picture to a file. See UsageText in RenderOptions.cpp for the command line.

#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/ArithmeticFault.h"
#include "engine/DrawState.h"
#include "engine/HugePageBytes.h"
#include "picture/PictureFile.h"
#include "plot/PlotRun.h"
#include "plot/RunEntries.h"
#include "plot/RunTrace.h"
#include "plot/RunTraceCsv.h"
#include "tools/kestrune-render/RenderOptions.h"

namespace kestrune {
namespace {

constexpr int ExitCompleted = 0;
constexpr int ExitFault = 1;
constexpr int ExitUsage = 2;
constexpr int ExitTraceCut = 3;

// Writes the text to standard output. A text that cannot be written, e.g. to a full disk or a
// closed output, is an error like a picture that cannot be written.
int Show(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = written < 0 ? errno : EIO;
      std::cerr << "kestrune-render: cannot write to standard output: " << std::strerror(error)
                << std::endl;
      return ExitUsage;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return ExitCompleted;
}

int Render(const TRenderOptions& options) {
  // Both files are opened before the run, so that one that cannot be written is found at once.
  std::optional<TPictureFile> file, traceFile;
  if (!options.File.empty()) file.emplace(options.File);
  if (!options.TraceFile.empty()) traceFile.emplace(options.TraceFile);

  // The view as start-up leaves it: a white raster of the picture's size.
  TBlockImage image;
  TDrawState state(image);
  state.SetImageSize(options.Width, options.Height);
  state.ClearImage(255, 255, 255);

  // A family that does not advance is ended after its first curve, with a note.
  THeadlessHost host;
  const char* fault = nullptr;
  bool cut = false;
  std::optional<TRunTrace> trace;
  if (traceFile) {
    trace = TraceRun(state, options.Entries, host);
    if (trace->Fault) fault = FaultText(trace->Fault->Kind);
    cut = trace->Cut;
  } else {
    try {
      PlotRun(state, options.Entries, host);
    } catch (const ArithmeticFault& raised) {
      fault = FaultText(raised.Kind());
    }
  }
  for (const TFamily family : host.StalledFamilies) {
    const char* parameter = family == TFamily::ConstantFi ? "fi" : "psi";
    std::cerr << "kestrune-render: the curves of constant " << parameter
              << " stopped because their parameter " << parameter << " does not advance"
              << std::endl;
  }
  if (file) file->Commit(image, options.Format);
  if (traceFile) {
    traceFile->Commit([&](TFileSink& sink) {
      WriteTraceCsv(*trace, [&](std::string_view text) { sink.Write(text.data(), text.size()); });
    });
  }
  if (cut) {
    std::cerr << "kestrune-render: the run was stopped when its trace reached "
              << LargestTracedPixelWrites << " pixel writes" << std::endl;
    return ExitTraceCut;
  }
  if (fault == nullptr) return ExitCompleted;
  std::cerr << fault << "." << std::endl;
  return ExitFault;
}

}  // namespace
}  // namespace kestrune

int main(int argc, char** argv) {
  using namespace kestrune;
  // A picture beyond the file-size limit is a write error, exit status 2, like a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  TPictureFile::RemoveTemporaryOnSignals();
  try {
    const TRenderOptions options =
        ParseCommandLine(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
    switch (options.Request) {
      case TRequest::ShowHelp:
        return Show(UsageText());
      case TRequest::ShowVersion:
        return Show(std::string("kestrune-render ") + KESTRUNE_VERSION + "\n");
      case TRequest::Render:
        return Render(options);
    }
  } catch (const TUsageError& error) {
    std::cerr << "kestrune-render: " << error.what() << std::endl;
  } catch (const TFileError& error) {
    std::cerr << "kestrune-render: " << error.what() << std::endl;
  } catch (const std::bad_alloc&) {
    std::cerr << "kestrune-render: not enough memory for the picture" << std::endl;
  }
  return ExitUsage;
}
