#pragma once

// Entry sets for comparing two ways of performing the plot run pixel for pixel: defaults, odd
// rasters and windows, many angles and ranges, faults before and during the run, families that
// never end on their own, and second runs started while the first lets events run.

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ArithmeticFault.h"
#include "engine/DrawState.h"
#include "engine/PackedImage.h"
#include "plot/PlotRun.h"
#include "plot/RunEntries.h"

namespace kestrune::testing {

struct TRunCase {
  std::string name;
  int width = 500, height = 500;
  TRunEntries entries;
  // How many stalled curves of a family the host keeps drawing before it ends the family.
  int stalledCurvesKept = 0;
  // When set, a second run with `nested` starts inside the given call of ProcessEvents (1-based).
  int nestedAtEvents = 0;
  TRunEntries nested;
};

// Names the case in test output.
inline void PrintTo(const TRunCase& runCase, std::ostream* out) { *out << runCase.name; }

using TRunFunction = void (*)(TDrawState&, double, double, TPlotHost&);

inline std::vector<TRunCase> RunCases() {
  std::vector<TRunCase> cases;
  // Adds an entry set: the defaults, changed by `change`.
  auto add = [&cases](std::string name, auto change, int width = 500, int height = 500) {
    TRunCase& runCase = cases.emplace_back();
    runCase.name = std::move(name);
    runCase.width = width;
    runCase.height = height;
    change(runCase.entries);
    return &runCase;
  };
  auto same = [](TRunEntries&) {};
  add("defaults", same);
  add("defaults on 2000 by 2000", same, 2000, 2000);
  add("defaults on 37 by 53", same, 37, 53);
  add("defaults on 1 by 1", same, 1, 1);

  add("alfa 45 beta 45", [](TRunEntries& e) { e.Alfa = 45, e.Beta = 45; });
  add("alfa 120", [](TRunEntries& e) { e.Alfa = 120; });
  add("alfa 180", [](TRunEntries& e) { e.Alfa = 180; });
  add("alfa 200", [](TRunEntries& e) { e.Alfa = 200; });
  add("alfa 300", [](TRunEntries& e) { e.Alfa = 300; });
  add("alfa 270 beta 10", [](TRunEntries& e) { e.Alfa = 270, e.Beta = 10; });
  add("alfa -120 beta 30", [](TRunEntries& e) { e.Alfa = -120, e.Beta = 30; });
  add("alfa 400 beta -20", [](TRunEntries& e) { e.Alfa = 400, e.Beta = -20; });
  add("alfa 89.9 beta 89.9", [](TRunEntries& e) { e.Alfa = 89.9, e.Beta = 89.9; });
  add("beta 90", [](TRunEntries& e) { e.Beta = 90; });
  add("alfa 90 beta 14 faults", [](TRunEntries& e) { e.Alfa = 90, e.Beta = 14; });
  add("alfa 0 faults", [](TRunEntries& e) { e.Alfa = 0; });
  add("beta 0 faults", [](TRunEntries& e) { e.Beta = 0; });
  add("beta 1e-308 overflows", [](TRunEntries& e) { e.Beta = 1e-308; });

  add("offset window", [](TRunEntries& e) { e.X1 = -1, e.X2 = 5, e.Y1 = -2, e.Y2 = 4; });
  add("small window", [](TRunEntries& e) { e.X1 = 0.5, e.X2 = 0.6, e.Y1 = 0.5, e.Y2 = 0.6; });
  add("huge window", [](TRunEntries& e) { e.X1 = -1e6, e.X2 = 1e6, e.Y1 = -1e6, e.Y2 = 1e6; });
  add("upside-down window",
      [](TRunEntries& e) { e.X1 = 3.5, e.X2 = -3.5, e.Y1 = 3.5, e.Y2 = -3.5; });
  add("zero-width window faults", [](TRunEntries& e) { e.X2 = e.X1; });
  add("pixel beyond 32 bits mid-run", [](TRunEntries& e) { e.X1 = 0, e.X2 = 6e-7; });

  add("band of psi", [](TRunEntries& e) { e.Psi1 = 0, e.Psi2 = 0.5; });
  add("fi reversed", [](TRunEntries& e) { e.Fi1 = 6.28, e.Fi2 = 0; });
  add("psi reversed", [](TRunEntries& e) { e.Psi1 = 1.57, e.Psi2 = -1.57; });
  add("negative fi", [](TRunEntries& e) { e.Fi1 = -7, e.Fi2 = -1; });
  add("wide ranges", [](TRunEntries& e) { e.Fi1 = -1000, e.Fi2 = 1e6, e.Psi1 = -3e5, e.Psi2 = 7; });
  add("tiny values",
      [](TRunEntries& e) { e.Fi1 = 1e-40, e.Fi2 = 3e-38, e.Psi1 = -1e-39, e.Psi2 = 1e-39; });
  add("fi overflows mid-run", [](TRunEntries& e) { e.Fi1 = 1.6e38, e.Fi2 = 1.75e38; });
  add("psi overflows in the first curve",
      [](TRunEntries& e) { e.Psi1 = 1.6e38, e.Psi2 = 1.75e38; });
  add("fi overflows at once", [](TRunEntries& e) { e.Fi1 = -1.75e38, e.Fi2 = -1.6e38; });

  add("fi1 = fi2, three stalled curves kept", [](TRunEntries& e) {
    e.Fi2 = e.Fi1 = 1;
  })->stalledCurvesKept = 3;
  // A red family of 901 curves, more than the point buffer's 801 points; fi stands still in the
  // green curves too, so each of them fills the buffer.
  add("fi1 = fi2, 900 stalled curves kept", [](TRunEntries& e) {
    e.Fi2 = e.Fi1 = 2;
  })->stalledCurvesKept = 900;
  add("psi1 = psi2, longest curves", [](TRunEntries& e) {
    e.Psi2 = e.Psi1 = 0.3;
  })->stalledCurvesKept = 2;
  add("fi step too small to move", [](TRunEntries& e) { e.Fi1 = 1, e.Fi2 = 1 + 1e-15; });

  // A second Start click while the first run lets events run.
  auto nested = [&add](std::string name, int atEvents, auto change, auto outerChange) {
    TRunCase* runCase = add(std::move(name), outerChange);
    runCase->nestedAtEvents = atEvents;
    change(runCase->nested);
  };
  nested(
      "second run from a red curve", 10,
      [](TRunEntries& e) { e.Alfa = 120, e.Beta = 40, e.Fi2 = 3; }, same);
  nested(
      "second run from a green curve", 70,
      [](TRunEntries& e) { e.X1 = -5, e.X2 = 2, e.Psi1 = 0, e.Psi2 = 1, e.Fi2 = 1; }, same);
  nested(
      "second run that faults", 5, [](TRunEntries& e) { e.X1 = 0, e.X2 = 6e-7; }, same);
  nested(
      "second run with wider ranges", 3,
      [](TRunEntries& e) { e.Fi2 = 20, e.Psi1 = -2, e.Psi2 = 4; },
      [](TRunEntries& e) { e.Psi1 = 0, e.Psi2 = 1; });
  // Started from the last red curve, the second run leaves the first to draw all its green curves
  // over the same parameter values, but in another projection.
  nested(
      "second run from the last red curve", 50, [](TRunEntries& e) { e.Alfa = 45; }, same);
  // ... or in the same projection over other values of fi.
  nested(
      "second run moving fi from the last red curve", 50, [](TRunEntries& e) { e.Fi1 = 0.05; },
      same);
  // The second run ends with fi not above its upper limit, so the first carries on with its red
  // curves, now over the second run's psi range and step.
  nested(
      "second run that leaves the first in its family", 5,
      [](TRunEntries& e) { e.Fi1 = 1, e.Fi2 = 1, e.Psi1 = -1, e.Psi2 = 0.5; }, same);
  return cases;
}

// Everything a run leaves behind that can be seen: the raster, the drawing state, what it asked
// of the host and how it ended.
struct TRunRecord {
  std::vector<std::uint8_t> raster;
  std::vector<std::uint8_t> state;  // the drawing state's fields, byte for byte
  std::string hostCalls;
  std::string outcome;
};

// Plays the desktop program's part: logs every call of every one of TPlotHost's methods, keeps a
// stalled family going for a while, and can press Start again while events run. A fault in that
// second run ends only that run. The log has a letter a call: S show, W window set, R repaint,
// P events (a second run inside it between [ and ], with its fault if it had one), f and p a
// stalled family of constant fi or psi.
class TScriptedHost final : public TPlotHost {
 public:
  TScriptedHost(const TRunCase& runCase, TDrawState& state, TRunFunction run)
      : case_(runCase), state_(state), run_(run) {}

