// Contour intake: the contour graphics of a block set become the engine's base contours,
// checked for self-crossings, open ends and contacts between each other, and sorted into
// the outer contour, the islands, the letter holes and the side borders.
#include <algorithm>
#include <cmath>

#include "ContourGeometry.h"
#include "ContourRoles.h"
#include "Curves.h"
#include "DefineIntersections.h"
#include "MillSide.h"
#include "PointIntoContour.h"
#include "SelfIntersections.h"

namespace sidemill {

using geometry::Contour;
using geometry::Contours;
using geometry::Point;
using geometry::Segment;

namespace {

using geometry::tol::kPoint;
// A first contour wider than this many stepovers is work without a sensible end.
constexpr double kMaxStepoversAcross = 100000;

bool Agree(double x1, double y1, double x2, double y2, double tol = kPoint) {
  return std::fabs(x1 - x2) < tol && std::fabs(y1 - y2) < tol;
}

}  // namespace

namespace {

bool IsClosed(const Contour& c) {
  if (c.NumSegm < 1) return false;
  const Segment& first = c.Segm[0];
  const Segment& last = c.Segm[c.NumSegm - 1];
  return std::fabs(first.xyBeg[0] - last.xyEnd[0]) <= kPoint &&
         std::fabs(first.xyBeg[1] - last.xyEnd[1]) <= kPoint;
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

// Takes the letters of a "TEXT" graphic: outlines become islands, holes letter areas.
void ReadTextLetters(const PickedShape& text, ContourLists& lists) {
  if (text.letterCount < 1) return;
  lists.LetterCount = text.letterCount;
  lists.LetterContours = text.letters;
  for (const auto& letter : text.letters)
    for (int32_t i = 0; i < letter.NumCont; ++i) {
      if (letter.Cont[i].ConType == geometry::RoleText(ContourRole::External))
        AppendBase(lists.PartContours, letter.Cont[i], RoleText(ContourRole::InternalBase));
      else
        AppendBase(lists.BossContours, letter.Cont[i], RoleText(ContourRole::ExternalBase));
    }
}

}  // namespace

com::Expected<SideWork> ReadBases(const AreaParams& area, const SideContours& contours) {
  auto fail = [](int32_t id) { return Shown(id); };
  // A graphic that could not be read ends the intake where it is met: the message says
  // the function failed, its cause why.
  auto unreadable = [](const com::Failure& cause) { return Shown(cause, msg::kFunctionFailed); };
  const auto& shapes = contours.shapes;
  const int32_t count = static_cast<int32_t>(shapes.size());
  SideWork work;
  ContourLists& lists = work.lists;
  if (count < 1) return Shown(0);
  // A circle whose parameters cannot be read fails: taken as round, an elliptic one would
  // be milled as the wrong shape.
  if (contours.curveUnreadable) return unreadable(*contours.curveUnreadable);
  for (int32_t i = 0; i < count; ++i) {
    const PickedShape& shape = shapes[i];
    if (shape.kind == PickedShape::Kind::Border) continue;
    if (shape.unreadable) return unreadable(*shape.unreadable);
    if (shape.kind == PickedShape::Kind::Letters) {
      ReadTextLetters(shape, lists);
      continue;
    }
    Contour c = shape.contour;
    if (FindSelfIntersections(c)) return fail(msg::kSelfIntersections);
    if (!IsClosed(c)) return fail(msg::kUnclosed);
    AppendBase(lists.PartContours, c,
               i == 0 ? RoleText(ContourRole::ExternalBase) : RoleText(ContourRole::InternalBase));
  }
  // A set without a base contour has nothing to mill.
  if (lists.PartContours.NumCont < 1) return Shown(msg::kFunctionFailed);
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
  // Contours outside the first one are dropped, unless the first is a letter of a text
  // picked first: letters have no outer contour, and each stands on its own.
  const bool lettersFirst = [&] {
    for (const PickedShape& shape : shapes)
      if (shape.kind != PickedShape::Kind::Border) return shape.kind == PickedShape::Kind::Letters;
    return false;
  }();
  if (!lettersFirst) {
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
    if (!std::isfinite(extent) || !(extent / area.stepover <= kMaxStepoversAcross))
      return com::Failure{
          com::E_INVALIDARG, msg::kCheckParameters,
          enginekit::ValueRefusedText(kOperationType, "CAM_MillOffsetAmount", area.stepover),
          kProgId};
  }
  return work;
}

com::Expected<SideWork> ReadContours(const AreaParams& area, const SideContours& contours,
                                     SideServices& services) {
  auto bases = ReadBases(area, contours);
  if (!bases) return bases;
  SideWork work = std::move(bases).Value();
  ContourLists& lists = work.lists;
  auto& part = lists.PartContours;
  for (const PickedShape& shape : contours.shapes) {
    if (shape.kind != PickedShape::Kind::Border) continue;
    if (shape.unreadable) return Shown(*shape.unreadable, msg::kFunctionFailed);
    lists.BorderContours.AddContour(shape.contour);
  }
  const auto& bc = lists.BorderContours;
  if (bc.NumCont == 0 || (bc.NumCont == 1 && bc.Cont[0].NumSegm > 0 &&
                          Agree(bc.Cont[0].Segm[0].xyBeg[0], bc.Cont[0].Segm[0].xyBeg[1],
                                bc.Cont[0].Segm[bc.Cont[0].NumSegm - 1].xyEnd[0],
                                bc.Cont[0].Segm[bc.Cont[0].NumSegm - 1].xyEnd[1]))) {
    work.machiningKind = "Boss";
    return work;
  }
  work.machiningKind = "Side";
  SplitCircleIntoHalves(part.Cont[0]);
  for (int32_t i = 0; i < lists.BorderContours.NumCont; ++i) {
    Contour& b = lists.BorderContours.Cont[i];
    if (b.NumSegm < 1) return Shown(0);
    if (contours.curve) {
      SnapBorderEnd(part.Cont[0], b, true);
      SnapBorderEnd(part.Cont[0], b, false);
    }
    if (!BorderTouches(part.Cont[0], b)) return Shown(0);
  }
  auto borders = services.BuildSideBorders(area, lists);
  if (!borders) return borders.Error();
  lists.SideContours = std::move(borders->sideContours);
  lists.BossOutline = std::move(borders->bossOutline);
  return work;
}

}  // namespace sidemill
