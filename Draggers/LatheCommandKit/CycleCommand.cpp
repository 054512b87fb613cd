// The lathe cycle commands' shared steps on the command kit.
#include "CycleCommand.h"

#include <cmath>
#include <utility>

#include "CAMProps.h"
#include "ContourGeometry.h"
#include "HostObjects.h"
#include "MessageSink.h"
#include "OperationRowNames.h"
#include "OperationSelection.h"
#include "PaletteNotices.h"
#include "RegionCommand.h"

namespace lathecmd {

namespace {

// Empty and null both count as absent; SetEntry relies on this to leave an entry alone.
bool IsSet(const com::Variant& v) { return !v.IsEmpty() && !v.IsNull(); }

}  // namespace

CycleTraits MakeCycleTraits(const char* toolKind, const char* engineProgId, const CycleTexts& texts,
                            const cmdkit::ToolProperties& engineRows, const cmdkit::ToolProperties& commonRows) {
  // Direction, pendingNotice, scaledRows, speedRow and feedRow keep their defaults here.
  // TakeFromSelection looks entries up by the two row names, so a command sets those itself.
  CycleTraits t;
  t.toolKind = toolKind;
  t.engineProgId = engineProgId;
  t.toolTexts.toolPrefix = texts.toolPrefix;
  t.toolTexts.toolSuffix = texts.toolSuffix;
  t.toolTexts.toolTitle = texts.toolTitle;
  t.noToolText = texts.noTool;
  // Only the addresses of the two tables are kept, so the tables must outlive every command built
  // from these traits.
  t.engineRows = &engineRows;
  t.commonRows = &commonRows;
  t.cannotPerformText = texts.cannotPerform;
  t.cannotPerformTitle = texts.cannotPerformTitle;
  return t;
}

void SetCycleStart(cmdkit::CommandTable& t, const char* setupKind, int32_t finishIndex) {
  t.wantsUpdates = true;
  t.start.deselect = false;
  t.start.paperUnitInch = false;
  t.start.setupPanel = setupKind;
  t.start.keyboardHook = true;
  t.status = cmdkit::StatusForm::Lathe;
  t.finishIndex = finishIndex;
  // Cancel must directly follow Finish in the menu: a finishIndex of 5 makes 6 the cancel entry.
  t.cancelIndex = finishIndex + 1;
  t.menuPicture = cmdkit::kMenuPictureSmall;
}

cmdkit::ParameterRow GroupRow() {
  return {.name = camprops::key::OperationGroupName, .tag = -3, .type = com::VarType::String,
          .fallback = com::Variant(cmdkit::kDefaultGroupName)};
}

cmdkit::ParameterRow WorkOffsetRow() {
  return {.name = camprops::key::CAM_OperationWorkCoordOffset, .tag = -4, .type = com::VarType::String,
          .fallback = com::Variant(cmdkit::kDefaultWorkOffset)};
}

cmdkit::ParameterRow ToolNumberRow() {
  return {.name = "ToolNumber", .tag = -100, .type = com::VarType::I2, .fallback = com::Variant(int16_t{1})};
}

cmdkit::ParameterRow UnitsRow(int32_t tag) {
  return {.name = cmdkit::kUnitsSystemProperty, .tag = tag, .type = com::VarType::I4,
          .fallback = com::Variant(int32_t{0})};
}

std::shared_ptr<jobstore::NcJobStore> CycleCommand::Store() const {
  // The cast gives null when the host hands back nothing or an object of another type, so callers
  // test the result before using it.
  return std::dynamic_pointer_cast<jobstore::NcJobStore>(host::CreateHostObject(App(), jobstore::progid::kNcJobStore));
}

jobstore::CAMToolPtr CycleCommand::CheckSelectedTool(jobstore::NcJobStore& store) const {
  auto tools = store.GetToolSet();
  // A tool set emptied meanwhile may still name a selected tool that is gone.
  auto tool = tools && tools->ToolCount() > 0 ? tools->GetSelectedTool() : nullptr;
  // A missing tool set, an empty one and one without a selected tool all end in this same box.
  if (!tool) {
    ui::MessageBox(traits_.noToolText, traits_.toolTexts.toolTitle);
    return nullptr;
  }
  if (!tool->CanDo(traits_.toolKind)) {
    cmdkit::ParameterCheck(traits_.toolTexts).RefuseTool(*tool);
    return nullptr;
  }
  return tool;
}

std::shared_ptr<jobstore::NcJobStore> CycleCommand::FinishToolCheck() {
  auto store = Store();
  // Read before the store is tested, so an unusable entry shows its box even when there is no
  // store.
  const auto number = ReadEntry("ToolNumber");
  if (!store || !number) return nullptr;
  // The cast drops any fraction, so an entry of 3.7 makes 3 the current number.
  curToolNumber_ = static_cast<int32_t>(*number);
  return CheckSelectedTool(*store) ? store : nullptr;
}

// ---------------------------------------------------------------- the start

bool CycleCommand::OnStart() {
  auto store = Store();
  // Without a store or a tool set there is nothing to check the tool against.
  if (store && store->GetToolSet()) {
    // CheckSelectedTool has already shown its box when it returns null, so the start stops without
    // a further message.
    auto tool = CheckSelectedTool(*store);
    if (!tool) return false;
    curToolNumber_ = tool->GetPropByName("ToolNumber").ToI4();
  }
  auto engine = std::dynamic_pointer_cast<engines::OperationEngine>(host::CreateHostObject(App(), traits_.engineProgId));
  // The values of a selected operation of this kind carry over; another kind's do not.
  auto selected = store ? cmdkit::SelectedOperationOfEngine(*store, traits_.engineProgId) : nullptr;
  // A missing engine or selection skips the take-over and the start goes on; only an engine that
  // refuses the selected operation's values stops it. A run without an engine is reported later,
  // by Commit.
  if (engine && selected && !engine->SetParameters(*selected)) return false;
  // Stored only after the take-over has succeeded, so a refused start does not replace the engine
  // held so far.
  engine_ = engine;
  // Drops the contour left from the previous run, which OnCleanUp does not clear.
  region_ = LatheRegion{};
  return true;
}

void CycleCommand::BuildWorkContour(bool orient) {
  auto store = Store();
  auto d = RunDrawing();
  // Without a job store or drawing the region stays as it was, and no box is shown.
  if (!store || !d) return;
  ShowBlankOutline(region_, *store, *d);
  if (orient && traits_.direction == ContourDirection::BlankOnLeft && geometry::ContourOrientation(region_.BlankCont) != 1)
    geometry::ReverseContour(region_.BlankCont);
  geometry::ContourBoundingBox(region_.BlankCont);
}

bool CycleCommand::OnMakeProperties(host::Tool& tool) {
  BuildWorkContour();
  auto& props = tool.Properties();
  auto store = Store();
  const com::Variant units = store ? store->GetPropertyByName(cmdkit::kUnitsSystemProperty) : com::Variant();
  // No rows yet means a first fill from the tables; otherwise the rows of an earlier run are kept
  // and only brought up to date.
  if (props.Count() == 0) {
    traits_.engineRows->Fill(props, engine_.get());
    if (engine_ && traits_.pendingNotice)
      cmdkit::NotifyChange(App(), jobstore::sitechange::kPanelPending, tool.ID());
    traits_.commonRows->Fill(props, nullptr);
  } else {
    // Must come before the units row is rewritten below: it compares the units recorded there with
    // the job's, and would find them equal and scale nothing afterwards.
    ScaleRowsToUnits(props, units);
    traits_.engineRows->Attach(props, engine_.get(), units);
  }
  // The units the rows are in now.
  if (auto recorded = props.Find(cmdkit::kUnitsSystemProperty); recorded && !units.IsEmpty())
    recorded->SetValue(units.ChangeType(recorded->Value().Type()));
  // Comes last so that the job's present group, work offset and tool win over values just filled
  // in or kept from an earlier run.
  if (store) TakeFromSelection(props, *store);
  return false;
}

// The scaled rows of a run in other units, brought into the job's; the units row then
// names the job's units.
void CycleCommand::ScaleRowsToUnits(host::ToolProperties& props, const com::Variant& units) const {
  auto recorded = props.Find(cmdkit::kUnitsSystemProperty);
  if (traits_.scaledRows.empty() || !recorded || units.IsEmpty() || !units.IsNumeric()) return;
  const int32_t was = recorded->Value().ToI4();
  // Equal units leave the rows alone, so repeated starts in the same units do not scale twice.
  if (was == units.ToI4()) return;
  // Recorded units other than inch are taken as millimetres. A length of 2 recorded in inch
  // becomes 50.8, and 50.8 recorded in millimetres becomes 2.
  const double factor = was == kInchUnits ? kMillimetresPerInch : 1 / kMillimetresPerInch;
  for (const auto& name : traits_.scaledRows)
    if (auto row = props.Find(name)) row->SetValue(com::Variant(row->Value().ToDouble() * factor));
  recorded->SetValue(units.ChangeType(recorded->Value().Type()));
}

// The group and work offset of the selected operation, the selected tool's number, and its
// cutting data unless the selected operation uses that tool already.
void CycleCommand::TakeFromSelection(host::ToolProperties& props, jobstore::NcJobStore& store) {
  // The selected operation may be of any kind here: group and work offset are taken from it
  // regardless, while the cutting data below depends on sameKind.
  auto selected = store.GetSelectedBlockSet();
  // Only an operation of this kind carried its values over; for another the tool's follow.
  auto sameKind = cmdkit::SelectedOperationOfEngine(store, traits_.engineProgId);
  namespace key = camprops::key;
  SetEntry(key::OperationGroupName,
           selected ? selected->GetPropertyByName(key::OperationGroupName) : com::Variant(cmdkit::kDefaultGroupName));
  SetEntry(key::CAM_OperationWorkCoordOffset, selected ? selected->GetPropertyByName(key::CAM_OperationWorkCoordOffset)
                                                      : com::Variant(cmdkit::kDefaultWorkOffset));
  auto tools = store.GetToolSet();
  auto tool = tools ? tools->GetSelectedTool() : nullptr;
  // Without a selected tool the number falls back to 1, and the cutting data entries stay as they
  // are.
  curToolNumber_ = tool ? tool->GetPropByName("ToolNumber").ToI4() : 1;
  props.Item("ToolNumber")->SetValue(com::Variant(curToolNumber_));
  // With tool 3 selected and a selected operation of this kind that uses tool 3, the operation's
  // own speeds and feeds stay. If tool 4 is selected instead, that tool's data replaces them.
  if (!tool || (sameKind && sameKind->GetPropertyByName("ToolNumber").ToI4() == curToolNumber_))
    return;
  // SetEntry skips a property the tool does not hold, so each entry can keep its earlier value
  // independently of the others.
  SetEntry(traits_.speedRow, tool->GetPropByName("Speed"));
  SetEntry(traits_.feedRow, tool->GetPropByName("Feed"));
  SetEntry("CAM_SpeedFactor", tool->GetPropByName("CAM_SpeedFactor"));
  SetEntry("CAM_FeedFactor", tool->GetPropByName("CAM_FeedFactor"));
  const com::Variant units = store.GetPropertyByName(cmdkit::kUnitsSystemProperty);
  // Runs after the common entries are set, so a command's override can still replace them. Units
  // that are not numeric are passed on as not inch.
  TakeToolCuttingData(*tool, units.IsNumeric() && units.ToI4() == kInchUnits);
}

// ---------------------------------------------------------------- entries

com::Variant CycleCommand::Entry(const std::string& name) {
  return HostTool()->Properties().Item(name)->Value();
}

// A value the job does not hold leaves the entry as it is; a value that cannot take the
// entry's type raises.
void CycleCommand::SetEntry(const std::string& name, const com::Variant& value) {
  if (!IsSet(value)) return;
  auto p = HostTool()->Properties().Item(name);
  // Converting to the type the entry has now keeps that type stable, whatever type the job or tool
  // delivers.
  p->SetValue(value.ChangeType(p->Value().Type()));
}

void CycleCommand::ShowCannotPerform(const std::string& detail) const {
  ui::MessageBox(traits_.cannotPerformText + cmdkit::kMessageLineBreak + detail, traits_.cannotPerformTitle);
}

std::optional<double> CycleCommand::ReadEntry(const std::string& name) {
  try {
    const double v = Entry(name).ToDouble();
    // An infinite or NaN value falls through to the same box as text that is no number.
    if (std::isfinite(v)) return v;
  } catch (const com::ComError& e) {
    // Only a failed conversion is the user's to correct; other COM errors go on to the caller.
    if (!com::IsConversionFailure(e)) throw;
    // The box below names the entry the user must correct.
  }
  ShowCannotPerform(name);
  return std::nullopt;
}

cmdkit::NamedValues CycleCommand::OperationEntries(const host::ToolProperties& props) {
  cmdkit::NamedValues values;
  for (const char* key : cmdkit::kBlockSetRows) values.emplace_back(key, props.Item(key)->Value());
  return values;
}

// ---------------------------------------------------------------- Finish and the end

std::optional<cmdkit::CommittedOperation> CycleCommand::Commit(cmdkit::OperationRequest request) {
  auto d = RunDrawing();
  auto store = Store();
  // The three are tested together and share one message, so CommitOperation is reached only with
  // an engine, a drawing and a store.
  if (!engine_ || !d || !store) {
    ShowCannotPerform("the operation engine or the job cannot be had");
    return std::nullopt;
  }
  // Replaces whatever block-set properties the caller put in the request, so these come from the
  // entries at the moment of the commit.
  request.blockSetProperties = OperationEntries(HostTool()->Properties());
  auto result = cmdkit::CommitOperation(d, *engine_, *store, App(), request);
  // The result holds either a failure or the committed operation. A failure is shown here, so
  // callers need only test for an empty result.
  if (const auto* failure = std::get_if<cmdkit::CommitFailure>(&result)) {
    ShowCannotPerform(failure->reason);
    return std::nullopt;
  }
  return std::get<cmdkit::CommittedOperation>(result);
}

std::optional<cmdkit::CommittedOperation> CycleCommand::Commit(cmdkit::NamedValues parameters, std::string undoName) {
  cmdkit::OperationRequest request;
  request.undoName = std::move(undoName);
  request.parameters = std::move(parameters);
  // The other overload adds the block-set properties and reports failures, so both ways of
  // committing behave alike.
  return Commit(std::move(request));
}

void CycleCommand::RemoveWorkContourGraphic() {
  // The region lets go of the graphic before anything else happens, so a second call finds null
  // and does nothing.
  auto g = std::exchange(region_.BlankOutlineGr, nullptr);
  // A drawing closed meanwhile is not touched.
  if (!g || !RunDrawing() || !g->InDrawing() || g->Deleted()) return;
  // Hidden before it is drawn, so the draw takes it off the screen; the delete has to come after
  // both.
  g->SetVisible(false);
  g->Draw();
  g->Delete();
}

void CycleCommand::OnCleanUp() {
  // The contour points and the current tool number outlast the clean-up; only the graphic and the
  // engine go.
  RemoveWorkContourGraphic();
  engine_.reset();
}

}  // namespace lathecmd
