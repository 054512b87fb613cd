// The area commands' start, picks, local menu and Finish on the run skeleton.
#include "AreaCommand.h"

#include <algorithm>
#include <variant>

#include "BorderStretch.h"
#include "CAMProps.h"
#include "CheckMessages.h"
#include "ContourGraphic.h"
#include "ContourRoles.h"
#include "HostObjects.h"
#include "HostReport.h"
#include "InitializeContour.h"
#include "InitializeText.h"
#include "JoinTies.h"
#include "MessageSink.h"
#include "Tools.h"

using geometry::ContourRole;
using geometry::HasRole;
using geometry::RoleText;

namespace cmdkit {

namespace {

// Two ends of a graphic close it when they differ by at most this in x and in y.
inline constexpr double kClosedTolerance = 1e-6;
// The layer of the contours of an operation made of joined contours.
inline constexpr const char* kHideContoursLayer = "CAMHideContours";

// The engine parameters written before the checks: the tool number and diameter.
inline constexpr size_t kRowsBeforeChecks = 2;

bool IsText(const host::Graphic& g) { return Picking::IsOfType(g, {"TEXT"}); }

// The out segment's markers: points of a hundredth of the view's size, and an arrow of a
// seventieth at the directional point, drawn in the kind of graphic the host groups.
inline constexpr double kOutPointShare = 1.0 / 100, kOutArrowShare = 1.0 / 70;
inline constexpr int32_t kOutGroupKind = 11;
inline constexpr const char* kOutArrowBrushStyle = "Solid";
// The border of an out segment: yellow, RGB(255, 255, 0), and its pen width.
inline constexpr int32_t kOutBorderPen = 65535;
inline constexpr double kOutBorderPenWidth = 0.02;

// The two ends the closed test compares: vertices 1 and 2 of an arc, else the first and
// last vertex. A host circle (its centre and one point) is closed by nature.
bool EndsMeet(host::Graphic& g) {
  if (Picking::IsOfType(g, {"CIRCLE"})) return true;
  // A polyline closed by its flag closes back to its first vertex without repeating it.
  if (!Picking::IsOfType(g, {"ARC"}) && g.Closed() && g.Vertices().Count() > 2) return true;
  auto& v = g.Vertices();
  const bool round = Picking::IsOfType(g, {"ARC"});
  const int32_t first = round ? 1 : 0, last = round ? 2 : v.Count() - 1;
  if (v.Count() <= std::max(first, last) || last < 0) return false;
  auto a = v.Item(first), b = v.Item(last);
  return std::abs(a->X() - b->X()) <= kClosedTolerance && std::abs(a->Y() - b->Y()) <= kClosedTolerance;
}

// Every vertex after the first of a "GRAPHIC" continues its line.
bool IsLinked(host::Graphic& g) {
  if (!Picking::IsOfType(g, {"GRAPHIC"})) return true;
  auto& v = g.Vertices();
  for (int32_t i = 1; i < v.Count(); ++i)
    if (!v.Item(i)->PenDown()) return false;
  return true;
}

// The letter outlines of a text, each an island candidate.
std::vector<geometry::Contour> LetterOutlines(host::Graphic& text) {
  int32_t letters = 0;
  std::vector<geometry::Contours> perLetter;
  geometry::RunInitializeText(text, letters, perLetter);
  std::vector<geometry::Contour> outlines;
  for (const auto& set : perLetter)
    for (int32_t i = 0; i < set.NumCont; ++i)
      if (set.Cont[i].ConType == geometry::RoleText(geometry::ContourRole::External))
        outlines.push_back(set.Cont[i]);
  return outlines;
}

// A text lays out at least one letter outline. A text the host cannot outline raises why,
// which the pick reports.
bool HasLetters(host::Graphic& text) { return !LetterOutlines(text).empty(); }



}  // namespace

int32_t AreaCommand::ContourCount() const { return contours_ ? contours_->Count().ToI4() : 0; }

std::vector<int32_t> AreaCommand::PickedIds() const {
  std::vector<int32_t> ids;
  for (const auto& p : picks_) ids.push_back(p.id);
  return ids;
}


// The external contour is a text: its letters are the pocket and nothing more is picked.
bool AreaCommand::TextPocket() const {
  auto d = RunDrawing();
  if (picks_.empty() || !d) return false;
  auto g = d->Graphics().GraphicByID(picks_.front().id);
  return g && IsText(*g);
}


// ---------------------------------------------------------------- the start

void AreaCommand::OnStartRun() {
  contours_ = std::make_shared<geometry::CAMContours>();
  roles_.Clear();
  picks_.clear();
  plane_ = {};
  joined_ = false;
}


std::vector<MenuEntry> AreaCommand::MenuEntries() const {
  const bool any = ContourCount() > 0;
  return {{Text(MillText::Setup), "", "", true},
          {Text(MillText::OneStepBack), "", "", any},
          {Text(MillText::Finish), "", "", any},
          {Text(MillText::Cancel), "", "", true}};
}

// ---------------------------------------------------------------- the end

// The circles' CAM contours of the unfinished operation, with their ties.
void AreaCommand::DeleteCircleContours() {
  for (const auto& g : circleContours_)
    if (g->InDrawing()) g->Delete();
  circleContours_.clear();
}

void AreaCommand::GiveBackLook(const host::GraphicPtr& g) {
  auto held = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.graphic == g; });
  if (held == held_.end()) return;
  if (g->InDrawing()) {
    g->SetName(held->name);
    g->SetPenColor(held->pen);
    g->Draw();
  }
  held_.erase(held);
}

