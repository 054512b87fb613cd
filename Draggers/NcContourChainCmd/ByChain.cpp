// The contour-by-chain command: its table, its clicks and the chain's steps.
#include "ByChain.h"

#include <cmath>
#include <string>

#include "ComError.h"
#include "ContourGraphic.h"
#include "ContourPolyline.h"
#include "JoinTies.h"
#include "Lingo.h"
#include "MessageSink.h"
#include "Texts.h"
#include "UndoScope.h"
#include "Tools.h"

namespace chaincmd {

namespace {

using cmdkit::Picking;

// The command's texts by number.
namespace text {
// These numbers must match the first column of kStrings, by which the texts are looked up.
inline constexpr int32_t kDescription = 101, kModelSpaceTitle = 103, kFirstPrompt = 107, kPath = 108,
                         kCaption = 109, kTip = 110, kDirectionPrompt = 111, kUndoName = 112, kStopPrompt = 113,
                         kOneStepBack = 114, kFinish = 115, kCancel = 116, kBackPrompt = 117;
}  // namespace text

constexpr lingo::Entry kStrings[] = {
    {101, "CAMContourByChain"},
    {102, "Kelvor CAM works only in the Model space"},
    {103, "CAM Create contour by pick segments"},
    {104, "CAMContours"},
    {105, "Chain"},
    {106, "in"},
    {107, "Click Point on the Contour"},
    {108, "&CAM|&Contours|&By Chain"},
    {109, "&By Chain"},
    {110, "Create CAM contour By Chain"},
    {111, "Click Directional Point"},
    {112, "CAM Chain"},
    {113, "Select New Direction or Finish"},
    {114, "One Step Back"},
    {115, "Finish"},
    {116, "Cancel"},
    {117, "Click Point on the Contour or Cancel"},
};

inline constexpr int32_t kHelpId = 1013;
inline constexpr const char* kContourLayer = "CAMContours";
inline constexpr const char* kChainName = "Chain";
inline constexpr const char* kCurrentMarker = "Current";
// Candidate markers are named by these prefixes plus the candidate's index, "Dir0" or "Dir-0". The
// first prefix is also the beginning of the second, so code that tells them apart has to test for
// the longer one first.
inline constexpr const char* kDirMarker = "Dir";
inline constexpr const char* kDirBackMarker = "Dir-";
inline constexpr int32_t kOutlineKind = 11;
// Pens ("PenColor" is red + 256 green + 65536 blue).
inline constexpr int32_t kRed = 255, kGreen = 65280, kBlue = 16711680;
inline constexpr double kPenWidth = 0.02;
inline constexpr int32_t kBrushStyleText = 146;
// Sizes as fractions of the view's ViewSize.
inline constexpr double kShaftFraction = 15, kHeadFraction = 60, kSideOffsetFraction = 50, kDiscFraction = 170;
// Multiples of the head's size: a view size of 60 gives a size of 1 and so a head 1.5 long and 2 *
// 0.5 = 1 wide.
inline constexpr double kHeadLength = 1.5, kHeadHalfWidth = 0.5;
// A zoom by more than this share redraws the markers.
inline constexpr double kMarkerRedrawShare = 0.2;
// The marker pick starts at ViewSize / 100 and shrinks tenfold down to ViewSize / 10000.
inline constexpr double kMarkerAperture = 100, kMarkerApertureLeast = 10000, kApertureShrink = 10;
// Constrained pieces are drawn hidden.
inline constexpr const char* kHiddenPen = "HIDDEN";
inline constexpr double kHiddenPenScale = 0.5;

cmdkit::Texts ChainTexts() { return cmdkit::Texts(kByChainComponent, kStrings); }

cmdkit::CommandTable ByChainTable() {
  const cmdkit::Texts t = ChainTexts();
  cmdkit::CommandTable table;
  table.component = kByChainComponent;
  table.description = t.Text(text::kDescription);
  table.path = t.Text(text::kPath);
  table.caption = t.Text(text::kCaption);
  table.prompt = table.tip = t.Text(text::kTip);
  table.helpId = kHelpId;
  table.shape = cmdkit::ToolInfoShape::PromptColumns;
  table.firstPrompt = t.Text(text::kFirstPrompt);
  table.modelSpaceTitle = t.Text(text::kModelSpaceTitle);
  table.undoName = t.Text(text::kUndoName);
  table.start.layers = {kContourLayer};
  table.start.modeFamily = cmdkit::ModeFamily::Toggle;
  // Without the text:: qualifier kFinish and kCancel are the menu's indices. The caption numbers
  // text::kFinish and text::kCancel are different constants.
  table.finishIndex = kFinish;
  table.cancelIndex = kCancel;
  return table;
}

host::Point3 WorldOfPixel(const host::View& view, int32_t x, int32_t y) {
  return view.ViewToWorld(view.WindowToView(x, y));
}

// A marker is a root graphic with its shaft and head as children, hence the test for children. The
// name test accepts whatever begins with "Dir"; MarkerChoice later refuses a name without a proper
// number.
bool IsMarker(const host::Graphic& g) {
  return g.TypeName() == "GRAPHIC" && g.Graphics().Count() > 0 &&
         (g.Name() == kCurrentMarker || g.Name().rfind(kDirMarker, 0) == 0);
}

// A child outline of a preview graphic through the points, pen down from the second.
host::GraphicPtr AddOutline(host::Graphic& root, std::initializer_list<geometry::Point> points, int32_t pen) {
  auto child = root.Graphics().Add(kOutlineKind);
  bool first = true;
  for (const auto& p : points) {
    child->Vertices().Add(p.x, p.y, 0, !first);
    first = false;
  }
  child->SetPenColor(pen);
  return child;
}

// The filled head at q pointing along theta.
host::GraphicPtr AddHead(host::Graphic& root, geometry::Point q, double theta, double size, int32_t pen) {
  // The base lies a behind the tip and its corners b to either side. With theta 0, size 1 and the
  // tip at the origin the corners are (-1.5, 0.5) and (-1.5, -0.5).
  const double a = kHeadLength * size, b = kHeadHalfWidth * size, c = std::cos(theta), s = std::sin(theta);
  auto head = AddOutline(root, {q, {q.x - a * c - b * s, q.y - a * s + b * c}, {q.x - a * c + b * s, q.y - a * s - b * c}},
                         pen);
  head->Vertices().Close();
  head->SetProperty("BrushStyle", cmdkit::BoringCmdText(kBrushStyleText));
  return head;
}

void Place(host::Graphic& g, const host::Matrix4& m) {
  if (!m.IsIdentity()) g.SetMatrix(m);
}

// Copies the segments of all pieces, in the order they were committed, into one contour. No pieces
// give an empty contour, which StoreChainContour ignores.
Contour Concatenate(const Contours& pieces) {
  Contour all;
  for (int32_t p = 0; p < pieces.NumCont; ++p) {
    const Contour& piece = pieces.Cont[static_cast<size_t>(p)];
    for (int32_t i = 0; i < piece.NumSegm; ++i) all.AddSegment(piece.Segm[static_cast<size_t>(i)]);
  }
  return all;
}

// NumCont and the vector have to shrink together, since other methods index Cont by NumCont - 1.
void DropLastPiece(Contours& pieces) {
  if (pieces.NumCont <= 0) return;
  --pieces.NumCont;
  pieces.Cont.resize(static_cast<size_t>(pieces.NumCont));
}

// The marker's candidate: its number and sense, from "Dir<k>" or "Dir-<k>".
std::optional<std::pair<int32_t, Sense>> MarkerChoice(const std::string& name) {
  // "Dir-3" drops four characters and gives (3, Against); "Dir12" drops three and gives (12,
  // Along).
  const bool back = name.rfind(kDirBackMarker, 0) == 0;
  const std::string digits = name.substr(back ? 4 : 3);
  // A bare prefix or anything but digits is no choice, so stoi is handed digits only.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::make_pair(std::stoi(digits), back ? Sense::Against : Sense::Along);
}

}  // namespace

ByChain::ByChain() : cmdkit::CommandBase(ByChainTable()) {}

std::string ByChain::Text(int32_t id) const { return ChainTexts().Text(id); }

// ---------------------------------------------------------------- the start

bool ByChain::Run(const std::shared_ptr<host::Tool>& tool) {
  // Has to be read before the base class runs. If the command was already active, or the base did
  // not start it, the chain's state must be left alone.
  const bool wasRunning = Running();
  cmdkit::CommandBase::Run(tool);
  if (wasRunning || !Running()) return false;
  state_ = ChainState{};
  preview_ = ChainPreview{};
  try {
    auto d = RunDrawing();
    // The parent of the preview: each committed stretch becomes one child. The child count enables
    // the menu entries and tells OneStepBack what to remove.
    preview_.chainGraphic = d->Graphics().Add(kOutlineKind);
    preview_.chainGraphic->SetName(kChainName);
  } catch (const std::exception&) {
    // Without its parent graphic the command cannot work, so it is ended before the error goes on
    // to the caller.
    EndCommand();
    throw;
  }
  return false;
}

std::vector<cmdkit::MenuEntry> ByChain::MenuEntries() const {
  // Going back and finishing need at least one committed piece; cancelling is possible at any
  // time.
  const bool pieces = preview_.chainGraphic && preview_.chainGraphic->Graphics().Count() > 0;
  return {{Text(text::kOneStepBack), "", "", pieces}, {Text(text::kFinish), "", "", pieces},
          {Text(text::kCancel), "", "", true}};
}

void ByChain::OnCleanUp() {
  // The graphics can be erased only while there is a drawing. The references below are dropped in
  // either case.
  if (RunDrawing()) {
    EraseMarkers();
    RemovePreviewGraphic(preview_.directionArrow);
    RemovePreviewGraphic(preview_.chainGraphic);
  }
  preview_ = ChainPreview{};
  state_.curGraphic.reset();
  view_.reset();
}

void ByChain::RemovePreviewGraphic(host::GraphicPtr& g) {
  if (g && g->InDrawing()) {
    // The graphic is redrawn while hidden so that it leaves the screen, which has to happen before
    // it is deleted. The caller's pointer is reset even if the graphic was no longer in the
    // drawing.
    g->SetVisible(false);
    g->Draw();
    g->Delete();
  }
  g.reset();
}

// Put together at each call, so the chain steps get the current view, matrices and plane.
ChainHost ByChain::Host() const {
  return ChainHost{RunDrawing(), view_, state_.chainMatrix, state_.sourceMatrix, state_.plane};
}

// Cuts the list to sourceCount before appending, so ids beyond the count never come back. With a
// count of 2 and three ids stored, the third is replaced and the count becomes 3. An id that is
// already listed is added again.
void ByChain::SetSource(int32_t id) {
  auto& ids = state_.sourceIDs;
  ids.resize(static_cast<size_t>(state_.sourceCount));
  ids.push_back(id);
  ++state_.sourceCount;
}

// ---------------------------------------------------------------- clicks

void ByChain::OnClick(const cmdkit::MouseEvent& event) {
  auto d = RunDrawing();
  // Clicks in another drawing are ignored, since the chain lives in the drawing the command was
  // started in.
  if (!d || !event.view || event.drawing != d) return;
  view_ = event.view;
  const host::Point3 world = WorldOfPixel(*view_, event.x, event.y);
  // The first click picks a graphic, the second gives the direction, and later ones choose
  // markers. ClickMarker gets the pixels because it picks again with apertures of its own.
  switch (state_.pickState) {
    case PickState::Point: return ClickPoint(world);
    case PickState::Direction: return ClickDirection(world);
    case PickState::Marker: return ClickMarker(event.x, event.y);
  }
}

void ByChain::ClickPoint(const host::Point3& world) {
  auto d = RunDrawing();
  double px = 0, py = 0;
  view_->ViewToWindow(view_->WorldToView(world), px, py);
  com::Variant aperture;
  const auto entries = view_->Pick(px, py, aperture)->entries;
  if (entries.empty()) return;
  // One graphic with a coincidence constraint among those hit is enough to switch the mode, even
  // if another one is then taken. The mode stays on for the rest of the activation, as BackToStart
  // carries it over.
  for (const auto& e : entries)
    if (e.graphic && d->Constraints().CountFor(e.graphic->ID(), host::kCoincidenceKind) > 0) {
      state_.constrainedMode = true;
      break;
    }
  const bool constrained = state_.constrainedMode;
  // In constrained mode just simple graphics qualify. In both modes a graphic that carries join
  // ids is passed over, as is one of a kind the chain cannot follow.
  const auto nearest = Picking::NearestReported(entries, world, view_->ViewSize(), [&](const host::PickEntry& e) {
    const host::Graphic& g = *e.graphic;
    return (!constrained || Picking::IsSimple(g)) && Picking::HasNoJoinIds(g) && IsChainKind(g);
  });
  // Nothing usable under the click: the command goes on waiting for the first point.
  if (!nearest) return;
  TakeFirstGraphic(entries[*nearest]);
  state_.pickState = PickState::Direction;
  RefreshMenu();
  Prompt(Text(text::kDirectionPrompt));
}

void ByChain::TakeFirstGraphic(const host::PickEntry& entry) {
  auto d = RunDrawing();
  state_.curGraphic = entry.graphic;
  state_.xPick = entry.point.x;
  state_.yPick = entry.point.y;
  // A graphic in the default plane works in the drawing's UCS; its own matrix is left
  // as it is.
  const host::Graphic& g = *entry.graphic;
  // Two matrices are kept: sourceMatrix is that of the picked graphic, chainMatrix the one that
  // places the preview and the finished contour.
  state_.sourceMatrix = g.Matrix();
  state_.plane = Picking(*d).PlaneOf(g);
  const cmdkit::WorkPlane own = cmdkit::PlaneOfMatrix(g.Matrix());
  state_.chainMatrix = cmdkit::SamePlane(own, cmdkit::WorkPlane{}) ? d->Ucs() : g.Matrix();
  state_.firstGraphicID = state_.curGraphicID = g.ID();
  SetSource(g.ID());
}

void ByChain::ClickDirection(const host::Point3& world) {
  state_.xDirPoint = world.x;
  state_.yDirPoint = world.y;
  state_.zDirPoint = world.z;
  // An empty answer means the chain could not start, and the pick state stays at Direction so that
  // the user can click again. Otherwise the value tells whether the first walk can go on.
  const auto started = StartChain();
  if (!started) {
    ui::Beep();  // the pick point is on no segment of the graphic: nothing changes
    return;
  }
  // Also ends the rubber band: MoveRubberBand returns once this distance is no longer negative.
  state_.dirDistance = std::hypot(state_.xPick - world.x, state_.yPick - world.y, world.z);
  state_.pickState = PickState::Marker;
  state_.canContinue = *started;
  // Has to come before WalkOn, because the arrow is built from the first segment of chainContour,
  // which is emptied as soon as a stretch is committed or stored. WalkOn gets false because
  // StartChain has already made the first walk.
  ShowChosenDirection();
  WalkOn(false);
}

// Finds the marker under the click, takes the graphic and sense it stands for, and walks on from
// the chain's end. The open stretch still has segments if DirectionStep stopped without finding
// another graphic; after a commit it is empty and the last piece gives the end.
void ByChain::ClickMarker(double px, double py) {
  // The chain end: the open stretch's, else the last piece's.
  const Contour& endOf = state_.chainContour.NumSegm > 0 ? state_.chainContour
                                                          : state_.chainPieces.Cont.at(state_.chainPieces.NumCont - 1);
  state_.xChainEnd = LastSegment(endOf).xyEnd[0];
  state_.yChainEnd = LastSegment(endOf).xyEnd[1];
  const double v = view_->ViewSize();
  std::vector<host::PickEntry> entries;
  // Markers share their starting point and are easily hit together, so a narrower aperture is
  // tried while several are under the click. If a narrower try hits none, the click is ignored.
  for (double aperture = v / kMarkerAperture;; aperture /= kApertureShrink) {
    com::Variant a(aperture);
    entries = view_->Pick(px, py, a)->entries;
    const auto hits = std::count_if(entries.begin(), entries.end(), [](const host::PickEntry& e) {
      return e.graphic && IsMarker(*e.graphic);
    });
    if (hits == 0) return;
    if (hits == 1 || v / kMarkerApertureLeast >= aperture / kApertureShrink) break;
  }
  // If several markers are still hit, the first in the pick's order wins.
  const auto marker = std::find_if(entries.begin(), entries.end(),
                                   [](const host::PickEntry& e) { return e.graphic && IsMarker(*e.graphic); });
  const std::string name = marker->graphic->Name();
  if (name == kCurrentMarker) {
    // The graphic stays the same, so no source is added.
    TakeDirection(state_.graphicContour, state_.xChainEnd, state_.yChainEnd, Sense::Along);
  } else {
    const auto choice = MarkerChoice(name);
    // The number indexes directionChoices, which DirectionStep filled when these markers were
    // drawn. A number beyond it is ignored.
    if (!choice || choice->first >= state_.directionChoices.NumCont) return;
    state_.graphicContour = state_.directionChoices.Cont[static_cast<size_t>(choice->first)];
    state_.curGraphic = RunDrawing()->Graphics().GraphicByID(state_.graphicContour.GrID);
    if (!state_.curGraphic) return;
    state_.curGraphicID = state_.curGraphic->ID();
    SetSource(state_.curGraphicID);
    TakeDirection(state_.graphicContour, state_.xChainEnd, state_.yChainEnd, choice->second);
  }
  // TakeDirection has been given the chain's end, so the walk begins with the contour's first
  // segment.
  state_.walkIndex = 0;
  WalkOn(true);
}

// Each round walks the current graphic up to a stop and then asks DirectionStep what follows.
// False means the chain moved onto the one next graphic and the loop walks that; true means the
// user has to choose. walkFirst is false just for the round after StartChain, which has walked
// already.
void ByChain::WalkOn(bool walkFirst) {
  for (;;) {
    if (walkFirst) {
      const WalkAnswer a = Walk(*state_.curGraphic, state_.graphicContour, state_.walkIndex);
      state_.canContinue = a.canContinue;
      if (a.canContinue) state_.graphicSegIndex = a.stopIndex;
    }
    walkFirst = true;
    // A walk that cannot go on, or one that added nothing, completes the chain, and the open
    // stretch becomes part of the result.
    if (!state_.canContinue || state_.chainContour.NumSegm == 0) return StoreAndEnd(true);
    if (DirectionStep()) return Stop();
  }
}

void ByChain::Stop() {
  // Records what is needed to stand at this stop again: the graphic's contour as it was directed
  // here and how many sources had been taken.
  state_.branchHistory.push_back({state_.graphicContour, state_.sourceCount});
  RefreshMenu();
  Prompt(Text(text::kStopPrompt));
}

void ByChain::StoreAndEnd(bool withOpenStretch) {
  if (withOpenStretch && state_.chainContour.NumSegm > 0) state_.chainPieces.AddContour(state_.chainContour);
  state_.chainContour.ClearSegments();
  // The contour is stored while the command still runs, since StoreChainContour needs the run's
  // drawing and does nothing without one.
  StoreChainContour(Concatenate(state_.chainPieces));
  state_.pickState = PickState::Point;
  EndCommand();
}

// ---------------------------------------------------------------- menu

void ByChain::OnMenuCommand(int32_t index) {
  // Finish and Cancel are known to the base class through finishIndex and cancelIndex in the
  // command's table.
  if (index == kOneStepBack) OneStepBack();
}

bool ByChain::OnFinish() {
  // The stretch walked since the last stop is not part of the contour.
  if (state_.chainPieces.NumCont > 0) {
    state_.chainContour.ClearSegments();
    StoreChainContour(Concatenate(state_.chainPieces));
  }
  return true;
}

// Removes the last committed piece and stands again at the stop before it. With three stops the
// third is dropped and the second restored; from the first stop there is nothing earlier, and the
// command starts over.
void ByChain::OneStepBack() {
  EraseMarkers();
  auto& pieces = preview_.chainGraphic->Graphics();
  int32_t n = pieces.Count();
  if (n > 0) {
    auto last = pieces.Item(n - 1);
    RemovePreviewGraphic(last);
    --n;
  }
  if (n == 0 || state_.branchHistory.size() < 2) return BackToStart();
  DropLastPiece(state_.chainPieces);
  state_.chainContour.ClearSegments();
  // The newest entry is the stop being left; the one below it is where the chain returns to.
  state_.branchHistory.pop_back();
  const BranchStop& stop = state_.branchHistory.back();
  state_.graphicContour = stop.graphicContour;
  state_.sourceCount = stop.sourceCount;
  // Sources taken after the restored stop no longer belong to the contour.
  state_.sourceIDs.resize(static_cast<size_t>(stop.sourceCount));
  state_.curGraphic = RunDrawing()->Graphics().GraphicByID(state_.graphicContour.GrID);
  // The graphic of the earlier stop may have been deleted meanwhile, and then the chain cannot be
  // taken up from there.
  if (!state_.curGraphic) return BackToStart();
  state_.curGraphicID = state_.curGraphic->ID();
  state_.walkIndex = 0;
  const Segment& end = LastSegment(state_.chainPieces.Cont.at(state_.chainPieces.NumCont - 1));
  state_.xChainEnd = end.xyEnd[0];
  state_.yChainEnd = end.xyEnd[1];
  // The stop is found again: its markers are drawn anew and its stretch is walked once
  // more, then that stretch is dropped, since the pieces before it are kept.
  const WalkAnswer a = Walk(*state_.curGraphic, state_.graphicContour, 0);
  if (a.canContinue) state_.graphicSegIndex = a.stopIndex;
  if (state_.chainContour.NumSegm > 0) DirectionStep();
  state_.chainContour.ClearSegments();
  // Suppose two stops are left and DirectionStep has committed the repeated stretch: there are
  // then three pieces, and the third goes from both the list and the preview. If it found no
  // further graphic it committed nothing, and the count shows that nothing is to be removed.
  if (state_.chainPieces.NumCont > static_cast<int32_t>(state_.branchHistory.size())) {
    DropLastPiece(state_.chainPieces);
    n = pieces.Count();
    if (n > 0) {
      auto extra = pieces.Item(n - 1);
      RemovePreviewGraphic(extra);
    }
  }
  // The prompt is set here and not through Stop, which would put this stop into the history a
  // second time.
  RefreshMenu();
  Prompt(Text(text::kStopPrompt));
}

void ByChain::BackToStart() {
  const bool constrained = state_.constrainedMode;  // kept for the whole activation
  // Also sets the pick state back to Point. The preview's parent graphic is kept, since new pieces
  // are added to it.
  state_ = ChainState{};
  state_.constrainedMode = constrained;
  EraseMarkers();
  RemovePreviewGraphic(preview_.directionArrow);
  RefreshMenu();
  Prompt(Text(text::kBackPrompt));
}

// ---------------------------------------------------------------- the chain steps

WalkAnswer ByChain::Walk(const host::Graphic& g, const Contour& c, int32_t start) {
  if (walkObserver_) walkObserver_();
  const geometry::Point chainStart{state_.xChainStart, state_.yChainStart};
  // The constrained walk takes no start index, so start has no effect in this mode. Both walks
  // write to the open stretch state_.chainContour, which the callers read and clear.
  if (state_.constrainedMode) return WalkChainConstrained(Host(), g, c, chainStart, state_.chainContour);
  return WalkChain(Host(), g, c, start, chainStart, state_.chainContour);
}

// Finds the picked segment, turns the contour to the chosen sense, searches backwards for where
// the chain begins and makes the first walk. Returns nothing if the graphic is gone, has no
// segments or is missed by the probe, all before the state is changed; otherwise whether the walk
// can go on.
std::optional<bool> ByChain::StartChain() {
  auto d = RunDrawing();
  host::GraphicPtr g = d->Graphics().GraphicByID(state_.curGraphicID);
  if (!g) return std::nullopt;
  Contour gc = ReadContour(*g);
  if (gc.NumSegm <= 0) return std::nullopt;
  // The segment under the pick: the probe grows tenfold up to the view's size.
  std::optional<ProbeHit> hit;
  double h = kProbeHalfLength;
  // The step multiplies h once more after the probe has hit, so the division below brings back the
  // length that worked. A hit at ten times the initial length leaves h at a hundred times.
  for (; h <= view_->ViewSize() && !hit; h *= kApertureShrink) hit = SegmentThrough(gc, state_.xPick, state_.yPick, h);
  if (!hit) return std::nullopt;
  h /= kApertureShrink;
  // An elliptic CIRCLE or ARC gets a kind of its own, because the circle's special case further
  // down must not apply to it.
  const std::string kind =
      Picking::IsOfType(*g, {"CIRCLE", "ARC"}) && Picking::IsElliptic(*g) ? "Ellipse" : g->TypeName();
  // A copy, since the contour is turned and reversed below while the segment's original ends are
  // still needed.
  const Segment s = gc.Segm[static_cast<size_t>(hit->segment)];
  const bool closed = SamePoint(gc.Segm[0].xyBeg, LastSegment(gc).xyEnd[0], LastSegment(gc).xyEnd[1]);
  // The direction: ahead of the pick along the tangent, or behind it (a tie goes back).
  double tau = s.Alp[0];
  // On an arc the tangent at the pick counts, not the one at its start. The pick is passed as the
  // arc's beginning for that; the end tangent a1 is not used.
  if (!s.IsLine()) {
    double a1 = 0;
    geometry::ArcEndTangents(state_.xPick, state_.yPick, s.xyEnd[0], s.xyEnd[1], s.xyCent[0], s.xyCent[1], s.R, s.Rot,
                             tau, a1);
  }
  // Pick and directional point are projected onto the tangent and compared. On a line from (0, 0)
  // to (10, 0) with the pick at x = 4, a directional point at x = 6 gives 6 > 4, Along; x = 3
  // gives Against.
  const double dp = (state_.xPick - s.xyBeg[0]) * std::cos(tau) + (state_.yPick - s.xyBeg[1]) * std::sin(tau);
  const double dd = (state_.xDirPoint - s.xyBeg[0]) * std::cos(tau) + (state_.yDirPoint - s.xyBeg[1]) * std::sin(tau);
  const Sense sense = dd > dp ? Sense::Along : Sense::Against;
  // A closed contour is turned so that the picked segment comes first in the chosen sense. Going
  // back, it is turned to the segment's end, which makes that segment the last, and the reversal
  // then makes it the first.
  if (sense == Sense::Along && closed) geometry::RotateContourToNearestVertex(gc, s.xyBeg[0], s.xyBeg[1]);
  if (sense == Sense::Against) {
    if (closed) geometry::RotateContourToNearestVertex(gc, s.xyEnd[0], s.xyEnd[1]);
    geometry::ReverseContour(gc);
  }
  // Turning and reversing change the indices, so the segment is looked up again with the same
  // probe length.
  const auto again = SegmentThrough(gc, state_.xPick, state_.yPick, h);
  const int32_t m = again ? again->segment : 0;
  // The start of the picked segment serves as the chain's start until the backward search finds a
  // crossing nearer to the pick or farther back.
  state_.xChainStart = gc.Segm[static_cast<size_t>(m)].xyBeg[0];
  state_.yChainStart = gc.Segm[static_cast<size_t>(m)].xyBeg[1];
  state_.graphicContour = gc;
  int32_t start = m;
  // The nearest crossing behind the pick starts the chain: a backward walk finds it.
  const auto searchBack = [&](Contour back, bool fallbackToFirst) {
    // A trial walk of which just the end point matters. It is copied before the stretch is
    // cleared, as reached refers into it, and the real walk must begin with an empty stretch.
    const WalkAnswer a = Walk(*g, back, 0);
    const Segment& reached = LastSegment(state_.chainContour);
    double bx = reached.xyEnd[0], by = reached.xyEnd[1];
    state_.chainContour.ClearSegments();
    if (a.canContinue && !SamePoint(bx, by, state_.xChainStart, state_.yChainStart)) {
      state_.xChainStart = bx;
      state_.yChainStart = by;
    } else if (fallbackToFirst) {
      // No crossing behind the pick on an open curve: the chain takes in the curve from its first
      // point.
      state_.xChainStart = state_.graphicContour.Segm[0].xyBeg[0];
      state_.yChainStart = state_.graphicContour.Segm[0].xyBeg[1];
    } else if (!a.canContinue && closed) {
      return;  // no crossing round a closed graphic: the walk starts on the picked segment
    } else {
      bx = state_.xChainStart;
      by = state_.yChainStart;
    }
    TakeDirection(state_.graphicContour, bx, by, Sense::Along);
    // The contour has been taken up anew from the start point, so the old index m no longer
    // applies.
    start = 0;
  };
  // For these kinds the search runs back over the contour before the picked segment. For others it
  // covers just the part of the picked segment behind the pick.
  const bool curve = kind == "WFW30CURVE" || kind == "Ellipse" || kind == "CIRCLE";
  if (!curve) {
    // A pick on the segment's start leaves nothing behind it to search.
    if (!SamePoint(state_.xPick, state_.yPick, state_.xChainStart, state_.yChainStart)) {
      // Runs from the pick back to the segment's start: for a line from (0, 0) to (10, 0) picked
      // at x = 4 it goes from (4, 0) to (0, 0). The derived values are rebuilt because the
      // beginning was moved.
      Segment b = ReversedSegment(gc.Segm[static_cast<size_t>(m)]);
      b.xyBeg[0] = state_.xPick;
      b.xyBeg[1] = state_.yPick;
      RebuildDerived(b);
      Contour back;
      back.AddSegment(b);
      searchBack(back, false);
    }
  } else {
    Contour back;
    if (closed && kind != "CIRCLE") {
      // The picked segment is number 0 after the turn above, so the others lie behind it; once
      // reversed, the one nearest the pick comes first.
      for (int32_t i = 1; i < gc.NumSegm; ++i) back.AddSegment(gc.Segm[static_cast<size_t>(i)]);
    } else if (closed) {
      back = gc;
      // The two halves of the circle are set to begin at the hit point and to part at the point
      // opposite. With the centre at the origin and a hit at (3, 4) that is (-3, -4).
      const double qx = 2 * gc.Segm[0].xyCent[0] - hit->x, qy = 2 * gc.Segm[0].xyCent[1] - hit->y;
      back.Segm[0].xyBeg = {hit->x, hit->y, 0};
      back.Segm[0].xyEnd = back.Segm[1].xyBeg = {qx, qy, 0};
      back.Segm[1].xyEnd = {hit->x, hit->y, 0};
    } else {
      for (int32_t i = 0; i < m; ++i) back.AddSegment(gc.Segm[static_cast<size_t>(i)]);
    }
    // With fewer than two segments no search is made and the start found above stands.
    if (back.NumSegm > 1) {
      geometry::ReverseContour(back);
      searchBack(back, !closed);
    }
  }
  const WalkAnswer a = Walk(*g, state_.graphicContour, start);
  if (a.canContinue) state_.graphicSegIndex = a.stopIndex;
  return a.canContinue;
}

// Decides what follows the end of the walked stretch. Returns true if the user has to choose and
// false if the walk has moved onto the next graphic by itself.
bool ByChain::DirectionStep() {
  const Segment& last = LastSegment(state_.chainContour);
  // The coordinates are copied because CommitStretch clears the contour that last refers to.
  const double xEnd = last.xyEnd[0], yEnd = last.xyEnd[1];
  state_.xChainEnd = xEnd;
  state_.yChainEnd = yEnd;
  const Candidates found = state_.constrainedMode
                               ? FindCoincidentContinuations(Host(), xEnd, yEnd, *state_.curGraphic)
                               : FindContinuations(Host(), xEnd, yEnd, *state_.curGraphic);
  // No other graphic meets this end: the stretch is left uncommitted in chainContour, where
  // ClickMarker looks for the chain's end and from where OnFinish discards it.
  if (found.nothingElse || found.graphics.empty()) return true;
  state_.directionChoices = found.contours;
  // One way on: the walk takes it by itself, on bound ends as on touching ones; a bound
  // graphic it moves onto is one more source of the contour.
  if (TryMoveOn(found, xEnd, yEnd)) {
    if (state_.constrainedMode) SetSource(state_.curGraphicID);
    return false;
  }
  // The piece is committed before the markers are shown, because RedrawMarkers takes their
  // position from the end of the last piece.
  CommitStretch();
  ShowMarkers(found, xEnd, yEnd);
  return true;
}

// One open graphic continuing the current one end to end: the walk moves onto it.
bool ByChain::TryMoveOn(const Candidates& found, double xEnd, double yEnd) {
  const Contour& gc = state_.graphicContour;
  // The step is automatic just when there is one candidate and the walk stands on the last segment
  // of an open contour. Otherwise the current graphic itself offers a way on, and the user has to
  // choose.
  if (found.graphics.size() != 1 || state_.graphicSegIndex != gc.NumSegm - 1 || IsClosedContour(gc)) return false;
  EraseMarkers();
  // A copy, so that reversing it leaves the candidate untouched for the markers if the move is
  // refused below.
  Contour c = found.contours.Cont[0];
  if (IsClosedContour(c)) return false;
  const auto& f = LastSegment(gc).xyEnd;
  if (!SamePoint(f, xEnd, yEnd)) return false;
  // A candidate drawn towards this end is turned round: at (10, 0) a line from (20, 0) to (10, 0)
  // becomes one that starts at (10, 0).
  if (SamePoint(LastSegment(c).xyEnd, xEnd, yEnd) && !SamePoint(c.Segm[0].xyBeg, xEnd, yEnd))
    geometry::ReverseContour(c);
  // The candidate is met somewhere between its ends, so there are two ways along it and the
  // markers must be shown.
  if (!SamePoint(c.Segm[0].xyBeg, xEnd, yEnd)) return false;
  state_.walkIndex = 0;
  state_.curGraphic = found.graphics[0];
  state_.curGraphicID = state_.curGraphic->ID();
  state_.graphicContour = c;
  return true;
}

// Closes the open stretch: it is added to chainPieces and drawn as one child of chainGraphic.
// OneStepBack relies on pieces and children being added together.
void ByChain::CommitStretch() {
  state_.chainPieces.AddContour(state_.chainContour);
  auto d = RunDrawing();
  Contour stretch = state_.chainContour;
  auto piece = cmdkit::WriteContourGraphic(stretch, d->Graphics(), cmdkit::ContourGraphicPreset::ForContourChainCmd());
  piece->SetPenColor(kGreen);
  piece->SetPenWidth(kPenWidth);
  if (state_.constrainedMode) {
    piece->SetProperty("PenStyle", kHiddenPen);
    piece->SetProperty("PenScale", kHiddenPenScale);
  }
  Place(*piece, state_.chainMatrix);
  // The graphic is first written into the drawing itself and then moved under the preview's
  // parent, so that it is removed together with it.
  d->Graphics().Remove(piece->Index());
  preview_.chainGraphic->Graphics().AddGraphic(piece);
  piece->Draw();
  state_.chainContour.ClearSegments();
}

void ByChain::ShowMarkers(const Candidates& found, double xEnd, double yEnd) {
  EraseMarkers();
  // Remembered so that OnMove can tell how far the view has been zoomed since the markers were
  // drawn.
  preview_.markerViewSize = view_->ViewSize();
  preview_.markerContours.Clear();
  // "Current": on along the graphic the walk stands on, unless it ends here.
  const Contour& sc = state_.graphicContour;
  const int32_t j = state_.graphicSegIndex;
  if (j >= 0 && j < sc.NumSegm) {
    const bool lastIndex = j == sc.NumSegm - 1, closed = IsClosedContour(sc);
    const bool atEnd = SamePoint(sc.Segm[static_cast<size_t>(j)].xyEnd, xEnd, yEnd);
    if (!(lastIndex && !closed && atEnd)) {
      // From the end of segment j the way on is segment j + 1, or the first one again on a closed
      // contour: with four segments and j = 3 it is 0. From inside a segment the way on is the
      // rest of that segment.
      const int32_t next = atEnd ? (lastIndex ? 0 : j + 1) : j;
      MakeMarker(sc.Segm[static_cast<size_t>(next)], xEnd, yEnd, kCurrentMarker);
    }
  }
  // The index goes into the marker's name and is later used to look up directionChoices, so both
  // must keep the same order.
  for (int32_t i = 0; i < found.contours.NumCont; ++i) {
    const Contour& c = found.contours.Cont[static_cast<size_t>(i)];
    const auto hit = SegmentThrough(c, xEnd, yEnd);
    const int32_t k = hit ? hit->segment : 0;
    const Segment& g = c.Segm[static_cast<size_t>(k)];
    const std::string along = kDirMarker + std::to_string(i), back = kDirBackMarker + std::to_string(i);
    const bool closed = IsClosedContour(c);
    if (SamePoint(g.xyBeg, xEnd, yEnd)) {
      MakeMarker(g, xEnd, yEnd, along);
      // The way back from a segment's start is the segment before it; on a closed contour the
      // first is preceded by the last. An open contour has none before its first, and -1 leaves
      // that marker out.
      const int32_t p = k > 0 ? k - 1 : (closed ? c.NumSegm - 1 : -1);
      if (p >= 0) MakeMarker(ReversedSegment(c.Segm[static_cast<size_t>(p)]), xEnd, yEnd, back);
    } else if (SamePoint(g.xyEnd, xEnd, yEnd)) {
      MakeMarker(ReversedSegment(g), xEnd, yEnd, back);
      const int32_t q = k + 1 < c.NumSegm ? k + 1 : (closed ? 0 : -1);
      if (q >= 0) MakeMarker(c.Segm[static_cast<size_t>(q)], xEnd, yEnd, along);
    } else {
      // The chain's end lies inside the candidate's segment, so the same segment gives both ways.
      MakeMarker(g, xEnd, yEnd, along);
      MakeMarker(ReversedSegment(g), xEnd, yEnd, back);
    }
  }
}

// Takes the contour by value because merging changes it. An empty contour, or a run without a
// drawing, stores nothing.
void ByChain::StoreChainContour(Contour contour) {
  if (contour.NumSegm <= 0) return;
  geometry::MergeContinuingSegments(contour);
  auto d = RunDrawing();
  if (!d) return;
  try {
    cmdkit::RunInUndoScope(d, Text(text::kUndoName), [&](cmdkit::UndoScope& scope) {
      auto g = cmdkit::WriteContourGraphic(contour, d->Graphics(), cmdkit::ContourGraphicPreset::ForContourChainCmd());
      scope.Enter(g, host::UndoAction::Added);
      g->SetPenColor(kRed);
      g->SetPenWidth(kPenWidth);
      g->SetLayer(kContourLayer);
      Place(*g, state_.chainMatrix);
      if (state_.constrainedMode && state_.sourceCount > 0) {
        // Just the first sourceCount ids count as sources of this contour.
        const std::vector<int32_t> ids(state_.sourceIDs.begin(), state_.sourceIDs.begin() + state_.sourceCount);
        cmdkit::WriteJoinIds(*g, ids);
        std::vector<host::GraphicPtr> sources;
        // All sources are looked up before a tie is made. A missing one throws inside the undo
        // scope, so no contour is left without its ties.
        for (int32_t id : ids) {
          auto s = d->Graphics().GraphicByID(id);
          if (!s) throw com::ComError(com::E_INVALIDARG, "source graphic " + std::to_string(id) + " is gone", kByChainProgId);
          sources.push_back(s);
        }
        cmdkit::AddJoinTies(*d, sources, g);
      }
      g->Draw();
      return true;
    });
  } catch (const com::ComError& e) {
    // The scope took the contour back; the user hears why once.
    ui::MessageBox(e.Description().empty() ? std::string(e.what()) : e.Description(), Text(text::kModelSpaceTitle));
  }
}

// ---------------------------------------------------------------- the preview

host::GraphicPtr ByChain::DrawDirectionMarker(const Segment& s, double x, double y) {
  auto d = RunDrawing();
  const double v = view_->ViewSize();
  // Sizes follow the view: at a view size of 150 the shaft is 10 long and the head's size is 2.5,
  // which makes the head 3.75 long.
  double shaft = v / kShaftFraction;
  Segment along = s;
  along.xyBeg = {x, y, 0};
  if (s.IsLine()) {
    along.SegType = geometry::segtype::kLine;
    along.xyEnd = {x + shaft * std::cos(s.Alp[0]), y + shaft * std::sin(s.Alp[0]), 0};
  } else {
    // At most half a circle, so that the arrow does not run back round to its start. With radius 2
    // the shaft is limited to about 6.28 even if the view would give 10.
    shaft = std::min(shaft, geometry::kPi * s.R);
    along.SegType = geometry::segtype::kArc;
    const geometry::Point q = PointAlong(along, shaft);
    along.xyEnd = {q.x, q.y, 0};
  }
  // The ends have been moved, so the values derived from them are stale, among them the end
  // tangent that directs the head below.
  RebuildDerived(along);
  auto root = d->Graphics().Add(kOutlineKind);
  Contour one;
  one.AddSegment(along);
  auto line = cmdkit::WriteContourGraphic(one, root->Graphics(), cmdkit::ContourGraphicPreset::ForContourChainCmd());
  line->SetPenColor(kBlue);
  line->SetPenWidth(kPenWidth);
  // On an arc the head follows the tangent at the tip, not the one at the start.
  const double theta = along.IsLine() ? along.Alp[0] : along.Alp[1];
  AddHead(*root, {along.xyEnd[0], along.xyEnd[1]}, theta, v / kHeadFraction, kBlue);
  Place(*root, state_.chainMatrix);
  root->Draw();
  return root;
}

void ByChain::MakeMarker(const Segment& s, double x, double y, const std::string& name) {
  auto marker = DrawDirectionMarker(s, x, y);
  marker->SetName(name);
  preview_.markers.push_back(marker);
  Contour entry;
  entry.AddSegment(s);
  // The segment is stored with the marker's name, which is all RedrawMarkers needs to draw it
  // again under the same name.
  entry.ConType = marker->Name();
  preview_.markerContours.AddContour(entry);
}

// Leaves markerContours as it is, since RedrawMarkers erases first and then draws from those
// entries.
void ByChain::EraseMarkers() {
  for (auto& m : preview_.markers) RemovePreviewGraphic(m);
  preview_.markers.clear();
}

void ByChain::RedrawMarkers(double viewSize) {
  preview_.markerViewSize = viewSize;
  EraseMarkers();
  // Without a committed piece there is no end point at which to put the markers.
  if (state_.chainPieces.NumCont <= 0) return;
  const Segment& end = LastSegment(state_.chainPieces.Cont.at(state_.chainPieces.NumCont - 1));
  const Contours entries = preview_.markerContours;
  for (int32_t i = 0; i < entries.NumCont; ++i) {
    const Contour& e = entries.Cont[static_cast<size_t>(i)];
    // The marker's length comes from view_, so the caller has to set that to the zoomed view
    // beforehand.
    auto marker = DrawDirectionMarker(e.Segm[0], end.xyEnd[0], end.xyEnd[1]);
    marker->SetName(e.ConType);
    preview_.markers.push_back(marker);
  }
}

// Draws the start of the chain as a red arrow moved towards the directional point, with a disc at
// the true start. It replaces the rubber band, which used the same preview graphic.
void ByChain::ShowChosenDirection() {
  RemovePreviewGraphic(preview_.directionArrow);
  if (state_.chainContour.NumSegm <= 0) return;
  const double v = view_->ViewSize(), offset = v / kSideOffsetFraction;
  Segment f = state_.chainContour.Segm[0];
  const double xd = state_.xDirPoint, yd = state_.yDirPoint;
  if (f.IsLine()) {
    const double a = f.Alp[0];
    // The signed distance of the directional point, positive on the left. For a line along +x from
    // the origin and the point (5, 3) it is 3; at a view size of 50 the arrow moves by 1 to y = 1.
    // A point on the line gives no shift.
    const double p = (yd - f.xyBeg[1]) * std::cos(a) - (xd - f.xyBeg[0]) * std::sin(a);
    const double o = std::abs(p) > geometry::tol::kPoint ? offset * p / std::abs(p) : 0;
    f.xyBeg = {f.xyBeg[0] - o * std::sin(a), f.xyBeg[1] + o * std::cos(a), 0};
    f.xyEnd = {f.xyBeg[0] + f.L * std::cos(a), f.xyBeg[1] + f.L * std::sin(a), 0};
  } else {
    const double dist = std::hypot(xd - f.xyCent[0], yd - f.xyCent[1]);
    // A point inside the circle shrinks the radius and one outside enlarges it: radius 10, offset
    // 1 and a distance of 4 give 9. At the centre or exactly on the circle there is no side to go
    // by, and the radius grows.
    const double r = dist > geometry::tol::kPoint && std::abs(dist - f.R) > 0
                         ? f.R + offset * (dist - f.R) / std::abs(dist - f.R)
                         : f.R + offset;
    // Scales the three points about the centre so that they lie on the new radius and keep their
    // angles.
    const double k = r / f.R;
    for (auto* p : {&f.xyBeg, &f.xyEnd, &f.xyMid}) {
      (*p)[0] = f.xyCent[0] + ((*p)[0] - f.xyCent[0]) * k;
      (*p)[1] = f.xyCent[1] + ((*p)[1] - f.xyCent[1]) * k;
    }
    f.R = r;
  }
  preview_.directionArrow = DrawDirectionMarker(f, f.xyBeg[0], f.xyBeg[1]);
  auto& children = preview_.directionArrow->Graphics();
  // DrawDirectionMarker paints in blue, so the parts are recoloured here and the graphic is drawn
  // again at the end.
  for (int32_t i = 0; i < children.Count(); ++i) children.Item(i)->SetPenColor(kRed);
  auto disc = children.AddCircle(state_.xChainStart, state_.yChainStart, 0, state_.xChainStart + v / kDiscFraction,
                                 state_.yChainStart, 0);
  disc->SetPenColor(kRed);
  disc->SetProperty("BrushStyle", cmdkit::BoringCmdText(kBrushStyleText));
  preview_.directionArrow->Draw();
}

void ByChain::OnMove(const cmdkit::MouseEvent& event) {
  // Movement over another drawing must not disturb the chain's directional point.
  if (!event.view || event.drawing != RunDrawing()) return;
  const host::Point3 world = WorldOfPixel(*event.view, event.x, event.y);
  state_.xDirPoint = world.x;
  state_.yDirPoint = world.y;
  const double v = event.view->ViewSize();
  if (state_.pickState == PickState::Direction) {
    view_ = event.view;
    Prompt(Text(text::kDirectionPrompt));
    MoveRubberBand();
  }
  // The change is measured against the size at which the markers were drawn. From 100, a view size
  // of 121 or 79 redraws them and 110 does not. The test for a positive size keeps the division
  // valid.
  if (!preview_.markers.empty() && preview_.markerViewSize > 0 &&
      std::abs(preview_.markerViewSize - v) / preview_.markerViewSize > kMarkerRedrawShare) {
    view_ = event.view;
    RedrawMarkers(v);
  }
}

void ByChain::MoveRubberBand() {
  // The distance is negative until a direction has been clicked; after that the arrow of
  // ShowChosenDirection must not be replaced by the band.
  if (state_.dirDistance >= 0) return;
  // The band is drawn anew: a red line from the pick point to the pointer with its head.
  RemovePreviewGraphic(preview_.directionArrow);
  auto d = RunDrawing();
  const double size = view_->ViewSize() / kHeadFraction;
  const geometry::Point from{state_.xPick, state_.yPick}, to{state_.xDirPoint, state_.yDirPoint};
  const double dist = std::hypot(to.x - from.x, to.y - from.y);
  // With the pointer on the pick point there is no direction to take, and the head points along
  // +x.
  const double theta = dist > geometry::tol::kPoint ? std::atan2(to.y - from.y, to.x - from.x) : 0;
  preview_.directionArrow = d->Graphics().Add(kOutlineKind);
  AddOutline(*preview_.directionArrow, {from, to}, kRed);
  AddHead(*preview_.directionArrow, to, theta, size, kRed);
  Place(*preview_.directionArrow, state_.chainMatrix);
  preview_.directionArrow->Draw();
}

void RegisterNcContourChainCmd() {
  // The factory makes a new ByChain for each request, so two instances share no chain state.
  com::ObjectFactory::Instance().Register(kByChainProgId, "", [] { return std::make_shared<ByChain>(); });
  host::RegisterToolClass(kByChainProgId);
}

}  // namespace chaincmd
