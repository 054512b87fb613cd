// Circular pockets: one circle and a ring are cleared by circular spirals, everything
// else (other trajectories, a misfit, centres apart, the island listed first) by the
// general passes.
#include <cmath>

#include "PocketFixture.h"

namespace pocketmill::testing {
namespace {

using com::Variant;

class CircleTest : public PocketTest {
 protected:
  // The toolpath of the circles with D = 10, one level from 0 to -5, spiral and plunge.
  bool Mill(const std::vector<host::GraphicPtr>& g, double stepover,
            const char* trajectory = "Spiral") {
    engine_ = NewEngine();
    engine_->SetParameter("Diameter", Variant(10.0));
    engine_->SetParameter("FinalZDepth", Variant(-5.0));
    engine_->SetParameter("CAM_MillDepthOnPass", Variant(5.0));
    engine_->SetParameter("CAM_MillOffsetAmount", Variant(stepover));
    engine_->SetParameter("CAM_MillTrajectoryType", Variant(trajectory));
    EXPECT_TRUE(engine_->CheckOptions());
    path_ = geometry::Contour();
    return engine_->ComputePath(*SetOf(g), path_);
  }
  int ChainMoves() const {
    int n = 0;
    for (int32_t i = 0; i < path_.NumSegm; ++i)
      if (path_.Segm[i].UpDown == 1) ++n;
    return n;
  }
  std::shared_ptr<MillPocket> engine_;
  geometry::Contour path_;
};

TEST_F(CircleTest, OneCircleIsClearedByASpiralFromTheCentre) {
  ASSERT_TRUE(Mill({Circle(50, 50, 20)}, 3));
  EXPECT_EQ(path_.NumSegm, 24);
  EXPECT_EQ(ChainMoves(), 20);
  // The first pass is the wall circle of the tool centre.
  ASSERT_EQ(engine_->lists.ContsFirst.NumCont, 1);
  geometry::Contour first = engine_->lists.ContsFirst.Cont[0];
  geometry::ContourBoundingBox(first);
  EXPECT_NEAR(first.xMax - first.xMin, 30, 1e-6);
  EXPECT_TRUE(sink_->Boxes().empty());
}

TEST_F(CircleTest, ARingIsClearedFromTheIslandOut) {
  ASSERT_TRUE(Mill({Circle(50, 50, 50), Circle(50, 50, 20)}, 4));
  EXPECT_EQ(ChainMoves(), 25);
  EXPECT_TRUE(sink_->Boxes().empty());
}

TEST_F(CircleTest, OtherCasesTakeTheGeneralPasses) {
  struct Case {
    const char* what;
    std::vector<host::GraphicPtr> g;
    const char* trajectory;
  };
  for (auto& c : {Case{"zig-zag", {Circle(50, 50, 20)}, "Horizontal Zig-Zag"},
                  Case{"centres apart", {Circle(50, 50, 50), Circle(50, 50 + 2e-6, 20)}, "Spiral"},
                  Case{"island first", {Circle(50, 50, 20), Circle(50, 50, 50)}, "Spiral"}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Mill(c.g, 4, c.trajectory));
    // The general passes leave the boundary and its passes in the work list.
    EXPECT_GT(engine_->lists.WorkContours.NumCont, 1);
    EXPECT_EQ(engine_->lists.WorkContours.Cont[0].ConType, "ExternalBase");
  }
  // Listed island first, the first circle alone is milled: no pass reaches beyond it.
  for (int32_t i = 0; i < path_.NumSegm; ++i) {
    if (path_.Segm[i].UpDown != 1) continue;
    EXPECT_LE(std::hypot(path_.Segm[i].xyEnd[0] - 50, path_.Segm[i].xyEnd[1] - 50), 15 + 1e-4);
  }
}

}  // namespace
}  // namespace pocketmill::testing
