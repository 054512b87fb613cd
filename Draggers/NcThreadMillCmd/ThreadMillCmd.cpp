// The thread-milling command: its table, rows, engine order and thread check.
#include "ThreadMillCmd.h"

#include <cmath>

#include "CAMProps.h"
#include "ComError.h"
#include "HoleLevels.h"
#include "MathConstants.h"
#include "MessageSink.h"
#include "ObjectFactory.h"
#include "ThreadMillTexts.h"
#include "ToolReading.h"
#include "Tools.h"

namespace threadmillcmd {

namespace {

// Continues the tags of the command's own rows, which end at -264 in ThreadMillRows.
constexpr int32_t kUnitsTag = -265;
// Values below this are taken for zero; the flanks' depth is compared with it too.
constexpr double kThreadTolerance = 1e-6;
using kcam::kPi;
constexpr const char* kInch = "in";
// Both words are compared letter for letter with the CAM_MillThreadDirection row, whose fallback
// is "External", so the spelling has to match in all these places.
constexpr const char* kExternal = "External";
constexpr const char* kInternal = "Internal";


// A missing row is an error and not an empty text: the ComError leaves CheckValues, which does not
// catch it.
std::string TextOf(const host::ToolProperties& props, const std::string& name) {
  auto p = props.Find(name);
  if (!p) throw com::ComError(com::E_INVALIDARG, "the property \"" + name + "\" is missing");
  return p->Value().ToString();
}

// The tool's pitches and the cutting pitch must agree: one pitch exactly, or within the
// tool's range; compared as given.
bool PitchFitsTool(const ThreadInput& in) {
  // A tool for one pitch has equal ends and takes just that value. With ends of 1.0 and 2.0, a
  // pitch of 1.5 fits and so do both ends, while 2.5 does not.
  if (in.pitchMax == in.pitchMin) return in.pitch == in.pitchMax;
  return in.pitch >= in.pitchMin && in.pitch <= in.pitchMax;
}

// The first fault wins, so pitch and thread diameter are reported before the tool's own data. All
// values must be above the tolerance before the pitch is compared with the tool's range.
std::optional<ThreadFault> ValueFault(const ThreadInput& in) {
  using namespace text;
  if (in.pitch < kThreadTolerance) return ThreadFault{kPitchZero, kCheckParameters, kCheckTitle};
  if (in.threadDiameter < kThreadTolerance) return ThreadFault{kDiameterZero, kCheckParameters, kCheckTitle};
  if (in.toolDiameter < kThreadTolerance) return ThreadFault{kToolDiameterZero, kCheckToolData, kCheckTitle};
  if (in.pitchMax < kThreadTolerance) return ThreadFault{kPitchMaxZero, kCheckToolData, kCheckTitle};
  if (in.pitchMin < kThreadTolerance) return ThreadFault{kPitchMinZero, kCheckToolData, kCheckTitle};
  if (!PitchFitsTool(in)) return ThreadFault{kPitchNotOfTool, kChangeTool, kCheckTitle};
  return std::nullopt;
}

}  // namespace

std::optional<ThreadFault> FirstThreadFault(const ThreadInput& in) {
  // This has to come first: it turns away a pitch of zero, by which an inch tool's conversion
  // below would divide.
  if (auto fault = ValueFault(in)) return fault;
  // The pitch per thread and the tool's diameter in the drawing's unit.
  const auto scale = enginekit::ToolUnitScale(in.toolMeasure, in.drawingUnit);
  // Without a scale between the two units nothing further can be compared. Text number 0 tells
  // CheckValues to build the message from the unit names.
  if (!scale) return ThreadFault{0, 0, text::kCheckTitle};
  // An inch tool gives its pitch as threads per inch. For 20 threads and a scale of 25.4 to
  // millimetres, p is 1 / 20 x 25.4 = 1.27; a metric tool's pitch is only scaled.
  const double p = (in.toolMeasure == kInch ? 1 / in.pitch : in.pitch) * *scale;
  const double toolDiameter = in.toolDiameter * *scale;
  // The flanks of the sharp thread: D − h is its minor diameter.
  const double h = 2 * p * std::sin(kPi / 3);
  // The thread diameter is used unscaled, as a value in the drawing's unit. For a diameter of 10
  // and a pitch of 1.5, h is about 2.598 and the minor diameter about 7.402.
  const double minor = in.threadDiameter - h;
  using namespace text;
  // An external thread needs some core left: a diameter of 2 with a pitch of 1.5 gives 2 - 2.598,
  // below zero, and is refused.
  if (in.direction == kExternal && minor < kThreadTolerance) return ThreadFault{kPitchTooLarge, kCheckParameters, kCheckTitle};
  // For an internal thread the tool must be smaller than the minor diameter; an equal one is
  // refused. This fault has no second paragraph and uses the plain title.
  if (in.direction == kInternal && minor <= toolDiameter) return ThreadFault{kToolTooLarge, 0, kTitle};
  // The thread must be deeper than one pitch. With the top at 0 and a pitch of 1.5, a depth of
  // -1.5 is still refused because of the added tolerance.
  if (in.top - in.depth < p + kThreadTolerance) return ThreadFault{kDepthBelowPitch, kCheckParameters, kCheckTitle};
  return std::nullopt;
}

namespace {

const cmdkit::ToolProperties& ThreadMillRows() {
  using com::Variant;
  using com::VarType;
  // Built once, on the first call, and kept for the program's life, so the returned reference
  // stays valid. Diameter and pitch are lengths and carry unitRefresh; the three text rows do not.
  static const cmdkit::ToolProperties rows = cmdkit::HoleRows(
      {
          {.name = "CAM_MillThreadDiameter", .tag = -260, .engineKey = "CAM_MillThreadDiameter",
           .fallback = Variant(1.0), .unitRefresh = true},
          {.name = "CAM_MillThreadHand", .tag = -261, .type = VarType::String, .engineKey = "CAM_MillThreadHand",
           .fallback = Variant("Right Hand")},
          {.name = "CAM_MillThreadDirection", .tag = -262, .type = VarType::String,
           .engineKey = "CAM_MillThreadDirection", .fallback = Variant("External")},
          {.name = "CAM_MillThreadPitch", .tag = -263, .engineKey = "CAM_MillThreadPitch",
           .fallback = Variant(int16_t{5}), .unitRefresh = true},
          {.name = "CAM_MillThreadSpindleRotation", .tag = -264, .type = VarType::String,
           .engineKey = "CAM_MillThreadSpindleRotation", .fallback = Variant("Normal")},
      },
      kUnitsTag, false);
  return rows;
}

std::vector<cmdkit::EngineParameter> ThreadMillEngineOrder() {
  // These names must match the engine keys in ThreadMillRows; the order here is separate from the
  // order of the rows.
  return cmdkit::LevelEngineOrder({}, {"CAM_MillThreadDiameter", "CAM_MillThreadHand", "CAM_MillThreadDirection",
                                       "CAM_MillThreadPitch", "CAM_MillThreadSpindleRotation"});
}

cmdkit::HoleTraits ThreadMillTraits() {
  // pitchRow must name a row of ThreadMillRows, and engineOrder takes the function itself, not its
  // result.
  return cmdkit::WithHoleTexts({.component = kComponent, .order = 300, .helpId = 1009,
                                .connectFailureTitle = "NcThreadMillCmd.Run", .engineProgId = kEngineProgId,
                                .operationWord = camprops::OperationWord(camprops::OpKind::ThreadMilling),
                                .setupKind = "MillThread", .depthWithinToolAndStock = true,
                                .pitchRow = "CAM_MillThreadPitch", .engineOrder = ThreadMillEngineOrder},
                               kHoleTexts, Text);
}

}  // namespace

WFThreadTool::WFThreadTool() : HoleCommand(ThreadMillTraits(), ThreadMillRows()) {}

// Joins two sources: the thread and the levels come from the edited properties, the diameter,
// pitch range and unit from the tool. FirstThreadFault decides on the plain values, and this
// method only turns its answer into a message. Without a drawing the unit is taken as millimetres.
bool WFThreadTool::CheckValues(const host::ToolProperties& props, jobstore::CAMTool& tool,
                               cmdkit::ParameterCheck& check) {
  auto d = Drawing();
  const ThreadInput in{.pitch = cmdkit::ReadNumber(props, "CAM_MillThreadPitch"),
                       .threadDiameter = cmdkit::ReadNumber(props, "CAM_MillThreadDiameter"),
                       .direction = TextOf(props, "CAM_MillThreadDirection"),
                       .top = cmdkit::ReadNumber(props, camprops::TopOfMaterialName()),
                       .depth = cmdkit::ReadNumber(props, camprops::DepthName()),
                       .toolDiameter = enginekit::ToolNumber(tool, "Diameter"),
                       .pitchMax = enginekit::ToolNumber(tool, "CAM_ToolPitchMax"),
                       .pitchMin = enginekit::ToolNumber(tool, "CAM_ToolPitchMin"),
                       .toolMeasure = enginekit::ToolText(tool, "Measure"),
                       .drawingUnit = d ? cmdkit::LinearUnit(*d) : "mm"};
  const auto fault = FirstThreadFault(in);
  if (!fault) return true;
  // Number 0 marks units that cannot be converted, so the message names both units instead of
  // using a fixed text.
  if (fault->text == 0)
    return check.FailAs(cmdkit::UnknownUnitText(in.toolMeasure, in.drawingUnit), Text(fault->title));
  // The advice follows after a blank line, but only where the fault has one; a tail of 0 adds
  // nothing.
  const std::string tail = fault->tail ? cmdkit::kMessageLineBreak + std::string(cmdkit::kMessageLineBreak) + Text(fault->tail) : "";
  return check.FailAs(Text(fault->text) + tail, Text(fault->title));
}

void RegisterNcThreadMillCmd() {
  RegisterTexts();
  cmdkit::RegisterCommand<WFThreadTool>(kProgId, kClsid);
}

}  // namespace threadmillcmd
