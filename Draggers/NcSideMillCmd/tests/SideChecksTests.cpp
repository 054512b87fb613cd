// The Finish checks of the side milling command as plain values: the order of the checks,
// the effective diameter of each tool kind and its conversion into drawing units.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SideChecks.h"
#include "SideJob.h"
#include "SideTexts.h"

namespace sidemillcmd {
namespace {

// Values every check accepts with a 10 mm tool.
FinishValues Valid() {
  // The heights descend strictly (20 > 2 > 0 > -4) and the stepover of 4 lies between 0 and the
  // tool's 10, so a case that changes one value trips just the check it aims at.
  return {.rapidZ = 20, .clearZ = 2, .materialTop = 0, .finalDepth = -4,
          .speed = 3000, .feed = 300, .stepover = 4, .finishThickness = 0};
}

TEST(SideChecks, TheFirstFailingCheckNamesItsText) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    // Captureless lambdas convert to this plain function pointer. They cannot capture the NaN, so
    // it reaches them as the second argument.
    void (*change)(FinishValues&, double);
    // std::nullopt means the values pass; otherwise this is the expected text. The NaN rows need
    // checks that refuse what they cannot compare: an ordered comparison with NaN is false, so a
    // check phrased as "refuse if stepover > diameter" would let NaN through.
    std::optional<int32_t> text;
  } cases[] = {
      {"valid", [](FinishValues&, double) {}, std::nullopt},
      {"stepover over the diameter", [](FinishValues& v, double) { v.stepover = 12; }, text::kStepoverOverDiameter},
      {"stepover equal to the diameter", [](FinishValues& v, double) { v.stepover = 10; }, std::nullopt},
      {"stepover 0", [](FinishValues& v, double) { v.stepover = 0; }, text::kStepoverZero},
      {"finish over the diameter", [](FinishValues& v, double) { v.finishThickness = 11; }, text::kFinishOverDiameter},
      {"speed 0", [](FinishValues& v, double) { v.speed = 0; }, text::kSpeedZero},
      {"feed 0", [](FinishValues& v, double) { v.feed = 0; }, text::kFeedZero},
      {"rapid = top (and clear)", [](FinishValues& v, double) { v.rapidZ = v.clearZ = v.materialTop; }, text::kRapidBelowTop},
      {"clear below top", [](FinishValues& v, double) { v.clearZ = -1; }, text::kClearBelowTop},
      {"depth above top", [](FinishValues& v, double) { v.finalDepth = 1; }, text::kTopBelowDepth},
      {"depth equal to top", [](FinishValues& v, double) { v.finalDepth = 0; }, text::kTopBelowDepth},
      {"stepover and speed bad: the first wins", [](FinishValues& v, double) { v.stepover = 0; v.speed = 0; }, text::kStepoverZero},
      {"stepover NaN", [](FinishValues& v, double n) { v.stepover = n; }, text::kStepoverOverDiameter},
      {"feed NaN", [](FinishValues& v, double n) { v.feed = n; }, text::kFeedZero},
      {"depth NaN", [](FinishValues& v, double n) { v.finalDepth = n; }, text::kTopBelowDepth},
  };
  for (const auto& c : cases) {
    FinishValues v = Valid();
    c.change(v, nan);
    // The diameter is 10 in each case, so a stepover of 12 is refused while 10 itself still
    // passes.
    EXPECT_EQ(FirstFailedCheck(v, 10), c.text) << c.what;
  }
}

// The test job's T1 with these values.
jobstore::CAMToolPtr Tool(testing::SideDriver& run, const examples::Values& values) {
  auto tool = run.store->GetToolSet()->GetToolByPosition(1);
  for (const auto& [name, value] : values) tool->SetPropByName(name, value);
  return tool;
}

// The tool gets three different diameters (10, 14 and 6), so the result shows which property its
// kind selected. The conversion goes from the tool's Measure to the drawing unit: 10 mm is 10 /
// 25.4 = 0.3937 in or 1 cm, and 10 in is 254 mm.
TEST(SideChecks, TheEffectiveDiameterFollowsTheToolKindAndTheDrawingUnit) {
  using com::Variant;
  struct Case {
    const char* subType;
    const char* measure;
    const char* drawingUnit;
    double expected;
  } cases[] = {
      {"Flat End Mill", "mm", "mm", 10},
      {"Flat End Mill", "mm", "in", 10 / 25.4},
      {"Flat End Mill", "mm", "cm", 1},
      {"Flat End Mill", "in", "mm", 254},
      {"Corner Rounding End Mill", "mm", "mm", 14},  // the top diameter
      {"Tapered End Mill", "mm", "mm", 6},          // the bottom diameter
  };
  for (const auto& c : cases) {
    // A new driver for each case keeps the properties set on one tool from reaching the next case.
    testing::SideDriver run;
    auto tool = Tool(run, {{"CAM_ToolSubType", Variant(c.subType)}, {"Measure", Variant(c.measure)},
                      {"Diameter", Variant(10.0)}, {"CAM_ToolTopDiameter", Variant(14.0)},
                      {"CAM_ToolBottomDiameter", Variant(6.0)}});
    const auto d = DiameterInDrawingUnits(*tool, c.drawingUnit);
    // This must stop the test on a refusal, because std::get<double> below throws when the variant
    // holds the other alternative.
    ASSERT_TRUE(std::holds_alternative<double>(d)) << c.subType << " " << c.drawingUnit;
    EXPECT_NEAR(std::get<double>(d), c.expected, 1e-12) << c.subType << " " << c.drawingUnit;
  }
  testing::SideDriver run;
  // No bottom diameter is set here. The tapered tool then takes the fixed fallback and not its
  // Diameter of 10.
  auto tapered = Tool(run, {{"CAM_ToolSubType", Variant("Tapered End Mill")}, {"Diameter", Variant(10.0)}});
  EXPECT_DOUBLE_EQ(EffectiveDiameter(*tapered), kTaperedFallbackDiameter);
}

TEST(SideChecks, AUnitTheTableLacksIsNamed) {
  testing::SideDriver run;
  auto tool = Tool(run, {{"Measure", com::Variant("mm")}, {"Diameter", com::Variant(10.0)}});
  const auto d = DiameterInDrawingUnits(*tool, "furlong");
  // A unit that cannot be converted comes back as the variant's other alternative, carrying the
  // unit's name, and not as a number that a check could go on to use.
  ASSERT_TRUE(std::holds_alternative<UnitRefusal>(d));
  EXPECT_EQ(std::get<UnitRefusal>(d).unit, "furlong");
}

}  // namespace
}  // namespace sidemillcmd
