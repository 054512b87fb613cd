// The engine's parameters, defaults, tool reading and contract members.
#include <cmath>
#include <limits>

#include "TurningFixture.h"

namespace turning::testing {
namespace {

using com::Variant;

// The engine comes straight from the factory and no parameter is set on it, so the values read
// here are the ones it was created with.
TEST_F(TurningTest, DefaultsFollowTheUnitsAndTheSelectedBlank) {
  auto e = com::ObjectFactory::Instance().CreateAs<Turning>(kProgId);
  EXPECT_EQ(e->GetParameter("Feed"), Variant(115.0));
  // A rough pass and allowances any insert takes (not 7.62, 2.55 and 1.275 mm).
  EXPECT_EQ(e->GetParameter("CAM_TurningDepthOnPass"), Variant(2.0));
  EXPECT_EQ(e->GetParameter("CAM_TurningSemiFinishThickness"), Variant(0.5));
  EXPECT_EQ(e->GetParameter("CAM_TurningFinishThickness"), Variant(0.25));
  // Both start points lie 1 beyond the blank. Z is 101 for a blank 100 long; X is a diameter, 51
  // for a blank of radius 25, so the nose starts at 25.5 from the axis.
  EXPECT_EQ(e->GetParameter("CAM_TurningStartPointZ"), Variant(101.0));
  EXPECT_EQ(e->GetParameter("CAM_TurningStartPointX"), Variant(51.0));
  EXPECT_EQ(e->GetParameter("ToolNumber"), Variant(int32_t{1}));
  EXPECT_EQ(e->GetParameter("CAM_TurningTrajectoryType"), Variant("Turn"));
  EXPECT_EQ(e->GetParameter("CAM_TurningDirection"), Variant("External"));
  EXPECT_EQ(e->GetUseUndo(), Variant(true));
}

TEST_F(TurningTest, DefaultsOfEveryUnitSystem) {
  // The job's unit system is the drawing's: its "$LUNITSYS", else its linear unit.
  struct Case {
    const char* name;
    // An empty Variant means the property is removed from the drawing, which leaves the linear
    // unit name to decide.
    Variant unitSystem;
    const char* linearUnit;
    // The expected defaults. The feed also marks the row: 4.5 stands for an inch job, 115 for a
    // metric one.
    double feed, depth, semi, finish;
  } cases[] = {
      {"inch", Variant(int16_t{1}), "in", 4.5, 0.08, 0.02, 0.01},
      {"inch by the unit name", Variant(), "\"", 4.5, 0.08, 0.02, 0.01},
      {"metric", Variant(int16_t{2}), "mm", 115, 2.0, 0.5, 0.25},
      {"no unit system", Variant(), "", 115, 2.0, 0.5, 0.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one drawing, so each must set or remove the property itself, or the row
    // before would decide its units.
    if (c.unitSystem.IsEmpty())
      d_->Properties().Remove("$LUNITSYS");
    else
      d_->Properties().Set("$LUNITSYS", c.unitSystem);
    d_->Properties().Set("LinearUnitName", Variant(c.linearUnit));
    // The job has to report the expected system first (1 for inch, 2 for metric); otherwise the
    // defaults below would be compared with the wrong row.
    ASSERT_EQ(store_->GetPropertyByName("CAM_UnitsSystem").ToI4(), c.feed == 4.5 ? 1 : 2);
    // The engine is made only after the units are in place, because the defaults are checked as
    // they stand at creation.
    auto e = com::ObjectFactory::Instance().CreateAs<Turning>(kProgId);
    ASSERT_TRUE(e);
    for (const char* feed : {"Feed", "CAM_TurningSemiFinishFeed", "CAM_TurningFinishFeed"})
      EXPECT_EQ(e->GetParameter(feed), Variant(c.feed)) << feed;
    EXPECT_EQ(e->GetParameter("CAM_TurningDepthOnPass"), Variant(c.depth));
    EXPECT_EQ(e->GetParameter("CAM_TurningSemiFinishThickness"), Variant(c.semi));
    EXPECT_EQ(e->GetParameter("CAM_TurningFinishThickness"), Variant(c.finish));
    // Speeds and factors are the same in each row; only the feeds and lengths depend on the units.
    for (const char* speed : {"Speed", "CAM_TurningSemiFinishSpeed", "CAM_TurningFinishSpeed"})
      EXPECT_EQ(e->GetParameter(speed), Variant(1300.0)) << speed;
    EXPECT_EQ(e->GetParameter("CAM_SpeedFactor"), Variant(1.0));
    EXPECT_EQ(e->GetParameter("CAM_FeedFactor"), Variant(1.0));
    EXPECT_EQ(e->GetParameter("ToolNumber"), Variant(int32_t{1}));
  }
}

TEST_F(TurningTest, AnUnreadableBlankStillMakesAnEngine) {
  // The blank body replaced by a text: the engine is made, with the start point at 0, 0.
  auto body = lathekit::FindBlankBody(part_->GetGraphic());
  // The text takes over the name "PartBlank", so a graphic of that name exists but has no profile
  // to read.
  body->Delete();
  part_->GetGraphic()->Graphics().Add("TEXT")->SetName("PartBlank");
  auto e = com::ObjectFactory::Instance().CreateAs<Turning>(kProgId);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->GetParameter("CAM_TurningStartPointZ"), Variant(0.0));
  EXPECT_EQ(e->GetParameter("CAM_TurningStartPointX"), Variant(0.0));
  // A run on it says why.
  bool ok = true;
  // The flag starts as true, so the false checked below must have been written by the run.
  Operation(*e, {{40, 30}, {40, 15}, {110, 15}}, &ok);
  EXPECT_FALSE(ok);
  ASSERT_FALSE(Texts().empty());
  EXPECT_EQ(Texts().back(), "Part Blank is missing or cannot be read.");
}

TEST_F(TurningTest, SetParameterAnswersFalseAndStoresWhatConverts) {
  auto e = NewEngine();
  // Text that is no number leaves the old value in place.
  EXPECT_FALSE(e->SetParameter("Feed", Variant("abc")));
  EXPECT_EQ(e->GetParameter("Feed"), Variant(115.0));
  // Parameter names are case-sensitive: "feed" does not reach "Feed".
  EXPECT_FALSE(e->SetParameter("feed", Variant(5.0)));
  EXPECT_EQ(e->GetParameter("Feed"), Variant(115.0));
  // The answer is false even though "120" converts and is stored, so a caller can't tell success
  // from the return value and has to read the parameter back.
  EXPECT_FALSE(e->SetParameter("Feed", Variant("120")));
  EXPECT_EQ(e->GetParameter("Feed"), Variant(120.0));
  // NaN and both infinities are doubles already, yet they are refused and the 120 from the step
  // before stays.
  for (double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(e->SetParameter("Feed", Variant(bad)));
    EXPECT_EQ(e->GetParameter("Feed"), Variant(120.0));
  }
  // A whole double is stored as the integer 3.
  EXPECT_FALSE(e->SetParameter("ToolNumber", Variant(3.0)));
  EXPECT_EQ(e->GetParameter("ToolNumber"), Variant(int32_t{3}));
  // An unknown name is not added, and reading it gives an empty Variant instead of an error.
  EXPECT_FALSE(e->SetParameter("Nope", Variant(1.0)));
  EXPECT_TRUE(e->GetParameter("Nope").IsEmpty());
  e->SetUseUndo(Variant(int32_t{0}));
  EXPECT_EQ(e->GetUseUndo(), Variant(false));
  // Unlike SetParameter, this setter throws on a value it can't convert, and the flag keeps its
  // last good value.
  EXPECT_THROW(e->SetUseUndo(Variant("abc")), com::ComError);
  EXPECT_EQ(e->GetUseUndo(), Variant(false));
}

TEST_F(TurningTest, BlockSetKeepsItsDirectionAndToolNumberIsWrittenOnce) {
  auto e = NewEngine();
  auto set = d_->CreateGraphicSet();
  set->AddGraphic(WorkContour({{40, 30}, {40, 15}, {110, 15}}));
  auto bs = e->CreateBlockSet(*set);
  ASSERT_TRUE(bs);
  EXPECT_EQ(bs->GetPropertyByName("OperationType"), Variant("Turning"));
  EXPECT_EQ(bs->GetPropertyByName("ToolNumber"), Variant(int32_t{1}));
  // Counts the stored entries by name, since a lookup by name returns one value and would not show
  // a second entry.
  int toolNumbers = 0;
  for (const auto& [name, value] : bs->GetGraphic()->Properties().Entries())
    toolNumbers += name == "ToolNumber";
  EXPECT_EQ(toolNumbers, 1);
  EXPECT_EQ(bs->ContourGraphics()->Count(), 1);
  // A block set without a direction keeps the engine's.
  auto other = NewEngine();
  // Internal differs from the block set's own direction and 9 from its tool number 1, so a value
  // copied over from the block set would show.
  other->SetParameter("CAM_TurningDirection", Variant("Internal"));
  other->SetParameter("ToolNumber", Variant(int32_t{9}));
  bs->GetGraphic()->Properties().Remove("CAM_TurningDirection");
  EXPECT_TRUE(other->SetParameters(*bs));
  EXPECT_EQ(other->GetParameter("CAM_TurningDirection"), Variant("Internal"));
  // The block set still carries tool number 1, but reading its parameters leaves the engine's 9
  // alone.
  EXPECT_EQ(other->GetParameter("ToolNumber"), Variant(int32_t{9}));
  EXPECT_FALSE(e->AddBodyToPart(*bs));
}

TEST_F(TurningTest, ToolSizesConvertThroughTheUnitTable) {
  struct Case {
    const char* drawingUnit;
    const char* measure;
    double radius;
    // For example, 0.03125 in becomes 0.79375 mm. A radius of 0.00005 counts as a sharp nose and
    // reads as 0, while 0.0001 is kept.
    double want;  // negative: refused with 124
  } cases[] = {
      {"\"", "mm", 0.8, 0.8 / 25.4}, {"mm", "in", 0.03125, 0.79375}, {"cm", "mm", 0.8, 0.08},
      {"furlong", "mm", 0.8, -1},    {"mm", "mm", 0.00005, 0},       {"mm", "mm", 0.0001, 0.0001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drawingUnit);
    // Emptied for each row, so the message checked below can't come from an earlier one.
    sink_->Clear();
    d_->Properties().Set("LinearUnitName", Variant(c.drawingUnit));
    tool_->SetPropByName("Measure", Variant(c.measure));
    tool_->SetPropByName("CAM_ToolCornerRadius", Variant(c.radius));
    auto e = NewEngine();
    auto set = d_->CreateGraphicSet();
    set->AddGraphic(WorkContour({{40, 30}, {40, 15}, {110, 15}}));
    auto bs = e->CreateBlockSet(*set);
    ASSERT_TRUE(bs);
    const bool read = e->ReadToolData(*bs);
    if (c.want < 0) {
      EXPECT_FALSE(read);
      ASSERT_FALSE(Texts().empty());
      // A drawing unit the table does not know is reported as a missing tool, although the tool is
      // there.
      EXPECT_NE(Texts().back().find("Tool Number 1 is missing"), std::string::npos);
    } else {
      ASSERT_TRUE(read);
      EXPECT_NEAR(e->tool.dblCornerRadius, c.want, 1e-12);
    }
  }
}

TEST_F(TurningTest, ToolKindAndFrontAngleAreChecked) {
  auto e = NewEngine();
  tool_->SetPropByName("Angle", Variant(55.0));
  tool_->SetPropByName("CAM_ToolFrontAngle", Variant(-5.0));
  auto set = d_->CreateGraphicSet();
  set->AddGraphic(WorkContour({{40, 30}, {40, 15}, {110, 15}}));
  auto bs = e->CreateBlockSet(*set);
  ASSERT_TRUE(e->ReadToolData(*bs));
  // The back angle is what the insert and front angles leave of a right angle: 90 - 55 + 5 = 40
  // degrees, held in radians.
  EXPECT_DOUBLE_EQ(e->tool.dblBackAngleRad, 40 * 3.14159265358979 / 180);
  // The front angle of -5 passed for Turn; Face refuses a negative one, apart from a tiny
  // tolerance that lets -0.0000005 through but not -0.001.
  e->SetParameter("CAM_TurningTrajectoryType", Variant("Face"));
  tool_->SetPropByName("CAM_ToolFrontAngle", Variant(-0.0000005));
  EXPECT_TRUE(e->ReadToolData(*bs));
  tool_->SetPropByName("CAM_ToolFrontAngle", Variant(-0.001));
  EXPECT_FALSE(e->ReadToolData(*bs));
  EXPECT_EQ(Texts().back(), "Turning Face operation can't perform with current Tool");
  // The front angle is still the refused -0.001, yet the last message is about the tool's kind.
  tool_->SetPropByName("CAM_ToolSubType", Variant("Groove"));
  sink_->Clear();
  EXPECT_FALSE(e->UpdateBlockSet(*bs, true));
  ASSERT_FALSE(Texts().empty());
  EXPECT_EQ(Texts().back(), "Current Tool - \"Groove\" can't perform Turning function");
}

}  // namespace
}  // namespace turning::testing
