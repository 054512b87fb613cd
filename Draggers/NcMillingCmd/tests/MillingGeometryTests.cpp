// The path milling command's geometry on plain records: lead arcs, the preview's direction
// and arrow, the start of a closed contour at the pick, the tool diameter for the leads
// and the Finish checks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AreaDriver.h"
#include "ContourGeometry.h"
#include "ContourSplit.h"
#include "Mill.h"
#include "MillingCmd.h"
#include "MillingGeometry.h"

namespace millingcmd {
namespace {

using geometry::Contour;
using geometry::Segment;

// LineLengthAngle writes the length and the direction into the record. A straight line has the
// same direction at both ends, so Alp[1] copies Alp[0]; the tangency test compares lead directions
// with this value.
Segment Line(double x0, double y0, double x1, double y1) {
  Segment s;
  s.SegType = geometry::segtype::kLine;
  s.xyBeg = {x0, y0, 0};
  s.xyEnd = {x1, y1, 0};
  geometry::LineLengthAngle(x0, y0, x1, y1, s.L, s.Alp[0]);
  s.Alp[1] = s.Alp[0];
  return s;
}

// Counter-clockwise from the origin, each side starting where the one before ends. The last side
// returns to (0, 0), so that corner belongs to both the first and the last segment, which the
// start tests rely on.
Contour Square(double size) {
  Contour c;
  c.AddSegment(Line(0, 0, size, 0));
  c.AddSegment(Line(size, 0, size, size));
  c.AddSegment(Line(size, size, 0, size));
  c.AddSegment(Line(0, size, 0, 0));
  return c;
}

TEST(MillingLeads, LeadArcsOnALineHaveTheGivenPoints) {
  struct Case {
    bool in;
    LeadSide side;
    double bx, by, cx, cy, ex, ey, mx, my;
    int16_t rot;
  } cases[] = {
      {true, LeadSide::Left, -1, 1, 0, 1, 0, 0, -0.70711, 0.29289, 1},
      {true, LeadSide::Right, -1, -1, 0, -1, 0, 0, -0.70711, -0.29289, -1},
      {false, LeadSide::Left, 10, 0, 10, 1, 11, 1, 10.70711, 0.29289, 1},
      {false, LeadSide::Right, 10, 0, 10, -1, 11, -1, 10.70711, -0.29289, -1},
  };
  const Segment line = Line(0, 0, 10, 0);
  for (const auto& c : cases) {
    const Segment a = c.in ? LeadInArc(line, 1, c.side) : LeadOutArc(line, 1, c.side);
    SCOPED_TRACE(std::string(c.in ? "in " : "out ") + (c.side == LeadSide::Left ? "left" : "right"));
    EXPECT_NEAR(a.xyBeg[0], c.bx, 1e-5);
    EXPECT_NEAR(a.xyBeg[1], c.by, 1e-5);
    EXPECT_NEAR(a.xyCent[0], c.cx, 1e-5);
    EXPECT_NEAR(a.xyCent[1], c.cy, 1e-5);
    EXPECT_NEAR(a.xyEnd[0], c.ex, 1e-5);
    EXPECT_NEAR(a.xyEnd[1], c.ey, 1e-5);
    EXPECT_NEAR(a.xyMid[0], c.mx, 1e-5);
    EXPECT_NEAR(a.xyMid[1], c.my, 1e-5);
    EXPECT_EQ(a.Rot, c.rot);
  }
}

// Whatever the direction, a lead is a quarter circle of its radius that meets the contour
// tangentially.
TEST(MillingLeads, LeadsMeetTheContourTangentially) {
  // Steps of 0.7 from 0.1 to 5.7 give nine directions spread over all four quadrants, so a sign
  // error that one axis-parallel line would hide shows up here.
  for (double angle = 0.1; angle < 6.2; angle += 0.7) {
    const Segment line = Line(3, -2, 3 + 5 * std::cos(angle), -2 + 5 * std::sin(angle));
    for (LeadSide side : {LeadSide::Left, LeadSide::Right}) {
      const Segment in = LeadInArc(line, 2, side), out = LeadOutArc(line, 2, side);
      for (const Segment* a : {&in, &out}) {
        EXPECT_NEAR(std::hypot(a->xyBeg[0] - a->xyCent[0], a->xyBeg[1] - a->xyCent[1]), 2, 1e-9);
        EXPECT_NEAR(std::hypot(a->xyEnd[0] - a->xyCent[0], a->xyEnd[1] - a->xyCent[1]), 2, 1e-9);
        // The chord of a quarter circle is its radius times the root of two, about 2.828 for
        // radius 2.
        EXPECT_NEAR(std::hypot(a->xyEnd[0] - a->xyBeg[0], a->xyEnd[1] - a->xyBeg[1]), 2 * std::sqrt(2.0), 1e-9);
      }
      // A lead-in touches the contour with its end and a lead-out with its start, hence Alp[1]
      // here and Alp[0] below. The remainder folds the difference into -pi to pi, so directions a
      // whole turn apart count as equal.
      EXPECT_NEAR(std::remainder(in.Alp[1] - line.Alp[0], 2 * 3.14159265358979), 0, 1e-9) << angle;
      EXPECT_NEAR(std::remainder(out.Alp[0] - line.Alp[0], 2 * 3.14159265358979), 0, 1e-9) << angle;
    }
  }
}

// The pick is 0.05 above the line, yet the expected crossing is at x = -0.20286 and not straight
// below at 0: the probe that reaches the line runs at a slant.
TEST(MillingPreview, APickAboveALineCrossesAtTheFirstProbeThatReaches) {
  Contour c;
  c.AddSegment(Line(-10, 0, 10, 0));
  const auto at = PathDirectionAt(c, 0, 0.05);
  ASSERT_TRUE(at);
  EXPECT_NEAR(at->x, -0.20286, 1e-5);
  EXPECT_NEAR(at->y, 0, 1e-9);
  EXPECT_NEAR(at->theta, 0, 1e-9);
  // Redirected, the arrow points the other way.
  geometry::ReverseContour(c);
  const auto back = PathDirectionAt(c, 0, 0.05);
  ASSERT_TRUE(back);
  // The cosine is compared because pi and -pi are the same direction and both give -1.
  EXPECT_NEAR(std::cos(back->theta), -1, 1e-9);
  // No probe within the bound reaches the line: no preview.
  EXPECT_FALSE(PathDirectionAt(c, 0, 5));
}

TEST(MillingPreview, TheArrowIsTheOutlineScaledTurnedAndMoved) {
  const ArrowPlace at{2, 3, 3.14159265358979 / 2};
  const auto outline = ArrowOutline(at, 4);
  const double expected[][2] = {{0.5, 0}, {0, 0.4}, {0, 0.15}, {-0.5, 0.15}, {-0.5, -0.15}, {0, -0.15}, {0, -0.4}};
  // Stops the test on a wrong count, since the loop below indexes the seven expected rows by the
  // outline's size.
  ASSERT_EQ(outline.size(), 7u);
  for (size_t i = 0; i < outline.size(); ++i) {
    // A quarter turn: (u, v) goes to (-v, u).
    EXPECT_NEAR(outline[i].x, 2 - 4 * expected[i][1], 1e-9) << i;
    // The tip (0.5, 0) lands at (2, 3 + 4 * 0.5) = (2, 5), straight above the place, as a quarter
    // turn should leave it.
    EXPECT_NEAR(outline[i].y, 3 + 4 * expected[i][0], 1e-9) << i;
  }
}

// A pick near a corner takes the corner itself: (10, 0.2) starts the square at (10, 0) with four
// segments still. A pick at (5, 0) splits the side, giving five. The result is false where the
// contour already starts at the pick, but true for a pick out of reach, which leaves the start
// alone, so it does not tell whether the start moved.
TEST(MillingStart, AClosedContourStartsAtThePick) {
  struct Case {
    const char* what;
    double x, y;
    bool result;
    int32_t segments;
    double sx, sy;
  } cases[] = {
      {"near the start of the first segment", 0.2, 0, false, 4, 0, 0},
      {"on the start, a corner the last segment shares", 0, 0, false, 4, 0, 0},
      {"near the start of another segment", 10, 0.2, true, 4, 10, 0},
      {"in the middle of a segment", 5, 0, true, 5, 5, 0},
      {"beyond every probe", 50, 50, true, 4, 0, 0},
  };
  for (const auto& c : cases) {
    // StartPathAtPick changes the contour in place, so each case needs a new square.
    Contour square = Square(10);
    EXPECT_EQ(StartPathAtPick(square, c.x, c.y), c.result) << c.what;
    EXPECT_EQ(square.NumSegm, c.segments) << c.what;
    EXPECT_NEAR(square.Segm[0].xyBeg[0], c.sx, 1e-9) << c.what;
    EXPECT_NEAR(square.Segm[0].xyBeg[1], c.sy, 1e-9) << c.what;
    const auto& end = square.Segm[square.NumSegm - 1].xyEnd;
    EXPECT_NEAR(end[0], c.sx, 1e-9) << c.what << ": still closed";
    EXPECT_NEAR(end[1], c.sy, 1e-9) << c.what << ": still closed";
  }
}

// In each row the lead radius is 0.55 of the converted diameter: 10 mm is 10 / 25.4 = 0.393701 in,
// and 0.55 of that is 0.216535.
TEST(MillingTool, TheLeadRadiusFollowsTheToolAndTheDrawingUnit) {
  using com::Variant;
  struct Case {
    const char* what;
    const char* subType;
    double diameter;
    const char* measure;
    const char* unit;
    double expected, lead;
  } cases[] = {
      {"10 mm in mm", "Flat End Mill", 10, "mm", "mm", 10, 5.5},
      {"10 mm in inch", "Flat End Mill", 10, "mm", "in", 0.393701, 0.216535},
      {"10 mm in the inch mark", "Flat End Mill", 10, "mm", "\"", 0.393701, 0.216535},
      {"0.25 in in mm", "Flat End Mill", 0.25, "in", "mm", 6.35, 3.4925},
      {"tapered without angle", "Tapered End Mill", 0, "mm", "mm", 1.15826, 0.63704},
      {"10 mm in cm", "Flat End Mill", 10, "mm", "cm", 1.0, 0.55},
  };
  for (const auto& c : cases) {
    cmdkit::testing::AreaDriver run({"&CAM|&Functions|Path &Milling", kProgId, profilemill::RegisterNcMilling,
                                     RegisterNcMillingCmd},
                                    {});
    auto tool = run.store->GetToolSet()->GetToolByPosition(1);
    tool->SetPropByName("CAM_ToolSubType", Variant(c.subType));
    tool->SetPropByName("Diameter", Variant(c.diameter));
    tool->SetPropByName("Measure", Variant(c.measure));
    // The inch mark becomes "in" before the call, so MillingToolDiameter receives a unit name in
    // both inch rows.
    const std::string unit = c.unit == std::string("\"") ? "in" : c.unit;
    const auto d = MillingToolDiameter(*tool, unit);
    // Must hold before std::get, which throws when the variant carries the refusal instead.
    ASSERT_TRUE(std::holds_alternative<double>(d)) << c.what;
    EXPECT_NEAR(std::get<double>(d), c.expected, 1e-5) << c.what;
    EXPECT_NEAR(LeadRadius(std::get<double>(d)), c.lead, 1e-5) << c.what;
  }
  cmdkit::testing::AreaDriver run({"&CAM|&Functions|Path &Milling", kProgId, profilemill::RegisterNcMilling,
                                   RegisterNcMillingCmd},
                                  {});
  auto tool = run.store->GetToolSet()->GetToolByPosition(1);
  // An unknown unit yields a refusal that names it, not a diameter in some default unit.
  const auto refused = MillingToolDiameter(*tool, "furlong");
  ASSERT_TRUE(std::holds_alternative<cmdkit::UnitRefusal>(refused));
  EXPECT_EQ(std::get<cmdkit::UnitRefusal>(refused).unit, "furlong");
}

TEST(MillingChecks, TheFirstFailingCheckIsReported) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The heights descend from rapid 20 over clear 2 and top 0 to depth -4, so a case can break one
  // relation and leave the others intact.
  const MillingValues valid{.speed = 3000, .feed = 300, .zFeed = 100, .rapidZ = 20, .clearZ = 2, .materialTop = 0,
                            .finalDepth = -4};
  struct Case {
    const char* what;
    // A plain function pointer takes only lambdas without captures, so the NaN is handed over as
    // an argument.
    void (*change)(MillingValues&, double);
    std::optional<MillingCheck> failed;
  } cases[] = {
      {"valid", [](MillingValues&, double) {}, std::nullopt},
      {"speed 1e-6 passes", [](MillingValues& v, double) { v.speed = 1e-6; }, std::nullopt},
      {"speed 0", [](MillingValues& v, double) { v.speed = 0; }, MillingCheck::SpeedZero},
      {"feed negative", [](MillingValues& v, double) { v.feed = -1; }, MillingCheck::FeedZero},
      {"Z feed 0", [](MillingValues& v, double) { v.zFeed = 0; }, MillingCheck::ZFeedZero},
      {"rapid equal to the top", [](MillingValues& v, double) { v.rapidZ = 0; }, MillingCheck::RapidBelowTop},
      {"clear equal to the top passes", [](MillingValues& v, double) { v.clearZ = 0; }, std::nullopt},
      {"clear below the top", [](MillingValues& v, double) { v.clearZ = -1; }, MillingCheck::ClearBelowTop},
      {"depth equal to the top", [](MillingValues& v, double) { v.finalDepth = 0; }, MillingCheck::TopBelowDepth},
      {"feed and speed bad: speed first", [](MillingValues& v, double) { v.feed = v.speed = 0; }, MillingCheck::SpeedZero},
      {"Z feed NaN", [](MillingValues& v, double n) { v.zFeed = n; }, MillingCheck::ZFeedZero},
  };
  for (const auto& c : cases) {
    MillingValues v = valid;
    c.change(v, nan);
    // Rapid and depth must differ from the top, while clear may equal it. NaN has to fail too: a
    // test written as zFeed <= 0 would let it pass, because comparisons with NaN are false.
    EXPECT_EQ(FirstFailedMillingCheck(v), c.failed) << c.what;
  }
}

}  // namespace
}  // namespace millingcmd
