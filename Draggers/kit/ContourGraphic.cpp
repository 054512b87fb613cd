#include "ContourGraphic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "ComError.h"
#include "ContourGeometry.h"
#include "ContourPolyline.h"

namespace cmdkit {

using geometry::Segment;
using Xyz = std::array<double, 3>;

namespace {

constexpr const char* kSource = "NcCommandKit.WriteContourGraphic";
constexpr double kLeastChord = 1e-5;   // degenerate arcs: a chord of at most this ...
constexpr double kLeastRadius = 1e-6;  // ... and a radius of at most this draw nothing
constexpr double kSplitChord = 1e-5;   // a half turn or more with a shorter chord is split
constexpr double kEndsMeet = 1e-6;     // an arc's ends that meet leave its sweep open
constexpr double kMidAway = 1e-5;      // a mid point this far from the start: a whole turn
constexpr double kOnCircle = 1e-6;     // a mid point this near the circle can be trusted
constexpr int32_t kRed = 255;          // RGB(255, 0, 0)
constexpr int32_t kBlack = 0;
constexpr const char* kPolyline = "WFW50Polyline";

struct PlannedVertex {
  Xyz p{};
  bool arcControl = false;
};

enum class Shape { Polyline, Circle, Arc };

// What will be written, worked out before the drawing is touched.
struct Plan {
  Shape shape = Shape::Polyline;
  std::vector<PlannedVertex> vertices;  // the polyline's, or the circle's or arc's four
  bool closed = false;
  bool snapRecord = false;  // the record's last end goes onto its start
};

[[noreturn]] void Refuse(const std::string& why) {
  throw com::ComError(com::E_INVALIDARG, why, kSource);
}

size_t Used(const Contour& c) {
  return std::min(geometry::detail::UsedCount(c.NumSegm), c.Segm.size());
}

double Distance(const Xyz& a, const Xyz& b) {
  return std::hypot(b[0] - a[0], b[1] - a[1]);
}

bool Within(const Xyz& a, const Xyz& b, double tol) {
  return std::abs(a[0] - b[0]) < tol && std::abs(a[1] - b[1]) < tol;
}

Xyz OnCircle(const Xyz& centre, double r, double angle) {
  return {centre[0] + r * std::cos(angle), centre[1] + r * std::sin(angle), 0};
}

// ------------------------------------------------------------------ checks

bool Finite(const Xyz& p) {
  return std::isfinite(p[0]) && std::isfinite(p[1]);
}

void RequireFinite(const Segment& s, size_t i, bool midUsed) {
  bool ok = Finite(s.xyBeg);
  if (!s.IsCircle()) ok = ok && Finite(s.xyEnd);
  if (s.IsArc() || s.IsCircle()) ok = ok && Finite(s.xyCent) && std::isfinite(s.R);
  if (s.IsArc() && midUsed) ok = ok && Finite(s.xyMid);
  if (!ok) Refuse("segment " + std::to_string(i) + " has a coordinate that is not a number");
}

void RequireRadius(const Segment& s, size_t i) {
  if (!(std::abs(s.R) > 0)) Refuse("segment " + std::to_string(i) + " has a radius of 0");
}

// ------------------------------------------------------------------ arcs

int Sense(const Segment& s) {
  return s.Rot == -1 ? -1 : 1;
}

// The sweep of an arc in its sense, in [0, 2π]. When its ends meet, the mid point decides
// between no turn and a whole turn, if the record's mid point lies on the arc's circle;
// otherwise ends that meet make a whole turn, as everywhere in the contour code.
double Sweep(const Segment& s) {
  const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
  const double a1 = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]);
  double t = std::fmod(Sense(s) * (a1 - a0), geometry::kTwoPi);
  if (t < 0) t += geometry::kTwoPi;
  if (Distance(s.xyBeg, s.xyEnd) > kEndsMeet) return t;
  const double r = std::abs(s.R);
  const bool midTrusted =
      Finite(s.xyMid) && std::abs(Distance(s.xyMid, s.xyCent) - r) <= kOnCircle * std::max(1.0, r);
  const bool whole = !midTrusted || Distance(s.xyMid, s.xyBeg) > kMidAway;
  return whole ? geometry::kTwoPi : std::min(t, geometry::kTwoPi - t);
}

