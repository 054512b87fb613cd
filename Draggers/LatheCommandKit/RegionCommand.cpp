// The region commands' road on the command kit: start, picks, preview, local menu, Finish.
#include "RegionCommand.h"

#include <algorithm>
#include <exception>
#include <set>
#include <variant>

#include "CAMProps.h"
#include "CommitOperation.h"
#include "HostObjects.h"
#include "HostReport.h"
#include "InitializeContour.h"
#include "JoinTies.h"
#include "MessageSink.h"
#include "OperationRowNames.h"
#include "Picking.h"
#include "PointIntoContour.h"
#include "RegionEntries.h"
#include "Texts.h"

namespace lathecmd {

namespace {

using cmdkit::Picking;

// Two ends of a graphic close it when they differ by less than this in x and in y.
constexpr double kClosedTolerance = 1e-6;
constexpr const char* kBrushStyle = "BrushStyle";
constexpr const char* kBrushScale = "BrushScale";
constexpr const char* kBrushColor = "BrushColor";
constexpr int32_t kPlainBrushText = 147;
constexpr int32_t kInside = 1;
constexpr int32_t kEmptyPickModeWord = 1;
constexpr const char* kFinishReportKey = ".Finish";

std::string PlainBrush() { return cmdkit::BoringCmdText(kPlainBrushText); }

bool IsPlain(const host::Graphic& g) {
  const com::Variant v = g.GetProperty(kBrushStyle);
  return (v.IsEmpty() ? std::string() : v.ToString()) == PlainBrush();
}

void MakePlain(host::Graphic& g) {
  if (IsPlain(g)) return;
  g.SetProperty(kBrushStyle, com::Variant(PlainBrush()));
  g.Draw();
}

void Erase(host::GraphicPtr& g) {
  if (g && g->InDrawing()) g->Delete();
  g.reset();
}

host::Point3 WorldPoint(const cmdkit::MouseEvent& event) {
  host::Point3 v = event.view->WindowToView(event.x, event.y);
  v.z = 0;
  return event.view->ViewToWorld(v);
}

// The kinds a work contour is made of.
bool KindAllows(const host::Graphic& g) {
  const int32_t children = g.Graphics().Count();
  if (Picking::IsOfType(g, {"GRAPHIC"}))
    return children == 0 ? Picking::IsNotExcluded(g) : Picking::HasOnlyDataChildren(g);
  if (Picking::IsOfType(g, {"ARC"})) return children == 0 && Picking::IsNotExcluded(g);
  if (Picking::IsOfType(g, {"WFW50Polyline", "WFW30CURVE"})) return !Picking::IsWidthPolyline(g);
  return false;
}

// Open: the two ends compared (vertices 1 and 2 of an arc) differ by 1e-6 or more; a
// "GRAPHIC" must also be one unbroken piece.
bool IsOpenPiece(const host::Graphic& g) {
  const auto& v = g.Vertices().Data();
  const bool arc = Picking::IsOfType(g, {"ARC"});
  const size_t first = arc ? 1 : 0;
  if (v.size() < 2 || (arc && v.size() < 3)) return false;
  const size_t last = arc ? 2 : v.size() - 1;
  const bool open = std::abs(v[first].x - v[last].x) >= kClosedTolerance ||
                    std::abs(v[first].y - v[last].y) >= kClosedTolerance;
  if (!open) return false;
  if (!Picking::IsOfType(g, {"GRAPHIC"})) return true;
  for (size_t i = 1; i < v.size(); ++i)
    if (!(v[i].flags & host::VertexPenDown)) return false;
  return true;
}

// A line or arc a join copy can be made of.
bool CopySource(const host::Graphic& g) {
  return Picking::IsOfType(g, {"ARC"}) || (Picking::IsOfType(g, {"GRAPHIC"}) && g.Vertices().Count() == 2);
}

std::set<int32_t> GraphicIds(const host::Drawing& d) {
  std::set<int32_t> ids;
  for (int32_t i = 0; i < d.Graphics().Count(); ++i) ids.insert(d.Graphics().Item(i)->ID());
  return ids;
}

// Graphics of the drawing that were not there before: what a failed step left.
void DeleteNewGraphics(host::Drawing& d, const std::set<int32_t>& before) {
  for (int32_t i = d.Graphics().Count() - 1; i >= 0; --i) {
    auto g = d.Graphics().Item(i);
    if (!before.count(g->ID())) g->Delete();
  }
}

std::vector<host::PickEntry> PickAt(const cmdkit::MouseEvent& event) {
  com::Variant aperture;
  return Picking::InPickKeyOrder(event.view->Pick(event.x, event.y, aperture)->entries);
}

}  // namespace

cmdkit::CommandTable RegionTable(const RegionDescription& description) {
  const auto text = [&](int32_t id) { return description.text(id); };
  cmdkit::CommandTable t = cmdkit::MenuTable(
      description.component, {.description = text(description.texts.description), .path = text(description.texts.path),
                              .caption = text(description.texts.caption), .tip = text(description.texts.tip)},
      description.helpId);
  t.helpText = description.helpText;
  t.shape = cmdkit::ToolInfoShape::PromptColumns;
  t.wantsUpdates = true;
  t.mask = com::Variant(kRegionEventMask);
  t.firstPrompt = text(description.texts.firstPrompt);
  t.menuPicture = cmdkit::kMenuPictureSmall;
  t.modelSpaceText.clear();  // the entry is disabled outside model space; no box of its own
  t.connectFailureText = text(description.texts.connectFailure);
  t.connectFailureTitle = text(description.texts.title);
  t.undoName = description.undoName;
  t.status = cmdkit::StatusForm::Lathe;
  t.start.deselect = false;
  t.start.paperUnitInch = false;
  t.start.modeFamily = cmdkit::ModeFamily::Toggle;
  t.start.setupPanel = description.setupKind;
  t.start.keyboardHook = true;
  t.start.hookNumber = cmdkit::HookNumber::ToolNumber;
  t.finishIndex = kFinishItem;
  t.cancelIndex = kCancelItem;
  return t;
}

RegionCommand::RegionCommand(RegionDescription description)
    : CommandBase(RegionTable(description)), description_(std::move(description)) {}

std::shared_ptr<jobstore::NcJobStore> RegionCommand::Store() const {
  return std::dynamic_pointer_cast<jobstore::NcJobStore>(host::CreateHostObject(App(), jobstore::progid::kNcJobStore));
}

void RegionCommand::ShowBox(int32_t text, int32_t title) const { ui::MessageBox(Text(text), Text(title)); }

// The selected tool can do the command's operation; otherwise the box says which tool.
bool RegionCommand::ToolAccepted(jobstore::CAMTool& tool) const {
  if (tool.CanDo(description_.toolKind)) return true;
  const std::string subType = tool.GetPropByName("CAM_ToolSubType").ToString();
  ui::MessageBox(Text(description_.texts.toolPrefix) + "\"" + subType + "\"" + Text(description_.texts.toolSuffix),
                 Text(description_.texts.title));
  return false;
}

// ---------------------------------------------------------------- the start

bool RegionCommand::OnStart() {
  auto store = Store();
  if (auto tools = store ? store->GetToolSet() : nullptr) {
    // A tool set without tools has no selected tool (the store would answer a blank one).
    auto tool = tools->ToolCount() > 0 ? tools->GetSelectedTool() : nullptr;
    if (!tool || !ToolAccepted(*tool)) return false;
  }
  engine_ = std::dynamic_pointer_cast<engines::OperationEngine>(
      host::CreateHostObject(App(), description_.engineProgId));
  if (auto selected = store ? store->GetSelectedBlockSet() : nullptr; selected && engine_)
    engine_->SetParameters(*selected);
  const com::Variant units = store ? store->GetPropertyByName(cmdkit::kUnitsSystemProperty) : com::Variant();
  unitScale_ = !units.IsEmpty() && units.IsNumeric() && units.ToI4() == kInchUnits ? kInchHatchScale : kMetricHatchScale;
  step_ = 0;
  hasConstraints_ = false;
  region_ = LatheRegion{};
  work_ = WorkPick{};
  copies_.clear();
  return true;
}

// Called once the events are connected: the blank outline, then the entries.
bool RegionCommand::OnMakeProperties(host::Tool& tool) {
  auto store = Store();
  auto d = RunDrawing();
  if (!store) return false;
  if (d) ShowBlankOutline(region_, *store, *d);
  curToolNumber_ = AttachEntries(tool.Properties(), description_, engine_.get(), *store);
  return false;
}

std::vector<cmdkit::MenuEntry> RegionCommand::MenuEntries() const {
  const auto& t = description_.texts;
  return {{Text(t.setup), "", "", true},
          {Text(t.stepBack), "", "", step_ > 0},
          {Text(t.finish), "", "", step_ > 1},
          {Text(t.cancel), "", "", true}};
}

void RegionCommand::EnterStep(int32_t step) {
  step_ = step;
  const auto& t = description_.texts;
  Prompt(Text(step == 0 ? t.firstPrompt : step == 1 ? t.sidePrompt : t.finishPrompt));
  RefreshMenu();
}

// ---------------------------------------------------------------- taking back

void RegionCommand::DeleteCopies() {
  for (auto& g : copies_) Erase(g);
  copies_.clear();
}

void RegionCommand::DeletePortion() {
  if (work_.graphic && work_.graphic != work_.picked) Erase(work_.graphic);
}

// The user's graphic gets back the name and pen it had when the pick accepted it.
void RegionCommand::GiveBackWorkGraphic() {
  auto g = work_.picked;
  if (g && g->InDrawing()) {
    if (g->Name() != work_.name) g->SetName(work_.name);
    if (g->PenColor() != work_.pen) g->SetPenColor(work_.pen);
    if (g->Layer() != work_.layer) g->SetLayer(work_.layer);
    g->Draw();
  }
  work_ = WorkPick{};
}

void RegionCommand::DeleteRegions() {
  Erase(region_.RegionGr1);
  Erase(region_.RegionGr2);
}

void RegionCommand::DeleteBlankOutline() { Erase(region_.BlankOutlineGr); }

void RegionCommand::OnCleanUp() {
  DeletePortion();
  DeleteCopies();
  GiveBackWorkGraphic();
  DeleteRegions();
  DeleteBlankOutline();
  step_ = 0;
  hasConstraints_ = false;
  engine_.reset();
}

// ---------------------------------------------------------------- picking

void RegionCommand::OnClick(const cmdkit::MouseEvent& event) {
  if (!event.view || !event.drawing || step_ > 1) return;
  if (step_ == 1) return ClickSide(event);
  PickWorkContour(event);
}

void RegionCommand::RefusePick(bool anythingUnderClick) const {
  ui::Beep();
  if (hasConstraints_ && anythingUnderClick) ShowBox(description_.texts.constrained, description_.texts.regionTitle);
}

// At most one join copy per click, of the first line or arc under it that has none.
bool RegionCommand::MakeJoinCopy(host::Drawing& d, const std::vector<host::PickEntry>& entries) {
  for (const auto& e : entries) {
    if (!e.graphic || !CopySource(*e.graphic)) continue;
    const auto ids = cmdkit::ReadJoinIds(*e.graphic);
    if (!ids.empty() && d.Graphics().GraphicByID(ids.front())) return false;  // a usable copy itself
    if (!ids.empty()) e.graphic->SetProperty(cmdkit::kJoinIdsProperty, com::Variant(""));
    const int32_t id = e.graphic->ID();
    const bool hasCopy = std::any_of(entries.begin(), entries.end(), [&](const host::PickEntry& other) {
      return other.graphic && other.graphic != e.graphic && cmdkit::ReadJoinIds(*other.graphic) == std::vector<int32_t>{id};
    });
    if (hasCopy) continue;
    const auto before = GraphicIds(d);
    try {
      copies_.push_back(cmdkit::MakeJoinGraphic(d, e.graphic));
    } catch (const com::ComError&) {
      DeleteNewGraphics(d, before);  // a copy without its tie is no copy
      throw;
    }
    return true;
  }
  return false;
}

// The first entry whose graphic may be a work contour (while constraints bind the
// graphics, only join copies may).
std::optional<size_t> RegionCommand::FirstCandidate(const std::vector<host::PickEntry>& entries) const {
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& g = entries[i].graphic;
    if (!g) continue;
    if (hasConstraints_ && Picking::HasNoJoinIds(*g)) continue;
    if (KindAllows(*g)) return i;
  }
  return std::nullopt;
}

