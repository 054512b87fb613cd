// The rough layers, the finishing passes and the moves from and back to the start point.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "ContourGeometry.h"
#include "DefineIntersections.h"
#include "PointIntoContour.h"
#include "Turning.h"

namespace turning {

using geometry::Contour;
using geometry::IntersTwoCont;
using geometry::Segment;
using geometry::lathe::LineMove;

namespace {

using geometry::kPi;

bool Crosses(const Contour& c, const Segment& move) {
  if (c.NumSegm == 0) return false;
  Contour m;
  m.AddSegment(move);
  IntersTwoCont inter;
  return geometry::DefineIntersections().RunIntersect(m, c, inter) && inter.NumInt > 0;
}

// Where a straight pass meets the region, in `inter`; false unless it meets it twice or more.
bool CrossesTwice(const Contour& region, const Segment& pass, IntersTwoCont& inter) {
  Contour line;
  line.AddSegment(pass);
  return geometry::DefineIntersections().RunIntersect(line, region, inter) && inter.NumInt >= 2;
}

// Of the first `count` crossing coordinates, the nearest one below `from` by more than 1e-6
// and by less than `limit`; none when there is none.
std::optional<double> NextBelow(const std::vector<double>& coords, int32_t count, double from, double limit) {
  double best = limit, next = 0;
  bool found = false;
  for (int32_t k = 0; k < count; ++k) {
    const double d = from - coords[k];
    if (d > 1e-6 && d < best) {
      best = d;
      next = coords[k];
      found = true;
    }
  }
  return found ? std::optional<double>(next) : std::nullopt;
}

double PointToLine(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double l2 = dx * dx + dy * dy;
  const double t = l2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / l2, 0.0, 1.0) : 0;
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// Whether a nose of radius r moved along the line stays clear of the contour. The move
// crosses no segment, so its distance to a straight one is the least of the four
// end-to-segment distances; near an arc the move is sampled every 0.05. Segments whose
// box lies farther than r from the move's box are passed over, so a long move past a long
// profile costs one look at each segment.
bool NoseClear(const Contour& c, double x0, double y0, double x1, double y1, double r) {
  if (Crosses(c, LineMove(x0, y0, x1, y1, 0))) return false;
  if (r <= 0 || c.NumSegm == 0) return true;
  const double need = r - 1e-9;
  const double lo[2] = {std::min(x0, x1) - r, std::min(y0, y1) - r};
  const double hi[2] = {std::max(x0, x1) + r, std::max(y0, y1) + r};
  const double len = std::hypot(x1 - x0, y1 - y0);
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const Segment& s = c.Segm[i];
    const bool round = s.IsArc() || s.IsCircle();
    double slo[2], shi[2];
    for (int a = 0; a < 2; ++a) {
      slo[a] = round ? s.xyCent[a] - s.R : std::min(s.xyBeg[a], s.xyEnd[a]);
      shi[a] = round ? s.xyCent[a] + s.R : std::max(s.xyBeg[a], s.xyEnd[a]);
    }
    if (!(slo[0] <= hi[0] && shi[0] >= lo[0] && slo[1] <= hi[1] && shi[1] >= lo[1])) continue;
    if (!round) {
      const double d =
          std::min({PointToLine(x0, y0, s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1]),
                    PointToLine(x1, y1, s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1]),
                    PointToLine(s.xyBeg[0], s.xyBeg[1], x0, y0, x1, y1),
                    PointToLine(s.xyEnd[0], s.xyEnd[1], x0, y0, x1, y1)});
      if (d < need) return false;
      continue;
    }
    // The stretch of the move within r of the arc's circle box, sampled.
    double t0 = 0, t1 = 1;
    const double from[2] = {x0, y0}, delta[2] = {x1 - x0, y1 - y0};
    for (int a = 0; a < 2; ++a) {
      if (std::fabs(delta[a]) < 1e-300) continue;
      double ta = (slo[a] - r - from[a]) / delta[a], tb = (shi[a] + r - from[a]) / delta[a];
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
    }
    if (t0 > t1) continue;
    Contour one;
    one.AddSegment(s);
    const int n = std::max(1, static_cast<int>(std::ceil((t1 - t0) * len / 0.05)));
    for (int k = 0; k <= n; ++k) {
      const double t = t0 + (t1 - t0) * k / n;
      if (geometry::lathe::DistanceToContour(one, x0 + t * delta[0], y0 + t * delta[1]) < need)
        return false;
    }
  }
  return true;
}

