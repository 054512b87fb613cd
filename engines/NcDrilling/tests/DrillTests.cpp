// The drilling engine: its contract, parameters, checks, and regenerations that either
// finish or leave everything as it was.
#include <cmath>
#include <limits>

#include "Drill.h"
#include "HoleEngine.h"
#include "HoleFixture.h"
#include "HostBuilders.h"
#include "Solids.h"

namespace holetest {
namespace {

using com::Variant;
using drilling::Drill;

// Operation runs the whole sequence a test needs: tool, parameters, block set, computation, then
// insertion into the store. Tests then usually change the block set's properties and regenerate
// through a new engine, so the values must travel by way of the block set.
class DrillTest : public HoleTest {
 protected:
  std::shared_ptr<Drill> NewDrill() {
    return com::ObjectFactory::Instance().CreateAs<Drill>(drilling::kProgId);
  }
  // An operation on tool 2 (a Ø6.8 drill) over the points, computed by DoDrill.
  jobstore::CAMBlockSetPtr Operation(Drill& e, const std::vector<std::pair<double, double>>& xy,
                                     const char* cycle = "G83") {
    // Tests call this helper several times on one tool set, so the drill is added only once.
    if (!toolSet_->GetToolByPosition(2)) AddTool(2, "Twist Drill", 6.8);
    e.SetParameter("ToolNumber", Variant(2));
    e.SetParameter("CAM_DrillCicle", Variant(cycle));
    auto bs = e.CreateBlockSet(*Points(xy));
    EXPECT_TRUE(bs);
    if (!bs) return nullptr;
    // ShowBody is set before Do so that the computation makes the body as a visible one;
    // HiddenBody covers the other value.
    bs->GetGraphic()->SetProperty("ShowBody", Variant(int32_t{1}));
    EXPECT_TRUE(e.Do(*bs));
    EXPECT_TRUE(store_->InsertBlockSet(bs));
    return bs;
  }
};

// Both the ProgID and the class ID must lead to a usable object. The parameter calls go by method
// name through Call, the way a late-bound client reaches the engine.
TEST_F(DrillTest, FactoryMakesTheEngineByProgIdAndClassId) {
  auto a = com::ObjectFactory::Instance().Create("NcDrilling.Drill");
  auto b = com::ObjectFactory::Instance().Create("{F79ADAA3-5505-49FE-8400-E3C1C5E3562C}");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->ClassName(), "NcDrilling.Drill");
  EXPECT_TRUE(a->Call("SetParameter", {Variant("Feed"), Variant(99.0)}).ToBool());
  EXPECT_EQ(a->Call("GetParameter", {Variant("Feed")}).ToDouble(), 99.0);
  EXPECT_TRUE(a->Get("UseUndo").ToBool());
}

TEST_F(DrillTest, MetricDefaults) {
  auto e = NewDrill();
  const std::pair<const char*, double> numbers[] = {{"Diameter", 12},
                                                    {"RapidZPlane", 20},
                                                    {"ClearPlaneHeight", 2.5},
                                                    {"FinalZDepth", -20},
                                                    {"Feed", 115},
                                                    {"CAM_DrillFirstPeck", 5},
                                                    {"CAM_DrillSecondPeck", 8},
                                                    {"CAM_DrillLastPeck", 8},
                                                    {"MaterialZTop", 0},
                                                    {"Speed", 1300},
                                                    {"CAM_SpeedFactor", 1},
                                                    {"CAM_FeedFactor", 1}};
  for (const auto& [name, value] : numbers)
    EXPECT_EQ(e->GetParameter(name).ToDouble(), value) << name;
  EXPECT_EQ(e->GetParameter("CAM_DrillCicle").ToString(), "G73");
  // The type is compared as well as the value elsewhere, because these parameters must be held as
  // 32-bit integers and not as doubles.
  EXPECT_EQ(e->GetParameter("ToolNumber").Type(), Variant(int32_t{0}).Type());
  EXPECT_EQ(e->GetParameter("CAM_DrillDwellAtTop").Type(), Variant(int32_t{0}).Type());
}

TEST_F(DrillTest, InchDefaults) {
  // The drawing's unit property is changed before the engine is created, so the test sees the
  // defaults a new engine takes in an inch drawing.
  d_->Properties().Set("$LUNITSYS", Variant(int32_t{1}));
  auto e = NewDrill();
  EXPECT_EQ(e->GetParameter("Diameter").ToDouble(), 0.5);
  EXPECT_EQ(e->GetParameter("Feed").ToDouble(), 4.5);
  EXPECT_EQ(e->GetParameter("CAM_DrillFirstPeck").ToDouble(), 0.2);
  EXPECT_EQ(e->GetParameter("CAM_DrillSecondPeck").ToDouble(), 0.3);
}

// Covers the return value together with the stored value: a refused call must leave the earlier
// value in place.
TEST_F(DrillTest, SetParameterTable) {
  auto e = NewDrill();
  EXPECT_TRUE(e->SetParameter("CAM_DrillCicle", Variant("G81")));
  EXPECT_EQ(e->GetParameter("CAM_DrillCicle").ToString(), "G81");
  // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
  EXPECT_TRUE(e->SetParameter("CAM_DrillDwellAtBottom", Variant(2.5)));
  EXPECT_EQ(e->GetParameter("CAM_DrillDwellAtBottom").ToI4(), 2);
  EXPECT_TRUE(e->SetParameter("CAM_DrillDwellAtBottom", Variant(3.5)));
  EXPECT_EQ(e->GetParameter("CAM_DrillDwellAtBottom").ToI4(), 4);
  // Parameter names are matched with regard to case, unlike the cycle texts, where "g83" is
  // accepted.
  EXPECT_FALSE(e->SetParameter("cam_drillcicle", Variant("G83")));
  EXPECT_EQ(e->GetParameter("CAM_DrillCicle").ToString(), "G81");
  EXPECT_FALSE(e->SetParameter("Feed", Variant("abc")));
  EXPECT_FALSE(e->SetParameter("Feed", Variant(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_EQ(e->GetParameter("Feed").ToDouble(), 115);
  EXPECT_FALSE(e->SetParameter("Nope", Variant(1)));
  // An unknown name reads as an empty variant and does not raise an error.
  EXPECT_TRUE(e->GetParameter("Nope").IsEmpty());
}

// The block set is made while the engine holds -7 and the engine is then moved to -1. Reading -7
// at the end therefore shows that the value came back from the block set.
TEST_F(DrillTest, SetParametersSkipsWhatItCannotUse) {
  auto e = NewDrill();
  e->SetParameter("FinalZDepth", Variant(-7.0));
  auto bs = e->CreateBlockSet(*Points({{10, 10}}));
  ASSERT_TRUE(bs);
  e->SetParameter("FinalZDepth", Variant(-1.0));
  // The store may refuse some of these itself; what reaches the engine is skipped.
  auto put = [&](const char* name, const Variant& v) {
    try {
      bs->SetPropertyByName(name, v);
    } catch (...) {
    }
  };
  put("FinalZDepth", Variant("abc"));
  put("Speed", Variant(1e308));
  put("CAM_DrillFirstPeck", Variant(std::numeric_limits<double>::infinity()));
  // A usable value among the bad ones: it must still arrive, so one skipped property may not stop
  // the rest.
  bs->SetPropertyByName("CAM_DrillSecondPeck", Variant(7.0));
  // ToolNumber and Diameter are valid values, yet SetParameters is expected to leave the engine's
  // own 0 and 12 alone.
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{9}));
  bs->SetPropertyByName("Diameter", Variant(3.0));
  EXPECT_TRUE(e->SetParameters(*bs));
  EXPECT_EQ(e->GetParameter("FinalZDepth").ToDouble(), -7);
  EXPECT_EQ(e->GetParameter("Speed").ToDouble(), 1300);
  EXPECT_EQ(e->GetParameter("CAM_DrillFirstPeck").ToDouble(), 5);
  EXPECT_EQ(e->GetParameter("CAM_DrillSecondPeck").ToDouble(), 7);
  EXPECT_EQ(e->GetParameter("ToolNumber").ToI4(), 0);
  EXPECT_EQ(e->GetParameter("Diameter").ToDouble(), 12);
}

// The order in which properties are written is part of the contract, as is the order of the points
// in the contour set.
TEST_F(DrillTest, CreateBlockSetWritesParametersPartThenPoints) {
  auto e = NewDrill();
  const size_t before = d_->Graphics().Count();
  auto a = Point(1, 1), b = Point(2, 2), c = Point(3, 3);
  auto bs = e->CreateBlockSet(*SetOf({a, b, c}));
  ASSERT_TRUE(bs);
  auto& props = bs->GetGraphic()->Properties();
  std::vector<std::string> names;
  for (int32_t i = 0; i < props.Count(); ++i) names.push_back(props.Item(i)->Name());
  const std::vector<std::string> want = {"RapidZPlane",
                                         "ClearPlaneHeight",
                                         "MaterialZTop",
                                         "FinalZDepth",
                                         "Speed",
                                         "Feed",
                                         "CAM_SpeedFactor",
                                         "CAM_FeedFactor",
                                         "CAM_DrillCicle",
                                         "CAM_DrillFirstPeck",
                                         "CAM_DrillSecondPeck",
                                         "CAM_DrillDwellAtBottom",
                                         "CAM_DrillLastPeck",
                                         "CAM_DrillDwellAtTop",
                                         "OperationType",
                                         "Diameter",
                                         "ToolNumber",
                                         "CAM_PartID",
                                         "CAM_CtrGrs"};
  // The graphic may carry other properties too, so only the expected names are kept before the
  // order is compared. A name that is missing or doubled still shows up as a difference.
  std::vector<std::string> got;
  for (const auto& n : names)
    if (std::find(want.begin(), want.end(), n) != want.end()) got.push_back(n);
  EXPECT_EQ(got, want);
  EXPECT_EQ(bs->GetPropertyByName("OperationType").ToString(), "Drilling");
  auto set = bs->ContourGraphics();
  ASSERT_EQ(set->Count(), 3);
  EXPECT_EQ(set->Item(0)->ID(), a->ID());
  EXPECT_EQ(set->Item(2)->ID(), c->ID());
  // The count was taken before the three points were added, so they account for the whole
  // increase: the new operation does not appear among the drawing's own graphics.
  EXPECT_EQ(d_->Graphics().Count(), static_cast<int32_t>(before) + 3);
  // An empty point set gives no block set.
  EXPECT_FALSE(e->CreateBlockSet(*d_->CreateGraphicSet()));
}

// One row of the table below: changes applied on top of the metric defaults, and the number of the
// one message expected.
struct CheckCase {
  const char* name;
  std::vector<std::pair<const char*, Variant>> changes;
  int message;  // 0: passes
};

// The defaults are R 20, C 2.5, top 0 and F -20, with a first peck of 5 and a peck of 8. Several
// rows break more than one rule, and the number shows which check comes first: R 0 is also below
// C, yet 104 is expected and not 107.
TEST_F(DrillTest, ChecksInOrder) {
  // The deepest peck allowed is C - F = 22.5, so 22.5 passes and 23 does not. A peck of 0.0011
  // needs 1 + ceil(17.5 / 0.0011), over 15900 pecks, and exceeds the limit of 10000, while 0.002
  // needs 8751. A peck of 0.00005 lies below the step tolerance and counts as a single feed, so it
  // passes.
  const CheckCase cases[] = {
      {"R 0", {{"RapidZPlane", Variant(0.0)}}, 104},
      {"C just above R",
       {{"RapidZPlane", Variant(2.5)}, {"ClearPlaneHeight", Variant(2.5000005)}},
       0},
      {"C above R", {{"RapidZPlane", Variant(2.5)}, {"ClearPlaneHeight", Variant(2.50001)}}, 107},
      {"C at the top", {{"ClearPlaneHeight", Variant(0.0)}}, 0},
      {"top above C", {{"MaterialZTop", Variant(3.0)}}, 108},
      {"F at the top", {{"FinalZDepth", Variant(0.0)}}, 109},
      {"speed", {{"Speed", Variant(0.0)}}, 110},
      {"feed", {{"Feed", Variant(0.0)}}, 111},
      {"first peck", {{"CAM_DrillFirstPeck", Variant(-1.0)}}, 112},
      {"last peck", {{"CAM_DrillLastPeck", Variant(-1.0)}}, 114},
      {"zero pecks",
       {{"CAM_DrillFirstPeck", Variant(0.0)}, {"CAM_DrillLastPeck", Variant(0.0)}},
       0},
      {"peck", {{"CAM_DrillSecondPeck", Variant(0.0)}}, 113},
      {"dwell bottom", {{"CAM_DrillDwellAtBottom", Variant(-1)}}, 115},
      {"dwell top", {{"CAM_DrillDwellAtTop", Variant(-1)}}, 116},
      {"first too deep", {{"CAM_DrillFirstPeck", Variant(23.0)}}, 117},
      {"peck too deep", {{"CAM_DrillSecondPeck", Variant(23.0)}}, 118},
      {"last too deep", {{"CAM_DrillLastPeck", Variant(23.0)}}, 119},
      {"peck whole depth", {{"CAM_DrillSecondPeck", Variant(22.5)}}, 0},
      {"G82", {{"CAM_DrillCicle", Variant("G82")}}, 121},
      {"g83", {{"CAM_DrillCicle", Variant("g83")}}, 0},
      {"empty cycle", {{"CAM_DrillCicle", Variant("")}}, 121},
      {"cycle with a space", {{"CAM_DrillCicle", Variant("G81 ")}}, 121},
      {"tiny peck", {{"CAM_DrillSecondPeck", Variant(0.0011)}}, 122},
      {"small peck", {{"CAM_DrillSecondPeck", Variant(0.002)}}, 0},
      {"peck below the step", {{"CAM_DrillSecondPeck", Variant(0.00005)}}, 0},
      {"R and F", {{"RapidZPlane", Variant(0.0)}, {"FinalZDepth", Variant(0.0)}}, 104},
  };
  const char* texts[] = {
      "Rapid Z Plane must be more than Material Z Top.",
      "Rapid Z Plane must not be below Clear Z Plane.",
      "Clear Z Plane must be more than Material Z Top.",
      "Material Z Top must be more than Depth.",
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The sink is shared by all rows, so it is emptied before each one; otherwise the count of
    // boxes would include earlier messages.
    sink_->Clear();
    auto e = NewDrill();
    e->SetParameter("CAM_DrillCicle", Variant("G83"));
    for (const auto& [name, value] : c.changes) ASSERT_TRUE(e->SetParameter(name, value));
    EXPECT_EQ(e->CheckParameters(), c.message == 0);
    if (c.message == 0) {
      EXPECT_TRUE(sink_->Boxes().empty());
      continue;
    }
    // Exactly one box: checking stops at the first broken rule.
    ASSERT_EQ(sink_->Boxes().size(), 1u);
    EXPECT_EQ(Texts()[0], CheckText(e->messages.Text(c.message)));
    EXPECT_EQ(Titles()[0], "NcDrilling function cannot be performed");
    // Only the four messages about the planes, 104, 107, 108 and 109, have their wording fixed
    // here; 109 takes the last branch of the index.
    if (c.message <= 109) {
      EXPECT_EQ(e->messages.Text(c.message), texts[c.message == 104   ? 0
                                                   : c.message == 107 ? 1
                                                   : c.message == 108 ? 2
                                                                      : 3]);
    }
  }
}

// The engine's diameter of 3 must give way to the 6.8 of the tool, both in the block set and in
// the engine itself.
TEST_F(DrillTest, DoDrillStoresTheToolDiameterAndTheTrajectory) {
  auto e = NewDrill();
  e->SetParameter("Diameter", Variant(3.0));
  auto bs = Operation(*e, {{10, 20}}, "G81");
  ASSERT_TRUE(bs);
  EXPECT_DOUBLE_EQ(bs->GetPropertyByName("Diameter").ToDouble(), 6.8);
  EXPECT_DOUBLE_EQ(e->GetParameter("Diameter").ToDouble(), 6.8);
  auto t = bs->GetGraphic()->Graphics().Find("Trajectory");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->KindCode(), 7);
  // The four moves of one G81 hole are the approach from R to C, the feed to F, the retract to C
  // and the return to R. Only the feed, of kind 1, has pen 255.
  ASSERT_EQ(t->Graphics().Count(), 4);
  const int32_t pens[] = {65535, 255, 65535, 65535};
  for (int i = 0; i < 4; ++i) {
    auto c = t->Graphics().Item(i);
    EXPECT_EQ(c->KindCode(), 11);
    EXPECT_EQ(c->Vertices().Count(), 2);
    EXPECT_EQ(c->PenColor(), pens[i]);
    EXPECT_EQ(c->GetProperty("PenStyle").ToString(), "CONTINUOUS");
    EXPECT_TRUE(c->GetProperty("Calculated").ToBool());
  }
}

TEST_F(DrillTest, TheLinkBetweenHolesIsNotCalculated) {
  auto e = NewDrill();
  auto bs = Operation(*e, {{10, 20}, {30, 20}}, "G81");
  auto t = bs->GetGraphic()->Graphics().Find("Trajectory");
  // Two holes give approach, feed, retract, link, feed, retract and return, so the link has index
  // 3.
  ASSERT_EQ(t->Graphics().Count(), 7);
  EXPECT_FALSE(t->Graphics().Item(3)->GetProperty("Calculated").ToBool());
}

// A value that is empty, not a number, not above 0 or far too large is replaced by 180 in the tool
// set during the computation; 90 is usable and must survive.
TEST_F(DrillTest, MaxArcAngleIsRepaired) {
  const std::pair<Variant, double> cases[] = {
      {Variant(), 180},
      {Variant(0.0), 180},
      {Variant(-10.0), 180},
      {Variant(400.0), 180},
      {Variant(std::numeric_limits<double>::quiet_NaN()), 180},
      {Variant(90.0), 90}};
  for (const auto& [value, want] : cases) {
    toolSet_->SetPropertyByName("CAM_MaxArcAngle", value);
    auto e = NewDrill();
    Operation(*e, {{10, 20}}, "G81");
    EXPECT_EQ(toolSet_->GetPropertyByName("CAM_MaxArcAngle").ToDouble(), want);
  }
}

// The commands refuse a tool of the wrong kind, and they do so without changing the drawing. The
// second half repeats this for a tool number that has no tool.
TEST_F(DrillTest, ToolKindAndMissingTool) {
  AddTool(1, "Flat End Mill", 10);
  auto e = NewDrill();
  auto bs = Operation(*e, {{10, 20}});
  ASSERT_TRUE(bs);
  const auto before = host::testing::Snapshot(*d_);
  sink_->Clear();
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{1}));
  // The snapshot is taken after the tool number has changed, so it isolates what the refused
  // update itself does.
  const auto withTool1 = host::testing::Snapshot(*d_);
  EXPECT_FALSE(NewDrill()->UpdateBlockSet(*bs, true));
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  EXPECT_EQ(Texts()[0], "Current Tool - \"Flat End Mill\" can't perform Drilling function");
  EXPECT_EQ(Titles()[0], "CAM Drilling");
  EXPECT_EQ(host::testing::Snapshot(*d_), withTool1);
  // DoDrill leaves the tool check to the commands.
  auto e2 = NewDrill();
  e2->SetParameter("ToolNumber", Variant(1));
  auto bs2 = e2->CreateBlockSet(*Points({{40, 20}}));
  EXPECT_TRUE(e2->Do(*bs2));
  sink_->Clear();
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{9}));
  EXPECT_NO_THROW(EXPECT_FALSE(NewDrill()->UpdateBlockSet(*bs, true)));
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  EXPECT_EQ(Texts()[0],
            CheckText("The tool with Tool Number 9 is missing from the tool set or its data "
                      "cannot be read."));
  (void)before;
}

