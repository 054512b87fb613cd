#pragma once
// The checks of a hole-command program as LinuxCNC's interpreter ran it (the canonical
// moves of `machining::RunRs274`): the holes drilled or tapped where and as deep as
// picked, an internal thread's helices on its circle one pitch a turn, and a tool move
// through its positions at its moving plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "HoleTable.h"
#include "MachiningOracle.h"
#include "ThreadCheck.h"

namespace kcamtest {

struct WantedHole {
  double x = 0, y = 0, depth = 0;
  int tool = 0;
};

inline void ExpectHoles(const std::string& canon, const std::vector<WantedHole>& wanted) {
  const auto holes = machining::HoleTableOfCanon(canon);
  for (const auto& w : wanted) {
    const bool found = std::any_of(holes.begin(), holes.end(), [&](const machining::HoleRow& h) {
      return std::fabs(h.x - w.x) < 1e-6 && std::fabs(h.y - w.y) < 1e-6 && std::fabs(h.deepest - w.depth) < 1e-6 &&
             h.tool == w.tool;
    });
    EXPECT_TRUE(found) << "no hole of T" << w.tool << " at " << w.x << ", " << w.y << " to " << w.depth;
  }
}

struct WantedThread {
  int tool = 0;
  double x = 0, y = 0, diameter = 0, millDiameter = 0, pitch = 0, finalZ = 0, topZ = 0;
};

// An internal thread milled by `tool`: helices on the tool-centre circle, one pitch a turn.
inline void ExpectInternalThread(const std::string& canon, const WantedThread& t) {
  machining::ThreadJob job;
  job.centres = {{t.x, t.y}};
  job.pathRadius = t.diameter / 2 - t.millDiameter / 2;
  job.pitch = t.pitch;
  job.finalZ = t.finalZ;
  job.topZ = t.topZ;
  job.tolerance = 2e-3;  // the program's coordinates have three or four decimals
  const machining::ThreadVerdict verdict =
      machining::JudgeThread(machining::MovesOfTool(machining::MovesOfCanon(canon), t.tool), job);
  EXPECT_TRUE(verdict.Clean()) << verdict.Describe();
  EXPECT_GT(verdict.helixArcs, 0);
}

// The tool reaches every position (x, y) at the moving plane `z`.
template <class Points>
void ExpectMoveThrough(const std::string& canon, int tool, const Points& stops, double z) {
  const auto moves = machining::MovesOfTool(machining::MovesOfCanon(canon), tool);
  for (const auto& stop : stops) {
    const bool reached = std::any_of(moves.begin(), moves.end(), [&](const machining::Move& m) {
      return std::fabs(m.x1 - stop.x) < 1e-6 && std::fabs(m.y1 - stop.y) < 1e-6 && std::fabs(m.z1 - z) < 1e-6;
    });
    EXPECT_TRUE(reached) << "the move misses " << stop.x << ", " << stop.y;
  }
}

}  // namespace kcamtest
