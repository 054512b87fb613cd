#include "MachiningOracle.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <polyclipping/clipper.hpp>
#include <regex>
#include <sstream>
#include <tuple>
#include <unordered_map>

#include "MathConstants.h"
#include "OracleDetail.h"
#include "RunProgram.h"

namespace machining {

namespace fs = std::filesystem;
using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// The plane helpers are shared with the lap check (OracleDetail.h).
namespace detail {

using kcam::kPi;

IntPoint Int(double x, double y) {
  return IntPoint(static_cast<cInt>(std::llround(x * kScale)),
                  static_cast<cInt>(std::llround(y * kScale)));
}

double ArcSweep(double x0, double y0, double x1, double y1, double cx, double cy, int rot) {
  const double a0 = std::atan2(y0 - cy, x0 - cx);
  double sweep = std::atan2(y1 - cy, x1 - cx) - a0;
  if (rot >= 0) {
    while (sweep <= 1e-12) sweep += 2 * kPi;
  } else {
    while (sweep >= -1e-12) sweep -= 2 * kPi;
  }
  if (std::hypot(x1 - x0, y1 - y0) < 1e-9) sweep = rot >= 0 ? 2 * kPi : -2 * kPi;
  return sweep;
}

// Points along an arc from (x0, y0) to (x1, y1) about (cx, cy), the start left out, with a
// chord error of at most `chord`; a full turn when the ends meet.
void AppendArc(std::vector<Point>& out, double x0, double y0, double x1, double y1, double cx,
               double cy, int rot, double chord = kChord) {
  const double r = std::hypot(x0 - cx, y0 - cy);
  const double a0 = std::atan2(y0 - cy, x0 - cx);
  const double sweep = ArcSweep(x0, y0, x1, y1, cx, cy, rot);
  const double step = r > chord ? 2 * std::acos(1 - chord / r) : kPi / 2;
  const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / step)));
  for (int i = 1; i < n; ++i) {
    const double a = a0 + sweep * i / n;
    out.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  out.push_back({x1, y1});
}

Path ToPath(const Ring& ring) {
  Path p;
  p.reserve(ring.size());
  for (const Point& q : ring) p.push_back(Int(q.x, q.y));
  return p;
}

// The region as non-overlapping, consistently oriented polygons.
Paths Normalized(const Region& region) {
  Paths in;
  for (const Ring& r : region.rings) in.push_back(ToPath(r));
  ClipperLib::Clipper c;
  c.AddPaths(in, ClipperLib::ptSubject, true);
  Paths out;
  c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  return out;
}

Paths Offset(const Paths& in, double delta, ClipperLib::EndType ends, double chord) {
  ClipperLib::ClipperOffset o(2.0, chord * kScale);
  o.AddPaths(in, ClipperLib::jtRound, ends);
  Paths out;
  o.Execute(out, delta * kScale);
  return out;
}

