#pragma once

// The runs the trace's and the replay's tests record: the entry sets of the reference tests and
// of the golden pictures, each run alone (a second run started inside one is a case of its own),
// traced as the desktop program traces it, with the raster it drew.

#include <cstddef>
#include <utility>
#include <vector>

#include "plot/PlotRun.h"
#include "plot/RunTrace.h"
#include "tests/engine/TestRaster.h"
#include "tests/plot/RunCases.h"

namespace kestrune::testing {

inline std::vector<TRunCase> TracedRunCases() {
  std::vector<TRunCase> cases;
  for (TRunCase& runCase : RunCases())
    if (runCase.nestedAtEvents == 0) cases.push_back(std::move(runCase));
  TRunCase& turned = cases.emplace_back();
  turned.name = "golden turned";
  turned.width = 320, turned.height = 240;
  turned.entries.Alfa = 200, turned.entries.Beta = 60;
  return cases;
}

struct TTracedRun {
  TWhiteCanvas canvas;
  TRunTrace trace;

  // Runs the case's script of events unless another host is given.
  explicit TTracedRun(const TRunCase& runCase, TPlotHost* host = nullptr,
                      std::size_t largest = LargestTracedPixelWrites)
      : canvas(runCase.width, runCase.height) {
    TScriptedHost scripted(runCase, canvas.state, static_cast<TRunFunction>(&PlotRun));
    trace = TraceRun(canvas.state, runCase.entries, host ? *host : scripted, largest);
  }
};

// Keeps drawing a family that does not advance until the trace is cut, as the desktop does: fi
// from 1 to 1 then draws on until the trace holds as many writes as it may.
class TUntilCutHost final : public TPlotHost {
 public:
  explicit TUntilCutHost(const TRunTrace& trace) : trace_(trace) {}
  void ShowView() override {}
  void RepaintView() override {}
  void ProcessEvents() override {}
  TStalledFamilyAction FamilyStalled(TFamily) override {
    return trace_.Cut() ? TStalledFamilyAction::EndFamily : TStalledFamilyAction::KeepDrawing;
  }

 private:
  const TRunTrace& trace_;
};

}  // namespace kestrune::testing
