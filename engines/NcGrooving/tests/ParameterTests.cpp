// The engine's contract, parameters, defaults, tool reading and parameter checks.
#include <cmath>
#include <limits>

#include "ComError.h"
#include "GrooveFixture.h"
#include "LatheKit.h"

namespace grooving::testing {
namespace {

using com::Variant;
// NaN answers false to every ordered comparison, so a plain "less than or equal to zero" test
// would let it through. That is why it is tried both as a feed and as a tool width.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Tail of the parameter and missing-tool refusals. The wrong-kind text and the "Work Contour" and
// "Part Blank" texts are compared without it.
const char* const kCheckTail = "\r\n\r\nPlease, check parameters.";

TEST_F(GrooveTest, DefaultsFollowTheUnitsAndTheSelectedBlank) {
  auto e = com::ObjectFactory::Instance().CreateAs<Groove>(kProgId);
  ASSERT_TRUE(e);
  // 115 is a millimetre default in its own right and not the inch one converted: 4.5 * 25.4 would
  // give 114.3.
  EXPECT_EQ(e->GetParameter("Feed"), Variant(115.0));
  // Unlike the feed, this one is the inch default scaled: 0.3 * 25.4 = 7.62.
  EXPECT_EQ(e->GetParameter("CAM_TurningDepthOnPass"), Variant(0.3 * 25.4));
  EXPECT_EQ(e->GetParameter("CAM_TurningFinishThickness"), Variant(0.05 * 25.5));
  EXPECT_EQ(e->GetParameter("CAM_TurningFinishFeed"), Variant(115.0));
  EXPECT_EQ(e->GetParameter("Speed"), Variant(1300.0));
  EXPECT_EQ(e->GetParameter("CAM_TurningFinishSpeed"), Variant(1300.0));
  EXPECT_EQ(e->GetParameter("CAM_SpeedFactor"), Variant(1.0));
  EXPECT_EQ(e->GetParameter("CAM_FeedFactor"), Variant(1.0));
  // Both start values come from the blank, 100 long with radius 25: Z = 100 + 1, and X, a
  // diameter, = 2 * (25 + 0.5) = 51.
  EXPECT_EQ(e->GetParameter("CAM_TurningStartPointZ"), Variant(101.0));
  EXPECT_EQ(e->GetParameter("CAM_TurningStartPointX"), Variant(51.0));
  EXPECT_EQ(e->GetParameter("ToolNumber"), Variant(int32_t{1}));
  EXPECT_EQ(e->GetParameter("CAM_TurningTrajectoryType"), Variant("Turn"));
  EXPECT_EQ(e->GetParameter("CAM_TurningDirection"), Variant("External"));
  // No default exists for this name. The answer is an empty Variant, the same as for the unknown
  // name "Nope" in a later test, so an empty answer does not tell the two cases apart.
  EXPECT_TRUE(e->GetParameter("CAM_TurningSemiFinishThickness").IsEmpty());
  EXPECT_EQ(e->GetUseUndo(), Variant(true));

  // The units are switched before the second engine is made, so its defaults are chosen under
  // inches. The drawing's "$LUNITSYS" shows through the store as "CAM_UnitsSystem"; if it did not,
  // the checks below would prove nothing, hence the ASSERT.
  d_->Properties().Set("$LUNITSYS", Variant(int32_t{1}));
  ASSERT_EQ(store_->GetPropertyByName("CAM_UnitsSystem"), Variant(int32_t{1}));
  auto inch = com::ObjectFactory::Instance().CreateAs<Groove>(kProgId);
  EXPECT_EQ(inch->GetParameter("Feed"), Variant(4.5));
  EXPECT_EQ(inch->GetParameter("CAM_TurningDepthOnPass"), Variant(0.3));
  EXPECT_EQ(inch->GetParameter("CAM_TurningFinishThickness"), Variant(0.05));
  EXPECT_EQ(inch->GetParameter("CAM_TurningFinishFeed"), Variant(4.5));
}

TEST_F(GrooveTest, AnUnreadableBlankLeavesTheStartPointAtOneOne) {
  // A blank body that reads as no contour: the engine is still made, at 1, 1.
  lathekit::FindBlankBody(part_->GetGraphic())->Delete();
  // The text takes over the name "PartBlank", so a body of that name is present but gives no
  // outline to measure.
  part_->GetGraphic()->Graphics().Add("TEXT")->SetName("PartBlank");
  auto unread = com::ObjectFactory::Instance().CreateAs<Groove>(kProgId);
  ASSERT_TRUE(unread);
  // 1 and 1 are also what the usual offsets give for a blank of no size: 0 + 1 along the axis and
  // 2 * (0 + 0.5) across it.
  EXPECT_EQ(unread->GetParameter("CAM_TurningStartPointZ"), Variant(1.0));
  EXPECT_EQ(unread->GetParameter("CAM_TurningStartPointX"), Variant(1.0));
}

// SetParameter answers false even when it stores the value, as Feed 120 shows, so a caller cannot
// use the answer to detect failure. Each case therefore reads the parameter back. A value that
// does not convert leaves the earlier one in place.
TEST_F(GrooveTest, SetParameterAnswersFalseAndStoresOnlyWhatConverts) {
  auto e = NewEngine();
  EXPECT_FALSE(e->SetParameter("Feed", Variant("abc")));
  EXPECT_EQ(e->GetParameter("Feed"), Variant(115.0));
  // Names are case-sensitive: "feed" does not reach "Feed".
  EXPECT_FALSE(e->SetParameter("feed", Variant(5.0)));
  EXPECT_EQ(e->GetParameter("Feed"), Variant(115.0));
  for (double bad : {kNaN, kInf, -kInf}) {
    EXPECT_FALSE(e->SetParameter("Feed", Variant(bad)));
    EXPECT_EQ(e->GetParameter("Feed"), Variant(115.0));
  }
  EXPECT_FALSE(e->SetParameter("Feed", Variant(120.0)));
  EXPECT_EQ(e->GetParameter("Feed"), Variant(120.0));
  // The stored value takes the parameter's own type: the double 3.0 comes back as the int32 3.
  EXPECT_FALSE(e->SetParameter("ToolNumber", Variant(3.0)));
  EXPECT_EQ(e->GetParameter("ToolNumber"), Variant(int32_t{3}));
  EXPECT_FALSE(e->SetParameter("Nope", Variant(1.0)));
  EXPECT_TRUE(e->GetParameter("Nope").IsEmpty());
  e->SetUseUndo(Variant(int32_t{0}));
  EXPECT_EQ(e->GetUseUndo(), Variant(false));
  // UseUndo reports a bad value by throwing, unlike SetParameter, and it too keeps the earlier
  // value.
  EXPECT_THROW(e->SetUseUndo(Variant("abc")), com::ComError);
  EXPECT_EQ(e->GetUseUndo(), Variant(false));
  // By name, as the store and the grooving command call it.
  std::vector<Variant> args{Variant(true)};
  e->Invoke("UseUndo", com::InvokeKind::PropertyPut, args);
  EXPECT_EQ(e->GetUseUndo(), Variant(true));
}

// The order of the properties is part of the contract, not just their presence: part ID first,
// then the engine's parameters, then the tool number and the operation type.
TEST_F(GrooveTest, CreateBlockSetWritesPartParametersToolAndOperationInOrder) {
  auto e = NewEngine();
  auto bs = Operation(*e, kG1);
  ASSERT_TRUE(bs);
  std::vector<std::string> names;
  // Entries are walked in stored order and the filter drops unrelated properties, so the
  // comparison of whole vectors fails on a missing, extra, repeated or moved name.
  for (const auto& [name, value] : bs->GetGraphic()->Properties().Entries())
    if (name.rfind("CAM_", 0) == 0 || name == "Speed" || name == "Feed" || name == "ToolNumber" ||
        name == "OperationType")
      names.push_back(name);
  const std::vector<std::string> want{"CAM_PartID",
                                      "Speed",
                                      "Feed",
                                      "CAM_SpeedFactor",
                                      "CAM_FeedFactor",
                                      "CAM_TurningStartPointX",
                                      "CAM_TurningStartPointZ",
                                      "CAM_TurningTrajectoryType",
                                      "CAM_TurningDepthOnPass",
                                      "CAM_TurningFinishThickness",
                                      "CAM_TurningFinishFeed",
                                      "CAM_TurningFinishSpeed",
                                      "CAM_TurningDirection",
                                      "ToolNumber",
                                      "OperationType",
                                      "CAM_CtrGrs"};
  EXPECT_EQ(names, want);
  EXPECT_EQ(bs->GetPropertyByName("OperationType"), Variant("Groove"));
  EXPECT_EQ(bs->GetPropertyByName("ToolNumber"), Variant(int32_t{1}));
  // A block set without a depth per pass keeps the engine's.
  auto other = NewEngine();
  // 1.5 is put into the engine first, so that a value kept through SetParameters can be told from
  // one that was cleared. The property has to be removed from the block set before the call, or
  // its own depth would be read.
  other->SetParameter("CAM_TurningDepthOnPass", Variant(1.5));
  bs->GetGraphic()->Properties().Remove("CAM_TurningDepthOnPass");
  // SetParameters does answer true on success, in contrast to the single SetParameter.
  EXPECT_TRUE(other->SetParameters(*bs));
  EXPECT_EQ(other->GetParameter("CAM_TurningDepthOnPass"), Variant(1.5));
  EXPECT_FALSE(e->AddBodyToPart(*bs));
}

// Sizes are converted from the tool's "Measure" to the drawing's unit: 3 mm becomes 3 / 25.4,
// about 0.118, in an inch drawing, and 4 mm becomes 0.4 in a centimetre one. A radius may equal
// half the width (2 on 4) but not exceed it (2.1 is refused). A radius of 0.00009 is read as 0,
// while 0.0001 is kept.
TEST_F(GrooveTest, ToolIsReadInDrawingUnitsOrRefused) {
  struct Case {
    const char* name;
    const char* drawingUnit;
    const char* measure;
    Variant width, radius;
    double wantWidth, wantRadius;  // wantWidth < 0: refused with the text below
    const char* refusal;
  } cases[] = {
      {"mm in mm", "mm", "mm", Variant(4.0), Variant(0.4), 4, 0.4, nullptr},
      {"mm in inch", "\"", "mm", Variant(3.0), Variant(0.4), 3 / 25.4, 0.4 / 25.4, nullptr},
      {"mm in cm", "cm", "mm", Variant(4.0), Variant(0.4), 0.4, 0.04, nullptr},
      {"half width equals radius", "mm", "mm", Variant(4.0), Variant(2.0), 4, 2, nullptr},
      {"tiny radius", "mm", "mm", Variant(4.0), Variant(0.00009), 4, 0, nullptr},
      {"radius at the limit", "mm", "mm", Variant(4.0), Variant(0.0001), 4, 0.0001, nullptr},
      {"radius too large", "mm", "mm", Variant(4.0), Variant(2.1), -1, 0,
       "Current Tool has too large Corner Radius"},
      {"unknown unit", "furlong", "mm", Variant(4.0), Variant(0.4), -1, 0, "Tool Number 1"},
      {"width 0", "mm", "mm", Variant(0.0), Variant(0.0), -1, 0, "Tool Number 1"},
      {"width -4", "mm", "mm", Variant(-4.0), Variant(0.4), -1, 0, "Tool Number 1"},
      {"width NaN", "mm", "mm", Variant(kNaN), Variant(0.4), -1, 0, "Tool Number 1"},
      {"width text", "mm", "mm", Variant("abc"), Variant(0.4), -1, 0, "Tool Number 1"},
      {"radius infinite", "mm", "mm", Variant(4.0), Variant(kInf), -1, 0, "Tool Number 1"},
  };
  auto e = NewEngine();
  auto bs = Operation(*e, kG1);
  ASSERT_TRUE(bs);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The boxes are cleared for each row because the checks below count them: exactly one on a
    // refusal, none on success.
    sink_->Clear();
    // The drawing and the tool are shared by all rows, so each row sets all four values and
    // inherits nothing from the one before.
    d_->Properties().Set("LinearUnitName", Variant(c.drawingUnit));
    tool_->SetPropByName("Measure", Variant(c.measure));
    tool_->SetPropByName("CAM_ToolWidth", c.width);
    tool_->SetPropByName("CAM_ToolCornerRadius", c.radius);
    // Copied before the read, since a refused read must leave the width the engine already held.
    const GrooveTool before = e->tool;
    const bool read = e->ReadToolData(*bs);
    if (c.wantWidth < 0) {
      EXPECT_FALSE(read);
      EXPECT_EQ(e->tool.dblToolWidth, before.dblToolWidth);
      ASSERT_EQ(sink_->Boxes().size(), 1u);
      // The refusal column holds just a part of the message, so it is searched for instead of
      // compared whole.
      EXPECT_NE(Texts().back().find(c.refusal), std::string::npos) << Texts().back();
      continue;
    }
    ASSERT_TRUE(read);
    EXPECT_TRUE(sink_->Boxes().empty());
    EXPECT_NEAR(e->tool.dblToolWidth, c.wantWidth, 1e-12);
    EXPECT_NEAR(e->tool.dblCornerRadiusEff, c.wantRadius, 1e-12);
  }
}

TEST_F(GrooveTest, MissingToolOrWrongKindIsRefusedWithItsText) {
  auto e = NewEngine();
  auto bs = Operation(*e, kG1);
  ASSERT_TRUE(bs);
  // The tool's subtype is quoted in the refusal. UpdateBlockSet and ReadToolData both make this
  // check and end with the same text.
  tool_->SetPropByName("CAM_ToolSubType", Variant("Turning"));
  EXPECT_FALSE(e->UpdateBlockSet(*bs, true));
  ASSERT_FALSE(sink_->Boxes().empty());
  EXPECT_EQ(Texts().back(), "Current Tool - \"Turning\" can't perform Groove function");
  EXPECT_EQ(sink_->Boxes().back().request.title, "CAM Groove");
  sink_->Clear();
  EXPECT_FALSE(e->ReadToolData(*bs));
  EXPECT_EQ(Texts().back(), "Current Tool - \"Turning\" can't perform Groove function");
  sink_->Clear();
  // The number is changed on the block set, not on the engine, and it is the block set's number
  // that is looked up. Tool 1 still has the wrong kind here, yet the message is the one for a
  // missing tool.
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{7}));
  EXPECT_FALSE(e->UpdateBlockSet(*bs, true));
  ASSERT_FALSE(sink_->Boxes().empty());
  EXPECT_EQ(Texts().back(),
            std::string("The tool with Tool Number 7 is missing from the tool set or its data "
                        "cannot be read.") +
                kCheckTail);
  EXPECT_EQ(sink_->Boxes().back().request.title, "NcGrooving function cannot be performed.");
}