Paths Boolean(const Paths& a, const Paths& b, ClipperLib::ClipType op) {
  ClipperLib::Clipper c;
  c.AddPaths(a, ClipperLib::ptSubject, true);
  c.AddPaths(b, ClipperLib::ptClip, true);
  Paths out;
  c.Execute(op, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return out;
}

double AreaOf(const Paths& ps) {
  double a = 0;
  for (const Path& p : ps) a += ClipperLib::Area(p);
  return a / (kScale * kScale);
}

// The middle of the largest outer polygon, and the total area.
double Largest(const Paths& ps, Point& at) {
  double best = 0;
  for (const Path& p : ps) {
    const double a = ClipperLib::Area(p);
    if (a <= best) continue;
    best = a;
    cInt x0 = p[0].X, x1 = p[0].X, y0 = p[0].Y, y1 = p[0].Y;
    for (const IntPoint& q : p) {
      x0 = std::min(x0, q.X), x1 = std::max(x1, q.X);
      y0 = std::min(y0, q.Y), y1 = std::max(y1, q.Y);
    }
    at = {(x0 + x1) / 2 / kScale, (y0 + y1) / 2 / kScale};
  }
  return AreaOf(ps);
}

// The tool's path in the plane: consecutive moves joined into polylines, arcs flattened to
// the chord error.
std::vector<std::vector<Point>> Runs(const std::vector<const Move*>& moves, double chord) {
  std::vector<std::vector<Point>> out;
  std::vector<Point> run;
  auto flush = [&] {
    if (!run.empty()) out.push_back(std::move(run));
    run.clear();
  };
  for (const Move* m : moves) {
    if (!run.empty() &&
        (std::fabs(run.back().x - m->x0) > 1e-9 || std::fabs(run.back().y - m->y0) > 1e-9))
      flush();
    if (run.empty()) run.push_back({m->x0, m->y0});
    if (m->arc)
      AppendArc(run, m->x0, m->y0, m->x1, m->y1, m->cx, m->cy, m->rot, chord);
    else
      run.push_back({m->x1, m->y1});
  }
  flush();
  return out;
}

Paths Centres(const std::vector<const Move*>& moves, double chord) {
  Paths out;
  for (const auto& run : Runs(moves, chord)) {
    Path p;
    for (const Point& q : run) p.push_back(Int(q.x, q.y));
    out.push_back(std::move(p));
  }
  return out;
}

// The squared distance of p from the segment ab.
double SegmentDistance2(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = p.x - a.x - t * dx, ey = p.y - a.y - t * dy;
  return ex * ex + ey * ey;
}

Point Project(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  const double t =
      len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
  return {a.x + t * dx, a.y + t * dy};
}

bool Crossing(Point a, Point b, Point c, Point d) {
  auto side = [](Point p, Point q, Point r) {
    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
  };
  const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 &&
         d4 != 0;
}

// The ring with fewer vertices, none of the dropped ones farther than `tol` from the new
// edges.
Path Simplified(const Path& ring, double tol) {
  if (ring.size() < 8) return ring;
  auto pt = [&](size_t i) {
    const IntPoint& q = ring[i % ring.size()];
    return Point{q.X / kScale, q.Y / kScale};
  };
  Path out;
  for (size_t i = 0; i < ring.size();) {
    out.push_back(ring[i]);
    size_t j = i + 1;
    while (j + 1 <= ring.size() && j - i < 512) {
      bool fits = true;
      for (size_t k = i + 1; k <= j && fits; ++k)
        fits = SegmentDistance2(pt(k), pt(i), pt(j + 1)) <= tol * tol;
      if (!fits) break;
      ++j;
    }
    i = j;
  }
  return out;
}

// The boundary of a region as edges in a grid of square cells, for distance queries.
class EdgeGrid {
 public:
  EdgeGrid(const Paths& rings, double cell) : cell_(cell) {
    for (const Path& r : rings)
      for (size_t i = 0; i < r.size(); ++i) {
        const IntPoint& p = r[i];
        const IntPoint& q = r[(i + 1) % r.size()];
        edges_.push_back({{p.X / kScale, p.Y / kScale}, {q.X / kScale, q.Y / kScale}});
      }
    for (size_t e = 0; e < edges_.size(); ++e) {
      const auto& [a, b] = edges_[e];
      ForCells(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y),
               [&](long long key) { cells_[key].push_back(e); });
    }
  }

  // The distance of the segment ab from the boundary when it is below `limit` (else
  // `limit`), and the point of ab nearest the boundary.
  double Nearest(Point a, Point b, double limit, Point& at) const {
    double best = limit;
    ForCells(std::min(a.x, b.x) - limit, std::min(a.y, b.y) - limit, std::max(a.x, b.x) + limit,
             std::max(a.y, b.y) + limit, [&](long long key) {
               auto it = cells_.find(key);
               if (it == cells_.end()) return;
               for (size_t e : it->second) {
                 const auto& [c, d] = edges_[e];
                 if (Crossing(a, b, c, d)) {
                   if (best > 0) best = 0, at = a;
                   continue;
                 }
                 const double fromA = SegmentDistance2(a, c, d), fromB = SegmentDistance2(b, c, d);
                 const double toC = SegmentDistance2(c, a, b), toD = SegmentDistance2(d, a, b);
                 const double dist = std::min({fromA, fromB, toC, toD});
                 if (dist >= best * best) continue;
                 best = std::sqrt(dist);
                 at = dist == fromA ? a : dist == fromB ? b : Project(dist == toC ? c : d, a, b);
               }
             });
    return best;
  }

  // Even-odd: whether the point lies inside the rings.
  bool Inside(Point p) const {
    bool in = false;
    for (const auto& [a, b] : edges_)
      if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
        in = !in;
    return in;
  }

 private:
  template <class F>
  void ForCells(double x0, double y0, double x1, double y1, F f) const {
    const long long i0 = static_cast<long long>(std::floor(x0 / cell_));
    const long long i1 = static_cast<long long>(std::floor(x1 / cell_));
    const long long j0 = static_cast<long long>(std::floor(y0 / cell_));
    const long long j1 = static_cast<long long>(std::floor(y1 / cell_));
    for (long long i = i0; i <= i1; ++i)
      for (long long j = j0; j <= j1; ++j) f(i * 1000003LL + j);
  }

  double cell_;
  std::vector<std::pair<Point, Point>> edges_;
  std::unordered_map<long long, std::vector<size_t>> cells_;
};