void AreaCommand::OnCleanUp() {
  RemoveOutMarkers();
  if (contours_) contours_->Clear(true);
  DeleteOutBorders();
  while (!held_.empty()) GiveBackLook(held_.back().graphic);
  DeleteCircleContours();
  contours_.reset();
  DropEngine();
  roles_.Clear();
  picks_.clear();
  joined_ = false;
}

// ---------------------------------------------------------------- picking

bool AreaCommand::IsCandidate(const host::Drawing& d, const host::PickEntry& e) const {
  if (!e.graphic) return false;
  host::Graphic& g = *e.graphic;
  if (joined_ && (Picking::HasNoJoinIds(g) || IsText(g))) return false;
  for (const auto& p : picks_)
    if (p.id == g.ID()) return false;
  if (auto set = contours_->ContourSet())
    for (int32_t i = 0; i < set->Count(); ++i)
      if (set->Item(i)->ID() == g.ID()) return false;
  if (!IsText(g) && !EndsMeet(g)) return false;
  return KindAllows(g);
}

// The kinds a contour is made of, and when each is taken.
bool AreaCommand::KindAllows(host::Graphic& g) const {
  if (traits_.refuseThick && !Picking::HasNoThickness(g)) return false;
  const int32_t children = g.Graphics().Count();
  if (Picking::IsOfType(g, {"GRAPHIC", "CIRCLE"}))
    return children == 0 ? Picking::IsNotExcluded(g) : Picking::HasOnlyDataChildren(g);
  if (Picking::IsOfType(g, {"ARC"})) return children == 0 && Picking::IsNotExcluded(g);
  if (Picking::IsOfType(g, {"WFW50Polyline", "WFW30CURVE"})) return !Picking::IsWidthPolyline(g);
  if (IsText(g)) return !picks_.empty() || traits_.textAsExternal;
  return false;
}

std::optional<size_t> AreaCommand::ChooseCandidate(const host::Drawing& d,
                                                  const std::vector<host::PickEntry>& entries) const {
  for (size_t i = 0; i < entries.size(); ++i)
    if (IsCandidate(d, entries[i])) return i;
  return std::nullopt;
}

bool AreaCommand::Confirm(host::Drawing& d, const host::GraphicPtr& g) {
  if (!IsLinked(*g)) return false;  // a text without letters is refused when its letters are read
  const Picking picking(d);
  if (picks_.empty()) {
    plane_ = picking.PlaneOf(*g);
    return true;
  }
  if (picking.InPlane(*g, plane_)) return true;
  ui::MessageBox(Text(MillText::OtherPlane), Text(MillText::CheckTitle));
  return false;
}

