#include <cmath>

#include "engine/DrawState.h"
#include "engine/Extended.h"
#include "engine/SineCosine.h"

namespace kestrune {

namespace {

using enum TRunStep;

constexpr TFaultSite ScaleXSite{WindowMapping, "ScaleX = W / (X2 - X1)", "W", "X2 - X1"};
constexpr TFaultSite ScaleYSite{WindowMapping, "ScaleY = H / (Y2 - Y1)", "H", "Y2 - Y1"};
constexpr TFaultSite OffsetXSite{WindowMapping, "OffsetX = -X1 ScaleX"};
constexpr TFaultSite OffsetYSite{WindowMapping, "OffsetY = Y2 ScaleY"};

constexpr TFaultSite MakeVectorSite{Projection, "a vector Q - P"};
constexpr TFaultSite DotSite{Projection, "a dot product a.b"};
constexpr TFaultSite NormSite{Projection, "a length |a|"};

constexpr TFaultSite ReducedAngleSite{Projection, "A = Alfa - 90"};
constexpr TFaultSite RadiansASite{Projection, "a = pi A / 180"};
constexpr TFaultSite RadiansBSite{Projection, "b = pi Beta / 180"};
constexpr TFaultSite NXSite{Projection, "n.x = cos a cos b"};
constexpr TFaultSite NYSite{Projection, "n.y = sin a cos b"};
constexpr TFaultSite NZSite{Projection, "n.z = sin b"};
constexpr TFaultSite PXSite{Projection, "PX.x = 1 / n.x", "1", "n.x"};
constexpr TFaultSite PYSite{Projection, "PY.y = 1 / n.y", "1", "n.y"};
constexpr TFaultSite PZSite{Projection, "PZ.z = 1 / n.z", "1", "n.z"};

// A cosine's two divisions: p.q / |p|, then that by |q|. Site texts hold no comma, so that the
// trace's CSV keeps them in one field.
struct TCosineSites {
  TFaultSite ByNormP, ByNormQ;
};
constexpr TCosineSites C1Sites{{Projection, "c1 = p.q / |p| / |q|", "p.q", "|p|"},
                               {Projection, "c1 = p.q / |p| / |q|", "p.q / |p|", "|q|"}};
constexpr TCosineSites C2Sites{{Projection, "c2 = p.q / |p| / |q|", "p.q", "|p|"},
                               {Projection, "c2 = p.q / |p| / |q|", "p.q / |p|", "|q|"}};
constexpr TCosineSites C3Sites{{Projection, "c3 = p.q / |p| / |q|", "p.q", "|p|"},
                               {Projection, "c3 = p.q / |p| / |q|", "p.q / |p|", "|q|"}};
constexpr TCosineSites C4Sites{{Projection, "c4 = p.q / |p| / |q|", "p.q", "|p|"},
                               {Projection, "c4 = p.q / |p| / |q|", "p.q / |p|", "|q|"}};

constexpr TFaultSite UxSite{Projection, "Ux = -sqrt(1 - c1^2) c3", "1 - c1^2"};
constexpr TFaultSite VxSite{Projection, "Vx = c3 c1"};
constexpr TFaultSite UySite{Projection, "Uy = sqrt(1 - c2^2) c4", "1 - c2^2"};
constexpr TFaultSite VySite{Projection, "Vy = c4 c2"};
constexpr TFaultSite VzSite{Projection, "Vz = cos b"};

}  // namespace

// The window X1..X2 by Y1..Y2 of the plane fills the image: u = X1 lands on column 0 and u = X2
// on column W, v = Y2 on row 0 and v = Y1 on row H (v grows upwards, rows downwards). Column W
// and row H lie just outside the raster.
void TDrawState::SetWindow(double X1, double X2, double Y1, double Y2) {
  const Extended W = image_.Width();
  const Extended H = image_.Height();
  ScaleX = StoreReal(Divide(W, Extended(X2) - X1, ScaleXSite), ScaleXSite);
  ScaleY = StoreReal(Divide(H, Extended(Y2) - Y1, ScaleYSite), ScaleYSite);
  OffsetX = StoreReal(-Extended(X1) * ScaleX, OffsetXSite);
  OffsetY = StoreReal(Extended(Y2) * ScaleY, OffsetYSite);
}

// ScreenX, ScreenY and Project, which run for every point drawn, are inline in DrawState.h.

TPoint3D MakeVector(const TPoint3D& P, const TPoint3D& Q) {
  return {StoreReal(Extended(Q.x) - P.x, MakeVectorSite),
          StoreReal(Extended(Q.y) - P.y, MakeVectorSite),
          StoreReal(Extended(Q.z) - P.z, MakeVectorSite)};
}

double Dot(const TPoint3D& a, const TPoint3D& b) {
  return StoreReal(Extended(a.x) * b.x + Extended(a.y) * b.y + Extended(a.z) * b.z, DotSite);
}

// The sum is formed and rooted at extended precision and rounded once, at the end.
double Norm(const TPoint3D& a) {
  return StoreReal(Sqrt(Extended(a.x) * a.x + Extended(a.y) * a.y + Extended(a.z) * a.z), NormSite);
}

namespace {

// The cosine of the angle between p and q, divided in this order and stored once.
double Cosine(const TPoint3D& p, const TPoint3D& q, const TCosineSites& sites) {
  const double dot = Dot(p, q);
  const double normP = Norm(p);
  const double normQ = Norm(q);
  return StoreReal(Divide(Divide(dot, normP, sites.ByNormP), normQ, sites.ByNormQ), sites.ByNormQ);
}

}  // namespace

// The projection is built from where the plane tangent to the unit sphere at the viewing
// direction n crosses the axes. That construction loses the signs of n's components, so the
// horizontal angle is first reduced into (0, 90] by at most two quarter turns, which are put back
// at the end. Near the quarter turns the cosines come out as +-1 up to rounding, and 1 - c^2 may
// round below zero. It is not clamped to zero: the square root faults as an invalid operation and
// stops the run, since showing where the arithmetic breaks down is part of what the program
// teaches.
void TDrawState::SetProjection(double Alfa, double Beta) {
  double A = Alfa;
  int quarterTurns = 0;
  if (A > 90) {
    A = StoreReal(Extended(A) - 90, ReducedAngleSite);
    ++quarterTurns;
  }
  if (A > 90) {
    A = StoreReal(Extended(A) - 90, ReducedAngleSite);
    ++quarterTurns;
  }

  const double a = StoreReal(Pi * A * OneOver180, RadiansASite);
  const double b = StoreReal(Pi * Beta * OneOver180, RadiansBSite);

  const TExtendedSineCosine angleA = SineAndCosine(a);
  const TExtendedSineCosine angleB = SineAndCosine(b);
  const TPoint3D n{StoreReal(angleA.Cosine * angleB.Cosine, NXSite),
                   StoreReal(angleA.Sine * angleB.Cosine, NYSite), StoreReal(angleB.Sine, NZSite)};

  const TPoint3D O{0, 0, 0};
  const TPoint3D PX{StoreReal(Divide(1, n.x, PXSite), PXSite), 0, 0};
  const TPoint3D PY{0, StoreReal(Divide(1, n.y, PYSite), PYSite), 0};
  const TPoint3D PZ{0, 0, StoreReal(Divide(1, n.z, PZSite), PZSite)};

  const double c1 = Cosine(MakeVector(n, PX), MakeVector(n, PZ), C1Sites);
  const double c2 = Cosine(MakeVector(n, PY), MakeVector(n, PZ), C2Sites);
  const double c3 = Cosine(MakeVector(PX, O), MakeVector(PX, n), C3Sites);
  const double c4 = Cosine(MakeVector(PY, O), MakeVector(PY, n), C4Sites);

  Ux = StoreReal(-SquareRoot(1 - Extended(c1) * c1, UxSite) * c3, UxSite);
  Vx = StoreReal(Extended(c3) * c1, VxSite);
  Uy = StoreReal(SquareRoot(1 - Extended(c2) * c2, UySite) * c4, UySite);
  Vy = StoreReal(Extended(c4) * c2, VySite);
  Uz = 0;
  Vz = StoreReal(angleB.Cosine, VzSite);

  if (Alfa > 90) {
    if (Alfa >= 270) {
      Ux = -Ux;
      Vy = -Vy;
      return;
    }
    for (int turn = 0; turn < quarterTurns; ++turn) {
      const double ux = Ux, vx = Vx;
      Ux = -Uy;
      Uy = ux;
      Vx = -Vy;
      Vy = vx;
    }
  }
}

}  // namespace kestrune
