// Letters laid out from the shipped font, side-milled inside a boundary: the tool runs round
// every letter edge, never closer to it than its radius.
#include <gtest/gtest.h>

#include <algorithm>

#include "EngineFixture.h"
#include "HostBuilders.h"
#include "HostText.h"
#include "LetterWalls.h"
#include "TrajectoryGraphic.h"

namespace sidemill::testing {
namespace {

using com::Variant;

class LaidOutTextTest : public EngineTest {
 protected:
  LaidOutTextTest() { hosttext::Register(); }
  ~LaidOutTextTest() override { hosttext::Unregister(); }
};

TEST_F(LaidOutTextTest, DoMillSideRunsRoundRealLettersClearOfTheirEdges) {
  AddTool(2, "Flat End Mill", 1);
  for (const char* word : {"O", "Hi"}) {
    SCOPED_TRACE(word);
    sink_->Clear();
    auto text = host::testing::AddText(d_->Graphics(), word, 10, 10, 20);
    // The letters stand as bosses inside a boundary; their holes are pocketed.
    auto boundary = host::testing::AddRectangle(d_->Graphics(), 0, 0, 50, 40);
    auto e = NewEngine();
    e->SetParameter("FinalZDepth", Variant(-2.0));
    e->SetParameter("CAM_MillDepthOnPass", Variant(2.0));
    auto bs = MakeBlockSet(*e, {boundary, text}, 2);
    ASSERT_TRUE(bs);
    bs->SetPropertyByName("CAM_MillOffsetAmount", Variant(0.4));
    e->SetParameter("CAM_MillOffsetAmount", Variant(0.4));
    ASSERT_TRUE(store_->InsertBlockSet(bs));
    ASSERT_TRUE(e->DoMillSide(*bs)) << ::testing::PrintToString(Texts());
    auto trajectory = bs->GetGraphic()->Graphics().Find("Trajectory");
    ASSERT_TRUE(trajectory);
    geometry::Contour path;
    ASSERT_TRUE(enginekit::ReadTrajectoryGraphic(*trajectory, path));
    ASSERT_GT(path.NumSegm, 0);
    const auto walls = machining::LetterRings(hosttext::LayOut(*text));
    EXPECT_GE(machining::WallClearance(machining::MovesOfToolpath(path), walls, 0), 0.5 - 1e-6);
    EXPECT_EQ(text->Graphics().Count(), 0);
  }
}

}  // namespace
}  // namespace sidemill::testing