void AreaCommand::FailPick(bool anythingUnderClick) const {
  ui::Beep();
  if (joined_ && anythingUnderClick) ui::MessageBox(Text(MillText::NotClosed), Text(MillText::CheckTitle));
}

// The contour records of the chosen graphic under its role; nothing when the role is
// refused or the graphic cannot be read (one error line then).
std::optional<size_t> AreaCommand::TakeRoles(const host::GraphicPtr& g, const host::PickEntry& e) {
  try {
    if (IsText(*g) && picks_.empty()) {  // a text pocket: its letters are read at Finish
      return HasLetters(*g) ? std::optional<size_t>(0) : std::nullopt;
    }
    if (IsText(*g)) {
      const size_t taken = roles_.TakeLetters(LetterOutlines(*g));
      return taken > 0 ? std::optional<size_t>(taken) : std::nullopt;
    }
    geometry::Contour c;
    geometry::InitializeContour(traits_.initializeOptions()).RunInitialize(*g, c, e.point.x, e.point.y);
    c.GrID = g->ID();
    if (picks_.empty()) {
      roles_.TakeExternal(std::move(c));
      return 1;
    }
    return roles_.TakeInternal(std::move(c), e.point.x, e.point.y) ? std::optional<size_t>(1) : std::nullopt;
  } catch (const com::ComError& err) {
    ReportOnce(App(), FinishReportKey(traits_.family.component), std::string(traits_.family.component) + ": " + err.Description());
    ClearReport(App(), FinishReportKey(traits_.family.component));
    return std::nullopt;
  }
}

// The CAM contour of the first closed graphic under the click that has none yet (one whose
// "IDsJoinContour" names a graphic that is gone has none): among joined contours every
// island is one, a circle, a closed polyline or a curve alike. Null when none needs one.
host::GraphicPtr AreaCommand::MakeIslandContour(host::Drawing& d,
                                                const std::vector<host::PickEntry>& entries) {
  for (const auto& e : entries) {
    if (!e.graphic || IsText(*e.graphic) || !EndsMeet(*e.graphic) || !KindAllows(*e.graphic))
      continue;
    const auto ids = ReadJoinIds(*e.graphic);
    if (!ids.empty() && d.Graphics().GraphicByID(ids.front())) continue;  // a CAM contour itself
    const int32_t id = e.graphic->ID();
    if (std::any_of(picks_.begin(), picks_.end(), [&](const Pick& p) { return p.id == id; }))
      continue;
    const bool hasContour = std::any_of(entries.begin(), entries.end(), [&](const host::PickEntry& other) {
      return other.graphic && other.graphic != e.graphic && ReadJoinIds(*other.graphic) == std::vector<int32_t>{id};
    });
    if (hasContour) continue;
    return MakeJoinGraphic(d, e.graphic);
  }
  return nullptr;
}

// The CAM contours made of the graphics under the click, after them: an earlier operation
// hid its contours on its own layer, and a click on their drawn sources takes them again.
void AreaCommand::AddContoursOfSources(host::Drawing& d,
                                       std::vector<host::PickEntry>& entries) const {
  std::vector<host::PickEntry> found;
  for (const auto& g : d.Graphics().Live()) {
    const auto ids = ReadJoinIds(*g);
    if (ids.empty()) continue;
    const auto under = std::find_if(entries.begin(), entries.end(), [&](const host::PickEntry& e) {
      return e.graphic && std::find(ids.begin(), ids.end(), e.graphic->ID()) != ids.end();
    });
    const bool listed = std::any_of(entries.begin(), entries.end(),
                                    [&](const host::PickEntry& e) { return e.graphic == g; });
    if (under == entries.end() || listed) continue;
    host::PickEntry entry = *under;
    entry.graphic = g;
    entry.vertex = -1;
    found.push_back(entry);
  }
  entries.insert(entries.end(), found.begin(), found.end());
}

