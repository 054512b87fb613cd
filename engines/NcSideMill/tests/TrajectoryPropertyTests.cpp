// Property checks of whole toolpaths over a table of pockets: the engine builds the passes
// from the wall and the islands, the builders link them; every path must be well formed,
// never come closer to a wall or island than the tool radius, and (one level) leave no
// reachable material uncut. Distances are computed here in closed form, independently
// of the engine's contour routines.
#include <gtest/gtest.h>

#include <cmath>
#include <unordered_map>

#include "ContourFixtures.h"
#include "EngineFixture.h"
#include "Trajectory.h"
#include "TrajectoryTestSupport.h"

namespace sidemill::testing {
namespace {

using geometry::Contour;
using geometry::Segment;

// Shape of a wall or an island. With r above zero it is the circle and pts is ignored; otherwise
// pts holds the vertices, and the edge from the last one back to the first is implied, so the
// first vertex must not be repeated.
struct Poly {
  std::vector<std::pair<double, double>> pts;  // closed polygon
  double cx = 0, cy = 0, r = 0;                // a circle when r > 0
};

double SegDist(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// Distance from the outline, and whether the point is inside.
double Dist(const Poly& p, double x, double y, bool& inside) {
  if (p.r > 0) {
    const double d = std::hypot(x - p.cx, y - p.cy);
    inside = d < p.r;
    return std::abs(d - p.r);
  }
  double best = 1e300;
  inside = false;
  const size_t n = p.pts.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const auto [xi, yi] = p.pts[i];
    const auto [xj, yj] = p.pts[j];
    best = std::min(best, SegDist(x, y, xi, yi, xj, yj));
    // Even-odd test: each edge that crosses the horizontal through the point to its right flips
    // the flag. The two comparisons with y differ only when yi and yj differ, so the division is
    // never by zero, and a vertex exactly at height y is not counted twice by the edges that pass
    // through it.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return best;
}

// Clearance of a tool centre: distance to the nearest wall or island, negative when the
// point lies outside the wall or inside an island.
// Around a boss (`boss`) the outline does not limit the tool: only the islands count, and a
// point off the outline's area gets a clearance of -1e300 only when `onArea` is asked.
double Clearance(const Poly& wall, const std::vector<Poly>& islands, double x, double y,
                 bool boss = false, bool onArea = false) {
  bool in = false;
  double c = Dist(wall, x, y, in);
  if (!in) c = -c;
  // For a boss the wall distance is thrown away. With onArea set, points beyond the outline are
  // ruled out by a huge negative value; the 1e-9 keeps points that lie on the outline, which the
  // inside test may report as outside.
  if (boss) c = (onArea && !in && -c > 1e-9) ? -1e300 : 1e300;
  for (const auto& i : islands) {
    const double d = Dist(i, x, y, in);
    // The smallest value wins, and depth inside an island counts as negative. At (20, 15) in row 2
    // the wall is 15 away, but the point is 5 deep in the square island, so the result is -5.
    c = std::min(c, in ? -d : d);
  }
  return c;
}

// Turns a table shape into the engine's contour. The kind string becomes ConType, which is what
// marks it as wall ("ExternalBase") or island ("InternalBase") among the part contours.
Contour ToContour(const Poly& p, const char* kind) {
  Contour c =
      p.r > 0 ? geometry::testing::FromSegments({geometry::testing::MakeCircle(p.cx, p.cy, p.r)})
              : geometry::testing::Polyline(p.pts, true);
  c.ConType = kind;
  return c;
}

Poly Rectangle(double x0, double y0, double x1, double y1) {
  return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
}

Poly CircleOf(double cx, double cy, double r) {
  return {{}, cx, cy, r};
}

// One pocket with its tool diameter D. A finish thickness with finishOn false means the stock
// stays on the walls, as in row 9; with finishOn true, as in row 8, the tool must go down to the
// wall itself. The checks derive their limits from this pair.
struct Row {
  int id;
  Poly wall;
  std::vector<Poly> islands;
  double D, stepover, finish = 0;
  bool finishOn = false;
};

// The tests pick and skip rows by id, not by position: 11 gets fewer combinations, and 2, 3, 6 and
// 10 are also milled as bosses. Keep those ids with their shapes when rows are added.
std::vector<Row> Table() {
  const Poly square = Rectangle(15, 10, 25, 20);
  std::vector<Row> rows = {
      {1, Rectangle(0, 0, 40, 30), {}, 4, 1.6},
      {2, Rectangle(0, 0, 40, 30), {square}, 4, 1.6},
      {3, Rectangle(0, 0, 60, 40), {CircleOf(30, 20, 6)}, 6, 2.4},
      {4, {{{0, 0}, {60, 0}, {60, 20}, {30, 20}, {30, 40}, {0, 40}}}, {}, 6, 2.4},
      {5, CircleOf(0, 0, 25), {}, 8, 3.2},
      {6, Rectangle(0, 0, 80, 40), {CircleOf(30, 20, 5), CircleOf(47, 20, 5)}, 6, 2.4},
      {7,
       {{{0, 0},
         {30, 0},
         {30, 10},
         {50, 10},
         {50, 0},
         {80, 0},
         {80, 30},
         {50, 30},
         {50, 20},
         {30, 20},
         {30, 30},
         {0, 30}}},
       {},
       6,
       2.4},
      {8, Rectangle(0, 0, 40, 30), {square}, 4, 1.6, 0.5, true},
      {9, Rectangle(0, 0, 40, 30), {square}, 4, 1.6, 0.5, false},
      {10,
       Rectangle(0, 0, 100, 80),
       {{{{20, 20},
          {60, 20},
          {60, 38},
          {54, 38},
          {54, 26},
          {26, 26},
          {26, 54},
          {54, 54},
          {54, 42},
          {60, 42},
          {60, 60},
          {20, 60}}}},
       10,
       4},
  };
  // Ten round islands in two lines of five, centres 50 apart with radius 10, which leaves 30
  // between neighbours in a line for a tool of 6.
  Row many{11, Rectangle(0, 0, 300, 200), {}, 6, 2.4};
  for (int i = 1; i <= 5; ++i) {
    many.islands.push_back(CircleOf(50 * i, 65, 10));
    many.islands.push_back(CircleOf(50 * i, 135, 10));
  }
  rows.push_back(many);
  // Shapes that are hard on the pass builder: a slot just wider than the tool, a narrow
  // arm off a wide pocket, an acute corner, islands near the wall (the tool just passes,
  // or cannot pass), a needle-thin island, a notch narrower than the tool, a pocket far
  // from the origin, a comb of such notches, an island whose sharp point nearly meets the
  // wall, a slanted slot, an island in a corridor, two areas that touch at a point and an
  // island cut by a slit narrower than the tool.
  const std::vector<Row> hard = {
      {12, Rectangle(0, 0, 40, 6.4), {}, 6, 2.4},
      {13,
       {{{0, 0}, {30, 0}, {30, 12}, {60, 12}, {60, 18.5}, {30, 18.5}, {30, 30}, {0, 30}}},
       {},
       6,
       2.4},
      {14, {{{0, 0}, {60, 0}, {0, 14}}}, {}, 4, 1.6},
      {15, Rectangle(0, 0, 40, 30), {Rectangle(4.3, 10, 14.3, 20)}, 4, 1.6},
      {16, Rectangle(0, 0, 40, 30), {Rectangle(3, 10, 13, 20)}, 4, 1.6},
      {17, Rectangle(0, 0, 40, 30), {CircleOf(20, 15, 0.05)}, 4, 1.6},
      {18, {{{0, 0}, {40, 0}, {40, 30}, {22, 30}, {20, 8}, {18, 30}, {0, 30}}}, {}, 4, 1.6},
      {19, Rectangle(2e7, 2e7, 2e7 + 40, 2e7 + 30), {}, 4, 1.6},
      {20,
       {{{0, 0},
         {50, 0},
         {50, 30},
         {44, 30},
         {42, 6},
         {40, 30},
         {34, 30},
         {32, 6},
         {30, 30},
         {24, 30},
         {22, 6},
         {20, 30},
         {0, 30}}},
       {},
       4,
       1.6},
      {21, Rectangle(0, 0, 40, 30), {{{{10, 10}, {38, 15}, {10, 20}}}}, 4, 1.6},
      {22, {{{0, 0}, {34.64, 20}, {31.44, 25.54}, {-3.2, 5.54}}}, {}, 6, 2.4},
      {23, Rectangle(0, 0, 60, 12.5), {CircleOf(30, 6.25, 1)}, 4, 1.6},
      {24, {{{0, 0}, {20, 0}, {10, 10}, {20, 20}, {0, 20}, {10, 10}}}, {}, 4, 1.6},
      {25,
       Rectangle(0, 0, 60, 40),
       {{{{10, 10}, {50, 10}, {50, 30}, {31, 30}, {30, 12}, {29, 30}, {10, 30}}}},
       4,
       1.6},
  };
  // In these rows the room for the tool centre is the point. Row 12 has a slot of 6.4 for a tool
  // of 6, so the centre has a band 0.4 wide. In row 15 the gap of 4.3 lets a tool of 4 through
  // with 0.3 to spare, while the gap of 3 in row 16 does not.
  rows.insert(rows.end(), hard.begin(), hard.end());
  return rows;
}

// Points along a move, at most `step` apart, ends included.
template <class F>
void Sample(const Segment& s, double step, F f) {
  if (s.IsArc()) {
    // Arcs are divided by angle, in steps of at most one degree, and every point takes the z of
    // the start, so an arc is treated as level.
    const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
    double a1 = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]);
    // The sweep is measured in the direction of travel, counter-clockwise when Rot is 1. Since
    // atan2 jumps at 180 degrees the difference may be negative and is brought up by full turns:
    // from 170 to -170 degrees counter-clockwise, -340 becomes 20.
    double sweep = s.Rot == 1 ? a1 - a0 : a0 - a1;
    while (sweep < 0) sweep += 2 * M_PI;
    const int n = std::max(1, static_cast<int>(std::ceil(sweep / (M_PI / 180))));
    for (int k = 0; k <= n; ++k) {
      const double a = a0 + (s.Rot == 1 ? 1 : -1) * sweep * k / n;
      f(s.xyCent[0] + s.R * std::cos(a), s.xyCent[1] + s.R * std::sin(a), s.xyBeg[2]);
    }
    return;
  }
  const double len = std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]);
  // At least one step, so a move without length in the plane, such as a plunge, still yields both
  // its ends and k / n never divides by zero.
  const int n = std::max(1, static_cast<int>(std::ceil(len / step)));
  for (int k = 0; k <= n; ++k) {
    const double t = static_cast<double>(k) / n;
    f(s.xyBeg[0] + t * (s.xyEnd[0] - s.xyBeg[0]), s.xyBeg[1] + t * (s.xyEnd[1] - s.xyBeg[1]),
      s.xyBeg[2] + t * (s.xyEnd[2] - s.xyBeg[2]));
  }
}

