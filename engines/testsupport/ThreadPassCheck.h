#pragma once
// The lathe thread check: the spindle-synchronised passes of a lathe program read back from
// rs274's canonical output (XZ plane, radius as rs274 reports it), in the profile plane (x
// along the spindle, y the radius).
#include <string>
#include <vector>

#include "LatheOracle.h"

namespace oracle {

struct ThreadPass {
  double lead = 0;        // distance per revolution of the synchronised motion
  double z0 = 0, r0 = 0;  // where the pass starts
  double z1 = 0, r1 = 0;  // where it ends
};

struct ThreadProgram {
  std::vector<ThreadPass> passes;  // the feed moves made while synchronised, in order
  int unsynchronisedFeeds = 0;     // feed moves made without synchronisation
  bool unterminated = false;       // a synchronisation never stopped
  std::string fault;               // what an expansion could not read, empty when none
};

// The passes of the canonical output. A pass starts where the move before it ended.
ThreadProgram ReadThreadPasses(const std::string& canon);

// The passes a FANUC lathe control cuts for the two-block G76 threading cycles of a program
// (X a diameter, Z along the spindle; P and Q of the second block, Q of the first, in least
// increments of 0.001 mm or 0.0001 inch): the first cut, each next one deeper by the root law
// or by the least cut, whichever is more, until the height less the finishing allowance,
// then the finishing passes at the full height. Every pass runs from the start point's Z,
// where the tool stood before the cycle, to the cycle's Z. A tool angle, a chamfer or a taper
// is not expanded: it sets `fault`.
ThreadProgram ExpandFanucThreadCycles(const std::string& program);

// The moves a FANUC lathe control makes for the two-block G74 drilling cycles of a program,
// "G74 R<retract>" then "G74 Z<end> Q<peck> F<feed>" with no X, U, W or P (a hole on the
// axis, Q in least increments of 0.001 mm or 0.0001 inch), in the profile plane (x along the
// spindle, y the radius). From the start point, where the tool stood before the cycle, each
// peck feeds Q deeper than the last, or to Z where that is nearer, and retracts by R at
// rapid; from Z the tool goes back to the start point at rapid. Moves outside the cycles are
// left out. A cycle this does not expand sets `fault`.
struct DrillCycleMoves {
  std::vector<LatheMove> moves;
  std::string fault;
};
DrillCycleMoves ExpandFanucDrillCycles(const std::string& program);

struct ThreadVerdict {
  bool wrongLead = false;       // a pass whose lead is not the thread's pitch
  bool outsideRegion = false;   // a pass outside the thread's Z range or deeper than its root
  bool depthUnreached = false;  // no pass at the thread depth
  bool wrongInfeed = false;     // a pass whose depth is not the next one of the schedule
  std::string Describe() const;
};

// Judges the passes against a thread from (z0, r0) to (z1, r1) of pitch `pitch` and depth
// `depth` on side `s` (+1 external: the passes lie inside the thread line, -1 internal),
// whose cumulative pass depths must be `schedule` in order.
ThreadVerdict JudgeThread(const ThreadProgram& program, double z0, double r0, double z1, double r1,
                          double pitch, double depth, double s, const std::vector<double>& schedule,
                          double tolerance = 1e-3);

}  // namespace oracle
