// The path milling command: its table, picks, preview, leads and Finish on the milling
// family's command.
#include "MillingCmd.h"

#include <algorithm>
#include <variant>

#include "CAMProps.h"
#include "CommitOperation.h"
#include "ContourGeometry.h"
#include "ContourGraphic.h"
#include "ContourPolyline.h"
#include "ContourSplit.h"
#include "EntryPoint.h"
#include "InitializeContour.h"
#include "JoinTies.h"
#include "MessageSink.h"
#include "MillingTexts.h"
#include "ObjectFactory.h"
#include "Picking.h"
#include "Tools.h"

namespace millingcmd {

namespace {

// What the current tool must be able to do; it names the setup sheet and panel too.
constexpr const char* kWord = camprops::OperationWord(camprops::OpKind::Milling);

using cmdkit::MillText;
using cmdkit::Picking;

// The texts in the order of cmdkit::MillText (0: none).
constexpr cmdkit::MillTextIds kTextIds = {
    text::kTitle, text::kCheckTitle, text::kCheckFooter, text::kToolPrefix, text::kToolSuffix, 0, 0,
    text::kClickContour, text::kClickFinish, 0, 0, text::kCannotPerform,
    text::kSetup, text::kOneStepBack, text::kFinish, text::kCancel};

// The checks' texts in the order of MillingCheck.
constexpr std::array<int32_t, 6> kCheckTextIds = {text::kSpeedZero,     text::kFeedZero,      text::kZFeedZero,
                                                  text::kRapidBelowTop, text::kClearBelowTop, text::kTopBelowDepth};

// The arrow of the path preview is this share of the view's size long.
inline constexpr double kArrowShare = 1.0 / 25;
inline constexpr int32_t kGroupKind = 11;
inline constexpr int32_t kArrowBrush = 16711935;  // light magenta
inline constexpr int32_t kCrossPen = 16776960;    // light cyan
inline constexpr double kArrowPenWidth = 0.01, kCrossPenWidth = 0.03;
inline constexpr const char* kArrowBrushStyle = "Solid";
// The pen of the operation's contour.
inline constexpr int32_t kContourPen = 255;
inline constexpr double kContourPenWidth = 0.02;
inline constexpr double kClosedTolerance = 1e-6;

bool IsText(const host::Graphic& g) { return Picking::IsOfType(g, {"TEXT"}); }

// A "GRAPHIC" of two vertices or more whose every vertex after the first is drawn.
bool IsDrawnLine(host::Graphic& g) {
  auto& v = g.Vertices();
  if (v.Count() < 2) return false;
  // The loop skips vertex 0, whose pen state does not matter because no stroke leads to it. A
  // single later vertex with the pen up is a gap in the line and rules the graphic out.
  for (int32_t i = 1; i < v.Count(); ++i)
    if (!v.Item(i)->PenDown()) return false;
  return true;
}

// The kinds a profile is milled along.
bool KindAllows(host::Graphic& g) {
  // Thickness is checked before the type, so a graphic with thickness is refused whatever it is.
  if (!Picking::HasNoThickness(g)) return false;
  if (Picking::IsOfType(g, {"CIRCLE", "ARC", "GRAPHIC"})) {
    if (Picking::IsOfType(g, {"GRAPHIC"}) && !IsDrawnLine(g)) return false;
    // A graphic without children is judged by itself; one with children is accepted only when they
    // are all data.
    return g.Graphics().Count() == 0 ? Picking::IsNotExcluded(g) : Picking::HasOnlyDataChildren(g);
  }
  if (Picking::IsOfType(g, {"WFW50Polyline", "WFW30CURVE"})) return !Picking::IsWidthPolyline(g);
  return false;
}

bool EndsMeet(const geometry::Contour& c) {
  // An empty contour counts as open, which also keeps the index NumSegm - 1 below from becoming
  // -1.
  if (c.NumSegm == 0) return false;
  const auto& a = c.Segm[0].xyBeg;
  const auto& b = c.Segm[c.NumSegm - 1].xyEnd;
  // The tolerance applies to x and y separately, and z is not compared. A gap of 5e-7 in x still
  // counts as closed, a gap of 2e-6 does not.
  return std::abs(a[0] - b[0]) < kClosedTolerance && std::abs(a[1] - b[1]) < kClosedTolerance;
}

void PaintContour(host::Graphic& g, const char* layer) {
  g.SetLayer(layer);
  g.SetPenColor(kContourPen);
  g.SetPenWidth(kContourPenWidth);
}

}  // namespace

cmdkit::CommandTable MillingToolTable() {
  using namespace text;
  // The finish and cancel indexes refer to places in the list MenuEntries returns, so moving an
  // entry there means changing these constants too.
  return cmdkit::MillFamilyTable({.component = kComponent, .text = Text, .description = kDescription,
                                  .menuPath = kMenuPath, .caption = kCaption, .group = kGroup, .tip = kTip,
                                  .firstPrompt = kClickContour, .title = kTitle, .connectFailure = kConnectFailure,
                                  .helpId = 1005, .order = 800, .connectFailureTitle = "NcMillingCmd.Run",
                                  .panelKind = kWord, .finishIndex = kFinishItem, .cancelIndex = kCancelItem});
}

cmdkit::MillFamilyTraits MillingTraits() {
  // textIds is read by position, with 0 for a text this command does not have, so its order must
  // stay that of cmdkit::MillText.
  return {.component = kComponent,
          .engineProgId = kEngineProgId,
          .operationWord = kWord,
          .operationName = "Path Milling",
          .rows = cmdkit::AreaParameterRows({.zFeedFactor = 1,
                                             .boundaryType = "Pocket",
                                             .depthPass = cmdkit::DepthPassRow::AfterSpeed,
                                             .feedFollowsUnits = true,
                                             .stepoverFollowsUnits = true}),
          .copy = {.secondFeed = true, .stepover = false, .finishThickness = false},
          .text = Text,
          .textIds = kTextIds};
}

// ---------------------------------------------------------------- the run

void WFMillingTool::OnStartRun() {
  // Each run gets a new collection. The leads are simply reset here, without deleting graphics,
  // since OnCleanUp has that task. leadRadius_ is left alone, so the radius last read carries
  // over.
  contours_ = std::make_shared<geometry::CAMContours>();
  picked_ = nullptr;
  contour_ = {};
  joined_ = redirected_ = closed_ = startAtClick_ = false;
  leadIn_ = leadOut_ = {};
  joinGraphics_.clear();
}

void WFMillingTool::DeletePreview(host::GraphicPtr& g) {
  // The graphic may be null or may already have left the drawing; in both cases only the pointer
  // is cleared. Taking it by reference makes a second call harmless.
  if (g && g->InDrawing()) g->Delete();
  g = nullptr;
}

void WFMillingTool::ResetLeads() {
  // The previews go first, because the assignment below drops the only pointers to them and the
  // arcs would otherwise stay in the drawing.
  DeletePreview(leadIn_.preview);
  DeletePreview(leadOut_.preview);
  leadIn_ = leadOut_ = {};
  redirected_ = false;
}

void WFMillingTool::OnCleanUp() {
  ResetLeads();
  DeletePreview(pathPreview_);
  // The collection is null when cleaning up has already happened, as it is released further down.
  if (contours_) contours_->Clear(false);
  // The join graphics still listed here belong to no operation, since AfterCommit empties the list
  // once an operation uses them.
  for (auto& g : joinGraphics_)
    if (g->InDrawing()) g->Delete();  // its tie goes with it
  joinGraphics_.clear();
  contours_.reset();
  picked_ = nullptr;
  DropEngine();
}

// The position of an entry is the index OnMenuCommand receives, so this order and the item
// constants must change together. The add or delete wording follows the lead's added flag, whereas
// the mirror entries need a preview that is really there.
std::vector<cmdkit::MenuEntry> WFMillingTool::MenuEntries() const {
  const bool picked = picked_ != nullptr;
  // A joined contour can have neither leads nor a new direction, because Finish uses that graphic
  // itself.
  const bool leadsAllowed = picked && !joined_;
  const bool noLeads = !leadIn_.preview && !leadOut_.preview;
  return {{millingcmd::Text(text::kSetup), "", "", true},
          {millingcmd::Text(text::kOneStepBack), "", "", picked},
          {millingcmd::Text(text::kRedirect), "", "", leadsAllowed && noLeads},
          {millingcmd::Text(leadIn_.added ? text::kDeleteLeadIn : text::kAddLeadIn), "", "", leadsAllowed},
          {millingcmd::Text(text::kMirrorLeadIn), "", "", leadIn_.preview != nullptr},
          {millingcmd::Text(leadOut_.added ? text::kDeleteLeadOut : text::kAddLeadOut), "", "", leadsAllowed},
          {millingcmd::Text(text::kMirrorLeadOut), "", "", leadOut_.preview != nullptr},
          {millingcmd::Text(text::kFinish), "", "", picked},
          {millingcmd::Text(text::kCancel), "", "", true}};
}

// ---------------------------------------------------------------- picking

bool WFMillingTool::IsCandidate(const host::PickEntry& e) const {
  if (!e.graphic || IsText(*e.graphic)) return false;
  // Once constraints are involved, only graphics carrying join ids qualify. joined_ is set by a
  // click and cleared by OnStartRun, so stepping back or finishing a contour does not lift this.
  if (joined_ && Picking::HasNoJoinIds(*e.graphic)) return false;
  return KindAllows(*e.graphic);
}

// The join graphic of the first simple constrained graphic under the click that has none
// yet; null when every one has its own (or none is there).
host::GraphicPtr WFMillingTool::JoinGraphicFor(host::Drawing& d, const std::vector<host::PickEntry>& entries) {
  for (const auto& e : entries) {
    if (!e.graphic || !Picking::IsSimple(*e.graphic)) continue;
    const auto ids = cmdkit::ReadJoinIds(*e.graphic);
    if (!ids.empty() && d.Graphics().GraphicByID(ids.front())) return nullptr;  // a join graphic itself
    const int32_t id = e.graphic->ID();
    // The ids must be exactly this one: for graphic 17, another graphic with the ids {17} counts
    // as its join graphic, one with {17, 18} does not.
    const bool hasOne = std::any_of(entries.begin(), entries.end(), [&](const host::PickEntry& other) {
      return other.graphic && other.graphic != e.graphic && cmdkit::ReadJoinIds(*other.graphic) == std::vector<int32_t>{id};
    });
    if (hasOne) continue;
    // At most one join graphic is made per click, for the first graphic that lacks one.
    return cmdkit::MakeJoinGraphic(d, e.graphic);
  }
  return nullptr;
}

void WFMillingTool::FailPick(bool anythingUnderClick, const host::GraphicPtr& madeNow) const {
  // The new join graphic is not yet in joinGraphics_, so OnCleanUp would not find it; it has to be
  // deleted here.
  if (madeNow) madeNow->Delete();  // its tie goes with it
  if (joined_ && anythingUnderClick)
    ui::MessageBox(millingcmd::Text(text::kConstraintsActive), millingcmd::Text(text::kCheckTitle));
  ui::Beep();
}

void WFMillingTool::OnClick(const cmdkit::MouseEvent& event) {
  // One contour is handled at a time: while a pick is held further clicks do nothing, until
  // StepBack or AfterCommit clears it.
  if (!event.view || !event.drawing || !contours_ || picked_) return;
  com::Variant aperture;
  auto entries = event.view->Pick(event.x, event.y, aperture)->entries;
  if (entries.empty()) return ui::Beep();
  host::Drawing& d = *event.drawing;
  const Picking picking(d);
  if (picking.AnyConstrained(entries)) joined_ = true;
  host::GraphicPtr made = joined_ ? JoinGraphicFor(d, entries) : nullptr;
  // The first pick was made before the join graphic existed. Picking again brings it into the
  // list, where it can pass IsCandidate while the constrained originals cannot.
  if (made) entries = event.view->Pick(event.x, event.y, aperture)->entries;
  // Of the graphics under the click the one of the highest pick entry is taken.
  const auto candidates = Picking::QualifyingFromHighest(entries, [&](const host::PickEntry& e) { return IsCandidate(e); });
  if (candidates.empty()) return FailPick(!entries.empty(), made);
  // Recorded only after a candidate is found, from when OnCleanUp is responsible for deleting it.
  if (made) joinGraphics_.push_back(made);
  // This has to come before the preview, which is drawn from the contour and pick point stored
  // here.
  TakePick(d, entries[candidates.front()]);
  DrawPathPreview(event.view->ViewSize());
  Prompt(millingcmd::Text(text::kClickFinish));
  RefreshMenu();
}

void WFMillingTool::TakePick(host::Drawing& d, const host::PickEntry& e) {
  geometry::Contour c;
  // The conversion works on a local contour before any member changes, so if it throws, the
  // command still has no pick and the collection is untouched.
  geometry::InitializeContour(geometry::InitializeOptions::ForMillingCmd()).RunInitialize(*e.graphic, c, 0, 0);
  contours_->AddMillingContourGraphic(e.graphic);
  picked_ = e.graphic;
  pickX_ = e.point.x;
  pickY_ = e.point.y;
  contour_ = std::move(c);
  closed_ = EndsMeet(contour_);
  // Only a closed contour can begin at the click; for an open one the call is not even made. When
  // it succeeds, PlainPath turns false and Finish writes a new polyline instead of duplicating the
  // picked graphic.
  startAtClick_ = closed_ && StartPathAtPick(contour_, pickX_, pickY_);
  redirected_ = false;
}

// The arrow and cross at the first crossing of a probe through the pick; no crossing, no
// preview.
void WFMillingTool::DrawPathPreview(double viewSize) {
  // The old preview goes before the checks, so a contour without a crossing does not keep an arrow
  // from an earlier state.
  DeletePreview(pathPreview_);
  auto d = RunDrawing();
  const auto at = PathDirectionAt(contour_, pickX_, pickY_);
  if (!d || !picked_ || !at) return;
  // The arrow scales with the view: a view size of 50 gives a length of 2.
  const double length = viewSize * kArrowShare;
  // This graphic only holds the arrow and the cross as its children, so the layer, the matrix and
  // the later deletion are handled through one pointer.
  auto preview = d->Graphics().Add(kGroupKind, "GRAPHIC");
  preview->SetLayer(picked_->Layer());
  preview->Vertices().Add(at->x, at->y, 0, false);
  auto arrow = preview->Graphics().Add(kGroupKind, "GRAPHIC");
  arrow->SetPenWidth(kArrowPenWidth);
  arrow->SetProperty("BrushStyle", kArrowBrushStyle);
  arrow->SetProperty("BrushColor", kArrowBrush);
  const auto outline = ArrowOutline(*at, length);
  for (size_t i = 0; i < outline.size(); ++i) arrow->Vertices().Add(outline[i].x, outline[i].y, 0, i > 0);
  // The first outline point is added again with the pen down to draw the closing edge; an outline
  // of four points gives five vertices.
  arrow->Vertices().Add(outline[0].x, outline[0].y, 0, true);
  arrow->SetClosed(true);
  auto cross = preview->Graphics().Add(kGroupKind, "GRAPHIC");
  cross->SetPenWidth(kCrossPenWidth);
  cross->SetPenColor(kCrossPen);
  for (const auto& stroke : CrossStrokes(*at, length)) {
    // Each stroke starts with the pen up, otherwise a line would connect the two strokes of the
    // cross.
    cross->Vertices().Add(stroke[0].x, stroke[0].y, 0, false);
    cross->Vertices().Add(stroke[1].x, stroke[1].y, 0, true);
  }
  // The preview takes over the matrix of the picked graphic so that it appears where that graphic
  // is shown. BuildLead does the same for the lead arcs.
  if (!picked_->HasIdentityMatrix()) preview->SetMatrix(picked_->Matrix());
  preview->Draw();
  pathPreview_ = preview;
}

// ---------------------------------------------------------------- local menu

double WFMillingTool::ViewSize() const {
  auto d = RunDrawing();
  auto view = d ? d->ActiveView() : nullptr;
  // Without a view the size counts as 1, which makes the arrow 0.04 long instead of failing.
  return view ? view->ViewSize() : 1.0;
}

// The lead radius of the tool selected now; a tool that cannot be read keeps the last one.
void WFMillingTool::ReadToolDescription() {
  auto store = Store();
  auto tools = store ? store->GetToolSet() : nullptr;
  auto tool = tools ? tools->GetSelectedTool() : nullptr;
  auto d = RunDrawing();
  if (!tool || !d) return;
  const auto diameter = MillingToolDiameter(*tool, cmdkit::DrawingUnitName(*d, "mm"));
  // The result holds a double only when the diameter could be read; otherwise leadRadius_ keeps
  // its value.
  if (const auto* value = std::get_if<double>(&diameter)) leadRadius_ = LeadRadius(*value);
}

void WFMillingTool::OnMenuCommand(int32_t index) {
  // The tool is read again before each menu command, so a lead built by this command uses the tool
  // selected now. A lead already drawn keeps its radius until BuildLead runs for it again.
  ReadToolDescription();
  switch (index) {
    case kSetupItem: Setup().DoModal(kWord, HostTool()); return;
    case kOneStepBackItem: return StepBack();
    case kRedirectItem: return Redirect();
    case kLeadInItem: return ToggleLead(true);
    case kMirrorLeadInItem: return MirrorLead(true);
    case kLeadOutItem: return ToggleLead(false);
    case kMirrorLeadOutItem: return MirrorLead(false);
    // Finish and Cancel have no case here and fall through to this.
    default: return;
  }
}

void WFMillingTool::StepBack() {
  if (picked_) {
    ResetLeads();
    DeletePreview(pathPreview_);
    // The last graphic in the collection is the current pick, as OnClick accepts no second one.
    // The join graphic made for it stays listed, so a new click finds it in place and OnCleanUp
    // can still remove it.
    contours_->RemoveLastContourGraphic();
    picked_ = nullptr;
    Prompt(millingcmd::Text(text::kClickContour));
  }
  RefreshMenu();
}

void WFMillingTool::Redirect() {
  // The same condition as in the menu. Reversing with a lead present would leave its arc at what
  // has become the other end of the path.
  if (!picked_ || joined_ || leadIn_.preview || leadOut_.preview) return;
  // The flag and the contour change together, so a second Redirect restores the drawn direction
  // and allows the plain copy in Finish again.
  redirected_ = !redirected_;
  geometry::ReverseContour(contour_);
  DrawPathPreview(ViewSize());
}

void WFMillingTool::BuildLead(bool in) {
  Lead& lead = in ? leadIn_ : leadOut_;
  DeletePreview(lead.preview);
  auto d = RunDrawing();
  // An empty contour has no first or last segment to attach the arc to, so the method stops before
  // indexing.
  if (!d || !picked_ || contour_.NumSegm == 0) return;
  // The arc is kept in the lead as well as drawn, and MakeResultContour adds this same arc to the
  // path, so the operation gets what the preview shows.
  lead.arc = in ? LeadInArc(contour_.Segm[0], leadRadius_, lead.side)
                : LeadOutArc(contour_.Segm[contour_.NumSegm - 1], leadRadius_, lead.side);
  geometry::Contour arc;
  arc.AddSegment(lead.arc);
  lead.preview = cmdkit::WriteContourGraphic(arc, d->Graphics(), cmdkit::ContourGraphicPreset::ForSideMillCmd(),
                                             picked_.get());
  if (!picked_->HasIdentityMatrix()) lead.preview->SetMatrix(picked_->Matrix());
  lead.preview->Draw();
}

void WFMillingTool::ToggleLead(bool in) {
  if (!picked_ || joined_) return;
  Lead& lead = in ? leadIn_ : leadOut_;
  lead.added = !lead.added;
  if (lead.added) {
    BuildLead(in);
  } else {
    // Only the graphic is removed. The lead's side is kept, so adding the lead again puts it on
    // the side it had before, unless ResetLeads ran in between.
    DeletePreview(lead.preview);
  }
  RefreshMenu();
}

void WFMillingTool::MirrorLead(bool in) {
  Lead& lead = in ? leadIn_ : leadOut_;
  if (!lead.preview) return;
  lead.side = lead.side == LeadSide::Left ? LeadSide::Right : LeadSide::Left;
  // BuildLead deletes the old arc and makes a new one for the changed side, so no separate
  // deletion is needed.
  BuildLead(in);
}

// ---------------------------------------------------------------- Finish

bool WFMillingTool::ValuesPass() {
  using namespace camprops;
  const host::ToolProperties& props = HostTool()->Properties();
  const MillingValues v{.speed = cmdkit::RowNumber(props, SpeedName()),
                        .feed = cmdkit::RowNumber(props, "Feed"),
                        .zFeed = cmdkit::RowNumber(props, "CAM_ToolSecondFeed"),
                        .rapidZ = cmdkit::RowNumber(props, RapidZPlaneName()),
                        .clearZ = cmdkit::RowNumber(props, ClearZPlaneName()),
                        .materialTop = cmdkit::RowNumber(props, TopOfMaterialName()),
                        .finalDepth = cmdkit::RowNumber(props, DepthName())};
  // Only the first failed check is reported. Its enum value is the index into kCheckTextIds, so
  // that table must follow the order of MillingCheck.
  const auto failed = FirstFailedMillingCheck(v);
  if (!failed) return true;
  cmdkit::ParameterCheck(Checks()).Fail(millingcmd::Text(kCheckTextIds[static_cast<size_t>(*failed)]));
  return false;
}

bool WFMillingTool::PlainPath() const {
  // A duplicate of the picked graphic is good enough only if the path has no leads and keeps the
  // direction and start it was drawn with; any of these changes requires a newly written polyline.
  return !leadIn_.preview && !leadOut_.preview && !redirected_ && !startAtClick_;
}

// The operation's contour: the joined contour itself (hidden), a red copy just before the
// picked graphic, or the path with its leads as a new red polyline. Entered into `scope`.
host::GraphicPtr WFMillingTool::MakeResultContour(host::Drawing& d, cmdkit::UndoScope& scope) {
  if (!cmdkit::JoinIdsText(*picked_).empty()) {
    // This branch changes an existing graphic, so it is entered as Modified, and before the layer
    // and pen are altered. It returns early: a joined contour gets no copy and no entry point.
    scope.Enter(picked_, host::UndoAction::Modified);
    PaintContour(*picked_, camprops::HideContoursLayer().c_str());
    return picked_;
  }
  host::GraphicPtr result;
  if (PlainPath()) {
    result = picked_->Duplicate();
    result->SetIndex(picked_->Index());
  } else {
    geometry::Contour path;
    // The segments are added in the order of travel, lead-in, contour, lead-out, and then pieces
    // that continue each other are merged.
    if (leadIn_.preview) path.AddSegment(leadIn_.arc);
    for (int32_t i = 0; i < contour_.NumSegm; ++i) path.AddSegment(contour_.Segm[i]);
    if (leadOut_.preview) path.AddSegment(leadOut_.arc);
    geometry::MergeContinuingSegments(path);
    result = cmdkit::WriteContourGraphic(path, d.Graphics(), cmdkit::ContourGraphicPreset::ForSideMillCmd());
  }
  PaintContour(*result, camprops::ContoursLayer().c_str());
  scope.Enter(result, host::UndoAction::Added);
  // Only closed contours get an entry point. It sits at the start of contour_, which may have been
  // moved to the click, and not at the outer end of a lead-in.
  if (closed_) scope.Enter(cmdkit::AddEntryPoint(d, result, contour_.Segm[0].xyBeg[0], contour_.Segm[0].xyBeg[1]),
                           host::UndoAction::Added);
  return result;
}

void WFMillingTool::AfterCommit() {
  // The lead arcs are part of the finished contour by now, so their previews and the arrow are
  // removed.
  ResetLeads();
  DeletePreview(pathPreview_);
  contours_->Clear(false);
  joinGraphics_.clear();  // the operation uses them now
  // Clearing the pick is what lets OnClick accept the next contour.
  picked_ = nullptr;
  Prompt(millingcmd::Text(text::kClickContour));
  RefreshMenu();
}

bool WFMillingTool::OnFinish() {
  auto d = RunDrawing();
  auto store = Store();
  if (!d || !store || !picked_) return false;
  try {
    auto tool = FinishTool(*store);
    // Both checks come before the pick leaves the collection, so returning here leaves nothing to
    // restore.
    if (!tool || !ValuesPass()) return false;
    cmdkit::OperationRequest r = NewRequest(*tool, 0);
    // The picked graphic leaves the collection (its own pen again) while the operation is made.
    contours_->RemoveLastContourGraphic();
    // The result contour is made inside the callback so that it and its entry point go into the
    // same undo scope as the operation.
    const bool made = CommitInOneStep(*store, r, [&](cmdkit::UndoScope& scope, cmdkit::OperationRequest& request) {
      request.contours = {MakeResultContour(*d, scope)};
    });
    if (!made) {
      contours_->AddMillingContourGraphic(picked_);  // the pick stays for another try
      return false;
    }
  } catch (const com::ComError& e) {
    // The error may come before or after the pick was taken out of the collection. A count of 0
    // shows that it was taken out; without this test it could be added twice.
    if (picked_ && contours_->Count().ToI4() == 0) contours_->AddMillingContourGraphic(picked_);
    ShowCannotPerform(e.Description());
    return false;
  }
  AfterCommit();
  return false;  // the command goes on with the next contour
}

void RegisterNcMillingCmd() {
  RegisterTexts();
  cmdkit::RegisterCommand<WFMillingTool>(kProgId, kClsid);
}

}  // namespace millingcmd
