// The work area: the piece of the stock that the work contour cuts off, the side of the
// work, the tool's orientation, and the offsets that the passes follow.
#include <cmath>

#include "CAMContours.h"
#include "ContourGeometry.h"
#include "ContourRoles.h"
#include "ContourSplit.h"
#include "CreateOffset.h"
#include "DefineIntersections.h"
#include "InitializeContour.h"
#include "PointIntoContour.h"
#include "Turning.h"
#include "WorkSide.h"

using geometry::ContourRole;
using geometry::RoleText;

namespace turning {

using geometry::Contour;
using geometry::IntersTwoCont;
using geometry::Segment;

namespace {

constexpr double kEq = 1e-6;
constexpr double kOverhang = 100 * 1e-6;

bool Eq(double x1, double y1, double x2, double y2, double tol = kEq) {
  return std::fabs(x1 - x2) < tol && std::fabs(y1 - y2) < tol;
}

int32_t Crossings(const Contour& a, const Contour& b, IntersTwoCont* out = nullptr) {
  IntersTwoCont inter;
  if (!geometry::DefineIntersections().RunIntersect(a, b, inter)) inter.NumInt = 0;
  if (out) *out = inter;
  return inter.NumInt;
}

const Segment& First(const Contour& c) {
  return c.Segm[0];
}
const Segment& Last(const Contour& c) {
  return c.Segm[c.NumSegm - 1];
}

// Cuts the work contour back to the stretch between its first and last crossing with the
// blank, both ends 0.0001 past the blank.
void ClipWorkContourToBlank(Contour& work, const Contour& blank) {
  IntersTwoCont inter;
  Crossings(work, blank, &inter);
  if (inter.NumInt < 1) return;
  Contour c = work;
  for (int32_t k = 0; k < inter.NumInt; ++k)
    geometry::SplitContourAtPoint(c, inter.xInt[k], inter.yInt[k]);
  const int32_t last = inter.NumInt - 1;
  auto firstStart = [&](double x, double y, int32_t dflt) {
    for (int32_t i = 0; i < c.NumSegm; ++i)
      if (Eq(c.Segm[i].xyBeg[0], c.Segm[i].xyBeg[1], x, y)) return i;
    return dflt;
  };
  auto firstEnd = [&](double x, double y, int32_t dflt) {
    for (int32_t i = 0; i < c.NumSegm; ++i)
      if (Eq(c.Segm[i].xyEnd[0], c.Segm[i].xyEnd[1], x, y)) return i;
    return dflt;
  };
  int32_t s = firstStart(inter.xInt[0], inter.yInt[0], 0);
  int32_t e = firstEnd(inter.xInt[last], inter.yInt[last], c.NumSegm - 1);
  if (e < s) {
    s = firstStart(inter.xInt[last], inter.yInt[last], s);
    e = firstEnd(inter.xInt[0], inter.yInt[0], e);
  }
  Contour out;
  for (int32_t i = s; i <= e && i < c.NumSegm; ++i) out.AddSegment(c.Segm[i]);
  if (out.NumSegm == 0) return;
  auto extend = [](Segment& g, bool atStart) {
    auto& p = atStart ? g.xyBeg : g.xyEnd;
    const double a = atStart ? g.Alp[0] + geometry::kPi : (g.IsLine() ? g.Alp[0] : g.Alp[1]);
    const double x = p[0] + kOverhang * std::cos(a), y = p[1] + kOverhang * std::sin(a);
    if (g.IsLine()) {
      p[0] = x;
      p[1] = y;
      g.L += kOverhang;
      return;
    }
    const double d = std::hypot(x - g.xyCent[0], y - g.xyCent[1]);
    p[0] = g.xyCent[0] + (x - g.xyCent[0]) * g.R / d;
    p[1] = g.xyCent[1] + (y - g.xyCent[1]) * g.R / d;
    geometry::ArcEndTangents(g.xyBeg[0], g.xyBeg[1], g.xyEnd[0], g.xyEnd[1], g.xyCent[0],
                             g.xyCent[1], g.R, g.Rot < 0 ? -1 : 1, g.Alp[0], g.Alp[1]);
  };
  extend(out.Segm[0], true);
  extend(out.Segm[out.NumSegm - 1], false);
  work = out;
}

// The first contour of an offset, or nothing.
bool Offset(const Contour& from, double value, Contour& out) {
  Contour first;
  if (!geometry::FirstOffsetContour(from, RoleText(ContourRole::Internal), value, 0, first) ||
      first.NumSegm < 1)
    return false;
  out = std::move(first);
  return true;
}

}  // namespace

int32_t Turning::DefineWorkArea(jobstore::CAMBlockSet& bs, host::GraphicSet& contours) {
  // 1. The stock.
  if (std::string cause; !lathekit::ReadOperationBlank(bs, BlankContour, &cause)) {
    if (!cause.empty()) SetLastFailure(lathekit::BlankFailure(cause, text::kNoBlank, kProgId));
    return text::kNoBlank;
  }
  {
    const Segment& f = First(BlankContour);
    const Segment& l = Last(BlankContour);
    if (!(std::fabs(f.xyBeg[0] - l.xyEnd[0]) <= 15e-6 &&
          std::fabs(f.xyBeg[1] - l.xyEnd[1]) <= 15e-6))
      return text::kBlankOpen;
  }
  if (lathekit::FindSelfIntersections(BlankContour)) return text::kBlankSelfCrossing;
  // 2. The work contour, read afresh for this operation.
  host::GraphicPtr workGraphic;
  // A contour joined from other graphics is brought up to date with them before it is
  // read; graphics after the work contour are left alone.
  geometry::CAMContours joined;
  for (int32_t i = 0; i < contours.Count() && !workGraphic; ++i) {
    auto g = contours.Item(i);
    if (!g) continue;
    // A graphic that is no joined contour, or whose sources cannot be joined, is read as
    // it stands below, and refused there when it cannot be read.
    joined.UpdateJoinContour(g);
    if (g->Name() == "WorkContour") workGraphic = g;
  }
  if (!workGraphic) return text::kNoWorkContour;
  // A work contour that cannot be read fails the work area with the reader's cause.
  geometry::InitializeContour().RunInitialize(*workGraphic, WorkContour, 0, 0);
  if (WorkContour.NumSegm < 1) return text::kNoWorkContour;
  for (int32_t i = 0; i < WorkContour.NumSegm; ++i)
    if (!WorkContour.Segm[i].IsLine() && !WorkContour.Segm[i].IsArc()) return text::kNoWorkContour;
  if (Eq(First(WorkContour).xyBeg[0], First(WorkContour).xyBeg[1], Last(WorkContour).xyEnd[0],
         Last(WorkContour).xyEnd[1]))
    return text::kWorkClosed;
  if (lathekit::FindSelfIntersections(WorkContour)) return text::kWorkSelfCrossing;
  lathekit::FitWorkContourToBlank(WorkContour, BlankContour);
  const int32_t n = Crossings(BlankContour, WorkContour);
  if (n < 2) return text::kNoCrossing;
  if (n > 2) return text::kManyCrossings;
  ClipWorkContourToBlank(WorkContour, BlankContour);
  WorkContourOrig = WorkContour;
  nCutSide = 1;
  const double probeOffset = (Text("CAM_TurningDirection") == "External" ? 100 : -100) * 1e-6;
  // 3 and 4. Split the stock and take the piece on the work side.
  if (!lathekit::TrimWorkContourToBlank(WorkContour, BlankContour, split)) return text::kNoCrossing;
  bool pieceA = true;
  if (!lathekit::PickBlankSide(WorkContour, BlankContour, split, probeOffset, pieceA))
    return text::kWorkArea;
  const Contour& chosen = pieceA ? split.pieceAOrig : split.pieceBOrig;
  WorkArea = pieceA ? split.pieceA : split.pieceB;
  // 5. The side of the work from the runs of the stock's outline.
  const auto [xNeg, xPos, yPos, yNeg] = lathekit::StretchExtents(chosen);
  const bool turn = Text("CAM_TurningTrajectoryType") == "Turn";
  if (turn) {
    if (xNeg < 1e-6 && xPos < 1e-6) return text::kWorkArea;
    nCutSide = xPos - 1e-6 >= xNeg ? -1 : 1;
  } else {
    if (xNeg < 1e-6) return text::kWorkArea;
    nCutSide = yNeg - 1e-6 >= yPos ? -1 : 1;
  }
  WorkContour = WorkContourOrig;
  // 6. The tool's orientation, decided now and recorded with the run's other results.
  const auto orientation = lathekit::DecideCutOrientation(
      bs, turn, nCutSide, true, messages, {text::kToolUsedFor, text::kToolCantBeUsedFor, text::kToolOperation});
  if (!orientation) return -1;
  orientationToWrite = *orientation;
  // 7. The insert's edges kept out of undercuts.
  if (turn || Text("CAM_TurningTrajectoryType") == "Face") {
    const bool backFace = !turn && nCutSide == -1;
    if (!AdaptWorkContour(backFace)) return text::kWorkArea;
  }
  // 8. The final pick, with the work contour cut at the stock.
  WorkContourOrig = WorkContour;
  lathekit::BlankSplit finalSplit;
  if (lathekit::TrimWorkContourToBlank(WorkContourOrig, BlankContour, finalSplit))
    split = finalSplit;
  WorkContour = split.work;
  if (!lathekit::PickBlankSide(WorkContourOrig, BlankContour, split, probeOffset, pieceA))
    return text::kWorkArea;
  WorkArea = pieceA ? split.pieceA : split.pieceB;
  NewBlankContour = pieceA ? split.pieceB : split.pieceA;
  if (WorkArea.NumSegm == 0) return text::kWorkArea;
  return BuildOffsetContours() ? 0 : text::kWorkArea;
}

bool Turning::BuildOffsetContours() {
  // 1. The work contour runs as its copy in the work area does.
  {
    const Segment& f = First(WorkContour);
    for (int32_t i = 0; i < WorkArea.NumSegm; ++i) {
      const Segment& s = WorkArea.Segm[i];
      if (!Eq(s.xyBeg[0], s.xyBeg[1], f.xyBeg[0], f.xyBeg[1])) continue;
      if (!Eq(s.xyEnd[0], s.xyEnd[1], f.xyEnd[0], f.xyEnd[1], kEq + 1e-12))
        geometry::ReverseContour(WorkContour);
      break;
    }
  }
  // 2. The first side to try.
  WorkContour.ClickDirection =
      First(WorkContour).xyBeg[0] < Last(WorkContour).xyEnd[0] ? int16_t{1} : int16_t{-1};
  auto otherSideAsked = [&](const Contour& o) {
    for (int32_t i = 0; i < o.NumSegm; ++i) {
      const Segment& s = o.Segm[i];
      const double x = s.IsLine() ? (s.xyBeg[0] + s.xyEnd[0]) / 2 : s.xyMid[0];
      const double y = s.IsLine() ? (s.xyBeg[1] + s.xyEnd[1]) / 2 : s.xyMid[1];
      if (geometry::PointInside(BlankContour, x, y) != 1) continue;
      return geometry::PointInside(WorkArea, x, y) == -1;
    }
    return false;
  };
  // An offset on the work side; a repeated offset that fails counts as none made.
  auto sided = [&](double value, Contour& out) {
    out = Contour{};
    if (!Offset(WorkContour, value, out)) return false;
    if (!otherSideAsked(out)) return true;
    WorkContour.ClickDirection = static_cast<int16_t>(-WorkContour.ClickDirection);
    if (Offset(WorkContour, value, out)) return true;
    out = Contour{};
    return false;
  };
  Contour inner;
  // 3. The path of the nose centre: without it the passes would run the nose along the
  // profile and cut below it.
  const double r = tool.dblCornerRadius;
  if (r > 1e-6) {
    Contour c;
    if (!sided(std::fabs(r), c)) return false;
    const int16_t click = WorkContour.ClickDirection;
    WorkContour = c;
    WorkContour.ClickDirection = click;
    inner = c;
  }
  const double minimum = 100 * 1e-6;
  const double finish = Num("CAM_TurningFinishThickness");
  const double semi = Num("CAM_TurningSemiFinishThickness");
  if (finish > minimum && sided(finish, FinishOffsetContour)) inner = FinishOffsetContour;
  if (!(finish > minimum)) FinishOffsetContour = Contour{};
  if (semi > finish + minimum && sided(semi, SemiFinishOffsetContour))
    inner = SemiFinishOffsetContour;
  if (!(semi > finish + minimum)) SemiFinishOffsetContour = Contour{};
  // 6. Trivial regions.
  if (inner.NumSegm == 0) {
    RoughRegion = WorkArea;
    return true;
  }
  if (Crossings(BlankContour, inner) == 0 &&
      geometry::PointInside(BlankContour, First(inner).xyBeg[0], First(inner).xyBeg[1]) == -1) {
    RoughRegion = Contour{};  // a light cut: the finishing passes make it all
    return true;
  }
  // 7. The inner contour pushed out of the work area at both ends.
  Contour cut = inner;
  geometry::ContainmentIndex area(WorkArea);
  auto walk = [&](double x0, double y0, double a, double& xe, double& ye) {
    xe = x0;
    ye = y0;
    if (area.PointInside(x0, y0) == -1) return;
    for (double d = minimum; d <= 100; d += minimum) {
      const double x = x0 + d * std::cos(a), y = y0 + d * std::sin(a);
      if (area.PointInside(x, y) == -1) {
        xe = x;
        ye = y;
        return;
      }
    }
  };
  {
    Segment& f = cut.Segm[0];
    double xs, ys;
    walk(f.xyBeg[0], f.xyBeg[1], f.Alp[0] + geometry::kPi, xs, ys);
    if (f.IsLine()) {
      f.xyBeg[0] = xs;
      f.xyBeg[1] = ys;
      f.L = std::hypot(f.xyEnd[0] - xs, f.xyEnd[1] - ys);
    } else {
      Segment l = geometry::lathe::LineMove(xs, ys, f.xyBeg[0], f.xyBeg[1], 0);
      cut.Segm.insert(cut.Segm.begin(), l);
      ++cut.NumSegm;
    }
  }
  {
    Segment& l = cut.Segm[cut.NumSegm - 1];
    const double a = l.IsLine() ? l.Alp[0] : l.Alp[1];
    double xe, ye;
    walk(l.xyEnd[0], l.xyEnd[1], a, xe, ye);
    if (l.IsLine()) {
      l.xyEnd[0] = xe;
      l.xyEnd[1] = ye;
      l.L = std::hypot(xe - l.xyBeg[0], ye - l.xyBeg[1]);
    } else {
      cut.AddSegment(geometry::lathe::LineMove(l.xyEnd[0], l.xyEnd[1], xe, ye, 0));
    }
  }
  // 8. Its crossings with the work area.
  IntersTwoCont inter;
  if (Crossings(cut, WorkArea, &inter) < 2) return false;
  const int32_t last = inter.NumInt - 1;
  double ax = inter.xInt[0], ay = inter.yInt[0], bx = inter.xInt[last], by = inter.yInt[last];
  if (inter.IndInt1[0] == inter.IndInt1[last]) {
    const Segment& s = cut.Segm[inter.IndInt1[0]];
    auto along = [&](double x, double y) {
      if (s.IsLine())
        return (x - s.xyBeg[0]) * std::cos(s.Alp[0]) + (y - s.xyBeg[1]) * std::sin(s.Alp[0]);
      const double c = (s.xyBeg[0] - s.xyCent[0]) / s.R, sn = (s.xyBeg[1] - s.xyCent[1]) / s.R;
      return geometry::AngleFromSinCos(((y - s.xyCent[1]) * c - (x - s.xyCent[0]) * sn) / s.R,
                                       ((y - s.xyCent[1]) * sn + (x - s.xyCent[0]) * c) / s.R);
    };
    if (along(ax, ay) > along(bx, by)) {
      std::swap(ax, bx);
      std::swap(ay, by);
    }
  }
  geometry::SplitContourAtPoint(cut, ax, ay);
  geometry::SplitContourAtPoint(WorkArea, ax, ay);
  geometry::SplitContourAtPoint(cut, bx, by);
  geometry::SplitContourAtPoint(WorkArea, bx, by);
  geometry::RotateContourToNearestVertex(WorkArea, bx, by);
  // 9. The loop A → inner contour → B → work area → A.
  Contour region;
  auto append = [&](const Contour& from, double sx, double sy, double ex, double ey) {
    int32_t i = 0;
    while (i < from.NumSegm && !Eq(from.Segm[i].xyBeg[0], from.Segm[i].xyBeg[1], sx, sy)) ++i;
    for (; i < from.NumSegm; ++i) {
      region.AddSegment(from.Segm[i]);
      if (Eq(from.Segm[i].xyEnd[0], from.Segm[i].xyEnd[1], ex, ey)) break;
    }
  };
  append(cut, ax, ay, bx, by);
  append(WorkArea, bx, by, ax, ay);
  RoughRegion = region;
  return region.NumSegm > 0;
}

}  // namespace turning
