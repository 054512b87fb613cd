// The chain geometry of the chain-offset milling command.
#include "ChainMillGeometry.h"

#include <algorithm>
#include <cmath>

#include "ContourGeometry.h"
#include "ContourSplit.h"
#include "DefineIntersections.h"
#include "ToolReading.h"
#include "UnitName.h"

namespace chainmillcmd {

namespace {

using geometry::kPi;

// The probe's base angle, and the bound of its half-length (the last one tried is 1).
inline constexpr double kProbeAngle = 0.7;
inline constexpr double kProbeBound = 0.5;
// The marker's element is sought no farther than 0.1 from the pick (the last half-length
// tried); beyond that the chain's first element is taken.
inline constexpr double kMarkerProbeBound = 0.05;
// The straight extensions of an open chain beyond its ends, and the farthest a point may
// lie from the chain and still have a side.
inline constexpr double kExtension = 100000;
inline constexpr double kFarthest = 1000000;
// Arcs are read as chords of at most this sweep when the side is sought.
inline constexpr double kChordSweep = 2 * kPi / 60;
// An arrow's head: its length and half its width, in head units.
inline constexpr double kHeadLength = 1.5, kHeadHalfWidth = 0.5;
// A tapered end mill that names no angle: its bottom diameter, flute length and angle.
inline constexpr double kTaperBottom = 0.5, kTaperFluteShare = 5, kTaperAngle = 15;

// The tolerance holds per axis and is strict, so two points count as the same while both
// coordinate differences stay below it.
bool Same(double x1, double y1, double x2, double y2, double tol = kSamePoint) {
  return std::abs(x1 - x2) < tol && std::abs(y1 - y2) < tol;
}

// Takes the centre first, where ArcSegment wants it after the two ends; the lead and arrow code
// relies on this reordering.
Segment Arc(double xc, double yc, double xb, double yb, double xe, double ye, double r, int16_t rot) {
  return geometry::ArcSegment(xb, yb, xe, ye, xc, yc, r, rot);
}

// The direction of travel at a segment's end.
double EndDirection(const Segment& s) { return s.IsLine() ? s.Alp[0] : s.Alp[1]; }

// The directed lines whose nearest one decides a point's side: the backward extension, the
// chain's lines and its arcs' chords, the forward extension.
std::vector<Segment> SideLines(const Contour& c) {
  // The first and last segments are read unconditionally, so the contour must not be empty;
  // DefineClickDirection returns before calling this on an empty one.
  std::vector<Segment> w;
  const Segment& first = c.Segm[0];
  const double a0 = first.Alp[0];
  // The extension runs towards the chain's start, not away from it, so that left and right mean
  // the same on it as on the chain. A chain leaving (0, 0) along +x gets the line from (-100000,
  // 0) to (0, 0).
  w.push_back(geometry::LineSegment(first.xyBeg[0] - kExtension * std::cos(a0),
                                    first.xyBeg[1] - kExtension * std::sin(a0), first.xyBeg[0],
                                    first.xyBeg[1]));
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const Segment& s = c.Segm[i];
    if (s.IsLine()) {
      w.push_back(s);
      continue;
    }
    if (!s.IsArc() || !(s.R > 0)) continue;
    // (ux, uy) is the unit vector from the centre to the arc's start. With the vector to its end
    // it gives the sine and cosine of the angle between the two, as cross and dot product.
    const double ux = (s.xyBeg[0] - s.xyCent[0]) / s.R, uy = (s.xyBeg[1] - s.xyCent[1]) / s.R;
    const double vx = s.xyEnd[0] - s.xyCent[0], vy = s.xyEnd[1] - s.xyCent[1];
    double sweep = geometry::AngleFromSinCos((vy * ux - vx * uy) / s.R, (vy * uy + vx * ux) / s.R);
    // A clockwise arc needs a negative sweep: an angle of 270 degrees read counterclockwise
    // becomes -90.
    if (s.Rot == -1) sweep -= 2 * kPi;
    // The added one keeps n at least 1, so the division below is always defined, and keeps each
    // chord within the limit. A sweep of 100 degrees against 6 gives 16 + 1 = 17 chords.
    const int n = 1 + static_cast<int>(std::abs(sweep) / kChordSweep);
    const double step = sweep / n;
    auto at = [&](double t, int k) {
      return k == 0 ? s.xyCent[0] + s.R * (std::cos(t) * ux - std::sin(t) * uy)
                    : s.xyCent[1] + s.R * (std::cos(t) * uy + std::sin(t) * ux);
    };
    for (int j = 1; j <= n; ++j)
      w.push_back(geometry::LineSegment(at((j - 1) * step, 0), at((j - 1) * step, 1), at(j * step, 0),
                                        at(j * step, 1)));
  }
  const Segment& last = c.Segm[c.NumSegm - 1];
  const double ae = EndDirection(last);
  w.push_back(geometry::LineSegment(last.xyEnd[0], last.xyEnd[1],
                                    last.xyEnd[0] + kExtension * std::cos(ae),
                                    last.xyEnd[1] + kExtension * std::sin(ae)));
  return w;
}

// Runs counterclockwise from its rightmost point, with both ends there. Its xyMid lies a quarter
// turn on, not half, so it can't serve as the point opposite the start.
Contour Circle(double xc, double yc, double r) {
  Segment s;
  s.SegType = geometry::segtype::kCircle;
  s.xyCent = {xc, yc, 0};
  s.xyBeg = s.xyEnd = {xc + r, yc, 0};
  s.xyMid = {xc, yc + r, 0};
  s.R = r;
  s.Rot = 1;
  s.Alp = {kPi / 2, kPi / 2, 0};
  Contour c;
  c.AddSegment(s);
  return c;
}

// An intersection run that fails counts as no contact.
bool Touches(const Contour& a, const Contour& b) {
  geometry::IntersTwoCont inter;
  return geometry::DefineIntersections().RunIntersect(a, b, inter) && inter.NumInt > 0;
}

}  // namespace

