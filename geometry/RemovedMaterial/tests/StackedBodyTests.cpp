// The stacked bodies of shaped tools against their sweeps united, the steps of the tool
// sections, the regions found by halves, and the time limit of a call.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>

#include "ContourGeometry.h"
#include "FlatRegions.h"
#include "PointIntoContour.h"
#include "RemovedMaterial.h"
#include "Solids.h"
#include "ToolSweep.h"
#include "Toolpaths.h"

namespace stackedbody {
using namespace geometry;
using namespace geometry::testing;

namespace {

ToolData Tool(const std::string& kind) {
  ToolData t;
  t.SubType = kind;
  t.Diameter = D;
  t.Angle = DegToRad(20);
  t.CornerRadius = 2;
  if (kind == "Tapered End Mill") {
    t.TopDiameter = 10;
    t.BottomDiameter = 6;
    t.FluteLength = 15;
  } else if (kind == "Dovetail Cutter") {
    t.FluteLength = 4;
    t.Angle = DegToRad(60);
  }
  return t;
}

struct Case {
  const char* name;
  Contour path;
};

std::vector<Case> SmallToolpaths() {
  Contour halfTurn = Path({{0, 0}, {40, 0}});
  halfTurn.AddSegment(ArcSeg(40, 0, 40, 4, 40, 2, 1));
  halfTurn.AddSegment(Move(40, 4, zBot, 0, 4, zBot));
  Contour twoPasses = Path({{0, 0}, {40, 0}});
  twoPasses.AddSegment(Move(40, 0, zBot, 40, 0, 2, 2));
  twoPasses.AddSegment(Move(40, 0, 2, 0, 6, 2, 0));
  twoPasses.AddSegment(Move(0, 6, 2, 0, 6, zBot, 2));
  twoPasses.AddSegment(Move(0, 6, zBot, 40, 6, zBot));
  Contour ramp;
  ramp.AddSegment(Move(0, 0, 2, 0, 0, 0, 2));
  ramp.AddSegment(Move(0, 0, 0, 30, 10, zBot));
  ramp.AddSegment(Move(30, 10, zBot, 60, 10, zBot));
  return {{"a line", Path({{0, 0}, {50, 0}})},
          {"an L", Path({{0, 0}, {40, 0}, {40, 30}})},
          {"a half turn", halfTurn},
          {"a closed square", Path({{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}})},
          {"two overlapping passes", twoPasses},
          {"a ramp", ramp}};
}

// A blank from 5 below the final depth up to the material top, `margin` wider than `box`
// all round.
host::GraphicPtr BlankRound(host::Drawing& d, const host::Box3& box, double margin) {
  auto blank = d.Graphics().Add("WFW50Polyline");
  const double xs[] = {box.min.x - margin, box.max.x + margin};
  const double ys[] = {box.min.y - margin, box.max.y + margin};
  for (int corner : {0, 1, 3, 2}) blank->Vertices().Add(xs[corner & 1], ys[corner >> 1], 0);
  blank->Vertices().Close();
  blank->Move(0, 0, zBot - 5);
  blank->SetProperty("Thickness", zTop - zBot + 5);
  blank->SetProperty("Solid", 1);
  return blank;
}

class Drawings : public OperationDrawing {
 protected:
  // The sweeps of the path's runs united, as the body was built before the stacks.
  host::GraphicPtr United(const std::string& kind, const Contour& path) {
    Contours runs = SplitIntoRuns(path, zBot, RemovedMaterialForm::NcChainMill);
    for (auto& run : runs.Cont) {
      FlattenShallowArcs(run, D);
      JoinNearlyCollinearLines(run, D);
      RemoveDuplicateSegments(run);
    }
    auto scratch = d_->AddFreeGraphic("GRAPHIC", 7);
    SweepSetting setting{Tool(kind), RemovedMaterialForm::NcChainMill, server_};
    return UnitedSweeps(runs, zTop, zBot, scratch->Graphics(), setting, server_);
  }
  size_t FreeCount() { return d_->FreeGraphics().size(); }
  // The body cut from the blank as the display cuts it: the removed part, and what stays.
  std::pair<host::GraphicPtr, host::GraphicPtr> CutFrom(const host::GraphicPtr& body,
                                                        const host::GraphicPtr& blank) {
    server_->SetSwitchA(true);
    server_->SetSwitchB(false);
    auto removed = server_->Intersect(body, blank);
    return {removed, removed ? server_->Subtract(blank, removed) : nullptr};
  }
};

class Bodies : public Drawings, public ::testing::WithParamInterface<const char*> {};
class Volumes : public Bodies {};

std::string ToolName(const ::testing::TestParamInfo<const char*>& info) {
  std::string n = info.param;
  n.erase(std::remove(n.begin(), n.end(), ' '), n.end());
  return n;
}

// Each shaped tool's stacked body holds the volume of its sweeps united within 0.5 % (in
// fact far closer), lies in their box within the steps' tolerance, is valid by
// OpenCASCADE's full checker and cut from a blank leaves a valid solid.
TEST_P(Bodies, StackedBodyMatchesTheSweepsUnited) {
  const std::string kind = GetParam();
  const double tolerance = TerraceTolerance(D);
  for (const Case& c : SmallToolpaths()) {
    SCOPED_TRACE(kind + ", " + c.name);
    RemovedMaterial rm(RemovedMaterialForm::NcChainMill, Tool(kind), server_);
    rm.SetTimeLimit(kNoTimeLimit);
    auto body = rm.RemovedBody(set_, c.path, D, zTop, zBot);
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(rm.TimedOut());
    EXPECT_EQ(body->Name(), "RemovedMaterial");
    auto united = United(kind, c.path);
    ASSERT_NE(united, nullptr);
    double v = *solids::Volume(*body), u = *solids::Volume(*united);
    EXPECT_NEAR(v, u, u * 0.005);
    EXPECT_NEAR(v, u, u * 2e-4) << "the steps keep the volume far closer than promised";
    host::Box3 a = body->BoundingBox(), b = united->BoundingBox();
    for (auto [got, want] : {std::pair{a.min.x, b.min.x},
                             {a.min.y, b.min.y},
                             {a.min.z, b.min.z},
                             {a.max.x, b.max.x},
                             {a.max.y, b.max.y},
                             {a.max.z, b.max.z}})
      EXPECT_NEAR(got, want, tolerance);
    EXPECT_TRUE(solids::IsValidSolid(*body));

    auto blank = d_->Graphics().Add("WFW50Polyline");
    for (auto [x, y] : {std::pair{-10.0, -10.0}, {70.0, -10.0}, {70.0, 50.0}, {-10.0, 50.0}})
      blank->Vertices().Add(x, y, 0);
    blank->Vertices().Close();
    blank->Move(0, 0, zBot - 5);
    blank->SetProperty("Thickness", 5 - zBot + zTop);
    blank->SetProperty("Solid", 1);
    double full = *solids::Volume(*blank);
    auto cut = server_->Subtract(blank, body);
    ASSERT_NE(cut, nullptr);
    EXPECT_TRUE(solids::IsValidSolid(*cut));
    EXPECT_LT(*solids::Volume(*cut), full - 100);
  }
}

// The distance from (a, r) to the section's outline above the axis.
double ToOutline(const Contour& section, double a, double r) {
  double best = std::numeric_limits<double>::max();
  for (const Segment& s : section.Segm) {
    double ax = s.xyBeg[0], ay = std::max(0.0, s.xyBeg[1]), bx = s.xyEnd[0],
           by = std::max(0.0, s.xyEnd[1]);
    double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? std::clamp(((a - ax) * dx + (r - ay) * dy) / len2, 0.0, 1.0) : 0;
    best = std::min(best, std::hypot(a - ax - t * dx, r - ay - t * dy));
  }
  return best;
}

// The stepped outline of every tool kind lies within the tolerance of its section, its
// steps follow each other without gaps from the tip up, and they hold the section's area.
TEST(Steps, StepsLieWithinTheToleranceOfTheSection) {
  for (const char* kind : {"Ball End Mill", "Bull Nose End Mill", "Corner Rounding End Mill",
                           "Countersink", "Tapered End Mill", "Dovetail Cutter", "Flat End Mill"}) {
    SCOPED_TRACE(kind);
    ToolDims d = SweepDimensions(Tool(kind), zTop, zBot);
    Contour section = SectionContour(d, d.Largest() + 1);
    const double tol = TerraceTolerance(D);
    std::vector<Terrace> steps = SectionTerraces(section, tol);
    ASSERT_FALSE(steps.empty());
    double area = 0, lowest = 1e300, highest = -1e300, sectionArea = 0;
    for (const Segment& s : section.Segm) {
      lowest = std::min({lowest, s.xyBeg[0], s.xyEnd[0]});
      highest = std::max({highest, s.xyBeg[0], s.xyEnd[0]});
      sectionArea += (s.xyBeg[0] * s.xyEnd[1] - s.xyEnd[0] * s.xyBeg[1]) / 2;
    }
    EXPECT_NEAR(steps.front().a0, lowest, 1e-9);
    EXPECT_NEAR(steps.back().a1, highest, 1e-9);
    for (size_t i = 0; i < steps.size(); ++i) {
      const Terrace& t = steps[i];
      EXPECT_GT(t.a1, t.a0);
      EXPECT_GT(t.r, 0);
      if (i > 0) {
        EXPECT_NEAR(t.a0, steps[i - 1].a1, 1e-9);
        EXPECT_GE(std::abs(t.r - steps[i - 1].r), 1e-3);
      }
      area += 2 * t.r * (t.a1 - t.a0);
      // The tread, and the riser up to the next step.
      for (int k = 0; k <= 20; ++k)
        EXPECT_LE(ToOutline(section, t.a0 + (t.a1 - t.a0) * k / 20, t.r), tol + 1e-9);
      if (i + 1 < steps.size()) {
        for (int k = 0; k <= 20; ++k)
          EXPECT_LE(ToOutline(section, t.a1, t.r + (steps[i + 1].r - t.r) * k / 20), tol + 1e-9);
      }
    }
    EXPECT_NEAR(area, std::abs(sectionArea), std::abs(sectionArea) * 1e-3);
  }
}

// Net area of a region list: outer regions less their islands.
double NetArea(const Contours& regions) {
  double sum = 0;
  for (int32_t i = 0; i < regions.NumCont; ++i)
    sum += (regions.Cont[i].ConType == "Internal" ? -1 : 1) * std::abs(Area(regions.Cont[i]));
  return sum;
}

// Squares round one centre, each side cut in `parts`: rings with islands between them.
Contour Squares(std::initializer_list<double> halves, int parts) {
  Contour c;
  for (double h : halves) {
    double pts[5][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}, {-h, -h}};
    for (int side = 0; side < 4; ++side)
      for (int k = 0; k < parts; ++k) {
        double t0 = double(k) / parts, t1 = double(k + 1) / parts;
        auto at = [&](double t, int i) {
          return pts[side][i] + (pts[side + 1][i] - pts[side][i]) * t;
        };
        c.AddSegment(Move(at(t0, 0), at(t0, 1), zBot, at(t1, 0), at(t1, 1), zBot));
      }
  }
  return c;
}

Contour ZigZag(int rows) {
  Contour c;
  for (int i = 0; i < rows; ++i) {
    double y = 4.0 * i;
    bool right = i % 2 == 0;
    c.AddSegment(Move(right ? 0 : 80, y, zBot, right ? 80 : 0, y, zBot));
    if (i + 1 < rows)
      c.AddSegment(
          ArcSeg(right ? 80 : 0, y, right ? 80 : 0, y + 4, right ? 80 : 0, y + 2, right ? 1 : -1));
  }
  return c;
}

// Found by halves, the regions cover what the regions found in turn cover: on a zig-zag
// whose rows merge or stay apart, and on rings with islands between them (where a half's
// island meets the other half and its pieces are added one by one).
TEST(Regions, FoundByHalvesAsInTurn) {
  struct Row {
    const char* name;
    Contour path;
    double d;
  };
  for (const Row& row :
       {Row{"zig-zag apart", ZigZag(40), 2.2}, Row{"zig-zag merged", ZigZag(40), 10},
        Row{"rings", Squares({50, 30, 10}, 8), 4},
        Row{"rings touching", Squares({50, 46, 20}, 8), 6}}) {
    SCOPED_TRACE(row.name);
    Contours inTurn, byHalves;
    FlatToolRegions(row.path, inTurn, row.d);
    ASSERT_TRUE(SweptRegions(row.path, byHalves, row.d));
    EXPECT_NEAR(NetArea(byHalves), NetArea(inTurn), NetArea(inTurn) * 1e-9);
    EXPECT_GT(NetArea(inTurn), 0);
  }
  Contours none;
  EXPECT_FALSE(SweptRegions(ZigZag(40), none, 10, [] { return true; }));
  EXPECT_EQ(none.NumCont, 0);
}

// A cut inside the island that a closed loop leaves is material removed too: it was lost
// when it lay inside the loop's outline, whatever the island between.
TEST(Regions, CutInsideAnIslandIsKept) {
  Contour c = Squares({20}, 1);
  c.AddSegment(Move(-3, 0, zBot, 3, 0, zBot));
  Contours regions;
  FlatToolRegions(c, regions, 4);
  double ring = 44 * 44 - 36 * 36 - (4 - kPi) * 4;  // rounded outer corners
  double stadium = 6 * 4 + kPi * 4;
  EXPECT_NEAR(NetArea(regions), ring + stadium, 0.01);
  Contours halves;
  ASSERT_TRUE(SweptRegions(c, halves, 4));
  EXPECT_NEAR(NetArea(halves), ring + stadium, 0.01);
}

// A random ball path: a plunge, then lines and arcs (tangent or with a corner) at the final
// depth, each piece from 3 to 25 long, turning either way. Paths may cross themselves.
Contour RandomBallPath(std::mt19937& random) {
  auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(random);
  };
  Contour c;
  double x = 0, y = 0, heading = uniform(0, 2 * kPi);
  c.AddSegment(Move(x, y, 2, x, y, zBot, 2));
  const int pieces = std::uniform_int_distribution<int>(3, 9)(random);
  for (int i = 0; i < pieces; ++i) {
    if (uniform(0, 1) < 0.3) heading += uniform(-2, 2);  // a corner
    if (uniform(0, 1) < 0.5) {
      const double length = uniform(3, 25);
      const double x1 = x + length * std::cos(heading), y1 = y + length * std::sin(heading);
      c.AddSegment(Move(x, y, zBot, x1, y1, zBot));
      x = x1, y = y1;
    } else {  // an arc leaving along the heading
      const int16_t rot = uniform(0, 1) < 0.5 ? 1 : -1;
      const double r = uniform(2, 12), turn = uniform(0.3, 2.8);
      const double xc = x - rot * r * std::sin(heading), yc = y + rot * r * std::cos(heading);
      const double a0 = std::atan2(y - yc, x - xc), a1 = a0 + rot * turn;
      const double x1 = xc + r * std::cos(a1), y1 = yc + r * std::sin(a1);
      c.AddSegment(ArcSeg(x, y, x1, y1, xc, yc, rot));
      x = x1, y = y1, heading += rot * turn;
    }
  }
  return c;
}

