// The lathe drilling engine: parameters, the peck cycle, the drill's section cut out of the
// stock, the checks and tools, and the stock handed on.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "LatheDrill.h"
#include "LatheJobFixture.h"
#include "LatheTravel.h"
#include "MathConstants.h"

namespace lathedrill {
namespace {

using com::Variant;
using lathekit::testing::Area;
using lathekit::testing::kMetricBar;
using lathekit::testing::Points;

// The metric bar with the twist drill 4 (diameter 10 mm) and a taper reamer 7.
class LatheDrillTest : public lathekit::testing::LatheJobTest {
 protected:
  // The base receives the registration as a callback, so tests can create the engine by its
  // program id through the object factory.
  LatheDrillTest()
      : LatheJobTest([] { RegisterNcLatheDrilling(com::ObjectFactory::Instance()); }) {}
  void SetUp() override { Build(kMetricBar); }

  // Both tools are added again after each new job, so a test that swaps the blank can still drill
  // with tool 4. Their measure stays "mm" even in an inch job, which leaves the conversion of the
  // diameter to the engine.
  void Build(const Points& blank, bool inch = false) {
    LatheJobTest::Build(blank, inch);
    AddTool(4, {{"CAM_ToolSubType", Variant("Twist Drill")},
                {"Measure", Variant("mm")},
                {"Diameter", Variant(10.0)}});
    AddTool(7, {{"CAM_ToolSubType", Variant("Taper Reamer")},
                {"Measure", Variant("mm")},
                {"Diameter", Variant(10.0)}});
  }

  // Call this after Build: a new engine takes its defaults from the job's selected blank and
  // units, and the four values set here then replace theirs. Diameter is left out because the run
  // takes it from the tool.
  std::shared_ptr<LatheDrill> NewEngine(double start, double depth, double peck = 5) {
    auto e = com::ObjectFactory::Instance().CreateAs<LatheDrill>(kProgId);
    e->SetParameter("ToolNumber", Variant(int32_t{4}));
    e->SetParameter("CAM_LatheDrillStartPosZ", Variant(start));
    e->SetParameter("CAM_LatheDrillDepth", Variant(depth));
    e->SetParameter("CAM_DrillFirstPeck", Variant(peck));
    return e;
  }

