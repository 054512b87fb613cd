#pragma once
// Curve geometry of the host: ellipses and elliptic arcs ("CIRCLE" and "ARC" graphics
// with an axis ratio other than 1), spline curves ("WFW30CURVE") with their polyline
// child, and the copy of a circle, arc or ellipse decomposed into a polyline.
//
// An ellipse is a "CIRCLE" whose vertex 0 is the centre C and vertices 1 and 2 are both
// A, the end of its first axis; an elliptic arc is an "ARC" whose vertex 0 is C, vertex 1
// its start, vertex 2 its end, vertex 3 a point just after its start and vertex 4 A. The
// property "$AXISRATIO" holds the ratio r of the second axis to the first. The point at
// parameter t is C + cos t·(A − C) + r·sin t·(A − C turned by +90°), and an elliptic arc
// runs counter-clockwise (increasing t) from its start to its end.
//
// A spline curve's vertices are its fit points; the curve is the interpolating cubic
// through them, parameterised by chord length, with natural ends, or periodic when the
// first and last fit points coincide. Its children, rebuilt by Update and when a drawing
// is opened, are a "DATA" graphic and the "GRAPHIC" polyline of "$SPLINESEGS" segments
// (100 when unset).
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Graphic.h"
#include "HostInterfaces.h"
#include "MathConstants.h"

namespace host {

class Drawing;

inline constexpr const char* kAxisRatioProperty = "$AXISRATIO";
inline constexpr const char* kSplineSegmentsProperty = "$SPLINESEGS";
inline constexpr int32_t kDefaultSplineSegments = 100;
inline constexpr int32_t kMaxSplineSegments = 1000000;

// The axis ratio of a "CIRCLE" or "ARC": the property's value, 1 when it is missing or is
// not a positive finite number.
double AxisRatio(const Graphic& g);
// An ellipse or elliptic arc: a "CIRCLE" or "ARC" whose ratio differs from 1 by more
// than 1e-6.
bool IsElliptic(const Graphic& g);
// The arc parameters of an ellipse or elliptic arc (see Graphic::ArcParameters).
std::array<double, 11> EllipseParameters(const Graphic& g);
// The point at parameter t of the curve an arc-parameter array describes.
Point3 CurvePoint(const std::array<double, 11>& params, double t);

// A copy of a "CIRCLE" or "ARC" (circle, arc, ellipse or elliptic arc), decomposed: the
// first graphic is a polyline that follows the curve at equal parameter steps of at most
// 6° (61 vertices for a full turn), its first and last vertex exactly at the curve's
// start and end. The graphics belong to no drawing and carry the exclusion flag; nothing
// of the drawing changes. Other kinds raise ComError(E_INVALIDARG).
std::vector<GraphicPtr> DecomposeCopy(const Graphic& g);

// The interpolating cubic spline through fit points (their x, y and z).
class Spline {
 public:
  // Consecutive coincident fit points count once. Fewer than two distinct points, or a
  // coordinate that is not finite, raise ComError(E_INVALIDARG).
  explicit Spline(const std::vector<Point3>& fitPoints);
  bool Periodic() const { return periodic_; }
  int32_t FitCount() const { return static_cast<int32_t>(p_.size()); }
  const Point3& FitPoint(int32_t i) const { return p_[static_cast<size_t>(i)]; }
  // The chord-length parameter of fit point i (0 for the first).
  double FitParameter(int32_t i) const { return s_[static_cast<size_t>(i)]; }
  double Length() const { return s_.back(); }
  // The point and the derivative by the parameter at s (clamped to the curve).
  Point3 PointAt(double s) const { return Evaluate(s, false); }
  Point3 TangentAt(double s) const { return Evaluate(s, true); }
  // The polyline of `segments` segments: each span gets a whole share in proportion to
  // its chord, at least one, so every fit point is a vertex.
  std::vector<Point3> Polyline(int32_t segments) const;

 private:
  size_t Span(double s) const;
  Point3 Evaluate(double s, bool derivative) const;
  std::vector<Point3> p_;
  std::vector<double> s_;
  std::vector<Point3> m_;  // second derivatives at the fit points
  bool periodic_ = false;
};

// The slope dy/dx of the spline through the fit points at the fit point that matches
// (x, y) within 1e-6: ±1e9 for a vertical tangent (by its direction), 0 when no fit
// point matches.
double SplineSlopeAtFitPoint(const std::vector<Point3>& fitPoints, double x, double y);

// The polyline vertices that the curves of a drawing opened from a file may make again, in
// all: so many, and so many more for every byte of the file. A saved file holds its curves'
// polylines, at several bytes a vertex, so that a file of curves asking for far more than
// it holds is damaged; those curves keep the polylines they were saved with.
inline constexpr int64_t kMinOpenCurveVertices = 16384;
inline constexpr int64_t kOpenCurveVerticesPerByte = 1;

// Calls the kind geometry's Rebuild for every graphic of the drawing (children and free
// graphics included), for a drawing read from a file of `fileBytes`. A graphic that cannot
// be rebuilt keeps what it had.
void RebuildDerivedGeometry(Drawing& d, size_t fileBytes);

// The plane helpers the curve, drawn-line and graphic geometry share: a vertex row's
// point, the direction from c to p, and the counter-clockwise sweep from angle a to b in
// [0, 2π).
inline Point3 PointOf(const VertexData& v) { return {v.x, v.y, v.z}; }
inline double Angle(const Point3& c, const Point3& p) { return std::atan2(p.y - c.y, p.x - c.x); }
inline double CcwSweep(double a, double b) {
  double s = std::fmod(b - a, kcam::kTwoPi);
  if (s < 0) s += kcam::kTwoPi;
  return s;
}

// Kind geometry of the curve kinds; the registry installs them.
std::shared_ptr<IKindGeometry> MakeSplineGeometry();
// Wraps the geometry of "CIRCLE" or "ARC" so that ellipses get their own box.
std::shared_ptr<IKindGeometry> MakeEllipseAwareGeometry(std::shared_ptr<IKindGeometry> circular);

}  // namespace host
