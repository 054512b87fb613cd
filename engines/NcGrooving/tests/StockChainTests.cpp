// The stock a regenerated groove leaves, handed on to the next lathe operation of the part.
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "GrooveFixture.h"
#include "InitializeContour.h"
#include "LatheKit.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"
#include "RecordingSite.h"
#include "Solids.h"

namespace grooving::testing::stockchain {
namespace {

using com::Variant;

// Shoelace area of a graphic's contour, used to compare stock by one number. A null graphic gives
// -1, so a missing child can't pass for an empty contour, which gives 0. The sum has no closing
// term of its own, so the segments must form a closed loop, and each one counts as the straight
// line between its end points.
double AreaOf(const host::GraphicPtr& g) {
  if (!g) return -1;
  geometry::Contour c;
  geometry::InitializeContour().RunInitialize(*g, c, 0, 0);
  double a = 0;
  for (int32_t i = 0; i < c.NumSegm; ++i)
    a += c.Segm[i].xyBeg[0] * c.Segm[i].xyEnd[1] - c.Segm[i].xyEnd[0] * c.Segm[i].xyBeg[1];
  // The sign of the sum depends on which way the contour runs, so only its magnitude is used.
  return std::fabs(a) / 2;
}

// Two grooves cut one after the other in the same bar, whose half profile is 25 × 100 = 2500. The
// first takes 10 × 5 = 50 and leaves 2450; the second, from 60 to 70 down to 21, takes 10 × 4 = 40
// and leaves 2410. The tests edit the first contour, regenerate that operation alone and look at
// what became of the second.
class StockChain : public GrooveTest {
 protected:
  void SetUp() override {
    auto e1 = NewEngine();
    op1_ = Operation(*e1, kG1);
    // A fatal failure here keeps the test body from running, so the tests use both operations and
    // the contour without checking them again.
    ASSERT_TRUE(op1_ && e1->DoGroove(*op1_));
    contour1_ = op1_->ContourGraphics()->Item(0);
    auto e2 = NewEngine();
    op2_ = Operation(*e2, {{60, 32}, {60, 21}, {70, 21}, {70, 32}});
    ASSERT_TRUE(op2_ && e2->DoGroove(*op2_));
  }
  // Looks the child up afresh at each call, so a value read after a regeneration comes from the
  // graphic that is there now.
  double Child(jobstore::CAMBlockSet& op, const char* name) {
    return AreaOf(lathekit::OperationChild(op, name));
  }
  double PartArea() { return AreaOf(lathekit::FindBlankBody(part_->GetGraphic())); }

  jobstore::CAMBlockSetPtr op1_, op2_;
  // The first operation's own contour graphic. Moving its vertices changes nothing downstream
  // until UpdateBlockSet runs on op1_.
  host::GraphicPtr contour1_;
};

TEST_F(StockChain, ADeeperGrooveHandsItsStockToTheNextOperation) {
  EXPECT_NEAR(Child(*op2_, lathekit::kLastPartBlank), 2450, 1e-6);
  // Vertices 1 and 2 are the groove's floor. Lowering both to 18 makes the first cut 10 × 7 = 70,
  // so the second operation should start from 2500 - 70 = 2430, still remove 40, and leave the
  // part at 2390.
  contour1_->Vertices().Item(1)->SetY(18);
  contour1_->Vertices().Item(2)->SetY(18);
  ASSERT_TRUE(NewEngine()->UpdateBlockSet(*op1_, true)) << Texts().back();
  EXPECT_NEAR(Child(*op2_, lathekit::kLastPartBlank), 2430, 1e-6);
  EXPECT_NEAR(Child(*op2_, lathekit::kRemovedMaterial), 40, 1e-6);
  EXPECT_NEAR(PartArea(), 2390, 1e-6);
}

TEST_F(StockChain, ANextOperationWhoseGrooveIsGoneIsNamedAndKept) {
  // Moves the far wall to 80 as well, so the first groove now spans 40 to 80 down to 18. The
  // second groove, 60 to 70 down to 21, lies wholly inside that and has no stock left to cut.
  contour1_->Vertices().Item(1)->SetY(18);
  contour1_->Vertices().Item(2)->SetX(80);
  contour1_->Vertices().Item(2)->SetY(18);
  contour1_->Vertices().Item(3)->SetX(80);
  // Drops messages from the set-up, so the texts checked below come from this update.
  sink_->Clear();
  // The update still reports success: the first operation was regenerated, and the failure of the
  // next one shows only in the messages.
  ASSERT_TRUE(NewEngine()->UpdateBlockSet(*op1_, true));
  const auto texts = Texts();
  // Must be fatal: with fewer than two texts, the unsigned size() - 2 below would wrap round to a
  // huge index.
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2], "Work contour doesn't intersect current Blank contour");
  EXPECT_NE(texts.back().find("could not be regenerated from the new blank"), std::string::npos)
      << texts.back();
  EXPECT_TRUE(store_->GetBlockSetByID(op2_->ID()));
  EXPECT_TRUE(op2_->GetGraphic()->Graphics().Find("Trajectory"));
}

}  // namespace
}  // namespace grooving::testing::stockchain

