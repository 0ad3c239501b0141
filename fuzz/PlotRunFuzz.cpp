// The whole plot run with any ten doubles on a small raster. It either ends by itself or stops
// with an ArithmeticFault, and nothing else escapes it. Whatever it drew is a whole picture: the
// raster keeps its size and holds only white, red and green pixels.
//
// Input: ten little-endian doubles X1, X2, Y1, Y2, Fi1, Fi2, Psi1, Psi2, Alfa, Beta; then,
// optionally, the raster's width and height (bytes, 0 to 40, default 32) and the number of the
// curve after which Start is pressed again (0, the default, for never).

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/ArithmeticFault.h"
#include "engine/DrawState.h"
#include "fuzz/GuardedImage.h"
#include "plot/PlotRun.h"
#include "plot/RunEntries.h"

namespace {

using kestrune::ArithmeticFault;
using kestrune::PlotRun;
using kestrune::StoreRunEntries;
using kestrune::TDrawState;
using kestrune::TFamily;
using kestrune::TPlotHost;
using kestrune::TRunEntries;
using kestrune::TStalledFamilyAction;
using kestrune::TViewingAngles;
using kestrune::fuzzing::Fail;
using kestrune::fuzzing::TGuardedImage;

// A family that advances ends within 101 curves: each step that moves the running value moves it
// by at least half the step, and a step that does not move it stalls the family for good. Far
// more curves than that, even with a second run inside the first, means the run does not end.
constexpr int MaxCurves = 2000;

struct TInputs {
  double X1, X2, Y1, Y2, Fi1, Fi2, Psi1, Psi2, Alfa, Beta;
};

// Stands in for the view and the event loop. Each time the run lets events run, it counts a
// curve; once, at a chosen curve, it presses Start again as the user may.
class TFuzzHost final : public TPlotHost {
 public:
  TFuzzHost(TDrawState& state, const TInputs& inputs, int restartAfter)
      : state_(state), inputs_(inputs), restartAfter_(restartAfter) {}

  void ShowView() override {}
  void RepaintView() override {}

  void ProcessEvents() override {
    if (++curves_ > MaxCurves) Fail("the run does not end");
    if (curves_ != restartAfter_) return;
    // A fault in the inner run ends only its own click, and the outer run carries on.
    try {
      PlotRun(state_, inputs_.Alfa, inputs_.Beta, *this);
    } catch (const ArithmeticFault&) {
    }
  }

  TStalledFamilyAction FamilyStalled(TFamily) override { return TStalledFamilyAction::EndFamily; }

 private:
  TDrawState& state_;
  const TInputs& inputs_;
  int restartAfter_;
  int curves_ = 0;
};

bool IsRunColour(const std::uint8_t* pixel) {
  static constexpr std::uint8_t White[3] = {255, 255, 255};
  static constexpr std::uint8_t Red[3] = {0, 0, 200};  // blue, green, red
  static constexpr std::uint8_t Green[3] = {0, 200, 0};
  return std::memcmp(pixel, White, 3) == 0 || std::memcmp(pixel, Red, 3) == 0 ||
         std::memcmp(pixel, Green, 3) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TInputs inputs;
  if (size < sizeof inputs) return -1;
  static_assert(sizeof inputs == 10 * sizeof(double));
  std::memcpy(&inputs, data, sizeof inputs);
  const int width = size > 80 ? data[80] % 41 : 32;
  const int height = size > 81 ? data[81] % 41 : 32;
  const int restartAfter = size > 82 ? data[82] : 0;

  TGuardedImage image;
  TDrawState state(image);
  state.SetImageSize(width, height);
  // Anything the run leaves of this grey was never cleared.
  for (int y = 0; y < height; ++y) std::memset(image.ScanLine(y), 0x5a, 3 * std::size_t(width));

  // Stored as Start stores them: a NaN or an infinity faults there, before the run, as no box
  // can give one.
  const TRunEntries entries{inputs.X1,  inputs.X2,   inputs.Y1,   inputs.Y2,   inputs.Fi1,
                            inputs.Fi2, inputs.Psi1, inputs.Psi2, inputs.Alfa, inputs.Beta};
  TViewingAngles angles;
  try {
    angles = StoreRunEntries(state, entries);
  } catch (const ArithmeticFault&) {
    return 0;
  }
  TFuzzHost host(state, inputs, restartAfter);
  try {
    PlotRun(state, angles.Alfa, angles.Beta, host);
  } catch (const ArithmeticFault&) {
  }

  if (image.Width() != width || image.Height() != height) Fail("the raster changed its size");
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (!IsRunColour(image.Pixel(x, y))) Fail("a pixel is neither white, red nor green");
  return 0;
}