  // Runs the engine through DoLatheDrill on the current block set. The block set comes back after
  // a refused run too, so tests can check that nothing was written to it; success is reported
  // through ok.
  jobstore::CAMBlockSetPtr Operation(LatheDrill& e, bool* ok = nullptr) {
    return LatheJobTest::Operation(
        e, [&] { return e.DoLatheDrill(*current_); }, ok);
  }
};

// One expected move along the spindle axis, from z0 to z1. upDown is 1 for a feed into the
// material and 0 for a rapid.
struct Move {
  double z0, z1;
  int16_t upDown;
};

// The count is asserted first because the loop indexes Segm by the expected list. A failed ASSERT
// leaves this helper alone, and the calling test carries on.
void ExpectMoves(const geometry::Contour& path, const std::vector<Move>& want) {
  ASSERT_EQ(path.NumSegm, static_cast<int32_t>(want.size()));
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("move " + std::to_string(i + 1));
    const auto& s = path.Segm[i];
    EXPECT_NEAR(s.xyBeg[0], want[i].z0, 1e-9);
    EXPECT_NEAR(s.xyEnd[0], want[i].z1, 1e-9);
    // The drill stays on the axis, so the cross coordinate is compared exactly, without a
    // tolerance.
    EXPECT_EQ(s.xyBeg[1], 0.0);
    EXPECT_EQ(s.xyEnd[1], 0.0);
    EXPECT_EQ(s.UpDown, want[i].upDown);
    // The segment's angle is 0 towards larger Z and pi otherwise. A move of no length, such as the
    // first one from 0 to 0, also expects pi, because z1 is not greater than z0.
    EXPECT_DOUBLE_EQ(s.Alp[0], want[i].z1 > want[i].z0 ? 0.0 : kcam::kPi);
  }
}

TEST_F(LatheDrillTest, DefaultsFollowTheSelectedBlankAndTheUnits) {
  auto e = com::ObjectFactory::Instance().CreateAs<LatheDrill>(kProgId);
  EXPECT_DOUBLE_EQ(e->GetParameter("CAM_LatheDrillStartPosZ").ToDouble(), 0.1);
  EXPECT_DOUBLE_EQ(e->GetParameter("CAM_LatheDrillDepth").ToDouble(), -25.0);
  EXPECT_DOUBLE_EQ(e->GetParameter("CAM_DrillFirstPeck").ToDouble(), 5.0);
  EXPECT_DOUBLE_EQ(e->GetParameter("Diameter").ToDouble(), 12.0);
  EXPECT_EQ(e->GetParameter("CAM_LatheDrillCycle").ToString(), "G74");
  EXPECT_EQ(e->GetParameter("ToolNumber").Type(), com::VarType::I4);
  // The inch bar is 3 long and its default depth is -1.5, half that length. The second engine has
  // to be created after this Build to pick up the new blank and unit.
  Build({{-3, 0}, {0, 0}, {0, 0.5}, {-3, 0.5}}, true);
  auto inch = com::ObjectFactory::Instance().CreateAs<LatheDrill>(kProgId);
  EXPECT_DOUBLE_EQ(inch->GetParameter("CAM_LatheDrillDepth").ToDouble(), -1.5);
  EXPECT_DOUBLE_EQ(inch->GetParameter("CAM_DrillFirstPeck").ToDouble(), 0.2);
  EXPECT_DOUBLE_EQ(inch->GetParameter("Diameter").ToDouble(), 0.5);
}

// With a peck of 4 the feeds end at -4, -8 and -10, the last one cut short at the depth. Each is
// followed by a rapid back of 0.4, and the next feed starts from that retracted point, for example
// from -3.6 to -8. The list opens with a move of no length at the start position and closes with a
// rapid back to it.
TEST_F(LatheDrillTest, PecksRetractByATenthOfThePeck) {
  auto e = NewEngine(0, -10, 4);
  bool ok = false;
  auto bs = Operation(*e, &ok);
  ASSERT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
  ExpectMoves(e->ToolPath, {{0, 0, 0},
                            {0, -4, 1},
                            {-4, -3.6, 0},
                            {-3.6, -8, 1},
                            {-8, -7.6, 0},
                            {-7.6, -10, 1},
                            {-10, -9.6, 0},
                            {-9.6, 0, 0}});
  EXPECT_EQ(bs->GetPropertyByName("OperationType").ToString(), "LatheDrilling");
}

TEST_F(LatheDrillTest, APeckOfZeroOrBeyondTheHoleIsOneFeed) {
  // The hole runs from 5 to -15, so it is 20 long. A peck of 0 and a peck of 30 both become 20,
  // and the retract of a tenth is then 2, from -15 to -13.
  for (double peck : {0.0, 30.0}) {
    SCOPED_TRACE(peck);
    Build({{-60, 0}, {10, 0}, {10, 20}, {-60, 20}});
    auto e = NewEngine(5, -15, peck);
    e->SetParameter("CAM_LatheDrillStartPosZ", Variant(5.0));
    // A path test only: the start lies inside this longer bar.
    ASSERT_TRUE(e->MakeDrillCycle());
    ExpectMoves(e->ToolPath, {{5, 5, 0}, {5, -15, 1}, {-15, -13, 0}, {-13, 5, 0}});
    // Building the cycle writes the peck really used back into the engine's parameter, replacing
    // the 0 or 30 that was set.
    EXPECT_DOUBLE_EQ(e->GetParameter("CAM_DrillFirstPeck").ToDouble(), 20.0);
  }
}

TEST_F(LatheDrillTest, DoLatheDrillSavesTheCutPeck) {
  auto e = NewEngine(5, -15, 0);
  bool ok = false;
  auto bs = Operation(*e, &ok);
  ASSERT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
  // The block set must hold the replaced value of 20, not the 0 that was entered, so the saving
  // has to follow the building of the cycle.
  EXPECT_DOUBLE_EQ(bs->GetPropertyByName("CAM_DrillFirstPeck").ToDouble(), 20.0);
}

TEST_F(LatheDrillTest, TheDrillSectionIsCutOutOfTheStock) {
  // For each case removed plus next equals before, since what the drill takes and what it leaves
  // make up the stock it started from.
  struct Case {
    Points blank;
    double removed, next, before;
  };
  // The first bar is a half section. The drill has radius 5 and a point about 5 * tan(30 degrees)
  // = 2.887 high, so down to -30 it removes about 30 * 5 - 5 * 2.887 / 2 = 142.783. The stretch
  // from 0.1 to the bar's face at 0 is air and adds nothing. The second bar lies on both sides of
  // the axis, so its areas are doubled.
  for (const Case& c :
       {Case{kMetricBar, 142.783096635, 857.216903365, 1000},
        Case{{{-50, -20}, {0, -20}, {0, 20}, {-50, 20}}, 285.566193270, 1714.433806730, 2000}}) {
    Build(c.blank);
    auto e = NewEngine(0.1, -30, 5);
    bool ok = false;
    auto bs = Operation(*e, &ok);
    ASSERT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
    auto removed = lathekit::OperationChild(*bs, lathekit::kRemovedMaterial);
    ASSERT_TRUE(removed);
    EXPECT_NEAR(Area(*removed), c.removed, 1e-6);
    EXPECT_DOUBLE_EQ(removed->GetProperty("BrushScale").ToDouble(), 25.0);
    EXPECT_EQ(removed->GetProperty("BrushStyle").ToString(), "ANSI36");
    // The part's blank is the stock after the run, while the operation's own last part blank keeps
    // the stock from before it.
    EXPECT_NEAR(Area(*PartBlank(*part_)), c.next, 1e-6);
    EXPECT_NEAR(ChildArea(*bs, lathekit::kLastPartBlank), c.before, 1e-9);
  }
}

// From 1 to -1 the drill travels 2, less than its point height of about 2.887, so the outline is a
// triangle without sides. Only the part below the face at 0 cuts: 1 high and about 1.732 wide on
// one side of the axis, an area of about 0.866.
TEST_F(LatheDrillTest, AHoleShallowerThanThePointIsThePointAlone) {
  auto e = NewEngine(1, -1, 5);
  bool ok = false;
  auto bs = Operation(*e, &ok);
  ASSERT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
  const auto& outline = e->DrillOutline;
  ASSERT_EQ(outline.NumSegm, 3);
  // The first segment is the edge across the start position. It lies 2 above the depth, so its
  // half width is about 2 * tan(60 degrees) = 3.464.
  EXPECT_NEAR(outline.Segm[0].xyBeg[1], -3.464096, 1e-6);
  EXPECT_NEAR(outline.Segm[0].xyEnd[1], 3.464096, 1e-6);
  // The outline's tip ends 1e-5 short of the programmed depth of -1, and the tolerance of 1e-12
  // pins that offset.
  EXPECT_NEAR(outline.Segm[1].xyEnd[0], -0.99999, 1e-12);
  EXPECT_NEAR(ChildArea(*bs, lathekit::kRemovedMaterial), 0.866011, 1e-6);
  EXPECT_NEAR(Area(*PartBlank(*part_)), 999.133989, 1e-6);
}

// The drill works between 10 and 5, beyond the bar's face at 0. That counts as a successful run:
// the toolpath is written, no removed material is added, and the full 1000 goes on to the next
// operation.
TEST_F(LatheDrillTest, ADrillBesideTheStockRemovesNothingAndHandsTheStockOn) {
  auto e = NewEngine(10, 5, 5);
  bool ok = false;
  auto bs = Operation(*e, &ok);
  ASSERT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
  EXPECT_TRUE(lathekit::OperationChild(*bs, "Trajectory"));
  EXPECT_FALSE(lathekit::OperationChild(*bs, lathekit::kRemovedMaterial));
  EXPECT_NEAR(ChildArea(*bs, lathekit::kLastPartBlank), 1000, 1e-9);
  EXPECT_NEAR(Area(*PartBlank(*part_)), 1000, 1e-9);
  auto follower = NewEngine(0.1, -30, 5);
  auto op2 = Operation(*follower, &ok);
  ASSERT_TRUE(ok);
  EXPECT_NEAR(ChildArea(*op2, lathekit::kLastPartBlank), 1000, 1e-9);
  // The ID is taken before the regeneration because the area stays 1000 either way. Only a changed
  // ID shows that the second operation was really given a new stock graphic.
  const int32_t oldLast = lathekit::OperationChild(*op2, lathekit::kLastPartBlank)->ID();
  // Regenerating the first hands the unchanged stock to the second.
  auto regen = com::ObjectFactory::Instance().CreateAs<LatheDrill>(kProgId);
  ASSERT_TRUE(regen->UpdateBlockSet(*bs, true));
  auto last = lathekit::OperationChild(*op2, lathekit::kLastPartBlank);
  ASSERT_TRUE(last);
  EXPECT_NE(last->ID(), oldLast);
  EXPECT_NEAR(Area(*last), 1000, 1e-9);
}

TEST_F(LatheDrillTest, ADrillStartingInsideTheStockIsRefused) {
  auto e = NewEngine(-5, -30, 5);
  // ok starts as true here, so a run that failed to report its result could not pass the check
  // below.
  bool ok = true;
  auto bs = Operation(*e, &ok);
  EXPECT_FALSE(ok);
  ASSERT_FALSE(Texts().empty());
  EXPECT_EQ(Texts().back(),
            "Start Pos Z lies inside the blank: the drill would enter the material at rapid "
            "feed.\r\n\r\nPlease, check parameters.");
  EXPECT_FALSE(lathekit::OperationChild(*bs, "Trajectory"));
  EXPECT_NEAR(Area(*PartBlank(*part_)), 1000, 1e-9);
  // A start in a bore wider than the drill is clear.
  Build({{-50, 6}, {0, 6}, {0, 20}, {-50, 20}});
  auto tube = NewEngine(-5, -30, 5);
  Operation(*tube, &ok);
  EXPECT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
}

// Each case spoils one value of an otherwise valid set. The depth of 0.1 equals the start
// position, which shows that equality is refused as well.
TEST_F(LatheDrillTest, ChecksAreShownInOrder) {
  struct Case {
    const char* key;
    double value;
    std::string text;
  };
  const std::vector<Case> cases{
      {"CAM_LatheDrillDepth", 0.1, "Start Pos Z must be more than Depth."},
      {"CAM_DrillFirstPeck", -1, "Peck must be more than zero."},
      {"Speed", 0, "Speed must be more than zero."},
      {"Feed", 0, "Feed must be more than zero."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto e = NewEngine(0.1, -30, 5);
    e->SetParameter(c.key, Variant(c.value));
    // With Speed and Feed both zero, the message about Speed must win, which proves the order of
    // the two checks.
    if (std::string(c.key) == "Speed") e->SetParameter("Feed", Variant(0.0));
    // The sink keeps the messages of earlier cases, so the count is taken for each case. Exactly
    // one more box may appear, even where two values are bad.
    const size_t before = sink_->Boxes().size();
    bool ok = true;
    Operation(*e, &ok);
    EXPECT_FALSE(ok);
    const auto boxes = sink_->Boxes();
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back().request.text, c.text + "\r\n\r\nPlease, check parameters.");
    EXPECT_EQ(boxes.back().request.title, "NcDrilling function cannot be performed.");
  }
}

TEST_F(LatheDrillTest, AToolThatIsNoTwistDrillIsRefusedWithAMessage) {
  auto e = NewEngine(0.1, -30, 5);
  e->SetParameter("ToolNumber", Variant(int32_t{7}));
  bool ok = true;
  auto bs = Operation(*e, &ok);
  EXPECT_FALSE(ok);
  // The new engine is given no tool number, so it has to find tool 7 in the block set. The first
  // run and this regeneration show one message each, hence the two boxes expected below.
  auto regen = com::ObjectFactory::Instance().CreateAs<LatheDrill>(kProgId);
  EXPECT_FALSE(regen->UpdateBlockSet(*bs, true));
  const auto boxes = sink_->Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& b : boxes) {
    EXPECT_EQ(b.request.text, "Current Tool - \"Taper Reamer\" can't perform Drilling function");
    EXPECT_EQ(b.request.title, "CAM LatheDrilling");
  }
}

