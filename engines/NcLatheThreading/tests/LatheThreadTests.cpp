// The lathe threading engine: parameters, the pass schedule, the toolpath, the thread body
// cut into the stock, and the checks.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ContourArea.h"
#include "LatheJobFixture.h"
#include "LatheThread.h"

namespace lathethread {
namespace {

using com::Variant;
using lathekit::testing::Area;
using lathekit::testing::Points;
using lathethread::testing::ContourArea;

// "inch bar": (-3…0) × (0…0.5).
const Points kInchBar{{-3, 0}, {0, 0}, {0, 0.5}, {-3, 0.5}};
// The bore wall lies at y = 0.5, where the default thread diameter of 1.0 puts the thread line, so
// an internal thread finds its straight edge without changing the diameter.
const Points kTube{{-3, 0.5}, {0, 0.5}, {0, 1}, {-3, 1}};

// Binds the shared lathe job fixture to this engine. Tests build a blank first and create the
// engine afterwards, because the engine's defaults depend on the units and the blank of the
// current job.
class LatheThreadTest : public lathekit::testing::LatheJobTest {
 protected:
  LatheThreadTest()
      : LatheJobTest([] { RegisterNcLatheThreading(com::ObjectFactory::Instance()); }) {}
  // Each test starts on the closed inch bar; a test that needs another stock, or an ungrooved one,
  // calls Build again.
  void SetUp() override { Build(kInchBar, true); }

  // Passing false for `close` gives a part whose outline is open, which the engine must refuse as
  // having no blank.
  void Build(const Points& blank, bool inch, bool close = true) {
    LatheJobTest::Build(blank, inch, close);
    const char* measure = inch ? "in" : "mm";
    AddTool(3, {{"CAM_ToolSubType", Variant("Threading")}, {"Measure", Variant(measure)}});
    // Differs from tool 3 only in the case of its subtype, which is enough for the engine to
    // refuse it.
    AddTool(6, {{"CAM_ToolSubType", Variant("threading")}, {"Measure", Variant(measure)}});
  }

  // The inch defaults with the start point (1.0, 1.0) and tool 3.
  std::shared_ptr<LatheThread> NewEngine() {
    // Parameters belong to the instance, so each test gets fresh defaults and changes here never
    // reach another engine.
    auto e = com::ObjectFactory::Instance().CreateAs<LatheThread>(kProgId);
    e->SetParameter("ToolNumber", Variant(int32_t{3}));
    return e;
  }

  // The lambda reads current_ when the base fixture calls it, not when it is built. A refused run
  // is reported through `ok`, so tests of refusals start it as true and tests of successes as
  // false.
  jobstore::CAMBlockSetPtr Operation(LatheThread& e, bool* ok = nullptr) {
    return LatheJobTest::Operation(
        e, [&] { return e.DoLatheThread(*current_); }, ok);
  }

