// Parameters: defaults by unit system, SetParameter and GetParameter, UseUndo, creation
// by ProgID and class id, by-name calls, and the properties of a new operation.
#include <cmath>
#include <limits>

#include "PocketFixture.h"

namespace pocketmill::testing {
namespace {

using com::Variant;

// Checks the engine's parameters along three ways: direct calls, calls by name through the object
// factory and the store, and the round trip through a block set. In the round trip one engine
// writes its values as properties of the operation's graphic and another reads them back with
// SetParameters. Tests make a new engine wherever a value left from an earlier step could hide one
// that was not read or not refused. The unit system has to be in the drawing before the engine is
// made, since the defaults follow it.
class ParameterTest : public PocketTest {};

TEST_F(ParameterTest, DefaultsFollowTheUnitSystem) {
  struct Case {
    int32_t units;
    double rapid, diameter, secondFeed, offset;
  };
  // The default offset equals the default diameter in both systems, 0.5 with 0.5 and 12 with 12,
  // so a change to one of them shows up here by itself.
  for (const auto& c : {Case{1, 1.0, 0.5, 2.1, 0.5}, Case{0, 20.0, 12.0, 55.0, 12.0}}) {
    SCOPED_TRACE(c.units);
    d_->Properties().Set("$LUNITSYS", Variant(c.units));
    // The setting is made in the drawing but read through the store. If it did not arrive there,
    // the checks below would compare the defaults of the wrong system.
    ASSERT_EQ(store_->GetPropertyByName("CAM_UnitsSystem"), Variant(c.units));
    auto e = NewEngine();
    EXPECT_EQ(e->GetParameter("RapidZPlane"), Variant(c.rapid));
    EXPECT_EQ(e->GetParameter("Diameter"), Variant(c.diameter));
    EXPECT_EQ(e->GetParameter("CAM_ToolSecondFeed"), Variant(c.secondFeed));
    EXPECT_EQ(e->GetParameter("CAM_MillOffsetAmount"), Variant(c.offset));
    EXPECT_EQ(e->GetParameter("CAM_MillBoundaryType"), Variant("Pocket"));
    // The table's types: a 32-bit tool number, 16-bit flags.
    EXPECT_EQ(e->GetParameter("ToolNumber"), Variant(int32_t{0}));
    EXPECT_EQ(e->GetParameter("CAM_MillFinishFinishPassCut"), Variant(int16_t{1}));
    EXPECT_EQ(e->GetParameter("CAM_MillLineLineFillet"), Variant(int16_t{1}));
    EXPECT_EQ(e->GetParameter("CAM_MillEntryMethod"), Variant("Plunge"));
  }
}

TEST_F(ParameterTest, SetParameterAnswersWhetherItStored) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    Variant value;
    bool accepted;
    // What GetParameter answers afterwards: the converted value if stored, the default if refused,
    // and an empty variant for an unknown name.
    Variant after;
  };
  // The integer 5 is stored as the double 5.0, the type of the parameter. Text that is no number,
  // NaN and infinity leave the defaults 115 and 12 in place. "rapidzplane" is unknown because
  // names are matched with their case.
  const Case cases[] = {
      {"Feed", Variant(int32_t{5}), true, Variant(5.0)},
      {"Feed", Variant("abc"), false, Variant(115.0)},
      {"Feed", Variant(nan), false, Variant(115.0)},
      {"NoSuchKey", Variant(int32_t{1}), false, Variant()},
      {"rapidzplane", Variant(1.0), false, Variant()},
      {"CAM_MillOffsetAmount", Variant(std::numeric_limits<double>::infinity()), false,
       Variant(12.0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With one engine for all cases the refused feeds would find the 5.0 of the first case instead
    // of the default.
    auto e = NewEngine();
    EXPECT_EQ(e->SetParameter(c.name, c.value), c.accepted);
    EXPECT_EQ(e->GetParameter(c.name), c.after);
  }
}

TEST_F(ParameterTest, UseUndoAndCreation) {
  auto e = NewEngine();
  EXPECT_EQ(e->GetUseUndo(), Variant(true));
  // Any stored form is answered as a boolean: the integer 0 comes back as false.
  e->SetUseUndo(Variant(int32_t{0}));
  EXPECT_EQ(e->GetUseUndo(), Variant(false));
  auto& factory = com::ObjectFactory::Instance();
  EXPECT_TRUE(factory.CreateAs<MillPocket>(kClsid));
  auto byName = factory.Create("NcPocketMill.MillPocket");
  ASSERT_TRUE(byName);
  // The store's by-name calls.
  EXPECT_EQ(byName->Call("UseUndo", {}), Variant(true));
  std::vector<Variant> args{Variant(false)};
  // Call only reads the property; a put has to name its kind and pass the new value as argument.
  byName->Invoke("UseUndo", com::InvokeKind::PropertyPut, args);
  EXPECT_EQ(byName->Call("UseUndo", {}), Variant(false));
  EXPECT_EQ(byName->Call("GetParameter", {Variant("CAM_MillBoundaryType")}), Variant("Pocket"));
}

TEST_F(ParameterTest, TheStoreRegeneratesThroughTheEngineByName) {
  auto e = NewEngine();
  auto bs = MakeBlockSet(*e, MainContours());
  // The update below goes through the store, so the block set has to be in it first.
  ASSERT_TRUE(store_->InsertBlockSet(bs));
  // Drops what creating the operation may have shown, so that the check for no boxes speaks of the
  // update alone.
  sink_->Clear();
  // The store finds the pocket engine by the operation type and calls it by name.
  EXPECT_TRUE(bs->Update(true, false));
  EXPECT_TRUE(sink_->Boxes().empty());
  // The child named "Trajectory" is the sign that a toolpath was really drawn, beyond the true
  // that Update answers.
  EXPECT_TRUE(bs->GetGraphic()->Graphics().Find("Trajectory"));
  // A tool that cannot mill pockets: the engine's own box, and nothing throws.
  AddTool(3, "Twist Drill", 10.0);
  // The tool exists in position 3 and its diameter is that of the fixture's tool; just its type is
  // unfit for the work.
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{3}));
  EXPECT_FALSE(bs->Update(true, false));
  EXPECT_EQ(Titles(), std::vector<std::string>{"CAM Pocket Milling"});
}

