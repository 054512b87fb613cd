// The chain command's markers, the normalisation of the stored contour and the faults it
// mends, each under the scripted driver.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ChainFixture.h"

namespace chaincmd {
namespace {

using host::testing::Snapshot;

// The length of the drawn lines of a marker's shaft (its first child).
double ShaftLength(const host::GraphicPtr& marker) {
  const auto shaft = marker->Graphics().Item(0);
  const host::Point3 a = shaft->Vertices().Point(0), b = shaft->Vertices().Point(shaft->Vertices().Count() - 1);
  return std::hypot(b.x - a.x, b.y - a.y);
}

class Markers : public ChainFixture {
 protected:
  void SetUp() override {
    ChainFixture::SetUp();
    Line(0, 0, 1, 0);
    Line(1, 0, 2, 0);
    Line(2, -0.5, 2, 0.5);
    Start();
    Click(0.5, 0);
    Click(0.8, 0);
    ASSERT_EQ(MarkerNames(), (std::vector<std::string>{"Dir0", "Dir-0"}));
  }
  void Zoom(double unitsPerPixel) {
    host.SetView(800, 600, unitsPerPixel);
    host.Move(400, 300);
  }
};

TEST_F(Markers, ShaftIsAFifteenthOfTheViewSize) {
  for (const auto& m : Command().Preview().markers) EXPECT_NEAR(ShaftLength(m), 0.4, 1e-9);
}

TEST_F(Markers, ATenPercentZoomKeepsThemAQuarterRedrawsThem) {
  const auto shown = Command().Preview().markers;
  Zoom(0.011);
  EXPECT_EQ(Command().Preview().markers, shown);
  Zoom(0.0125);
  const auto redrawn = Command().Preview().markers;
  ASSERT_EQ(MarkerNames(), (std::vector<std::string>{"Dir0", "Dir-0"}));
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_NE(redrawn[i], shown[i]);
    EXPECT_FALSE(shown[i]->InDrawing());
    EXPECT_NEAR(ShaftLength(redrawn[i]), 7.5 / 15, 1e-9);
  }
}

// Both markers lie within ViewSize / 100 of the click: the pick is repeated at
// ViewSize / 1000, where only the nearer one is hit.
TEST_F(Markers, TwoMarkersHitArePickedAgainWithASmallerAperture) {
  Click(2, -0.03);
  EXPECT_FALSE(Command().Running());
  const auto stored = Contours();
  ASSERT_EQ(stored.size(), 1u);
  const auto& v = stored[0]->Vertices();
  EXPECT_NEAR(v.Point(v.Count() - 1).y, -0.5, 1e-9);  // down the third line
}

// Both hit at ViewSize / 100 and neither at ViewSize / 1000: the click is ignored.
TEST_F(Markers, AClickBesideBothMarkersIsIgnored) {
  const auto shown = Command().Preview().markers;
  Click(2.03, 0);
  EXPECT_TRUE(Command().Running());
  EXPECT_EQ(Command().Preview().markers, shown);
  EXPECT_TRUE(Contours().empty());
}

TEST_F(ChainFixture, ElevenCandidatesNameTheirMarkersInDecimal) {
  Line(0, 0, 1, 0);
  for (int k = 1; k <= 11; ++k) {
    const double a = k * geometry::kPi / 12;
    Line(1 - 0.5 * std::cos(a), -0.5 * std::sin(a), 1 + 0.5 * std::cos(a), 0.5 * std::sin(a));
  }
  Start();
  Click(0.5, 0);
  Click(0.8, 0);
  const auto names = MarkerNames();
  ASSERT_EQ(names.size(), 22u);
  EXPECT_EQ(names[20], "Dir10");
  EXPECT_EQ(names[21], "Dir-10");
}

// What the store makes of the chain's segments.
TEST_F(ChainFixture, CollinearLinesAreStoredAsOneLine) {
  Line(0, 0, 1, 0);
  Line(1, 0, 2, 0);
  Line(2, 0, 3, 0);
  Start();
  Click(0.5, 0);
  Click(0.8, 0);
  const auto stored = Contours();
  ASSERT_EQ(stored.size(), 1u);
  ASSERT_EQ(stored[0]->Vertices().Count(), 2);
  EXPECT_NEAR(stored[0]->Vertices().Point(0).x, 0, 1e-9);
  EXPECT_NEAR(stored[0]->Vertices().Point(1).x, 3, 1e-9);
}

TEST_F(ChainFixture, CoCircularArcsMergeAndAClosingPairGivesTwoHalves) {
  struct Case {
    const char* name;
    double secondEnd;  // degrees; the first arc runs 0 to 90 or 0 to 180
    double firstEnd;
    int vertices;
  };
  const Case cases[] = {{"merge", 180, 90, 4}, {"closing pair", 360, 180, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& g : drawing->Graphics().Live()) g->Delete();
    const double rad = geometry::kPi / 180;
    host::testing::AddArc(drawing->Graphics(), 0, 0, 1, 0, c.firstEnd * rad);
    host::testing::AddArc(drawing->Graphics(), 0, 0, 1, c.firstEnd * rad, c.secondEnd * rad);
    Start();
    host.Click(host::Point3{std::cos(20 * rad), std::sin(20 * rad), 0}, host::kButtonLeft, 0, true);
    host.Click(host::Point3{0.9, 0.6, 0}, host::kButtonLeft, 0, true);
    EXPECT_FALSE(Command().Running());
    const auto stored = Contours();
    ASSERT_EQ(stored.size(), 1u);
    const auto& v = stored[0]->Vertices();
    EXPECT_EQ(v.Count(), c.vertices);
    if (c.vertices == 7) {  // the halves meet opposite the first start
      EXPECT_NEAR(v.Point(3).x, -v.Point(0).x, 1e-6);
      EXPECT_NEAR(v.Point(3).y, -v.Point(0).y, 1e-6);
    }
    stored[0]->Delete();
  }
}

TEST_F(ChainFixture, ClosedChainKeepsItsCollinearLastAndFirstSegments) {
  Line(0.5, 0, 1, 0);
  Line(1, 0, 1, 1);
  Line(1, 1, 0, 1);
  Line(0, 1, 0, 0);
  Line(0, 0, 0.5, 0);
  Start();
  Click(0.75, 0);
  Click(0.9, 0);
  const auto stored = Contours();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]->Vertices().Count(), 6);
  EXPECT_TRUE(stored[0]->Closed());
}

