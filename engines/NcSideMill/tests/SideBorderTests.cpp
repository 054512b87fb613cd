// The point probe, contour splits and the stretches of the side contour.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "ContourGeometry.h"
#include "SideBorders.h"

namespace sidemill {
namespace {

using geometry::Contour;
using geometry::Contours;
using geometry::Segment;

// A straight segment with its length and heading filled in. The heading is the same at both ends,
// so the second angle copies the first.
Segment Line(double x0, double y0, double x1, double y1) {
  Segment s;
  s.SegType = "Line";
  s.xyBeg = {x0, y0, 0};
  s.xyEnd = {x1, y1, 0};
  geometry::LineLengthAngle(x0, y0, x1, y1, s.L, s.Alp[0]);
  s.Alp[1] = s.Alp[0];
  return s;
}

Contour Polyline(const std::vector<std::pair<double, double>>& p, bool closed) {
  Contour c;
  // Written as i + 1 < size, so an empty list gives no pass; size - 1 would wrap round to a huge
  // number.
  for (size_t i = 0; i + 1 < p.size(); ++i)
    c.AddSegment(Line(p[i].first, p[i].second, p[i + 1].first, p[i + 1].second));
  // The closing side is added here, so callers must not repeat the first point. A closed contour
  // also needs at least one point.
  if (closed) c.AddSegment(Line(p.back().first, p.back().second, p[0].first, p[0].second));
  c.Closed = closed;
  return c;
}

// The 100 x 60 rectangle, counter-clockwise from (0, 0).
Contour Rectangle() {
  return Polyline({{0, 0}, {100, 0}, {100, 60}, {0, 60}}, true);
}

// A stretch of n segments is described by n + 1 points. Checking both ends of each segment against
// neighbouring points also proves that the segments join up.
void ExpectStretch(const Contour& c, const char* kind,
                   const std::vector<std::pair<double, double>>& points) {
  EXPECT_EQ(c.ConType, kind);
  // Stops before the loop when the counts differ, since the loop indexes both lists.
  ASSERT_EQ(c.NumSegm + 1, static_cast<int32_t>(points.size()));
  for (int32_t k = 0; k < c.NumSegm; ++k) {
    EXPECT_NEAR(c.Segm[k].xyBeg[0], points[k].first, 1e-9) << k;
    EXPECT_NEAR(c.Segm[k].xyBeg[1], points[k].second, 1e-9) << k;
    EXPECT_NEAR(c.Segm[k].xyEnd[0], points[k + 1].first, 1e-9) << k;
    EXPECT_NEAR(c.Segm[k].xyEnd[1], points[k + 1].second, 1e-9) << k;
  }
}

// The result alternates: each border's stretch is followed by the wall that runs counter-clockwise
// from its end to the start of the next border, or back to its own start if there is one border.
TEST(SideBorders, OneBorderGivesItsStretchAndTheWallRoundToIt) {
  Contours borders, out;
  borders.AddContour(Polyline({{20, 0}, {80, 0}}, false));
  ASSERT_TRUE(PartitionSideBorders(Rectangle(), borders, out));
  ASSERT_EQ(out.NumCont, 2);
  ExpectStretch(out.Cont[0], "OutBorder", {{20, 0}, {80, 0}});
  // The bottom side is cut at x = 20 and x = 80, so the wall starts and ends with a piece of that
  // side and has the three whole sides between them.
  ExpectStretch(out.Cont[1], "InBorder", {{80, 0}, {100, 0}, {100, 60}, {0, 60}, {0, 0}, {20, 0}});

  borders.AddContour(Polyline({{80, 60}, {20, 60}}, false));
  ASSERT_TRUE(PartitionSideBorders(Rectangle(), borders, out));
  // The same out still held two stretches from the first call; four, not six, shows that it is
  // filled afresh.
  ASSERT_EQ(out.NumCont, 4);
  ExpectStretch(out.Cont[0], "OutBorder", {{20, 0}, {80, 0}});
  ExpectStretch(out.Cont[1], "InBorder", {{80, 0}, {100, 0}, {100, 60}, {80, 60}});
  ExpectStretch(out.Cont[2], "OutBorder", {{80, 60}, {20, 60}});
  ExpectStretch(out.Cont[3], "InBorder", {{20, 60}, {0, 60}, {0, 0}, {20, 0}});
}

TEST(SideBorders, BorderStartingAtAVertexAndBorderOffTheContour) {
  Contours borders, out;
  // Starts exactly on the corner (100, 0) and ends partway up the right side.
  borders.AddContour(Polyline({{100, 0}, {100, 30}}, false));
  ASSERT_TRUE(PartitionSideBorders(Rectangle(), borders, out));
  ASSERT_EQ(out.NumCont, 2);
  ExpectStretch(out.Cont[0], "OutBorder", {{100, 0}, {100, 30}});
  // The wall runs (100, 30), (100, 60), (0, 60), (0, 0), (100, 0). A fifth segment would be an
  // empty piece left at the corner.
  EXPECT_EQ(out.Cont[1].NumSegm, 4);

  borders.Clear();
  // Runs parallel to the bottom side but 5 above it, so it lies on no side of the rectangle.
  borders.AddContour(Polyline({{50, 5}, {60, 5}}, false));
  EXPECT_FALSE(PartitionSideBorders(Rectangle(), borders, out));
  // A failed call also empties the result, which held two stretches from the call before.
  EXPECT_EQ(out.NumCont, 0);
  borders.Clear();
  // A border without segments has no ends to place on the contour and is refused as well.
  borders.AddContour(Contour());
  EXPECT_FALSE(PartitionSideBorders(Rectangle(), borders, out));
}

}  // namespace
}  // namespace sidemill

