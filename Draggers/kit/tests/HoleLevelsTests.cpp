// The hole commands' shared checks: a tap's feed against lead × speed in both unit
// systems (the band is measured against the feed, so it is not symmetric), the drawing's
// unit name, and levels that cannot be read.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ComError.h"
#include "HoleLevels.h"
#include "Application.h"
#include "TapRelation.h"
#include "Tools.h"

namespace cmdkit {
namespace {

struct TapCase {
  const char* what;
  // Millimetres per turn when measure is "mm", threads per inch when it is "in": 20 there means a
  // lead of 25.4 / 20 = 1.27 mm, which at speed 500 gives 635 mm/min.
  double pitch;
  const char* measure;
  const char* drawingUnit;
  double speed, feed;
  TapRelation expected;
};

// The rows sit close to both edges of the band: 16.9 is off by 0.8165, or 4.83% of the feed, and
// matches, while 23.8 is off by 1.2, or 5.04%, and differs. Measured against lead × speed, that
// 1.2 would be only 4.8% of 25, so this row tells the two ways of measuring apart. The furlong
// row's feed equals 1.5 × 300 exactly, so only the unit can decide it.
const TapCase kTapCases[] = {
    // 1.5 mm tap in an inch drawing: lead × speed = 17.7165 in/min.
    {"metric tap, inch drawing, 16.9", 1.5, "mm", "in", 300, 16.9, TapRelation::Matches},
    {"metric tap, inch drawing, 18.6", 1.5, "mm", "in", 300, 18.6, TapRelation::Matches},
    {"metric tap, inch drawing, 16.8", 1.5, "mm", "in", 300, 16.8, TapRelation::Differs},
    {"metric tap, inch drawing, 18.7", 1.5, "mm", "in", 300, 18.7, TapRelation::Differs},
    // 20 tpi tap in a millimetre drawing: 635 mm/min.
    {"inch tap, mm drawing, 610", 20, "in", "mm", 500, 610, TapRelation::Matches},
    {"inch tap, mm drawing, 666", 20, "in", "mm", 500, 666, TapRelation::Matches},
    {"inch tap, mm drawing, 600", 20, "in", "mm", 500, 600, TapRelation::Differs},
    {"inch tap, mm drawing, 670", 20, "in", "mm", 500, 670, TapRelation::Differs},
    // 20 tpi tap in an inch drawing: 25 in/min.
    {"inch tap, inch drawing, 24", 20, "in", "in", 500, 24, TapRelation::Matches},
    {"inch tap, inch drawing, 23.8", 20, "in", "in", 500, 23.8, TapRelation::Differs},
    {"unknown drawing unit", 1.5, "mm", "furlong", 300, 450, TapRelation::UnknownUnit},
};

TEST(TapRelationTest, FeedAgainstLeadTimesSpeed) {
  for (const auto& c : kTapCases)
    EXPECT_EQ(CheckTapRelation(c.pitch, c.measure, c.drawingUnit, c.speed, c.feed), c.expected) << c.what;
}

TEST(LinearUnitTest, QuoteIsInchAndNoNameIsMillimetre) {
  const std::pair<const char*, const char*> cases[] = {{"\"", "in"}, {"in", "in"}, {"mm", "mm"}, {"", "mm"}, {"cm", "cm"}};
  for (const auto& [name, unit] : cases) {
    auto app = host::Application::Instance();
    auto d = app->NewDrawing();
    // The empty entry sets nothing, so its case reads a new drawing as it comes, not one with an
    // empty name.
    if (*name) d->Properties().Set("LinearUnitName", std::string(name));
    EXPECT_EQ(LinearUnit(*d), unit) << name;
    app->CloseDrawing(d);
  }
}

TEST(HoleLevelsTest, ValuesThatCannotBeComparedAreRefusedNamingTheRow) {
  // NaN makes every ordering comparison false, so a plane or rate check could let it through
  // unnoticed; it has to be stopped while the rows are read.
  const com::Variant bad[] = {com::Variant("abc"), com::Variant(std::numeric_limits<double>::quiet_NaN()),
                              com::Variant(std::numeric_limits<double>::infinity())};
  for (const auto& value : bad) {
    host::ToolProperties props;
    // All six rows get a good number first, so the one replaced below is the only possible cause
    // of the error.
    for (const char* name : {"RapidZPlane", "Clear Z Plane", "Top Of Material", "Depth", "Speed", "Feed"})
      props.Add(name, com::Variant(1.0));
    props.Item("Speed")->SetValue(value);
    try {
      ReadHoleLevels(props);
      ADD_FAILURE() << "read " << value.ToString();
    } catch (const com::ComError& e) {
      EXPECT_NE(e.Description().find("\"Speed\""), std::string::npos) << e.Description();
    }
  }
}

TEST(HoleLevelsTest, PlaneFaultsAtTheirBoundaries) {
  // Each fault below starts from this set and changes one value, since the functions report only
  // the first fault they find.
  const HoleLevels good{.rapid = 20, .clear = 0, .top = 0, .depth = -5, .speed = 1, .feed = 1};
  EXPECT_EQ(FirstPlaneFault(good), std::nullopt) << "a clear plane equal to the top passes";
  HoleLevels v = good;
  // Equal to the top is already a fault for the rapid plane, though not for the clear plane.
  v.rapid = 0;
  EXPECT_EQ(FirstPlaneFault(v), LevelFault::RapidNotAboveTop);
  v = good;
  v.depth = 0;
  EXPECT_EQ(FirstPlaneFault(v), LevelFault::DepthNotBelowTop);
  v = good;
  // Rates below 0.000001 count as zero; the limit itself passes.
  v.speed = 0.0000009;
  EXPECT_EQ(FirstRateFault(v), LevelFault::SpeedZero);
  v.speed = 0.000001;
  EXPECT_EQ(FirstRateFault(v), std::nullopt);
}

}  // namespace
}  // namespace cmdkit