void AreaCommand::OnClick(const MouseEvent& event) {
  if (!event.view || !event.drawing || !contours_) return;
  com::Variant aperture;
  if (TextPocket()) return ui::Beep();  // a text pocket takes no islands
  auto entries = Picking::InPickKeyOrder(event.view->Pick(event.x, event.y, aperture)->entries);
  if (entries.empty()) return ui::Beep();
  host::Drawing& d = *event.drawing;
  if (OutSegmentClick(d, *event.view, entries)) return;
  const Picking picking(d);
  if (picks_.empty() && picking.AnyConstrained(entries)) joined_ = true;
  if (joined_) AddContoursOfSources(d, entries);
  // An island's CAM contour made here is kept only when the click takes a contour.
  host::GraphicPtr circleContour = joined_ ? MakeIslandContour(d, entries) : nullptr;
  if (circleContour) {
    entries = Picking::InPickKeyOrder(event.view->Pick(event.x, event.y, aperture)->entries);
    AddContoursOfSources(d, entries);
  }
  auto fail = [&](bool message) {
    if (circleContour) circleContour->Delete();  // its tie goes with it
    if (message) return FailPick(true);
    ui::Beep();
  };
  const auto chosen = ChooseCandidate(d, entries);
  if (!chosen || !Confirm(d, entries[*chosen].graphic)) return fail(true);
  const host::PickEntry& e = entries[*chosen];
  const bool first = picks_.empty();
  const auto records = TakeRoles(e.graphic, e);
  if (!records) return fail(false);
  const Held look{e.graphic, e.graphic->Name(), e.graphic->PenColor()};
  if (!AddToCollection(e.graphic, first)) {
    roles_.DropLast(*records);
    return fail(false);
  }
  picks_.push_back({e.graphic->ID(), *records});
  if (auto set = contours_->ContourSet(); set && set->Item(set->Count() - 1) == e.graphic)
    held_.push_back(look);
  if (circleContour) circleContours_.push_back(circleContour);
  RemoveOutMarkers();  // a contour taken abandons the out segment being entered
  Prompt(Text(TextPocket() ? MillText::TextPocket : MillText::AfterExternal));
  RefreshMenu();
}

bool AreaCommand::AddToCollection(const host::GraphicPtr& g, bool first) {
  const std::string role = first ? geometry::RoleText(geometry::ContourRole::External)
                                 : geometry::RoleText(geometry::ContourRole::Internal);
  if (traits_.roleAdd == RoleAdd::Pocket) return contours_->AddPocketContourGraphic(g, role, true);
  return contours_->AddSideContourGraphic(g, role, true);
}

// ---------------------------------------------------------------- the out segment

