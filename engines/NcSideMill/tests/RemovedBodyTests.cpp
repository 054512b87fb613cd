// The removed material of a side operation: its body, the blank it is cut from and given
// back to, and whether it is shown.
#include <cmath>

#include "Boolean3D.h"
#include "CircleServices.h"
#include "EngineFixture.h"
#include "HostBuilders.h"
#include "HostText.h"
#include "RemovedBody.h"
#include "Solids.h"

namespace sidemill::testing {
namespace {

using com::Variant;

// Each test starts with a fresh blank of known volume and one stored block set on a circle of
// radius 10. The tests then follow the volume taken out of the blank and the "RemovedMaterial"
// graphic under the operation.
class RemovedBodyTest : public EngineTest {
 protected:
  void SetUp() override {
    // The solid services are registered first, since the volumes and cuts below depend on them.
    solids::Register();
    solids::RegisterBoolean3D();
    engine_ = NewEngine();
    // The part's blank: the box [-50, 50]^2 x [-20, 0].
    auto part = part_->GetGraphic();
    ASSERT_TRUE(part);
    while (auto old = part->Graphics().Find("PartBlank")) old->Delete();
    // Added after the graphics of the same name are deleted, so a search for "PartBlank" can find
    // only this one.
    blank_ = part->Graphics().Add("WFW40EXTRUDE");
    blank_->SetName("PartBlank");
    blank_->Vertices().Add(0, 0, -20, false);
    blank_->Vertices().Add(0, 0, 0, false);
    host::testing::AddRectangle(blank_->Graphics(), -50, -50, 50, 50);
    // The profile is moved down to the lower of the two vertices, so the 20 thick body fills z =
    // -20 to 0 and its volume is 100 * 100 * 20 = 200000.
    blank_->Graphics().Item(0)->Move(0, 0, -20);
    blank_->SetProperty("Solid", int16_t{1});
    blank_->SetProperty("Thickness", 20.0);
    circle_ = host::testing::AddCircle(d_->Graphics(), 0, 0, 10);
    bs_ = MakeBlockSet(*engine_, {circle_}, 1);
    ASSERT_TRUE(bs_ && store_->InsertBlockSet(bs_));
    bs_->SetPropertyByName("CAM_MillOffsetAmount", Variant(2.0));
    bs_->SetPropertyByName("CAM_MillTrajectoryType", Variant("Spiral"));
    bs_->SetPropertyByName("MaterialZTop", Variant(0.0));
    bs_->SetPropertyByName("FinalZDepth", Variant(-5.0));
    // The depth of one pass equals the whole depth from 0 to -5, so the material goes in a single
    // pass.
    bs_->SetPropertyByName("CAM_MillDepthOnPass", Variant(5.0));
    bs_->SetPropertyByName("CAM_MillFinishFinishPassCut", Variant(int16_t{0}));
  }
  // Gives -1 when the blank is missing or has no volume, a value no solid can have, so a
  // comparison with an expected volume fails instead of passing by chance.
  double BlankVolume() const {
    auto blank = part_->GetGraphic()->Graphics().Find("PartBlank");
    if (!blank) return -1;
    return solids::Volume(*blank).value_or(-1);
  }
  int Bodies() const {
    int n = 0;
    // Counts by name among the live graphics, adding one for each match; a body left over from an
    // earlier run would show as 2.
    for (const auto& g : bs_->GetGraphic()->Graphics().Live()) n += g->Name() == "RemovedMaterial";
    return n;
  }
  std::shared_ptr<MillSide> engine_;
  host::GraphicPtr blank_, circle_;
  jobstore::CAMBlockSetPtr bs_;
};

TEST_F(RemovedBodyTest, TheBodyIsCutFromTheBlankAndGivenBack) {
  // A disc of radius 15.00001 and depth 5, about 3534.3, which leaves the blank near 196465.7.
  const double removed = kPi * 15.00001 * 15.00001 * 5;
  // Checks the starting volume first, so that a wrong blank is not taken for a wrong cut.
  ASSERT_NEAR(BlankVolume(), 200000, 1e-3);
  ASSERT_TRUE(engine_->UpdateBlockSet(*bs_, true)) << ::testing::PrintToString(Texts());
  auto body = bs_->GetGraphic()->Graphics().Find("RemovedMaterial");
  ASSERT_TRUE(body);
  EXPECT_NEAR(solids::Volume(*body).value_or(0), removed, removed * 1e-4);
  EXPECT_EQ(body->PenColor(), 0x00FF00);
  EXPECT_NEAR(BlankVolume(), 200000 - removed, removed * 1e-4);

  // A second display keeps one body and takes nothing more.
  EXPECT_TRUE(ShowRemovedMaterialOf(*engine_, *bs_, [&] { return engine_->RemovedBodySide(*bs_); }));
  EXPECT_EQ(Bodies(), 1);
  EXPECT_NEAR(BlankVolume(), 200000 - removed, removed * 1e-4);

  // A regeneration gives the old body back first: the blank is not cut twice.
  ASSERT_TRUE(engine_->UpdateBlockSet(*bs_, true));
  EXPECT_EQ(Bodies(), 1);
  EXPECT_NEAR(BlankVolume(), 200000 - removed, removed * 1e-4);

  // Giving the material back must fill the blank to its full volume again, here to within 0.2.
  ASSERT_TRUE(engine_->Services().RestorePartBlank(*engine_, *bs_));
  EXPECT_NEAR(BlankVolume(), 200000, 200000 * 1e-6);
}

// Non-zero numbers show the body, while zero and text that is no number hide it.
TEST_F(RemovedBodyTest, ShowBodyDecidesVisibilityAndLayer) {
  struct Case {
    const char* what;
    Variant value;
    bool set, shown;
  };
  const Case cases[] = {{"1", Variant(int32_t{1}), true, true},
                        {"-1", Variant(int32_t{-1}), true, true},
                        {"0", Variant(int32_t{0}), true, false},
                        {"missing", Variant(), false, false},
                        {"abc", Variant("abc"), true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto op = bs_->GetGraphic();
    if (c.set) op->SetProperty("ShowBody", c.value);
    ASSERT_TRUE(engine_->UpdateBlockSet(*bs_, true));
    auto body = op->Graphics().Find("RemovedMaterial");
    // A hidden body is still made: it exists in every case, and only its visibility and layer
    // change.
    ASSERT_TRUE(body);
    EXPECT_EQ(body->Visible(), c.shown);
    EXPECT_EQ(body->Layer(), c.shown ? "CAMOperations" : "CAMHide3DBodies");
  }
}

// A job that works is generated first, then its tool is changed so that the next run is refused.
// Trajectory, body and blank must all survive that refusal.
TEST_F(RemovedBodyTest, ARefusedRegenerationLeavesTheDrawingAsItWas) {
  auto outer = host::testing::AddCircle(d_->Graphics(), 0, 0, 30);
  auto boss = host::testing::AddCircle(d_->Graphics(), 0, 0, 10);
  // Replaces the fixture's block set with one on two circles, leaving a ring 30 - 10 = 20 wide
  // between them.
  bs_ = MakeBlockSet(*engine_, {outer, boss}, 1);
  ASSERT_TRUE(bs_ && store_->InsertBlockSet(bs_));
  bs_->SetPropertyByName("CAM_MillOffsetAmount", Variant(4.0));
  bs_->SetPropertyByName("CAM_MillTrajectoryType", Variant("Spiral"));
  bs_->SetPropertyByName("MaterialZTop", Variant(0.0));
  bs_->SetPropertyByName("FinalZDepth", Variant(-5.0));
  bs_->SetPropertyByName("CAM_MillFinishFinishPassCut", Variant(int16_t{0}));
  bs_->GetGraphic()->SetProperty("ShowBody", int32_t{1});
  ASSERT_TRUE(engine_->UpdateBlockSet(*bs_, true)) << ::testing::PrintToString(Texts());
  auto op = bs_->GetGraphic();
  // The pointers are kept so that the checks at the end can tell the same graphics from equal ones
  // drawn again.
  auto trajectory = op->Graphics().Find("Trajectory");
  auto body = op->Graphics().Find("RemovedMaterial");
  ASSERT_TRUE(trajectory && body);
  const double blank = BlankVolume();
  // Proves that the first run really cut the blank; without this the final comparison could pass
  // on an untouched one.
  EXPECT_LT(blank, 200000 - 1);

  AddTool(2, "Flat End Mill", 42.0);
  // The tool number is the only property changed between the two runs, so the refusal comes from
  // the tool.
  bs_->SetPropertyByName("ToolNumber", Variant(int32_t{2}));
  sink_->Clear();
  EXPECT_FALSE(engine_->UpdateBlockSet(*bs_, true));
  EXPECT_EQ(Texts(), std::vector<std::string>{"The function cannot be performed."});
  EXPECT_EQ(op->Graphics().Find("Trajectory"), trajectory);
  EXPECT_EQ(op->Graphics().Find("RemovedMaterial"), body);
  // Compared almost to the last bit, much tighter than the other volume checks.
  EXPECT_DOUBLE_EQ(BlankVolume(), blank);
}

TEST_F(RemovedBodyTest, NoBlankNoBodyAndNothingComputedGivesNothing) {
  // A new engine plans the body of the block set's own job: nothing computed before
  // stands in for it, and no box is shown.
  const double removed = kPi * 15.00001 * 15.00001 * 5;
  // No regeneration has run in this test yet, so the engine has to plan the body from the
  // properties of the block set.
  auto fresh = NewEngine()->RemovedBodySide(*bs_);
  ASSERT_TRUE(fresh);
  EXPECT_NEAR(solids::Volume(*fresh).value_or(0), removed, removed * 1e-4);
  // The body may have been placed in the drawing; it is removed so that it does not stay behind
  // for the later steps.
  if (fresh->InDrawing()) fresh->Delete();
  EXPECT_TRUE(sink_->Boxes().empty());
  // A block set whose tool is gone has no body.
  bs_->SetPropertyByName("ToolNumber", Variant(int32_t{77}));
  EXPECT_FALSE(NewEngine()->RemovedBodySide(*bs_));
  EXPECT_TRUE(sink_->Boxes().empty());
  // The tool is put back before the blank goes, so the missing body below is due to the blank
  // alone.
  bs_->SetPropertyByName("ToolNumber", Variant(int32_t{1}));

  blank_->Delete();
  // Generating still succeeds without a blank; there is just no removed body to show.
  ASSERT_TRUE(engine_->UpdateBlockSet(*bs_, true));
  EXPECT_EQ(Bodies(), 0);
  EXPECT_FALSE(
      ShowRemovedMaterialOf(*engine_, *bs_, [&] { return engine_->RemovedBodySide(*bs_); }));
  EXPECT_FALSE(ShowBodyVisible(Variant("abc")));
  EXPECT_TRUE(ShowBodyVisible(Variant(int32_t{-1})));
}

// A letter picked alone has no outer contour: the body is the ring the tool sweeps round it,
// out to a tool diameter from its edge.
TEST_F(RemovedBodyTest, ALetterAloneGivesTheRingRoundIt) {
  hosttext::Register();
  // Undoes the registration when the test ends, also when an ASSERT returns early, so other tests
  // do not inherit it.
  struct Unregister {
    ~Unregister() { hosttext::Unregister(); }
  } unregister;
  // The capital I stands 2.02 wide and 14.93 high at this height.
  auto text = host::testing::AddText(d_->Graphics(), "I", 10, 10, 14.93);
  auto bs = MakeBlockSet(*engine_, {text}, 1);
  ASSERT_TRUE(bs && store_->InsertBlockSet(bs));
  bs->SetPropertyByName("FinalZDepth", Variant(-5.0));
  bs->SetPropertyByName("CAM_MillDepthOnPass", Variant(5.0));
  ASSERT_TRUE(engine_->UpdateBlockSet(*bs, true)) << ::testing::PrintToString(Texts());
  auto body = bs->GetGraphic()->Graphics().Find("RemovedMaterial");
  ASSERT_TRUE(body);
  const double D = 10.00001, perimeter = 2 * (2.02 + 14.93);
  // A band of width D round a rectangle is its perimeter times D plus four quarter discs at the
  // corners, which make one full disc of radius D. Here that is about 33.9 * 10 + 314.16 = 653.16,
  // times the depth 5, or about 3265.8.
  const double removed = 5 * (perimeter * D + kPi * D * D);
  EXPECT_NEAR(solids::Volume(*body).value_or(0), removed, removed * 1e-4);
  EXPECT_NEAR(BlankVolume(), 200000 - removed, removed * 1e-4);
}

}  // namespace
}  // namespace sidemill::testing
