// Stacked solids built face by face: every level's outlines are extruded into walls, and
// the floors and ceilings between levels are planar faces bounded by the walls' own edges,
// so the faces close into a shell without sewing or booleans.
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepLib.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <ShapeFix_Shell.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <algorithm>
#include <atomic>
#include <barrier>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <gp_Pln.hxx>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

#include "Guard.h"
#include "MathConstants.h"
#include "SolidShape.h"
#include "Solids.h"

namespace solids {

namespace stacked {

struct Xy {
  double x, y;
};

// The edges of a polygon sorted into bands of y, so that a line across it at some y meets
// only the edges of one band. Edge i runs from point i to the point before it.
struct Bands {
  double y0 = 0, height = 0;
  std::vector<uint32_t> start;  // band k holds edges[start[k]] up to edges[start[k + 1]]
  std::vector<uint32_t> edges;
  size_t Band(double y) const {
    const double k = std::floor((y - y0) / height), last = static_cast<double>(start.size() - 2);
    return k > 0 ? static_cast<size_t>(std::min(k, last)) : 0;
  }
};

// How the polygon of the arc from a through m to b runs: round c from the angle t0 by
// `sweep` in n steps. No steps when the points lie on a line.
struct ArcSteps {
  Xy c{0, 0};
  double r = 0, t0 = 0, sweep = 0;
  int n = 0;
};

// The polygon of an outline, shared by the loops of one outline at several heights. It
// holds points a sag of at most 1e-5 from every arc, often a million, yet an outline is
// mostly asked no more than whether a few points lie inside it. So a coarse polygon through
// the same corners answers, each arc in a few chords, for every point farther from each arc
// than the farther of the two polygons strays from it: such a point is inside both polygons
// or neither. The fine polygon is made only when a point comes closer, or a measure of it
// cannot be told from the pieces.
struct Plan {
  struct Piece {
    Xy start;                  // the fine polygon's point where the piece starts
    ArcSteps steps;            // none for a straight piece
    double guard = 0;          // points this near the arc are asked of the fine polygon
    Xy low{0, 0}, high{0, 0};  // the arc's box widened by its guard
  };
  std::vector<Piece> pieces;
  size_t points = 0;         // the fine polygon's count
  Xy low{0, 0}, high{0, 0};  // a box round the fine polygon
  std::vector<Xy> coarse;
  Bands coarseBands;  // none for a small polygon
  Bands arcs;         // the arcs by their boxes' heights; none for few arcs

  // The fine polygon, its bands and its box, made once when first asked for (FinePolygon),
  // from any thread.
  struct Fine {
    std::vector<Xy> polygon;
    Bands bands;  // none for a small polygon
    Xy low{0, 0}, high{0, 0};
  };
  mutable std::once_flag made;
  mutable Fine fine;
};

// One outline of one level: its walls, its bottom and top wires, and its plan, for telling
// which outlines lie inside which.
// Its walls face away from the inside of the outline; a level turns them where the material
// lies outside (a hole).
struct Loop {
  TopoDS_Wire bottom, top;
  std::shared_ptr<const Plan> plan;
  Xy First() const { return plan->pieces.front().start; }  // the polygon's first point
  std::vector<TopoDS_Shape> walls;
  Xy probe{0, 0};  // a point just inside the outline
  bool counterClockwise = true;
};

// What one level's outlines gave.
struct LevelFaces {
  std::vector<Loop> loops;
  bool oriented = true;  // every loop's walls face away from its inside
};

struct BegunRest;  // a shell begun for a later cut of a stack

}  // namespace stacked

// The levels of a stacked shape and what each gave, so that a cut of the shape builds again
// only the levels it changes; the walls are the shape's own faces.
// A level's outlines are held, not copied: a cut keeps most levels as they are, and a
// stack's outlines run to tens of thousands of pieces.
struct Stack {
  struct Level {
    double z0 = 0, z1 = 0;
    std::shared_ptr<const std::vector<Outline>> outlines;
  };
  std::vector<Level> levels;
  std::vector<std::shared_ptr<const stacked::LevelFaces>> built;
  // The shell of what stays of the prism this stack was cut from, less the stack, begun
  // while the cut was made, for the cut of that prism that the display makes next; the first
  // such cut takes it.
  mutable std::mutex restTaken;
  mutable std::shared_ptr<stacked::BegunRest> rest;
};

namespace {

constexpr double kSame = 1e-7;    // points closer than this are one vertex
constexpr double kSag = 1e-5;     // how far the polygon of an arc strays from it
constexpr double kInward = 1e-5;  // how far a probe lies inside its outline
constexpr size_t kWorkers = 4;    // the threads that build a stack's levels
using kcam::kPi;
using stacked::ArcSteps;
using stacked::Bands;
using stacked::LevelFaces;
using stacked::Loop;
using stacked::Plan;
using stacked::Xy;

// The circle through three points; false when they lie on a line. Worked out from a, so
// that far from the origin the squares of the coordinates do not drown the circle.
bool Circle(Xy a, Xy m, Xy b, Xy& c, double& r) {
  const double mx = m.x - a.x, my = m.y - a.y, bx = b.x - a.x, by = b.y - a.y;
  double d = 2 * (mx * by - bx * my);
  if (std::abs(d) < 1e-12) return false;
  const double m2 = mx * mx + my * my, b2 = bx * bx + by * by;
  const double cx = (m2 * by - b2 * my) / d, cy = (b2 * mx - m2 * bx) / d;
  c = {a.x + cx, a.y + cy};
  r = std::hypot(cx, cy);
  return true;
}

ArcSteps StepsOf(Xy a, Xy m, Xy b) {
  ArcSteps s;
  if (!Circle(a, m, b, s.c, s.r)) return s;
  const Xy c = s.c;
  double t0 = std::atan2(a.y - c.y, a.x - c.x), tm = std::atan2(m.y - c.y, m.x - c.x),
         t1 = std::atan2(b.y - c.y, b.x - c.x);
  auto ccw = [](double from, double to) {
    double d = std::fmod(to - from, 2 * kPi);
    return d < 0 ? d + 2 * kPi : d;
  };
  double sweep = ccw(t0, t1);
  bool forward = ccw(t0, tm) < sweep;
  if (!forward) sweep = sweep - 2 * kPi;
  if (std::abs(sweep) < 1e-12) sweep = 2 * kPi;
  double step = s.r > kSag ? 2 * std::acos(std::max(-1.0, 1 - kSag / s.r)) : kPi / 2;
  s.n = std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / step)), 2, 4096);
  s.t0 = t0, s.sweep = sweep;
  return s;
}

// The direction from the arc's centre to its fresh point k: one of every 32 points along
// it is worked out afresh, the rest turned from the one before.
Xy Turn(const ArcSteps& s, int k) {
  const double t = s.t0 + s.sweep * k / s.n;
  return {std::cos(t), std::sin(t)};
}

// The polygon's point where the arc starts (a alone without steps).
Xy ArcStart(Xy a, const ArcSteps& s) {
  if (s.n == 0) return a;
  const Xy u = Turn(s, 0);
  return {s.c.x + s.r * u.x, s.c.y + s.r * u.y};
}

// Points along the arc from a by its steps, its end left out; a alone without steps.
void ArcPoints(Xy a, const ArcSteps& s, std::vector<Xy>& out) {
  if (s.n == 0) {
    out.push_back(a);
    return;
  }
  const int n = s.n;
  // Each point turned from the one before by the step, and taken afresh every 32 points so
  // that the turns' rounding stays far below the sag.
  const double turnCos = std::cos(s.sweep / n), turnSin = std::sin(s.sweep / n);
  double ux = 0, uy = 0;
  for (int k = 0; k < n; ++k) {
    if (k % 32 == 0) {
      const Xy u = Turn(s, k);
      ux = u.x, uy = u.y;
    } else {
      const double x = ux * turnCos - uy * turnSin;
      uy = ux * turnSin + uy * turnCos, ux = x;
    }
    out.push_back({s.c.x + s.r * ux, s.c.y + s.r * uy});
  }
}

double SignedArea(const std::vector<Xy>& p) {
  double a = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    const Xy &u = p[i], &v = p[(i + 1) % n];
    a += u.x * v.y - v.x * u.y;
  }
  return a / 2;
}