void RegionCommand::PickWorkContour(const cmdkit::MouseEvent& event) {
  host::Drawing& d = *event.drawing;
  auto entries = PickAt(event);
  if (entries.empty()) {
    ui::Beep();
    // The toggle family's write, as the start's.
    if (auto app = App(); app && description_.emptyPickWritesMode) app->ToggleAppMode(kEmptyPickModeWord);
    return;
  }
  const Picking picking(d);
  if (!hasConstraints_) hasConstraints_ = picking.AnyConstrained(entries);
  if (hasConstraints_) {
    try {
      if (MakeJoinCopy(d, entries)) entries = PickAt(event);
    } catch (const com::ComError& e) {
      cmdkit::ReportOnce(App(), Table().description + ".JoinTie", Table().description + ": " + e.Description());
      return RefusePick(false);
    }
  }
  const auto chosen = FirstCandidate(entries);
  if (!chosen || !IsOpenPiece(*entries[*chosen].graphic)) return RefusePick(true);
  if (!Accept(d, entries[*chosen].graphic, event)) {
    DeleteCopies();
    step_ = 0;
  }
}

// The work contour read, fitted against the blank and split into the two regions.
bool RegionCommand::Accept(host::Drawing& d, const host::GraphicPtr& g, const cmdkit::MouseEvent& event) {
  const host::Point3 at = WorldPoint(event);
  region_.WorkCont = Contour{};
  geometry::InitializeContour().RunInitialize(*g, region_.WorkCont, 0, 0);
  const FitResult fit = FitRegion(region_, at.x, at.y, event.view->ViewSize(), description_.splitAngle, d);
  if (fit.outcome != FitOutcome::Accepted) {
    const auto& t = description_.texts;
    ShowBox(fit.outcome == FitOutcome::NoPortion ? t.manyCrossings : t.noCrossing, t.regionTitle);
    return false;
  }
  work_ = WorkPick{fit.portion ? fit.portion : g, g, g->Name(), g->PenColor(), g->Layer()};
  if (description_.renameAtPick) work_.graphic->SetName(kWorkContourName);
  EnterStep(1);
  return true;
}

