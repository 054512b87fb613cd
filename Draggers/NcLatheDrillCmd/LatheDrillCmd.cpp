// The lathe drilling command on the lathe cycle command base.
#include "LatheDrillCmd.h"

#include "CAMProps.h"
#include "DrillTexts.h"
#include "ObjectFactory.h"
#include "OperationSelection.h"

namespace lathedrillcmd {

// Takes the user from the menu entry to a committed drilling operation. The table and the traits
// built here are passed to the base class in the constructor and carry the texts, the property
// rows and the engine's id. On Finish the tool is checked first, then the speed and feed, then the
// remaining entries, and only after that is anything committed. The engine is shared across
// attempts, so values set before a refusal stay in it.
cmdkit::CommandTable LatheDrillTable() {
  cmdkit::CommandTable t = cmdkit::MenuTable(kComponent, {Text(text::kDescription), Text(text::kMenuPath),
                                                          Text(text::kCaption), Text(text::kGroup), kMenuOrder,
                                                          Text(text::kTip)}, kHelpId);
  lathecmd::SetCycleTable<text>(t, &Text, kEventMask, text::kDefineParameters, kSetupKind, kFinishItem);
  t.undoName = kUndoName;
  return t;
}

const cmdkit::ToolProperties& DrillEngineRows() {
  using com::Variant;
  using com::VarType;
  // Built on the first call and kept, so the returned reference stays valid. The row order is the
  // order of the properties. Without an engine the fallbacks remain, for example depth -1.0 and
  // first peck 0.2.
  static const cmdkit::ToolProperties rows({
      {.displayName = camprops::DrillStartPosZName, .tag = 301, .engineKey = "CAM_LatheDrillStartPosZ",
       .fallback = Variant(0.1), .unitRefresh = true},
      // A depth is a length like any other: kept as a double, whatever fraction is typed.
      {.displayName = camprops::DrillDepthName, .tag = 302, .engineKey = "CAM_LatheDrillDepth",
       .fallback = Variant(-1.0), .unitRefresh = true},
      {.name = "Feed", .tag = -10, .engineKey = "Feed", .fallback = Variant(4.5), .unitRefresh = true},
      {.displayName = camprops::SpeedName, .tag = -9, .type = VarType::I2, .engineKey = "Speed",
       .fallback = Variant(int16_t{1300}), .unitRefresh = true},
      {.name = "CAM_SpeedFactor", .tag = -14, .type = VarType::I2, .engineKey = "CAM_SpeedFactor",
       .fallback = Variant(int16_t{1}), .unitRefresh = true},
      {.name = "CAM_FeedFactor", .tag = -15, .type = VarType::I2, .engineKey = "CAM_FeedFactor",
       .fallback = Variant(int16_t{1}), .unitRefresh = true},
      {.name = "CAM_LatheDrillCycle", .tag = -300, .type = VarType::String, .engineKey = "CAM_LatheDrillCycle",
       .fallback = Variant("G74"), .unitRefresh = true},
      {.name = "CAM_DrillFirstPeck", .tag = -201, .engineKey = "CAM_DrillFirstPeck", .fallback = Variant(0.2),
       .unitRefresh = true},
      lathecmd::UnitsRow(-206),
  });
  return rows;
}

const cmdkit::ToolProperties& DrillCommonRows() {
  static const cmdkit::ToolProperties rows(
      {lathecmd::GroupRow(), lathecmd::WorkOffsetRow(), lathecmd::ToolNumberRow()});
  return rows;
}

lathecmd::CycleTraits LatheDrillTraits() {
  lathecmd::CycleTraits t = lathecmd::MakeCycleTraits(
      kOperationWord, kEngineProgId, lathecmd::CycleTextsOf<text>(&Text), DrillEngineRows(), DrillCommonRows());
  // Both names must match rows of DrillEngineRows: speed goes by its display name, feed by its
  // fixed name.
  t.speedRow = camprops::SpeedName();
  t.feedRow = "Feed";
  return t;
}

bool CheckFeedSpeed(double speed, double feed) {
  cmdkit::CheckTexts texts;
  texts.footer = Text(text::kCheckFooter);
  texts.checkTitle = Text(text::kCheckTitle);
  cmdkit::ParameterCheck check(texts);
  // Speed is tested first, so 0 and 0 gives one box, about speed. The comparison is strict:
  // exactly 0.000001 passes.
  if (speed < kLeastFeedSpeed) return check.Fail(Text(text::kSpeedZero));
  if (feed < kLeastFeedSpeed) return check.Fail(Text(text::kFeedZero));
  return true;
}

std::vector<cmdkit::MenuEntry> WFLatheDrillTool::MenuEntries() const {
  // The positions must match MenuItem: setup 0, finish 1, cancel 2.
  return {{Text(text::kSetup), "", "", true}, {Text(text::kFinish), "", "", true}, {Text(text::kCancel), "", "", true}};
}

void WFLatheDrillTool::OnMenuCommand(int32_t index) {
  if (index == kSetupItem) Setup().DoModal(kSetupKind, HostTool());
}

std::optional<cmdkit::NamedValues> WFLatheDrillTool::DrillParameters() {
  const std::string speedName = camprops::SpeedName();
  // Pairs the engine's key with the property's name; the array order is the order in which the
  // engine receives the values.
  const std::pair<const char*, std::string> keys[] = {
      {"CAM_LatheDrillStartPosZ", camprops::DrillStartPosZName()},
      {"CAM_LatheDrillDepth", camprops::DrillDepthName()},
      {"Speed", speedName},
      {"Feed", "Feed"},
      {"CAM_SpeedFactor", "CAM_SpeedFactor"},
      {"CAM_FeedFactor", "CAM_FeedFactor"},
      {"CAM_DrillFirstPeck", "CAM_DrillFirstPeck"}};
  cmdkit::NamedValues values;
  for (const auto& [engineKey, entry] : keys) {
    const auto v = ReadEntry(entry);
    // One unreadable entry drops the whole list, so a partial set never reaches Commit.
    if (!v) return std::nullopt;
    // The number read serves only as the check; the value handed on is the entry's own.
    values.emplace_back(engineKey, Entry(entry));
  }
  return values;
}

void WFLatheDrillTool::TakeToolCuttingData(jobstore::CAMTool& tool, bool /*inch*/) {
  if (auto store = Store()) cmdkit::BoundPecks(HostTool()->Properties(), *store, tool, {"CAM_DrillFirstPeck"});
}

bool WFLatheDrillTool::OnFinish() {
  auto store = FinishToolCheck();
  if (!store) return false;
  auto tools = store->GetToolSet();
  auto tool = tools ? tools->GetToolByPosition(curToolNumber_) : nullptr;
  if (Engine()) {
    // Set ahead of the checks below, so a refused speed still leaves this attempt's tool number
    // and diameter in the engine.
    Engine()->SetParameter("ToolNumber", com::Variant(curToolNumber_));
    if (tool) Engine()->SetParameter("Diameter", com::Variant(tool->GetPropByName("Diameter").ToDouble()));
    const auto speed = ReadEntry(camprops::SpeedName());
    // Feed is read only once speed was readable, so one attempt doesn't report both entries.
    const auto feed = speed ? ReadEntry("Feed") : std::nullopt;
    if (!speed || !feed || !CheckFeedSpeed(*speed, *feed)) return false;
    auto parameters = DrillParameters();
    if (!parameters) return false;
    Commit(std::move(*parameters), kUndoName);
  }
  // Reached after a commit, or directly when there is no engine; every refusal returns earlier and
  // keeps the outline.
  RemoveWorkContourGraphic();
  Prompt(Text(text::kDefineParameters));
  RefreshMenu();
  return false;  // the command waits for the next operation
}

void RegisterNcLatheDrillCmd() {
  RegisterTexts();
  cmdkit::RegisterCommand<WFLatheDrillTool>(kProgId, kClsid);
}

}  // namespace lathedrillcmd