// The two halves of an arc, split at its mid point, each with its own mid point.
std::array<Segment, 2> Halves(const Segment& s, double sweep) {
  const double r = std::abs(s.R);
  const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
  const double step = Sense(s) * sweep / 4;
  std::array<Segment, 2> h{s, s};
  h[0].xyEnd = h[1].xyBeg = OnCircle(s.xyCent, r, a0 + 2 * step);
  h[0].xyMid = OnCircle(s.xyCent, r, a0 + step);
  h[1].xyMid = OnCircle(s.xyCent, r, a0 + 3 * step);
  h[1].xyEnd = s.xyEnd;
  return h;
}

void PlanArc(const Segment& s, size_t i, const ContourGraphicPreset& preset,
             std::vector<PlannedVertex>& out) {
  const double chord = Distance(s.xyBeg, s.xyEnd);
  if (preset.dropDegenerateArcs && chord <= kLeastChord && std::abs(s.R) <= kLeastRadius) return;
  const bool tiny = chord <= std::max(preset.endOnlyChord, kSplitChord);
  if (tiny) {
    RequireRadius(s, i);
    const double sweep = Sweep(s);
    if (sweep >= geometry::kPi) {
      for (const Segment& half : Halves(s, sweep)) PlanArc(half, i, preset, out);
      return;
    }
  }
  if (chord <= preset.endOnlyChord) {
    out.push_back({s.xyEnd, false});
    return;
  }
  RequireRadius(s, i);
  const Xyz direction = preset.arcPoint == ArcPoint::Mid ? s.xyMid : geometry::ArcQuarterPoint(s);
  out.push_back({s.xyCent, true});
  out.push_back({direction, true});
  out.push_back({s.xyEnd, false});
}

// ------------------------------------------------------------------ plans

bool EndsMeet(const Contour& c, double tol) {
  return Within(c.Segm[0].xyBeg, c.Segm[Used(c) - 1].xyEnd, tol);
}

Shape ShapeOf(const Contour& c, const ContourGraphicPreset& preset) {
  const Segment& first = c.Segm[0];
  const bool alone = Used(c) == 1;
  if (first.IsCircle() && (alone || preset.circleWhen == CircleWhen::FirstSegment))
    return Shape::Circle;
  if (first.IsArc() && alone && preset.loneArcAsHostArc) return Shape::Arc;
  return Shape::Polyline;
}

// A host circle: centre, point, and for the form from the start the start twice and the
// point a quarter turn on.
std::vector<PlannedVertex> CircleVertices(const Segment& s, const ContourGraphicPreset& preset) {
  const Xyz& c = s.xyCent;
  if (preset.circleForm == CircleForm::ThroughAngleZero)
    return {{c, false}, {{c[0] + s.R, c[1], 0}, false}};
  return {{c, false}, {s.xyBeg, false}, {s.xyBeg, false}, {geometry::ArcQuarterPoint(s), false}};
}

// A host arc: centre, start, end, and a point that shows its sense.
std::vector<PlannedVertex> ArcVertices(const Segment& s) {
  return {
      {s.xyCent, false}, {s.xyBeg, false}, {s.xyEnd, false}, {geometry::ArcQuarterPoint(s), false}};
}

// `last`, when given, stands for the contour's last segment.
std::vector<PlannedVertex> PolylineVertices(const Contour& c, const ContourGraphicPreset& preset,
                                            const Segment* last) {
  const size_t n = Used(c);
  auto at = [&](size_t i) -> const Segment& { return last && i + 1 == n ? *last : c.Segm[i]; };
  std::vector<PlannedVertex> out;
  out.reserve(n + 1);
  out.push_back({at(0).xyBeg, false});
  for (size_t i = 0; i < n; ++i) {
    const Segment& s = at(i);
    if (s.IsLine() && Distance(s.xyBeg, s.xyEnd) > preset.leastLine)
      out.push_back({s.xyEnd, false});
    else if (s.IsArc())
      PlanArc(s, i, preset, out);
  }
  return out;
}

void CloseOnVertices(Plan& plan, const ContourGraphicPreset& preset) {
  if (plan.shape != Shape::Polyline || plan.vertices.size() < 2) return;
  const Xyz& first = plan.vertices.front().p;
  Xyz& last = plan.vertices.back().p;
  if (!Within(first, last, preset.closingTolerance)) return;
  last[0] = first[0];
  last[1] = first[1];
  plan.closed = true;
}

