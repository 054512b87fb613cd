// The stock a run of several operations shows: the blank made again from the finished stock
// and the removed bodies, each operation's material taken away in turn, what the tool surely
// cut while an operation plays, and the drawing as it was once the run has ended.
#include <gtest/gtest.h>

#include <cmath>

#include "Application.h"
#include "Boolean3D.h"
#include "Drawing.h"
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

}  // namespace
}  // namespace cutsim
