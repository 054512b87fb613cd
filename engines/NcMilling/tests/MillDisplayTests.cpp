// The removed material through the profile-milling engine: the body cut out of the part's
// blank and shown as ShowBody says, given back before a regeneration, left alone by a failed
// one, and the tool-move engine's road to it.
#include <gtest/gtest.h>

#include "Boolean3D.h"
#include "MillFixture.h"
#include "Solids.h"

namespace profilemill::testing {
namespace {

class MillDisplayTest : public MillTest {
 protected:
  // The stock: the box (-100..100) x (-100..100) x (-20..0), volume 800,000.
  void AddBlank() {
    solids::Register();
    solids::RegisterBoolean3D();
    auto part = part_->GetGraphic();
    ASSERT_TRUE(part);
    while (auto old = part->Graphics().Find("PartBlank")) old->Delete();
    host::testing::AddStock(*part, -100, -100, 100, 100, -20, 0);
  }
  double BlankVolume() const {
    auto blank = part_->GetGraphic()->Graphics().Find("PartBlank");
    return blank ? solids::Volume(*blank).value_or(-1) : -1;
  }
  double BodyVolume(jobstore::CAMBlockSet& bs) const {
    auto body = bs.GetGraphic()->Graphics().Find("RemovedMaterial");
    return body ? solids::Volume(*body).value_or(-1) : -1;
  }
  int Count(const host::GraphicPtr& parent, const std::string& name) const {
    int n = 0;
    for (const auto& g : parent->Graphics().Live()) n += g->Name() == name;
    return n;
  }
  // The closed square of side 40 at (x, 0), one level at -5, in the job.
  jobstore::CAMBlockSetPtr Square(double x = 0) {
    auto e = NewEngine(20, 2.5);
    e->SetParameter("FinalZDepth", Variant(-5.0));
    e->SetParameter("CAM_MillDepthOnPass", Variant(5.0));
    auto bs = BlockSet(*e, {Polyline({{x, 0}, {x + 40, 0}, {x + 40, 40}, {x, 40}, {x, 0}})});
    EXPECT_TRUE(store_->InsertBlockSet(bs));
    EXPECT_TRUE(e->DoMill(*bs)) << ::testing::PrintToString(Texts());
    return bs;
  }
};

constexpr double kBlank = 800000;
constexpr double kRelative = 1e-5;

TEST_F(MillDisplayTest, TheBodyIsCutOutOfTheBlankAndGivenBackOnRegeneration) {
  AddBlank();
  auto bs = Square();
  auto body = bs->GetGraphic()->Graphics().Find("RemovedMaterial");
  ASSERT_TRUE(body);
  EXPECT_EQ(body->PenColor(), 65280);
  EXPECT_NEAR(BodyVolume(*bs), 7892.742850, 7892.742850 * kRelative);
  EXPECT_NEAR(BlankVolume(), kBlank - 7892.742850, kBlank * kRelative);
  EXPECT_EQ(Count(part_->GetGraphic(), "PartBlank"), 1);

  // Twice as deep: the old body goes back into the blank first, so the blank loses only the
  // new one.
  bs->SetPropertyByName("FinalZDepth", Variant(-10.0));
  bs->SetPropertyByName("CAM_MillDepthOnPass", Variant(10.0));
  ASSERT_TRUE(NewEngine()->UpdateBlockSet(*bs, true)) << ::testing::PrintToString(Texts());
  EXPECT_NEAR(BodyVolume(*bs), 15785.485700, 15785.485700 * kRelative);
  EXPECT_NEAR(BlankVolume(), kBlank - 15785.485700, kBlank * kRelative);
  EXPECT_EQ(Count(part_->GetGraphic(), "PartBlank"), 1);
  EXPECT_EQ(Count(bs->GetGraphic(), "RemovedMaterial"), 1);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(MillDisplayTest, ShowBodyChoosesTheLayer) {
  AddBlank();
  auto bs = Square();
  struct Case {
    int32_t value;
    bool shown;
  } cases[] = {{1, true}, {-1, true}, {0, false}};
  for (const auto& c : cases) {
    bs->GetGraphic()->SetProperty("ShowBody", Variant(c.value));
    ASSERT_TRUE(NewEngine()->UpdateBlockSet(*bs, true));
    auto b = bs->GetGraphic()->Graphics().Find("RemovedMaterial");
    ASSERT_TRUE(b) << c.value;
    EXPECT_EQ(b->Visible(), c.shown) << c.value;
    EXPECT_EQ(b->Layer(), c.shown ? "CAMOperations" : "CAMHide3DBodies") << c.value;
    EXPECT_EQ(Count(bs->GetGraphic(), "RemovedMaterial"), 1);
    EXPECT_EQ(Count(part_->GetGraphic(), "PartBlank"), 1);
  }
}

TEST_F(MillDisplayTest, AFailedRegenerationChangesNothing) {
  AddBlank();
  auto bs = Square();
  auto trajectory = bs->GetGraphic()->Graphics().Find("Trajectory");
  ASSERT_TRUE(trajectory);
  const auto before = Toolpath(*bs);
  const double body = BodyVolume(*bs), blank = BlankVolume();
  auto text = host::testing::AddText(d_->Graphics(), "A", 0, 0, 5);
  bs->GetGraphic()->SetProperty("CAM_CtrGrs", Variant(std::to_string(text->ID()) + ":"));
  sink_->Clear();
  EXPECT_FALSE(NewEngine()->UpdateBlockSet(*bs, true));
  EXPECT_EQ(Texts(), std::vector<std::string>{"The function cannot be performed."});
  EXPECT_EQ(Titles(), std::vector<std::string>{"CAM Milling"});
  EXPECT_EQ(bs->GetGraphic()->Graphics().Find("Trajectory")->ID(), trajectory->ID());
  const auto after = Toolpath(*bs);
  ASSERT_EQ(after.NumSegm, before.NumSegm);
  for (int32_t i = 0; i < before.NumSegm; ++i) EXPECT_EQ(after.Segm[i].xyEnd, before.Segm[i].xyEnd);
  EXPECT_DOUBLE_EQ(BodyVolume(*bs), body);
  EXPECT_DOUBLE_EQ(BlankVolume(), blank);
}

TEST_F(MillDisplayTest, NoBlankOrNoCutGivesAToolpathWithoutABody) {
  AddBlank();
  auto blank = part_->GetGraphic()->Graphics().Find("PartBlank");
  const int32_t live = d_->GraphicCount();
  auto far = Square(1000);
  EXPECT_TRUE(far->GetGraphic()->Graphics().Find("Trajectory"));
  EXPECT_EQ(Count(far->GetGraphic(), "RemovedMaterial"), 0);
  EXPECT_EQ(part_->GetGraphic()->Graphics().Find("PartBlank")->ID(), blank->ID());
  EXPECT_DOUBLE_EQ(BlankVolume(), kBlank);
  // The contour, the operation, its toolpath and the toolpath's moves are all it gained.
  EXPECT_EQ(d_->GraphicCount() - live,
            1 + 1 + 1 + far->GetGraphic()->Graphics().Find("Trajectory")->Graphics().Count());

  part_->GetGraphic()->Graphics().Find("PartBlank")->Delete();
  auto bare = Square(0);
  EXPECT_TRUE(bare->GetGraphic()->Graphics().Find("Trajectory"));
  EXPECT_EQ(Count(bare->GetGraphic(), "RemovedMaterial"), 0);
  EXPECT_TRUE(Texts().empty());
}

// The tool-move engine borrows DoMill for the body of a cutting move with its own planes.
TEST_F(MillDisplayTest, TheToolMoveRoad) {
  AddBlank();
  auto e = NewEngine(20, 2.5);
  e->SetParameter("FinalZDepth", Variant(-5.0));
  e->SetParameter("CAM_MillDepthOnPass", Variant(5.0));
  auto bs = BlockSet(*e, {Polyline({{0, 0}, {50, 0}})});
  ASSERT_TRUE(e->DoMill(*bs));
  EXPECT_TRUE(bs->GetGraphic()->Graphics().Find("Trajectory"));
  EXPECT_NEAR(BodyVolume(*bs), 2892.724820, 2892.724820 * kRelative);
  EXPECT_NEAR(BlankVolume(), 797107.275180, kBlank * kRelative);
}

}  // namespace
}  // namespace profilemill::testing
