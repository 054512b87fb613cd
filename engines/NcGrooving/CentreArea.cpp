// The area the blade's corner centre may sweep: the work contour offset by the corner
// radius (and the finish allowance), closed with the work area.
#include <algorithm>
#include <array>
#include <cmath>

#include "ContourGeometry.h"
#include "ContourRoles.h"
#include "ContourSplit.h"
#include "CreateOffset.h"
#include "DefineIntersections.h"
#include "Groove.h"
#include "LatheContours.h"
#include "PointIntoContour.h"

using geometry::ContourRole;
using geometry::RoleText;

namespace grooving {

using geometry::Contour;
using geometry::Segment;

namespace {

constexpr double kEps = 1e-6;
const double kLimit = 100 * kEps;  // just below 1e-4, as the walks compare it

// The first contour of an offset, or false.
bool OffsetOf(const Contour& from, double value, Contour& out) {
  return geometry::FirstOffsetContour(from, RoleText(ContourRole::Internal), value, 1, out);
}

// Where a contour that runs along the outline of `area` meets the rest of that outline:
// the outline's vertices nearest the contour's two ends. The ends were pushed 1e-4 past
// the stock, so each lies that far outside; false unless both have a vertex that close and
// the two vertices differ.
bool EndsOnOutline(const Contour& c, const Contour& area, double& c0x, double& c0y, double& c1x,
                   double& c1y) {
  const double reach = 2 * kLimit;
  auto nearest = [&](const std::array<double, 3>& p, double& vx, double& vy) {
    double best = reach;
    bool found = false;
    for (int32_t i = 0; i < area.NumSegm; ++i) {
      const auto& v = area.Segm[i].xyBeg;
      const double d = std::hypot(v[0] - p[0], v[1] - p[1]);
      if (d <= best) {
        best = d;
        vx = v[0];
        vy = v[1];
        found = true;
      }
    }
    return found;
  };
  return nearest(c.Segm.front().xyBeg, c0x, c0y) &&
         nearest(c.Segm[c.NumSegm - 1].xyEnd, c1x, c1y) && std::hypot(c1x - c0x, c1y - c0y) > kEps;
}

}  // namespace

void CleanContourSegments(Contour& cont) {
  // Elements past the count are spare room, not segments.
  cont.Segm.resize(static_cast<size_t>(std::max(cont.NumSegm, 0)));
  for (auto& s : cont.Segm) s.Deleted = false;
  for (auto& s : cont.Segm) {
    double c = 0, a = 0;
    geometry::LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], c, a);
    if (s.IsArc()) {
      if (c <= 10 * kEps) {
        if (c < kEps) {
          s.Deleted = true;
          continue;
        }
        s.SegType = geometry::segtype::kLine;
        s.L = c;
        s.Alp[0] = a;
        continue;
      }
      const double h = (s.xyMid[1] - s.xyBeg[1]) * (s.xyEnd[0] - s.xyBeg[0]) / c -
                       (s.xyMid[0] - s.xyBeg[0]) * (s.xyEnd[1] - s.xyBeg[1]) / c;
      if (std::fabs(h) < 0.001) {
        s.SegType = geometry::segtype::kLine;
        s.L = c;
        s.Alp[0] = s.Alp[1] = a;
      }
    } else if (s.IsLine() && c < kEps) {
      s.Deleted = true;
    }
  }
  Contour out = cont;
  out.Segm.clear();
  out.NumSegm = 0;
  for (const auto& s : cont.Segm)
    if (!s.Deleted) out.AddSegment(s);
  cont = out;
}

void DropShortLines(Contour& cont) {
  cont.Segm.resize(static_cast<size_t>(std::max(cont.NumSegm, 0)));
  Contour out = cont;
  out.Segm.clear();
  out.NumSegm = 0;
  for (const auto& s : cont.Segm)
    if (!s.IsLine() || std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]) >= 10 * kEps)
      out.AddSegment(s);
  cont = out;
}

