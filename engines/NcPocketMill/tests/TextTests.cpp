// Text pockets and letter holes: letters milled as pockets of their own, a text inside a
// boundary with its holes milled after the main pocket, and holes the tool cannot enter.
#include <algorithm>
#include <cmath>

#include "HostText.h"
#include "LetterWalls.h"
#include "PocketFixture.h"
#include "PocketValues.h"

namespace pocketmill::testing {
namespace {

using com::Variant;

using PointRun = std::vector<std::pair<double, double>>;

using values::AB;

// The area of Operation's block sets for the tool of diameter `d`: the defaults with the
// final depth -2 and stepover 0.4 d.
PocketArea OperationArea(double d) {
  return values::MetricDefaults(d, [&](PocketArea& a) {
    values::SetDepth(a, -2, 20);
    a.stepover = d * 0.4;
  });
}

class TextTest : public PocketTest {
 protected:
  // The text "AB" as the host gives it.
  host::GraphicPtr TextAB(double bx = 50) { return Text(AB(bx)); }
  // An operation over the graphics with the tool of diameter `d` at position 2.
  jobstore::CAMBlockSetPtr Operation(MillPocket& e, const std::vector<host::GraphicPtr>& g,
                                     double d) {
    AddTool(2, "Flat End Mill", d);
    e.SetParameter("ToolNumber", Variant(int32_t{2}));
    e.SetParameter("FinalZDepth", Variant(-2.0));
    e.SetParameter("CAM_MillOffsetAmount", Variant(d * 0.4));
    return e.CreateBlockSet(*SetOf(g));
  }
  // The toolpath planned for the job; the plan is kept in plan_.
  geometry::Contour PathOf(const PocketJob& job) {
    auto plan = PlanPocket(job);
    EXPECT_TRUE(plan);
    plan_ = plan ? std::move(plan).Value() : PocketPlan{};
    return plan_.path;
  }
  // The toolpath planned for the block set's job, as the engine reads it.
  geometry::Contour PathOf(jobstore::CAMBlockSet& bs) {
    auto e = NewEngine();
    e->SetParameters(bs);
    auto job = e->ReadJob(bs, "test");
    EXPECT_TRUE(job);
    if (!job) return {};
    return PathOf(*job);
  }
  // The smallest distance of a cutting or feed move's points below the top from the
  // letter edges.
  static double Clearance(const geometry::Contour& path, const std::vector<PointRun>& edges) {
    double best = 1e9;
    for (int32_t i = 0; i < path.NumSegm; ++i) {
      const auto& s = path.Segm[i];
      if (s.UpDown == 0 || std::max(s.xyBeg[2], s.xyEnd[2]) >= 0) continue;
      for (const auto& p : {s.xyBeg, s.xyEnd})
        for (const auto& run : edges)
          for (size_t k = 0; k + 1 < run.size(); ++k) {
            const double ax = run[k].first, ay = run[k].second;
            const double ux = run[k + 1].first - ax, uy = run[k + 1].second - ay;
            const double t =
                std::clamp(((p[0] - ax) * ux + (p[1] - ay) * uy) / (ux * ux + uy * uy), 0.0, 1.0);
            best = std::min(best, std::hypot(p[0] - ax - t * ux, p[1] - ay - t * uy));
          }
    }
    return best;
  }
  PocketPlan plan_;
};

TEST_F(TextTest, EachLetterIsAPocketJoinedByOneRapidLine) {
  auto e = NewEngine();
  auto bs = Operation(*e, {TextAB()}, 4);
  ASSERT_TRUE(e->DoMillPocket(*bs));
  EXPECT_TRUE(sink_->Boxes().empty());
  EXPECT_TRUE(bs->GetGraphic()->Graphics().Find("Trajectory"));
  // The first passes are those of both letters.
  auto path = PathOf(values::TextJob(OperationArea(4), AB()));
  std::vector<std::string> tags;
  for (int32_t i = 0; i < plan_.firstPasses.NumCont; ++i)
    tags.push_back(plan_.firstPasses.Cont[i].ConType);
  EXPECT_EQ(std::count(tags.begin(), tags.end(), "External"), 2);
  EXPECT_EQ(std::count(tags.begin(), tags.end(), "InternalBase"), 3);

  const std::vector<PointRun> edges = {{{0, 0}, {40, 0}, {40, 60}, {0, 60}, {0, 0}},
                                       {{10, 30}, {10, 50}, {30, 50}, {30, 30}, {10, 30}},
                                       {{50, 0}, {90, 0}, {90, 60}, {50, 60}, {50, 0}},
                                       {{60, 10}, {60, 25}, {80, 25}, {80, 10}, {60, 10}},
                                       {{60, 35}, {60, 50}, {80, 50}, {80, 35}, {60, 35}}};
  EXPECT_GE(Clearance(path, edges), 2 - 1e-6);
  // Exactly one rapid line crosses from the A (x < 45) to the B (x > 45).
  int crossings = 0;
  for (int32_t i = 0; i < path.NumSegm; ++i) {
    const auto& s = path.Segm[i];
    if ((s.xyBeg[0] < 45) != (s.xyEnd[0] < 45)) {
      ++crossings;
      EXPECT_EQ(s.UpDown, 0);
      // The rapid crosses above the material, not through the web between the letters.
      EXPECT_GT(std::min(s.xyBeg[2], s.xyEnd[2]), 0) << "rapid at depth";
    }
  }
  EXPECT_EQ(crossings, 1);
}

// Letters laid out from the font reach the pocket engine: each is milled inside its
// outline, never closer to an edge than the tool's radius, to the depth.
TEST_F(TextTest, LaidOutLettersArePocketedClearOfTheirEdges) {
  hosttext::Register();
  struct Unregister {
    ~Unregister() { hosttext::Unregister(); }
  } unregister;
  for (const char* word : {"O", "B8"}) {
    SCOPED_TRACE(word);
    sink_->Clear();
    auto text = host::testing::AddText(d_->Graphics(), word, 0, 0, 20);
    auto e = NewEngine();
    auto bs = Operation(*e, {text}, 1);
    ASSERT_TRUE(e->DoMillPocket(*bs)) << ::testing::PrintToString(Texts());
    const auto moves = machining::MovesOfToolpath(PathOf(*bs));
    const auto walls = machining::LetterRings(hosttext::LayOut(*text));
    ASSERT_GE(walls.size(), 2u);
    EXPECT_GE(machining::WallClearance(moves, walls, 0), 0.5 - 1e-6);
    double deepest = 0;
    for (const auto& m : moves) deepest = std::min({deepest, m.z0, m.z1});
    EXPECT_NEAR(deepest, -2, 1e-9);
    // The reader put the text's mode back: it shows no letters of its own.
    EXPECT_EQ(text->Graphics().Count(), 0);
  }
}

// The pass beside a finely faceted wall has a short arc about each corner; milled as its chord
// it would come up to the flattening threshold (0.001) nearer the corner than the radius.
TEST_F(TextTest, APassBesideAFinelyFacetedWallKeepsTheRadius) {
  const values::Points facets = values::Facets(30, 30, 10, 100);
  machining::Ring island;
  for (const auto& [x, y] : facets) island.push_back({x, y});
  const machining::Ring boundary = {{0, 0}, {60, 0}, {60, 60}, {0, 60}, {0, 0}};
  auto e = NewEngine();
  auto bs = Operation(*e, {Poly({{0, 0}, {60, 0}, {60, 60}, {0, 60}}), Poly(facets)}, 4);
  ASSERT_TRUE(e->DoMillPocket(*bs)) << ::testing::PrintToString(Texts());
  const auto moves = machining::MovesOfToolpath(PathOf(
      values::Job(OperationArea(4), {values::Rect(60, 60), values::Faceted(30, 30, 10, 100)})));
  EXPECT_GE(machining::WallClearance(moves, {island}, 0), 2 - 1e-6);
  EXPECT_GE(machining::WallClearance(moves, {boundary}, 0), 2 - 1e-6);
}

TEST_F(TextTest, TextWithAnotherGraphicIsRefusedSilently) {
  auto e = NewEngine();
  auto bs = Operation(*e, {TextAB(), Poly({{-10, -10}, {200, -10}, {200, 100}, {-10, 100}})}, 4);
  EXPECT_FALSE(e->DoMillPocket(*bs));
  EXPECT_TRUE(sink_->Boxes().empty());
  EXPECT_FALSE(bs->GetGraphic()->Graphics().Find("Trajectory"));
}

TEST_F(TextTest, HolesOfLettersInsideABoundaryAreMilledAfterTheMainPocket) {
  auto e = NewEngine();
  auto bs = Operation(*e, {Poly({{-20, -20}, {110, -20}, {110, 80}, {-20, 80}}), TextAB()}, 4);
  ASSERT_TRUE(e->DoMillPocket(*bs));
  EXPECT_TRUE(sink_->Boxes().empty());
  auto path = PathOf(values::Job(
      OperationArea(4), {values::Poly({{-20, -20}, {110, -20}, {110, 80}, {-20, 80}})}, AB()));
  const auto& first = plan_.firstPasses;
  ASSERT_GE(first.NumCont, 3);
  for (int32_t i = first.NumCont - 3; i < first.NumCont; ++i)
    EXPECT_EQ(first.Cont[i].ConType, "IntExt");
  // Every hole is cut: a cutting move lies inside each.
  for (const auto& [x0, y0, x1, y1] :
       {std::array<double, 4>{10, 30, 30, 50}, std::array<double, 4>{60, 10, 80, 25},
        std::array<double, 4>{60, 35, 80, 50}}) {
    bool cut = false;
    for (int32_t i = 0; i < path.NumSegm; ++i) {
      const auto& s = path.Segm[i];
      cut = cut || (s.UpDown == 1 && s.xyBeg[0] > x0 && s.xyBeg[0] < x1 && s.xyBeg[1] > y0 &&
                    s.xyBeg[1] < y1);
    }
    EXPECT_TRUE(cut) << x0 << "," << y0;
  }
}

TEST_F(TextTest, HolesTooSmallForTheToolAreReportedOnce) {
  auto e = NewEngine();
  // A 16 mm tool enters the 20 x 20 hole but neither 20 x 15 hole.
  auto bs =
      Operation(*e, {Poly({{-40, -40}, {200, -40}, {200, 100}, {-40, 100}}), TextAB(100)}, 16);
  EXPECT_TRUE(e->DoMillPocket(*bs));
  EXPECT_EQ(Texts(), std::vector<std::string>{
                         "Some letter holes are too small for the tool and were left unmilled."});
  EXPECT_EQ(Titles(), std::vector<std::string>{"CAM Pocket Milling"});
  EXPECT_TRUE(sink_->Beeps().empty());
  EXPECT_TRUE(bs->GetGraphic()->Graphics().Find("Trajectory"));
}

}  // namespace
}  // namespace pocketmill::testing