TEST_F(LatheDrillTest, TheDrillDiameterComesFromTheTool) {
  // With a tool diameter of 0 the engine falls back on the mean of the top and bottom diameters:
  // (12 + 8) / 2 = 10.
  AddTool(8, {{"CAM_ToolSubType", Variant("Twist Drill")},
              {"Measure", Variant("mm")},
              {"Diameter", Variant(0.0)},
              {"CAM_ToolTopDiameter", Variant(12.0)},
              {"CAM_ToolBottomDiameter", Variant(8.0)}});
  auto e = NewEngine(0.1, -30, 5);
  e->SetParameter("ToolNumber", Variant(int32_t{8}));
  Operation(*e);
  EXPECT_DOUBLE_EQ(e->GetParameter("Diameter").ToDouble(), 10.0);
  Build({{-3, 0}, {0, 0}, {0, 0.5}, {-3, 0.5}}, true);
  // A tool measured in mm in an inch job: 12.7 / 25.4 gives the expected 0.5.
  AddTool(9, {{"CAM_ToolSubType", Variant("Twist Drill")},
              {"Measure", Variant("mm")},
              {"Diameter", Variant(12.7)}});
  auto inch = NewEngine(0.1, -1, 0.2);
  inch->SetParameter("ToolNumber", Variant(int32_t{9}));
  bool ok = false;
  Operation(*inch, &ok);
  EXPECT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
  EXPECT_NEAR(inch->GetParameter("Diameter").ToDouble(), 0.5, 1e-12);
}

