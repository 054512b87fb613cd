/*
 * Measures lines, arcs and circles, tells whether a point lies inside a path, and finds where two
 * segments meet. Angles come from AngleAbout and become a turn in the arc's own sense through
 * SweepBetween, so both senses share the same comparisons. Contains looks for the point on the
 * outline first and then counts how often a ray towards positive x crosses it. Intersections works
 * on whole lines and circles and afterwards keeps the points that lie within both pieces. The
 * functions keep no state between calls.
 */
#include "CoreQueries.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "CoreNumbers.h"

namespace geometry::core {

double AngleFromSinCos(double s, double c) {
  if (std::abs(c) < tol::kAngleBranch) return s > tol::kAngleBranch ? kHalfPi : 3 * kHalfPi;
  if (std::abs(s) < tol::kAngleBranch) return c > tol::kAngleBranch ? 0.0 : kPi;
  const double t = std::atan(s / c);
  if (c < 0) return kPi + t;
  if (s >= 0) return t;
  return kTwoPi + t;
}

double ReduceAngle(double a) {
  // fmod keeps the sign of its argument, so -π/2 stays negative and needs a turn added to become
  // 3π/2.
  double r = std::fmod(a, kTwoPi);
  if (r < 0) r += kTwoPi;
  // A tiny negative such as -1e-17 rounds to exactly 2π in the step above; this brings it back to
  // 0 and keeps the result below 2π.
  if (r >= kTwoPi) r -= kTwoPi;
  return r;
}

// From 0 to π/2 the sweep is π/2 counter-clockwise and 3π/2 clockwise. Equal angles give 0, never
// a whole turn, so a caller that means a whole turn must say so itself.
double SweepBetween(double from, double to, Sense sense) {
  return ReduceAngle(sense == Sense::CounterClockwise ? to - from : from - to);
}

// Dividing by R makes the offsets a sine and a cosine, so R must not be 0.
double AngleAbout(Point2 c, double R, Point2 p) {
  return AngleFromSinCos((p.y - c.y) / R, (p.x - c.x) / R);
}

namespace {

// The sweep of an arc from its start to its end; a whole turn when the ends meet.
double ArcSweep(const Segment& arc) {
  const double sweep = SweepBetween(AngleAbout(arc.centre, arc.radius, arc.from),
                                    AngleAbout(arc.centre, arc.radius, arc.to), arc.sense);
  return sweep > 0 ? sweep : kTwoPi;
}

// Whether p, on the segment's carrier, lies between the segment's ends.
bool WithinPiece(const Segment& s, Point2 p) {
  switch (s.kind) {
    case SegmentKind::Line: {
      const Point2 d = s.to - s.from;
      const double len = Norm(d);
      if (len < tol::kLength) return Dist(p, s.from) <= tol::kOnLine;
      // A distance along the line, not a fraction of it, so the tolerance means the same on short
      // and long lines.
      const double u = Dot(p - s.from, d) / len;
      return u >= -tol::kOnLine && u <= len + tol::kOnLine;
    }
    case SegmentKind::Arc: {
      const double a0 = AngleAbout(s.centre, s.radius, s.from);
      double at = SweepBetween(a0, AngleAbout(s.centre, s.radius, p), s.sense);
      // A point at the start can come out a hair before it, which reads as almost a whole turn; it
      // is taken as the start.
      if (at > kTwoPi - tol::kSweep) at = 0;
      return at <= ArcSweep(s) + tol::kSweep;
    }
    case SegmentKind::Circle:
      return true;
  }
  return false;
}

bool IsRound(const Segment& s) {
  return s.kind != SegmentKind::Line;
}

// Where the carriers of two lines meet; none when they are parallel.
std::vector<Point2> LineLine(const Segment& a, const Segment& b) {
  const Point2 da = a.to - a.from, db = b.to - b.from;
  const double la = Norm(da), lb = Norm(db);
  if (la < tol::kLength || lb < tol::kLength) return {};
  const double cross = Cross(da, db);
  // The cross product is la * lb times the sine of the angle, so scaling the tolerance makes the
  // test independent of the lengths.
  if (std::abs(cross) <= tol::kParallel * la * lb) return {};
  // The fraction of a at which the lines meet. For a from (0, 0) to (10, 0) and b from (4, -1) to
  // (4, 3) it is 16 / 40 = 0.4, which gives (4, 0).
  const double u = Cross(b.from - a.from, db) / cross;
  return {a.from + u * da};
}

// Where a line's carrier meets a circle's; one point when it only touches.
std::vector<Point2> LineCircle(const Segment& line, const Segment& round) {
  const Point2 d = line.to - line.from;
  const double len = Norm(d);
  if (len < tol::kLength) return {};
  const Point2 u = (1 / len) * d;
  const double along = Dot(round.centre - line.from, u);
  const Point2 foot = line.from + along * u;
  const double off = Dist(round.centre, foot);
  if (off > round.radius + tol::kTangent) return {};
  // Within the tolerance of touching there is one point. Past this line off is smaller than the
  // radius, so the root below is real: radius 5 and off 3 give half = 4.
  if (off >= round.radius - tol::kTangent) return {foot};
  const double half = std::sqrt(round.radius * round.radius - off * off);
  return {foot - half * u, foot + half * u};
}

// Where two circles meet; none for one circle given twice.
std::vector<Point2> CircleCircle(const Segment& a, const Segment& b) {
  const Point2 d = b.centre - a.centre;
  const double dist = Norm(d);
  // Circles with one centre have no direction between them, and dist is a divisor below.
  if (dist < tol::kCircles) return {};
  const double ra = a.radius, rb = b.radius;
  if (dist > ra + rb + tol::kCirclesChecked || dist < std::abs(ra - rb) - tol::kCirclesChecked)
    return {};
  // Distance from a's centre to the chord through both meeting points. Two radii of 5 with centres
  // 8 apart give 64 / 16 = 4, and h = 3 to either side.
  const double along = (dist * dist + ra * ra - rb * rb) / (2 * dist);
  const Point2 u = (1 / dist) * d;
  const Point2 base = a.centre + along * u;
  const double h2 = ra * ra - along * along;
  // Touching circles, and those let through by the tolerance, can give zero or slightly less; they
  // meet in one point.
  if (h2 <= 0) return {base};
  const double h = std::sqrt(h2);
  const Point2 n{-u.y, u.x};
  return {base + h * n, base - h * n};
}

}  // namespace

double Length(const Segment& s) {
  switch (s.kind) {
    case SegmentKind::Line:
      return Dist(s.from, s.to);
    case SegmentKind::Arc:
      return s.radius * ArcSweep(s);
    case SegmentKind::Circle:
      return kTwoPi * s.radius;
  }
  return 0;
}

// Adds up the segments as given; a chord that would close an open path is not included.
double Length(const Path& path) {
  double total = 0;
  for (const Segment& s : path.segments) total += Length(s);
  return total;
}

double Direction(const Segment& s, End at) {
  if (s.kind == SegmentKind::Line) {
    const Point2 d = s.to - s.from;
    const double len = Norm(d);
    if (len < tol::kLength) return 0;
    return AngleFromSinCos(d.y / len, d.x / len);
  }
  const Point2 p = at == End::Start || s.kind == SegmentKind::Circle ? s.from : s.to;
  const double radial = AngleAbout(s.centre, s.radius, p);
  // The tangent is a quarter turn from the radius. At the rightmost point it is π/2
  // counter-clockwise and 3π/2 clockwise.
  return ReduceAngle(radial + (s.sense == Sense::CounterClockwise ? kHalfPi : 3 * kHalfPi));
}

namespace containment {

double DistanceToLine(Point2 a, Point2 b, Point2 p) {
  const Point2 d = b - a;
  const double len2 = Dot(d, d);
  double t = 0;
  // Clamping holds the nearest point between the ends. A line of no length keeps t at 0, so the
  // distance is taken to a.
  if (len2 > 0) t = std::clamp(Dot(p - a, d) / len2, 0.0, 1.0);
  const double ex = a.x + t * d.x - p.x;
  const double ey = a.y + t * d.y - p.y;
  return std::sqrt(ex * ex + ey * ey);  // decides only against a small margin: no overflow care
}

// The sweep needs angles, so it is only looked at for points near the circle.
bool NearArc(const Segment& arc, Point2 p) {
  auto dist = [](double dx, double dy) { return std::sqrt(dx * dx + dy * dy); };
  // The ends are tested by plain distance, so a point on one of them does not depend on angle
  // rounding.
  const double toEnds =
      std::min(dist(arc.from.x - p.x, arc.from.y - p.y), dist(arc.to.x - p.x, arc.to.y - p.y));
  if (toEnds <= tol::kOnOutline) return true;
  const double radial = std::abs(dist(p.x - arc.centre.x, p.y - arc.centre.y) - arc.radius);
  if (radial > tol::kOnOutline) return false;
  const double a0 = AngleAbout(arc.centre, arc.radius, arc.from);
  const double a1 = AngleAbout(arc.centre, arc.radius, arc.to);
  const double ap = AngleAbout(arc.centre, arc.radius, p);
  const double sweep = SweepBetween(a0, a1, arc.sense);
  double at = SweepBetween(a0, ap, arc.sense);
  if (at > kTwoPi - tol::kSweep) at = 0;
  return at <= sweep + tol::kSweep;
}

int LineCrossings(Point2 a, Point2 b, Point2 p) {
  // An end exactly at p's height counts as below. Two pieces sharing such a vertex therefore count
  // once where the outline passes through, and twice or not at all at a peak. Level lines drop out
  // too, so the division below is never by 0.
  if ((a.y > p.y) == (b.y > p.y)) return 0;
  const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
  return x > p.x ? 1 : 0;
}

namespace {

// A y-monotone piece of a circle from a to b, on the right half (x >= centre) or left.
int CirclePieceCrossing(Point2 a, Point2 b, Point2 c, double R, bool right, Point2 p) {
  if ((a.y > p.y) == (b.y > p.y)) return 0;
  const double dy = p.y - c.y;
  // Rounding can put p's height just beyond the circle's top or bottom; the clamp keeps the root
  // real.
  const double half = std::sqrt(std::max(0.0, R * R - dy * dy));
  const double x = right ? c.x + half : c.x - half;
  return x > p.x ? 1 : 0;
}

}  // namespace

// The arc is split at its top and bottom points into y-monotone pieces.
int ArcCrossings(const Segment& arc, Point2 a, Point2 b, Point2 p) {
  const Point2 c = arc.centre;
  const double R = arc.radius;
  const double a0 = AngleAbout(c, R, a);
  const double a1 = AngleAbout(c, R, b);
  const double sweep = SweepBetween(a0, a1, arc.sense);
  // A point where the arc is cut, with the angle turned from the start to reach it.
  struct Stop {
    double at;
    Point2 p;
  };
  Stop stops[4];
  int n = 0;
  stops[n++] = {0, a};
  for (double extreme : {kHalfPi, 3 * kHalfPi}) {
    const double at = SweepBetween(a0, extreme, arc.sense);
    if (at > 0 && at < sweep) stops[n++] = {at, {c.x, extreme == kHalfPi ? c.y + R : c.y - R}};
  }
  // The top is tried first, but an arc may reach the bottom before it, as a clockwise one from the
  // rightmost point does. The stops must be in running order.
  if (n == 3 && stops[2].at < stops[1].at) std::swap(stops[1], stops[2]);
  stops[n++] = {sweep, b};
  int count = 0;
  for (int k = 0; k + 1 < n; ++k) {
    // No piece passes the top or bottom, so its middle tells which half it lies on. A
    // counter-clockwise arc from 0 to π is cut at π/2, and its middles π/4 and 3π/4 fall right and
    // left.
    const double mid = stops[k].at + (stops[k + 1].at - stops[k].at) / 2;
    const double angle = arc.sense == Sense::CounterClockwise ? a0 + mid : a0 - mid;
    const bool right = std::cos(angle) >= 0;
    count += CirclePieceCrossing(stops[k].p, stops[k + 1].p, c, R, right, p);
  }
  return count;
}

int CircleCrossings(const Segment& circle, Point2 p) {
  const Point2 c = circle.centre;
  const double R = circle.radius;
  const Point2 bottom{c.x, c.y - R};
  const Point2 top{c.x, c.y + R};
  return CirclePieceCrossing(bottom, top, c, R, true, p) +
         CirclePieceCrossing(top, bottom, c, R, false, p);
}

bool NearCircle(const Segment& circle, Point2 p) {
  return std::abs(std::hypot(p.x - circle.centre.x, p.y - circle.centre.y) - circle.radius) <=
         tol::kOnOutline;
}

}  // namespace containment

Containment Contains(const Path& path, Point2 p) {
  using namespace containment;
  const auto& segs = path.segments;
  if (segs.empty()) return Containment::Outside;
  // A leading circle decides the answer alone; segments after it are not looked at.
  if (segs.front().kind == SegmentKind::Circle) {
    const Segment& c = segs.front();
    if (NearCircle(c, p)) return Containment::OnOutline;
    return std::hypot(p.x - c.centre.x, p.y - c.centre.y) < c.radius ? Containment::Inside
                                                                     : Containment::Outside;
  }
  // The chain of lines and arcs: each piece runs to the next piece's start when the two
  // meet, so the chain closes exactly; a gap is closed by a straight chord.
  std::vector<const Segment*> chain;
  int crossings = 0;
  for (const Segment& s : segs) {
    if (s.kind != SegmentKind::Circle) {
      chain.push_back(&s);
    } else {
      if (NearCircle(s, p)) return Containment::OnOutline;
      crossings += CircleCrossings(s, p);
    }
  }
  // Adds one piece's crossings, or returns false when p lies on the piece, which ends the query. A
  // null segment stands for the chord across a gap.
  auto piece = [&](const Segment* s, Point2 a, Point2 b) {
    const bool arc = s && s->kind == SegmentKind::Arc;
    if (arc ? NearArc(*s, p) : DistanceToLine(a, b, p) <= tol::kOnOutline) return false;
    crossings += arc ? ArcCrossings(*s, a, b, p) : LineCrossings(a, b, p);
    return true;
  };
  for (size_t k = 0; k < chain.size(); ++k) {
    const Segment& s = *chain[k];
    const Point2 next = chain[(k + 1) % chain.size()]->from;
    if (Near(s.to, next, tol::kClosure)) {
      // The piece ends at the next one's exact start, so both compare the same height with p; a
      // tiny mismatch could otherwise lose or double a crossing.
      if (!piece(&s, s.from, next)) return Containment::OnOutline;
    } else {
      if (!piece(&s, s.from, s.to) || !piece(nullptr, s.to, next)) return Containment::OnOutline;
    }
  }
  return crossings % 2 == 1 ? Containment::Inside : Containment::Outside;
}

std::vector<Point2> Intersections(const Segment& a, const Segment& b) {
  std::vector<Point2> carrier;
  if (!IsRound(a) && !IsRound(b)) {
    carrier = LineLine(a, b);
  } else if (!IsRound(a)) {
    carrier = LineCircle(a, b);
  } else if (!IsRound(b)) {
    carrier = LineCircle(b, a);
  } else {
    carrier = CircleCircle(a, b);
  }
  std::vector<Point2> hits;
  // The carriers reach beyond the pieces, so a point counts only if both contain it. Overlapping
  // parallel lines and identical circles give no points at all.
  for (const Point2& q : carrier)
    if (WithinPiece(a, q) && WithinPiece(b, q)) hits.push_back(q);
  return hits;
}

}  // namespace geometry::core
