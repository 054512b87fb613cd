// The tools box's fly-out text.
#include <gtest/gtest.h>

#include <map>

#include "ToolInfo.h"

namespace ncpanel {
namespace {

// Builds a 10 mm drill in position 3 whose tip angle is the one value a test varies.
ToolFacts Drill(double angle) {
  ToolFacts f;
  f.number = 3;
  f.name = "Drill 10";
  f.table = "DRILL";
  f.tableText = "Drill";
  auto props = std::make_shared<std::map<std::string, com::Variant, std::less<>>>();
  (*props)["Diameter"] = com::Variant(10.0);
  (*props)["Angle"] = com::Variant(angle);
  (*props)["Measure"] = com::Variant("mm");
  // The lambda shares ownership of the map, so the data outlives this function; an absent key
  // yields an empty Variant.
  f.property = [props](std::string_view key) {
    auto it = props->find(key);
    return it == props->end() ? com::Variant() : it->second;
  };
  return f;
}

TEST(ToolInfoTest, ADrillShowsItsConeLengthBeforeItsAngle) {
  const std::string text = ToolInfoText(Drill(118), true, true);
  // Searching backwards from position 0 can match only at the very start, so this pins the order
  // of the opening lines.
  EXPECT_EQ(text.rfind("T3 - Drill 10\nDrill\nDiameter : 10 mm\n", 0), 0u) << text;
  const size_t cone = text.find("ConeLength : 3.004");
  ASSERT_NE(cone, std::string::npos) << text;
  // Six decimals, as "%lf" gives them: 10 / 2 / tan(59 degrees).
  EXPECT_NE(text.find("ConeLength : 3.004303 mm\n"), std::string::npos) << text;
  EXPECT_GT(text.find("Angle : 118\n"), cone);
}

TEST(ToolInfoTest, AStraightOrWiderAngleHasNoConeLengthButKeepsTheAngle) {
  // Half of 180 is 90 degrees, a flat tip, and half of 200 makes the tangent negative, so neither
  // gives a cone.
  for (double angle : {180.0, 200.0}) {
    const std::string text = ToolInfoText(Drill(angle), false, true);
    EXPECT_EQ(text.find("ConeLength"), std::string::npos) << text;
    EXPECT_NE(text.find("Angle : "), std::string::npos) << text;
  }
}

TEST(ToolInfoTest, TitleAloneIsOneLine) {
  EXPECT_EQ(ToolInfoText(Drill(118), true, false), "T3 - Drill 10\n");
}

}  // namespace
}  // namespace ncpanel
