// Letters laid out from the shipped font, side-milled inside a boundary: the tool runs round
// every letter edge, never closer to it than its radius.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

// Letters picked alone have no outer boundary: the tool runs once round each letter, at
// its radius from every edge (its finish pass too, when one is cut), and mills the letter
// holes it fits into.
TEST_F(LaidOutTextTest, LettersWithoutABoundaryAreMilledRoundOnce) {
  AddTool(2, "Flat End Mill", 1);
  struct Case {
    const char* word;
    const char* trajectory;
    double finish;
  };
  for (const Case& c : {Case{"O", "Spiral", 0}, Case{"Hi", "Spiral", 0}, Case{"O", "Spiral", 0.2},
                        Case{"O", "Horizontal Zig-Zag", 0}, Case{"Hi", "Vertical Zig-Zag", 0.2}}) {
    SCOPED_TRACE(std::string(c.word) + " " + c.trajectory + " " + std::to_string(c.finish));
    sink_->Clear();
    auto text = host::testing::AddText(d_->Graphics(), c.word, 10, 10, 20);
    auto e = NewEngine();
    e->SetParameter("FinalZDepth", Variant(-2.0));
    e->SetParameter("CAM_MillDepthOnPass", Variant(2.0));
    e->SetParameter("CAM_MillTrajectoryType", Variant(std::string(c.trajectory)));
    e->SetParameter("CAM_MillFinishThickness", Variant(c.finish));
    auto bs = MakeBlockSet(*e, {text}, 2);
    ASSERT_TRUE(bs);
    bs->SetPropertyByName("CAM_MillOffsetAmount", Variant(0.4));
    e->SetParameter("CAM_MillOffsetAmount", Variant(0.4));
    ASSERT_TRUE(store_->InsertBlockSet(bs));
    ASSERT_TRUE(e->DoMillSide(*bs)) << ::testing::PrintToString(Texts());
    EXPECT_TRUE(Texts().empty());
    auto trajectory = bs->GetGraphic()->Graphics().Find("Trajectory");
    ASSERT_TRUE(trajectory);
    geometry::Contour path;
    ASSERT_TRUE(enginekit::ReadTrajectoryGraphic(*trajectory, path));
    ASSERT_GT(path.NumSegm, 0);
    const auto moves = machining::MovesOfToolpath(path);
    const auto walls = machining::LetterRings(hosttext::LayOut(*text));
    EXPECT_GE(machining::WallClearance(moves, walls, 0), 0.5 - 1e-6);
    // Every edge of every letter is followed at the radius: its outline and its hole.
    for (const auto& wall : walls)
      EXPECT_NEAR(machining::WallClearance(moves, {wall}, 0), 0.5, 1e-3) << wall[0].x << "," << wall[0].y;
    double deepest = 0, farthest = 0;
    for (const auto& m : moves) deepest = std::min({deepest, m.z0, m.z1});
    EXPECT_NEAR(deepest, -2, 1e-9);
    // Outside the letters nothing is cut farther out than the ring beside them: the passes
    // do not grow outwards, and entries and links stay within a tool diameter of it.
    auto insideALetter = [&](double x, double y) {
      for (const auto& wall : walls) {
        bool in = false;
        for (size_t k = 0; k + 1 < wall.size(); ++k)
          if ((wall[k].y > y) != (wall[k + 1].y > y) &&
              x < wall[k].x + (y - wall[k].y) * (wall[k + 1].x - wall[k].x) /
                                  (wall[k + 1].y - wall[k].y))
            in = !in;
        if (in) return true;
      }
      return false;
    };
    for (const auto& m : moves) {
      if (m.rapid || std::min(m.z0, m.z1) >= 0 || insideALetter(m.x0, m.y0)) continue;
      farthest = std::max(farthest, machining::WallClearance({m}, walls, 0));
    }
    EXPECT_LE(farthest, 0.5 + c.finish + 1 + 1e-3);
  }
}

// The pass beside a finely faceted island has a short arc about each corner; milled as its
// chord it would come up to the straightening threshold (0.0001) nearer the corner.
TEST_F(LaidOutTextTest, APassBesideAFinelyFacetedWallKeepsTheRadius) {
  const double pi = std::acos(-1.0);
  host::testing::PolylineBuilder b(d_->Graphics());
  machining::Ring island;
  for (int k = 0; k <= 1000; ++k) {
    const double x = 30 + 10 * std::cos(2 * pi * k / 1000), y = 30 + 10 * std::sin(2 * pi * k / 1000);
    if (k == 0)
      b.MoveTo(x, y);
    else
      b.LineTo(x, y);
    island.push_back({x, y});
  }
  AddTool(2, "Flat End Mill", 4);
  auto boundary = host::testing::AddRectangle(d_->Graphics(), 0, 0, 60, 60);
  auto e = NewEngine();
  e->SetParameter("FinalZDepth", Variant(-2.0));
  auto bs = MakeBlockSet(*e, {boundary, b.Graphic()}, 2);
  ASSERT_TRUE(bs && store_->InsertBlockSet(bs));
  ASSERT_TRUE(e->DoMillSide(*bs)) << ::testing::PrintToString(Texts());
  geometry::Contour path;
  ASSERT_TRUE(enginekit::ReadTrajectoryGraphic(
      *bs->GetGraphic()->Graphics().Find("Trajectory"), path));
  const auto moves = machining::MovesOfToolpath(path);
  EXPECT_GE(machining::WallClearance(moves, {island}, 0), 2 - 1e-6);
}

}  // namespace
}  // namespace sidemill::testing