// The start X is a diameter: X 50.6 is radius 25.3, just 0.3 off stock of radius 25 and so within
// the corner radius of 0.4. X -20 is radius -10, inside the part's mirror image below the axis. A
// finish amount of -0.0000005 passes as zero, -0.00001 does not. A face groove at X 60 is refused
// at Z 50, over the stock, and passes at Z 101, beside it.
TEST_F(GrooveTest, CheckParametersRefusesWhatNoBladeCanRun) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, Variant>> set;
    const char* refusal;  // null: passes
  } cases[] = {
      {"defaults", {}, nullptr},
      {"feed and speed 0",
       {{"Feed", Variant(0.0)}, {"Speed", Variant(0.0)}},
       "Feed value must be more than zero."},
      {"speed 0", {{"Speed", Variant(0.0)}}, "Speed value must be more than zero."},
      {"finish just below 0", {{"CAM_TurningFinishThickness", Variant(-0.0000005)}}, nullptr},
      {"finish below 0",
       {{"CAM_TurningFinishThickness", Variant(-0.00001)}},
       "Finish Amount value must be more or equal to zero."},
      {"start on the outline",
       {{"CAM_TurningStartPointZ", Variant(100.0)}, {"CAM_TurningStartPointX", Variant(50.0)}},
       "Start Point  must be located outside Part contour."},
      {"start in the mirror image",
       {{"CAM_TurningStartPointZ", Variant(50.0)}, {"CAM_TurningStartPointX", Variant(-20.0)}},
       "Start Point  must be located outside Part contour."},
      {"start closer than the corner radius",
       {{"CAM_TurningStartPointZ", Variant(60.0)}, {"CAM_TurningStartPointX", Variant(50.6)}},
       "Start Point  must be located outside Part contour."},
      {"face groove entering over the stock",
       {{"CAM_TurningTrajectoryType", Variant("Face")},
        {"CAM_TurningStartPointZ", Variant(50.0)},
        {"CAM_TurningStartPointX", Variant(60.0)}},
       "Start Point  must be located outside Part contour."},
      {"face groove entering beside the stock",
       {{"CAM_TurningTrajectoryType", Variant("Face")},
        {"CAM_TurningStartPointZ", Variant(101.0)},
        {"CAM_TurningStartPointX", Variant(60.0)}},
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sink_->Clear();
    auto e = NewEngine();
    // Parameters go in before Operation, so the block set is made with the row's values. The
    // answer is ignored because it is false even for a stored value.
    for (const auto& [key, value] : c.set) e->SetParameter(key, value);
    auto bs = Operation(*e, kG1);
    ASSERT_TRUE(bs);
    // CheckParameters works on what the engine already holds, so the tool and the blank outline
    // must be read first; the start point is measured against both the outline and the corner
    // radius.
    ASSERT_TRUE(e->ReadToolData(*bs));
    ASSERT_TRUE(lathekit::ReadOperationBlank(*bs, e->ContBlank));
    const bool ok = e->CheckParameters();
    if (!c.refusal) {
      EXPECT_TRUE(ok);
      EXPECT_TRUE(sink_->Boxes().empty());
      continue;
    }
    EXPECT_FALSE(ok);
    // One box even when two values are wrong: with feed and speed both 0, the feed is reported and
    // the check stops there.
    ASSERT_EQ(sink_->Boxes().size(), 1u);
    EXPECT_EQ(Texts().back(), std::string(c.refusal) + kCheckTail);
    EXPECT_EQ(sink_->Boxes().back().request.title, "NcGrooving function cannot be performed.");
  }
}

