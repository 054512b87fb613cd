// Grooving operations judged as the blade sweeps them: the computed toolpath, and the
// LINUXCNC-LATHE program written by the G-code generator and read back by rs274.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "BladeJudge.h"
#include "GCGenerator.h"
#include "GrooveFixture.h"
#include "LatheJobFixture.h"
#include "MachiningOracle.h"

namespace grooving::testing {
namespace {

using com::Variant;
using geometry::Contour;
namespace fs = std::filesystem;

// One groove with the settings that cut it. Contour points are (x, y), with x along the spindle
// axis and y a radius. `tube` asks for a blank with a bore of radius 5, which the inside grooves
// need to have an open side.
struct Fixture {
  const char* name;
  const char* type;
  const char* side;
  bool tube;
  Points contour;
  double radius = 0.4, finish = 0.2;
};

// Both tests over this table share it, and the program test names its files by the index here. The
// shapes go beyond plain slots: G5 is a V, G6 is wider at its floor (38 to 52) than at its mouth
// (40 to 50), and the stepped ones have floors at two depths.
const Fixture kFixtures[] = {
    {"G1", "Turn", "External", false, kG1},
    {"G2", "Turn", "Internal", true, {{40, 2}, {40, 9}, {50, 9}, {50, 2}}},
    {"G3", "Face", "External", false, {{105, 18}, {94, 18}, {94, 10}, {105, 10}}},
    {"G4", "Face", "External", false, {{-5, 10}, {6, 10}, {6, 18}, {-5, 18}}},
    {"G5", "Turn", "External", false, {{38, 30}, {45, 18}, {52, 30}}},
    {"G6", "Turn", "External", false, {{40, 32}, {40, 24}, {38, 20}, {52, 20}, {50, 24}, {50, 32}}},
    {"G1 r 0.8", "Turn", "External", false, kG1, 0.8},
    {"stepped",
     "Turn",
     "External",
     false,
     {{40, 32}, {40, 20}, {48, 20}, {48, 17}, {56, 17}, {56, 32}}},
    {"stepped face",
     "Face",
     "External",
     false,
     {{105, 20}, {92, 20}, {92, 14}, {96, 14}, {96, 8}, {105, 8}}},
    {"G2 finish 0", "Turn", "Internal", true, {{40, 2}, {40, 9}, {50, 9}, {50, 2}}, 0.4, 0},
    // A sharp blade with no allowance, in each of the four kinds of groove.
    {"G1 r 0 f 0", "Turn", "External", false, kG1, 0, 0},
    {"G2 r 0 f 0", "Turn", "Internal", true, {{40, 2}, {40, 9}, {50, 9}, {50, 2}}, 0, 0},
    {"G3 r 0 f 0", "Face", "External", false, {{105, 18}, {94, 18}, {94, 10}, {105, 10}}, 0, 0},
    {"G4 r 0 f 0", "Face", "External", false, {{-5, 10}, {6, 10}, {6, 18}, {-5, 18}}, 0, 0},
    {"blade-wide", "Turn", "External", false, {{40, 32}, {40, 20}, {44, 20}, {44, 32}}, 0.4, 0},
    {"blade-wide inside", "Turn", "Internal", true, {{40, 2}, {40, 9}, {44, 9}, {44, 2}}, 0.4, 0},
    // The engine's millimetre default finish amount.
    {"blade-wide finish 1.275", "Turn", "External", false, {{40, 32}, {40, 20}, {44, 20}, {44, 32}}, 0.4, 1.275},
    {"blade-wide face finish 0.2", "Face", "External", false, {{105, 18}, {94, 18}, {94, 14}, {105, 14}}, 0.4, 0.2},
};

class GrooveProgramTest : public GrooveTest {
 protected:
  // Sets up the blank, tool and engine for one fixture, then computes its operation. A null result
  // means that the operation could not be made or the run failed; in the second case `op` is still
  // set and the caller has to remove it. Blade width and head length are not touched here, so a
  // test that changes them keeps its values from one fixture to the next.
  std::shared_ptr<Groove> RunFixture(const Fixture& f, jobstore::CAMBlockSetPtr& op) {
    // Every fixture starts from the full blank, not from the stock the last one left.
    if (f.tube)
      FlatBlank({{0, 5}, {100, 5}, {100, 25}, {0, 25}});
    else
      FlatBlank({{0, 0}, {100, 0}, {100, 25}, {0, 25}});
    tool_->SetPropByName("CAM_ToolCornerRadius", Variant(f.radius));
    tool_->SetPropByName("CAM_ToolOrientation", Variant(""));
    auto e = NewEngine();
    e->SetParameter("CAM_TurningFinishThickness", Variant(f.finish));
    e->SetParameter("CAM_TurningTrajectoryType", Variant(f.type));
    e->SetParameter("CAM_TurningDirection", Variant(f.side));
    op = Operation(*e, f.contour);
    if (!op || !e->DoGroove(*op)) return nullptr;
    return e;
  }
};

TEST_F(GrooveProgramTest, ToolpathsKeepTheBladeOutOfTheFinishedStockAndReachTheProfile) {
  for (const auto& f : kFixtures) {
    SCOPED_TRACE(f.name);
    jobstore::CAMBlockSetPtr op;
    auto e = RunFixture(f, op);
    ASSERT_TRUE(e) << (Texts().empty() ? "" : Texts().back());
    const Contour path = lathekit::testing::WrittenMoves(*op);
    ASSERT_GT(path.NumSegm, 0);
    const double sx = e->params.Number("CAM_TurningStartPointZ");
    // The X start parameter is a diameter while the toolpath holds radii, so it is halved; the Z
    // parameter is used as it is.
    const double sy = e->params.Number("CAM_TurningStartPointX") / 2;
    EXPECT_NEAR(path.Segm[0].xyBeg[0], sx, 1e-9);
    EXPECT_NEAR(path.Segm[0].xyBeg[1], sy, 1e-9);
    // The path has to be a round trip, ending at the start point it left from.
    EXPECT_NEAR(path.Segm[path.NumSegm - 1].xyEnd[0], sx, 1e-9);
    EXPECT_NEAR(path.Segm[path.NumSegm - 1].xyEnd[1], sy, 1e-9);
    JudgeMoves(*e, MovesOf(path), 1e-3, 1e-6, f.name);
    // Removing the operation leaves the store without it before the next fixture inserts its own.
    store_->RemoveBlockSetByID(op->ID());
  }
}

// A groove as wide as the blade is cut by plunging: the blade's own width makes both walls.
TEST_F(GrooveProgramTest, BladeWideGrooveIsCutByPlunging) {
  // Covers outside, inside and face grooves exactly 4 wide, the width of the blade, with and
  // without a finish amount.
  struct Case {
    Fixture f;
    double floor;  // the groove's floor along the plunge axis
  } cases[] = {
      {{"outside, finish 0", "Turn", "External", false, {{40, 32}, {40, 20}, {44, 20}, {44, 32}}, 0.4, 0}, 20},
      {{"inside, finish 0", "Turn", "Internal", true, {{40, 2}, {40, 9}, {44, 9}, {44, 2}}, 0.4, 0}, 9},
      {{"face, finish 0", "Face", "External", false, {{105, 18}, {94, 18}, {94, 14}, {105, 14}}, 0.4, 0}, 94},
      // With a finish amount the walls are the blade's: the rough plunge stops the amount
      // short of the floor and a finish plunge goes down to it.
      {{"outside, finish 1.275", "Turn", "External", false, {{40, 32}, {40, 20}, {44, 20}, {44, 32}}, 0.4, 1.275}, 20},
      {{"outside, finish 0.2", "Turn", "External", false, {{40, 32}, {40, 20}, {44, 20}, {44, 32}}, 0.4, 0.2}, 20},
      {{"inside, finish 0.5", "Turn", "Internal", true, {{40, 2}, {40, 9}, {44, 9}, {44, 2}}, 0.4, 0.5}, 9},
      {{"face, finish 1.275", "Face", "External", false, {{105, 18}, {94, 18}, {94, 14}, {105, 14}}, 0.4, 1.275}, 94},
  };
  for (const auto& c : cases) {
    const Fixture& f = c.f;
    SCOPED_TRACE(f.name);
    jobstore::CAMBlockSetPtr op;
    auto e = RunFixture(f, op);
    ASSERT_TRUE(e) << (Texts().empty() ? "" : Texts().back());
    JudgeMoves(*e, MovesOf(lathekit::testing::WrittenMoves(*op)), 1e-3, 1e-6, f.name);
    // How far each kind of feed takes the low corner's edge towards the floor.
    const bool turn = std::string(f.type) == "Turn";
    // Inside grooves deepen towards larger y, so the sign is flipped to make a positive distance
    // mean "short of the floor" in every case.
    const double sign = std::string(f.side) == "Internal" ? -1 : 1;
    // The huge start values make a missing kind of feed fail: if no finish feed is found, `finish`
    // stays at 1e300 and the check against 0 cannot pass.
    double rough = 1e300, finish = 1e300;
    for (int32_t i = 0; i < e->ToolPath.NumSegm; ++i) {
      const auto& s = e->ToolPath.Segm[i];
      // Rapids are skipped, since only feeds show how deep the blade cuts.
      if (s.UpDown != 1) continue;
      for (const auto* p : {&s.xyBeg, &s.xyEnd}) {
        // The path follows the corner's centre, so the radius is taken off to get the cutting
        // edge. Outside, a centre at y 20.4 gives 20.4 - 0.4 - 20 = 0, on the floor; inside, one
        // at 8.6 gives -(8.6 + 0.4 - 9) = 0. A rough plunge ending at y 21.675 gives 1.275, the
        // finish amount left standing.
        const double edge = sign * ((*p)[turn ? 1 : 0] - sign * f.radius - c.floor);
        (s.Type == "Finish" ? finish : rough) = std::min(s.Type == "Finish" ? finish : rough, edge);
      }
      // Every feed stands at the one place across the groove.
      const double across = turn ? s.xyBeg[0] : s.xyBeg[1];
      // The low corner's centre lies one radius in from the lower wall: 40.4 for the turned
      // grooves and 14.4 for the face ones.
      EXPECT_NEAR(across, (turn ? 40 : 14) + f.radius, 1e-5) << i;
    }
    // With no finish amount the rough plunge itself must reach the floor, and `finish` is not
    // checked.
    if (f.finish == 0) {
      EXPECT_NEAR(rough, 0, 1e-5);
    } else {
      EXPECT_NEAR(rough, f.finish, 1e-5) << "the rough plunge stops the finish amount short";
      EXPECT_NEAR(finish, 0, 1e-5) << "the finish plunge reaches the floor";
    }
    store_->RemoveBlockSetByID(op->ID());
  }
}

// A groove the blade cannot cut says why, in the operation's words.
TEST_F(GrooveProgramTest, AGrooveTheBladeCannotCutSaysWhy) {
  // The trajectory type chooses the prefix, and the whole message is compared, so a change of
  // wording in the engine has to be made here too.
  const std::string turn = "Groove-Turn operation can not be performed: the groove is ";
  const std::string face = "Groove-Face operation can not be performed: the groove is ";
  // The limits are approached closely. A 5 wide groove holds the blade, but 1.275 on both walls
  // leaves 5 - 2.55 = 2.45, less than 4. The outside groove is 25 - 20 = 5 deep against a head of
  // 4, and the face groove 100 - 94 = 6 deep against 5.9.
  struct Case {
    Fixture f;
    double width, headLength;  // of the blade; no head length: 0
    std::string want;
  } cases[] = {
      {{"narrower than the blade", "Turn", "External", false, {{40, 32}, {40, 20}, {43.5, 20}, {43.5, 32}}, 0.4, 0},
       4, 0, turn + "narrower than the blade"},
      {{"face narrower than the blade", "Face", "External", false, {{105, 18}, {94, 18}, {94, 14.5}, {105, 14.5}}, 0.4, 0.2},
       4, 0, face + "narrower than the blade"},
      {{"no room for the wall allowances", "Turn", "External", false, {{40, 32}, {40, 20}, {45, 20}, {45, 32}}, 0.4, 1.275},
       4, 0, turn + "narrower than the blade with the Finish Amount on both walls"},
      {{"deeper than the head", "Turn", "External", false, kG1, 0.4, 0.2}, 4, 4, turn + "deeper than the blade's reach"},
      {{"face deeper than the head", "Face", "External", false, {{105, 18}, {94, 18}, {94, 10}, {105, 10}}, 0.4, 0.2},
       4, 5.9, face + "deeper than the blade's reach"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.f.name);
    tool_->SetPropByName("CAM_ToolWidth", Variant(c.width));
    // An empty value clears the head length, so that a length from an earlier case cannot decide
    // this one.
    tool_->SetPropByName("CAM_ToolHeadLength", c.headLength > 0 ? Variant(c.headLength) : Variant());
    jobstore::CAMBlockSetPtr op;
    // The count is taken before the run so that a message left by an earlier case cannot stand in
    // for a new one.
    const size_t before = Texts().size();
    EXPECT_FALSE(RunFixture(c.f, op));
    ASSERT_GT(Texts().size(), before);
    EXPECT_EQ(Texts().back(), c.want);
    // The refusal may come after the operation was stored, so it is removed whenever it exists.
    if (op) store_->RemoveBlockSetByID(op->ID());
  }
  // Heads long enough for the grooves cut them: the outside groove's 5 and the face's 6.
  tool_->SetPropByName("CAM_ToolWidth", Variant(4.0));
  // Each head is 0.001 longer than its groove is deep, which pins the limit from the other side of
  // the refusals above.
  for (const auto& [fixture, head] :
       {std::pair<Fixture, double>{{"head long enough", "Turn", "External", false, kG1, 0.4, 0.2}, 5.001},
        {{"face head long enough", "Face", "External", false, {{105, 18}, {94, 18}, {94, 10}, {105, 10}}, 0.4, 0.2}, 6.001}}) {
    SCOPED_TRACE(fixture.name);
    tool_->SetPropByName("CAM_ToolHeadLength", Variant(head));
    jobstore::CAMBlockSetPtr op;
    EXPECT_TRUE(RunFixture(fixture, op)) << (Texts().empty() ? "" : Texts().back());
    if (op) store_->RemoveBlockSetByID(op->ID());
  }
}

// Takes each fixture from computed toolpath to program text, runs that text through the
// interpreter and judges the moves it reports. Errors made in writing the program thus show up
// even where the toolpath itself is right.
TEST_F(GrooveProgramTest, LinuxCncLatheProgramsReadBackByRs274KeepTheBladeInTheGroove) {
  ncpostgen::RegisterNcPostGen();
  toolSet_->SetPropertyByName("CAM_CNCControl", Variant("LINUXCNC-LATHE"));
  // The process id keeps test processes running at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("kcam-groove-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const auto& f : kFixtures) {
    SCOPED_TRACE(f.name);
    jobstore::CAMBlockSetPtr op;
    auto e = RunFixture(f, op);
    ASSERT_TRUE(e) << (Texts().empty() ? "" : Texts().back());
    // The job is presented as a single operation numbered 1, set after the run and before the
    // program is built.
    store_->SetPropertyByName("CAM_OperationsCount", Variant(int32_t{1}));
    op->SetPropertyByName("OperationNumber", Variant(int32_t{1}));
    auto generator =
        com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
    generator->SetGSystem("LINUXCNC-LATHE");
    const auto program = ncpostgen::BuildJobGCode(store_, generator);
    ASSERT_TRUE(program.ok) << program.error;
    // The index is used because fixture names contain spaces and dots. It relies on `f` being a
    // reference into the table; a copy would make the subtraction meaningless.
    const fs::path file = dir / (std::string("groove-") + std::to_string(&f - kFixtures) + ".ngc");
    // The stream is a temporary, so the file is closed at the end of this statement, before the
    // interpreter opens it.
    std::ofstream(file) << program.text;
    const auto run = machining::RunRs274(file, {{1, 1.6}});
    // Without the interpreter a developer's run is skipped, but with CI set it fails, so the check
    // cannot drop out there unnoticed.
    if (!run.available) {
      if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
      GTEST_SKIP() << "rs274 is not installed";
    }
    ASSERT_EQ(run.status, 0) << run.messages;
    // Searching for "rror" finds both "Error" and "error", in case the interpreter reports one and
    // still exits with 0.
    EXPECT_EQ(run.messages.find("rror"), std::string::npos) << run.messages;
    // The start point is converted as for the toolpath, X from diameter to radius, and given to
    // the reader along with the interpreter's output.
    const double sx = e->params.Number("CAM_TurningStartPointZ");
    const double sy = e->params.Number("CAM_TurningStartPointX") / 2;
    // The program's coordinates have three decimals.
    JudgeMoves(*e, oracle::ReadLatheCanon(run.canon, sx, sy), 3e-3, 1e-3, f.name);
    store_->RemoveBlockSetByID(op->ID());
  }
  // After a failure the programs are kept on disk so that they can be examined.
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace grooving::testing
