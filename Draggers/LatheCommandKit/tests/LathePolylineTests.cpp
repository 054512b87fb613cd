// Lathe polylines: the arc of a radius between two points by sense and sharpness, the arc
// read back from its vertices, the grid's rows of a polyline and the vertices of rows, and
// the exchange arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Drawing.h"
#include "LathePolyline.h"

namespace lathecmd {
namespace {

// Half the chord is 1 and the radius 2 in the table below, so the centre lies sqrt(4 - 1) from the
// chord.
const double kRoot3 = std::sqrt(3.0);

// The chord runs from (0, 0) to (2, 0), so both possible centres are at x = 1. A sharp arc turns
// less than half a circle: counter-clockwise about (1, √3) it runs from 240° to 300°, a sweep of
// 60°. Changing either the sense or the sharpness alone moves the centre to the other side of the
// chord.
TEST(LatheArcThrough, CentreByTheArcTable) {
  struct {
    const char* name;
    bool clockwise, sharp;
    double cy;
  } cases[] = {{"ccw sharp", false, true, kRoot3},
               {"ccw obtuse", false, false, -kRoot3},
               {"cw sharp", true, true, -kRoot3},
               {"cw obtuse", true, false, kRoot3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto arc = ArcThrough(0, 0, 2, 0, 2, c.clockwise, c.sharp);
    ASSERT_TRUE(arc);
    EXPECT_NEAR(arc->cx, 1, 1e-12);
    EXPECT_NEAR(arc->cy, c.cy, 1e-12);
    // The quarter point lies on the circle, a quarter turn from the start in the sense.
    EXPECT_NEAR(std::hypot(arc->qx - arc->cx, arc->qy - arc->cy), 2, 1e-12);
    // Cross product of the radius to the start and the radius to the quarter point: positive when
    // the turn between them is counter-clockwise.
    const double cross = (0 - arc->cx) * (arc->qy - arc->cy) - (0 - arc->cy) * (arc->qx - arc->cx);
    EXPECT_EQ(cross > 0, !c.clockwise);
  }
  const auto ccw = ArcThrough(0, 0, 2, 0, 2, false, true);
  // The start seen from the centre (1, √3) is (-1, -√3); a quarter turn counter-clockwise makes it
  // (√3, -1), and adding the centre gives the point expected here.
  EXPECT_NEAR(ccw->qx, 1 + kRoot3, 1e-12);
  EXPECT_NEAR(ccw->qy, kRoot3 - 1, 1e-12);
}

TEST(LatheArcThrough, HalfCircleAndImpossibleArcs) {
  // The chord 4 is twice the radius, so both possible centres fall together on its midpoint.
  const auto half = ArcThrough(0, 0, 4, 0, 2, false, true);
  ASSERT_TRUE(half);
  EXPECT_NEAR(half->cx, 2, 1e-12);
  EXPECT_NEAR(half->cy, 0, 1e-12);
  // Half this chord exceeds the radius by only 2.5e-7, which still passes as a half circle; the
  // next case exceeds it by 0.05 and is refused.
  EXPECT_TRUE(ArcThrough(0, 0, 4 + 5e-7, 0, 2, false, false));
  EXPECT_FALSE(ArcThrough(0, 0, 4.1, 0, 2, false, true));  // radius below half the chord
  EXPECT_FALSE(ArcThrough(0, 0, 0, 5e-7, 2, false, true));  // ends together
  EXPECT_FALSE(ArcThrough(0, 0, 1, 0, 5e-7, false, true));  // no radius
  EXPECT_FALSE(ArcThrough(0, 0, 1, 0, std::nan(""), false, true));
}

// Any arc built and read back gives its radius, sense and sharpness again.
TEST(LatheArcThrough, ReadBackGivesTheArcAgain) {
  // The fixed seed gives the same 400 arcs in each run with the same library.
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> coord(-50, 50), extra(0.01, 20);
  for (int i = 0; i < 400; ++i) {
    const double x0 = coord(rng), y0 = coord(rng), x = coord(rng), y = coord(rng);
    // The radius is at least 0.01 more than half the chord. This keeps the arc possible and away
    // from the half circle, where sharp and obtuse can no longer be told apart.
    const double R = std::hypot(x - x0, y - y0) / 2 + extra(rng);
    // Four successive values of i go through the four pairs of sense and sharpness, so each pair
    // gets 100 arcs.
    const bool clockwise = i % 2, sharp = (i / 2) % 2;
    const auto arc = ArcThrough(x0, y0, x, y, R, clockwise, sharp);
    ASSERT_TRUE(arc);
    const auto row = ReadArc(x0, y0, arc->cx, arc->cy, arc->qx, arc->qy, x, y);
    ASSERT_TRUE(row);
    EXPECT_NEAR(row->radius, R, 1e-9 * R);
    EXPECT_EQ(row->clockwise, clockwise);
    EXPECT_EQ(row->sharp, sharp);
  }
}

TEST(LatheRows, RowsOfAPolylineWithALineAndAnArc) {
  auto d = host::Drawing::Create();
  auto g = d->Graphics().Add("WFW50Polyline");
  auto& v = g->Vertices();
  v.Add(0, 0, 0);
  v.Add(5, 0, 0);
  // An arc is stored as two control vertices, the centre and the quarter point, before its end
  // vertex. This one is a quarter turn from (5, 0) about (5, 2), so its quarter point and its end
  // are both (7, 2). The control vertices make no rows of their own: five vertices give three
  // rows.
  v.Add(5, 2, 0, true, true, true);
  v.Add(7, 2, 0, true, true, true);
  v.Add(7, 2, 0);
  const std::vector<LatheRow> rows = ReadLatheRows(v);
  const std::vector<LatheRow> want{{0, 0, 0, false, false}, {5, 0, 0, false, false}, {7, 2, 2, false, true}};
  EXPECT_EQ(rows, want);
  // The vertices of the rows are the polyline again.
  const auto vertices = LatheVertices(rows);
  ASSERT_EQ(vertices.size(), 5u);
  const double expect[][2] = {{0, 0}, {5, 0}, {5, 2}, {7, 2}, {7, 2}};
  for (size_t i = 0; i < vertices.size(); ++i) {
    EXPECT_NEAR(vertices[i].x, expect[i][0], 1e-12);
    EXPECT_NEAR(vertices[i].y, expect[i][1], 1e-12);
    EXPECT_EQ(vertices[i].arc, i == 2 || i == 3);
  }
  // Rows count from 0, and the arc's end vertex belongs to the third row.
  EXPECT_EQ(vertices[4].row, 2);
}

TEST(LatheRows, ADegenerateArcIsALineRow) {
  auto d = host::Drawing::Create();
  auto g = d->Graphics().Add("WFW50Polyline");
  auto& v = g->Vertices();
  v.Add(0, 0, 0);
  // Centre and quarter point coincide, which makes the radius 0 although the start and the end are
  // each 1 away from the centre.
  v.Add(1, 0, 0, true, true, true);
  v.Add(1, 0, 0, true, true, true);  // radius 0
  v.Add(2, 0, 0);
  EXPECT_EQ(ReadLatheRows(v), (std::vector<LatheRow>{{0, 0, 0}, {2, 0, 0}}));
}

TEST(LatheRows, ARadiusTooSmallForTheChordGivesALine) {
  // A chord of 10 needs a radius of at least 5. With radius 1 the row keeps its end point but gets
  // no control vertices, hence two vertices instead of four.
  const auto vertices = LatheVertices({{0, 0, 0}, {10, 0, 1, false, true}});
  ASSERT_EQ(vertices.size(), 2u);
  EXPECT_FALSE(vertices[1].arc);
}

TEST(LatheArrays, RowsGoThroughTheArraysUnchanged) {
  const std::vector<LatheRow> rows{{0, 0, 0}, {5, 0, 0}, {7, 2, 2, true, false}};
  com::Variant coords, params;
  RowsToArrays(rows, coords, params);
  // The second dimension counts the entries: one coordinate entry per row, but one parameter entry
  // fewer, since the first row is only the start point and no segment leads to it.
  EXPECT_EQ(coords.Shape()[1].count, 3);
  EXPECT_EQ(params.Shape()[1].count, 2);
  EXPECT_EQ(RowsFromArrays(coords, params), rows);
}

TEST(LatheArrays, ArraysOfTheWrongShapeGiveNothing) {
  com::Variant coords, params;
  RowsToArrays({{0, 0, 0}, {1, 1, 0}}, coords, params);
  // Each check spoils one array of the pair and keeps the other valid, so a refusal can be put
  // down to the spoilt one.
  EXPECT_FALSE(RowsFromArrays(com::Variant::Array2(2, 2), params));
  EXPECT_FALSE(RowsFromArrays(coords, com::Variant::Array2(3, 2)));
  EXPECT_FALSE(RowsFromArrays(com::Variant(1.0), params));
  // The shape is right again here; a coordinate that is not a number is enough for a refusal.
  coords.At(1, 0) = com::Variant(std::nan(""));
  EXPECT_FALSE(RowsFromArrays(coords, params));
}

}  // namespace
}  // namespace lathecmd
