/*
 * Computes with lines, arcs and circles: it turns coordinates into angles, lengths and tangents,
 * intersects lines and circles, and keeps a contour's derived fields in step when its direction or
 * start changes. Angle work goes through AngleFromSinCos, which refuses non-finite input, so the
 * arc helpers built on it inherit that check. The routines that reverse, rotate, recalculate or
 * orient a contour call CheckContour first, so a malformed record raises before a field is
 * written. The intersection routines instead answer false and leave their output points alone. No
 * state is kept between calls.
 */
#include "ContourGeometry.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "ArcMath.h"
#include "ComError.h"
#include "CoreQueries.h"
#include "PointIntoContour.h"

namespace geometry {

namespace {

// Failures leave through here as a ComError, so text and error code keep one form. Being noreturn,
// it lets callers go on without a return value.
[[noreturn]] void Raise(std::string_view routine, const std::string& what) {
  throw com::ComError(com::E_INVALIDARG, std::string(routine) + ": " + what, "NcGeometry");
}

// Looks through the arguments again to name the first non-finite one, a cost paid only once
// RequireFinite has already failed.
[[noreturn, gnu::cold, gnu::noinline]] void RaiseNotFinite(
    std::string_view routine, std::initializer_list<std::pair<const char*, double>> args) {
  for (const auto& [name, value] : args)
    if (!std::isfinite(value)) Raise(routine, std::string(name) + " is not finite");
  // The function promises not to return, so it has to throw even if the loop finds nothing.
  Raise(routine, "an argument is not finite");
}

// No routine computes with a non-finite argument: it would hand back NaN or a garbage sign.
// The check runs in every inner loop, so it stays inline and leaves the texts to the rare
// failure.
[[gnu::always_inline]] inline void RequireFinite(
    std::string_view routine, std::initializer_list<std::pair<const char*, double>> args) {
  // The results are gathered without an early exit; which argument failed is left to
  // RaiseNotFinite.
  bool finite = true;
  for (const auto& arg : args) finite &= std::isfinite(arg.second);
  if (!finite) RaiseNotFinite(routine, args);
}

// An angle brought into [0, 2π).
double ReduceAngle(double a) {
  return core::ReduceAngle(a);
}

bool Finite3(const std::array<double, 3>& p) {
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

}  // namespace

double AngleFromSinCos(double s, double c) {
  RequireFinite("AngleFromSinCos", {{"s", s}, {"c", c}});
  return core::AngleFromSinCos(s, c);
}

// The angle comes from dy/L and dx/L as sine and cosine. From (0, 0) to (3, 4), L is 5 and the
// angle is that of sine 0.8 and cosine 0.6.
void LineLengthAngle(double x1, double y1, double x2, double y2, double& L, double& a,
                     double tolerance) {
  RequireFinite("LineLengthAngle", {{"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}});
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  L = std::sqrt(dx * dx + dy * dy);
  // Written as a negated comparison so that NaN also lands here. Finite coordinates can still
  // overflow L to infinity, and such a line is treated like one too short to have a direction.
  if (!(L >= tolerance) || !std::isfinite(L)) {
    L = 0;
    a = 0;
    return;
  }
  a = AngleFromSinCos(dy / L, dx / L);
}

// Averages the two end angles after bringing them into the order that Rot asks for. Equal end
// angles count as no sweep, which puts the middle at the start angle.
void ArcMidPoint(double xc, double yc, double xb, double yb, double xe, double ye, double R,
                 int16_t Rot, double& xm, double& ym, double tolerance) {
  RequireFinite("ArcMidPoint",
                {{"xc", xc}, {"yc", yc}, {"xb", xb}, {"yb", yb}, {"xe", xe}, {"ye", ye}, {"R", R}});
  if (!(std::abs(R) >= tolerance)) {
    xm = xc;
    ym = yc;
    return;
  }
  const double a0 = AngleFromSinCos((yb - yc) / R, (xb - xc) / R);
  double a1 = AngleFromSinCos((ye - yc) / R, (xe - xc) / R);
  // Counter-clockwise from 3π/2 to π/2 the arc crosses angle 0: a1 becomes -3π/2 and the mean is
  // 0, the right point. Without the shift the mean would be π, on the opposite side. Taking a turn
  // off a1 instead of adding one moves the mean by a full turn only, so the point is the same.
  if (Rot == 1) {
    if (a0 > a1) a1 -= kTwoPi;
  } else {
    if (a0 < a1) a1 -= kTwoPi;
  }
  const double m = (a0 + a1) / 2;
  xm = xc + R * std::cos(m);
  ym = yc + R * std::sin(m);
}

void ArcEndTangents(double xb, double yb, double xe, double ye, double xc, double yc, double R,
                    int16_t Rot, double& A0, double& A1) {
  RequireFinite("ArcEndTangents",
                {{"xb", xb}, {"yb", yb}, {"xe", xe}, {"ye", ye}, {"xc", xc}, {"yc", yc}, {"R", R}});
  if (R == 0) Raise("ArcEndTangents", "R is 0 (a division by zero)");
  // The direction of travel is the radius angle plus a quarter turn counter-clockwise, or minus a
  // quarter turn clockwise. The latter is written as plus three quarters so that the sum stays
  // non-negative and one subtraction of 2π is enough.
  const double turn = Rot == 1 ? kHalfPi : 3 * kHalfPi;
  auto tangent = [&](double x, double y) {
    double a = AngleFromSinCos((y - yc) / R, (x - xc) / R) + turn;
    if (a > kTwoPi) a -= kTwoPi;
    return a;
  };
  // The outputs are written only after both tangents are known, so an error raised on the way
  // leaves A0 and A1 as they were.
  const double t0 = tangent(xb, yb);
  A1 = tangent(xe, ye);
  A0 = t0;
}

// The ends are stored as given even when they are too close for a direction; L and both angles are
// then 0.
Segment LineSegment(double x1, double y1, double x2, double y2) {
  Segment s;
  s.SegType = segtype::kLine;
  s.xyBeg = {x1, y1, 0};
  s.xyEnd = {x2, y2, 0};
  LineLengthAngle(x1, y1, x2, y2, s.L, s.Alp[0]);
  s.Alp[1] = s.Alp[0];
  return s;
}

// Fills neither L nor Distinct. ContourLength writes an arc's L, and RecalcSegmentGeometry its
// Distinct from the mid point set here.
Segment ArcSegment(double xb, double yb, double xe, double ye, double xc, double yc, double r,
                   int16_t rot) {
  Segment s;
  s.SegType = segtype::kArc;
  s.xyBeg = {xb, yb, 0};
  s.xyEnd = {xe, ye, 0};
  s.xyCent = {xc, yc, 0};
  s.R = r;
  s.Rot = rot;
  ArcMidPoint(xc, yc, xb, yb, xe, ye, r, rot, s.xyMid[0], s.xyMid[1]);
  ArcEndTangents(xb, yb, xe, ye, xc, yc, r, rot, s.Alp[0], s.Alp[1]);
  return s;
}

int16_t ArcDirectionSign(double xa, double ya, double xb, double yb, double xc, double yc,
                         double R) {
  RequireFinite("ArcDirectionSign",
                {{"xa", xa}, {"ya", ya}, {"xb", xb}, {"yb", yb}, {"xc", xc}, {"yc", yc}, {"R", R}});
  if (R == 0) Raise("ArcDirectionSign", "R is 0 (a division by zero)");
  // The cross product of CA and CB, divided by R: positive when B is less than half a turn
  // counter-clockwise of A. With A and B in line with C it is 0 and the answer is -1.
  const double v = ((xa - xc) / R) * (yb - yc) - ((ya - yc) / R) * (xb - xc);
  return v > 0 ? 1 : -1;
}

// With an arc's mid point as P and its Rot as flag, the result is 1 for a sweep up to half a turn
// and -1 for a longer one, in either direction. A short counter-clockwise arc, for instance,
// bulges to the right of its chord, so c is negative and the answer is 1.
int16_t PointSideOfLine(double xa, double ya, double xb, double yb, double xp, double yp,
                        int16_t flag) {
  RequireFinite("PointSideOfLine",
                {{"xa", xa}, {"ya", ya}, {"xb", xb}, {"yb", yb}, {"xp", xp}, {"yp", yp}});
  const double d = std::hypot(xb - xa, yb - ya);
  // Ends this close give no chord to take a side of, and the division by d below would be
  // meaningless.
  if (!(d >= tol::kPoint)) return 1;
  const double c = ((yp - ya) * (xb - xa) - (xp - xa) * (yb - ya)) / d;
  if (c > 0) return flag == -1 ? 1 : -1;
  return flag == -1 ? -1 : 1;
}

namespace detail {

// Angle swept from `from` to `to` about the centre in the direction Rot (1 ccw), [0, 2π).
double SweepBetween(double from, double to, int16_t rot) {
  return ReduceAngle(rot == 1 ? to - from : from - to);
}

double AngleAbout(const std::array<double, 3>& c, double R, double x, double y) {
  return AngleFromSinCos((y - c[1]) / R, (x - c[0]) / R);
}

}  // namespace detail

// Compares angles swept from the start in the arc's own direction, so an arc across angle 0 needs
// no special case. Counter-clockwise from 350° to 20° the sweep is 30°: a point at 10° measures
// 20° and is inside, one at 340° measures 350° and is outside. The distance from the centre is not
// tested, so the point must already lie on the circle. Equal end angles give a sweep of 0 and no
// point inside.
bool PointInArcSweep(const Segment& arc, double x, double y) {
  if (!(arc.R != 0) || !std::isfinite(arc.R)) return false;
  const double a0 = detail::AngleAbout(arc.xyCent, arc.R, arc.xyBeg[0], arc.xyBeg[1]);
  const double a1 = detail::AngleAbout(arc.xyCent, arc.R, arc.xyEnd[0], arc.xyEnd[1]);
  const double ap = detail::AngleAbout(arc.xyCent, arc.R, x, y);
  const double sweep = detail::SweepBetween(a0, a1, arc.Rot);
  const double at = detail::SweepBetween(a0, ap, arc.Rot);
  return at > tol::kSweep && at < sweep + tol::kSweep;
}

// Cramer's rule. For x + y = 3 and x - y = 1, det is -2, x is (-3 - 1) / -2 = 2 and y is (1 - 3) /
// -2 = 1. The parallel test looks at the bare determinant, which grows with the coefficients; it
// is the sine of the angle between the lines only when (a, b) has unit length.
bool LineLineIntersection(double a1, double b1, double c1, double a2, double b2, double c2,
                          double& x, double& y) {
  const double det = a1 * b2 - a2 * b1;
  if (!(std::abs(det) >= tol::kParallel)) return false;
  const double rx = (c1 * b2 - b1 * c2) / det;
  const double ry = (a1 * c2 - a2 * c1) / det;
  if (!std::isfinite(rx) || !std::isfinite(ry)) return false;
  x = rx;
  y = ry;
  return true;
}

namespace {

// Hands out two computed points only when both are finite.
bool StoreFinite(Point p1, Point p2, Point& P1, Point& P2) {
  if (!std::isfinite(p1.x) || !std::isfinite(p1.y) || !std::isfinite(p2.x) || !std::isfinite(p2.y))
    return false;
  P1 = p1;
  P2 = p2;
  return true;
}

}  // namespace

bool LineCircleIntersection(double x0, double y0, double a, double xc, double yc, double R,
                            Point& P1, Point& P2, double tangentTol) {
  const double s = std::sin(a);
  const double c = std::cos(a);
  // f is the signed distance of the centre from the line and d the way along the line to the foot
  // of that perpendicular. For a line along the x axis from the origin, centre (5, 3) and R = 5: f
  // = 3, d = 5, h = 4, so P1 is (9, 0) and P2 is (1, 0).
  const double f = c * (yc - y0) - s * (xc - x0);
  const double d = s * (yc - y0) + c * (xc - x0);
  if (!(std::abs(f) <= std::abs(R) - tangentTol)) return false;
  const double h = std::sqrt(std::abs(R * R - f * f));
  const Point p1{x0 + (d + h) * c, y0 + (d + h) * s};
  const Point p2{x0 + (d - h) * c, y0 + (d - h) * s};
  return StoreFinite(p1, p2, P1, P2);
}

namespace {

// Rejects circles too far apart, nearly identical ones, and one lying inside the other, in that
// order; t widens or narrows each test.
bool CircleCircle(Point c1, double r1, Point c2, double r2, Point& P1, Point& P2, double t) {
  const double a = std::abs(r1);
  const double b = std::abs(r2);
  const double dx = c2.x - c1.x;
  const double dy = c2.y - c1.y;
  const double d = std::sqrt(dx * dx + dy * dy);
  if (!std::isfinite(d) || !std::isfinite(a) || !std::isfinite(b)) return false;
  if (d > a + b + t) return false;
  if (d < t && std::abs(a - b) < t) return false;
  if (d < std::abs(a - b) - t) return false;
  if (!(d > 0)) return false;  // concentric: never reaches the division
  const double u = dx / d;
  const double w = dy / d;
  // m is the way from c1 to the common chord and h half that chord. Two circles of radius 5 with
  // centres (0, 0) and (6, 0) give m = 3 and h = 4, hence (3, 4) and (3, -4).
  const double m = (d * d + a * a - b * b) / (2 * d);
  // Circles let through by the tolerance though slightly apart make a² - m² negative; the absolute
  // value keeps the root real.
  const double h = std::sqrt(std::abs(a * a - m * m));
  const Point p1{c1.x + m * u - h * w, c1.y + m * w + h * u};
  const Point p2{c1.x + m * u + h * w, c1.y + m * w - h * u};
  return StoreFinite(p1, p2, P1, P2);
}

}  // namespace

bool CircleCircleIntersection(Point c1, double r1, Point c2, double r2, Point& P1, Point& P2) {
  return CircleCircle(c1, r1, c2, r2, P1, P2, tol::kCircles);
}

bool CircleCircleIntersectionChecked(Point c1, double r1, Point c2, double r2, Point& P1,
                                     Point& P2) {
  return CircleCircle(c1, r1, c2, r2, P1, P2, tol::kCirclesChecked);
}

double SignWithTolerance(double x) {
  RequireFinite("SignWithTolerance", {{"x", x}});
  if (std::abs(x) < tol::kSign) return 0.0;
  return x > 0 ? 1.0 : -1.0;
}

// Compares each axis on its own, not the distance: points 0.9 tolerances apart in both x and y are
// equal although about 1.27 tolerances apart. A NaN coordinate makes it false.
bool PointsEqual(double x1, double y1, double x2, double y2, double tolerance) {
  return std::abs(x1 - x2) < tolerance && std::abs(y1 - y2) < tolerance;
}

// Looks only at the outer ends; gaps between neighbouring segments inside the contour go
// unnoticed. A count that does not fit the array answers false instead of raising.
bool IsContourClosed(const Contour& Cont) {
  if (Cont.NumSegm <= 0 || static_cast<size_t>(Cont.NumSegm) > Cont.Segm.size()) return false;
  const Segment& first = Cont.Segm.front();
  const Segment& last = Cont.Segm[static_cast<size_t>(Cont.NumSegm) - 1];
  return PointsEqual(first.xyBeg[0], first.xyBeg[1], last.xyEnd[0], last.xyEnd[1], tol::kClosure);
}

void CheckContour(const Contour& Cont, std::string_view routine, std::string_view argName) {
  const std::string name(argName);
  // The sign is tested before the cast below, which would turn a negative count into a huge one
  // and report the wrong cause.
  if (Cont.NumSegm < 0)
    Raise(routine, name + ".NumSegm is negative (" + std::to_string(Cont.NumSegm) + ")");
  if (static_cast<size_t>(Cont.NumSegm) > Cont.Segm.size())
    Raise(routine, name + ".NumSegm (" + std::to_string(Cont.NumSegm) + ") exceeds the " +
                       std::to_string(Cont.Segm.size()) + " elements of " + name + ".Segm");
  for (int32_t i = 0; i < Cont.NumSegm; ++i) {
    const Segment& s = Cont.Segm[static_cast<size_t>(i)];
    const bool round = s.IsArc() || s.IsCircle();
    const char* bad = nullptr;
    // The first failing field of the first bad segment is reported, with a zero-based index.
    // Whether an arc's ends and mid point really lie on its circle is not tested.
    if (!Finite3(s.xyBeg))
      bad = ".xyBeg is not a finite point";
    else if (!Finite3(s.xyEnd))
      bad = ".xyEnd is not a finite point";
    else if (round && !Finite3(s.xyCent))
      bad = ".xyCent is not a finite point";
    else if (round && !std::isfinite(s.R))
      bad = ".R is not finite";
    else if (round && !(s.R > 0))
      bad = s.IsArc() ? ".R must be positive for an Arc" : ".R must be positive for a Circle";
    else if (s.IsArc() && !Finite3(s.xyMid))
      bad = ".xyMid is not a finite point";
    if (bad) Raise(routine, name + ".Segm(" + std::to_string(i) + ")" + bad);
  }
}

void ReverseContour(Contour& Cont) {
  CheckContour(Cont, "ReverseContour", "Cont");
  const auto n = static_cast<size_t>(Cont.NumSegm);
  // Only the first NumSegm entries turn round; spare entries behind them keep their places.
  std::reverse(Cont.Segm.begin(), Cont.Segm.begin() + static_cast<std::ptrdiff_t>(n));
  for (size_t i = 0; i < n; ++i) {
    Segment& s = Cont.Segm[i];
    std::swap(s.xyBeg, s.xyEnd);
    if (s.IsLine()) {
      const double a = ReduceAngle(s.Alp[0] + kPi);
      s.Alp[0] = a;
      s.Alp[1] = a;
    } else {
      // The new start direction is the old end direction turned by π, and the other way round, so
      // both are computed before either is stored.
      const double a0 = ReduceAngle(s.Alp[1] + kPi);
      const double a1 = ReduceAngle(s.Alp[0] + kPi);
      s.Alp[0] = a0;
      s.Alp[1] = a1;
    }
    // Rot has to be negated before Distinct is recomputed, because PointSideOfLine reads the new
    // direction together with the swapped ends. The mid point stays, being the same point either
    // way.
    s.Rot = static_cast<int16_t>(-s.Rot);
    if (s.IsArc() || s.IsCircle())
      s.Distinct = PointSideOfLine(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyMid[0],
                                   s.xyMid[1], s.Rot);
  }
}

// Steps a little to the left and right of each segment's middle until one side is inside and the
// other outside; the inside on the left means counter-clockwise. For a unit square's bottom edge
// from (0, 0) to (1, 0), left is upward and inside, giving 1. For arcs this relies on an
// up-to-date xyMid.
int16_t ContourOrientation(const Contour& Cont) {
  CheckContour(Cont, "ContourOrientation", "Cont");
  if (Cont.NumSegm == 0 || Cont.Segm.front().IsCircle()) return 1;
  const ContainmentIndex inside(Cont, ContainmentIndex::Banding::None);  // probed twice a segment
  for (int32_t i = 0; i < Cont.NumSegm; ++i) {
    const Segment& s = Cont.Segm[static_cast<size_t>(i)];
    if (s.IsCircle()) break;
    double mx = 0;
    double my = 0;
    if (s.IsLine()) {
      mx = (s.xyBeg[0] + s.xyEnd[0]) / 2;
      my = (s.xyBeg[1] + s.xyEnd[1]) / 2;
    } else if (s.IsArc()) {
      mx = s.xyMid[0];
      my = s.xyMid[1];
    } else {
      continue;
    }
    // A Line runs along its chord; an Arc at its middle runs parallel to its chord.
    const double dx = s.xyEnd[0] - s.xyBeg[0];
    const double dy = s.xyEnd[1] - s.xyBeg[1];
    const double len = std::hypot(dx, dy);
    // Coinciding ends leave no chord to take the normal from, so the next segment has to decide.
    if (!(len > 0)) continue;
    const double nx = -dy / len * tol::kOrientationProbe;
    const double ny = dx / len * tol::kOrientationProbe;
    const int16_t left = inside.PointInside(mx + nx, my + ny);
    const int16_t right = inside.PointInside(mx - nx, my - ny);
    if (left == 1 && right == -1) return 1;
    if (left == -1 && right == 1) return -1;
  }
  return 1;
}

// An arc's xyMid is read here, not rebuilt, so it must be current before the call; an arc's L is
// left alone as well.
void RecalcSegmentGeometry(Contour& Cont) {
  CheckContour(Cont, "RecalcSegmentGeometry", "Cont");
  for (int32_t i = 0; i < Cont.NumSegm; ++i) {
    Segment& s = Cont.Segm[static_cast<size_t>(i)];
    if (s.IsCircle()) break;
    if (s.IsLine()) {
      double L = 0;
      double a = 0;
      LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], L, a);
      s.L = L;
      s.Alp[0] = a;
      s.Alp[1] = a;
    } else if (s.IsArc()) {
      s.Distinct = PointSideOfLine(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyMid[0],
                                   s.xyMid[1], s.Rot);
      ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyCent[0], s.xyCent[1], s.R,
                     s.Rot, s.Alp[0], s.Alp[1]);
    }
  }
}

void RotateContourToNearestVertex(Contour& Cont, double x, double y) {
  CheckContour(Cont, "RotateContourToNearestVertex", "Cont");
  if (!IsContourClosed(Cont)) return;  // rotating an open chain would open a gap in it
  double best = tol::kNearestVertexBound;
  int32_t chosen = 0;
  for (int32_t i = 0; i < Cont.NumSegm; ++i) {
    const Segment& s = Cont.Segm[static_cast<size_t>(i)];
    // The strict comparison below keeps the first of equally near starts, and with no start inside
    // the initial bound the contour stays as it is.
    const double d = std::hypot(s.xyBeg[0] - x, s.xyBeg[1] - y);
    if (d < best) {
      best = d;
      chosen = i;
    }
  }
  if (chosen == 0) return;
  // Cyclic order is kept: with segment 2 chosen out of four, the order becomes 2, 3, 0, 1.
  std::rotate(Cont.Segm.begin(), Cont.Segm.begin() + chosen, Cont.Segm.begin() + Cont.NumSegm);
}

void ContourBoundingBox(Contour& cont) {
  cont.xMax = cont.yMax = -100000000;
  cont.xMin = cont.yMin = 100000000;
  auto take = [&](double x, double y) {
    cont.xMax = std::max(cont.xMax, x);
    cont.xMin = std::min(cont.xMin, x);
    cont.yMax = std::max(cont.yMax, y);
    cont.yMin = std::min(cont.yMin, y);
  };
  // CheckContour is not called here, so the count is cut to the array's size to keep the reads
  // inside it.
  const int32_t n = std::min(cont.NumSegm, static_cast<int32_t>(cont.Segm.size()));
  for (int32_t i = 0; i < n; ++i) {
    const Segment& s = cont.Segm[static_cast<size_t>(i)];
    const double r = std::fabs(s.R), cx = s.xyCent[0], cy = s.xyCent[1];
    if (s.IsCircle()) {
      take(cx - r, cy - r);
      take(cx + r, cy + r);
      continue;
    }
    // A curve can reach beyond its ends only at the circle's four axis points, so those within the
    // sweep are added. Counter-clockwise from (1, 0) to (-1, 0) about the origin, (0, 1) raises
    // yMax to 1 while (0, -1) is left out. That PointInArcSweep excludes the start does no harm,
    // since both ends are taken already.
    take(s.xyBeg[0], s.xyBeg[1]);
    take(s.xyEnd[0], s.xyEnd[1]);
    if (s.IsArc())
      for (const auto& [x, y] : {std::pair{cx + r, cy}, std::pair{cx - r, cy},
                                 std::pair{cx, cy + r}, std::pair{cx, cy - r}})
        if (PointInArcSweep(s, x, y)) take(x, y);
  }
}

}  // namespace geometry
