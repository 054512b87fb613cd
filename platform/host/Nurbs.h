#pragma once
// NURBS curves of the host: a spline curve ("WFW30CURVE") that a drawing program defined by
// its control points, knots and weights keeps that definition beside its vertices, so the
// curve the contour reader follows is the drawn curve itself and not an interpolation of
// points taken from it.
//
// Such a curve's vertices are points on it (at its knots and half-way between them); its
// "GRAPHIC" child is a polyline with a vertex at every knot, within half the curve's
// accuracy of it, which the contour reader follows when it reads curves as lines (read as
// arcs, the curve is fitted from its definition). When the vertices no longer lie where the definition puts them
// (a vertex was edited), the definition is dropped and the curve interpolates its
// vertices, as every other spline curve does.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GraphicExtra.h"
#include "HostGeometry.h"

namespace host {

class Graphic;

// The highest degree read; no drawing program writes more.
inline constexpr int kMaxNurbsDegree = 64;
// The most polyline vertices one curve may make.
inline constexpr size_t kMaxNurbsPolylinePoints = 4000000;

// One span of a curve as a rational Bézier piece: degree + 1 control points and their
// weights, the first and last on the curve.
struct RationalBezier {
  std::vector<Point3> control;
  std::vector<double> weights;
};

struct NurbsCurve {
  int degree = 3;
  std::vector<double> knots;  // control.size() + degree + 1, not decreasing
  std::vector<Point3> control;
  std::vector<double> weights;  // one per control point, positive

  // What makes the curve unusable, empty when it is sound. Any knot vector is sound
  // (clamped or not, knots repeated up to the degree, or more where the pieces still
  // meet) when its parameter range is not empty; the curve runs over
  // [knots[degree], knots[control.size()]].
  std::string Check() const;
  double First() const { return knots[static_cast<size_t>(degree)]; }
  double Last() const { return knots[control.size()]; }
  // The point at parameter t (clamped to the range). The curve must be sound.
  Point3 At(double t) const;
  // The point at t of the polynomial piece of span k (knots[k] < knots[k + 1]).
  Point3 SpanPoint(size_t k, double t) const;
  // The distinct knots of the range, its first and last parameter included: between
  // two neighbours the curve is one smooth rational piece.
  std::vector<double> Breaks() const;
  // A polyline with a vertex at every break that stays within `tolerance` of the curve,
  // its ends exactly at the curve's ends. More than `maxPoints` vertices (at most
  // kMaxNurbsPolylinePoints) raise ComError(E_INVALIDARG) as soon as they are reached.
  std::vector<Point3> Polyline(double tolerance, size_t maxPoints = kMaxNurbsPolylinePoints) const;
  // The spans of the range as rational Bézier pieces, in order: together they are the
  // curve, each piece's start the previous piece's end.
  std::vector<RationalBezier> BezierPieces() const;
  // The points on the curve a spline curve graphic keeps as its vertices.
  std::vector<Point3> Anchors() const;
};

// A spline curve graphic's NURBS definition, with the accuracy its contour keeps (in
// drawing units).
class NurbsExtra : public GraphicExtra {
 public:
  // `polyline`, when given, is the curve's Polyline(tolerance / 2) already made: the
  // graphic's next rebuild takes it instead of flattening the curve again.
  NurbsExtra(NurbsCurve curve, double tolerance, std::vector<Point3> polyline = {})
      : curve_(std::move(curve)), tolerance_(tolerance), polyline_(std::move(polyline)) {}
  const NurbsCurve& Curve() const { return curve_; }
  double Tolerance() const { return tolerance_; }
  // The polyline given at construction, once (empty after, or when none was given). It
  // is the polyline of this curve and accuracy, which never change, so it is never stale.
  std::vector<Point3> TakePolyline() const { return std::exchange(polyline_, {}); }
  std::string SavedText(const Graphic& g) const override;
  // The text SavedText writes, read back; null with `problem` set when it is damaged.
  static std::shared_ptr<const NurbsExtra> Read(const std::string& text, std::string& problem);

 private:
  NurbsCurve curve_;
  double tolerance_;
  mutable std::vector<Point3> polyline_;
};

// Makes a spline curve graphic the NURBS `curve` whose contour keeps within `tolerance`:
// its vertices become the curve's anchors and its children are rebuilt. The curve must
// be sound and the tolerance positive.
// `polyline`, when not empty, is the curve's Polyline(tolerance / 2) the caller already
// made (to count its vertices): the children are built from it, not flattened again.
void SetSplineNurbs(Graphic& g, NurbsCurve curve, double tolerance,
                    std::vector<Point3> polyline = {});
// The NURBS definition of a spline curve graphic that still holds, or null.
std::shared_ptr<const NurbsExtra> SplineNurbs(const Graphic& g);

}  // namespace host
