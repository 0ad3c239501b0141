// kestrune-render: performs the plot run that Start performs, without windows, and writes the
// picture to a file. See UsageText in RenderOptions.cpp for the command line.

#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "engine/ArithmeticFault.h"
#include "engine/BlockImage.h"
#include "engine/DrawState.h"
#include "engine/Extended.h"
#include "plot/PlotRun.h"
#include "tools/kestrune-render/PictureFile.h"
#include "tools/kestrune-render/RenderOptions.h"

namespace kestrune {
namespace {

constexpr int ExitCompleted = 0;
constexpr int ExitFault = 1;
constexpr int ExitUsage = 2;

// There is no view to show or repaint and no events to run. A family that does not advance would
// draw its first curve for ever; it is ended after that curve, with a note.
class THeadlessHost final : public TPlotHost {
 public:
  void ShowView() override {}
  void RepaintView() override {}
  void ProcessEvents() override {}

  TStalledFamilyAction FamilyStalled(TFamily family) override {
    const char* parameter = family == TFamily::ConstantFi ? "fi" : "psi";
    std::cerr << "kestrune-render: the curves of constant " << parameter
              << " stopped because their parameter " << parameter << " does not advance"
              << std::endl;
    return TStalledFamilyAction::EndFamily;
  }
};

// What Start does: store the ten numbers into the drawing state in the control panel's order,
// where a number beyond the double range overflows, then run.
void Plot(TDrawState& state, const TRenderOptions& options) {
  state.X1 = StoreReal(options.Entry(TEntry::X1));
  state.X2 = StoreReal(options.Entry(TEntry::X2));
  state.Y1 = StoreReal(options.Entry(TEntry::Y1));
  state.Y2 = StoreReal(options.Entry(TEntry::Y2));
  state.Fi1 = StoreReal(options.Entry(TEntry::Fi1));
  state.Fi2 = StoreReal(options.Entry(TEntry::Fi2));
  state.Psi1 = StoreReal(options.Entry(TEntry::Psi1));
  state.Psi2 = StoreReal(options.Entry(TEntry::Psi2));
  const double Alfa = StoreReal(options.Entry(TEntry::Alfa));
  const double Beta = StoreReal(options.Entry(TEntry::Beta));
  THeadlessHost host;
  PlotRun(state, Alfa, Beta, host);
}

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
  TPictureFile file(options.File);

  // The view as start-up leaves it: a white raster of the picture's size.
  TBlockImage image;
  TDrawState state(image);
  state.SetImageSize(options.Width, options.Height);
  state.ClearImage(255, 255, 255);

  const char* fault = nullptr;
  try {
    Plot(state, options);
  } catch (const ArithmeticFault& raised) {
    fault = FaultText(raised.Kind());
  }
  file.Commit(PixelRows(image), options.Format);
  if (fault == nullptr) return ExitCompleted;
  std::cerr << fault << "." << std::endl;
  return ExitFault;
}

}  // namespace
}  // namespace kestrune

int main(int argc, char** argv) {
  using namespace kestrune;
  try {
    const TRenderOptions options =
        ParseCommandLine(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
    switch (options.Request) {
      case TRequest::ShowHelp:
        return Show(UsageText);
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