// Fault: the end routine cleared every graphic set of the drawing, the job's parts and
// operations among them. A cancelled run and a storing run keep them whole.
TEST_F(ChainFixture, TheJobsCollectionsSurviveEveryRun) {
  host::testing::AddPartWithStock(*drawing, "Plate", -3, -2, -2, -1, -1, 0);
  auto op = Line(-2.5, 1.5, -2, 1.5);
  drawing->GraphicSets().AddNew("CAMOperations")->AddGraphic(op);
  Line(0, 0, 1, 0);
  const auto parts = drawing->GraphicSets().Item("CAMParts");
  ASSERT_TRUE(parts);
  const int32_t partCount = parts->Count();
  Start();
  Click(0.5, 0);
  ASSERT_TRUE(Menu("Cancel"));
  EXPECT_EQ(parts->Count(), partCount);
  EXPECT_EQ(drawing->GraphicSets().Item("CAMOperations")->Count(), 1);
  Start();
  Click(0.5, 0);
  Click(0.8, 0);
  EXPECT_EQ(Contours().size(), 1u);
  EXPECT_EQ(parts->Count(), partCount);
  EXPECT_EQ(drawing->GraphicSets().Item("CAMOperations")->Count(), 1);
}

// Fault: picks wrote the drawing's UCS or the chain's matrix into the candidates' matrix.
// After a run the source graphics are as they were saved, with a UCS that is not the world.
TEST_F(ChainFixture, SourceGraphicsStayAsSaved) {
  auto a = Line(0, 0, 1, 0);
  auto b = Line(1, 0, 2, 0);
  auto c = Line(2, -0.5, 2, 0.5);
  Start();
  Click(0.5, 0);
  Click(0.8, 0);
  Click(2, 0.3);
  ASSERT_EQ(Contours().size(), 1u);
  ASSERT_TRUE(drawing->Undo());  // the store is one step; what remains is as saved
  EXPECT_EQ(Snapshot(*drawing), before);
  for (const auto& g : {a, b, c}) EXPECT_TRUE(g->Matrix().IsIdentity());
}

// Fault: One Step Back lowered the source count at every step, also over a step that added
// no source ("Current").
TEST_F(ChainFixture, OneStepBackOverACurrentStepKeepsTheSources) {
  auto along = Line(0, 0, 2, 0);
  auto first = Line(1, -1, 1, 1);
  Line(1.5, -1, 1.5, 1);
  Start();
  Click(0.5, 0);
  Click(0.8, 0);
  ASSERT_EQ(MarkerNames(), (std::vector<std::string>{"Current", "Dir0", "Dir-0"}));
  Click(1.3, 0);  // "Current": on along the first line to the second crossing
  ASSERT_TRUE(Command().Running());
  EXPECT_EQ(Command().State().sourceCount, 1);
  ASSERT_TRUE(Menu("One Step Back"));
  EXPECT_EQ(Command().State().sourceCount, 1);
  EXPECT_EQ(MarkerNames(), (std::vector<std::string>{"Current", "Dir0", "Dir-0"}));
  Click(1, 0.3);  // Dir0: up the crossing line
  ASSERT_FALSE(Command().Running());
  (void)along;
  (void)first;
}

}  // namespace
}  // namespace chaincmd