// One hole of diameter 6.8 and depth 20 removes 676.87, so two remove 1353.75 from a blank of
// 150000.
TEST_F(DrillTest, BodyIsCutFromTheBlankAndGivenBack) {
  auto e = NewDrill();
  auto bs = Operation(*e, {{15, 25}, {35, 40}});
  ASSERT_TRUE(bs);
  auto op = bs->GetGraphic();
  auto body = op->Graphics().Find("RemovedMaterial");
  ASSERT_TRUE(body);
  EXPECT_NEAR(solids::Volume(*body).value_or(0), 1353.749028, 1353.749028 * 1e-5);
  EXPECT_NEAR(BlankVolume(), 148646.250972, 150000 * 1e-5);
  EXPECT_TRUE(body->Visible());
  EXPECT_EQ(body->Layer(), "CAMOperations");
  bs->SetPropertyByName("FinalZDepth", Variant(-15.0));
  // The old body must be returned to the blank before the shallower one is cut. Cutting 15 deep
  // into holes already 20 deep would leave the blank at 148646 instead of 149009.
  EXPECT_TRUE(NewDrill()->UpdateBlockSet(*bs, true));
  EXPECT_NEAR(BlankVolume(), 149009.419083, 150000 * 1e-5);
  // Regeneration has to replace the body and the blank, not add second ones beside them.
  EXPECT_EQ(Children(op, "RemovedMaterial"), 1);
  EXPECT_EQ(Children(part_->GetGraphic(), "PartBlank"), 1);
  EXPECT_NEAR(solids::Volume(*op->Graphics().Find("RemovedMaterial")).value_or(0), 990.580917,
              990.580917 * 1e-5);
  EXPECT_TRUE(NewDrill()->AddBodyToPart(*bs));
  EXPECT_NEAR(BlankVolume(), 150000, 150000 * 1e-5);
  EXPECT_EQ(Children(op, "RemovedMaterial"), 0);
  const auto after = host::testing::Snapshot(*d_);
  // There is no body left to return, so a second call reports false and must leave the drawing as
  // it is.
  EXPECT_FALSE(NewDrill()->AddBodyToPart(*bs));
  EXPECT_EQ(host::testing::Snapshot(*d_), after);
}