// A click on the external contour gives the out segment's next point: its start, its
// directional point, then its end, which makes the border. The end snaps onto the start
// marker when that is under the click too. False for a click that is no out-segment point.
bool AreaCommand::OutSegmentClick(host::Drawing& d, const host::View& view, const std::vector<host::PickEntry>& entries) {
  if (!traits_.outBorderTie || picks_.empty() || TextPocket() || roles_.Records().empty()) return false;
  const int32_t external = picks_.front().id;
  auto hit = std::find_if(entries.rbegin(), entries.rend(),
                          [&](const host::PickEntry& e) { return e.graphic && e.graphic->ID() == external; });
  if (hit == entries.rend()) return false;
  host::Point3 p = hit->point;
  if (outMarkers_.size() == 2 &&
      std::any_of(entries.begin(), entries.end(), [&](const host::PickEntry& e) { return e.graphic == outMarkers_[0]; }))
    p = outMarkers_[0]->Vertices().Point(0);
  // The contour record lies in the plane of its graphic; the markers show the clicks.
  const host::Graphic& picked = *hit->graphic;
  outPoints_.push_back(picked.HasIdentityMatrix() ? p : picked.Matrix().Inverse().Apply(p));
  const double viewSize = view.ViewSize();
  if (outMarkers_.size() == 1) {
    // The directional marker: an arrow along x with its tip a seventieth of the view on.
    auto marker = d.Graphics().Add(kOutGroupKind, "GRAPHIC");
    marker->Vertices().Add(p.x, p.y, 0, false);
    auto arrow = marker->Graphics().Add(kOutGroupKind, "GRAPHIC");
    const double sz = viewSize * kOutArrowShare;
    const std::pair<double, double> outline[] = {{-sz, -sz / 2}, {-sz, sz / 2}, {0, sz / 2}, {0, sz},
                                                 {sz, 0},        {0, -sz},      {0, -sz / 2}};
    bool first = true;
    for (const auto& [x, y] : outline) {
      arrow->Vertices().Add(p.x + x, p.y + y, 0, !first);
      first = false;
    }
    arrow->Vertices().Add(p.x + outline[0].first, p.y + outline[0].second, 0, true);
    arrow->SetClosed(true);
    arrow->SetProperty("BrushStyle", com::Variant(kOutArrowBrushStyle));
    marker->Draw();
    outMarkers_.push_back(marker);
    Prompt(Family().text(traits_.endPromptId));
    return true;
  }
  outMarkers_.push_back(AddOutMarker(d, p, viewSize));
  if (outMarkers_.size() == 1) {
    Prompt(Family().text(traits_.directionPromptId));
    return true;
  }
  Prompt(Text(MillText::AfterExternal));
  MakeOutBorder(d);
  RemoveOutMarkers();
  RefreshMenu();
  return true;
}

host::GraphicPtr AreaCommand::AddOutMarker(host::Drawing& d, const host::Point3& p, double viewSize) {
  auto marker = d.Graphics().AddPoint(p.x, p.y, 0);
  marker->SetProperty("$POINTSIZE", com::Variant(viewSize * kOutPointShare));
  marker->Draw();
  return marker;
}

void AreaCommand::RemoveOutMarkers() {
  for (const auto& m : outMarkers_)
    if (m->InDrawing()) {
      m->SetVisible(false);
      m->Draw();
      m->Delete();
    }
  outMarkers_.clear();
  outPoints_.clear();
}

// The border of the out segment the three markers give: the stretch of the external
// contour drawn as a yellow "OutBorder", collected, and tied to the external contour. A
// start or end off the contour makes nothing; start and end on one point make nothing
// either. A tie the host refuses leaves the border collected without a tie.
void AreaCommand::MakeOutBorder(host::Drawing& d) {
  if (outPoints_.size() != 3 || roles_.Records().empty()) return;
  const host::Point3 s = outPoints_[0], dir = outPoints_[1], e = outPoints_[2];
  geometry::Contour stretch;
  if (geometry::OutBorderContour(roles_.Records().front(), s.x, s.y, dir.x, dir.y, e.x, e.y, stretch) !=
      geometry::OutBorder::Made)
    return;
  auto border = WriteContourGraphic(stretch, d.Graphics(), ContourGraphicPreset::ForSideMillCmd());
  auto set = contours_->ContourSet();
  auto external = set && set->Count() > 0 ? set->Item(0) : nullptr;
  // The border lies in the plane of the contour it was cut from.
  auto picked = d.Graphics().GraphicByID(picks_.front().id);
  if (picked && !picked->HasIdentityMatrix()) border->SetMatrix(picked->Matrix());
  border->SetPenColor(kOutBorderPen);
  border->SetPenWidth(kOutBorderPenWidth);
  border->SetName(geometry::RoleText(geometry::ContourRole::OutBorder));
  border->Update();
  border->Draw();
  outBorders_.push_back(border);
  contours_->AddSideContourGraphic(border, geometry::RoleText(geometry::ContourRole::OutBorder),
                                   true);
  if (!external) return;
  try {
    d.TieSets().Add(traits_.outBorderTie, external, border, 0, 0);
  } catch (const std::exception& e) {
    // The border stays collected without a tie: it is milled as drawn, and the user reads
    // that it will not follow its contour.
    d.TieSets().Remove(external->ID(), border->ID());
    d.TieSets().Remove(border->ID(), external->ID());
    ReportOnce(App(), std::string(traits_.family.component) + ".OutBorderTie",
               std::string(traits_.family.component) +
                   ": the out border is not tied to its contour and is milled as drawn: " +
                   com::CauseText(e));
  }
}