TEST_F(GrooveTest, ARunThatCannotFinishSaysWhyAndChangesNothing) {
  auto e = NewEngine();
  // An empty contour set.
  auto empty = d_->CreateGraphicSet();
  // An empty contour set still yields a block set that can be inserted; the lack of a contour
  // comes to light when the operation is run.
  auto bs = e->CreateBlockSet(*empty);
  ASSERT_TRUE(bs);
  ASSERT_TRUE(store_->InsertBlockSet(bs));
  EXPECT_FALSE(e->DoGroove(*bs));
  ASSERT_FALSE(sink_->Boxes().empty());
  EXPECT_EQ(Texts().back(), "Work Contour is missing.");
  // A contour not named "WorkContour".
  sink_->Clear();
  auto set = d_->CreateGraphicSet();
  auto g = WorkContour(kG1);
  // The shape is the usable groove of the other tests, so the name alone makes the run fail: the
  // work contour is found by name.
  g->SetName("Other");
  set->AddGraphic(g);
  auto unnamed = e->CreateBlockSet(*set);
  ASSERT_TRUE(store_->InsertBlockSet(unnamed));
  EXPECT_FALSE(e->DoGroove(*unnamed));
  ASSERT_FALSE(sink_->Boxes().empty());
  EXPECT_EQ(Texts().back(), "Work Contour is missing.");
  // No blank body.
  sink_->Clear();
  auto op = Operation(*e, kG1);
  // Counted after the operation is made and before the run, so a child added by the failed run
  // would show.
  const auto children = op->GetGraphic()->Graphics().Count();
  lathekit::FindBlankBody(part_->GetGraphic())->Delete();
  EXPECT_FALSE(e->DoGroove(*op));
  ASSERT_FALSE(sink_->Boxes().empty());
  EXPECT_EQ(Texts().back(), "Part Blank is missing or cannot be read.");
  EXPECT_EQ(op->GetGraphic()->Graphics().Count(), children);
  // A completed run writes this property, "External" for an outside groove for instance, so an
  // empty value shows that the run left no result behind.
  EXPECT_TRUE(op->GetPropertyByName("CAM_LatheTrajectorySubType").IsEmpty());
}

}  // namespace
}  // namespace grooving::testing