namespace sidemill {
namespace {

using geometry::Contour;
using geometry::Contours;

// The w by h rectangle counter-clockwise from the origin, typed as the outer base contour that the
// path tests put first in their work list.
Contour Rect(double w, double h) {
  Contour c;
  const double p[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  for (int i = 0; i < 4; ++i) {
    geometry::Segment s;
    s.SegType = "Line";
    s.xyBeg = {p[i][0], p[i][1], 0};
    // The index wraps, so the fourth side ends at the first corner.
    s.xyEnd = {p[(i + 1) % 4][0], p[(i + 1) % 4][1], 0};
    geometry::LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.L, s.Alp[0]);
    s.Alp[1] = s.Alp[0];
    c.AddSegment(s);
  }
  c.Closed = true;
  c.ConType = "ExternalBase";
  return c;
}

Contour Open(double x0, double y0, double x1, double y1) {
  Contour c = Rect(1, 1);
  // Drops the four sides of the starting rectangle; the one new line, the open flag and the border
  // type replace what Rect set.
  c.ClearSegments();
  geometry::Segment s;
  s.SegType = "Line";
  s.xyBeg = {x0, y0, 0};
  s.xyEnd = {x1, y1, 0};
  geometry::LineLengthAngle(x0, y0, x1, y1, s.L, s.Alp[0]);
  s.Alp[1] = s.Alp[0];
  c.AddSegment(s);
  c.Closed = false;
  c.ConType = "OutBorder";
  return c;
}

// Nearest distance of a segment's points to the point (px, py) and to a wall line.
double NearestTo(const geometry::Segment& s, double px, double py) {
  if (s.IsLine()) {
    const double dx = s.xyEnd[0] - s.xyBeg[0], dy = s.xyEnd[1] - s.xyBeg[1];
    const double L2 = dx * dx + dy * dy;
    // How far along the segment the nearest point lies, held to 0 to 1 so it cannot pass the ends.
    // A segment of no length uses 0, which gives the distance to its start and avoids a division
    // by zero.
    const double u =
        L2 > 0 ? std::clamp(((px - s.xyBeg[0]) * dx + (py - s.xyBeg[1]) * dy) / L2, 0.0, 1.0) : 0;
    return std::hypot(s.xyBeg[0] + u * dx - px, s.xyBeg[1] + u * dy - py);
  }
  // Arcs: sample densely (their ends and mid are exact; between, the sampling is fine
  // enough for a 1e-6 check on these radii).
  double best = 1e300;
  const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
  double a1 = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]);
  // The angle travelled in the arc's own direction, brought to zero or more below. From 0 to a
  // quarter turn clockwise gives -pi/2 first, then 3pi/2, the long way round.
  double sweep = (a1 - a0) * s.Rot;
  while (sweep < 0) sweep += 2 * geometry::kPi;
  for (int k = 0; k <= 20000; ++k) {
    const double a = a0 + s.Rot * sweep * k / 20000;
    best = std::min(best, std::hypot(s.xyCent[0] + s.R * std::cos(a) - px,
                                     s.xyCent[1] + s.R * std::sin(a) - py));
  }
  return best;
}

