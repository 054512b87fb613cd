// The chain-offset milling command: its start, picks, walk, leads, local menu and Finish
// on the command kit.
#include "ChainMillCmd.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "CAMProps.h"
#include "ChainParameters.h"
#include "ChainTexts.h"
#include "ChainWalk.h"
#include "CheckMessages.h"
#include "CommitOperation.h"
#include "ContourGeometry.h"
#include "ContourGraphic.h"
#include "ContourPolyline.h"
#include "ContourSplit.h"
#include "EntryPoint.h"
#include "EraseGraphic.h"
#include "HostObjects.h"
#include "HostReport.h"
#include "InitializeContour.h"
#include "JoinTies.h"
#include "Lingo.h"
#include "MessageSink.h"
#include "OperationSelection.h"
#include "ObjectFactory.h"
#include "OperationRowNames.h"
#include "PointIntoContour.h"
#include "Tools.h"
#include "Texts.h"
#include "UnitName.h"
#include "UndoScope.h"

namespace chainmillcmd {

namespace {

using cmdkit::EndVertices;
using cmdkit::Picking;

// The operation the current tool must be able to do, and the setup sheet and panel kinds.
constexpr const char* kOperationWord =
    camprops::OperationWord(camprops::OpKind::ChainOffsetMilling);
constexpr const char* kSheetKind = "OffsetMilling";
constexpr const char* kPanelKind = "OffsetMilling";
constexpr int32_t kHelpId = 1032;
constexpr int32_t kMenuOrder = 600;
// The events the command hears: drawing deactivation, window deactivation, the mouse,
// double click, selection change and RunTool.
constexpr int32_t kChainEventMask = 0x3004B610;

// The title of the box of an unexpected failure of Finish.
inline constexpr const char* kFailureTitle = ui::kProductName;
// The key of the error line of a failed Finish.
inline constexpr const char* kFinishReportKey = "NcChainMillCmd.Finish";
// The offset side with no offset: data the engine reads, in every language.
inline constexpr const char* kNoOffset = "None";
inline constexpr const char* kInternal = "Internal";
inline constexpr const char* kExternal = "External";
// A value below this counts as zero in the checks.
inline constexpr double kLeastValue = 1e-6;

// Temporary graphics: a plain group, the colours and pens.
inline constexpr int32_t kGroupKind = 11;
inline constexpr const char* kChainName = "Chain";
inline constexpr int32_t kRed = 255, kGreen = 65280, kBlue = 16711680, kBlack = 0;
inline constexpr double kContourPenWidth = 0.02, kLeadPenWidth = 0.015, kHiddenPenScale = 0.5;
inline constexpr const char* kHiddenPen = "HIDDEN";
inline constexpr int32_t kBrushStyleText = 146;
inline constexpr const char* kLeadInName = "LeadIn";
inline constexpr const char* kLeadOutName = "LeadOut";
inline constexpr const char* kArrowPrefix = "Dir";
inline constexpr const char* kCurrentArrow = "Current";

// The branch arrows are drawn again when the view's size has changed by more than this
// share since they were drawn.
inline constexpr double kRedrawShare = 0.2;
inline constexpr const char* kDotPen = "Dot";
inline constexpr double kDotPenScale = 0.1;
// Sizes as fractions of the view's size: the side circle and the marker's shift, the start
// circle, the arrow's shaft and head unit, and the arrow pick's first and least aperture.
inline constexpr double kSideCircleShare = 60, kMarkerShiftShare = 50, kStartCircleShare = 170;
inline constexpr double kShaftShare = 15, kHeadShare = 60;
inline constexpr double kArrowAperture = 100, kArrowApertureLeast = 10000;

// The ends of two chain graphics meet when x and y each differ by less than this.
inline constexpr double kEndTolerance = 1e-6;

cmdkit::CheckTexts CheckTexts() {
  return {.footer = Text(text::kCheckFooter), .checkTitle = Text(text::kCheckTitle),
          .toolPrefix = Text(text::kToolPrefix), .toolSuffix = Text(text::kToolSuffix),
          .toolTitle = Text(text::kTitle)};
}

host::Point3 ClickPoint(const cmdkit::MouseEvent& event) {
  return event.view->ViewToWorld(event.view->WindowToView(event.x, event.y));
}

const Segment& LastSegment(const Contour& c) { return c.Segm[c.NumSegm - 1]; }

void Append(Contour& to, const Contour& from) {
  for (int32_t i = 0; i < from.NumSegm; ++i) to.AddSegment(from.Segm[i]);
}

bool IsArrow(const host::Graphic& g) {
  return g.TypeName() == "GRAPHIC" && g.Graphics().Count() > 0 &&
         (g.Name() == kCurrentArrow || g.Name().rfind(kArrowPrefix, 0) == 0);
}

}  // namespace

cmdkit::CommandTable ChainToolTable() {
  cmdkit::CommandTable t = cmdkit::MenuTable(kComponent, {Text(text::kDescription), Text(text::kMenuPath),
                                                          Text(text::kCaption), Text(text::kGroup), kMenuOrder,
                                                          Text(text::kTip)}, kHelpId);
  t.shape = cmdkit::ToolInfoShape::PromptRows;
  t.wantsUpdates = true;
  t.mask = com::Variant(kChainEventMask);
  t.firstPrompt = Text(text::kClickPoint);
  t.undoName = Text(text::kTitle);
  t.connectFailureText = Text(text::kConnectFailure);
  t.connectFailureTitle = "NcChainMillCmd.Run";
  t.status = cmdkit::StatusForm::Operation;
  t.menuPicture = cmdkit::kMenuPictureSmall;
  t.start.modeFamily = cmdkit::ModeFamily::Toggle;
  t.start.setupPanel = kPanelKind;
  t.start.keyboardHook = true;
  t.finishIndex = kFinishItem;
  t.cancelIndex = kCancelItem;
  return t;
}

// The menu captions as one column (caption, group, order) and the help context without
// the blank the other commands write.
int32_t WFOffsetTool::GetToolInfo(com::Variant& CommandNames, com::Variant& MenuCaptions,
                                  com::Variant& StatusPrompts, com::Variant& ToolTips, com::Variant& Enabled,
                                  com::Variant& WantsUpdates) {
  const int32_t count =
      CommandBase::GetToolInfo(CommandNames, MenuCaptions, StatusPrompts, ToolTips, Enabled, WantsUpdates);
  MenuCaptions = com::Variant::Array2(3, 1);
  MenuCaptions.At(0, 0) = com::Variant(Table().caption);
  MenuCaptions.At(1, 0) = com::Variant(Table().group);
  MenuCaptions.At(2, 0) = com::Variant(Table().order);
  StatusPrompts.At(1, 0) = com::Variant(std::to_string(kHelpId));
  return count;
}

std::vector<std::string> WFOffsetTool::ArrowNames() const {
  std::vector<std::string> names;
  for (const auto& a : arrows_)
    if (a && a->InDrawing()) names.push_back(a->Name());
  return names;
}

std::shared_ptr<jobstore::NcJobStore> WFOffsetTool::Store() const { return cmdkit::JobStore(App()); }

// ---------------------------------------------------------------- the start

bool WFOffsetTool::OnStart() {
  auto store = Store();
  auto tools = store ? store->GetToolSet() : nullptr;
  if (tools) {
    auto tool = tools->ToolCount() > 0 ? tools->GetSelectedTool() : nullptr;
    if (!tool) return false;
    if (!tool->CanDo(kOperationWord)) return cmdkit::ParameterCheck(CheckTexts()).RefuseTool(*tool);
  }
  auto engine = std::dynamic_pointer_cast<engines::OperationEngine>(host::CreateHostObject(App(), kEngineProgId));
  // The values of a selected operation of this kind carry over; another kind's do not.
  if (auto selected = store ? cmdkit::SelectedOperationOfEngine(*store, kEngineProgId) : nullptr;
      selected && engine && !engine->SetParameters(*selected))
    return false;
  engine_ = engine;
  ClearChain();
  byChain_ = true;
  return true;
}

bool WFOffsetTool::OnMakeProperties(host::Tool& tool) {
  auto store = Store();
  return cmdkit::AttachOperationRows(tool.Properties(), ChainParameterRows(), engine_.get(),
                                     store.get(), {.engineProgId = kEngineProgId});
}

std::vector<cmdkit::MenuEntry> WFOffsetTool::MenuEntries() const {
  const bool any = !pieces_.empty();
  const bool pickModeEnabled = step_ == PickStep::Point;
  return {{Text(text::kSetup), "", "", true},
          {Text(text::kOneStepBack), "", "", any},
          {Text(byChain_ ? text::kByChain : text::kByGraphic), "", "", pickModeEnabled, byChain_},
          {Text(text::kFinish), "", "", any},
          {Text(text::kCancel), "", "", true},
          {Text(leadInOn_ ? text::kDeleteLeadIn : text::kAddLeadIn), "", "", any && !joined_},
          {Text(text::kMirrorLeadIn), "", "", leadIn_ != nullptr},
          {Text(leadOutOn_ ? text::kDeleteLeadOut : text::kAddLeadOut), "", "", any && !joined_},
          {Text(text::kMirrorLeadOut), "", "", leadOut_ != nullptr}};
}

// ---------------------------------------------------------------- temporary graphics

host::GraphicPtr WFOffsetTool::NewChainGroup(host::Drawing& d) {
  auto g = d.Graphics().Add(kGroupKind);
  g->SetName(kChainName);
  return g;
}

// Only graphics this command makes take the chain's plane.
void WFOffsetTool::Place(host::Graphic& g) const {
  if (!matrix_.IsIdentity()) g.SetMatrix(matrix_);
}

void WFOffsetTool::RemoveArrows() {
  for (auto& a : arrows_) cmdkit::EraseGraphic(a);
  arrows_.clear();
}

// Everything of the chain being picked, its temporary graphics included.
void WFOffsetTool::ClearChain() {
  RemoveArrows();
  cmdkit::EraseGraphic(chain_);
  cmdkit::EraseGraphic(preview_);
  cmdkit::EraseGraphic(leadIn_);
  cmdkit::EraseGraphic(leadOut_);
  step_ = PickStep::Point;
  joined_ = offset_ = chainDone_ = false;
  leadInOn_ = leadOutOn_ = mirrorIn_ = mirrorOut_ = false;
  KeepLinks(0);
  candidates_.clear();
  pieces_.clear();
  stops_.clear();
  stretch_ = Contour{};
  matrix_ = host::Matrix4{};
  plane_ = {};
}

void WFOffsetTool::OnCleanUp() {
  ClearChain();
  engine_.reset();
}

// ---------------------------------------------------------------- picking

void WFOffsetTool::OnClick(const cmdkit::MouseEvent& event) {
  if (!event.view || !event.drawing || chainDone_) return;
  switch (step_) {
    case PickStep::Point:
      return PickPoint(event);
    case PickStep::Direction:
      return PickDirection(event);
    case PickStep::Branch:
      return PickArrow(event);
  }
}

bool WFOffsetTool::IsCandidate(const host::Drawing& d, const host::Graphic& g) const {
  if (!Picking::IsOfType(g, {"GRAPHIC", "CIRCLE", "ARC", "WFW50Polyline", "WFW30CURVE"})) return false;
  const Picking picking(d);
  if (joined_ && !picking.IsConstrained(g) && !(Picking::IsSimple(g) && Picking::HasNoJoinIds(g))) return false;
  if (!Picking::HasNoThickness(g) || !Picking::IsNotExcluded(g) || Picking::IsWidthPolyline(g)) return false;
  if (Picking::IsOfType(g, {"GRAPHIC", "CIRCLE", "ARC"}) && !Picking::HasOnlyDataChildren(g)) return false;
  if (g.Name() == kLeadInName || g.Name() == kLeadOutName || g.Name() == kChainName || IsArrow(g)) return false;
  return true;
}

std::optional<WFOffsetTool::Link> WFOffsetTool::ReadLink(const host::GraphicPtr& g) const {
  try {
    Link link;
    link.graphic = g;
    geometry::InitializeContour(geometry::InitializeOptions::ForChainMillCmd()).RunInitialize(*g, link.contour, 0, 0);
    link.contour.GrID = g->ID();
    if (link.contour.NumSegm <= 0) return std::nullopt;
    if (EndsMeet(link.contour)) link.loop = link.contour;
    return link;
  } catch (const com::ComError& e) {
    // A graphic the reader refuses (its argument) is no link; any other failure is raised.
    if (e.Hr() != com::E_INVALIDARG) throw;
    return std::nullopt;
  }
}

// Step 0: the nearest candidate under the click; its plane becomes the chain's.
void WFOffsetTool::PickPoint(const cmdkit::MouseEvent& event) {
  com::Variant aperture;
  const auto entries = event.view->Pick(event.x, event.y, aperture)->entries;
  if (entries.empty()) return;
  host::Drawing& d = *event.drawing;
  const Picking picking(d);
  if (picking.AnyConstrained(entries)) joined_ = true;
  const auto chosen = Picking::NearestReported(entries, ClickPoint(event), event.view->ViewSize(),
                                               [&](const host::PickEntry& e) {
                                                 return e.graphic && IsCandidate(d, *e.graphic) && ReadLink(e.graphic);
                                               });
  if (!chosen) {
    joined_ = false;
    return;
  }
  const host::PickEntry& e = entries[*chosen];
  plane_ = picking.PlaneOf(*e.graphic);
  matrix_ = e.graphic->HasIdentityMatrix() ? d.Ucs() : e.graphic->Matrix();
  xPick_ = e.point.x;
  yPick_ = e.point.y;
  KeepLinks(0);
  AddLink(*ReadLink(e.graphic));
  step_ = PickStep::Direction;
  Prompt(Text(text::kDirectionalPoint));
  RefreshMenu();
}

// Step 1: the directional point orients the picked graphic; by graphic it is the chain,
// by chain the walk starts from it.
void WFOffsetTool::PickDirection(const cmdkit::MouseEvent& event) {
  if (!pieces_.empty()) return;  // by graphic, the chain is taken: further clicks do nothing
  host::Drawing& d = *event.drawing;
  const host::Point3 p = ClickPoint(event);
  auto oriented = ChainFromSource(links_.front().contour, xPick_, yPick_, p.x, p.y);
  if (!oriented) return;  // the pick is no longer on its graphic: nothing changes
  xDir_ = p.x;
  yDir_ = p.y;
  Link& first = links_.front();
  first.reversed = !geometry::PointsEqual(oriented->Segm[0].xyBeg[0], oriented->Segm[0].xyBeg[1],
                                          first.contour.Segm[0].xyBeg[0], first.contour.Segm[0].xyBeg[1]) &&
                   !EndsMeet(first.contour);
  first.contour = *oriented;
  chain_ = NewChainGroup(d);
  const double viewSize = event.view->ViewSize();
  if (!byChain_) {
    stretch_ = first.contour;  // by graphic, the chain is the graphic whole
    ShowSideMark(d, viewSize, stretch_, {stretch_.Segm[0].xyBeg[0], stretch_.Segm[0].xyBeg[1]});
    LayDownPiece(d);
    RebuildLeads();
    Prompt(Text(text::kFinishOrCancel));
    RefreshMenu();
    return;
  }
  step_ = PickStep::Branch;
  stretch_ = Contour{};
  auto source = ReadLink(first.graphic);
  auto walkSource = source ? OrientSource(source->contour, xPick_, yPick_, p.x, p.y) : std::nullopt;
  if (!walkSource) {
    ShowSideMark(d, viewSize, first.contour, {first.contour.Segm[0].xyBeg[0], first.contour.Segm[0].xyBeg[1]});
    return EndWalk();
  }
  if (joined_) {
    // On constrained geometry the walk goes graphic by graphic from the start of the
    // element under the pick.
    first.contour = walkSource->contour;
    first.walked = walkSource->element;
    if (first.loop.NumSegm > 0) first.loop = first.contour;
    chainStart_ = {first.contour.Segm[first.walked].xyBeg[0], first.contour.Segm[first.walked].xyBeg[1]};
  } else {
    FindChainStart(d, *walkSource);
  }
  // The side is read off the picked graphic from where the chain starts on it.
  ShowSideMark(d, viewSize, first.contour, {chainStart_[0], chainStart_[1]});
  Walk(d);
}

void WFOffsetTool::FindChainStart(host::Drawing& d, const OrientedSource& source) {
  Link& first = links_.front();
  first.contour = source.contour;
  first.walked = source.element;
  IndexCandidates(d);
  const host::Graphic& g = *first.graphic;
  const bool manyElements = Picking::IsOfType(g, {"WFW30CURVE"}) || Picking::IsElliptic(g);
  const bool circle = !manyElements && Picking::IsOfType(g, {"CIRCLE"});
  const Segment& picked = first.contour.Segm[source.element];
  bool found = false;
  geometry::Point start{0, 0};
  auto take = [&](const std::optional<geometry::Point>& p) {
    found = p.has_value();
    if (p) start = *p;
  };
  if (!manyElements && !circle) {
    // Back along the element under the pick, from the pick to the element's start.
    if (!geometry::PointsEqual(picked.xyBeg[0], picked.xyBeg[1], source.hx, source.hy)) {
      Contour back;
      back.AddSegment(picked);
      geometry::MoveSegmentEnd(back.Segm[0], source.hx, source.hy);
      geometry::ReverseContour(back);
      chainStart_ = {source.hx, source.hy};
      const auto met = NextContact(back.Segm[0]);
      if (met && !geometry::PointsEqual(met->x, met->y, picked.xyBeg[0], picked.xyBeg[1])) take(met);
    }
  } else {
    // Back along the elements behind the one under the pick (round a closed curve, from
    // the pick round a circle).
    Contour behind;
    if (circle) {
      behind = first.contour;
      geometry::SplitSegmentAt(behind, 0, source.hx, source.hy);
      geometry::RotateContourToNearestVertex(behind, source.hx, source.hy);
    } else {
      const int32_t from = source.closed ? 1 : 0, to = source.closed ? first.contour.NumSegm : source.element;
      for (int32_t i = from; i < to; ++i) behind.AddSegment(first.contour.Segm[i]);
    }
    if (behind.NumSegm > 1) {
      geometry::ReverseContour(behind);
      chainStart_ = {behind.Segm[0].xyBeg[0], behind.Segm[0].xyBeg[1]};
      for (int32_t i = 0; i < behind.NumSegm && !found; ++i) {
        const auto met = NextContact(behind.Segm[i]);
        // Round to where it began: nothing meets the curve behind the pick.
        if (met && geometry::PointsEqual(met->x, met->y, chainStart_[0], chainStart_[1])) break;
        take(met);
      }
      if (!found && !source.closed)
        take(geometry::Point{first.contour.Segm[0].xyBeg[0], first.contour.Segm[0].xyBeg[1]});
    }
  }
  if (found) {
    RestartAt(first.contour, start.x, start.y);
    first.walked = 0;
  }
  if (first.loop.NumSegm > 0) first.loop = first.contour;
  const Segment& s = first.contour.Segm[first.walked];
  chainStart_ = {s.xyBeg[0], s.xyBeg[1]};
}

// Step 2: a click on a branch arrow, the aperture halving until one arrow is under it.
void WFOffsetTool::PickArrow(const cmdkit::MouseEvent& event) {
  if (arrows_.empty() || stops_.empty()) return;
  const double size = event.view->ViewSize();
  std::vector<host::PickEntry> entries;
  for (double a = size / kArrowAperture;; a /= 2) {
    com::Variant aperture(a);
    entries = event.view->Pick(event.x, event.y, aperture)->entries;
    const auto hits = std::count_if(entries.begin(), entries.end(),
                                    [](const host::PickEntry& e) { return e.graphic && IsArrow(*e.graphic); });
    if (hits == 0) return;
    if (hits == 1 || size / kArrowApertureLeast >= a) break;
  }
  const auto hit = std::find_if(entries.begin(), entries.end(),
                                [](const host::PickEntry& e) { return e.graphic && IsArrow(*e.graphic); });
  const auto& ways = stops_.back().ways;
  const auto way = std::find_if(ways.begin(), ways.end(), [&](const Way& w) { return w.arrow == hit->graphic->Name(); });
  if (way == ways.end()) return;
  const Way chosen = *way;
  RemoveArrows();
  if (chosen.arrow == kCurrentArrow) {
    // On along the graphic the chain stands on, from the chain's end.
    links_.back().contour = chosen.link.contour;
    links_.back().walked = 0;
  } else {
    AddLink(chosen.link);
  }
  stretch_ = Contour{};
  chainDone_ = true;  // unless the walk stops at another branch
  Walk(*event.drawing);
}

void WFOffsetTool::AddLink(Link link) {
  joinIds_.push_back(link.graphic->ID());
  links_.push_back(std::move(link));
}

bool WFOffsetTool::WalkLink() {
  Link& link = links_.back();
  // Every contact with another graphic stops the walk, and so does the chain's start; on
  // constrained geometry the walk goes graphic by graphic. A stop inside a segment walks
  // the piece up to there and leaves the rest; one at its end keeps it whole.
  cmdkit::WalkPolicy policy;
  if (!joined_) policy.nextStop = [this](const Segment& s) { return NextContact(s); };
  policy.cut = [](const Segment& s, double x, double y) {
    Segment piece = s;
    geometry::MoveSegmentEnd(piece, x, y);
    return piece;
  };
  policy.wholeAtEnd = true;
  const cmdkit::WalkStop stop = cmdkit::WalkContour(link.contour, link.walked, policy, stretch_);
  if (stop.kind != cmdkit::WalkStop::Kind::Stopped) {
    link.walked = std::max(link.walked, link.contour.NumSegm);
    return false;
  }
  if (stop.inside) {
    link.walked = stop.index;
    geometry::MoveSegmentStart(link.contour.Segm[stop.index], stop.at.x, stop.at.y);
    return true;
  }
  link.walked = stop.index + 1;
  return link.walked < link.contour.NumSegm;
}

void WFOffsetTool::KeepLinks(size_t count) {
  while (links_.size() > count) links_.pop_back();
  joinIds_.resize(std::min(joinIds_.size(), links_.size()));
}

void WFOffsetTool::IndexCandidates(host::Drawing& d) {
  candidates_.clear();
  const Picking picking(d);
  double sizes = 0;
  for (const auto& g : d.Graphics().Live()) {
    if (!IsCandidate(d, *g) || !picking.InPlane(*g, plane_)) continue;
    if (joined_ && !picking.IsConstrained(*g)) continue;
    auto link = ReadLink(g);
    if (!link) continue;
    geometry::ContourBoundingBox(link->contour);
    sizes += std::max(link->contour.xMax - link->contour.xMin, link->contour.yMax - link->contour.yMin);
    candidates_.push_back(std::move(*link));
  }
  // Cells of a typical graphic's size.
  cell_ = candidates_.empty() ? 1 : sizes / static_cast<double>(candidates_.size());
  IndexBoxes();
  DropOverlaid();
}

void WFOffsetTool::IndexBoxes() {
  boxes_ = BoxIndex(cell_, kEndTolerance);
  for (size_t i = 0; i < candidates_.size(); ++i) {
    const Contour& c = candidates_[i].contour;
    boxes_.Add(i, c.xMin, c.yMin, c.xMax, c.yMax);
  }
}

// A drawn outline and the CAM contour joined on it meet at every vertex and would branch
// there: a graphic under or over the picked one is left out, and of the others one lying
// wholly on another (of two alike, the later).
void WFOffsetTool::DropOverlaid() {
  if (links_.empty()) return;
  const int32_t pickedId = links_.front().graphic->ID();
  const auto picked = std::find_if(candidates_.begin(), candidates_.end(),
                                   [&](const Link& c) { return c.graphic->ID() == pickedId; });
  std::vector<bool> drop(candidates_.size(), false);
  for (size_t i = 0; i < candidates_.size(); ++i) {
    const Link& c = candidates_[i];
    if (c.graphic->ID() == pickedId) continue;
    if (picked != candidates_.end() &&
        (LiesWhollyOn(c.contour, picked->contour) || LiesWhollyOn(picked->contour, c.contour))) {
      drop[i] = true;
      continue;
    }
    for (size_t j : boxes_.Near(c.contour.xMin, c.contour.yMin, c.contour.xMax, c.contour.yMax)) {
      if (j == i || drop[j] || candidates_[j].graphic->ID() == pickedId) continue;
      const Contour& other = candidates_[j].contour;
      if (!LiesWhollyOn(c.contour, other)) continue;
      if (j < i || !LiesWhollyOn(other, c.contour)) {
        drop[i] = true;
        break;
      }
    }
  }
  if (std::find(drop.begin(), drop.end(), true) == drop.end()) return;
  std::vector<Link> kept;
  for (size_t i = 0; i < candidates_.size(); ++i)
    if (!drop[i]) kept.push_back(std::move(candidates_[i]));
  candidates_ = std::move(kept);
  IndexBoxes();
}

std::vector<size_t> WFOffsetTool::Others(double xMin, double yMin, double xMax, double yMax) const {
  // Graphics the chain has already run over meet it like any other.
  const int32_t current = links_.empty() ? 0 : links_.back().graphic->ID();
  std::vector<size_t> others;
  for (size_t i : boxes_.Near(xMin, yMin, xMax, yMax))
    if (links_.empty() || candidates_[i].graphic->ID() != current) others.push_back(i);
  return others;
}

std::optional<geometry::Point> WFOffsetTool::NextContact(const Segment& s) const {
  Contour one;
  one.AddSegment(s);
  geometry::ContourBoundingBox(one);
  std::vector<const Contour*> others;
  for (size_t i : Others(one.xMin, one.yMin, one.xMax, one.yMax)) others.push_back(&candidates_[i].contour);
  auto met = NearestContact(s, others);
  // The chain's start ends the walk wherever the walk comes back to it.
  const double along = AlongSegment(s, chainStart_[0], chainStart_[1]);
  if (along > kSamePoint && Locate(one, chainStart_[0], chainStart_[1]) &&
      (!met || along < AlongSegment(s, met->x, met->y) - kSamePoint))
    met = geometry::Point{chainStart_[0], chainStart_[1]};
  return met;
}

// The graphics whose start or end meets the chain's end (on constrained geometry: whose
// end vertex the drawing holds coincident with it), each run away from it; of the chain's
// own graphics only the one it stands on is no way on.
std::vector<WFOffsetTool::Way> WFOffsetTool::WaysOn(host::Drawing& d) const {
  const Link& last = links_.back();
  const Segment& end = LastSegment(stretch_.NumSegm > 0 ? stretch_ : pieces_.back());
  const double x = end.xyEnd[0], y = end.xyEnd[1];
  std::vector<Way> ways;
  if (!joined_) {
    // Every graphic through the chain's end, by the ways along it from there.
    int32_t neighbour = 0;
    for (size_t i : Others(x, y, x, y)) {
      const Link& candidate = candidates_[i];
      const auto at = Locate(candidate.contour, x, y);
      if (!at) continue;
      const std::string index = std::to_string(neighbour++);
      for (auto& w : WaysAlong(candidate.contour, *at, x, y)) {
        Link link;
        link.graphic = candidate.graphic;
        link.contour = std::move(w.contour);
        link.reversed = w.backward;
        if (candidate.loop.NumSegm > 0) link.loop = link.contour;
        ways.push_back({std::move(link), std::string(kArrowPrefix) + (w.backward ? "-" : "") + index});
      }
    }
    return ways;
  }
  // Vertex IDs are asked for only on constrained geometry: asking hands them out.
  const auto ends = EndVertices(*last.graphic);
  const int32_t endVertex = last.graphic->Vertices().ID(last.reversed ? ends.first : ends.second);
  int32_t neighbour = 0;
  for (const Link& candidate : candidates_) {
    if (candidate.graphic->ID() == last.graphic->ID()) continue;
    const auto gEnds = EndVertices(*candidate.graphic);
    auto& v = candidate.graphic->Vertices();
    const bool atStart = d.Constraints().Coincident(endVertex, v.ID(gEnds.first));
    const bool atEnd = atStart && gEnds.first == gEnds.second
                           ? true
                           : d.Constraints().Coincident(endVertex, v.ID(gEnds.second));
    if (!atStart && !atEnd) continue;
    // A circle is joined at its point, where it begins and ends: it is taken from there,
    // either way round.
    const bool round = gEnds.first == gEnds.second;
    const std::string index = std::to_string(neighbour++);
    auto add = [&](bool backward) {
      Link link = candidate;
      if (round) {
        const host::Point3 at = v.Point(gEnds.first);
        RestartAt(link.contour, at.x, at.y);
      }
      if (backward) {
        geometry::ReverseContour(link.contour);
        link.reversed = true;
      }
      if (link.loop.NumSegm > 0) link.loop = link.contour;
      ways.push_back({std::move(link), std::string(kArrowPrefix) + (backward ? "-" : "") + index});
    };
    if (atStart) add(false);
    if (atEnd && (round || !atStart)) add(true);
  }
  return ways;
}

// Walks on while there is one way on; stops at a branch (arrows shown) or where the chain
// closes or ends.
void WFOffsetTool::Walk(host::Drawing& d) {
  const auto start = chainStart_;
  IndexCandidates(d);
  // Graphics drawn over one another can lead a walk round and round without a branch: it
  // ends once it has moved on by itself more often than there are graphics to take.
  size_t moves = 0;
  for (;;) {
    const bool inside = WalkLink();
    if (stretch_.NumSegm <= 0) return EndWalk();
    const Segment& end = LastSegment(stretch_);
    if (geometry::PointsEqual(end.xyEnd[0], end.xyEnd[1], start[0], start[1], kEndTolerance))
      return EndWalk();
    auto ways = WaysOn(d);
    if (inside) {
      // On along the same graphic: its segments not walked yet.
      Link rest = links_.back();
      Contour left;
      for (int32_t i = rest.walked; i < rest.contour.NumSegm; ++i) left.AddSegment(rest.contour.Segm[i]);
      rest.contour = left;
      ways.insert(ways.begin(), Way{rest, kCurrentArrow});
    } else if (!ways.empty()) {
      // Round a closed graphic and back where the chain took it: round it again is a way on.
      if (auto again = RoundAgain()) ways.insert(ways.begin(), std::move(*again));
    }
    if (ways.empty()) return EndWalk();
    if (ways.size() == 1) {
      if (++moves > candidates_.size()) return EndWalk();
      if (ways.front().arrow != kCurrentArrow) AddLink(std::move(ways.front().link));
      continue;
    }
    chainDone_ = false;
    LayDownPiece(d);
    ShowArrows(d, ways);
    stops_.push_back({std::move(ways), links_.size(), links_.back().walked, links_.back().contour});
    RebuildLeads();
    Prompt(Text(text::kNewDirection));
    RefreshMenu();
    return;
  }
}

std::optional<WFOffsetTool::Way> WFOffsetTool::RoundAgain() const {
  const Link& last = links_.back();
  if (last.loop.NumSegm <= 0 || last.walked < last.contour.NumSegm || stretch_.NumSegm <= 0) return std::nullopt;
  const Segment& end = LastSegment(stretch_);
  Link again = last;
  again.contour = last.loop;
  again.walked = 0;
  RestartAt(again.contour, end.xyEnd[0], end.xyEnd[1]);
  return Way{std::move(again), kCurrentArrow};
}

void WFOffsetTool::EndWalk() {
  auto d = RunDrawing();
  if (!d) return;
  LayDownPiece(*d);
  stops_.push_back({{}, links_.size(), links_.back().walked, links_.back().contour});
  RebuildLeads();
  Prompt(Text(text::kFinishOrCancel));
  RefreshMenu();
}

// The stretch walked since the last stop becomes a piece: a green hidden-line child of
// "Chain".
void WFOffsetTool::LayDownPiece(host::Drawing& d) {
  if (stretch_.NumSegm <= 0) return;
  pieces_.push_back(stretch_);
  Contour drawn = stretch_;
  auto piece = cmdkit::WriteContourGraphic(drawn, d.Graphics(), cmdkit::ContourGraphicPreset::ForChainMillCmd());
  piece->SetPenColor(kGreen);
  piece->SetPenWidth(kContourPenWidth);
  piece->SetProperty("PenStyle", kHiddenPen);
  piece->SetProperty("PenScale", kHiddenPenScale);
  Place(*piece);
  d.Graphics().Remove(piece->Index());
  chain_->Graphics().AddGraphic(piece);
  piece->Draw();
  stretch_ = Contour{};
}

host::GraphicPtr WFOffsetTool::NewArrow(host::Drawing& d, const Segment& s, double x, double y,
                                        double viewSize) const {
  const ArrowShape shape = DirectionArrow(s, x, y, viewSize / kShaftShare, viewSize / kHeadShare);
  auto arrow = d.Graphics().Add(kGroupKind);
  host::GraphicPtr shaft;
  if (shape.shaft.IsLine()) {
    shaft = arrow->Graphics().Add(kGroupKind);
    shaft->Vertices().Add(shape.shaft.xyBeg[0], shape.shaft.xyBeg[1], 0, false);
    shaft->Vertices().Add(shape.shaft.xyEnd[0], shape.shaft.xyEnd[1], 0, true);
  } else {
    cmdkit::ContourGraphicPreset shaftPen;
    shaftPen.endOnlyChord = 0;  // every shaft arc drawn whole, by its mid point
    Contour along;
    along.AddSegment(shape.shaft);
    shaft = cmdkit::WriteContourGraphic(along, arrow->Graphics(), shaftPen);
  }
  shaft->SetPenColor(kBlue);
  shaft->SetPenWidth(kContourPenWidth);
  auto head = arrow->Graphics().Add(kGroupKind);
  for (size_t i = 0; i < shape.head.size(); ++i) head->Vertices().Add(shape.head[i].x, shape.head[i].y, 0, i > 0);
  head->Vertices().Close();
  head->SetPenColor(kBlue);
  head->SetPenWidth(0);
  head->SetProperty("BrushStyle", cmdkit::BoringCmdText(kBrushStyleText));
  return arrow;
}

// One blue arrow per way, at the way's first element.
void WFOffsetTool::ShowArrows(host::Drawing& d, const std::vector<Way>& ways) {
  auto view = d.ActiveView();
  const double size = view ? view->ViewSize() : 0;
  for (const auto& way : ways) {
    const Segment& s = way.link.contour.Segm[0];
    auto arrow = NewArrow(d, s, s.xyBeg[0], s.xyBeg[1], size);
    arrow->SetName(way.arrow);
    Place(*arrow);
    arrow->Draw();
    arrows_.push_back(arrow);
  }
  arrowSize_ = size;
}

// ---------------------------------------------------------------- mouse move

void WFOffsetTool::OnMove(const cmdkit::MouseEvent& event) {
  if (!event.view || !event.drawing) return;
  const double size = event.view->ViewSize();
  if (step_ == PickStep::Direction && pieces_.empty()) {
    const host::Point3 p = ClickPoint(event);
    return ShowDirectionPreview(*event.drawing, size, p.x, p.y);
  }
  if (!arrows_.empty() && !stops_.empty() && std::abs(size - arrowSize_) > kRedrawShare * arrowSize_) {
    RemoveArrows();
    ShowArrows(*event.drawing, stops_.back().ways);
  }
}

void WFOffsetTool::ShowDirectionPreview(host::Drawing& d, double viewSize, double x, double y) {
  const double u = viewSize / kHeadShare;
  Segment towards;  // from the pick to the cursor; on the pick itself the arrow points along +x
  towards.SegType = geometry::segtype::kLine;
  if (std::hypot(x - xPick_, y - yPick_) > 1e-6) towards.Alp[0] = std::atan2(y - yPick_, x - xPick_);
  const auto corners = DirectionArrow(towards, x, y, 0, u).head;
  const host::Point3 tip{x, y, 0}, back1{corners[1].x, corners[1].y, 0}, back2{corners[2].x, corners[2].y, 0};
  if (!preview_ || !preview_->InDrawing() || viewSize != previewSize_) {
    cmdkit::EraseGraphic(preview_);
    preview_ = d.Graphics().Add(kGroupKind);
    auto band = preview_->Graphics().Add(kGroupKind);
    band->Vertices().Add(xPick_, yPick_, 0, false);
    band->Vertices().Add(x, y, 0, true);
    band->SetPenColor(kRed);
    band->SetPenWidth(0);
    auto head = preview_->Graphics().Add(kGroupKind);
    head->Vertices().Add(tip.x, tip.y, 0, false);
    head->Vertices().Add(back1.x, back1.y, 0, true);
    head->Vertices().Add(back2.x, back2.y, 0, true);
    head->Vertices().Add(tip.x, tip.y, 0, true);
    head->Vertices().Close();
    head->SetPenColor(kRed);
    head->SetProperty("BrushStyle", cmdkit::BoringCmdText(kBrushStyleText));
    head->SetPenWidth(0);
    auto circle = preview_->Graphics().AddCircle(x, y, 0, x + u, y, 0);
    circle->SetProperty("PenScale", kDotPenScale);
    circle->SetProperty("PenStyle", kDotPen);
    circle->SetPenColor(kRed);
    circle->SetPenWidth(0);
    Place(*preview_);
    previewSize_ = viewSize;
  } else {
    auto& band = preview_->Graphics().Item(0)->Vertices();
    band.SetPoint(1, tip);
    auto head = preview_->Graphics().Item(1);
    auto& v = head->Vertices();
    v.SetPoint(0, tip);
    v.SetPoint(1, back1);
    v.SetPoint(2, back2);
    v.SetPoint(3, tip);
    preview_->Graphics().Item(2)->Move(x - previewX_, y - previewY_, 0);
  }
  previewX_ = x;
  previewY_ = y;
  preview_->Draw();
}

// The offset-side marker: a red arrow along the element under the pick, moved towards the
// directional point, and a small filled circle where the chain starts. A directional point
// on the chain gives no offset and an arrow on the element itself.
void WFOffsetTool::ShowSideMark(host::Drawing& d, double viewSize, const Contour& chain, geometry::Point start) {
  cmdkit::EraseGraphic(preview_);
  const SideMark mark = MakeSideMark(chain, xPick_, yPick_, xDir_, yDir_, viewSize / kSideCircleShare,
                                     viewSize / kMarkerShiftShare);
  offset_ = mark.offset;
  preview_ = NewArrow(d, mark.marker, mark.marker.xyBeg[0], mark.marker.xyBeg[1], viewSize);
  auto& parts = preview_->Graphics();
  for (int32_t i = 0; i < parts.Count(); ++i) parts.Item(i)->SetPenColor(kRed);
  const double r = viewSize / kStartCircleShare;
  auto circle = parts.AddCircle(start.x, start.y, 0, start.x + r, start.y, 0);
  circle->SetPenColor(kRed);
  circle->SetPenWidth(0);
  circle->SetProperty("BrushStyle", cmdkit::BoringCmdText(kBrushStyleText));
  Place(*preview_);
  preview_->Draw();
}

// ---------------------------------------------------------------- leads

double WFOffsetTool::ReadLeadRadius() const {
  auto store = Store();
  auto tools = store ? store->GetToolSet() : nullptr;
  auto tool = tools ? tools->GetSelectedTool() : nullptr;
  if (!tool) return 0;
  auto number = [&](const char* name) {
    const com::Variant v = tool->GetPropByName(name);
    return v.IsEmpty() ? 0.0 : v.ToDouble();
  };
  auto words = [&](const char* name) {
    const com::Variant v = tool->GetPropByName(name);
    return v.IsEmpty() ? std::string() : v.ToString();
  };
  ToolShape shape{.subType = words("CAM_ToolSubType"), .measure = words("Measure"),
                  .diameter = number("Diameter"), .angle = number("Angle"),
                  .top = number("CAM_ToolTopDiameter"), .bottom = number("CAM_ToolBottomDiameter"),
                  .flute = number("Flute_Length")};
  auto d = RunDrawing();
  return LeadRadius(shape, d ? cmdkit::DrawingUnitName(*d) : "");
}

// The lead graphics made again from the chain as it stands and the switches.
void WFOffsetTool::RebuildLeads() {
  cmdkit::EraseGraphic(leadIn_);
  cmdkit::EraseGraphic(leadOut_);
  auto d = RunDrawing();
  if (!d || (!leadInOn_ && !leadOutOn_) || pieces_.empty()) return;
  const double r = ReadLeadRadius();
  const Contour joined = JoinPieces(pieces_, xPick_, yPick_);
  auto source = d->Graphics().GraphicByID(joinIds_.empty() ? 0 : joinIds_.front());
  auto draw = [&](const Segment& arc, const char* name) {
    Contour c;
    c.AddSegment(arc);
    auto g = cmdkit::WriteContourGraphic(c, d->Graphics(), cmdkit::ContourGraphicPreset::ForChainMillCmd());
    g->SetPenColor(kBlack);
    g->SetPenWidth(kLeadPenWidth);
    g->SetName(name);
    if (source) g->SetLayer(source->Layer());
    Place(*g);
    g->Draw();
    return g;
  };
  if (leadInOn_) {
    leadInArc_ = LeadInArc(joined, r, mirrorIn_);
    leadIn_ = draw(leadInArc_, kLeadInName);
  }
  if (leadOutOn_) {
    leadOutArc_ = LeadOutArc(joined, r, mirrorOut_);
    leadOut_ = draw(leadOutArc_, kLeadOutName);
  }
}

// ---------------------------------------------------------------- local menu

void WFOffsetTool::OnMenuCommand(int32_t index) {
  switch (index) {
    case kSetupItem:
      Setup().DoModal(kSheetKind, HostTool());
      return;
    case kOneStepBackItem:
      return StepBack();
    case kPickModeItem:
      byChain_ = !byChain_;
      break;
    case kLeadInItem:
      leadInOn_ = !leadInOn_;
      RebuildLeads();
      break;
    case kMirrorLeadInItem:
      mirrorIn_ = !mirrorIn_;
      RebuildLeads();
      break;
    case kLeadOutItem:
      leadOutOn_ = !leadOutOn_;
      RebuildLeads();
      break;
    case kMirrorLeadOutItem:
      mirrorOut_ = !mirrorOut_;
      RebuildLeads();
      break;
    default:
      return;
  }
  RefreshMenu();
}

// Takes the last piece back: the walk stands again where that piece began, with that
// stop's arrows; the last piece taken back empties the chain.
void WFOffsetTool::StepBack() {
  if (pieces_.empty()) return;
  chainDone_ = false;
  RemoveArrows();
  if (chain_ && chain_->Graphics().Count() > 0) {
    auto last = chain_->Graphics().Item(chain_->Graphics().Count() - 1);
    cmdkit::EraseGraphic(last);
  }
  pieces_.pop_back();
  if (!stops_.empty()) stops_.pop_back();
  leadInOn_ = leadOutOn_ = false;
  if (pieces_.empty()) {
    const bool byChain = byChain_;
    ClearChain();
    byChain_ = byChain;
    Prompt(Text(text::kClickPoint));
    RefreshMenu();
    return;
  }
  // The links of the pieces that stay: as they stood at the branch the last of them
  // stopped at.
  if (!stops_.empty()) {
    KeepLinks(stops_.back().links);
    if (!links_.empty()) {
      links_.back().walked = stops_.back().walked;
      links_.back().contour = stops_.back().rest;
    }
  }
  step_ = PickStep::Branch;
  if (auto d = RunDrawing(); d && !stops_.empty()) ShowArrows(*d, stops_.back().ways);
  RebuildLeads();
  Prompt(Text(text::kNewDirection));
  RefreshMenu();
}

// ---------------------------------------------------------------- Finish

// The text of the first check the values fail, in the order the checks run; values that
// are not numbers fail the first check that reads them.
std::optional<std::string> WFOffsetTool::FailedCheck(const host::ToolProperties& props) const {
  using namespace camprops;
  const double rapid = cmdkit::RowNumber(props, RapidZPlaneName()), clear = cmdkit::RowNumber(props, ClearZPlaneName()),
               top = cmdkit::RowNumber(props, TopOfMaterialName()), depth = cmdkit::RowNumber(props, DepthName()),
               speed = cmdkit::RowNumber(props, SpeedName()), feed = cmdkit::RowNumber(props, "Feed");
  if (!(speed >= kLeastValue)) return Text(text::kSpeedZero);
  if (!(feed >= kLeastValue)) return Text(text::kFeedZero);
  if (!(rapid > top)) return Text(text::kRapidBelowTop);
  if (!(clear >= top)) return Text(text::kClearBelowTop);
  if (!(top > depth)) return Text(text::kTopBelowDepth);
  return std::nullopt;
}

bool WFOffsetTool::ToolRefused(jobstore::NcJobStore& store) const {
  auto tools = store.GetToolSet();
  auto tool = tools ? tools->GetSelectedTool() : nullptr;
  if (!tool) throw com::ComError(com::E_FAIL, "the job has no selected tool");
  if (tool->CanDo(kOperationWord)) return false;
  cmdkit::ParameterCheck(CheckTexts()).RefuseTool(*tool);
  return true;
}

// "None" without an offset; a closed path by the directional point inside or outside it;
// an open chain by the side of its travel the point lies on.
std::string WFOffsetTool::OffsetDirection(const Contour& path, bool closedPath) const {
  if (!offset_) return kNoOffset;
  if (closedPath) return geometry::PointIntoContour().PointInsideContour(path, xDir_, yDir_) == 1 ? kInternal : kExternal;
  Contour chain;
  for (const auto& p : pieces_) Append(chain, p);
  return DefineClickDirection(chain, xDir_, yDir_) == -1 ? kExternal : kInternal;
}

void WFOffsetTool::ShowCannotPerform(const std::string& line) const {
  ui::MessageBox(Text(text::kCannotPerform), kFailureTitle, ui::Buttons::OK, ui::Icon::Error);
  cmdkit::ReportOnce(App(), kFinishReportKey, std::string(kComponent) + ": " + line);
  cmdkit::ClearReport(App(), kFinishReportKey);
}

// The contour graphic of the path, its entry point or join ties, and the operation, all
// in one undo step; a failure anywhere takes all of it back.
bool WFOffsetTool::Commit(host::Drawing& d, jobstore::NcJobStore& store) {
  if (!engine_) throw com::ComError(com::E_FAIL, "the chain-offset milling engine cannot be made");
  const host::ToolProperties& props = HostTool()->Properties();
  const int32_t number = props.Item("ToolNumber")->Value().ToI4();
  auto tools = store.GetToolSet();
  auto tool = tools ? tools->GetToolByPosition(number) : nullptr;
  if (!tool) throw com::ComError(com::E_INVALIDARG, "no tool of the \"ToolNumber\" " + std::to_string(number));

  const Contour joined = JoinPieces(pieces_, xPick_, yPick_);
  Contour path;
  if (leadIn_) path.AddSegment(leadInArc_);
  Append(path, joined);
  if (leadOut_) path.AddSegment(leadOutArc_);
  const bool closedPath = EndsMeet(path);
  const std::string side = OffsetDirection(path, closedPath);
  geometry::MergeContinuingSegments(path);

  auto drawing = RunDrawing();
  cmdkit::UndoScope scope(drawing, Text(text::kTitle));
  auto contour = cmdkit::WriteContourGraphic(path, d.Graphics(), cmdkit::ContourGraphicPreset::ForChainMillCmd());
  scope.Enter(contour, host::UndoAction::Added);
  contour->SetPenColor(kRed);
  contour->SetPenWidth(kContourPenWidth);
  contour->SetLayer(camprops::ContoursLayer());
  Place(*contour);
  contour->Draw();
  cmdkit::OperationRequest r;
  r.madeGraphics.push_back(contour);
  if (EndsMeet(joined) && !joined_) {
    auto entry = cmdkit::AddEntryPoint(d, contour, joined.Segm[0].xyBeg[0], joined.Segm[0].xyBeg[1]);
    scope.Enter(entry, host::UndoAction::Added);
    r.madeGraphics.push_back(entry);
  }
  if (joined_) {
    // Each source tied once, though the chain may run over it more than once.
    std::vector<host::GraphicPtr> sources;
    for (int32_t id : joinIds_)
      if (auto g = d.Graphics().GraphicByID(id); g && std::find(sources.begin(), sources.end(), g) == sources.end())
        sources.push_back(g);
    // A single source line drawn against the chain is turned to run with it.
    if (sources.size() == 1 && links_.size() == 1 && links_.front().reversed &&
        sources.front()->TypeName() == "GRAPHIC" && sources.front()->Vertices().Count() == 2) {
      scope.Enter(sources.front(), host::UndoAction::Modified);
      auto& v = sources.front()->Vertices();
      const host::Point3 a = v.Point(0), b = v.Point(1);
      v.SetPoint(0, b);
      v.SetPoint(1, a);
      sources.front()->Update();
    }
    cmdkit::WriteJoinIds(*contour, joinIds_);
    cmdkit::AddJoinTies(d, sources, contour);
  }

  r.undoName = Text(text::kTitle);
  r.strictParameters = true;
  for (const auto& p : EngineParameters()) {
    if (p.source == cmdkit::ValueSource::Tool) r.parameters.emplace_back(p.engineKey, tool->GetPropByName(p.key));
    else if (p.key.empty()) r.parameters.emplace_back(p.engineKey, com::Variant(side));
    else r.parameters.emplace_back(p.engineKey, props.Item(p.key)->Value());
  }
  for (const char* key : cmdkit::kBlockSetRows)
    r.blockSetProperties.emplace_back(key, props.Item(key)->Value());
  r.contours.push_back(contour);

  auto result = cmdkit::CommitOperation(drawing, *engine_, store, App(), r);
  if (const auto* failure = std::get_if<cmdkit::CommitFailure>(&result)) {
    scope.Revert();
    // A value the engine refuses is the user's to correct: the chain stays for another try.
    if (failure->reason.find("refused the parameter") != std::string::npos)
      throw com::ComError(com::E_INVALIDARG, failure->reason);
    ui::MessageBox(Text(text::kCheckTool), Text(text::kCheckTitle));
    cmdkit::ReportOnce(App(), kFinishReportKey, std::string(kComponent) + ": " + failure->reason);
    cmdkit::ClearReport(App(), kFinishReportKey);
    return false;
  }
  // A contour over joined sources is kept out of sight: the sources show the chain.
  if (joined_) contour->SetLayer(camprops::HideContoursLayer());
  scope.Close();
  return true;
}

// The next chain starts from nothing; the pick mode stays.
void WFOffsetTool::AfterFinish() {
  const bool byChain = byChain_;
  ClearChain();
  byChain_ = byChain;
  Prompt(Text(text::kClickPoint));
  RefreshMenu();
}

bool WFOffsetTool::OnFinish() {
  auto d = RunDrawing();
  if (!d || pieces_.empty()) return false;
  try {
    if (auto failed = FailedCheck(HostTool()->Properties())) {
      cmdkit::ParameterCheck(CheckTexts()).Fail(*failed);
      return false;
    }
    auto store = Store();
    if (!store) throw com::ComError(com::E_FAIL, "the job store cannot be made");
    if (ToolRefused(*store)) return false;
    if (!Commit(*d, *store)) {
      AfterFinish();
      return false;
    }
    AfterFinish();
  } catch (const com::ComError& e) {
    ShowCannotPerform(e.Description());
  }
  return false;  // the command goes on with the next chain
}

void RegisterNcChainMillCmd() {
  RegisterTexts();
  cmdkit::RegisterCommand<WFOffsetTool>(kProgId, kClsid);
}

}  // namespace chainmillcmd
