#pragma once

// The drawing engine: points in space -> orthographic projection -> plane coordinates (u, v) ->
// window mapping -> pixel positions -> integer line rasterizer -> 24-bit raster.
//
// TDrawState is the drawing state of the view window together with the methods that work on it.
// It draws into whatever TRasterImage it is given and knows nothing of windows. Arithmetic faults
// surface as ArithmeticFault (engine/ArithmeticFault.h).

#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "engine/Extended.h"
#include "engine/LineTrace.h"
#include "engine/RasterImage.h"
#include "engine/Types.h"

namespace kestrune {

inline constexpr int PointBufferSize = 801;

// The window mapping as SetWindow leaves it: a point (u, v) of the plane lands at column
// ScaleX u + OffsetX and row OffsetY - ScaleY v, worked at extended precision from the stored
// doubles. ScreenX and ScreenY round these to a pixel; whoever explains a pixel asks here for the
// value before rounding, so it is exactly the one the engine rounded.
struct TWindowMapping {
  double ScaleX = 0, OffsetX = 0, ScaleY = 0, OffsetY = 0;

  Extended Column(double u) const { return ProductPlus(ScaleX, u, OffsetX); }
  Extended Row(double v) const { return MinusProduct(OffsetY, ScaleY, v); }
};

// The same mapping with its factors taken apart once (TExtendedFactor), for the many points of a
// polyline: the very same values.
struct TMappingFactors {
  TExtendedFactor ScaleX, OffsetX, ScaleY, OffsetY;

  Extended Column(double u) const { return ProductPlus(ScaleX, u, OffsetX); }
  Extended Row(double v) const { return MinusProduct(OffsetY, ScaleY, v); }
};

// The sites (engine/ArithmeticFault.h) of the checks that project one end of a segment and map
// it to a pixel, naming the end; AnyEnd where the caller has no segment.
struct TEndSites {
  TFaultSite U, V, Column, Row;
};
inline constexpr TEndSites PEnd{{TRunStep::EndProjection, "P's u = Ux x + Uy y + Uz z"},
                                {TRunStep::EndProjection, "P's v = Vx x + Vy y + Vz z"},
                                {TRunStep::EndMapping, "P's column ScaleX u + OffsetX"},
                                {TRunStep::EndMapping, "P's row OffsetY - ScaleY v"}};
inline constexpr TEndSites QEnd{{TRunStep::EndProjection, "Q's u = Ux x + Uy y + Uz z"},
                                {TRunStep::EndProjection, "Q's v = Vx x + Vy y + Vz z"},
                                {TRunStep::EndMapping, "Q's column ScaleX u + OffsetX"},
                                {TRunStep::EndMapping, "Q's row OffsetY - ScaleY v"}};
inline constexpr TEndSites AnyEnd{{TRunStep::EndProjection, "u = Ux x + Uy y + Uz z"},
                                  {TRunStep::EndProjection, "v = Vx x + Vy y + Vz z"},
                                  {TRunStep::EndMapping, "the column ScaleX u + OffsetX"},
                                  {TRunStep::EndMapping, "the row OffsetY - ScaleY v"}};

// The projection's factors taken apart once, as TMappingFactors are: (u, v) = (Ux x + Uy y + Uz z,
// Vx x + Vy y + Vz z), each stored as a double at `end`'s sites.
struct TProjectionFactors {
  TExtendedFactor Ux, Uy, Uz, Vx, Vy, Vz;

  std::pair<double, double> Project(const TPoint3D& P, const TEndSites& end) const {
    const double u = StoreReal(SumOfProducts(Ux, P.x, Uy, P.y, Uz, P.z), end.U);
    const double v = StoreReal(SumOfProducts(Vx, P.x, Vy, P.y, Vz, P.z), end.V);
    return {u, v};
  }
};

class TDrawState {
 public:
  explicit TDrawState(TRasterImage& image) : image_(image) {}

  TDrawState(const TDrawState&) = delete;
  TDrawState& operator=(const TDrawState&) = delete;

  // Raster (engine/Raster.cpp).
  void SetImageSize(int W, int H);
  void ClearImage(std::uint8_t R, std::uint8_t G, std::uint8_t B);

