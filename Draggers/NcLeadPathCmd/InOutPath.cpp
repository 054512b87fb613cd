/*
 * Runs the command as a two-state loop in which picked_ is the switch: while it is empty a click
 * chooses a contour, while it is filled mouse moves preview the leads and a click stores them. A
 * pick keeps the contour's segments, pen colour and plane, so later steps calculate in the
 * contour's own coordinates and can give the graphic its colour back. Storing swaps the old
 * graphic for the rewritten one inside an undo scope and appends the record to records_, which
 * stepping back and cancelling consume from the newest end. During a run a pick ends through
 * RestorePicked, unless its graphic has gone.
 */
#include "InOutPath.h"

#include <cmath>

#include "ComError.h"
#include "ContourCommandParts.h"
#include "ContourGraphic.h"
#include "InitializeContour.h"
#include "LeadForm.h"
#include "LeadPreview.h"
#include "LeadTexts.h"
#include "MessageSink.h"
#include "Picking.h"
#include "StatusPolls.h"
#include "Tools.h"
#include "UndoScope.h"
#include "UnitName.h"

namespace leadcmd {

namespace {

inline constexpr int32_t kHelpId = 1001;
// The cursor must be farther than this from the picked point to show a side.
inline constexpr double kLeastCursorDistance = 1e-7;

// A graphic the command gives leads: a line, circle, plain arc or group of "DATA"
// children, a polyline or a spline curve.
bool IsContourKind(const host::Graphic& g) {
  using P = cmdkit::Picking;
  if (P::IsOfType(g, {"WFW50Polyline", "WFW30CURVE"})) return true;
  if (!P::IsOfType(g, {"GRAPHIC", "CIRCLE", "ARC"})) return false;
  return g.Graphics().Count() == 0 ? P::IsNotExcluded(g) : P::HasOnlyDataChildren(g);
}

// Throws E_INVALIDARG for an empty result, the same code PickContour takes as a refusal by the
// reader, so a graphic without segments ends in a beep and not in an error.
geometry::Contour ReadContour(const host::Graphic& g, double x, double y) {
  geometry::Contour c;
  geometry::InitializeContour(geometry::InitializeOptions::ForLeadPathCmd()).RunInitialize(g, c, x, y);
  if (c.NumSegm < 1) throw com::ComError(com::E_INVALIDARG, "the contour has no segments");
  return c;
}

void SetLook(host::Graphic& g) {
  g.SetPenColor(kRed);
  g.SetPenWidth(kContourPenWidth);
  g.SetLayer(kContourLayer);
  g.SetName(kContourName);
}

}  // namespace

cmdkit::CommandTable InOutPathTable() {
  cmdkit::CommandTable t = cmdkit::MenuTable(
      kComponent, {.description = Text(text::kDescription), .path = Text(text::kMenuPath),
                   .caption = Text(text::kCaption), .tip = Text(text::kTip)}, kHelpId);
  t.shape = cmdkit::ToolInfoShape::PromptColumns;
  t.firstPrompt = Text(text::kSelectContour);
  t.modelSpaceText = Text(text::kModelSpace);
  t.modelSpaceTitle = Text(text::kModelSpaceTitle);
  t.undoName = Text(text::kUndoName);
  t.start.modeFamily = cmdkit::ModeFamily::Plain;
  t.finishIndex = kFinishItem;
  // Cancel takes the run's additions back before the run ends (OnMenuCommand).
  t.cancelIndex = -1;
  return t;
}

bool InOutPath::Run(const std::shared_ptr<host::Tool>& tool) {
  const bool result = CommandBase::Run(tool);
  // The base call can return with no run in progress, so the mode word is set only while Running()
  // holds.
  if (Running()) SetModeWord(kPickModeWord);
  return result;
}

bool InOutPath::UpdateToolStatus(const std::shared_ptr<host::Tool>& tool, bool& Enabled, bool& Checked) {
  const bool answered = CommandBase::UpdateToolStatus(tool, Enabled, Checked);
  // This can only withdraw the base's consent, never give it, and the job is read only when the
  // command would otherwise be enabled.
  if (Enabled) {
    auto app = tool && tool->Application() ? tool->Application() : App();
    const cmdkit::JobReadings job = cmdkit::ReadJob(app);
    if (job.controlKind.value_or(0) == cmdkit::kLatheControlKind) Enabled = false;
  }
  return answered;
}

// ---------------------------------------------------------------- the run

bool InOutPath::OnStart() {
  style_.leadIn = true;
  style_.leadOut = true;
  style_.mirror = false;
  picked_.reset();
  records_.clear();
  return true;
}

std::vector<cmdkit::MenuEntry> InOutPath::MenuEntries() const {
  const bool added = !records_.empty();
  // An entry's position is its command index, so this order must follow MenuItem, on which
  // OnMenuCommand switches. A pending pick is enough for One Step Back, while Finish needs at
  // least one addition.
  return {{Text(text::kOneStepBack), "", "", added || picked_.has_value()},
          {Text(text::kShowStyle), "", "", true},
          {Text(text::kFinish), "", "", added},
          {Text(text::kCancel), "", "", true}};
}

void InOutPath::OnClick(const cmdkit::MouseEvent& event) {
  auto d = RunDrawing();
  if (!d || !event.view || event.drawing != d) return;
  // ShowMarkers has no view at hand and scales by this value, so it must be set before either
  // branch runs.
  viewSize_ = event.view->ViewSize();
  if (picked_)
    TakeSide(*d, cmdkit::EventWorldPoint(event));
  else
    PickContour(*d, event);
}

bool InOutPath::Qualifies(const host::Drawing& d, const host::PickEntry& entry) const {
  if (!entry.graphic) return false;
  const host::Graphic& g = *entry.graphic;
  const cmdkit::Picking picking(d);
  return !picking.IsConstrained(g) && cmdkit::Picking::HasNoJoinIds(g) && cmdkit::Picking::HasNoThickness(g) &&
         IsContourKind(g) && !picking.IsUsedByOperation(g);
}

void InOutPath::PickContour(host::Drawing& d, const cmdkit::MouseEvent& event) {
  // The markers of the contour stored last stay on show until this next pick.
  EraseMarkers();
  com::Variant aperture;
  const auto picks = event.view->Pick(event.x, event.y, aperture);
  const auto chosen = cmdkit::Picking::LastQualifying(
      picks->entries, [&](const host::PickEntry& entry) { return Qualifies(d, entry); });
  if (!chosen) {
    ui::Beep();
    return;
  }
  const host::PickEntry& entry = picks->entries[*chosen];
  const host::GraphicPtr g = entry.graphic;
  Pick pick;
  pick.id = g->ID();
  pick.savedColor = g->PenColor();
  pick.layer = g->Layer();
  // An absent matrix means that local and world coordinates agree. Otherwise the picked point goes
  // back through the inverse: for a contour shifted by 10 along X, a pick at X = 12 becomes X = 2
  // in the contour's own coordinates.
  if (!g->HasIdentityMatrix()) pick.matrix = g->Matrix();
  const host::Point3 at = pick.matrix ? pick.matrix->Inverse().Apply(entry.point) : entry.point;
  try {
    pick.contour = ReadContour(*g, at.x, at.y);
  } catch (const com::ComError& e) {
    // A graphic the contour reader refuses (its argument) is no contour: refused as any
    // other. Any other failure is raised.
    if (e.Hr() != com::E_INVALIDARG) throw;
    ui::Beep();
    return;
  }
  pick.ends = EndsOf(pick.contour);
  // When DirectionAt finds no segment under the point, the contour's start direction is used, so
  // SideOf has a tangent to measure from in either case.
  pick.at = {at.x, at.y, DirectionAt(pick.contour, *g, at.x, at.y).value_or(pick.ends.start.angle)};
  cmdkit::ShowInPen(*g, kLightMagenta);
  ShowMarkers(pick.contour, pick.layer, pick.matrix ? &*pick.matrix : nullptr);
  // The pick is stored before the form is asked, because RestorePicked needs its id and saved
  // colour to take the highlight off when the user cancels. That colour had to be read before
  // ShowInPen changed it.
  picked_ = std::move(pick);
  if (!AskStyle(d)) {
    RestorePicked();
    EraseMarkers();
    return;
  }
  RefreshMenu();
  Prompt(Text(text::kClickSide));
  SetModeWord(kSideModeWord);
}

bool InOutPath::AskStyle(host::Drawing& d) {
  return AskLeadStyle(cmdkit::UnitNameOf(d.Properties().Get("LinearUnitName")), style_);
}

host::Point3 InOutPath::Local(const host::Point3& world) const {
  return picked_ && picked_->matrix ? picked_->matrix->Inverse().Apply(world) : world;
}

void InOutPath::OnMove(const cmdkit::MouseEvent& event) {
  auto d = RunDrawing();
  if (!picked_ || !d || !event.view || event.drawing != d) return;
  const host::Point3 q = Local(cmdkit::EventWorldPoint(event));
  const DirectedPoint& at = picked_->at;
  if (std::hypot(q.x - at.x, q.y - at.y) <= kLeastCursorDistance) return;
  const PreviewPlace place{&d->Graphics(), picked_->layer, picked_->matrix ? &*picked_->matrix : nullptr};
  // The arrow is drawn before the side is known: with the cursor on the tangent it still follows,
  // while the leads keep their last shape.
  DrawSideArrow(place, rubber_, at, q.x, q.y, kArrowHeadShare * event.view->ViewSize());
  const std::optional<int> side = SideOf(at, q.x, q.y);
  if (!side) return;
  const LeadPolylines leads = ComputeLeads(picked_->ends, style_, *side);
  DrawLead(place, leadIn_, leadInTool_, leads.in, true, style_.toolDiameter);
  DrawLead(place, leadOut_, leadOutTool_, leads.out, false, style_.toolDiameter);
}

void InOutPath::TakeSide(host::Drawing& d, const host::Point3& world) {
  if (!d.GraphicByID(picked_->id)) {
    // The contour went while the side was awaited: nothing to give leads or colour back.
    picked_.reset();
    ErasePreviews();
    EraseMarkers();
    ui::Beep();
    RefreshMenu();
    Prompt(Text(text::kSelectContour));
    return;
  }
  const host::Point3 q = Local(world);
  // The leads are computed at the click itself, whatever the last mouse move showed.
  const std::optional<int> side = SideOf(picked_->at, q.x, q.y);
  if (!side) return;  // on the tangent: no side yet, the prompt stays
  // StoreLeadContour empties picked_ on its way, so the next click chooses a contour again.
  StoreLeadContour(d, ComputeLeads(picked_->ends, style_, *side));
  RefreshMenu();
  Prompt(Text(text::kSelectNext));
}

void InOutPath::StoreLeadContour(host::Drawing& d, const LeadPolylines& leads) {
  // The pick ends here: its contour moves into the result.
  geometry::Contour result = ContourWithLeads(std::move(picked_->contour), leads, style_.kind);
  // Copied out because RestorePicked resets picked_ below, before the markers need the matrix.
  const std::optional<host::Matrix4> matrix = picked_->matrix;
  d.Layers().Add(kContourLayer);
  const host::GraphicPtr old = d.GraphicByID(picked_->id);
  host::GraphicPtr made = cmdkit::WriteContourGraphic(result, d.Graphics(), cmdkit::ContourGraphicPreset::ForLeadPathCmd());
  // Out of the collection again: the replacement takes the old graphic's place.
  made = d.Graphics().Remove(made->Index());
  try {
    SetLook(*made);
    // The result is still in the contour's own coordinates; the matrix puts it into the plane of
    // the old graphic.
    if (matrix) made->Transform(*matrix);
    // The highlight comes off before the undo scope opens, so the old graphic has its own colour
    // again when the replacement is recorded.
    RestorePicked();
    cmdkit::UndoScope scope(RunDrawing(), Table().undoName);
    d.ReplaceGraphic(scope.RecordPtr(), old, made);
    scope.Close();
    // Reached only once the scope has closed, so records_ never holds a replacement that threw.
    records_.push_back(scope.RecordPtr());
  } catch (const std::exception&) {
    // The new graphic is deleted only if it got back into the drawing and is free; the error then
    // goes on to the caller.
    if (made->InDrawing() && made->IsFree()) made->Delete();
    throw;
  }
  made->Draw();
  ErasePreviews();
  ShowMarkers(result, kContourLayer, matrix ? &*matrix : nullptr);
}

void InOutPath::ShowMarkers(const geometry::Contour& contour, const std::string& layer, const host::Matrix4* matrix) {
  auto d = RunDrawing();
  if (!d) return;
  EraseMarkers();
  const ContourEnds ends = EndsOf(contour);
  const PreviewPlace place{&d->Graphics(), layer, matrix};
  // The marker size follows the view at the last click; zooming afterwards does not rescale
  // markers already drawn.
  const double unit = viewSize_ / kMarkerDivisor;
  markA_ = DrawEndMarker(place, ends.start, unit, true);
  markB_ = DrawEndMarker(place, ends.end, unit, false);
}

// ---------------------------------------------------------------- the local menu

void InOutPath::OnMenuCommand(int32_t index) {
  // Finish has no case of its own, since the command table names it in finishIndex.
  switch (index) {
    case kOneStepBack:
      StepBack();
      break;
    case kShowStyle:
      if (auto d = RunDrawing(); d && AskStyle(*d)) {
        // The next move draws the leads again in the new style.
        Erase(leadIn_);
        Erase(leadInTool_);
        Erase(leadOut_);
        Erase(leadOutTool_);
      }
      break;
    case kCancelItem:
      // Must come before the run ends: OnCleanUp clears records_, and without the records no
      // addition could be undone.
      CancelAdditions();
      EndCommand();
      break;
    default:
      break;
  }
}

void InOutPath::StepBack() {
  ErasePreviews();
  EraseMarkers();
  // A pending pick is the latest step, so it goes first and leaves the stored additions alone;
  // only the next call reaches them.
  if (picked_) {
    RestorePicked();
  } else if (!records_.empty()) {
    auto d = RunDrawing();
    if (d && !d->UndoRecordIfLast(records_.back())) ReportKept(1);
    // The record is dropped even when the undo was refused, so a later step back goes on to the
    // addition before it.
    records_.pop_back();
  }
  RefreshMenu();
  Prompt(Text(text::kSelectContour));
}

void InOutPath::CancelAdditions() {
  ErasePreviews();
  RestorePicked();
  EraseMarkers();
  auto d = RunDrawing();
  // Newest first, each only while it is still the last record: an addition that later work
  // lies over stays, and so do those before it.
  while (d && !records_.empty() && d->UndoRecordIfLast(records_.back())) records_.pop_back();
  // What is left is the refused record and those older than it. With four additions, if the newest
  // two are undone and the third refuses, the message reports 2.
  if (!records_.empty()) ReportKept(records_.size());
  records_.clear();
}

void InOutPath::ReportKept(size_t count) const {
  std::string message = Text(text::kUndoStopped);
  // The text must contain "%1": without it find gives npos and replace throws std::out_of_range.
  message.replace(message.find("%1"), 2, std::to_string(count));
  ui::MessageBox(message, Table().description);
}

bool InOutPath::OnFinish() {
  records_.clear();  // the additions stay, each its own undo step
  return true;
}

// ---------------------------------------------------------------- the run reset

void InOutPath::OnCleanUp() {
  RestorePicked();
  ErasePreviews();
  EraseMarkers();
  // This only forgets the records; it undoes no addition.
  records_.clear();
}

void InOutPath::RestorePicked() {
  // Callers need not test for a pick first. The graphic is named by its id, so no pointer to it is
  // held between the pick and this call.
  if (!picked_) return;
  cmdkit::RestorePen(RunDrawing(), picked_->id, picked_->savedColor);
  picked_.reset();
}

// The end markers are left out because they outlast the previews: StoreLeadContour erases these
// and then marks the ends of the new contour.
void InOutPath::ErasePreviews() {
  Erase(rubber_);
  Erase(leadIn_);
  Erase(leadInTool_);
  Erase(leadOut_);
  Erase(leadOutTool_);
}

void InOutPath::EraseMarkers() {
  Erase(markA_);
  Erase(markB_);
}

void RegisterNcLeadPathCmd() {
  cmdkit::RegisterCommand<InOutPath>(kProgId, kClsid);
}

}  // namespace leadcmd
