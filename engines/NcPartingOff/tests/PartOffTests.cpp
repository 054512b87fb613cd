// The part-off engine: parameters, the plunge path, the blank split and its display, the
// checks and the stock handed on.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "LatheJobFixture.h"
#include "LatheTravel.h"
#include "PartOff.h"

namespace partoff {
namespace {

using com::Variant;
using lathekit::testing::Area;
using lathekit::testing::Points;

// The areas and moves expected below rest on this bar's half profile: 50 along Z, from -50 to 0,
// and 20 in radius, so 1000 in area.
const Points kBar = lathekit::testing::kMetricBar;

// The metric bar with the cut-off tool 5 (width 3 mm) and a turning tool 6.
class PartOffTest : public lathekit::testing::LatheJobTest {
 protected:
  // Registers the engine with the object factory, which the CreateAs(kProgId) calls in the tests
  // depend on.
  PartOffTest() : LatheJobTest([] { RegisterNcPartingOff(com::ObjectFactory::Instance()); }) {}
  void SetUp() override { Build(kBar, false); }

  // Hides the fixture's Build so that both tools are put back with every rebuilt job. A test that
  // changes a tool must therefore do so after Build, or the change is lost.
  void Build(const Points& blank, bool inch, bool close = true) {
    LatheJobTest::Build(blank, inch, close);
    AddTool(5, {{"CAM_ToolSubType", Variant("Cut")},
                {"Measure", Variant("mm")},
                {"CAM_ToolWidth", Variant(3.0)}});
    // Same width and unit as tool 5, so a refusal of this tool can come only from its subtype.
    AddTool(6, {{"CAM_ToolSubType", Variant("Turning")},
                {"Measure", Variant("mm")},
                {"CAM_ToolWidth", Variant(3.0)}});
  }

  // An engine whose defaults compute cleanly on the bar: the line at Z -20 is inside the stock and
  // the start point outside it. Tests then spoil or vary one value at a time.
  std::shared_ptr<LathePartOff> NewEngine(double zPartOff = -20, double depth = 20,
                                          const char* direction = "Left") {
    auto e = com::ObjectFactory::Instance().CreateAs<LathePartOff>(kProgId);
    e->SetParameter("ToolNumber", Variant(int32_t{5}));
    e->SetParameter("CAM_ZPartOff", Variant(zPartOff));
    e->SetParameter("CAM_TurningDepthOnPass", Variant(depth));
    e->SetParameter("CAM_TurningDirection", Variant(direction));
    // The start X is a diameter while the moves carry radii: 41 becomes 20.5 in the toolpath, half
    // a millimetre above the bar's 20.
    e->SetParameter("CAM_TurningStartPointX", Variant(41.0));
    e->SetParameter("CAM_TurningStartPointZ", Variant(1.0));
    return e;
  }

