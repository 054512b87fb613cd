// The lathe commands' region geometry: the splits' base angle, the end extensions, the
// portion around a click and the side of a region.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>

#include "ContourFixtures.h"
#include "ContourSplit.h"
#include "DefineIntersections.h"
#include "LatheContours.h"
#include "PointIntoContour.h"

namespace geometry {
namespace {

using testing::Dump;
using testing::MakeArc;
using testing::MakeLine;
using testing::Polyline;
using Points = std::vector<std::pair<double, double>>;

// The fixture blank: (0, 0)–(100, 0)–(100, 25)–(0, 25).
Contour Blank() { return Polyline({{0, 0}, {100, 0}, {100, 25}, {0, 25}}, true); }

int32_t Crossings(const Contour& blank, const Contour& work) {
  IntersTwoCont inter;
  DefineIntersections().RunIntersect(blank, work, inter);
  return inter.NumInt;
}

// The area a contour of lines encloses.
double LineArea(const Contour& c) {
  double a = 0;
  for (int32_t i = 0; i < c.NumSegm; ++i)
    a += c.Segm[i].xyBeg[0] * c.Segm[i].xyEnd[1] - c.Segm[i].xyEnd[0] * c.Segm[i].xyBeg[1];
  return std::fabs(a) / 2;
}

// The signed distance of an arc's centre from its chord.
double CentreOffset(const Segment& s) {
  const double d = std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]);
  const double ux = (s.xyEnd[0] - s.xyBeg[0]) / d, uy = (s.xyEnd[1] - s.xyBeg[1]) / d;
  return (s.xyCent[0] - s.xyBeg[0]) * -uy + (s.xyCent[1] - s.xyBeg[1]) * ux;
}

// ---- SplitContourAtPoint with a base angle ----------------------------------------------

TEST(SplitBaseAngle, VertexLeavesContourUnchanged) {
  Contour c = Polyline({{0, 0}, {10, 0}, {10, 10}}, false);
  const std::string before = Dump(c);
  SplitContourAtPoint(c, 10, 0, 1.0);
  EXPECT_EQ(Dump(c), before);
}

TEST(SplitBaseAngle, PointOffLineSplitsAtFirstProbeCrossing) {
  Contour c = Polyline({{0, 0}, {10, 0}}, false);
  SplitContourAtPoint(c, 5, 0.5, 1.0);
  ASSERT_EQ(c.NumSegm, 2);
  // The probe at 1 rad of half-length 1 through (5, 0.5) is the first to reach y = 0.
  const double x = 5 - 0.5 / std::tan(1.0);
  EXPECT_NEAR(c.Segm[0].xyEnd[0], x, 1e-9);
  EXPECT_NEAR(c.Segm[0].xyEnd[1], 0, 1e-12);
  EXPECT_NEAR(c.Segm[1].xyBeg[0], x, 1e-9);
  // The default base angle splits elsewhere.
  Contour d = Polyline({{0, 0}, {10, 0}}, false);
  SplitContourAtPoint(d, 5, 0.5);
  ASSERT_EQ(d.NumSegm, 2);
  EXPECT_GT(std::fabs(d.Segm[0].xyEnd[0] - x), 1e-3);
}

TEST(SplitBaseAngle, FarPointLeavesContourUnchanged) {
  Contour c = Polyline({{0, 0}, {10, 0}}, false);
  const std::string before = Dump(c);
  SplitContourAtPoint(c, 5, 1.5, 1.0);
  EXPECT_EQ(Dump(c), before);
}

// ---- End extensions and fitting ---------------------------------------------------------

struct FitCase {
  const char* name;
  Points work;
  Points extended;  // after ExtendWorkContourEnds then FitWorkContourToBlank
  int32_t crossings;
};

