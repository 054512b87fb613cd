// The point probe, contour splits and the stretches of the side contour.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ContourGeometry.h"
#include "SideBorders.h"

namespace sidemill {
namespace {

using geometry::Contour;
using geometry::Contours;
using geometry::Segment;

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
  for (size_t i = 0; i + 1 < p.size(); ++i)
    c.AddSegment(Line(p[i].first, p[i].second, p[i + 1].first, p[i + 1].second));
  if (closed) c.AddSegment(Line(p.back().first, p.back().second, p[0].first, p[0].second));
  c.Closed = closed;
  return c;
}

// The 100 x 60 rectangle, counter-clockwise from (0, 0).
Contour Rectangle() {
  return Polyline({{0, 0}, {100, 0}, {100, 60}, {0, 60}}, true);
}

void ExpectStretch(const Contour& c, const char* kind,
                   const std::vector<std::pair<double, double>>& points) {
  EXPECT_EQ(c.ConType, kind);
  ASSERT_EQ(c.NumSegm + 1, static_cast<int32_t>(points.size()));
  for (int32_t k = 0; k < c.NumSegm; ++k) {
    EXPECT_NEAR(c.Segm[k].xyBeg[0], points[k].first, 1e-9) << k;
    EXPECT_NEAR(c.Segm[k].xyBeg[1], points[k].second, 1e-9) << k;
    EXPECT_NEAR(c.Segm[k].xyEnd[0], points[k + 1].first, 1e-9) << k;
    EXPECT_NEAR(c.Segm[k].xyEnd[1], points[k + 1].second, 1e-9) << k;
  }
}

TEST(SideBorders, OneBorderGivesItsStretchAndTheWallRoundToIt) {
  Contours borders, out;
  borders.AddContour(Polyline({{20, 0}, {80, 0}}, false));
  ASSERT_TRUE(PartitionSideBorders(Rectangle(), borders, out));
  ASSERT_EQ(out.NumCont, 2);
  ExpectStretch(out.Cont[0], "OutBorder", {{20, 0}, {80, 0}});
  ExpectStretch(out.Cont[1], "InBorder", {{80, 0}, {100, 0}, {100, 60}, {0, 60}, {0, 0}, {20, 0}});

  borders.AddContour(Polyline({{80, 60}, {20, 60}}, false));
  ASSERT_TRUE(PartitionSideBorders(Rectangle(), borders, out));
  ASSERT_EQ(out.NumCont, 4);
  ExpectStretch(out.Cont[0], "OutBorder", {{20, 0}, {80, 0}});
  ExpectStretch(out.Cont[1], "InBorder", {{80, 0}, {100, 0}, {100, 60}, {80, 60}});
  ExpectStretch(out.Cont[2], "OutBorder", {{80, 60}, {20, 60}});
  ExpectStretch(out.Cont[3], "InBorder", {{20, 60}, {0, 60}, {0, 0}, {20, 0}});
}

TEST(SideBorders, BorderStartingAtAVertexAndBorderOffTheContour) {
  Contours borders, out;
  borders.AddContour(Polyline({{100, 0}, {100, 30}}, false));
  ASSERT_TRUE(PartitionSideBorders(Rectangle(), borders, out));
  ASSERT_EQ(out.NumCont, 2);
  ExpectStretch(out.Cont[0], "OutBorder", {{100, 0}, {100, 30}});
  EXPECT_EQ(out.Cont[1].NumSegm, 4);

  borders.Clear();
  borders.AddContour(Polyline({{50, 5}, {60, 5}}, false));
  EXPECT_FALSE(PartitionSideBorders(Rectangle(), borders, out));
  EXPECT_EQ(out.NumCont, 0);
  borders.Clear();
  borders.AddContour(Contour());
  EXPECT_FALSE(PartitionSideBorders(Rectangle(), borders, out));
}

TEST(PointProbe, SplitsWhereTheProbeCrosses) {
  Contour c = Rectangle();
  SplitContourAtPoint(c, 100, 60);  // a vertex
  EXPECT_EQ(c, Rectangle());
  SplitContourAtPoint(c, 50, 2);  // 2 away
  EXPECT_EQ(c, Rectangle());
  SplitContourAtPoint(c, 50, 0.05);
  ASSERT_EQ(c.NumSegm, 5);
  // The probe at 0.5 rad is too short at half-length 0.1; the one turned a quarter turn
  // meets y = 0 at 50 + 0.05 tan(0.5), not at the foot (50, 0).
  EXPECT_NEAR(c.Segm[0].xyEnd[0], 50 + 0.05 * std::tan(0.5), 1e-9);
  EXPECT_NEAR(c.Segm[0].xyEnd[1], 0, 1e-12);
  EXPECT_NEAR(c.Segm[1].xyBeg[0], c.Segm[0].xyEnd[0], 1e-12);
  EXPECT_NEAR(c.Segm[0].L + c.Segm[1].L, 100, 1e-9);
}

TEST(PointProbe, AnArcOrCircleSplitsIntoArcsOfTheSameCircle) {
  Segment arc;
  arc.SegType = "Arc";
  arc.xyBeg = {10, 0, 0};
  arc.xyEnd = {-10, 0, 0};
  arc.xyCent = {0, 0, 0};
  arc.xyMid = {0, 10, 0};
  arc.R = 10;
  arc.Rot = 1;
  Contour c;
  c.AddSegment(arc);
  const double m = 10 / std::sqrt(2.0);
  SplitContourAtPoint(c, 0, 10);
  ASSERT_EQ(c.NumSegm, 2);
  for (const auto& s : {c.Segm[0], c.Segm[1]}) {
    EXPECT_EQ(s.SegType, "Arc");
    EXPECT_EQ(s.xyCent, arc.xyCent);
    EXPECT_EQ(s.R, 10);
    EXPECT_EQ(s.Rot, 1);
  }
  EXPECT_NEAR(c.Segm[0].xyMid[0], m, 1e-9);
  EXPECT_NEAR(c.Segm[1].xyMid[0], -m, 1e-9);

  // A trimmed piece of a full circle is an arc.
  Segment circle = arc;
  circle.SegType = "Circle";
  circle.xyEnd = circle.xyBeg;
  MoveSegmentEnd(circle, 0, 10);
  EXPECT_EQ(circle.SegType, "Arc");
  EXPECT_NEAR(circle.xyMid[0], m, 1e-9);
  EXPECT_NEAR(circle.xyMid[1], m, 1e-9);
}

}  // namespace
}  // namespace sidemill