// Distance from a point to a move's outline in the plane.
double MoveDist(const Segment& s, double x, double y) {
  // Distance in the plane only; z is ignored, so the caller has to select the moves of the level
  // it is interested in.
  if (!s.IsArc()) return SegDist(x, y, s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1]);
  const double a = std::atan2(y - s.xyCent[1], x - s.xyCent[0]);
  const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
  const double a1 = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]);
  // Angle travelled from the start of the arc to a given direction, in the arc's own sense and
  // never negative. It makes the point's direction comparable with the arc's end.
  auto sweepTo = [&](double to) {
    double w = s.Rot == 1 ? to - a0 : a0 - to;
    while (w < 0) w += 2 * M_PI;
    return w;
  };
  double d = std::min(std::hypot(x - s.xyBeg[0], y - s.xyBeg[1]),
                      std::hypot(x - s.xyEnd[0], y - s.xyEnd[1]));
  // The radial distance holds only when the point's direction falls within the sweep; otherwise
  // the nearer end decides. For the quarter arc of radius 10 from 0 to 90 degrees, (3, 4) is 5
  // away, while (-3, 4) is measured to the end (0, 10), which gives 6.71.
  if (sweepTo(a) <= sweepTo(a1))
    d = std::min(d, std::abs(std::hypot(x - s.xyCent[0], y - s.xyCent[1]) - s.R));
  return d;
}

