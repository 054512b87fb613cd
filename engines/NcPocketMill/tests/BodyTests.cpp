// The removed material of the main fixture: the green body under the operation, the
// blank cut down by it, the same body asked of a fresh engine, and the material given
// back before a regeneration.
#include <cmath>
#include <limits>

#include "HostBuilders.h"
#include "PocketFixture.h"
#include "Solids.h"

namespace pocketmill::testing {
namespace {

using com::Variant;

// 5 x (6000 - 4 (25 - 25 pi / 4) - 2 pi 64): the pocket without its corners and islands.
const double kRemoved = 5 * (6000 - 4 * (25 - 25 * M_PI / 4) - 2 * M_PI * 64);

// Gives the tests a solid blank of known size, so a milled pocket can be measured twice: on the
// body itself and as what the blank has lost. With kRemoved at about 27882.1, a correctly cut
// blank keeps about 32117.9 of its 60000.
class BodyTest : public PocketTest {
 protected:
  void SetUp() override {
    // The part's blank: the box [0, 100] x [0, 60] x [-10, 0].
    auto part = part_->GetGraphic();
    while (auto old = part->Graphics().Find("PartBlank")) old->Delete();
    auto blank = part->Graphics().Add("WFW40EXTRUDE");
    blank->SetName("PartBlank");
    blank->Vertices().Add(0, 0, -10, false);
    blank->Vertices().Add(0, 0, 0, false);
    host::testing::AddRectangle(blank->Graphics(), 0, 0, 100, 60);
    // The profile is drawn at z = 0 and lowered to the first vertex, so the solid fills -10 to 0
    // and a pocket 5 deep leaves a floor 5 thick.
    blank->Graphics().Item(0)->Move(0, 0, -10);
    blank->SetProperty("Solid", int16_t{1});
    blank->SetProperty("Thickness", 10.0);
    // 100 x 60 x 10. A fatal failure in SetUp keeps the test body from running, so nothing is
    // measured against a wrong blank.
    ASSERT_NEAR(*solids::Volume(*blank), 60000, 1e-6);
  }
  // Finds the blank by name at each call, so a blank replaced during a run is still the one
  // measured. A missing blank or one without a volume gives -1, which no expected volume can
  // match.
  double BlankVolume() {
    auto blank = part_->GetGraphic()->Graphics().Find("PartBlank");
    return blank ? solids::Volume(*blank).value_or(-1) : -1;
  }
  jobstore::CAMBlockSetPtr Milled() {
    auto e = NewEngine();
    // These tests judge the body itself: a slow build must not give it up for the flat one.
    e->SetBodyTimeLimit(std::numeric_limits<double>::infinity());
    auto bs = MakeBlockSet(*e, MainContours());
    bs->GetGraphic()->SetProperty("ShowBody", int32_t{1});
    // The function returns a value, so a fatal ASSERT cannot be used here; a failed run is
    // recorded and the caller goes on with the block set.
    EXPECT_TRUE(e->DoMillPocket(*bs));
    return bs;
  }
};

TEST_F(BodyTest, TheRemovedMaterialIsShownAndCutFromTheBlank) {
  auto bs = Milled();
  auto body = bs->GetGraphic()->Graphics().Find("RemovedMaterial");
  ASSERT_TRUE(body);
  EXPECT_EQ(body->PenColor(), 0x00FF00);
  EXPECT_EQ(body->PenWidth(), 0);
  EXPECT_TRUE(body->Visible());
  EXPECT_EQ(body->Layer(), "CAMOperations");
  EXPECT_NEAR(*solids::Volume(*body), kRemoved, kRemoved * 1e-4);
  EXPECT_NEAR(BlankVolume(), 60000 - kRemoved, kRemoved * 1e-4);
  EXPECT_TRUE(sink_->Boxes().empty());
}

// The second engine shares nothing with the first but the block set, so what is stored there must
// be enough to rebuild the body.
TEST_F(BodyTest, AFreshEngineGivesTheSameBody) {
  auto bs = Milled();
  auto body = NewEngine()->RemovedBodyPocket(*bs);
  ASSERT_TRUE(body);
  EXPECT_NEAR(*solids::Volume(*body), kRemoved, kRemoved * 1e-4);
}

TEST_F(BodyTest, AnAllowanceLeftStandingShrinksTheBody) {
  auto e = NewEngine();
  e->SetParameter("CAM_MillFinishThickness", Variant(0.5));
  // With the finish pass off, nothing cuts the 0.5 allowance away, and the wall of the body stays
  // that far inside the contour.
  e->SetParameter("CAM_MillFinishFinishPassCut", Variant(int16_t{0}));
  auto bs = MakeBlockSet(*e, {Poly({{0, 0}, {100, 0}, {100, 60}, {0, 60}})});
  auto body = NewEngine()->RemovedBodyPocket(*bs);
  ASSERT_TRUE(body);
  // The first pass lies 5.50001 in; the body reaches 5.0001 back out from it.
  const host::Box3 box = body->BoundingBox();
  // This gives 0.49991, so the box runs from 0.49991 to 99.50009 in x.
  const double in = 5.50001 - 5.0001;
  EXPECT_NEAR(box.min.x, in, 1e-6);
  EXPECT_NEAR(box.max.x, 100 - in, 1e-6);
  EXPECT_NEAR(box.min.y, in, 1e-6);
  EXPECT_NEAR(box.max.y, 60 - in, 1e-6);
  EXPECT_NEAR(box.min.z, -5, 1e-6);
  EXPECT_NEAR(box.max.z, 0, 1e-6);
  // Corners rounded to the radius 5.0001.
  const double r = 5.0001, w = 100 - 2 * in, h = 60 - 2 * in;
  // A square of side 2r loses (4 - pi) r r when its corners are rounded. Here w is 99.00018 and h
  // is 59.00018, which makes the volume about 29097.8.
  EXPECT_NEAR(*solids::Volume(*body), 5 * (w * h - (4 - M_PI) * r * r), 0.05);
}

TEST_F(BodyTest, APocketTooNarrowForTheToolGivesNoBodyAndNoBox) {
  auto e = NewEngine();
  // The tool radius of 5 taken from both long sides needs 10, and the contour is 8 high, so no
  // first pass exists to build a body from.
  auto bs = MakeBlockSet(*e, {Poly({{0, 0}, {12, 0}, {12, 8}, {0, 8}})});
  sink_->Clear();
  EXPECT_FALSE(NewEngine()->RemovedBodyPocket(*bs));
  EXPECT_TRUE(sink_->Boxes().empty());
  EXPECT_EQ(sink_->Beeps().size(), 1u);
}

// The cut must be made again after the material is put back: a blank that was only refilled would
// measure 60000 here.
TEST_F(BodyTest, RegenerationGivesTheMaterialBackFirst) {
  auto bs = Milled();
  ASSERT_TRUE(NewEngine()->UpdateBlockSet(*bs, true));
  auto body = bs->GetGraphic()->Graphics().Find("RemovedMaterial");
  ASSERT_TRUE(body);
  EXPECT_NEAR(*solids::Volume(*body), kRemoved, kRemoved * 1e-4);
  EXPECT_NEAR(BlankVolume(), 60000 - kRemoved, kRemoved * 1e-4);
}

TEST_F(BodyTest, AFailedRegenerationChangesNothing) {
  auto bs = Milled();
  auto g = bs->GetGraphic();
  auto trajectory = g->Graphics().Find("Trajectory");
  auto body = g->Graphics().Find("RemovedMaterial");
  const double blankBefore = BlankVolume();
  // Changed after the first run has succeeded, so there is a toolpath and a body to lose. A tool
  // of 70 cannot enter a pocket 60 wide.
  toolSet_->GetToolByPosition(1)->SetPropByName("Diameter", Variant(70.0));
  sink_->Clear();
  EXPECT_FALSE(NewEngine()->UpdateBlockSet(*bs, true));
  EXPECT_EQ(Texts(), std::vector<std::string>{"Tool Diameter is too large."});
  // The graphics themselves are compared, not their shape: an equal toolpath built anew would fail
  // the test.
  EXPECT_EQ(g->Graphics().Find("Trajectory"), trajectory);
  EXPECT_EQ(g->Graphics().Find("RemovedMaterial"), body);
  EXPECT_NEAR(*solids::Volume(*body), kRemoved, kRemoved * 1e-4);
  // Compared without the 1e-4 tolerance of the other tests, since a refused run must not touch the
  // blank at all.
  EXPECT_DOUBLE_EQ(BlankVolume(), blankBefore);
}

// An unusable blank costs the operation its body but not its success: the run answers true and the
// toolpath is there.
TEST_F(BodyTest, ABlankThatIsNoSolidStillGetsTheToolpath) {
  part_->GetGraphic()->Graphics().Find("PartBlank")->SetProperty("Solid", int16_t{0});
  auto e = NewEngine();
  auto bs = MakeBlockSet(*e, MainContours());
  EXPECT_TRUE(e->DoMillPocket(*bs));
  EXPECT_TRUE(bs->GetGraphic()->Graphics().Find("Trajectory"));
  EXPECT_FALSE(bs->GetGraphic()->Graphics().Find("RemovedMaterial"));
}

// The round tip leaves material standing near the floor that a flat tool would take. The exact
// volume is not worked out, so the body is held between half of kRemoved and kRemoved.
TEST_F(BodyTest, AShapedToolRemovesLessThanAFlatOne) {
  toolSet_->GetToolByPosition(1)->SetPropByName("CAM_ToolSubType", Variant("Ball End Mill"));
  auto bs = Milled();
  auto body = bs->GetGraphic()->Graphics().Find("RemovedMaterial");
  ASSERT_TRUE(body);
  const double v = *solids::Volume(*body);
  EXPECT_GT(v, 0.5 * kRemoved);
  EXPECT_LT(v, kRemoved);
  // The blank is compared with the volume of this body instead of kRemoved, so the test shows that
  // the shaped body is the one that was cut from it.
  EXPECT_NEAR(BlankVolume(), 60000 - v, 1e-3 * v);
}

// A shaped tool's body that cannot be built in time gives way to the flat tool's body,
// and the user is told so.
TEST_F(BodyTest, AShapedBodyOutOfTimeGivesTheFlatBodyAndSaysSo) {
  toolSet_->GetToolByPosition(1)->SetPropByName("CAM_ToolSubType", Variant("Ball End Mill"));
  auto e = NewEngine();
  // Far too short for any shaped body to be finished, so the fallback is reached on a machine of
  // any speed.
  e->SetBodyTimeLimit(1e-9);
  auto bs = MakeBlockSet(*e, MainContours());
  bs->GetGraphic()->SetProperty("ShowBody", int32_t{1});
  sink_->Clear();
  EXPECT_TRUE(e->DoMillPocket(*bs));
  auto body = bs->GetGraphic()->Graphics().Find("RemovedMaterial");
  ASSERT_TRUE(body);
  // The full flat volume tells the fallback from the ball tool's own body, which is smaller.
  EXPECT_NEAR(*solids::Volume(*body), kRemoved, kRemoved * 1e-4);
  auto boxes = sink_->Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].request.text.find("\"Ball End Mill\" could not be built within"),
            std::string::npos)
      << boxes[0].request.text;
}

// Without a blank there is nothing to add the material to; the call answers false and must leave
// the body in the operation, not drop it halfway.
TEST_F(BodyTest, NoBlankNoMaterialGivenBack) {
  auto bs = Milled();
  part_->GetGraphic()->Graphics().Find("PartBlank")->Delete();
  EXPECT_FALSE(NewEngine()->AddBodyToPart(*bs));
  EXPECT_TRUE(bs->GetGraphic()->Graphics().Find("RemovedMaterial"));
}

}  // namespace
}  // namespace pocketmill::testing