class FitTable : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTable, EndsMoveOutOfTheBlank) {
  const FitCase& k = GetParam();
  Contour w = Polyline(k.work, false);
  const Contour blank = Blank();
  lathe::ExtendWorkContourEnds(w, blank);
  lathe::FitWorkContourToBlank(w, blank);
  ASSERT_EQ(w.NumSegm, static_cast<int32_t>(k.extended.size()) - 1);
  for (int32_t i = 0; i < w.NumSegm; ++i) {
    EXPECT_NEAR(w.Segm[i].xyBeg[0], k.extended[i].first, 1e-12) << i;
    EXPECT_NEAR(w.Segm[i].xyBeg[1], k.extended[i].second, 1e-12) << i;
    EXPECT_NEAR(w.Segm[i].xyEnd[0], k.extended[i + 1].first, 1e-12) << i;
    EXPECT_NEAR(w.Segm[i].xyEnd[1], k.extended[i + 1].second, 1e-12) << i;
    EXPECT_NEAR(w.Segm[i].L,
                std::hypot(w.Segm[i].xyEnd[0] - w.Segm[i].xyBeg[0],
                           w.Segm[i].xyEnd[1] - w.Segm[i].xyBeg[1]),
                1e-12);
  }
  EXPECT_EQ(Crossings(blank, w), k.crossings);
}