// Whether the line from q towards +x crosses the polygon's edge from point i to point j.
bool Crosses(const std::vector<Xy>& p, size_t i, size_t j, Xy q) {
  const Xy &a = p[i], &b = p[j];
  return (a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x;
}

// Polygons of fewer points are searched edge by edge.
constexpr size_t kBanded = 64;

// Items 0 to n - 1 by bands of y from y0 to y1, each in the bands its span of y, from
// low[i] to high[i], meets, about eight to a band; the items in `left` in none.
Bands SpanBands(const std::vector<double>& low, const std::vector<double>& high,
                const std::vector<bool>& left, size_t items, double y0, double y1) {
  Bands b;
  const size_t n = low.size();
  if (items == 0 || n > UINT32_MAX) return b;
  // Fewer bands while items that span many would fill them with more than 4n entries.
  // Each item's first and last band, worked out once for each count tried.
  std::vector<uint32_t> first(n), last(n);
  for (size_t count = std::max<size_t>(items / 8, 1); count >= 1; count /= 2) {
    b.y0 = y0, b.height = (y1 - y0) / static_cast<double>(count);
    b.start.assign(count + 2, 0);
    size_t entries = 0;
    for (size_t i = 0; i < n; ++i) {
      if (left[i]) continue;
      first[i] = static_cast<uint32_t>(b.Band(low[i]));
      last[i] = static_cast<uint32_t>(b.Band(high[i]));
      entries += last[i] - first[i] + 1;
    }
    if (entries > 4 * items && count > 1) continue;
    for (size_t i = 0; i < n; ++i)
      if (!left[i])
        for (size_t k = first[i]; k <= last[i]; ++k) ++b.start[k + 1];
    for (size_t k = 1; k < b.start.size(); ++k) b.start[k] += b.start[k - 1];
    b.edges.resize(entries);
    std::vector<uint32_t> fill(b.start.begin(), b.start.end() - 1);
    for (size_t i = 0; i < n; ++i)
      if (!left[i])
        for (size_t k = first[i]; k <= last[i]; ++k) b.edges[fill[k]++] = static_cast<uint32_t>(i);
    return b;
  }
  return {};
}

// The polygon's edges by bands of y, about eight to a band; none when the polygon is small
// or lies flat.
Bands MakeBands(const std::vector<Xy>& p) {
  const size_t n = p.size();
  if (n < kBanded || n > UINT32_MAX) return {};
  double y0 = p[0].y, y1 = y0;
  for (const Xy& q : p) y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
  if (!(y1 > y0)) return {};
  std::vector<double> low(n), high(n);
  for (size_t i = 0, j = n - 1; i < n; j = i++)
    low[i] = std::min(p[i].y, p[j].y), high[i] = std::max(p[i].y, p[j].y);
  return SpanBands(low, high, std::vector<bool>(n, false), n, y0, y1);
}

// Inside the polygon by parity. An edge a line at q.y crosses has one end at or below q.y
// and the other above, so it lies in q.y's band: the bands give the same answer as every
// edge.
bool InPolygon(const std::vector<Xy>& p, const Bands& bands, Xy q) {
  const size_t n = p.size();
  bool in = false;
  if (bands.start.empty()) {
    for (size_t i = 0, j = n - 1; i < n; j = i++)
      if (Crosses(p, i, j, q)) in = !in;
    return in;
  }
  const size_t k = bands.Band(q.y);
  for (uint32_t e = bands.start[k]; e < bands.start[k + 1]; ++e) {
    const size_t i = bands.edges[e];
    if (Crosses(p, i, i == 0 ? n - 1 : i - 1, q)) in = !in;
  }
  return in;
}

const Plan::Fine& FinePolygon(const Plan& plan) {
  std::call_once(plan.made, [&plan] {
    Plan::Fine& fine = plan.fine;
    fine.polygon.reserve(plan.points);
    for (const Plan::Piece& p : plan.pieces) ArcPoints(p.start, p.steps, fine.polygon);
    fine.bands = MakeBands(fine.polygon);
    fine.low = fine.high = fine.polygon[0];
    for (const Xy& q : fine.polygon) {
      fine.low = {std::min(fine.low.x, q.x), std::min(fine.low.y, q.y)};
      fine.high = {std::max(fine.high.x, q.x), std::max(fine.high.y, q.y)};
    }
  });
  return plan.fine;
}

// The angle from `from` to `to` in the arc's travel, from 0 up to a full turn.
double Along(const ArcSteps& s, double from, double to) {
  double d = std::fmod(s.sweep > 0 ? to - from : from - to, 2 * kPi);
  return d < 0 ? d + 2 * kPi : d;
}

// Whether the direction at angle t from the arc's centre lies within its sweep, taken
// widely near either end.
bool WithinSweep(const ArcSteps& s, double t) {
  constexpr double kWide = 1e-9;
  const double d = Along(s, s.t0, t);
  return d <= std::abs(s.sweep) + kWide || d >= 2 * kPi - kWide;
}

// No farther from the arc than q is: its distance from the circle where q lies within the
// sweep, else from the nearer end.
double NearArc(const Plan::Piece& p, Xy end, Xy q) {
  const ArcSteps& s = p.steps;
  if (WithinSweep(s, std::atan2(q.y - s.c.y, q.x - s.c.x)))
    return std::abs(std::hypot(q.x - s.c.x, q.y - s.c.y) - s.r);
  return std::min(std::hypot(q.x - p.start.x, q.y - p.start.y),
                  std::hypot(q.x - end.x, q.y - end.y));
}

// Inside the loop's polygon. Outside its box nothing crosses the line from q; a point
// farther from every arc than its guard is inside the coarse polygon just when it is inside
// the fine one; nearer, the fine polygon is asked.
// The arcs whose boxes reach q's height are those of its band.
bool InPolygon(const Loop& l, Xy q) {
  const Plan& plan = *l.plan;
  if (q.y < plan.low.y || q.y > plan.high.y || q.x < plan.low.x || q.x > plan.high.x) return false;
  const size_t n = plan.pieces.size();
  auto near = [&](size_t i) {
    const Plan::Piece& p = plan.pieces[i];
    return p.steps.n != 0 && q.x >= p.low.x && q.x <= p.high.x && q.y >= p.low.y &&
           q.y <= p.high.y && NearArc(p, plan.pieces[(i + 1) % n].start, q) <= p.guard;
  };
  bool nearArc = false;
  if (plan.arcs.start.empty()) {
    for (size_t i = 0; i < n && !nearArc; ++i) nearArc = near(i);
  } else {
    const size_t k = plan.arcs.Band(q.y);
    for (uint32_t e = plan.arcs.start[k]; e < plan.arcs.start[k + 1] && !nearArc; ++e)
      nearArc = near(plan.arcs.edges[e]);
  }
  if (nearArc) {
    const Plan::Fine& fine = FinePolygon(plan);
    return InPolygon(fine.polygon, fine.bands, q);
  }
  return InPolygon(plan.coarse, plan.coarseBands, q);
}

// A point just inside the edge from a to b of length `length` (on the side a
// counter-clockwise polygon encloses when `ccw`).
Xy ProbeOff(Xy a, Xy b, double length, bool ccw) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double s = ccw ? 1 : -1;  // left of a counter-clockwise edge is inside
  return {(a.x + b.x) / 2 - s * dy / length * kInward, (a.y + b.y) / 2 + s * dx / length * kInward};
}

// A point just inside the outline (on the side its polygon encloses), off the polygon's
// longest edge (the first of the longest). Found among the straight pieces when every
// chord of every arc is shorter; else among the fine polygon's edges.
Xy Probe(const Plan& plan, bool ccw, double margin) {
  const size_t pieces = plan.pieces.size();
  size_t best = 0;
  double longest = -1, chords = 0;
  for (size_t i = 0; i < pieces; ++i) {
    const Plan::Piece& p = plan.pieces[i];
    if (p.steps.n > 0) {
      chords = std::max(chords,
                        2 * p.steps.r * std::sin(std::abs(p.steps.sweep) / p.steps.n / 2) + margin);
      continue;
    }
    const Xy &a = p.start, &b = plan.pieces[(i + 1) % pieces].start;
    double len = std::hypot(b.x - a.x, b.y - a.y);
    if (len > longest) longest = len, best = i;
  }
  if (longest > chords)
    return ProbeOff(plan.pieces[best].start, plan.pieces[(best + 1) % pieces].start, longest, ccw);
  const std::vector<Xy>& polygon = FinePolygon(plan).polygon;
  const size_t n = polygon.size();
  longest = -1, best = 0;
  for (size_t i = 0; i < n; ++i) {
    const Xy &a = polygon[i], &b = polygon[(i + 1) % n];
    double len = std::hypot(b.x - a.x, b.y - a.y);
    if (len > longest) longest = len, best = i;
  }
  return ProbeOff(polygon[best], polygon[(best + 1) % n], longest, ccw);
}

// How far the polygon of an arc in `count` equal chords strays from it.
double Sag(const ArcSteps& s, int count) {
  const double half = std::sin(std::abs(s.sweep) / count / 4);
  return 2 * s.r * half * half;
}