// Hatches the region under the pointer when it is plain (the other made plain first):
// the preview, or the chosen side.
void RegionCommand::Hatch(const cmdkit::MouseEvent& event, bool chosen) {
  auto& r = region_;
  if (!r.RegionGr1 || !r.RegionGr2) return;
  const host::Point3 at = WorldPoint(event);
  const geometry::PointIntoContour inside;
  host::GraphicPtr target, other;
  if (inside.PointInsideContour(r.RegionCont1, at.x, at.y) == kInside) {
    target = r.RegionGr1;
    other = r.RegionGr2;
  } else if (inside.PointInsideContour(r.RegionCont2, at.x, at.y) == kInside) {
    target = r.RegionGr2;
    other = r.RegionGr1;
  }
  if (!target || !IsPlain(*target)) return;
  MakePlain(*other);
  target->SetProperty(kBrushStyle, com::Variant(chosen ? kChosenBrush : kPreviewBrush));
  target->SetProperty(kBrushScale, com::Variant(unitScale_));
  if (!chosen) target->SetProperty(kBrushColor, com::Variant(kPreviewBrushColor));
  target->Draw();
}

void RegionCommand::ClickSide(const cmdkit::MouseEvent& event) {
  Hatch(event, true);
  EnterStep(2);
}

void RegionCommand::OnMove(const cmdkit::MouseEvent& event) {
  if (step_ == 1 && event.view) Hatch(event, false);
}