std::string Fmt(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.4f", v);
  return b;
}

}  // namespace detail

using namespace detail;

Paths detail::ReachOf(const Paths& allowed, const Job& job) {
  // Finely divided curves offset by far more than their edges cross themselves everywhere.
  const double coarse = job.sliverWidth / 10;
  Paths outline;
  for (const Path& ring : allowed) outline.push_back(Simplified(ring, coarse));
  Paths reach = Offset(Offset(outline, -job.toolRadius, ClipperLib::etClosedPolygon, coarse),
                       job.toolRadius, ClipperLib::etClosedPolygon, coarse);
  if (job.material) reach = Boolean(reach, Normalized(*job.material), ClipperLib::ctIntersection);
  return reach;
}

Paths detail::AllowedOf(const Job& job) {
  Paths allowed = Normalized(job.allowed);
  if (job.allowance > 0)
    allowed = Offset(allowed, -job.allowance, ClipperLib::etClosedPolygon, kFine);
  return allowed;
}

Ring RectRing(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Ring CircleRing(double cx, double cy, double r) {
  Ring ring{{cx + r, cy}};
  AppendArc(ring, cx + r, cy, cx + r, cy, cx, cy, 1, kFine);
  ring.pop_back();
  return ring;
}

Ring RingOf(const geometry::Contour& c) {
  Ring ring;
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const geometry::Segment& s = c.Segm[i];
    if (ring.empty()) ring.push_back({s.xyBeg[0], s.xyBeg[1]});
    if (s.IsArc() || s.IsCircle())
      AppendArc(ring, s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyCent[0], s.xyCent[1],
                s.Rot, kFine);
    else
      ring.push_back({s.xyEnd[0], s.xyEnd[1]});
  }
  if (ring.size() > 1 &&
      std::hypot(ring.front().x - ring.back().x, ring.front().y - ring.back().y) < 1e-9)
    ring.pop_back();
  return ring;
}

bool IsStraightClimb(const Move& m, double tolerance) {
  return !m.arc && m.z1 > m.z0 + tolerance && std::hypot(m.x1 - m.x0, m.y1 - m.y0) <= tolerance;
}