bool Groove::BuildCentreArea() {
  if (ContWork.NumSegm == 0 || ContWorkArea.NumSegm == 0) return false;
  // 1. The work contour runs as its copy in the work area does.
  {
    const Segment& f = ContWork.Segm.front();
    for (const auto& s : ContWorkArea.Segm) {
      if (!(std::fabs(s.xyBeg[0] - f.xyBeg[0]) < kEps && std::fabs(s.xyBeg[1] - f.xyBeg[1]) < kEps))
        continue;
      if (!(std::fabs(s.xyEnd[0] - f.xyEnd[0]) <= kEps &&
            std::fabs(s.xyEnd[1] - f.xyEnd[1]) <= kEps))
        geometry::ReverseContour(ContWork);
      break;
    }
  }
  // 2. The side to offset to first.
  ContWork.ClickDirection =
      ContWork.Segm.front().xyBeg[0] >= ContWork.Segm[ContWork.NumSegm - 1].xyEnd[0] ? -1 : 1;
  CleanContourSegments(ContWork);
  // An offset on the work-area side: when its first point inside the blank lies outside
  // the work area, the side is flipped and the offset made again.
  enum class Offset { None, Made, RepeatFailed };
  auto sided = [&](double value, Contour& out) {
    if (!OffsetOf(ContWork, value, out)) return Offset::None;
    for (const auto& s : out.Segm) {
      const double x = s.IsLine() ? (s.xyBeg[0] + s.xyEnd[0]) / 2 : s.xyMid[0];
      const double y = s.IsLine() ? (s.xyBeg[1] + s.xyEnd[1]) / 2 : s.xyMid[1];
      if (geometry::PointInside(ContBlank, x, y) != 1) continue;
      if (geometry::PointInside(ContWorkArea, x, y) == -1) {
        ContWork.ClickDirection = static_cast<int16_t>(-ContWork.ClickDirection);
        if (failRepeatedOffset || !OffsetOf(ContWork, value, out)) return Offset::RepeatFailed;
      }
      break;
    }
    CleanContourSegments(out);
    return Offset::Made;
  };
  Contour final = ContWork;
  bool offsetMade = false;
  // 4 and 5. The path of the corner centre. A repeated offset that fails leaves no usable
  // corner path at all.
  const double r = tool.dblCornerRadiusEff;
  if (r > kEps) {
    Contour offset;
    switch (sided(std::fabs(r), offset)) {
      case Offset::RepeatFailed:
        return false;
      case Offset::Made:
        final = offset;
        offsetMade = true;
        break;
      case Offset::None:
        break;
    }
  }
  const int16_t click = ContWork.ClickDirection;
  ContWork = final;
  ContWork.ClickDirection = click;
  // 6. The finish allowance beyond it. A groove as wide as the blade leaves its walls to
  // the blade's own width: no allowance fits on them, so the area is the corner path's and
  // the allowance stays on the floor alone, for a finish plunge.
  const double f = Num("CAM_TurningFinishThickness");
  ContFinishOffset = Contour{};
  floorAllowance = 0;
  acrossWithoutFinish = -1;
  if (f > kLimit && final.NumSegm > 0) {
    Contour area, centre;
    const bool turn = Text("CAM_TurningTrajectoryType") == "Turn";
    if (CloseCentreArea(final, offsetMade, area, centre)) {
      acrossWithoutFinish = AcrossExtent(centre, turn);
      if (BladeWidePosition(centre, turn, tool.dblToolWidth - 2 * r)) {
        floorAllowance = f;
        ContWorkArea = area;
        ContCentreArea = centre;
        return true;
      }
    }
    Contour fin;
    if (sided(f, fin) == Offset::Made) {
      ContFinishOffset = fin;
      final = fin;
      offsetMade = true;
    }
  }
  // 7.
  if (final.NumSegm == 0) {
    ContCentreArea = ContWorkArea;
    return false;
  }
  Contour area, centre;
  if (!CloseCentreArea(final, offsetMade, area, centre)) return false;
  ContWorkArea = area;
  ContCentreArea = centre;
  return true;
}

