// The drilling command: its table, rows, engine order and check.
#include "DrillingCmd.h"

#include "CAMProps.h"
#include "DrillingTexts.h"
#include "MessageSink.h"
#include "ObjectFactory.h"
#include "Tools.h"

namespace drillingcmd {

namespace {

// The setup object's sheet and panel of drilling (DoModalDrillingSetup ...).
constexpr const char* kUndoName = "CAM Drilling";
constexpr const char* kTip = "Start Drilling function";
// Handed to HoleRows beside the drilling rows. The run's row list shows it as the tag of
// CAM_UnitsSystem, right after CAM_DrillDwellAtTop, so no drilling row may take -206.
constexpr int32_t kUnitsTag = -206;

// The switch has no default label, so a compiler can warn when LevelFault gains an enumerator
// without a text. A value outside the five cases falls through to the general text 117.
int32_t FaultText(cmdkit::LevelFault fault) {
  switch (fault) {
    case cmdkit::LevelFault::SpeedZero: return text::kSpeedZero;
    case cmdkit::LevelFault::FeedZero: return text::kFeedZero;
    case cmdkit::LevelFault::RapidNotAboveTop: return text::kRapidBelowTop;
    case cmdkit::LevelFault::ClearBelowTop: return text::kClearBelowTop;
    case cmdkit::LevelFault::DepthNotBelowTop: return text::kTopBelowDepth;
  }
  return text::kCannotPerform;
}

}  // namespace

namespace {

// The rows are built once, on the first call, and the reference stays valid for the rest of the
// program. Their order here is the order of the property list, not the order of the tags: -205
// stands before -204.
const cmdkit::ToolProperties& DrillingRows() {
  using com::Variant;
  using com::VarType;
  static const cmdkit::ToolProperties rows = cmdkit::HoleRows(
      {
          {.name = "CAM_DrillCicle", .tag = -200, .type = VarType::String, .engineKey = "CAM_DrillCicle",
           .fallback = Variant("G73")},
          {.name = "CAM_DrillFirstPeck", .tag = -201, .engineKey = "CAM_DrillFirstPeck", .fallback = Variant(0.2),
           .unitRefresh = true},
          {.name = "CAM_DrillSecondPeck", .tag = -202, .engineKey = "CAM_DrillSecondPeck", .fallback = Variant(0.3),
           .unitRefresh = true},
          {.name = "CAM_DrillDwellAtBottom", .tag = -203, .type = VarType::I4, .engineKey = "CAM_DrillDwellAtBottom",
           .fallback = Variant(int16_t{0})},
          {.name = "CAM_DrillLastPeck", .tag = -205, .engineKey = "CAM_DrillLastPeck", .fallback = Variant(0.3),
           .unitRefresh = true},
          {.name = "CAM_DrillDwellAtTop", .tag = -204, .type = VarType::I4, .engineKey = "CAM_DrillDwellAtTop",
           .fallback = Variant(int16_t{0})},
      },
      kUnitsTag, true);
  return rows;
}

// Adds the six drilling names to the common level parameters, in the order the engine receives
// them. Each name is also an engineKey in DrillingRows, so a rename has to be made in both places.
std::vector<cmdkit::EngineParameter> DrillingEngineOrder() {
  return cmdkit::LevelEngineOrder({}, {"CAM_DrillCicle", "CAM_DrillFirstPeck", "CAM_DrillSecondPeck",
                                       "CAM_DrillDwellAtBottom", "CAM_DrillLastPeck", "CAM_DrillDwellAtTop"});
}

cmdkit::HoleTraits DrillingTraits() {
  // One word serves as both operationWord and setupKind, so the two can't drift apart.
  constexpr const char* kWord = camprops::OperationWord(camprops::OpKind::Drilling);
  return cmdkit::WithHoleTexts({.component = kComponent, .order = 200, .tip = kTip, .helpId = 1019,
                                .connectFailureTitle = "NcDrillingCmd.Run", .undoName = kUndoName,
                                .engineProgId = kEngineProgId, .operationWord = kWord, .setupKind = kWord,
                                .depthWithinToolAndStock = true,
                                .peckRows = {"CAM_DrillFirstPeck", "CAM_DrillSecondPeck", "CAM_DrillLastPeck"},
                                .engineOrder = DrillingEngineOrder},
                               kHoleTexts, Text);
}

}  // namespace

WFDrillingTool::WFDrillingTool() : HoleCommand(DrillingTraits(), DrillingRows()) {}

// The planes are looked at only when speed and feed pass. With feed -1 and depth 5 over a top of 0
// both groups fail, and the answer is 121 for the feed, not 125 for the depth.
std::optional<int32_t> FirstFailedDrillingCheck(const cmdkit::HoleLevels& levels) {
  auto fault = cmdkit::FirstRateFault(levels);
  if (!fault) fault = cmdkit::FirstPlaneFault(levels);
  if (!fault) return std::nullopt;
  return FaultText(*fault);
}

// Uses the row values alone; the tool has no part in the result. On a fault the answer is whatever
// check.Fail returns for the text.
bool WFDrillingTool::CheckValues(const host::ToolProperties& props, jobstore::CAMTool&,
                                 cmdkit::ParameterCheck& check) {
  const auto failed = FirstFailedDrillingCheck(cmdkit::ReadHoleLevels(props));
  return failed ? check.Fail(Text(*failed)) : true;
}

void RegisterNcDrillingCmd() {
  RegisterTexts();
  cmdkit::RegisterCommand<WFDrillingTool>(kProgId, kClsid);
}

}  // namespace drillingcmd