// Hiding does not skip the computation: the body is still built, but it is invisible and lies on a
// layer of its own.
TEST_F(DrillTest, HiddenBody) {
  auto e = NewDrill();
  auto bs = Operation(*e, {{15, 25}});
  bs->GetGraphic()->SetProperty("ShowBody", Variant(int32_t{0}));
  EXPECT_TRUE(NewDrill()->UpdateBlockSet(*bs, true));
  auto body = bs->GetGraphic()->Graphics().Find("RemovedMaterial");
  ASSERT_TRUE(body);
  EXPECT_FALSE(body->Visible());
  EXPECT_EQ(body->Layer(), "CAMHide3DBodies");
}

TEST_F(DrillTest, WithoutToolPathUpdateKeepsTheTrajectoryAndRebuildsTheBody) {
  auto e = NewDrill();
  auto bs = Operation(*e, {{15, 25}});
  auto op = bs->GetGraphic();
  auto t = op->Graphics().Find("Trajectory");
  bs->SetPropertyByName("FinalZDepth", Variant(-15.0));
  EXPECT_TRUE(NewDrill()->UpdateBlockSet(*bs, false));
  // The same object is expected, not merely an equal one: without the tool path flag the
  // trajectory may not be rebuilt, even though the depth has changed.
  EXPECT_EQ(op->Graphics().Find("Trajectory"), t);
  EXPECT_EQ(Children(op, "RemovedMaterial"), 1);
  EXPECT_LT(solids::Volume(*op->Graphics().Find("RemovedMaterial")).value_or(0), 700);
}

