/*
 * Performs a plot run in memory, drawing straight into the image of the result, so that what was
 * drawn before an arithmetic fault is still there once the fault is caught.
 */
#include "tests/render/HeadlessRun.h"

#include "plot/PlotRun.h"

namespace kestrune::testing {

THeadlessRun RunHeadless(const TRunEntries& entries, int width, int height) {
  THeadlessRun run;
  TDrawState state(run.Image);
  state.SetImageSize(width, height);
  state.ClearImage(255, 255, 255);
  THeadlessHost host;
  try {
    PlotRun(state, entries, host);
  } catch (const ArithmeticFault& fault) {
    run.Fault = fault.Kind();
  }
  // Counted after the catch, so a run ended by a fault reports its stalled families too.
  run.StalledFamilies = static_cast<int>(host.StalledFamilies.size());
  return run;
}

}  // namespace kestrune::testing
