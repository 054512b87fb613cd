// A pocket committed by the kit's test command through the committer every operation
// command uses, saved, written by `kcam gcode --control LINUXCNC`, read back by LinuxCNC's
// interpreter and judged by the machining check: inside the rectangle, all of it cut,
// down to the final depth.
#include <gtest/gtest.h>

#include "PocketJob.h"
#include "PocketProgram.h"

namespace {

using namespace kcamtest;
using namespace cmdkit::testing;

// The test command's pocket variant run on the example job, and the drawing saved.
fs::path SaveCommittedPocket() {
  PocketDriver run;
  EXPECT_TRUE(run.PickRectangleAndFinish());
  EXPECT_EQ(run.job.store->GetBlockSetsCount(), 1)
      << ::testing::PrintToString(run.host.Entries("box"));
  EXPECT_TRUE(run.Cancel());
  fs::path path = Scratch() / "kit-pocket.kcd";
  run.job.drawing->Save(path);
  return path;
}

TEST(KcamKitPocket, TheCommittedPocketRunsInTheInterpreterAndCutsTheRectangle) {
  ExpectPocketProgramCuts(SaveCommittedPocket(), machining::RectRing(kPocketX0, kPocketY0, kPocketX1, kPocketY1),
                          kPocketToolDiameter, kPocketFinalZ);
}

}  // namespace
