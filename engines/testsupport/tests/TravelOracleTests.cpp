// The travel check itself, on hand-made programs of a job with two parts: a low plate
// (top 0) on the left and a high block (top 30) on the right. Safe programs pass; each way
// of crossing the high block low fails, read from the text as a FANUC control runs it, and
// a canned cycle that starts low is caught on the text even where LinuxCNC's interpreter
// climbs first and hides it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TravelOracle.h"

namespace machining {
namespace {

namespace fs = std::filesystem;

// Two drilling operations with tool 1 (radius 3): two holes in the plate (rapid plane 20,
// R 2) and one in the block (rapid plane 50, R 32).
TravelJob TwoPartJob() {
  TravelJob job;
  job.blocks = {{RectRing(0, 0, 40, 40), 0}, {RectRing(50, 0, 90, 40), 30}};
  job.operations = {{20, 2, 0}, {50, 32, 1}};
  job.toolRadius = {{1, 3}, {2, 3}};
  return job;
}

const char* const kLoad =
    "T1 M06\n"
    "G00 G54 G43 Z20. H1\n"
    "X10. Y10.\n";

struct Case {
  const char* name;
  const char* program;  // after the tool load
  bool clean;
};

const Case kCases[] = {
    {"safe: the cycle ends, the tool climbs alone, then crosses",
     "( DRILLING )\nG98 G81 X10. Y10. Z-5. R2.\nX20.\nG80\nG00 Z50.\nX70. Y20.\n"
     "( DRILLING )\nG98 G81 X70. Y20. Z25. R32.\nG80\n",
     true},
    {"the second cycle goes on at the first one's start level",
     "( DRILLING )\nG98 G81 X10. Y10. Z-5. R2.\nX20.\n( DRILLING )\nX70. Y20. Z25. R32.\nG80\n",
     false},
    {"G99 leaves the tool at R, and the next cycle crosses there",
     "( DRILLING )\nG99 G81 X10. Y10. Z-5. R2.\nX20.\n( DRILLING )\nG98 G81 X70. Y20. Z25. R32.\n"
     "G80\n",
     false},
    {"a rapid climbs while it crosses",
     "( DRILLING )\nG98 G81 X10. Y10. Z-5. R2.\nG80\nG00 Z2.\nX70. Y20. Z50.\n"
     "( DRILLING )\nG98 G81 X70. Y20. Z25. R32.\nG80\n",
     false},
    {"the crossing stays below the entered operation's rapid plane, over no part",
     "( DRILLING )\nG98 G81 X10. Y10. Z-5. R2.\nG80\nG00 Z40.\nX70. Y50.\nY20.\nZ50.\n"
     "( DRILLING )\nG98 G81 X70. Y20. Z25. R32.\nG80\n",
     false},
    {"a new tool crosses before it comes up",
     "( DRILLING )\nG98 G81 X10. Y10. Z-5. R2.\nG80\nG00 Z2.\nT2 M06\nG00 X70. Y20.\n"
     "G43 Z50. H2\n( DRILLING )\nG98 G81 X70. Y20. Z25. R32.\nG80\n",
     false},
    {"a link between holes below the R plane",
     "( DRILLING )\nG98 G81 X10. Y10. Z-5. R2.\nG80\nG00 Z1.\nX20.\nZ50.\nX70. Y20.\n"
     "( DRILLING )\nG98 G81 X70. Y20. Z25. R32.\nG80\n",
     false},
    {"a peck return into the hole it cut",
     "( DRILLING )\nG00 Z2.\nG01 Z-5. F100.\nG00 Z2.\nZ-4.\nG01 Z-8.\nG00 Z50.\nX70. Y20.\n"
     "( DRILLING )\nG98 G81 X70. Y20. Z25. R32.\nG80\n",
     true},
    {"a rapid down below the R plane where nothing was cut",
     "( DRILLING )\nG00 Z2.\nZ-4.\nG01 Z-8. F100.\nG00 Z50.\nX70. Y20.\n"
     "( DRILLING )\nG98 G81 X70. Y20. Z25. R32.\nG80\n",
     false},
    {"a feed of the plate's operation runs into the block",
     "( DRILLING )\nG00 Z2.\nG01 Z-1. F100.\nX60.\nG00 Z50.\nX70. Y20.\n"
     "( DRILLING )\nG98 G81 X70. Y20. Z25. R32.\nG80\n",
     false},
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class TravelCases : public ::testing::TestWithParam<Case> {};

TEST_P(TravelCases, JudgedOnTheProgramText) {
  const Case& c = GetParam();
  const std::string program = std::string("%\n") + kLoad + c.program + "M30\n%\n";
  const TravelVerdict v = JudgeTravel(TravelOfProgram(program), TwoPartJob());
  EXPECT_EQ(v.Clean(), c.clean) << c.name << "\n" << v.Describe();
}

INSTANTIATE_TEST_SUITE_P(Programs, TravelCases, ::testing::ValuesIn(kCases));

TEST(TravelOracle, ARapidMayGoDownIntoAnOpeningTheToolFits) {
  const std::string program = std::string(kLoad) +
                              "( DRILLING )\nG00 Z-6.\nG01 Z-8. F100.\nG00 Z50.\nX70. Y20.\n"
                              "( DRILLING )\nG98 G81 X70. Y20. Z25. R32.\nG80\n";
  TravelJob job = TwoPartJob();
  EXPECT_FALSE(JudgeTravel(TravelOfProgram(program), job).Clean());
  job.openings = {{CircleRing(10, 10, 4), -10}};
  EXPECT_TRUE(JudgeTravel(TravelOfProgram(program), job).Clean());
  // Too narrow for the tool, or not as deep.
  job.openings = {{CircleRing(10, 10, 2.5), -10}};
  EXPECT_FALSE(JudgeTravel(TravelOfProgram(program), job).Clean());
  job.openings = {{CircleRing(10, 10, 4), -5}};
  EXPECT_FALSE(JudgeTravel(TravelOfProgram(program), job).Clean());
}

TEST(TravelOracle, TheProgramMustHoldEveryOperation) {
  const std::string program = std::string(kLoad) + "( DRILLING )\nG98 G81 X10. Y10. Z-5. R2.\nG80\n";
  EXPECT_FALSE(JudgeTravel(TravelOfProgram(program), TwoPartJob()).Clean());
}

TEST(TravelOracle, TheToolStartsLowSoItsFirstCrossingCounts) {
  const std::string program =
      "T1 M06\nG00 G54 X10. Y10.\nG43 Z20. H1\n( DRILLING )\nG98 G81 X10. Y10. Z-5. R2.\nG80\n"
      "G00 Z50.\nX70. Y20.\n( DRILLING )\nG98 G81 X70. Y20. Z25. R32.\nG80\n";
  TravelJob job = TwoPartJob();
  EXPECT_FALSE(JudgeTravel(TravelOfProgram(program), job).Clean());
}

// LinuxCNC climbs to R before a cycle moves across, so the canonical output of the low
// start is clean; the same program text, run as FANUC runs it, is not.
TEST(TravelOracle, TheInterpreterHidesALowCycleStartThatTheTextShows) {
  const std::string program = std::string("%\nG17 G21 G90\n") + kLoad +
                              "( DRILLING )\nG98 G81 X10. Y10. Z-5. R2. F100.\nX20.\n"
                              "( DRILLING )\nX70. Y20. Z25. R32.\nG80\nM30\n%\n";
  // The block's operation travels at its R plane: LinuxCNC's climb to R is then enough.
  TravelJob job = TwoPartJob();
  job.operations[1].rapidZ = 32;
  EXPECT_FALSE(JudgeTravel(TravelOfProgram(program), job).Clean());
  const fs::path file = fs::temp_directory_path() / "kcam-travel-oracle.ngc";
  std::ofstream(file) << program;
  const Rs274Run run = RunRs274(file, {{1, 6}});
  fs::remove(file);
  if (!run.available) GTEST_SKIP() << "rs274 is not installed";
  ASSERT_EQ(run.status, 0) << run.messages;
  const TravelProgram read = TravelOfCanon(run.canon);
  ASSERT_EQ(read.starts.size(), 2u);
  const TravelVerdict v = JudgeTravel(read, job);
  EXPECT_TRUE(v.Clean()) << v.Describe();
}

TEST(TravelOracle, TheCanonicalOutputCarriesTheToolAndTheArcs) {
  const std::string canon =
      "1 N..... COMMENT(\"D6 DRILL \")\n"
      "2 N20 SELECT_TOOL(2)\n"
      "3 N20 CHANGE_TOOL(1)\n"
      "4 N30 STRAIGHT_TRAVERSE(0.0000, 0.0000, 20.0000, 0.0000, 0.0000, 0.0000)\n"
      "5 N..... COMMENT(\"MILLING \")\n"
      "6 N40 STRAIGHT_TRAVERSE(10.0000, 20.0000, 20.0000, 0.0000, 0.0000, 0.0000)\n"
      "7 N50 STRAIGHT_FEED(10.0000, 20.0000, -1.0000, 0.0000, 0.0000, 0.0000)\n"
      "8 N60 ARC_FEED(30.0000, 20.0000, 20.0000, 20.0000, -1, -1.0000, 0.0000, 0.0000, 0.0000)\n";
  const TravelProgram read = TravelOfCanon(canon);
  ASSERT_EQ(read.moves.size(), 4u);
  ASSERT_EQ(read.starts, std::vector<size_t>{1});
  EXPECT_EQ(read.moves[1].tool, 2);
  EXPECT_DOUBLE_EQ(read.moves[1].x0, 0);
  EXPECT_DOUBLE_EQ(read.moves[1].z0, 20);
  EXPECT_TRUE(read.moves[3].arc);
  // The clockwise half turn from (10, 20) to (30, 20) about (20, 20) passes (20, 30): over
  // a block there, below its top, it is a crash; a block under the chord only is not.
  TravelJob job;
  job.toolRadius = {{2, 1}};
  job.operations = {{20, 2, -1}};
  job.blocks = {{RectRing(18, 28, 22, 32), 0}};
  EXPECT_FALSE(JudgeTravel(read, job).Clean());
  job.blocks = {{RectRing(18, 10, 22, 12), 0}};
  EXPECT_TRUE(JudgeTravel(read, job).Clean()) << JudgeTravel(read, job).Describe();
}

}  // namespace
}  // namespace machining
