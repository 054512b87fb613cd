// The checks of a run: the tool, the Z levels, the stepover and the finish allowance,
// each with exactly one box; a missing tool; a failed run changes nothing.
#include "PocketFixture.h"

namespace pocketmill::testing {
namespace {

using com::Variant;

// Holds one operation on the main contours whose stored values a test can spoil before running it.
// The sink is cleared last in SetUp, so the boxes a test counts come from its own steps.
class CheckTest : public PocketTest {
 protected:
  void SetUp() override {
    engine_ = NewEngine();
    bs_ = MakeBlockSet(*engine_, MainContours());
    sink_->Clear();
  }
  // Runs on a new engine, so the values checked are those stored in the block set and not
  // parameters left in engine_.
  bool Update() { return NewEngine()->UpdateBlockSet(*bs_, true); }
  std::shared_ptr<MillPocket> engine_;
  jobstore::CAMBlockSetPtr bs_;
};

TEST_F(CheckTest, EachFailedCheckShowsOneBox) {
  struct Case {
    const char* what;
    // Properties written over the fixture's values; the pair of planes in the second case is
    // needed because the fault lies in their relation, 20.1 above 20.
    std::vector<std::pair<const char*, Variant>> set;
    std::string text;
  };
  const Case cases[] = {
      {"rapid at top",
       {{"RapidZPlane", Variant(0.0)}},
       CheckText("Rapid Z Plane must be more than Material Z Top.")},
      {"clear above rapid",
       {{"RapidZPlane", Variant(20.0)}, {"ClearPlaneHeight", Variant(20.1)}},
       "The PocketMilling operation cannot use ClearPlaneHeight = 20.1 with its other values.\r\n\r\nPlease, check parameters."},
      {"clear below top",
       {{"ClearPlaneHeight", Variant(-1.0)}},
       CheckText("Clear Z Plane must be more than Material Z Top.")},
      {"depth at top",
       {{"FinalZDepth", Variant(0.0)}},
       CheckText("Material Z Top must be more than Final Z Bottom.")},
      {"stepover too wide",
       {{"CAM_MillOffsetAmount", Variant(10.5)}},
       CheckText("Stepover Amount must be less than Tool Diameter.")},
      {"stepover zero",
       {{"CAM_MillOffsetAmount", Variant(0.0)}},
       CheckText("Stepover Amount must be more than Zero.")},
      {"finish too thick",
       {{"CAM_MillFinishThickness", Variant(10.5)}},
       CheckText("Final Amount must be less than Tool Diameter.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own block set, or the bad value of one case would still be there in the
    // next and could be the one reported.
    auto bs = MakeBlockSet(*NewEngine(), MainContours());
    for (const auto& [name, value] : c.set) bs->SetPropertyByName(name, value);
    sink_->Clear();
    EXPECT_FALSE(NewEngine()->UpdateBlockSet(*bs, true));
    // Comparing the whole list checks the wording and the count together: a second box would make
    // the lists differ in length.
    EXPECT_EQ(Texts(), std::vector<std::string>{c.text});
    EXPECT_EQ(Titles(), std::vector<std::string>{kCheckTitle});
    EXPECT_TRUE(sink_->Beeps().empty());
  }
}

TEST_F(CheckTest, AToolThatCannotMillPocketsIsNamed) {
  // The drill has the diameter 10 that suits these contours, so it is refused for its kind and not
  // for its size.
  AddTool(2, "Twist Drill", 10.0);
  bs_->SetPropertyByName("ToolNumber", Variant(int32_t{2}));
  EXPECT_FALSE(Update());
  EXPECT_EQ(Texts(), std::vector<std::string>{
                         "Current Tool - \"Twist Drill\" can't perform Pocket Milling function"});
  EXPECT_EQ(Titles(), std::vector<std::string>{"CAM Pocket Milling"});
}

// The limits themselves are allowed: a stepover or finish allowance of 10 passes with a tool of
// 10, while 10.5 is refused in the table above.
TEST_F(CheckTest, BoundaryValuesPassTheChecks) {
  struct Case {
    const char* name;
    double value;
  };
  for (const auto& c : {Case{"ClearPlaneHeight", 0.0}, Case{"CAM_MillOffsetAmount", 10.0},
                        Case{"CAM_MillFinishThickness", 10.0}}) {
    SCOPED_TRACE(c.name);
    sink_->Clear();
    auto e = NewEngine();
    e->SetParameter("Diameter", Variant(10.0));
    e->SetParameter("FinalZDepth", Variant(-5.0));
    e->SetParameter("CAM_MillOffsetAmount", Variant(4.0));
    // Set last, so that in the stepover case 10 replaces the 4 given just before.
    e->SetParameter(c.name, Variant(c.value));
    EXPECT_TRUE(e->CheckZLevels());
    EXPECT_TRUE(e->CheckOptions());
    EXPECT_TRUE(sink_->Boxes().empty());
  }
}

// Follows the option words and numbers through CheckOptions into the area that ReadArea answers.
// One engine is used throughout, so the second reading also shows that nothing from the first is
// kept.
TEST_F(CheckTest, OptionsMapToWorkingValues) {
  auto e = NewEngine();
  e->SetParameter("Diameter", Variant(10.0));
  e->SetParameter("FinalZDepth", Variant(-5.0));
  e->SetParameter("CAM_MillOffsetAmount", Variant(4.0));
  // A depth per pass of 0 is no pass: refused, never the whole depth at once.
  e->SetParameter("CAM_MillDepthOnPass", Variant(0.0));
  EXPECT_FALSE(e->CheckOptions());
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  // The box has to name the parameter and its value, so that the user can tell which entry to
  // change.
  EXPECT_NE(sink_->Boxes()[0].request.text.find("CAM_MillDepthOnPass = 0"), std::string::npos)
      << sink_->Boxes()[0].request.text;
  sink_->Clear();
  e->SetParameter("CAM_MillDepthOnPass", Variant(5.0));
  e->SetParameter("CAM_MillFinishThickness", Variant(0.5));
  e->SetParameter("CAM_MillTrajectoryType", Variant("Horizontal Zig-Zag"));
  e->SetParameter("CAM_MillEntryMethod", Variant("Ramp"));
  e->SetParameter("CAM_MillCutDirection", Variant("Conventional"));
  ASSERT_TRUE(e->CheckOptions());
  auto area = e->ReadArea(e->Number("Diameter"));
  ASSERT_TRUE(area);
  EXPECT_EQ(area->trajectory, PocketTrajectory::HorizontalZigZag);
  // The entry word and the value differ in name: "Ramp" is planned as the zig-zag entry.
  EXPECT_EQ(area->entry, PocketEntry::ZigZag);
  EXPECT_EQ(area->direction, CutDirection::Conventional);
  EXPECT_DOUBLE_EQ(area->depthPerPass, 5.0);
  // The depth is a positive distance: a final Z of -5 below a top at 0 gives 5.
  EXPECT_DOUBLE_EQ(area->totalDepth, 5.0);
  EXPECT_DOUBLE_EQ(area->stepover, 4.0);
  EXPECT_DOUBLE_EQ(area->toolDiameter, 10.0);
  // No finish pass parameter has been set up to here, so this is the default; further down a 0
  // turns it off.
  EXPECT_TRUE(area->finishPass);
  // A word in another case names no trajectory, whatever an earlier check read.
  e->SetParameter("CAM_MillTrajectoryType", Variant("spiral"));
  e->SetParameter("CAM_MillDepthOnPass", Variant(50.0));
  e->SetParameter("CAM_MillFinishFinishPassCut", Variant(int16_t{0}));
  // An unknown trajectory word does not fail the check. It is read as None, and the planner is
  // left to deal with it.
  ASSERT_TRUE(e->CheckOptions());
  area = e->ReadArea(e->Number("Diameter"));
  ASSERT_TRUE(area);
  EXPECT_EQ(area->trajectory, PocketTrajectory::None);
  EXPECT_DOUBLE_EQ(area->depthPerPass, 5.0);  // capped at the depth
  EXPECT_FALSE(area->finishPass);
}

// Both calls judge the same stepover of 0 and both answer false; they differ in the box alone. The
// quiet call comes first, so the single box at the end must come from the second.
TEST_F(CheckTest, QuietChecksShowNothing) {
  auto e = NewEngine();
  e->SetParameter("CAM_MillOffsetAmount", Variant(0.0));
  EXPECT_FALSE(e->CheckOptionsQuietly());
  EXPECT_TRUE(sink_->Boxes().empty());
  EXPECT_FALSE(e->CheckOptions());
  EXPECT_EQ(sink_->Boxes().size(), 1u);
}

TEST_F(CheckTest, FaultyContoursFailTheRegeneration) {
  // The edges from (0, 0) to (10, 10) and from (10, 0) to (0, 10) cross at (5, 5), which makes the
  // closed outline a figure eight.
  auto eight = Poly({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
  auto bs = MakeBlockSet(*NewEngine(), {eight});
  sink_->Clear();
  EXPECT_FALSE(NewEngine()->UpdateBlockSet(*bs, true));
  EXPECT_EQ(Texts(), std::vector<std::string>{"One of the Pocket Contours has SelfIntersections"});
}

// Both entry points must turn the missing tool into one box and a false answer, and the title
// tells which of them was called.
TEST_F(CheckTest, AMissingToolIsReportedWithoutThrowing) {
  bs_->SetPropertyByName("ToolNumber", Variant(int32_t{9}));
  EXPECT_FALSE(Update());
  // Fatal, because the lines after it index the first box and would read past an empty list.
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  EXPECT_EQ(Titles()[0], "NcPocketMill.MillPocket.UpdateBlockSet");
  EXPECT_EQ(Texts()[0],
            "The tool at position 9 is missing from the tool set or its data cannot be read.");
  sink_->Clear();
  EXPECT_FALSE(NewEngine()->DoMillPocket(*bs_));
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  EXPECT_EQ(Titles()[0], "NcPocketMill.MillPocket.DoMillPocket");
}

TEST_F(CheckTest, DamagedContourListsUseWhatIsLeft) {
  auto contours = MainContours();
  auto bs = MakeBlockSet(*NewEngine(), contours);
  // A deleted island and garbage in the list: the graphics that exist are used.
  contours[2]->Delete();
  // Of the six entries, two still lead to a graphic: the first and second contour. The others are
  // a word, two numbers that belong to no contour here and the ID of the deleted island.
  bs->GetGraphic()->Properties().Set(
      "CAM_CtrGrs", Variant("x:" + std::to_string(contours[0]->ID()) +
                            ":99999:-4:" + std::to_string(contours[1]->ID()) + ":" +
                            std::to_string(contours[2]->ID()) + ":"));
  sink_->Clear();
  EXPECT_TRUE(NewEngine()->UpdateBlockSet(*bs, true));
  EXPECT_TRUE(sink_->Boxes().empty());
  // None left: nothing to mill, and nothing is said.
  bs->GetGraphic()->Properties().Set("CAM_CtrGrs", Variant("garbage"));
  // An operation with no contours fails without a box, unlike one whose contours are faulty.
  EXPECT_FALSE(NewEngine()->UpdateBlockSet(*bs, true));
  EXPECT_TRUE(sink_->Boxes().empty());
}

TEST_F(CheckTest, AnEmptyTextMillsNothing) {
  auto text = host::testing::AddText(d_->Graphics(), "", 0, 0, 10);
  auto bs = MakeBlockSet(*NewEngine(), {text});
  sink_->Clear();
  // A text without letters gives no pocket to link, so the run fails and no toolpath graphic is
  // left behind.
  EXPECT_FALSE(NewEngine()->UpdateBlockSet(*bs, true));
  EXPECT_FALSE(bs->GetGraphic()->Graphics().Find("Trajectory"));
}

TEST_F(CheckTest, AFailedRunLeavesTheOperationAsItWas) {
  auto g = bs_->GetGraphic();
  const size_t children = g->Graphics().Count();
  std::vector<std::string> before;
  for (const auto& p : g->Properties().Entries()) before.push_back(p.first);
  bs_->SetPropertyByName("CAM_MillOffsetAmount", Variant(0.0));
  auto e = NewEngine();
  // Given to the engine alone. The stepover of 0 stops the run, and the 115 expected at the end
  // shows that the engine's values do not reach the block set when a check fails.
  e->SetParameter("Feed", Variant(99.0));
  EXPECT_FALSE(e->DoMillPocket(*bs_));
  EXPECT_EQ(g->Graphics().Count(), children);
  EXPECT_EQ(bs_->GetPropertyByName("Feed"), Variant(115.0));
}

}  // namespace
}  // namespace pocketmill::testing