  // Computes an operation that must succeed and answers the toolpath it wrote.
  geometry::Contour Run(LatheThread& e) {
    bool ok = false;
    auto bs = Operation(e, &ok);
    // On failure the last message shown is printed, which tells which step refused the operation.
    EXPECT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
    return lathekit::testing::WrittenMoves(*bs);
  }
  // The area of the part's blank, the stock an operation leaves for the next.
  double StockArea() {
    auto blank = PartBlank(*part_);
    EXPECT_TRUE(blank) << "the part has no blank";
    // No expected area here is negative, so a missing blank also fails the comparison that follows
    // instead of passing unnoticed.
    return blank ? Area(*blank) : -1;
  }
};

using Move = lathekit::testing::LineMove;
using lathekit::testing::ExpectMoves;

TEST_F(LatheThreadTest, DefaultsFollowTheSelectedBlankAndTheUnits) {
  auto e = NewEngine();
  EXPECT_DOUBLE_EQ(e->GetParameter("CAM_TurningStartPointX").ToDouble(), 2.0);
  EXPECT_DOUBLE_EQ(e->GetParameter("CAM_TurningStartPointZ").ToDouble(), 1.0);
  EXPECT_DOUBLE_EQ(e->GetParameter("Feed").ToDouble(), 4.5);
  EXPECT_DOUBLE_EQ(e->GetParameter("StartPosX").ToDouble(), 3.0);
  EXPECT_DOUBLE_EQ(e->GetParameter("EndPosZ").ToDouble(), -2.0);
  EXPECT_EQ(e->GetParameter("CAM_LatheThreadPassDepth").ToString(), "0.05");
  EXPECT_EQ(e->GetParameter("CAM_LatheThreadPassCount").Type(), com::VarType::I2);
  EXPECT_EQ(e->GetParameter("CAM_LatheThreadInfeed").Type(), com::VarType::I2);
  EXPECT_EQ(e->GetParameter("ToolNumber").Type(), com::VarType::I4);
  EXPECT_EQ(e->GetParameter("CAM_LatheThreadCycle").ToString(), "G76");
  EXPECT_EQ(e->GetParameter("CAM_LatheThreadDirection").ToString(), "External");
  Build(lathekit::testing::kMetricBar, false);
  auto m = NewEngine();
  EXPECT_DOUBLE_EQ(m->GetParameter("CAM_TurningStartPointX").ToDouble(), 41.0);
  EXPECT_DOUBLE_EQ(m->GetParameter("Feed").ToDouble(), 112.5);
  EXPECT_DOUBLE_EQ(m->GetParameter("CAM_LatheThreadPitch").ToDouble(), 2.5);
  EXPECT_EQ(m->GetParameter("CAM_LatheThreadPassDepth").ToString(), "1.27");
}

// Covers text that is no number, NaN, a key in the wrong case, a value beyond 16 bits and an
// unknown key. Each must leave the stored parameters untouched.
TEST_F(LatheThreadTest, SetParameterStoresOnlyWhatConverts) {
  auto e = NewEngine();
  for (const auto& [key, value] :
       std::vector<std::pair<std::string, Variant>>{{"Speed", Variant("abc")},
                                                    {"Speed", Variant(std::nan(""))},
                                                    {"speed", Variant(5.0)},
                                                    {"CAM_LatheThreadPassCount", Variant(70000)},
                                                    {"Nope", Variant(1)}})
    EXPECT_FALSE(e->SetParameter(key, value)) << key;
  EXPECT_DOUBLE_EQ(e->GetParameter("Speed").ToDouble(), 1300.0);
  // 70000 does not fit the 16-bit type of the pass count, so the default of 1 stays.
  EXPECT_EQ(e->GetParameter("CAM_LatheThreadPassCount").ToI4(), 1);
  EXPECT_TRUE(e->GetParameter("Nope").IsEmpty());
  // The result is false here too, although the text converts and is stored. A caller must read the
  // parameter back to learn whether it was taken.
  EXPECT_FALSE(e->SetParameter("Speed", Variant("900")));
  EXPECT_DOUBLE_EQ(e->GetParameter("Speed").ToDouble(), 900.0);
  auto other = NewEngine();
  e->SetParameter("CAM_LatheThreadPitch", Variant(1.5));
  EXPECT_DOUBLE_EQ(other->GetParameter("CAM_LatheThreadPitch").ToDouble(), 0.1);
}

TEST_F(LatheThreadTest, CreateBlockSetWritesTheParametersThenThePart) {
  auto e = NewEngine();
  auto set = d_->CreateGraphicSet();
  auto bs = e->CreateBlockSet(*set);
  ASSERT_TRUE(bs);
  EXPECT_EQ(bs->GetPropertyByName("OperationType").ToString(), "LatheThread");
  EXPECT_EQ(bs->GetPropertyByName("CAM_LatheThreadSpindleRotation").ToString(), "Normal");
  EXPECT_EQ(bs->GetPropertyByName("CAM_PartID").ToI4(), part_->ID());
}

// Angles run from 0 up to 2 pi, and values within 1e-13 of zero count as zero, so (0, 0) gives 0.
// In the last case cosine is positive and sine negative: 2 pi + atan(-1) = 6.283185 - 0.785398 =
// 5.497787.
TEST(LatheThreadAngle, AngleFromSinCosGivesZeroForNoDirection) {
  EXPECT_EQ(AngleFromSinCos(0, 0), 0);
  EXPECT_NEAR(AngleFromSinCos(1, 0), 1.570796326794895, 1e-12);
  EXPECT_NEAR(AngleFromSinCos(0, -1), 3.14159265358979, 1e-12);
  EXPECT_NEAR(AngleFromSinCos(-1, 0), 4.712388980384685, 1e-12);
  EXPECT_NEAR(AngleFromSinCos(-0.7071, 0.7071), 5.497787, 1e-6);
}

TEST(LatheThreadSchedule, PassDepthsFollowTheInfeedLaw) {
  struct Case {
    const char* cycle;
    double first;
    int32_t count, infeed;
    std::vector<double> want;
  };
  // Beyond the two laws, the cases cover a first pass deeper than the thread (clamped to one
  // pass), an unlisted infeed (equal material), a pass count of 0 (raised to 1), and G76 in either
  // case, which ignores first pass, count and infeed.
  const std::vector<Case> cases{
      {"", 0.5, 1, 1, {0.5, 0.7071068, 0.8660254, 1.0, 1.1180340, 1.2247449, 1.25}},
      {"", 0.5, 1, 3, {0.5, 1.0, 1.25}},
      {"", 0, 4, 1, {0.625, 0.8838835, 1.0825318, 1.25}},
      {"", 0, 4, 4, {0.3125, 0.625, 0.9375, 1.25}},
      {"", 2.0, 1, 1, {1.25}},
      {"", 0.5, 1, 7, {0.5, 0.7071068, 0.8660254, 1.0, 1.1180340, 1.2247449, 1.25}},
      {"", 0, 0, 1, {1.25}},
      {"G76", 0.5, 9, 1, {1.25}},
      {"g76", 0.5, 9, 3, {1.25}},
  };
  for (const auto& c : cases) {
    int64_t needed = 0;
    const auto got = PassDepths(c.cycle, 1.25, c.first, c.count, c.infeed, kMaxPasses, needed);
    ASSERT_EQ(got.size(), c.want.size()) << c.first << " " << c.infeed;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-7);
    // Compared exactly, because the last pass is the given depth itself and not a value computed
    // from the law, so no rounding can leave the thread shallow.
    EXPECT_EQ(got.back(), 1.25);
  }
  int64_t needed = 0;
  // The limit itself is still allowed: 1.249999 / 0.0125 squared is about 9999.98, which rounds up
  // to exactly 10000 passes.
  EXPECT_EQ(PassDepths("", 1.25, 0.0125, 1, 1, kMaxPasses, needed).size(), 10000u);
  EXPECT_TRUE(PassDepths("", 1.25, 0.012, 1, 1, kMaxPasses, needed).empty());
  // 1.249999 / 0.012 squared is about 10850.68, hence 10851. An empty schedule signals the refusal
  // and `needed` carries the count for the message.
  EXPECT_EQ(needed, 10851);
}

// The pass runs at radius 0.5 less depth 0.05 = 0.45 and retracts one pitch above the thread line,
// to 0.5 + 0.1 = 0.6.
TEST_F(LatheThreadTest, G76ThreadIsOnePassAtTheFullDepth) {
  auto e = NewEngine();
  e->SetParameter("CAM_TurningStartPointX", Variant(2.0));
  // Set to a wrong count on purpose: ThreadPasses writes back the length of the schedule, so the
  // saved value must be 1.
  e->SetParameter("CAM_LatheThreadPassCount", Variant(int16_t{5}));
  bool ok = false;
  auto bs = Operation(*e, &ok);
  ASSERT_TRUE(ok);
  ExpectMoves(lathekit::testing::WrittenMoves(*bs), {{1.0, 1.0, 0.2, 1.0, 0},
                                                     {0.2, 1.0, 0.2, 0.45, 0},
                                                     {0.2, 0.45, -2.0, 0.45, 1},
                                                     {-2.0, 0.45, -2.0, 0.6, 0},
                                                     {-2.0, 0.6, 0.2, 0.6, 0},
                                                     {0.2, 0.6, 0.2, 1.0, 0},
                                                     {0.2, 1.0, 1.0, 1.0, 0}});
  EXPECT_EQ(bs->GetPropertyByName("CAM_LatheThreadPassCount").ToI4(), 1);
  auto trajectory = lathekit::OperationChild(*bs, "Trajectory");
  ASSERT_TRUE(trajectory);
  // Two approach moves, the cut, two moves of the straight pull-out and two departure moves.
  EXPECT_EQ(trajectory->Graphics().Count(), 7);
}

TEST_F(LatheThreadTest, PullOutsAndStartPoints) {
  {
    auto e = NewEngine();
    e->SetParameter("CAM_LatheThreadPullOut", Variant("Gradual"));
    const auto path = Run(*e);
    ASSERT_EQ(path.NumSegm, 8);
    // The gradual exit climbs at 45 degrees, so it overruns the thread end by the depth: from (-2,
    // 0.45) to (-2.05, 0.5). It is a cutting move; the retract to 0.6 and the return are rapid.
    ExpectMoves(path, {{1.0, 1.0, 0.2, 1.0, 0},
                       {0.2, 1.0, 0.2, 0.45, 0},
                       {0.2, 0.45, -2.0, 0.45, 1},
                       {-2.0, 0.45, -2.05, 0.5, 1},
                       {-2.05, 0.5, -2.05, 0.6, 0},
                       {-2.05, 0.6, 0.2, 0.6, 0},
                       {0.2, 0.6, 0.2, 1.0, 0},
                       {0.2, 1.0, 1.0, 1.0, 0}});
  }
  {
    // A start point whose straight approach crosses the bar goes over the clearance level
    // (on a new bar: the first thread grooved the old one).
    Build(kInchBar, true);
    auto e = NewEngine();
    e->SetParameter("CAM_TurningStartPointZ", Variant(-4.0));
    e->SetParameter("CAM_TurningStartPointX", Variant(0.6));
    // At height 0.3 the way from Z -4 to 0.2 runs through the bar. The link therefore climbs to
    // the blank's top plus two pitches, 0.5 + 0.2 = 0.7, and the departure takes the same detour
    // backwards.
    ExpectMoves(Run(*e), {{-4, 0.3, -4, 0.7, 0},
                          {-4, 0.7, 0.2, 0.7, 0},
                          {0.2, 0.7, 0.2, 0.45, 0},
                          {0.2, 0.45, -2.0, 0.45, 1},
                          {-2.0, 0.45, -2.0, 0.6, 0},
                          {-2.0, 0.6, 0.2, 0.6, 0},
                          {0.2, 0.6, 0.2, 0.7, 0},
                          {0.2, 0.7, -4, 0.7, 0},
                          {-4, 0.7, -4, 0.3, 0}});
  }
}

// Inside a bore the signs turn: the pass lies at 0.5 + 0.05 = 0.55 and retracts towards the axis
// to 0.4. The link drops at Z 0.2, beyond the tube's face at 0, so it needs no detour.
TEST_F(LatheThreadTest, InternalThreadInATube) {
  Build(kTube, true);
  auto e = NewEngine();
  e->SetParameter("CAM_LatheThreadDirection", Variant("Internal"));
  e->SetParameter("CAM_TurningStartPointX", Variant(3.0));
  ExpectMoves(Run(*e), {{1.0, 1.5, 0.2, 1.5, 0},
                        {0.2, 1.5, 0.2, 0.55, 0},
                        {0.2, 0.55, -2.0, 0.55, 1},
                        {-2.0, 0.55, -2.0, 0.4, 0},
                        {-2.0, 0.4, 0.2, 0.4, 0},
                        {0.2, 0.4, 0.2, 1.5, 0},
                        {0.2, 1.5, 1.0, 1.5, 0}});
  // The same area as the external thread leaves: both blanks measure 3 x 0.5 and lose the same 20
  // grooves.
  EXPECT_NEAR(StockArea(), 1.442814955, 1e-8);
}

// Start at Z 0 and end at -2 give a length of 2, so taper 0.1 moves the end radius by 0.2.
// External: 0.5 + 0.2 = 0.7, cut at 0.65. Internal: 0.5 - 0.2 = 0.3, cut at 0.35.
TEST_F(LatheThreadTest, TaperedPassesGoInRadially) {
  struct Case {
    const char* direction;
    double taper, y0, y1, retract, back;
  };
  for (const auto& c : std::vector<Case>{{"External", 0.1, 0.45, 0.65, 0.8, 0.6},
                                         {"Internal", 0.1, 0.55, 0.35, 0.2, 0.4},
                                         {"Internal", -0.1, 0.55, 0.35, 0.2, 0.4}}) {
    auto e = NewEngine();
    e->SetParameter("StartPosZ", Variant(0.0));
    e->SetParameter("CAM_LatheThreadTaper", Variant(c.taper));
    e->SetParameter("CAM_LatheThreadDirection", Variant(c.direction));
    // ThreadPasses is called alone here, but it reads BlankContour for the clearance height and
    // the crossing checks, which ThreadBody normally fills. One line at height 0.3 stays clear of
    // the moves, so both links keep their short form.
    e->BlankContour = geometry::Contour{};
    e->BlankContour.AddSegment(geometry::lathe::LineMove(-3, 0.3, 0, 0.3, 0));
    ASSERT_TRUE(e->ThreadPasses());
    const auto& p = e->ToolPath;
    // Counted from the end: the cut is followed by two pull-out moves and two departure moves. A
    // departure with a detour would have one more and shift this index.
    const int32_t cut = p.NumSegm - 5;
    SCOPED_TRACE(std::string(c.direction) + " " + std::to_string(c.taper));
    EXPECT_NEAR(p.Segm[cut].xyBeg[1], c.y0, 1e-12);
    EXPECT_NEAR(p.Segm[cut].xyEnd[1], c.y1, 1e-12);
    EXPECT_NEAR(p.Segm[cut + 1].xyEnd[1], c.retract, 1e-12);
    EXPECT_NEAR(p.Segm[cut + 2].xyEnd[1], c.back, 1e-12);
    EXPECT_NEAR(p.Segm[cut + 2].xyEnd[0], 0, 1e-12);
  }
}

// Each groove is a trapezoid 0.05 deep, about 0.0283 wide at the root and 0.0861 at the bar's
// surface, so about 0.002859 in area. Twenty of them take 0.057185 from the bar's 1.5.
TEST_F(LatheThreadTest, ThreadBodyCutsTwentyGroovesIntoTheBar) {
  auto e = NewEngine();
  bool ok = false;
  auto bs = Operation(*e, &ok);
  ASSERT_TRUE(ok);
  EXPECT_NEAR(StockArea(), 1.442814955, 1e-8);
  auto blank = PartBlank(*part_);
  ASSERT_TRUE(blank);
  EXPECT_NEAR(Area(*blank), 1.442814955, 1e-8);
  int roots = 0;
  for (const auto& v : blank->Vertices().Data()) {
    // Only points below the surface but above 0.4 belong to grooves; they must lie between the
    // thread end at -2 and the bar's face at 0.
    if (v.y > 0.4 && v.y < 0.5 - 1e-9) {
      EXPECT_GE(v.x, -2.0 - 1e-9);
      EXPECT_LE(v.x, 1e-9);
    }
    if (std::fabs(v.y - 0.45) < 1e-9) ++roots;
  }
  // The thread spans 2.2, which is 22 pitches, but the first two lie in the air between Z 0.2 and
  // 0. The other 20 grooves have two root corners each.
  EXPECT_EQ(roots, 40);
  auto last = lathekit::OperationChild(*bs, "LastPartBlank");
  ASSERT_TRUE(last);
  // The operation keeps the stock it started from as a hidden child, still ungrooved at 3 x 0.5 =
  // 1.5.
  EXPECT_NEAR(Area(*last), 1.5, 1e-12);
  EXPECT_FALSE(last->Visible());
  EXPECT_FALSE(lathekit::OperationChild(*bs, "RemovedMaterial"));
  // A second computation starts from the operation's own stock again.
  ASSERT_TRUE(e->UpdateBlockSet(*bs, true));
  EXPECT_NEAR(StockArea(), 1.442814955, 1e-8);
}

// The step at Z -2 gives the edge a beginning just after the start at -2.1. The mirrored profile
// still puts 20 whole grooves between -2 and 0, so the stepped bar's 1.3 loses the same 0.057185.
TEST_F(LatheThreadTest, ThreadTowardsLargerZCutsInsideItsRange) {
  Build({{-3, 0}, {0, 0}, {0, 0.5}, {-2, 0.5}, {-2, 0.3}, {-3, 0.3}}, true);
  auto e = NewEngine();
  e->SetParameter("StartPosZ", Variant(-2.1));
  e->SetParameter("EndPosZ", Variant(0.1));
  ExpectMoves(Run(*e), {{1.0, 1.0, -2.1, 1.0, 0},
                        {-2.1, 1.0, -2.1, 0.45, 0},
                        {-2.1, 0.45, 0.1, 0.45, 1},
                        {0.1, 0.45, 0.1, 0.6, 0},
                        {0.1, 0.6, -2.1, 0.6, 0},
                        {-2.1, 0.6, -2.1, 1.0, 0},
                        {-2.1, 1.0, 1.0, 1.0, 0}});
  EXPECT_NEAR(StockArea(), 1.242814955, 1e-8);
  auto blank = PartBlank(*part_);
  ASSERT_TRUE(blank);
  for (const auto& v : blank->Vertices().Data())
    if (v.y > 0.4 && v.y < 0.5 - 1e-9) {
      EXPECT_GE(v.x, -2.0 - 1e-9);
      EXPECT_LE(v.x, 1e-9);
      // Guards the direction of the radial shift: the wrong sign would push the roots below the
      // thread depth of 0.45.
      EXPECT_GE(v.y, 0.45 - 1e-9);
    }
}

// A thread is refused when its edge begins before the thread start, when the line is 1e-5 or more
// away from the edge, or when start and end coincide.
TEST_F(LatheThreadTest, RefusedThreadsLeaveNoToolpath) {
  struct Case {
    const char* name;
    Points blank;
    double diameter, endZ;
  };
  const std::vector<Case> cases{
      {"edge beyond the start", {{-3, 0}, {0.5, 0}, {0.5, 0.5}, {-3, 0.5}}, 1.0, -2.0},
      {"off the edge", kInchBar, 1.00004, -2.0},
      {"no length", kInchBar, 1.0, 0.2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.blank, true);
    auto e = NewEngine();
    e->SetParameter("CAM_LatheThreadDiameter", Variant(c.diameter));
    e->SetParameter("EndPosZ", Variant(c.endZ));
    bool ok = true;
    auto bs = Operation(*e, &ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(lathekit::OperationChild(*bs, "Trajectory"));
    ASSERT_FALSE(sink_->Boxes().empty());
    // The thread line's values are named, for the user to change.
    const std::string text = sink_->Boxes().back().request.text;
    for (const char* key : {"StartPosZ", "EndPosZ", "CAM_LatheThreadDiameter"})
      EXPECT_NE(text.find(key), std::string::npos) << text;
    // The message ends with this sentence, which is 25 characters long.
    EXPECT_EQ(text.substr(text.size() - 25), "Please, check parameters.");
    EXPECT_EQ(sink_->Boxes().back().request.title,
              "NcLatheThreading function cannot be performed.");
  }
  Build(kInchBar, true);
  auto e = NewEngine();
  // Radius 0.500005 is 5e-6 off the edge, within the tolerance, so this thread must still be cut.
  e->SetParameter("CAM_LatheThreadDiameter", Variant(1.00001));
  Run(*e);
}

// Rows with two bad values pin the order of the checks: speed before feed, pitch before depth.
// Only the beginning of the message is compared.
TEST_F(LatheThreadTest, ChecksShowTheirMessage) {
  struct Case {
    std::vector<std::pair<const char*, Variant>> set;
    const char* text;
  };
  // The step count of the last row comes from the default depth 0.05: 0.049999 / 1e-5 = 4999.9,
  // squared and rounded up to 24999001.
  const std::vector<Case> cases{
      {{{"Speed", Variant(0.0)}, {"Feed", Variant(0.0)}}, "Speed must be more than zero."},
      {{{"Feed", Variant(0.0)}}, "Feed must be more than zero."},
      {{{"CAM_LatheThreadPitch", Variant(0.0)}, {"CAM_LatheThreadDepth", Variant(0.0)}},
       "Thread Pitch must be more than zero."},
      {{{"CAM_LatheThreadDepth", Variant(1e-7)}}, "Thread Depth must be more than zero."},
      {{{"CAM_LatheThreadDepth", Variant(0.1000001)}}, "Thread Depth must be less than Pitch."},
      {{{"CAM_LatheThreadStartNumber", Variant(int16_t{2})}},
       "Start Number must be 1: multi-start threads are not supported."},
      {{{"CAM_TurningStartPointX", Variant(0.5)}, {"CAM_TurningStartPointZ", Variant(-1.0)}},
       "Start Point must lie outside the blank."},
      {{{"ToolNumber", Variant(int32_t{6})}},
       "Current Tool - \"threading\" can't perform Lathe Thread function"},
      {{{"ToolNumber", Variant(int32_t{9})}},
       "The tool with Tool Number 9 is missing from the tool set or its data cannot be read."},
      {{{"CAM_LatheThreadCycle", Variant("")}, {"CAM_LatheDepthFirstPass", Variant(1e-5)}},
       "The operation needs 24999001 steps; at most 10000 are allowed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto e = NewEngine();
    for (const auto& [k, v] : c.set) e->SetParameter(k, v);
    bool ok = true;
    auto bs = Operation(*e, &ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(lathekit::OperationChild(*bs, "Trajectory"));
    ASSERT_FALSE(sink_->Boxes().empty());
    EXPECT_EQ(sink_->Boxes().back().request.text.substr(0, std::string(c.text).size()), c.text);
  }
  // A depth equal to the pitch passes.
  auto e = NewEngine();
  // With depth and pitch both 0.1 the computed root lies below the full V height of 0.0866, so the
  // profile is capped there and its flat root disappears.
  e->SetParameter("CAM_LatheThreadDepth", Variant(0.1));
  Run(*e);
}

// First pass 0.5 towards depth 1.25 by equal material gives 7 passes. The computed count must
// replace the stored parameter.
TEST_F(LatheThreadTest, PassScheduleReachesTheDepthAndIsSaved) {
  Build(lathekit::testing::kMetricBar, false);
  auto e = NewEngine();
  e->SetParameter("StartPosZ", Variant(5.0));
  e->SetParameter("EndPosZ", Variant(-30.0));
  e->SetParameter("CAM_LatheThreadDiameter", Variant(40.0));
  e->SetParameter("CAM_LatheThreadCycle", Variant(""));
  e->SetParameter("CAM_LatheDepthFirstPass", Variant(0.5));
  bool ok = false;
  auto bs = Operation(*e, &ok);
  ASSERT_TRUE(ok) << (Texts().empty() ? "" : Texts().back());
  // Approach, three moves per pass, a link between passes, departure.
  const geometry::Contour moves = lathekit::testing::WrittenMoves(*bs);
  EXPECT_EQ(moves.NumSegm, 2 + 3 * 7 + 6 + 2);
  EXPECT_EQ(bs->GetPropertyByName("CAM_LatheThreadPassCount").ToI4(), 7);
  double deepest = 1e9;
  for (int32_t i = 0; i < moves.NumSegm; ++i)
    if (moves.Segm[i].UpDown == 1) deepest = std::min(deepest, moves.Segm[i].xyEnd[1]);
  EXPECT_NEAR(deepest, 20 - 1.25, 1e-12);
}

// A length of 100 at pitch 1e-5 gives 10000000 + 2 teeth. The count is checked before the groove
// profile reserves about four points per tooth.
TEST_F(LatheThreadTest, WorkLimitsAnswerBeforeAllocating) {
  Build(lathekit::testing::kMetricBar, false);
  auto e = NewEngine();
  e->SetParameter("StartPosZ", Variant(5.0));
  e->SetParameter("EndPosZ", Variant(-95.0));
  e->SetParameter("CAM_LatheThreadDiameter", Variant(40.0));
  e->SetParameter("CAM_LatheThreadPitch", Variant(1e-5));
  e->SetParameter("CAM_LatheThreadDepth", Variant(5e-6));
  bool ok = true;
  Operation(*e, &ok);
  EXPECT_FALSE(ok);
  ASSERT_FALSE(Texts().empty());
  // The comparison stops at the first digit of the limit, so the exact maximum is not fixed by
  // this test.
  EXPECT_EQ(Texts().back().substr(0, 45), "The operation needs 10000002 steps; at most 1");
}

// The refused runs work on the block set of a finished operation, and comparing the saved bytes
// shows a change anywhere in the drawing, not just in the toolpath.
TEST_F(LatheThreadTest, ARefusedRunLeavesTheSavedDrawingAsItWas) {
  auto e = NewEngine();
  bool ok = false;
  auto bs = Operation(*e, &ok);
  ASSERT_TRUE(ok);
  const auto folder =
      std::filesystem::temp_directory_path() /
      ("lathethr-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
       std::to_string(reinterpret_cast<uintptr_t>(this)));
  std::filesystem::create_directories(folder);
  auto bytes = [&](const char* name) {
    d_->Save(folder / name);
    std::ifstream in(folder / name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  };
  const std::string before = bytes("before.kcd");
  // Each run is refused at another step: the checks, the thread body, the passes.
  for (const auto& [key, value] : std::vector<std::pair<const char*, Variant>>{
           {"CAM_LatheThreadStartNumber", Variant(int16_t{2})},
           {"CAM_LatheThreadPitch", Variant(0.0)},
           {"CAM_LatheThreadDiameter", Variant(1.00004)},
           {"CAM_LatheDepthFirstPass", Variant(1e-6)}}) {
    SCOPED_TRACE(key);
    auto refused = NewEngine();
    // Under G76 the schedule is one pass and ignores the first pass depth, so the last case would
    // not be refused without this.
    refused->SetParameter("CAM_LatheThreadCycle", Variant(""));
    refused->SetParameter(key, value);
    EXPECT_FALSE(refused->DoLatheThread(*bs));
    EXPECT_EQ(bytes("after.kcd"), before);
  }
  std::filesystem::remove_all(folder);
}

// The outline is built open, so the engine finds no usable blank and must show this text rather
// than the one about the thread line.
TEST_F(LatheThreadTest, NoBlankIsMessage121) {
  Build(kInchBar, true, false);
  auto e = NewEngine();
  bool ok = true;
  Operation(*e, &ok);
  EXPECT_FALSE(ok);
  ASSERT_FALSE(Texts().empty());
  EXPECT_EQ(Texts().back(), "The operation's part has no closed blank outline.");
}

}  // namespace
}  // namespace lathethread
