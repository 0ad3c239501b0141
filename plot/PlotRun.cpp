#include "plot/PlotRun.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Extended.h"
#include "plot/SurfacePoint.h"

namespace kestrune {

namespace {

// One fiftieth of a range, at extended precision. Storing the product rounds it once, which gives
// the double nearest to a fiftieth; a plain double product differs in the last bit for some
// ranges, and that changes how many points a range yields.
inline constexpr Extended StepFactor = 0.02L;

const TReal48 Radius = TReal48::FromDouble(3);

// The sines and cosines of the running parameter, by position along a curve. Every curve of a
// family starts at the same limit and adds the same step, so it runs through the same values, bit
// for bit, and after the first curve each point finds its sine and cosine here instead of
// converting the value and computing them again. A slot is used only when it holds exactly the
// value asked for (compared bit for bit): a second run started while events run may have changed
// the limit or the step, and then the slot is simply worked out afresh.
class TRunningAngles {
 public:
  TRunningAngles() { slots_.reserve(64); }

  const TSineCosine& At(std::size_t index, double value) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    if (index < slots_.size()) {
      TSlot& slot = slots_[index];
      if (slot.bits != bits) slot = {bits, SineCosine(TReal48::FromDouble(value))};
      return slot.sineCosine;
    }
    slots_.push_back({bits, SineCosine(TReal48::FromDouble(value))});
    return slots_.back().sineCosine;
  }

 private:
  struct TSlot {
    std::uint64_t bits;
    TSineCosine sineCosine;
  };
  std::vector<TSlot> slots_;  // filled in index order, so index never passes the size
};

enum class TRunningParameter { Psi, Fi };

// Fills the point buffer with one curve: the parameter `running` goes from `lower` in steps of
// `step` until it passes `upper`, tested after each point, with `fixed` held. The buffer's size
// bounds a curve that would never pass its limit. Returns the number of points.
std::uint16_t FillCurve(TDrawState& state, TRunningParameter which, double& running, double lower,
                        double upper, double step, double fixed, TRunningAngles& angles) {
  running = lower;
  const TSineCosine fixedAngle = SineCosine(TReal48::FromDouble(fixed));
  std::size_t count = 0;
  do {
    const TSineCosine& runningAngle = angles.At(count, running);
    state.Points[count] = which == TRunningParameter::Psi
                              ? SurfacePoint(Radius, fixedAngle, runningAngle)
                              : SurfacePoint(Radius, runningAngle, fixedAngle);
    running = AddReal(running, step);
    ++count;
  } while (!(running > upper) && count < state.Points.size());
  return static_cast<std::uint16_t>(count);
}

}  // namespace

void PlotRun(TDrawState& state, double Alfa, double Beta, TPlotHost& host) {
  host.ShowView();
  state.ClearImage(255, 255, 255);
  state.SetWindow(state.X1, state.X2, state.Y1, state.Y2);
  state.SetProjection(Alfa, Beta);

  state.PenR = 200;
  state.PenG = 0;
  state.PenB = 0;
  state.DFi = StoreReal((Extended(state.Fi2) - state.Fi1) * StepFactor);
  state.DPsi = StoreReal((Extended(state.Psi2) - state.Psi1) * StepFactor);

  TRunningAngles psiAngles;
  state.Fi = state.Fi1;
  for (;;) {
    const std::uint16_t count = FillCurve(state, TRunningParameter::Psi, state.Psi, state.Psi1,
                                          state.Psi2, state.DPsi, state.Fi, psiAngles);
    state.DrawPolyline(state.Points, count, state.PenR, state.PenG, state.PenB);
    const double before = state.Fi;
    state.Fi = AddReal(state.Fi, state.DFi);
    const bool advanced = state.Fi != before;
    host.RepaintView();
    host.ProcessEvents();
    if (state.Fi > state.Fi2) break;
    if (!advanced && host.FamilyStalled(TFamily::ConstantFi) == TStalledFamilyAction::EndFamily)
      break;
  }

  state.PenR = 0;
  state.PenG = 200;
  state.PenB = 0;
  TRunningAngles fiAngles;
  state.Psi = state.Psi1;
  for (;;) {
    const std::uint16_t count = FillCurve(state, TRunningParameter::Fi, state.Fi, state.Fi1,
                                          state.Fi2, state.DFi, state.Psi, fiAngles);
    state.DrawPolyline(state.Points, count, state.PenR, state.PenG, state.PenB);
    const double before = state.Psi;
    state.Psi = AddReal(state.Psi, state.DPsi);
    const bool advanced = state.Psi != before;
    host.RepaintView();
    host.ProcessEvents();
    if (state.Psi > state.Psi2) break;
    if (!advanced && host.FamilyStalled(TFamily::ConstantPsi) == TStalledFamilyAction::EndFamily)
      break;
  }
}

}  // namespace kestrune
