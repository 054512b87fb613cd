// The machine's side of the lathe cycles: the operation's values, copied into the machine by
// the code system's operation properties, become the cycle's words. The G76 threading cycle
// in the LinuxCNC form or in FANUC's two-block form, whichever words the code system's cycle
// has; FANUC's two-block G74 drilling cycle with its peck in the control's least increments.
// And the one mill cycle planned the same way: the shift of LinuxCNC's G87 back boring.
#include <cmath>
#include <limits>
#include <variant>

#include "CodeSystem.h"
#include "Machine.h"
#include "Text.h"
#include "ThreadCycle.h"

using Known = CGPropertyMap;

namespace {

// The computed words of the LinuxCNC form of the cycle.
constexpr const char* kPeakOffset = "@LTHPeakOffset";
constexpr const char* kFirstCut = "@LTHFirstCut";
constexpr const char* kFullDepth = "@LTHFullDepth";
constexpr const char* kDegression = "@LTHDegression";
// The computed words of FANUC's form.
constexpr const char* kCycleShape = "@LTHCycleShape";
constexpr const char* kLeastCut = "@LTHLeastCut";
constexpr const char* kFinishAllowance = "@LTHFinishAllowance";
constexpr const char* kRootDiameter = "@LTHRootDiameter";
constexpr const char* kHeight = "@LTHHeight";
constexpr const char* kFirstCutDepth = "@LTHFirstCutDepth";
// The computed words of FANUC's G74 drilling cycle.
constexpr const char* kDrillPeckIncrements = "@LDPeckIncrements";
constexpr const char* kDrillRetract = "@LDRetract";
// The drilling toolpath breaks the chip after each peck with a rapid retract of this share
// of the peck; the cycle's retract is the same, so the control moves as the toolpath shows.
constexpr double kDrillRetractShare = 0.1;
// The boring operation's key that holds the G87 back-boring shift.
constexpr const char* kBackBoreShiftKey = "CAM_DrillSecondPeck";
// One finishing pass, no chamfer at the thread's end (the tool leaves straight, as the passes
// of the toolpath do) and a tool angle of 0: every pass goes in radially, as the toolpath's.
constexpr int32_t kFanucShape = 1 * 10000 + 0 * 100 + 0;

}  // namespace

void CGMachine::PlanLatheThreadCycle() {
  // A code system whose cycle has no word for these values writes its own sequence as it is.
  const CGSequenceItem* cycle = codeSystem_->FindSequence("$MOV_LatheThread_G76");
  if (!cycle) return;
  const bool linuxcnc = codeSystem_->FindCodeEntry(kPeakOffset, cycle->Mode, true) != nullptr;
  const bool fanuc = codeSystem_->FindCodeEntry(kHeight, cycle->Mode, true) != nullptr;
  if (!linuxcnc && !fanuc) return;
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
  if (fanuc) SetFanucThreadWords(cycle->Mode, words);
}

double CGMachine::LeastIncrement(const char* name, const std::string& mode) {
  const bool inch = P("@Current_Input_System_Act")->EqualsString("#Input_Inch");
  const double program = P(Known::kProgramCoordFactor)->NumericValueOr(1);
  const double drawing = P(Known::kDrawingCoordFactor)->NumericValueOr(1);
  const double toProgram = std::fabs(program) > 1e-12 ? drawing / program : 1;
  const CGCodeMapEntry* entry = codeSystem_->FindCodeEntry(name, mode, true);
  return std::pow(10.0, -(entry ? entry->PrecisionFor(inch ? "In" : "M") : 0)) / toProgram;
}

void CGMachine::SetFanucThreadWords(const std::string& mode, const gcode::ThreadCycleWords& words) {
  // The control reads the depths in its least increments, without a decimal point.
  auto increment = [&](const char* name) { return LeastIncrement(name, mode); };
  auto increments = [&](const char* name, double value) {
    const double count = std::round(value / increment(name));
    // Depths below the thread's radius of a word the control reads: far inside this range.
    if (!(std::fabs(count) < 2e9)) throw MachineFailure(gcode::LibraryString(181));
    P(name)->SetInt(static_cast<int32_t>(count));
  };
  P(kCycleShape)->SetInt(kFanucShape);
  increments(kLeastCut, words.leastCut);
  increments(kHeight, words.height);
  increments(kFirstCutDepth, words.firstCutDepth);
  P(kRootDiameter)->SetReal(words.rootDiameter);
  // The control roughs down to the depth less this allowance: written no smaller than it is,
  // the last roughing pass is never one beyond the schedule's.
  const double step = increment(kFinishAllowance);
  P(kFinishAllowance)->SetReal(std::ceil(words.finishAllowance / step - 1e-6) * step);
}

void CGMachine::PlanLatheDrillCycle() {
  const CGSequenceItem* cycle = codeSystem_->FindSequence("$MOV_LatheDrilling_G74");
  if (!cycle || !codeSystem_->FindCodeEntry(kDrillPeckIncrements, cycle->Mode, true)) return;
  const double start = P("@LDStartPosZ")->NumericValueOr(0);
  const double end = P("@LDEndPosZ")->NumericValueOr(0);
  double peck = P("@LDPeck")->NumericValueOr(0);
  // The toolpath drills a hole shorter than its peck, or one without a peck, in one feed.
  if (!(peck > 0) || peck > start - end) peck = start - end;
  const double count = std::round(peck / LeastIncrement(kDrillPeckIncrements, cycle->Mode));
  if (!std::isfinite(count) || count < 1 || count >= 2e9)
    throw MachineFailure(gcode::FormatText(185, {gcode::FormatReal4(peck)}));
  P(kDrillPeckIncrements)->SetInt(static_cast<int32_t>(count));
  P(kDrillRetract)->SetReal(kDrillRetractShare * peck);
}

void CGMachine::PlanBackBoreShift(host::Graphic& graphic) {
  const CGSequenceItem* cycle = codeSystem_->FindSequence("$MOV_BBC");
  if (!cycle || !codeSystem_->FindCodeEntry("@SecondPeck", cycle->Mode, false)) return;
  // The bar goes down and up the hole at rapid with its spindle stopped, shifted off the
  // centre so that its cutter clears the wall: without a shift the cutter meets the wall.
  // The hole it passes is smaller than the bore, so a shift of the tool's radius or more
  // puts the bar's own axis outside it.
  if (!CopyBlockSetProperty(graphic, kBackBoreShiftKey, "@SecondPeck", CGProperty::KindReal))
    throw MachineFailure(gcode::FormatText(186, {kBackBoreShiftKey}));
  const double shift = P("@SecondPeck")->NumericValueOr(0);
  const double radius = P("@ToolDiameter")->NumericValueOr(0) / 2;
  if (!(shift > 0) || (radius > 0 && !(shift < radius)))
    throw MachineFailure(gcode::FormatText(
        187, {kBackBoreShiftKey, gcode::FormatReal4(shift), gcode::FormatReal4(radius)}));
}
