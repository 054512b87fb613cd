// The contour direction command: its table, the pick of a free contour, the markers, the
// two changes and One Step Back.
#include "ContourCommandParts.h"
#include "Direction.h"

#include <cmath>
#include <string>

#include "ComError.h"
#include "ContourGeometry.h"
#include "ContourGraphic.h"
#include "InitializeContour.h"
#include "Lingo.h"
#include "MessageSink.h"
#include "ObjectFactory.h"
#include "StatusPolls.h"
#include "Texts.h"
#include "UndoScope.h"
#include "Tools.h"

namespace dircmd {

namespace {

using cmdkit::Picking;

// The numbers of the command's texts: the plain family's table texts, and the others.
constexpr cmdkit::TableTextIds kTableTexts{
    .description = 101, .path = 105, .caption = 106, .tip = 107, .firstPrompt = 104, .modelSpace = 102};
struct text {
  static constexpr int32_t kModelSpaceTitle = 103, kOneStepBack = 108, kRedirect = 109, kMoveEntry = 110,
                           kFinish = 111, kCancel = 112, kNewEntryPoint = 114, kNotLast = 116;
};

constexpr lingo::Entry kStrings[] = {
    {101, "CAMContourDirection"},
    {102, "Kelvor CAM works only in the Model space"},
    {103, "CAM Show Contour Direction"},
    {104, "Select Contour"},
    {105, "&CAM|&Contours|&Direction and Entry Point"},
    {106, "&Direction and Entry Point"},
    {107, "Show CAM Contour's Direction and Entry Point"},
    {108, "One Step Back"},
    {109, "Redirect Contour"},
    {110, "Move Entry Point"},
    {111, "Finish"},
    {112, "Cancel"},
    {114, "New Entry Point"},
    {115, "Type=CAMOperation"},
    {116, "The last change is not this command's: nothing was undone"},
};

inline constexpr int32_t kHelpId = 1018;
// Colours (red + 256 green + 65536 blue).
inline constexpr int32_t kSelectionColor = 16711935, kLightCyan = 16776960, kRed = 255;
inline constexpr int32_t kMarkerKind = 11;
inline constexpr int32_t kMarkerBrushText = 146;
inline constexpr double kShaftWidth = 0.02, kArrowPenWidth = 0.01, kCrossPenWidth = 0.02;
// Marker sizes as shares of the view's size.
inline constexpr double kDirectionShare = 35, kEntryShare = 20;
// The entry arrow's head: its length and half width as shares of its size.
inline constexpr double kHeadLength = 0.5, kHeadHalfWidth = 0.2;
// The probe that finds the clicked segment starts at this angle; it gives up at 1e-2.
inline constexpr double kPickProbeAngle = 0.7, kPickProbeLimit = 1e-2 * 10;
inline constexpr int32_t kPickModeWord = 256, kIdleModeWord = 1;

// The arrows and the cross in unit coordinates of their group.
struct UnitPoint {
  double x, y;
};
constexpr UnitPoint kStartArrow[] = {{1, 0}, {0.5, 0.4}, {0.5, 0.2}, {0, 0.2}, {0, -0.2}, {0.5, -0.2}, {0.5, -0.4}};
constexpr UnitPoint kEndArrow[] = {{0, 0}, {0.5, 0.4}, {0.5, 0.2}, {1, 0.2}, {1, -0.2}, {0.5, -0.2}, {0.5, -0.4}};
constexpr UnitPoint kCross[] = {{-0.2, 0.2}, {0.2, -0.2}, {-0.2, -0.2}, {0.2, 0.2}};

cmdkit::Texts DirTexts() { return cmdkit::Texts(kDirectionComponent, kStrings); }

cmdkit::CommandTable DirectionTable() {
  cmdkit::CommandTable table = cmdkit::ContourFamilyTable(DirTexts(), kTableTexts, kHelpId, kCancel);
  table.modelSpaceTitle = DirTexts().Text(text::kModelSpaceTitle);
  return table;
}

// A graphic this command may change: not constrained, not joined, not thick, of a kind
// a contour is drawn with, and no operation's.
bool IsFreeContour(const Picking& picking, const host::Graphic& g) {
  if (picking.IsConstrained(g) || !Picking::HasNoJoinIds(g) || !Picking::HasNoThickness(g)) return false;
  if (Picking::IsOfType(g, {"GRAPHIC", "CIRCLE", "ARC"})) {
    // A closed plain outline is no contour of this command; the host's circles carry no
    // children and are closed, and a lone circle is a contour it redirects.
    const bool plain = g.Graphics().Count() == 0;
    if (plain ? g.Closed() && g.TypeName() == "GRAPHIC" : !Picking::HasOnlyDataChildren(g)) return false;
  } else if (!Picking::IsOfType(g, {"WFW50Polyline", "WFW30CURVE"})) {
    return false;
  }
  return !picking.IsUsedByOperation(g);
}

// (x, y) in the unit frame turned by `angle`, scaled by `size` and moved to `origin`.
geometry::Point Place(UnitPoint p, double size, double angle, geometry::Point origin) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {origin.x + size * (p.x * c - p.y * s), origin.y + size * (p.x * s + p.y * c)};
}

// A closed filled outline child through the points.
host::GraphicPtr AddOutline(host::Graphic& parent, const std::vector<geometry::Point>& points) {
  auto g = parent.Graphics().Add(kMarkerKind);
  for (const auto& p : points) g->Vertices().Add(p.x, p.y, 0);
  g->Vertices().Close();
  g->SetProperty("BrushStyle", cmdkit::BoringCmdText(kMarkerBrushText));
  return g;
}

// One end's group: the arrow, then the cross, both placed at `at` along `angle`.
void AddEndGroup(host::Graphic& marker, const std::string& layer, std::span<const UnitPoint> arrow, int32_t brush,
                 double size, double angle, geometry::Point at) {
  auto group = marker.Graphics().Add(kMarkerKind);
  group->SetLayer(layer);
  std::vector<geometry::Point> outline;
  for (const auto& p : arrow) outline.push_back(Place(p, size, angle, at));
  auto head = AddOutline(*group, outline);
  head->SetPenWidth(kArrowPenWidth);
  head->SetProperty("BrushColor", brush);
  auto cross = group->Graphics().Add(kMarkerKind);
  for (size_t k = 0; k < std::size(kCross); ++k) {
    const geometry::Point p = Place(kCross[k], size, angle, at);
    cross->Vertices().Add(p.x, p.y, 0, k % 2 == 1);
  }
  cross->SetPenColor(kRed);
  cross->SetPenWidth(kCrossPenWidth);
}

}  // namespace

