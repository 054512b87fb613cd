// The regions of positions the blade's low corner centre may take.
#include "ContourGeometry.h"
#include "GrooveFixture.h"
#include "LatheContours.h"

namespace grooving::testing::toolregion {
namespace {

using com::Variant;
using geometry::Contour;

struct Box {
  double x0, x1, y0, y1;
};

void ExpectBox(Contour c, const Box& want) {
  ASSERT_GT(c.NumSegm, 0);
  geometry::ContourBoundingBox(c);
  EXPECT_NEAR(c.xMin, want.x0, 1e-7);
  EXPECT_NEAR(c.xMax, want.x1, 1e-7);
  EXPECT_NEAR(c.yMin, want.y0, 1e-7);
  EXPECT_NEAR(c.yMax, want.y1, 1e-7);
}

// A closed outline of lines through the points.
Contour Closed(const Points& p) {
  Contour c;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    c.AddSegment(geometry::lathe::LineMove(a.first, a.second, b.first, b.second, 0));
  }
  return c;
}

class ToolRegionTest : public GrooveTest {
 protected:
  void TubeBlank() { FlatBlank({{0, 5}, {100, 5}, {100, 25}, {0, 25}}); }
  std::shared_ptr<Groove> Prepared(const char* type, const char* side, const Points& contour) {
    auto e = NewEngine();
    e->SetParameter("CAM_TurningTrajectoryType", Variant(type));
    e->SetParameter("CAM_TurningDirection", Variant(side));
    const int32_t prepared = Prepare(*e, contour);
    EXPECT_EQ(prepared, 0) << (Texts().empty() ? "" : Texts().back());
    return prepared == 0 ? e : nullptr;
  }
};

TEST_F(ToolRegionTest, RegionsOfTheExamplesStartNearTheLowEndAndTurnTheirWay) {
  struct Case {
    const char* name;
    const char* type;
    const char* side;
    bool tube;
    Points contour;
    PathCase which;
    Box region;
    std::pair<double, double> start;  // the vertex nearest the work contour's low end
    int16_t orientation;
  } cases[] = {
      {"G1",
       "Turn",
       "External",
       false,
       kG1,
       PathCase::TurnExternal,
       {40.6, 46.2, 20.600001, 25},
       {40.6, 25},
       1},
      {"G2",
       "Turn",
       "Internal",
       true,
       {{40, 2}, {40, 9}, {50, 9}, {50, 2}},
       PathCase::TurnInternal,
       {40.6, 46.2, 5, 8.399999},
       {40.6, 5},
       -1},
      {"G3",
       "Face",
       "External",
       false,
       {{105, 18}, {94, 18}, {94, 10}, {105, 10}},
       PathCase::Face,
       {94.600001, 100, 10.6, 14.2},
       {100, 10.6},
       1},
      {"G4",
       "Face",
       "External",
       false,
       {{-5, 10}, {6, 10}, {6, 18}, {-5, 18}},
       PathCase::BackFace,
       {0, 5.399999, 10.6, 14.2},
       {0, 10.6},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.tube) TubeBlank();
    tool_->SetPropByName("CAM_ToolOrientation", Variant(""));
    auto e = Prepared(c.type, c.side, c.contour);
    ASSERT_TRUE(e);
    Contour region;
    ASSERT_TRUE(e->ToolRegion(c.which, region));
    ExpectBox(region, c.region);
    EXPECT_NEAR(region.Segm[0].xyBeg[0], c.start.first, 1e-6);
    EXPECT_NEAR(region.Segm[0].xyBeg[1], c.start.second, 1e-6);
    EXPECT_EQ(geometry::ContourOrientation(region), c.orientation);
  }
}

// A blade as wide as its two corners has both corner centres at one point: the copy of the
// centre area moved back by the blade's span is the area itself, moved by the nudge alone.
// Where the area is thicker than the nudge, the region is the area less the nudge; an area
// thinner than the nudge lies clear of its copy, and no region is made: false, with the
// copy left in the argument, not an exception out of the boolean.
TEST_F(ToolRegionTest, BladeWideAsTwoCornersGivesTheAreaMovedByTheNudgeAlone) {
  tool_->SetPropByName("CAM_ToolCornerRadius", Variant(2.0));
  auto e = Prepared("Turn", "External", kG1);
  ASSERT_TRUE(e);
  Contour region;
  ASSERT_TRUE(e->ToolRegion(PathCase::TurnExternal, region));
  ExpectBox(region, {42.2, 47.8, 22.200001, 25});

  e->ContCentreArea = Closed({{42, 25}, {42, 25 - 5e-7}, {48, 25 - 5e-7}, {48, 25}});
  bool made = true;
  EXPECT_NO_THROW(made = e->ToolRegion(PathCase::TurnExternal, region));
  EXPECT_FALSE(made);
  const Contour& area = e->ContCentreArea;
  ASSERT_EQ(region.NumSegm, area.NumSegm);
  for (int32_t i = 0; i < area.NumSegm; ++i) {
    EXPECT_NEAR(region.Segm[i].xyBeg[0], area.Segm[i].xyBeg[0], 1e-12) << i;
    EXPECT_NEAR(region.Segm[i].xyBeg[1], area.Segm[i].xyBeg[1] + 1e-6, 1e-12) << i;
    EXPECT_NEAR(region.Segm[i].xyEnd[0], area.Segm[i].xyEnd[0], 1e-12) << i;
    EXPECT_NEAR(region.Segm[i].xyEnd[1], area.Segm[i].xyEnd[1] + 1e-6, 1e-12) << i;
  }
}

// No region is an answer, not a failure of the geometry underneath.
TEST_F(ToolRegionTest, WithoutARegionTheAnswerIsFalse) {
  struct Case {
    const char* name;
    double width;
    bool emptyWork, narrowArea;
  } cases[] = {
      // A centre area narrower than the blade's span: the copy moved back by the span lies
      // wholly beside it. (A groove exactly as wide as the blade is cut by plunging, its
      // finish allowance kept on the floor: it has its strip of positions.)
      {"groove narrower than the blade", 10, false, true},
      {"no work contour", 4, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tool_->SetPropByName("CAM_ToolWidth", Variant(c.width));
    tool_->SetPropByName("CAM_ToolOrientation", Variant(""));
    auto e = Prepared("Turn", "External", kG1);
    ASSERT_TRUE(e);
    if (c.emptyWork) e->ContWork = Contour{};
    // 9.1 across, a tenth short of the span.
    if (c.narrowArea) e->ContCentreArea = Closed({{40.4, 25}, {40.4, 20.4}, {49.5, 20.4}, {49.5, 25}});
    Contour region;
    bool made = true;
    EXPECT_NO_THROW(made = e->ToolRegion(PathCase::TurnExternal, region));
    EXPECT_FALSE(made);
  }
}

}  // namespace
}  // namespace grooving::testing::toolregion

