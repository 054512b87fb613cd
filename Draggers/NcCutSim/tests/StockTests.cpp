// The stock a run of several operations shows: the blank made again from the finished stock
// and the removed bodies, each operation's material taken away in turn, what the tool surely
// cut while an operation plays, and the drawing as it was once the run has ended.
#include <gtest/gtest.h>

#include <cmath>

#include "Application.h"
#include "Boolean3D.h"
#include "Drawing.h"
#include "LatheSweep.h"
#include "MathConstants.h"
#include "SimStock.h"
#include "SimSweep.h"
#include "Solids.h"

namespace cutsim {
namespace {

class StockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    solids::Register();
    app = host::Application::Create();
    drawing = app->NewDrawing();
    part = drawing->Graphics().Add(7, "GRAPHIC");
  }
  // A box from (x0, y0, z0) of the sizes given, as the part's blank is made.
  host::GraphicPtr Box(host::Graphics& in, double x0, double y0, double z0, double dx, double dy, double dz) {
    auto box = in.Add("WFW40EXTRUDE");
    box->Vertices().Add(x0, y0, z0, false);
    box->Vertices().Add(x0, y0, z0 + dz);
    box->SetProperty("Solid", com::Variant(int32_t{1}));
    auto outline = box->Graphics().Add("WFW50Polyline");
    auto& v = outline->Vertices();
    v.Add(x0, y0, z0, false);
    v.Add(x0 + dx, y0, z0);
    v.Add(x0 + dx, y0 + dy, z0);
    v.Add(x0, y0 + dy, z0);
    v.Add(x0, y0, z0);
    outline->SetClosed(true);
    return box;
  }
  double VolumeOf(const host::GraphicPtr& g) { return g ? solids::Volume(*g).value_or(-1) : -1; }
  // The finished stock of a 10 x 10 x 10 blank of which two operations removed the two
  // bodies, as a part holds it.
  void Job() {
    removed = {Box(drawing->Graphics(), 0, 0, 8, 10, 10, 2), Box(drawing->Graphics(), 2, 2, 4, 4, 4, 4)};
    solids::Boolean3D server;
    auto whole = Box(drawing->Graphics(), 0, 0, 0, 10, 10, 10);
    auto finished = server.SubtractAll(whole, removed);
    ASSERT_NE(finished, nullptr);
    part->Graphics().AddGraphic(finished);
    finished->SetName("PartBlank");
    blank = finished;
    whole->Delete();
  }
  std::shared_ptr<host::Application> app;
  std::shared_ptr<host::Drawing> drawing;
  host::GraphicPtr part, blank;
  std::vector<host::GraphicPtr> removed;
};

TEST_F(StockTest, TheBlankLosesEachOperationsMaterialInTurnAndTheDrawingComesBack) {
  Job();
  ASSERT_NEAR(VolumeOf(blank), 1000 - 200 - 64, 1e-6);
  const size_t graphics = drawing->Graphics().Live().size();
  {
    SimStock stock = SimStock::ForMilling(blank, removed);
    ASSERT_TRUE(stock.Shows());
    EXPECT_TRUE(stock.Problem().empty());
    EXPECT_FALSE(blank->Visible());  // the finished part does not show during the run
    const double volumes[] = {1000, 800, 736, 1000};
    const int32_t order[] = {0, 1, 2, 0};
    for (int i = 0; i < 4; ++i) {
      stock.Show(order[i]);
      const host::GraphicPtr shown = stock.ShownGraphic();
      ASSERT_NE(shown, nullptr);
      EXPECT_TRUE(shown->Visible());
      EXPECT_EQ(shown->Layer(), "CAMSimulation");
      EXPECT_NEAR(VolumeOf(shown), volumes[i], 1e-6) << i;
      // Only the stage shown is visible.
      size_t visible = 0;
      for (const auto& g : drawing->Graphics().Live()) visible += g->Layer() == "CAMSimulation" && g->Visible();
      EXPECT_EQ(visible, 1u);
    }
  }
  EXPECT_TRUE(blank->Visible());
  EXPECT_EQ(drawing->Graphics().Live().size(), graphics);
  for (const auto& g : removed) EXPECT_TRUE(g->InDrawing());
}