// Which regions hold the point: -1 outside, 1 inside, 0 within `margin` of an outline.
int Holds(const Contours& regions, double x, double y) {
  int inside = 0;
  for (int32_t i = 0; i < regions.NumCont; ++i) {
    const int16_t at = PointInside(regions.Cont[i], x, y);
    if (at == 0) return 0;
    inside += at == 1 ? 1 : 0;
  }
  return inside % 2 == 1 ? 1 : -1;
}

// Regions grown from a narrower tool's are the regions the wider tool's own pieces give,
// wherever every arc of the path keeps the kind of its envelope: the same area within
// 1e-9 and the same answer at random points, for each pair of diameters that SameEnvelopes
// allows. On random paths (tangent arcs, corners, crossings); on the zig-zag; on two
// zig-zags whose regions meet only for the widest tool; and on a square that closes but
// for a gap, which the grown regions close into an island. Regions with islands may not
// grow; all others but the random paths' must.
TEST(Regions, GrownFromANarrowerToolAsTheWiderToolsOwn) {
  const double diameters[] = {2.6, 3.4, 4.3, 5.7, 7.2, 10};
  std::mt19937 random(1102);
  Contour twice = ZigZag(6);
  for (int32_t i = 0; i < twice.NumSegm && i < 11; ++i) {
    Segment s = twice.Segm[i];
    for (auto* p : {&s.xyBeg, &s.xyEnd, &s.xyCent, &s.xyMid}) (*p)[1] += 28;
    twice.AddSegment(s);
  }
  Contour gap;
  for (auto [x0, y0, x1, y1] : {std::array{2., 0., 20., 0.}, std::array{20., 0., 20., 20.},
                                std::array{20., 20., 0., 20.}, std::array{0., 20., 0., 2.}})
    gap.AddSegment(Move(x0, y0, zBot, x1, y1, zBot));
  std::vector<std::pair<std::string, Contour>> paths{
      {"zig-zag", ZigZag(12)}, {"two zig-zags", twice}, {"a square with a gap", gap}};
  for (int i = 0; i < 10; ++i)
    paths.emplace_back("random " + std::to_string(i),
                       SplitIntoRuns(RandomBallPath(random), zBot, RemovedMaterialForm::NcChainMill)
                           .Cont[0]);
  int grown = 0;
  for (const auto& [name, cuts] : paths) {
    for (size_t a = 0; a < std::size(diameters); ++a) {
      Contours base;
      ASSERT_TRUE(SweptRegions(cuts, base, diameters[a]));
      bool islands = false;
      for (int32_t i = 0; i < base.NumCont; ++i) islands = islands || base.Cont[i].ConType != "External";
      for (size_t b = a + 1; b < std::size(diameters); ++b) {
        if (!SameEnvelopes(cuts, diameters[a], diameters[b])) continue;
        SCOPED_TRACE(name + " from " + std::to_string(diameters[a]) + " to " +
                     std::to_string(diameters[b]));
        Contours own, wide;
        ASSERT_TRUE(SweptRegions(cuts, own, diameters[b]));
        const bool made = GrownRegions(base, (diameters[b] - diameters[a]) / 2, wide);
        if (islands) {
          EXPECT_FALSE(made);
        }
        if (!islands && name.rfind("random", 0) != 0) {
          EXPECT_TRUE(made);
        }
        if (!made) {
          EXPECT_EQ(wide.NumCont, 0);
          continue;
        }
        ++grown;
        EXPECT_NEAR(NetArea(wide), NetArea(own), NetArea(own) * 1e-9);
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const Contour& c : own.Cont)
          x0 = std::min(x0, c.xMin), y0 = std::min(y0, c.yMin), x1 = std::max(x1, c.xMax),
          y1 = std::max(y1, c.yMax);
        for (int k = 0; k < 300; ++k) {
          const double x = std::uniform_real_distribution<double>(x0 - 1, x1 + 1)(random);
          const double y = std::uniform_real_distribution<double>(y0 - 1, y1 + 1)(random);
          const int o = Holds(own, x, y), w = Holds(wide, x, y);
          if (o != 0 && w != 0) {
            EXPECT_EQ(o, w) << x << ", " << y;
          }
        }
      }
    }
  }
  EXPECT_GT(grown, 20);  // the property was put to the test, not passed over
}