  // A part-off operation inserted in the store and computed; `ok` tells the result.
  jobstore::CAMBlockSetPtr Operation(LathePartOff& e, bool* ok = nullptr) {
    // Goes through DoLathePartOff, the first computation of an operation. Tests of a recomputation
    // call UpdateBlockSet on the block set returned here.
    return LatheJobTest::Operation(
        e, [&] { return e.DoLathePartOff(*current_); }, ok);
  }
};

using Move = lathekit::testing::LineMove;
using lathekit::testing::ExpectMoves;
using lathekit::testing::WrittenMoves;

// The start X default is the blank's diameter plus one drawing unit: 2 * 20 + 1 = 41 for the bar,
// 2 * 0.5 + 1 = 2 for the inch blank. The depth default equals the blank's radius, 20 and 0.5.
TEST_F(PartOffTest, DefaultsFollowTheSelectedBlankAndTheUnits) {
  auto e = com::ObjectFactory::Instance().CreateAs<LathePartOff>(kProgId);
  EXPECT_DOUBLE_EQ(e->GetParameter("CAM_TurningStartPointX").ToDouble(), 41.0);
  EXPECT_DOUBLE_EQ(e->GetParameter("CAM_TurningStartPointZ").ToDouble(), 1.0);
  EXPECT_DOUBLE_EQ(e->GetParameter("CAM_TurningDepthOnPass").ToDouble(), 20.0);
  // This default lies off the bar, so a part-off line has to be set before the engine will cut;
  // 120 is among the refused values tested further down.
  EXPECT_DOUBLE_EQ(e->GetParameter("CAM_ZPartOff").ToDouble(), 120.0);
  EXPECT_DOUBLE_EQ(e->GetParameter("Feed").ToDouble(), 115.0);
  EXPECT_DOUBLE_EQ(e->GetParameter("Speed").ToDouble(), 1300.0);
  EXPECT_EQ(e->GetParameter("CAM_TurningDirection").ToString(), "Left");
  EXPECT_EQ(e->GetParameter("ToolNumber").Type(), com::VarType::I4);
  EXPECT_TRUE(e->GetParameter("Nope").IsEmpty());
  Build({{-3, 0}, {0, 0}, {0, 0.5}, {-3, 0.5}}, true);
  // A new engine is created after the rebuild, so its defaults come from the inch job and not from
  // the bar.
  auto inch = com::ObjectFactory::Instance().CreateAs<LathePartOff>(kProgId);
  EXPECT_DOUBLE_EQ(inch->GetParameter("CAM_TurningStartPointX").ToDouble(), 2.0);
  EXPECT_DOUBLE_EQ(inch->GetParameter("CAM_TurningDepthOnPass").ToDouble(), 0.5);
  EXPECT_DOUBLE_EQ(inch->GetParameter("CAM_ZPartOff").ToDouble(), -5.0);
  EXPECT_DOUBLE_EQ(inch->GetParameter("Feed").ToDouble(), 4.5);
}

// Text that is no number, NaN and a key in the wrong case all leave the earlier value, here the
// default 1300, in place.
TEST_F(PartOffTest, SetParameterStoresOnlyWhatConverts) {
  auto e = NewEngine();
  EXPECT_FALSE(e->SetParameter("Speed", Variant("abc")));
  EXPECT_FALSE(e->SetParameter("Speed", Variant(std::nan(""))));
  EXPECT_FALSE(e->SetParameter("speed", Variant(5.0)));
  EXPECT_DOUBLE_EQ(e->GetParameter("Speed").ToDouble(), 1300.0);
  // The result is false here although the value is stored, so it doesn't tell whether a value was
  // taken; reading the parameter back does.
  EXPECT_FALSE(e->SetParameter("Speed", Variant("900")));
  EXPECT_DOUBLE_EQ(e->GetParameter("Speed").ToDouble(), 900.0);
}

TEST_F(PartOffTest, CreateBlockSetWritesTheParametersInOrder) {
  auto e = NewEngine();
  auto set = d_->CreateGraphicSet();
  // Counted after the graphic set is made, so the growth checked below comes from CreateBlockSet
  // alone.
  const int32_t before = d_->GraphicCount();
  auto bs = e->CreateBlockSet(*set);
  ASSERT_TRUE(bs);
  EXPECT_GT(d_->GraphicCount(), before);
  EXPECT_EQ(bs->GetPropertyByName("OperationType").ToString(), "LathePartOff");
  EXPECT_DOUBLE_EQ(bs->GetPropertyByName("CAM_ZPartOff").ToDouble(), -20.0);
  EXPECT_EQ(bs->GetPropertyByName("CAM_PartID").ToI4(), part_->ID());
  EXPECT_EQ(bs->GetPropertyByName("CAM_TurningDirection").ToString(), "Left");
}

// The plunge runs from radius 23 down to -3, past the axis, 26 in all. Half of that is 13, and the
// requested depth of 20 exceeds it, so the cut is made in one go.
TEST_F(PartOffTest, OnePlungeWhenTheDepthExceedsHalfTheCut) {
  auto e = NewEngine(-20, 20);
  bool ok = false;
  auto bs = Operation(*e, &ok);
  ASSERT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
  // A move reads Z and radius of its start, Z and radius of its end, then 0 for a rapid or 1 for a
  // feed. Going left, the blade's low-Z corner is carried at -20 - 3 = -23, so its other edge runs
  // on the part-off line.
  ExpectMoves(WrittenMoves(*bs), {{1, 20.5, -23, 20.5, 0},
                                  {-23, 20.5, -23, 23, 0},
                                  {-23, 23, -23, -3, 1},
                                  {-23, -3, -23, 20.5, 0},
                                  {-23, 20.5, 1, 20.5, 0}});
  // The depth actually used replaces the requested 20 in the operation.
  EXPECT_DOUBLE_EQ(bs->GetPropertyByName("CAM_TurningDepthOnPass").ToDouble(), 26.0);
  auto trajectory = lathekit::OperationChild(*bs, "Trajectory");
  ASSERT_TRUE(trajectory);
  EXPECT_EQ(trajectory->Graphics().Live().size(), 5u);
}

// With 26 to cut and 5 a step, the feeds end at 18, 13, 8, 3 and -2. The first four are followed
// by a 0.5 retract, and the next feed starts from there. After -2 only 1 is left, which is fed
// straight on to -3 without a retract.
TEST_F(PartOffTest, StepsWithRetractsEndOnTheLowerLimit) {
  for (const char* direction : {"Left", "Right"}) {
    SCOPED_TRACE(direction);
    // The previous direction has already split the blank, so the second one needs a whole bar
    // again.
    Build(kBar, false);
    auto e = NewEngine(-20, 5, direction);
    bool ok = false;
    auto bs = Operation(*e, &ok);
    ASSERT_TRUE(ok);
    // Going right, the blade lies on the plus side of the line, so its low-Z corner is on the line
    // itself and the width isn't subtracted.
    const double z = std::string(direction) == "Left" ? -23 : -20;
    ExpectMoves(WrittenMoves(*bs), {{1, 20.5, z, 20.5, 0},
                                    {z, 20.5, z, 23, 0},
                                    {z, 23, z, 18, 1},
                                    {z, 18, z, 18.5, 0},
                                    {z, 18.5, z, 13, 1},
                                    {z, 13, z, 13.5, 0},
                                    {z, 13.5, z, 8, 1},
                                    {z, 8, z, 8.5, 0},
                                    {z, 8.5, z, 3, 1},
                                    {z, 3, z, 3.5, 0},
                                    {z, 3.5, z, -2, 1},
                                    {z, -2, z, -3, 1},
                                    {z, -3, z, 20.5, 0},
                                    {z, 20.5, 1, 20.5, 0}});
    EXPECT_DOUBLE_EQ(bs->GetPropertyByName("CAM_TurningDepthOnPass").ToDouble(), 5.0);
  }
}

TEST_F(PartOffTest, AnApproachOverTheStockIsRetracedOnTheWayOut) {
  auto e = NewEngine(-20, 26);
  // A diameter of 30 is radius 15, below the bar's top at 20 though still clear of its end face at
  // Z 1. A direct rapid to the cut would run through the stock.
  e->SetParameter("CAM_TurningStartPointX", Variant(30.0));
  e->SetParameter("CAM_TurningStartPointZ", Variant(1.0));
  bool ok = false;
  auto bs = Operation(*e, &ok);
  ASSERT_TRUE(ok);
  // The path first rises at Z 1 to 23, then crosses above the bar, and returns the same way in
  // reverse. The third move has no length, because the crossing already ends at the plunge height;
  // it is still written.
  ExpectMoves(WrittenMoves(*bs), {{1, 15, 1, 23, 0},
                                  {1, 23, -23, 23, 0},
                                  {-23, 23, -23, 23, 0},
                                  {-23, 23, -23, -3, 1},
                                  {-23, -3, -23, 23, 0},
                                  {-23, 23, 1, 23, 0},
                                  {1, 23, 1, 15, 0}});
}

// Left keeps the piece from Z -20 to 0, 20 * 20 = 400, and Right the one from -50 to -20, 30 * 20
// = 600. The two areas add up to the whole 1000: the split is at the line, and the blade's width
// is taken from neither piece.
TEST_F(PartOffTest, TheBlankIsSplitAtThePartOffLine) {
  struct Case {
    const char* direction;
    double next, removed;
  };
  for (const Case& c : {Case{"Left", 400, 600}, Case{"Right", 600, 400}}) {
    SCOPED_TRACE(c.direction);
    Build(kBar, false);
    auto e = NewEngine(-20, 20, c.direction);
    bool ok = false;
    auto bs = Operation(*e, &ok);
    ASSERT_TRUE(ok);
    auto blank = PartBlank(*part_);
    ASSERT_TRUE(blank);
    EXPECT_NEAR(Area(*blank), c.next, 1e-6);
    auto removed = lathekit::OperationChild(*bs, lathekit::kRemovedMaterial);
    ASSERT_TRUE(removed);
    EXPECT_NEAR(Area(*removed), c.removed, 1e-6);
    // 65280 is 0x00FF00, pure green.
    EXPECT_EQ(removed->PenColor(), 65280);
    EXPECT_EQ(removed->GetProperty("BrushStyle").ToString(), "ANSI36");
    EXPECT_DOUBLE_EQ(removed->GetProperty("BrushScale").ToDouble(), 25.0);
    EXPECT_EQ(removed->Layer(), "CAMOperations");
    // The stock as it was before the cut is kept, hidden, under the operation; a recomputation
    // starts from it.
    auto last = lathekit::OperationChild(*bs, lathekit::kLastPartBlank);
    ASSERT_TRUE(last);
    EXPECT_NEAR(Area(*last), 1000, 1e-6);
    EXPECT_FALSE(last->Visible());
  }
}

TEST_F(PartOffTest, TheHatchScaleIsOneInAnInchDrawing) {
  Build({{-3, 0}, {0, 0}, {0, 0.5}, {-3, 0.5}}, true);
  auto e = NewEngine(-1, 0.5);
  // Build has just added tool 5 in millimetres, so its width and unit are replaced here.
  toolSet_->GetToolByPosition(5)->SetPropByName("CAM_ToolWidth", Variant(0.1));
  toolSet_->GetToolByPosition(5)->SetPropByName("Measure", Variant("in"));
  bool ok = false;
  auto bs = Operation(*e, &ok);
  ASSERT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
  auto removed = lathekit::OperationChild(*bs, lathekit::kRemovedMaterial);
  ASSERT_TRUE(removed);
  EXPECT_DOUBLE_EQ(removed->GetProperty("BrushScale").ToDouble(), 1.0);
  // The kept piece is 1 long and 0.5 in radius, so 0.5 in area.
  EXPECT_NEAR(Area(*PartBlank(*part_)), 0.5, 1e-9);
}

// The line at Z -20 would coincide with the shoulder's upright edge, so the engine moves it by
// 0.0001 to -19.9999 and writes the moved value back. The kept piece is then 19.9999 * 10 =
// 199.999, and the rest of the 800 is 600.001.
TEST_F(PartOffTest, ACutOnAShoulderMovesOffIt) {
  Build({{-50, 0}, {0, 0}, {0, 10}, {-20, 10}, {-20, 20}, {-50, 20}}, false);
  auto e = NewEngine(-20, 20);
  bool ok = false;
  auto bs = Operation(*e, &ok);
  ASSERT_TRUE(ok);
  EXPECT_NEAR(bs->GetPropertyByName("CAM_ZPartOff").ToDouble(), -19.9999, 1e-12);
  const geometry::Contour moves = WrittenMoves(*bs);
  // Guards the index below: segment 2 is the plunge, after the crossing and the descent.
  ASSERT_GT(moves.NumSegm, 2);
  EXPECT_NEAR(moves.Segm[2].xyBeg[0], -22.9999, 1e-12);
  EXPECT_NEAR(Area(*PartBlank(*part_)), 199.999, 1e-6);
  EXPECT_NEAR(Area(*lathekit::OperationChild(*bs, lathekit::kRemovedMaterial)), 600.001, 1e-6);
}

TEST_F(PartOffTest, APieceInTwoPartsIsAContainerOfTwoHatchedOutlines) {
  // Two walls, each 5 thick, joined only between Z -10 and 0. A cut at -20 frees two separate ends
  // of 30 * 5 = 150 and leaves 600 - 300 = 300 in one piece.
  Build({{-50, 0}, {0, 0}, {0, 20}, {-50, 20}, {-50, 15}, {-10, 15}, {-10, 5}, {-50, 5}}, false);
  auto e = NewEngine(-20, 30);
  bool ok = false;
  auto bs = Operation(*e, &ok);
  ASSERT_TRUE(ok);
  auto removed = lathekit::OperationChild(*bs, lathekit::kRemovedMaterial);
  ASSERT_TRUE(removed);
  const auto pieces = removed->Graphics().Live();
  ASSERT_EQ(pieces.size(), 2u);
  for (const auto& p : pieces) {
    EXPECT_NEAR(Area(*p), 150, 1e-6);
    EXPECT_EQ(p->GetProperty("BrushStyle").ToString(), "ANSI36");
  }
  EXPECT_NEAR(Area(*PartBlank(*part_)), 300, 1e-6);
}

TEST_F(PartOffTest, APartOffLineOffTheStockIsRefusedWithNothingWritten) {
  // 0 and -50 are the bar's end faces: a line there touches the stock but divides nothing, and is
  // refused like one far off it.
  for (double z : {0.0, -50.0, 120.0}) {
    SCOPED_TRACE(z);
    Build(kBar, false);
    auto e = NewEngine(z, 20);
    // Starts as true so that the check below passes only if the run really reported a failure.
    bool ok = true;
    auto bs = Operation(*e, &ok);
    EXPECT_FALSE(ok);
    ASSERT_FALSE(Texts().empty());
    EXPECT_EQ(Texts().back(),
              "Part Off Z must cut through the blank.\r\n\r\nPlease, check parameters.");
    EXPECT_FALSE(lathekit::OperationChild(*bs, "Trajectory"));
    EXPECT_NEAR(Area(*PartBlank(*part_)), 1000, 1e-9);
  }
}

TEST_F(PartOffTest, ChecksAndToolsAreRefusedWithTheirMessages) {
  struct Case {
    const char* key;
    Variant value;
    std::string text;
    std::string title;
  };
  const std::string check = "\r\n\r\nPlease, check parameters.";
  const std::string cannot = "NcPartOff function cannot be performed.";
  const std::vector<Case> cases{
      {"CAM_TurningDepthOnPass", Variant(0.0), "Depth on pass must be more than zero." + check,
       cannot},
      {"Speed", Variant(0.0), "Speed must be more than zero." + check, cannot},
      {"Feed", Variant(0.0), "Feed must be more than zero." + check, cannot},
      {"ToolNumber", Variant(int32_t{6}),
       "Current Tool - \"Turning\" can't perform PartOff function", "CAM PartOff"},
      {"ToolNumber", Variant(int32_t{9}),
       "The tool with Tool Number 9 is missing from the tool set or its data cannot be read.",
       cannot},
      {"CAM_TurningStartPointX", Variant(20.0), "Start Point must lie outside the blank." + check,
       cannot},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Build(kBar, false);
    auto e = NewEngine(-20, 5);
    // Puts the start within the bar's length. At the usual diameter of 41 it is still outside, so
    // the other cases meet only their own check; the last case's diameter of 20, radius 10, places
    // it inside the stock.
    e->SetParameter("CAM_TurningStartPointZ", Variant(-10.0));
    e->SetParameter(c.key, c.value);
    const size_t before = sink_->Boxes().size();
    bool ok = true;
    auto bs = Operation(*e, &ok);
    EXPECT_FALSE(ok);
    const auto boxes = sink_->Boxes();
    // Exactly one box per refusal: a failed check must not be followed by a second, general
    // message.
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back().request.text, c.text);
    EXPECT_EQ(boxes.back().request.title, c.title);
    EXPECT_FALSE(lathekit::OperationChild(*bs, "Trajectory"));
  }
}

TEST_F(PartOffTest, AToolWithoutWidthIsRefused) {
  // NaN is listed apart from zero and negative widths because it compares false with everything,
  // so a plain "not above zero" test written as width <= 0 would let it through.
  for (double width : {0.0, -3.0, std::nan("")}) {
    SCOPED_TRACE(width);
    Build(kBar, false);
    toolSet_->GetToolByPosition(5)->SetPropByName("CAM_ToolWidth", Variant(width));
    auto e = NewEngine();
    bool ok = true;
    Operation(*e, &ok);
    EXPECT_FALSE(ok);
    ASSERT_FALSE(Texts().empty());
    EXPECT_EQ(Texts().back(),
              "Tool Width must be more than zero.\r\n\r\nPlease, check parameters.");
  }
}

TEST_F(PartOffTest, TooManyPlungesAreRefusedBeforeAnythingIsBuilt) {
  // A cut of 26 at 1e-6 a step would need about 26 million plunges.
  auto e = NewEngine(-20, 1e-6);
  bool ok = true;
  Operation(*e, &ok);
  EXPECT_FALSE(ok);
  ASSERT_FALSE(Texts().empty());
  EXPECT_NE(Texts().back().find("at most 100000 are allowed"), std::string::npos) << Texts().back();
}

TEST_F(PartOffTest, AnOpenBlankIsNoBlank) {
  struct Case {
    double gap;
    bool ok;
  };
  // Ends nearer than the drawing's accuracy (0.001) meet as the blank is read.
  for (const Case& c : {Case{2e-3, false}, Case{2e-5, true}, Case{1e-5, true}}) {
    SCOPED_TRACE(c.gap);
    // The last argument leaves the outline open, with the gap on the left end face between the
    // last point and the first.
    Build({{-50, 0}, {0, 0}, {0, 20}, {-50, 20}, {-50, c.gap}}, false, false);
    auto e = NewEngine(-20, 20);
    // Starts as the opposite of the expected result, so a flag that is never written fails the
    // test.
    bool ok = !c.ok;
    Operation(*e, &ok);
    EXPECT_EQ(ok, c.ok);
    if (!c.ok) {
      ASSERT_FALSE(Texts().empty());
      EXPECT_EQ(Texts().back(), "The operation's part has no closed blank outline.");
    }
  }
}

// The first run leaves only Z -20 to 0 in the part, where the same line is an end face and would
// be refused. The second run succeeds because it first returns to the stock of 1000 the operation
// began with.
TEST_F(PartOffTest, RecomputingStartsFromTheOperationsOwnStock) {
  auto e = NewEngine(-20, 20);
  bool ok = false;
  auto bs = Operation(*e, &ok);
  ASSERT_TRUE(ok);
  // No parameters are set on this engine: it takes them from the block set.
  auto again = com::ObjectFactory::Instance().CreateAs<LathePartOff>(kProgId);
  ASSERT_TRUE(again->UpdateBlockSet(*bs, true));
  EXPECT_NEAR(Area(*PartBlank(*part_)), 400, 1e-6);
  EXPECT_NEAR(Area(*lathekit::OperationChild(*bs, lathekit::kLastPartBlank)), 1000, 1e-6);
  // Toolpath, removed material and last blank, plus DATA if present: the second run replaces the
  // first one's graphics and doesn't add to them.
  EXPECT_EQ(bs->GetGraphic()->Graphics().Live().size(),
            3u + static_cast<size_t>(bs->GetGraphic()->Graphics().Find("DATA") ? 1 : 0));
}

TEST_F(PartOffTest, RegeneratingHandsTheStockToTheNextOperationOfThePart) {
  // Operation 0 on the bar, operation 1 on another part, operation 2 on the bar again.
  auto e0 = NewEngine(-40, 30);
  bool ok = false;
  auto op0 = Operation(*e0, &ok);
  ASSERT_TRUE(ok);
  auto other = NewPart("Other", kBar);
  auto e1 = NewEngine(-30, 30);
  auto op1 = Operation(*e1, &ok);
  ASSERT_TRUE(ok);
  // Makes the bar's part current again after the other part was added, so that operation 2 works
  // on the stock operation 0 left.
  store_->SelectPartByID(part_->ID(), true);
  auto e2 = NewEngine(-20, 30);
  auto op2 = Operation(*e2, &ok);
  ASSERT_TRUE(ok);
  // Operation 0 keeps Z -40 to 0, 40 * 20 = 800, and that is where operation 2 starts.
  EXPECT_NEAR(Area(*lathekit::OperationChild(*op2, lathekit::kLastPartBlank)), 800, 1e-6);
  const double otherLast = Area(*lathekit::OperationChild(*op1, lathekit::kLastPartBlank));
  op0->SetPropertyByName("CAM_ZPartOff", Variant(-45.0));
  auto regen = com::ObjectFactory::Instance().CreateAs<LathePartOff>(kProgId);
  ASSERT_TRUE(regen->UpdateBlockSet(*op0, true));
  // With the line at -45, operation 0 now hands on 45 * 20 = 900, and operation 2's stored
  // starting stock follows although only operation 0 was recomputed.
  EXPECT_NEAR(Area(*lathekit::OperationChild(*op2, lathekit::kLastPartBlank)), 900, 1e-6);
  EXPECT_NEAR(Area(*lathekit::OperationChild(*op1, lathekit::kLastPartBlank)), otherLast, 1e-9);
  // The part's blank remains the result of its last operation, 20 * 20 = 400, and isn't set back
  // to the 900 of the one regenerated.
  EXPECT_NEAR(Area(*PartBlank(*part_)), 400, 1e-6);
}

// Bars, a shoulder and a tube, parted off left and right at several places, from a start
// above the stock or below its top: no rapid lets the blade into the stock there at that
// moment (the blank less every plunge before it).
TEST_F(PartOffTest, RapidsStayOutOfTheStockOfTheMoment) {
  const Points shoulder = {{-50, 0}, {0, 0}, {0, 10}, {-20, 10}, {-20, 20}, {-50, 20}};
  const Points tube = {{-50, 5}, {0, 5}, {0, 20}, {-50, 20}};
  for (const Points& blank : {kBar, shoulder, tube})
    for (const char* direction : {"Left", "Right"})
      for (double z : {-45.0, -21.0, -18.0, -5.0})
        for (double startX : {41.0, 30.0}) {
          SCOPED_TRACE(std::string(direction) + " at " + std::to_string(z) + " from X " +
                       std::to_string(startX) + ", blank of " + std::to_string(blank.size()));
          Build(blank, false);
          // A depth of 7 is below half of the bar's 26, so there the plunge is stepped and its
          // retracts are judged too. At -21 going right and at -18 going left the blade spans -21
          // to -18, across the shoulder at -20.
          auto e = NewEngine(z, 7, direction);
          e->SetParameter("CAM_TurningStartPointX", Variant(startX));
          bool ok = false;
          auto bs = Operation(*e, &ok);
          ASSERT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
          // The cut-off blade: 3 wide, square, its low-z corner the point the moves carry.
          const auto blade = oracle::InsertOfBlade(oracle::Blade{3, 0, true, 1});
          // Judged against the contour the engine holds, because the part's own blank has already
          // been split by this run.
          const auto v = oracle::JudgeLatheRapids(oracle::LineMovesOf(WrittenMoves(*bs)), blade,
                                                  oracle::LineRingOf(e->BlankContour));
          EXPECT_FALSE(v.intrudes) << v.Describe();
        }
}

}  // namespace
}  // namespace partoff