// The arc's box: its ends and the points of its circle straight across from the centre
// that lie within its sweep.
void ArcBox(const ArcSteps& s, Xy start, Xy end, Xy& low, Xy& high) {
  low = {std::min(start.x, end.x), std::min(start.y, end.y)};
  high = {std::max(start.x, end.x), std::max(start.y, end.y)};
  for (int k = 0; k < 4; ++k)
    if (WithinSweep(s, k * kPi / 2)) {
      const double x = s.c.x + (k == 0 ? s.r : k == 2 ? -s.r : 0);
      const double y = s.c.y + (k == 1 ? s.r : k == 3 ? -s.r : 0);
      low = {std::min(low.x, x), std::min(low.y, y)};
      high = {std::max(high.x, x), std::max(high.y, y)};
    }
}

constexpr double kCoarseSag = 1e-3;  // how far the coarse polygon of an arc strays from it

// The plan of an outline of `ps` whose arcs run by `steps`, its orientation and a probe
// inside it; false when its polygon encloses no area.
bool MakePlan(const std::vector<OutlinePiece>& ps, const std::vector<ArcSteps>& steps, Plan& plan,
              bool& ccw, Xy& probe) {
  const size_t n = ps.size();
  plan.pieces.resize(n);
  plan.points = 0;
  for (size_t i = 0; i < n; ++i) {
    plan.pieces[i].start = ArcStart({ps[i].x, ps[i].y}, steps[i]);
    plan.pieces[i].steps = steps[i];
    plan.points += std::max(steps[i].n, 1);
  }
  if (plan.points < 3) return false;
  // Boxes, guards and the coarse polygon. The margin covers the rounding of the polygons'
  // points, a few parts in 1e16 of the coordinates.
  double size = 1;
  for (size_t i = 0; i < n; ++i) {
    const ArcSteps& s = steps[i];
    const Xy a = plan.pieces[i].start;
    size = std::max({size, std::abs(a.x), std::abs(a.y)});
    if (s.n > 0) size = std::max({size, std::abs(s.c.x) + s.r, std::abs(s.c.y) + s.r});
  }
  const double margin = 1e-9 * size;
  plan.low = plan.high = plan.pieces[0].start;
  plan.coarse.clear();
  double length = 0, arcs = 0;  // the outline's length; a bound of the arcs' area terms
  for (size_t i = 0; i < n; ++i) {
    Plan::Piece& p = plan.pieces[i];
    const ArcSteps& s = p.steps;
    const Xy end = plan.pieces[(i + 1) % n].start;
    plan.coarse.push_back(p.start);
    if (s.n == 0) {
      p.low = p.high = p.start;
      length += std::hypot(end.x - p.start.x, end.y - p.start.y);
    } else {
      const double step = s.r > kCoarseSag ? 2 * std::acos(1 - kCoarseSag / s.r) : kPi / 2;
      const int count = std::clamp(static_cast<int>(std::ceil(std::abs(s.sweep) / step)), 2, 4096);
      for (int k = 1; k < count; ++k) {
        const double t = s.t0 + s.sweep * k / count;
        plan.coarse.push_back({s.c.x + s.r * std::cos(t), s.c.y + s.r * std::sin(t)});
      }
      p.guard = std::max(Sag(s, s.n), Sag(s, count)) + margin;
      ArcBox(s, p.start, end, p.low, p.high);
      length += s.r * std::abs(s.sweep);
      arcs += s.r * s.r * (s.n + 1);
    }
    plan.low = {std::min(plan.low.x, p.low.x), std::min(plan.low.y, p.low.y)};
    plan.high = {std::max(plan.high.x, p.high.x), std::max(plan.high.y, p.high.y)};
    p.low = {p.low.x - p.guard, p.low.y - p.guard};
    p.high = {p.high.x + p.guard, p.high.y + p.guard};
  }
  plan.low = {plan.low.x - margin, plan.low.y - margin};
  plan.high = {plan.high.x + margin, plan.high.y + margin};
  plan.coarseBands = MakeBands(plan.coarse);
  std::vector<double> low(n), high(n);
  std::vector<bool> straight(n);
  size_t arcCount = 0;
  for (size_t i = 0; i < n; ++i) {
    low[i] = plan.pieces[i].low.y, high[i] = plan.pieces[i].high.y;
    straight[i] = plan.pieces[i].steps.n == 0;
    arcCount += straight[i] ? 0 : 1;
  }
  if (arcCount >= kBanded && plan.high.y > plan.low.y)
    plan.arcs = SpanBands(low, high, straight, arcCount, plan.low.y, plan.high.y);
  // Twice the fine polygon's area: the polygon through the pieces' starts, and for each arc
  // the polygon of its chords closed by the chord from its start to its end. Its sign and
  // size are the fine polygon's unless the fine polygon's own sum, rounded at each of its
  // points, could come out nearer zero than the bound.
  double twice = 0;
  for (size_t i = 0; i < n; ++i) {
    const Xy u = plan.pieces[i].start, v = plan.pieces[(i + 1) % n].start;
    twice += u.x * v.y - v.x * u.y;
    if (const ArcSteps& s = steps[i]; s.n > 0)
      twice += s.r * s.r * (s.n * std::sin(s.sweep / s.n) - std::sin(s.sweep));
  }
  constexpr double kEps = std::numeric_limits<double>::epsilon();
  const double points = static_cast<double>(plan.points);
  const double bound = 16 * kEps * (points * size * (size + length) + size * length + arcs);
  if (std::abs(twice / 2) > 1e-12 + bound) {
    ccw = twice > 0;
  } else {
    const double area = SignedArea(FinePolygon(plan).polygon);
    if (std::abs(area) < 1e-12) return false;
    ccw = area > 0;
  }
  probe = Probe(plan, ccw, margin);
  return true;
}

// The straight or round side of an outline between heights: its edges along the bottom and
// the top, from a to b, on a line or on a circle round `centre` turning as `turn` says
// (1 counter-clockwise, -1 clockwise), and the wall's surface with each edge's curve on it.
struct Side {
  Xy a, b, centre{0, 0};
  int turn = 0;       // 0 for a line
  double r = 0;       // of the circle
  double length = 0;  // the parameter at b: the line's length or the arc's angle
  TopoDS_Edge bottom, top;
};

constexpr double kTolerance = 1e-7;  // of the edges and vertices made here

// An edge on `curve` from v0 at parameter 0 to v1 at parameter `length`. An end vertex's
// parameter is the edge's range there, so it need not be noted on the vertex; v0 is left as
// it is when `v0Shared` (another shape holds it, and shapes never change).
TopoDS_Edge Edge(const Handle(Geom_Curve) & curve, const TopoDS_Vertex& v0, const TopoDS_Vertex& v1,
                 double length, bool v0Shared = false) {
  BRep_Builder b;
  TopoDS_Edge e;
  b.MakeEdge(e, curve, kTolerance);
  b.Add(e, v0.Oriented(TopAbs_FORWARD));
  b.Add(e, v1.Oriented(TopAbs_REVERSED));
  b.Range(e, 0, length);
  if (!v0Shared) b.UpdateVertex(v0, 0, e, kTolerance);
  b.UpdateVertex(v1, length, e, kTolerance);
  return e;
}

// The side's curve at height z: the line from a towards b, or the circle round the centre
// at z with its parameter 0 at a, rising in the side's travel.
Handle(Geom_Curve) SideCurve(const Side& s, double z) {
  if (s.turn == 0)
    return new Geom_Line(gp_Pnt(s.a.x, s.a.y, z), gp_Dir(s.b.x - s.a.x, s.b.y - s.a.y, 0));
  gp_Ax2 axis(gp_Pnt(s.centre.x, s.centre.y, z), gp_Dir(0, 0, s.turn),
              gp_Dir(s.a.x - s.centre.x, s.a.y - s.centre.y, 0));
  return new Geom_Circle(axis, s.r);
}