INSTANTIATE_TEST_SUITE_P(
    LatheRegion, FitTable,
    ::testing::Values(
        FitCase{"GrooveOutsideEnds",
                {{40, 30}, {40, 20}, {50, 20}, {50, 30}},
                {{40, 30}, {40, 20}, {50, 20}, {50, 30}},
                2},
        FitCase{"EndsOnOutline",
                {{40, 25}, {40, 20}, {50, 20}, {50, 25}},
                {{40, 25.0001}, {40, 20}, {50, 20}, {50, 25.0001}},
                2},
        FitCase{"EndInsideTwiceExtended",
                {{40, 30}, {40, 20}, {50, 20}, {50, 23}},
                {{40, 30}, {40, 20}, {50, 20}, {50, 23.0002}},
                1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExtendWorkContourEnds, ExtendsLineEndOnOutlineEvenWhenItStaysOn) {
  // The exception of the fitting (a line end whose extension stays on the outline) does
  // not hold for the plain extension.
  Contour w = Polyline({{10, 25}, {20, 25}, {20, 30}}, false);
  Contour f = w;
  lathe::ExtendWorkContourEnds(w, Blank());
  EXPECT_NEAR(w.Segm[0].xyBeg[0], 9.9999, 1e-12);
  EXPECT_NEAR(w.Segm[0].xyBeg[1], 25, 1e-12);
  lathe::FitWorkContourToBlank(f, Blank());
  EXPECT_NEAR(f.Segm[0].xyBeg[0], 10, 1e-12);  // step D then lifted it off the outline
  EXPECT_NEAR(f.Segm[0].xyBeg[1], 25.00002, 1e-12);
}

TEST(FitWorkContourToBlank, LineOnTopEdgeBetweenArcsMovesUpAndArcsFollow) {
  Contour w;
  w.AddSegment(MakeArc(30, 30, 25, 30, 30, 25, 5, 1));
  w.AddSegment(MakeLine(30, 25, 40, 25));
  w.AddSegment(MakeArc(40, 30, 40, 25, 45, 30, 5, 1));
  const Segment before[3] = {w.Segm[0], w.Segm[1], w.Segm[2]};
  lathe::FitWorkContourToBlank(w, Blank());
  EXPECT_NEAR(w.Segm[1].xyBeg[1], 25.00002, 1e-12);
  EXPECT_NEAR(w.Segm[1].xyEnd[1], 25.00002, 1e-12);
  EXPECT_EQ(PointIntoContour().PointInsideContour(Blank(), 35, w.Segm[1].xyBeg[1]), -1);
  for (int32_t i : {0, 2}) {
    const Segment& a = w.Segm[i];
    EXPECT_NEAR(std::hypot(a.xyBeg[0] - a.xyCent[0], a.xyBeg[1] - a.xyCent[1]), a.R, 1e-9);
    EXPECT_NEAR(std::hypot(a.xyEnd[0] - a.xyCent[0], a.xyEnd[1] - a.xyCent[1]), a.R, 1e-9);
    // The old centre's signed distance from the new chord is kept.
    Segment old = a;
    old.xyCent = before[i].xyCent;
    EXPECT_NEAR(CentreOffset(a), CentreOffset(old), 1e-9);
  }
  EXPECT_NEAR(w.Segm[0].xyEnd[1], 25.00002, 1e-12);
  EXPECT_NEAR(w.Segm[2].xyBeg[1], 25.00002, 1e-12);
}

TEST(FitWorkContourToBlank, InnerHalfCircleOnOutlineKeepsItsShape) {
  Contour w;
  w.AddSegment(MakeLine(40, 30, 40, 25));
  w.AddSegment(MakeArc(45, 25, 40, 25, 50, 25, 5, 1));
  w.AddSegment(MakeLine(50, 25, 50, 30));
  lathe::FitWorkContourToBlank(w, Blank());
  EXPECT_NEAR(w.Segm[1].xyCent[0], 45, 1e-12);
  EXPECT_NEAR(w.Segm[1].xyCent[1], 25, 1e-12);
  EXPECT_NEAR(w.Segm[1].R, 5, 1e-12);
}

// ---- The portion around the click -------------------------------------------------------

const Points kTwoDips{{10, 30}, {10, 20}, {20, 20}, {20, 30},
                      {30, 30}, {30, 20}, {40, 20}, {40, 30}};

TEST(FindWorkContourPortion, ClickOnSecondDipGivesThatDip) {
  Contour w = Polyline(kTwoDips, false), portion;
  ASSERT_TRUE(lathe::FindWorkContourPortion(w, Blank(), 35, 20, 150, 1.0, portion));
  const Points want{{30, 25}, {30, 20}, {40, 20}, {40, 25}};
  ASSERT_EQ(portion.NumSegm, 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(portion.Segm[i].xyBeg[0], want[i].first, 1e-9);
    EXPECT_NEAR(portion.Segm[i].xyBeg[1], want[i].second, 1e-9);
    EXPECT_NEAR(portion.Segm[i].xyEnd[0], want[i + 1].first, 1e-9);
    EXPECT_NEAR(portion.Segm[i].xyEnd[1], want[i + 1].second, 1e-9);
  }
  EXPECT_EQ(w.NumSegm, 11);  // the work contour stays split at its four crossings
}

TEST(FindWorkContourPortion, ClickBeyondProbeLengthGivesNothing) {
  Contour w = Polyline(kTwoDips, false), portion;
  EXPECT_FALSE(lathe::FindWorkContourPortion(w, Blank(), 35, 40, 150, 1.0, portion));
  EXPECT_EQ(portion.NumSegm, 0);
}

TEST(FindWorkContourPortion, ClickOnStretchBeforeFirstCrossingGivesNothing) {
  Contour w = Polyline({{15, 20}, {20, 20}, {20, 30}, {30, 30}, {30, 20}, {40, 20}, {40, 30}},
                       false),
          portion;
  EXPECT_FALSE(lathe::FindWorkContourPortion(w, Blank(), 17, 19, 150, 1.0, portion));
}

TEST(FindWorkContourPortion, CrossingFoundOnlyAgainstReversedBlankIsUsed) {
  // The corner (0, 0) is a crossing only against the blank reversed.
  const Contour blank = Blank();
  Contour w = Polyline({{0, -10}, {0, 0}, {10, 10}, {10, 30}}, false), portion;
  Contour reversed = blank;
  ReverseContour(reversed);
  IntersTwoCont forward, backward;
  DefineIntersections().RunIntersect(w, blank, forward);
  DefineIntersections().RunIntersect(w, reversed, backward);
  ASSERT_EQ(forward.NumInt, 1);
  ASSERT_EQ(backward.NumInt, 2);
  ASSERT_TRUE(lathe::FindWorkContourPortion(w, blank, 5, 4, 150, 1.0, portion));
  ASSERT_EQ(portion.NumSegm, 2);
  EXPECT_NEAR(portion.Segm[0].xyBeg[0], 0, 1e-9);
  EXPECT_NEAR(portion.Segm[0].xyBeg[1], 0, 1e-9);
  EXPECT_NEAR(portion.Segm[1].xyEnd[0], 10, 1e-9);
  EXPECT_NEAR(portion.Segm[1].xyEnd[1], 25, 1e-9);
}

TEST(FindWorkContourPortion, UnusableClickOrViewGivesNothing) {
  const double nan = std::nan("");
  for (auto [x, y, s] : {std::tuple{35.0, 20.0, 0.0}, std::tuple{35.0, 20.0, -150.0},
                         std::tuple{35.0, 20.0, nan}, std::tuple{nan, 20.0, 150.0},
                         std::tuple{35.0, HUGE_VAL, 150.0}}) {
    Contour w = Polyline(kTwoDips, false), portion;
    EXPECT_FALSE(lathe::FindWorkContourPortion(w, Blank(), x, y, s, 1.0, portion));
  }
}

// ---- The side of a region ---------------------------------------------------------------

// The blank split by a work contour: the smaller piece (the groove) first.
std::pair<Contour, Contour> GrooveAndRest(const Contour& g) {
  lathe::BlankSplit split;
  EXPECT_TRUE(lathe::TrimWorkContourToBlank(g, Blank(), split, 1.0));
  if (LineArea(split.pieceA) < LineArea(split.pieceB)) return {split.pieceA, split.pieceB};
  return {split.pieceB, split.pieceA};
}

TEST(RegionSide, GrooveRegionIsExternalTheOtherInternal) {
  const Contour g = Polyline({{40, 30}, {40, 20}, {50, 20}, {50, 30}}, false);
  const auto [groove, rest] = GrooveAndRest(g);
  ASSERT_GT(groove.NumSegm, 0);
  EXPECT_STREQ(lathe::RegionSide(g, Blank(), groove), lathe::kSideExternal);
  EXPECT_STREQ(lathe::RegionSide(g, Blank(), rest), lathe::kSideInternal);
}

// The side as picked: the groove outside its floor is "External" whichever way the
// contour was drawn, while RegionSide names the side of the contour's run.
TEST(RegionRadialSide, TheRegionOutsideTheContourIsExternalWhicheverWayItRuns) {
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "drawn towards the chuck" : "drawn from the chuck");
    Contour g = Polyline({{40, 30}, {40, 20}, {50, 20}, {50, 30}}, false);
    if (reversed) ReverseContour(g);
    const auto [groove, rest] = GrooveAndRest(g);
    ASSERT_GT(groove.NumSegm, 0);
    EXPECT_STREQ(lathe::RegionRadialSide(g, Blank(), groove), lathe::kSideExternal);
    EXPECT_STREQ(lathe::RegionRadialSide(g, Blank(), rest), lathe::kSideInternal);
    EXPECT_STREQ(lathe::RegionSide(g, Blank(), groove), reversed ? lathe::kSideInternal : lathe::kSideExternal);
  }
  // Only walls square to the axis: the side of the run decides.
  const Contour wall = Polyline({{40, 30}, {40, 10}}, false);
  const Contour left = Polyline({{0, 0}, {40, 0}, {40, 25}, {0, 25}}, true);
  EXPECT_STREQ(lathe::RegionRadialSide(wall, Blank(), left), lathe::RegionSide(wall, Blank(), left));
}