// Whether a rapid link of the nose centre keeps the nose off the material there: the
// finished stock, and the stock the finishing passes still to run will cut. That stock lies
// beyond the nose path of the next pass, so the link must not cross that path (its ends,
// which may lie on it, left out); and right after the roughing it also keeps the steps the
// rough layers leave between them, so the link must not cross the rough region either.
bool LinkClear(const Contour& finished, const Contour* nextPass, const Contour* rough, double x0,
               double y0, double x1, double y1, double r) {
  if (!NoseClear(finished, x0, y0, x1, y1, r)) return false;
  const double len = std::hypot(x1 - x0, y1 - y0);
  if (len <= 2e-5) return true;
  const double c = (x1 - x0) / len, sn = (y1 - y0) / len;
  const Segment probe =
      LineMove(x0 + 1e-5 * c, y0 + 1e-5 * sn, x1 - 1e-5 * c, y1 - 1e-5 * sn, 0);
  if (nextPass && Crosses(*nextPass, probe)) return false;
  return !rough || !Crosses(*rough, probe);
}

struct Span {
  double b, e, y;
  bool taken = false;
};

// The first finishing pass after pass k that runs, if any.
const Contour* NextPass(Contour* const (&passes)[3], int k) {
  for (int j = k + 1; j < 3; ++j)
    if (passes[j]->NumSegm > 0) return passes[j];
  return nullptr;
}

// The index of the first finishing pass that runs (3 when none does).
int FirstPass(Contour* const (&passes)[3]) {
  int k = 0;
  while (k < 3 && passes[k]->NumSegm <= 0) ++k;
  return k;
}

}  // namespace

double Turning::Clearance(double value) const {
  return std::max(value, tool.dblCornerRadius + 1e-4);
}

void Turning::AddSegment(const Segment& s, double feed) {
  // A move whose ends coincide gives the control an empty block: it is left out.
  if (s.IsLine() && std::fabs(s.xyBeg[0] - s.xyEnd[0]) < 1e-9 &&
      std::fabs(s.xyBeg[1] - s.xyEnd[1]) < 1e-9)
    return;
  ToolPath.AddSegment(s);
  Feeds.push_back(feed);
}

void Turning::AddMove(double x0, double y0, double x1, double y1, int16_t upDown, double feed) {
  AddSegment(LineMove(x0, y0, x1, y1, upDown), feed);
}

Turning::FinishingPasses Turning::Finishing() {
  return {{&SemiFinishOffsetContour, &FinishOffsetContour, &WorkContour},
          {Num("CAM_TurningSemiFinishFeed"), Num("CAM_TurningFinishFeed"),
           Num("CAM_TurningFinishFeed")}};
}

void Turning::AddCuts(const Contour& pass, double feed) {
  for (int32_t i = 0; i < pass.NumSegm; ++i) {
    Segment g = pass.Segm[i];
    g.UpDown = 1;
    AddSegment(g, feed);
  }
}

bool Turning::BuildPasses() {
  Contour box = RoughRegion.NumSegm > 0 ? RoughRegion : WorkArea;
  geometry::ContourBoundingBox(box);
  const double depth = Num("CAM_TurningDepthOnPass");
  const bool turn = Text("CAM_TurningTrajectoryType") == "Turn";
  const double extent = turn ? box.yMax - box.yMin - 2e-5 : box.xMax - box.xMin - 1e-5;
  const double passes = std::floor(extent / depth) + 1;
  if (!(passes <= kMaxPasses)) {
    messages.ShowCheck(text::kTooManyPasses);
    return false;
  }
  ToolPath = Contour{};
  Feeds.clear();
  if (turn)
    BuildTurnPasses();
  else
    BuildFacePasses();
  return true;
}

