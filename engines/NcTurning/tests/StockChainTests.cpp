// The remaining stock handed on to the next turning operation of the same part.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "LatheKit.h"
#include "TurningFixture.h"

namespace turning::testing {
namespace {

using com::Variant;

class StockChain : public TurningTest {
 protected:
  void SetUp() override {
    auto e1 = NewEngine();
    bool ok = false;
    op1_ = Operation(*e1, {{40, 30}, {40, 15}, {110, 15}}, &ok);
    ASSERT_TRUE(ok);
    contour1_ = op1_->ContourGraphics()->Item(0);
    auto e2 = NewEngine();
    op2_ = Operation(*e2, {{70, 30}, {70, 12}, {110, 12}}, &ok);
    ASSERT_TRUE(ok);
  }
  void MoveStep(double y) {
    contour1_->Vertices().Item(1)->SetY(y);
    contour1_->Vertices().Item(2)->SetY(y);
  }
  double ChildArea(jobstore::CAMBlockSet& op, const char* name) {
    auto g = lathekit::OperationChild(op, name);
    return g ? Area(*g) : -1;
  }
  double PartArea() {
    return Area(*lathekit::BlankProfile(lathekit::FindBlankBody(part_->GetGraphic())));
  }

  jobstore::CAMBlockSetPtr op1_, op2_;
  host::GraphicPtr contour1_;
};

TEST_F(StockChain, UpdateHandsTheRemainingStockOn) {
  MoveStep(16);
  auto e = NewEngine();
  ASSERT_TRUE(e->UpdateBlockSet(*op1_, true));
  EXPECT_NEAR(ChildArea(*op2_, lathekit::kLastPartBlank), 1960, 1e-6);
  EXPECT_NEAR(ChildArea(*op2_, lathekit::kRemovedMaterial), 120, 1e-6);
  EXPECT_NEAR(PartArea(), 1840, 1e-6);
}

// The stock handed on to the next operation is part of the edit's undo step: Undo, and a
// record reverted (as the window's G-code Save reverts its computing), give the next
// operation back the stock it had under the number it had, so the drawing writes as before.
TEST_F(StockChain, UndoAndARevertedRecordGiveTheNextOperationItsStockBack) {
  const std::string before = host::WriteDrawing(*d_);
  const double stockBefore = ChildArea(*op2_, lathekit::kLastPartBlank);
  for (const bool revert : {false, true}) {
    SCOPED_TRACE(revert ? "reverted" : "undone");
    auto record = d_->StartUndoRecord("Move the step");
    record->AddGraphic(contour1_, host::UndoAction::Modified);
    MoveStep(16);
    ASSERT_TRUE(op1_->Update(true, false));
    ASSERT_NEAR(ChildArea(*op2_, lathekit::kLastPartBlank), 1960, 1e-6);
    if (revert) {
      record->Revert();
    } else {
      record->Close();
      ASSERT_TRUE(d_->Undo());
    }
    EXPECT_NEAR(ChildArea(*op2_, lathekit::kLastPartBlank), stockBefore, 1e-6);
    EXPECT_TRUE(host::WriteDrawing(*d_) == before) << "the drawing does not write as before the edit";
  }
}

TEST_F(StockChain, AnOperationOfAnotherPartIsSkipped) {
  // A second part's operation between the two in store order stays as it was.
  auto& f = com::ObjectFactory::Instance();
  auto other = f.CreateAs<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  other->Init();
  other->SetPropertyByName("CAM_PartName", Variant("Other"));
  other->SetPropertyByName("CAM_PartBlankBodyLength", Variant(100.0));
  other->SetPropertyByName("CAM_PartBlankBodyWidth", Variant(50.0));
  other = store_->InsertPart(other);
  store_->SelectPartByID(other->ID(), true);
  auto e3 = NewEngine();
  auto set = d_->CreateGraphicSet();
  set->AddGraphic(WorkContour({{50, 30}, {50, 18}, {110, 18}}));
  auto op3 = e3->CreateBlockSet(*set);
  ASSERT_TRUE(op3 && store_->InsertBlockSet(op3, Variant(op2_->ID())));
  ASSERT_TRUE(e3->DoTurning(*op3));
  const double before = ChildArea(*op3, lathekit::kLastPartBlank);
  store_->SelectPartByID(part_->ID(), true);
  MoveStep(16);
  ASSERT_TRUE(NewEngine()->UpdateBlockSet(*op1_, true));
  EXPECT_NEAR(ChildArea(*op3, lathekit::kLastPartBlank), before, 1e-9);
  EXPECT_NEAR(ChildArea(*op2_, lathekit::kLastPartBlank), 1960, 1e-6);
}

TEST_F(StockChain, ANextOperationThatFailsKeepsItsToolpathAndIsNamed) {
  MoveStep(11);
  auto traj = op2_->GetGraphic()->Graphics().Find("Trajectory");
  ASSERT_TRUE(traj);
  const int32_t trajId = traj->ID();
  sink_->Clear();
  ASSERT_TRUE(NewEngine()->UpdateBlockSet(*op1_, true));
  bool named = false;
  for (const auto& t : Texts()) named |= t.find("could not be regenerated") != std::string::npos;
  EXPECT_TRUE(named);
  auto still = op2_->GetGraphic()->Graphics().Find("Trajectory");
  ASSERT_TRUE(still);
  EXPECT_EQ(still->ID(), trajId);
  // It holds the new stock, so a later fix starts from it.
  EXPECT_NEAR(ChildArea(*op2_, lathekit::kLastPartBlank), 2500 - 60 * 14, 1e-6);
}

// Sixty thin facing cuts of one part: moving the first rebuilds every one in order, each
// from the stock the one before left.
TEST_F(TurningTest, AChainOfSixtyFacingCutsIsRebuiltInOrder) {
  std::vector<jobstore::CAMBlockSetPtr> ops;
  for (int k = 1; k <= 60; ++k) {
    auto e = NewEngine();
    e->SetParameter("CAM_TurningTrajectoryType", Variant("Face"));
    const double x = 100 - 0.5 * k;
    bool ok = false;
    ops.push_back(Operation(*e, {{x, 30}, {x, -5}}, &ok));
    ASSERT_TRUE(ok) << k << ": " << (Texts().empty() ? "" : Texts().back());
  }
  auto trajectoryId = [](jobstore::CAMBlockSet& op) {
    auto g = op.GetGraphic()->Graphics().Find("Trajectory");
    return g ? g->ID() : -1;
  };
  std::vector<int32_t> before;
  for (const auto& op : ops) before.push_back(trajectoryId(*op));
  auto face = ops[0]->ContourGraphics()->Item(0);
  face->Vertices().Item(0)->SetX(99.8);
  face->Vertices().Item(1)->SetX(99.8);
  auto e = NewEngine();
  e->SetParameter("CAM_TurningTrajectoryType", Variant("Face"));
  ASSERT_TRUE(e->UpdateBlockSet(*ops[0], true)) << (Texts().empty() ? "" : Texts().back());
  auto lastBlank = [](jobstore::CAMBlockSet& op) {
    auto g = lathekit::OperationChild(op, lathekit::kLastPartBlank);
    return g ? Area(*g) : -1;
  };
  for (size_t k = 0; k < ops.size(); ++k)
    EXPECT_NE(trajectoryId(*ops[k]), before[k]) << "operation " << k + 1;
  for (size_t k = 2; k < ops.size(); ++k)
    EXPECT_NEAR(lastBlank(*ops[k]), (100 - 0.5 * k) * 25, 1e-6) << k + 1;
  EXPECT_NEAR(lastBlank(*ops[1]), 2495, 1e-6);
  EXPECT_NEAR(lastBlank(*ops[59]), 1762.5, 1e-6);
  EXPECT_NEAR(Area(*lathekit::BlankProfile(lathekit::FindBlankBody(part_->GetGraphic()))), 1750,
              1e-6);
}

// The palette's event site as the test registers it: every call by name, with its arguments.
class RecordingSite : public com::Object {
 public:
  std::string ClassName() const override { return "RecordingSite"; }
  Variant Invoke(std::string_view name, com::InvokeKind, std::vector<Variant>& args) override {
    std::string call(name);
    for (const auto& a : args) call += " " + a.ToString();
    calls.push_back(call);
    return {};
  }
  std::vector<std::string> calls;
};

TEST_F(StockChain, ThePaletteRefreshesTheOperationThatFailedAndKeepsIt) {
  MoveStep(11);
  auto site = std::make_shared<RecordingSite>();
  {
    com::ObjectFactory::ScopedRegistration reg(jobstore::kDataStoreEventsSiteProgId, "",
                                               [site] { return site; });
    sink_->Clear();
    ASSERT_TRUE(NewEngine()->UpdateBlockSet(*op1_, true));
  }
  EXPECT_EQ(site->calls, std::vector<std::string>{"OnChange 8 " + std::to_string(op2_->ID())});
  ASSERT_FALSE(Texts().empty());
  EXPECT_NE(Texts().back().find("could not be regenerated"), std::string::npos) << Texts().back();
  EXPECT_GE(op2_->Index(), 0) << "the operation stays in the job";
}

// Where the chain ends: nothing is handed on, and the operations after are as they were.
TEST_F(StockChain, NothingIsHandedOnPastTheChainsEnd) {
  // The last operation of the job.
  {
    const double last1 = ChildArea(*op1_, lathekit::kLastPartBlank);
    ASSERT_TRUE(NewEngine()->UpdateBlockSet(*op2_, true));
    EXPECT_NEAR(ChildArea(*op1_, lathekit::kLastPartBlank), last1, 1e-9);
  }
  // An operation the store does not hold.
  {
    auto e = NewEngine();
    auto set = d_->CreateGraphicSet();
    set->AddGraphic(WorkContour({{40, 30}, {40, 16}, {110, 16}}));
    auto loose = e->CreateBlockSet(*set);
    ASSERT_TRUE(loose);
    ASSERT_LT(loose->Index(), 0);
    auto last2 = lathekit::OperationChild(*op2_, lathekit::kLastPartBlank);
    const int32_t id = last2->ID();
    const double area = Area(*last2);
    e->DoTurning(*loose);
    auto now = lathekit::OperationChild(*op2_, lathekit::kLastPartBlank);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->ID(), id);
    EXPECT_NEAR(Area(*now), area, 1e-9);
  }
  // A next operation without "LastPartBlank" ends the chain before it.
  {
    lathekit::OperationChild(*op2_, lathekit::kLastPartBlank)->Delete();
    const int32_t traj = op2_->GetGraphic()->Graphics().Find("Trajectory")->ID();
    MoveStep(16);
    ASSERT_TRUE(NewEngine()->UpdateBlockSet(*op1_, true));
    EXPECT_EQ(op2_->GetGraphic()->Graphics().Find("Trajectory")->ID(), traj);
    EXPECT_FALSE(lathekit::OperationChild(*op2_, lathekit::kLastPartBlank));
  }
}

// A "LastPartBlank" that is a text: rebuilding that operation is refused with 127 and
// changes nothing; the hand-over from the operation before replaces it with the stock, so
// the chain repairs it instead of failing.
TEST_F(StockChain, ALastPartBlankThatIsATextIsRefusedAndReplacedByTheHandOver) {
  lathekit::OperationChild(*op2_, lathekit::kLastPartBlank)->Delete();
  auto text = op2_->GetGraphic()->Graphics().Add("TEXT");
  text->SetName(lathekit::kLastPartBlank);
  const std::string before = host::testing::Snapshot(*d_);
  sink_->Clear();
  EXPECT_FALSE(NewEngine()->UpdateBlockSet(*op2_, true));
  ASSERT_FALSE(Texts().empty());
  EXPECT_EQ(Texts().back(), "Part Blank is missing or cannot be read.");
  EXPECT_EQ(host::testing::Snapshot(*d_), before);

  MoveStep(16);
  sink_->Clear();
  ASSERT_TRUE(NewEngine()->UpdateBlockSet(*op1_, true));
  EXPECT_TRUE(Texts().empty()) << Texts().front();
  auto last = lathekit::OperationChild(*op2_, lathekit::kLastPartBlank);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->TypeName(), "WFW50Polyline");
  EXPECT_NEAR(Area(*last), 1960, 1e-6);
  EXPECT_NEAR(ChildArea(*op2_, lathekit::kRemovedMaterial), 120, 1e-6);
}

}  // namespace
}  // namespace turning::testing