// A stored operation's run side gives back the side picked, from the stock it started
// from or the stock it left, and the side picked gives back the run side.
TEST(RadialSideOfRunSide, GivesTheSidePickedFromTheStoredRunSideAndBack) {
  struct Case {
    const char* name;
    Points work;
  } cases[] = {
      {"groove", {{40, 30}, {40, 20}, {50, 20}, {50, 30}}},
      {"turned shoulder", {{40, 30}, {40, 15}, {110, 15}}},
      {"taper and arc-free step", {{30, 30}, {35, 22}, {60, 22}, {60, 12}, {110, 12}}},
  };
  for (const auto& c : cases) {
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (reversed ? ", drawn reversed" : ""));
      Contour g = Polyline(c.work, false);
      if (reversed) ReverseContour(g);
      const auto [a, b] = GrooveAndRest(g);
      for (const Contour* region : {&a, &b}) {
        const std::string run = lathe::RegionSide(g, Blank(), *region);
        const std::string picked = lathe::RegionRadialSide(g, Blank(), *region);
        EXPECT_EQ(lathe::RadialSideOfRunSide(g, Blank(), run), picked);
        EXPECT_EQ(lathe::RadialSideOfRunSide(g, Blank(), picked), run);
        // The stock the operation leaves is the other piece: the answer is the same.
        const Contour& left = region == &a ? b : a;
        EXPECT_EQ(lathe::RadialSideOfRunSide(g, left, run), picked);
      }
    }
  }
  // Only walls square to the axis: the run side stands.
  const Contour wall = Polyline({{40, 30}, {40, 10}}, false);
  EXPECT_STREQ(lathe::RadialSideOfRunSide(wall, Blank(), "Internal"), lathe::kSideInternal);
  EXPECT_STREQ(lathe::RadialSideOfRunSide(wall, Blank(), "External"), lathe::kSideExternal);
}