// A grid of buckets for nearest-move queries.
struct Buckets {
  // Side of a square cell. At looks into a single cell, so a caller must either enlarge the boxes
  // it adds or search the neighbouring cells; CheckNothingMissed does the first for moves and the
  // second for centres.
  double cell;
  std::unordered_map<int64_t, std::vector<int32_t>> map;
  // Packs both cell indices into one number. For row 19, at 2e7 with cells of 2, the index is 1e7
  // and the key about 1e13, well within 64 bits. Should two cells share a key, the query only gets
  // extra candidates, because the callers test the exact distance afterwards.
  static int64_t Key(int64_t i, int64_t j) { return i * 1000003 + j; }
  // Files the id in every cell the box touches, so one id can sit in many buckets. floor rather
  // than a plain cast keeps cells on both sides of zero apart, which matters for row 5 around the
  // origin.
  void Add(int32_t id, double x0, double y0, double x1, double y1) {
    for (int64_t i = static_cast<int64_t>(std::floor(x0 / cell)); i <= std::floor(x1 / cell); ++i)
      for (int64_t j = static_cast<int64_t>(std::floor(y0 / cell)); j <= std::floor(y1 / cell); ++j)
        map[Key(i, j)].push_back(id);
  }
  // Null when nothing was filed in the cell, so callers must test the pointer before they walk the
  // list.
  const std::vector<int32_t>* At(double x, double y) const {
    auto it = map.find(Key(static_cast<int64_t>(std::floor(x / cell)),
                           static_cast<int64_t>(std::floor(y / cell))));
    return it == map.end() ? nullptr : &it->second;
  }
};

