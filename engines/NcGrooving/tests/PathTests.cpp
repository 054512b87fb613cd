// The four grooving toolpaths on the example grooves: their moves, their ends and the
// stock they leave.
#include <algorithm>
#include <cmath>

#include "ContourGeometry.h"
#include "GrooveFixture.h"
#include "InitializeContour.h"
#include "LatheJobFixture.h"

namespace grooving::testing {
namespace {

using com::Variant;

struct Move {
  char kind;  // 'R' rapid, 'F' feed
  double x, y;
};

class PathTest : public GrooveTest {
 protected:
  void TubeBlank() { FlatBlank({{0, 5}, {100, 5}, {100, 25}, {0, 25}}); }
  // Runs the operation; the engine's message on failure.
  bool Run(Groove& e, const Points& pts, const char* type = "Turn", const char* side = "External") {
    e.SetParameter("CAM_TurningTrajectoryType", Variant(type));
    e.SetParameter("CAM_TurningDirection", Variant(side));
    op_ = Operation(e, pts);
    return op_ && e.DoGroove(*op_);
  }
  std::string Last() const { return Texts().empty() ? "" : Texts().back(); }
  // The moves the last run's operation wrote.
  geometry::Contour Written() const { return lathekit::testing::WrittenMoves(*op_); }
  jobstore::CAMBlockSetPtr op_;
};

void ExpectMoves(const geometry::Contour& path, double x0, double y0,
                 const std::vector<Move>& want) {
  ASSERT_EQ(path.NumSegm, static_cast<int32_t>(want.size()));
  double x = x0, y = y0;
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const auto& s = path.Segm[i];
    EXPECT_NEAR(s.xyBeg[0], x, 1e-9);
    EXPECT_NEAR(s.xyBeg[1], y, 1e-9);
    EXPECT_EQ(s.UpDown, want[i].kind == 'F' ? 1 : 0);
    EXPECT_NEAR(s.xyEnd[0], want[i].x, 1e-7);
    EXPECT_NEAR(s.xyEnd[1], want[i].y, 1e-7);
    x = s.xyEnd[0];
    y = s.xyEnd[1];
  }
}

std::vector<Move> Plunge(double x) {
  return {{'F', x, 25.40000025}, {'R', x, 27.40000025}, {'F', x, 23.8000005}, {'R', x, 25.8000005},
          {'F', x, 22.20000075}, {'R', x, 24.20000075}, {'F', x, 20.600001},  {'R', x, 27}};
}

TEST_F(PathTest, ExternalGrooveMovesOneByOne) {
  auto e = NewEngine();
  ASSERT_TRUE(Run(*e, kG1)) << Last();
  std::vector<Move> want = {{'R', 40.60001, 25.5}, {'R', 40.60001, 27}};
  for (double x : {40.60001, 44.225896331, 46.19999}) {
    if (x != 40.60001) want.push_back({'R', x, 27});
    auto p = Plunge(x);
    want.insert(want.end(), p.begin(), p.end());
  }
  const std::vector<Move> rest = {
      {'R', 40.6, 27}, {'R', 40.6, 25}, {'F', 40.6, 20.600001}, {'F', 46.2, 20.600001},
      {'R', 46.2, 27}, {'F', 46.2, 25}, {'F', 46.2, 20.600001}, {'R', 46.2, 29},
      {'R', 40.4, 29}, {'F', 40.4, 25}, {'F', 40.4, 20.400001}, {'F', 46.4, 20.400001},
      {'F', 46.4, 27}, {'F', 46.4, 25}, {'F', 46.4, 20.400001}, {'R', 46.4, 29},
      {'R', 101, 29},  {'R', 101, 25.5}};
  want.insert(want.end(), rest.begin(), rest.end());
  ExpectMoves(Written(), 101, 25.5, want);
  EXPECT_EQ(op_->GetPropertyByName("CAM_LatheTrajectorySubType").ToString(), "External");
  EXPECT_EQ(tool_->GetPropByName("CAM_ToolOrientation").ToString(), "TurnExternal");
}

// The area a closed outline of lines encloses.
double AreaOf(const host::GraphicPtr& g) {
  if (!g) return -1;
  geometry::Contour c;
  geometry::InitializeContour().RunInitialize(*g, c, 0, 0);
  double a = 0;
  for (int32_t i = 0; i < c.NumSegm; ++i)
    a += c.Segm[i].xyBeg[0] * c.Segm[i].xyEnd[1] - c.Segm[i].xyEnd[0] * c.Segm[i].xyBeg[1];
  return std::fabs(a) / 2;
}

int Count(jobstore::CAMBlockSet& op, const char* name) {
  int n = 0;
  auto& children = op.GetGraphic()->Graphics();
  for (int32_t i = 0; i < children.Count(); ++i) n += children.Item(i)->Name() == name;
  return n;
}

TEST_F(PathTest, TheStockLeftTheMaterialRemovedAndTheStartingStockAreWritten) {
  struct Case {
    const char* name;
    Points contour;
  } cases[] = {{"G1", kG1}, {"G6", {{40, 32}, {40, 24}, {38, 20}, {52, 20}, {50, 24}, {50, 32}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FlatBlank({{0, 0}, {100, 0}, {100, 25}, {0, 25}});
    tool_->SetPropByName("CAM_ToolOrientation", Variant(""));
    auto e = NewEngine();
    ASSERT_TRUE(Run(*e, c.contour)) << Last();
    // Twice: the second run reads its stock back from "LastPartBlank".
    ASSERT_TRUE(e->DoGroove(*op_)) << Last();
    EXPECT_EQ(Count(*op_, "RemovedMaterial"), 1);
    EXPECT_EQ(Count(*op_, "LastPartBlank"), 1);
    EXPECT_NEAR(AreaOf(op_->GetGraphic()->Graphics().Find("RemovedMaterial")), 50, 1e-3);
    EXPECT_NEAR(AreaOf(op_->GetGraphic()->Graphics().Find("LastPartBlank")), 2500, 1e-3);
    int blanks = 0;
    auto& parts = part_->GetGraphic()->Graphics();
    for (int32_t i = 0; i < parts.Count(); ++i) blanks += parts.Item(i)->Name() != "DATA";
    EXPECT_EQ(blanks, 1);
    EXPECT_NEAR(AreaOf(lathekit::FindBlankBody(part_->GetGraphic())), 2450, 1e-3);
    store_->RemoveBlockSetByID(op_->ID());
  }
}

TEST_F(PathTest, ARunThatCannotBeBuiltChangesNothing) {
  // A blade 9 wide fits the groove's opening, 10 wide, but with 1 to finish on each wall
  // leaves no position for the blade.
  tool_->SetPropByName("CAM_ToolWidth", Variant(9.0));
  tool_->SetPropByName("CAM_ToolOrientation", Variant(""));
  auto e = NewEngine();
  e->SetParameter("CAM_TurningFinishThickness", Variant(1.0));
  EXPECT_FALSE(Run(*e, kG1));
  EXPECT_EQ(Last(),
            "Groove-Turn operation can not be performed: the groove is narrower than the blade with "
            "the Finish Amount on both walls");
  EXPECT_EQ(tool_->GetPropByName("CAM_ToolOrientation").ToString(), "");
  EXPECT_EQ(op_->GetGraphic()->Graphics().Find("Trajectory"), nullptr);
  EXPECT_NEAR(AreaOf(lathekit::FindBlankBody(part_->GetGraphic())), 2500, 1e-3);
}

TEST_F(PathTest, TooManyStationsAreRefusedBeforeAnyMoveIsBuilt) {
  tool_->SetPropByName("CAM_ToolWidth", Variant(0.005));
  tool_->SetPropByName("CAM_ToolCornerRadius", Variant(0.0));
  auto e = NewEngine();
  EXPECT_FALSE(Run(*e, kG1));
  EXPECT_NE(Last().find("Depth/Pass value or tool width is too small"), std::string::npos)
      << Last();
}

TEST_F(PathTest, FinishPassesCarryTheFinishFeed) {
  auto e = NewEngine();
  e->SetParameter("CAM_TurningFinishFeed", Variant(50.0));
  ASSERT_TRUE(Run(*e, kG1)) << Last();
  const auto feeds = e->MoveFeeds();
  ASSERT_EQ(feeds.size(), 46u);
  for (size_t i = 0; i < feeds.size(); ++i)
    EXPECT_EQ(feeds[i], (i >= 38 && i <= 39) || i == 42 ? 50.0 : 0.0) << i + 1;
}

// Whether the path passes through the points one move after another (feed moves only,
// with `feeds`).
bool PassesThrough(const geometry::Contour& path, const Points& run, bool feeds = false) {
  for (int32_t i = 0; i + 1 < path.NumSegm; ++i) {
    const auto& b = path.Segm[i].xyBeg;
    if (std::fabs(b[0] - run[0].first) > 1e-7 || std::fabs(b[1] - run[0].second) > 1e-7) continue;
    size_t k = 1;
    for (int32_t j = i; j < path.NumSegm && k < run.size(); ++j, ++k) {
      const auto& e = path.Segm[j].xyEnd;
      if (std::fabs(e[0] - run[k].first) > 1e-7 || std::fabs(e[1] - run[k].second) > 1e-7) break;
      if (feeds && path.Segm[j].UpDown != 1) break;
    }
    if (k == run.size()) return true;
  }
  return false;
}

double AreaOf(const geometry::Contour& c) {
  double a = 0;
  for (int32_t i = 0; i < c.NumSegm; ++i)
    a += c.Segm[i].xyBeg[0] * c.Segm[i].xyEnd[1] - c.Segm[i].xyEnd[0] * c.Segm[i].xyBeg[1];
  return std::fabs(a) / 2;
}

TEST_F(PathTest, InternalFaceAndBackFaceGroovesRunTheirPasses) {
  const Points tube = {{0, 5}, {100, 5}, {100, 25}, {0, 25}};
  const Points full = {{0, 0}, {100, 0}, {100, 25}, {0, 25}};
  const Points g2 = {{40, 2}, {40, 9}, {50, 9}, {50, 2}};
  struct Case {
    const char* name;
    const char* type;
    bool tube;
    Points contour;
    double finish;
    std::vector<Points> runs;
    double newBlank;
    const char* subType;
  } cases[] = {
      {"G2",
       "Turn",
       true,
       g2,
       0.2,
       {{{101, 25.5},
         {101, 1},
         {40.60001, 1},
         {40.60001, 2.84999975},
         {40.60001, 0.84999975},
         {40.60001, 4.6999995},
         {40.60001, 2.6999995},
         {40.60001, 6.54999925},
         {40.60001, 4.54999925},
         {40.60001, 8.399999},
         {40.60001, 1},
         {44.225896331, 1}},
        {{46.2, 5}, {46.2, 8.399999}, {40.6, 8.399999}},
        {{40.6, 5}, {40.6, 8.399999}}},
       1960,
       "Internal"},
      {"G2 finish 0",
       "Turn",
       true,
       g2,
       0,
       {{{40.4, 3}, {40.4, 1}, {101, 1}, {101, 25.5}}},
       1960,
       "Internal"},
      {"G3",
       "Face",
       false,
       {{105, 18}, {94, 18}, {94, 10}, {105, 10}},
       0.2,
       {{{101, 25.5},
         {101, 10.60001},
         {104, 10.60001},
         {102.1200002, 10.60001},
         {104.1200002, 10.60001}},
        {{100, 14.2}, {94.600001, 14.2}, {94.600001, 10.6}},
        {{100, 10.6}, {94.600001, 10.6}},
        {{100, 14.4}, {94.400001, 14.4}, {94.400001, 10.4}},
        {{100, 10.4}, {94.400001, 10.4}, {101, 10.4}, {101, 25.5}}},
       2452,
       "Face"},
      {"G4",
       "Face",
       false,
       {{-5, 10}, {6, 10}, {6, 18}, {-5, 18}},
       0.2,
       {{{101, 25.5}, {-2, 25.5}, {-2, 10.60001}, {-0.15000025, 10.60001}},
        {{0, 10.6}, {5.399999, 10.6}, {5.399999, 14.2}},
        {{0, 14.2}, {5.399999, 14.2}},
        {{0, 10.4}, {5.599999, 10.4}, {5.599999, 14.4}},
        {{0, 14.4}, {5.599999, 14.4}},
        {{-2, 14.4}, {-2, 25.5}, {101, 25.5}}},
       2452,
       "BackFace"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FlatBlank(c.tube ? tube : full);
    tool_->SetPropByName("CAM_ToolOrientation", Variant(""));
    auto e = NewEngine();
    e->SetParameter("CAM_TurningFinishThickness", Variant(c.finish));
    ASSERT_TRUE(Run(*e, c.contour, c.type, c.tube ? "Internal" : "External")) << Last();
    for (const auto& run : c.runs)
      EXPECT_TRUE(PassesThrough(Written(), run)) << run[0].first << " " << run[0].second;
    EXPECT_NEAR(AreaOf(e->ContNewBlank), c.newBlank, 1e-6);
    EXPECT_EQ(op_->GetPropertyByName("CAM_LatheTrajectorySubType").ToString(), c.subType);
    store_->RemoveBlockSetByID(op_->ID());
  }
}

TEST_F(PathTest, ABladeWithALargeCornerClimbsToTheSafeHeightBeforeCrossingTheStock) {
  tool_->SetPropByName("CAM_ToolCornerRadius", Variant(0.8));
  auto e = NewEngine();
  ASSERT_TRUE(Run(*e, kG1)) << Last();
  EXPECT_TRUE(PassesThrough(Written(), {{101, 25.5}, {101, 29}, {41.00001, 29}, {41.00001, 27}}));
}

// The feed moves that end a plunge: the last feed before each rapid climb.
std::vector<std::pair<double, double>> PlungeBottoms(const geometry::Contour& p) {
  std::vector<std::pair<double, double>> out;
  for (int32_t i = 0; i + 1 < p.NumSegm; ++i) {
    const auto& s = p.Segm[i];
    const auto& n = p.Segm[i + 1];
    if (s.UpDown == 1 && n.UpDown == 0 && s.xyBeg[0] == s.xyEnd[0] && n.xyEnd[1] > n.xyBeg[1])
      out.emplace_back(s.xyEnd[0], s.xyEnd[1]);
  }
  return out;
}

TEST_F(PathTest, PecksFollowTheDepthPerPass) {
  const Points g3 = {{105, 18}, {94, 18}, {94, 10}, {105, 10}};
  // G1's plunges run 6.399999 deep (27 to 20.600001), G3's 9.399999 (104 to 94.600001).
  struct Case {
    const char* type;
    const Points* contour;
    double depth;
    size_t feedsPerPlunge;  // feed moves from one plunge start to its bottom
  } cases[] = {{"Turn", &kG1, 0, 1},
               {"Turn", &kG1, 1e-9, 1},
               {"Turn", &kG1, 7, 1},
               {"Turn", &kG1, 2, 4},
               {"Turn", &kG1, 1, 7},
               // An exact multiple still adds a peck: three depths give four pecks.
               {"Turn", &kG1, 6.399999 / 3, 4},
               {"Face", &g3, 9.399999 / 2.5, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.type << " " << c.depth);
    FlatBlank({{0, 0}, {100, 0}, {100, 25}, {0, 25}});
    tool_->SetPropByName("CAM_ToolOrientation", Variant(""));
    auto e = NewEngine();
    e->SetParameter("CAM_TurningDepthOnPass", Variant(c.depth));
    ASSERT_TRUE(Run(*e, *c.contour, c.type)) << Last();
    // The first plunge: from its first feed move up to the retract to where it started.
    const auto& p = Written();
    int32_t i = 0;
    while (i < p.NumSegm && p.Segm[i].UpDown != 1) ++i;
    ASSERT_LT(i, p.NumSegm);
    const auto start = p.Segm[i].xyBeg;
    size_t feeds = 0;
    for (; i < p.NumSegm; ++i) {
      const auto& s = p.Segm[i];
      if (s.UpDown == 1) ++feeds;
      if (s.UpDown == 0 && std::fabs(s.xyEnd[0] - start[0]) < 1e-9 &&
          std::fabs(s.xyEnd[1] - start[1]) < 1e-9)
        break;
    }
    EXPECT_EQ(feeds, c.feedsPerPlunge);
    store_->RemoveBlockSetByID(op_->ID());
  }
}

TEST_F(PathTest, APeckCountPastTheLimitIsRefused) {
  auto e = NewEngine();
  // 6.4 deep in pecks of 1e-6: millions of pecks.
  e->SetParameter("CAM_TurningDepthOnPass", Variant(1e-6));
  EXPECT_FALSE(Run(*e, kG1));
  EXPECT_NE(Last().find("Depth/Pass value or tool width is too small"), std::string::npos)
      << Last();
  EXPECT_EQ(op_->GetGraphic()->Graphics().Find("Trajectory"), nullptr);
}

TEST_F(PathTest, AStepInTheGrooveBottomGetsAPlungeOnEachSide) {
  auto e = NewEngine();
  ASSERT_TRUE(Run(*e, {{40, 32}, {40, 20}, {48, 20}, {48, 17}, {56, 17}, {56, 32}})) << Last();
  const auto bottoms = PlungeBottoms(Written());
  // The last plunge on the upper level and the first on the lower lie one station apart
  // across the step, whatever the spacing of the others.
  double lastUpper = 0, firstLower = 1e9;
  for (const auto& [x, y] : bottoms) {
    if (std::fabs(y - 20.6) < 1e-5) lastUpper = std::max(lastUpper, x);
    if (std::fabs(y - 17.6) < 1e-5) firstLower = std::min(firstLower, x);
  }
  EXPECT_GT(lastUpper, 47.9);
  EXPECT_LT(firstLower, 48.7);
  EXPECT_LT(firstLower - lastUpper, 0.9 * 4);
}

// Any type text but "Turn" faces; the tool is bound as "Face" whatever the text was, so a
// later run reads its orientation back.
TEST_F(PathTest, AFaceGrooveTypedInLowerCaseRecordsTheFaceOrientation) {
  tool_->SetPropByName("CAM_ToolOrientation", Variant(""));
  auto e = NewEngine();
  ASSERT_TRUE(Run(*e, {{105, 18}, {94, 18}, {94, 10}, {105, 10}}, "face")) << Last();
  EXPECT_EQ(e->Builder(), PathCase::Face);
  EXPECT_EQ(op_->GetPropertyByName("CAM_LatheTrajectorySubType").ToString(), "");
  EXPECT_EQ(tool_->GetPropByName("CAM_ToolOrientation").ToString(), "Face");
  // The moves of the face groove G3: in at the lower plunge, out past the face.
  const geometry::Contour moves = Written();
  ASSERT_GE(moves.NumSegm, 2);
  EXPECT_NEAR(moves.Segm[0].xyEnd[0], 101, 1e-9);
  EXPECT_NEAR(moves.Segm[0].xyEnd[1], 10.60001, 1e-9);
  EXPECT_NEAR(moves.Segm[1].xyEnd[0], 104, 1e-9);
  EXPECT_NEAR(AreaOf(e->ContNewBlank), 2452, 1e-6);
}

// A drawing that can take no more graphics: the toolpath cannot be written, so the run
// says so, answers false and leaves the drawing, the part's blank and the tool as they were.
TEST_F(PathTest, AToolpathTheDrawingCannotTakeFailsTheRunAndChangesNothing) {
  tool_->SetPropByName("CAM_ToolOrientation", Variant(""));
  auto e = NewEngine();
  e->SetParameter("CAM_TurningTrajectoryType", Variant("Turn"));
  e->SetParameter("CAM_TurningDirection", Variant("External"));
  op_ = Operation(*e, kG1);
  ASSERT_TRUE(op_);
  const auto blankBefore = lathekit::FindBlankBody(part_->GetGraphic());
  ASSERT_TRUE(blankBefore);
  const int32_t blankId = blankBefore->ID();
  // The last ID handed out: the drawing has none left for a new graphic.
  ASSERT_TRUE(d_->ChangeGraphicID(d_->Graphics().Add("ARC"), 2147483647));
  const auto topLevel = d_->Graphics().Count();
  const auto free = d_->FreeGraphics().size();
  EXPECT_FALSE(e->DoGroove(*op_));
  EXPECT_EQ(Last(), "The toolpath could not be written into the drawing.");
  EXPECT_EQ(op_->GetGraphic()->Graphics().Find("Trajectory"), nullptr);
  EXPECT_EQ(lathekit::OperationChild(*op_, lathekit::kRemovedMaterial), nullptr);
  EXPECT_EQ(lathekit::OperationChild(*op_, lathekit::kLastPartBlank), nullptr);
  EXPECT_EQ(lathekit::FindBlankBody(part_->GetGraphic())->ID(), blankId);
  EXPECT_EQ(d_->Graphics().Count(), topLevel);
  EXPECT_EQ(d_->FreeGraphics().size(), free);
  EXPECT_EQ(tool_->GetPropByName("CAM_ToolOrientation").ToString(), "");
  EXPECT_EQ(op_->GetPropertyByName("CAM_LatheTrajectorySubType").ToString(), "");
}

}  // namespace
}  // namespace grooving::testing

namespace grooving::testing {
namespace {

// A bar with a slot open to its left end (x 0 to 90, y 25 to 30) and stock above it: the
// groove is cut from the slot's floor, so stock stays above the blade's region and the
// moves keep below it at the work contour's top plus the blade width.
TEST_F(PathTest, StockAboveTheGrooveTakesTheHighApproach) {
  FlatBlank({{0, 0}, {100, 0}, {100, 40}, {0, 40}, {0, 30}, {90, 30}, {90, 25}, {0, 25}});
  auto e = NewEngine();
  e->SetParameter("CAM_TurningStartPointZ", Variant(-1.0));
  e->SetParameter("CAM_TurningStartPointX", Variant(55.0));
  ASSERT_TRUE(Run(*e, {{40, 27}, {40, 20}, {50, 20}, {50, 27}})) << Last();
  const auto& p = Written();
  ASSERT_GT(p.NumSegm, 4);
  // The work contour's top is the slot's floor, 25: the moves outside the groove run at 29,
  // not over the whole blank (44).
  const double safe = 25 + 4;
  EXPECT_TRUE(PassesThrough(p, {{-1, 27.5}, {-1, safe}, {40.60001, safe}, {40.60001, 27}}));
  EXPECT_TRUE(PassesThrough(p, {{46.4, 20.400001}, {46.4, safe}, {-1, safe}, {-1, 27.5}}));
  EXPECT_NEAR(p.Segm[static_cast<size_t>(p.NumSegm - 1)].xyEnd[0], -1, 1e-9);
  EXPECT_NEAR(p.Segm[static_cast<size_t>(p.NumSegm - 1)].xyEnd[1], 27.5, 1e-9);
  // No move reaches the stock over the slot, nor the slot's closed end.
  for (int32_t i = 0; i < p.NumSegm; ++i) {
    const auto& s = p.Segm[static_cast<size_t>(i)];
    for (const auto* q : {&s.xyBeg, &s.xyEnd}) {
      EXPECT_LE((*q)[1], 30 - 0.4 - 1e-4) << i;
      EXPECT_LE((*q)[0], 90 - 4) << i;
    }
  }
}

}  // namespace
}  // namespace grooving::testing

namespace grooving::testing {
namespace {

// A saw cut into the bar's side at y 25, from its left end to x 90, and a groove cut from
// the cut's floor. A cut 0.005 high leaves the blade's region open above. One of 0.00005
// would be closer than the side probe and leave the region stock on every side, with every
// plunge a blade width beyond the work contour; but it lies below the drawing's accuracy,
// and the reader heals it shut, so the groove lies inside the bar and is refused.
TEST_F(PathTest, ARegionWithStockOnEverySideStartsItsPlungesBeyondTheWorkContour) {
  for (const auto& [height, plungeTop] : {std::pair{0.005, 27.0}, std::pair{0.00005, 29.0}}) {
    SCOPED_TRACE(height);
    FlatBlank({{0, 0},
               {100, 0},
               {100, 40},
               {0, 40},
               {0, 25 + height},
               {90, 25 + height},
               {90, 25},
               {0, 25}});
    auto e = NewEngine();
    e->SetParameter("CAM_TurningStartPointZ", Variant(-5.0));
    e->SetParameter("CAM_TurningStartPointX", Variant(55.0));
    const double top = 25 + 0.6 * height;
    // A cut narrower than the drawing's accuracy (0.001) is healed shut as the blank is
    // read: the groove then lies inside the bar, open nowhere, and is refused.
    if (height < 1e-3) {
      EXPECT_FALSE(Run(*e, {{40, top}, {40, 20}, {50, 20}, {50, top}}));
      continue;
    }
    ASSERT_TRUE(Run(*e, {{40, top}, {40, 20}, {50, 20}, {50, top}})) << Last();
    // The first feed move of each of the three plunges.
    const auto& p = e->ToolPath;
    std::vector<double> starts;
    double x = -1e9;
    for (int32_t i = 0; i < p.NumSegm && starts.size() < 3; ++i) {
      const auto& s = p.Segm[static_cast<size_t>(i)];
      if (s.UpDown != 1 || s.xyBeg[0] != s.xyEnd[0] || s.xyBeg[0] == x) continue;
      x = s.xyBeg[0];
      starts.push_back(s.xyBeg[1]);
    }
    ASSERT_EQ(starts.size(), 3u);
    for (double y : starts) EXPECT_NEAR(y, plungeTop, 2e-4);
    // The finish passes run around the region's offset by the allowance. Open above, the
    // offset ends lie on the stock's cut; enclosed, they stay where the offset ends, inside
    // the stock, and are not carried along their segments out of it (which would run them
    // along y 25.2 to the bar's end).
    int finishMoves = 0;
    double finishTop = -1e9;
    for (const auto& s : p.Segm) {
      if (s.Type != "Finish") continue;
      ++finishMoves;
      for (const auto& q : {s.xyBeg, s.xyEnd}) {
        EXPECT_GE(q[0], 40.4 - 1e-6);
        EXPECT_LE(q[0], 46.4 + 1e-6);
        finishTop = std::max(finishTop, q[1]);
      }
    }
    EXPECT_GT(finishMoves, 0);
    EXPECT_NEAR(finishTop, height < 1e-4 ? 25 + height + 0.2 : 25, 1e-6);
  }
}

}  // namespace
}  // namespace grooving::testing

namespace grooving::testing {
namespace {

// Stations lie every about a hundredth of the blade across the region narrowed by 1e-5 at
// each side. The groove of G1 with finish 0.2 leaves a region 9.6 - W wide: a blade that
// makes it 1e-5 wider than W/100 finds no station, one that makes it 3e-5 wider does.
TEST_F(PathTest, ARegionNarrowerThanAHundredthOfTheBladeHasNoStation) {
  struct Case {
    double over;  // the region's width less W/100
    int32_t want;
  } cases[] = {{1e-5, text::kTurnFailed}, {3e-5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.over);
    const double W = (9.6 - c.over) / 1.01;
    tool_->SetPropByName("CAM_ToolWidth", Variant(W));
    tool_->SetPropByName("CAM_ToolOrientation", Variant(""));
    auto e = NewEngine();
    ASSERT_EQ(Prepare(*e, kG1), 0) << Last();
    geometry::Contour region;
    ASSERT_TRUE(e->ToolRegion(PathCase::TurnExternal, region));
    geometry::ContourBoundingBox(region);
    EXPECT_NEAR(region.xMax - region.xMin, W / 100 + c.over, 1e-7);
    EXPECT_EQ(e->BuildPath(PathCase::TurnExternal), c.want);
  }
}

// A bore groove whose bottom rises to a steep roof: the region's far side climbs to a
// sharp peak between the walls, at x 43.4 and y 17.302633. The plunges every 0.9 blade
// widths would pass it by; the one kept where the chord ends turn reaches it, within what
// one station's step of 0.04 along flanks of slope 3 leaves.
TEST_F(PathTest, AnInternalGrooveGetsAPlungeWhereItsFarSideTurns) {
  FlatBlank({{0, 5}, {100, 5}, {100, 25}, {0, 25}});
  auto e = NewEngine();
  ASSERT_TRUE(Run(*e, {{40, 2}, {40, 9}, {45, 24}, {50, 9}, {50, 2}}, "Turn", "Internal"))
      << Last();
  geometry::Contour region;
  ASSERT_TRUE(e->ToolRegion(PathCase::TurnInternal, region));
  double px = 0, py = -1e9;
  for (const auto& s : region.Segm)
    if (s.xyEnd[1] > py) px = s.xyEnd[0], py = s.xyEnd[1];
  EXPECT_NEAR(px, 43.4, 1e-6);
  EXPECT_NEAR(py, 17.302633, 1e-6);
  // The highest end of an upward feed along the axis of a station.
  double top = -1e9, topX = 0;
  for (const auto& s : e->ToolPath.Segm)
    if (s.UpDown == 1 && s.Type != "Finish" && s.xyBeg[0] == s.xyEnd[0] &&
        s.xyEnd[1] > s.xyBeg[1] && s.xyEnd[1] > top)
      top = s.xyEnd[1], topX = s.xyEnd[0];
  EXPECT_NEAR(topX, px, 0.04);
  EXPECT_LE(top, py + 1e-6);
  EXPECT_GT(top, py - 3 * 0.04);
}

// A shoulder cut at the bar's left end with a floor that rises towards the wall: the
// region's material side starts with the rising floor. Nothing of it is run forwards as
// wall pass 1; wall pass 2 runs all of it backwards, down the wall and down the floor.
TEST_F(PathTest, AChainThatBeginsClimbingIsRunWholeAsWallPassTwo) {
  auto e = NewEngine();
  ASSERT_TRUE(Run(*e, {{-5, 18}, {10, 22}, {10, 32}})) << Last();
  geometry::Contour region;
  ASSERT_TRUE(e->ToolRegion(PathCase::TurnExternal, region));
  ASSERT_GE(region.NumSegm, 3);
  // From the floor's low end at the bar's end, up the floor, up the wall.
  const auto& floor = region.Segm[0];
  const auto& wall = region.Segm[1];
  EXPECT_NEAR(floor.xyBeg[0], 0, 1e-6);
  EXPECT_GT(floor.xyEnd[1] - floor.xyBeg[1], 0.4);
  EXPECT_NEAR(wall.xyEnd[1], 25, 1e-6);
  EXPECT_TRUE(PassesThrough(Written(),
                            {{wall.xyEnd[0], wall.xyEnd[1]},
                             {wall.xyBeg[0], wall.xyBeg[1]},
                             {floor.xyBeg[0], floor.xyBeg[1]}},
                            true));
  const geometry::Contour written = Written();
  for (const auto& s : written.Segm)
    if (s.UpDown == 1) {
      EXPECT_FALSE(std::fabs(s.xyBeg[0] - floor.xyBeg[0]) < 1e-7 &&
                   std::fabs(s.xyBeg[1] - floor.xyBeg[1]) < 1e-7)
          << "a feed up the floor from " << s.xyBeg[0] << " " << s.xyBeg[1];
    }
}

// A groove whose far wall rises in steps each lower than a tenth of the blade: wall pass 1
// runs the whole material side out to the stock's top, wall pass 2 is empty, and without a
// finish allowance nothing follows. The start radius, 20, lies below where the pass ends, so
// the return climbs from the end of that cut, which stays in the path.
TEST_F(PathTest, APathEndingOnACutAboveTheStartRadiusKeepsTheCut) {
  auto e = NewEngine();
  e->SetParameter("CAM_TurningFinishThickness", Variant(0.0));
  e->SetParameter("CAM_TurningStartPointX", Variant(40.0));
  Points pts = {{40, 32}, {40, 20}, {50, 20}};
  for (int k = 1; k <= 24; ++k) pts.push_back({50 + 0.8 * k, 20 + 0.25 * k + 0.002 * k * k});
  ASSERT_TRUE(Run(*e, pts)) << Last();
  geometry::Contour region;
  ASSERT_TRUE(e->ToolRegion(PathCase::TurnExternal, region));
  // The far end of the material side: the region's vertex on the stock's top at its right.
  double ex = -1e9;
  for (const auto& s : region.Segm)
    if (std::fabs(s.xyEnd[1] - 25) < 1e-6) ex = std::max(ex, s.xyEnd[0]);
  const auto& p = Written();
  int32_t last = p.NumSegm - 1;
  while (last >= 0 && p.Segm[last].UpDown != 1) --last;
  ASSERT_GE(last, 0);
  EXPECT_NEAR(p.Segm[last].xyEnd[0], ex, 1e-7);
  EXPECT_NEAR(p.Segm[last].xyEnd[1], 25, 1e-7);
  ASSERT_LT(last + 1, p.NumSegm);
  const auto& climb = p.Segm[last + 1];
  EXPECT_NEAR(climb.xyEnd[0], ex, 1e-7);
  EXPECT_GT(climb.xyEnd[1], 25);
}

}  // namespace
}  // namespace grooving::testing

namespace grooving::testing {
namespace {

// G1's toolpath graphic, hatched removed material, hidden starting stock and the part's new
// blank, in a millimetre job (hatch scale 25) and an inch job (1).
TEST_F(PathTest, TheToolpathAndTheStockGraphicsCarryTheirPensBrushesAndLayers) {
  for (const auto& [units, hatch] : {std::pair{2, 25.0}, std::pair{1, 1.0}}) {
    SCOPED_TRACE(units);
    d_->Properties().Set("$LUNITSYS", Variant(int32_t{units}));
    FlatBlank({{0, 0}, {100, 0}, {100, 25}, {0, 25}});
    auto old = lathekit::FindBlankBody(part_->GetGraphic());
    old->SetPenColor(4227327);
    old->SetLayer("Stock");
    tool_->SetPropByName("CAM_ToolOrientation", Variant(""));
    auto e = NewEngine();
    ASSERT_TRUE(Run(*e, kG1)) << Last();

    auto traj = op_->GetGraphic()->Graphics().Find("Trajectory");
    ASSERT_TRUE(traj);
    const auto moves = traj->Graphics().Live();
    ASSERT_EQ(moves.size(), 46u);
    ASSERT_EQ(e->ToolPath.NumSegm, 46);
    for (size_t i = 0; i < moves.size(); ++i) {
      SCOPED_TRACE(i + 1);
      const auto& m = moves[i];
      EXPECT_EQ(m->KindCode(), 11);
      EXPECT_EQ(m->PenColor(), e->ToolPath.Segm[i].UpDown == 1 ? 255 : 65535);
      EXPECT_EQ(m->PenWidth(), 0);
      EXPECT_EQ(m->GetProperty("PenStyle"), Variant("CONTINUOUS"));
      for (const auto& v : m->Vertices().Data()) EXPECT_NEAR(v.z, 0.0001, 1e-12);
    }

    auto removed = lathekit::OperationChild(*op_, lathekit::kRemovedMaterial);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->PenColor(), 65280);
    EXPECT_EQ(removed->GetProperty("BrushStyle"), Variant("ANSI36"));
    EXPECT_EQ(removed->GetProperty("BrushScale"), Variant(hatch));
    EXPECT_EQ(removed->Layer(), "CAMOperations");
    EXPECT_TRUE(removed->Visible());
    auto last = lathekit::OperationChild(*op_, lathekit::kLastPartBlank);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->PenColor(), 16711680);
    EXPECT_FALSE(last->Visible());
    EXPECT_EQ(last->GetProperty("BrushStyle").ToString(), "");

    auto blank = lathekit::FindBlankBody(part_->GetGraphic());
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->Name(), "PartBlank");
    EXPECT_EQ(blank->PenColor(), 4227327);
    EXPECT_EQ(blank->Layer(), "Stock");
    EXPECT_NEAR(AreaOf(blank), 2450, 1e-6);
    store_->RemoveBlockSetByID(op_->ID());
  }
}

}  // namespace
}  // namespace grooving::testing

