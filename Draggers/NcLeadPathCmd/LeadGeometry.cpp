/*
 * Computes lead-in and lead-out shapes at the ends of a contour and joins them to its segments.
 * ComputeLeads lays out vertices in a frame of tangent and normal at each end, and the result
 * serves both the preview and ContourWithLeads, which turns the vertices into line and arc
 * segments around the contour's own. The side is +1 to the left of the direction of travel and -1
 * to the right, and it multiplies every offset across the contour. The vertex lists have a fixed
 * order for each kind, so the kind given to ContourWithLeads must be the one the leads were
 * computed with.
 */
#include "LeadGeometry.h"

#include <cmath>

#include "ArcRecord.h"
#include "ComError.h"
#include "ContourGeometry.h"
#include "ContourMerge.h"
#include "ContourPolyline.h"
#include "PointOnSegment.h"

namespace leadcmd {

namespace {

using geometry::Contour;
using geometry::Segment;

// A lead piece this short, or an arc of this small a radius, is left out.
constexpr double kLeastPiece = 1e-7;
// Lines within this of one direction are one line.
constexpr double kMergeDirection = 1e-7;
// The end of a line segment counts as on it when the direction is asked.
constexpr bool kEndCounts = false;

// Unit vectors at a contour end: (tx, ty) points along the travel, (nx, ny) a quarter turn
// counter-clockwise from it, to the left. For angle 0 they are (1, 0) and (0, 1).
struct Frame {
  double tx, ty, nx, ny;
};

Frame FrameAt(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {c, s, -s, c};
}

LeadVertex At(const DirectedPoint& p, const Frame& f, double along, double across, bool arc = false) {
  return {p.x + along * f.tx + across * f.nx, p.y + along * f.ty + across * f.ny, arc};
}

// Two vertices, the free end first. From a start at (0, 0) heading along +X, with length 1, 45
// degrees and side 1, the lead runs from about (-0.707, 0.707) to (0, 0). The absolute values
// leave the choice of side to s alone.
std::vector<LeadVertex> LineLeadIn(const DirectedPoint& ps, const LeadStyle& st, int s) {
  const Frame f = FrameAt(ps.angle);
  const double along = std::abs(st.lineLength * std::cos(st.lineAngle));
  const double across = std::abs(st.lineLength * std::sin(st.lineAngle));
  return {At(ps, f, -along, s * across), {ps.x, ps.y, false}};
}

std::vector<LeadVertex> LineLeadOut(const DirectedPoint& pe, const LeadStyle& st, int s) {
  const Frame f = FrameAt(pe.angle);
  const double along = std::abs(st.lineLength * std::cos(st.lineAngle));
  const double across = std::abs(st.lineLength * std::sin(st.lineAngle));
  return {{pe.x, pe.y, false}, At(pe, f, along, s * across)};
}

// Five vertices in the order AppendLeadIn reads them: line start, arc start, centre, a point
// giving the sense of turn, arc end. At (0, 0) heading along +X with radius 0.5, distance 1 and
// side 1 these are (-0.5, 1), (-0.5, 0.5), (0, 0.5), (0, 0), (0, 0). The quarter arc meets the
// contour along its tangent.
std::vector<LeadVertex> ArcLeadIn(const DirectedPoint& ps, const LeadStyle& st, int s) {
  const Frame f = FrameAt(ps.angle);
  const double r = st.arcRadius, h = st.arcDistance;
  return {At(ps, f, -r, s * h), At(ps, f, -r, s * r), At(ps, f, 0, s * r, true), {ps.x, ps.y, true}, {ps.x, ps.y, false}};
}

// The mirror image in order: arc start, centre, sense point, arc end, line end. With the same
// numbers the arc turns from (0, 0) about (0, 0.5) to (0.5, 0.5), and the line goes on to (0.5,
// 1).
std::vector<LeadVertex> ArcLeadOut(const DirectedPoint& pe, const LeadStyle& st, int s) {
  const Frame f = FrameAt(pe.angle);
  const double r = st.arcRadius, h = st.arcDistance;
  return {{pe.x, pe.y, false}, At(pe, f, 0, s * r, true), At(pe, f, r, s * r, true), At(pe, f, r, s * r),
          At(pe, f, r, s * h)};
}

double Distance(const LeadVertex& a, const LeadVertex& b) { return std::hypot(b.x - a.x, b.y - a.y); }

void AppendLine(Contour& c, const LeadVertex& p, const LeadVertex& q) {
  if (Distance(p, q) <= kLeastPiece) return;
  Segment s;
  s.SegType = geometry::segtype::kLine;
  s.xyBeg = {p.x, p.y, 0};
  s.xyEnd = {q.x, q.y, 0};
  geometry::LineLengthAngle(p.x, p.y, q.x, q.y, s.L, s.Alp[0]);
  // A line has one direction, but EndsOf reads Alp[0] at the start and Alp[1] at the end, so both
  // must be filled.
  s.Alp[1] = s.Alp[0];
  c.Segm.push_back(s);
}

// The arc from `from` to `to` about `centre`, turning the way that `sense` lies from
// `from`.
void AppendArc(Contour& c, const LeadVertex& from, const LeadVertex& centre, const LeadVertex& sense,
               const LeadVertex& to) {
  const double r = Distance(from, centre);
  if (r <= kLeastPiece) return;
  const int16_t rot = geometry::ArcDirectionSign(from.x, from.y, sense.x, sense.y, centre.x, centre.y, r);
  Segment s = cmdkit::ArcRecord(from.x, from.y, to.x, to.y, centre.x, centre.y, r, rot);
  // Needs the finished record: the side of the chord is judged by the arc's middle point and Rot,
  // which ArcRecord has set.
  s.Distinct = geometry::PointSideOfLine(from.x, from.y, to.x, to.y, s.xyMid[0], s.xyMid[1], s.Rot);
  c.Segm.push_back(s);
}

void AppendLeadIn(Contour& c, const std::vector<LeadVertex>& v, LeadKind kind) {
  if (v.empty()) return;
  if (kind == LeadKind::Line) {
    AppendLine(c, v[0], v[1]);
    return;
  }
  AppendLine(c, v[0], v[1]);
  AppendArc(c, v[1], v[2], v[3], v[4]);
}

void AppendLeadOut(Contour& c, const std::vector<LeadVertex>& v, LeadKind kind) {
  if (v.empty()) return;
  if (kind == LeadKind::Line) {
    AppendLine(c, v[0], v[1]);
    return;
  }
  AppendArc(c, v[0], v[1], v[2], v[3]);
  AppendLine(c, v[3], v[4]);
}

// A circle as two counter-clockwise halves from its start.
void AppendCircle(Contour& c, const Segment& circle) {
  // For centre (0, 0) and start (1, 0) the quarter point is (0, 1), the opposite point (-1, 0) and
  // the three-quarter point (0, -1), so both halves turn counter-clockwise and end where the
  // circle began.
  const LeadVertex centre{circle.xyCent[0], circle.xyCent[1]};
  const LeadVertex start{circle.xyBeg[0], circle.xyBeg[1]};
  const LeadVertex opposite{2 * centre.x - start.x, 2 * centre.y - start.y};
  // A point a quarter turn on, counter-clockwise, fixes the sense of each half.
  const LeadVertex quarter{centre.x - (start.y - centre.y), centre.y + (start.x - centre.x)};
  const LeadVertex threeQuarter{2 * centre.x - quarter.x, 2 * centre.y - quarter.y};
  AppendArc(c, start, centre, quarter, opposite);
  AppendArc(c, opposite, centre, threeQuarter, start);
}

void AppendOwnSegments(Contour& c, std::vector<Segment>& own, int32_t used) {
  for (int32_t i = 0; i < used && i < static_cast<int32_t>(own.size()); ++i) {
    Segment& s = own[i];
    if (s.IsLine() || s.IsArc())
      c.Segm.push_back(std::move(s));
    else if (s.IsCircle())
      AppendCircle(c, s);
  }
}

void RequireSegments(const Contour& contour) {
  if (contour.NumSegm < 1 || contour.Segm.empty())
    throw com::ComError(com::E_INVALIDARG, "the contour has no segments");
}

}  // namespace

std::optional<int> SideOf(const DirectedPoint& picked, double cursorX, double cursorY) {
  // The signed distance of the cursor from the tangent through the picked point. With the point at
  // (0, 0) and angle 0, a cursor at (3, 2) gives 2 and so side 1, one at (3, -2) gives side -1.
  // Values too near 0, or not finite, give no side.
  const double dd = (cursorY - picked.y) * std::cos(picked.angle) - (cursorX - picked.x) * std::sin(picked.angle);
  if (!std::isfinite(dd) || std::abs(dd) < kLeastSideDistance) return std::nullopt;
  return dd > 0 ? 1 : -1;
}

LeadPolylines ComputeLeads(const ContourEnds& ends, const LeadStyle& style, int side) {
  // Mirroring flips only the lead-out; the lead-in stays on the side the user chose.
  const int sideOut = style.mirror ? -side : side;
  LeadPolylines p;
  const bool line = style.kind == LeadKind::Line;
  if (style.leadIn) p.in = line ? LineLeadIn(ends.start, style, side) : ArcLeadIn(ends.start, style, side);
  if (style.leadOut) p.out = line ? LineLeadOut(ends.end, style, sideOut) : ArcLeadOut(ends.end, style, sideOut);
  return p;
}

// The lead must not be empty, so a caller has to rule out a lead whose tick is off.
LeadVertex FreeEnd(const std::vector<LeadVertex>& lead, bool leadIn) { return leadIn ? lead.front() : lead.back(); }

Contour ContourWithLeads(Contour contour, const LeadPolylines& leads, LeadKind kind) {
  RequireSegments(contour);
  // The contour's own segments move over; the record keeps its other fields.
  const int32_t used = contour.NumSegm;
  std::vector<Segment> own = std::move(contour.Segm);
  Contour c = std::move(contour);
  c.Segm.clear();
  // Room for every segment of the contour (a circle gives two), and the leads.
  constexpr size_t kLeadRoom = 6;
  c.Segm.reserve(own.size() + 1 + kLeadRoom);
  AppendLeadIn(c, leads.in, kind);
  AppendOwnSegments(c, own, used);
  AppendLeadOut(c, leads.out, kind);
  // The count must match the vector before the merge, which works on the record and leaves its new
  // count in NumSegm; the resize then cuts off the surplus segments.
  c.NumSegm = static_cast<int32_t>(c.Segm.size());
  geometry::MergeContinuingSegments(c, geometry::MergeOptions{kMergeDirection});
  c.Segm.resize(static_cast<size_t>(c.NumSegm));
  return c;
}

ContourEnds EndsOf(const Contour& contour) {
  RequireSegments(contour);
  const Segment& first = contour.Segm.front();
  // Found through NumSegm and not back(), because the vector may hold more segments than are in
  // use.
  const Segment& last = contour.Segm[static_cast<size_t>(contour.NumSegm) - 1];
  return {{first.xyBeg[0], first.xyBeg[1], first.Alp[0]}, {last.xyEnd[0], last.xyEnd[1], last.Alp[1]}};
}

std::optional<double> DirectionAt(const Contour& contour, const host::Graphic& picked, double x, double y) {
  for (int32_t i = 0; i < contour.NumSegm && i < static_cast<int32_t>(contour.Segm.size()); ++i) {
    const Segment& s = contour.Segm[i];
    double along = 0;
    if (s.IsLine()) {
      if (cmdkit::PointOnLineSegment(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], x, y, kEndCounts, along,
                                     cmdkit::LineTolerance(picked)))
        return s.Alp[0];
      continue;
    }
    const bool onArc = s.IsArc() && cmdkit::PointOnArcSegment(contour, i, x, y, kEndCounts, along,
                                                               cmdkit::ArcTolerance(picked, s.R));
    if (!onArc && !s.IsCircle()) continue;
    // The angle of the radius to the point, turned by a quarter for Rot 1 and by three quarters
    // otherwise. At (1, 0) on a circle about (0, 0) that gives 90 degrees counter-clockwise or 270
    // clockwise. The sum can exceed a full turn, which does not matter to SideOf, as it uses only
    // the sine and cosine.
    const double a = geometry::AngleFromSinCos((y - s.xyCent[1]) / s.R, (x - s.xyCent[0]) / s.R);
    return a + (s.Rot == 1 ? geometry::kHalfPi : 3 * geometry::kHalfPi);
  }
  return std::nullopt;
}

}  // namespace leadcmd