TEST_F(StockTest, WhatTheToolCutShowsWhileAnOperationPlaysAndEachLookIsMadeOnce) {
  Job();
  // Each look takes away a further slice of the first operation's top layer.
  int calls = 0;
  SimStock::SweepMaker sweep = [&](size_t op, int32_t first, int32_t count) {
    ++calls;
    EXPECT_EQ(op, 0u);
    EXPECT_EQ(first, 0);
    return std::vector<host::GraphicPtr>{Box(drawing->Graphics(), 0, 0, 8, count, 10, 2)};
  };
  SimStock stock = SimStock::ForMilling(blank, removed, {8, 8}, sweep);
  ASSERT_TRUE(stock.Shows());
  EXPECT_EQ(stock.MovesPerLook(0), 4);
  const struct {
    int32_t done, moves;
    double volume;
  } looks[] = {{0, 0, 1000}, {0, 3, 1000}, {0, 4, 1000 - 80}, {0, 7, 1000 - 80}, {1, 0, 800}, {0, 4, 1000 - 80}};
  for (const auto& l : looks) {
    stock.Show(l.done, l.moves);
    EXPECT_NEAR(VolumeOf(stock.ShownGraphic()), l.volume, 1e-6) << l.done << " " << l.moves;
  }
  EXPECT_EQ(calls, 1);  // a look once made is kept
}

TEST_F(StockTest, ABlankThatIsNoSolidShowsNothing) {
  auto flat = part->Graphics().Add("WFW50Polyline");
  flat->Vertices().Add(0, 0, 0);
  flat->Vertices().Add(1, 0, 0);
  SimStock stock = SimStock::ForMilling(flat, {Box(drawing->Graphics(), 0, 0, 0, 1, 1, 1)});
  EXPECT_FALSE(stock.Shows());
  stock.Show(1);
  EXPECT_EQ(stock.ShownGraphic(), nullptr);
  EXPECT_TRUE(flat->Visible());
}

// A flat end mill of diameter 2 along a line 10 long at z -1 sweeps the line's band and the
// discs at its ends, from its tip up to the stock's top; a ball end mill the same from the
// height its rim reaches, one radius up.
TEST_F(StockTest, TheSweptSolidHoldsTheToolsAreaFromItsRimToTheTop) {
  geometry::Contour moves;
  geometry::Segment line;
  line.SegType = geometry::segtype::kLine;
  line.xyBeg = {0, 0, -1};
  line.xyEnd = {10, 0, -1};
  line.L = 10;
  moves.AddSegment(line);
  auto like = Box(drawing->Graphics(), 0, 0, 0, 1, 1, 1);
  const struct {
    const char* subType;
    double corner, height;
  } cases[] = {{"Flat End Mill", 0, 2}, {"Ball End Mill", 1, 1}};
  for (const auto& c : cases) {
    SimulatorState tool;
    tool.SimToolSubType = c.subType;
    tool.SimToolDiameter = 2;
    tool.SimCornerRadius = c.corner;
    tool.SimPointAngle = kcam::kPi;
    const auto solids = SweptSolids(*like, moves, 0, 1, tool, 1);
    ASSERT_EQ(solids.size(), 1u) << c.subType;
    const double area = 10 * 2 + kcam::kPi;
    EXPECT_NEAR(VolumeOf(solids.front()), area * c.height, 0.01 * area * c.height) << c.subType;
    EXPECT_LE(VolumeOf(solids.front()), area * c.height + 1e-6) << c.subType;  // chords lie inside
  }
  // Moves above the top sweep nothing.
  SimulatorState tool;
  tool.SimToolDiameter = 2;
  tool.SimPointAngle = kcam::kPi;
  EXPECT_TRUE(SweptSolids(*like, moves, 0, 1, tool, -2).empty());
}


// ---------------------------------------------------------------- lathe profiles

geometry::Segment PlanMove(double x0, double y0, double x1, double y1) {
  geometry::Segment s;
  s.SegType = geometry::segtype::kLine;
  s.xyBeg = {x0, y0, 0.0001};
  s.xyEnd = {x1, y1, 0.0001};
  return s;
}

