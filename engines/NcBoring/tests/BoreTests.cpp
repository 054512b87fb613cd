// The boring engine: its contract, checks, path, body, and regenerations that either finish
// or leave everything as it was; and its programs read back by rs274.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <random>

#include "Bore.h"
#include "Drill.h"
#include "GCGenerator.h"
#include "HoleEngine.h"
#include "HoleFixture.h"
#include "HoleOracle.h"
#include "HoleTable.h"
#include "HostBuilders.h"
#include "NcGeometry.h"
#include "Solids.h"

namespace holetest {
namespace {

using boring::Bore;
using com::Variant;
namespace fs = std::filesystem;

// Fixture for the engine alone: it registers the engine before each test body runs and offers
// operations that are already computed and stored.
class BoreTest : public HoleTest {
 protected:
  BoreTest() { boring::RegisterNcBoring(com::ObjectFactory::Instance()); }
  // Each call gives a new engine with default parameters. Tests that regenerate through a fresh
  // engine therefore prove that the values come from the block set and not from what an earlier
  // engine still held.
  std::shared_ptr<Bore> NewBore() {
    return com::ObjectFactory::Instance().CreateAs<Bore>(boring::kProgId);
  }
  // An operation on tool 2 (a Ø10 118° drill) over the points, computed by DoBore.
  jobstore::CAMBlockSetPtr Operation(Bore& e, const std::vector<std::pair<double, double>>& xy,
                                     const char* cycle = "G82") {
    // Adds the tool only when position 2 is empty, so a test may call this in a loop or add tool 2
    // itself beforehand.
    if (!toolSet_->GetToolByPosition(2)) AddTool(2, "Twist Drill", 10);
    e.SetParameter("ToolNumber", Variant(2));
    e.SetParameter("CAM_BoreCicle", Variant(cycle));
    auto bs = e.CreateBlockSet(*Points(xy));
    EXPECT_TRUE(bs);
    if (!bs) return nullptr;
    // Set between creating and computing, so that the run in Do already finds it on the
    // operation's graphic.
    bs->GetGraphic()->SetProperty("ShowBody", Variant(int32_t{1}));
    EXPECT_TRUE(e.Do(*bs));
    EXPECT_TRUE(store_->InsertBlockSet(bs));
    return bs;
  }
  // The "Trajectory" children: ends, pen colour and "Calculated".
  using Child = testsupport::TrajectoryChild;
  static std::vector<Child> Moves(jobstore::CAMBlockSet& bs) {
    return testsupport::TrajectoryChildren(bs);
  }
};

// The engine can be created by its name or by its class identifier, and its parameters can be
// reached through late-bound Call and Get as well as through the C++ type.
TEST_F(BoreTest, FactoryAndStoreReachTheEngine) {
  auto a = com::ObjectFactory::Instance().Create("NcBoring.Bore");
  auto b = com::ObjectFactory::Instance().Create("{D429C89B-2920-4A85-8B91-791644CF9189}");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(b->ClassName(), "NcBoring.Bore");
  EXPECT_TRUE(a->Call("SetParameter", {Variant("CAM_BoreCicle"), Variant("G89")}).ToBool());
  EXPECT_EQ(a->Call("GetParameter", {Variant("CAM_BoreCicle")}).ToString(), "G89");
  EXPECT_TRUE(a->Get("UseUndo").ToBool());
  // The store's Update of a "Boring" operation regenerates it through the engine.
  auto e = NewBore();
  auto bs = Operation(*e, {{15, 25}});
  ASSERT_TRUE(bs);
  // A depth of 2 is less than the 3.004 length of the drill's 118° tip, so only a cone is cut: its
  // radius at the top is 2 × tan 59° = 3.329 and its volume 23.204, which leaves 149976.796 of the
  // 150000 blank.
  bs->SetPropertyByName("FinalZDepth", Variant(-2.0));
  EXPECT_TRUE(bs->Update(true, false));
  EXPECT_NEAR(BlankVolume(), 149976.795558, 150000 * 1e-5);
}

TEST_F(BoreTest, Defaults) {
  auto e = NewBore();
  // The comparisons are exact, without a tolerance, because defaults are taken over as written and
  // not converted from the other unit system.
  const std::pair<const char*, double> metric[] = {
      {"Feed", 115},        {"RapidZPlane", 20},    {"ClearPlaneHeight", 2.5},
      {"FinalZDepth", -20}, {"Diameter", 12},       {"Speed", 1300},
      {"MaterialZTop", 0},  {"CAM_SpeedFactor", 1}, {"CAM_FeedFactor", 1}};
  for (const auto& [name, value] : metric)
    EXPECT_EQ(e->GetParameter(name).ToDouble(), value) << name;
  EXPECT_EQ(e->GetParameter("CAM_BoreCicle").ToString(), "G82");
  // The type is checked as well as the value: dwell and tool number have to be 32-bit integers
  // from the start, not doubles that happen to be whole.
  EXPECT_EQ(e->GetParameter("CAM_BoreDwellAtBottom").Type(), Variant(int32_t{0}).Type());
  EXPECT_EQ(e->GetParameter("ToolNumber").Type(), Variant(int32_t{0}).Type());
  // The unit system has to change before the second engine is created, as it is a new engine that
  // shows the inch defaults.
  d_->Properties().Set("$LUNITSYS", Variant(int32_t{1}));
  auto inch = NewBore();
  const std::pair<const char*, double> inches[] = {
      {"Feed", 4.5},         {"RapidZPlane", 1.0}, {"ClearPlaneHeight", 0.1},
      {"FinalZDepth", -1.0}, {"Diameter", 0.5},    {"Speed", 1300}};
  for (const auto& [name, value] : inches)
    EXPECT_EQ(inch->GetParameter(name).ToDouble(), value) << name;
}

TEST_F(BoreTest, ParametersInAndOut) {
  auto e = NewBore();
  // Parameter names are matched with regard to case, unlike the cycle code held in the value. The
  // refused call must leave the old value in place.
  EXPECT_FALSE(e->SetParameter("cam_borecicle", Variant("G89")));
  EXPECT_EQ(e->GetParameter("CAM_BoreCicle").ToString(), "G82");
  EXPECT_TRUE(e->GetParameter("Nope").IsEmpty());
  e->SetParameter("FinalZDepth", Variant(-7.0));
  auto bs = e->CreateBlockSet(*Points({{1, 1}, {2, 2}}));
  ASSERT_TRUE(bs);
  auto& props = bs->GetGraphic()->Properties();
  // The expected order follows SaveParameters: the ten table entries, then Diameter, ToolNumber
  // and OperationType. The last two names are not written by that method but have to come after
  // its output.
  const std::vector<std::string> want = {
      "RapidZPlane", "ClearPlaneHeight", "MaterialZTop",   "FinalZDepth",   "Speed",
      "Feed",        "CAM_SpeedFactor",  "CAM_FeedFactor", "CAM_BoreCicle", "CAM_BoreDwellAtBottom",
      "Diameter",    "ToolNumber",       "OperationType",  "CAM_PartID",    "CAM_CtrGrs"};
  std::vector<std::string> got;
  // Keeps only the names on the list, in the order the graphic holds them. Other properties may
  // stand between them without failing the test, but a missing, repeated or moved name does fail
  // it.
  for (int32_t i = 0; i < props.Count(); ++i)
    if (std::find(want.begin(), want.end(), props.Item(i)->Name()) != want.end())
      got.push_back(props.Item(i)->Name());
  EXPECT_EQ(got, want);
  EXPECT_EQ(bs->GetPropertyByName("OperationType").ToString(), "Boring");
  // SetParameters reads the ten keys, never the tool number or the diameter.
  bs->SetPropertyByName("CAM_BoreDwellAtBottom", Variant(int32_t{500}));
  bs->SetPropertyByName("CAM_BoreCicle", Variant("G88"));
  // Both values differ from the defaults 0 and 12, so the checks at the end would notice if either
  // were loaded.
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{9}));
  bs->SetPropertyByName("Diameter", Variant(3.0));
  auto f = NewBore();
  EXPECT_TRUE(f->SetParameters(*bs));
  EXPECT_EQ(f->GetParameter("FinalZDepth").ToDouble(), -7);
  EXPECT_EQ(f->GetParameter("CAM_BoreDwellAtBottom").ToI4(), 500);
  EXPECT_EQ(f->GetParameter("CAM_BoreCicle").ToString(), "G88");
  EXPECT_EQ(f->GetParameter("ToolNumber").ToI4(), 0);
  EXPECT_EQ(f->GetParameter("Diameter").ToDouble(), 12);
}

