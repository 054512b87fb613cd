/*
 * Turns one graphic of the drawing into a contour of lines, arcs or circles, in the form that the
 * calling command's preset asks for. RunInitialize empties the working members, lets
 * ReadGraphicGeometry fill them according to the graphic's type name, and checks the numbers
 * before it works out closure, direction and pick side on a copy. The caller's contour is replaced
 * only when all of this has succeeded; a reading error is thrown again with the graphic's number
 * and type. The segments as read stay in work_, which ApprCurveByArc works on, so a read has to
 * come first.
 */
#include "InitializeContour.h"

#include <cmath>
#include <string>

#include "ComError.h"
#include "ContourGeometry.h"
#include "ContourHealing.h"
#include "CorePoint.h"
#include "Curves.h"
#include "Graphic.h"
#include "InitializeContourInternal.h"

namespace geometry {

using Options = InitializeOptions;

// ---------------------------------------------------------------- presets

namespace {

// Sets what the presets differ in; the options not named here keep the defaults of
// InitializeOptions, and a preset that needs others changes them on the result.
Options Preset(double closed, Options::ArcOutsidePick outside, Options::Ellipses ellipses,
               Options::Curves curves, Options::CircleForm circle) {
  Options o;
  o.closedTolerance = closed;
  o.openSelfCrossing = false;
  o.arcOutsidePick = outside;
  o.ellipses = ellipses;
  o.curves = curves;
  o.circleForm = circle;
  return o;
}

constexpr double kWide = 1e-5;  // closure of every reader but the offset command's
using O = Options::ArcOutsidePick;
using E = Options::Ellipses;
using K = Options::Curves;
using F = Options::CircleForm;

}  // namespace

Options Options::ForContourOffsetCmd() {
  Options o = Preset(1e-6, O::Reverse, E::Arcs, K::Arcs, F::SingleCircle);
  // This is the one preset that opens a closed contour which crosses itself, and it also has the
  // tightest closure, 1e-6 instead of 1e-5.
  o.openSelfCrossing = true;
  return o;
}
Options Options::ForMilling() {
  return Preset(kWide, O::Reverse, E::Arcs, K::Arcs, F::HalfArcsFromPoint);
}
Options Options::ForTextMill() {
  return Preset(kWide, O::Reverse, E::HostPolyline, K::Lines, F::HalfArcsFromPoint);
}
Options Options::ForChainMill() {
  return Preset(kWide, O::Reverse, E::Lines, K::Lines, F::HalfArcsFromAngleZero);
}
Options Options::ForChainMillCmd() {
  return Preset(kWide, O::Reverse, E::Arcs, K::Arcs, F::HalfArcsFromAngleZero);
}
Options Options::ForContourJoinCmd() {
  return Preset(kWide, O::Reverse, E::Arcs, K::Arcs, F::HalfArcsFromAngleZero);
}
Options Options::ForContourChainCmd() {
  return Preset(kWide, O::Reverse, E::Lines, K::Lines, F::HalfArcsFromAngleZero);
}
Options Options::ForContourPickCmd() {
  return Preset(kWide, O::Reverse, E::Arcs, K::Arcs, F::HalfArcsFromPoint);
}
Options Options::ForMillingCmd() {
  return Preset(kWide, O::Reverse, E::Arcs, K::Arcs, F::HalfArcsFromPoint);
}
Options Options::ForSideMill() {
  // With this choice a pick outside a circular arc keeps the arc's direction and sets
  // ClickDirection to -1, where the Reverse presets turn the arc round instead.
  return Preset(kWide, O::ClickDirectionMinusOne, E::ArcsWithoutShortLineArcs, K::Arcs,
                F::HalfArcsFromAngleZero);
}
Options Options::ForPocketMill() {
  return Preset(kWide, O::ClickDirectionMinusOne, E::ArcsWithoutShortLineArcs, K::Arcs,
                F::SingleCircle);
}
Options Options::ForGeometry() {
  return Preset(kWide, O::ClickDirectionMinusOne, E::Lines, K::Lines, F::HalfArcsFromAngleZero);
}
Options Options::ForSideMillCmd() {
  return Preset(kWide, O::ClickDirectionMinusOne, E::Lines, K::Lines, F::SingleCircle);
}
Options Options::ForPocketMillCmd() {
  // NotRead makes ReadGraphicGeometry refuse a curve with an error, so this command gets no
  // contour from one.
  return Preset(kWide, O::ClickDirectionMinusOne, E::Lines, K::NotRead, F::SingleCircle);
}
Options Options::ForJoinTie() {
  return Preset(kWide, O::ClickDirectionMinusOne, E::Lines, K::Lines, F::SingleCircle);
}
Options Options::ForEntryTie() {
  return Preset(kWide, O::ClickDirectionMinusOne, E::Lines, K::Lines, F::HalfArcsFromAngleZero);
}
Options Options::ForSideTie() {
  return Preset(kWide, O::ClickDirectionMinusOne, E::Lines, K::Lines, F::HalfArcsFromAngleZero);
}
Options Options::ForLeadPathCmd() {
  Options o = Preset(kWide, O::Reverse, E::Arcs, K::Arcs, F::SingleCircle);
  // The contour keeps the direction it was read in. Closed and ClickDirection are then not written
  // either and stay as the caller's contour had them, and the reported orientation is 0.
  o.orientAndClickSide = false;
  o.approximationTolerance = 1e-7;
  o.ellipseLineClosureTolerance = 1e-7;
  return o;
}
Options Options::ForContourDirCmd() {
  Options o = Preset(kWide, O::Reverse, E::Lines, K::Lines, F::SingleCircle);
  o.orientAndClickSide = false;
  o.ellipseLineClosureTolerance = 1e-5;
  return o;
}

// ---------------------------------------------------------------- reading

namespace {

constexpr double kEndTolerance = 1e-6;  // polyline arc group ends, least line length
constexpr double kRatioTolerance = 1e-6;

// Names only the reason; RunInitialize catches the error and puts the graphic's number and type in
// front.
[[noreturn]] void Fail(const std::string& reason) {
  throw com::ComError(com::E_INVALIDARG, reason, ids::kInitializeContour.progId);
}

using core::Point2;

Point2 VertexXY(const host::Graphic& g, int32_t i) {
  host::Point3 p = g.Vertices().Point(i);
  return {p.x, p.y};
}

void SetXY(std::array<double, 3>& a, double x, double y) {
  a[0] = x;
  a[1] = y;
  a[2] = 0;
}

void RequireVertices(const host::Graphic& g, int32_t n, const char* what) {
  if (g.Vertices().Count() < n)
    Fail(std::string(what) + " needs " + std::to_string(n) + " vertices, it has " +
         std::to_string(g.Vertices().Count()));
}

// Works out the middle and the end tangents from centre, ends and direction. Distinct is left for
// the caller to set, since it is found differently for circles and polylines.
Segment MakeArcSegment(Point2 c, Point2 b, Point2 e, double R, int16_t rot) {
  Segment s;
  s.SegType = segtype::kArc;
  SetXY(s.xyBeg, b.x, b.y);
  SetXY(s.xyEnd, e.x, e.y);
  SetXY(s.xyCent, c.x, c.y);
  s.R = R;
  s.Rot = rot;
  ArcMidPoint(c.x, c.y, b.x, b.y, e.x, e.y, R, rot, s.xyMid[0], s.xyMid[1]);
  ArcEndTangents(b.x, b.y, e.x, e.y, c.x, c.y, R, rot, s.Alp[0], s.Alp[1]);
  return s;
}

// Vertex 0 is the centre and vertex 1 a point on the circle. Each form runs counterclockwise; they
// differ in where the contour starts and in whether it is one piece or two halves.
std::vector<Segment> ReadCircle(const host::Graphic& g, Options::CircleForm form) {
  RequireVertices(g, 2, "a circle");
  Point2 c = VertexXY(g, 0), p = VertexXY(g, 1);
  double R = std::hypot(p.x - c.x, p.y - c.y);
  // Written as a negated comparison so that a radius that is not a number fails too.
  if (!(R >= kEndTolerance)) Fail("the circle's point lies on its centre");
  std::vector<Segment> out;
  switch (form) {
    case Options::CircleForm::SingleCircle:
    case Options::CircleForm::CircleFromAngleZero: {
      bool fromZero = form == Options::CircleForm::CircleFromAngleZero;
      Point2 b = fromZero ? Point2{c.x + R, c.y} : p;
      Segment s;
      s.SegType = segtype::kCircle;
      SetXY(s.xyBeg, b.x, b.y);
      SetXY(s.xyEnd, b.x, b.y);
      SetXY(s.xyCent, c.x, c.y);
      // The middle of the turn lies opposite the start: with centre (5, 5) and start (8, 9) it is
      // (2, 1).
      SetXY(s.xyMid, 2 * c.x - b.x, 2 * c.y - b.y);
      s.R = R;
      s.Rot = 1;
      s.Distinct = 1;
      // A counterclockwise circle that starts at its rightmost point sets off straight up, at 90
      // degrees.
      if (fromZero) s.Alp[0] = s.Alp[1] = kHalfPi;
      out.push_back(s);
      break;
    }
    case Options::CircleForm::HalfArcsFromPoint: {
      Point2 q{2 * c.x - p.x, 2 * c.y - p.y};
      out.push_back(MakeArcSegment(c, p, q, R, 1));
      // The second half ends in the very point the first one starts from, so the chain closes
      // without any rounding gap.
      out.push_back(MakeArcSegment(c, q, p, R, 1));
      for (auto& s : out) s.Distinct = 1;
      break;
    }
    case Options::CircleForm::HalfArcsFromAngleZero: {
      const double threeHalfPi = 3 * kPi / 2;
      Point2 right{c.x + R, c.y}, left{c.x - R, c.y};
      Segment a;
      a.SegType = segtype::kArc;
      SetXY(a.xyCent, c.x, c.y);
      a.R = R;
      a.Rot = 1;
      a.Distinct = 1;
      // Copied before the ends are set, so both halves share centre, radius and direction and
      // differ only in ends, middles and tangents.
      Segment b = a;
      SetXY(a.xyBeg, right.x, right.y);
      SetXY(a.xyEnd, left.x, left.y);
      SetXY(a.xyMid, c.x, c.y + R);
      a.Alp[0] = kHalfPi;
      a.Alp[1] = threeHalfPi;
      SetXY(b.xyBeg, left.x, left.y);
      SetXY(b.xyEnd, right.x, right.y);
      SetXY(b.xyMid, c.x, c.y - R);
      b.Alp[0] = threeHalfPi;
      b.Alp[1] = kHalfPi;
      out = {a, b};
      break;
    }
  }
  return out;
}

// Vertices are centre, start, end and, when there is a fourth, a point that tells the direction.
// The result always runs counterclockwise, whichever way the arc was drawn.
std::vector<Segment> ReadCircularArc(const host::Graphic& g) {
  RequireVertices(g, 3, "an arc");
  Point2 c = VertexXY(g, 0), p1 = VertexXY(g, 1), p2 = VertexXY(g, 2);
  Point2 p3 = g.Vertices().Count() > 3 ? VertexXY(g, 3) : p2;
  double R = std::hypot(p1.x - c.x, p1.y - c.y);
  if (!(R >= kEndTolerance)) Fail("the arc's start lies on its centre");
  // The cross product of the start's radius with p3 is positive when p3 lies to the left, meaning
  // counterclockwise. With only three vertices the end itself decides, so the shorter way round is
  // taken.
  double k = ((p1.x - c.x) / R) * (p3.y - c.y) - ((p1.y - c.y) / R) * (p3.x - c.x);
  int16_t d = k > 0 ? 1 : -1;
  Segment s;
  s.SegType = segtype::kArc;
  // Uses the drawn ends and direction, before the swap below; the middle is the same point
  // whichever way the arc is run.
  ArcMidPoint(c.x, c.y, p1.x, p1.y, p2.x, p2.y, R, d, s.xyMid[0], s.xyMid[1]);
  // An arc drawn clockwise swaps its ends: with centre (0, 0), start (1, 0) and end (0, -1), k is
  // -1, and the arc now runs counterclockwise from (0, -1) to (1, 0).
  Point2 b = k > 0 ? p1 : p2, e = k > 0 ? p2 : p1;
  SetXY(s.xyBeg, b.x, b.y);
  SetXY(s.xyEnd, e.x, e.y);
  SetXY(s.xyCent, c.x, c.y);
  s.R = R;
  s.Rot = 1;
  s.Distinct = 1;
  ArcEndTangents(b.x, b.y, e.x, e.y, c.x, c.y, R, 1, s.Alp[0], s.Alp[1]);
  return {s};
}

// A polyline: straight pieces and arc groups of four vertices (start, centre and
// direction vertex with the arc flag on the centre, end). Pieces shorter than 1e-6 and
// arc groups whose ends meet give no segment; each is counted in `heals` as a doubled
// vertex.
std::vector<Segment> ReadPolyline(const host::Graphic& g, std::vector<ContourHeal>& heals) {
  const host::Vertices& v = g.Vertices();
  const int32_t n = v.Count();
  if (n < 2) Fail("a polyline needs at least two vertices, it has " + std::to_string(n));
  std::vector<Point2> pts;
  pts.reserve(static_cast<size_t>(n) + 1);
  for (int32_t i = 0; i < n; ++i) pts.push_back(VertexXY(g, i));
  // One entry more than the graphic has vertices, for the closing point that may be added below;
  // that point never carries an arc flag.
  std::vector<bool> arcFlag(static_cast<size_t>(n) + 1, false);
  for (int32_t i = 0; i < n; ++i)
    arcFlag[static_cast<size_t>(i)] = (v.Flags(i) & host::VertexArcControl) != 0;
  // A polyline flagged closed whose last vertex does not meet its first closes with a line.
  if (g.Closed() && (std::fabs(pts.back().x - pts.front().x) >= kEndTolerance ||
                     std::fabs(pts.back().y - pts.front().y) >= kEndTolerance)) {
    pts.push_back(pts.front());
  }
  const auto count = static_cast<int32_t>(pts.size());
  std::vector<Segment> out;
  int32_t i = 0;
  do {
    // The flag sits on the centre, one vertex after the arc's start, so an arc group is recognised
    // by looking ahead.
    if (i + 1 < n && arcFlag[static_cast<size_t>(i + 1)]) {
      // Counts the added closing point, which may therefore serve as the end of a last arc group.
      if (i + 3 >= count) Fail("the arc group at vertex " + std::to_string(i) + " lacks vertices");
      Point2 b = pts[static_cast<size_t>(i)], c = pts[static_cast<size_t>(i + 1)],
             m = pts[static_cast<size_t>(i + 2)], e = pts[static_cast<size_t>(i + 3)];
      if (std::fabs(b.x - e.x) >= kEndTolerance || std::fabs(b.y - e.y) >= kEndTolerance) {
        // The radius is taken from the start alone; the end's distance from the centre is not
        // compared with it.
        double R = std::hypot(b.x - c.x, b.y - c.y);
        if (!(R >= kEndTolerance))
          Fail("the arc at vertex " + std::to_string(i) + " has its centre on its start");
        // The direction vertex only tells which way the arc runs.
        Segment s = MakeArcSegment(c, b, e, R, ArcDirectionSign(b.x, b.y, m.x, m.y, c.x, c.y, R));
        s.Distinct = PointSideOfLine(b.x, b.y, e.x, e.y, s.xyMid[0], s.xyMid[1], s.Rot);
        out.push_back(s);
      } else {
        heals.push_back({ContourHeal::Kind::DoubledVertex, std::hypot(b.x - e.x, b.y - e.y), b.x, b.y});
      }
      // Moves to the group's end vertex, which is also the start of the next piece.
      i += 3;
    } else {
      Point2 b = pts[static_cast<size_t>(i)], e = pts[static_cast<size_t>(i + 1)];
      Segment s;
      s.SegType = segtype::kLine;
      SetXY(s.xyBeg, b.x, b.y);
      SetXY(s.xyEnd, e.x, e.y);
      double L = 0, a = 0;
      LineLengthAngle(b.x, b.y, e.x, e.y, L, a);
      // A piece left out here opens a gap below 1e-6 between its neighbours, because the next
      // piece starts at its own vertex.
      if (std::fabs(L) >= kEndTolerance) {
        s.L = L;
        s.Alp[0] = s.Alp[1] = a;
        out.push_back(s);
      } else {
        heals.push_back({ContourHeal::Kind::DoubledVertex, std::fabs(L), b.x, b.y});
      }
      i += 1;
    }
  } while (i < count - 1);
  return out;
}

// The ellipse's axis end, and an elliptic arc's ends, must lie off its centre.
void RequireEllipse(const host::Graphic& g) {
  bool arc = g.TypeName() == "ARC";
  RequireVertices(g, arc ? 5 : 3, arc ? "an elliptic arc" : "an ellipse");
  std::array<double, 11> p = g.ArcParameters();
  if (!(std::hypot(p[3] - p[0], p[4] - p[1]) >= kEndTolerance))
    Fail("the ellipse's axis end lies on its centre");
  for (int32_t i : {1, 2}) {
    Point2 q = VertexXY(g, i);
    if (!(std::hypot(q.x - p[0], q.y - p[1]) >= kEndTolerance))
      Fail(std::string("the elliptic arc's ") + (i == 1 ? "start" : "end") + " lies on its centre");
  }
}

// Looks at each number of each segment, and reports the first bad segment by its place in the
// chain.
void RequireFiniteSegments(const std::vector<Segment>& segs) {
  for (size_t i = 0; i < segs.size(); ++i) {
    const Segment& s = segs[i];
    if (!Finite(s.xyBeg) || !Finite(s.xyEnd) || !Finite(s.xyCent) || !Finite(s.xyMid) ||
        !Finite(s.Alp) || !std::isfinite(s.L) || !std::isfinite(s.R))
      Fail("segment " + std::to_string(i) + " is not finite");
  }
}

}  // namespace

// Picks the reader by type name and option, and leaves the segments in work_. Only the polyline
// branch records heals, and only the ellipse and curve branches that go through points or lines
// are handed points_.
void InitializeContour::ReadGraphicGeometry(const host::Graphic& Gr) {
  const std::string& kind = Gr.TypeName();
  const host::Vertices& v = Gr.Vertices();
  for (int32_t i = 0; i < v.Count(); ++i) {
    host::Point3 p = v.Point(i);
    // Checked before any arithmetic, because a comparison with a value that is not a number is
    // false and could let it slip through later tests.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
      Fail("vertex " + std::to_string(i) + " is not a number");
  }
  if (kind == "CIRCLE" || kind == "ARC") {
    // Asked first, since ellipses share the type names CIRCLE and ARC with round ones and the
    // circular readers assume a single radius.
    if (host::IsElliptic(Gr)) {
      RequireEllipse(Gr);
      switch (options_.ellipses) {
        case Options::Ellipses::Arcs:
        case Options::Ellipses::ArcsWithoutShortLineArcs: {
          Contour c;
          init::ApproximateEllipseByArcs(Gr, c, options_.ellipses == Options::Ellipses::Arcs,
                                         options_.approximationTolerance);
          // NumSegm says how many entries count, so just that many are taken over.
          work_.assign(c.Segm.begin(), c.Segm.begin() + c.NumSegm);
          return;
        }
        case Options::Ellipses::Lines:
          init::ApproximateEllipseByLines(Gr, work_, points_, options_.ellipseLineClosureTolerance);
          return;
        case Options::Ellipses::HostPolyline:
          init::ApproximateEllipseByHostPolyline(Gr, work_, points_);
          // Tangent arcs chained through the polyline's points stray from a full ellipse
          // by far more than the accuracy (0.13 mm on a long thin one) and end beside its
          // start: the arcs are fitted to the ellipse itself.
          if (kind == "CIRCLE") work_ = init::FitEllipseByBiarcs(Gr, options_.approximationTolerance);
          return;
      }
    }
    work_ = kind == "CIRCLE" ? ReadCircle(Gr, options_.circleForm) : ReadCircularArc(Gr);
    return;
  }
  if (kind == "GRAPHIC" || kind == "WFW50Polyline") {
    // What a drawing program leaves below the drawing's accuracy is mended here, once, for
    // every reader; curves and circles come out of our own approximations without it.
    work_ = ReadPolyline(Gr, heals_);
    // Runs on the finished chain, because it joins neighbours. Its heals go behind those of
    // ReadPolyline, which keeps the list in the order of the work.
    std::vector<ContourHeal> more = HealBelowAccuracy(work_, DrawingAccuracy(Gr));
    heals_.insert(heals_.end(), more.begin(), more.end());
    return;
  }
  if (kind == "WFW30CURVE") {
    switch (options_.curves) {
      case Options::Curves::Arcs: {
        Contour c;
        init::ApproximateCurveByArcs(Gr, c, options_.approximationTolerance);
        work_.assign(c.Segm.begin(), c.Segm.begin() + c.NumSegm);
        return;
      }
      case Options::Curves::Lines:
        init::ApproximateCurveByLines(Gr, work_, points_);
        return;
      case Options::Curves::NotRead:
        // Leaves the switch and ends at the error below, just as an unknown type does.
        break;
    }
  }
  Fail("graphics of this kind are not read as contours");
}

// Reads the graphic, then settles direction and pick side. Both outputs are written after the last
// step that can fail, so on an error the caller's contour and orientation stay as they were.
void InitializeContour::RunInitialize(const host::Graphic& Gr, Contour& Cont, double xP, double yP,
                                      int16_t& DrawnOrientation) {
  work_.clear();
  heals_.clear();
  points_ = PointList{};
  int16_t drawn = 0;
  // Starts from the caller's contour, so fields that are not set below keep their values.
  Contour result = Cont;
  try {
    ReadGraphicGeometry(Gr);
    // The first and last segment are used below, which needs at least one.
    if (work_.empty()) Fail("the graphic gives no segment (every piece is shorter than 1e-6)");
    RequireFiniteSegments(work_);
    result.NumSegm = static_cast<int32_t>(work_.size());
    result.Segm = work_;
    result.Heals = heals_;
    if (options_.orientAndClickSide) {
      // Must come before any reversal or opening, as it judges the contour as drawn. A crossing
      // contour that is already open is left alone.
      bool crossing = options_.openSelfCrossing && init::CheckSelfIntersection(result);
      const Segment& first = result.Segm.front();
      const Segment& last = result.Segm.back();
      // The gap is compared on each axis separately, with the tolerance of the preset.
      bool closed = std::fabs(first.xyBeg[0] - last.xyEnd[0]) < options_.closedTolerance &&
                    std::fabs(first.xyBeg[1] - last.xyEnd[1]) < options_.closedTolerance;
      if (crossing && closed) {
        init::OpenAtStart(result);
        closed = false;
      }
      result.ClickDirection = 1;
      if (closed) {
        drawn = ContourOrientation(result);
        // A closed contour is handed on with orientation 1; the drawn one goes back to the caller,
        // who could not tell it from the result any more.
        if (drawn != 1) ReverseContour(result);
      }
      result.Closed = closed;
      if (Gr.TypeName() == "ARC" && !host::IsElliptic(Gr)) {
        Point2 c = VertexXY(Gr, 0), p1 = VertexXY(Gr, 1);
        double R = std::hypot(p1.x - c.x, p1.y - c.y);
        // For a circular arc the pick is judged by its distance from the centre, not by the
        // nearest piece. With radius 5 about the origin a pick at (6, 0) is outside and acts,
        // while one at (3, 0) leaves direction and ClickDirection 1 alone.
        if (std::hypot(xP - c.x, yP - c.y) > R) {
          if (options_.arcOutsidePick == Options::ArcOutsidePick::Reverse)
            ReverseContour(result);
          else
            result.ClickDirection = -1;
        }
      } else if (!closed) {
        // Uses the segments as read. An open contour is not reversed above, so their direction is
        // that of the result, and the 1e-5 cut at an opened start is missing from them.
        result.ClickDirection = init::ClickSide(work_, xP, yP);
      }
    }
    // Checked again because opening and reversing compute new values after the first check.
    RequireFiniteSegments(result.Segm);
  } catch (const com::ComError& e) {
    // Empties the segments of the failed read, so that a later ApprCurveByArc does not work on
    // half of a contour.
    work_.clear();
    throw com::ComError(
        e.Hr(),
        "graphic " + std::to_string(Gr.ID()) + " (" + Gr.TypeName() + "): " + e.Description(),
        ids::kInitializeContour.progId);
  }
  Cont = std::move(result);
  DrawnOrientation = drawn;
}

// For callers that do not need to know which way the contour was drawn.
void InitializeContour::RunInitialize(const host::Graphic& Gr, Contour& Cont, double xP,
                                      double yP) {
  int16_t drawn = 0;
  RunInitialize(Gr, Cont, xP, yP, drawn);
}

// Works on the segments of the last read, held in work_; a contour already handed out by
// RunInitialize is a separate copy and does not change.
void InitializeContour::ApprCurveByArc() {
  init::ApprCurveByArc(work_);
}

}  // namespace geometry