// The three cases fail at different stages: the parameter check, the tool lookup and the writing
// of the trajectory. In each of them the drawing must match its earlier snapshot and the blank its
// earlier volume.
TEST_F(DrillTest, FailedRegenerationLeavesEverythingAsItWas) {
  struct Case {
    const char* name;
    std::function<void(jobstore::CAMBlockSet&)> breakIt;
    std::string text;
  };
  const Case cases[] = {
      {"cycle", [](auto& bs) { bs.SetPropertyByName("CAM_DrillCicle", Variant("G82")); },
       CheckText("Drilling Cycle must be G73, G81 or G83.")},
      {"tool", [](auto& bs) { bs.SetPropertyByName("ToolNumber", Variant(int32_t{9})); },
       CheckText("The tool with Tool Number 9 is missing from the tool set or its data cannot "
                 "be read.")},
      {"writer", [](auto&) { drilling::FailHoleTrajectoryAt(2); },
       "The function cannot be performed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = NewDrill();
    auto bs = Operation(*e, {{15, 25}, {35, 40}});
    ASSERT_TRUE(bs);
    c.breakIt(*bs);
    // Taken after breakIt, since the changed property is part of the state that must survive.
    const auto before = host::testing::Snapshot(*d_);
    const double blank = BlankVolume();
    sink_->Clear();
    EXPECT_FALSE(NewDrill()->UpdateBlockSet(*bs, true));
    // The injected failure is switched off at once, so it cannot reach the Operation call of a
    // later case.
    drilling::FailHoleTrajectoryAt(-1);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], c.text);
    EXPECT_EQ(host::testing::Snapshot(*d_), before);
    EXPECT_DOUBLE_EQ(BlankVolume(), blank);
    // Removes the operation from the store so that it does not stay there for the next case.
    store_->RemoveBlockSetByID(bs->ID());
  }
}

