// Offset passes of a pocket: the generation limit, the distances of the generations, the
// last pass and its retry, the finish allowance, the raster kinds and a tool that does
// not fit.
#include <algorithm>
#include <cmath>
#include <limits>

#include "MillPocket.h"
#include "PocketValues.h"

namespace pocketmill::testing {
namespace {

using values::Area;
using values::Circle;
using values::Poly;
using values::Rect;

class PassTest : public ::testing::Test {
 protected:
  // The base contours of the shapes as the intake reads them.
  static geometry::Contours Read(const std::vector<values::Shape>& g) {
    return values::Job(Area(), g).contours.boundary;
  }
  static com::Expected<PocketPasses> Build(const PocketArea& area,
                                           const std::vector<values::Shape>& g) {
    return BuildPocketPasses(area, Read(g));
  }
  // The main fixture's contours: the 100 x 60 rectangle and circles of radius 8 at
  // (30, 30) and (70, 30).
  static std::vector<values::Shape> MainContours() {
    return {Rect(100, 60), Circle(30, 30, 8), Circle(70, 30, 8)};
  }
  // Heights of the passes grown from the boundary, in the order made, with their tags.
  static std::vector<std::pair<double, std::string>> Heights(const PocketPasses& p) {
    std::vector<std::pair<double, std::string>> out;
    const auto& w = p.work;
    for (int32_t i = 1; i < w.NumCont; ++i) {
      geometry::Contour c = w.Cont[i];
      geometry::ContourBoundingBox(c);
      out.emplace_back(c.yMax - c.yMin, c.ConType);
    }
    return out;
  }
};

TEST_F(PassTest, SpiralPassesStepInUntilNothingFits) {
  auto built = Build(Area(), {Rect(100, 60)});
  ASSERT_TRUE(built);
  EXPECT_EQ(built->maxGenerations, 52);
  const auto h = Heights(*built);
  const double want[] = {49.99998, 41.99996, 33.99994, 25.99992, 17.9999, 9.99988, 1.99986};
  ASSERT_EQ(h.size(), std::size(want));
  for (size_t i = 0; i < h.size(); ++i) EXPECT_NEAR(h[i].first, want[i], 1e-7) << i;
  EXPECT_EQ(h.front().second, "External");
  EXPECT_EQ(h.back().second, "Last");
  ASSERT_EQ(built->firstPasses.NumCont, 1);
  EXPECT_EQ(built->firstPasses.Cont[0].ConType, "External");
}

// A pass build that cannot offset the boundary fails with the engine's own message, and the
// engine answers why: the error of the geometry routine that refused its input, or the
// offset that found no room for the tool.
TEST_F(PassTest, AFailedOffsetInThePassBuildIsTheCauseOfTheFailure) {
  {
    SCOPED_TRACE("a routine refuses its input");
    geometry::Contours base = Read({Rect(100, 60)});
    // A side of the boundary that became an arc whose centre is no number, as no reader
    // makes one.
    auto& boundary = base.Cont[0];
    ASSERT_GT(boundary.NumSegm, 1);
    auto& side = boundary.Segm[1];
    side.SegType = geometry::segtype::kArc;
    side.R = 50;
    side.Rot = 1;
    side.xyCent = {std::numeric_limits<double>::quiet_NaN(), 0, 0};
    side.xyMid = side.xyBeg;
    auto built = BuildPocketPasses(Area(), base);
    ASSERT_FALSE(built);
    EXPECT_EQ(built.Error().Text(), "AngleFromSinCos: c is not finite");
    EXPECT_EQ(built.Error().code, com::E_INVALIDARG);
    EXPECT_EQ(built.Error().where, "NcGeometry");
    EXPECT_EQ(built.Error().messageId, msg::kFunctionFailed);
  }
  {
    SCOPED_TRACE("no room for the tool");
    auto built = Build(Area([](PocketArea& a) { a.toolDiameter = 70; }), {Rect(100, 60)});
    ASSERT_FALSE(built);
    EXPECT_EQ(built.Error().Text(), "the offset of contour 1 by 35 finds no room for the tool of diameter 70");
    EXPECT_EQ(built.Error().messageId, msg::kToolTooLarge);
  }
}

// A coordinate that is not a number makes the offset answer false without an error of a
// routine inside: the engine names the contour and what is wrong with it, never a tool
// that finds no room.
TEST_F(PassTest, ACoordinateThatIsNoNumberIsNamedNotCalledNoRoom) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    size_t contour;  // in the work contours: 0 the boundary, 1 the island
    size_t segment;
    double value;  // put in the segment's end (its start for the first segment)
    std::string why;
  };
  const Case cases[] = {
      {"in the island", 1, 1, kNaN, "the offset of contour 2 by 5: segment 2 has a coordinate that is not a finite number"},
      {"in the boundary", 0, 2, kNaN, "the offset of contour 1 by 5.00001: segment 3 has a coordinate that is not a finite number"},
      {"the boundary beyond any size", 0, 0, std::numeric_limits<double>::infinity(), "contour 1 has a coordinate that is not a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    geometry::Contours work = Read({Rect(100, 60), Poly({{40, 20}, {60, 20}, {60, 40}, {40, 40}})});
    ASSERT_EQ(work.NumCont, 2);
    auto& seg = work.Cont[c.contour].Segm.at(c.segment);
    (c.segment == 0 ? seg.xyBeg : seg.xyEnd)[1] = c.value;
    auto built = BuildPocketPasses(Area(), work);
    ASSERT_FALSE(built);
    EXPECT_EQ(built.Error().Text(), c.why);
    EXPECT_EQ(built.Error().code, com::E_INVALIDARG);
    EXPECT_EQ(built.Error().messageId, msg::kFunctionFailed);
  }
}

// A pass that does not close cannot be cut round: the pocket is not machined with that
// part left out, the toolpath fails naming the picked contour the pass came from.
TEST_F(PassTest, APassThatDoesNotCloseFailsTheToolpathNamingItsContour) {
  const PocketArea area = Area();
  auto built = Build(area, {Rect(100, 60), Poly({{40, 20}, {60, 20}, {60, 40}, {40, 40}})});
  ASSERT_TRUE(built);
  PocketPasses passes = *built;
  auto& work = passes.work;
  int32_t aroundIsland = -1;
  for (int32_t i = 2; i < work.NumCont && aroundIsland < 0; ++i)
    if (work.Cont[i].ParentIndex == 1) aroundIsland = i;
  ASSERT_GE(aroundIsland, 0);
  auto sound = MakeTrajectory(area, passes);
  ASSERT_TRUE(sound);
  EXPECT_GT(sound->NumSegm, 0);

  geometry::Contour& open = work.Cont[aroundIsland];
  ASSERT_GT(open.NumSegm, 2);
  open.NumSegm -= 1;
  open.Segm.resize(static_cast<size_t>(open.NumSegm));
  auto path = MakeTrajectory(area, passes);
  ASSERT_FALSE(path);
  EXPECT_EQ(path.Error().messageId, msg::kFunctionFailed);
  EXPECT_EQ(path.Error().Text(),
            "contour 2: an offset pass round it does not close and cannot be cut round; "
            "nothing is machined");
}

TEST_F(PassTest, AWideStepoverRetriesOnceAtASmallerDistance) {
  auto built = Build(Area([](PocketArea& a) { a.stepover = 6; }), {Rect(100, 32)});
  ASSERT_TRUE(built);
  const auto h = Heights(*built);
  ASSERT_EQ(h.size(), 3u);
  EXPECT_NEAR(h[0].first, 21.99998, 1e-7);
  EXPECT_NEAR(h[1].first, 9.99996, 1e-7);
  // 9.99996 cannot be offset by 6.00001 but can by 10 / 2.1.
  EXPECT_NEAR(h[2].first, 9.99996 - 2 * 10 / 2.1, 1e-7);
  EXPECT_EQ(h[2].second, "Last");
}

TEST_F(PassTest, FinishAllowanceMovesTheFirstPass) {
  {
    auto built = Build(Area([](PocketArea& a) { a.finishThickness = 0.5; }), {Rect(100, 60)});
    ASSERT_TRUE(built);
    const auto h = Heights(*built);
    EXPECT_NEAR(h[0].first, 60 - 2 * 5.50001, 1e-7);
    EXPECT_EQ(h[0].second, "External");
  }
  {
    auto built = Build(Area([](PocketArea& a) {
                         a.finishThickness = 0.5;
                         a.finishPass = true;
                       }),
                       {Rect(100, 60)});
    ASSERT_TRUE(built);
    const auto h = Heights(*built);
    EXPECT_NEAR(h[0].first, 60 - 2 * 5.00001, 1e-7);
    EXPECT_EQ(h[0].second, "ExternalFinish");
    EXPECT_NEAR(h[1].first, 60 - 2 * 5.00001 - 2 * 0.50001, 1e-7);
    EXPECT_EQ(built->firstPasses.Cont[0].ConType, "External");
  }
}

TEST_F(PassTest, RasterKindsBuildOneGenerationOrTwoWithAFinishPass) {
  for (const bool finish : {false, true}) {
    SCOPED_TRACE(finish);
    auto built = Build(Area([&](PocketArea& a) {
                         a.trajectory = PocketTrajectory::HorizontalZigZag;
                         a.finishThickness = finish ? 0.5 : 0.0;
                         a.finishPass = finish;
                       }),
                       {Rect(100, 60)});
    ASSERT_TRUE(built);
    EXPECT_EQ(Heights(*built).size(), finish ? 2u : 1u);
  }
}

TEST_F(PassTest, IslandsGetTheirOwnPassesAndLimits) {
  auto built = Build(Area(), MainContours());
  ASSERT_TRUE(built);
  const auto& first = built->firstPasses;
  std::vector<std::string> tags;
  for (int32_t i = 0; i < first.NumCont; ++i) tags.push_back(first.Cont[i].ConType);
  EXPECT_EQ(std::count(tags.begin(), tags.end(), "External"), 1);
  EXPECT_EQ(std::count(tags.begin(), tags.end(), "Internal"), 2);
  EXPECT_EQ(std::count(tags.begin(), tags.end(), "InternalBase"), 2);
  ASSERT_EQ(built->islandOffsets.NumCont, 2);
  // The island limits are the circles of radius 8 + 5.
  for (int32_t i = 0; i < 2; ++i) {
    geometry::Contour c = built->islandOffsets.Cont[i];
    geometry::ContourBoundingBox(c);
    EXPECT_NEAR(c.xMax - c.xMin, 26, 1e-6);
  }
}

TEST_F(PassTest, NoPassComesNearerAWallOrIslandThanTheToolRadius) {
  auto built = Build(Area(), MainContours());
  ASSERT_TRUE(built);
  const auto& w = built->work;
  auto check = [](double x, double y) {
    const double wall = std::min({x, 100 - x, y, 60 - y});
    EXPECT_GE(wall, 5 - 1e-6) << x << "," << y;
    EXPECT_GE(std::hypot(x - 30, y - 30), 13 - 1e-6) << x << "," << y;
    EXPECT_GE(std::hypot(x - 70, y - 30), 13 - 1e-6) << x << "," << y;
  };
  int passes = 0;
  for (int32_t i = 0; i < w.NumCont; ++i) {
    const auto& c = w.Cont[i];
    if (c.ConType == "ExternalBase" || c.ConType == "InternalBase") continue;
    ++passes;
    for (int32_t s = 0; s < c.NumSegm; ++s) {
      const auto& seg = c.Segm[s];
      check(seg.xyBeg[0], seg.xyBeg[1]);
      if (seg.IsArc()) check(seg.xyMid[0], seg.xyMid[1]);
    }
  }
  EXPECT_GT(passes, 3);
}

TEST_F(PassTest, AnIslandWhoseOffsetClosesItsMouthEnclosesAPocket) {
  // A C-shaped island 40 x 30 with a 20 x 18 inner room and a mouth 4 wide: grown by the
  // tool radius its mouth closes, and the room becomes a pocket of its own.
  auto island = Poly({{30, 15},
                      {70, 15},
                      {70, 45},
                      {30, 45},
                      {30, 32},
                      {40, 32},
                      {40, 39},
                      {60, 39},
                      {60, 21},
                      {40, 21},
                      {40, 28},
                      {30, 28}});
  auto built = Build(Area([](PocketArea& a) { a.stepover = 2; }), {Rect(100, 60), island});
  ASSERT_TRUE(built);
  std::vector<std::string> tags;
  for (int32_t i = 0; i < built->firstPasses.NumCont; ++i)
    tags.push_back(built->firstPasses.Cont[i].ConType);
  EXPECT_NE(std::find(tags.begin(), tags.end(), "Internal"), tags.end());
  EXPECT_NE(std::find(tags.begin(), tags.end(), "IntExt"), tags.end());
}

TEST_F(PassTest, AToolTooWideForThePocketBeeps) {
  struct Case {
    const char* what;
    std::vector<values::Shape> g;
  };
  for (auto& c : {Case{"island in a 12 x 12 pocket", {Rect(12, 12), Circle(6, 6, 1)}},
                  Case{"pocket narrower than the tool", {Rect(100, 8)}},
                  Case{"circle of radius 4.9", {Circle(50, 30, 4.9)}}}) {
    SCOPED_TRACE(c.what);
    auto built = Build(Area(), c.g);
    ASSERT_FALSE(built);
    EXPECT_EQ(built.Error().messageId, msg::kToolTooLarge);
  }
}

// The planner keeps nothing between calls: over generated pockets (rectangles with an
// island, circles and rings, with every trajectory, entry and direction), the same job planned
// twice, with another job planned between, gives the same plan move for move.
TEST_F(PassTest, APlanDependsOnlyOnItsJob) {
  auto same = [](const geometry::Contour& a, const geometry::Contour& b) {
    if (a.NumSegm != b.NumSegm) return false;
    for (int32_t i = 0; i < a.NumSegm; ++i) {
      const auto &s = a.Segm[i], &t = b.Segm[i];
      if (s.SegType != t.SegType || s.UpDown != t.UpDown || s.xyBeg != t.xyBeg ||
          s.xyEnd != t.xyEnd || s.xyMid != t.xyMid)
        return false;
    }
    return true;
  };
  std::vector<PocketJob> jobs;
  for (int k = 0; k < 4; ++k) {
    const double w = 60 + 17 * k, h = 40 + 9 * k;
    const PocketArea area = Area([&](PocketArea& a) {
      a.stepover = 2.5 + k;
      a.trajectory = k % 3 == 0   ? PocketTrajectory::Spiral
                     : k % 3 == 1 ? PocketTrajectory::HorizontalZigZag
                                  : PocketTrajectory::VerticalZigZag;
      a.entry = k % 2 ? PocketEntry::ZigZag : PocketEntry::Plunge;
      a.direction = k % 2 ? CutDirection::Climb : CutDirection::Conventional;
      a.depthPerPass = 2 + 0.5 * k;
      a.finishThickness = k == 2 ? 0.5 : 0;
      a.finishPass = k == 2;
    });
    const double ix = w / 2 - 5 - k, iy = h / 2 - 4;
    jobs.push_back(values::Job(area, {Rect(w, h), Poly({{ix, iy}, {ix + 8, iy}, {ix + 8, iy + 8}, {ix, iy + 8}})}));
    jobs.push_back(values::Job(area, {Circle(50, 50, 15 + 3 * k)}));
    jobs.push_back(values::Job(area, {Circle(50, 50, 30 + 3 * k), Circle(50, 50, 8)}));
  }
  std::vector<PocketPlan> first;
  for (const PocketJob& job : jobs) {
    auto plan = PlanPocket(job);
    ASSERT_TRUE(plan) << plan.Error().Text();
    ASSERT_GT(plan->path.NumSegm, 0);
    first.push_back(*plan);
  }
  for (size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(i);
    // Another job between, then this one again.
    ASSERT_TRUE(PlanPocket(jobs[(i + 1) % jobs.size()]));
    auto again = PlanPocket(jobs[i]);
    ASSERT_TRUE(again);
    EXPECT_TRUE(same(again->path, first[i].path));
    ASSERT_EQ(again->firstPasses.NumCont, first[i].firstPasses.NumCont);
    for (int32_t c = 0; c < first[i].firstPasses.NumCont; ++c) {
      EXPECT_EQ(again->firstPasses.Cont[c].ConType, first[i].firstPasses.Cont[c].ConType);
      EXPECT_TRUE(same(again->firstPasses.Cont[c], first[i].firstPasses.Cont[c]));
    }
    EXPECT_EQ(again->notices.size(), first[i].notices.size());
  }
}

}  // namespace
}  // namespace pocketmill::testing
