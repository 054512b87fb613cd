// The toolpath of the main fixture (a 100 x 60 rectangle with two round islands): the
// operation it leaves, and for every trajectory kind no gouge and no missed material.
#include <algorithm>
#include <cmath>

#include "ContourGeometry.h"
#include "PocketFixture.h"
#include "PocketValues.h"

namespace pocketmill::testing {
namespace {

using com::Variant;
using geometry::Segment;

// Distance from a point to a move in the plane.
double DistanceTo(const Segment& s, double x, double y) {
  if (s.IsArc() || s.IsCircle()) {
    const double dx = x - s.xyCent[0], dy = y - s.xyCent[1];
    const double r = std::hypot(dx, dy);
    if (s.IsCircle() || (r > 1e-12 && geometry::PointInArcSweep(s, s.xyCent[0] + dx / r * s.R,
                                                                s.xyCent[1] + dy / r * s.R)))
      return std::fabs(r - s.R);
    return std::min(std::hypot(x - s.xyBeg[0], y - s.xyBeg[1]),
                    std::hypot(x - s.xyEnd[0], y - s.xyEnd[1]));
  }
  const double ux = s.xyEnd[0] - s.xyBeg[0], uy = s.xyEnd[1] - s.xyBeg[1];
  const double len2 = ux * ux + uy * uy;
  double t = len2 > 0 ? ((x - s.xyBeg[0]) * ux + (y - s.xyBeg[1]) * uy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - s.xyBeg[0] - t * ux, y - s.xyBeg[1] - t * uy);
}

// The area of the fixture's block sets (MakeBlockSet): the defaults with a tool of
// diameter 10, the final depth -5 in passes of 2.5 and stepover 4; then `edit`.
PocketArea BlockSetArea(const std::function<void(PocketArea&)>& edit = {}) {
  return values::MetricDefaults(10, [&](PocketArea& a) {
    values::SetDepth(a, -5, 2.5);
    a.stepover = 4;
    if (edit) edit(a);
  });
}

// The main fixture's contours as values.
std::vector<values::Shape> MainShapes() {
  return {values::Rect(100, 60), values::Circle(30, 30, 8), values::Circle(70, 30, 8)};
}

// The planner's toolpath of the job.
geometry::Contour Path(const PocketJob& job) {
  auto plan = PlanPocket(job);
  EXPECT_TRUE(plan);
  return plan ? plan->path : geometry::Contour();
}

class ToolpathTest : public PocketTest {
 protected:
  // The toolpath the engine computes for the block set as it stands.
  geometry::Contour Path(MillPocket& e, jobstore::CAMBlockSet& bs) {
    geometry::Contour path;
    e.SetParameters(bs);
    auto job = e.ReadJob(bs, "test");
    EXPECT_TRUE(job);
    auto plan = job ? PlanPocket(*job) : com::Expected<PocketPlan>(com::Failure{});
    EXPECT_TRUE(plan);
    if (plan) path = plan->path;
    return path;
  }
};

TEST_F(ToolpathTest, DoMillPocketAttachesAJoinedTrajectoryAtBothLevels) {
  auto e = NewEngine();
  auto bs = MakeBlockSet(*e, MainContours());
  ASSERT_TRUE(e->DoMillPocket(*bs));
  EXPECT_TRUE(sink_->Boxes().empty());
  auto trajectory = bs->GetGraphic()->Graphics().Find("Trajectory");
  ASSERT_TRUE(trajectory);
  auto path = testing::Path(values::Job(BlockSetArea(), MainShapes()));
  ASSERT_GT(path.NumSegm, 10);
  bool at25 = false, at5 = false;
  for (int32_t i = 0; i < path.NumSegm; ++i) {
    const Segment& s = path.Segm[i];
    if (i > 0) {
      const Segment& p = path.Segm[i - 1];
      EXPECT_NEAR(p.xyEnd[0], s.xyBeg[0], 1e-6) << i;
      EXPECT_NEAR(p.xyEnd[1], s.xyBeg[1], 1e-6) << i;
      EXPECT_NEAR(p.xyEnd[2], s.xyBeg[2], 1e-6) << i;
    }
    if (s.UpDown == 1) {
      at25 = at25 || std::fabs(s.xyBeg[2] + 2.5) < 1e-9;
      at5 = at5 || std::fabs(s.xyBeg[2] + 5) < 1e-9;
      EXPECT_TRUE(std::fabs(s.xyBeg[2] + 2.5) < 1e-9 || std::fabs(s.xyBeg[2] + 5) < 1e-9) << i;
    }
  }
  EXPECT_TRUE(at25);
  EXPECT_TRUE(at5);
}

TEST_F(ToolpathTest, NoGougeAndNoMissedMaterialForEveryTrajectoryKind) {
  struct Case {
    const char* what;
    std::function<void(PocketArea&)> edit;
  };
  const Case cases[] = {
      {"Spiral Plunge", {}},
      {"Spiral ZigZag", [](PocketArea& a) { a.entry = PocketEntry::ZigZag; }},
      {"Horizontal Zig-Zag Plunge",
       [](PocketArea& a) { a.trajectory = PocketTrajectory::HorizontalZigZag; }},
      {"Vertical Zig-Zag Plunge, conventional",
       [](PocketArea& a) {
         a.trajectory = PocketTrajectory::VerticalZigZag;
         a.direction = CutDirection::Conventional;
       }},
      {"Spiral Plunge, finished",
       [](PocketArea& a) {
         a.finishThickness = 0.5;
         a.finishPass = true;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto path = testing::Path(values::Job(BlockSetArea(c.edit), MainShapes()));
    std::vector<Segment> cuts;
    int gouges = 0;
    for (int32_t i = 0; i < path.NumSegm; ++i) {
      const Segment& s = path.Segm[i];
      if (s.UpDown == 0 || std::max(s.xyBeg[2], s.xyEnd[2]) >= 0) continue;
      std::vector<std::pair<double, double>> pts{{s.xyBeg[0], s.xyBeg[1]},
                                                 {s.xyEnd[0], s.xyEnd[1]}};
      if (s.IsArc()) pts.emplace_back(s.xyMid[0], s.xyMid[1]);
      for (const auto& [x, y] : pts) {
        const double wall = std::min({x, 100 - x, y, 60 - y});
        if (wall < 5 - 1e-6 || std::hypot(x - 30, y - 30) < 13 - 1e-6 ||
            std::hypot(x - 70, y - 30) < 13 - 1e-6)
          ++gouges;
      }
      if (s.UpDown == 1 && std::fabs(s.xyBeg[2] + 5) < 1e-9 && std::fabs(s.xyEnd[2] + 5) < 1e-9)
        cuts.push_back(s);
    }
    EXPECT_EQ(gouges, 0);
    ASSERT_FALSE(cuts.empty());
    int missed = 0;
    for (double x = 0.125; x < 100; x += 0.25)
      for (double y = 0.125; y < 60; y += 0.25) {
        if (std::hypot(x - 30, y - 30) <= 8 || std::hypot(x - 70, y - 30) <= 8) continue;
        // Corners a round tool cannot reach.
        const double cx = std::clamp(x, 5.0, 95.0), cy = std::clamp(y, 5.0, 55.0);
        if ((cx != x && cy != y) && std::hypot(x - cx, y - cy) > 5) continue;
        bool covered = false;
        for (const auto& s : cuts)
          if (DistanceTo(s, x, y) <= 5 + 2e-5) {
            covered = true;
            break;
          }
        if (!covered) ++missed;
      }
    EXPECT_EQ(missed, 0);
  }
}

TEST_F(ToolpathTest, NoMoveCutsThroughAWallThatJutsIntoThePocket) {
  // A wedge of wall, narrower than the tool, hangs into the pocket from its top side: the
  // rows on both sides of it end on its pass, and the way from one side to the other must
  // go round it, not through it.
  const std::vector<std::pair<double, double>> wall = {{0, 0},   {100, 0}, {100, 60}, {55, 60},
                                                       {50, 15}, {45, 60}, {0, 60}};
  std::vector<Segment> sides;
  for (size_t i = 0; i < wall.size(); ++i) {
    Segment s;
    s.SegType = geometry::segtype::kLine;
    s.xyBeg = {wall[i].first, wall[i].second, 0};
    s.xyEnd = {wall[(i + 1) % wall.size()].first, wall[(i + 1) % wall.size()].second, 0};
    sides.push_back(s);
  }
  for (const char* trajectory : {"Spiral", "Horizontal Zig-Zag", "Vertical Zig-Zag"}) {
    SCOPED_TRACE(trajectory);
    const PocketArea area =
        BlockSetArea([&](PocketArea& a) { a.trajectory = TrajectoryOf(trajectory); });
    auto path = testing::Path(values::Job(area, {values::Poly(wall)}));
    ASSERT_GT(path.NumSegm, 10);
    int gouges = 0;
    for (int32_t i = 0; i < path.NumSegm; ++i) {
      const Segment& s = path.Segm[i];
      if (s.IsArc() || s.UpDown == 0 || std::max(s.xyBeg[2], s.xyEnd[2]) >= 0) continue;
      for (int k = 0; k <= 20; ++k) {
        const double x = s.xyBeg[0] + (s.xyEnd[0] - s.xyBeg[0]) * k / 20;
        const double y = s.xyBeg[1] + (s.xyEnd[1] - s.xyBeg[1]) * k / 20;
        for (const auto& side : sides)
          if (DistanceTo(side, x, y) < 5 - 1e-4) ++gouges;
      }
    }
    EXPECT_EQ(gouges, 0);
  }
}

TEST_F(ToolpathTest, WallPassesLeaveTheWallOnAQuarterArc) {
  // A 60 x 60 pocket: its first pass is a square of side 50; the tool leaves it on an
  // arc of radius D / 4 that turns into the cleared side.
  auto path = testing::Path(values::Job(BlockSetArea(), {values::Rect(60, 60)}));
  int exits = 0;
  for (int32_t i = 0; i < path.NumSegm; ++i) {
    const Segment& s = path.Segm[i];
    if (!s.IsArc() || std::fabs(s.R - 2.5) > 1e-6) continue;
    ++exits;
    // It starts on the wall pass and ends inside it.
    const double x0 = s.xyBeg[0], y0 = s.xyBeg[1], x1 = s.xyEnd[0], y1 = s.xyEnd[1];
    EXPECT_NEAR(std::min({x0 - 5, 55 - x0, y0 - 5, 55 - y0}), 0, 1e-4);
    EXPECT_GT(std::min({x1 - 5, 55 - x1, y1 - 5, 55 - y1}), 1e-3);
  }
  EXPECT_GE(exits, 1);
}

TEST_F(ToolpathTest, RegenerationGivesTheSameToolpath) {
  auto e = NewEngine();
  auto bs = MakeBlockSet(*e, MainContours());
  ASSERT_TRUE(e->DoMillPocket(*bs));
  const auto first = Path(*NewEngine(), *bs);
  for (const bool upd : {true, false}) {
    ASSERT_TRUE(NewEngine()->UpdateBlockSet(*bs, upd));
    const auto again = Path(*NewEngine(), *bs);
    ASSERT_EQ(again.NumSegm, first.NumSegm);
    for (int32_t i = 0; i < first.NumSegm; ++i) {
      EXPECT_EQ(again.Segm[i].UpDown, first.Segm[i].UpDown);
      for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(again.Segm[i].xyEnd[k], first.Segm[i].xyEnd[k]);
    }
  }
  EXPECT_TRUE(sink_->Boxes().empty());
}

TEST_F(ToolpathTest, AFailedRegenerationKeepsTheOldTrajectory) {
  auto e = NewEngine();
  auto bs = MakeBlockSet(*e, MainContours());
  ASSERT_TRUE(e->DoMillPocket(*bs));
  auto old = bs->GetGraphic()->Graphics().Find("Trajectory");
  ASSERT_TRUE(old);
  const auto oldCount = old->Graphics().Count();
  toolSet_->GetToolByPosition(1)->SetPropByName("Diameter", Variant(70.0));
  sink_->Clear();
  EXPECT_FALSE(NewEngine()->UpdateBlockSet(*bs, true));
  EXPECT_EQ(Texts(), std::vector<std::string>{"Tool Diameter is too large."});
  EXPECT_EQ(Titles(), std::vector<std::string>{kCheckTitle});
  EXPECT_EQ(sink_->Beeps().size(), 1u);
  auto now = bs->GetGraphic()->Graphics().Find("Trajectory");
  EXPECT_EQ(now, old);
  EXPECT_EQ(now->Graphics().Count(), oldCount);
}

}  // namespace
}  // namespace pocketmill::testing