namespace grooving::testing::toolregion {
namespace {

// Notches in the floor of a region, right of a ridge whose peak V = (46,14) lies inside the
// stock: the low corner cannot follow the floor down into a notch narrower than the blade,
// so a notch whose far side comes back to V's height within W is closed by a line from V to
// where a probe along +x meets that side. A blade as wide as its two corners makes the
// region the centre area itself, moved up by the nudge of 1e-6, so the area is drawn as the
// region is wanted.
TEST_F(ToolRegionTest, NotchesNarrowerThanTheBladeBesideAPeakInTheStockAreClosed) {
  const double n = 1e-6;  // the nudge
  struct Case {
    const char* name;
    Points farSide;   // from the notch's floor at (49,11) on, to x 60
    double blankTop;  // the stock's top
    Points want;      // the region from its vertex nearest the work contour's low end
  } cases[] = {
      {"far side back above V within W: closed at the probe's hit",
       {{49.5, 14.5}, {60, 14.5}},
       25,
       {{40, 20},
        {40, 10 + n},
        {44, 10 + n},
        {46, 14 + n},
        {49 + (14 + n - 1e-5 - 11 - n) / 7, 14 + n - 1e-5},
        {49.5, 14.5 + n},
        {60, 14.5 + n},
        {60, 20},
        {40, 20}}},
      {"far side below V: stays open",
       {{49.2, 13.5}, {60, 13.5}},
       25,
       {{40, 20},
        {40, 10 + n},
        {44, 10 + n},
        {46, 14 + n},
        {47, 11 + n},
        {49, 11 + n},
        {49.2, 13.5 + n},
        {60, 13.5 + n},
        {60, 20},
        {40, 20}}},
      // The far side ends 6e-5 above the probe, 1e-5 in x beyond the hit.
      {"a hit within 1e-4 in x of its segment's end snaps to that end",
       {{49.5, 14.00005}, {60, 14.00005}},
       25,
       {{40, 20},
        {40, 10 + n},
        {44, 10 + n},
        {46, 14 + n},
        {49.5, 14.00005 + n},
        {60, 14.00005 + n},
        {60, 20},
        {40, 20}}},
      {"V on the stock's outline is no candidate",
       {{49.5, 14.5}, {60, 14.5}},
       14 + n,
       {{40, 20},
        {40, 10 + n},
        {44, 10 + n},
        {46, 14 + n},
        {47, 11 + n},
        {49, 11 + n},
        {49.5, 14.5 + n},
        {60, 14.5 + n},
        {60, 20},
        {40, 20}}},
  };
  tool_->SetPropByName("CAM_ToolCornerRadius", Variant(2.0));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tool_->SetPropByName("CAM_ToolOrientation", Variant(""));
    auto e = Prepared("Turn", "External", kG1);
    ASSERT_TRUE(e);
    Points area = {{40, 20}, {40, 10}, {44, 10}, {46, 14}, {47, 11}, {49, 11}};
    area.insert(area.end(), c.farSide.begin(), c.farSide.end());
    area.push_back({60, 20});
    e->ContCentreArea = Closed(area);
    e->ContBlank = Closed({{0, 0}, {100, 0}, {100, c.blankTop}, {0, c.blankTop}});
    Contour region;
    ASSERT_TRUE(e->ToolRegion(PathCase::TurnExternal, region));
    ExpectPath(region, c.want, 1e-7);
  }
}

}  // namespace
}  // namespace grooving::testing::toolregion