void Turning::BuildTurnPasses() {
  const int s = nCutSide;
  const double r = tool.dblCornerRadius;
  const bool rough = RoughRegion.NumSegm > 0;
  Contour box = rough ? RoughRegion : WorkArea;
  geometry::ContourBoundingBox(box);
  double xMax = box.xMax;
  const double xMin = box.xMin;
  double yTop = box.yMax, yBot = box.yMin + 1e-5;
  if (s == 1)
    yBot += 1e-5;
  else
    yTop -= 1e-5;
  const double depth = Num("CAM_TurningDepthOnPass");
  const int32_t n = static_cast<int32_t>(std::floor((yTop - yBot) / depth)) + 1;
  const double h = (yTop - yBot) / n;
  const double hc = Clearance(h);
  std::vector<Span> spans;
  if (rough) {
    for (int32_t i = 1; i <= n; ++i) {
      const double y = s == 1 ? yTop - i * h : yBot + i * h;
      IntersTwoCont inter;
      if (!CrossesTwice(RoughRegion, LineMove(xMax + 0.001, y, xMin - 0.001, y, 0), inter)) continue;
      double xR = xMin - 1;
      for (int32_t k = 0; k < inter.NumInt; ++k) xR = std::max(xR, inter.xInt[k]);
      const double limit = 2 * (xMax - xMin);
      for (;;) {
        const std::optional<double> next = NextBelow(inter.xInt, inter.NumInt, xR, limit);
        if (!next) break;
        const double xL = *next;
        if (std::fabs(xR - xL) > 2 * r && geometry::PointInside(RoughRegion, (xR + xL) / 2, y) == 1)
          spans.push_back({xR, xL, y});
        xR = xL;
      }
    }
  }
  // Each pocket is cut down to its bottom before the next one starts.
  std::vector<Span> ordered;
  for (size_t i = 0; i < spans.size(); ++i) {
    if (spans[i].taken) continue;
    spans[i].taken = true;
    ordered.push_back(spans[i]);
    Span cur = spans[i];
    for (size_t j = 0; j < spans.size(); ++j) {
      Span& c = spans[j];
      const double mid = (c.b + c.e) / 2;
      if (c.taken || !(s * c.y + 1e-6 < s * cur.y) || !(mid > cur.e && mid < cur.b)) continue;
      c.taken = true;
      ordered.push_back(c);
      cur = c;
    }
  }
  for (Span sp : ordered) {
    double b = sp.b;
    const double y = sp.y;
    if (geometry::PointInside(BlankContour, b + 1e-5, y) != 1) b += hc;
    if (ToolPath.NumSegm > 0) {
      const Segment& last = ToolPath.Segm[ToolPath.NumSegm - 1];
      const double px = last.xyEnd[0], py = last.xyEnd[1];
      const int16_t kind = geometry::PointInside(BlankContour, b, y) == 1 ? 1 : 0;
      Segment link = LineMove(px, py, b, y, kind);
      Segment probe = link;
      if (link.L > 2e-5) {
        const double c = std::cos(link.Alp[0]), sn = std::sin(link.Alp[0]);
        probe = LineMove(px + 1e-5 * c, py + 1e-5 * sn, b - 1e-5 * c, y - 1e-5 * sn, 0);
      }
      if (link.L <= 2e-5 || !Crosses(RoughRegion, probe)) {
        AddSegment(link, 0);
      } else {
        const double cy = s == 1 ? yTop + hc : yBot - hc;
        AddMove(px, py, px, cy, 0);
        AddMove(px, cy, b, cy, 0);
        AddMove(b, cy, b, y, s == 1 ? 1 : 0);
      }
    }
    AddMove(b, y, sp.e, y, 1);
    const double lx = sp.e + h * std::cos(kPi / 6), ly = y + s * h * std::sin(kPi / 6);
    AddMove(sp.e, y, lx, ly, 1);
    AddMove(lx, ly, b, ly, 0);
  }
  const FinishingPasses finishing = Finishing();
  for (int k = 0; k < 3; ++k) {
    Contour& c = *finishing.passes[k];
    if (c.NumSegm <= 0) continue;
    const double feed = finishing.feeds[k];
    double a = hc;
    if (s == 1) geometry::ReverseContour(c);
    const double qx = c.Segm[0].xyBeg[0], qy = c.Segm[0].xyBeg[1];
    geometry::ContourBoundingBox(c);
    if (c.xMax > xMax + 1e-6) xMax = c.xMax;
    if (geometry::PointInside(NewBlankContour, xMax + hc, qy) == 1) a = 0;
    if (ToolPath.NumSegm > 0) {
      const Segment& last = ToolPath.Segm[ToolPath.NumSegm - 1];
      const double px = last.xyEnd[0], py = last.xyEnd[1];
      // A rapid keeps the whole nose off the finished stock, not only its centre, and off
      // the stock left for this pass and the ones after it.
      const Contour* roughed = k == FirstPass(finishing.passes) && rough ? &RoughRegion : nullptr;
      if (!LinkClear(NewBlankContour, &c, roughed, px, py, xMax + a, py, r)) {
        const double ty = s == 1 ? yTop : yBot;
        AddMove(px, py, px, ty, 0);
        AddMove(px, ty, xMax + a, ty, 0);
      } else {
        AddMove(px, py, xMax + a, py, 0);
      }
      const Segment& l2 = ToolPath.Segm[ToolPath.NumSegm - 1];
      AddMove(l2.xyEnd[0], l2.xyEnd[1], xMax + a, qy, 0);
      AddMove(xMax + a, qy, qx, qy, 1, feed);
    }
    AddCuts(c, feed);
    const double rx = c.Segm[c.NumSegm - 1].xyEnd[0], ry = c.Segm[c.NumSegm - 1].xyEnd[1];
    const double uy = ry + s * h;
    AddMove(rx, ry, rx, uy, 1, feed);
    if (!LinkClear(NewBlankContour, NextPass(finishing.passes, k), nullptr, rx, uy, xMax + a, uy,
                   r)) {
      const double ty = s == 1 ? yTop + hc : yBot - hc;
      AddMove(rx, uy, rx, ty, 0);
      AddMove(rx, ty, xMax + a, ty, 0);
    } else {
      AddMove(rx, uy, xMax + a, uy, 0);
    }
  }
}