namespace chaincmd {
namespace {

// Where the chain starts and how it runs, by the graphic picked and the direction point:
// one graphic alone is walked to its end and stored at once.
TEST_F(ChainFixture, StartChainOrientsAndStartsTheFirstGraphic) {
  struct Case {
    const char* name;
    std::function<void(host::Graphics&)> draw;
    host::Point3 pick, direction;
    host::Point3 first, last;  // the stored contour's first and last vertex
    int32_t vertices;
  };
  const Case cases[] = {
      {"line, direction ahead", [](host::Graphics& g) { host::testing::AddLine(g, {0, 0}, {2, 0}); },
       {1, 0, 0}, {1.5, 0, 0}, {0, 0, 0}, {2, 0, 0}, 2},
      {"line, direction behind", [](host::Graphics& g) { host::testing::AddLine(g, {0, 0}, {2, 0}); },
       {1, 0, 0}, {0.5, 0, 0}, {2, 0, 0}, {0, 0, 0}, 2},
      {"line, direction level with the pick: against", [](host::Graphics& g) { host::testing::AddLine(g, {0, 0}, {2, 0}); },
       {1, 0, 0}, {1, 0.5, 0}, {2, 0, 0}, {0, 0, 0}, 2},
      {"crossing behind the pick",
       [](host::Graphics& g) {
         host::testing::AddLine(g, {0, 0}, {2, 0});
         host::testing::AddLine(g, {0.5, -1}, {0.5, 1});
       },
       {1, 0, 0}, {1.5, 0, 0}, {0.5, 0, 0}, {2, 0, 0}, 2},
      {"closed polyline from the picked side", [](host::Graphics& g) { host::testing::AddRectangle(g, 0, 0, 1, 1); },
       {0.5, 1, 0}, {0.2, 1, 0}, {1, 1, 0}, {1, 1, 0}, 5},
      {"circle round both halves", [](host::Graphics& g) { host::testing::AddCircle(g, 0, 0, 1); },
       {1, 0, 0}, {1, 0.3, 0}, {}, {}, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& g : drawing->Graphics().Live()) g->Delete();
    c.draw(drawing->Graphics());
    Start();
    host.Click(c.pick);
    host.Click(c.direction);
    ASSERT_FALSE(Command().Running());
    const auto stored = Contours();
    ASSERT_EQ(stored.size(), 1u);
    const auto& v = stored[0]->Vertices();
    ASSERT_EQ(v.Count(), c.vertices);
    if (c.vertices == 7) {  // a circle: two halves that close on the start
      EXPECT_NEAR(v.Point(0).x, v.Point(6).x, 1e-9);
      EXPECT_NEAR(v.Point(0).y, v.Point(6).y, 1e-9);
      EXPECT_NEAR(std::hypot(v.Point(0).x, v.Point(0).y), 1, 1e-9);
    } else {
      EXPECT_NEAR(v.Point(0).x, c.first.x, 1e-9);
      EXPECT_NEAR(v.Point(0).y, c.first.y, 1e-9);
      EXPECT_NEAR(v.Point(v.Count() - 1).x, c.last.x, 1e-9);
      EXPECT_NEAR(v.Point(v.Count() - 1).y, c.last.y, 1e-9);
    }
    stored[0]->Delete();
  }
}

}  // namespace
}  // namespace chaincmd

namespace chaincmd {
namespace {

// A segment of 1,000 view sizes (ViewSize 6) is sampled within the cap, and the crossing
// at its far end still stops the walk.
TEST_F(ChainFixture, ASegmentOfAThousandViewSizesIsWalked) {
  Line(0, 0, 6000, 0);
  Line(6000, -1, 6000, 1);
  Start();
  Click(0.5, 0);
  Click(0.8, 0);
  ASSERT_TRUE(Command().Running());
  EXPECT_EQ(MarkerNames(), (std::vector<std::string>{"Dir0", "Dir-0"}));
  EXPECT_NEAR(Command().State().xChainEnd, 6000, 1e-9);
}

}  // namespace
}  // namespace chaincmd