// Each case changes one or two parameters of a metric default engine (rapid plane 20, clear plane
// 2.5, top 0, depth -20) and expects either no box or exactly one. Cases that break two rules fix
// the order: a rapid plane of 0 is both at the top and below the clear plane, and 104 wins.
TEST_F(BoreTest, ChecksInOrder) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, Variant>> changes;
    int message;  // 0: passes
  };
  // The limits differ by check. The clear plane may equal the material's top and the rapid plane
  // may equal the clear plane, but the rapid plane must be above the top and the depth below it.
  // An empty cycle text counts as unknown, and lower case is accepted.
  const Case cases[] = {
      {"R 0", {{"RapidZPlane", Variant(0.0)}}, 104},
      {"C just above R",
       {{"RapidZPlane", Variant(2.5)}, {"ClearPlaneHeight", Variant(2.5000005)}},
       0},
      {"C above R", {{"RapidZPlane", Variant(2.5)}, {"ClearPlaneHeight", Variant(2.50001)}}, 107},
      {"C at the top", {{"ClearPlaneHeight", Variant(0.0)}}, 0},
      {"top above C", {{"MaterialZTop", Variant(3.0)}}, 108},
      {"F at the top", {{"FinalZDepth", Variant(0.0)}}, 109},
      {"G81", {{"CAM_BoreCicle", Variant("G81")}}, 110},
      {"empty cycle", {{"CAM_BoreCicle", Variant("")}}, 110},
      {"g89", {{"CAM_BoreCicle", Variant("g89")}}, 0},
      {"dwell -1", {{"CAM_BoreDwellAtBottom", Variant(-1)}}, 111},
      {"dwell 0", {{"CAM_BoreDwellAtBottom", Variant(0)}}, 0},
      {"F and cycle", {{"FinalZDepth", Variant(0.0)}, {"CAM_BoreCicle", Variant("G81")}}, 109},
  };
  const std::pair<int, const char*> texts[] = {
      {104, "Rapid Z Plane must be more than Material Z Top."},
      {107, "Rapid Z Plane must not be below Clear Z Plane."},
      {108, "Clear Z Plane must be more than Material Z Top."},
      {109, "Material Z Top must be more than Depth."},
      {110, "Boring Cycle must be G82, G85, G86, G87, G88 or G89."},
      {111, "Dwell at bottom must not be less than zero."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The sink is shared by all cases, so it is emptied first; otherwise the count of one box
    // would include those of earlier cases.
    sink_->Clear();
    auto e = NewBore();
    for (const auto& [name, value] : c.changes) ASSERT_TRUE(e->SetParameter(name, value));
    // CheckParameters is called directly, so these cases need neither a tool nor a block set.
    EXPECT_EQ(e->CheckParameters(), c.message == 0);
    if (c.message == 0) {
      EXPECT_TRUE(sink_->Boxes().empty());
      continue;
    }
    ASSERT_EQ(sink_->Boxes().size(), 1u);
    const auto* t = std::find_if(std::begin(texts), std::end(texts),
                                 [&](const auto& p) { return p.first == c.message; });
    // Guards the dereference that follows: a case whose number has no entry in the text table
    // stops here.
    ASSERT_NE(t, std::end(texts));
    EXPECT_EQ(Texts()[0], CheckText(t->second));
    EXPECT_EQ(Titles()[0], "NcBoring function cannot be performed.");
  }
}