// Build turns a table row into a toolpath, and the two checks judge that path against the row's
// own shapes, not against contours the engine produced. Both checks rely on the depths that Build
// sets.
class TrajectoryProperties : public ::testing::Test {
 protected:
  // The passes of a row built by the engine, and the path of one combination.
  Contour Build(const Row& row, const char* code, const char* entry, int16_t dir, double depth,
                bool boss = false) {
    SideJob job;
    AreaParams& w = job.area;
    w.toolDiameter = row.D;
    w.rapidZ = 10;
    w.clearZ = 2;
    // The material lies between z 0 and -3. CheckNoGouge looks only below 0 and CheckNothingMissed
    // only at -3, so these depths must change together with the checks. A depth of 3.0 takes the
    // whole height in one pass.
    w.topZ = 0;
    w.finalZ = -3;
    w.totalDepth = 3;
    w.depthPerPass = depth;
    w.stepover = row.stepover;
    w.finishThickness = row.finish;
    w.finishPass = row.finishOn && row.finish > 1e-6;
    w.entry = std::string(entry) == "ZigZag" ? EntryKind::ZigZag : EntryKind::Plunge;
    w.direction = dir == -1 ? CutDirection::Conventional : CutDirection::Climb;
    const std::string trajectory = code;
    // Names are compared as std::string because comparing two const char pointers would compare
    // addresses. Any other code ends up as Spiral, just as any other entry ends up as Plunge.
    w.trajectory = trajectory == "HorStraight"   ? TrajectoryKind::HorizontalZigZag
                   : trajectory == "VerStraight" ? TrajectoryKind::VerticalZigZag
                                                 : TrajectoryKind::Spiral;
    // The order matters from here on: the machining kind and part contours go in first, the boss
    // outline is prepared from them, then the offset passes are built, and MakeTrajectory links
    // those passes last.
    auto engine = std::make_unique<PlanSteps>(job);
    engine->machiningKind = boss ? "Boss" : "Pocket";
    engine->lists.PartContours.AddContour(ToContour(row.wall, "ExternalBase"));
    for (const auto& i : row.islands)
      engine->lists.PartContours.AddContour(ToContour(i, "InternalBase"));
    if (boss) engine->PrepareBossOutline();
    Contour path;
    // ADD_FAILURE is used because the fatal assertions of googletest need a function returning
    // void. The caller receives an empty path and carries on with its checks.
    if (!engine->BuildOffsetPasses()) {
      ADD_FAILURE() << "no passes";
      return path;
    }
    engine->MakeTrajectory(path);
    return path;
  }