// The borders of the unfinished operation, with their ties.
void AreaCommand::DeleteOutBorders() {
  for (const auto& g : outBorders_)
    if (g->InDrawing()) g->Delete();
  outBorders_.clear();
}

// ---------------------------------------------------------------- local menu

void AreaCommand::OnMenuCommand(int32_t index) {
  if (index == kAreaSetupItem) Setup().DoModal(traits_.sheetKind, HostTool());
  if (index == kAreaOneStepBackItem) StepBack();
}

// Takes the last pick back: its graphic out of the collection (a copy the collection made
// is deleted) and its records.
void AreaCommand::StepBack() {
  // While an out segment is entered, only its markers go.
  if (!outMarkers_.empty()) return RemoveOutMarkers();
  if (!contours_ || ContourCount() == 0) return;
  auto set = contours_->ContourSet();
  if (set && !outBorders_.empty() && set->Item(set->Count() - 1) == outBorders_.back()) {
    // The last border of an out segment, with its tie.
    contours_->RemoveLastContourGraphic();
    if (outBorders_.back()->InDrawing()) outBorders_.back()->Delete();
    outBorders_.pop_back();
    Prompt(Text(MillText::ClickInternal));
    return RefreshMenu();
  }
  if (auto g = contours_->RemoveLastContourGraphic()) {
    GiveBackLook(g);
    const bool madeHere = !circleContours_.empty() && circleContours_.back() == g;
    if (madeHere) circleContours_.pop_back();
    if (madeHere || (JoinIdsText(*g).empty() &&
                     g->Name() != geometry::RoleText(geometry::ContourRole::OutBorder)))
      g->Delete();
  }
  if (!picks_.empty()) {
    roles_.DropLast(picks_.back().records);
    picks_.pop_back();
  }
  Prompt(Text(ContourCount() == 0 ? MillText::ClickExternal : MillText::ClickInternal));
  RefreshMenu();
}

// ---------------------------------------------------------------- Finish


// The request of the operation from the tool's properties, once the current tool and the
// checks accept them; nothing when a box or an error line said why not.
std::optional<OperationRequest> AreaCommand::BuildRequest(jobstore::NcJobStore& store) {
  try {
    auto tool = FinishTool(store);
    if (!tool) return std::nullopt;
    // The tool number and diameter reach the engine before the checks.
    PassFirstParameters(*tool, kRowsBeforeChecks);
    ParameterCheck check(Checks());
    if (!CheckValues(check, ReadFinishValues(HostTool()->Properties()), *tool)) return std::nullopt;
    OperationRequest r = NewRequest(*tool, kRowsBeforeChecks);
    AddContours(r);
    return r;
  } catch (const com::ComError& e) {
    ShowCannotPerform(e.Description());
    return std::nullopt;
  }
}



// The check values from the tool's properties.
FinishValues AreaCommand::ReadFinishValues(const host::ToolProperties& props) {
  using namespace camprops;
  return {.rapidZ = RowNumber(props, RapidZPlaneName()),
          .clearZ = RowNumber(props, ClearZPlaneName()),
          .materialTop = RowNumber(props, TopOfMaterialName()),
          .finalDepth = RowNumber(props, DepthName()),
          .speed = RowNumber(props, SpeedName()),
          .feed = RowNumber(props, "Feed"),
          .stepover = RowNumber(props, "CAM_MillOffsetAmount"),
          .finishThickness = RowNumber(props, "CAM_MillFinishThickness")};
}