// Regenerating a stored operation refuses a tool that cannot bore, while Do accepts it. A missing
// tool is reported in a box and does not throw.
TEST_F(BoreTest, ToolKindAndMissingTool) {
  AddTool(1, "Flat End Mill", 10);
  auto e = NewBore();
  auto bs = Operation(*e, {{10, 20}});
  ASSERT_TRUE(bs);
  sink_->Clear();
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{1}));
  // Taken after the tool number was changed, so the comparison covers what the refused update does
  // and not the test's own edit.
  const auto withTool1 = host::testing::Snapshot(*d_);
  EXPECT_FALSE(NewBore()->UpdateBlockSet(*bs, true));
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  // The text is put together from strings 101 and 102 around the quoted tool name, and the title
  // is string 103 instead of the one the parameter checks use.
  EXPECT_EQ(Texts()[0], "Current Tool - \"Flat End Mill\" can't perform Boring function");
  EXPECT_EQ(Titles()[0], "CAM Boring");
  EXPECT_EQ(host::testing::Snapshot(*d_), withTool1);
  // DoBore leaves the tool kind to the commands, but checks every parameter.
  auto e2 = NewBore();
  e2->SetParameter("ToolNumber", Variant(1));
  auto bs2 = e2->CreateBlockSet(*Points({{40, 20}}));
  EXPECT_TRUE(e2->Do(*bs2));
  // Changed on the engine after the second operation was computed, so only the third block set,
  // created below, carries the negative dwell.
  e2->SetParameter("CAM_BoreDwellAtBottom", Variant(-1));
  auto bs3 = e2->CreateBlockSet(*Points({{60, 20}}));
  sink_->Clear();
  EXPECT_FALSE(e2->Do(*bs3));
  EXPECT_EQ(Texts(),
            std::vector<std::string>{CheckText("Dwell at bottom must not be less than zero.")});
  // The check comes before any drawing, so a refused first run leaves no trajectory on the
  // graphic.
  EXPECT_FALSE(bs3->GetGraphic()->Graphics().Find("Trajectory"));
  sink_->Clear();
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{9}));
  EXPECT_NO_THROW(EXPECT_FALSE(NewBore()->UpdateBlockSet(*bs, true)));
  EXPECT_EQ(Texts(), std::vector<std::string>{CheckText(
                         "The tool with Tool Number 9 is missing from the tool set or its data "
                         "cannot be read.")});
}

// Counts and compares the moves for one hole, several holes, equal planes and repeated points,
// with a clear plane of 1 and a depth of -8.
TEST_F(BoreTest, PathByHoleSets) {
  AddTool(2, "Twist Drill", 10);
  const int32_t yellow = 65535, red = 255;
  // Builds, computes and lists one path. Nothing is inserted into the store, so the runs do not
  // add operations to each other.
  auto run = [&](const std::vector<std::pair<double, double>>& xy, double R, double C,
                 const char* cycle) {
    auto e = NewBore();
    e->SetParameter("ToolNumber", Variant(2));
    e->SetParameter("RapidZPlane", Variant(R));
    e->SetParameter("ClearPlaneHeight", Variant(C));
    e->SetParameter("FinalZDepth", Variant(-8.0));
    e->SetParameter("CAM_BoreCicle", Variant(cycle));
    auto bs = e->CreateBlockSet(*Points(xy));
    EXPECT_TRUE(e->Do(*bs));
    return Moves(*bs);
  };
  // Each entry holds start x, y, z and end x, y, z, then the colour and the flag. Rapids are
  // yellow and the feed is red: down from 5 to 1, feed to -8, back up to 1 and out to 5.
  const std::vector<Child> one = {{{10, 20, 5, 10, 20, 1}, yellow, true},
                                  {{10, 20, 1, 10, 20, -8}, red, true},
                                  {{10, 20, -8, 10, 20, 1}, yellow, true},
                                  {{10, 20, 1, 10, 20, 5}, yellow, true}};
  EXPECT_EQ(run({{10, 20}}, 5, 1, "G82"), one);
  // The cycle code must not change the path, and the lower-case code is accepted here too.
  for (const char* cycle : {"G85", "G86", "G87", "G88", "g89"})
    EXPECT_EQ(run({{10, 20}}, 5, 1, cycle), one) << cycle;
  // Ten moves: one down to the clear plane, a feed and a rapid up for each of the three holes, two
  // links between holes and one last move up.
  const auto three = run({{10, 20}, {30, 20}, {30, 40}}, 5, 1, "G82");
  ASSERT_EQ(three.size(), 10u);
  // Indexes 3 and 6 are the links. They stay at the clear plane at both ends, z 1, and are the
  // moves not marked as calculated.
  for (size_t i : {3u, 6u}) {
    EXPECT_FALSE(three[i].calculated);
    EXPECT_EQ(three[i].ends[2], 1);
    EXPECT_EQ(three[i].ends[5], 1);
  }
  // With the rapid plane equal to the clear plane the first and last moves would have no length
  // and are left out: 10 - 2 = 8.
  EXPECT_EQ(run({{10, 20}, {30, 20}, {30, 40}}, 1, 1, "G82").size(), 8u);
  // A point picked twice is bored twice, but no link of zero length is drawn between the visits: 1
  // + 2 + 2 + 1 = 6.
  EXPECT_EQ(run({{10, 20}, {10, 20}}, 5, 1, "G82").size(), 6u);
  EXPECT_EQ(toolSet_->GetPropertyByName("CAM_MaxArcAngle").ToDouble(), 180);
}

// Follows the blank's volume through a first run, a regeneration at a smaller depth and the return
// of the body.
TEST_F(BoreTest, BodyIsCutFromTheBlankAndGivenBack) {
  auto e = NewBore();
  auto bs = Operation(*e, {{15, 25}});
  ASSERT_TRUE(bs);
  auto op = bs->GetGraphic();
  auto body = op->Graphics().Find("RemovedMaterial");
  ASSERT_TRUE(body);
  // The depth is measured to the drill's tip. For radius 5 and depth 20 the cone is 3.004 long, so
  // the volume is 78.540 × 16.996 + 78.652 = 1413.491, and the blank keeps 150000 - 1413.491.
  EXPECT_NEAR(solids::Volume(*body).value_or(0), 1413.491385, 1413.491385 * 1e-7);
  EXPECT_NEAR(BlankVolume(), 148586.508615, 150000 * 1e-5);
  EXPECT_EQ(body->Layer(), "CAMOperations");
  bs->SetPropertyByName("FinalZDepth", Variant(-2.0));
  EXPECT_TRUE(NewBore()->UpdateBlockSet(*bs, true));
  // The first hole's material has to be returned before the shallower one is cut. If the cuts
  // added up, the blank would still be near 148586.5.
  EXPECT_NEAR(BlankVolume(), 149976.795558, 150000 * 1e-5);
  EXPECT_NEAR(solids::Volume(*op->Graphics().Find("RemovedMaterial")).value_or(0), 23.204442,
              23.204442 * 1e-5);
  // A regeneration replaces the blank and the body; a second child of either name would mean that
  // an old one was left behind.
  EXPECT_EQ(Children(part_->GetGraphic(), "PartBlank"), 1);
  EXPECT_EQ(Children(op, "RemovedMaterial"), 1);
  // After the body is added back the blank has its full volume again, within 1.5.
  EXPECT_TRUE(NewBore()->AddBodyToPart(*bs));
  EXPECT_NEAR(BlankVolume(), 150000, 150000 * 1e-5);
}

