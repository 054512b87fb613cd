#include "SimulatorCommand.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <utility>
#include <vector>
#include <string>

#include "CAMProps.h"
#include "ComError.h"
#include "HostReport.h"
#include "Lingo.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"
#include "Render.h"
#include "SimulatedTool.h"
#include "Texts.h"
#include "Tools.h"

namespace cutsim {

namespace {

constexpr const char* kSimulatorClsid = "{6F2C3E1A-5B7D-4C1E-9A40-3D2B8E7F1C47}";
// The command's texts: the window's (110 to 126, 131 to 133) and the menu entry's. Each
// play and step button tells its direction.
constexpr lingo::Entry kEnglish[] = {
    {110, "Simulation"},        {111, "Set to Begin Point"}, {112, "Auto Simulation Forward"},
    {113, "By Step Forward"},   {115, "Stop simulation"},    {117, "Set to End Point"},
    {118, "Zoom In"},           {119, "Zoom Out"},           {120, "Isometric SE"},
    {121, "Isometric SW"},      {122, "World Plan"},         {123, "Front"},
    {124, "Cancel Render"},     {125, "Render"},             {127, "&CAM|Si&mulations|Simul&ator"},
    {128, "Simul&ator"},        {129, "CAM Simulations"},    {130, "Start Simulator"},
    {131, "MS Sans Serif"},     {132, "Auto Simulation Backward"}, {133, "By Step Backward"}};
constexpr int32_t kMenuOrder = 200, kHelpId = 1047;
constexpr int32_t kLatheControlKind = 1;

cmdkit::CommandTable SimulatorTable() {
  const cmdkit::Texts texts(kSimulatorComponent, kEnglish);
  cmdkit::CommandTable t = cmdkit::MenuTable(
      kSimulatorComponent, {"CAM Simulation Tool", texts.Text(127), texts.Text(128), texts.Text(129), kMenuOrder,
                            texts.Text(130)}, kHelpId);
  t.wantsUpdates = true;
  return t;
}

std::shared_ptr<jobstore::NcJobStore> Store() {
  return com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
}

template <class Owner>
ToolPropertyReader PropertyReader(const Owner& owner) {
  return [owner](std::string_view key) { return owner->GetPropertyByName(key); };
}

void EndRender(host::Drawing& drawing) {
  auto view = drawing.ActiveView();
  auto job = view ? view->RenderJob() : nullptr;
  if (job) job->EndRender();
}

// The operations of the palette's chosen node, by ID, when that node is a part, the job or
// a group of them: the run is theirs. Empty when an operation is chosen, or without a
// palette (its site then answers no such question).
std::vector<int32_t> ChosenOperations() {
  std::shared_ptr<com::Object> site;
  com::Variant ids;
  try {
    site = com::ObjectFactory::Instance().Create(jobstore::kDataStoreEventsSiteProgId);
    std::vector<com::Variant> none;
    if (site) ids = site->Invoke("ChosenOperations", com::InvokeKind::PropertyGet, none);
  } catch (const com::ComError& e) {
    // No palette, or one that chooses no more than one operation; any other failure ends
    // the run with its cause.
    if (e.Hr() != com::REGDB_E_CLASSNOTREG && e.Hr() != com::DISP_E_MEMBERNOTFOUND &&
        e.Hr() != com::DISP_E_UNKNOWNNAME)
      throw;
    return {};
  }
  std::vector<int32_t> out;
  if (ids.IsArray())
    for (const auto& id : ids.ArrayRef())
      if (id.IsNumeric()) out.push_back(id.ToI4());
  return out;
}

// How the window names an operation of a run: its type as the CAM menu names it and its
// tool's place.
std::string RunName(const jobstore::CAMBlockSet& op, int32_t toolNumber) {
  const com::Variant type = op.GetPropertyByName("OperationType");
  std::string name(camprops::OperationDisplayName(type.IsString() ? type.StringRef() : std::string()));
  if (name.empty()) name = "operation " + std::to_string(op.ID());
  return name + ", tool " + std::to_string(toolNumber);
}

// A tool value that cannot be read keeps the earlier run's: the body may then not be the
// tool's, and the user reads which values those are.
void TellUnread(const std::shared_ptr<com::Object>& app, int32_t toolNumber, const std::vector<std::string>& keys) {
  if (keys.empty()) {
    cmdkit::ClearReport(app, "NcCutSim.ToolValues");
    return;
  }
  std::string line = "the simulator shows tool " + std::to_string(toolNumber) + " with earlier values of";
  for (size_t i = 0; i < keys.size(); ++i) line += (i ? ", " : " ") + keys[i];
  line += ", which cannot be read from the tool";
  cmdkit::ReportOnce(app, "NcCutSim.ToolValues", line);
}

std::string DrawingUnit(const host::Drawing& drawing) {
  const com::Variant v = drawing.Properties().Get("LinearUnitName");
  return v.IsString() ? v.ToString() : std::string();
}

// An operation value the run reads: one that holds no number or text ends the run naming
// it, where it would have kept the earlier run's value (another depth, another tool).
void ReadOperationNumber(const ToolPropertyReader& read, std::string_view key, double& field) {
  if (!ReadNumberValue(read, key, field))
    throw com::ComError(com::DISP_E_TYPEMISMATCH, "the operation's \"" + std::string(key) + "\" holds no number",
                        "NcCutSim");
}
void ReadOperationText(const ToolPropertyReader& read, std::string_view key, std::string& field) {
  if (!ReadTextValue(read, key, field))
    throw com::ComError(com::DISP_E_TYPEMISMATCH, "the operation's \"" + std::string(key) + "\" holds no text",
                        "NcCutSim");
}

// Reads the part, the operation and the tool set into the state; false when the run ends.
bool ReadOperation(SimulatorState& s, const jobstore::CAMBlockSetPtr& op, jobstore::NcJobStore& store,
                   jobstore::CAMToolPtr& tool) {
  s.SimBlankBodyType = kNoBlankBody;
  if (auto part = op->GetPart()) {
    auto g = part->GetGraphic();
    const com::Variant v = g ? g->GetProperty("CAM_PartBlankBodyType") : com::Variant();
    if (v.IsNumeric()) s.SimBlankBodyType = static_cast<int16_t>(v.ToI4());
  }
  const ToolPropertyReader opRead = PropertyReader(op);
  ReadOperationNumber(opRead, "MaterialZTop", s.SimMaterialTop);
  ReadOperationNumber(opRead, "FinalZDepth", s.SimFinalDepth);
  s.SimCutDepth = s.SimMaterialTop - s.SimFinalDepth;
  auto toolSet = store.GetToolSet();
  if (!toolSet) return false;
  const com::Variant kind = toolSet->GetPropertyByName("CAM_CNCControlKind");
  s.SimLatheMachine = kind.IsNumeric() && kind.ToDouble() == kLatheControlKind;
  s.SimTrajectorySubType.clear();
  ReadOperationText(opRead, "CAM_LatheTrajectorySubType", s.SimTrajectorySubType);
  s.SimThreadDirection.clear();
  ReadOperationText(opRead, "CAM_LatheThreadDirection", s.SimThreadDirection);
  s.SimThreadPitch = 0;
  ReadOperationNumber(opRead, "CAM_LatheThreadPitch", s.SimThreadPitch);
  double number = s.SimToolNumber;
  ReadOperationNumber(opRead, "ToolNumber", number);
  if (!std::isfinite(number) || number < INT32_MIN || number > INT32_MAX) return false;
  s.SimToolNumber = static_cast<int32_t>(number);
  tool = toolSet->GetToolByPosition(s.SimToolNumber);
  return tool != nullptr;
}

// What Run changes in the drawing, given back on every way out: the UCS, the two layers'
// visibility, the operation's layer and the active view's shading. A simulation only shows
// the job, so the drawing keeps its changed mark as it was: the body, the highlight and
// the layer moves are undone before the user could ever save them.
class DrawingGuard {
 public:
  explicit DrawingGuard(std::shared_ptr<host::Drawing> d)
      : unchanged_(d), drawing_(std::move(d)), ucs_(drawing_->Ucs()) {
    auto view = drawing_->ActiveView();
    auto job = view ? view->RenderJob() : nullptr;
    if (job && job->Status() != 0) {
      shaded_ = job;
      shadedType_ = job->TypeName();
      shadedMode_ = job->Mode();
    }
  }
  ~DrawingGuard() {
    drawing_->SetUcs(ucs_);
    for (const auto& [layer, visible] : layers_) layer->SetVisible(visible);
    for (const auto& [operation, layer] : operations_) operation->SetLayer(layer);
    if (shaded_) {
      shaded_->Start(shadedType_, shadedMode_);
      drawing_->RequestRepaint();
    }
  }
  DrawingGuard(const DrawingGuard&) = delete;
  DrawingGuard& operator=(const DrawingGuard&) = delete;
  void Keep(const std::shared_ptr<host::Layer>& layer) { layers_.emplace_back(layer, layer->Visible()); }
  void Keep(const host::GraphicPtr& operation) { operations_.emplace_back(operation, operation->Layer()); }

