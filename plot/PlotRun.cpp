#include "plot/PlotRun.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "engine/Extended.h"
#include "plot/SurfacePoint.h"

namespace kestrune {

namespace {

const TReal48 Radius = TReal48::FromDouble(3);

using enum TRunStep;

// What fi and psi are called where a curve's points are worked out and its values advance.
struct TParameterSites {
  TFaultSite Real48, Advance;
};
constexpr TParameterSites FiSites{{CurvePoints, "fi", "Fi"}, {Advancing, "Fi + DFi", "Fi", "DFi"}};
constexpr TParameterSites PsiSites{{CurvePoints, "psi", "Psi"},
                                   {Advancing, "Psi + DPsi", "Psi", "DPsi"}};
constexpr TFaultSite DFiSite{RunSteps, "DFi = (Fi2 - Fi1) 0.02"};
constexpr TFaultSite DPsiSite{RunSteps, "DPsi = (Psi2 - Psi1) 0.02"};

// The factors of a point (plot/SurfacePoint.h) that an angle of `value` gives.
template <typename TFactors>
TFactors FactorsAt(double value, const TFaultSite& site) {
  const TSineCosine angle = SineCosine(TReal48::FromDouble(value, site));
  if constexpr (std::is_same_v<TFactors, TFiFactors>)
    return FiFactors(Radius, angle);
  else
    return PsiFactors(Radius, angle);
}

// The factors of the points (plot/SurfacePoint.h) that the running parameter's value gives, by
// position along a curve. Every curve of a family starts at the same limit and adds the same step,
// so it runs through the same values, bit for bit; after the first curve each point finds its
// sine and cosine, and their products with the radius, here instead of converting the value and
// working them out again (the sines halved the headless run; the products took PlotRunDefaults/500
// from 510 to 465 us in the portable build, 217 to 204 us with the x87 unit). A slot is used only
// when it holds exactly the value asked for: a second run started while events run may have changed
// the limit or the step, and then the slot is worked out afresh.
template <typename TFactors>
class TRunningAngles {
 public:
  explicit TRunningAngles(const TFaultSite& site) : site_(site) {}

  // A double's bits, so that -0 and +0 are two values (Emscripten's library has no std::bit_cast).
  static std::uint64_t Bits(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
  }

  const TFactors& At(std::size_t index, double value) {
    if (index == slots_.size()) slots_.push_back({value, FactorsOf(value)});
    TSlot& slot = slots_[index];
    if (Bits(slot.value) != Bits(value)) slot = {value, FactorsOf(value)};
    return slot.factors;
  }

 private:
  TFactors FactorsOf(double value) const { return FactorsAt<TFactors>(value, site_); }