// An empty contour counts as open, and a single full circle as closed, since its begin and end
// coincide.
bool EndsMeet(const Contour& c) {
  if (c.NumSegm <= 0) return false;
  const Segment &first = c.Segm[0], &last = c.Segm[c.NumSegm - 1];
  return Same(first.xyBeg[0], first.xyBeg[1], last.xyEnd[0], last.xyEnd[1]);
}

std::optional<ProbeHit> FindPickedSegment(const Contour& c, double x, double y) {
  ProbeHit hit;
  if (!geometry::ProbePoint(c, x, y, kProbeAngle, kProbeBound, hit.segment, hit.x, hit.y)) return std::nullopt;
  return hit;
}

// Works on its own copy of the contour, which it may reverse and renumber. Without an element
// under the pick there is no result.
std::optional<OrientedSource> OrientSource(Contour source, double xPick, double yPick, double xDir, double yDir) {
  const auto hit = FindPickedSegment(source, xPick, yPick);
  if (!hit) return std::nullopt;
  OrientedSource o;
  o.closed = EndsMeet(source);
  o.hx = hit->x;
  o.hy = hit->y;
  // A copy, not a reference: the contour is reversed and rotated below, while the old ends of this
  // element are still needed.
  const Segment s = source.Segm[hit->segment];
  double t = s.Alp[0];
  // On an arc Alp[0] is the tangent at the arc's start. The direction wanted is the one at the
  // pick, so the tangent is taken from the arc that runs from the pick to the element's end.
  if (!s.IsLine() && s.R > 0) {
    double endTangent = 0;
    geometry::ArcEndTangents(xPick, yPick, s.xyEnd[0], s.xyEnd[1], s.xyCent[0], s.xyCent[1], s.R,
                             s.Rot < 0 ? -1 : 1, t, endTangent);
  }
  const double x0 = s.xyBeg[0], y0 = s.xyBeg[1];
  // Both points are projected on the direction of travel and compared. On a line along +x with the
  // pick at x = 4, a directional point at x = 7 keeps the direction and one at x = 1 reverses it;
  // equal projections reverse it too.
  const bool ahead = (yDir - y0) * std::sin(t) + (xDir - x0) * std::cos(t) >
                     (yPick - y0) * std::sin(t) + (xPick - x0) * std::cos(t);
  if (!ahead) geometry::ReverseContour(source);
  if (o.closed) {
    // Reversing swaps an element's ends, so the old end is where the picked element now begins.
    // Rotating there makes it element 0.
    const auto& from = ahead ? s.xyBeg : s.xyEnd;
    geometry::RotateContourToNearestVertex(source, from[0], from[1]);
    o.element = 0;
  } else {
    // Reversal mirrors the numbering: element 1 of 5 becomes 5 - 1 - 1 = 3.
    o.element = ahead ? hit->segment : source.NumSegm - 1 - hit->segment;
  }
  o.contour = std::move(source);
  return o;
}