// The wall of the side between the uprights `up0` at a and `up1` at b (edges rising from
// z0 by h), facing the right of the side's travel. Its surface's parameters are the bottom
// edge's along it and the height up it (down it on a clockwise circle, whose axis points
// down), so that every edge lies on it along a line of parameters. With `on`, the wall
// lies on the surface of a wall of the same side from the same height, whose bottom edge
// it shares: that edge has its curve on the surface already.
TopoDS_Face Wall(const Side& s, const TopoDS_Edge& up0, const TopoDS_Edge& up1, double z0, double h,
                 const Handle(Geom_Surface) & on = nullptr) {
  Handle(Geom_Surface) surface = on;
  const double rise = s.turn < 0 ? -h : h;
  if (surface.IsNull() && s.turn == 0) {
    const gp_Dir along(s.b.x - s.a.x, s.b.y - s.a.y, 0);
    const gp_Dir right(along.Y(), -along.X(), 0);
    surface = new Geom_Plane(gp_Ax3(gp_Pnt(s.a.x, s.a.y, z0), right, along));
  } else if (surface.IsNull()) {
    gp_Ax3 axis(gp_Pnt(s.centre.x, s.centre.y, z0), gp_Dir(0, 0, s.turn),
                gp_Dir(s.a.x - s.centre.x, s.a.y - s.centre.y, 0));
    surface = new Geom_CylindricalSurface(axis, s.r);
  }
  BRep_Builder b;
  TopoDS_Face f;
  b.MakeFace(f, surface, kTolerance);
  auto curveOn = [&](const TopoDS_Edge& e, gp_Pnt2d from, gp_Dir2d dir) {
    b.UpdateEdge(e, new Geom2d_Line(from, dir), f, kTolerance);
  };
  if (on.IsNull()) curveOn(s.bottom, {0, 0}, {1, 0});
  curveOn(s.top, {0, rise}, {1, 0});
  curveOn(up0, {0, 0}, {0, rise > 0 ? 1.0 : -1.0});
  curveOn(up1, {s.length, 0}, {0, rise > 0 ? 1.0 : -1.0});
  // Round the side: along the bottom, up at b, back along the top, down at a. That runs
  // counter-clockwise in the parameters where the height rises with them.
  TopoDS_Wire w;
  b.MakeWire(w);
  b.Add(w, s.bottom);
  b.Add(w, up1);
  b.Add(w, s.top.Reversed());
  b.Add(w, up0.Reversed());
  w.Closed(Standard_True);
  // A plane's normal and a counter-clockwise circle's outward one lie on the right of the
  // travel; a clockwise circle's outward normal lies on its left.
  const bool right = s.turn >= 0;
  b.Add(f, right ? w : TopoDS::Wire(w.Reversed()));
  return right ? f : TopoDS::Face(f.Reversed());
}

// Loops of fewer sides are built by one thread.
constexpr size_t kSidesPerThread = 256;

// Runs `each(from, to)` and then `beside(from, to)` over [0, n) in runs, up to `workers`
// threads at once where each would have kSidesPerThread or more. `each` touches only its own
// items; `beside` touches the item after its last as well, so its runs are side by side
// stretches, the even ones together and then the odd ones, so that no two that meet go at
// once (the last meets the first round the loop). Each thread starts once and holds two
// stretches: it runs `each` over both, waits for the others, then `beside` over the even
// one, waits again, and over the odd one. What the first of them raised is raised once all
// have ended, as it is when the caller runs them all itself.
bool InRuns(size_t n, size_t workers, const std::function<void(size_t, size_t)>& each,
            const std::function<void(size_t, size_t)>& beside) {
  const size_t threads = std::min(workers, n / kSidesPerThread);
  if (threads < 2) {
    each(0, n);
    beside(0, n);
    return true;
  }
  const size_t runs = 2 * threads;
  auto start = [&](size_t r) { return n * r / runs; };
  std::atomic<bool> failed{false};
  std::mutex firstMutex;
  std::exception_ptr first;
  // Nothing may leave a thread by an exception: the first is kept for the caller, and after
  // it the rest is left undone.
  const auto keep = [&](std::exception_ptr raised) {
    std::lock_guard lock(firstMutex);
    if (!first) first = std::move(raised);
    failed = true;
  };
  auto guarded = [&](const std::function<void(size_t, size_t)>& run, size_t from, size_t to) {
    if (failed) return;
    try {
      run(from, to);
    } catch (const Standard_Failure&) {
      keep(std::current_exception());
    } catch (const std::exception&) {
      keep(std::current_exception());
    }
  };
  std::barrier<> step(static_cast<std::ptrdiff_t>(threads));
  // The work of the threads `held` (the caller holds its own and those of threads that could
  // not start).
  auto phases = [&](const std::vector<size_t>& held) {
    for (size_t t : held) guarded(each, start(2 * t), start(2 * t + 2));
    step.arrive_and_wait();
    for (size_t t : held) guarded(beside, start(2 * t), start(2 * t + 1));
    step.arrive_and_wait();
    for (size_t t : held) guarded(beside, start(2 * t + 1), start(2 * t + 2));
  };
  std::vector<size_t> mine{0};
  std::vector<std::thread> others;
  others.reserve(threads);  // before any starts: a thread left unjoined would end the program
  for (size_t t = 1; t < threads; ++t) {
    try {
      others.emplace_back(phases, std::vector<size_t>{t});
    } catch (const std::system_error&) {
      mine.push_back(t);  // no thread to be had: this one runs its share
      step.arrive_and_drop();
    }
  }
  phases(mine);
  for (auto& t : others) t.join();
  if (first) std::rethrow_exception(first);
  return true;
}

// The outline as a wire at height z with its polygon, and its walls facing away from its
// inside, each made with its surface and the curves of its edges on it; false when it gives
// none. `same` is the outline's loop at other heights, when made; with `sameBottom` it
// stands on the same bottom (its level was cut lower), and its corners there, its bottom
// edges and wire and its walls' surfaces are this loop's too. Up to `workers` threads build
// the corners and walls of a loop of many sides.
bool MakeLoop(const Outline& o, double z0, double z1, Loop& loop, bool& oriented,
              const Loop* same = nullptr, bool sameBottom = false, size_t workers = 1) {
  oriented = false;
  // Pieces whose start repeats the previous one's are dropped.
  std::vector<OutlinePiece> ps;
  for (const auto& p : o)
    if (ps.empty() || std::hypot(p.x - ps.back().x, p.y - ps.back().y) > kSame || p.arc)
      ps.push_back(p);
  while (ps.size() > 1 &&
         std::hypot(ps.back().x - ps.front().x, ps.back().y - ps.front().y) <= kSame &&
         !ps.back().arc)
    ps.pop_back();
  if (ps.empty() || (ps.size() == 1 && !ps[0].arc)) return false;
  const double h = z1 - z0;
  if (!(h > 0)) return false;
  const size_t n = ps.size();
  // How each arc's polygon runs. The same outline at other heights has its plan already.
  if (same) {
    loop.plan = same->plan;
    loop.probe = same->probe;
    loop.counterClockwise = same->counterClockwise;
  } else {
    std::vector<ArcSteps> steps(n);
    for (size_t i = 0; i < n; ++i) {
      const OutlinePiece& p = ps[i];
      const OutlinePiece& q = ps[(i + 1) % n];
      if (p.arc) steps[i] = StepsOf({p.x, p.y}, {p.xMid, p.yMid}, {q.x, q.y});
    }
    auto plan = std::make_shared<Plan>();
    if (!MakePlan(ps, steps, *plan, loop.counterClockwise, loop.probe)) return false;
    loop.plan = std::move(plan);
  }
  std::vector<Side> sides(n);
  for (size_t i = 0; i < n; ++i) {
    const OutlinePiece& p = ps[i];
    const OutlinePiece& q = ps[(i + 1) % n];
    Side& s = sides[i];
    s.a = {p.x, p.y}, s.b = {q.x, q.y};
    if (p.arc) {
      const Xy m{p.xMid, p.yMid};
      if (!Circle(s.a, m, s.b, s.centre, s.r)) return false;
      // Points in counter-clockwise order round a circle turn left.
      const double cross = (m.x - s.a.x) * (s.b.y - m.y) - (m.y - s.a.y) * (s.b.x - m.x);
      s.turn = cross > 0 ? 1 : -1;
      double sweep = s.turn * (std::atan2(s.b.y - s.centre.y, s.b.x - s.centre.x) -
                               std::atan2(s.a.y - s.centre.y, s.a.x - s.centre.x));
      sweep = std::fmod(sweep, 2 * kPi);
      if (sweep < 0) sweep += 2 * kPi;
      if (!(sweep > 1e-12)) return false;
      s.length = sweep;
    } else {
      s.length = std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
      if (!(s.length > kSame)) return false;
    }
  }
  // The bottom edges of `same`, side by side, when this loop shares them: each must start at
  // its corner.
  std::vector<TopoDS_Edge> lows;
  if (same && sameBottom && same->walls.size() == n) {
    lows.reserve(n);
    for (TopoDS_Iterator it(same->bottom); it.More() && lows.size() <= n; it.Next())
      lows.push_back(TopoDS::Edge(it.Value()));
    bool fits = lows.size() == n;
    for (size_t i = 0; fits && i < n; ++i)
      fits = BRep_Tool::Pnt(TopExp::FirstVertex(lows[i])).IsEqual({ps[i].x, ps[i].y, z0}, kSame);
    if (!fits) lows.clear();
  }
  const bool shared = !lows.empty();
  // Each corner's vertices at the bottom and the top, and the upright edge between them.
  std::vector<TopoDS_Vertex> bottoms(n), tops(n);
  std::vector<TopoDS_Edge> ups(n);
  auto cornersFrom = [&](size_t from, size_t to) {
    BRep_Builder builder;
    for (size_t i = from; i < to; ++i) {
      if (shared)
        bottoms[i] = TopExp::FirstVertex(lows[i]);
      else
        builder.MakeVertex(bottoms[i], gp_Pnt(ps[i].x, ps[i].y, z0), kTolerance);
      builder.MakeVertex(tops[i], gp_Pnt(ps[i].x, ps[i].y, z1), kTolerance);
      ups[i] = Edge(new Geom_Line(gp_Pnt(ps[i].x, ps[i].y, z0), gp_Dir(0, 0, 1)), bottoms[i],
                    tops[i], h, shared);
    }
  };
  // Each side's bottom and top edges and its wall, which faces away from the inside: the
  // outside of a counter-clockwise outline is on the right of its travel.
  std::vector<TopoDS_Shape> walls(n);
  auto sidesFrom = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      Side& s = sides[i];
      const size_t next = (i + 1) % n;
      s.bottom = shared ? lows[i] : Edge(SideCurve(s, z0), bottoms[i], bottoms[next], s.length);
      s.top = Edge(SideCurve(s, z1), tops[i], tops[next], s.length);
      TopLoc_Location at;
      TopoDS_Face wall =
          Wall(s, ups[i], ups[next], z0, h,
               shared ? BRep_Tool::Surface(TopoDS::Face(same->walls[i]), at) : nullptr);
      walls[i] = loop.counterClockwise ? TopoDS_Shape(wall) : wall.Reversed();
    }
  };
  if (!InRuns(n, workers, cornersFrom, sidesFrom)) return false;
  // The bottom and top wires, put together edge by edge: their edges share their vertices
  // as made, which the wire maker would search for among all the wire's vertices.
  BRep_Builder builder;
  if (shared) {
    loop.bottom = same->bottom;
  } else {
    builder.MakeWire(loop.bottom);
    for (const Side& s : sides) builder.Add(loop.bottom, s.bottom);
    loop.bottom.Closed(Standard_True);
  }
  builder.MakeWire(loop.top);
  for (const Side& s : sides) builder.Add(loop.top, s.top);
  loop.top.Closed(Standard_True);
  loop.walls = std::move(walls);
  oriented = true;
  return true;
}

