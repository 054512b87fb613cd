/*
 * Turns plain numbers into segments and contours, and contours and intersection tables into text
 * that tests can compare. The single-segment makers feed FromSegments, which Polyline, Square and
 * DShape all go through, so Closed is set in one place. Dump writes doubles in hexadecimal, so a
 * difference in the last bit shows.
 */
#include "ContourFixtures.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace geometry::testing {

Segment MakeLine(double x1, double y1, double x2, double y2) {
  return LineSegment(x1, y1, x2, y2);
}

Segment MakeArc(double cx, double cy, double bx, double by, double ex, double ey, double R,
                int16_t rot) {
  Segment s = ArcSegment(bx, by, ex, ey, cx, cy, R, rot);
  // Reads the mid point, so it has to follow ArcSegment.
  s.Distinct = PointSideOfLine(bx, by, ex, ey, s.xyMid[0], s.xyMid[1], rot);
  return s;
}

// Needs distinct end points and a theta strictly between 0 and a full turn, since both the chord
// and sin(theta / 2) are divisors. With a chord of 10 and a quarter turn, R is about 7.07 and the
// centre sits 5 off the chord's middle. Past a half turn the cosine goes negative and moves the
// centre to the other side.
Segment MakeArcOnChord(double x1, double y1, double x2, double y2, double theta, int16_t rot) {
  const double chord = std::hypot(x2 - x1, y2 - y1);
  const double R = chord / (2 * std::sin(theta / 2));
  // The centre lies left of the chord for a counter-clockwise arc of less than a half turn.
  const double h = R * std::cos(theta / 2) * rot;
  const double nx = -(y2 - y1) / chord;
  const double ny = (x2 - x1) / chord;
  return MakeArc((x1 + x2) / 2 + h * nx, (y1 + y2) / 2 + h * ny, x1, y1, x2, y2, R, rot);
}

Segment MakeCircle(double cx, double cy, double R) {
  Segment s;
  s.SegType = segtype::kCircle;
  s.xyBeg = {cx + R, cy, 0};
  s.xyEnd = s.xyBeg;
  s.xyCent = {cx, cy, 0};
  s.xyMid = {cx - R, cy, 0};
  s.R = R;
  s.Rot = 1;
  s.Distinct = 1;
  return s;
}

Contour FromSegments(std::vector<Segment> segs) {
  Contour c;
  for (const Segment& s : segs) c.AddSegment(s);
  // Measured from the finished list, so it comes after the last AddSegment.
  c.Closed = IsContourClosed(c);
  return c;
}

Contour Polyline(const std::vector<std::pair<double, double>>& pts, bool close) {
  std::vector<Segment> segs;
  // Written as i + 1 < size because size() - 1 would wrap round on an empty list. Closing needs at
  // least one point.
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    segs.push_back(MakeLine(pts[i].first, pts[i].second, pts[i + 1].first, pts[i + 1].second));
  if (close)
    segs.push_back(MakeLine(pts.back().first, pts.back().second, pts[0].first, pts[0].second));
  return FromSegments(std::move(segs));
}

Contour Square(double x, double y, double a) {
  return Polyline({{x, y}, {x + a, y}, {x + a, y + a}, {x, y + a}}, true);
}

Contour DShape() {
  Segment line = MakeLine(-5, 0, 5, 0);
  Segment arc = MakeArc(0, 0, 5, 0, -5, 0, 5, 1);
  // Exact values replace the computed ones: the top of the half circle, and tangents pointing up
  // at (5, 0) and down at (-5, 0).
  arc.xyMid = {0, 5, 0};
  arc.Alp = {kHalfPi, 3 * kHalfPi, 0};
  return FromSegments({line, arc});
}

namespace {

std::string Num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%a", v);
  return buf;
}

template <class A>
std::string Arr(const A& a) {
  std::string out = "[";
  for (const auto& v : a) out += Num(static_cast<double>(v)) + ",";
  return out + "]";
}

}  // namespace

std::string Dump(const Contour& c) {
  std::ostringstream o;
  o << c.NumSegm << "|" << c.ClockWise << c.TakePart << c.ParentIndex << c.Deleted << c.ConType
    << c.OffsetID << c.ClickDirection << c.Closed << c.GrID << Num(c.xMax) << Num(c.xMin)
    << Num(c.yMax) << Num(c.yMin) << "\n";
  // Walks the stored segments rather than NumSegm, so a record whose count is wrong can still be
  // printed.
  for (const Segment& s : c.Segm) {
    o << s.SegType << Arr(s.xyBeg) << Arr(s.xyEnd) << Arr(s.xyCent) << Arr(s.xyMid) << Arr(s.Alp)
      << Num(s.L) << Num(s.R) << s.Rot << "," << s.Distinct << "," << s.iSegmInit << s.Deleted
      << s.Type << s.Parent << s.TakePart << s.UpDown << s.Divided << Arr(s.IndexInt) << s.GCodeStr
      << s.SegID << "\n";
  }
  return o.str();
}

std::string Dump(const IntersTwoCont& t) {
  std::ostringstream o;
  o << t.NumInt << Arr(t.xInt) << Arr(t.yInt) << Arr(t.IndInt1) << Arr(t.IndInt2) << Arr(t.TakePart)
    << Arr(t.Deleted);
  return o.str();
}

}  // namespace geometry::testing
