// Contour intake: the contour graphics of a block set become the engine's base contours,
// checked for self-crossings, open ends and contacts between each other, and sorted into
// the outer contour, the islands, the letter holes and the side borders.
#include <algorithm>
#include <cmath>

#include "ContourGeometry.h"
#include "Curves.h"
#include "DefineIntersections.h"
#include "Graphic.h"
#include "InitializeContour.h"
#include "MillSide.h"
#include "PointIntoContour.h"
#include "TextContours.h"

namespace sidemill {

using geometry::Contour;
using geometry::Contours;
using geometry::Point;
using geometry::Segment;

namespace {

constexpr double kTol = 1e-6;
constexpr double kNeighbourStart = 1e-5;
constexpr double kTouch = 1e-4;
// A first contour wider than this many stepovers is work without a sensible end.
constexpr double kMaxStepoversAcross = 100000;

bool Agree(double x1, double y1, double x2, double y2, double tol = kTol) {
  return std::fabs(x1 - x2) < tol && std::fabs(y1 - y2) < tol;
}

struct Box {
  double x0, y0, x1, y1;
};

// The box of a segment; an arc's is its whole circle's.
Box LooseBox(const Segment& s) {
  if (s.IsLine())
    return {std::min(s.xyBeg[0], s.xyEnd[0]), std::min(s.xyBeg[1], s.xyEnd[1]),
            std::max(s.xyBeg[0], s.xyEnd[0]), std::max(s.xyBeg[1], s.xyEnd[1])};
  const double r = std::fabs(s.R);
  return {s.xyCent[0] - r, s.xyCent[1] - r, s.xyCent[0] + r, s.xyCent[1] + r};
}

// The candidate points where segment A meets segment B, at most two, in order.
int Candidates(const Segment& a, const Segment& b, Point out[2]) {
  auto lineWithCircle = [&](const Segment& line, const Segment& arc) {
    Point p1, p2;
    const double s = std::sin(line.Alp[0]), c = std::cos(line.Alp[0]);
    if (!geometry::LineCircleIntersection(line.xyBeg[0], line.xyBeg[1], line.Alp[0], arc.xyCent[0],
                                          arc.xyCent[1], arc.R, p1, p2))
      return 0;
    const double len = std::hypot(line.xyEnd[0] - line.xyBeg[0], line.xyEnd[1] - line.xyBeg[1]);
    auto along = [&](const Point& p) {
      return (p.y - line.xyBeg[1]) * s + (p.x - line.xyBeg[0]) * c;
    };
    const double t1 = along(p1), t2 = along(p2);
    if (std::fabs(t1 - t2) < kTouch) return 0;  // the line only touches the circle
    int n = 0;
    if (t1 > 0 && t1 < len && geometry::PointInArcSweep(arc, p1.x, p1.y)) out[n++] = p1;
    if (t2 > 0 && t2 < len && geometry::PointInArcSweep(arc, p2.x, p2.y)) out[n++] = p2;
    return n;
  };
  if (a.IsLine() && b.IsLine()) {
    const double s = std::sin(a.Alp[0]), c = std::cos(a.Alp[0]);
    const double lenA = std::hypot(a.xyEnd[0] - a.xyBeg[0], a.xyEnd[1] - a.xyBeg[1]);
    auto frame = [&](double x, double y, double& u, double& w) {
      u = (y - a.xyBeg[1]) * s + (x - a.xyBeg[0]) * c;
      w = (y - a.xyBeg[1]) * c - (x - a.xyBeg[0]) * s;
      if (std::fabs(u) < kTol) u = 0;
      if (std::fabs(w) < kTol) w = 0;
    };
    double u1, w1, u2, w2;
    frame(b.xyBeg[0], b.xyBeg[1], u1, w1);
    frame(b.xyEnd[0], b.xyEnd[1], u2, w2);
    if ((u1 < 0 && u2 < 0) || (u1 > lenA && u2 > lenA) || (w1 > kTol && w2 > kTol) ||
        (w1 < -kTol && w2 < -kTol) || (std::fabs(w1) < kTol && std::fabs(w2) < kTol))
      return 0;
    if (geometry::SignWithTolerance(w1) == geometry::SignWithTolerance(w2)) return 0;
    const double t = u2 - (u2 - u1) * w2 / (w2 - w1);
    if (!(t > kTol && t < lenA - kTol)) return 0;
    out[0] = {a.xyBeg[0] + t * c, a.xyBeg[1] + t * s};
    return 1;
  }
  if (a.IsLine() && b.IsArc()) return lineWithCircle(a, b);
  if (a.IsArc() && b.IsLine()) return lineWithCircle(b, a);
  if (a.IsArc() && b.IsArc()) {
    Point p1, p2;
    if (!geometry::CircleCircleIntersectionChecked({a.xyCent[0], a.xyCent[1]}, a.R,
                                                   {b.xyCent[0], b.xyCent[1]}, b.R, p1, p2))
      return 0;
    int n = 0;
    for (const Point& p : {p1, p2})
      if (geometry::PointInArcSweep(a, p.x, p.y) && geometry::PointInArcSweep(b, p.x, p.y))
        out[n++] = p;
    return n;
  }
  return 0;
}

}  // namespace

bool FindSelfIntersections(Contour& cont) {
  const int32_t n = cont.NumSegm;
  if (n < 3) return false;
  for (int32_t i = 0; i < n; ++i) cont.Segm[i].TakePart = false;
  std::vector<Box> boxes(n);
  for (int32_t i = 0; i < n; ++i) boxes[i] = LooseBox(cont.Segm[i]);
  for (int32_t i = 0; i < n; ++i) {
    const Segment& a = cont.Segm[i];
    for (int32_t j = 0; j < n; ++j) {
      if (i == j) continue;
      const Segment& b = cont.Segm[j];
      // Segments whose boxes are apart share no point.
      if (boxes[i].x0 > boxes[j].x1 + kTouch || boxes[j].x0 > boxes[i].x1 + kTouch ||
          boxes[i].y0 > boxes[j].y1 + kTouch || boxes[j].y0 > boxes[i].y1 + kTouch)
        continue;
      bool hasK = false;
      double kx = 0, ky = 0;
      auto match = [&](double px, double py, double qx, double qy) {
        if (Agree(px, py, qx, qy)) {
          hasK = true;
          kx = px;
          ky = py;
        }
      };
      match(a.xyBeg[0], a.xyBeg[1], b.xyBeg[0], b.xyBeg[1]);
      match(a.xyBeg[0], a.xyBeg[1], b.xyEnd[0], b.xyEnd[1]);
      match(a.xyEnd[0], a.xyEnd[1], b.xyBeg[0], b.xyBeg[1]);
      match(a.xyEnd[0], a.xyEnd[1], b.xyEnd[0], b.xyEnd[1]);
      Point cand[2];
      const int count = Candidates(a, b, cand);
      const bool neighbours = std::abs(i - j) == 1 || std::abs(i - j) == n - 1;
      const bool bothLines = a.IsLine() && b.IsLine();
      for (int c = 0; c < count; ++c) {
        const Point& p = cand[c];
        if (Agree(p.x, p.y, b.xyBeg[0], b.xyBeg[1])) break;
        if (hasK && Agree(p.x, p.y, kx, ky)) break;
        if (!bothLines && neighbours && Agree(p.x, p.y, b.xyBeg[0], b.xyBeg[1], kNeighbourStart))
          break;
        return true;
      }
    }
  }
  return false;
}

namespace {

bool IsClosed(const Contour& c) {
  if (c.NumSegm < 1) return false;
  const Segment& first = c.Segm[0];
  const Segment& last = c.Segm[c.NumSegm - 1];
  return std::fabs(first.xyBeg[0] - last.xyEnd[0]) <= kTol &&
         std::fabs(first.xyBeg[1] - last.xyEnd[1]) <= kTol;
}

void AppendBase(Contours& list, Contour c, const char* conType) {
  c.ConType = conType;
  c.ParentIndex = -1;
  c.TakePart = false;
  list.AddContour(c);
}

// The straight probe from (x0, y0) to (x1, y1), as a one-segment contour.
Contour Probe(double x0, double y0, double x1, double y1) {
  Segment s;
  s.SegType = geometry::segtype::kLine;
  s.xyBeg = {x0, y0, 0};
  s.xyEnd = {x1, y1, 0};
  geometry::LineLengthAngle(x0, y0, x1, y1, s.L, s.Alp[0]);
  Contour c;
  c.AddSegment(s);
  return c;
}

bool Crosses(const Contour& a, const Contour& b, geometry::IntersTwoCont& at) {
  return geometry::DefineIntersections().RunIntersect(a, b, at);
}

// Moves one end of a border onto the first base contour when a short probe across the
// border there meets it.
void SnapBorderEnd(const Contour& base, Contour& border, bool start) {
  Segment& s = start ? border.Segm[0] : border.Segm[border.NumSegm - 1];
  const double px = start ? s.xyBeg[0] : s.xyEnd[0], py = start ? s.xyBeg[1] : s.xyEnd[1];
  const double a = s.Alp[0] + kPi / 2;
  for (double h = 1e-4;; h *= 10) {
    geometry::IntersTwoCont at;
    if (Crosses(base,
                Probe(px + h * std::cos(a), py + h * std::sin(a), px - h * std::cos(a),
                      py - h * std::sin(a)),
                at)) {
      auto& p = start ? s.xyBeg : s.xyEnd;
      p[0] = at.xInt[0];
      p[1] = at.yInt[0];
      if (s.IsLine())
        geometry::LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.L, s.Alp[0]);
      return;
    }
    if (h >= 10) return;
  }
}

// Whether the border starts on the first base contour: probes at two angles, growing.
bool BorderTouches(const Contour& base, const Contour& border) {
  const Segment& s = border.Segm[0];
  const double qx = s.xyBeg[0] + 1e-3 * std::cos(s.Alp[0]);
  const double qy = s.xyBeg[1] + 1e-3 * std::sin(s.Alp[0]);
  for (double h = 1e-4; h <= 1.5; h *= 10)
    for (double t : {0.5, 0.5 + kPi / 2}) {
      geometry::IntersTwoCont at;
      if (Crosses(base,
                  Probe(qx + h * std::cos(t), qy + h * std::sin(t), qx - h * std::cos(t),
                        qy - h * std::sin(t)),
                  at))
        return true;
    }
  return false;
}

}  // namespace