std::vector<Move> MovesOfToolpath(const geometry::Contour& path) {
  std::vector<Move> out;
  for (int32_t i = 0; i < path.NumSegm; ++i) {
    const geometry::Segment& s = path.Segm[i];
    Move m{s.xyBeg[0], s.xyBeg[1], s.xyBeg[2], s.xyEnd[0], s.xyEnd[1], s.xyEnd[2]};
    m.rapid = s.UpDown == 0;
    if (s.IsArc() || s.IsCircle()) {
      m.arc = true;
      m.cx = s.xyCent[0];
      m.cy = s.xyCent[1];
      m.rot = s.Rot >= 0 ? 1 : -1;
    }
    out.push_back(m);
  }
  return out;
}

std::vector<Move> MovesOfCanon(const std::string& canon) {
  static const std::regex call(
      R"(\b(STRAIGHT_TRAVERSE|STRAIGHT_FEED|ARC_FEED|CHANGE_TOOL|SELECT_TOOL)\(([^)]*)\))");
  std::vector<Move> out;
  double x = 0, y = 0, z = 0;
  int tool = 0, selected = -1;
  bool turning = false;
  std::istringstream lines(canon);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find("START_SPINDLE_") != std::string::npos) turning = true;
    if (line.find("STOP_SPINDLE_TURNING") != std::string::npos) turning = false;
    std::smatch m;
    if (!std::regex_search(line, m, call)) continue;
    std::vector<double> a;
    std::string args = m[2].str();
    std::replace(args.begin(), args.end(), ',', ' ');
    std::istringstream in(args);
    for (double v; in >> v;) a.push_back(v);
    const std::string name = m[1].str();
    // The change names the tool table's slot, which is the tool's number only when the
    // table holds tools 1, 2, 3...: the tool is the one selected before it.
    if (name == "SELECT_TOOL") {
      if (!a.empty()) selected = static_cast<int>(a[0]);
      continue;
    }
    if (name == "CHANGE_TOOL") {
      if (selected >= 0)
        tool = selected;
      else if (!a.empty())
        tool = static_cast<int>(a[0]);
      continue;
    }
    Move mv{x, y, z};
    mv.tool = tool;
    mv.spindleTurning = turning;
    if (name == "ARC_FEED") {
      if (a.size() < 6) continue;
      mv.x1 = a[0], mv.y1 = a[1], mv.z1 = a[5];
      mv.arc = true;
      mv.cx = a[2], mv.cy = a[3];
      mv.rot = a[4] > 0 ? 1 : -1;
    } else {
      if (a.size() < 3) continue;
      mv.x1 = a[0], mv.y1 = a[1], mv.z1 = a[2];
      mv.rapid = name == "STRAIGHT_TRAVERSE";
    }
    x = mv.x1, y = mv.y1, z = mv.z1;
    out.push_back(mv);
  }
  return out;
}

std::vector<Move> MovesOfTool(const std::vector<Move>& moves, int tool) {
  std::vector<Move> out;
  for (const Move& m : moves)
    if (m.tool == tool) out.push_back(m);
  return out;
}

Rs274Run RunRs274(const fs::path& program, const std::map<int, double>& diameters) {
  Rs274Run run;
  if (!testrun::OnPath("rs274")) return run;
  run.available = true;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kcam-oracle-XXXXXX";
  if (!mkdtemp(pattern.data())) return run;
  const fs::path dir = pattern;
  {
    std::ofstream table(dir / "tools.tbl");
    for (const auto& [t, d] : diameters)
      table << "T" << t << " P" << t << " D" << d << " ;flat end mill\n";
  }
  fs::copy_file(program, dir / "program.ngc");
  testrun::Options options;
  options.errorsToOutput = true;
  const testrun::Result rs274 =
      testrun::RunRs274(dir, {"-g", "-t", "tools.tbl", "program.ngc", "canon.txt"}, options);
  run.status = rs274.status;
  std::ifstream f(dir / "canon.txt");
  std::stringstream canon;
  canon << f.rdbuf();
  run.canon = canon.str();
  run.messages = rs274.out;
  std::error_code ec;
  fs::remove_all(dir, ec);
  return run;
}

