#include "plot/PlotRun.h"

#include <cstddef>

#include "engine/Extended.h"
#include "plot/SurfacePoint.h"

namespace kestrune {

namespace {

// One fiftieth of a range, at extended precision. Storing the product rounds it once, which gives
// the double nearest to a fiftieth; a plain double product differs in the last bit for some
// ranges, and that changes how many points a range yields.
inline constexpr Extended StepFactor = 0.02L;

const TReal48 Radius = TReal48::FromDouble(3);

// Fills the point buffer with one curve: the parameter `running` goes from `lower` in steps of
// `step` until it passes `upper`, tested after each point, with `fixed` held. The buffer's size
// bounds a curve that would never pass its limit. Returns the number of points.
template <typename MakePoint>
std::uint16_t FillCurve(TDrawState& state, double& running, double lower, double upper,
                        double step, MakePoint makePoint) {
  running = lower;
  std::size_t count = 0;
  do {
    state.Points[count] = makePoint();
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

  const auto pointAtFiPsi = [&state] {
    return SurfacePoint(Radius, TReal48::FromDouble(state.Fi), TReal48::FromDouble(state.Psi));
  };

  state.Fi = state.Fi1;
  for (;;) {
    const std::uint16_t count =
        FillCurve(state, state.Psi, state.Psi1, state.Psi2, state.DPsi, pointAtFiPsi);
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
  state.Psi = state.Psi1;
  for (;;) {
    const std::uint16_t count =
        FillCurve(state, state.Fi, state.Fi1, state.Fi2, state.DFi, pointAtFiPsi);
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
