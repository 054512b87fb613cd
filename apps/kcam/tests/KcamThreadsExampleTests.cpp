// The shipped thread-milling example: what its builder writes, the golden programs for
// FANUC and LINUXCNC, and the LINUXCNC program read by LinuxCNC's interpreter as two
// threads of helical arcs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "Files.h"
#include "KcamRun.h"
#include "MachiningOracle.h"
#include "ThreadCheck.h"

namespace {

using namespace kcamtest;

TEST(KcamThreadsExample, IsWhatItsBuilderWrites) {
  fs::path made = Scratch() / "threads.kcd";
  Result r = Execute(KCAM_MAKE_THREADS, Quote(made));
  ASSERT_EQ(r.status, 0) << r.err;
  // Compared with == inside EXPECT_TRUE so that a mismatch prints the hint below, not the contents
  // of both drawings.
  EXPECT_TRUE(files::ReadFile(made) == files::ReadFile(Source("examples/threads.kcd")))
      << "run make-example-threads examples/threads.kcd and commit the file";
}

TEST(KcamThreadsExample, FanucProgramIsTheGoldenOne) {
  fs::path threads = Source("examples/threads.kcd");
  // The drawing is read before the run and again after it: writing a program must leave its input
  // byte for byte as it was.
  const std::string before = files::ReadFile(threads);
  Result r = Kcam("gcode " + Quote(threads));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, files::ReadFile(Source("apps/kcam/tests/golden/threads-FANUC.nc")))
      << "rewrite the golden file with kcam gcode examples/threads.kcd when the change is meant";
  EXPECT_EQ(files::ReadFile(threads), before);
}

TEST(KcamThreadsExample, LinuxCncProgramIsTheGoldenOneAndReadsAsTwoThreads) {
  fs::path threads = Source("examples/threads.kcd");
  const std::string before = files::ReadFile(threads);
  fs::path out = Scratch() / "threads.ngc";
  Result r = Kcam("gcode " + Quote(threads) + " --control LINUXCNC -o " + Quote(out));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(files::ReadFile(out),
            files::ReadFile(Source("apps/kcam/tests/golden/threads-LINUXCNC.ngc")));
  EXPECT_EQ(files::ReadFile(threads), before);

  // Tool 1 is given to the interpreter with diameter 8; the radius 4 taken off in pathRadius below
  // must stay half of it.
  const machining::Rs274Run run = machining::RunRs274(out, {{1, 8.0}});
  if (!run.available) {
    // The golden comparison above has already run without the interpreter; only the reading back
    // is skipped, and on CI its absence fails the test.
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  ASSERT_EQ(run.status, 0) << run.messages;
  EXPECT_EQ(run.messages.find("error"), std::string::npos) << run.messages;
  // Shows that the interpreter got to the program's end and did not stop partway.
  EXPECT_NE(run.canon.find("PROGRAM_END"), std::string::npos);
  const auto moves = machining::MovesOfTool(machining::MovesOfCanon(run.canon), 1);
  machining::ThreadJob job;
  job.centres = {{0, 0}, {30, 0}};
  // The tool's centre runs at the thread's radius less the tool's: 10 - 4 = 6.
  job.pathRadius = 10 - 4;
  job.pitch = 1.5;
  // From -3 to 0 at pitch 1.5 is two full turns, hence the four half turns a hole counted below.
  job.finalZ = -3;
  job.topZ = 0;
  const machining::ThreadVerdict v = machining::JudgeThread(moves, job);
  EXPECT_TRUE(v.Clean()) << v.Describe();
  // Per hole the two quarter-turn leads and 2n = 4 half turns.
  EXPECT_EQ(v.helixArcs, 8);
  EXPECT_EQ(v.leadArcs, 4);
  for (const auto& m : moves) {
    if (!m.arc) continue;
    // A helix arc is centred on a hole's axis, a lead arc elsewhere. Both climb with the pitch:
    // half a turn 1.5 / 2 = 0.75, a quarter turn 1.5 / 4 = 0.375.
    const bool helix = std::hypot(m.cx, m.cy) < 1e-6 || std::hypot(m.cx - 30, m.cy) < 1e-6;
    EXPECT_NEAR(std::fabs(m.z1 - m.z0), helix ? 0.75 : 0.375, 1e-6);
  }
}

}  // namespace
