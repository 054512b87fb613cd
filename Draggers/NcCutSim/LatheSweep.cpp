#include "LatheSweep.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>

#include "DrawnLines.h"
#include "MathConstants.h"
#include "ToolBodies.h"

namespace cutsim {

namespace {

namespace cl = ClipperLib;

// The booleans work on integers: a millionth of a drawing unit each, far below what the
// view can show and far inside the integer range for any drawing.
constexpr double kClipScale = 1e6;
// Coordinates beyond this are not drawing geometry: the booleans refuse them.
constexpr double kClipLargest = 1e9;
// The reach of the cutting end is a polygon of so many sides about the followed point.
constexpr int kClipReachSides = 72;
// Arcs shorter than this in radius are their chord.
constexpr double kClipShortestRadius = 1e-9;

bool ClipSound(const PlanPoint& p) {
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::fabs(p[0]) < kClipLargest && std::fabs(p[1]) < kClipLargest;
}

cl::IntPoint ClipInt(const PlanPoint& p) {
  return {static_cast<cl::cInt>(std::llround(p[0] * kClipScale)), static_cast<cl::cInt>(std::llround(p[1] * kClipScale))};
}

// The rings as integer paths; false when a point is no drawing geometry.
bool ClipPaths(const Rings& rings, cl::Paths& out) {
  for (const Ring& r : rings) {
    if (r.size() < 3) continue;
    cl::Path path;
    for (const PlanPoint& p : r) {
      if (!ClipSound(p)) return false;
      path.push_back(ClipInt(p));
    }
    out.push_back(std::move(path));
  }
  return true;
}

Rings ClipRings(const cl::Paths& paths) {
  Rings out;
  for (const cl::Path& path : paths) {
    if (path.size() < 3) continue;
    Ring r;
    for (const cl::IntPoint& p : path) r.push_back({static_cast<double>(p.X) / kClipScale, static_cast<double>(p.Y) / kClipScale});
    out.push_back(std::move(r));
  }
  return out;
}

// One boolean of the subject and clip paths; false when the library fails on them.
bool ClipRun(cl::ClipType type, const cl::Paths& subject, cl::PolyFillType subjectFill, const cl::Paths& clip,
         cl::PolyFillType clipFill, cl::Paths& out) {
  out.clear();
  // The library answers failure for no input at all: nothing is the answer then.
  if (subject.empty()) {
    if (type != cl::ctUnion || clip.empty()) return true;
    return ClipRun(type, clip, clipFill, {}, clipFill, out);
  }
  try {
    cl::Clipper c;
    c.AddPaths(subject, cl::ptSubject, true);
    if (!clip.empty()) c.AddPaths(clip, cl::ptClip, true);
    return c.Execute(type, out, subjectFill, clipFill);
  } catch (const cl::clipperException&) {
    return false;  // a coordinate out of the library's range: the caller shows no sweep
  }
}

// Sweeps overlap their neighbours along the path: united a batch at a time, and the
// batches' outlines again, each call meets few crossings however long the path.
constexpr size_t kUniteBatch = 32;

bool UniteInBatches(cl::Paths paths, cl::PolyFillType fill, cl::Paths& out) {
  while (true) {
    if (paths.size() <= kUniteBatch) return ClipRun(cl::ctUnion, paths, fill, {}, fill, out);
    cl::Paths next, batch, united;
    for (size_t i = 0; i < paths.size(); i += kUniteBatch) {
      batch.assign(paths.begin() + static_cast<std::ptrdiff_t>(i),
                   paths.begin() + static_cast<std::ptrdiff_t>(std::min(paths.size(), i + kUniteBatch)));
      if (!ClipRun(cl::ctUnion, batch, fill, {}, fill, united)) return false;
      next.insert(next.end(), united.begin(), united.end());
    }
    // United outlines are counter-clockwise and their holes clockwise: they add up by
    // their winding from here on.
    fill = cl::pftNonZero;
    if (next.size() >= paths.size()) return ClipRun(cl::ctUnion, next, fill, {}, fill, out);
    paths = std::move(next);
  }
}

double HullCross(const PlanPoint& o, const PlanPoint& a, const PlanPoint& b) {
  return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

}  // namespace

Rings ProfileRings(const host::Graphic& g) {
  Rings out;
  for (const host::Stroke& stroke : host::DrawnLines(g)) {
    Ring r;
    for (const auto& p : stroke)
      if (r.empty() || r.back()[0] != p.x || r.back()[1] != p.y) r.push_back({p.x, p.y});
    if (r.size() > 1 && r.front() == r.back()) r.pop_back();
    if (r.size() >= 3) out.push_back(std::move(r));
  }
  for (const auto& child : g.Graphics().Live())
    if (host::DrawsAsChild(*child) && child->Visible() && !child->Deleted())
      for (Ring& r : ProfileRings(*child)) out.push_back(std::move(r));
  return out;
}

Ring ConvexHull(std::vector<PlanPoint> points) {
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  if (points.size() < 3) return {};
  Ring hull(2 * points.size());
  size_t k = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && HullCross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && HullCross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  hull.resize(k - 1);
  return hull.size() >= 3 ? hull : Ring{};
}

Ring CuttingPattern(const Rings& outline, double reach) {
  if (!(reach > 0) || !std::isfinite(reach) || reach > kClipLargest) return {};
  Ring disc;
  for (int i = 0; i < kClipReachSides; ++i) {
    const double a = kcam::kTwoPi * i / kClipReachSides;
    disc.push_back({reach * std::cos(a), reach * std::sin(a)});
  }
  cl::Paths subject, clip, cut;
  if (!ClipPaths(outline, subject) || !ClipPaths({disc}, clip) || subject.empty()) return {};
  if (!ClipRun(cl::ctIntersection, subject, cl::pftEvenOdd, clip, cl::pftNonZero, cut)) return {};
  std::vector<PlanPoint> points;
  for (const Ring& r : ClipRings(cut)) points.insert(points.end(), r.begin(), r.end());
  return ConvexHull(std::move(points));
}

Ring LatheToolPattern(const SimulatorState& values, const host::GraphicPtr& operation, host::Graphics& graphics) {
  SimulatorState scratch;
  CopyOperationValues(values, scratch);
  scratch.SimDrawingGraphics = &graphics;
  scratch.SimOperationGraphic = operation;
  CreateToolGraphic maker(scratch);
  const host::GraphicPtr body = maker.CreateToolContour();
  if (!body) return {};
  const Rings outline = ProfileRings(*body);
  body->Delete();
  const LatheToolData& d = maker.Data();
  double reach = 0;
  for (double v : {d.Width, 2 * d.CornerRadius, d.Diameter})
    if (std::isfinite(v)) reach = std::max(reach, v);
  return CuttingPattern(outline, reach);
}

std::vector<std::array<PlanPoint, 2>> MoveChords(const geometry::Contour& moves, int32_t first, int32_t count,
                                                 double tolerance) {
  std::vector<std::array<PlanPoint, 2>> out;
  const int32_t last = std::min(first + std::max(count, 0), moves.NumSegm);
  for (int32_t i = std::max(first, 0); i < last; ++i) {
    const auto& m = moves.Segm[static_cast<size_t>(i)];
    const PlanPoint b{m.xyBeg[0], m.xyBeg[1]}, e{m.xyEnd[0], m.xyEnd[1]};
    const double R = std::fabs(m.R);
    if (m.IsLine() || !(R > kClipShortestRadius) || !std::isfinite(R)) {
      out.push_back({b, e});
      continue;
    }
    const double cx = m.xyCent[0], cy = m.xyCent[1];
    const double a0 = std::atan2(b[1] - cy, b[0] - cx);
    double sweep = kcam::kTwoPi;
    if (!m.IsCircle()) {
      const double a1 = std::atan2(e[1] - cy, e[0] - cx);
      sweep = m.Rot >= 0 ? a1 - a0 : a0 - a1;
      while (sweep <= 0) sweep += kcam::kTwoPi;
      while (sweep > kcam::kTwoPi) sweep -= kcam::kTwoPi;
    }
    // A chord of angle 2·acos(1 - t/R) strays t from its arc.
    const double step = tolerance > 0 && tolerance < R ? 2 * std::acos(1 - tolerance / R) : kcam::kPi / 2;
    const int n = std::clamp(static_cast<int>(std::ceil(sweep / step)), 1, 100000);
    const double turn = m.Rot >= 0 ? 1 : -1;
    PlanPoint from = b;
    for (int j = 1; j <= n; ++j) {
      const double a = a0 + turn * sweep * j / n;
      const PlanPoint to = j == n && !m.IsCircle() ? e : PlanPoint{cx + R * std::cos(a), cy + R * std::sin(a)};
      out.push_back({from, to});
      from = to;
    }
  }
  return out;
}

Rings SweptHulls(const Ring& pattern, const std::vector<std::array<PlanPoint, 2>>& chords) {
  Rings out;
  if (pattern.size() < 3) return out;
  std::vector<PlanPoint> points;
  for (const auto& [a, b] : chords) {
    points.clear();
    for (const PlanPoint& p : pattern) {
      points.push_back({p[0] + a[0], p[1] + a[1]});
      points.push_back({p[0] + b[0], p[1] + b[1]});
    }
    Ring hull = ConvexHull(points);
    if (hull.size() >= 3) out.push_back(std::move(hull));
  }
  return out;
}

std::optional<Rings> Unite(const Rings& pieces) {
  cl::Paths paths, out;
  if (!ClipPaths(pieces, paths) || !UniteInBatches(std::move(paths), cl::pftNonZero, out)) return std::nullopt;
  return ClipRings(out);
}

std::optional<Rings> StockAfterSweep(const Rings& start, const Rings& end, const Rings& swept) {
  cl::Paths startPaths, endPaths, sweptPaths, cutter, left, startRegion, endRegion, shown;
  if (!ClipPaths(start, startPaths) || !ClipPaths(end, endPaths) || !ClipPaths(swept, sweptPaths)) return std::nullopt;
  // Every sweep united, then taken off the start stock once.
  if (!UniteInBatches(std::move(sweptPaths), cl::pftNonZero, cutter)) return std::nullopt;
  if (!ClipRun(cl::ctUnion, startPaths, cl::pftEvenOdd, {}, cl::pftEvenOdd, startRegion)) return std::nullopt;
  if (!ClipRun(cl::ctDifference, startRegion, cl::pftNonZero, cutter, cl::pftNonZero, left)) return std::nullopt;
  if (!ClipRun(cl::ctUnion, endPaths, cl::pftEvenOdd, {}, cl::pftEvenOdd, endRegion)) return std::nullopt;
  if (!ClipRun(cl::ctUnion, left, cl::pftNonZero, endRegion, cl::pftNonZero, shown)) return std::nullopt;
  cl::CleanPolygons(shown);
  return ClipRings(shown);
}

double SignedArea(const Rings& rings) {
  double twice = 0;
  for (const Ring& r : rings)
    for (size_t i = 0; i < r.size(); ++i) {
      const PlanPoint& a = r[i];
      const PlanPoint& b = r[(i + 1) % r.size()];
      twice += a[0] * b[1] - b[0] * a[1];
    }
  return twice / 2;
}

}  // namespace cutsim
