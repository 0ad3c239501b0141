#include <cmath>

#include "engine/DrawState.h"
#include "engine/Extended.h"
#include "engine/SineCosine.h"

namespace kestrune {

// The window X1..X2 by Y1..Y2 of the plane fills the image: u = X1 lands on column 0 and u = X2
// on column W, v = Y2 on row 0 and v = Y1 on row H (v grows upwards, rows downwards). Column W
// and row H lie just outside the raster.
void TDrawState::SetWindow(double X1, double X2, double Y1, double Y2) {
  const Extended W = image_.Width();
  const Extended H = image_.Height();
  ScaleX = StoreReal(Divide(W, Extended(X2) - X1));
  ScaleY = StoreReal(Divide(H, Extended(Y2) - Y1));
  OffsetX = StoreReal(-Extended(X1) * ScaleX);
  OffsetY = StoreReal(Extended(Y2) * ScaleY);
}

// ScreenX, ScreenY and Project, which run for every point drawn, are inline in DrawState.h.

TPoint3D MakeVector(const TPoint3D& P, const TPoint3D& Q) {
  return {StoreReal(Extended(Q.x) - P.x), StoreReal(Extended(Q.y) - P.y),
          StoreReal(Extended(Q.z) - P.z)};
}

double Dot(const TPoint3D& a, const TPoint3D& b) {
  return StoreReal(Extended(a.x) * b.x + Extended(a.y) * b.y + Extended(a.z) * b.z);
}

// The sum is formed and rooted at extended precision and rounded once, at the end.
double Norm(const TPoint3D& a) {
  return StoreReal(Sqrt(Extended(a.x) * a.x + Extended(a.y) * a.y + Extended(a.z) * a.z));
}

namespace {

// The cosine of the angle between p and q, divided in this order and stored once.
double Cosine(const TPoint3D& p, const TPoint3D& q) {
  const double dot = Dot(p, q);
  const double normP = Norm(p);
  const double normQ = Norm(q);
  return StoreReal(Divide(Divide(dot, normP), normQ));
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
    A = StoreReal(Extended(A) - 90);
    ++quarterTurns;
  }
  if (A > 90) {
    A = StoreReal(Extended(A) - 90);
    ++quarterTurns;
  }

  const double a = StoreReal(Pi * A * OneOver180);
  const double b = StoreReal(Pi * Beta * OneOver180);

  const auto [sinA, cosA] = SineAndCosine(a);
  const auto [sinB, cosB] = SineAndCosine(b);
  const TPoint3D n{StoreReal(cosA * cosB), StoreReal(sinA * cosB), StoreReal(sinB)};

  const TPoint3D O{0, 0, 0};
  const TPoint3D PX{StoreReal(Divide(1, n.x)), 0, 0};
  const TPoint3D PY{0, StoreReal(Divide(1, n.y)), 0};
  const TPoint3D PZ{0, 0, StoreReal(Divide(1, n.z))};

  const double c1 = Cosine(MakeVector(n, PX), MakeVector(n, PZ));
  const double c2 = Cosine(MakeVector(n, PY), MakeVector(n, PZ));
  const double c3 = Cosine(MakeVector(PX, O), MakeVector(PX, n));
  const double c4 = Cosine(MakeVector(PY, O), MakeVector(PY, n));

  Ux = StoreReal(-SquareRoot(1 - Extended(c1) * c1) * c3);
  Vx = StoreReal(Extended(c3) * c1);
  Uy = StoreReal(SquareRoot(1 - Extended(c2) * c2) * c4);
  Vy = StoreReal(Extended(c4) * c2);
  Uz = 0;
  Vz = StoreReal(cosB);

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