namespace grooving::testing {
namespace {

using com::Variant;

// The default start point lies 1 beyond the selected part's blank along the axis and 0.5
// above it in radius (X is a diameter).
TEST_F(GrooveTest, TheDefaultStartPointLiesJustOffTheSelectedBlank) {
  // The blank is replaced before the engine is made, because the default is worked out at
  // creation. Here Z = 40 + 1 and X = 2 * (12.5 + 0.5) = 26.
  FlatBlank({{0, 0}, {40, 0}, {40, 12.5}, {0, 12.5}});
  auto e = com::ObjectFactory::Instance().CreateAs<Groove>(kProgId);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->GetParameter("CAM_TurningStartPointZ"), Variant(41.0));
  EXPECT_EQ(e->GetParameter("CAM_TurningStartPointX"), Variant(26.0));
}

// A bore groove enters radially at the start Z, so that Z must lie beyond the stock's ends
// by more than the corner radius (0.4).
TEST_F(GrooveTest, ABoreGrooveEnteringOverTheStockIsRefused) {
  struct Case {
    double z;
    // The stock ends at Z 100: 100.3 clears it by 0.3, less than the radius of 0.4, and 100.5
    // clears it by 0.5.
    bool refused;
  } cases[] = {{50, true}, {100.3, true}, {100.5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.z);
    sink_->Clear();
    // Set again for each row, as a successful run replaces the part's blank with what it leaves of
    // it.
    FlatBlank({{0, 5}, {100, 5}, {100, 25}, {0, 25}});
    // A run records its orientation on the tool; clearing it lets each row start with an unbound
    // tool.
    tool_->SetPropByName("CAM_ToolOrientation", Variant(""));
    auto e = NewEngine();
    e->SetParameter("CAM_TurningDirection", Variant("Internal"));
    e->SetParameter("CAM_TurningStartPointZ", Variant(c.z));
    auto op = Operation(*e, {{40, 2}, {40, 9}, {50, 9}, {50, 2}});
    ASSERT_TRUE(op);
    EXPECT_EQ(e->DoGroove(*op), !c.refused);
    if (c.refused) {
      ASSERT_FALSE(Texts().empty());
      EXPECT_EQ(Texts().back(),
                std::string("Start Point  must be located outside Part contour.") + kCheckTail);
      // The refusal comes before anything is written, so no toolpath is found under the operation.
      EXPECT_EQ(op->GetGraphic()->Graphics().Find("Trajectory"), nullptr);
    }
    // The operation is taken out of the store so that the next row's is again the one operation on
    // this tool.
    store_->RemoveBlockSetByID(op->ID());
  }
}

// A tool no other operation uses: an operation that has run before (it holds its starting
// stock) records its own orientation again, whatever the tool was bound to meanwhile.
TEST_F(GrooveTest, AnOperationAloneOnItsToolRecordsItsOwnOrientationAgain) {
  tool_->SetPropByName("CAM_ToolOrientation", Variant(""));
  auto e = NewEngine();
  e->SetParameter("CAM_TurningTrajectoryType", Variant("Face"));
  auto op = Operation(*e, {{105, 18}, {94, 18}, {94, 10}, {105, 10}});
  // The message is read only if there is one, since back() on an empty list is undefined.
  ASSERT_TRUE(op && e->DoGroove(*op)) << (Texts().empty() ? "" : Texts().back());
  // The starting stock kept under the operation is the mark of an earlier run, which the update
  // below depends on.
  ASSERT_TRUE(lathekit::OperationChild(*op, lathekit::kLastPartBlank));
  // A different orientation is planted, so "Face" at the end can come only from the update and not
  // from the first run.
  tool_->SetPropByName("CAM_ToolOrientation", Variant("TurnExternal"));
  // A new engine carries nothing over from the first run; the face type has to come from the
  // operation's own properties.
  ASSERT_TRUE(NewEngine()->UpdateBlockSet(*op, true)) << (Texts().empty() ? "" : Texts().back());
  EXPECT_EQ(tool_->GetPropByName("CAM_ToolOrientation"), Variant("Face"));
}

}  // namespace
}  // namespace grooving::testing