// Breaks a good operation at three stages, the cycle check, the tool reading and the trajectory
// writing, and expects one message and an unchanged document each time.
TEST_F(BoreTest, FailedRegenerationLeavesEverythingAsItWas) {
  struct Case {
    const char* name;
    std::function<void(jobstore::CAMBlockSet&)> breakIt;
    std::string text;
  };
  const Case cases[] = {
      {"cycle", [](auto& bs) { bs.SetPropertyByName("CAM_BoreCicle", Variant("G81")); },
       CheckText("Boring Cycle must be G82, G85, G86, G87, G88 or G89.")},
      {"tool", [](auto& bs) { bs.SetPropertyByName("ToolNumber", Variant(int32_t{9})); },
       CheckText("The tool with Tool Number 9 is missing from the tool set or its data cannot "
                 "be read.")},
      {"writer", [](auto&) { drilling::FailHoleTrajectoryAt(2); },
       "The function cannot be performed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = NewBore();
    auto bs = Operation(*e, {{15, 25}, {35, 40}});
    ASSERT_TRUE(bs);
    c.breakIt(*bs);
    // Taken after the break, so the broken property itself is part of the expected state.
    const auto before = host::testing::Snapshot(*d_);
    const double blank = BlankVolume();
    sink_->Clear();
    EXPECT_FALSE(NewBore()->UpdateBlockSet(*bs, true));
    // The armed failure outlives the call, so it is switched off at once, before the checks, and
    // cannot reach a later case or test.
    drilling::FailHoleTrajectoryAt(-1);
    EXPECT_EQ(Texts(), std::vector<std::string>{c.text});
    EXPECT_EQ(host::testing::Snapshot(*d_), before);
    EXPECT_DOUBLE_EQ(BlankVolume(), blank);
    // Takes the broken operation out of the store, as the next case inserts its own over the same
    // two points.
    store_->RemoveBlockSetByID(bs->ID());
  }
}

// G85 programs over random hole sets on LINUXCNC, read back by rs274: every hole is
// visited once, in the order picked, down to the final depth exactly, and no rapid crosses
// below the clear plane.
TEST_F(BoreTest, LinuxCncProgramsReadBackByRs274) {
  ncpostgen::RegisterNcPostGen();
  // Drawing units and program units are both set to metric here, so the coordinates can be
  // compared with the picked points without scaling.
  d_->Properties().Set("$LUNITSYS", int16_t{2});
  toolSet_->SetPropertyByName("CAM_CNCControl", Variant("LINUXCNC"));
  store_->GetGCodeUnit()->SetPropertyByName("CAM_GCodeUnitsSystem", Variant(int32_t{1}));
  auto tool = AddTool(1, "Twist Drill", 10);
  tool->SetPropByName("Speed", Variant(int32_t{800}));
  tool->SetPropByName("Feed", Variant(60.0));
  // The fixed seed makes a failing program repeatable.
  std::mt19937 rng(3017);
  std::uniform_real_distribution<double> u(0, 1);
  // Three decimals, as the program writes them.
  auto round3 = [](double v) { return std::round(v * 1000) / 1000; };
  // The process id in the name keeps test runs going on at the same time from writing over each
  // other's programs.
  const fs::path dir = fs::temp_directory_path() / ("kcam-bore-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (int i = 0; i < 6; ++i) {
    // Alternates the case of the code, so the writer and the interpreter see an operation saved
    // with lower-case text as well.
    const char* cycle = i % 2 == 0 ? "G85" : "g85";
    // Gives 1 to 6 holes. The points keep at least 5, the tool's radius, from the lower limits of
    // zero in x and y.
    const int n = 1 + static_cast<int>(u(rng) * 6);
    std::vector<std::pair<double, double>> xy;
    for (int k = 0; k < n; ++k) xy.push_back({round3(5 + u(rng) * 90), round3(5 + u(rng) * 40)});
    // The ranges satisfy the checks by construction: the depth is at most -1, the clear plane at
    // least 0.5 and the default top 0. The rapid plane adds zero or more to an already rounded
    // clear plane, so rounding cannot bring it below.
    const double F = round3(-1 - u(rng) * 25), C = round3(0.5 + u(rng) * 4);
    const double R = round3(C + u(rng) * 10);
    auto e = NewBore();
    e->SetParameter("ToolNumber", Variant(1));
    e->SetParameter("RapidZPlane", Variant(R));
    e->SetParameter("ClearPlaneHeight", Variant(C));
    e->SetParameter("FinalZDepth", Variant(F));
    e->SetParameter("CAM_BoreCicle", Variant(cycle));
    auto bs = e->CreateBlockSet(*Points(xy));
    ASSERT_TRUE(bs);
    ASSERT_TRUE(e->Do(*bs));
    // Empties the store so that the program holds this operation alone. The first entry is removed
    // each time because the count shrinks with each removal.
    while (store_->GetBlockSetsCount() > 0)
      store_->RemoveBlockSetByID(store_->GetBlockSetByInd(0)->ID());
    ASSERT_TRUE(store_->InsertBlockSet(bs));
    store_->SetPropertyByName("CAM_OperationsCount", Variant(int32_t{1}));
    bs->SetPropertyByName("OperationNumber", Variant(int32_t{1}));
    auto generator =
        com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
    generator->SetGSystem("LINUXCNC");
    const auto program = ncpostgen::BuildJobGCode(store_, generator);
    ASSERT_TRUE(program.ok) << program.error;
    const fs::path file = dir / ("bore-" + std::to_string(i) + ".ngc");
    std::ofstream(file) << program.text;
    // The pair is the tool table for the interpreter: tool number 1 with diameter 10.
    const machining::Rs274Run run = machining::RunRs274(file, {{1, 10}});
    // A missing interpreter skips the test on a developer's computer but fails it when the CI
    // variable is set, so the check cannot drop out there unnoticed.
    if (!run.available) {
      if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
      GTEST_SKIP() << "rs274 is not installed";
    }
    ASSERT_EQ(run.status, 0) << run.messages;
    const std::string label = std::string(cycle) + " program " + std::to_string(i);
    const auto moves = machining::MovesOfTool(machining::MovesOfCanon(run.canon), 1);
    // The tolerance of 1e-4 is a tenth of the program's last decimal, so a coordinate that is
    // wrong by one written digit is noticed.
    const auto visits = machining::HolesOfMoves(moves, 1e-4);
    ASSERT_EQ(visits.size(), xy.size()) << label << "\n" << program.text;
    for (size_t k = 0; k < xy.size(); ++k) {
      EXPECT_NEAR(visits[k].x, xy[k].first, 1e-4) << label;
      EXPECT_NEAR(visits[k].y, xy[k].second, 1e-4) << label;
      // A single feed bottom means the hole was bored in one stroke; a repeated cycle on the same
      // spot would give more.
      EXPECT_EQ(visits[k].feedBottoms.size(), 1u) << label;
      EXPECT_NEAR(visits[k].Deepest(), F, 1e-4) << label;
    }
    // The interpreter starts at z 0, where no machine stands after a tool change: judge the
    // rapids from the first move that reaches the clear plane on.
    const auto up = std::find_if(moves.begin(), moves.end(),
                                 [&](const machining::Move& m) { return m.z1 >= C - 1e-4; });
    EXPECT_FALSE(machining::LowRapidAcross(std::vector(up, moves.end()), C, 1e-4)) << label << "\n"
                                                                                   << program.text;
  }
  // The programs stay on disk after a failure, so the one named in the message can be opened.
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

// The bores job: tool 4, a Ø10 straight reamer, over (20, 10) and (40, 10), written with the
// program options of the golden programs.
class BoreProgramTest : public BoreTest {
 protected:
  // Prepares the job, adds the one boring operation and writes the program. It returns the
  // program's text, or the error text when the writer refused, so a caller can search the refusal
  // with the same call.
  std::string Program(const char* system, const char* cycle, bool written = true) {
    Prepare(system);
    AddBores(cycle, 1);
    const auto program = Write(system);
    EXPECT_EQ(program.ok, written) << program.error;
    if (!written) {
      // A refused operation must not leave even its cycle code behind in the text.
      EXPECT_EQ(program.text.find(cycle), std::string::npos) << program.text;
    }
    return program.ok ? program.text : program.error;
  }
  // Can be called repeatedly within one test: tools already there are kept, and the operations are
  // removed at the end so that each program starts from an empty store.
  void Prepare(const char* system) {
    ncpostgen::RegisterNcPostGen();
    d_->Properties().Set("$LUNITSYS", int16_t{2});
    toolSet_->SetPropertyByName("CAM_CNCControl", Variant(system));
    if (!toolSet_->GetToolByPosition(4)) {
      auto tool = AddTool(4, "Straight Reamer", 10);
      tool->SetPropByName("CAM_ToolType", Variant("Reamer"));
      tool->SetPropByName("Comment", Variant("D10 reamer"));
    }
    testsupport::SetGoldenProgramOptions(*store_, "Bores");
    testsupport::RemoveOperations(*store_);
  }
  // The boring operation over the job's two holes, as operation `number` of the store.
  jobstore::CAMBlockSetPtr AddBores(const char* cycle, int32_t number) {
    auto e = NewBore();
    // The dwell is in milliseconds. The clear plane is left at its metric default, which is the
    // R2.5 seen in the expected lines.
    const std::pair<const char*, Variant> parameters[] = {
        {"ToolNumber", Variant(int32_t{4})}, {"FinalZDepth", Variant(-12.0)},
        {"CAM_BoreCicle", Variant(cycle)},   {"CAM_BoreDwellAtBottom", Variant(int32_t{500})},
        {"Speed", Variant(300.0)},           {"Feed", Variant(60.0)}};
    for (const auto& [name, value] : parameters) EXPECT_TRUE(e->SetParameter(name, value));
    auto bs = e->CreateBlockSet(*Points(Holes()));
    EXPECT_TRUE(bs && e->Do(*bs) && store_->InsertBlockSet(bs));
    store_->SetPropertyByName("CAM_OperationsCount", Variant(number));
    // The group name and the number are what a refusal quotes, as in "Operation Bores (1)".
    bs->SetPropertyByName("OperationGroupName", Variant("Bores"));
    bs->SetPropertyByName("OperationNumber", Variant(number));
    return bs;
  }
  ncpostgen::JobGCode Write(const char* system) {
    auto generator =
        com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
    generator->SetGSystem(system);
    return ncpostgen::BuildJobGCode(store_, generator);
  }
  static std::vector<std::pair<double, double>> Holes() { return {{20, 10}, {40, 10}}; }
  // The back-boring job on LINUXCNC as `kcam gcode` writes it, each operation computed again
  // first: the holes drilled through the part's blank (0 to -30) with tool 5, a Ø6 twist
  // drill, then bored with G87 from below it, with `shift` as the boring operation's
  // CAM_DrillSecondPeck (none when empty).
  ncpostgen::RegeneratedJobGCode BackBoreProgram(const std::optional<Variant>& shift) {
    Prepare("LINUXCNC");
    if (!toolSet_->GetToolByPosition(5)) AddTool(5, "Twist Drill", kPreDrill);
    auto drill = com::ObjectFactory::Instance().CreateAs<drilling::Drill>(drilling::kProgId);
    const std::pair<const char*, Variant> parameters[] = {
        {"ToolNumber", Variant(int32_t{5})}, {"FinalZDepth", Variant(-36.0)},
        {"CAM_DrillCicle", Variant("G81")},  {"Speed", Variant(900.0)},
        {"Feed", Variant(80.0)}};
    for (const auto& [name, value] : parameters) EXPECT_TRUE(drill->SetParameter(name, value));
    auto holes = drill->CreateBlockSet(*Points(Holes()));
    EXPECT_TRUE(holes && drill->Do(*holes) && store_->InsertBlockSet(holes));
    holes->SetPropertyByName("OperationGroupName", Variant("Holes"));
    holes->SetPropertyByName("OperationNumber", Variant(int32_t{1}));
    auto bores = AddBores("G87", 2);
    // AddBores has already computed the operation at -12. The new depth is set on the stored block
    // set only, and the path follows when the program builder regenerates the operations.
    bores->SetPropertyByName("FinalZDepth", Variant(kBackBoreZ));
    // Without a value the property is not created at all, which is a different case from a shift
    // of zero.
    if (shift) bores->SetPropertyByName("CAM_DrillSecondPeck", *shift);
    auto generator =
        com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
    generator->SetGSystem("LINUXCNC");
    return ncpostgen::BuildRegeneratedJobGCode(store_, generator, false);
  }
  static constexpr double kPreDrill = 6, kBackBoreZ = -32;
  // The operation's text alone, as the program editor shows it.
  static std::string TextOf(const jobstore::CAMBlockSetPtr& bs, const char* system) {
    auto writer = com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
    writer->SetGSystem(system);
    Variant piece;
    const Variant textOnly(int32_t{2});
    writer->GetGCode(bs, &textOnly, &piece);
    return piece.ToString();
  }
  // The one operation that the text read back in place of `bs` gives.
  jobstore::CAMBlockSetPtr ReadBack(const jobstore::CAMBlockSetPtr& bs, const std::string& text,
                                    const char* system) {
    auto reader = com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
    reader->SetGSystem(system);
    Variant edited(std::static_pointer_cast<com::Object>(bs));
    std::string err;
    int32_t count = 0;
    EXPECT_EQ(reader->GetBlockSetFromGCode(d_, text, -1, edited, err, count), com::S_OK)
        << reader->ErrorDescription() << " " << err;
    EXPECT_EQ(count, 1);
    if (count != 1) return nullptr;
    return std::dynamic_pointer_cast<jobstore::CAMBlockSet>(edited.ArrayRef()[0].ToObject());
  }
  static std::string Golden(const char* name) {
    // Opened in binary so that line ends are compared as well. A file that cannot be opened gives
    // an empty string, which no written program equals.
    std::ifstream in(fs::path(KCAM_SOURCE_ROOT) / "engines/NcBoring/tests/golden" / name,
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(BoreProgramTest, GoldenOnFanuc) {
  EXPECT_EQ(Program("FANUC", "G82"), Golden("bores.FANUC.nc"));
}

// Compares the whole program each time, with only the cycle line exchanged, so a cycle may not
// change anything else. On this control the dwell is written in milliseconds and only with G82,
// G88 and G89; a lower-case code comes out in capitals.
TEST_F(BoreProgramTest, EveryCycleOnFanuc) {
  const std::pair<const char*, const char*> cases[] = {
      {"G85", "N60 G99 G85 X20. Y10. Z-12. R2.5"},
      {"G86", "N60 G99 G86 X20. Y10. Z-12. R2.5"},
      {"G87", "N60 G99 G87 X20. Y10. Z-12. R2.5"},
      {"G88", "N60 G99 G88 X20. Y10. Z-12. R2.5 P500"},
      {"G89", "N60 G99 G89 X20. Y10. Z-12. R2.5 P500"},
      {"g82", "N60 G99 G82 X20. Y10. Z-12. R2.5 P500"},
  };
  std::string golden = Golden("bores.FANUC.nc");
  const std::string line = "N60 G99 G82 X20. Y10. Z-12. R2.5 P500";
  for (const auto& [cycle, want] : cases) {
    std::string expected = golden;
    // If the golden program no longer held this line, find would give npos and replace would
    // throw, so the test cannot pass without making the exchange.
    expected.replace(expected.find(line), line.size(), want);
    EXPECT_EQ(Program("FANUC", cycle), expected) << cycle;
  }
}

TEST_F(BoreProgramTest, GoldenOnLinuxCnc) {
  EXPECT_EQ(Program("LINUXCNC", "G82"), Golden("bores.LINUXCNC.ngc"));
}

// Every boring cycle LinuxCNC runs, read back by rs274: both holes at the final depth, with
// the dwell in seconds where the cycle dwells (LinuxCNC's dwell word counts seconds, the
// operation milliseconds). The back-boring cycle needs words no operation holds and is
// refused without a trace in the program.
TEST_F(BoreProgramTest, LinuxCncCyclesRunInRs274) {
  const std::string golden = Golden("bores.LINUXCNC.ngc");
  const std::string line = "N60 G99 G82 X20. Y10. Z-12. R2.5 P0.5";
  // The expected dwell is 500 / 1000 = 0.5 seconds. G86 has a dwell word here although the FANUC
  // program has none, and G85 goes without on both.
  const struct {
    const char* cycle;
    const char* line;
    double dwell;
  } cases[] = {
      {"G82", "N60 G99 G82 X20. Y10. Z-12. R2.5 P0.5", 0.5},
      {"G85", "N60 G99 G85 X20. Y10. Z-12. R2.5", 0},
      {"G86", "N60 G99 G86 X20. Y10. Z-12. R2.5 P0.5", 0.5},
      {"G88", "N60 G99 G88 X20. Y10. Z-12. R2.5 P0.5", 0.5},
      {"G89", "N60 G99 G89 X20. Y10. Z-12. R2.5 P0.5", 0.5},
  };
  const fs::path dir =
      fs::temp_directory_path() / ("kcam-bore-cycles-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cycle);
    std::string expected = golden;
    expected.replace(expected.find(line), line.size(), c.line);
    const std::string program = Program("LINUXCNC", c.cycle);
    EXPECT_EQ(program, expected);
    const fs::path file = dir / (std::string(c.cycle) + ".ngc");
    std::ofstream(file) << program;
    const machining::Rs274Run run = machining::RunRs274(file, {{4, 10}});
    if (!run.available) {
      if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
      GTEST_SKIP() << "rs274 is not installed";
    }
    ASSERT_EQ(run.status, 0) << run.messages;
    // Searches without the first letter so that both "Error" and "error" are found, even when the
    // interpreter ends with status 0.
    EXPECT_EQ(run.messages.find("rror"), std::string::npos) << run.messages;
    const auto holes = machining::HoleTableOfCanon(run.canon);
    ASSERT_EQ(holes.size(), 2u) << run.canon;
    for (size_t k = 0; k < 2; ++k) {
      // The table is expected in the order picked, so the index alone tells which hole is meant.
      EXPECT_NEAR(holes[k].x, k == 0 ? 20 : 40, 1e-4);
      EXPECT_NEAR(holes[k].y, 10, 1e-4);
      EXPECT_NEAR(holes[k].deepest, -12, 1e-4);
      EXPECT_NEAR(holes[k].dwell, c.dwell, 1e-6);
      EXPECT_NEAR(holes[k].feedIn, 60, 1e-6);
    }
  }
  // A zero dwell still gives the word the control asks for.
  {
    SCOPED_TRACE("G86 without dwell");
    ncpostgen::RegisterNcPostGen();
    const std::string program = Program("LINUXCNC", "G86");
    // Program has left its operation in the store as the only one. The dwell is changed there and
    // the text written again, without computing the path anew.
    auto bs = store_->GetBlockSetByInd(0);
    bs->SetPropertyByName("CAM_BoreDwellAtBottom", Variant(int32_t{0}));
    auto generator =
        com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
    generator->SetGSystem("LINUXCNC");
    const auto again = ncpostgen::BuildJobGCode(store_, generator);
    ASSERT_TRUE(again.ok) << again.error;
    // The line end is part of the search, so nothing may follow the zero dwell word.
    EXPECT_NE(again.text.find("N60 G99 G86 X20. Y10. Z-12. R2.5 P0.\n"), std::string::npos)
        << again.text;
    const fs::path file = dir / "G86-0.ngc";
    std::ofstream(file) << again.text;
    const machining::Rs274Run run = machining::RunRs274(file, {{4, 10}});
    EXPECT_EQ(run.status, 0) << run.messages;
    EXPECT_EQ(machining::HoleTableOfCanon(run.canon).size(), 2u);
  }
  // Back boring needs the shift of the stopped bar, which this operation does not hold.
  const std::string refused = Program("LINUXCNC", "G87", false);
  EXPECT_NE(refused.find("Operation Bores (1) was not written: the G87 back-boring cycle needs the shift "
                         "of the stopped bar off the hole's centre, the operation's CAM_DrillSecondPeck, "
                         "and the operation has none"),
            std::string::npos)
      << refused;
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

// LinuxCNC's G87 over holes drilled through the part, read back by rs274: the bar cuts only
// at the holes' centres from the final depth up to the material's top (the bore the
// operation's removed material shows), and wherever it moves at rapid inside the part it
// is stopped, with its axis and its cutter's edge (towards -X) inside the drilled hole.
TEST_F(BoreProgramTest, LinuxCncBackBoresThroughTheDrilledHolesAsTheBodyShows) {
  // The drilled hole has radius 3. With a shift of 2.5 the bar's axis is 2.5 off the centre and
  // the cutter's edge is at 2.5 - 5 = -2.5, so both fit. For this hole and bar any shift between 2
  // and 3 would do; at the centre the edge would be at -5, in the wall.
  constexpr double kShift = 2.5, kRadius = 5, kTop = 0, kBlankBottom = -30;
  const auto program = BackBoreProgram(Variant(kShift));
  ASSERT_TRUE(program.ok) << program.error;
  EXPECT_NE(program.text.find("G87 X20. Y10. Z-32. R2.5 I2.5 J0. K0."), std::string::npos) << program.text;
  const fs::path file = fs::temp_directory_path() / ("kcam-back-bore-" + std::to_string(::getpid()) + ".ngc");
  std::ofstream(file) << program.text;
  // The interpreter needs both tools here: the boring bar at 10 and the drill at 6.
  const machining::Rs274Run run = machining::RunRs274(file, {{4, 2 * kRadius}, {5, kPreDrill}});
  if (!run.available) {
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  ASSERT_EQ(run.status, 0) << run.messages << program.text;
  EXPECT_EQ(run.messages.find("rror"), std::string::npos) << run.messages;
  const auto moves = machining::MovesOfCanon(run.canon);
  const auto holes = Holes();
  // The moves are split by tool, so the drilled holes are confirmed first and the rules for the
  // bar are then applied to the bar's moves alone.
  const auto drilled = machining::HolesOfMoves(machining::MovesOfTool(moves, 5), 1e-4);
  ASSERT_EQ(drilled.size(), holes.size()) << run.canon;
  for (const auto& visit : drilled) EXPECT_NEAR(visit.Deepest(), -36, 1e-4);
  // The hole nearest a point in the plane.
  auto nearest = [&](double x, double y) {
    size_t best = 0;
    for (size_t k = 1; k < holes.size(); ++k)
      if (std::hypot(x - holes[k].first, y - holes[k].second) <
          std::hypot(x - holes[best].first, y - holes[best].second))
        best = k;
    return best;
  };
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Holds the lowest and highest z cut for each hole. A hole that is never cut keeps the infinite
  // values and fails the last checks.
  std::vector<std::pair<double, double>> cut(holes.size(), {kInf, -kInf});
  const auto bar = machining::MovesOfTool(moves, 4);
  // Without this an empty list would pass the loop below without checking a single move.
  ASSERT_FALSE(bar.empty());
  for (size_t i = 0; i < bar.size(); ++i) {
    const machining::Move& m = bar[i];
    SCOPED_TRACE("bar move " + std::to_string(i));
    // The sampling below follows a straight line between the end points, which would be wrong for
    // an arc.
    ASSERT_FALSE(m.arc);
    if (!m.rapid) {
      const size_t k = nearest(m.x0, m.y0);
      // Both ends are held to the hole nearest the start, so a cut that runs from one hole to the
      // other fails as well.
      for (double x : {m.x0, m.x1}) EXPECT_NEAR(x, holes[k].first, 1e-4) << "a cut off the centre";
      for (double y : {m.y0, m.y1}) EXPECT_NEAR(y, holes[k].second, 1e-4) << "a cut off the centre";
      for (double z : {m.z0, m.z1}) {
        EXPECT_GE(z, kBackBoreZ - 1e-4) << "a cut below the final depth";
        EXPECT_LE(z, kTop + 1e-4) << "a cut above the material";
        cut[k] = {std::min(cut[k].first, z), std::max(cut[k].second, z)};
      }
      EXPECT_TRUE(m.spindleTurning) << "a cut with the spindle stopped";
      continue;
    }
    // The end points alone do not tell whether a rapid passes through the part, so 21 evenly
    // spaced points are tested.
    for (int step = 0; step <= 20; ++step) {
      const double t = step / 20.0, x = m.x0 + t * (m.x1 - m.x0), y = m.y0 + t * (m.y1 - m.y0),
                   z = m.z0 + t * (m.z1 - m.z0);
      // Points above the top or below the blank are free, and the small margin leaves out a move
      // that just touches either face. The bar may therefore shift sideways and start turning
      // under the part, between -30 and -32.
      if (!(z < kTop - 1e-6 && z > kBlankBottom + 1e-6)) continue;
      const auto& [cx, cy] = holes[nearest(x, y)];
      EXPECT_FALSE(m.spindleTurning) << "a rapid inside the part with the spindle turning";
      EXPECT_LT(std::hypot(x - cx, y - cy), kPreDrill / 2) << "the bar's axis outside the hole at z " << z;
      EXPECT_LT(std::hypot(x - kRadius - cx, y - cy), kPreDrill / 2) << "the cutter outside the hole at z " << z;
    }
  }
  for (const auto& [low, high] : cut) {
    // The low end is 2 below the blank's bottom, so the bore goes through the whole part.
    EXPECT_NEAR(low, kBackBoreZ, 1e-4) << "the bore does not reach the final depth";
    EXPECT_NEAR(high, kTop, 1e-4) << "the bore stops short of the material's top";
  }
  if (!::testing::Test::HasFailure()) fs::remove(file);
}

// A shift with which the bar cannot go down the hole refuses the operation by name, and no
// program is written.
TEST_F(BoreProgramTest, LinuxCncBackBoringRefusesAShiftTheBarCannotPass) {
  const std::string head = "Operation Bores (2) was not written: ";
  const std::string crash = "the G87 back-boring shift CAM_DrillSecondPeck = ";
  const std::string bounds =
      " would crash the bar: it must be above 0, so that the cutter clears the wall going down, and below "
      "the tool's radius 5.0000, so that the bar stays inside the hole";
  // Both bounds are themselves refused, 0 as well as the radius 5. The last two values are not
  // finite and are refused with another text, of which only the property's name is checked.
  const struct {
    const char* label;
    std::optional<Variant> shift;
    std::string cause;
  } cases[] = {
      {"none", std::nullopt,
       "the G87 back-boring cycle needs the shift of the stopped bar off the hole's centre, the operation's "
       "CAM_DrillSecondPeck, and the operation has none"},
      {"zero", Variant(0.0), crash + "0.0000" + bounds},
      {"negative", Variant(-1.5), crash + "-1.5000" + bounds},
      {"the tool's radius", Variant(5.0), crash + "5.0000" + bounds},
      {"beyond the tool", Variant(12.0), crash + "12.0000" + bounds},
      {"not a number", Variant(std::numeric_limits<double>::quiet_NaN()), "CAM_DrillSecondPeck"},
      {"infinite", Variant(std::numeric_limits<double>::infinity()), "CAM_DrillSecondPeck"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto program = BackBoreProgram(c.shift);
    EXPECT_FALSE(program.ok);
    // The drilling operation before it is in order, but its text must not be handed out either:
    // one refused operation withholds the whole program.
    EXPECT_TRUE(program.text.empty()) << program.text;
    EXPECT_NE(program.error.find(head), std::string::npos) << program.error;
    EXPECT_NE(program.error.find(c.cause), std::string::npos) << program.error;
  }
  // The program does not know the drilled hole: it refuses only what crashes in any hole
  // smaller than the bore, and writes the shifts just inside those bounds.
  for (double shift : {0.001, 4.999}) EXPECT_TRUE(BackBoreProgram(Variant(shift)).ok) << shift;
}

// A LINUXCNC back-boring program read back gives the boring operation with its shift, and
// that operation writes the same cycle again.
TEST_F(BoreProgramTest, LinuxCncBackBoringReadBackKeepsTheShift) {
  geometry::RegisterNcGeometry();
  const auto written = BackBoreProgram(Variant(2.5));
  ASSERT_TRUE(written.ok) << written.error;
  // Index 1 is the boring operation; the drilling operation was inserted first and is at index 0.
  auto bs = store_->GetBlockSetByInd(1);
  ASSERT_EQ(bs->GetPropertyByName("CAM_BoreCicle").ToString(), "G87");
  const std::string text = TextOf(bs, "LINUXCNC");
  const std::string cycle = "G87 X20. Y10. Z-32. R2.5 I2.5 J0. K0.";
  ASSERT_NE(text.find(cycle), std::string::npos) << text;
  auto back = ReadBack(bs, text, "LINUXCNC");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetPropertyByName("CAM_BoreCicle").ToString(), "G87");
  // The shift has to come back from the I2.5 word of the cycle line, as the text is what the
  // reader is given to work from.
  EXPECT_NEAR(back->GetPropertyByName("CAM_DrillSecondPeck").ToDouble(), 2.5, 1e-9);
  EXPECT_NEAR(back->GetPropertyByName("MaterialZTop").ToDouble(), 0, 1e-9);
  EXPECT_NEAR(back->GetPropertyByName("FinalZDepth").ToDouble(), kBackBoreZ, 1e-9);
  const std::string again = TextOf(back, "LINUXCNC");
  EXPECT_NE(again.find(cycle), std::string::npos) << again;
}

// The operation's text read back gives the boring operation again, on either control: the
// dwell of a LINUXCNC program in seconds comes back in milliseconds.
TEST_F(BoreProgramTest, TextReadBackGivesTheOperation) {
  geometry::RegisterNcGeometry();
  for (const char* system : {"FANUC", "LINUXCNC"}) {
    SCOPED_TRACE(system);
    // Each call clears the store first, so index 0 below is the operation written for the control
    // of this round.
    Program(system, "G82");
    auto bs = store_->GetBlockSetByInd(0);
    const std::string text = TextOf(bs, system);
    ASSERT_NE(text.find("G82"), std::string::npos) << text;
    auto back = ReadBack(bs, text, system);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetPropertyByName("OperationType").ToString(), "Boring");
    EXPECT_EQ(back->GetPropertyByName("CAM_BoreCicle").ToString(), "G82");
    // The FANUC text holds P500 and the LINUXCNC text P0.5, and both have to give 500.
    EXPECT_EQ(back->GetPropertyByName("CAM_BoreDwellAtBottom").ToI4(), 500);
    EXPECT_NEAR(back->GetPropertyByName("FinalZDepth").ToDouble(), -12, 1e-9);
  }
}

}  // namespace
}  // namespace holetest