Direction::Direction() : cmdkit::CommandBase(DirectionTable()) {}

bool Direction::UpdateToolStatus(const std::shared_ptr<host::Tool>& tool, bool& Enabled, bool& Checked) {
  cmdkit::CommandBase::UpdateToolStatus(tool, Enabled, Checked);
  // A lathe's contours are made by the lathe commands; the store only reads here.
  if (Enabled && App() && cmdkit::ReadJob(App()).controlKind == cmdkit::kLatheControlKind) Enabled = false;
  return true;
}

std::vector<cmdkit::MenuEntry> Direction::MenuEntries() const {
  const cmdkit::Texts t = DirTexts();
  const bool selected = contour_ != nullptr;
  return {{t.Text(text::kOneStepBack), "", "", selected},
          {t.Text(text::kRedirect), "", "", selected},
          {t.Text(text::kMoveEntry), "", "", canMoveEntry_},
          {t.Text(text::kFinish), "", "", selected},
          {t.Text(text::kCancel), "", "", true}};
}

double Direction::ViewSize() const { return view_ ? view_->ViewSize() : 0; }

Contour Direction::ReadSelected() const {
  Contour c;
  geometry::InitializeContour(geometry::InitializeOptions::ForContourDirCmd()).RunInitialize(*contour_, c, 0, 0);
  return c;
}

// ---------------------------------------------------------------- the pick

