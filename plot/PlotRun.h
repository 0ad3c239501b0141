#pragma once

// The plot run: ten numbers -> window mapping and projection -> two families of sphere curves ->
// polylines in the view's raster, repainted curve by curve.
//
// Curves of constant fi are drawn first, in red, then curves of constant psi, in green. The run
// keeps all its state (Fi, DFi, Psi, DPsi, the pen and the points) in the drawing state, so a
// second run started from inside the first, while it lets events run, works on the same state and
// the first carries on with whatever it finds.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/DrawState.h"

namespace kestrune {

// One fiftieth of a range, at extended precision (0.02 rounded to 64 bits). Storing the product
// rounds it once, which gives the double nearest to a fiftieth; a plain double product differs in
// the last bit for some ranges, and that changes how many points a range yields.
inline constexpr Extended StepFactor = Extended::ExactNormal(false, -6, 0xA3D70A3D70A3D70A);

enum class TFamily { ConstantFi, ConstantPsi };

enum class TStalledFamilyAction { KeepDrawing, EndFamily };

// What the run needs of whoever shows the view.
class TPlotHost {
 public:
  virtual ~TPlotHost() = default;

  virtual void ShowView() = 0;
  virtual void RepaintView() = 0;
  virtual void ProcessEvents() = 0;

  // Told once SetWindow has set the window mapping of this run, so that a host can tell a run
  // that stopped before it (its mapping then half set or the last run's) from one that did not.
  virtual void WindowSet() {}

  // Asked after each curve of a family whose running value did not change when its step was
  // added (Fi1 = Fi2, or a step too small to move the value), so that would never end. The
  // desktop program keeps drawing until the user ends it; other hosts end the family there.
  virtual TStalledFamilyAction FamilyStalled(TFamily family) = 0;
};

// The run without a screen: no view to show or repaint and no events to run. A family that does
// not advance would draw its first curve for ever; it is ended after that curve, and recorded.
class THeadlessHost final : public TPlotHost {
 public:
  void ShowView() override {}
  void RepaintView() override {}
  void ProcessEvents() override {}
  TStalledFamilyAction FamilyStalled(TFamily family) override {
    StalledFamilies.push_back(family);
    return TStalledFamilyAction::EndFamily;
  }

  std::vector<TFamily> StalledFamilies;
};

// Passes every call of the run to the host it stands for, and notes whether the last run to show
// the view set its window mapping: the readout reads plane points only then.
class TWindowNotingHost final : public TPlotHost {
 public:
  explicit TWindowNotingHost(TPlotHost& host) : host_(host) {}

  void ShowView() override {
    windowSet_ = false;
    host_.ShowView();
  }
  void RepaintView() override { host_.RepaintView(); }
  void ProcessEvents() override { host_.ProcessEvents(); }
  void WindowSet() override {
    windowSet_ = true;
    host_.WindowSet();
  }
  TStalledFamilyAction FamilyStalled(TFamily family) override {
    return host_.FamilyStalled(family);
  }

  bool WindowWasSet() const { return windowSet_; }

 private:
  TPlotHost& host_;
  bool windowSet_ = false;
};

// How the run draws a curve once the point buffer holds it. The plain run draws it into the raster
// in the pen; a traced run (plot/RunTrace.h) records it as well. Called once per curve, so a
// virtual call costs nothing that shows.
class TCurveDrawer {
 public:
  virtual ~TCurveDrawer() = default;

  // Before a family's first curve: its parameter goes from `first` by `step` until it passes
  // `last`, as the run holds them then.
  virtual void FamilyBegins(TFamily family, double first, double last, double step) {
    static_cast<void>(family);
    static_cast<void>(first);
    static_cast<void>(last);
    static_cast<void>(step);
  }

  // Before the curve's points are worked out. `fixed` is the curve's parameter, Fi for a curve
  // of constant fi and Psi for one of constant psi, as the run holds it.
  virtual void CurveBegins(TFamily family, double fixed) {
    static_cast<void>(family);
    static_cast<void>(fixed);
  }
  // Draws state.Points[0 .. count - 1] as a polyline in the pen.
  virtual void DrawCurve(TDrawState& state, std::uint16_t count);
};

// The run taken one curve at a time, for a host that cannot run events inside it (a web page
// gives the browser a frame between curves): Step() draws the next curve and repaints the view,
// and the caller lets events run before the next Step(), as PlotRun lets the host run them. The
// end of a family is judged at the start of the next Step(), after those events, with the values
// the state holds then. PlotRun is this run with ProcessEvents between the steps.
class TSteppedRun {
 public:
  // Nothing is drawn before the first Step(). The state, the host and the drawer must outlive it.
  TSteppedRun(TDrawState& state, double Alfa, double Beta, TPlotHost& host, TCurveDrawer& drawer);
  ~TSteppedRun();
  TSteppedRun(const TSteppedRun&) = delete;
  TSteppedRun& operator=(const TSteppedRun&) = delete;

  // Draws one curve (the first also clears the raster and sets the window and the projection);
  // false once the run has ended, with nothing drawn. An arithmetic fault propagates as
  // ArithmeticFault, and the run is then over.
  bool Step();

 private:
  class TPsiAngles;
  class TFiAngles;
  enum class TPhase { Starting, FiCurves, PsiCurves, Over };

  TDrawState& state_;
  double alfa_, beta_;
  TPlotHost& host_;
  TCurveDrawer& drawer_;
  TPhase phase_ = TPhase::Starting;
  bool advanced_ = true;
  std::unique_ptr<TPsiAngles> psiAngles_;
  std::unique_ptr<TFiAngles> fiAngles_;
};

// Performs the run with the limits already stored in the drawing state (X1, X2, Y1, Y2, Fi1, Fi2,
// Psi1, Psi2) and the two viewing angles in degrees. An arithmetic fault stops it where it
// happens, with what was drawn left in the raster, and propagates as ArithmeticFault.
void PlotRun(TDrawState& state, double Alfa, double Beta, TPlotHost& host);
// The same run, with each curve drawn by `drawer`.
void PlotRun(TDrawState& state, double Alfa, double Beta, TPlotHost& host, TCurveDrawer& drawer);

}  // namespace kestrune