 private:
  // First, so that it is given back after everything else.
  host::KeepModifiedMark unchanged_;
  std::shared_ptr<host::Drawing> drawing_;
  host::Matrix4 ucs_;
  std::shared_ptr<host::RenderJob> shaded_;
  std::string shadedType_;
  int32_t shadedMode_ = 0;
  std::vector<std::pair<std::shared_ptr<host::Layer>, bool>> layers_;
  std::vector<std::pair<host::GraphicPtr, std::string>> operations_;
};

}  // namespace

Simulator::Simulator(ShowWindow showWindow) : CommandBase(SimulatorTable()), showWindow_(std::move(showWindow)) {}

bool Simulator::UpdateToolStatus(const std::shared_ptr<host::Tool>&, bool& Enabled, bool& Checked) {
  Enabled = false;
  Checked = false;
  try {
    auto store = Store();
    Enabled = store && store->GetSelectedBlockSet() != nullptr;
    cmdkit::ClearReport(App(), "NcCutSim.Status");
  } catch (const std::exception& e) {
    // The entry stays disabled, and the user reads why (once, though the poll repeats).
    Enabled = false;
    cmdkit::ReportOnce(App(), "NcCutSim.Status",
                       "the simulation is not offered: the job cannot be read: " + com::CauseText(e));
  }
  return true;
}

void Simulator::Cancel(bool& DoItPlease, bool& CanCancel) {
  CanCancel = true;
  if (DoItPlease && close_) close_();
}

bool Simulator::Run(const std::shared_ptr<host::Tool>& tool) {
  if (tool) HostTool() = tool;
  auto app = App();
  auto drawing = app ? app->ActiveDrawing() : nullptr;
  if (!drawing) return false;
  try {
    auto store = Store();
    auto op = store ? store->GetSelectedBlockSet() : nullptr;
    if (!op) return false;
    const std::vector<int32_t> chosen = ChosenOperations();
    if (!chosen.empty()) {
      RunOperations(drawing, *store, chosen);
      return false;
    }
    jobstore::CAMToolPtr camTool;
    if (!ReadOperation(state_, op, *store, camTool)) return false;
    DrawingGuard guard(drawing);
    EndRender(*drawing);
    drawing->SetUcs(host::Matrix4::Identity());
    ReadTool(camTool, DrawingUnit(*drawing));
    auto operations = drawing->Layers().Item(camprops::OperationsLayer());
    auto simulation = drawing->Layers().Item(camprops::SimulationLayer());
    auto graphic = op->GetGraphic();
    if (!operations || !graphic) return false;
    guard.Keep(operations);
    if (simulation) {
      guard.Keep(simulation);
      simulation->SetVisible(true);
    }
    guard.Keep(graphic);
    graphic->SetLayer(camprops::SimulationLayer());
    graphic->Draw();
    SimulateBlockSet(state_, op, showWindow_);
    EndRender(*drawing);
  } catch (const std::exception& e) {
    // A store or host call that fails ends the run; the guard has put the drawing back and
    // the user reads why once.
    cmdkit::ReportOnce(app, "NcCutSim.Simulate", "the simulation cannot run: " + com::CauseText(e));
  }
  return false;
}

void Simulator::RunOperations(const std::shared_ptr<host::Drawing>& drawing, jobstore::NcJobStore& store,
                              const std::vector<int32_t>& ids) {
  // In program order, each once.
  std::vector<jobstore::CAMBlockSetPtr> ops;
  for (int32_t id : ids)
    if (auto op = store.GetBlockSetByID(id))
      if (op->Index() >= 0 &&
          std::none_of(ops.begin(), ops.end(), [&](const auto& o) { return o->ID() == op->ID(); }))
        ops.push_back(op);
  std::stable_sort(ops.begin(), ops.end(), [](const auto& a, const auto& b) { return a->Index() < b->Index(); });
  if (ops.empty()) return;
  DrawingGuard guard(drawing);
  EndRender(*drawing);
  drawing->SetUcs(host::Matrix4::Identity());
  const std::string unit = DrawingUnit(*drawing);
  std::vector<SimulatorState::Operation> run;
  host::GraphicPtr partBlank;
  for (const auto& op : ops) {
    jobstore::CAMToolPtr camTool;
    if (!ReadOperation(state_, op, store, camTool)) {
      cmdkit::ReportOnce(App(), "NcCutSim.Simulate",
                         "the simulation cannot run: operation " + std::to_string(op->Index() + 1) +
                             " has no tool at its tool number " + std::to_string(state_.SimToolNumber));
      return;
    }
    ReadTool(camTool, unit);
    SimulatorState::Operation entry;
    entry.graphic = op->GetGraphic();
    entry.name = RunName(*op, state_.SimToolNumber);
    auto values = std::make_shared<SimulatorState>();
    CopyOperationValues(state_, *values);
    entry.values = std::move(values);
    if (!entry.graphic) return;
    if (auto part = op->GetPart()) {
      entry.partId = part->ID();
      if (!partBlank)
        if (auto g = part->GetGraphic()) partBlank = g->Graphics().Find("PartBlank");
    }
    run.push_back(std::move(entry));
  }
  auto operations = drawing->Layers().Item(camprops::OperationsLayer());
  auto simulation = drawing->Layers().Item(camprops::SimulationLayer());
  if (!operations) return;
  guard.Keep(operations);
  if (simulation) {
    guard.Keep(simulation);
    simulation->SetVisible(true);
  }
  for (const auto& entry : run) {
    guard.Keep(entry.graphic);
    entry.graphic->SetLayer(camprops::SimulationLayer());
    entry.graphic->Draw();
  }
  state_.SimOperations = std::move(run);
  state_.SimPartBlank = partBlank;
  SimulateRun(state_, showWindow_);
  EndRender(*drawing);
}

void Simulator::ReadTool(const jobstore::CAMToolPtr& tool, const std::string& drawingUnit) {
  // A value that cannot be read keeps the one read before, as the tool stores it: the
  // normalised value (an angle in radians, a length in the drawing's unit) would be
  // normalised a second time.
  const auto readings = [](const SimulatorState& from, SimulatorState& to) {
    to.SimToolType = from.SimToolType;
    to.SimToolSubType = from.SimToolSubType;
    to.SimToolUnit = from.SimToolUnit;
    to.SimDiameter = from.SimDiameter;
    to.SimPointAngle = from.SimPointAngle;
    to.SimPitch = from.SimPitch;
    to.SimCornerRadius = from.SimCornerRadius;
    to.SimPilotDiameter = from.SimPilotDiameter;
    to.SimPilotLength = from.SimPilotLength;
    to.SimTopDiameter = from.SimTopDiameter;
    to.SimBottomDiameter = from.SimBottomDiameter;
    to.SimFluteLength = from.SimFluteLength;
  };
  readings(readings_, state_);
  TellUnread(App(), state_.SimToolNumber,
             ReadToolValues(state_, [tool](std::string_view key) { return tool->GetPropByName(key); }));
  readings(state_, readings_);
  NormaliseTool(state_, drawingUnit);
}

std::string SimulatorText(int32_t id) { return cmdkit::Texts(kSimulatorComponent, kEnglish).Text(id); }

void RegisterSimulatorCommand(const std::function<ShowWindow(Simulator&)>& makeWindow) {
  lingo::RegisterStrings(kSimulatorComponent, kEnglish, std::size(kEnglish));
  com::ObjectFactory::Instance().Register(
      kSimulatorProgId, kSimulatorClsid, [makeWindow]() -> std::shared_ptr<com::Object> {
        auto command = std::make_shared<Simulator>(ShowWindow{});
        Simulator* raw = command.get();
        command->SetShowWindow(makeWindow ? makeWindow(*raw) : ShowWindow{});
        return command;
      });
  host::RegisterToolClass(kSimulatorProgId);
}

}  // namespace cutsim