// Nearest distance of a path segment to a wall line segment (a to b): lines by their
// ends against the other segment (they never cross a wall), arcs sampled.
double NearestToWall(const geometry::Segment& s, double ax, double ay, double bx, double by) {
  // Distance from a point to the wall. It divides by the squared wall length without a test, so
  // the wall must not be a single point.
  auto toWall = [&](double px, double py) {
    const double dx = bx - ax, dy = by - ay, L2 = dx * dx + dy * dy;
    const double u = std::clamp(((px - ax) * dx + (py - ay) * dy) / L2, 0.0, 1.0);
    return std::hypot(ax + u * dx - px, ay + u * dy - py);
  };
  if (s.IsLine()) {
    // Two segments that do not cross are nearest at an end of one of them, so four end distances
    // are enough. The wall is copied from a line segment to make NearestTo take its line branch.
    geometry::Segment wall = s;
    wall.xyBeg = {ax, ay, 0};
    wall.xyEnd = {bx, by, 0};
    return std::min({toWall(s.xyBeg[0], s.xyBeg[1]), toWall(s.xyEnd[0], s.xyEnd[1]),
                     NearestTo(wall, s.xyBeg[0], s.xyBeg[1]),
                     NearestTo(wall, s.xyEnd[0], s.xyEnd[1])});
  }
  double best = 1e300;
  const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
  const double a1 = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]);
  double sweep = (a1 - a0) * s.Rot;
  while (sweep < 0) sweep += 2 * geometry::kPi;
  // Coarser than the sampling in NearestTo, as this runs for each pair of path segment and wall.
  for (int k = 0; k <= 2000; ++k) {
    const double a = a0 + s.Rot * sweep * k / 2000;
    best = std::min(best, toWall(s.xyCent[0] + s.R * std::cos(a), s.xyCent[1] + s.R * std::sin(a)));
  }
  return best;
}

// With a tool of diameter 10, the path keeps 5 from the walls of the 100 x 60 rectangle and
// reaches the contour itself only along the open side.
TEST(BorderPath, OneOpenSideGivesTheClosedTwelveSegmentLoop) {
  Contours work, borders, entries;
  work.AddContour(Rect(100, 60));
  borders.AddContour(Open(20, 0, 80, 0));
  ASSERT_TRUE(PartitionSideBorders(work.Cont[0], borders, entries));
  Contour path;
  ASSERT_TRUE(OffsetInBorders(work, borders, 10, entries, path));
  struct Want {
    double x0, y0, x1, y1;
  };
  // The inset walls give x = 5 to 95 and y = 5 to 55. Along the open side the path runs from 20 +
  // 5 = 25 to 80 - 5 = 75, and the last segment ends where the first begins.
  const Want want[] = {{25, -0.0015, 25, 0}, {25, 0, 75, 0},  {75, 0, 75, -0.0015},
                       {75, -0.0015, 75, 0}, {75, 0, 80, 5},  {80, 5, 95, 5},
                       {95, 5, 95, 55},      {95, 55, 5, 55}, {5, 55, 5, 5},
                       {5, 5, 20, 5},        {20, 5, 25, 0},  {25, 0, 25, -0.0015}};
  ASSERT_EQ(path.NumSegm, 12);
  for (int k = 0; k < 12; ++k) {
    EXPECT_NEAR(path.Segm[k].xyBeg[0], want[k].x0, 1e-9) << k;
    EXPECT_NEAR(path.Segm[k].xyBeg[1], want[k].y0, 1e-9) << k;
    EXPECT_NEAR(path.Segm[k].xyEnd[0], want[k].x1, 1e-9) << k;
    EXPECT_NEAR(path.Segm[k].xyEnd[1], want[k].y1, 1e-9) << k;
  }
  // These two segments are quarter arcs round the wall ends (80, 0) and (20, 0), where the tool
  // rolls clockwise about the corner at its own radius.
  for (int k : {4, 10}) {
    EXPECT_EQ(path.Segm[k].SegType, "Arc");
    EXPECT_NEAR(path.Segm[k].R, 5, 1e-12);
    EXPECT_EQ(path.Segm[k].Rot, -1);
  }
  EXPECT_NEAR(path.Segm[4].xyCent[0], 80, 1e-12);
  // The walls: the outline from (80, 0) round to (20, 0).
  const double walls[5][4] = {
      {80, 0, 100, 0}, {100, 0, 100, 60}, {100, 60, 0, 60}, {0, 60, 0, 0}, {0, 0, 20, 0}};
  for (int k = 0; k < 12; ++k)
    for (const auto& w : walls)
      EXPECT_GE(NearestToWall(path.Segm[k], w[0], w[1], w[2], w[3]), 5 - 1e-6) << k;
  EXPECT_NEAR(path.Segm[10].xyCent[0], 20, 1e-12);
}