Ring Rectangle(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// Whether a point lies inside the rings, read even-odd.
bool Inside(const Rings& rings, double x, double y) {
  bool in = false;
  for (const Ring& r : rings)
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
      if ((r[i][1] > y) != (r[j][1] > y) &&
          x < (r[j][0] - r[i][0]) * (y - r[i][1]) / (r[j][1] - r[i][1]) + r[i][0])
        in = !in;
  return in;
}

// A bar of radius 20 turned down to radius 10 over x 0 .. 100 by an insert (a diamond of
// half-diagonal 1 about the point its moves follow): after each set of moves the stock
// shown has lost what the insert went through, holds the material it has not reached yet,
// and never loses the profile the operation leaves, not even where a move runs into it.
TEST(LatheStock, TheStockLosesWhatTheInsertSweptAndKeepsWhatTheOperationLeaves) {
  const Rings start{Rectangle(0, 0, 100, 20)}, end{Rectangle(0, 0, 100, 10)};
  const Ring insert = ConvexHull({{1, 0}, {0, 1}, {-1, 0}, {0, -1}});
  ASSERT_EQ(insert.size(), 4u);
  geometry::Contour moves;
  moves.AddSegment(PlanMove(110, 16, 50, 16));  // a first pass half way along
  moves.AddSegment(PlanMove(50, 16, 50, 30));   // out of the stock
  moves.AddSegment(PlanMove(120, 10.5, 30, 10.5));  // a rapid running into the finished profile
  const struct {
    int32_t moves;
    std::vector<std::array<double, 2>> gone, kept;
  } cases[] = {
      {0, {}, {{75, 16}, {25, 16}, {75, 5}}},
      {1, {{75, 16}, {51, 16.9}, {99, 15.1}}, {{25, 16}, {75, 18}, {75, 14}, {48.5, 16}}},
      {2, {{75, 16}, {50, 25}}, {{25, 16}, {45, 16}}},
      {3, {{75, 16}, {40, 11}, {31, 10.5}}, {{25, 16}, {75, 9.5}, {40, 9.8}, {28.5, 11}}},
  };
  double lastArea = SignedArea(start);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moves);
    const auto shown = StockAfterSweep(start, end, SweptHulls(insert, MoveChords(moves, 0, c.moves, 1e-3)));
    ASSERT_TRUE(shown.has_value());
    for (const auto& p : c.gone) EXPECT_FALSE(Inside(*shown, p[0], p[1])) << p[0] << " " << p[1];
    for (const auto& p : c.kept) EXPECT_TRUE(Inside(*shown, p[0], p[1])) << p[0] << " " << p[1];
    const double area = SignedArea(*shown);
    EXPECT_LE(area, lastArea + 1e-9);
    EXPECT_GE(area, SignedArea(end) - 1e-9);
    lastArea = area;
  }
  // A sweep over all the material leaves exactly the profile the operation leaves.
  geometry::Contour all;
  for (double y = 19.5; y > 10; y -= 1.5) all.AddSegment(PlanMove(110, y, -10, y));
  const auto finished = StockAfterSweep(start, end, SweptHulls(insert, MoveChords(all, 0, all.NumSegm, 1e-3)));
  ASSERT_TRUE(finished.has_value());
  EXPECT_NEAR(SignedArea(*finished), SignedArea(end), 1e-6);
}

// A rapid far off the stock, or a pattern of no area, takes nothing.
TEST(LatheStock, NothingSweptLeavesTheStartStock) {
  const Rings start{Rectangle(0, 0, 100, 20)}, end{Rectangle(0, 0, 100, 10)};
  geometry::Contour moves;
  moves.AddSegment(PlanMove(120, 40, -20, 40));
  const Ring insert = ConvexHull({{1, 0}, {0, 1}, {-1, 0}});
  for (const Rings& swept : {SweptHulls(insert, MoveChords(moves, 0, 1, 1e-3)), SweptHulls(Ring{}, MoveChords(moves, 0, 1, 1e-3))}) {
    const auto shown = StockAfterSweep(start, end, swept);
    ASSERT_TRUE(shown.has_value());
    EXPECT_NEAR(SignedArea(*shown), 2000, 1e-6);
  }
}

// Arcs become chords that end on the arc and stray from it by no more than the tolerance,
// turning the arc's way.
TEST(LatheStock, ArcsAreChordsWithinTheTolerance) {
  const struct {
    int16_t rot;
    double tolerance;
  } cases[] = {{1, 1e-3}, {-1, 1e-3}, {1, 0.1}};
  for (const auto& c : cases) {
    geometry::Contour moves;
    // A half turn of radius 10 about (0, 0) from (10, 0) to (-10, 0), above or below.
    moves.AddSegment(geometry::ArcSegment(10, 0, -10, 0, 0, 0, 10, c.rot));
    const auto chords = MoveChords(moves, 0, 1, c.tolerance);
    ASSERT_GE(chords.size(), 2u);
    EXPECT_NEAR(chords.front()[0][0], 10, 1e-9);
    EXPECT_NEAR(chords.back()[1][0], -10, 1e-9);
    for (size_t i = 0; i < chords.size(); ++i) {
      const auto& [a, b] = chords[i];
      EXPECT_NEAR(std::hypot(b[0], b[1]), 10, 1e-9);
      if (i + 1 < chords.size()) {
        EXPECT_EQ(b, chords[i + 1][0]);
      }
      const double mid = std::hypot((a[0] + b[0]) / 2, (a[1] + b[1]) / 2);
      EXPECT_LE(10 - mid, c.tolerance + 1e-12);
      EXPECT_GE((a[1] + b[1]) / 2 * c.rot, 0) << "the arc's side";
    }
  }
}