void Direction::OnClick(const cmdkit::MouseEvent& event) {
  auto d = RunDrawing();
  if (!d || !event.view || event.drawing != d) return;
  view_ = event.view;
  if (App()->AppMode() == kIdleModeWord) SetModeWord(kPickModeWord);
  RemoveMarkers();
  Release();
  canMoveEntry_ = false;
  com::Variant aperture;
  const auto hits = view_->Pick(event.x, event.y, aperture)->entries;
  const auto chosen = PickFreeContour(*d, hits);
  if (!chosen) {
    ui::Beep();
    RefreshMenu();
    return;
  }
  contour_ = chosen->graphic;
  const host::Point3 p =
      contour_->HasIdentityMatrix() ? chosen->point : contour_->Matrix().Inverse().Apply(chosen->point);
  pickX_ = p.x;
  pickY_ = p.y;
  const Contour cont = ReadSelected();
  if (geometry::IsContourClosed(cont) && !ShowEntryArrow(cont)) {
    // The clicked place is on no segment: nothing is selected, so no later release can
    // give this graphic another contour's colour.
    contour_.reset();
    return;
  }
  Highlight();
  contourId_ = contour_->ID();
  ShowDirectionMarkers();
  steps_.clear();
  RefreshMenu();
}

std::optional<host::PickEntry> Direction::PickFreeContour(const host::Drawing& d,
                                                          const std::vector<host::PickEntry>& hits) const {
  const Picking picking(d);
  const auto last = Picking::LastQualifying(
      hits, [&](const host::PickEntry& e) { return e.graphic && IsFreeContour(picking, *e.graphic); });
  if (!last) return std::nullopt;
  // The clicked point: the first hit on that graphic.
  for (const auto& e : hits)
    if (e.graphic == hits[*last].graphic) return e;
  return hits[*last];
}

bool Direction::ShowEntryArrow(const Contour& read) {
  Contour cont = read;
  SplitLoneCircle(cont);
  const auto hit = SegmentUnderPoint(cont, pickX_, pickY_, kPickProbeAngle, kPickProbeLimit);
  if (!hit) return false;
  const double size = ViewSize() / kEntryShare;
  const geometry::Point e{hit->x, hit->y};
  const geometry::Point tail = EntryArrowTail(cont, *hit, size);
  auto d = RunDrawing();
  entryMarker_ = d->Graphics().Add(kMarkerKind);
  auto shaft = entryMarker_->Graphics().Add(kMarkerKind);
  shaft->Vertices().Add(e.x, e.y, 0);
  shaft->Vertices().Add(tail.x, tail.y, 0);
  shaft->SetPenWidth(kShaftWidth);
  const double angle = geometry::AngleFromSinCos((tail.y - e.y) / size, (tail.x - e.x) / size);
  auto head = AddOutline(*entryMarker_, {Place({0, 0}, size, angle, e), Place({kHeadLength, kHeadHalfWidth}, size, angle, e),
                                         Place({kHeadLength, -kHeadHalfWidth}, size, angle, e)});
  head->SetProperty("BrushColor", kRed);
  if (!contour_->HasIdentityMatrix()) entryMarker_->SetMatrix(contour_->Matrix());
  entryMarker_->Draw();
  canMoveEntry_ = true;
  return true;
}

void Direction::Highlight() {
  savedPenColor_ = contour_->PenColor();
  cmdkit::ShowInPen(*contour_, kSelectionColor);
}

void Direction::ShowDirectionMarkers() {
  const Contour cont = ReadSelected();
  if (cont.NumSegm <= 0) return;
  const Segment& first = cont.Segm[0];
  const Segment& last = cont.Segm[static_cast<size_t>(cont.NumSegm - 1)];
  const double size = ViewSize() / kDirectionShare;
  dirMarker_ = RunDrawing()->Graphics().Add(kMarkerKind);
  AddEndGroup(*dirMarker_, contour_->Layer(), kStartArrow, kLightCyan, size, first.Alp[0],
              {first.xyBeg[0], first.xyBeg[1]});
  AddEndGroup(*dirMarker_, contour_->Layer(), kEndArrow, kSelectionColor, size, last.Alp[1] + geometry::kPi,
              {last.xyEnd[0], last.xyEnd[1]});
  if (!contour_->HasIdentityMatrix()) dirMarker_->SetMatrix(contour_->Matrix());
  dirMarker_->Draw();
}

// The contour gets its own colour back and is no longer selected.
void Direction::Release() {
  if (contour_ && contour_->InDrawing()) cmdkit::ShowInPen(*contour_, savedPenColor_);
  contour_.reset();
}