bool Groove::CloseCentreArea(const Contour& final, bool offsetMade, Contour& area,
                             Contour& centre) const {
  // 8. Both ends pushed out of the work area.
  Contour x = final;
  auto walk = [&](double x0, double y0, double a, double& xe, double& ye) {
    xe = x0;
    ye = y0;
    if (geometry::PointInside(ContWorkArea, x0, y0) == -1) return false;
    for (double d = kLimit; d <= 100; d += kLimit) {
      const double px = x0 + d * std::cos(a), py = y0 + d * std::sin(a);
      if (geometry::PointInside(ContWorkArea, px, py) == -1) {
        xe = px;
        ye = py;
        return true;
      }
    }
    return true;
  };
  {
    Segment& s = x.Segm.front();
    const double a = s.Alp[0];
    double ax, ay;
    if (walk(s.xyBeg[0], s.xyBeg[1], a + kcam::kPi, ax, ay)) {
      if (s.IsLine()) {
        s.xyBeg[0] = ax;
        s.xyBeg[1] = ay;
        s.L = std::hypot(s.xyEnd[0] - ax, s.xyEnd[1] - ay);
      } else {
        Segment l = geometry::lathe::LineMove(ax, ay, s.xyBeg[0], s.xyBeg[1], 0);
        l.Alp[0] = a;
        x.Segm.insert(x.Segm.begin(), l);
        ++x.NumSegm;
      }
    }
  }
  {
    Segment& s = x.Segm[x.NumSegm - 1];
    const double b = s.IsLine() ? s.Alp[0] : s.Alp[1];
    double bx, by;
    if (walk(s.xyEnd[0], s.xyEnd[1], b, bx, by)) {
      if (s.IsLine()) {
        s.xyEnd[0] = bx;
        s.xyEnd[1] = by;
        s.L = std::hypot(bx - s.xyBeg[0], by - s.xyBeg[1]);
      } else {
        Segment l = geometry::lathe::LineMove(s.xyEnd[0], s.xyEnd[1], bx, by, 0);
        l.Alp[0] = b;
        x.AddSegment(l);
      }
    }
  }
  // 9 and 10. Its two crossings with the work area, in the order of travel. Without an
  // offset the contour is a stretch of the work area's own outline: it runs along the
  // outline rather than across it, and meets the rest of it where its ends come in from
  // past the stock.
  double c0x = 0, c0y = 0, c1x = 0, c1y = 0;
  geometry::IntersTwoCont inter;
  const bool alongOutline = !offsetMade && EndsOnOutline(x, ContWorkArea, c0x, c0y, c1x, c1y);
  if (!alongOutline) {
    if (!geometry::DefineIntersections().RunIntersect(x, ContWorkArea, inter)) inter.NumInt = 0;
    if (inter.NumInt != 2) return false;
    c0x = inter.xInt[0], c0y = inter.yInt[0], c1x = inter.xInt[1], c1y = inter.yInt[1];
  }
  if (!alongOutline && inter.IndInt1[0] == inter.IndInt1[1]) {
    const Segment& s = x.Segm[inter.IndInt1[0]];
    auto along = [&](double px, double py) {
      if (s.IsLine())
        return (px - s.xyBeg[0]) * std::cos(s.Alp[0]) + (py - s.xyBeg[1]) * std::sin(s.Alp[0]);
      const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
      const double ap = std::atan2(py - s.xyCent[1], px - s.xyCent[0]);
      const double d = s.Rot == 1 ? ap - a0 : a0 - ap;
      return geometry::AngleFromSinCos(std::sin(d), std::cos(d));
    };
    if (along(c1x, c1y) < along(c0x, c0y)) {
      std::swap(c0x, c1x);
      std::swap(c0y, c1y);
    }
  }
  // 11 and 12. The offset from C0 to C1, then the work area from C1 back to C0.
  area = ContWorkArea;
  geometry::SplitContourAtPoint(x, c0x, c0y);
  geometry::SplitContourAtPoint(area, c0x, c0y);
  geometry::SplitContourAtPoint(x, c1x, c1y);
  geometry::SplitContourAtPoint(area, c1x, c1y);
  geometry::RotateContourToNearestVertex(area, c1x, c1y);
  centre = Contour{};
  auto part = [&](const Contour& from, double sx, double sy, double ex, double ey) {
    int32_t i = 0;
    while (i < from.NumSegm && !(std::fabs(from.Segm[i].xyBeg[0] - sx) < kEps &&
                                 std::fabs(from.Segm[i].xyBeg[1] - sy) < kEps))
      ++i;
    for (; i < from.NumSegm; ++i) {
      centre.AddSegment(from.Segm[i]);
      if (std::fabs(from.Segm[i].xyEnd[0] - ex) < kEps &&
          std::fabs(from.Segm[i].xyEnd[1] - ey) < kEps)
        break;
    }
  };
  part(x, c0x, c0y, c1x, c1y);
  part(area, c1x, c1y, c0x, c0y);
  return true;
}

}  // namespace grooving