TEST(BorderPath, TwoOpenSidesAndAnIsland) {
  Contours work, borders, entries;
  work.AddContour(Rect(100, 60));
  borders.AddContour(Open(20, 0, 80, 0));
  borders.AddContour(Open(80, 60, 20, 60));
  Contour path;
  ASSERT_TRUE(PartitionSideBorders(work.Cont[0], borders, entries));
  ASSERT_TRUE(OffsetInBorders(work, borders, 10, entries, path));
  // Two open sides and the two walls between them.
  ASSERT_EQ(entries.NumCont, 4);
  // The walls: x = 0 .. 20 and 80 .. 100 of the long sides, and the short sides.
  for (int32_t k = 0; k < path.NumSegm; ++k) {
    const auto& s = path.Segm[k];
    // Both short sides are wall from end to end, so no segment end may come nearer to them than 5,
    // wherever the open sides are.
    EXPECT_GE(std::min(s.xyBeg[0], s.xyEnd[0]), 5 - 1e-6) << k;
    EXPECT_LE(std::max(s.xyBeg[0], s.xyEnd[0]), 95 + 1e-6) << k;
  }

  // An island circle of radius 2 at (50, 3) under the first open side.
  geometry::Segment circle;
  // A full circle as one segment: it begins and ends at (52, 3), with its middle at the opposite
  // point (48, 3).
  circle.SegType = "Circle";
  circle.xyCent = {50, 3, 0};
  circle.xyBeg = circle.xyEnd = {52, 3, 0};
  circle.xyMid = {48, 3, 0};
  circle.R = 2;
  circle.Rot = 1;
  Contour island;
  island.AddSegment(circle);
  island.Closed = true;
  island.ConType = "InternalBase";
  work.AddContour(island);
  // Back to one open side; the stretches are then worked out again, as they must match the borders
  // handed to OffsetInBorders.
  borders.Clear();
  borders.AddContour(Open(20, 0, 80, 0));
  ASSERT_TRUE(PartitionSideBorders(work.Cont[0], borders, entries));
  ASSERT_TRUE(OffsetInBorders(work, borders, 10, entries, path));
  bool left = false, right = false, bottom = false;
  for (int32_t k = 0; k < path.NumSegm; ++k) {
    const auto& s = path.Segm[k];
    for (const auto* p : {&s.xyBeg, &s.xyEnd}) {
      // The path keeps 7.001 from the island's centre (50, 3) and so leaves the line y = 0 where x
      // = 50 -/+ sqrt(7.001^2 - 3^2) = 50 -/+ 6.3257, that is at 43.6743 and 56.3257.
      left |= std::fabs((*p)[0] - 43.6743) < 1e-4 && std::fabs((*p)[1]) < 1e-9;
      right |= std::fabs((*p)[0] - 56.3257) < 1e-4 && std::fabs((*p)[1]) < 1e-9;
    }
    if (std::fabs(s.xyCent[0] - 50) < 1e-9 && std::fabs(s.xyCent[1] - 3) < 1e-9) {
      EXPECT_EQ(s.SegType, "Arc") << k;
      // The island's radius 2 plus the tool radius 5, and 0.001 more.
      EXPECT_NEAR(s.R, 7.001, 1e-9);
    }
    EXPECT_GE(NearestTo(s, 50, 3), 7.001 - 1e-6) << k;
    // The lowest point of that arc is 3 - 7.001 = -4.001, so the path must pass below the island,
    // outside the rectangle.
    bottom |= NearestTo(s, 50, -4.001) < 1e-3;
  }
  EXPECT_TRUE(left);
  EXPECT_TRUE(right);
  EXPECT_TRUE(bottom);
}

