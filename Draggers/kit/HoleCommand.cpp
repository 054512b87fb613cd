// The hole-family command: start, centre picks, local menu and Finish.
#include "HoleCommand.h"

#include <cctype>
#include <cmath>
#include <optional>
#include <variant>

#include "AreaParameters.h"
#include "CAMProps.h"
#include "ComError.h"
#include "HostObjects.h"
#include "HostReport.h"
#include "MessageSink.h"
#include "OperationRowNames.h"
#include "OperationSelection.h"

namespace cmdkit {

namespace {


// Writes a value in the type the property already has; an empty value changes nothing.
void SetProperty(host::ToolProperties& props, const std::string& name, const com::Variant& value) {
  auto p = props.Find(name);
  if (value.IsEmpty() || !p) return;
  p->SetValue(value.ChangeType(p->Value().Type()));
}

// The property's value; a property that is gone raises an error naming it.
com::Variant PropertyValue(const host::ToolProperties& props, const std::string& name) {
  auto p = props.Find(name);
  if (!p) throw com::ComError(com::E_INVALIDARG, "the property \"" + name + "\" is missing");
  return p->Value();
}

// A number the value holds, or nothing.
std::optional<double> NumberIn(const com::Variant& v) {
  if (v.IsEmpty() || !v.IsNumeric()) return std::nullopt;
  const double d = v.ToDouble();
  return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// The pitch row within the tool's pitches: outside them it becomes the smallest.
void TakeToolPitch(host::ToolProperties& props, const jobstore::CAMTool& tool, const std::string& row) {
  auto p = props.Find(row);
  if (!p) return;
  try {
    const auto least = NumberIn(tool.GetPropByName("CAM_ToolPitchMin"));
    const auto most = NumberIn(tool.GetPropByName("CAM_ToolPitchMax"));
    if (!least || !most || !(*least > 0) || *most < *least) return;  // refused by name at Finish
    const auto pitch = NumberIn(p->Value());
    if (pitch && *pitch >= *least && *pitch <= *most) return;
    p->SetValue(com::Variant(*least).ChangeType(p->Value().Type()));
  } catch (const com::ComError& e) {
    if (!IsConversionFailure(e)) throw;
    // A pitch that holds no number is refused at Finish, naming it.
  }
}

// The tapping cycle that turns the tap the way it cuts.
void TakeTapCycle(host::ToolProperties& props, const jobstore::CAMTool& tool, const std::string& row) {
  try {
    const com::Variant rotation = tool.GetPropByName("CAM_ToolRotation");
    std::string turn = rotation.IsString() ? rotation.StringRef() : std::string();
    for (char& ch : turn) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    SetProperty(props, row, com::Variant(turn == "CCW" ? "G74" : "G84"));
  } catch (const com::ComError& e) {
    if (!IsConversionFailure(e)) throw;
    // A cycle entry that cannot take the text keeps its cycle; Finish checks it against the tap.
  }
}

}  // namespace

HoleTraits WithHoleTexts(HoleTraits traits, const HoleTextIds& ids, std::string (*text)(int32_t)) {
  const auto take = [text](std::string& field, int32_t id) {
    if (id != 0) field = text(id);
  };
  take(traits.description, ids.description);
  take(traits.path, ids.path);
  take(traits.caption, ids.caption);
  take(traits.group, ids.group);
  take(traits.prompt, ids.prompt);
  take(traits.connectFailureText, ids.connectFailure);
  take(traits.undoName, ids.undoName);
  take(traits.menu.setup, ids.setup);
  take(traits.menu.stepBack, ids.stepBack);
  take(traits.menu.finish, ids.finish);
  take(traits.menu.cancel, ids.cancel);
  take(traits.pickPrompt, ids.pickPrompt);
  take(traits.checkTexts.footer, ids.footer);
  take(traits.checkTexts.checkTitle, ids.checkTitle);
  take(traits.checkTexts.toolPrefix, ids.toolPrefix);
  take(traits.checkTexts.toolSuffix, ids.toolSuffix);
  take(traits.checkTexts.toolTitle, ids.toolTitle);
  take(traits.failureText, ids.failure);
  return traits;
}

CommandTable HoleTable(const HoleTraits& traits) {
  CommandTable t;
  t.component = traits.component;
  t.description = traits.description;
  t.path = traits.path;
  t.caption = traits.caption;
  t.group = traits.group;
  t.order = traits.order;
  t.prompt = traits.prompt;
  t.tip = traits.tip.empty() ? traits.prompt : traits.tip;
  t.helpId = traits.helpId;
  t.connectFailureText = traits.connectFailureText;
  t.connectFailureTitle = traits.connectFailureTitle;
  t.undoName = traits.undoName;
  t.firstPrompt = traits.pickPrompt;
  t.shape = ToolInfoShape::PromptColumns;
  t.wantsUpdates = true;
  t.mask = com::Variant(kHoleEventMask);
  t.menuPicture = kMenuPictureSmall;
  t.status = StatusForm::Operation;
  t.start.deselect = false;
  t.start.paperUnitInch = false;
  t.start.setupPanel = traits.setupKind;
  t.start.keyboardHook = true;
  t.start.ucsToWorld = traits.ucsToWorld;
  t.finishIndex = traits.finishIndex;
  t.cancelIndex = traits.cancelIndex;
  return t;
}

void AppendLevelParameters(std::vector<EngineParameter>& order) {
  using namespace camprops;
  order.push_back({"ClearPlaneHeight", ClearZPlaneName()});
  order.push_back({"RapidZPlane", RapidZPlaneName()});
  AppendDepthSpeedFeed(order);
}

std::vector<EngineParameter> LevelEngineOrder(std::initializer_list<const char*> toolValues,
                                              std::initializer_list<const char*> ownRows) {
  std::vector<EngineParameter> order = {{"ToolNumber", "", ValueSource::ToolNumber},
                                        {"Diameter", "Diameter", ValueSource::Tool}};
  for (const char* key : toolValues) order.push_back({key, key, ValueSource::Tool});
  AppendLevelParameters(order);
  for (const char* key : ownRows) order.push_back({key, key});
  return order;
}

std::string UnknownUnitText(const std::string& toolMeasure, const std::string& drawingUnit) {
  return "The tool's unit \"" + toolMeasure + "\" or the drawing's unit \"" + drawingUnit +
         "\" cannot be converted: the check needs the tool in drawing units.";
}

ToolProperties HoleRows(const std::vector<ParameterRow>& own, int32_t unitsTag, bool topFollowsUnits) {
  using com::Variant;
  using com::VarType;
  std::vector<ParameterRow> rows = {
      {.displayName = camprops::ClearZPlaneName, .tag = 6, .engineKey = "ClearPlaneHeight",
       .fallback = Variant(int16_t{1}), .unitRefresh = true},
      {.displayName = camprops::TopOfMaterialName, .tag = 7, .engineKey = "MaterialZTop",
       .fallback = Variant(int16_t{0}), .unitRefresh = topFollowsUnits},
      {.displayName = camprops::DepthName, .tag = 8, .engineKey = "FinalZDepth",
       .fallback = Variant(int16_t{-1}), .unitRefresh = true},
      {.displayName = camprops::RapidZPlaneName, .tag = -5, .engineKey = "RapidZPlane",
       .fallback = Variant(int16_t{2}), .unitRefresh = true},
      {.name = "Feed", .tag = -10, .engineKey = "Feed", .fallback = Variant(4.5), .unitRefresh = true},
      {.displayName = camprops::SpeedName, .tag = -9, .engineKey = "Speed", .fallback = Variant(int16_t{1300})},
      {.name = "CAM_SpeedFactor", .tag = -14, .engineKey = "CAM_SpeedFactor", .fallback = Variant(int16_t{1})},
      {.name = "CAM_FeedFactor", .tag = -15, .engineKey = "CAM_FeedFactor", .fallback = Variant(int16_t{1})},
  };
  rows.insert(rows.end(), own.begin(), own.end());
  rows.push_back({.name = kUnitsSystemProperty, .tag = unitsTag, .type = VarType::I4, .fallback = Variant(int32_t{0})});
  AppendOperationRows(rows);
  return ToolProperties(std::move(rows));
}

void TakeSelectionValues(host::ToolProperties& props, jobstore::NcJobStore& store, const HoleTraits& traits) {
  const auto tool = TakeSelectedOperationRows(props, store, SetProperty, traits.engineProgId);
  if (!tool) return;
  SetProperty(props, camprops::SpeedName(), tool->GetPropByName("Speed"));
  SetProperty(props, "Feed", tool->GetPropByName("Feed"));
  SetProperty(props, "CAM_SpeedFactor", tool->GetPropByName("CAM_SpeedFactor"));
  SetProperty(props, "CAM_FeedFactor", tool->GetPropByName("CAM_FeedFactor"));
  for (const auto& name : traits.toolValueRows) SetProperty(props, name, tool->GetPropByName(name));
  if (traits.depthWithinToolAndStock) BoundHoleDepths(props, store, *tool, traits.peckRows);
  if (!traits.pitchRow.empty()) TakeToolPitch(props, *tool, traits.pitchRow);
  if (!traits.tapCycleRow.empty()) TakeTapCycle(props, *tool, traits.tapCycleRow);
}

HoleCommand::HoleCommand(HoleTraits traits, const ToolProperties& rows)
    : CommandBase(HoleTable(traits)), traits_(std::move(traits)), rows_(rows) {}

bool HoleCommand::Run(const std::shared_ptr<host::Tool>& tool) {
  CommandBase::Run(tool);
  return Running();
}

std::vector<host::GraphicPtr> HoleCommand::Centres() const {
  auto set = centres_ ? centres_->ContourSet() : nullptr;
  return set ? set->Live() : std::vector<host::GraphicPtr>{};
}

int32_t HoleCommand::CentreCount() const { return centres_ ? centres_->Count().ToI4() : 0; }

std::shared_ptr<jobstore::NcJobStore> HoleCommand::Store() const {
  return std::dynamic_pointer_cast<jobstore::NcJobStore>(host::CreateHostObject(App(), jobstore::progid::kNcJobStore));
}

// ---------------------------------------------------------------- the start

// The selected tool must be able to make the operation; without a selected tool the
// command does not start, silently (the menu entry is disabled then).
bool HoleCommand::OnStart() {
  auto store = Store();
  auto tools = store ? store->GetToolSet() : nullptr;
  auto tool = tools ? tools->GetSelectedTool() : nullptr;
  if (!tool) return false;
  if (traits_.toolCheckAtStart && !tool->CanDo(traits_.operationWord))
    return ParameterCheck(traits_.checkTexts).RefuseTool(*tool);
  auto engine = std::dynamic_pointer_cast<engines::OperationEngine>(host::CreateHostObject(App(), traits_.engineProgId));
  // The values of a selected operation of this kind carry over; another kind's do not.
  if (auto selected = SelectedOperationOfEngine(*store, traits_.engineProgId);
      selected && engine && !engine->SetParameters(*selected))
    return false;
  engine_ = engine;
  centres_ = std::make_shared<geometry::CAMContours>();
  return true;
}

bool HoleCommand::OnMakeProperties(host::Tool& tool) {
  auto& props = tool.Properties();
  const bool fresh = props.Count() == 0;
  auto store = Store();
  const com::Variant units = store ? store->GetPropertyByName(kUnitsSystemProperty) : com::Variant();
  RowsFor(engine_ != nullptr).Attach(props, engine_.get(), units);
  if (store) TakeSelectionValues(props, *store, traits_);
  if (store) NoteCarriedRows(props, RowsFor(engine_ != nullptr), *store, traits_.engineProgId);
  return fresh && engine_ != nullptr;  // the palette hears of a pending operation
}

std::vector<MenuEntry> HoleCommand::MenuEntries() const {
  const bool any = CentreCount() > 0;
  return {{traits_.menu.setup, "", "", true},
          {traits_.menu.stepBack, "", "", any},
          {traits_.menu.finish, "", "", any},
          {traits_.menu.cancel, "", "", true}};
}

// ---------------------------------------------------------------- the end

void HoleCommand::OnCleanUp() {
  if (centres_) centres_->Clear(true);  // the points no operation uses go
  centres_.reset();
  engine_.reset();
}

// ---------------------------------------------------------------- picks and menu

void HoleCommand::OnClick(const MouseEvent& event) {
  if (!event.view || !centres_) return;
  // A click the snap finds nothing under (no graphic there under a points snap) makes no
  // hole: the beep says the click was taken and refused.
  if (!centres_->CreateContourGraphicFromPoint(event.view, event.x, event.y, kHoleCentreKind)) return ui::Beep();
  Prompt(traits_.pickPrompt);
  RefreshMenu();
  AfterPick(event);
}

void HoleCommand::OnMenuCommand(int32_t index) {
  if (index == kHoleSetupItem) Setup().DoModal(traits_.setupKind, HostTool());
  if (index == kHoleStepBackItem) StepBack();
}

void HoleCommand::StepBack() {
  if (CentreCount() == 0) return;
  if (auto g = centres_->RemoveLastContourGraphic(); g && g->InDrawing()) g->Delete();
  AfterStepBack();
  Prompt(traits_.pickPrompt);
  RefreshMenu();
}

// ---------------------------------------------------------------- Finish

void HoleCommand::ShowCannotPerform(const std::string& line) const {
  ui::MessageBox(traits_.failureText, traits_.failureTitle, ui::Buttons::OK, ui::Icon::Error);
  const std::string key = traits_.component + ".Finish";
  ReportOnce(App(), key, traits_.component + ": " + line);
  ClearReport(App(), key);
}

NamedValues HoleCommand::EngineValues(const host::ToolProperties& props, jobstore::CAMTool& tool) const {
  NamedValues values;
  const auto order = traits_.engineOrder ? traits_.engineOrder() : std::vector<EngineParameter>{};
  for (const auto& p : order) {
    switch (p.source) {
      case ValueSource::Property:
        values.emplace_back(p.engineKey, PropertyValue(props, p.key));
        break;
      case ValueSource::ToolNumber:
        values.emplace_back(p.engineKey, com::Variant(PropertyValue(props, camprops::key::ToolNumber).ToI4()));
        break;
      case ValueSource::Tool:
        values.emplace_back(p.engineKey, tool.GetPropByName(p.key));
        break;
    }
  }
  return values;
}

std::optional<OperationRequest> HoleCommand::BuildRequest(jobstore::NcJobStore& store) {
  ParameterCheck check(traits_.checkTexts);
  auto tools = store.GetToolSet();
  auto selected = tools ? tools->GetSelectedTool() : nullptr;
  if (!selected) {
    ShowCannotPerform("the job has no selected tool");
    return std::nullopt;
  }
  const host::ToolProperties& props = HostTool()->Properties();
  try {
    // Read now, whatever the last mouse move left behind.
    if (ToolKindApplies(props) && !selected->CanDo(traits_.operationWord)) {
      check.RefuseTool(*selected);
      return std::nullopt;
    }
    BeforeValues();
    const int32_t number = PropertyValue(props, camprops::key::ToolNumber).ToI4();
    auto tool = tools->GetToolByPosition(number);
    if (!tool)
      throw com::ComError(com::E_INVALIDARG, "no tool of the \"ToolNumber\" " + std::to_string(number));
    if (!CheckValues(props, *tool, check)) return std::nullopt;
    OperationRequest r;
    r.undoName = traits_.undoName;
    r.strictParameters = true;
    r.parameters = EngineValues(props, *tool);
    for (const char* key : kBlockSetRows)
      r.blockSetProperties.emplace_back(key, PropertyValue(props, key));
    r.contours = Centres();
    r.madeGraphics = r.contours;  // the points are the operation's: Undo takes them with it
    return r;
  } catch (const com::ComError& e) {
    ShowCannotPerform(e.Description());
    return std::nullopt;
  }
}

// The operation owns the points now; the next set of centres starts empty.
void HoleCommand::AfterCommit() {
  centres_->Clear(false);
  centres_ = std::make_shared<geometry::CAMContours>();
  Prompt(traits_.pickPrompt);
  RefreshMenu();
}

bool HoleCommand::OnFinish() {
  auto d = RunDrawing();
  if (!d || CentreCount() == 0) return false;  // nothing to make: no box, no record
  auto store = Store();
  if (!store) return false;
  auto request = BuildRequest(*store);
  if (!request) return false;
  if (!engine_) {
    ShowCannotPerform("the engine \"" + traits_.engineProgId + "\" cannot be made");
    return false;
  }
  // The points go into the operation's step with their own pens, as the job keeps them, so
  // that Redo brings them back as they are now; a refused Finish gives them the pick's again.
  const auto points = Centres();
  const std::vector<int32_t> own = centres_->SavedPens();
  std::vector<int32_t> picked;
  for (size_t i = 0; i < points.size(); ++i) {
    picked.push_back(points[i]->PenColor());
    if (i < own.size()) points[i]->SetPenColor(own[i]);
  }
  // A failure takes everything back; the points stay the user's picks for another try.
  auto result = CommitOperation(d, *engine_, *store, App(), *request);
  if (const auto* failure = std::get_if<CommitFailure>(&result)) {
    for (size_t i = 0; i < points.size(); ++i)
      if (points[i]->InDrawing()) points[i]->SetPenColor(picked[i]);
    ShowCannotPerform(failure->reason);
    return false;
  }
  AfterCommit();
  return false;  // the command goes on with the next operation
}

}  // namespace cmdkit