// An arc's envelope keeps its kind between two diameters unless the arc's radius lies
// between their padded radii, or within the padding of either; lines never change kind.
TEST(Regions, SameEnvelopesUnlessAnArcRadiusLiesBetween) {
  Contour arc;
  arc.AddSegment(Move(-10, -3, zBot, 0, -3, zBot));
  arc.AddSegment(ArcSeg(0, -3, 0, 3, 0, 0, 1));  // radius 3
  Contour lines = Path({{0, 0}, {10, 0}, {10, 10}});
  struct Row {
    double d0, d1;
    bool same;
  } rows[] = {{2, 4, true},         {4, 5.9, true},      {6.5, 8, true},
              {8, 6.5, true},       {5, 5, true},        {5, 7, false},
              {7, 5, false},        {5.9999, 6.5, false}, {5, 6.0001, false},
              {5.99998, 9, false}, {6.0001, 9, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.d0) + " and " + std::to_string(r.d1));
    EXPECT_EQ(SameEnvelopes(arc, r.d0, r.d1), r.same);
    EXPECT_TRUE(SameEnvelopes(lines, r.d0, r.d1));
  }
}

// Grown regions need a base of outer outlines only and a finite growth that is not
// negative; a growth below kLeastGrowth gives the base itself.
TEST(Regions, GrownRegionsRefuseIslandsAndBadGrowth) {
  Contours rings;
  ASSERT_TRUE(SweptRegions(Squares({50, 30, 10}, 8), rings, 4));
  Contours grown;
  grown.AddContour(Contour());
  EXPECT_FALSE(GrownRegions(rings, 1, grown));  // the rings have islands between them
  EXPECT_EQ(grown.NumCont, 0);
  Contours zigzag;
  ASSERT_TRUE(SweptRegions(ZigZag(6), zigzag, 5));
  for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(GrownRegions(zigzag, bad, grown));
    EXPECT_EQ(grown.NumCont, 0);
  }
  EXPECT_FALSE(GrownRegions(Contours(), 1, grown));
  ASSERT_TRUE(GrownRegions(zigzag, 0, grown));
  EXPECT_EQ(grown, zigzag);
}

