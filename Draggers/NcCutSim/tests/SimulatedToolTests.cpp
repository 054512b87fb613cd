// The simulated tool as the command fills it: derived diameter and length, the point angle
// in radians, the tapping pitch and the lengths in the drawing's unit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "MathConstants.h"
#include "MillToolBody.h"
#include "NormaliseCases.h"
#include "SimulatedTool.h"

namespace cutsim {
namespace {

using Values = testing::ToolValues;

// Feeds raw tool values through ReadToolValues and NormaliseTool, then checks the fields of the
// SimulatorState or the outline that MillingToolProfile makes from it. Reader turns a map of
// values into the property callback and answers a missing key with an empty variant. It holds the
// map by reference, so the map must outlive the callback. Reading has to come before normalising,
// which derives its results from the values read.
ToolPropertyReader Reader(const Values& values) {
  return [&values](std::string_view key) {
    auto it = values.find(key);
    return it == values.end() ? com::Variant() : it->second;
  };
}

// The cut depth goes in before NormaliseTool runs, because the tool length can be derived from it.
SimulatorState Normalised(const Values& values, const char* unit = "mm", double cutDepth = 0) {
  SimulatorState s;
  s.SimCutDepth = cutDepth;
  ReadToolValues(s, Reader(values));
  NormaliseTool(s, unit);
  return s;
}

using V = com::Variant;

using testing::NormaliseCase;

class NormaliseTable : public ::testing::TestWithParam<NormaliseCase> {};

// Each case names the state field it checks through a member pointer, so one test body serves
// diameters, lengths, angles and the like.
TEST_P(NormaliseTable, GivesTheDerivedValue) {
  const auto& c = GetParam();
  const SimulatorState s = Normalised(c.values, c.unit);
  EXPECT_NEAR(s.*c.field, c.expected, 1e-4) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Tools, NormaliseTable, ::testing::ValuesIn(testing::NormaliseCases()),
                         [](const auto& info) { return testing::NormaliseCaseName(info.param); });

// No Flute_Length is given, so the length comes from the cut depth, 0 - (-5) = 5, plus the
// diameter 6, which makes 11.
TEST(SimulatedTool, WithoutAFluteTheLengthIsTheCutDepthAndTheDiameter) {
  const SimulatorState s = Normalised({{"Diameter", V(6.0)}}, "mm", 0 - (-5.0));
  EXPECT_DOUBLE_EQ(s.SimToolLength, 11);
}

TEST(SimulatedTool, AValueThatCannotBeReadKeepsTheEarlierOne) {
  SimulatorState s;
  Values first{{"Diameter", V(6.0)}, {"CAM_ToolSubType", V("Ball End Mill")}};
  ReadToolValues(s, Reader(first));
  // The second read has a diameter that is no number and no sub type at all. Both count as
  // unreadable, so 6 and "Ball End Mill" stay from the first read.
  Values second{{"Diameter", V("six")}};
  ReadToolValues(s, Reader(second));
  EXPECT_DOUBLE_EQ(s.SimDiameter, 6);
  EXPECT_EQ(s.SimToolSubType, "Ball End Mill");
}

// Angle arithmetic that gives absurd diameters ends in a body of sane size, or none.
TEST(SimulatedTool, AbsurdAnglesStillGiveAFiniteProfile) {
  struct Case {
    const char* name;
    Values values;
  } cases[] = {
      {"dovetail at pi", {{"CAM_ToolSubType", V("Dovetail Cutter")}, {"Diameter", V(10.0)}, {"Angle", V(0.0)}, {"Flute_Length", V(3.0)}, {"CAM_ToolBottomDiameter", V(10.0)}}},
      {"angle cutter at 180", {{"CAM_ToolSubType", V("Angle Cutter")}, {"Diameter", V(10.0)}, {"Angle", V(180.0)}, {"Flute_Length", V(3.0)}}},
  };
  for (auto& c : cases) {
    SimulatorState s = Normalised(c.values);
    const geometry::Contour profile = MillingToolProfile(s);
    // These two tools must still give an outline; an empty one would also skip the loop below and
    // check nothing.
    ASSERT_GT(profile.NumSegm, 0) << c.name;
    for (int32_t i = 0; i < profile.NumSegm; ++i)
      for (double v : profile.Segm[i].xyEnd) {
        EXPECT_TRUE(std::isfinite(v)) << c.name;
        EXPECT_LE(std::fabs(v), kLargestBodyCoordinate) << c.name;
      }
  }
}

// Runs 12 sub types by 5 keys by 5 bad values, 300 tools in all.
TEST(SimulatedTool, BadNumbersGiveABoundedProfileOrNone) {
  const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), -4.0, 1e308};
  const char* subTypes[] = {"Flat End Mill", "Ball End Mill", "Bull Nose End Mill", "Corner Rounding End Mill",
                            "Taper Reamer", "Twist Drill", "Counterbore/Spotface", "Tap", "Tapered End Mill",
                            "Dovetail Cutter", "Tee Slot Cutter", "Angle Cutter"};
  for (const char* sub : subTypes)
    for (const char* key : {"Diameter", "Flute_Length", "Angle", "CAM_ToolPitch", "CAM_ToolCornerRadius"})
      for (double v : bad) {
        // Each tool starts with a sound diameter and flute length, and then a single key is
        // overwritten, so a failure points to one value.
        Values values{{"CAM_ToolSubType", V(sub)}, {"Diameter", V(6.0)}, {"Flute_Length", V(20.0)}};
        values[key] = V(v);
        SimulatorState s = Normalised(values, "mm", 5);
        const geometry::Contour profile = MillingToolProfile(s);
        // An outline without segments passes, since the loop body then does not run. Any end point
        // that does exist must be finite and within kLargestBodyCoordinate.
        for (int32_t i = 0; i < profile.NumSegm; ++i)
          for (double c : profile.Segm[i].xyEnd)
            ASSERT_TRUE(std::isfinite(c) && std::fabs(c) <= kLargestBodyCoordinate) << sub << " " << key << " " << v;
      }
}

}  // namespace
}  // namespace cutsim

#include "SimulatorCommand.h"

namespace cutsim {
namespace {

TEST(SimulatorCommandInfo, TheMenuEntryAndItsTexts) {
  // The window callback is left empty, as asking for the menu texts does not open a window.
  Simulator command(ShowWindow{});
  com::Variant names, captions, prompts, tips, enabled, updates;
  ASSERT_EQ(command.GetToolInfo(names, captions, prompts, tips, enabled, updates), 1);
  EXPECT_EQ(names.At(0).ToString(), "&CAM|Si&mulations|Simul&ator");
  EXPECT_EQ(captions.At(0, 0).ToString(), "Simul&ator");
  EXPECT_EQ(captions.At(0, 1).ToString(), "CAM Simulations");
  EXPECT_EQ(captions.At(0, 2).ToI4(), 200);
  EXPECT_EQ(prompts.At(0, 0).ToString(), "Start Simulator");
  // This cell is compared as a number after conversion from text; a text that does not start with
  // a number makes stoi throw, which fails the test.
  EXPECT_EQ(std::stoi(prompts.At(1, 0).ToString()), 1047);
  EXPECT_EQ(tips.At(0).ToString(), "Start Simulator");
  EXPECT_EQ(command.Description(), "CAM Simulation Tool");
}

}  // namespace
}  // namespace cutsim