// Two kinds of bad point are told apart. A deleted point makes the computation return false
// silently, while a point without a vertex raises an error that is shown and kept for the caller.
TEST_F(DrillTest, BadPoints) {
  auto e = NewDrill();
  AddTool(2, "Twist Drill", 6.8);
  e->SetParameter("ToolNumber", Variant(2));
  auto gone = Point(10, 10), empty = d_->Graphics().Add("WFW30POINT");
  auto bs = e->CreateBlockSet(*SetOf({gone}));
  // The point is deleted only after the block set has been made, so the operation refers to a
  // graphic that no longer exists.
  gone->Delete();
  sink_->Clear();
  EXPECT_FALSE(e->Do(*bs));
  EXPECT_TRUE(sink_->Boxes().empty());
  auto bs2 = e->CreateBlockSet(*SetOf({Point(5, 5), empty}));
  // Discards any failure still held, so the cause read below can only come from the next call.
  e->TakeShownFailure();
  EXPECT_FALSE(e->Do(*bs2));
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], "The function cannot be performed.");
  EXPECT_EQ(Titles()[0], "CAM Drilling");
  // The cause goes with the operation: the point without a vertex, by its ID.
  const auto cause = e->TakeShownFailure();
  ASSERT_TRUE(cause);
  EXPECT_NE(cause->Text().find("The graphic with ID " + std::to_string(empty->ID()) + " has no vertex"),
            std::string::npos)
      << cause->Text();
  // The first point is good, but one bad point must prevent the whole trajectory, not just its own
  // hole.
  EXPECT_FALSE(bs2->GetGraphic()->Graphics().Find("Trajectory"));
  // Far away holes give a path, whatever happens to the body.
  auto far = e->CreateBlockSet(*SetOf({Point(1e9, 1e9), Point(-1e9, 1e9)}));
  EXPECT_NO_THROW(e->Do(*far));
}

