#include "MachiningOracle.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <polyclipping/clipper.hpp>
#include <regex>
#include <sstream>

namespace machining {

namespace fs = std::filesystem;
using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

namespace {

constexpr double kPi = 3.14159265358979;
// Clipper works on integers: a nanometre grid is far finer than every tolerance here.
constexpr double kScale = 1e6;
constexpr double kChord = 1e-4;
// Moves nearer than this in Z are at the same level.
constexpr double kLevelTol = 1e-5;

IntPoint Int(double x, double y) {
  return IntPoint(static_cast<cInt>(std::llround(x * kScale)),
                  static_cast<cInt>(std::llround(y * kScale)));
}

// Points along an arc from (x0, y0) to (x1, y1) about (cx, cy), the start left out, with a
// chord error of at most kChord; a full turn when the ends meet.
void AppendArc(std::vector<Point>& out, double x0, double y0, double x1, double y1, double cx,
               double cy, int rot) {
  const double r = std::hypot(x0 - cx, y0 - cy);
  const double a0 = std::atan2(y0 - cy, x0 - cx);
  double sweep = std::atan2(y1 - cy, x1 - cx) - a0;
  if (rot >= 0) {
    while (sweep <= 1e-12) sweep += 2 * kPi;
  } else {
    while (sweep >= -1e-12) sweep -= 2 * kPi;
  }
  if (std::hypot(x1 - x0, y1 - y0) < 1e-9) sweep = rot >= 0 ? 2 * kPi : -2 * kPi;
  const double step = r > kChord ? 2 * std::acos(1 - kChord / r) : kPi / 2;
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

Paths Offset(const Paths& in, double delta, ClipperLib::EndType ends) {
  ClipperLib::ClipperOffset o(2.0, kChord * kScale);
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

// The tool's path in the plane: consecutive moves joined into polylines.
Paths Centres(const std::vector<const Move*>& moves) {
  Paths out;
  std::vector<Point> run;
  auto flush = [&] {
    if (!run.empty()) {
      Path p;
      for (const Point& q : run) p.push_back(Int(q.x, q.y));
      out.push_back(std::move(p));
    }
    run.clear();
  };
  for (const Move* m : moves) {
    if (!run.empty() &&
        (std::fabs(run.back().x - m->x0) > 1e-9 || std::fabs(run.back().y - m->y0) > 1e-9))
      flush();
    if (run.empty()) run.push_back({m->x0, m->y0});
    if (m->arc)
      AppendArc(run, m->x0, m->y0, m->x1, m->y1, m->cx, m->cy, m->rot);
    else
      run.push_back({m->x1, m->y1});
  }
  flush();
  return out;
}

std::string Fmt(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.4f", v);
  return b;
}

}  // namespace

Ring RectRing(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Ring CircleRing(double cx, double cy, double r) {
  Ring ring{{cx + r, cy}};
  AppendArc(ring, cx + r, cy, cx + r, cy, cx, cy, 1);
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
                s.Rot);
    else
      ring.push_back({s.xyEnd[0], s.xyEnd[1]});
  }
  if (ring.size() > 1 &&
      std::hypot(ring.front().x - ring.back().x, ring.front().y - ring.back().y) < 1e-9)
    ring.pop_back();
  return ring;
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
      R"(\b(STRAIGHT_TRAVERSE|STRAIGHT_FEED|ARC_FEED|CHANGE_TOOL)\(([^)]*)\))");
  std::vector<Move> out;
  double x = 0, y = 0, z = 0;
  int tool = 0;
  std::istringstream lines(canon);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, call)) continue;
    std::vector<double> a;
    std::string args = m[2].str();
    std::replace(args.begin(), args.end(), ',', ' ');
    std::istringstream in(args);
    for (double v; in >> v;) a.push_back(v);
    const std::string name = m[1].str();
    if (name == "CHANGE_TOOL") {
      if (!a.empty()) tool = static_cast<int>(a[0]);
      continue;
    }
    Move mv{x, y, z};
    mv.tool = tool;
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
  if (std::system("command -v rs274 >/dev/null 2>&1") != 0) return run;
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
  // Interpreters running at once share memory and can crash: one at a time.
  const std::string cmd = "cd '" + dir.string() +
                          "' && flock \"${TMPDIR:-/tmp}/kcam-rs274.lock\" rs274 -g -t tools.tbl "
                          "program.ngc canon.txt </dev/null >messages.txt 2>&1";
  const int rc = std::system(cmd.c_str());
  run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  auto read = [&](const char* name) {
    std::ifstream f(dir / name);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  };
  run.canon = read("canon.txt");
  run.messages = read("messages.txt");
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
    s += "gouge of " + Fmt(gougeArea) + " mm2 near (" + Fmt(gougeAt.x) + ", " + Fmt(gougeAt.y) +
         "); ";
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

  Paths allowed = Normalized(job.allowed);
  if (job.allowance > 0) allowed = Offset(allowed, -job.allowance, ClipperLib::etClosedPolygon);
  Paths reach = Offset(Offset(allowed, -job.toolRadius, ClipperLib::etClosedPolygon),
                       job.toolRadius, ClipperLib::etClosedPolygon);
  if (job.material) reach = Boolean(reach, Normalized(*job.material), ClipperLib::ctIntersection);

  // Gouge: everything the tool sweeps below the top, against the allowed region grown by
  // the tolerance.
  const Paths swept = Offset(Centres(below), job.toolRadius, ClipperLib::etOpenRound);
  const Paths outside =
      Boolean(swept, Offset(allowed, job.gougeTolerance, ClipperLib::etClosedPolygon),
              ClipperLib::ctDifference);
  v.gougeArea = Largest(outside, v.gougeAt);
  v.gouge = v.gougeArea > 1e-9;

  // Missed material, level by level from the top: the material at a level is cut by every
  // move at or below it.
  for (double z : levels) {
    std::vector<const Move*> cutting;
    for (const Move* m : below)
      if (std::max(m->z0, m->z1) <= z + kLevelTol) cutting.push_back(m);
    const Paths cut = Offset(Centres(cutting), job.toolRadius, ClipperLib::etOpenRound);
    Paths left = Boolean(reach, cut, ClipperLib::ctDifference);
    left = Offset(Offset(left, -job.sliverWidth / 2, ClipperLib::etClosedPolygon),
                  job.sliverWidth / 2, ClipperLib::etClosedPolygon);
    Point at;
    const double area = Largest(left, at);
    if (area > 1e-9 && area > v.missedArea) {
      v.missed = true;
      v.missedArea = area;
      v.missedAt = at;
      v.missedZ = z;
    }
  }
  return v;
}

}  // namespace machining