// The faces of a stack as they are put together, and how they meet: every loop's walls,
// joined to each other through their uprights, and each use of a loop's bottom or top wire
// by its walls or by a floor or ceiling.
struct Closing {
  struct WireUse {
    const TopoDS_TShape* wire;
    int part;   // the part that uses it
    int sense;  // +1 along the wire, -1 back
  };
  // A loop's walls, as made or turned, or a floor or ceiling of its own. The walls are only
  // pointed at until they go into a shell: every copy of a face touches it, and a stack has
  // tens of thousands of walls.
  struct Part {
    const Loop* loop = nullptr;
    bool turned = false;
    TopoDS_Shape floor;
  };
  std::vector<Part> parts;
  std::vector<WireUse> wires;

  // The loop's walls, turned when `turned`. A wall made to face the right of its travel runs
  // its bottom edge forward and its top edge back; a clockwise loop's walls are turned.
  void AddWalls(const Loop& l, bool turned) {
    const int part = static_cast<int>(parts.size());
    parts.push_back({&l, turned, {}});
    const int sense = (l.counterClockwise ? 1 : -1) * (turned ? -1 : 1);
    wires.push_back({l.bottom.TShape().get(), part, sense});
    wires.push_back({l.top.TShape().get(), part, -sense});
  }
  // Adds the part's faces to the shell.
  static void AddTo(const Part& p, TopoDS_Shell& shell) {
    BRep_Builder b;
    if (!p.loop) {
      b.Add(shell, p.floor);
      return;
    }
    // Turned walls go in through the shell turned, which turns each face as it goes in:
    // no turned copy of each is made and dropped.
    TopoDS_Shape into = p.turned ? shell.Reversed() : shell;
    // Adding a face writes its count of users and its flags, most often the first touch of
    // it since it was made: the walls a few ahead are brought in meanwhile.
    constexpr size_t kAhead = 8;
    const std::vector<TopoDS_Shape>& walls = p.loop->walls;
    for (size_t i = 0, n = walls.size(); i < n; ++i) {
      if (i + kAhead < n) {
        const char* ahead = reinterpret_cast<const char*>(walls[i + kAhead].TShape().get());
        __builtin_prefetch(ahead, 1);
        __builtin_prefetch(ahead + 48, 1);
      }
      b.Add(into, walls[i]);
    }
  }
  // Whether the parts up to `count` are those of `other`, in its order.
  bool StartsAs(const Closing& other, size_t count) const {
    if (count > parts.size() || count > other.parts.size()) return false;
    for (size_t i = 0; i < count; ++i)
      if (parts[i].loop != other.parts[i].loop || parts[i].turned != other.parts[i].turned ||
          !parts[i].loop)
        return false;
    return true;
  }
  // Every face, in the order added.
  std::vector<TopoDS_Shape> Faces() const {
    std::vector<TopoDS_Shape> faces;
    for (const Part& p : parts) {
      if (!p.loop)
        faces.push_back(p.floor);
      else
        for (const TopoDS_Shape& w : p.loop->walls) faces.push_back(p.turned ? w.Reversed() : w);
    }
    return faces;
  }
};

// A shell that holds the faces of the first parts of a Closing, put in while the rest of the
// faces were still being made.
struct BegunShell {
  Closing parts;  // the walls' parts it holds, in order
  TopoDS_Shell shell;
};

}  // namespace

// The shell of the prism less a stack, begun for the prism.
struct stacked::BegunRest {
  TopoDS_Shape prism;
  BegunShell begun;
};

