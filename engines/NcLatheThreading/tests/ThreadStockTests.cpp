// The stock around a threading operation: a revolved bar keeps its solid and loses the
// grooves' volume, the toolpath lands on the tool-path layer, and a regenerated thread hands
// its stock to the next operation of the part, which is rebuilt from it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "CAMProps.h"
#include "ContourArea.h"
#include "LatheJobFixture.h"
#include "LatheKit.h"
#include "LatheThread.h"
#include "LatheTravel.h"
#include "MathConstants.h"
#include "Solids.h"

namespace lathethread {
namespace {

using com::Variant;
using lathekit::testing::Area;
using lathekit::testing::Points;
using lathethread::testing::ContourArea;

class ThreadStock : public lathekit::testing::LatheJobTest {
 protected:
  ThreadStock() : LatheJobTest([] { RegisterNcLatheThreading(com::ObjectFactory::Instance()); }) {}
  void SetUp() override { BuildJob(); }
  void BuildJob() {
    Build({{-3, 0}, {0, 0}, {0, 0.5}, {-3, 0.5}}, true);
    AddTool(3, {{"CAM_ToolSubType", Variant("Threading")}, {"Measure", Variant("in")}});
  }
  // The inch defaults (0.2 → -2.0 on diameter 1.0, pitch 0.1, depth 0.05) with `set`.
  jobstore::CAMBlockSetPtr Thread(std::shared_ptr<LatheThread>& e,
                                  const std::vector<std::pair<const char*, Variant>>& set = {}) {
    e = com::ObjectFactory::Instance().CreateAs<LatheThread>(kProgId);
    e->SetParameter("ToolNumber", Variant(int32_t{3}));
    for (const auto& [k, v] : set) e->SetParameter(k, v);
    bool ok = false;
    auto bs = Operation(
        *e, [&] { return e->DoLatheThread(*current_); }, &ok);
    EXPECT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
    return bs;
  }
};

TEST_F(ThreadStock, ARevolvedBarKeepsItsSolidAndLosesTheGroovesVolume) {
  part_->SetPropertyByName("CAM_PartBlankBodyX0", Variant(-3.0));
  part_->SetPropertyByName("CAM_PartBlankBodyLength", Variant(3.0));
  part_->SetPropertyByName("CAM_PartBlankBodyWidth", Variant(1.0));
  ASSERT_TRUE(store_->SetPropertyByName("CAM_Create3DModel", Variant(true)));
  auto body = lathekit::FindBlankBody(part_->GetGraphic());
  ASSERT_TRUE(body && lathekit::IsSolidBody(*body));
  const auto before = solids::Volume(*body);
  ASSERT_TRUE(before);
  EXPECT_NEAR(*before, 2.356194490, 2.356194490 * 1e-6);
  std::shared_ptr<LatheThread> e;
  Thread(e);
  auto after = lathekit::FindBlankBody(part_->GetGraphic());
  ASSERT_TRUE(after && lathekit::IsSolidBody(*after));
  auto profile = lathekit::BlankProfile(after);
  ASSERT_TRUE(profile);
  EXPECT_NEAR(Area(*profile), 1.442814955, 1e-8);
  const auto volume = solids::Volume(*after);
  ASSERT_TRUE(volume);
  EXPECT_NEAR(*volume, 2.184013478, 2.184013478 * 1e-6);
}

TEST_F(ThreadStock, TheToolpathLandsOnTheToolPathLayerInsideTheOperation) {
  const auto topLevel = d_->Graphics().Count();
  std::shared_ptr<LatheThread> e;
  auto bs = Thread(e);
  auto trajectory = bs->GetGraphic()->Graphics().Find("Trajectory");
  ASSERT_TRUE(trajectory);
  EXPECT_EQ(trajectory->Layer(), camprops::ToolPathsLayer());
  EXPECT_EQ(trajectory->Parent(), bs->GetGraphic());
  // The operation itself is the only new graphic of the drawing.
  EXPECT_EQ(d_->Graphics().Count(), topLevel + 1);
}

TEST_F(ThreadStock, ARegeneratedThreadRebuildsTheNextOperationFromItsStock) {
  std::shared_ptr<LatheThread> first, second;
  auto op0 = Thread(first, {{"StartPosZ", Variant(0.2)}, {"EndPosZ", Variant(-1.0)}});
  // The stock the first thread leaves: the part's blank until the next operation.
  const auto blank0 = PartBlank(*part_);
  ASSERT_TRUE(blank0);
  const double stock0 = Area(*blank0);
  // The second thread runs from the bar's far end towards larger Z, on the edge the first
  // one left straight.
  auto op1 = Thread(second, {{"StartPosZ", Variant(-3.2)}, {"EndPosZ", Variant(-1.5)}});
  EXPECT_NEAR(ChildArea(*op1, lathekit::kLastPartBlank), stock0, 1e-9);
  const int32_t trajectory1 = op1->GetGraphic()->Graphics().Find("Trajectory")->ID();
  // A shorter first thread: less is cut, and the second operation starts from that.
  op0->SetPropertyByName("EndPosZ", Variant(-0.8));
  auto again = com::ObjectFactory::Instance().CreateAs<LatheThread>(kProgId);
  ASSERT_TRUE(again->UpdateBlockSet(*op0, true)) << (Texts().empty() ? "" : Texts().back());
  const double stock0Shorter = ContourArea(again->NextBlankContour);
  EXPECT_GT(stock0Shorter, stock0 + 1e-4);
  EXPECT_NEAR(ChildArea(*op1, lathekit::kLastPartBlank), stock0Shorter, 1e-9);
  EXPECT_NE(op1->GetGraphic()->Graphics().Find("Trajectory")->ID(), trajectory1);
  // The part's blank is the second operation's new stock: both threads cut.
  auto blank = PartBlank(*part_);
  ASSERT_TRUE(blank);
  EXPECT_LT(Area(*blank), stock0Shorter - 1e-4);
}

// A stock outline that is there but cannot be read is refused as no blank is, and the
// operation's failure says why.
TEST_F(ThreadStock, AStockThatCannotBeReadSaysWhy) {
  std::shared_ptr<LatheThread> e;
  auto bs = Thread(e);
  auto stock = bs->GetGraphic()->Graphics().Find(lathekit::kLastPartBlank);
  ASSERT_TRUE(stock);
  stock->Vertices().Clear();
  sink_->Clear();
  auto again = com::ObjectFactory::Instance().CreateAs<LatheThread>(kProgId);
  EXPECT_FALSE(again->UpdateBlockSet(*bs, true));
  ASSERT_FALSE(Texts().empty());
  EXPECT_NE(Texts()[0].find("The operation's part has no closed blank outline."), std::string::npos) << Texts()[0];
  ASSERT_TRUE(again->LastFailure());
  EXPECT_NE(again->LastFailure()->Text().find("the blank cannot be read: "), std::string::npos)
      << again->LastFailure()->Text();
  EXPECT_EQ(again->LastFailure()->messageId, text::kNoBlank);
}

// Both pull-outs, from a start beside the bar or level with its thread: no rapid lets the
// insert, its point and both flanks, into the stock there at that moment (the blank less
// every pass before it).
TEST_F(ThreadStock, RapidsStayOutOfTheStockOfTheMoment) {
  for (const char* pullOut : {"Straight", "Gradual"})
    for (double startX : {1.2, 0.9}) {
      SCOPED_TRACE(std::string(pullOut) + " from X " + std::to_string(startX));
      BuildJob();
      std::shared_ptr<LatheThread> e;
      auto bs = Thread(e, {{"CAM_LatheThreadPullOut", Variant(pullOut)},
                           {"CAM_TurningStartPointX", Variant(startX)}});
      ASSERT_TRUE(bs);
      // The 60-degree insert about its point, its flanks 0.2 long, pointing into the bar.
      const double sx = std::sin(kcam::kPi / 6), cy = std::cos(kcam::kPi / 6);
      const oracle::Insert insert{0, {{0, 0, sx, cy, 0.2}, {0, 0, -sx, cy, 0.2}}, {}};
      const auto v = oracle::JudgeLatheRapids(oracle::LineMovesOf(lathekit::testing::WrittenMoves(*bs)), insert,
                                              oracle::LineRingOf(e->BlankContour), 1e-4);
      EXPECT_FALSE(v.intrudes) << v.Describe();
    }
}

}  // namespace
}  // namespace lathethread