// ---------------------------------------------------------------- local menu

void RegionCommand::OnMenuCommand(int32_t index) {
  if (index == kSetupItem) Setup().DoModal(description_.setupKind, HostTool());
  if (index == kStepBackItem) StepBack();
}

void RegionCommand::StepBack() {
  if (step_ == 2) return EnterStep(1);
  if (step_ != 1) return;
  DeletePortion();
  DeleteCopies();
  GiveBackWorkGraphic();
  DeleteRegions();
  EnterStep(0);
}

// ---------------------------------------------------------------- Finish

cmdkit::OperationRequest RegionCommand::BuildRequest(const std::string& side) {
  const host::ToolProperties& props = HostTool()->Properties();
  cmdkit::OperationRequest r;
  r.undoName = description_.undoName;
  r.contourName = kWorkContourName;
  for (const auto& h : description_.handOver) {
    if (h.entry == kCurrentToolNumber) {
      r.parameters.emplace_back(h.engineKey, com::Variant(curToolNumber_));
      continue;
    }
    const std::string key = description_.entries[h.entry].row.Key();
    if (key == kDirectionEntry) {
      r.parameters.emplace_back(h.engineKey, com::Variant(side));
    } else if (auto value = EntryValue(props, key)) {
      r.parameters.emplace_back(h.engineKey, *value);  // a missing entry: the engine keeps its value
    }
  }
  for (const char* key : cmdkit::kBlockSetRows)
    if (auto value = EntryValue(props, key)) r.blockSetProperties.emplace_back(key, *value);
  r.contours.push_back(work_.graphic);
  if (work_.graphic != work_.picked) r.madeGraphics.push_back(work_.graphic);
  for (const auto& g : copies_)
    if (std::find(r.madeGraphics.begin(), r.madeGraphics.end(), g) == r.madeGraphics.end())
      r.madeGraphics.push_back(g);
  return r;
}

std::optional<std::string> RegionCommand::UnusableEntry() {
  return FirstUnusableNumber(HostTool()->Properties(), description_);
}