Plan MakePlan(const Contour& c, const ContourGraphicPreset& preset) {
  const size_t n = Used(c);
  if (n == 0) Refuse("the contour has no segment");
  for (size_t i = 0; i < n; ++i) RequireFinite(c.Segm[i], i, preset.arcPoint == ArcPoint::Mid);
  Plan plan;
  plan.shape = ShapeOf(c, preset);
  plan.snapRecord = preset.closing == Closing::SnapRecord && EndsMeet(c, preset.closingTolerance);
  // The plan reads the record with its last end snapped; only that segment is copied.
  Segment snapped;
  const Segment* last = nullptr;
  if (plan.snapRecord) {
    snapped = c.Segm[n - 1];
    snapped.xyEnd[0] = c.Segm[0].xyBeg[0];
    snapped.xyEnd[1] = c.Segm[0].xyBeg[1];
    last = &snapped;
  }
  const Segment& first = last && n == 1 ? *last : c.Segm[0];
  switch (plan.shape) {
    case Shape::Circle:
      RequireRadius(first, 0);
      plan.vertices = CircleVertices(first, preset);
      break;
    case Shape::Arc:
      RequireRadius(first, 0);
      plan.vertices = ArcVertices(first);
      break;
    case Shape::Polyline:
      plan.vertices = PolylineVertices(c, preset, last);
      break;
  }
  plan.closed =
      plan.snapRecord || (preset.closing == Closing::MarkWithin && plan.shape == Shape::Polyline &&
                          EndsMeet(c, preset.closingTolerance));
  if (preset.closing == Closing::SnapGraphic) CloseOnVertices(plan, preset);
  return plan;
}

// ------------------------------------------------------------------ writing

host::GraphicPtr AddShape(const Plan& plan, host::Graphics& graphics) {
  if (plan.shape == Shape::Polyline) return graphics.Add(kPolyline);
  if (plan.shape == Shape::Arc) return graphics.Add("ARC");
  const Xyz& c = plan.vertices[0].p;
  const Xyz& p = plan.vertices[1].p;
  return graphics.AddCircle(c[0], c[1], 0, p[0], p[1], 0);
}

// The planned vertices past those the host made with the graphic (a circle comes with its
// centre and point); only a polyline's pen draws between them.
void WriteVertices(const Plan& plan, host::Graphic& g) {
  host::Vertices& v = g.Vertices();
  const uint32_t pen = plan.shape == Shape::Polyline ? host::VertexPenDown : 0u;
  std::vector<host::VertexData> rows;
  const auto from = static_cast<size_t>(v.Count());
  rows.reserve(plan.vertices.size() - std::min(from, plan.vertices.size()));
  for (size_t k = from; k < plan.vertices.size(); ++k) {
    const PlannedVertex& pv = plan.vertices[k];
    rows.push_back({pv.p[0], pv.p[1], 0,
                    pen | host::VertexSelectable | (pv.arcControl ? host::VertexArcControl : 0u)});
  }
  v.Append(rows);
}

void ApplyPen(host::Graphic& g, Shape shape, const ContourGraphicPreset& preset,
              const host::Graphic* styleFrom) {
  if (shape == Shape::Polyline && styleFrom) {
    g.SetPenColor(styleFrom->PenColor());
    g.SetPenWidth(styleFrom->PenWidth());
    if (styleFrom->Layer() != g.Layer()) g.SetLayer(styleFrom->Layer());
    g.SetName(styleFrom->Name());
  }
  if (preset.pen == PenRule::RedPolyline && shape == Shape::Polyline) g.SetPenColor(kRed);
  if (preset.pen == PenRule::BlackThin) {
    g.SetPenColor(kBlack);
    g.SetPenWidth(0);
  }
}

}  // namespace

ContourGraphicPreset ContourGraphicPreset::ForContourOffsetCmd() {
  ContourGraphicPreset p;
  p.closing = Closing::MarkWithin;
  p.closingTolerance = 1e-6;
  p.circleWhen = CircleWhen::OnlySegment;
  p.loneArcAsHostArc = true;
  return p;
}

ContourGraphicPreset ContourGraphicPreset::ForContourChainCmd() {
  ContourGraphicPreset p;
  p.closing = Closing::SnapGraphic;
  p.closingTolerance = 1e-4;
  p.circleForm = CircleForm::FromStart;
  return p;
}