namespace {

// The faces at one height between the loops below and the loops above: the parts covered
// by just one of the two regions, facing away from the material.
// A `through` outline holds material on both sides of the height (a sleeve that the levels
// are cut from): it counts in what each side covers but bounds no face here.
bool Interface(const std::vector<const Loop*>& below, const std::vector<const Loop*>& above,
               double z, Closing& closing, TopTools_IndexedMapOfShape& floors,
               const Loop* through = nullptr) {
  struct Ring {
    const Loop* loop;
    bool top;  // uses the top wire of its level (it is below this height)
  };
  std::vector<Ring> rings;
  for (const Loop* l : below) rings.push_back({l, true});
  for (const Loop* l : above) rings.push_back({l, false});
  size_t n = rings.size();
  std::vector<Xy> probes(n);
  for (size_t i = 0; i < n; ++i) probes[i] = rings[i].loop->probe;
  // Nesting: which rings hold which; the parent is the holder nested deepest.
  std::vector<int> depth(n, 0), parent(n, -1);
  std::vector<std::vector<size_t>> holders(n);
  for (size_t i = 0; i < n; ++i)
    for (size_t k = 0; k < n; ++k)
      if (k != i && InPolygon(*rings[k].loop, rings[i].loop->First())) holders[i].push_back(k);
  for (size_t i = 0; i < n; ++i) depth[i] = static_cast<int>(holders[i].size());
  for (size_t i = 0; i < n; ++i)
    for (size_t k : holders[i])
      if (depth[k] == depth[i] - 1) parent[i] = static_cast<int>(k);
  auto covered = [&](const std::vector<const Loop*>& set, Xy q) {
    bool in = through && InPolygon(*through, q);
    for (const Loop* l : set)
      if (InPolygon(*l, q)) in = !in;
    return in;
  };
  for (size_t i = 0; i < n; ++i) {
    if (depth[i] % 2 != 0) continue;
    Xy q = probes[i];
    bool under = covered(below, q), over = covered(above, q);
    if (under == over) return false;  // the regions are not nested as they must be
    auto wireOf = [&](size_t k, bool outer) {
      const Loop* l = rings[k].loop;
      TopoDS_Wire w = rings[k].top ? l->top : l->bottom;
      bool ccw = l->counterClockwise;
      return TopoDS::Wire(ccw == outer ? w : w.Reversed());
    };
    // The face's wires as it runs them: material above turns the face.
    const int index = static_cast<int>(closing.parts.size());
    auto use = [&](size_t k, bool outer) {
      const Loop* l = rings[k].loop;
      const TopoDS_Wire& w = rings[k].top ? l->top : l->bottom;
      closing.wires.push_back(
          {w.TShape().get(), index, (l->counterClockwise == outer ? 1 : -1) * (over ? -1 : 1)});
    };
    // The outer wire runs counter-clockwise by the loop's own signed area, so the face is
    // the inside of it: OpenCASCADE's check of that, a classification of the whole face,
    // would find the same at the price of most of the cut.
    BRepBuilderAPI_MakeFace face(gp_Pln(gp_Pnt(0, 0, z), gp_Dir(0, 0, 1)), wireOf(i, true),
                                 Standard_False);
    if (!face.IsDone()) return false;
    use(i, true);
    for (size_t k = 0; k < n; ++k)
      if (parent[k] == static_cast<int>(i)) {
        face.Add(wireOf(k, false));
        use(k, false);
      }
    if (!face.IsDone()) return false;
    TopoDS_Shape f = face.Face();
    // Material above this face: it faces down.
    closing.parts.push_back({nullptr, false, over ? f.Reversed() : f});
    floors.Add(closing.parts.back().floor);
  }
  return true;
}

// Every edge bounds exactly two faces: the faces close up. The full checker takes seconds
// on stacks of thousands of faces; what it would find beyond this the construction rules
// out (outlines that neither cross themselves nor each other, walls that share their edges
// with the floors and ceilings).
bool Closed(const TopoDS_Shape& s) {
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
  TopExp::MapShapesAndAncestors(s, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  if (edgeFaces.IsEmpty()) return false;
  for (int i = 1; i <= edgeFaces.Extent(); ++i) {
    if (BRep_Tool::Degenerated(TopoDS::Edge(edgeFaces.FindKey(i)))) continue;
    if (edgeFaces(i).Extent() != 2) return false;
  }
  return true;
}

// Each level starts where the one below ends and has a height.
template <class Level>
bool Contiguous(const std::vector<Level>& levels) {
  if (levels.empty()) return false;
  for (size_t k = 0; k < levels.size(); ++k) {
    if (!(levels[k].z1 > levels[k].z0)) return false;
    if (k > 0 && std::abs(levels[k].z0 - levels[k - 1].z1) > kSame) return false;
  }
  return true;
}

// The loops and walls of one level; null when its outlines give none. `same`, when given,
// is what the level's outlines gave at other heights.
// With `sameBottom`, `same` stands on the same bottom, as a level cut lower does; up to
// `workers` threads build the walls of a loop of many sides.
std::shared_ptr<const LevelFaces> BuildLevel(const std::vector<Outline>& outlines, double z0,
                                             double z1, const LevelFaces* same = nullptr,
                                             bool sameBottom = false, size_t workers = 1) {
  auto built = std::make_shared<LevelFaces>();
  // Its loops are the outlines' one for one only when every outline gave one.
  if (same && same->loops.size() != outlines.size()) same = nullptr;
  for (size_t i = 0; i < outlines.size(); ++i) {
    Loop l;
    bool oriented = false;
    if (MakeLoop(outlines[i], z0, z1, l, oriented, same ? &same->loops[i] : nullptr, sameBottom,
                 workers)) {
      built->loops.push_back(std::move(l));
      built->oriented = built->oriented && oriented;
    }
  }
  if (built->loops.empty()) return nullptr;
  return built;
}

// The loops and walls of each level, several levels at a time: the levels share nothing,
// and each one's outlines are built on their own. With `make`, each level is first made in
// place by the worker that builds it. Null in place of a level that gives none, or whose
// faces the modeller cannot make; all null when one cannot be made.
std::vector<std::shared_ptr<const LevelFaces>> BuildLevels(std::vector<StackLevel>& levels,
                                                           const StackLevelMaker* make = nullptr) {
  std::vector<std::shared_ptr<const LevelFaces>> built(levels.size());
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  // A level that fails stops every worker; nothing may leave a thread by an exception.
  auto work = [&] {
    for (size_t k; !failed && (k = next++) < levels.size();) {
      try {
        built[k] = !make || (*make)(k, levels[k])
                       ? BuildLevel(levels[k].outlines, levels[k].z0, levels[k].z1)
                       : nullptr;
      } catch (const Standard_Failure&) {
        built[k] = nullptr;
      } catch (const std::exception&) {
        built[k] = nullptr;
      }
      if (!built[k]) failed = true;
    }
  };
  const size_t workers = std::min(kWorkers, levels.size());
  std::vector<std::thread> threads;
  threads.reserve(workers);  // before any starts: a thread left unjoined would end the program
  for (size_t w = 1; w < workers; ++w) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: those started and this one share the levels
    }
  }
  work();
  for (auto& t : threads) t.join();
  if (failed) std::fill(built.begin(), built.end(), nullptr);
  return built;
}

// One solid, or the compound of several; null for none.
TopoDS_Shape Compound(const std::vector<TopoDS_Solid>& solids) {
  if (solids.empty()) return {};
  if (solids.size() == 1) return solids.front();
  BRep_Builder b;
  TopoDS_Compound all;
  b.MakeCompound(all);
  for (const auto& one : solids) b.Add(all, one);
  return all;
}

// The faces closed into solids, one per apart piece, by OpenCASCADE's orientation fix: for
// faces whose sides are not known.
TopoDS_Shape FixAndClose(const std::vector<TopoDS_Shape>& faces,
                         const TopTools_IndexedMapOfShape& floors) {
  BRep_Builder b;
  TopoDS_Shell shell;
  b.MakeShell(shell);
  for (const auto& f : faces) b.Add(shell, f);
  ShapeFix_Shell fix(shell);
  fix.FixFaceOrientation(shell);
  // Apart pieces of the stack come back as shells of their own: one solid each.
  TopoDS_Shape fixed = fix.Shape();
  std::vector<TopoDS_Solid> solids;
  for (TopExp_Explorer ex(fixed, TopAbs_SHELL); ex.More(); ex.Next()) {
    // The walls took their orientation from the floors and ceilings around them, or those
    // from the walls: turned as one, so that a floor or ceiling faces out as made.
    TopoDS_Shape piece = ex.Current();
    int known = 0;
    for (TopExp_Explorer f(piece, TopAbs_FACE); f.More() && known == 0; f.Next())
      if (int i = floors.FindIndex(f.Current()))
        known = f.Current().Orientation() == floors(i).Orientation() ? 1 : -1;
    TopoDS_Solid one;
    b.MakeSolid(one);
    b.Add(one, known < 0 ? piece.Reversed() : piece);
    if (known == 0) BRepLib::OrientClosedSolid(one);
    solids.push_back(one);
  }
  return Compound(solids);
}

// Faces that each face away from the material closed into solids, one per apart piece: the
// pieces are the sets of faces joined through shared edges. A loop's walls meet each other
// at their uprights in opposite senses as they are made, and each of their bottom and top
// edges lies in one wire of the loop, which a floor or ceiling uses whole: the faces close
// when every such wire is used once by its walls and once by another face, the other way
// round. Null when they do not.
// With `begun`, whose parts the closing's first ones are, and the faces closing into one
// shell, the rest goes into the begun shell.
TopoDS_Shape CloseByWires(const Closing& closing, const BegunShell* begun = nullptr) {
  const std::vector<Closing::Part>& parts = closing.parts;
  std::vector<Closing::WireUse> uses = closing.wires;
  if (uses.empty()) return {};
  std::sort(uses.begin(), uses.end(),
            [](const Closing::WireUse& a, const Closing::WireUse& b) { return a.wire < b.wire; });
  std::vector<int> root(parts.size());
  for (size_t i = 0; i < root.size(); ++i) root[i] = static_cast<int>(i);
  auto find = [&](int i) {
    while (root[i] != i) i = root[i] = root[root[i]];
    return i;
  };
  for (size_t k = 0; k < uses.size(); k += 2) {
    if (k + 1 == uses.size() || uses[k].wire != uses[k + 1].wire) return {};
    if (k + 2 < uses.size() && uses[k + 2].wire == uses[k].wire) return {};
    if (uses[k].sense + uses[k + 1].sense != 0) return {};
    root[find(uses[k].part)] = find(uses[k + 1].part);
  }
  BRep_Builder b;
  std::vector<int> shellOf(parts.size(), -1);
  std::vector<TopoDS_Shell> shells;
  size_t from = 0;  // the first part not yet in a shell
  if (begun && !begun->shell.IsNull() &&
      closing.StartsAs(begun->parts, begun->parts.parts.size())) {
    bool one = true;
    for (size_t i = 0; i < parts.size() && one; ++i) one = find(static_cast<int>(i)) == find(0);
    if (one) {
      shellOf[find(0)] = 0;
      shells.push_back(begun->shell);
      from = begun->parts.parts.size();
    }
  }
  for (size_t i = from; i < parts.size(); ++i) {
    int r = find(static_cast<int>(i));
    if (shellOf[r] < 0) {
      shellOf[r] = static_cast<int>(shells.size());
      shells.emplace_back();
      b.MakeShell(shells.back());
    }
    Closing::AddTo(parts[i], shells[shellOf[r]]);
  }
  std::vector<TopoDS_Solid> solids;
  for (TopoDS_Shell& shell : shells) {
    shell.Closed(Standard_True);
    TopoDS_Solid one;
    b.MakeSolid(one);
    b.Add(one, shell);
    solids.push_back(one);
  }
  return Compound(solids);
}