std::optional<Contour> ChainFromSource(Contour source, double xPick, double yPick, double xDir, double yDir) {
  auto o = OrientSource(std::move(source), xPick, yPick, xDir, yDir);
  if (!o) return std::nullopt;
  // Only a closed chain can have its start moved to the pick; an open one keeps its own ends. The
  // 0 names the picked element, which OrientSource has put first.
  if (o->closed)
    geometry::StartContourAtPick(o->contour, {0, o->hx, o->hy, xPick, yPick}, geometry::kChainPickStart);
  return std::move(o->contour);
}

std::optional<geometry::Point> NearestContact(const Segment& s, const std::vector<const Contour*>& others) {
  Contour one;
  one.AddSegment(s);
  const double length = SegmentLength(s);
  // Starting a little beyond the length lets a contact exactly at the segment's end pass the
  // strict comparison below.
  double best = length + kSamePoint;
  std::optional<geometry::Point> found;
  const geometry::DefineIntersections intersections;
  for (const Contour* other : others) {
    geometry::IntersTwoCont inter;
    if (!other || !intersections.RunIntersect(one, *other, inter, geometry::IntersectMode::Contacts)) continue;
    for (int32_t j = 0; j < inter.NumInt; ++j) {
      const double x = inter.xInt[j], y = inter.yInt[j];
      // A contact at the end is given the full length outright: on a full circle the end is also
      // the start, and a distance of zero would be dropped by the next test.
      const double m = Same(x, y, s.xyEnd[0], s.xyEnd[1]) && length > kSamePoint ? length : AlongSegment(s, x, y);
      // A contact at the segment's start is passed over, as the walk already stands there. Of
      // equally near contacts the first found stays.
      if (m > kSamePoint && m < best) {
        best = m;
        found = geometry::Point{x, y};
      }
    }
  }
  return found;
}

// With inside false the index is a vertex number: k for the start of segment k, k + 1 for its end,
// so the end of an open contour of three segments gives 3. Where a closed contour meets itself the
// answer is 0, because the first segment's start is tried first.
std::optional<PlaceOnContour> Locate(const Contour& c, double x, double y) {
  for (int32_t k = 0; k < c.NumSegm; ++k) {
    const Segment& s = c.Segm[k];
    if (Same(x, y, s.xyBeg[0], s.xyBeg[1])) return PlaceOnContour{k, false};
    if (Same(x, y, s.xyEnd[0], s.xyEnd[1])) return PlaceOnContour{k + 1, false};
    if (s.IsLine()) {
      const double along = AlongSegment(s, x, y);
      const double across = (y - s.xyBeg[1]) * std::cos(s.Alp[0]) - (x - s.xyBeg[0]) * std::sin(s.Alp[0]);
      if (std::abs(across) < kSamePoint && along > 0 && along < SegmentLength(s)) return PlaceOnContour{k, true};
    } else if (std::abs(std::hypot(x - s.xyCent[0], y - s.xyCent[1]) - std::abs(s.R)) < kSamePoint &&
               AlongSegment(s, x, y) < SegmentLength(s)) {
      return PlaceOnContour{k, true};
    }
  }
  return std::nullopt;
}

namespace {

// The point half-way along a segment (a circle's: opposite its start).
geometry::Point Middle(const Segment& s) {
  if (s.IsLine()) return {(s.xyBeg[0] + s.xyEnd[0]) / 2, (s.xyBeg[1] + s.xyEnd[1]) / 2};
  // The start mirrored through the centre: centre (5, 0) and start (8, 0) give (2, 0).
  if (s.IsCircle()) return {2 * s.xyCent[0] - s.xyBeg[0], 2 * s.xyCent[1] - s.xyBeg[1]};
  return {s.xyMid[0], s.xyMid[1]};
}

}  // namespace

