// The tapping command: its table, rows, engine order and check.
#include "TappingCmd.h"

#include "CAMProps.h"
#include "CheckMessages.h"
#include "HoleLevels.h"
#include "ObjectFactory.h"
#include "TappingTexts.h"
#include "ToolReading.h"
#include "Tools.h"

namespace tappingcmd {

namespace {

// Sets up the tapping command on the shared hole command with one row of its own, the tap cycle,
// added to the rows HoleRows supplies. The constructor passes traits and rows to HoleCommand; at
// the check, CheckValues fills a TapInput from rows, tool and drawing, and FirstTapFault decides
// whether it passes. Fault messages are fixed strings, while menu and prompt texts are looked up
// by number.
constexpr int32_t kUnitsTag = -221;

const char* FaultLine(cmdkit::TapFault fault) {
  using cmdkit::TapFault;
  switch (fault) {
    case TapFault::ToolDiameterZero: return fixed::kToolDiameterZero;
    case TapFault::SpeedZero: return fixed::kSpeedZero;
    case TapFault::FeedZero: return fixed::kFeedZero;
    case TapFault::PitchZero: return fixed::kPitchZero;
    case TapFault::RapidNotAboveTop: return fixed::kRapidBelowTop;
    case TapFault::ClearBelowTop: return fixed::kClearBelowTop;
    case TapFault::DepthNotBelowTop: return fixed::kTopBelowDepth;
    // Unreached from TappingFaultText for the feed and unit faults, which it answers before
    // calling this.
    default: return "";
  }
}

}  // namespace

// The feed and unit messages stand alone; the others get an empty line and the footer after them.
std::string TappingFaultText(cmdkit::TapFault fault, const cmdkit::TapInput& in) {
  if (fault == cmdkit::TapFault::FeedOffPitch) return fixed::kCorrectFeed;
  if (fault == cmdkit::TapFault::UnknownUnit) return cmdkit::UnknownUnitText(in.toolMeasure, in.drawingUnit);
  return std::string(FaultLine(fault)) + cmdkit::kMessageLineBreak + cmdkit::kMessageLineBreak + fixed::kCheckFooter;
}

namespace {

// Built once and shared by all instances. There is one table here, with no second set for a run
// without an engine.
const cmdkit::ToolProperties& TappingRows() {
  using com::Variant;
  using com::VarType;
  static const cmdkit::ToolProperties rows = cmdkit::HoleRows(
      {{.name = "CAM_TapCicle", .tag = -220, .type = VarType::String, .engineKey = "CAM_TapCicle",
        .fallback = Variant("G74")}},
      kUnitsTag, true);
  return rows;
}

// The tool's pitch and the cycle row are the two names this command adds to the common level
// order.
std::vector<cmdkit::EngineParameter> TappingEngineOrder() {
  return cmdkit::LevelEngineOrder({"CAM_ToolPitch"}, {"CAM_TapCicle"});
}

cmdkit::HoleTraits TappingTraits() {
  constexpr const char* kWord = camprops::OperationWord(camprops::OpKind::Tapping);
  // The name tapCycleRow must match the row in TappingRows and the entry in the engine order. The
  // failure title is looked up as the traits are built, so it is settled for a command once
  // constructed.
  return cmdkit::WithHoleTexts(
      {.component = kComponent, .description = fixed::kDescription, .order = 500, .helpId = 1048,
       .connectFailureTitle = fixed::kTitle, .undoName = fixed::kTitle, .engineProgId = kEngineProgId,
       .operationWord = kWord, .setupKind = kWord,
       .checkTexts = {.footer = fixed::kCheckFooter, .checkTitle = fixed::kCheckTitle},
       .failureTitle = Text(text::kTitle), .depthWithinToolAndStock = true, .tapCycleRow = "CAM_TapCicle",
       .engineOrder = TappingEngineOrder},
      kHoleTexts, Text);
}

}  // namespace

WFTappingTool::WFTappingTool() : HoleCommand(TappingTraits(), TappingRows()) {}

bool WFTappingTool::CheckValues(const host::ToolProperties& props, jobstore::CAMTool& tool,
                                cmdkit::ParameterCheck& check) {
  auto d = Drawing();
  // Reads the levels under their default names, and falls back to "mm" when there is no drawing.
  const cmdkit::TapInput in{.levels = cmdkit::ReadHoleLevels(props),
                            .toolDiameter = enginekit::ToolNumber(tool, "Diameter"),
                            .toolPitch = enginekit::ToolNumber(tool, "CAM_ToolPitch"),
                            .toolMeasure = enginekit::ToolText(tool, "Measure"),
                            .drawingUnit = d ? cmdkit::LinearUnit(*d) : "mm"};
  const auto fault = cmdkit::FirstTapFault(in);
  return fault ? check.FailAs(TappingFaultText(*fault, in), fixed::kCheckTitle) : true;
}

void RegisterNcTappingCmd() {
  RegisterTexts();
  cmdkit::RegisterCommand<WFTappingTool>(kProgId, kClsid);
}

}  // namespace tappingcmd