namespace grooving::testing::stockchain {
namespace {

// Builds on the plain fixture because the 3D property has to be set before the first groove is
// cut, and StockChain's set-up would already have cut two.
TEST_F(GrooveTest, ARevolvedBlankKeepsItsBodyAndGetsTheGroovedProfile) {
  store_->SetPropertyByName("CAM_Create3DModel", com::Variant(true));
  auto body = lathekit::FindBlankBody(part_->GetGraphic());
  ASSERT_TRUE(body);
  ASSERT_TRUE(lathekit::IsSolidBody(*body));
  // Kept to show that the cut changes the existing body instead of putting a new one in its place.
  const int32_t id = body->ID();
  auto e = NewEngine();
  auto op = Operation(*e, kG1);
  ASSERT_TRUE(op && e->DoGroove(*op)) << (Texts().empty() ? "" : Texts().back());
  auto after = lathekit::FindBlankBody(part_->GetGraphic());
  ASSERT_TRUE(after);
  EXPECT_EQ(after->ID(), id);
  EXPECT_NEAR(AreaOf(lathekit::BlankProfile(after)), 2450, 1e-6);
  // The bar of radius 25 and length 100 less the ring 20 to 25 over the groove's 10.
  const auto volume = solids::Volume(*after);
  ASSERT_TRUE(volume);
  // The volume is π × (25² × 100 - (25² - 20²) × 10) = π × (62500 - 2250). The tolerance is one
  // part in ten million of that, about 0.019.
  EXPECT_NEAR(*volume, 60250 * 3.14159265358979, 189280.957379 * 1e-7);
  // Counts the live children that are neither data nor the solid. Exactly one means the old
  // profile did not stay behind beside the grooved one.
  int profiles = 0;
  for (const auto& c : after->Graphics().Live())
    profiles += c->TypeName() != "DATA" && c->TypeName() != "WFW60ACISSOLID";
  EXPECT_EQ(profiles, 1);
}

}  // namespace
}  // namespace grooving::testing::stockchain

namespace grooving::testing::stockchain {
namespace {

TEST_F(GrooveTest, WithoutABlankBodyARegenerationWritesOnlyTheToolpath) {
  auto e = NewEngine();
  auto op = Operation(*e, kG1);
  ASSERT_TRUE(op && e->DoGroove(*op));
  // The first run, with the body present, creates these children. Their IDs tell a child left
  // alone from one written again.
  const int32_t removed = lathekit::OperationChild(*op, lathekit::kRemovedMaterial)->ID();
  const int32_t last = lathekit::OperationChild(*op, lathekit::kLastPartBlank)->ID();
  const int32_t traj = op->GetGraphic()->Graphics().Find("Trajectory")->ID();
  lathekit::FindBlankBody(part_->GetGraphic())->Delete();
  ASSERT_TRUE(e->DoGroove(*op)) << (Texts().empty() ? "" : Texts().back());
  // A new ID proves the second run did write a toolpath, so the unchanged IDs below don't merely
  // mean that nothing happened.
  EXPECT_NE(op->GetGraphic()->Graphics().Find("Trajectory")->ID(), traj);
  EXPECT_EQ(lathekit::OperationChild(*op, lathekit::kRemovedMaterial)->ID(), removed);
  EXPECT_EQ(lathekit::OperationChild(*op, lathekit::kLastPartBlank)->ID(), last);
  EXPECT_EQ(lathekit::FindBlankBody(part_->GetGraphic()), nullptr);
}

}  // namespace
}  // namespace grooving::testing::stockchain