  void ShowView() override { calls += 'S'; }
  void WindowSet() override { calls += 'W'; }
  void RepaintView() override { calls += 'R'; }
  void ProcessEvents() override {
    calls += 'P';
    if (++events_ != case_.nestedAtEvents) return;
    calls += '[';
    try {
      const TViewingAngles angles = StoreRunEntries(state_, case_.nested);
      run_(state_, angles.Alfa, angles.Beta, *this);
    } catch (const ArithmeticFault& fault) {
      calls += fault.what();
    }
    calls += ']';
  }
  TStalledFamilyAction FamilyStalled(TFamily family) override {
    calls += family == TFamily::ConstantFi ? 'f' : 'p';
    return ++stalled_[int(family)] > case_.stalledCurvesKept ? TStalledFamilyAction::EndFamily
                                                             : TStalledFamilyAction::KeepDrawing;
  }

  std::string calls;

 private:
  const TRunCase& case_;
  TDrawState& state_;
  TRunFunction run_;
  int events_ = 0;
  int stalled_[2] = {0, 0};
};

inline void AppendBytes(std::vector<std::uint8_t>& bytes, const void* data, std::size_t size) {
  const auto* first = static_cast<const std::uint8_t*>(data);
  bytes.insert(bytes.end(), first, first + size);
}

inline TRunRecord RecordRun(const TRunCase& runCase, TRunFunction run) {
  TMemoryImage image;
  TDrawState state(image);
  state.SetImageSize(runCase.width, runCase.height);
  state.ClearImage(255, 255, 255);

  TScriptedHost host(runCase, state, run);
  TRunRecord record;
  try {
    const TViewingAngles angles = StoreRunEntries(state, runCase.entries);
    run(state, angles.Alfa, angles.Beta, host);
    record.outcome = "done";
  } catch (const ArithmeticFault& fault) {
    record.outcome = fault.what();
  }
  record.raster = image.Bytes();
  record.hostCalls = host.calls;
  const std::uint8_t pen[] = {state.PenR, state.PenG, state.PenB};
  AppendBytes(record.state, pen, sizeof pen);
  const double reals[] = {state.X1,     state.X2,      state.Y1,      state.Y2,   state.ScaleX,
                          state.ScaleY, state.OffsetX, state.OffsetY, state.Ux,   state.Vx,
                          state.Uy,     state.Vy,      state.Uz,      state.Vz,   state.Fi1,
                          state.Fi2,    state.Fi,      state.DFi,     state.Psi1, state.Psi2,
                          state.Psi,    state.DPsi};
  AppendBytes(record.state, reals, sizeof reals);
  for (const TPoint3D& point : state.Points) {
    const double coordinates[] = {point.x, point.y, point.z};
    AppendBytes(record.state, coordinates, sizeof coordinates);
  }
  return record;
}

}  // namespace kestrune::testing
