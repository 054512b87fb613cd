/*
 * Evaluates, checks, splits, flattens and saves rational B-spline curves, and ties such a curve to
 * the vertices of a graphic. Check comes first: the evaluation code indexes knots and weights and
 * divides by weights without testing them again. Points come from de Boor's steps inside one knot
 * span. Polyline and BezierPieces turn each non-empty span into a Bézier piece, and Polyline then
 * halves the pieces until they are flat enough. SetSplineNurbs stores the curve in a graphic
 * together with vertices computed from it, and SplineNurbs hands the curve back only while those
 * vertices still match.
 */
#include "Nurbs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "ComError.h"
#include "Graphic.h"

namespace host {

namespace {

// Halvings of one piece before it is taken as it stands (floating-point noise).
constexpr int kMaxDepth = 48;
// Vertices and anchors match when they differ by this share of the curve's size at most.
constexpr double kAnchorMatch = 1e-9;

Point3 Add(Point3 a, Point3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Point3 Sub(Point3 a, Point3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Point3 Mul(double k, Point3 a) {
  return {k * a.x, k * a.y, k * a.z};
}
double Dot(Point3 a, Point3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The foot of the perpendicular is clamped to the segment, so a point beyond either end is
// measured to that end. When a and b coincide, as for a piece that closes on itself, f stays 0 and
// the distance to a is returned instead of dividing by zero.
double DistanceToSegment(Point3 p, Point3 a, Point3 b) {
  Point3 d = Sub(b, a);
  double len2 = Dot(d, d);
  double f = len2 > 0 ? std::clamp(Dot(Sub(p, a), d) / len2, 0.0, 1.0) : 0.0;
  Point3 e = Sub(p, Add(a, Mul(f, d)));
  return std::sqrt(Dot(e, e));
}

bool FinitePoint(Point3 p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A rational Bézier piece in homogeneous coordinates (x·w, y·w, z·w, w).
struct H {
  double x, y, z, w;
};
H Lerp(const H& a, const H& b, double f) {
  return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z), a.w + f * (b.w - a.w)};
}
// Needs a non-zero w. Positive weights guarantee it here, since the pieces and their halves only
// mix weights with factors between 0 and 1.
Point3 Project(const H& h) {
  return {h.x / h.w, h.y / h.w, h.z / h.w};
}

// Halves Bézier pieces until each one's control points lie within the tolerance of its
// chord: with positive weights a piece lies in the hull of its control points, so its
// chord is then within the tolerance of it everywhere.
class Flattener {
 public:
  Flattener(double tolerance, size_t maxPoints, std::vector<Point3>& out)
      : tol_(tolerance), max_(maxPoints), out_(out) {}

  // Appends only the end point of each flat piece: the caller has already put the curve's first
  // point in the output, and each piece starts where the one before it ended.
  void Run(std::vector<H> b, int depth) {
    const Point3 p0 = Project(b.front()), p1 = Project(b.back());
    double err = 0;
    for (size_t i = 1; i + 1 < b.size() && !(err > tol_); ++i)
      err = std::max(err, DistanceToSegment(Project(b[i]), p0, p1));
    if (!(err > tol_) || depth >= kMaxDepth) {
      // The count includes the start point. With a limit of 3, the start and two piece ends fit,
      // and a third end throws.
      if (out_.size() >= max_)
        throw com::ComError(com::E_INVALIDARG, "the curve needs more than " + std::to_string(max_) +
                                                   " polyline vertices to keep its accuracy");
      out_.push_back(p1);
      return;
    }
    // de Casteljau at the middle: the left half's points are the first of every level,
    // the right half's the last.
    const size_t n = b.size();
    std::vector<H> left(n), right(n);
    // For three points with the x values 0, 2, 0 the levels are 0 2 0, then 1 1, then 1. That
    // gives left = 0 1 1 and right = 1 1 0, which meet at the curve's middle point.
    for (size_t r = 0; r < n; ++r) {
      left[r] = b.front();
      right[n - 1 - r] = b.back();
      for (size_t j = 0; j + 1 < b.size(); ++j) b[j] = Lerp(b[j], b[j + 1], 0.5);
      b.pop_back();
    }
    // Left before right keeps the vertices in the order of the parameter.
    Run(std::move(left), depth + 1);
    Run(std::move(right), depth + 1);
  }

 private:
  double tol_;
  size_t max_;
  std::vector<Point3>& out_;
};

}  // namespace

// Returns an empty string for a usable curve, else a noun phrase that callers can put after
// "with". The order of the tests matters: degree and counts are settled before knots, weights and
// points are indexed, and the continuity test at the end evaluates the curve, so it relies on the
// earlier ones.
std::string NurbsCurve::Check() const {
  const size_t n = control.size();
  if (degree < 1) return "a degree below 1";
  if (degree > kMaxNurbsDegree) return "a degree above " + std::to_string(kMaxNurbsDegree);
  if (n < static_cast<size_t>(degree) + 1) return "fewer control points than its degree + 1";
  if (knots.size() != n + static_cast<size_t>(degree) + 1)
    return "a knot count that does not fit its control points";
  for (double k : knots)
    if (!std::isfinite(k)) return "a knot that is not a number";
  for (size_t i = 1; i < knots.size(); ++i)
    if (!(knots[i] >= knots[i - 1])) return "knots that decrease";
  if (weights.size() != n) return "a weight count that does not fit its control points";
  for (double w : weights)
    if (!(w > 0) || !std::isfinite(w)) return "a weight of 0 or below";
  for (const Point3& p : control)
    if (!FinitePoint(p)) return "a control point that is not a number";
  if (!(Last() > First())) return "an empty parameter range";
  // A knot repeated more than the degree parts the curve unless its pieces meet there.
  double size = 0;
  for (const Point3& q : control) size = std::max({size, std::fabs(q.x), std::fabs(q.y), std::fabs(q.z)});
  size_t previous = 0;
  for (size_t k = static_cast<size_t>(degree); k < n; ++k) {
    if (!(knots[k + 1] > knots[k])) continue;
    // 0 can stand for "no span yet" because k starts at the degree, which is at least 1 here. From
    // the second non-empty span on, the end of the previous span is compared with the start of
    // this one at their shared knot.
    if (previous != 0) {
      Point3 left = SpanPoint(previous, knots[k]), right = SpanPoint(k, knots[k]);
      if (std::max({std::fabs(left.x - right.x), std::fabs(left.y - right.y),
                    std::fabs(left.z - right.z)}) > kAnchorMatch * std::max(1.0, size))
        return "a knot repeated more than its degree, where the curve falls apart";
    }
    previous = k;
  }
  return {};
}

// Needs degree <= k < control.size(), as it reads the control points k - degree to k. The caller
// picks the span, so Check can evaluate the same knot from its left and its right side.
Point3 NurbsCurve::SpanPoint(size_t k, double t) const {
  const size_t p = static_cast<size_t>(degree);
  // de Boor in homogeneous coordinates.
  std::array<Point3, kMaxNurbsDegree + 1> d;
  std::array<double, kMaxNurbsDegree + 1> w;
  for (size_t j = 0; j <= p; ++j) {
    size_t i = k - p + j;
    w[j] = weights[i];
    d[j] = Mul(weights[i], control[i]);
  }
  // j runs downwards so that d[j - 1] still holds the previous level when d[j] is overwritten. For
  // degree 1, knots 0 0 1 1, k = 1 and t = 0.25, alpha is 0.25 and the result is 0.75 of the first
  // point plus 0.25 of the second when the weights are equal.
  for (size_t r = 1; r <= p; ++r)
    for (size_t j = p; j >= r; --j) {
      double lo = knots[j + k - p], hi = knots[j + 1 + k - r];
      double alpha = hi > lo ? (t - lo) / (hi - lo) : 0;
      d[j] = Add(Mul(1 - alpha, d[j - 1]), Mul(alpha, d[j]));
      w[j] = (1 - alpha) * w[j - 1] + alpha * w[j];
    }
  return Mul(1 / w[p], d[p]);
}

// A parameter outside the range gives the nearer end of the curve. At an interior knot the span to
// its right is used, since upper_bound skips the knots equal to t.
Point3 NurbsCurve::At(double t) const {
  const size_t p = static_cast<size_t>(degree), n = control.size();
  t = std::clamp(t, First(), Last());
  // The span k with knots[k] <= t < knots[k + 1], within [p, n - 1].
  size_t k = static_cast<size_t>(std::upper_bound(knots.begin() + static_cast<long>(p),
                                                  knots.begin() + static_cast<long>(n), t) -
                                 knots.begin()) -
             1;
  return SpanPoint(std::clamp(k, p, n - 1), t);
}

// The distinct knots of the parameter range in rising order. Degree 2 with knots 0 0 0 1 1 2 2 2
// gives 0, 1, 2.
std::vector<double> NurbsCurve::Breaks() const {
  std::vector<double> out{First()};
  for (size_t i = static_cast<size_t>(degree) + 1; i < control.size(); ++i)
    if (knots[i] > out.back()) out.push_back(knots[i]);
  if (Last() > out.back()) out.push_back(Last());
  return out;
}

namespace {

// The Bézier points of the span [knots[k], knots[k + 1]] in homogeneous coordinates: the
// curve's blossom at (a^(p-i), b^i), de Boor's steps with a different parameter at each
// level.
std::vector<H> SpanBezier(const NurbsCurve& c, size_t k) {
  const size_t p = static_cast<size_t>(c.degree);
  const double a = c.knots[k], b = c.knots[k + 1];
  std::vector<H> piece(p + 1), d(p + 1);
  // The points are loaded afresh for each i because the steps below overwrite them.
  for (size_t i = 0; i <= p; ++i) {
    for (size_t j = 0; j <= p; ++j) {
      size_t at = k - p + j;
      const double w = c.weights[at];
      d[j] = {c.control[at].x * w, c.control[at].y * w, c.control[at].z * w, w};
    }
    for (size_t r = 1; r <= p; ++r) {
      // The first p - i levels use a and the remaining i use b. For degree 2, i = 0 takes a, a
      // (the start of the span), i = 1 takes a, b (the middle control point) and i = 2 takes b, b
      // (the end).
      const double t = r <= p - i ? a : b;
      for (size_t j = p; j >= r; --j) {
        double lo = c.knots[j + k - p], hi = c.knots[j + 1 + k - r];
        d[j] = Lerp(d[j - 1], d[j], hi > lo ? (t - lo) / (hi - lo) : 0);
      }
    }
    piece[i] = d[p];
  }
  return piece;
}

}  // namespace

std::vector<Point3> NurbsCurve::Polyline(double tolerance, size_t maxPoints) const {
  const size_t p = static_cast<size_t>(degree), n = control.size();
  std::vector<Point3> out{At(First())};
  Flattener flatten(tolerance, std::min(maxPoints, kMaxNurbsPolylinePoints), out);
  // Spans of zero length, left by repeated knots, have no curve in them and are skipped.
  for (size_t k = p; k < n; ++k)
    if (knots[k + 1] > knots[k]) flatten.Run(SpanBezier(*this, k), 0);
  // The end point is evaluated again through At, the way Anchors gets its last point, so rounding
  // in the halvings does not shift it.
  out.back() = At(Last());
  return out;
}

std::vector<RationalBezier> NurbsCurve::BezierPieces() const {
  const size_t p = static_cast<size_t>(degree), n = control.size();
  std::vector<RationalBezier> out;
  for (size_t k = p; k < n; ++k) {
    if (!(knots[k + 1] > knots[k])) continue;
    RationalBezier piece;
    for (const H& h : SpanBezier(*this, k)) {
      // Points leave in ordinary coordinates with their weight beside them; a user has to multiply
      // them again before mixing them.
      piece.control.push_back(Project(h));
      piece.weights.push_back(h.w);
    }
    out.push_back(std::move(piece));
  }
  return out;
}

// The ends of each span and its middle parameter, so m spans give 2m + 1 points: the breaks 0, 1,
// 2 give points at 0, 0.5, 1, 1.5 and 2.
std::vector<Point3> NurbsCurve::Anchors() const {
  std::vector<double> b = Breaks();
  std::vector<Point3> out;
  for (size_t i = 0; i < b.size(); ++i) {
    out.push_back(At(b[i]));
    if (i + 1 < b.size()) out.push_back(At(0.5 * (b[i] + b[i + 1])));
  }
  return out;
}

std::string NurbsExtra::SavedText(const Graphic&) const {
  std::ostringstream s;
  // 17 significant digits bring a double back unchanged, so a curve that is saved and read keeps
  // matching its vertices. Read takes the fields in exactly this order.
  s.precision(17);
  s << "NURBS " << curve_.degree << ' ' << tolerance_ << '\n' << curve_.knots.size();
  for (double k : curve_.knots) s << ' ' << k;
  s << '\n' << curve_.control.size();
  for (size_t i = 0; i < curve_.control.size(); ++i) {
    const Point3& p = curve_.control[i];
    s << '\n' << p.x << ' ' << p.y << ' ' << p.z << ' ' << curve_.weights[i];
  }
  return s.str();
}

std::shared_ptr<const NurbsExtra> NurbsExtra::Read(const std::string& text, std::string& problem) {
  std::istringstream s(text);
  std::string tag;
  NurbsCurve c;
  double tolerance = 0;
  size_t count = 0;
  // Sets the message and yields the null result in one step, so each failure below is a single
  // return.
  auto bad = [&](const std::string& why) {
    problem = "a NURBS curve " + why;
    return nullptr;
  };
  if (!(s >> tag >> c.degree >> tolerance) || tag != "NURBS") return bad("without its header");
  if (!(tolerance > 0) || !std::isfinite(tolerance)) return bad("without an accuracy");
  // Every number takes two characters of the text at least: a count beyond that is damage.
  if (!(s >> count) || count > text.size() / 2) return bad("with a damaged knot count");
  c.knots.resize(count);
  for (double& k : c.knots)
    if (!(s >> k)) return bad("with a damaged knot");
  // A control point is four numbers, hence eight characters at least. The limit is tested before
  // resize, so a damaged count cannot ask for a huge allocation.
  if (!(s >> count) || count > text.size() / 8) return bad("with a damaged control point count");
  c.control.resize(count);
  c.weights.resize(count);
  for (size_t i = 0; i < count; ++i)
    if (!(s >> c.control[i].x >> c.control[i].y >> c.control[i].z >> c.weights[i]))
      return bad("with a damaged control point");
  if (std::string fault = c.Check(); !fault.empty()) return bad("with " + fault);
  return std::make_shared<NurbsExtra>(std::move(c), tolerance);
}

void SetSplineNurbs(Graphic& g, NurbsCurve curve, double tolerance, std::vector<Point3> polyline) {
  // Taken before the curve is moved into the extra below. These points become the vertices that
  // SplineNurbs later compares.
  std::vector<Point3> anchors = curve.Anchors();
  g.Vertices().Clear();
  for (const Point3& q : anchors) g.Vertices().Add(q.x, q.y, q.z, true);
  g.SetExtra(std::make_shared<NurbsExtra>(std::move(curve), tolerance, std::move(polyline)));
  g.Update();
  // A graphic outside a drawing builds no children: the polyline is not kept for later.
  if (auto e = std::dynamic_pointer_cast<const NurbsExtra>(g.Extra())) e->TakePolyline();
}

// Null when the graphic carries no such curve or its vertices were changed since, for example by
// moving one of them; the stored curve then no longer describes the graphic.
std::shared_ptr<const NurbsExtra> SplineNurbs(const Graphic& g) {
  auto e = std::dynamic_pointer_cast<const NurbsExtra>(g.Extra());
  if (!e) return nullptr;
  std::vector<Point3> anchors = e->Curve().Anchors();
  const auto& v = g.Vertices().Data();
  if (v.size() != anchors.size()) return nullptr;
  // Starting at 1 keeps the allowed difference from shrinking to nothing for tiny curves. With a
  // largest coordinate of 1000, each coordinate may differ by 1e-6.
  double size = 1;
  for (const Point3& q : anchors)
    size = std::max({size, std::fabs(q.x), std::fabs(q.y), std::fabs(q.z)});
  for (size_t i = 0; i < v.size(); ++i) {
    const Point3& q = anchors[i];
    if (std::fabs(v[i].x - q.x) > kAnchorMatch * size ||
        std::fabs(v[i].y - q.y) > kAnchorMatch * size ||
        std::fabs(v[i].z - q.z) > kAnchorMatch * size)
      return nullptr;
  }
  return e;
}

}  // namespace host
