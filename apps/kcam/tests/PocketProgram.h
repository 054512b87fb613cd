#pragma once
// The check of a saved drawing whose one operation clears an area with T1 (a pocket in an
// outline, or a boss from an open outline around its islands): `kcam gcode
// --control LINUXCNC` writes its program, LinuxCNC's interpreter reads it back, and the
// machining check judges the tool's moves: inside the outline, all of it cut, down to the
// final depth (and, when `clean`, no material left). Without rs274 the test is skipped,
// and fails in CI.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "KcamRun.h"
#include "MachiningOracle.h"

namespace kcamtest {

// The area an operation of T1 must clear, and how its program is judged.
struct AreaProgram {
  machining::Ring outline;
  std::vector<machining::Ring> islands = {};
  // The tool may run on and beyond the outline (a boss milled from outside).
  bool openOutline = false;
  double toolDiameter = 0;
  double finalZ = 0;
  std::string programName = "out.ngc";
  // No material left (the oracle's cusp rule).
  bool clean = true;
};

// Writes the drawing's program for LINUXCNC into the scratch folder under `programName`,
// reads it back with LinuxCNC's interpreter and gives T1's moves in program order. A
// program that is not written or not read fails the test (or skips it without rs274);
// the caller stops when `moves` stays empty.
inline void ReadProgramMovesOfT1(const fs::path& drawing, const std::string& programName, double toolDiameter,
                                 std::vector<machining::Move>& moves) {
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
  moves = machining::MovesOfTool(machining::MovesOfCanon(run.canon), 1);
  ASSERT_FALSE(moves.empty()) << run.canon;
}

inline void ExpectAreaProgramCuts(const fs::path& drawing, const AreaProgram& area) {
  std::vector<machining::Move> moves;
  ReadProgramMovesOfT1(drawing, area.programName, area.toolDiameter, moves);
  if (moves.empty()) return;
  machining::Job job;
  job.toolRadius = area.toolDiameter / 2;
  job.finalZ = area.finalZ;
  // The program's coordinates have three decimals.
  job.gougeTolerance = 1e-3;
  job.depthTolerance = 1e-4;
  machining::SetArea(job, area.outline, area.islands, area.openOutline);
  const machining::Verdict v = machining::Judge(moves, job);
  EXPECT_FALSE(v.gouge) << v.Describe();
  EXPECT_TRUE(v.depthReached) << v.Describe();
  if (area.clean) {
    EXPECT_TRUE(v.Clean()) << v.Describe();
  }
}

inline void ExpectPocketProgramCuts(const fs::path& drawing, const machining::Ring& outline, double toolDiameter,
                                    double finalZ, const std::string& programName = "out.ngc",
                                    bool clean = true) {
  ExpectAreaProgramCuts(drawing, {.outline = outline, .toolDiameter = toolDiameter, .finalZ = finalZ,
                                  .programName = programName, .clean = clean});
}

}  // namespace kcamtest
