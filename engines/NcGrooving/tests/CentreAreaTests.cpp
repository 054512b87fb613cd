// The corner-centre area and the contour clean-ups.
#include <cmath>

#include "ContourGeometry.h"
#include "GrooveFixture.h"
#include "LatheContours.h"

namespace grooving::testing {
namespace {

using com::Variant;

struct Box {
  double x0, x1, y0, y1;
};

void ExpectBox(geometry::Contour c, const Box& want) {
  ASSERT_GT(c.NumSegm, 0);
  geometry::ContourBoundingBox(c);
  EXPECT_NEAR(c.xMin, want.x0, 1e-6);
  EXPECT_NEAR(c.xMax, want.x1, 1e-6);
  EXPECT_NEAR(c.yMin, want.y0, 1e-6);
  EXPECT_NEAR(c.yMax, want.y1, 1e-6);
}

class CentreAreaTest : public GrooveTest {
 protected:
  void TubeBlank() { FlatBlank({{0, 5}, {100, 5}, {100, 25}, {0, 25}}); }
};

TEST_F(CentreAreaTest, CornerPathFinishOffsetAndCentreAreaOfTheExamples) {
  struct Case {
    const char* name;
    const char* type;
    const char* side;
    bool tube;
    Points contour;
    Box centre;
  } cases[] = {
      {"G1", "Turn", "External", false, kG1, {40.6, 49.4, 20.6, 25}},
      {"G2", "Turn", "Internal", true, {{40, 2}, {40, 9}, {50, 9}, {50, 2}}, {40.6, 49.4, 5, 8.4}},
      {"G3",
       "Face",
       "External",
       false,
       {{105, 18}, {94, 18}, {94, 10}, {105, 10}},
       {94.6, 100, 10.6, 17.4}},
      {"G4",
       "Face",
       "External",
       false,
       {{-5, 10}, {6, 10}, {6, 18}, {-5, 18}},
       {0, 5.4, 10.6, 17.4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.tube) TubeBlank();
    auto e = NewEngine();
    e->SetParameter("CAM_TurningTrajectoryType", Variant(c.type));
    e->SetParameter("CAM_TurningDirection", Variant(c.side));
    ASSERT_EQ(Prepare(*e, c.contour), 0) << (Texts().empty() ? "" : Texts().back());
    ExpectBox(e->ContCentreArea, c.centre);
  }
}

TEST_F(CentreAreaTest, G1OffsetsRunInsideTheGroove) {
  auto e = NewEngine();
  ASSERT_EQ(Prepare(*e, kG1), 0);
  const double want[][2] = {{40.4, 25}, {40.4, 20.4}, {49.6, 20.4}, {49.6, 25}};
  ASSERT_EQ(e->ContWork.NumSegm, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(e->ContWork.Segm[i].xyBeg[0], want[i][0], 1e-6);
    EXPECT_NEAR(e->ContWork.Segm[i].xyBeg[1], want[i][1], 1e-6);
  }
  EXPECT_NEAR(e->ContWork.Segm[2].xyEnd[0], 49.6, 1e-6);
  ASSERT_EQ(e->ContFinishOffset.NumSegm, 3);
  EXPECT_NEAR(e->ContFinishOffset.Segm[0].xyBeg[0], 40.6, 1e-6);
  EXPECT_NEAR(e->ContFinishOffset.Segm[1].xyBeg[1], 20.6, 1e-6);
}

TEST_F(CentreAreaTest, CornerRadiusAndFinishThresholds) {
  // A sharp blade with no allowance may put its corner anywhere in the work area itself.
  struct Case {
    double radius, finish;
    bool cornerOffset, finishOffset;
    Box centre;
  } cases[] = {
      {0, 0.2, false, true, {40.2, 49.8, 20.2, 25}},
      {0, 0, false, false, {40, 50, 20, 25}},
      {0.4, 0.00005, true, false, {40.4, 49.6, 20.4, 25}},
      {0.4, 0.0001, true, true, {40.4001, 49.5999, 20.4001, 25}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "r " << c.radius << " f " << c.finish);
    tool_->SetPropByName("CAM_ToolCornerRadius", Variant(c.radius));
    auto e = NewEngine();
    e->SetParameter("CAM_TurningFinishThickness", Variant(c.finish));
    ASSERT_EQ(Prepare(*e, kG1), 0) << (Texts().empty() ? "" : Texts().back());
    EXPECT_NEAR(e->ContWork.Segm[0].xyBeg[0], c.cornerOffset ? 40.4 : 40, 1e-6);
    EXPECT_EQ(e->ContFinishOffset.NumSegm > 0, c.finishOffset);
    ExpectBox(e->ContCentreArea, c.centre);
  }
}

TEST_F(CentreAreaTest, AFailedRepeatedCornerOffsetEndsTheRun) {
  TubeBlank();
  auto e = NewEngine();
  e->SetParameter("CAM_TurningDirection", Variant("Internal"));
  e->failRepeatedOffset = true;
  EXPECT_EQ(Prepare(*e, {{40, 2}, {40, 9}, {50, 9}, {50, 2}}), text::kCheckGeometry);
}

// A closed outline of lines through the points.
geometry::Contour Closed(const Points& p) {
  geometry::Contour c;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    c.AddSegment(geometry::lathe::LineMove(a.first, a.second, b.first, b.second, 0));
  }
  return c;
}

// The corner path of G1 (its walls at 40.6 and 49.4 with the finish allowance) against work
// areas it crosses two, one and three times. The areas below lean their top up to y 200 at
// x 40, so that an end of the path inside them finds no way out within the walk's 100.
TEST_F(CentreAreaTest, OnlyTwoCrossingsWithTheWorkAreaMakeACentreArea) {
  struct Case {
    const char* name;
    Points area;
    bool made;
  } cases[] = {
      {"two: both ends leave through the top", {{50, 25}, {40, 25}, {40, 20}, {50, 20}}, true},
      {"one: the start stays inside", {{40, 20}, {50, 20}, {50, 25}, {40, 200}}, false},
      {"three: a slot across the far wall",
       {{40, 20}, {50, 20}, {50, 22}, {49, 22}, {49, 22.5}, {50, 22.5}, {50, 25}, {40, 200}},
       false},
  };
  const geometry::Contour marker = Closed({{1, 1}, {2, 1}, {2, 2}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = NewEngine();
    ASSERT_EQ(Prepare(*e, kG1), 0);
    e->ContWork = e->ContWorkFull;
    e->ContWorkArea = Closed(c.area);
    e->ContCentreArea = marker;
    e->ContFinishOffset = geometry::Contour{};
    EXPECT_EQ(e->BuildCentreArea(), c.made);
    if (c.made) {
      ExpectBox(e->ContCentreArea, {40.6, 49.4, 20.6, 25});
      continue;
    }
    EXPECT_EQ(Vertices(e->ContCentreArea), Vertices(marker));
  }
}

// An arc about (cx, cy) from angle a0 to a1, counterclockwise for rot 1, with its derived
// fields.
geometry::Segment TravelArc(double cx, double cy, double r, double a0, double a1, int16_t rot) {
  geometry::Segment s;
  s.SegType = geometry::segtype::kArc;
  s.xyCent = {cx, cy, 0};
  s.R = r;
  s.Rot = rot;
  s.xyBeg = {cx + r * std::cos(a0), cy + r * std::sin(a0), 0};
  s.xyEnd = {cx + r * std::cos(a1), cy + r * std::sin(a1), 0};
  geometry::ArcMidPoint(cx, cy, s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], r, rot, s.xyMid[0],
                        s.xyMid[1]);
  geometry::ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], cx, cy, r, rot, s.Alp[0],
                           s.Alp[1]);
  s.L = r * std::fabs(a1 - a0);
  return s;
}