// Found with halves on threads of their own, the regions are exactly those found on one.
TEST(Regions, HalvesOnThreadsGiveTheSameRegions) {
  for (const auto& [path, d] : {std::pair{ZigZag(40), 2.2}, std::pair{ZigZag(40), 10.0},
                                std::pair{Squares({50, 30, 10}, 8), 4.0}}) {
    Contours one;
    ASSERT_TRUE(SweptRegions(path, one, d));
    for (int split = 1; split <= kMostSplits + 1; ++split) {
      SCOPED_TRACE(split);
      Contours many;
      ASSERT_TRUE(SweptRegions(path, many, d, {}, split));
      EXPECT_EQ(many, one);
    }
    Contours none;
    EXPECT_FALSE(SweptRegions(path, none, d, [] { return true; }, 2));
    EXPECT_EQ(none.NumCont, 0);
  }
}

using FlatBodies = Drawings;

// The flat tool's body built face by face holds the volume of the body its outlines extruded
// and united made, within 1e-6, in the same box, valid by OpenCASCADE's full checker; cut
// from a blank that holds it, the removed material and what stays keep the volumes of that
// body's cut, and the removed material given back makes the blank whole again.
TEST_F(FlatBodies, FaceByFaceAsTheOutlinesUnited) {
  std::vector<Case> paths = SmallToolpaths();
  Contour islandInRing = Squares({20}, 1);
  islandInRing.AddSegment(Move(-3, 0, zBot, 3, 0, zBot));
  paths.push_back({"rings with islands", Squares({50, 30, 10}, 8)});
  paths.push_back({"a cut inside a ring's island", islandInRing});
  paths.push_back({"a zig-zag", ZigZag(6)});
  ToolData tool = Tool("Flat End Mill");
  for (const Case& c : paths) {
    SCOPED_TRACE(c.name);
    double volumes[2][3] = {};  // body, removed material, what stays; by unions, then face by face
    for (int faceByFace = 0; faceByFace < 2; ++faceByFace) {
      RemovedMaterial rm(RemovedMaterialForm::NcChainMill, tool, server_);
      rm.SetFlatBodyByUnions(faceByFace == 0);
      auto body = rm.RemovedBody(set_, c.path, D, zTop, zBot);
      ASSERT_NE(body, nullptr);
      EXPECT_TRUE(solids::IsValidSolid(*body));
      volumes[faceByFace][0] = *solids::Volume(*body);
      host::Box3 box = body->BoundingBox();
      auto blank = d_->Graphics().Add("WFW50Polyline");
      for (auto [x, y] : {std::pair{box.min.x - 10, box.min.y - 10}, {box.max.x + 10, box.min.y - 10},
                          {box.max.x + 10, box.max.y + 10}, {box.min.x - 10, box.max.y + 10}})
        blank->Vertices().Add(x, y, 0);
      blank->Vertices().Close();
      blank->Move(0, 0, zBot - 5);
      blank->SetProperty("Thickness", zTop - zBot + 5);
      blank->SetProperty("Solid", 1);
      const double blankVolume = *solids::Volume(*blank);
      server_->SetSwitchA(true);
      server_->SetSwitchB(false);
      auto removed = server_->Intersect(body, blank);
      ASSERT_NE(removed, nullptr);
      auto rest = server_->Subtract(blank, removed);
      ASSERT_NE(rest, nullptr);
      EXPECT_TRUE(solids::IsValidSolid(*rest));
      volumes[faceByFace][1] = *solids::Volume(*removed);
      volumes[faceByFace][2] = *solids::Volume(*rest);
      auto whole = server_->AddBack(rest, removed);
      ASSERT_NE(whole, nullptr);
      EXPECT_NEAR(*solids::Volume(*whole), blankVolume, blankVolume * 1e-6);
    }
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(volumes[1][k], volumes[0][k], volumes[0][k] * 1e-6);
  }
}

