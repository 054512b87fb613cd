#pragma once
// The check of a saved drawing whose one operation pockets an outline with T1: `kcam gcode
// --control LINUXCNC` writes its program, LinuxCNC's interpreter reads it back, and the
// machining check judges the tool's moves: inside the outline, all of it cut, down to the
// final depth (and, when `clean`, no material left). Without rs274 the test is skipped,
// and fails in CI.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "KcamRun.h"
#include "MachiningOracle.h"

namespace kcamtest {

inline void ExpectPocketProgramCuts(const fs::path& drawing, const machining::Ring& outline, double toolDiameter,
                                    double finalZ, const std::string& programName = "out.ngc",
                                    bool clean = true) {
  const fs::path program = Scratch() / programName;
  const Result r = Kcam("gcode " + Quote(drawing) + " --control LINUXCNC -o " + Quote(program));
  ASSERT_EQ(r.status, 0) << r.err;
  const machining::Rs274Run run = machining::RunRs274(program, {{1, toolDiameter}});
  if (!run.available) {
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  ASSERT_EQ(run.status, 0) << run.messages;
  EXPECT_EQ(run.messages.find("rror"), std::string::npos) << run.messages;

  machining::Job job;
  job.toolRadius = toolDiameter / 2;
  job.finalZ = finalZ;
  // The program's coordinates have three decimals.
  job.gougeTolerance = 1e-3;
  job.depthTolerance = 1e-4;
  machining::SetArea(job, outline, {}, false);
  const auto moves = machining::MovesOfTool(machining::MovesOfCanon(run.canon), 1);
  ASSERT_FALSE(moves.empty()) << run.canon;
  const machining::Verdict v = machining::Judge(moves, job);
  EXPECT_FALSE(v.gouge) << v.Describe();
  EXPECT_TRUE(v.depthReached) << v.Describe();
  if (clean) {
    EXPECT_TRUE(v.Clean()) << v.Describe();
  }
}

}  // namespace kcamtest