// A sharp blade and no allowance, so that the corner path is the work contour itself, and
// the work area the square [0,10] x [0,10], counterclockwise.
class CentreAreaOfAContour : public CentreAreaTest {
 protected:
  std::vector<const char*> Kinds(const geometry::Contour& c) {
    std::vector<const char*> k;
    for (const auto& s : c.Segm) k.push_back(s.IsArc() ? "Arc" : "Line");
    return k;
  }
  std::shared_ptr<Groove> Engine(const std::vector<geometry::Segment>& work) {
    auto e = NewEngine();
    e->tool.dblCornerRadiusEff = 0;
    e->SetParameter("CAM_TurningFinishThickness", Variant(0.0));
    e->ContWork = geometry::Contour{};
    for (const auto& s : work) e->ContWork.AddSegment(s);
    e->ContWorkArea = Closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    return e;
  }
};

// An end inside the work area is carried out of it: a Line there is lengthened, an arc gets
// a Line after it (or before it) along its direction at that end.
TEST_F(CentreAreaOfAContour, EndsInsideTheWorkAreaReachOutOfIt) {
  using geometry::lathe::LineMove;
  const double pi = 3.14159265358979;
  struct Case {
    const char* name;
    std::vector<geometry::Segment> work;
    Points centre;
    std::vector<const char*> kinds;
  } cases[] = {
      {"a line, then an arc ending upwards",
       {LineMove(2, 5, 5, 5, 0), TravelArc(6.5, 5, 1.5, pi, 2 * pi, 1)},
       {{0, 5}, {5, 5}, {8, 5}, {8, 10}, {0, 10}, {0, 5}},
       {"Line", "Arc", "Line", "Line", "Line"}},
      {"an arc starting downwards, then a line",
       {TravelArc(6.5, 5, 1.5, 2 * pi, pi, -1), LineMove(5, 5, 2, 5, 0)},
       {{8, 10}, {8, 5}, {5, 5}, {0, 5}, {0, 0}, {10, 0}, {10, 10}, {8, 10}},
       {"Line", "Arc", "Line", "Line", "Line", "Line", "Line"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = Engine(c.work);
    ASSERT_TRUE(e->BuildCentreArea());
    ExpectPath(e->ContCentreArea, c.centre, 1e-9);
    EXPECT_EQ(Kinds(e->ContCentreArea), c.kinds);
  }
}

// Both crossings on one segment of the corner path come in the order it runs, whatever
// order the intersection lists them in.
TEST_F(CentreAreaOfAContour, TwoCrossingsOnOneSegmentComeInTheOrderOfTravel) {
  using geometry::lathe::LineMove;
  const double pi = 3.14159265358979;
  const double y0 = -3 + std::sqrt(36.0 - 25.0);  // where the arc meets x 0 and x 10
  struct Case {
    const char* name;
    geometry::Segment work;
    Points centre;
    const char* first;
  } cases[] = {
      {"a line along +x",
       LineMove(-2, 5, 12, 5, 0),
       {{0, 5}, {10, 5}, {10, 10}, {0, 10}, {0, 5}},
       "Line"},
      {"a clockwise arc from left to right",
       TravelArc(5, -3, 6, 5 * pi / 6, pi / 6, -1),
       {{0, y0}, {10, y0}, {10, 10}, {0, 10}, {0, y0}},
       "Arc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = Engine({c.work});
    ASSERT_TRUE(e->BuildCentreArea());
    ExpectPath(e->ContCentreArea, c.centre, 1e-9);
    EXPECT_EQ(Kinds(e->ContCentreArea).front(), std::string(c.first));
  }
}

// The side flag that offsets start from: -1 unless the work contour ends further along +x
// than it starts; ends at one x give -1.
TEST_F(CentreAreaOfAContour, TheSideFlagFollowsTheEndsAlongX) {
  using geometry::lathe::LineMove;
  struct Case {
    const char* name;
    geometry::Segment work;
    int16_t click;
  } cases[] = {
      {"ends at one x", LineMove(5, 12, 5, -2, 0), -1},
      {"ending further along +x", LineMove(5, 12, 5.5, -2, 0), 1},
      {"ending further along -x", LineMove(5, 12, 4.5, -2, 0), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = Engine({c.work});
    ASSERT_TRUE(e->BuildCentreArea());
    EXPECT_EQ(e->ContWork.ClickDirection, c.click);
  }
}

geometry::Segment Arc(double cx, double cy, double r, double a0, double a1) {
  geometry::Segment s;
  s.SegType = geometry::segtype::kArc;
  s.xyCent = {cx, cy, 0};
  s.R = r;
  s.Rot = 1;
  s.xyBeg = {cx + r * std::cos(a0), cy + r * std::sin(a0), 0};
  s.xyEnd = {cx + r * std::cos(a1), cy + r * std::sin(a1), 0};
  const double am = (a0 + a1) / 2;
  s.xyMid = {cx + r * std::cos(am), cy + r * std::sin(am), 0};
  return s;
}

// An arc whose mid point lies `h` from its chord of length `chord`.
geometry::Segment ArcWithHeight(double chord, double h) {
  const double r = (chord * chord / 4 + h * h) / (2 * h);
  const double half = std::asin(chord / 2 / r);
  return Arc(0, h - r, r, 3.14159265358979 / 2 - half, 3.14159265358979 / 2 + half);
}

TEST(CleanContourSegments, DegenerateSegmentsGoAndFlatArcsBecomeLines) {
  using geometry::lathe::LineMove;
  struct Case {
    const char* name;
    geometry::Contour in;
    std::vector<const char*> kinds;
  };
  auto one = [](std::initializer_list<geometry::Segment> segs) {
    geometry::Contour c;
    for (const auto& s : segs) c.AddSegment(s);
    return c;
  };
  const Case cases[] = {
      {"arc with chord 5e-6", one({Arc(0, 0, 1, 0, 5e-6)}), {"Line"}},
      {"arc with chord 5e-7", one({Arc(0, 0, 1, 0, 5e-7)}), {}},
      {"line of 5e-7", one({LineMove(0, 0, 5e-7, 0, 0)}), {}},
      {"two zero lines", one({LineMove(1, 1, 1, 1, 0), LineMove(1, 1, 1, 1, 0)}), {}},
      {"arc 0.0009 high", one({ArcWithHeight(1, 0.0009)}), {"Line"}},
      {"arc 0.0011 high", one({ArcWithHeight(1, 0.0011)}), {"Arc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    geometry::Contour k = c.in;
    CleanContourSegments(k);
    ASSERT_EQ(k.NumSegm, static_cast<int32_t>(c.kinds.size()));
    for (size_t i = 0; i < c.kinds.size(); ++i) EXPECT_EQ(k.Segm[i].SegType, c.kinds[i]);
  }
  // DropShortLines keeps a line exactly 1e-5 long and an arc whose ends coincide.
  geometry::Contour d;
  d.AddSegment(LineMove(0, 0, 1e-5, 0, 0));
  d.AddSegment(LineMove(1e-5, 0, 1e-5, 5e-6, 0));
  geometry::Segment full = Arc(0, 0, 1, 0, 0);
  d.AddSegment(full);
  DropShortLines(d);
  ASSERT_EQ(d.NumSegm, 2);
  EXPECT_TRUE(d.Segm[0].IsLine());
  EXPECT_TRUE(d.Segm[1].IsArc());
}

}  // namespace
}  // namespace grooving::testing