void SetArea(Job& job, const Ring& outline, const std::vector<Ring>& islands, bool openOutline) {
  job.allowed.rings.clear();
  if (openOutline) {
    job.allowed.rings.push_back(RectRing(-1e4, -1e4, 1e4, 1e4));
    job.material = Region{{outline}};
  } else {
    job.allowed.rings.push_back(outline);
  }
  job.allowed.rings.insert(job.allowed.rings.end(), islands.begin(), islands.end());
}

std::string Verdict::Describe() const {
  std::string s;
  if (gouge)
    s += "gouge " + Fmt(gougeDepth) + " mm into the wall near (" + Fmt(gougeAt.x) + ", " +
         Fmt(gougeAt.y) + "); ";
  if (missed)
    s += "uncut material of " + Fmt(missedArea) + " mm2 at Z " + Fmt(missedZ) + ", largest near (" +
         Fmt(missedAt.x) + ", " + Fmt(missedAt.y) + "); ";
  if (!depthReached) s += "deepest cut at Z " + Fmt(deepest) + "; ";
  s += std::to_string(levels) + " levels";
  return s;
}

Verdict Judge(const std::vector<Move>& moves, const Job& job) {
  Verdict v;
  const double top = job.materialTop - 1e-6;
  std::vector<const Move*> below;
  std::vector<double> levels;
  v.deepest = job.materialTop;
  for (const Move& m : moves) {
    const double lo = std::min(m.z0, m.z1);
    if (lo >= top) continue;
    below.push_back(&m);
    v.deepest = std::min(v.deepest, lo);
    if (!m.rapid && std::fabs(m.z0 - m.z1) < kLevelTol) levels.push_back(m.z1);
  }
  v.depthReached = std::fabs(v.deepest - job.finalZ) <= job.depthTolerance;
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end(),
                           [](double a, double b) { return std::fabs(a - b) < kLevelTol; }),
               levels.end());
  v.levels = static_cast<int>(levels.size());

  const Paths allowed = AllowedOf(job);

  // Gouge: every move below the top against the boundary, exactly: the tool's centre stays
  // inside the allowed region and at least the tool radius, less the tolerance, from its
  // boundary.
  const EdgeGrid walls(allowed, std::max(job.toolRadius, 1.0));
  const double limit = job.toolRadius - job.gougeTolerance;
  auto gouge = [&](double depth, Point at) {
    if (depth <= v.gougeDepth) return;
    v.gouge = true;
    v.gougeDepth = depth;
    v.gougeAt = at;
  };
  for (const auto& run : Runs(below, kFine)) {
    if (!walls.Inside(run[0])) gouge(job.toolRadius, run[0]);
    for (size_t i = 0; i < run.size(); ++i) {
      if (i == 0 && run.size() > 1) continue;
      Point at;
      const double d = walls.Nearest(run[i == 0 ? 0 : i - 1], run[i], limit, at);
      if (d < limit) gouge(job.toolRadius - d, at);
    }
  }

  // Missed material at the deepest level, cut only by the moves there: every level above
  // is cut by those and more. Slivers, cusps and chord errors are far coarser than the
  // exact check needs.
  const double coarse = job.sliverWidth / 10;
  const Paths reach = ReachOf(allowed, job);
  if (!levels.empty()) {
    const double z = levels.front();
    std::vector<const Move*> cutting;
    for (const Move* m : below)
      if (std::max(m->z0, m->z1) <= z + kLevelTol) cutting.push_back(m);
    // A few passes at a time: one union of all the overlapping sweeps costs far more.
    Paths left = reach;
    Paths chunk;
    size_t points = 0;
    auto subtract = [&] {
      if (chunk.empty()) return;
      left = Boolean(left, Offset(chunk, job.toolRadius, ClipperLib::etOpenRound, coarse),
                     ClipperLib::ctDifference);
      chunk.clear();
      points = 0;
    };
    for (Path& run : Centres(cutting, coarse)) {
      for (size_t i = 0; i < run.size(); i += 64) {
        const size_t end = std::min(run.size(), i + 65);
        chunk.emplace_back(run.begin() + static_cast<std::ptrdiff_t>(i),
                           run.begin() + static_cast<std::ptrdiff_t>(end));
        points += end - i;
        if (points >= 256) subtract();
        if (end == run.size()) break;
      }
    }
    subtract();
    left = Offset(Offset(left, -job.sliverWidth / 2, ClipperLib::etClosedPolygon, coarse),
                  job.sliverWidth / 2, ClipperLib::etClosedPolygon, coarse);
    v.missedArea = Largest(left, v.missedAt);
    v.missed = v.missedArea > 1e-9;
    v.missedZ = z;
  }
  return v;
}