TEST_F(LatheDrillTest, TooManyPecksAreRefusedBeforeAnythingIsBuilt) {
  // The travel of 30.1 in pecks of 1e-6 would take about 30 million levels, far above the limit of
  // 100000.
  auto e = NewEngine(0.1, -30, 1e-6);
  bool ok = true;
  Operation(*e, &ok);
  EXPECT_FALSE(ok);
  ASSERT_FALSE(Texts().empty());
  EXPECT_NE(Texts().back().find("at most 100000 are allowed"), std::string::npos) << Texts().back();
}

TEST_F(LatheDrillTest, RegeneratingTheFirstOfFiftyRebuildsEachOnceInOrder) {
  std::vector<jobstore::CAMBlockSetPtr> ops;
  for (int k = 0; k < 50; ++k) {
    // The depths run from -5 to -29.5 in steps of 0.5, so each hole removes a little more from the
    // stock left by the one before.
    auto e = NewEngine(1, -5 - 0.5 * k, 5);
    bool ok = false;
    ops.push_back(Operation(*e, &ok));
    ASSERT_TRUE(ok) << k << ": " << (Texts().empty() ? "" : Texts().back());
  }
  std::vector<int32_t> before;
  for (auto& op : ops) before.push_back(lathekit::OperationChild(*op, "Trajectory")->ID());
  auto regen = com::ObjectFactory::Instance().CreateAs<LatheDrill>(kProgId);
  ASSERT_TRUE(regen->UpdateBlockSet(*ops[0], true));
  // Each follower got a new toolpath, in store order, and each exactly once: between two
  // new toolpaths lie the first one's moves and the same few stock graphics, so a second
  // rebuild of any would break the even spacing of the new graphics' IDs.
  std::vector<int32_t> after;
  for (auto& op : ops) after.push_back(lathekit::OperationChild(*op, "Trajectory")->ID());
  for (size_t k = 1; k < ops.size(); ++k) {
    EXPECT_NE(after[k], before[k]) << k;
    // The gap between the second and third operations is the reference, so the comparison starts
    // at k = 2.
    if (k >= 2) {
      // Deeper holes take more pecks, so the number of moves differs between operations: a travel
      // of 6.5 needs two feeds, one of 30.5 needs seven. It has to be subtracted before the gaps
      // can be compared.
      const int32_t moves = lathekit::OperationChild(*ops[k - 1], "Trajectory")->Graphics().Count();
      EXPECT_EQ(
          after[k] - after[k - 1] - moves,
          after[2] - after[1] - lathekit::OperationChild(*ops[1], "Trajectory")->Graphics().Count())
          << k;
    }
  }
  EXPECT_GT(after[2], after[1]);
  // The last one starts from the stock drilled to -29 and leaves the bar drilled to -29.5.
  EXPECT_NEAR(ChildArea(*ops.back(), lathekit::kLastPartBlank), 862.216903365, 1e-6);
  EXPECT_NEAR(Area(*PartBlank(*part_)), 859.716903365, 1e-6);
}

