#pragma once
// The words of a lathe threading cycle, in the LinuxCNC G76 form and in FANUC's two-block
// form, planned from the values a threading operation carries. Pure: no machine state, no texts beyond the refusal.
#include <cstdint>
#include <string>
#include <variant>

namespace gcode {

// What the threading operation gives: lengths in drawing units, diameters as diameters.
struct ThreadCycleInput {
  double pitch = 0;
  double endZ = 0;            // where the thread ends
  double threadDiameter = 0;  // the thread's crest at its start
  double driveDiameter = 0;   // the diameter the cycle starts from (the drive line)
  double depth = 0;           // full thread depth, radial
  double firstPass = 0;       // first pass depth, radial; below 1e-6 the pass count decides
  double taper = 0;           // change of radius per unit of length; the cycle cuts none
  int32_t passCount = 1;
  int32_t infeed = 1;     // 3 and 4 take an equal depth each pass, others an equal area
  bool external = true;
};

// The cycle's words. Offsets and depths are diameters, as a lathe in diameter mode reads them.
struct ThreadCycleWords {
  double pitch = 0;       // P
  double endZ = 0;        // Z
  double peakOffset = 0;  // I: crest less drive line; negative for an external thread
  double firstCut = 0;    // J
  double fullDepth = 0;   // K
  double degression = 0;  // R: 1 an equal depth each pass, 2 an equal area
  // FANUC's form: radial values, the root as a diameter. The control cuts the first cut,
  // then deeper by the root law (or by the least cut, whichever is more) until the depth
  // less the finishing allowance, then the finishing pass at the full depth: the passes of
  // the operation's schedule.
  double rootDiameter = 0;     // X: the thread's root where it ends
  double height = 0;           // P of the second block: the thread depth
  double firstCutDepth = 0;    // Q of the second block
  double leastCut = 0;         // Q of the first block: the first cut for equal depths, else 0
  double finishAllowance = 0;  // R of the first block: the last pass of the schedule
};

// The words, or the reason the thread cannot be cut by the cycle: values that are not
// finite, a pitch not above zero, a taper, a depth not above zero or beyond the thread's
// radius, a drive line on the material's side of the crest, a first cut that is already the
// full depth.
std::variant<ThreadCycleWords, std::string> PlanThreadCycle(const ThreadCycleInput& in);

}  // namespace gcode