using Limits = Drawings;

// Out of time, the chain form answers the flat tool's body and the pass form nothing, and
// nothing else stays in the drawing; the boolean server gets its own deadline back.
TEST_F(Limits, ATinyLimitGivesUpTheShapedBody) {
  Contour path = Path({{0, 0}, {40, 0}, {40, 30}});
  RemovedMaterial flat(RemovedMaterialForm::NcChainMill, Tool("Flat End Mill"), server_);
  flat.SetTimeLimit(kNoTimeLimit);
  auto flatBody = flat.RemovedBody(set_, path, D, zTop, zBot);
  ASSERT_NE(flatBody, nullptr);
  double flatVolume = *solids::Volume(*flatBody);

  RemovedMaterial ball(RemovedMaterialForm::NcChainMill, Tool("Ball End Mill"), server_);
  EXPECT_EQ(ball.TimeLimit(), 60);
  ball.SetTimeLimit(1e-9);
  size_t before = FreeCount();
  auto body = ball.RemovedBody(set_, path, D, zTop, zBot);
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(ball.TimedOut());
  EXPECT_NEAR(*solids::Volume(*body), flatVolume, flatVolume * 1e-9);
  EXPECT_EQ(FreeCount(), before + 1);
  EXPECT_FALSE(server_->Deadline().has_value());

  Contour circle;
  Segment s;
  s.SegType = segtype::kCircle;
  s.xyCent = {0, 0, zBot};
  s.xyBeg = s.xyEnd = {20, 0, zBot};
  s.xyMid = {-20, 0, zBot};
  s.R = 20;
  s.Rot = 1;
  circle.AddSegment(s);
  circle.ConType = "External";
  circle.Closed = true;
  Contours passes;
  passes.AddContour(circle);
  RemovedMaterial pocket(RemovedMaterialForm::NcPocketMill, Tool("Ball End Mill"), server_);
  pocket.SetTimeLimit(1e-9);
  before = FreeCount();
  EXPECT_EQ(pocket.RemovedBody(set_, passes, D, zTop, zBot), nullptr);
  EXPECT_TRUE(pocket.TimedOut());
  EXPECT_EQ(FreeCount(), before);

  // With time enough the same calls give the shaped bodies and say nothing ran out.
  ball.SetTimeLimit(std::numeric_limits<double>::infinity());
  body = ball.RemovedBody(set_, path, D, zTop, zBot);
  ASSERT_NE(body, nullptr);
  EXPECT_FALSE(ball.TimedOut());
  EXPECT_GT(*solids::Volume(*body), flatVolume * 2);
  pocket.SetTimeLimit(kNoTimeLimit);
  EXPECT_NE(pocket.RemovedBody(set_, passes, D, zTop, zBot), nullptr);
  EXPECT_FALSE(pocket.TimedOut());
}