// The faces closed into solids; null when they do not close. With `oriented`, every face
// faces away from the material as it comes; should they still not close so, or without it,
// OpenCASCADE's fix orients them.
TopoDS_Shape CloseFaces(const Closing& closing, const TopTools_IndexedMapOfShape& floors,
                        bool oriented, const BegunShell* begun = nullptr) {
  if (oriented)
    if (TopoDS_Shape solid = CloseByWires(closing, begun); !solid.IsNull()) return solid;
  TopoDS_Shape solid = FixAndClose(closing.Faces(), floors);
  return !solid.IsNull() && Closed(solid) ? solid : TopoDS_Shape();
}

// The level's walls, each facing away from the inside of its outline; where the material
// lies outside the outline (a hole in the level, or the sleeve's material round a level cut
// from it) it is turned.
void AddLevelWalls(const LevelFaces& level, const Loop* sleeve, Closing& faces) {
  for (const Loop& l : level.loops) {
    const Xy q = l.probe;
    bool inside = sleeve && InPolygon(*sleeve, q);
    for (const Loop& other : level.loops)
      if (InPolygon(other, q)) inside = !inside;
    faces.AddWalls(l, !inside);
  }
}

// A shell begun with the walls of `levels`, the first levels of a stack, as StackShape puts
// them in; empty when they raise.
// Level by level: `done`, when given, counts the levels whose walls have gone in (all of
// them once it ends, however it ends); with `after`, the count of another shell begun with
// the same walls, a level's walls go in only once they are in the other shell, since putting
// a face into a shell marks the face.
BegunShell BeginShell(const std::vector<std::shared_ptr<const LevelFaces>>& levels,
                      const Loop* sleeve, std::atomic<size_t>* done = nullptr,
                      const std::atomic<size_t>* after = nullptr) {
  BegunShell begun;
  bool made = true;
  try {
    BRep_Builder().MakeShell(begun.shell);
    for (size_t k = 0; k < levels.size(); ++k) {
      if (after)
        for (size_t in; (in = after->load(std::memory_order_acquire)) <= k;) after->wait(in);
      const size_t from = begun.parts.parts.size();
      AddLevelWalls(*levels[k], sleeve, begun.parts);
      for (size_t i = from; i < begun.parts.parts.size(); ++i)
        Closing::AddTo(begun.parts.parts[i], begun.shell);
      if (done) {
        done->store(k + 1, std::memory_order_release);
        done->notify_all();
      }
    }
  } catch (const Standard_Failure&) {
    // The begun shell is scratch, a head start made in a thread of its own: without it the
    // solid is closed from all its faces, which fails with its own cause where these fail.
    made = false;
  } catch (const std::exception&) {
    made = false;  // as above
  }
  if (done) {
    done->store(levels.size(), std::memory_order_release);
    done->notify_all();
  }
  return made ? begun : BegunShell{};
}

// The solid of the built levels; with a sleeve (an outline standing from s0 to s1 round
// every level), the sleeve's prism less the levels. Null when the faces do not close.
// `begun`, when given, holds the walls of the first levels already: they go in once.
TopoDS_Shape StackShape(const Stack& stack, const Loop* sleeve = nullptr, double s0 = 0,
                        double s1 = 0, bool sleeveOriented = true,
                        const BegunShell* begun = nullptr) {
  // The levels' walls first: OpenCASCADE's orientation fix of the shell, should it be
  // needed, grows it from its first faces, and takes a hundred times as long when it starts
  // from the sleeve's walls.
  Closing faces;
  bool oriented = sleeveOriented;
  for (const auto& level : stack.built) {
    oriented = oriented && level->oriented;
    AddLevelWalls(*level, sleeve, faces);
  }
  if (sleeve) faces.AddWalls(*sleeve, false);
  auto pointers = [&](size_t k) {
    std::vector<const Loop*> p;
    for (const Loop& l : stack.built[k]->loops) p.push_back(&l);
    return p;
  };
  const std::vector<Stack::Level>& levels = stack.levels;
  const size_t n = levels.size();
  const double z0 = levels.front().z0, z1 = levels.back().z1;
  // Where the levels reach an end of the sleeve, the sleeve's end face is that level's.
  const bool bottomJoint = sleeve && z0 - s0 <= kSame, topJoint = sleeve && s1 - z1 <= kSame;
  std::vector<const Loop*> first = pointers(0), last = pointers(n - 1);
  TopTools_IndexedMapOfShape floors;  // the floors and ceilings, facing out as made
  if (sleeve) {
    if (bottomJoint)
      first.push_back(sleeve);
    else if (!Interface({}, {sleeve}, s0, faces, floors))
      return {};
    if (topJoint)
      last.push_back(sleeve);
    else if (!Interface({sleeve}, {}, s1, faces, floors))
      return {};
  }
  if (!Interface({}, first, z0, faces, floors, bottomJoint ? nullptr : sleeve)) return {};
  for (size_t k = 1; k < n; ++k)
    if (!Interface(pointers(k - 1), pointers(k), levels[k].z0, faces, floors, sleeve)) return {};
  if (!Interface(last, {}, z1, faces, floors, topJoint ? nullptr : sleeve)) return {};
  return CloseFaces(faces, floors, oriented, begun);
}

// Outlines nearer than this to a blank's walls leave the cut to the booleans: well above the
// polygons' sag, so that the true outlines keep apart too.
constexpr double kWallGap = 1e-4;

double PointToSegment(Xy p, Xy a, Xy b) {
  double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

bool Crossing(Xy a, Xy b, Xy c, Xy d) {
  auto side = [](Xy p, Xy q, Xy r) {
    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
  };
  return (side(c, d, a) > 0) != (side(c, d, b) > 0) && (side(a, b, c) > 0) != (side(a, b, d) > 0);
}

// The loop lies inside the sleeve and at least kWallGap from its walls.
bool InsideApart(const Loop& l, const Loop& sleeve) {
  if (!InPolygon(sleeve, l.First())) return false;
  const std::vector<Xy>& s = FinePolygon(*sleeve.plan).polygon;
  // A wall farther than the gap from a box round the loop's polygon cannot come near the
  // loop; when every wall is, the loop's polygon is not needed.
  auto far = [&](Xy a, Xy b, Xy low, Xy high) {
    return std::max(a.x, b.x) < low.x - kWallGap || std::min(a.x, b.x) > high.x + kWallGap ||
           std::max(a.y, b.y) < low.y - kWallGap || std::min(a.y, b.y) > high.y + kWallGap;
  };
  bool near = false;
  for (size_t i = 0, m = s.size(); i < m && !near; ++i)
    near = !far(s[i], s[(i + 1) % m], l.plan->low, l.plan->high);
  if (!near) return true;
  const Plan::Fine& fine = FinePolygon(*l.plan);
  const std::vector<Xy>& p = fine.polygon;
  for (size_t i = 0, m = s.size(); i < m; ++i) {
    Xy a = s[i], b = s[(i + 1) % m];
    if (far(a, b, fine.low, fine.high)) continue;  // nor near the polygon's own box
    for (size_t k = 0, n = p.size(); k < n; ++k) {
      Xy c = p[k], d = p[(k + 1) % n];
      if (std::max(c.x, d.x) < std::min(a.x, b.x) - kWallGap ||
          std::min(c.x, d.x) > std::max(a.x, b.x) + kWallGap ||
          std::max(c.y, d.y) < std::min(a.y, b.y) - kWallGap ||
          std::min(c.y, d.y) > std::max(a.y, b.y) + kWallGap)
        continue;
      if (Crossing(a, b, c, d) || PointToSegment(c, a, b) < kWallGap ||
          PointToSegment(d, a, b) < kWallGap || PointToSegment(a, c, d) < kWallGap ||
          PointToSegment(b, c, d) < kWallGap)
        return false;
    }
  }
  return true;
}

// An upright prism: one closed shell of two horizontal faces of one wire each, at z0 and z1,
// and walls of vertical planes and cylinders between them. `outline` gets the top face's
// wire, each arc in two halves (so that a whole circle is two pieces).
bool UprightPrism(const TopoDS_Shape& s, Outline& outline, double& z0, double& z1) {
  constexpr double kFlat = 1e-12;
  int shells = 0;
  for (TopExp_Explorer ex(s, TopAbs_SHELL); ex.More(); ex.Next())
    if (++shells > 1) return false;
  if (shells != 1) return false;
  std::vector<std::pair<double, TopoDS_Face>> ends;
  for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next()) {
    TopoDS_Face f = TopoDS::Face(ex.Current());
    BRepAdaptor_Surface surface(f, Standard_False);
    if (surface.GetType() == GeomAbs_Plane) {
      gp_Pln plane = surface.Plane();
      double nz = plane.Axis().Direction().Z();
      if (std::abs(nz) > 1 - kFlat) {
        if (ends.size() == 2) return false;
        int wires = 0;
        for (TopExp_Explorer w(f, TopAbs_WIRE); w.More(); w.Next()) ++wires;
        if (wires != 1) return false;
        ends.emplace_back(plane.Location().Z(), f);
      } else if (std::abs(nz) > kFlat) {
        return false;
      }
    } else if (surface.GetType() == GeomAbs_Cylinder) {
      if (std::abs(surface.Cylinder().Axis().Direction().Z()) < 1 - kFlat) return false;
    } else {
      return false;
    }
  }
  if (ends.size() != 2) return false;
  if (ends[0].first > ends[1].first) std::swap(ends[0], ends[1]);
  z0 = ends[0].first, z1 = ends[1].first;
  if (!(z1 - z0 > kSame)) return false;
  for (TopExp_Explorer ex(s, TopAbs_VERTEX); ex.More(); ex.Next()) {
    double z = BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())).Z();
    if (std::abs(z - z0) > kSame && std::abs(z - z1) > kSame) return false;
  }
  const TopoDS_Face& top = ends[1].second;
  TopExp_Explorer w(top, TopAbs_WIRE);
  outline.clear();
  for (BRepTools_WireExplorer e(TopoDS::Wire(w.Current()), top); e.More(); e.Next()) {
    const TopoDS_Edge& edge = e.Current();
    BRepAdaptor_Curve c(edge);
    gp_Pnt start = BRep_Tool::Pnt(TopExp::FirstVertex(edge, Standard_True));
    double f = c.FirstParameter(), l = c.LastParameter();
    if (edge.Orientation() == TopAbs_REVERSED) std::swap(f, l);
    if (c.GetType() == GeomAbs_Line) {
      outline.push_back({start.X(), start.Y()});
    } else if (c.GetType() == GeomAbs_Circle) {
      gp_Pnt q1 = c.Value(f + (l - f) / 4), m = c.Value((f + l) / 2),
             q3 = c.Value(f + 3 * (l - f) / 4);
      outline.push_back({start.X(), start.Y(), true, q1.X(), q1.Y()});
      outline.push_back({m.X(), m.Y(), true, q3.X(), q3.Y()});
    } else {
      return false;
    }
  }
  return outline.size() >= 2;
}

}  // namespace