TEST(RegionSide, NoProbeInsideTheBlankIsExternal) {
  const Contour outside = Polyline({{0, 40}, {100, 40}}, false);
  EXPECT_STREQ(lathe::RegionSide(outside, Blank(), Blank()), lathe::kSideExternal);
  EXPECT_STREQ(lathe::RegionSide(Contour{}, Blank(), Blank()), lathe::kSideExternal);
}

TEST(RegionSide, ProbeOnTheRegionOutlineIsInternal) {
  const Contour work = Polyline({{10, 10}, {20, 10}}, false);
  const double y = 10 + 0.0001;
  const Contour region = Polyline({{0, y}, {100, y}, {100, 25}, {0, 25}}, true);
  EXPECT_STREQ(lathe::RegionSide(work, Blank(), region), lathe::kSideInternal);
}

// ---- Trimming the work contour to its stretch through the blank ---------------------------

namespace trimcases {

// The shaft's turning profile T: it crosses the blank at (40, 25) and (100, 15).
const Points kT{{40, 30}, {40, 15}, {110, 15}};

Points Vertices(const Contour& c) {
  Points out;
  if (c.NumSegm > 0) out.emplace_back(c.Segm[0].xyBeg[0], c.Segm[0].xyBeg[1]);
  for (int32_t i = 0; i < c.NumSegm; ++i) out.emplace_back(c.Segm[i].xyEnd[0], c.Segm[i].xyEnd[1]);
  return out;
}

void ExpectVertices(const Contour& c, const Points& want) {
  const Points got = Vertices(c);
  ASSERT_EQ(got.size(), want.size()) << Dump(c);
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, 1e-9) << i;
    EXPECT_NEAR(got[i].second, want[i].second, 1e-9) << i;
  }
}

Points Reversed(Points p) {
  std::reverse(p.begin(), p.end());
  return p;
}

struct TrimCase {
  const char* what;
  Points contour;
  Points kept;
};

const TrimCase kTrimCases[] = {
    {"T: from the top crossing to the end crossing", kT, {{40, 25}, {40, 15}, {100, 15}}},
    {"T drawn right to left", Reversed(kT), {{100, 15}, {40, 15}, {40, 25}}},
    {"four crossings: the whole stretch, the part outside included",
     {{10, 30}, {10, 20}, {20, 20}, {20, 30}, {30, 30}, {30, 20}, {40, 20}, {40, 30}},
     {{10, 25}, {10, 20}, {20, 20}, {20, 25}, {20, 30}, {30, 30}, {30, 25}, {30, 20}, {40, 20}, {40, 25}}},
    {"one segment across the whole blank", {{-10, 10}, {110, 10}}, {{0, 10}, {100, 10}}},
    {"a crossing at a vertex is not split again", {{40, 30}, {40, 25}, {40, 15}, {110, 15}},
     {{40, 25}, {40, 15}, {100, 15}}},
    {"no crossing: the contour stays whole", {{10, 30}, {90, 30}}, {{10, 30}, {90, 30}}},
    {"one crossing: the contour stays whole", {{40, 30}, {40, 15}, {60, 15}}, {{40, 30}, {40, 15}, {60, 15}}},
};