// The volume of the tool's sweep is the integral, over the height, of the area its section
// covers there: summed over steps fifty times finer, the stacked body's volume comes out
// within 1e-4. The countersink is here and not beside the sweeps united: round the half
// turn those lose the arc's sweep and a quarter of the body.
TEST_P(Volumes, StackedVolumeIsTheIntegralOfTheSectionAreas) {
  const std::string kind = GetParam();
  ToolDims d = SweepDimensions(Tool(kind), zTop, zBot);
  Contour section = SectionContour(d, d.Largest() + 1);
  std::vector<Terrace> fine = SectionTerraces(section, TerraceTolerance(D) / 50);
  for (const Case& c : SmallToolpaths()) {
    if (std::string(c.name) != "a half turn" && std::string(c.name) != "an L") continue;
    SCOPED_TRACE(kind + ", " + c.name);
    RemovedMaterial rm(RemovedMaterialForm::NcChainMill, Tool(kind), server_);
    rm.SetTimeLimit(kNoTimeLimit);
    auto body = rm.RemovedBody(set_, c.path, D, zTop, zBot);
    ASSERT_NE(body, nullptr);
    Contours runs = SplitIntoRuns(c.path, zBot, RemovedMaterialForm::NcChainMill);
    Contour cuts = runs.Cont[0];
    double integral = 0;
    for (const Terrace& t : fine) {
      Contours regions;
      ASSERT_TRUE(SweptRegions(cuts, regions, 2 * t.r));
      integral += NetArea(regions) * (t.a1 - t.a0);
    }
    EXPECT_NEAR(*solids::Volume(*body), integral, integral * 1e-4);
  }
}

