// The machine's side of the G76 threading cycle: the operation's values, copied into the
// machine by the code system's operation properties, become the cycle's words.
#include <cmath>
#include <limits>
#include <variant>

#include "CodeSystem.h"
#include "Machine.h"
#include "ThreadCycle.h"

namespace {

// The computed words of the LinuxCNC form of the cycle.
constexpr const char* kPeakOffset = "@LTHPeakOffset";
constexpr const char* kFirstCut = "@LTHFirstCut";
constexpr const char* kFullDepth = "@LTHFullDepth";
constexpr const char* kDegression = "@LTHDegression";

}  // namespace

void CGMachine::PlanLatheThreadCycle() {
  // A code system whose cycle has no word for these values writes its own sequence as it is.
  const CGSequenceItem* cycle = codeSystem_->FindSequence("$MOV_LatheThread_G76");
  if (!cycle || !codeSystem_->FindCodeEntry(kPeakOffset, cycle->Mode, true)) return;
  const double missing = std::numeric_limits<double>::quiet_NaN();
  auto number = [&](const char* name) { return P(name)->NumericValueOr(missing); };
  gcode::ThreadCycleInput in;
  in.pitch = number("@LTHPitch");
  in.endZ = number("@LTHEndPosZ");
  in.threadDiameter = number("@LTHDiameter");
  in.driveDiameter = number("@LTHStartPosX");
  in.depth = number("@LTHDepth");
  in.firstPass = number("@LTHFirstPassDepth");
  in.taper = P("@LTHTaper")->NumericValueOr(0);
  in.passCount = static_cast<int32_t>(P("@LTHPassCount")->NumericValueOr(1));
  in.infeed = static_cast<int32_t>(P("@LTHInfeed")->NumericValueOr(1));
  in.external = P("@LTHDirection")->EqualsString("External");
  const auto plan = gcode::PlanThreadCycle(in);
  if (const auto* reason = std::get_if<std::string>(&plan)) throw MachineFailure(*reason);
  const auto& words = std::get<gcode::ThreadCycleWords>(plan);
  P(kPeakOffset)->SetReal(words.peakOffset);
  P(kFirstCut)->SetReal(words.firstCut);
  P(kFullDepth)->SetReal(words.fullDepth);
  P(kDegression)->SetReal(words.degression);
}