// Samples the start, middle and end of each segment of a. Each sample may fall on a different
// segment of b, so the two may be divided differently. The order of arguments matters: a short
// line lies on a longer one, but not the other way round.
bool LiesWhollyOn(const Contour& a, const Contour& b) {
  if (a.NumSegm <= 0 || b.NumSegm <= 0) return false;
  for (int32_t k = 0; k < a.NumSegm; ++k) {
    const Segment& s = a.Segm[k];
    const geometry::Point mid = Middle(s);
    if (!Locate(b, s.xyBeg[0], s.xyBeg[1]) || !Locate(b, mid.x, mid.y) || !Locate(b, s.xyEnd[0], s.xyEnd[1]))
      return false;
  }
  return true;
}

std::vector<WayAlong> WaysAlong(const Contour& c, const PlaceOnContour& at, double x, double y) {
  std::vector<WayAlong> ways;
  if (c.NumSegm <= 0) return ways;
  Contour cut = c;
  int32_t j = at.index;
  // Splitting turns the point into a vertex: inside segment 2, the halves become segments 2 and 3
  // and the point is vertex 3.
  if (at.inside) {
    geometry::SplitSegmentAt(cut, at.index, x, y);
    j = at.index + 1;
  }
  const bool closed = EndsMeet(c);
  Contour forward, backward;
  // On a closed contour both ways go the whole round from the point, in opposite directions.
  if (closed) {
    geometry::RotateContourToNearestVertex(cut, x, y);
    forward = cut;
    backward = cut;
    geometry::ReverseContour(backward);
  } else {
    // On an open contour the vertex divides the segments: vertex 1 of three gives two forward and
    // one backward, the latter reversed so that it also starts at the point. At either end one way
    // is empty, and add drops it.
    for (int32_t k = j; k < cut.NumSegm; ++k) forward.AddSegment(cut.Segm[k]);
    for (int32_t k = 0; k < j; ++k) backward.AddSegment(cut.Segm[k]);
    if (backward.NumSegm > 0) geometry::ReverseContour(backward);
  }
  forward.GrID = backward.GrID = c.GrID;
  // At a vertex inside the contour the segment that ends there comes first.
  const bool backwardFirst = !at.inside && j > 0 && j < cut.NumSegm;
  auto add = [&](Contour& w, bool back) {
    if (w.NumSegm > 0) ways.push_back({std::move(w), back});
  };
  if (backwardFirst) {
    add(backward, true);
    add(forward, false);
  } else {
    add(forward, false);
    add(backward, true);
  }
  return ways;
}

// A point that isn't on the contour leaves it unchanged. An open contour loses the part before the
// point, and becomes empty when the point is its end; a closed one keeps all its segments and only
// starts elsewhere.
void RestartAt(Contour& c, double x, double y) {
  const auto at = Locate(c, x, y);
  if (!at) return;
  int32_t j = at->index;
  if (at->inside) {
    geometry::SplitSegmentAt(c, at->index, x, y);
    j = at->index + 1;
  }
  if (EndsMeet(c)) {
    geometry::RotateContourToNearestVertex(c, x, y);
    return;
  }
  Contour rest;
  rest.GrID = c.GrID;
  for (int32_t k = j; k < c.NumSegm; ++k) rest.AddSegment(c.Segm[k]);
  // Only the segments are replaced, so the contour's other fields, such as ClickDirection,
  // survive.
  c.Segm = rest.Segm;
  c.NumSegm = rest.NumSegm;
}

