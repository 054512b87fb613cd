// Values and work no machine can run, refused by the side and pocket engines before any
// computation: feeds and speeds that are not positive, planes beyond any machine's reach,
// stored values that cannot be read, and pass counts without a sensible end. Each case
// ends at once with one box naming the operation and the key.
#include <limits>

#include "PocketFixture.h"

namespace pocketmill::testing {
namespace {

using com::Variant;

class RefusedValueTest : public PocketTest {
 protected:
  // A regeneration of a fresh operation of the engine over the main contours with the
  // properties set on its graphic (written past the store's type check, as a damaged file
  // could hold them); an empty value removes the property.
  bool Regenerate(bool pocket, const std::vector<std::pair<const char*, Variant>>& set) {
    std::shared_ptr<engines::OperationEngine> engine;
    jobstore::CAMBlockSetPtr bs;
    if (pocket) {
      auto e = NewEngine();
      bs = MakeBlockSet(*e, MainContours());
      engine = e;
    } else {
      auto e = EngineTest::NewEngine();
      e->SetParameter("FinalZDepth", Variant(-5.0));
      e->SetParameter("CAM_MillDepthOnPass", Variant(2.5));
      // The side of a boss inside a wall: the area between them is cleared pass by pass.
      bs = EngineTest::MakeBlockSet(*e, {Poly({{0, 0}, {100, 0}, {100, 60}, {0, 60}}),
                                         Poly({{30, 20}, {70, 20}, {70, 40}, {30, 40}})});
      engine = e;
    }
    EXPECT_TRUE(bs && store_->InsertBlockSet(bs));
    for (const auto& [name, value] : set) {
      if (value.IsEmpty())
        bs->GetGraphic()->Properties().Remove(name);
      else
        bs->GetGraphic()->Properties().Set(name, value);
    }
    sink_->Clear();
    return engine->UpdateBlockSet(*bs, true);
  }
};

TEST_F(RefusedValueTest, EachEngineRefusesWithTheOperationAndTheKey) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, Variant>> set;
    const char* key;  // named in the box; empty: the regeneration succeeds
    // The side engine's older bound of 100,000 step-overs across answers first there.
    bool pocketOnly = false;
  };
  const std::vector<Case> cases = {
      {"negative feed", {{"Feed", Variant(-400.0)}}, "Feed"},
      {"negative plunge feed", {{"CAM_ToolSecondFeed", Variant(-150.0)}}, "CAM_ToolSecondFeed"},
      {"negative speed", {{"Speed", Variant(-6000.0)}}, "Speed"},
      {"zero finish feed", {{"CAM_MillFinishFeed", Variant(0.0)}}, "CAM_MillFinishFeed"},
      {"rapid plane beyond reach", {{"RapidZPlane", Variant(1e308)}}, "RapidZPlane"},
      {"depth beyond reach",
       {{"FinalZDepth", Variant(-2e6)}, {"CAM_MillDepthOnPass", Variant(0.0)}},
       "FinalZDepth"},
      {"unreadable depth", {{"FinalZDepth", Variant("deep")}}, "FinalZDepth"},
      {"depth that is no number", {{"FinalZDepth", Variant(nan)}}, "FinalZDepth"},
      {"unreadable feed", {{"Feed", Variant("fast")}}, "Feed"},
      {"50,000 depth levels", {{"CAM_MillDepthOnPass", Variant(1e-4)}}, "CAM_MillDepthOnPass"},
      {"step-over 1e-3 on 4 levels",
       {{"CAM_MillOffsetAmount", Variant(1e-3)}, {"CAM_MillDepthOnPass", Variant(1.25)}},
       "CAM_MillOffsetAmount"},
      {"step-over 1e-4", {{"CAM_MillOffsetAmount", Variant(1e-4)}}, "CAM_MillOffsetAmount", true},
      // A value the operation lacks is never the table's default.
      {"an absent depth", {{"FinalZDepth", Variant()}}, "FinalZDepth"},
      {"an absent feed", {{"Feed", Variant()}}, "Feed"},
      {"no depth per pass", {{"CAM_MillDepthOnPass", Variant(0.0)}}, "CAM_MillDepthOnPass"},
      {"a speed beyond the machine", {{"Speed", Variant(60000.0)}}, "CAM_MaxSpeed"},
  };
  for (bool pocket : {false, true}) {
    const std::string operation = pocket ? "PocketMilling" : "SideMilling";
    const std::string title = pocket ? kCheckTitle : sidemill::testing::kCheckTitle;
    for (const auto& c : cases) {
      if (c.pocketOnly && !pocket) continue;
      SCOPED_TRACE(operation + ": " + c.what);
      const bool ok = Regenerate(pocket, c.set);
      if (!*c.key) {
        EXPECT_TRUE(ok) << ::testing::PrintToString(Texts());
        continue;
      }
      EXPECT_FALSE(ok);
      ASSERT_EQ(Texts().size(), 1u) << ::testing::PrintToString(Texts());
      EXPECT_NE(Texts()[0].find(operation), std::string::npos) << Texts()[0];
      EXPECT_NE(Texts()[0].find(c.key), std::string::npos) << Texts()[0];
      EXPECT_EQ(Titles()[0], title);
    }
  }
}

TEST_F(RefusedValueTest, TheWorkRefusalGivesTheEstimate) {
  ASSERT_FALSE(Regenerate(true, {{"CAM_MillDepthOnPass", Variant(1e-4)}}));
  ASSERT_EQ(Texts().size(), 1u);
  // 50,000 levels of the 5 deep pocket.
  EXPECT_NE(Texts()[0].find("50000 depth levels"), std::string::npos) << Texts()[0];
  EXPECT_NE(Texts()[0].find("at most 1000000"), std::string::npos) << Texts()[0];
}

}  // namespace
}  // namespace pocketmill::testing