// The previews go, the blank is read again (the operation changed it) and the command
// waits for the next work contour.
void RegionCommand::AfterFinish(bool committed) {
  if (committed) {
    work_ = WorkPick{};  // the operation uses the contour now, named as the engine reads it
    copies_.clear();
  } else {
    DeletePortion();
    DeleteCopies();
    GiveBackWorkGraphic();
  }
  hasConstraints_ = false;  // the next pick decides afresh
  DeleteRegions();
  DeleteBlankOutline();
  auto store = Store();
  auto d = RunDrawing();
  if (store && d) ShowBlankOutline(region_, *store, *d);
  EnterStep(0);
}

bool RegionCommand::OnFinish() {
  auto d = RunDrawing();
  if (!d || !work_.graphic || !work_.graphic->InDrawing() || !region_.RegionGr1 || !region_.RegionGr2) return false;
  const auto& t = description_.texts;
  auto store = Store();
  auto tools = store ? store->GetToolSet() : nullptr;
  auto tool = tools && tools->ToolCount() > 0 ? tools->GetSelectedTool() : nullptr;
  if (!tool) {
    ShowBox(t.noTool, t.title);
    return false;
  }
  if (!ToolAccepted(*tool)) return false;
  if (auto number = EntryValue(HostTool()->Properties(), "ToolNumber"); number && number->IsNumeric())
    curToolNumber_ = number->ToI4();
  if (auto bad = UnusableEntry()) {
    std::string text = Text(t.notNumber);
    if (auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, *bad);
    ui::MessageBox(text, Text(t.title));
    return false;
  }
  if (!engine_) {
    AfterFinish(false);
    return false;
  }
  const Contour& chosen = IsPlain(*region_.RegionGr1) ? region_.RegionCont2 : region_.RegionCont1;
  const std::string side = RegionSideText(region_, chosen, description_.sideTrim, description_.splitAngle);
  // The panel shows the side as picked; the engine reads which side of the contour's run
  // the region lies on (what stored operations mean by the value).
  if (auto entry = HostTool()->Properties().Find(kDirectionEntry))
    entry->SetValue(com::Variant(RegionPickedSideText(region_, chosen)));
  // What the commit changes is remembered, so that a refused Finish can give the picks back.
  const std::string workName = work_.graphic->Name();
  std::vector<std::pair<host::GraphicPtr, std::string>> layers;
  auto hide = [&](const host::GraphicPtr& g) {
    if (!g->InDrawing()) return;
    layers.emplace_back(g, g->Layer());
    g->SetLayer(camprops::HideContoursLayer());
  };
  ShowRegions(false);
  // The user's contour takes its new name inside the operation's step, from its own, so that
  // Undo gives it back; a copy the command made is named now.
  if (work_.graphic == work_.picked)
    work_.graphic->SetName(work_.name);
  else
    work_.graphic->SetName(kWorkContourName);
  if (hasConstraints_)
    for (const auto& g : copies_) hide(g);
  if (hasConstraints_) hide(work_.graphic);
  const auto result = cmdkit::CommitOperation(d, *engine_, *store, App(), BuildRequest(side));
  const auto* failure = std::get_if<cmdkit::CommitFailure>(&result);
  const std::string key = Table().description + kFinishReportKey;
  if (failure) cmdkit::ReportOnce(App(), key, Table().description + ": " + failure->reason);
  cmdkit::ClearReport(App(), key);
  if (!failure || !KeepPicks(workName, layers)) AfterFinish(failure == nullptr);
  return false;  // the command goes on with the next work contour
}

void RegionCommand::ShowRegions(bool show) {
  for (const auto& g : {region_.RegionGr1, region_.RegionGr2}) {
    if (!g || !g->InDrawing()) continue;
    g->SetVisible(show);
    g->Draw();
  }
}

// After a refused Finish the user mends the cause (a tool, a value) and finishes again:
// the work contour, its copies and the two regions stay as the side click left them.
// False when the refusal took one of them away (the run then starts over).
bool RegionCommand::KeepPicks(const std::string& workName,
                              const std::vector<std::pair<host::GraphicPtr, std::string>>& layers) {
  const auto kept = [](const host::GraphicPtr& g) { return g && g->InDrawing() && !g->Deleted(); };
  if (!kept(work_.graphic) || !kept(region_.RegionGr1) || !kept(region_.RegionGr2)) return false;
  for (const auto& [g, layer] : layers)
    if (kept(g)) g->SetLayer(layer);
  work_.graphic->SetName(workName);
  ShowRegions(true);
  EnterStep(2);
  return true;
}

}  // namespace lathecmd