  struct TSlot {
    double value;
    TFactors factors;
  };
  const TFaultSite& site_;
  std::vector<TSlot> slots_;  // filled in index order, so an index never passes the size
};

// Fills the point buffer with one curve and draws it in the current pen. The running parameter
// (psi where TRunning is TPsiFactors, fi where it is TFiFactors) goes from `lower` in steps of
// `step` until it passes `upper`, tested after each point, with the other parameter held at
// `fixed`. The buffer's size bounds a curve that would never pass its limit.
template <typename TRunning>
void DrawCurve(TDrawState& state, double& running, double lower, double upper, double step,
               double fixed, TRunningAngles<TRunning>& angles, TCurveDrawer& drawer) {
  constexpr bool psiRuns = std::is_same_v<TRunning, TPsiFactors>;
  using TFixed = std::conditional_t<psiRuns, TFiFactors, TPsiFactors>;
  drawer.CurveBegins(psiRuns ? TFamily::ConstantFi : TFamily::ConstantPsi, fixed);
  const TParameterSites& runningSites = psiRuns ? PsiSites : FiSites;
  running = lower;
  const TFixed fixedFactors = FactorsAt<TFixed>(fixed, (psiRuns ? FiSites : PsiSites).Real48);
  std::size_t count = 0;
  do {
    const TRunning& runningFactors = angles.At(count, running);
    if constexpr (psiRuns)
      state.Points[count] = SurfacePoint(fixedFactors, runningFactors);
    else
      state.Points[count] = SurfacePoint(runningFactors, fixedFactors);
    running = AddReal(running, step, runningSites.Advance);
    ++count;
  } while (!(running > upper) && count < state.Points.size());
  drawer.DrawCurve(state, static_cast<std::uint16_t>(count));
}

}  // namespace

void TCurveDrawer::DrawCurve(TDrawState& state, std::uint16_t count) {
  state.DrawPolyline(state.Points, count, state.PenR, state.PenG, state.PenB);
}

void PlotRun(TDrawState& state, double Alfa, double Beta, TPlotHost& host) {
  TCurveDrawer drawer;
  PlotRun(state, Alfa, Beta, host, drawer);
}

class TSteppedRun::TPsiAngles : public TRunningAngles<TPsiFactors> {
 public:
  using TRunningAngles::TRunningAngles;
};

class TSteppedRun::TFiAngles : public TRunningAngles<TFiFactors> {
 public:
  using TRunningAngles::TRunningAngles;
};

TSteppedRun::TSteppedRun(TDrawState& state, double Alfa, double Beta, TPlotHost& host,
                         TCurveDrawer& drawer)
    : state_(state),
      alfa_(Alfa),
      beta_(Beta),
      host_(host),
      drawer_(drawer),
      psiAngles_(std::make_unique<TPsiAngles>(PsiSites.Real48)),
      fiAngles_(std::make_unique<TFiAngles>(FiSites.Real48)) {}

TSteppedRun::~TSteppedRun() = default;

// A curve ends with its fixed parameter advanced and the view repainted; the events run by the
// caller before the next step. The value and the limit are read after them, since a second run
// started there may have changed them; a family whose value did not move when its step was added
// is ended if the host says so.
bool TSteppedRun::Step() {
  TDrawState& state = state_;
  const auto familyOver = [&](double fixed, double upper, TFamily family) {
    if (fixed > upper) return true;
    return !advanced_ && host_.FamilyStalled(family) == TStalledFamilyAction::EndFamily;
  };
  TPhase drawing = phase_;
  // A fault anywhere in the step ends the run.
  phase_ = TPhase::Over;
  switch (drawing) {
    case TPhase::Starting:
      host_.ShowView();
      state.ClearImage(255, 255, 255);
      state.SetWindow(state.X1, state.X2, state.Y1, state.Y2);
      host_.WindowSet();
      state.SetProjection(alfa_, beta_);
      state.PenR = 200, state.PenG = 0, state.PenB = 0;
      state.DFi = StoreReal((Extended(state.Fi2) - state.Fi1) * StepFactor, DFiSite);
      state.DPsi = StoreReal((Extended(state.Psi2) - state.Psi1) * StepFactor, DPsiSite);
      // Curves of constant fi, psi running.
      drawer_.FamilyBegins(TFamily::ConstantFi, state.Fi1, state.Fi2, state.DFi);
      state.Fi = state.Fi1;
      drawing = TPhase::FiCurves;
      break;
    case TPhase::FiCurves:
      if (familyOver(state.Fi, state.Fi2, TFamily::ConstantFi)) {
        // Curves of constant psi, fi running.
        state.PenR = 0, state.PenG = 200, state.PenB = 0;
        drawer_.FamilyBegins(TFamily::ConstantPsi, state.Psi1, state.Psi2, state.DPsi);
        state.Psi = state.Psi1;
        drawing = TPhase::PsiCurves;
      }
      break;
    case TPhase::PsiCurves:
      if (familyOver(state.Psi, state.Psi2, TFamily::ConstantPsi)) return false;
      break;
    case TPhase::Over:
      return false;
  }
  double* fixed = nullptr;
  double step = 0;
  const TFaultSite* advance = nullptr;
  if (drawing == TPhase::FiCurves) {
    DrawCurve<TPsiFactors>(state, state.Psi, state.Psi1, state.Psi2, state.DPsi, state.Fi,
                           *psiAngles_, drawer_);
    fixed = &state.Fi, step = state.DFi, advance = &FiSites.Advance;
  } else {
    DrawCurve<TFiFactors>(state, state.Fi, state.Fi1, state.Fi2, state.DFi, state.Psi, *fiAngles_,
                          drawer_);
    fixed = &state.Psi, step = state.DPsi, advance = &PsiSites.Advance;
  }
  const double before = *fixed;
  *fixed = AddReal(*fixed, step, *advance);
  advanced_ = *fixed != before;
  host_.RepaintView();
  phase_ = drawing;
  return true;
}

void PlotRun(TDrawState& state, double Alfa, double Beta, TPlotHost& host, TCurveDrawer& drawer) {
  TSteppedRun run(state, Alfa, Beta, host, drawer);
  while (run.Step()) host.ProcessEvents();
}

}  // namespace kestrune
