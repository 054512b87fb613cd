#pragma once
// An independent check of milled threads, on plain moves (an engine toolpath's or those
// LinuxCNC's interpreter read from a written program): every helical arc round a hole
// runs on the tool-centre circle of the thread, rises or falls exactly one pitch per turn,
// and the helices of each hole cover the thread from its final depth up; the lead arcs
// beside them are quarter turns of a quarter pitch.
#include <string>
#include <vector>

#include "MachiningOracle.h"

namespace machining {

struct ThreadJob {
  std::vector<Point> centres;  // the hole centres
  double pathRadius = 0;       // of the tool centre round the hole's axis
  double pitch = 0;
  double finalZ = 0;  // the lower end of the thread
  double topZ = 0;    // the upper end: the helices reach at least this high
  double tolerance = 1e-3;
};

struct ThreadVerdict {
  std::vector<std::string> faults;  // each broken rule, with where
  int helixArcs = 0, leadArcs = 0;
  bool Clean() const { return faults.empty(); }
  std::string Describe() const;
};

ThreadVerdict JudgeThread(const std::vector<Move>& moves, const ThreadJob& job);

}  // namespace machining