SideMark MakeSideMark(const Contour& chain, double xPick, double yPick, double xDir, double yDir, double radius,
                      double shift) {
  SideMark mark;
  if (chain.NumSegm <= 0) return mark;
  // A directional point whose circle of this radius meets the chain counts as lying on it and
  // gives no side. A radius of zero or less switches the test off.
  const bool touches = radius > 0 && Touches(chain, Circle(xDir, yDir, radius));
  ProbeHit hit;
  const bool found =
      geometry::ProbePoint(chain, xPick, yPick, kProbeAngle, kMarkerProbeBound, hit.segment, hit.x, hit.y);
  const Segment& e = chain.Segm[found ? hit.segment : 0];
  // The marker starts as the unshifted element, which is what the early returns below hand back;
  // offset is set only once a side is known.
  mark.marker = e;
  if (touches) return mark;
  if (e.IsLine()) {
    const double s = std::sin(e.Alp[0]), c = std::cos(e.Alp[0]);
    // The signed distance from the element's line, positive to the left of travel. For a line
    // along +x from the origin and the point (3, 2) it is 2, so the marker moves up by shift.
    const double p = (yDir - e.xyBeg[1]) * c - (xDir - e.xyBeg[0]) * s;
    if (p == 0) return mark;  // on the element's line: no side
    const double d = p > 0 ? shift : -shift;
    mark.marker.xyBeg = {e.xyBeg[0] - d * s, e.xyBeg[1] + d * c, 0};
    mark.marker.xyEnd = {e.xyBeg[0] + e.L * c - d * s, e.xyBeg[1] + e.L * s + d * c, 0};
  } else {
    const double dist = std::hypot(xDir - e.xyCent[0], yDir - e.xyCent[1]);
    if (dist == e.R || !(e.R > 0)) return mark;  // on the element's circle: no side
    // Outside the circle the marker's radius grows, inside it shrinks: with radius 10 and shift 2,
    // a distance of 13 gives 12 and a distance of 4 gives 8. A point within 1e-6 of the centre
    // takes the larger radius.
    const double r = dist > 1e-6 ? e.R + (dist > e.R ? shift : -shift) : e.R + shift;
    // Scaling the points about the centre keeps their angles, so the tangents in Alp stay valid.
    for (auto* p : {&mark.marker.xyBeg, &mark.marker.xyEnd, &mark.marker.xyMid}) {
      (*p)[0] = e.xyCent[0] + ((*p)[0] - e.xyCent[0]) * r / e.R;
      (*p)[1] = e.xyCent[1] + ((*p)[1] - e.xyCent[1]) * r / e.R;
    }
    mark.marker.R = r;
  }
  mark.offset = true;
  return mark;
}

ArrowShape DirectionArrow(const Segment& s, double x, double y, double length, double unit) {
  ArrowShape arrow;
  const double r = std::abs(s.R);
  if (s.IsLine() || !(r > 0)) {
    const double a = s.Alp[0];
    arrow.shaft = geometry::LineSegment(x, y, x + length * std::cos(a), y + length * std::sin(a));
  } else {
    const int16_t rot = s.Rot < 0 ? -1 : 1;
    // The shaft covers at most half the circle, so a long arrow can't wrap round on a small arc:
    // radius 2 and length 10 give about 6.28.
    const double along = std::min(length, kPi * r);
    const double theta = rot * along / r;
    const double xc = s.xyCent[0], yc = s.xyCent[1];
    // The cosine and sine of the start's angle on the circle, turned by theta below; the point (x,
    // y) must therefore lie on the circle.
    const double c = (x - xc) / r, sn = (y - yc) / r;
    const double ex = xc + r * (std::cos(theta) * c - std::sin(theta) * sn);
    const double ey = yc + r * (std::cos(theta) * sn + std::sin(theta) * c);
    arrow.shaft = Arc(xc, yc, x, y, ex, ey, r, rot);
  }
  const Segment& shaft = arrow.shaft;
  // The head follows the tangent at the tip, which on an arc differs from the one at the shaft's
  // start.
  const double phi = EndDirection(shaft), c = std::cos(phi), sn = std::sin(phi);
  const double ex = shaft.xyEnd[0], ey = shaft.xyEnd[1];
  const double back = kHeadLength * unit, half = kHeadHalfWidth * unit;
  arrow.head = {geometry::Point{ex, ey}, geometry::Point{ex - back * c - half * sn, ey - back * sn + half * c},
                geometry::Point{ex - back * c + half * sn, ey - back * sn - half * c}};
  return arrow;
}

int16_t DefineClickDirection(Contour& c, double x, double y) {
  // This value stands for an empty contour and for a point that no side line covers.
  c.ClickDirection = 1;
  if (c.NumSegm <= 0) return c.ClickDirection;
  double best = kFarthest;
  bool found = false;
  for (const Segment& w : SideLines(c)) {
    // A line this short has no dependable direction and would give a random side.
    if (!(w.L > 1e-5)) continue;
    const double a = w.Alp[0], x0 = w.xyBeg[0], y0 = w.xyBeg[1];
    const double along = (y - y0) * std::sin(a) + (x - x0) * std::cos(a);
    const double across = (y - y0) * std::cos(a) - (x - x0) * std::sin(a);
    // Only lines that the point stands square to are compared, by absolute distance, while best
    // keeps the sign. The small allowance below zero admits a point level with a line's start.
    if (along > -1e-6 && along < w.L && std::abs(across) < std::abs(best)) {
      best = across;
      found = true;
    }
  }
  // For a chain along +x, (5, 3) keeps 1 and (5, -3) gives -1; a point exactly on the nearest line
  // also gives -1.
  if (found && best <= 0) c.ClickDirection = -1;
  return c.ClickDirection;
}

