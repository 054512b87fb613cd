// The profile-milling example end to end: the drawing its builder writes, the FANUC program
// read in order against the operations' toolpaths, the golden programs, and the LINUXCNC
// program through LinuxCNC's RS-274/NGC interpreter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Files.h"
#include "KcamRun.h"
#include "MachiningOracle.h"
#include "ModalProgram.h"

namespace {

using namespace kcamtest;

TEST(KcamProfile, ShippedExampleIsWhatItsGeneratorWrites) {
  fs::path made = Scratch() / "profile.kcd";
  Result r = Execute(KCAM_MAKE_PROFILE, Quote(made));
  ASSERT_EQ(r.status, 0) << r.err;
  // Compared as a bool, so that a mismatch prints the hint below and not two whole drawings.
  EXPECT_TRUE(files::ReadFile(made) == files::ReadFile(Source("examples/profile.kcd")))
      << "run make-example-profile examples/profile.kcd and commit the file";
}

TEST(KcamProfile, FanucProgramFollowsTheOperationsAndIsTheGoldenOne) {
  fs::path profile = Source("examples/profile.kcd");
  // Read before the run, to show afterwards that writing a program leaves the drawing as it was.
  const std::string before = files::ReadFile(profile);
  Result r = Kcam("gcode " + Quote(profile) + " --control FANUC");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(files::ReadFile(profile), before);

  std::vector<int> numbers;
  const std::vector<Motion> moves = ReadModally(r.out, numbers);
  // Index 0 must hold N10, index 1 N20 and so on, so a lost, repeated or swapped number shows up.
  for (size_t k = 0; k < numbers.size(); ++k) EXPECT_EQ(numbers[k], 10 * static_cast<int>(k + 1));
  ExpectMotionsFollowToolpaths(moves, StoredToolpaths(profile.string()));

  // The square at -2 all round, then at -4, then the circle at both levels as two half arcs
  // about (50, 40), then the open chain at -1.
  auto cuttingAt = [](const Motion& m, double z) { return m.g != 0 && std::abs(m.z - z) < 1e-4; };
  // Each index keeps the first matching move; -1 means that none was found.
  int squareAt2 = -1, squareAt4 = -1, firstArc = -1, arcs = 0, openAt1 = -1;
  for (size_t k = 0; k < moves.size(); ++k) {
    const Motion& m = moves[k];
    // A move counts as on the square when it ends at a corner, x 20 or 80 with y 20 or 60;
    // cuttingAt then leaves out the G0 rapids.
    const bool onSquare = (std::abs(m.x - 20) < 1e-4 || std::abs(m.x - 80) < 1e-4) &&
                          (std::abs(m.y - 20) < 1e-4 || std::abs(m.y - 60) < 1e-4);
    if (onSquare && cuttingAt(m, -2) && squareAt2 < 0) squareAt2 = static_cast<int>(k);
    if (onSquare && cuttingAt(m, -4) && squareAt4 < 0) squareAt4 = static_cast<int>(k);
    if (m.g == 2 || m.g == 3) {
      if (firstArc < 0) firstArc = static_cast<int>(k);
      ++arcs;
      EXPECT_NEAR(m.cx, 50, 1e-4);
      EXPECT_NEAR(m.cy, 40, 1e-4);
      // The end point must lie on the circle of radius 10: (60, 40) gives hypot(10, 0) = 10.
      EXPECT_NEAR(std::hypot(m.x - 50, m.y - 40), 10, 1e-4);
    }
    if (std::abs(m.y - 70) < 1e-4 && cuttingAt(m, -1) && openAt1 < 0) openAt1 = static_cast<int>(k);
  }
  // These stop the test when a feature is missing, since an index left at -1 could satisfy the
  // order checks below.
  ASSERT_GE(squareAt2, 0);
  ASSERT_GE(squareAt4, 0);
  ASSERT_GE(firstArc, 0);
  ASSERT_GE(openAt1, 0);
  EXPECT_LT(squareAt2, squareAt4);
  EXPECT_LT(squareAt4, firstArc);
  EXPECT_LT(firstArc, openAt1);
  EXPECT_EQ(arcs, 4) << "two half arcs at each of two levels";

  EXPECT_EQ(r.out, files::ReadFile(Source("apps/kcam/tests/golden/profile-FANUC.nc")))
      << "rewrite the golden file with kcam gcode examples/profile.kcd when the change is meant";
}

TEST(KcamProfile, LinuxCncProgramIsTheGoldenOneAndRunsInTheInterpreter) {
  fs::path profile = Source("examples/profile.kcd");
  const std::string before = files::ReadFile(profile);
  fs::path out = Scratch() / "profile.ngc";
  Result r = Kcam("gcode " + Quote(profile) + " --control LINUXCNC -o " + Quote(out));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(files::ReadFile(out), files::ReadFile(Source("apps/kcam/tests/golden/profile-LINUXCNC.ngc")));
  EXPECT_EQ(files::ReadFile(profile), before);
  const machining::Rs274Run run = machining::RunRs274(out, {{1, 6.0}});
  // The golden comparison has already run by now, so without the interpreter only the replay is
  // skipped; where CI is set, its absence is a failure.
  if (!run.available) {
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  EXPECT_EQ(run.status, 0) << run.messages;
  // Matches "Error" and "error" alike.
  EXPECT_EQ(run.messages.find("rror"), std::string::npos) << run.messages;
  // Both ends of every move are considered. Starting from 0, a canon output without moves leaves 0
  // and fails the check against -4.
  double deepest = 0;
  for (const auto& m : machining::MovesOfCanon(run.canon)) deepest = std::min({deepest, m.z0, m.z1});
  EXPECT_NEAR(deepest, -4, 1e-4);
}

}  // namespace