void SplitCircleIntoHalves(Contour& c) {
  if (c.NumSegm != 1 || !c.Segm[0].IsCircle()) return;
  const Segment circle = c.Segm[0];
  const double xc = circle.xyCent[0], yc = circle.xyCent[1], r = circle.R;
  const double ox = 2 * xc - circle.xyBeg[0], oy = 2 * yc - circle.xyBeg[1];
  Segment first = circle, second = circle;
  first.SegType = second.SegType = geometry::segtype::kArc;
  first.xyEnd[0] = ox;
  first.xyEnd[1] = oy;
  first.xyMid = {xc, yc + r, circle.xyMid[2]};
  first.Alp[0] = kPi / 2;
  first.Alp[1] = 3 * kPi / 2;
  first.Rot = 1;
  second.xyBeg[0] = ox;
  second.xyBeg[1] = oy;
  second.xyMid = {xc, yc - r, circle.xyMid[2]};
  second.Alp[0] = 3 * kPi / 2;
  second.Alp[1] = kPi / 2;
  second.Rot = 1;
  c.ClearSegments();
  c.AddSegment(first);
  c.AddSegment(second);
}

void MillSide::ReadTextLetters(host::Graphic& text) {
  int32_t count = 0;
  std::vector<Contours> letters;
  if (!RunInitializeText(text, count, letters) || count < 1) return;
  lists.LetterCount = count;
  lists.LetterContours = letters;
  for (const auto& letter : letters)
    for (int32_t i = 0; i < letter.NumCont; ++i) {
      if (letter.Cont[i].ConType == geometry::contype::kExternal)
        AppendBase(lists.PartContours, letter.Cont[i], "InternalBase");
      else
        AppendBase(lists.BossContours, letter.Cont[i], "ExternalBase");
    }
}