void Turning::BuildFacePasses() {
  const int s = nCutSide;
  const bool rough = RoughRegion.NumSegm > 0;
  Contour box = rough ? RoughRegion : WorkArea;
  geometry::ContourBoundingBox(box);
  const double yMax = box.yMax, yMin = box.yMin, xMax = box.xMax, xLow = box.xMin + 1e-5;
  // The deepest pass lies 1e-5 inside the region on either side: a back-facing pass on the
  // region's edge meets it nowhere and would be lost, leaving its material to the
  // finishing passes and their approach.
  const double xHigh = s == 1 ? xMax : xMax - 1e-5;
  Contour blankBox = BlankContour;
  geometry::ContourBoundingBox(blankBox);
  const double depth = Num("CAM_TurningDepthOnPass");
  const int32_t n = static_cast<int32_t>(std::floor((xHigh - xLow) / depth)) + 1;
  const double h = (xHigh - xLow) / n;
  const double hc = Clearance(h);
  const double yClear = blankBox.yMax + hc;
  if (rough) {
    for (int32_t i = 1; i <= n; ++i) {
      const double x = s == 1 ? xMax - i * h : xLow + i * h;
      IntersTwoCont inter;
      if (!CrossesTwice(RoughRegion, LineMove(x, yMax + 0.001, x, yMin - 0.001, 0), inter)) continue;
      double yT = yMin - 1;
      for (int32_t k = 0; k < inter.NumInt; ++k) yT = std::max(yT, inter.yInt[k]);
      const std::optional<double> next = NextBelow(inter.yInt, inter.NumInt, yT, 2 * (yMax - yMin));
      if (!next) continue;
      const double yL = *next;
      const double y0 = yT + hc;
      if (ToolPath.NumSegm > 0) {
        const Segment& last = ToolPath.Segm[ToolPath.NumSegm - 1];
        AddMove(last.xyEnd[0], last.xyEnd[1], x, y0, 0);
      }
      AddMove(x, y0, x, yL, 1);
      const double angle = s == 1 ? kPi / 2 - kPi / 6 : kPi / 2 + kPi / 6;
      const double lx = x + h * std::cos(angle), ly = yL + h * std::sin(angle);
      AddMove(x, yL, lx, ly, 1);
      AddMove(lx, ly, lx, y0, 0);
    }
  }
  const FinishingPasses finishing = Finishing();
  for (int k = 0; k < 3; ++k) {
    Contour& c = *finishing.passes[k];
    if (c.NumSegm <= 0) continue;
    const double feed = finishing.feeds[k];
    if (s == 1) geometry::ReverseContour(c);
    const double qx = c.Segm[0].xyBeg[0], qy = c.Segm[0].xyBeg[1];
    if (ToolPath.NumSegm > 0) {
      const Segment& last = ToolPath.Segm[ToolPath.NumSegm - 1];
      const double px = last.xyEnd[0], py = last.xyEnd[1];
      if (s == 1) {
        const Contour* roughed = k == FirstPass(finishing.passes) && rough ? &RoughRegion : nullptr;
        if (!LinkClear(NewBlankContour, &c, roughed, px, py, xMax + hc, py,
                       tool.dblCornerRadius)) {
          AddMove(px, py, px, yClear, 0);
          AddMove(px, yClear, xMax + hc, yClear, 0);
          AddMove(xMax + hc, yClear, xMax + hc, qy, 0);
        } else {
          AddMove(px, py, xMax + hc, py, 0);
          AddMove(xMax + hc, py, xMax + hc, qy, 0);
        }
      } else {
        AddMove(px, py, px, yClear + hc, 0);
        AddMove(px, yClear + hc, xLow - hc, yClear + hc, 0);
        AddMove(xLow - hc, yClear + hc, xLow - hc, qy, 0);
      }
      const Segment& l2 = ToolPath.Segm[ToolPath.NumSegm - 1];
      AddMove(l2.xyEnd[0], l2.xyEnd[1], qx, qy, 1, feed);
    }
    AddCuts(c, feed);
  }
  if (ToolPath.NumSegm > 0) {
    const Segment& last = ToolPath.Segm[ToolPath.NumSegm - 1];
    AddMove(last.xyEnd[0], last.xyEnd[1], last.xyEnd[0], last.xyEnd[1] + h, 0);
  }
}

