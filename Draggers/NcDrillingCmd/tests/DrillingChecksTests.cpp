// The drilling check over a table of values: the first failing test names its text, and
// the boundaries (equal planes, a speed or feed just under the tolerance) fall as they must.
#include <gtest/gtest.h>

#include <optional>

#include "DrillingCmd.h"
#include "DrillingTexts.h"

namespace drillingcmd {
namespace {

struct DrillCheckCase {
  const char* what;
  cmdkit::HoleLevels levels;
  std::optional<int32_t> text;
};

constexpr cmdkit::HoleLevels kGood{.rapid = 20, .clear = 2, .top = 0, .depth = -10, .speed = 1000, .feed = 100};

cmdkit::HoleLevels With(void (*change)(cmdkit::HoleLevels&)) {
  cmdkit::HoleLevels v = kGood;
  change(v);
  return v;
}

const DrillCheckCase kDrillChecks[] = {
    {"all good", kGood, std::nullopt},
    {"clear equal to the top passes", With([](cmdkit::HoleLevels& v) { v.clear = 0; }), std::nullopt},
    {"speed under the tolerance", With([](cmdkit::HoleLevels& v) { v.speed = 0.0000005; }), text::kSpeedZero},
    {"feed under the tolerance", With([](cmdkit::HoleLevels& v) { v.feed = 0.0000005; }), text::kFeedZero},
    {"speed wins over feed", With([](cmdkit::HoleLevels& v) { v.speed = 0; v.feed = 0; }), text::kSpeedZero},
    {"rapid equal to the top", With([](cmdkit::HoleLevels& v) { v.rapid = 0; }), text::kRapidBelowTop},
    {"clear below the top", With([](cmdkit::HoleLevels& v) { v.clear = -0.5; }), text::kClearBelowTop},
    {"depth equal to the top", With([](cmdkit::HoleLevels& v) { v.depth = 0; }), text::kTopBelowDepth},
    {"feed wins over the planes", With([](cmdkit::HoleLevels& v) { v.feed = -1; v.depth = 5; }), text::kFeedZero},
};

TEST(DrillingChecks, FirstFailureNamesItsText) {
  for (const auto& c : kDrillChecks) EXPECT_EQ(FirstFailedDrillingCheck(c.levels), c.text) << c.what;
}

}  // namespace
}  // namespace drillingcmd
