// The lathe tool change's clearance: a position is taken when it stands off the blank by
// the longest tool's reach along the spindle or radially, and refused, naming the position,
// the blank and the tool, when it does not.
#include <gtest/gtest.h>

#include "ToolChangeClearance.h"

namespace ncpostgen {
namespace {

// A Ø40 bar from Z 0 to 100, and a cut-off blade standing 60 out of the turret.
const BlankExtent kBar{0, 100, 20};
const LongestTool kBlade{5, "Cut-off 3", 60};

TEST(ToolChangeClearance, APositionIsTakenOnlyWhenItClearsTheBlankByTheReach) {
  const struct {
    double z, radius;
    bool taken;
    const char* why;
  } cases[] = {
      {100, 100, true, "X200 Z100: 80 radially"},
      {100, 80, true, "exactly the reach radially"},
      {100, 79.9, false, "short of the reach radially, on the bar's end face"},
      {160, 25, true, "the reach beyond the end face, low"},
      {159.9, 25, false, "short of the reach along the spindle"},
      {-60, 25, true, "the reach beyond the far end"},
      {-59.9, 25, false, "short beyond the far end"},
      {50, 30, false, "over the bar"},
      {50, 0, false, "on the axis inside the bar"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto refused = ToolChangeRefusal(c.z, c.radius, kBar, kBlade);
    EXPECT_EQ(!refused.has_value(), c.taken) << refused.value_or("");
  }
}

TEST(ToolChangeClearance, TheRefusalNamesThePositionTheBlankAndTheTool) {
  const auto refused = ToolChangeRefusal(100, 50, kBar, kBlade);
  ASSERT_TRUE(refused);
  for (const char* part : {"X100 Z100", "Z 0 to 100", "diameter 40", "reach 60", "T5",
                           "\"Cut-off 3\"", "at least X160 or Z160"})
    EXPECT_NE(refused->find(part), std::string::npos) << part << " in: " << *refused;
}

// With no tool that tells its reach, the blank alone is kept clear of.
TEST(ToolChangeClearance, WithoutAReachTheBlankAloneIsKeptClear) {
  EXPECT_FALSE(ToolChangeRefusal(50, 20, kBar, {}));
  EXPECT_TRUE(ToolChangeRefusal(50, 19.5, kBar, {}));
  const auto refused = ToolChangeRefusal(50, 10, kBar, {});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->find("reach"), std::string::npos) << *refused;
}

}  // namespace
}  // namespace ncpostgen