namespace {

// A move walked by its length: where it is at `t` in [0, 1], and how long it is (a helix
// counts its climb).
struct Walk {
  const Move* move;
  double sweep = 0, radius = 0, endRadius = 0, a0 = 0, length = 0;
  explicit Walk(const Move& m) : move(&m) {
    if (m.arc) {
      sweep = detail::ArcSweep(m.x0, m.y0, m.x1, m.y1, m.cx, m.cy, m.rot);
      radius = std::hypot(m.x0 - m.cx, m.y0 - m.cy);
      endRadius = std::hypot(m.x1 - m.cx, m.y1 - m.cy);
      a0 = std::atan2(m.y0 - m.cy, m.x0 - m.cx);
      length = std::hypot((radius + endRadius) / 2 * sweep, m.z1 - m.z0);
    } else {
      length = std::hypot(m.x1 - m.x0, m.y1 - m.y0, m.z1 - m.z0);
    }
  }
  // The share of the move at the point of it nearest to p (for an arc, by the angle about
  // its centre).
  double Nearest(const std::array<double, 3>& p) const {
    const Move& m = *move;
    if (!m.arc) {
      const double dx = m.x1 - m.x0, dy = m.y1 - m.y0, dz = m.z1 - m.z0;
      return std::clamp(((p[0] - m.x0) * dx + (p[1] - m.y0) * dy + (p[2] - m.z0) * dz) /
                            (length * length),
                        0.0, 1.0);
    }
    // The turn from the start to p, the same way as the arc, in [0, 2 pi).
    double turn = std::atan2(p[1] - m.cy, p[0] - m.cx) - a0;
    if (sweep < 0) turn = -turn;
    turn = std::fmod(turn, 2 * kcam::kPi);
    if (turn < 0) turn += 2 * kcam::kPi;
    const double span = std::fabs(sweep);
    if (turn <= span) return turn / span;
    // Beyond the arc's end: the nearer end.
    return turn - span < 2 * kcam::kPi - turn ? 1.0 : 0.0;
  }
  std::array<double, 3> At(double t) const {
    const Move& m = *move;
    const double z = m.z0 + (m.z1 - m.z0) * t;
    if (!m.arc) return {m.x0 + (m.x1 - m.x0) * t, m.y0 + (m.y1 - m.y0) * t, z};
    // Ends rounded to the word format lie at slightly different radii: the radius goes
    // from one to the other along the arc, as a control runs it.
    const double a = a0 + sweep * t, r = radius + (endRadius - radius) * t;
    return {m.cx + r * std::cos(a), m.cy + r * std::sin(a), z};
  }
};

// A path walked by its length, from its first move's start; moves of no length left out.
class PathWalk {
 public:
  explicit PathWalk(const std::vector<Move>& moves) {
    for (const Move& m : moves) {
      Walk w(m);
      if (w.length < 1e-12) continue;
      ends_.push_back(Length() + w.length);
      walks_.push_back(w);
    }
    if (!moves.empty()) start_ = {moves.front().x0, moves.front().y0, moves.front().z0};
  }
  size_t Count() const { return walks_.size(); }
  double Length() const { return ends_.empty() ? 0 : ends_.back(); }
  double Begin(size_t k) const { return k == 0 ? 0 : ends_[k - 1]; }
  double End(size_t k) const { return ends_[k]; }
  const Walk& Piece(size_t k) const { return walks_[k]; }
  // The first move that ends beyond `s`.
  size_t FirstEndingAfter(double s) const {
    return std::upper_bound(ends_.begin(), ends_.end(), s) - ends_.begin();
  }
  // Where the path is `s` along, held at its ends outside it.
  std::array<double, 3> At(double s) const {
    if (walks_.empty()) return start_;
    const size_t k = std::min<size_t>(
        std::lower_bound(ends_.begin(), ends_.end(), s) - ends_.begin(), walks_.size() - 1);
    return walks_[k].At(std::clamp((s - Begin(k)) / walks_[k].length, 0.0, 1.0));
  }
  // The fractions of move k where the distance to another path can be largest, besides its
  // ends: points along an arc no more than `arcStep` radians apart.
  std::vector<double> Fractions(size_t k, double arcStep) const {
    const Walk& w = walks_[k];
    const int n =
        w.move->arc ? std::max(1, static_cast<int>(std::ceil(std::fabs(w.sweep) / arcStep))) : 1;
    std::vector<double> out;
    for (int i = 0; i <= n; ++i) out.push_back(static_cast<double>(i) / n);
    return out;
  }

