#pragma once
// The judgement of a drawing whose one pocket clears the kit's 40 x 30 rectangle with the
// 6 mm T1: `kcam gcode --control LINUXCNC`, LinuxCNC's interpreter reading the program
// back, and the machining check (inside the rectangle, down to the final depth). A missing
// `rs274` skips, and fails in CI.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "KcamRun.h"
#include "MachiningOracle.h"
#include "PocketJob.h"

namespace kcamtest {

inline void ExpectRectanglePocketCut(const fs::path& drawing, const std::string& programName) {
  using namespace cmdkit::testing;
  const fs::path program = Scratch() / programName;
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

}  // namespace kcamtest