// Random ball paths give valid bodies that hold the volumes the walls extruded by the
// modeller's prisms gave (kept here to 1e-6), and cut from a blank they leave a valid
// removed part and a valid rest that make up the blank.
TEST_F(Drawings, RandomBallPathsGiveValidBodiesOfTheirVolumes) {
  const double kept[] = {17375.6516447, 12773.2252146, 10954.2217775, 17462.636787,
                         17490.0677989, 5550.97654651, 14909.9205425, 16005.8652202};
  std::mt19937 random(102);
  for (size_t trial = 0; trial < std::size(kept); ++trial) {
    SCOPED_TRACE(trial);
    Contour path = RandomBallPath(random);
    RemovedMaterial rm(RemovedMaterialForm::NcChainMill, Tool("Ball End Mill"), server_);
    rm.SetTimeLimit(kNoTimeLimit);
    auto body = rm.RemovedBody(set_, path, D, zTop, zBot);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(solids::IsValidSolid(*body));
    const double volume = *solids::Volume(*body);
    EXPECT_NEAR(volume, kept[trial], kept[trial] * 1e-6);
    auto blank = BlankRound(*d_, body->BoundingBox(), 5);
    const double blankVolume = *solids::Volume(*blank);
    auto [removed, rest] = CutFrom(body, blank);
    ASSERT_NE(removed, nullptr);
    ASSERT_NE(rest, nullptr);
    EXPECT_TRUE(solids::IsValidSolid(*removed));
    EXPECT_TRUE(solids::IsValidSolid(*rest));
    const double r = *solids::Volume(*removed);
    EXPECT_GT(r, 0);
    EXPECT_LT(r, volume);
    EXPECT_NEAR(*solids::Volume(*rest), blankVolume - r, blankVolume * 1e-7);
  }
}

// A stacked body holds each level's regions, found from the whole path, times the level's
// height: to 1e-7, whether its levels grew from a narrower one (the zig-zag), were found on
// their own because their base has islands (the rings) or is long (the zig-zag's narrow
// levels), on paths that cross themselves, for each shaped tool.
TEST_F(Drawings, StackedVolumeIsTheSumOfEachLevelsOwnRegions) {
  std::mt19937 random(7);
  std::vector<std::pair<std::string, Contour>> paths{{"zig-zag", ZigZag(16)},
                                                     {"rings", Squares({50, 30, 10}, 8)}};
  for (int i = 0; i < 3; ++i) paths.emplace_back("random " + std::to_string(i), RandomBallPath(random));
  for (const char* kind : {"Ball End Mill", "Bull Nose End Mill", "Tapered End Mill"}) {
    for (const auto& [name, path] : paths) {
      SCOPED_TRACE(std::string(kind) + ", " + name);
      RemovedMaterial rm(RemovedMaterialForm::NcChainMill, Tool(kind), server_);
      rm.SetTimeLimit(kNoTimeLimit);
      auto body = rm.RemovedBody(set_, path, D, zTop, zBot);
      ASSERT_NE(body, nullptr);
      // The levels as the body takes them: the cleaned runs as one path, the tool's steps
      // (the ball's tip at the final depth), each found for a diameter 1e-4 smaller.
      Contours runs = SplitIntoRuns(path, zBot, RemovedMaterialForm::NcChainMill);
      Contour merged;
      for (auto& run : runs.Cont) {
        FlattenShallowArcs(run, D);
        JoinNearlyCollinearLines(run, D);
        RemoveDuplicateSegments(run);
        for (int32_t k = 0; k < run.NumSegm; ++k) merged.AddSegment(run.Segm[k]);
      }
      SplitCircles(merged);
      ToolDims dims = SweepDimensions(Tool(kind), zTop, zBot);
      Contour section = SectionContour(dims, dims.Largest() + 1);
      double shift = 0;
      if (std::string(kind) == "Ball End Mill") {
        double lowest = 1e300;
        for (int32_t i = 0; i < section.NumSegm; ++i)
          lowest = std::min({lowest, section.Segm[i].xyBeg[0], section.Segm[i].xyEnd[0]});
        shift = -lowest;
      }
      double volume = 0;
      for (const Terrace& t : SectionTerraces(section, TerraceTolerance(D), shift)) {
        Contours regions;
        ASSERT_TRUE(SweptRegions(merged, regions, 2 * t.r > 1e-3 ? 2 * t.r - 1e-4 : 2 * t.r));
        volume += NetArea(regions) * (t.a1 - t.a0);
      }
      EXPECT_NEAR(*solids::Volume(*body), volume, volume * 1e-7);
    }
  }
}

class BlankCuts : public Bodies {};