// The setter takes what converts to a Boolean: 0, -1 and the text "False". A text that does not
// convert raises an error, and the value set before stays.
TEST_F(DrillTest, UseUndo) {
  auto e = NewDrill();
  EXPECT_TRUE(e->GetUseUndo().ToBool());
  e->SetUseUndo(Variant(0));
  EXPECT_FALSE(e->GetUseUndo().ToBool());
  e->SetUseUndo(Variant(-1));
  EXPECT_TRUE(e->GetUseUndo().ToBool());
  e->SetUseUndo(Variant("False"));
  EXPECT_FALSE(e->GetUseUndo().ToBool());
  EXPECT_THROW(e->SetUseUndo(Variant("abc")), com::ComError);
  EXPECT_FALSE(e->GetUseUndo().ToBool());
}

// The inner scope ends the engine's life before the count is compared, so anything it held must be
// released with it. The empty set is there to exercise the refused path of CreateBlockSet.
TEST_F(DrillTest, EnginesLeaveNoGraphicsBehind) {
  const auto before = d_->GraphicCount();
  {
    auto e = NewDrill();
    auto bs = e->CreateBlockSet(*d_->CreateGraphicSet());
    (void)bs;
  }
  EXPECT_EQ(d_->GraphicCount(), before);
}

// Without a blank there is nothing to cut from, but Operation still expects Do to succeed and the
// path to be complete.
TEST_F(DrillTest, ManyHolesOnAPartWithoutBlank) {
  part_->GetGraphic()->Graphics().Find("PartBlank")->Delete();
  std::vector<std::pair<double, double>> xy;
  // Integer division gives the row and the remainder the column, which makes a grid of 100 by 100
  // with a spacing of 1. No two neighbours in the list coincide, so no link is dropped.
  for (int i = 0; i < 10000; ++i) xy.push_back({i % 100 * 1.0, i / 100 * 1.0});
  auto e = NewDrill();
  auto bs = Operation(*e, xy, "G81");
  ASSERT_TRUE(bs);
  // Two moves for each hole, 9999 links, one approach and one return: 20000 + 9999 + 2 = 30001.
  EXPECT_EQ(bs->GetGraphic()->Graphics().Find("Trajectory")->Graphics().Count(), 3 * 10000 + 1);
}

}  // namespace
}  // namespace holetest
