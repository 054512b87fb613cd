// Records, reversal, recomputing derived fields, rotating the start, orientation.
#include <gtest/gtest.h>

#include <cmath>

#include "ContourFixtures.h"
#include "ContourGeometry.h"
#include "ContourSplit.h"
#include "PointIntoContour.h"
#include "SelfIntersections.h"

namespace geometry::routines {
namespace {

using namespace geometry::testing;

constexpr double kClose = 1e-12;

TEST(ContourRecords, CopyIsDeep) {
  Contour source = DShape();
  source.ConType = "External";
  source.Segm[0].GCodeStr = "G1";
  source.Segm[0].IndexInt = {1, 2, 3};
  const std::string before = Dump(source);
  Contour copy = source;
  EXPECT_EQ(copy, source);
  copy.Segm[0].xyBeg[0] = 99;
  copy.Segm[0].GCodeStr = "G2";
  copy.Segm[0].IndexInt[1] = 7;
  copy.Segm[1].SegType = "Line";
  copy.ConType = "Internal";
  EXPECT_EQ(Dump(source), before);
  EXPECT_NE(copy, source);
}

TEST(ContourRecords, AppendingKeepsCountAndArrayInStep) {
  Contour c;
  c.Segm.resize(5);  // a producer sized the array ahead of its count
  c.AddSegment(MakeLine(0, 0, 1, 0));
  EXPECT_EQ(c.NumSegm, 1);
  EXPECT_EQ(c.Segm[0].xyEnd[0], 1);
  EXPECT_EQ(c.Segm.size(), 5u);

  IntersTwoCont t;
  t.TakePart = {true};
  t.AddEntry(1, 2, 3, 4);
  t.AddEntry(5, 6, 7, 8);
  EXPECT_EQ(t.NumInt, 2);
  EXPECT_EQ(t.xInt, (std::vector<double>{1, 5}));
  EXPECT_EQ(t.IndInt2, (std::vector<int32_t>{4, 8}));
  t.ClearEntries();
  EXPECT_EQ(t.NumInt, 0);
  EXPECT_TRUE(t.xInt.empty() && t.yInt.empty() && t.IndInt1.empty() && t.IndInt2.empty());
  EXPECT_EQ(t.TakePart, (std::vector<bool>{true}));  // working flags stay

  Contours set;
  set.AddContour(Square(0, 0, 1));
  EXPECT_EQ(set.NumCont, 1);
  EXPECT_EQ(set.Cont[0].NumSegm, 4);
}

TEST(ContourRecords, ReadersUseTheCountNotTheArray) {
  // NumSegm 2 with five elements: the three spares are neither changed nor read.
  Contour c = FromSegments({MakeLine(0, 0, 10, 0), MakeLine(10, 0, 0, 0)});
  c.Segm.push_back(MakeLine(100, 100, 200, 100));
  c.Segm.push_back(MakeArc(0, 0, 1, 0, 0, 1, 1, 1));
  c.Segm.push_back(MakeLine(-50, -50, 50, 50));
  ASSERT_EQ(c.NumSegm, 2);
  const std::vector<Segment> spares(c.Segm.begin() + 2, c.Segm.end());
  ReverseContour(c);
  EXPECT_EQ(c.Segm[0].xyBeg[0], 0);
  EXPECT_EQ(c.Segm[1].xyBeg[0], 10);
  EXPECT_EQ(std::vector<Segment>(c.Segm.begin() + 2, c.Segm.end()), spares);
  // Spare elements past the count are ignored by containment or orientation: a spare
  // square around (150, 150) and a spare diagonal through (5, 5).
  Contour sq = Square(0, 0, 10);
  for (const Segment& s : Square(100, 100, 100).Segm) sq.Segm.push_back(s);
  sq.Segm.push_back(MakeLine(-50, -50, 50, 50));
  ASSERT_EQ(sq.NumSegm, 4);
  const PointIntoContour pic;
  EXPECT_EQ(pic.PointInsideContour(sq, 150, 150), -1);
  EXPECT_EQ(pic.PointInsideContour(sq, 5, 5), 1);
  EXPECT_EQ(ContourOrientation(sq), 1);
}

TEST(DerivedFields, ArcsWhoseFieldsAgreeHaveDistinctOne) {
  struct Case {
    double ex, ey;
    int16_t rot;
  };
  const Case cases[] = {{0, 1, 1}, {-1, 0, 1}, {0, -1, 1}, {0, -1, -1}, {-1, 0, -1}, {0, 1, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.ex) + "," + std::to_string(k.ey) + " rot " +
                 std::to_string(k.rot));
    Segment arc;
    arc.SegType = "Arc";
    arc.xyBeg = {1, 0, 0};
    arc.xyEnd = {k.ex, k.ey, 0};
    arc.R = 1;
    arc.Rot = k.rot;
    ArcMidPoint(0, 0, 1, 0, k.ex, k.ey, 1, k.rot, arc.xyMid[0], arc.xyMid[1]);
    Contour c = FromSegments({arc});
    RecalcSegmentGeometry(c);
    EXPECT_EQ(c.Segm[0].Distinct, 1);
    c.Segm[0].Rot = static_cast<int16_t>(-k.rot);  // the mid point now lies on the wrong side
    RecalcSegmentGeometry(c);
    EXPECT_EQ(c.Segm[0].Distinct, -1);
  }
}

TEST(DerivedFields, ShortLineHasNoLengthOrDirection) {
  Contour c = FromSegments({MakeLine(0, 0, 5e-7, 0)});
  c.Segm[0].L = 3;
  c.Segm[0].Alp = {1, 1, 0};
  RecalcSegmentGeometry(c);
  EXPECT_EQ(c.Segm[0].L, 0);
  EXPECT_EQ(c.Segm[0].Alp[0], 0);
  EXPECT_EQ(c.Segm[0].Alp[1], 0);
}

TEST(DerivedFields, RecalcStopsAtTheFirstCircle) {
  Segment line = MakeLine(0, 0, 3, 4);
  line.L = 0;
  line.Alp = {1, 1, 0};
  Segment arc = MakeArc(0, 0, 1, 0, 0, 1, 1, 1);
  arc.Rot = -1;
  arc.L = 2.5;
  const auto mid = arc.xyMid;
  Segment stale = MakeLine(0, 0, 1, 0);
  stale.L = 77;
  stale.Alp = {2, 2, 0};
  Contour c = FromSegments({line, arc, MakeCircle(0, 0, 1), stale});
  RecalcSegmentGeometry(c);
  EXPECT_DOUBLE_EQ(c.Segm[0].L, 5);
  EXPECT_NEAR(c.Segm[0].Alp[0], 0.9272952180016123, kClose);
  EXPECT_NEAR(c.Segm[0].Alp[1], 0.9272952180016123, kClose);
  EXPECT_EQ(c.Segm[1].Distinct, -1);
  EXPECT_NEAR(c.Segm[1].Alp[0], 3 * kHalfPi, kClose);  // clockwise at (1, 0): heading down
  // Clockwise at (0, 1) heads +x; the tangent routine reports that as exactly 2π.
  EXPECT_EQ(c.Segm[1].Alp[1], kTwoPi);
  EXPECT_EQ(c.Segm[1].xyMid, mid);
  EXPECT_EQ(c.Segm[1].L, 2.5);
  EXPECT_EQ(c.Segm[3].L, 77);
  EXPECT_EQ(c.Segm[3].Alp[0], 2);
}

TEST(Reverse, DShape) {
  Contour d = DShape();
  d.ConType = "External";
  d.ClickDirection = -1;
  d.ParentIndex = 3;
  d.GrID = 17;
  const Contour original = d;
  ReverseContour(d);
  ASSERT_EQ(d.NumSegm, 2);
  const Segment& arc = d.Segm[0];
  EXPECT_EQ(arc.SegType, "Arc");
  EXPECT_EQ(arc.xyBeg[0], -5);
  EXPECT_EQ(arc.xyEnd[0], 5);
  EXPECT_EQ(arc.Rot, -1);
  EXPECT_NEAR(arc.Alp[0], 1.570796326794895, kClose);
  EXPECT_NEAR(arc.Alp[1], 4.712388980384685, kClose);
  EXPECT_EQ(arc.xyMid, (std::array<double, 3>{0, 5, 0}));
  EXPECT_EQ(arc.Distinct, 1);
  const Segment& line = d.Segm[1];
  EXPECT_EQ(line.xyBeg[0], 5);
  EXPECT_EQ(line.xyEnd[0], -5);
  EXPECT_EQ(line.Alp[0], kPi);
  EXPECT_EQ(line.Alp[1], kPi);
  EXPECT_EQ(d.ConType, "External");
  EXPECT_EQ(d.ClickDirection, -1);
  EXPECT_EQ(d.ParentIndex, 3);
  EXPECT_EQ(d.GrID, 17);
  EXPECT_EQ(ContourOrientation(original), 1);
  EXPECT_EQ(ContourOrientation(d), -1);

  ReverseContour(d);
  for (int i = 0; i < 2; ++i) {
    Segment a = d.Segm[static_cast<size_t>(i)];
    const Segment& b = original.Segm[static_cast<size_t>(i)];
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(a.Alp[static_cast<size_t>(k)], b.Alp[static_cast<size_t>(k)], kClose);
    a.Alp = b.Alp;
    EXPECT_EQ(a, b);
  }
}

TEST(Reverse, LineAngleStaysBelowTwoPi) {
  Contour c = FromSegments({MakeLine(5, 0, -5, 0)});
  ASSERT_EQ(c.Segm[0].Alp[0], kPi);
  ReverseContour(c);
  EXPECT_EQ(c.Segm[0].Alp[0], 0);
  EXPECT_EQ(c.Segm[0].Alp[1], 0);
}

TEST(Reverse, RampKeepsItsHeightsWithItsEnds) {
  Segment ramp = MakeLine(0, 0, 10, 0);
  ramp.xyEnd[2] = -2;
  Contour c = FromSegments({ramp});
  ReverseContour(c);
  EXPECT_EQ(c.Segm[0].xyBeg, (std::array<double, 3>{10, 0, -2}));
  EXPECT_EQ(c.Segm[0].xyEnd, (std::array<double, 3>{0, 0, 0}));
}

TEST(Reverse, EmptyContourStaysEmpty) {
  Contour c;
  ReverseContour(c);
  EXPECT_EQ(c, Contour{});
}

TEST(Rotate, BeginsAtTheNearestVertex) {
  const Contour q = Square(0, 0, 2);
  Contour c = q;
  RotateContourToNearestVertex(c, 2.1, 1.9);
  ASSERT_EQ(c.NumSegm, 4);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(c.Segm[static_cast<size_t>(k)], q.Segm[static_cast<size_t>((k + 2) % 4)]) << k;

  for (auto [x, y] : {std::pair{1.0, 1.0}, std::pair{2e7, 0.0}}) {
    c = q;
    RotateContourToNearestVertex(c, x, y);  // a four-way tie, and everything too far
    EXPECT_EQ(c, q) << x;
  }
  const Contour open = Polyline({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, false);
  c = open;
  RotateContourToNearestVertex(c, 2.1, 1.9);
  EXPECT_EQ(c, open);
}

TEST(Orientation, Answers) {
  Contour q = Square(0, 0, 2);
  EXPECT_EQ(ContourOrientation(q), 1);
  ReverseContour(q);
  EXPECT_EQ(ContourOrientation(q), -1);
  EXPECT_EQ(ContourOrientation(FromSegments({MakeCircle(3, 3, 2)})), 1);
  EXPECT_EQ(ContourOrientation(Contour{}), 1);
  EXPECT_EQ(ContourOrientation(DShape()), 1);
  // A zero-width spike first: its probes both lie outside, so the third segment decides.
  Contour spike = Polyline({{10, 5}, {15, 5}, {10, 5}, {10, 10}, {0, 10}, {0, 0}, {10, 0}}, true);
  EXPECT_EQ(ContourOrientation(spike), 1);
  ReverseContour(spike);
  EXPECT_EQ(ContourOrientation(spike), -1);
  // Large coordinates: the probes still land on either side.
  Contour far = Square(1e5, 1e5, 3);
  EXPECT_EQ(ContourOrientation(far), 1);
  ReverseContour(far);
  EXPECT_EQ(ContourOrientation(far), -1);
}

TEST(Orientation, DoesNotWriteClockWise) {
  Contour q = Square(0, 0, 2);
  ReverseContour(q);
  q.ClockWise = 5;
  const Contour before = q;
  EXPECT_EQ(ContourOrientation(q), -1);
  EXPECT_EQ(q, before);
}

TEST(PointProbe, SplitsWhereTheProbeCrosses) {
  const Contour rectangle = Polyline({{0, 0}, {100, 0}, {100, 60}, {0, 60}}, true);
  Contour c = rectangle;
  SplitContourAtPoint(c, 100, 60);  // a vertex
  EXPECT_EQ(c, rectangle);
  SplitContourAtPoint(c, 50, 2);  // 2 away
  EXPECT_EQ(c, rectangle);
  SplitContourAtPoint(c, 50, 0.05);
  ASSERT_EQ(c.NumSegm, 5);
  // The probe at 0.5 rad is too short at half-length 0.1; the one turned a quarter turn
  // meets y = 0 at 50 + 0.05 tan(0.5), not at the foot (50, 0).
  EXPECT_NEAR(c.Segm[0].xyEnd[0], 50 + 0.05 * std::tan(0.5), 1e-9);
  EXPECT_NEAR(c.Segm[0].xyEnd[1], 0, 1e-12);
  EXPECT_NEAR(c.Segm[1].xyBeg[0], c.Segm[0].xyEnd[0], 1e-12);
  EXPECT_NEAR(c.Segm[0].L + c.Segm[1].L, 100, 1e-9);
}

TEST(PickStart, AClosedContourStartsAtThePickOrAtTheVertexNearIt) {
  struct Case {
    const char* what;
    double hx, hy, xPick, yPick;
    int32_t segments;
    double x0, y0;
  } cases[] = {
      {"inside the first segment: split", 50, 0, 50, 0, 5, 50, 0},
      {"within a tenth of its start: unchanged", 9.9, 0, 9.9, 0, 4, 0, 0},
      {"not within a tenth of its start: split", 10.1, 0, 10.1, 0, 5, 10.1, 0},
      {"within a tenth of its end: rotated to the end", 91, 0, 91, 0, 4, 100, 0},
      {"a probe point away from the pick: unchanged", 50, 0, 50, 2e-6, 4, 0, 0},
      {"a probe point within a millionth of the pick: split", 50, 0, 50, 9e-7, 5, 50, 0},
  };
  for (const auto& c : cases) {
    Contour q = Polyline({{0, 0}, {100, 0}, {100, 60}, {0, 60}}, true);
    StartContourAtPick(q, {0, c.hx, c.hy, c.xPick, c.yPick}, kChainPickStart);
    ASSERT_EQ(q.NumSegm, c.segments) << c.what;
    EXPECT_NEAR(q.Segm[0].xyBeg[0], c.x0, 1e-12) << c.what;
    EXPECT_NEAR(q.Segm[0].xyBeg[1], c.y0, 1e-12) << c.what;
    const Segment& last = q.Segm[q.NumSegm - 1];
    EXPECT_NEAR(last.xyEnd[0], c.x0, 1e-12) << c.what;  // still closed, at the new start
    EXPECT_NEAR(last.xyEnd[1], c.y0, 1e-12) << c.what;
  }
}

TEST(PickStart, ThePathRuleSplitsNearAnEndAndAwayFromThePickWhereTheChainRuleDoesNot) {
  struct Case {
    const char* what;
    PickCrossing at;
    PickStartRule rule;
    bool result;
    int32_t segments;
    double x0, y0;
  } cases[] = {
      {"path: near the end of the first segment, split", {0, 97, 0, 97, 0}, kPathPickStart, true, 5, 97, 0},
      {"chain: near the end of the first segment, its end", {0, 97, 0, 97, 0}, kChainPickStart, true, 4, 100, 0},
      {"path: a crossing away from the pick, split", {0, 50, 0, 50, 2}, kPathPickStart, true, 5, 50, 0},
      {"chain: a crossing away from the pick, unchanged", {0, 50, 0, 50, 2}, kChainPickStart, true, 4, 0, 0},
      {"path: near another segment's start, that start", {1, 100, 2, 100.5, 2}, kPathPickStart, true, 4, 100, 0},
      {"both: on the contour's start, unchanged", {3, 0, 0, 0, 0}, kChainPickStart, false, 4, 0, 0},
  };
  for (const auto& c : cases) {
    Contour q = Polyline({{0, 0}, {100, 0}, {100, 60}, {0, 60}}, true);
    EXPECT_EQ(StartContourAtPick(q, c.at, c.rule), c.result) << c.what;
    ASSERT_EQ(q.NumSegm, c.segments) << c.what;
    EXPECT_NEAR(q.Segm[0].xyBeg[0], c.x0, 1e-12) << c.what;
    EXPECT_NEAR(q.Segm[0].xyBeg[1], c.y0, 1e-12) << c.what;
    const Segment& last = q.Segm[q.NumSegm - 1];
    EXPECT_NEAR(last.xyEnd[0], c.x0, 1e-12) << c.what;
    EXPECT_NEAR(last.xyEnd[1], c.y0, 1e-12) << c.what;
  }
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

TEST(FindSelfIntersections, Table) {
  // A rectangle (0,0)-(10,6) with its upper right corner filleted, radius 2.
  Contour filleted = Polyline({{0, 0}, {10, 0}, {10, 4}}, false);
  filleted.AddSegment(MakeArc(8, 4, 10, 4, 8, 6, 2, 1));
  {
    Contour rest = Polyline({{8, 6}, {0, 6}, {0, 0}}, false);
    for (int i = 0; i < rest.NumSegm; ++i) filleted.AddSegment(rest.Segm[i]);
  }
  // A line that only touches the circle of an arc.
  Contour touching = Polyline({{0, 0}, {20, 0}, {20, 10}}, false);
  touching.AddSegment(MakeArc(10, 15, 15, 15, 5, 15, 5, 1));
  {
    Contour back = Polyline({{5, 15}, {0, 15}, {0, 0}}, false);
    for (int i = 0; i < back.NumSegm; ++i) touching.AddSegment(back.Segm[i]);
  }
  // Only circles.
  Contour circles;
  Segment circle = MakeArc(0, 0, 5, 0, 5, 0, 5, 1);
  circle.SegType = "Circle";
  for (int i = 0; i < 3; ++i) circles.AddSegment(circle);
  struct Case {
    const char* what;
    Contour c;
    bool crosses;
  };
  const std::vector<Case> cases = {
      {"bow tie", Polyline({{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}}, false), true},
      {"touching", Polyline({{0, 0}, {4, 0}, {4, 2}, {2, 0}, {0, 2}, {0, 0}}, false), true},
      {"figure eight", Polyline({{0, 0}, {2, 1}, {4, 0}, {4, 3}, {2, 1}, {0, 3}, {0, 0}}, false),
       false},
      {"triangle", Polyline({{0, 0}, {4, 0}, {2, 3}, {0, 0}}, false), false},
      {"square", Polyline({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, false), false},
      {"filleted rectangle", filleted, false},
      {"overlapping collinear", Polyline({{0, 0}, {10, 0}, {5, 0}, {5, 5}, {0, 0}}, false), false},
      {"line touching an arc's circle", touching, false},
      {"circles", circles, false},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FindSelfIntersections(c.c), c.crosses);
  }
  Contour two = Polyline({{0, 0}, {4, 0}, {0, 0}}, false);
  two.Segm[0].TakePart = two.Segm[1].TakePart = true;
  EXPECT_FALSE(FindSelfIntersections(two));
  EXPECT_TRUE(two.Segm[0].TakePart && two.Segm[1].TakePart);
}

TEST(ContourBoundingBox, Table) {
  Contour circle;
  Segment c = MakeArc(0, 0, 5, 0, 5, 0, 5, 1);
  c.SegType = "Circle";
  circle.AddSegment(c);
  Contour ccw, cw, none;
  ccw.AddSegment(MakeArc(0, 0, 5, 0, 0, 5, 5, 1));
  cw.AddSegment(MakeArc(0, 0, 5, 0, 0, 5, 5, -1));
  struct Case {
    const char* what;
    Contour c;
    double x0, x1, y0, y1;
  };
  for (auto k : {Case{"circle", circle, -5, 5, -5, 5}, Case{"quarter", ccw, 0, 5, 0, 5},
                 Case{"the long way", cw, -5, 5, -5, 5},
                 Case{"no segments", none, 100000000, -100000000, 100000000, -100000000}}) {
    SCOPED_TRACE(k.what);
    ContourBoundingBox(k.c);
    EXPECT_NEAR(k.c.xMin, k.x0, 1e-9);
    EXPECT_NEAR(k.c.xMax, k.x1, 1e-9);
    EXPECT_NEAR(k.c.yMin, k.y0, 1e-9);
    EXPECT_NEAR(k.c.yMax, k.y1, 1e-9);
  }
}

}  // namespace
}  // namespace geometry::routines