// Wherever the open sides lie along the (counter-clockwise, as read) side contour, no move
// of the border path comes nearer a wall than the tool radius, and the path is one joined
// loop.
TEST(BorderPath, NoMoveComesNearerAWallThanTheToolRadius) {
  struct Case {
    const char* what;
    std::vector<std::array<double, 4>> sides;
  };
  // The corner case has two borders that meet at (100, 0), and the reversed one runs against the
  // contour's direction; both must still give a valid loop.
  const Case cases[] = {
      {"bottom", {{20, 0, 80, 0}}},
      {"right", {{100, 10, 100, 50}}},
      {"round a corner", {{60, 0, 100, 0}, {100, 0, 100, 30}}},
      {"two sides", {{20, 0, 80, 0}, {80, 60, 20, 60}}},
      {"reversed", {{80, 0, 20, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Contours work, borders, entries;
    work.AddContour(Rect(100, 60));
    for (const auto& b : c.sides) borders.AddContour(Open(b[0], b[1], b[2], b[3]));
    ASSERT_TRUE(PartitionSideBorders(work.Cont[0], borders, entries));
    // Copied before the offset call, which is handed entries as well, so the walls checked below
    // are exactly those the partition gave.
    const Contours stretches = entries;
    Contour path;
    ASSERT_TRUE(OffsetInBorders(work, borders, 10, entries, path));
    ASSERT_GT(path.NumSegm, 0);
    for (int32_t k = 0; k < path.NumSegm; ++k) {
      const auto& s = path.Segm[k];
      // The index wraps, so the last segment is also checked against the first and the loop has to
      // close.
      const auto& n = path.Segm[(k + 1) % path.NumSegm];
      EXPECT_LT(std::hypot(s.xyEnd[0] - n.xyBeg[0], s.xyEnd[1] - n.xyBeg[1]), 1e-6) << k;
      for (int32_t w = 0; w < stretches.NumCont; ++w) {
        // Open stretches are skipped, since the path may come up to them and cross them; the
        // distance rule holds for walls.
        if (stretches.Cont[w].ConType != "InBorder") continue;
        for (int32_t j = 0; j < stretches.Cont[w].NumSegm; ++j) {
          const auto& wall = stretches.Cont[w].Segm[j];
          EXPECT_GE(NearestToWall(s, wall.xyBeg[0], wall.xyBeg[1], wall.xyEnd[0], wall.xyEnd[1]),
                    5 - 1e-6)
              << "segment " << k << " wall " << w << "/" << j;
        }
      }
    }
  }
}

// The part is 8 high and the tool 10 wide, so a centre 5 away from both long sides does not exist;
// the opening is just 6 wide as well.
TEST(BorderPath, NoToolPositionFitsANarrowPart) {
  Contours work, borders, entries;
  work.AddContour(Rect(100, 8));
  borders.AddContour(Open(47, 0, 53, 0));
  Contour path;
  // Gives the path a segment beforehand, so that the final count of 0 proves the failed call
  // emptied it.
  path.AddSegment(geometry::Segment());
  // The partition itself succeeds, which leaves the offset step as the one that refuses.
  ASSERT_TRUE(PartitionSideBorders(work.Cont[0], borders, entries));
  EXPECT_FALSE(OffsetInBorders(work, borders, 10, entries, path));
  EXPECT_EQ(path.NumSegm, 0);
}

}  // namespace
}  // namespace sidemill