ContourGraphicPreset ContourGraphicPreset::ForContourPickCmd() {
  return ForContourChainCmd();
}

ContourGraphicPreset ContourGraphicPreset::ForContourJoinCmd() {
  ContourGraphicPreset p;
  p.endOnlyChord = 0;
  p.closing = Closing::SnapRecord;
  p.closingTolerance = 1e-5;
  p.arcPoint = ArcPoint::Quarter;
  p.leastLine = 1e-5;
  p.dropDegenerateArcs = true;
  p.pen = PenRule::RedPolyline;
  return p;
}

ContourGraphicPreset ContourGraphicPreset::ForChainMillCmd() {
  return ForContourJoinCmd();
}

ContourGraphicPreset ContourGraphicPreset::ForContourDirCmd() {
  ContourGraphicPreset p;
  p.circleWhen = CircleWhen::OnlySegment;
  return p;
}

ContourGraphicPreset ContourGraphicPreset::ForLeadPathCmd() {
  ContourGraphicPreset p;
  p.endOnlyChord = 1e-5;
  return p;
}

ContourGraphicPreset ContourGraphicPreset::ForSideMillCmd() {
  ContourGraphicPreset p;
  p.closing = Closing::SnapGraphic;
  p.closingTolerance = 1e-4;
  return p;
}

ContourGraphicPreset ContourGraphicPreset::ForSideTie() { return ForSideMillCmd(); }

ContourGraphicPreset ContourGraphicPreset::ForJoinTie() {
  ContourGraphicPreset p;
  p.endOnlyChord = 1e-5;
  p.closing = Closing::SnapGraphic;
  p.closingTolerance = 1e-4;
  p.arcPoint = ArcPoint::Quarter;
  return p;
}

ContourGraphicPreset ContourGraphicPreset::ForGroovingCmd() {
  ContourGraphicPreset p = ForContourJoinCmd();
  p.pen = PenRule::BlackThin;
  return p;
}

ContourGraphicPreset ContourGraphicPreset::ForSideContourTie() {
  ContourGraphicPreset p;
  p.endOnlyChord = 1e-5;
  p.arcPoint = ArcPoint::Quarter;
  return p;
}

namespace {

// The free form of AddShape: the same graphic, in none of the drawing's collections.
host::GraphicPtr AddFreeShape(const Plan& plan, host::Drawing& drawing) {
  if (plan.shape == Shape::Polyline) return drawing.AddFreeGraphic(kPolyline);
  if (plan.shape == Shape::Arc) return drawing.AddFreeGraphic("ARC");
  host::GraphicPtr g = drawing.AddFreeGraphic("CIRCLE");
  for (const size_t k : {size_t{0}, size_t{1}}) g->Vertices().Add(plan.vertices[k].p[0], plan.vertices[k].p[1], 0, false);
  g->SetClosed(true);
  return g;
}

// Vertices, closing, pen and the record's snapped end, once the shape is made.
void CompleteShape(const Plan& plan, host::Graphic& g, Contour& contour, const ContourGraphicPreset& preset,
                   const host::Graphic* styleFrom) {
  WriteVertices(plan, g);
  if (plan.closed) g.SetClosed(true);
  ApplyPen(g, plan.shape, preset, styleFrom);
  if (plan.snapRecord) {
    const size_t last = Used(contour) - 1;
    contour.Segm[last].xyEnd[0] = contour.Segm[0].xyBeg[0];
    contour.Segm[last].xyEnd[1] = contour.Segm[0].xyBeg[1];
  }
  g.Update();
}

}  // namespace

host::GraphicPtr WriteFreeContourGraphic(Contour& contour, host::Drawing& drawing, const ContourGraphicPreset& preset,
                                         const host::Graphic* styleFrom) {
  const Plan plan = MakePlan(contour, preset);
  host::GraphicPtr g = AddFreeShape(plan, drawing);
  CompleteShape(plan, *g, contour, preset, styleFrom);
  return g;
}

host::GraphicPtr WriteContourGraphic(Contour& contour, host::Graphics& graphics,
                                     const ContourGraphicPreset& preset,
                                     const host::Graphic* styleFrom) {
  const Plan plan = MakePlan(contour, preset);
  host::GraphicPtr g = AddShape(plan, graphics);
  CompleteShape(plan, *g, contour, preset, styleFrom);
  g->Draw();
  return g;
}

}  // namespace cmdkit