  // Window mapping and projection (engine/Projection.cpp; the three that run for every point
  // drawn are defined below, so that the drawing loops take them in without a call).
  void SetWindow(double X1, double X2, double Y1, double Y2);
  std::int32_t ScreenX(double u, const TEndSites& end = AnyEnd) const;
  std::int32_t ScreenY(double v, const TEndSites& end = AnyEnd) const;
  TWindowMapping Mapping() const { return {ScaleX, OffsetX, ScaleY, OffsetY}; }
  TMappingFactors MappingFactors() const {
    return {TExtendedFactor(ScaleX), TExtendedFactor(OffsetX), TExtendedFactor(ScaleY),
            TExtendedFactor(OffsetY)};
  }
  TProjectionFactors ProjectionFactors() const {
    return {TExtendedFactor(Ux), TExtendedFactor(Uy), TExtendedFactor(Uz),
            TExtendedFactor(Vx), TExtendedFactor(Vy), TExtendedFactor(Vz)};
  }
  void SetProjection(double Alfa, double Beta);
  std::pair<double, double> Project(const TPoint3D& P, const TEndSites& end = AnyEnd) const;

  // Lines (engine/LineRasterizer.cpp).
  void DrawLine(const TScreenPoint& P, const TScreenPoint& Q, std::uint8_t R, std::uint8_t G,
                std::uint8_t B);

  // Segments and polylines in space (engine/Polyline.cpp).
  void DrawSegment(const TPoint3D& P, const TPoint3D& Q, std::uint8_t R, std::uint8_t G,
                   std::uint8_t B);
  void DrawPolyline(std::span<const TPoint3D> Points, std::uint16_t Count, std::uint8_t R,
                    std::uint8_t G, std::uint8_t B);

  // The same three drawings, each segment and pixel write also recorded into `trace`
  // (engine/LineTrace.h) until it is full; they draw in full all the same.
  void DrawLine(const TScreenPoint& P, const TScreenPoint& Q, std::uint8_t R, std::uint8_t G,
                std::uint8_t B, TLineTrace& trace);
  void DrawSegment(const TPoint3D& P, const TPoint3D& Q, std::uint8_t R, std::uint8_t G,
                   std::uint8_t B, TLineTrace& trace);
  void DrawPolyline(std::span<const TPoint3D> Points, std::uint16_t Count, std::uint8_t R,
                    std::uint8_t G, std::uint8_t B, TLineTrace& trace);

  // The state the engine and the plot run share. Everything starts at zero.
  std::uint8_t PenR = 0, PenG = 0, PenB = 0;
  double X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
  double ScaleX = 0, ScaleY = 0, OffsetX = 0, OffsetY = 0;
  double Ux = 0, Vx = 0, Uy = 0, Vy = 0, Uz = 0, Vz = 0;
  double Fi1 = 0, Fi2 = 0, Fi = 0, DFi = 0;
  double Psi1 = 0, Psi2 = 0, Psi = 0, DPsi = 0;
  std::array<TPoint3D, PointBufferSize> Points{};

 private:
  // The walks, written once over the receiver of their pixels (engine/LineReceivers.h).
  template <typename Receiver>
  void DrawLineTo(const TScreenPoint& P, const TScreenPoint& Q, Receiver receiver);
  template <typename Receiver>
  void DrawSegmentTo(const TPoint3D& P, const TPoint3D& Q, Receiver receiver);
  template <typename Receiver>
  void DrawPolylineTo(std::span<const TPoint3D> Points, std::uint16_t Count, Receiver receiver);

  TRasterImage& image_;
};

// Each is computed at extended precision from stored doubles and rounded once: to a double when
// stored, to a pixel when made an integer.
inline std::int32_t TDrawState::ScreenX(double u, const TEndSites& end) const {
  return RoundToInt32(Mapping().Column(u), end.Column);
}

inline std::int32_t TDrawState::ScreenY(double v, const TEndSites& end) const {
  return RoundToInt32(Mapping().Row(v), end.Row);
}

inline std::pair<double, double> TDrawState::Project(const TPoint3D& P,
                                                     const TEndSites& end) const {
  return ProjectionFactors().Project(P, end);
}

// Vector helpers of the projection set-up. Only x, y and z count.
TPoint3D MakeVector(const TPoint3D& P, const TPoint3D& Q);
double Dot(const TPoint3D& a, const TPoint3D& b);
double Norm(const TPoint3D& a);

}  // namespace kestrune