namespace grooving::testing::stockchain {
namespace {

using lathekit::testing::RecordingSite;

TEST_F(StockChain, ThePaletteRefreshesTheFailedOperationAndDropsNothing) {
  auto site = std::make_shared<RecordingSite>();
  {
    // Registered only after the set-up has cut both grooves and released at the closing brace, so
    // the recorder sees just this update. The factory hands out the same site each time, which
    // lets the test read its calls afterwards.
    com::ObjectFactory::ScopedRegistration reg(jobstore::kDataStoreEventsSiteProgId, "",
                                               [site] { return site; });
    contour1_->Vertices().Item(1)->SetY(18);
    contour1_->Vertices().Item(2)->SetX(80);
    contour1_->Vertices().Item(2)->SetY(18);
    contour1_->Vertices().Item(3)->SetX(80);
    ASSERT_TRUE(NewEngine()->UpdateBlockSet(*op1_, true));
  }
  // A single call, carrying the second operation's ID, also rules out a separate notice that
  // something was dropped.
  ASSERT_EQ(site->calls.size(), 1u);
  EXPECT_EQ(site->calls[0].name, "OnChange");
  EXPECT_EQ(site->calls[0].first, 8);
  EXPECT_EQ(site->calls[0].second, op2_->ID());
  // The failed operation holds the new stock for its next run: the deeper, wider groove
  // removed 40 × 7 from the bar's 2500.
  EXPECT_NEAR(Child(*op2_, lathekit::kLastPartBlank), 2500 - 280, 1e-6);
}

TEST_F(StockChain, AnOperationOfAnotherPartBetweenIsPassedOver) {
  auto& f = com::ObjectFactory::Instance();
  auto other = f.CreateAs<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  other->Init();
  other = store_->InsertPart(other);
  // The other part is selected while the operation between is created and inserted; the first part
  // is selected again before the update.
  store_->SelectPartByID(other->ID(), true);
  auto e = NewEngine();
  auto set = d_->CreateGraphicSet();
  set->AddGraphic(WorkContour({{40, 32}, {40, 22}, {50, 22}, {50, 32}}));
  auto between = e->CreateBlockSet(*set);
  ASSERT_TRUE(between);
  // Placed before operation 2's graphic in the drawing, so between the two in store order.
  ASSERT_TRUE(store_->InsertBlockSet(between, com::Variant(op2_->GetGraphic()->Index())));
  // These two checks guard the set-up: if the operation were not really between the others, the
  // test would pass without trying the skip.
  ASSERT_GT(between->Index(), op1_->Index());
  ASSERT_LT(between->Index(), op2_->Index());
  const size_t childrenBefore = between->GetGraphic()->Graphics().Live().size();
  store_->SelectPartByID(part_->ID(), true);
  contour1_->Vertices().Item(1)->SetY(18);
  contour1_->Vertices().Item(2)->SetY(18);
  ASSERT_TRUE(NewEngine()->UpdateBlockSet(*op1_, true));
  EXPECT_EQ(between->GetGraphic()->Graphics().Live().size(), childrenBefore);
  // The operation between was never run, so it has no starting stock, and the hand-over must not
  // give it one.
  EXPECT_EQ(lathekit::OperationChild(*between, lathekit::kLastPartBlank), nullptr);
  // Passing over the stranger must not end the search: the second operation still receives 2500 -
  // 70.
  EXPECT_NEAR(Child(*op2_, lathekit::kLastPartBlank), 2430, 1e-6);
}

TEST_F(StockChain, AnOperationTheStoreDoesNotHoldHandsNothingOn) {
  // A copy of operation 1 outside the store answers Index -1: it must not take the store's
  // operation 0, nor any other, for its next operation.
  auto e = NewEngine();
  auto set = d_->CreateGraphicSet();
  set->AddGraphic(WorkContour({{40, 32}, {40, 18}, {50, 18}, {50, 32}}));
  auto loose = e->CreateBlockSet(*set);
  ASSERT_TRUE(loose);
  ASSERT_EQ(loose->Index(), -1);
  // IDs are compared rather than areas, since a rewrite with equal geometry would leave the area
  // the same.
  const int32_t lastBlank = lathekit::OperationChild(*op2_, lathekit::kLastPartBlank)->ID();
  const int32_t traj1 = op1_->GetGraphic()->Graphics().Find("Trajectory")->ID();
  ASSERT_TRUE(e->UpdateBlockSet(*loose, true)) << (Texts().empty() ? "" : Texts().back());
  EXPECT_EQ(lathekit::OperationChild(*op2_, lathekit::kLastPartBlank)->ID(), lastBlank);
  EXPECT_EQ(op1_->GetGraphic()->Graphics().Find("Trajectory")->ID(), traj1);
}

}  // namespace
}  // namespace grooving::testing::stockchain

namespace grooving::testing::stockchain {
namespace {

// The next operation's starting stock is a text. The hand-over writes that operation's
// starting stock afresh before rebuilding it, so the text is replaced, not read, and the
// rebuild goes on from the stock handed over.
TEST_F(StockChain, ANextOperationWhoseStartingStockIsATextIsRebuiltFromTheStockHandedOver) {
  // The real stock goes first, so the text is the only child that bears the name.
  lathekit::OperationChild(*op2_, lathekit::kLastPartBlank)->Delete();
  op2_->GetGraphic()->Graphics().Add("TEXT")->SetName(lathekit::kLastPartBlank);
  contour1_->Vertices().Item(1)->SetY(18);
  contour1_->Vertices().Item(2)->SetY(18);
  sink_->Clear();
  ASSERT_TRUE(NewEngine()->UpdateBlockSet(*op1_, true));
  EXPECT_TRUE(Texts().empty()) << Texts().back();
  // Child reads a single graphic, so a text left beside the new stock could go unnoticed; counting
  // by name catches it.
  int starts = 0;
  for (const auto& g : op2_->GetGraphic()->Graphics().Live())
    starts += g->Name() == lathekit::kLastPartBlank;
  EXPECT_EQ(starts, 1);
  EXPECT_NEAR(Child(*op2_, lathekit::kLastPartBlank), 2430, 1e-6);
  EXPECT_NEAR(Child(*op2_, lathekit::kRemovedMaterial), 40, 1e-6);
}

}  // namespace
}  // namespace grooving::testing::stockchain
