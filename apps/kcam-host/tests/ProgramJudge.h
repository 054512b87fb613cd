#pragma once
// What the host's program tests share when they judge a program read back by rs274: the
// moves of one operation, and an area job at the program's resolution.
#include <cstddef>
#include <vector>

#include "MachiningOracle.h"
#include "TravelOracle.h"

namespace hosttest {

// The moves of operation `op` (from its tool change to the next).
inline std::vector<machining::Move> MovesOfOperation(const machining::TravelProgram& travel, size_t op) {
  const size_t end = op + 1 < travel.starts.size() ? travel.starts[op + 1] : travel.moves.size();
  return std::vector<machining::Move>(travel.moves.begin() + static_cast<std::ptrdiff_t>(travel.starts[op]),
                                      travel.moves.begin() + static_cast<std::ptrdiff_t>(end));
}

// A job of the tool's radius to the final depth, judged at the program's three decimals.
inline machining::Job ProgramJob(double toolRadius, double finalZ) {
  machining::Job job;
  job.toolRadius = toolRadius;
  job.finalZ = finalZ;
  job.gougeTolerance = 1e-3;
  job.depthTolerance = 1e-4;
  return job;
}

}  // namespace hosttest
