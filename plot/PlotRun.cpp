#include "plot/PlotRun.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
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

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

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
    const std::uint64_t bits = Bits(value);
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

// The curve in the point buffer: the running parameter's value at each point, and each point's
// pixel where it is known before the curve is drawn.
struct TCurve {
  std::uint16_t count = 0;
  std::array<double, PointBufferSize> values;
  std::array<TScreenPoint, PointBufferSize> pixels;
  std::array<bool, PointBufferSize> known;
};

// The first family's points with their pixels, kept for the second family. Every point of a curve
// of constant psi is a point of the first family too: its fi is the fixed value of one red curve
// and its psi a running value of that curve, both reached by the same additions from the same
// limits, bit for bit. Its place in space and its pixel are then the ones worked out for the red
// curve, as long as the projection and the window mapping are still those they were worked out
// with. A second run started while events run may change them; from then on nothing is taken
// from here. A point is found by the number of its red curve and its place along it, and is used
// only when both its fi and its psi match bit for bit.
class TFirstFamilyPoints {
 public:
  explicit TFirstFamilyPoints(const TDrawState& state) : mapping_(MappingOf(state)) {
    rows_.reserve(64);
    points_.reserve(64 * 64);
  }

  // Whether the mapping the points were worked out with is still in force.
  bool Usable(const TDrawState& state) {
    usable_ = usable_ && MappingOf(state) == mapping_;
    return usable_;
  }

  // Keeps a drawn red curve with fixed fi. A curve of fewer than two points has no pixels and
  // keeps an empty row, so that the rows stay numbered by curve.
  void AddCurve(const TDrawState& state, double fi, const TCurve& curve) {
    if (!Usable(state) || rows_.size() >= MaxRows || points_.size() > MaxPoints) return;
    const std::size_t count = curve.count < 2 ? 0 : curve.count;
    const std::size_t first = points_.size();
    rows_.push_back({Bits(fi), first, count});
    points_.resize(first + count);
    TPoint* kept = points_.data() + first;
    for (std::size_t i = 0; i < count; ++i)
      kept[i] = {Bits(curve.values[i]), state.Points[i], curve.pixels[i]};
  }

  struct TPoint {
    std::uint64_t psiBits;
    TPoint3D point;
    TScreenPoint pixel;
  };

  // Point `index` of red curve `curve`, if it is kept and lies at (fi, psi).
  const TPoint* Find(std::size_t curve, std::size_t index, double fi, double psi) const {
    if (curve >= rows_.size()) return nullptr;
    const TRow& row = rows_[curve];
    if (row.fiBits != Bits(fi) || index >= row.count) return nullptr;
    const TPoint& point = points_[row.first + index];
    return point.psiBits == Bits(psi) ? &point : nullptr;
  }

 private:
  // A green curve has at most as many points as the buffer, so it never looks past that many red
  // curves; and a hundred red curves of any length are kept at most. Beyond that nothing more is
  // kept (a family that never ends would otherwise keep growing).
  static constexpr std::size_t MaxRows = PointBufferSize;
  static constexpr std::size_t MaxPoints = 100 * PointBufferSize;

  using TMapping = std::array<std::uint64_t, 10>;
  static TMapping MappingOf(const TDrawState& s) {
    return {Bits(s.ScaleX), Bits(s.ScaleY), Bits(s.OffsetX), Bits(s.OffsetY), Bits(s.Ux),
            Bits(s.Vx),     Bits(s.Uy),     Bits(s.Vy),      Bits(s.Uz),      Bits(s.Vz)};
  }

  struct TRow {
    std::uint64_t fiBits;
    std::size_t first, count;
  };

  TMapping mapping_;
  bool usable_ = true;
  std::vector<TRow> rows_;
  std::vector<TPoint> points_;
};

enum class TRunningParameter { Psi, Fi };