// The display cuts a body from the part's blank in two steps: the body within the blank is
// the removed material, and the blank less that is what stays. What stays holds the blank's
// volume less the removed material's, the removed material and the body outside the blank
// make up the body, and both results are valid by OpenCASCADE's full checker. One blank
// covers half the zig-zag and ends at the material top, so the body leaves it sideways and
// upwards; the other holds the whole zig-zag and ends below the material top, so the body
// leaves it upwards only and keeps its extent in x and y.
TEST_P(BlankCuts, WhatStaysIsTheBlankLessTheRemovedBody) {
  struct BlankCase {
    const char* name;
    double x1, y1, top;
    bool whole;
  };
  const std::string kind = GetParam();
  for (const BlankCase& c : {BlankCase{"half the zig-zag", 40, 30, zTop, false},
                             BlankCase{"the whole zig-zag", 100, 40, zTop - 1, true}}) {
    SCOPED_TRACE(c.name);
    RemovedMaterial rm(RemovedMaterialForm::NcChainMill, Tool(kind), server_);
    rm.SetTimeLimit(kNoTimeLimit);
    Contour path = ZigZag(6);
    path.Segm[0].xyBeg[2] = 2;  // a descent onto the first row
    auto body = rm.RemovedBody(set_, path, D, zTop, zBot);
    ASSERT_NE(body, nullptr);
    const host::Box3 bodyBox = body->BoundingBox();
    auto blank = d_->Graphics().Add("WFW50Polyline");
    for (auto [x, y] : {std::pair{-10.0, -10.0}, {c.x1, -10.0}, {c.x1, c.y1}, {-10.0, c.y1}})
      blank->Vertices().Add(x, y, 0);
    blank->Vertices().Close();
    blank->Move(0, 0, zBot - 5);
    blank->SetProperty("Thickness", c.top - zBot + 5);
    blank->SetProperty("Solid", 1);
    const double blankVolume = *solids::Volume(*blank), bodyVolume = *solids::Volume(*body);

    server_->SetSwitchA(false);
    server_->SetSwitchB(false);
    auto outside = server_->Subtract(body, blank);
    ASSERT_NE(outside, nullptr);
    server_->SetSwitchA(true);
    auto removed = server_->Intersect(body, blank);
    ASSERT_NE(removed, nullptr);
    EXPECT_FALSE(body->InDrawing());
    auto rest = server_->Subtract(blank, removed);
    ASSERT_NE(rest, nullptr);
    EXPECT_FALSE(blank->InDrawing());
    EXPECT_TRUE(removed->InDrawing());

    EXPECT_TRUE(solids::IsValidSolid(*removed));
    EXPECT_TRUE(solids::IsValidSolid(*rest));
    const double r = *solids::Volume(*removed), o = *solids::Volume(*outside);
    EXPECT_GT(r, 0.05 * bodyVolume);
    EXPECT_GT(o, 0.05 * bodyVolume);
    EXPECT_NEAR(r + o, bodyVolume, bodyVolume * 1e-6);
    EXPECT_NEAR(*solids::Volume(*rest), blankVolume - r, blankVolume * 1e-7);
    host::Box3 b = removed->BoundingBox();
    EXPECT_NEAR(b.max.z, c.top, 1e-6);
    EXPECT_LE(b.max.x, c.x1 + 1e-6);
    EXPECT_NEAR(b.min.z, zBot, TerraceTolerance(D));
    if (c.whole) {  // the removed material within the body's box, the blank's box kept
      EXPECT_GE(b.min.x, bodyBox.min.x - 1e-6);
      EXPECT_LE(b.max.x, bodyBox.max.x + 1e-6);
      EXPECT_GE(b.min.y, bodyBox.min.y - 1e-6);
      EXPECT_LE(b.max.y, bodyBox.max.y + 1e-6);
      host::Box3 kept = rest->BoundingBox();
      EXPECT_NEAR(kept.min.x, -10, 1e-6);
      EXPECT_NEAR(kept.max.x, c.x1, 1e-6);
      EXPECT_NEAR(kept.min.y, -10, 1e-6);
      EXPECT_NEAR(kept.max.y, c.y1, 1e-6);
      EXPECT_NEAR(kept.min.z, zBot - 5, 1e-6);
      EXPECT_NEAR(kept.max.z, c.top, 1e-6);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryTool, BlankCuts,
                         ::testing::Values("Flat End Mill", "Ball End Mill", "Bull Nose End Mill",
                                           "Tapered End Mill"),
                         ToolName);
INSTANTIATE_TEST_SUITE_P(ShapedTools, Bodies,
                         ::testing::Values("Ball End Mill", "Bull Nose End Mill", "Dovetail Cutter",
                                           "Corner Rounding End Mill", "Tapered End Mill"),
                         ToolName);
INSTANTIATE_TEST_SUITE_P(ShapedTools, Volumes,
                         ::testing::Values("Ball End Mill", "Bull Nose End Mill", "Dovetail Cutter",
                                           "Corner Rounding End Mill", "Tapered End Mill",
                                           "Countersink"),
                         ToolName);

}  // namespace

}  // namespace stackedbody