bool MillSide::ReadContours(host::GraphicSet& contours) {
  auto fail = [this](int32_t id) {
    ShowMessage(LoadLangString(id), LoadLangString(msg::kCannotPerform));
    return false;
  };
  const int32_t count = contours.Count();
  lists.PartContours.Clear();
  lists.BorderContours.Clear();
  // Letter holes are read again by every intake.
  lists.BossContours.Clear();
  lists.LetterContours.clear();
  lists.LetterCount = 0;
  if (count < 1) return false;
  bool curve = false;
  {
    auto first = contours.Item(0);
    if (first->TypeName() == "WFW30CURVE") curve = true;
    if (first->TypeName() == "CIRCLE") {
      try {
        curve = std::fabs(first->ArcParameters()[6] - 1) > 1e-6;
      } catch (...) {
      }
    }
  }
  geometry::InitializeContour reader(geometry::InitializeOptions::ForSideMill());
  std::vector<host::GraphicPtr> borders;
  for (int32_t i = 0; i < count; ++i) {
    auto g = contours.Item(i);
    if (g->Name() == "OutBorder") {
      borders.push_back(g);
      continue;
    }
    if (g->TypeName() == "TEXT") {
      ReadTextLetters(*g);
      continue;
    }
    Contour c;
    reader.RunInitialize(*g, c, 0, 0);
    if (FindSelfIntersections(c)) return fail(msg::kSelfIntersections);
    if (!IsClosed(c)) return fail(msg::kUnclosed);
    AppendBase(lists.PartContours, c, i == 0 ? "ExternalBase" : "InternalBase");
  }
  // A set without a base contour has nothing to mill.
  if (lists.PartContours.NumCont < 1) {
    ShowMessage(LoadLangString(msg::kFunctionFailed), LoadLangString(msg::kSideMillingTitle));
    return false;
  }
  // No two base contours may cross or touch.
  auto& part = lists.PartContours;
  for (int32_t f = 0; f < part.NumCont; ++f)
    for (int32_t i = 0; i < part.NumCont; ++i) {
      if (f == i) continue;
      const auto& p = part.Cont[f].Segm[0].xyBeg;
      geometry::IntersTwoCont at;
      if (Crosses(part.Cont[f], part.Cont[i], at)) return fail(msg::kContoursIntersect);
      if (geometry::PointIntoContour().PointInsideContour(part.Cont[i], p[0], p[1]) == 0)
        return fail(msg::kContoursIntersect);
    }
  // Contours outside the first one are dropped.
  {
    Contours kept;
    kept.AddContour(part.Cont[0]);
    for (int32_t e = 1; e < part.NumCont; ++e) {
      const auto& p = part.Cont[e].Segm[0].xyBeg;
      if (geometry::PointIntoContour().PointInsideContour(part.Cont[0], p[0], p[1]) != -1)
        kept.AddContour(part.Cont[e]);
    }
    part = kept;
  }
  // Work without a sensible end: a first contour many thousand stepovers wide.
  {
    Contour& first = part.Cont[0];
    ContourBoundingBox(first);
    const double extent = std::max(first.xMax - first.xMin, first.yMax - first.yMin);
    if (!std::isfinite(extent) || !(extent / work.StepoverWork <= kMaxStepoversAcross)) {
      ShowMessage(LoadLangString(msg::kCheckParameters), LoadLangString(msg::kCannotPerform));
      return false;
    }
  }
  for (const auto& g : borders) {
    Contour b;
    reader.RunInitialize(*g, b, 0, 0);
    services_->ReadBorderContour(*this, *g, part.Cont[0], b);
    lists.BorderContours.AddContour(b);
  }
  const auto& bc = lists.BorderContours;
  if (bc.NumCont == 0 || (bc.NumCont == 1 && bc.Cont[0].NumSegm > 0 &&
                          Agree(bc.Cont[0].Segm[0].xyBeg[0], bc.Cont[0].Segm[0].xyBeg[1],
                                bc.Cont[0].Segm[bc.Cont[0].NumSegm - 1].xyEnd[0],
                                bc.Cont[0].Segm[bc.Cont[0].NumSegm - 1].xyEnd[1]))) {
    work.MachiningKind = "Boss";
    return true;
  }
  work.MachiningKind = "Side";
  SplitCircleIntoHalves(part.Cont[0]);
  for (int32_t i = 0; i < lists.BorderContours.NumCont; ++i) {
    Contour& b = lists.BorderContours.Cont[i];
    if (b.NumSegm < 1) return false;
    if (curve) {
      SnapBorderEnd(part.Cont[0], b, true);
      SnapBorderEnd(part.Cont[0], b, false);
    }
    if (!BorderTouches(part.Cont[0], b)) return false;
  }
  return services_->BuildSideBorders(*this);
}

}  // namespace sidemill