// Holes from the bar's end or from beyond it, in one feed or in pecks, in a bar and in a
// tube: no rapid lets the drill, its point and its sides, into the stock there at that
// moment (the blank less every feed before it).
TEST_F(LatheDrillTest, RapidsStayOutOfTheStockOfTheMoment) {
  // The bore's radius of 2 is smaller than the drill's 5, so the drill still cuts the wall here.
  const Points tube = {{-50, 2}, {0, 2}, {0, 20}, {-50, 20}};
  for (const Points& blank : {kMetricBar, tube})
    for (double start : {0.0, 3.0})
      for (double peck : {0.0, 5.0, 7.5}) {
        SCOPED_TRACE("from " + std::to_string(start) + " in pecks of " + std::to_string(peck) +
                     ", blank of " + std::to_string(blank.size()));
        Build(blank);
        // A start of 0 lies right on the bar's face and is accepted, because only points more than
        // 1e-6 inside the stock count as inside.
        auto e = NewEngine(start, -30, peck);
        bool ok = false;
        auto bs = Operation(*e, &ok);
        ASSERT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
        // The drill 10 across about its tip: the point of 120 degrees, then the sides.
        const double r = 5, t = r * std::tan(kcam::kPi / 6), edge = std::hypot(t, r);
        // Coordinates are relative to the tip, axial first. The sides are 60 long, more than the
        // deepest travel of 33, so they still reach out of the hole at full depth.
        const oracle::Insert drill{0,
                                   {{0, 0, t / edge, r / edge, edge},
                                    {0, 0, t / edge, -r / edge, edge},
                                    {t, r, 1, 0, 60},
                                    {t, -r, 1, 0, 60}},
                                   {}};
        // The moves are read back from the block set, so the written toolpath is judged.
        // BlankContour is the stock before the run, from which the feeds are taken away one by
        // one.
        const auto v = oracle::JudgeLatheRapids(oracle::LineMovesOf(lathekit::testing::WrittenMoves(*bs)), drill,
                                                oracle::LineRingOf(e->BlankContour));
        EXPECT_FALSE(v.intrudes) << v.Describe();
      }
}

}  // namespace
}  // namespace lathedrill
