// The remaining stock handed on to the next turning operation of the same part.
#include <cmath>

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

}  // namespace
}  // namespace turning::testing
