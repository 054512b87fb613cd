#pragma once
// The holes a program makes, read from its moves: every run of vertical feeds at one place
// is one visit of a hole, with the depths its feeds went down to. Independent of how the
// engines or the G-code machine build the cycles.
#include <optional>
#include <vector>

#include "MachiningOracle.h"

namespace machining {

struct HoleVisit {
  double x = 0, y = 0;
  std::vector<double> feedBottoms;  // where each downward feed ended, in order
  int feedsUp = 0;                  // upward feeds (a tap fed back out)
  double Deepest() const;
};

// The visits in program order. A move that changes x or y, or a move of another tool, ends
// the current visit; a downward vertical feed opens one where there is none.
std::vector<HoleVisit> HolesOfMoves(const std::vector<Move>& moves, double tolerance = 1e-6);

// The index of the first rapid that moves across (changes x or y) below `clearZ`, if any.
std::optional<size_t> LowRapidAcross(const std::vector<Move>& moves, double clearZ,
                                     double tolerance = 1e-6);

}  // namespace machining