  void CheckNoGouge(const Row& row, const Contour& path, bool boss = false) {
    // Smallest clearance a tool centre may have, less a rounding allowance. With D = 4, row 8
    // needs 2 because its finish pass reaches the wall, while row 9 needs 2.5 because the 0.5 of
    // stock must stay.
    const double need = row.D / 2 + (row.finishOn ? 0 : row.finish) - 1e-6;
    int reported = 0;
    for (int32_t i = 0; i < path.NumSegm && reported < 3; ++i)
      Sample(path.Segm[i], row.D / 20, [&](double x, double y, double z) {
        // Points at or above the top of the material cannot cut and are passed over. The count is
        // tested again here because Sample cannot be stopped halfway through a move, and three
        // messages per path are enough.
        if (z >= 0 || reported >= 3) return;
        const double c = Clearance(row.wall, row.islands, x, y, boss);
        if (c < need) {
          ++reported;
          ADD_FAILURE() << "move " << i << " at (" << x << ", " << y << ", " << z << ") clearance "
                        << c;
        }
      });
  }

  // Works in three stages: file the cutting moves of the bottom level in buckets, collect every
  // grid point where the tool centre may stand, then require that each material point reachable
  // from such a centre lies within a tool radius of some move.
  void CheckNothingMissed(const Row& row, const Contour& path, bool boss = false) {
    const double D = row.D, stock = row.finishOn ? 0 : row.finish;
    Buckets moves{D / 2, {}};
    for (int32_t i = 0; i < path.NumSegm; ++i) {
      const Segment& s = path.Segm[i];
      // Only cutting feeds that lie wholly at the final depth count as removing material; rapids,
      // plunges, ramps and higher levels do not.
      if (s.UpDown != 1 || std::abs(s.xyBeg[2] + 3) > 1e-9 || std::abs(s.xyEnd[2] + 3) > 1e-9)
        continue;
      double x0 = std::min(s.xyBeg[0], s.xyEnd[0]), x1 = std::max(s.xyBeg[0], s.xyEnd[0]);
      double y0 = std::min(s.xyBeg[1], s.xyEnd[1]), y1 = std::max(s.xyBeg[1], s.xyEnd[1]);
      // An arc can bulge beyond its two ends, so the box of its full circle is used. Too large a
      // box costs time but cannot hide a miss, since MoveDist measures the real arc.
      if (s.IsArc()) {
        x0 = s.xyCent[0] - s.R, x1 = s.xyCent[0] + s.R, y0 = s.xyCent[1] - s.R,
        y1 = s.xyCent[1] + s.R;
      }
      // With the box widened by the tool radius, any move within that radius of a point is filed
      // in the point's own cell, so one lookup is enough later.
      moves.Add(i, x0 - D / 2, y0 - D / 2, x1 + D / 2, y1 + D / 2);
    }
    Buckets centres{D / 2, {}};
    std::vector<std::pair<double, double>> allowed;
    double bx0 = 1e300, by0 = 1e300, bx1 = -1e300, by1 = -1e300;
    if (row.wall.r > 0) {
      bx0 = row.wall.cx - row.wall.r, bx1 = row.wall.cx + row.wall.r;
      by0 = row.wall.cy - row.wall.r, by1 = row.wall.cy + row.wall.r;
    }
    for (const auto& [x, y] : row.wall.pts) {
      bx0 = std::min(bx0, x), bx1 = std::max(bx1, x), by0 = std::min(by0, y),
      by1 = std::max(by1, y);
    }
    // Centres are sampled every D / 40 and must have D / 100 more clearance than strictly needed.
    // For D = 4 without stock that is a step of 0.1 and a clearance of at least 2.04.
    for (double x = bx0; x <= bx1; x += D / 40)
      for (double y = by0; y <= by1; y += D / 40)
        if (Clearance(row.wall, row.islands, x, y, boss, true) >= D / 2 + stock + D / 100) {
          centres.Add(static_cast<int32_t>(allowed.size()), x, y, x, y);
          allowed.emplace_back(x, y);
        }
    int missed = 0, reachableSamples = 0;
    // Slightly less than the tool radius, 1.96 for D = 4, so that the sampling and rounding at the
    // very edge of the reachable area do not produce false misses.
    const double reach = D / 2 - D / 100;
    for (double x = bx0; x <= bx1 && missed < 3; x += D / 20)
      for (double y = by0; y <= by1 && missed < 3; y += D / 20) {
        if (Clearance(row.wall, row.islands, x, y, boss, true) < 0) continue;
        bool reachable = false;
        // The reach is shorter than a cell side of D / 2, so a suitable centre can be at most one
        // cell away and the nine cells around the point cover them all.
        for (int di = -1; di <= 1 && !reachable; ++di)
          for (int dj = -1; dj <= 1 && !reachable; ++dj)
            if (const auto* ids = centres.At(x + di * D / 2, y + dj * D / 2))
              for (int32_t id : *ids)
                if (std::hypot(allowed[id].first - x, allowed[id].second - y) <= reach) {
                  reachable = true;
                  break;
                }
        // Material the round tool cannot get to is not demanded. In the corner (0, 0) of row 1 the
        // closest allowed centre is at least 2.88 away, beyond the reach of 1.96.
        if (!reachable) continue;
        ++reachableSamples;
        bool cut = false;
        if (const auto* ids = moves.At(x, y))
          for (int32_t id : *ids)
            if (MoveDist(path.Segm[id], x, y) <= D / 2 + 1e-6) {
              cut = true;
              break;
            }
        if (!cut) {
          ++missed;
          ADD_FAILURE() << "material left at (" << x << ", " << y << ")";
        }
      }
    // Without this a grid that yields hardly any reachable points would pass with nothing checked.
    EXPECT_GT(reachableSamples, 100);
  }
};