Contour JoinPieces(const std::vector<Contour>& pieces, double xPick, double yPick) {
  Contour joined;
  for (const Contour& p : pieces)
    for (int32_t i = 0; i < p.NumSegm; ++i) joined.AddSegment(p.Segm[i]);
  if (!EndsMeet(joined)) return joined;
  const auto hit = FindPickedSegment(joined, xPick, yPick);
  if (!hit) return joined;
  const Segment& s = joined.Segm[hit->segment];
  // The picked segment must come first before the start is moved to the pick, because the next
  // call names it as segment 0.
  geometry::RotateContourToNearestVertex(joined, s.xyBeg[0], s.xyBeg[1]);
  geometry::StartContourAtPick(joined, {0, hit->x, hit->y, xPick, yPick}, geometry::kChainPickStart);
  return joined;
}

// A quarter circle that meets the chain's start along its direction of travel. For a start at (0,
// 0) heading +x and r = 5, the centre is (0, 5) and the arc runs counterclockwise from (-5, 5);
// mirrored, it comes clockwise from (-5, -5). The chain must have a segment.
Segment LeadInArc(const Contour& chain, double r, bool mirror) {
  const Segment& s = chain.Segm[0];
  const double a = s.Alp[0], tx = std::cos(a), ty = std::sin(a);
  const double side = mirror ? -r : r;
  const double cx = s.xyBeg[0] - side * ty, cy = s.xyBeg[1] + side * tx;
  return Arc(cx, cy, cx - r * tx, cy - r * ty, s.xyBeg[0], s.xyBeg[1], r, mirror ? -1 : 1);
}

// The counterpart at the chain's end, using the last segment's end tangent: leaving (0, 0) along
// +x with r = 5, the arc ends at (5, 5), or at (5, -5) when mirrored.
Segment LeadOutArc(const Contour& chain, double r, bool mirror) {
  const Segment& s = chain.Segm[chain.NumSegm - 1];
  const double a = EndDirection(s), tx = std::cos(a), ty = std::sin(a);
  const double side = mirror ? -r : r;
  const double cx = s.xyEnd[0] - side * ty, cy = s.xyEnd[1] + side * tx;
  return Arc(cx, cy, s.xyEnd[0], s.xyEnd[1], cx + r * tx, cy + r * ty, r, mirror ? -1 : 1);
}

// The radius is the tool's whole diameter in drawing units. The tool comes by value, so the
// defaults filled in here don't reach the caller.
double LeadRadius(ToolShape tool, const std::string& drawingUnit) {
  double d = tool.diameter;
  if (tool.subType == "Corner Rounding End Mill") d = tool.top;
  if (tool.subType == "Tapered End Mill") {
    if (tool.angle < 1e-6) {
      tool.bottom = kTaperBottom;
      tool.flute = kTaperFluteShare * tool.bottom;
      tool.angle = kTaperAngle;
    }
    // The angle is the full one between the flanks, hence its half. The default taper gives 2 *
    // 2.5 * tan(7.5 degrees) + 0.5, about 1.16.
    tool.top = 2 * tool.flute * std::tan(tool.angle / 2 * kPi / 180) + tool.bottom;
  }
  const std::string unit = cmdkit::UnitNameOf(com::Variant(drawingUnit));
  // Units without a known scale leave the size unchanged.
  const double scale = enginekit::ToolUnitScale(tool.measure, unit).value_or(1.0);
  d *= scale;
  // A tool without a usable diameter falls back on the wider of its top and bottom, which are
  // still in the tool's unit and so need scaling here.
  if (d < 1e-6) d = (tool.top > tool.bottom ? tool.top : tool.bottom) * scale;
  return d;
}

}  // namespace chainmillcmd
