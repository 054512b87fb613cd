// The milling family's start, properties and Finish services.
#include "MillFamilyCommand.h"

#include <variant>

#include "HostObjects.h"
#include "HostReport.h"
#include "MessageSink.h"
#include "OperationRowNames.h"
#include "OperationSelection.h"
#include "Tools.h"

namespace cmdkit {

namespace {

// The title of the box that says Finish could not make the operation.
inline constexpr const char* kFailureTitle = ui::kProductName;

std::string NoToolSetText(const std::string& operation) {
  return "The job has no tools: " + operation + " needs a tool.";
}

std::string EngineMissingText(const char* progId) {
  return std::string("the engine \"") + progId + "\" cannot be made";
}

}  // namespace

std::string FinishReportKey(const char* component) { return std::string(component) + ".Finish"; }

std::string UnitRefusalText(const std::string& unit, const std::string& operation) {
  return "The unit \"" + unit + "\" cannot be converted: " + operation + " needs the tool diameter in drawing units.";
}

CommandTable MillFamilyTable(const MillTableSource& s) {
  auto text = [&](int32_t id) { return id == 0 ? std::string() : s.text(id); };
  CommandTable t;
  t.component = s.component;
  t.description = text(s.description);
  t.path = text(s.menuPath);
  t.caption = text(s.caption);
  t.group = text(s.group);
  t.order = s.order;
  t.prompt = t.tip = text(s.tip);
  t.helpId = s.helpId;
  t.shape = ToolInfoShape::PromptColumns;
  t.wantsUpdates = true;
  if (s.familyMask) t.mask = com::Variant(kMillFamilyEventMask);
  t.firstPrompt = text(s.firstPrompt);
  t.undoName = text(s.title);
  t.connectFailureText = text(s.connectFailure);
  t.connectFailureTitle = s.connectFailureTitle;
  t.status = StatusForm::Operation;
  t.menuPicture = kMenuPictureSmall;
  t.start.modeFamily = s.modeWord ? ModeFamily::Toggle : ModeFamily::None;
  t.start.setupPanel = s.panelKind;
  t.start.keyboardHook = true;
  t.finishIndex = s.finishIndex;
  t.cancelIndex = s.cancelIndex;
  return t;
}

std::string MillFamilyCommand::Text(MillText t) const {
  const int32_t id = family_.textIds[static_cast<size_t>(t)];
  return id == 0 ? std::string() : family_.text(id);
}

CheckTexts MillFamilyCommand::Checks() const {
  return {.footer = Text(MillText::CheckFooter), .checkTitle = Text(MillText::CheckTitle),
          .toolPrefix = Text(MillText::ToolPrefix), .toolSuffix = Text(MillText::ToolSuffix),
          .toolTitle = Text(MillText::Title)};
}

std::shared_ptr<jobstore::NcJobStore> MillFamilyCommand::Store() const { return JobStore(App()); }

bool MillFamilyCommand::OnStart() {
  auto store = Store();
  auto tools = store ? store->GetToolSet() : nullptr;
  if (!tools || tools->ToolCount() == 0) {
    ui::MessageBox(NoToolSetText(family_.operationName), Text(MillText::Title));
    return false;
  }
  auto tool = tools->GetSelectedTool();
  if (!tool) return false;
  ParameterCheck check(Checks());
  if (!tool->CanDo(family_.operationWord)) return check.RefuseTool(*tool);
  auto engine = std::dynamic_pointer_cast<engines::OperationEngine>(host::CreateHostObject(App(), family_.engineProgId));
  // Without its engine the run still shows its rows, but no Finish can succeed: say so now,
  // not only when the user has picked everything.
  const std::string engineKey = std::string(family_.component) + ".Engine";
  if (!engine)
    ReportOnce(App(), engineKey, ReportName() + ": " + EngineMissingText(family_.engineProgId));
  else
    ClearReport(App(), engineKey);
  // The values of a selected operation of this kind carry over; another kind's do not.
  if (auto selected = SelectedOperationOfEngine(*store, family_.engineProgId);
      selected && engine && !engine->SetParameters(*selected))
    return false;
  engine_ = engine;
  OnStartRun();
  return true;
}

bool MillFamilyCommand::OnMakeProperties(host::Tool& tool) {
  auto store = Store();
  const bool ownOrder = !engine_ && !family_.rowsWithoutEngine.Rows().empty();
  SelectionCopy copy = family_.copy;
  copy.engineProgId = family_.engineProgId;
  return AttachOperationRows(tool.Properties(), ownOrder ? family_.rowsWithoutEngine : family_.rows,
                             engine_.get(), store.get(), copy);
}

jobstore::CAMToolPtr MillFamilyCommand::FinishTool(jobstore::NcJobStore& store) {
  auto tools = store.GetToolSet();
  auto selected = tools ? tools->GetSelectedTool() : nullptr;
  if (!selected) throw com::ComError(com::E_FAIL, "the job has no selected tool");
  if (!selected->CanDo(family_.operationWord)) {
    ParameterCheck(Checks()).RefuseTool(*selected);
    return nullptr;
  }
  const int32_t number = HostTool()->Properties().Item("ToolNumber")->Value().ToI4();
  auto tool = tools->GetToolByPosition(number);
  if (!tool) throw com::ComError(com::E_INVALIDARG, "no tool of the \"ToolNumber\" " + std::to_string(number));
  return tool;
}

void MillFamilyCommand::PassToEngine(const std::string& key, const com::Variant& value) {
  if (!engine_) throw com::ComError(com::E_FAIL, EngineMissingText(family_.engineProgId));
  if (!engine_->SetParameter(key, value))
    throw com::ComError(com::E_INVALIDARG, "the engine refuses the value of \"" + key + "\"");
}

namespace {

com::Variant ParameterValue(const EngineParameter& p, const jobstore::CAMTool& tool, const host::ToolProperties& props) {
  return p.source == ValueSource::Tool ? tool.GetPropByName(p.key) : props.Item(p.key)->Value();
}

}  // namespace

void MillFamilyCommand::PassFirstParameters(const jobstore::CAMTool& tool, size_t count) {
  const auto parameters = AreaEngineParameters();
  for (size_t i = 0; i < count && i < parameters.size(); ++i)
    PassToEngine(parameters[i].engineKey, ParameterValue(parameters[i], tool, HostTool()->Properties()));
}

OperationRequest MillFamilyCommand::NewRequest(const jobstore::CAMTool& tool, size_t first) {
  const host::ToolProperties& props = HostTool()->Properties();
  OperationRequest r;
  r.undoName = Text(MillText::Title);
  r.strictParameters = true;
  const auto parameters = AreaEngineParameters();
  for (size_t i = first; i < parameters.size(); ++i)
    r.parameters.emplace_back(parameters[i].engineKey, ParameterValue(parameters[i], tool, props));
  for (const char* key : kBlockSetRows)
    r.blockSetProperties.emplace_back(key, props.Item(key)->Value());
  return r;
}

void MillFamilyCommand::ShowCannotPerform(const std::string& line) const {
  ui::MessageBox(Text(MillText::CannotPerform), kFailureTitle, ui::Buttons::OK, ui::Icon::Error);
  const std::string key = FinishReportKey(family_.component);
  ReportOnce(App(), key, ReportName() + ": " + line);
  ClearReport(App(), key);
}

std::string MillFamilyCommand::ReportName() const {
  return *family_.operationName ? family_.operationName : family_.component;
}

bool MillFamilyCommand::CommitInOneStep(jobstore::NcJobStore& store, OperationRequest& request,
                                        const std::function<void(UndoScope&, OperationRequest&)>& make,
                                        const std::function<void(UndoScope&)>& afterCommit) {
  auto d = RunDrawing();
  if (!d || !engine_) {
    ShowCannotPerform(EngineMissingText(family_.engineProgId));
    return false;
  }
  std::string failure;
  try {
    RunInUndoScope(d, request.undoName, [&](UndoScope& scope) {
      make(scope, request);
      auto result = CommitOperation(d, *engine_, store, App(), request);
      if (const auto* refused = std::get_if<CommitFailure>(&result)) failure = refused->reason;
      if (failure.empty() && afterCommit) afterCommit(scope);
      return failure.empty();
    });
  } catch (const com::ComError& e) {
    failure = e.Description();
  }
  if (failure.empty()) return true;
  ShowCannotPerform(failure);
  return false;
}

}  // namespace cmdkit