 private:
  std::vector<Walk> walks_;
  std::vector<double> ends_;
  std::array<double, 3> start_{};
};

double Distance(const std::array<double, 3>& p, const std::array<double, 3>& q) {
  return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

// Where along `program` the drawn move that ends at `end` ends: the program's point nearest
// to it, from `from` up to a little beyond the drawn move's own length (one on each of the
// program's moves there); of points equally near, the one whose length is nearest to the
// drawn move's.
double AnchorOf(const PathWalk& program, double from, double length,
                const std::array<double, 3>& end) {
  // A millimetre off the expected length weighs as much as a micrometre off the point.
  constexpr double kLengthWeight = 1e-3;
  const double expected = from + length, reach = expected + length + 1;
  double best = from, score = std::numeric_limits<double>::infinity();
  auto consider = [&](double s) {
    const double v = Distance(program.At(s), end) + kLengthWeight * std::fabs(s - expected);
    if (v < score) score = v, best = s;
  };
  consider(from);
  for (size_t k = program.FirstEndingAfter(from); k < program.Count() && program.Begin(k) <= reach;
       ++k) {
    const double s = program.Begin(k) + program.Piece(k).Nearest(end) * program.Piece(k).length;
    if (s >= from) consider(s);
  }
  return best;
}

}  // namespace

double PathGap(const std::vector<Move>& program, const std::vector<Move>& path) {
  // Between two samples both walks are straight, or arcs sampled finely enough that the
  // distance between them bulges by less than a chord's error.
  constexpr double kArcStep = 0.02;
  const PathWalk followed(program), drawn(path);
  double gap = Distance(followed.At(0), drawn.At(0));
  double from = 0;
  for (size_t k = 0; k < drawn.Count(); ++k) {
    const Walk& piece = drawn.Piece(k);
    const double to = AnchorOf(followed, from, piece.length, piece.At(1));
    // Both sides of this stretch walked by the same share of their lengths, so that the
    // rounding of one move's length is not carried into the next.
    std::vector<double> fractions = drawn.Fractions(k, kArcStep);
    for (size_t j = followed.FirstEndingAfter(from); to > from && j < followed.Count() &&
                                                      followed.Begin(j) < to;
         ++j)
      for (double f : followed.Fractions(j, kArcStep)) {
        const double s = followed.Begin(j) + f * followed.Piece(j).length;
        if (s > from && s < to) fractions.push_back((s - from) / (to - from));
      }
    for (double f : fractions)
      gap = std::max(gap, Distance(followed.At(from + f * (to - from)), piece.At(f)));
    from = to;
  }
  return gap;
}

}  // namespace machining