// The checks against the tool's diameter in drawing units; false once a box said why not.
bool AreaCommand::CheckValues(ParameterCheck& check, const FinishValues& values, const jobstore::CAMTool& tool) {
  auto d = RunDrawing();
  const auto diameter = DiameterInDrawingUnits(tool, d ? DrawingUnitName(*d, "mm") : "mm");
  if (const auto* refusal = std::get_if<UnitRefusal>(&diameter)) {
    check.Fail(UnitRefusalText(refusal->unit, traits_.family.operationName));
    return false;
  }
  if (auto failed = FirstFailedAreaCheck(values, std::get<double>(diameter))) {
    check.Fail(Family().text(TextIdOf(*failed, traits_.checkTextIds)));
    return false;
  }
  return true;
}

// The picked contours in pick order, and those this run made (out borders included).
void AreaCommand::AddContours(OperationRequest& r) const {
  auto set = contours_->ContourSet();
  const auto& made = contours_->MadeFlags();
  for (int32_t i = 0; set && i < set->Count(); ++i) {
    r.contours.push_back(set->Item(i));
    if (static_cast<size_t>(i) < made.size() && made[i]) r.madeGraphics.push_back(set->Item(i));
  }
  r.madeGraphics.insert(r.madeGraphics.end(), circleContours_.begin(), circleContours_.end());
  r.madeGraphics.insert(r.madeGraphics.end(), outBorders_.begin(), outBorders_.end());
}

// The graphics the collection holds as themselves enter the operation's undo step as they
// were before their pick, so that Undo gives them back their own name and pen; those this
// run made enter it as made, when the operation is computed. Answers their picked looks.
std::vector<AreaCommand::Held> AreaCommand::EnterHeldAsBeforePick(UndoScope& scope) {
  std::vector<Held> picked;
  for (const Held& h : held_) {
    const auto& g = h.graphic;
    if (!g->InDrawing() || std::find(circleContours_.begin(), circleContours_.end(), g) != circleContours_.end())
      continue;
    const std::string name = g->Name();
    const int32_t pen = g->PenColor();
    g->SetName(h.name);
    g->SetPenColor(h.pen);
    scope.Enter(g, host::UndoAction::Modified);
    g->SetName(name);
    g->SetPenColor(pen);
    picked.push_back({g, name, pen});
  }
  return picked;
}

// The operation has its contours: they get their pens back within its undo step (Redo then
// shows them as they are now), and those of joined contours go to the hidden contours'
// layer, so that Undo shows them again.
void AreaCommand::ReleaseContours(UndoScope& scope) {
  const auto set = contours_->ContourSet();
  const std::vector<host::GraphicPtr> graphics = set ? set->Live() : std::vector<host::GraphicPtr>{};
  contours_->Clear(false);
  if (!traits_.hideJoinedContours || !joined_) return;
  for (const auto& g : graphics) {
    scope.Enter(g, host::UndoAction::Modified);
    g->SetLayer(kHideContoursLayer);
  }
}

// The operation is made: the collection lets its graphics go to it, and the command waits
// for the next operation's contours.
void AreaCommand::AfterCommit() {
  contours_ = std::make_shared<geometry::CAMContours>();
  circleContours_.clear();  // the operation uses them now
  outBorders_.clear();
  held_.clear();
  roles_.Clear();
  picks_.clear();
  Prompt(Table().firstPrompt);
  RefreshMenu();
}

bool AreaCommand::OnFinish() {
  auto d = RunDrawing();
  auto store = Store();
  if (!d || !store || ContourCount() == 0) return false;
  auto request = BuildRequest(*store);
  if (!request) return false;
  std::vector<Held> picked;
  const bool made = CommitInOneStep(
      *store, *request, [&](UndoScope& scope, OperationRequest&) { picked = EnterHeldAsBeforePick(scope); },
      [&](UndoScope& scope) { ReleaseContours(scope); });
  if (!made) {
    // The step took the held graphics back to their look before the pick; the picks stay.
    for (const Held& h : picked)
      if (h.graphic->InDrawing()) {
        h.graphic->SetName(h.name);
        h.graphic->SetPenColor(h.pen);
        h.graphic->Draw();
      }
    return false;
  }
  AfterCommit();
  return false;  // the command goes on with the next operation
}

}  // namespace cmdkit