// The cutting end of a tool outline is the part within reach of the followed point, hulled.
TEST(LatheStock, TheCuttingPatternIsTheOutlineWithinReach) {
  // A long shank from a point at the origin up to y = 50.
  const Rings outline{{{0, 0}, {3, 2}, {3, 50}, {-3, 50}, {-3, 2}}};
  const Ring pattern = CuttingPattern(outline, 5);
  ASSERT_GE(pattern.size(), 3u);
  for (const auto& p : pattern) EXPECT_LE(std::hypot(p[0], p[1]), 5 + 1e-5);
  EXPECT_GT(SignedArea({pattern}), 0);  // counter-clockwise, with area
  EXPECT_TRUE(Inside({pattern}, 0, 3));
  EXPECT_FALSE(Inside({pattern}, 0, 6));
  EXPECT_TRUE(CuttingPattern(outline, 0).empty());
  EXPECT_TRUE(CuttingPattern(outline, std::nan("")).empty());
  EXPECT_TRUE(CuttingPattern({{{100, 100}, {101, 100}, {101, 101}}}, 5).empty());
}

class LatheStockTest : public StockTest {
 protected:
  host::GraphicPtr Profile(host::Graphics& in, const Ring& ring, const char* name) {
    auto g = in.Add("WFW50Polyline");
    for (const auto& p : ring) g->Vertices().Add(p[0], p[1], 0, g->Vertices().Count() > 0);
    g->Vertices().Add(ring.front()[0], ring.front()[1], 0);
    g->SetName(name);
    g->SetVisible(false);
    return g;
  }
};

// The run's stock graphics: each look is one profile on the simulation layer, made once,
// between the operation's start and its end; the operation's end shows its own start
// profile of the next operation; everything made goes with the run.
TEST_F(LatheStockTest, LooksShowThePlayedPartOfTheOperationAndGoWithTheRun) {
  auto op1 = drawing->Graphics().Add(7, "GRAPHIC");
  auto op2 = drawing->Graphics().Add(7, "GRAPHIC");
  auto first = Profile(op1->Graphics(), Rectangle(0, 0, 100, 20), "LastPartBlank");
  auto second = Profile(op2->Graphics(), Rectangle(0, 0, 100, 10), "LastPartBlank");
  auto finished = Profile(part->Graphics(), Rectangle(0, 0, 100, 5), "PartBlank");
  finished->SetVisible(true);
  const size_t graphics = drawing->Graphics().Live().size();
  int calls = 0;
  SimStock::ProfileSweepMaker sweep = [&](size_t op, int32_t count) -> std::optional<Rings> {
    ++calls;
    if (op == 1) return std::nullopt;  // the second tool's sweep cannot be told
    // Each move clears a further 10 of the first pass's length.
    return Rings{Rectangle(100 - 10 * count, 10, 100, 30)};
  };
  {
    SimStock stock = SimStock::ForLathe(finished, {first, second}, {8, 8}, sweep);
    ASSERT_TRUE(stock.Shows());
    const struct {
      int32_t done, moves;
      double area;
    } looks[] = {{0, 0, 2000}, {0, 4, 2000 - 400}, {0, 7, 2000 - 400}, {0, 8, 2000 - 800},
                 {1, 0, 1000}, {1, 5, 1000},       {2, 0, 500},        {0, 4, 2000 - 400}};
    for (const auto& l : looks) {
      SCOPED_TRACE(::testing::Message() << l.done << " " << l.moves);
      stock.Show(l.done, l.moves);
      const host::GraphicPtr shown = stock.ShownGraphic();
      ASSERT_NE(shown, nullptr);
      EXPECT_TRUE(shown->Visible());
      EXPECT_NEAR(std::fabs(SignedArea(ProfileRings(*shown))), l.area, 1e-6);
      // Only the stock shown is visible.
      size_t visible = 0;
      for (const auto& g : drawing->Graphics().Live()) visible += g->Visible() && g->Layer() == "CAMSimulation";
      for (const auto& g : {first, second, finished}) visible += g->Visible();
      EXPECT_EQ(visible, 1u);
      if (l.done == 0 && l.moves >= 4) {
        EXPECT_EQ(shown->Name(), kShownProfileName);
        EXPECT_EQ(shown->Layer(), "CAMSimulation");
      }
    }
    EXPECT_EQ(calls, 3);  // two looks of the first operation made once each, one refused
  }
  EXPECT_EQ(drawing->Graphics().Live().size(), graphics);
  EXPECT_TRUE(finished->Visible());
  EXPECT_FALSE(first->Visible());
  EXPECT_FALSE(second->Visible());
}

}  // namespace
}  // namespace cutsim
