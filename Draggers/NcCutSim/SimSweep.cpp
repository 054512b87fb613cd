#include "SimSweep.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Boolean3D.h"
#include "ContourGeometry.h"
#include "FlatRegions.h"
#include "MathConstants.h"

namespace cutsim {

namespace {

// Arcs are walked in steps of at most this angle: a chord lies within 0.4 % of the
// radius of its arc.
constexpr double kArcStep = kcam::kPi / 18;
// Moves shorter than this in plan sweep only the discs at the ends of their neighbours.
constexpr double kShortestPlan = 1e-6;
// Heights within this of each other are one height.
constexpr double kSameHeight = 1e-4;
// A point angle this close to a straight one is a flat end.
constexpr double kFlatPoint = 1e-6;

geometry::Segment PlanLine(double x1, double y1, double x2, double y2) {
  geometry::Segment s;
  s.SegType = geometry::segtype::kLine;
  s.xyBeg = {x1, y1, 0};
  s.xyEnd = {x2, y2, 0};
  geometry::LineLengthAngle(x1, y1, x2, y2, s.L, s.Alp[0]);
  s.Alp[1] = s.Alp[0];
  return s;
}

// The move in plan as lines: an arc or circle by chords.
void AddInPlan(const geometry::Segment& m, geometry::Contour& out) {
  const auto add = [&](double x1, double y1, double x2, double y2) {
    if (std::hypot(x2 - x1, y2 - y1) >= kShortestPlan) out.AddSegment(PlanLine(x1, y1, x2, y2));
  };
  if (m.IsLine()) {
    add(m.xyBeg[0], m.xyBeg[1], m.xyEnd[0], m.xyEnd[1]);
    return;
  }
  const double cx = m.xyCent[0], cy = m.xyCent[1], R = std::fabs(m.R);
  if (!(R >= kShortestPlan)) return;
  const double a0 = std::atan2(m.xyBeg[1] - cy, m.xyBeg[0] - cx);
  double sweep = kcam::kTwoPi;
  if (!m.IsCircle()) {
    const double a1 = std::atan2(m.xyEnd[1] - cy, m.xyEnd[0] - cx);
    sweep = m.Rot >= 0 ? a1 - a0 : a0 - a1;
    while (sweep <= 0) sweep += kcam::kTwoPi;
    while (sweep > kcam::kTwoPi) sweep -= kcam::kTwoPi;
  }
  const int steps = std::max(1, static_cast<int>(std::ceil(sweep / kArcStep)));
  const double turn = m.Rot >= 0 ? 1 : -1;
  double x = m.xyBeg[0], y = m.xyBeg[1];
  for (int i = 1; i <= steps; ++i) {
    const double a = a0 + turn * sweep * i / steps;
    const double nx = cx + R * std::cos(a), ny = cy + R * std::sin(a);
    add(x, y, nx, ny);
    x = nx;
    y = ny;
  }
}

solids::Outline OutlineOf(const geometry::Contour& c) {
  solids::Outline out;
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const auto& s = c.Segm[static_cast<size_t>(i)];
    if (s.IsLine()) {
      out.push_back({s.xyBeg[0], s.xyBeg[1]});
      continue;
    }
    geometry::Contour chords;
    AddInPlan(s, chords);
    for (int32_t k = 0; k < chords.NumSegm; ++k)
      out.push_back({chords.Segm[static_cast<size_t>(k)].xyBeg[0], chords.Segm[static_cast<size_t>(k)].xyBeg[1]});
  }
  return out;
}

}  // namespace

double RimRise(const SimulatorState& t) {
  const double R = t.SimToolDiameter / 2;
  double rise = std::clamp(t.SimCornerRadius, 0.0, std::max(0.0, R));
  const double A = t.SimPointAngle;
  if (A > kFlatPoint && A < kcam::kPi - kFlatPoint) rise = std::max(rise, R / std::tan(A / 2));
  return std::isfinite(rise) ? rise : 0;
}

std::vector<host::GraphicPtr> SweptSolids(const host::Graphic& like, const geometry::Contour& moves,
                                          int32_t first, int32_t count, const SimulatorState& tool, double zTop) {
  const double D = tool.SimToolDiameter;
  if (!(D > 0) || !std::isfinite(D) || !std::isfinite(zTop)) return {};
  const double rise = RimRise(tool);
  // The moves by the height of the tool's rim: along a move, the higher of its two ends.
  struct Height {
    double z = -HUGE_VAL;
    geometry::Contour moves;
  };
  std::map<long long, Height> byHeight;
  const int32_t last = std::min(first + count, moves.NumSegm);
  for (int32_t i = std::max(first, 0); i < last; ++i) {
    const auto& m = moves.Segm[static_cast<size_t>(i)];
    const double z = std::max(m.xyBeg[2], m.xyEnd[2]) + rise;
    if (!(z < zTop)) continue;
    Height& entry = byHeight[std::llround(z / kSameHeight)];
    entry.z = std::max(entry.z, z);
    AddInPlan(m, entry.moves);
  }
  std::vector<host::GraphicPtr> out;
  // All or nothing: a height left out would show its material back after a look that
  // took it away.
  const auto none = [&out] {
    for (const auto& g : out)
      if (g->InDrawing()) g->Delete();
    return std::vector<host::GraphicPtr>{};
  };
  for (const auto& [key, entry] : byHeight) {
    (void)key;
    if (entry.moves.NumSegm == 0) continue;
    geometry::Contours regions;
    if (!geometry::SweptRegions(entry.moves, regions, D)) return none();
    solids::StackLevel level;
    level.z0 = entry.z;
    level.z1 = zTop;
    for (int32_t k = 0; k < regions.NumCont; ++k) {
      solids::Outline outline = OutlineOf(regions.Cont[static_cast<size_t>(k)]);
      if (outline.size() >= 3) level.outlines.push_back(std::move(outline));
    }
    if (level.outlines.empty()) continue;
    auto solid = solids::StackedSolid(like, {level});
    if (!solid) return none();
    out.push_back(solid);
  }
  return out;
}

}  // namespace cutsim