// Fills the point buffer with one curve: the parameter `running` goes from `lower` in steps of
// `step` until it passes `upper`, tested after each point, with `fixed` held. The buffer's size
// bounds a curve that would never pass its limit. A point that `known` finds is copied with its
// pixel; it was worked out before from the very same values, so it cannot fault now, and the
// fixed parameter is converted only when a point needs it.
template <typename FindKnown>
void FillCurve(TDrawState& state, TRunningParameter which, double& running, double lower,
               double upper, double step, double fixed, TRunningAngles& angles, TCurve& curve,
               FindKnown known) {
  running = lower;
  std::optional<TSineCosine> fixedAngle;
  std::size_t count = 0;
  do {
    if (const TFirstFamilyPoints::TPoint* point = known(count, running, fixed)) {
      state.Points[count] = point->point;
      curve.pixels[count] = point->pixel;
      curve.known[count] = true;
    } else {
      if (!fixedAngle) fixedAngle = SineCosine(TReal48::FromDouble(fixed));
      const TSineCosine& runningAngle = angles.At(count, running);
      state.Points[count] = which == TRunningParameter::Psi
                                ? SurfacePoint(Radius, *fixedAngle, runningAngle)
                                : SurfacePoint(Radius, runningAngle, *fixedAngle);
      curve.known[count] = false;
    }
    curve.values[count] = running;
    running = AddReal(running, step);
    ++count;
  } while (!(running > upper) && count < state.Points.size());
  curve.count = static_cast<std::uint16_t>(count);
}

// Draws the curve in the point buffer as DrawPolyline does, in the current pen, taking the pixels
// already known as they are: the steps that would work them out again succeeded before on the
// same values and cannot fault. The other steps run in DrawPolyline's order, so a fault comes at
// the same step. Fills in the rest of the curve's pixels.
void DrawCurve(TDrawState& state, TCurve& curve) {
  const std::size_t count = curve.count;
  if (count < 2) return;
  const auto& points = state.Points;
  auto& pixels = curve.pixels;
  auto map = [&state](std::pair<double, double> uv) {
    return TScreenPoint{state.ScreenX(uv.first), state.ScreenY(uv.second)};
  };
  std::pair<double, double> first, second;
  if (!curve.known[0]) first = state.Project(points[0]);
  if (!curve.known[1]) second = state.Project(points[1]);
  if (!curve.known[0]) pixels[0] = map(first);
  if (!curve.known[1]) pixels[1] = map(second);
  state.DrawLine(pixels[0], pixels[1], state.PenR, state.PenG, state.PenB);
  for (std::size_t i = 2; i < count; ++i) {
    if (!curve.known[i]) pixels[i] = map(state.Project(points[i]));
    state.DrawLine(pixels[i - 1], pixels[i], state.PenR, state.PenG, state.PenB);
  }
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

  const auto curve = std::make_unique<TCurve>();
  TFirstFamilyPoints firstFamily(state);
  const auto nothingKnown = [](std::size_t, double, double) {
    return static_cast<const TFirstFamilyPoints::TPoint*>(nullptr);
  };

  TRunningAngles psiAngles;
  state.Fi = state.Fi1;
  for (;;) {
    const double fi = state.Fi;
    FillCurve(state, TRunningParameter::Psi, state.Psi, state.Psi1, state.Psi2, state.DPsi, fi,
              psiAngles, *curve, nothingKnown);
    DrawCurve(state, *curve);
    firstFamily.AddCurve(state, fi, *curve);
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
  for (std::size_t greenCurve = 0;; ++greenCurve) {
    // Point i of green curve j is point j of red curve i.
    const bool reuse = firstFamily.Usable(state);
    const auto knownPoint = [&](std::size_t index, double fi, double psi) {
      return reuse ? firstFamily.Find(index, greenCurve, fi, psi) : nullptr;
    };
    FillCurve(state, TRunningParameter::Fi, state.Fi, state.Fi1, state.Fi2, state.DFi, state.Psi,
              fiAngles, *curve, knownPoint);
    DrawCurve(state, *curve);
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