TEST_F(ParameterTest, MembersAnswerByName) {
  auto engine = com::ObjectFactory::Instance().Create(kProgId);
  auto bs = MakeBlockSet(*NewEngine(), MainContours());
  // The variant carries a pointer to the base object, so the block set is cast up before it is
  // passed by name.
  const Variant bsv(std::static_pointer_cast<com::Object>(bs));
  EXPECT_EQ(engine->Call("SetParameter", {Variant("Feed"), Variant(5.0)}), Variant(true));
  // The block set keeps the tool the engine is given: the body is read from it afresh.
  EXPECT_EQ(engine->Call("SetParameter", {Variant("ToolNumber"), Variant(int32_t{1})}), Variant(true));
  // Loads the block set's values into this engine, which did not create the operation, before it
  // is asked to mill it.
  EXPECT_EQ(engine->Call("SetParameters", {bsv}), Variant(true));
  EXPECT_EQ(engine->Call("DoMillPocket", {bsv}), Variant(true));
  EXPECT_TRUE(engine->Call("RemovedBodyPocket", {bsv}).ToObject());
  // The fixture's blank is no solid: there is no removed material to give back.
  EXPECT_EQ(engine->Call("AddBodyToPart", {bsv}), Variant(false));
  // A name the engine does not have raises an error, unlike AddBodyToPart above, which is known
  // and answers false.
  EXPECT_THROW(engine->Call("DoMillSide", {bsv}), com::ComError);
  EXPECT_THROW(engine->Call("RemovedBodySide", {bsv}), com::ComError);
}