namespace {

// The solid of the levels, `make` making them first when given.
host::GraphicPtr StackedSolidOf(const host::Graphic& like, std::vector<StackLevel> levels,
                                const StackLevelMaker* make) {
  if (levels.empty()) return nullptr;
  auto stack = std::make_shared<Stack>();
  stack->built = BuildLevels(levels, make);
  if (stack->built.front() == nullptr || !Contiguous(levels)) return nullptr;
  for (StackLevel& level : levels)
    stack->levels.push_back(
        {level.z0, level.z1, std::make_shared<std::vector<Outline>>(std::move(level.outlines))});
  TopoDS_Shape solid = StackShape(*stack);
  if (solid.IsNull()) return nullptr;
  host::GraphicPtr g = MakeResultGraphic(like, solid, true);
  if (g) RememberStack(*g, std::move(stack));
  return g;
}

}  // namespace

host::GraphicPtr StackedSolid(const host::Graphic& like, const std::vector<StackLevel>& levels) {
  return Guard("solids.StackedSolid", [&]() -> host::GraphicPtr {
    if (!Contiguous(levels)) return nullptr;
    try {
      return StackedSolidOf(like, levels, nullptr);
    } catch (const Standard_Failure&) {
      return nullptr;
    }
  });
}

host::GraphicPtr StackedSolid(const host::Graphic& like, size_t count,
                              const StackLevelMaker& make) {
  return Guard("solids.StackedSolid", [&]() -> host::GraphicPtr {
    try {
      return StackedSolidOf(like, std::vector<StackLevel>(count), &make);
    } catch (const Standard_Failure&) {
      return nullptr;
    }
  });
}

StackCut CutStackByPrism(const Stack& stack, const TopoDS_Shape& prism, bool inside) {
  try {
    Outline wall;
    double z0 = 0, z1 = 0;
    if (!UprightPrism(prism, wall, z0, z1)) return {};
    Loop sleeve;
    bool sleeveOriented = false;
    if (!MakeLoop(wall, z0, z1, sleeve, sleeveOriented)) return {};
    const Loop* round = inside ? nullptr : &sleeve;  // the sleeve of the shape made
    // The levels within the prism's heights, their ends on the prism's where they meet; a
    // level left whole keeps what it gave.
    struct Clip {
      size_t k;
      double lo, hi;
      bool whole;
    };
    std::vector<Clip> clips;
    bool within = true;
    for (size_t k = 0; k < stack.levels.size(); ++k) {
      const Stack::Level& level = stack.levels[k];
      within = within && level.z0 >= z0 - kSame && level.z1 <= z1 + kSame;
      double lo = std::max(level.z0, z0), hi = std::min(level.z1, z1);
      if (std::abs(lo - z0) <= kSame) lo = z0;
      if (std::abs(hi - z1) <= kSame) hi = z1;
      if (hi - lo <= kSame) continue;
      clips.push_back({k, lo, hi, lo == level.z0 && hi == level.z1 && k < stack.built.size()});
    }
    size_t kept = 0;  // the levels kept whole below the first one built again
    while (kept < clips.size() && clips[kept].whole) ++kept;
    // Where levels are built again, the walls of the levels kept below them go into the
    // shape's shell meanwhile: the building does not touch them. The part within the prism
    // is cut from it next, so the shell of what stays of the prism is begun with those walls
    // too. The outline read from the faces must bound the prism's volume.
    double volume = 0;
    bool measured = false;
    BegunShell begun;
    auto rest = std::make_shared<stacked::BegunRest>();
    if (!inside) {
      // A shell begun for this prism when the stack was cut from it.
      std::lock_guard<std::mutex> lock(stack.restTaken);
      if (stack.rest && stack.rest->prism.IsEqual(prism)) begun = std::move(stack.rest->begun);
      stack.rest.reset();
    }
    auto measure = [&] {
      try {
        volume = ShapeVolume(prism);
        measured = true;
      } catch (const Standard_Failure&) {
        measured = false;
      }
    };
    auto clipped = std::make_shared<Stack>();
    std::vector<std::shared_ptr<const LevelFaces>> below;
    if (kept < clips.size())
      for (size_t i = 0; i < kept; ++i) below.push_back(stack.built[clips[i].k]);
    std::atomic<size_t> shapeLevels{0};  // levels whose walls are in the shape's shell
    {
      // The rest's shell follows the shape's level by level, in threads of their own; the
      // first one measures the volume too.
      std::jthread shapeShell, restShell;
      try {
        if (!below.empty())
          shapeShell = std::jthread([&] {
            begun = BeginShell(below, round, &shapeLevels);
            measure();
          });
        if (inside && shapeShell.joinable())
          restShell = std::jthread(
              [&] { rest->begun = BeginShell(below, &sleeve, nullptr, &shapeLevels); });
      } catch (const std::system_error&) {
        // No thread to be had: the shell that was not begun is made at once.
      }
      // The threads that begin the shells take the workers' share.
      const size_t workers = shapeShell.joinable() ? 1 : kWorkers;
      for (const Clip& c : clips) {
        const Stack::Level& level = stack.levels[c.k];
        clipped->levels.push_back({c.lo, c.hi, level.outlines});
        // A level cut lower keeps its bottom.
        const LevelFaces* was = c.k < stack.built.size() ? stack.built[c.k].get() : nullptr;
        clipped->built.push_back(
            c.whole ? stack.built[c.k]
                    : BuildLevel(*level.outlines, c.lo, c.hi, was, c.lo == level.z0, workers));
        if (!clipped->built.back()) return {};
      }
      if (!shapeShell.joinable()) measure();
    }
    if (!measured || std::abs(std::abs(SignedArea(FinePolygon(*sleeve.plan).polygon)) * (z1 - z0) -
                              volume) > 1e-5 * volume)
      return {};
    if (!Contiguous(clipped->levels)) return {};
    for (const auto& level : clipped->built)
      for (const Loop& l : level->loops)
        if (!InsideApart(l, sleeve)) return {};
    TopoDS_Shape shape = StackShape(*clipped, round, z0, z1, inside || sleeveOriented, &begun);
    if (shape.IsNull()) return {};
    // What stays of the prism is one solid: a second shell would be a hollow that the stack
    // leaves inside it (a lump that reaches neither end), which the booleans answer.
    if (!inside && shape.ShapeType() != TopAbs_SOLID) return {};
    if (inside && !rest->begun.shell.IsNull()) {
      rest->prism = prism;
      clipped->rest = std::move(rest);
    }
    return {shape, inside ? std::shared_ptr<const Stack>(clipped) : nullptr, within};
  } catch (const Standard_Failure&) {
    return {};
  }
}

}  // namespace solids