// Three roads, two entries, two directions and two depths give 24 paths a row; row 11 runs only 6
// of them, with a plunge and direction 1.
TEST_F(TrajectoryProperties, EveryPocketEveryRoad) {
  for (const Row& row : Table()) {
    for (const char* code : {"Spiral", "HorStraight", "VerStraight"})
      for (const char* entry : {"Plunge", "ZigZag"})
        for (int16_t dir : {1, -1})
          for (double depth : {3.0, 1.0}) {
            if (row.id == 11 && (dir == -1 || std::string(entry) == "ZigZag")) continue;
            SCOPED_TRACE("row " + std::to_string(row.id) + " " + code + " " + entry + " dir " +
                         std::to_string(dir) + " depth " + std::to_string(depth));
            const Contour path = Build(row, code, entry, dir, depth);
            ExpectWellFormed(path);
            CheckNoGouge(row, path);
            // The coverage check runs on four paths a row: the spiral in both directions and each
            // straight road in direction 1, all with a plunge and a single level.
            if (depth == 3.0 && entry == std::string("Plunge") && row.id != 11 &&
                (std::string(code) == "Spiral" || dir == 1))
              CheckNothingMissed(row, path);
          }
  }
}

// Mills around the islands of four rows, with the wall now only the outline of the stock. The tool
// may run beyond that outline, so the gouge check is told to measure against the islands alone.
TEST_F(TrajectoryProperties, BossRoad) {
  for (const Row& row : Table()) {
    if (row.id != 2 && row.id != 3 && row.id != 6 && row.id != 10) continue;
    for (const char* code : {"Spiral", "HorStraight", "VerStraight"})
      for (const char* entry : {"Plunge", "ZigZag"})
        for (int16_t dir : {1, -1})
          for (double depth : {3.0, 1.0}) {
            SCOPED_TRACE("boss row " + std::to_string(row.id) + " " + code + " " + entry + " dir " +
                         std::to_string(dir) + " depth " + std::to_string(depth));
            const Contour path = Build(row, code, entry, dir, depth, true);
            ExpectWellFormed(path);
            CheckNoGouge(row, path, true);
            // Coverage around a boss is required of the spiral only; the straight roads are
            // checked here for form and gouging.
            if (std::string(code) == "Spiral" && depth == 3.0 && entry == std::string("Plunge"))
              CheckNothingMissed(row, path, true);
          }
  }
}

