// kestrune-wasm: kestrune-render's run of one picture compiled to WebAssembly, a program for node.
// It reads kestrune-render's command line and draws through the renderer's own code, so that it
// writes the same PPM picture and CSV trace, byte for byte, says the same on standard error and
// exits with the same status. It writes no PNG and no sweep, which need libraries that
// Emscripten does not bring.

#include <iostream>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "picture/PictureFile.h"
#include "text/Quoted.h"
#include "command/RenderOptions.h"
#include "command/RenderRun.h"

namespace {

constexpr std::string_view ProgramName = "kestrune-wasm";

constexpr std::string_view Preface =
    R"(kestrune-wasm takes kestrune-render's options and draws one picture as it does, writing only
PPM (-o FILE.ppm) and the trace (--trace FILE.csv); it draws no sweep. kestrune-render's own text
follows.

)";

}  // namespace

int main(int argc, char** argv) {
  using namespace kestrune;
  try {
    const TRenderOptions options =
        ParseCommandLine(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
    switch (options.Request) {
      case TRequest::ShowHelp:
        std::cout << Preface << UsageText() << std::flush;
        return std::cout ? ExitCompleted : ExitUsage;
      case TRequest::ShowVersion:
        std::cout << ProgramName << " " << KESTRUNE_VERSION << std::endl;
        return std::cout ? ExitCompleted : ExitUsage;
      case TRequest::Render:
        if (!options.Sweeps.empty())
          throw TUsageError(
              "--sweep: kestrune-wasm draws one picture; kestrune-render draws sweeps");
        if (!options.File.empty() && options.Format != TPictureFormat::Ppm)
          throw TUsageError("-o: " + Quoted(options.File) +
                            " would be a PNG; kestrune-wasm writes PPM only (FILE.ppm)");
        for (const std::string& warning : options.Warnings)
          std::cerr << ProgramName << ": warning: " << warning << std::endl;
        return Render(options, ProgramName);
    }
  } catch (const TUsageError& error) {
    std::cerr << ProgramName << ": " << error.what() << std::endl;
  } catch (const TFileError& error) {
    std::cerr << ProgramName << ": " << error.what() << std::endl;
  } catch (const std::bad_alloc&) {
    std::cerr << ProgramName << ": not enough memory for the picture" << std::endl;
  }
  return ExitUsage;
}