TEST_F(ParameterTest, NewOperationCarriesItsPropertiesInOrder) {
  auto e = NewEngine();
  auto contours = MainContours();
  auto bs = MakeBlockSet(*e, contours);
  ASSERT_TRUE(bs);
  auto g = bs->GetGraphic();
  std::vector<std::string> names;
  for (const auto& p : g->Properties().Entries()) names.push_back(p.first);
  // The 27 properties in the order they are written. Others may stand before them in the graphic,
  // so only the end of the list is compared.
  const std::vector<std::string> tail = {"RapidZPlane",
                                         "ClearPlaneHeight",
                                         "MaterialZTop",
                                         "FinalZDepth",
                                         "Speed",
                                         "Feed",
                                         "CAM_SpeedFactor",
                                         "CAM_FeedFactor",
                                         "CAM_MillDepthOnPass",
                                         "CAM_MillFinishThickness",
                                         "CAM_MillFinishFinishPassCut",
                                         "CAM_MillOffsetAmount",
                                         "CAM_ToolSecondFeed",
                                         "CAM_MillZFeedFactor",
                                         "CAM_MillFinishFeed",
                                         "CAM_MillFinishSpeed",
                                         "CAM_MillTrajectoryType",
                                         "CAM_MillEntryMethod",
                                         "CAM_MillCutDirection",
                                         "CAM_MillFinishPass",
                                         "CAM_MillBoundaryType",
                                         "CAM_MillLineLineFillet",
                                         "ToolNumber",
                                         "OperationType",
                                         "Diameter",
                                         "CAM_PartID",
                                         "CAM_CtrGrs"};
  // Stops a shorter list here: the subtraction below would otherwise step before the beginning of
  // names.
  ASSERT_GE(names.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(names.end() - tail.size(), names.end()), tail);
  EXPECT_EQ(bs->GetPropertyByName("OperationType"), Variant("PocketMilling"));
  EXPECT_EQ(bs->GetPropertyByName("ToolNumber"), Variant(int32_t{1}));
  // The fixture's tool gives 10, not the default of 12.
  EXPECT_EQ(bs->GetPropertyByName("Diameter"), Variant(10.0));
  EXPECT_EQ(bs->GetPropertyByName("CAM_MillFinishFinishPassCut"), Variant(int16_t{1}));
  EXPECT_EQ(bs->GetPropertyByName("CAM_PartID"), Variant(part_->ID()));
  // Each id is followed by a colon, the last one too: ids 5, 6 and 7 would give "5:6:7:". The
  // order is that of picking, so the boundary comes first.
  const std::string ids = std::to_string(contours[0]->ID()) + ":" +
                          std::to_string(contours[1]->ID()) + ":" +
                          std::to_string(contours[2]->ID()) + ":";
  EXPECT_EQ(bs->GetPropertyByName("CAM_CtrGrs"), Variant(ids));
}

TEST_F(ParameterTest, SetParametersSkipsEmptyWrongAndNonFiniteValues) {
  auto e = NewEngine();
  auto bs = MakeBlockSet(*e, MainContours());
  ASSERT_TRUE(bs);
  // Written past the store's type check, as a damaged file could hold them.
  bs->GetGraphic()->Properties().Set("Feed", Variant("garbage"));
  bs->GetGraphic()->Properties().Set("Speed", Variant(std::numeric_limits<double>::quiet_NaN()));
  // A good value beside the two bad ones, to show that skipping those does not end the reading.
  bs->SetPropertyByName("CAM_MillOffsetAmount", Variant(3.0));
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{7}));
  auto fresh = NewEngine();
  // Skipped values are no failure: the answer is still true, and the parameters concerned keep
  // their defaults, as the next two lines check.
  EXPECT_TRUE(fresh->SetParameters(*bs));
  EXPECT_EQ(fresh->GetParameter("Feed"), Variant(115.0));
  EXPECT_EQ(fresh->GetParameter("Speed"), Variant(1300.0));
  EXPECT_EQ(fresh->GetParameter("CAM_MillOffsetAmount"), Variant(3.0));
  EXPECT_EQ(fresh->GetParameter("FinalZDepth"), Variant(-5.0));
  // The tool number and diameter are no block-set parameters.
  EXPECT_EQ(fresh->GetParameter("ToolNumber"), Variant(int32_t{0}));
  EXPECT_EQ(fresh->GetParameter("Diameter"), Variant(12.0));
}

}  // namespace
}  // namespace pocketmill::testing
