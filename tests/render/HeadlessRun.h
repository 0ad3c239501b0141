#pragma once

// The run a click on Start performs, made in the test's own process on a memory raster and with
// no window: what a test expects of the renderer and of the view.

#include <optional>

#include "engine/ArithmeticFault.h"
#include "engine/PackedImage.h"
#include "plot/RunEntries.h"

namespace kestrune::testing {

struct THeadlessRun {
  TMemoryImage Image;
  std::optional<FaultKind> Fault;  // the fault that stopped the run, if one did
  int StalledFamilies = 0;         // families that did not advance and were ended
};

// A raster of the given size cleared to white, then the plot run. A fault stops the run with what
// was drawn up to it kept; a family whose parameter does not advance is ended after its first
// curve.
THeadlessRun RunHeadless(const TRunEntries& entries, int width = 500, int height = 500);

}  // namespace kestrune::testing
