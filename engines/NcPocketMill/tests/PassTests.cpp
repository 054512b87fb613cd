// Offset passes of a pocket: the generation limit, the distances of the generations, the
// last pass and its retry, the finish allowance, the raster kinds and a tool that does
// not fit.
#include <algorithm>
#include <cmath>
#include <limits>

#include "PocketFixture.h"

namespace pocketmill::testing {
namespace {

using com::Variant;

class PassTest : public PocketTest {
 protected:
  // An engine whose checks passed with D = 10, stepover 4 and the given overrides.
  std::shared_ptr<MillPocket> Engine(std::vector<std::pair<const char*, Variant>> set = {}) {
    auto e = NewEngine();
    e->SetParameter("Diameter", Variant(10.0));
    e->SetParameter("FinalZDepth", Variant(-5.0));
    e->SetParameter("CAM_MillOffsetAmount", Variant(4.0));
    for (const auto& [name, value] : set) e->SetParameter(name, value);
    EXPECT_TRUE(e->CheckOptions());
    return e;
  }
  bool Build(MillPocket& e, const std::vector<host::GraphicPtr>& g) {
    if (!e.ReadContours(*SetOf(g))) return false;
    int16_t done = 0;
    return e.BuildPocketPasses(done);
  }
  host::GraphicPtr Rect(double w, double h) { return Poly({{0, 0}, {w, 0}, {w, h}, {0, h}}); }
  // Heights of the passes grown from the boundary, in the order made, with their tags.
  static std::vector<std::pair<double, std::string>> Heights(MillPocket& e) {
    std::vector<std::pair<double, std::string>> out;
    auto& w = e.lists.WorkContours;
    for (int32_t i = 1; i < w.NumCont; ++i) {
      geometry::Contour c = w.Cont[i];
      geometry::ContourBoundingBox(c);
      out.emplace_back(c.yMax - c.yMin, c.ConType);
    }
    return out;
  }
};

TEST_F(PassTest, SpiralPassesStepInUntilNothingFits) {
  auto e = Engine();
  ASSERT_TRUE(Build(*e, {Rect(100, 60)}));
  EXPECT_EQ(e->MaxPassGenerations, 52);
  const auto h = Heights(*e);
  const double want[] = {49.99998, 41.99996, 33.99994, 25.99992, 17.9999, 9.99988, 1.99986};
  ASSERT_EQ(h.size(), std::size(want));
  for (size_t i = 0; i < h.size(); ++i) EXPECT_NEAR(h[i].first, want[i], 1e-7) << i;
  EXPECT_EQ(h.front().second, "External");
  EXPECT_EQ(h.back().second, "Last");
  ASSERT_EQ(e->lists.ContsFirst.NumCont, 1);
  EXPECT_EQ(e->lists.ContsFirst.Cont[0].ConType, "External");
  EXPECT_TRUE(sink_->Boxes().empty());
}

// A pass build that cannot offset the boundary fails with the engine's own message, and the
// engine answers why: the error of the geometry routine that refused its input, or the
// offset that found no room for the tool.
TEST_F(PassTest, AFailedOffsetInThePassBuildIsTheCauseOfTheFailure) {
  {
    SCOPED_TRACE("a routine refuses its input");
    auto e = Engine();
    ASSERT_TRUE(e->ReadContours(*SetOf({Rect(100, 60)})));
    // A side of the boundary that became an arc whose centre is no number, as no reader
    // makes one.
    auto& boundary = e->lists.WorkContours.Cont[0];
    ASSERT_GT(boundary.NumSegm, 1);
    auto& side = boundary.Segm[1];
    side.SegType = geometry::segtype::kArc;
    side.R = 50;
    side.Rot = 1;
    side.xyCent = {std::numeric_limits<double>::quiet_NaN(), 0, 0};
    side.xyMid = side.xyBeg;
    int16_t done = 0;
    sink_->Clear();
    EXPECT_FALSE(e->BuildPocketPasses(done));
    ASSERT_TRUE(e->LastFailure());
    EXPECT_EQ(e->LastFailure()->Text(), "AngleFromSinCos: c is not finite");
    EXPECT_EQ(e->LastFailure()->code, com::E_INVALIDARG);
    EXPECT_EQ(e->LastFailure()->where, "NcGeometry");
    ASSERT_EQ(sink_->Boxes().size(), 1u);
    EXPECT_EQ(sink_->Boxes()[0].request.title, LoadLangString(msg::kPocketMillingTitle));
  }
  {
    SCOPED_TRACE("no room for the tool");
    auto e = Engine({{"Diameter", Variant(70.0)}});
    sink_->Clear();
    EXPECT_FALSE(Build(*e, {Rect(100, 60)}));
    ASSERT_TRUE(e->LastFailure());
    EXPECT_EQ(e->LastFailure()->Text(), "the offset of contour 1 by 35 finds no room for the tool of diameter 70");
    ASSERT_EQ(sink_->Boxes().size(), 1u);
    EXPECT_NE(sink_->Boxes()[0].request.text.find("Tool Diameter is too large"), std::string::npos)
        << sink_->Boxes()[0].request.text;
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
    auto e = Engine();
    ASSERT_TRUE(e->ReadContours(*SetOf({Rect(100, 60), Poly({{40, 20}, {60, 20}, {60, 40}, {40, 40}})})));
    auto& work = e->lists.WorkContours;
    ASSERT_EQ(work.NumCont, 2);
    auto& seg = work.Cont[c.contour].Segm.at(c.segment);
    (c.segment == 0 ? seg.xyBeg : seg.xyEnd)[1] = c.value;
    int16_t done = 0;
    sink_->Clear();
    EXPECT_FALSE(e->BuildPocketPasses(done));
    ASSERT_TRUE(e->LastFailure());
    EXPECT_EQ(e->LastFailure()->Text(), c.why);
    EXPECT_EQ(e->LastFailure()->code, com::E_INVALIDARG);
    ASSERT_EQ(sink_->Boxes().size(), 1u);
    EXPECT_EQ(sink_->Boxes()[0].request.text.find("Tool Diameter is too large"), std::string::npos)
        << sink_->Boxes()[0].request.text;
  }
}

// A pass that does not close cannot be cut round: the pocket is not machined with that
// part left out, the toolpath fails naming the picked contour the pass came from.
TEST_F(PassTest, APassThatDoesNotCloseFailsTheToolpathNamingItsContour) {
  auto e = Engine();
  ASSERT_TRUE(Build(*e, {Rect(100, 60), Poly({{40, 20}, {60, 20}, {60, 40}, {40, 40}})}));
  auto& work = e->lists.WorkContours;
  int32_t aroundIsland = -1;
  for (int32_t i = 2; i < work.NumCont && aroundIsland < 0; ++i)
    if (work.Cont[i].ParentIndex == 1) aroundIsland = i;
  ASSERT_GE(aroundIsland, 0);
  geometry::Contour sound;
  ASSERT_TRUE(e->MakeTrajectory(sound));
  EXPECT_FALSE(e->LastFailure());

  geometry::Contour& open = work.Cont[aroundIsland];
  ASSERT_GT(open.NumSegm, 2);
  open.NumSegm -= 1;
  open.Segm.resize(static_cast<size_t>(open.NumSegm));
  geometry::Contour path;
  bool uncut = false;
  EXPECT_FALSE(e->MakeTrajectory(path, &uncut));
  EXPECT_TRUE(uncut);
  EXPECT_EQ(path.NumSegm, 0);
  ASSERT_TRUE(e->LastFailure());
  EXPECT_EQ(e->LastFailure()->Text(),
            "contour 2: an offset pass round it does not close and cannot be cut round; "
            "nothing is machined");
}

TEST_F(PassTest, AWideStepoverRetriesOnceAtASmallerDistance) {
  auto e = Engine({{"CAM_MillOffsetAmount", Variant(6.0)}});
  ASSERT_TRUE(Build(*e, {Rect(100, 32)}));
  const auto h = Heights(*e);
  ASSERT_EQ(h.size(), 3u);
  EXPECT_NEAR(h[0].first, 21.99998, 1e-7);
  EXPECT_NEAR(h[1].first, 9.99996, 1e-7);
  // 9.99996 cannot be offset by 6.00001 but can by 10 / 2.1.
  EXPECT_NEAR(h[2].first, 9.99996 - 2 * 10 / 2.1, 1e-7);
  EXPECT_EQ(h[2].second, "Last");
}

TEST_F(PassTest, FinishAllowanceMovesTheFirstPass) {
  {
    auto e = Engine({{"CAM_MillFinishThickness", Variant(0.5)},
                     {"CAM_MillFinishFinishPassCut", Variant(int16_t{0})}});
    ASSERT_TRUE(Build(*e, {Rect(100, 60)}));
    const auto h = Heights(*e);
    EXPECT_NEAR(h[0].first, 60 - 2 * 5.50001, 1e-7);
    EXPECT_EQ(h[0].second, "External");
  }
  {
    auto e = Engine({{"CAM_MillFinishThickness", Variant(0.5)}});
    ASSERT_TRUE(Build(*e, {Rect(100, 60)}));
    const auto h = Heights(*e);
    EXPECT_NEAR(h[0].first, 60 - 2 * 5.00001, 1e-7);
    EXPECT_EQ(h[0].second, "ExternalFinish");
    EXPECT_NEAR(h[1].first, 60 - 2 * 5.00001 - 2 * 0.50001, 1e-7);
    EXPECT_EQ(e->lists.ContsFirst.Cont[0].ConType, "External");
  }
}

TEST_F(PassTest, RasterKindsBuildOneGenerationOrTwoWithAFinishPass) {
  for (const bool finish : {false, true}) {
    SCOPED_TRACE(finish);
    auto e = Engine({{"CAM_MillTrajectoryType", Variant("Horizontal Zig-Zag")},
                     {"CAM_MillFinishThickness", Variant(finish ? 0.5 : 0.0)}});
    ASSERT_TRUE(Build(*e, {Rect(100, 60)}));
    EXPECT_EQ(Heights(*e).size(), finish ? 2u : 1u);
  }
}

TEST_F(PassTest, IslandsGetTheirOwnPassesAndLimits) {
  auto e = Engine();
  ASSERT_TRUE(Build(*e, MainContours()));
  const auto& first = e->lists.ContsFirst;
  std::vector<std::string> tags;
  for (int32_t i = 0; i < first.NumCont; ++i) tags.push_back(first.Cont[i].ConType);
  EXPECT_EQ(std::count(tags.begin(), tags.end(), "External"), 1);
  EXPECT_EQ(std::count(tags.begin(), tags.end(), "Internal"), 2);
  EXPECT_EQ(std::count(tags.begin(), tags.end(), "InternalBase"), 2);
  ASSERT_EQ(e->lists.IslandOffsetContours.NumCont, 2);
  // The island limits are the circles of radius 8 + 5.
  for (int32_t i = 0; i < 2; ++i) {
    geometry::Contour c = e->lists.IslandOffsetContours.Cont[i];
    geometry::ContourBoundingBox(c);
    EXPECT_NEAR(c.xMax - c.xMin, 26, 1e-6);
  }
}

TEST_F(PassTest, NoPassComesNearerAWallOrIslandThanTheToolRadius) {
  auto e = Engine();
  ASSERT_TRUE(Build(*e, MainContours()));
  const auto& w = e->lists.WorkContours;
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
  auto e = Engine({{"CAM_MillOffsetAmount", Variant(2.0)}});
  ASSERT_TRUE(Build(*e, {Rect(100, 60), island}));
  std::vector<std::string> tags;
  for (int32_t i = 0; i < e->lists.ContsFirst.NumCont; ++i)
    tags.push_back(e->lists.ContsFirst.Cont[i].ConType);
  EXPECT_NE(std::find(tags.begin(), tags.end(), "Internal"), tags.end());
  EXPECT_NE(std::find(tags.begin(), tags.end(), "IntExt"), tags.end());
}

TEST_F(PassTest, AToolTooWideForThePocketBeeps) {
  struct Case {
    const char* what;
    std::vector<host::GraphicPtr> g;
  };
  for (auto& c : {Case{"island in a 12 x 12 pocket", {Rect(12, 12), Circle(6, 6, 1)}},
                  Case{"pocket narrower than the tool", {Rect(100, 8)}},
                  Case{"circle of radius 4.9", {Circle(50, 30, 4.9)}}}) {
    SCOPED_TRACE(c.what);
    sink_->Clear();
    auto e = Engine();
    EXPECT_FALSE(Build(*e, c.g));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Tool Diameter is too large."});
    EXPECT_EQ(Titles(), std::vector<std::string>{kCheckTitle});
    EXPECT_EQ(sink_->Beeps().size(), 1u);
  }
}

}  // namespace
}  // namespace pocketmill::testing