namespace grooving::testing {
namespace {

// A slot narrower than the blade in the groove's floor, far from its walls, stays in the
// reached profile, but no plunge enters it: the stock beyond the deepest cut, less the
// corner radius, stays with the part. In the back-face groove the floor edge lies at the
// largest x of the feed moves (the finish pass at 5.599999) plus r + 1e-4, 6.000099; the
// start point at x 101 plays no part.
TEST_F(PathTest, StockBeyondTheDeepestCutStaysWithThePart) {
  struct Case {
    const char* name;
    const char* type;
    Points contour;
    double removed, remains;  // the slot's area remains
  } cases[] = {
      {"external groove",
       "Turn",
       {{30, 32}, {30, 20}, {44, 20}, {44, 18}, {46, 18}, {46, 20}, {60, 20}, {60, 32}},
       150,
       2350},
      {"back-face groove",
       "Face",
       {{-5, 5}, {6, 5}, {6, 13.5}, {8, 13.5}, {8, 14.5}, {6, 14.5}, {6, 23}, {-5, 23}},
       108,
       2392},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FlatBlank({{0, 0}, {100, 0}, {100, 25}, {0, 25}});
    tool_->SetPropByName("CAM_ToolOrientation", Variant(""));
    auto e = NewEngine();
    ASSERT_TRUE(Run(*e, c.contour, c.type)) << Last();
    EXPECT_NEAR(AreaOf(e->ContNewBlank), c.remains, 1e-2);
    EXPECT_NEAR(AreaOf(op_->GetGraphic()->Graphics().Find("RemovedMaterial")), c.removed, 1e-2);
    store_->RemoveBlockSetByID(op_->ID());
  }
}

}  // namespace
}  // namespace grooving::testing

