/*
 * Builds, measures, cuts and intersects the lines, arcs and whole circles that the contour offset
 * works on. MakeLine and MakeArc fill a Curve, and the measuring functions then address it by the
 * length u from its start, where an arc's angle is a0 + rot * u / r. CarrierMeet works on the
 * unbounded carriers, so a caller passes its points through ParamOf to learn whether they lie on
 * the curve and at which u; SubCurve can then cut between two such values. An arc's r must not be
 * zero, because lengths are turned into angles by dividing by it.
 */
#include "OffsetCurves.h"

#include <algorithm>
#include <stdexcept>

#include "ArcMath.h"
#include "ContourGeometry.h"

namespace geometry::offsetting {

namespace {

double Angle(Pt c, Pt p) {
  return std::atan2(p.y - c.y, p.x - c.x);
}

// Angle from a0 to a1 in direction rot, in [0, 2π).
double AngleFrom(double a0, double a1, int rot) {
  return detail::SweepBetween(a0, a1, static_cast<int16_t>(rot > 0 ? 1 : -1));
}

Pt Polar(Pt c, double r, double a) {
  return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

}  // namespace

Curve MakeLine(Pt a, Pt b, int32_t src) {
  Curve cv;
  cv.a = a;
  cv.b = b;
  cv.src = src;
  cv.from = src;
  return cv;
}

Curve MakeArc(Pt c, double r, int rot, Pt a, Pt b, int32_t src) {
  Curve cv;
  cv.arc = true;
  cv.a = a;
  cv.b = b;
  cv.c = c;
  cv.r = r;
  cv.rot = rot >= 0 ? 1 : -1;
  cv.a0 = Angle(c, a);
  cv.sweep = AngleFrom(cv.a0, Angle(c, b), cv.rot);
  // Equal end angles give a sweep of 0, which becomes a full turn, so an arc from a point back to
  // itself runs all the way round. The full flag stays false; a caller that wants a circle sets
  // it.
  if (cv.sweep <= 0) cv.sweep = kTwoPi;
  cv.src = src;
  cv.from = src;
  return cv;
}

double Length(const Curve& cv) {
  return cv.arc ? cv.r * cv.sweep : Dist(cv.a, cv.b);
}

Pt PointAt(const Curve& cv, double u) {
  if (!cv.arc) {
    double len = Dist(cv.a, cv.b);
    if (len <= 0) return cv.a;
    return cv.a + (u / len) * (cv.b - cv.a);
  }
  return Polar(cv.c, cv.r, cv.a0 + cv.rot * u / cv.r);
}

Pt StartTangent(const Curve& cv) {
  if (!cv.arc) {
    Pt d = cv.b - cv.a;
    double n = Norm(d);
    return n > 0 ? (1 / n) * d : Pt{1, 0};
  }
  // The radius direction turned a quarter towards rot: at a0 = 0 a counter-clockwise arc leaves
  // along (0, 1), a clockwise one along (0, -1).
  return {-cv.rot * std::sin(cv.a0), cv.rot * std::cos(cv.a0)};
}

Pt EndTangent(const Curve& cv) {
  if (!cv.arc) return StartTangent(cv);
  double e = cv.a0 + cv.rot * cv.sweep;
  return {-cv.rot * std::sin(e), cv.rot * std::cos(e)};
}

Segment AsSegment(const Curve& cv) {
  Segment s;
  // A whole circle has arc set as well, so full must be asked first.
  s.SegType = cv.full ? segtype::kCircle : cv.arc ? segtype::kArc : segtype::kLine;
  s.xyBeg = {cv.a.x, cv.a.y, 0};
  s.xyEnd = {cv.b.x, cv.b.y, 0};
  if (cv.arc) {
    s.xyCent = {cv.c.x, cv.c.y, 0};
    s.R = cv.r;
    s.Rot = static_cast<int16_t>(cv.rot);
  }
  return s;
}

SegmentBoxIndex IndexOf(const std::vector<Curve>& curves, double grow) {
  Contour c;
  c.Segm.reserve(curves.size());
  for (const Curve& cv : curves) c.Segm.push_back(AsSegment(cv));
  c.NumSegm = static_cast<int32_t>(c.Segm.size());
  return SegmentBoxIndex(c, grow);
}

double Distance(const Curve& cv, Pt p) {
  if (!cv.arc) {
    Pt d = cv.b - cv.a;
    double l2 = Dot(d, d);
    double t = l2 > 0 ? std::clamp(Dot(p - cv.a, d) / l2, 0.0, 1.0) : 0.0;
    return Dist(p, cv.a + t * d);
  }
  double rho = Dist(p, cv.c);
  if (cv.full) return std::abs(rho - cv.r);
  // Within the sweep the nearest point lies on the ray from the centre, elsewhere it is an end. At
  // the centre itself there is no ray, and the ends answer, being r away like the rest of the arc.
  if (rho > 0 && AngleFrom(cv.a0, Angle(cv.c, p), cv.rot) <= cv.sweep) return std::abs(rho - cv.r);
  return std::min(Dist(p, cv.a), Dist(p, cv.b));
}

bool ParamOf(const Curve& cv, Pt p, double tol, double& u) {
  if (!cv.arc) {
    Pt d = cv.b - cv.a;
    double len = Norm(d);
    if (len <= 0) return false;
    u = Dot(p - cv.a, d) / len;
    if (u < -tol || u > len + tol) return false;
    u = std::clamp(u, 0.0, len);
    return true;
  }
  double t = AngleFrom(cv.a0, Angle(cv.c, p), cv.rot);
  // A whole circle has no ends, so any direction from its centre has a parameter; how far p is
  // from the circle is not looked at.
  if (cv.full) {
    u = cv.r * t;
    return true;
  }
  double slack = tol / cv.r;
  if (t > cv.sweep + slack) {
    // An angle just short of a full turn is a hair before the start, not past the end: at -1e-9
    // from a0 it reads 2π - 1e-9 and, within the slack, becomes u = 0.
    if (t < kTwoPi - slack) return false;
    t = 0;
  }
  u = cv.r * std::min(t, cv.sweep);
  return true;
}

namespace {

void LineCircle(Pt a, Pt b, Pt c, double r, std::vector<Pt>& pts) {
  Pt d = b - a;
  double len = Norm(d);
  if (len <= 0) return;
  // A carrier that passes the circle by more than rounding could explain meets it nowhere:
  // told without the angle the intersection is worked out from.
  const double apart = std::abs(Cross(d, c - a)) / len;
  // The margin grows with the coordinates as their rounding does: with x near 1e6 in both a and c
  // it is about 0.002.
  const double rounding =
      1e-9 * (std::abs(r) + std::abs(a.x) + std::abs(a.y) + std::abs(c.x) + std::abs(c.y));
  if (apart > std::abs(r) + rounding) return;
  Point p1, p2;
  // Tangent points are no cuts: a curve touching the band's edge stays on one side.
  if (!LineCircleIntersection(a.x, a.y, AngleFromSinCos(d.y / len, d.x / len), c.x, c.y, r, p1, p2,
                              0))
    return;
  pts.push_back({p1.x, p1.y});
  pts.push_back({p2.x, p2.y});
}

}  // namespace

// Points are appended to pts, which is not cleared, while overlap is reset on each call.
void CarrierMeet(const Curve& p, const Curve& q, double tol, std::vector<Pt>& pts, bool& overlap) {
  overlap = false;
  if (!p.arc && !q.arc) {
    Pt d1 = p.b - p.a, d2 = q.b - q.a;
    double n1 = Norm(d1), n2 = Norm(d2);
    if (n1 <= 0 || n2 <= 0) return;
    // The cross product over n1 * n2 is the sine of the angle between the lines, so the test for
    // parallels does not depend on their lengths.
    if (std::abs(Cross(d1, d2)) <= 1e-13 * n1 * n2) {
      if (std::abs(Cross(d1, q.a - p.a)) / n1 <= tol) overlap = true;
      return;
    }
    // Each line as n·x = n·a with its unit normal n.
    Pt m1{-d1.y / n1, d1.x / n1}, m2{-d2.y / n2, d2.x / n2};
    double x = 0, y = 0;
    if (LineLineIntersection(m1.x, m1.y, Dot(m1, p.a), m2.x, m2.y, Dot(m2, q.a), x, y))
      pts.push_back({x, y});
    return;
  }
  if (!p.arc) return LineCircle(p.a, p.b, q.c, q.r, pts);
  if (!q.arc) return LineCircle(q.a, q.b, p.c, p.r, pts);
  if (Dist(p.c, q.c) <= tol) {
    if (std::abs(p.r - q.r) <= tol) overlap = true;
    return;
  }
  Point p1, p2;
  if (!CircleCircleIntersectionChecked({p.c.x, p.c.y}, p.r, {q.c.x, q.c.y}, q.r, p1, p2)) return;
  pts.push_back({p1.x, p1.y});
  if (!(p1 == p2)) pts.push_back({p2.x, p2.y});
}

bool LineMissesCircle(const Curve& line, const Curve& circle, double tol) {
  if (line.arc || !circle.arc || !circle.full) return false;
  const Pt d = line.b - line.a;
  const double len = Norm(d);
  if (!(len > 0)) return false;
  const Pt u{d.x / len, d.y / len}, w = circle.c - line.a;
  const double r = std::abs(circle.r), along = Dot(w, u), off = std::abs(Cross(u, w));
  const double m = 1e-9 * (r + len + std::abs(line.a.x) + std::abs(line.a.y) +
                           std::abs(circle.c.x) + std::abs(circle.c.y));
  if (!std::isfinite(along) || !std::isfinite(off) || !std::isfinite(m)) return false;
  if (off > r + m) return true;
  // The meeting points lie `along` ± h on the carrier, h known within what m allows.
  const double nearer = std::max(0.0, off - m), farther = off + m;
  // The smaller distance from the centre gives the longer half chord, so hHi comes from nearer and
  // hLo from farther.
  const double hHi = std::sqrt(std::max(0.0, r * r - nearer * nearer));
  const double hLo = std::sqrt(std::max(0.0, r * r - farther * farther));
  auto beyond = [&](double lo, double hi) { return hi < -tol - m || lo > len + tol + m; };
  // Both meeting ranges must lie off the line. For a line of length 10 through the centre at along
  // = 20, r = 5 meets at 15 and 25, a miss; r = 15 meets at 5, on the line.
  return beyond(along - hHi - m, along - hLo + m) && beyond(along + hLo - m, along + hHi + m);
}

// The end points come from the caller, so that neighbouring pieces can share the very same point.
// With r = 2, u0 = 1 and u1 = 3 a counter-clockwise piece starts 0.5 rad on and sweeps 1.
Curve SubCurve(const Curve& cv, double u0, double u1, Pt p0, Pt p1) {
  Curve s = cv;
  s.full = false;
  s.a = p0;
  s.b = p1;
  if (cv.arc) {
    s.a0 = cv.a0 + cv.rot * u0 / cv.r;
    s.sweep = (u1 - u0) / cv.r;
  }
  return s;
}

Curve Reversed(const Curve& cv) {
  Curve r = cv;
  std::swap(r.a, r.b);
  if (cv.arc) {
    // The old end angle becomes the start: a0 = 0, rot = 1, sweep π/2 turns into a0 = π/2, rot =
    // -1 with the same sweep.
    r.a0 = cv.a0 + cv.rot * cv.sweep;
    r.rot = -cv.rot;
  }
  return r;
}

double SignedArea(const std::vector<Curve>& loop) {
  if (loop.empty()) return 0;
  // Measured from a point of the loop: about the drawing's origin, far from it, the terms
  // would dwarf the area and leave only rounding.
  const Pt o = loop.front().a;
  double area = 0;
  for (const Curve& cv : loop) {
    area += 0.5 * Cross(cv.a - o, cv.b - o);
    // The triangle above covers the area up to the chord, and this adds the part between chord and
    // arc. A whole circle has no chord area, and its sweep of 2π gives π r².
    if (cv.arc) area += cv.rot * 0.5 * cv.r * cv.r * (cv.sweep - std::sin(cv.sweep));
  }
  return area;
}

}  // namespace geometry::offsetting