void Direction::RemoveMarker(host::GraphicPtr& g) {
  if (g && g->InDrawing()) {
    g->SetVisible(false);
    g->Draw();
    g->Delete();
  }
  g.reset();
}

void Direction::RemoveMarkers() {
  RemoveMarker(dirMarker_);
  RemoveMarker(entryMarker_);
}

void Direction::OnCleanUp() {
  if (RunDrawing()) {
    Release();
    RemoveMarkers();
  }
  contour_.reset();
  dirMarker_.reset();
  entryMarker_.reset();
  steps_.clear();
  contourId_ = -1;
  canMoveEntry_ = false;
  view_.reset();
}

// ---------------------------------------------------------------- the menu

void Direction::OnMenuCommand(int32_t index) {
  switch (index) {
    case kOneStepBack: OneStepBack(); break;
    case kRedirect: Redirect(); break;
    case kMoveEntry: MoveEntry(); break;
    case kFinish: FinishContour(); break;
    default: return;
  }
  RefreshMenu();
}

void Direction::Redirect() {
  if (!contour_) return ui::Beep();
  Contour cont = ReadSelected();
  RedirectRecord(cont);
  Replace(std::move(cont), DirTexts().Text(text::kRedirect));
}

void Direction::MoveEntry() {
  if (!contour_) return ui::Beep();
  Contour cont = ReadSelected();
  // The point lies on the contour when it was clicked; a probe that finds nothing within
  // the view's size changes nothing.
  if (!MoveEntryRecord(cont, pickX_, pickY_, ViewSize())) return ui::Beep();
  Replace(std::move(cont), DirTexts().Text(text::kNewEntryPoint));
}

// The rebuilt graphic takes the contour's place and ID in one record; on any failure the
// record keeps nothing and the contour stays as it was.
void Direction::Replace(Contour contour, const std::string& recordName) {
  auto d = RunDrawing();
  RemoveMarker(dirMarker_);
  // The contour enters the record in its own colour, not the selection's.
  contour_->SetPenColor(savedPenColor_);
  host::GraphicPtr rebuilt;
  std::shared_ptr<host::UndoRecord> record;
  try {
    cmdkit::RunInUndoScope(d, recordName, [&](cmdkit::UndoScope& scope) {
      rebuilt = cmdkit::WriteFreeContourGraphic(contour, *d, cmdkit::ContourGraphicPreset::ForContourDirCmd(),
                                                contour_.get());
      if (!contour_->HasIdentityMatrix()) rebuilt->SetMatrix(contour_->Matrix());
      d->ReplaceGraphic(scope.RecordPtr(), contour_, rebuilt);
      record = scope.RecordPtr();
      return true;
    });
  } catch (const com::ComError&) {
    if (rebuilt && !rebuilt->InDrawing()) rebuilt.reset();
    contour_->SetPenColor(kSelectionColor);
    ShowDirectionMarkers();
    throw;
  }
  steps_.push_back(record);
  contour_ = rebuilt;
  contourId_ = rebuilt->ID();
  cmdkit::ShowInPen(*contour_, kSelectionColor);
  ShowDirectionMarkers();
}

void Direction::OneStepBack() {
  auto d = RunDrawing();
  if (steps_.empty()) {
    Release();
    contourId_ = -1;
    RemoveMarkers();
    return;
  }
  if (contour_) contour_->SetPenColor(savedPenColor_);
  RemoveMarkers();
  if (!d->UndoRecordIfLast(steps_.back())) {
    // Something else was recorded since: undoing "one step" would take back the user's work.
    if (contour_) contour_->SetPenColor(kSelectionColor);
    ShowDirectionMarkers();
    Prompt(DirTexts().Text(text::kNotLast));
    return;
  }
  steps_.pop_back();
  contour_ = d->Graphics().GraphicByID(contourId_);
  if (!contour_) return RemoveMarkers();
  Highlight();
  ShowDirectionMarkers();
}

void Direction::FinishContour() {
  Release();
  contourId_ = -1;
  RemoveMarkers();
  steps_.clear();
}

void RegisterNcContourDirCmd() {
  com::ObjectFactory::Instance().Register(kDirectionProgId, "", [] { return std::make_shared<Direction>(); });
  host::RegisterToolClass(kDirectionProgId);
}

}  // namespace dircmd