namespace grooving::testing {
namespace {

// A clockwise arc move about (0,0) from (5,0) to (-5,0) is written as an "ARC" child whose
// vertices are its centre, its ends and, fourth, its mid point (0,-5), all at z 0.0001.
TEST_F(PathTest, AClockwiseArcMoveIsWrittenThroughItsMidPoint) {
  geometry::Segment arc;
  arc.SegType = geometry::segtype::kArc;
  arc.xyCent = {0, 0, 0};
  arc.R = 5;
  arc.Rot = -1;
  arc.xyBeg = {5, 0, 0};
  arc.xyEnd = {-5, 0, 0};
  arc.xyMid = {0, -5, 0};
  arc.Alp[0] = 3 * 3.14159265358979 / 2;
  arc.Alp[1] = 3.14159265358979 / 2;
  arc.L = 5 * 3.14159265358979;
  arc.UpDown = 1;
  geometry::Contour moves;
  moves.AddSegment(arc);
  auto traj = lathekit::WriteLatheTrajectory(moves, {}, *d_);
  ASSERT_TRUE(traj);
  const auto children = traj->Graphics().Live();
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(children[0]->TypeName(), "ARC");
  const auto& v = children[0]->Vertices().Data();
  ASSERT_EQ(v.size(), 4u);
  EXPECT_NEAR(v[3].x, 0, 1e-9);
  EXPECT_NEAR(v[3].y, -5, 1e-9);
  for (const auto& p : v) EXPECT_NEAR(p.z, 0.0001, 1e-12);
  traj->Delete();
}

}  // namespace
}  // namespace grooving::testing
