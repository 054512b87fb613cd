#pragma once
// The check that a program cuts no lap in vain: at every level, each closed run of cutting
// moves (a lap) must sweep some material that the other cutting moves of that level do
// not. A lap cut twice, or an outer lap that the laps nearer the part already cover, is
// reported. Judged on plain moves like the rest of the machining check.
#include <string>
#include <vector>

#include "MachiningOracle.h"

namespace machining {

struct LapJudging {
  // The stock a separate finish pass takes off the walls (0: no finish pass). Its laps,
  // those everywhere within the tool radius and half this of a wall, are not judged, and
  // the roughing laps must clear the material without them.
  double finishStock = 0;
  // Material thinner than this that only one lap sweeps does not make the lap needed: the
  // program's rounding of coordinates opens such slits between laps that meet. Below the
  // engines' own tolerance for a covered lap (0.01), less that rounding, so that a lap an
  // engine keeps for a sliver is seen to be needed.
  double slitWidth = 0.004;
};

struct RedundantLap {
  double z = 0;
  Point start;        // where the lap starts and ends
  double length = 0;  // of its centre path
};

// The laps of `moves` below the job's material top that could go without leaving material
// at their level, in program order.
std::vector<RedundantLap> RedundantLaps(const std::vector<Move>& moves, const Job& job,
                                        const LapJudging& judging = {});

// "no redundant lap", or one line per lap found.
std::string DescribeLaps(const std::vector<RedundantLap>& laps);

}  // namespace machining