// Keeps a copy of every toolpath the engine's builder makes.
class RecordingBuilder : public TrajectoryBuilder {
 public:
  // Hands the call on unchanged and returns the same result, so the engine behaves as with the
  // real builder. A failed build is stored as an empty contour, which keeps one entry per call.
  com::Expected<Contour> MakeTrajectory(const AreaParams& area, const SideWork& work) override {
    auto made = inner_->MakeTrajectory(area, work);
    paths.push_back(made ? *made : Contour());
    return made;
  }
  std::vector<Contour> paths;

 private:
  std::shared_ptr<TrajectoryBuilder> inner_ = MakeAreaTrajectoryBuilder();
};

// Runs the whole chain from drawn rectangle and named parameters through the block set to
// DoMillSide, and compares the path caught by the recorder with exact coordinates.
TEST_F(EngineTest, BossSquareEndToEnd) {
  auto engine = NewEngine();
  auto recorder = std::make_shared<RecordingBuilder>();
  // The recorder must be in place before DoMillSide, which is the call whose path it has to catch.
  engine->SetTrajectoryBuilder(recorder);
  const std::vector<std::pair<const char*, com::Variant>> params = {
      {"RapidZPlane", com::Variant(10.0)},
      {"ClearPlaneHeight", com::Variant(2.0)},
      {"MaterialZTop", com::Variant(0.0)},
      {"FinalZDepth", com::Variant(-3.0)},
      {"CAM_MillDepthOnPass", com::Variant(3.0)},
      {"CAM_MillFinishThickness", com::Variant(0.0)},
      {"CAM_MillTrajectoryType", com::Variant("Spiral")},
      {"CAM_MillEntryMethod", com::Variant("Plunge")},
      {"CAM_MillCutDirection", com::Variant("Climb Milling")},
  };
  for (const auto& [name, value] : params) engine->SetParameter(name, value);
  auto square = host::testing::AddRectangle(d_->Graphics(), 0, 0, 16, 16);
  auto bs = MakeBlockSet(*engine, {square}, 1);
  ASSERT_TRUE(bs);
  for (const auto& [name, value] : params) bs->SetPropertyByName(name, value);
  ASSERT_TRUE(store_->InsertBlockSet(bs));
  ASSERT_TRUE(engine->DoMillSide(*bs)) << (Texts().empty() ? "" : Texts().front());
  // Fatal on purpose, because the next line indexes the list.
  ASSERT_EQ(recorder->paths.size(), 1u);
  const Contour& path = recorder->paths[0];
  // The inner ring runs from a to b = 16 - a on both axes. xs is a + 7, the start of a lead-in arc
  // of radius 7 around (a, -7) that ends at (a, 0) on the square.
  const double a = 4.00001, b = 11.99999, xs = 11.00001;
  std::vector<Move> e = {
      {xs, -7, 10, xs, -7, 2, 0}, {xs, -7, 2, xs, -7, -3, 2}, {xs, -7, -3, a, 0, -3, 1}};
  Add(e, Through({{a, 0},
                  {0, 0},
                  {0, 16},
                  {16, 16},
                  {16, 0},
                  {a, 0},
                  {a, a},
                  {a, b},
                  {b, b},
                  {b, a},
                  {a, a}},
                 -3));
  Add(e, {{a, a, -3, a, a, 2, 0}, {a, a, 2, a, a, 10, 0}});
  ExpectMoves(path, e);
  // The expected moves give only end points and a kind, so the shape of the lead-in, third after
  // the two descending moves, is checked separately.
  const Segment& arc = path.Segm[2];
  EXPECT_EQ(arc.SegType, "Arc");
  EXPECT_NEAR(arc.xyCent[0], a, 1e-9);
  EXPECT_NEAR(arc.xyCent[1], -7, 1e-9);
  EXPECT_NEAR(arc.R, 7, 1e-9);
  EXPECT_EQ(arc.Rot, 1);
  // Midpoint of the quarter turn, at 45 degrees: 7 * 0.7071068 = 4.949747, added to a = 4.00001
  // for x and to -7 for y.
  EXPECT_NEAR(arc.xyMid[0], 8.949757, 1e-6);
  EXPECT_NEAR(arc.xyMid[1], -2.050253, 1e-6);
}

}  // namespace
}  // namespace sidemill::testing