void Turning::AddApproachAndRetract() {
  if (ToolPath.NumSegm == 0) return;
  const double sx = Num("CAM_TurningStartPointZ"), sy = Num("CAM_TurningStartPointX") / 2;
  const double r = tool.dblCornerRadius;
  Contour blankBox = BlankContour;
  geometry::ContourBoundingBox(blankBox);
  const double lift = Clearance(Num("CAM_TurningDepthOnPass"));
  double yUp = blankBox.yMax + lift;
  const double yDown = blankBox.yMin - lift;
  const Contour moves = ToolPath;
  const std::vector<double> feeds = Feeds;
  const double p0x = moves.Segm[0].xyBeg[0], p0y = moves.Segm[0].xyBeg[1];
  const double p1x = moves.Segm[moves.NumSegm - 1].xyEnd[0];
  const double p1y = moves.Segm[moves.NumSegm - 1].xyEnd[1];
  const bool face = Text("CAM_TurningTrajectoryType") == "Face";
  ToolPath = Contour{};
  Feeds.clear();
  // Before any cut the material in the way is the whole stock.
  if (NoseClear(BlankContour, sx, sy, p0x, p0y, r)) {
    AddMove(sx, sy, p0x, p0y, 0);
  } else {
    double y = yUp;
    if (nCutSide == 1 || face) {
      if (face && nCutSide == -1) {
        Contour m = moves;
        geometry::ContourBoundingBox(m);
        yUp = m.yMax;
        y = yUp;
      }
    } else {
      y = yDown;
    }
    AddMove(sx, sy, sx, y, 0);
    AddMove(sx, y, p0x, y, 0);
    AddMove(p0x, y, p0x, p0y, 0);
  }
  for (int32_t i = 0; i < moves.NumSegm; ++i) AddSegment(moves.Segm[i], feeds[i]);
  if (NoseClear(NewBlankContour, p1x, p1y, sx, sy, r)) {
    AddMove(p1x, p1y, sx, sy, 0);
  } else {
    const double y = nCutSide == 1 ? yUp : yDown;
    AddMove(p1x, p1y, p1x, y, 0);
    AddMove(p1x, y, sx, y, 0);
    AddMove(sx, y, sx, sy, 0);
  }
}

}  // namespace turning
