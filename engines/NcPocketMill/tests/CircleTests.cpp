// Circular pockets: one circle and a ring are cleared by circular spirals, everything
// else (other trajectories, a misfit, centres apart, the island listed first) by the
// general passes.
#include <cmath>

#include "MillPocket.h"
#include "PocketValues.h"

namespace pocketmill::testing {
namespace {

using values::Circle;

class CircleTest : public ::testing::Test {
 protected:
  // The plan of the circles with D = 10, one level from 0 to -5, spiral and plunge.
  bool Mill(const std::vector<values::Shape>& g, double stepover,
            PocketTrajectory trajectory = PocketTrajectory::Spiral) {
    job_ = values::Job(values::Area([&](PocketArea& a) {
                         a.stepover = stepover;
                         a.trajectory = trajectory;
                       }),
                       g);
    auto plan = PlanPocket(job_);
    plan_ = plan ? std::move(plan).Value() : PocketPlan{};
    return plan.HasValue();
  }
  int ChainMoves() const {
    int n = 0;
    for (int32_t i = 0; i < plan_.path.NumSegm; ++i)
      if (plan_.path.Segm[i].UpDown == 1) ++n;
    return n;
  }
  PocketJob job_;
  PocketPlan plan_;
};

TEST_F(CircleTest, OneCircleIsClearedByASpiralFromTheCentre) {
  ASSERT_TRUE(Mill({Circle(50, 50, 20)}, 3));
  ASSERT_TRUE(MillCircles(job_.area, job_.circles));
  EXPECT_EQ(plan_.path.NumSegm, 24);
  EXPECT_EQ(ChainMoves(), 20);
  // The first pass is the wall circle of the tool centre.
  ASSERT_EQ(plan_.firstPasses.NumCont, 1);
  geometry::Contour first = plan_.firstPasses.Cont[0];
  geometry::ContourBoundingBox(first);
  EXPECT_NEAR(first.xMax - first.xMin, 30, 1e-6);
  EXPECT_TRUE(plan_.notices.empty());
}

TEST_F(CircleTest, ARingIsClearedFromTheIslandOut) {
  ASSERT_TRUE(Mill({Circle(50, 50, 50), Circle(50, 50, 20)}, 4));
  ASSERT_TRUE(MillCircles(job_.area, job_.circles));
  EXPECT_EQ(ChainMoves(), 25);
  EXPECT_TRUE(plan_.notices.empty());
}

TEST_F(CircleTest, OtherCasesTakeTheGeneralPasses) {
  struct Case {
    const char* what;
    std::vector<values::Shape> g;
    PocketTrajectory trajectory;
  };
  for (auto& c : {Case{"zig-zag", {Circle(50, 50, 20)}, PocketTrajectory::HorizontalZigZag},
                  Case{"centres apart", {Circle(50, 50, 50), Circle(50, 50 + 2e-6, 20)}, PocketTrajectory::Spiral},
                  Case{"island first", {Circle(50, 50, 20), Circle(50, 50, 50)}, PocketTrajectory::Spiral}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Mill(c.g, 4, c.trajectory));
    // The general passes plan it: no spiral of circles.
    EXPECT_FALSE(MillCircles(job_.area, job_.circles));
    EXPECT_EQ(job_.contours.boundary.Cont[0].ConType, "ExternalBase");
  }
  // Listed island first, the first circle alone is milled: no pass reaches beyond it.
  const geometry::Contour& path = plan_.path;
  for (int32_t i = 0; i < path.NumSegm; ++i) {
    if (path.Segm[i].UpDown != 1) continue;
    EXPECT_LE(std::hypot(path.Segm[i].xyEnd[0] - 50, path.Segm[i].xyEnd[1] - 50), 15 + 1e-4);
  }
}

}  // namespace
}  // namespace pocketmill::testing