TEST(TrimContourToBlank, KeepsTheStretchBetweenTheFirstAndLastCrossing) {
  for (const auto& c : kTrimCases) {
    SCOPED_TRACE(c.what);
    Contour work = Polyline(c.contour, false);
    lathe::TrimContourToBlank(work, Blank(), 0.5);
    ExpectVertices(work, c.kept);
  }
}

// Every kept segment is one of the contour's pieces: a trim never reads past its contour.
TEST(TrimContourToBlank, TheKeptStretchLiesOnTheContour) {
  for (const auto& c : kTrimCases) {
    SCOPED_TRACE(c.what);
    const Contour original = Polyline(c.contour, false);
    Contour work = original;
    lathe::TrimContourToBlank(work, Blank(), 0.5);
    for (int32_t i = 0; i < work.NumSegm; ++i)
      for (const auto& p : {work.Segm[i].xyBeg, work.Segm[i].xyEnd})
        EXPECT_LT(lathe::DistanceToContour(original, p[0], p[1]), 1e-9) << i;
  }
}

// The intersection finder lists the crossings of one segment in the blank's order: here the
// later point along the contour comes first, and the roles of the two crossings swap.
TEST(TrimContourToBlank, ACrossingListThatNamesTheLaterPointFirstSwapsTheRoles) {
  Contour work = Polyline({{-10, 10}, {110, 10}}, false);
  IntersTwoCont inter;
  DefineIntersections().RunIntersect(work, Blank(), inter);
  ASSERT_EQ(inter.NumInt, 2);
  ASSERT_GT(inter.xInt[0], inter.xInt[1]) << "the list no longer names the later point first";
  lathe::TrimContourToBlank(work, Blank(), 0.5);
  ExpectVertices(work, {{0, 10}, {100, 10}});
}

TEST(TurningRegionSide, TheRegionRightOfAndAboveTIsExternal) {
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "drawn right to left" : "drawn left to right");
    const Contour t = Polyline(reversed ? Reversed(kT) : kT, false);
    lathe::BlankSplit split;
    ASSERT_TRUE(lathe::TrimWorkContourToBlank(t, Blank(), split, 0.5));
    // The turned region: right of x 40 and above y 15.
    PointIntoContour pic;
    const bool aIsTurned = pic.PointInsideContour(split.pieceA, 70, 20) == 1;
    const Contour& turned = aIsTurned ? split.pieceA : split.pieceB;
    const Contour& other = aIsTurned ? split.pieceB : split.pieceA;
    Contour work = t;
    const char* turnedSide = lathe::RegionSide(work, Blank(), turned, lathe::SideTrim::ToBlank, 0.5);
    work = t;
    const char* otherSide = lathe::RegionSide(work, Blank(), other, lathe::SideTrim::ToBlank, 0.5);
    EXPECT_STREQ(turnedSide, reversed ? lathe::kSideInternal : lathe::kSideExternal);
    EXPECT_STREQ(otherSide, reversed ? lathe::kSideExternal : lathe::kSideInternal);
  }
}

TEST(TurningRegionSide, NoProbeInsideTheBlankIsExternal) {
  Contour outside = Polyline({{0, 40}, {100, 40}}, false);
  EXPECT_STREQ(lathe::RegionSide(outside, Blank(), Blank(), lathe::SideTrim::ToBlank, 0.5), lathe::kSideExternal);
}

}  // namespace trimcases

}  // namespace
}  // namespace geometry
