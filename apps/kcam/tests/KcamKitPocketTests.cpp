// A pocket committed by the kit's test command through the committer every operation
// command uses, saved, written by `kcam gcode --control LINUXCNC`, read back by LinuxCNC's
// interpreter and judged by the machining check: inside the rectangle, all of it cut,
// down to the final depth.
#include <gtest/gtest.h>

#include <cstdlib>

#include "KcamRun.h"
#include "MachiningOracle.h"
#include "PocketJob.h"

namespace {

using namespace kcamtest;
using namespace cmdkit::testing;

// The test command's pocket variant run on the example job, and the drawing saved.
fs::path SaveCommittedPocket() {
  PocketDriver run;
  EXPECT_TRUE(run.PickRectangleAndFinish());
  EXPECT_EQ(run.job.store->GetBlockSetsCount(), 1) << ::testing::PrintToString(run.host.Entries("box"));
  EXPECT_TRUE(run.Cancel());
  fs::path path = Scratch() / "kit-pocket.kcd";
  run.job.drawing->Save(path);
  return path;
}

TEST(KcamKitPocket, TheCommittedPocketRunsInTheInterpreterAndCutsTheRectangle) {
  const fs::path drawing = SaveCommittedPocket();
  const fs::path program = Scratch() / "out.ngc";
  const Result r = Kcam("gcode " + Quote(drawing) + " --control LINUXCNC -o " + Quote(program));
  ASSERT_EQ(r.status, 0) << r.err;
  const machining::Rs274Run run = machining::RunRs274(program, {{1, kPocketToolDiameter}});
  if (!run.available) {
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  ASSERT_EQ(run.status, 0) << run.messages;
  EXPECT_EQ(run.messages.find("rror"), std::string::npos) << run.messages;

  machining::Job job;
  job.toolRadius = kPocketToolDiameter / 2;
  job.finalZ = kPocketFinalZ;
  // The program's coordinates have three decimals.
  job.gougeTolerance = 1e-3;
  job.depthTolerance = 1e-4;
  machining::SetArea(job, machining::RectRing(kPocketX0, kPocketY0, kPocketX1, kPocketY1), {},
                     false);
  const auto moves = machining::MovesOfTool(machining::MovesOfCanon(run.canon), 1);
  ASSERT_FALSE(moves.empty()) << run.canon;
  const machining::Verdict v = machining::Judge(moves, job);
  EXPECT_FALSE(v.gouge) << v.Describe();
  EXPECT_TRUE(v.depthReached) << v.Describe();
  EXPECT_TRUE(v.Clean()) << v.Describe();
}

}  // namespace
