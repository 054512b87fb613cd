/*
 * Grows one outline point by point and hands it to the drawing as a single undo record. Clicks and
 * Enter on typed properties both end in AddPoint, while mouse moves only carry the pending segment
 * along through Continue and mirror its end in the properties. The kind and the sharp flag exist
 * twice, in the command and in outline_: menu choices write both, and after a step back or a panel
 * showing the command copies the outline's values. OnStart attaches the outline to the active
 * drawing before input is taken, and OnCleanUp detaches it.
 */
#include "LatheProfile.h"

#include <cmath>

#include "HitTest.h"
#include "HostObjects.h"
#include "HostWindows.h"
#include "JoinTies.h"
#include "MessageSink.h"
#include "ProfileTexts.h"
#include "SetupLink.h"
#include "Tools.h"
#include "UndoScope.h"

namespace lathepoly {

namespace {

inline constexpr int32_t kHelpId = 1060;
inline constexpr int32_t kLatheEventMask = 0x3004B610;
inline constexpr const char* kUndoName = "CAM Lathe PolylineContour";
inline constexpr const char* kDescription = "CAM Tool to create Lathe Polyline contour";
inline constexpr const char* kContourLayer = "CAMContours";
// The tags of the three tool properties, in their order.
inline constexpr int32_t kXTag = 1, kZTag = 2, kRadiusTag = 3;

// This property is stored under a translated name, unlike "X" and "Z", so adding it and finding it
// must both go through this function.
std::string RadiusName() { return Text(text::kRadiusName); }

// The point a click places: snapped by the host's snap mode, the cursor's own point where
// the snap finds nothing (a profile is drawn mostly in empty space).
host::Point3 WorldPoint(const cmdkit::MouseEvent& event, const lathecmd::LatheOutline& outline) {
  // Snapping needs the view's drawing; without one the cursor's own point is used.
  if (auto d = event.view->OwnerDrawing())
    if (auto snapped = host::SnapPick(*d, *event.view, event.x, event.y, outline.RubberBand())) return *snapped;
  return host::FreePoint(*event.view, event.x, event.y);
}


}  // namespace

lathecmd::PanelTexts PanelCaptions() {
  using namespace text;
  // The list is filled by position and its entries are all strings, so two swapped entries would
  // still compile and only show as wrong captions.
  return {Text(kPanelCaption), Text(kSegmentType), Text(kLine),    Text(kArcCW),  Text(kArcCCW),
          Text(kRadiusLabel),  Text(kSharpArc),    Text(kBack),    Text(kAdd),    Text(kFinish),
          Text(kHide),         Text(kAddTip),      Text(kBackTip), Text(kHideTip)};
}

cmdkit::CommandTable LatheProfileTable() {
  cmdkit::CommandTable t = cmdkit::MenuTable(
      kComponent, {.description = kDescription, .path = Text(text::kMenuPath), .caption = Text(text::kCaption),
                   .tip = Text(text::kTip)}, kHelpId);
  t.prompt = Text(text::kPrompt);  // the entry's status prompt is not its tip
  t.wantsUpdates = true;
  t.mask = com::Variant(kLatheEventMask);
  t.menuPicture = cmdkit::kMenuPictureSmall;
  t.cursors = {{kLineCursor}, {kArcCWCursor}, {kArcCCWCursor}};
  t.connectFailureTitle = "NcBoringCmd.Run";
  t.undoName = kUndoName;
  t.start.paperUnitInch = false;
  t.start.keyboardHook = true;
  t.start.layers = {kContourLayer};
  t.status = cmdkit::StatusForm::Lathe;
  // This is the menu position 6 from MenuItem, not the text number 144 that has the same name in
  // namespace text.
  t.finishIndex = kCreateContour;
  t.cancelIndex = kCancelItem;
  return t;
}

bool WFTool::OnStart() {
  // Without an application the outline is attached to no drawing.
  outline_.Reset(App() ? App()->ActiveDrawing() : nullptr);
  // Set after Reset, so the outline takes the command's values whatever Reset leaves in it. kind_
  // and sharp_ are not reset themselves: a second run of the same command object starts with the
  // kind used last.
  outline_.kind = kind_;
  outline_.sharp = sharp_;
  // A window remembered from an earlier run must not receive the cursor or decide whether Enter
  // counts.
  viewWindow_ = 0;
  return true;
}

void WFTool::OnCleanUp() { outline_.Reset(nullptr); }

bool WFTool::OnMakeProperties(host::Tool& tool) {
  auto& props = tool.Properties();
  // Properties that are already there stay as they are, with the values they hold.
  if (props.Count() != 0) return false;
  props.Add(kXProperty, com::Variant("0"), com::Variant::Missing(), kXTag);
  props.Add(kZProperty, com::Variant("0"), com::Variant::Missing(), kZTag);
  // The radius starts at a readable number because OnClick refuses to place even a line's point
  // without one.
  props.Add(RadiusName(), com::Variant("1"), com::Variant::Missing(), kRadiusTag);
  return true;
}

std::string WFTool::PromptText() const {
  const bool first = outline_.Count() == 0;
  switch (kind_) {
    case SegmentKind::Line:
      return Text(first ? text::kFirstLine : text::kNextLine);
    case SegmentKind::ArcCW:
      return Text(first ? text::kFirstCW : text::kNextCW);
    case SegmentKind::ArcCCW:
      return Text(first ? text::kFirstCCW : text::kNextCCW);
  }
  // Reached only if kind_ holds a value outside the three enumerators.
  return Text(text::kUnknownState);
}

// An entry's position is the index OnMenuCommand receives, so the order here must match MenuItem.
// The current kind gets the flags false, true and the other two kinds true, false: with Line
// chosen, position 2 has false, true while 3 and 4 have true, false. The sharp entry's first flag
// is true only for arcs.
std::vector<cmdkit::MenuEntry> WFTool::MenuEntries() const {
  const bool line = kind_ == SegmentKind::Line;
  return {{Text(text::kPolylineSetup), "", "", true, false},
          {Text(text::kOneStepBack), "", "", true, false},
          {Text(text::kLineSegment), Text(text::kAddLine), "", !line, line},
          {Text(text::kCWSegment), Text(text::kAddCW), "", kind_ != SegmentKind::ArcCW, kind_ == SegmentKind::ArcCW},
          {Text(text::kCCWSegment), Text(text::kAddCCW), "", kind_ != SegmentKind::ArcCCW,
           kind_ == SegmentKind::ArcCCW},
          {Text(text::kSharpObtuse), Text(text::kAddSharpObtuse), "", !line, sharp_},
          {Text(text::kCreateContour), "", "", true, false},
          {Text(text::kCancel), "", "", true, false}};
}

void WFTool::ShowState() {
  RefreshMenu();
  Prompt(PromptText());
}

// No tool, no such property and an empty value all give the same empty string; Number therefore
// looks for the property itself first.
std::string WFTool::PropertyText(const std::string& name) {
  auto prop = HostTool() ? HostTool()->Properties().Find(name) : nullptr;
  if (!prop || prop->Value().IsEmpty()) return {};
  return prop->Value().ToString();
}

// A typed number: the setup object's reading when it is there, else the plain one.
std::optional<double> WFTool::ReadNumber(const std::string& text) {
  if (host::CreateHostObject(App(), cmdkit::kSetupProgId)) return Setup().GetDoubleFromString(text);
  return lathecmd::PlainNumber(text);
}

std::string WFTool::WriteNumber(double value) {
  // The fallback writes six decimals, so 2.5 becomes "2.500000".
  return Setup().GetStringFromDouble(value).value_or(std::to_string(value));
}

// No value means either that the property is missing or that its text was refused; callers treat
// both alike.
std::optional<double> WFTool::Number(const std::string& name) {
  if (!HostTool() || !HostTool()->Properties().Find(name)) return std::nullopt;
  return ReadNumber(PropertyText(name));
}

void WFTool::OnClick(const cmdkit::MouseEvent& event) {
  auto d = RunDrawing();
  // Only the drawing this run belongs to takes points; a click in another drawing's view is
  // ignored.
  if (!d || !event.view || event.drawing != d) return;
  const auto radius = Number(RadiusName());
  if (!radius) {
    ui::Beep();  // a radius that is no number places no point
    return;
  }
  const host::Point3 p = WorldPoint(event, outline_);
  outline_.AddPoint(p.x, p.y, *radius);
  Prompt(PromptText());
}

void WFTool::OnMove(const cmdkit::MouseEvent& event) {
  auto d = RunDrawing();
  if (!d || !event.view || event.drawing != d) return;
  // The only place that learns the view's window. ShowCursor and the focus check for Enter depend
  // on it.
  viewWindow_ = event.view->WindowHandle();
  ShowCursor();
  const host::Point3 p = WorldPoint(event, outline_);
  // An unreadable radius keeps the outline's last one here without a beep, since moves arrive
  // continuously; only a click or Enter refuses it aloud.
  outline_.Continue(p.x, p.y, Number(RadiusName()).value_or(outline_.radius));
  // This overwrites the "X" and "Z" properties, so a typed position lasts only until the mouse
  // next moves over the view.
  ShowPoint();
}

// The current point in the tool properties: "Z" the drawing's X, "X" its Y.
void WFTool::ShowPoint() {
  auto& tool = HostTool();
  if (!tool) return;
  if (auto z = tool->Properties().Find(kZProperty)) z->SetValue(com::Variant(WriteNumber(outline_.x1)));
  if (auto x = tool->Properties().Find(kXProperty)) x->SetValue(com::Variant(WriteNumber(outline_.y1)));
}

void WFTool::UpdatePropertiesStatus(int32_t wParam, int32_t) {
  if (!Running() || wParam != host::kVkReturn) return;
  auto app = App();
  // Enter pressed in the view itself is not a typed point. Until the first move of a run
  // viewWindow_ is 0, and Enter then counts wherever the focus is.
  if (!app || (viewWindow_ != 0 && app->Windows().FocusWindow() == viewWindow_)) return;
  ApplyTypedPoint();
}

void WFTool::ApplyTypedPoint() {
  const auto z = Number(kZProperty), x = Number(kXProperty), r = Number(RadiusName());
  if (!z || !x || !r) {
    // Refused by the number reader: no point, and the properties show their values again.
    ui::Beep();
    ShowPoint();
    if (auto radius = HostTool() ? HostTool()->Properties().Find(RadiusName()) : nullptr)
      radius->SetValue(com::Variant(WriteNumber(outline_.radius)));
    return;
  }
  // Nothing is added only when all three values equal the outline's exactly. With the outline at Z
  // 4, X 3 and radius 1, typing radius 2 alone adds a point at (4, 3).
  if (*z == outline_.x1 && *x == outline_.y1 && *r == outline_.radius) return;
  outline_.AddPoint(*z, *x, *r);
  Prompt(PromptText());
}

void WFTool::SwitchKind(SegmentKind kind) {
  kind_ = kind;
  outline_.kind = kind;
  // Passing the unchanged end applies the new kind to the pending segment at once, without waiting
  // for a mouse move.
  outline_.Continue(outline_.x1, outline_.y1, outline_.radius);
  ShowState();
  ShowCursor();
}

int32_t WFTool::CurrentCursor() const {
  switch (kind_) {
    case SegmentKind::ArcCW: return kArcCWCursor;
    case SegmentKind::ArcCCW: return kArcCCWCursor;
    default: return kLineCursor;
  }
}

// The cursor over the view names the kind of the segment the next point adds.
void WFTool::ShowCursor() {
  auto app = App();
  // The window may have been closed since the last move, so it is checked before use.
  if (app && viewWindow_ != 0 && app->Windows().IsWindow(viewWindow_))
    app->Windows().SetCursor(viewWindow_, host::Cursor::Resource(Table().component, CurrentCursor()));
}

void WFTool::OnMenuCommand(int32_t index) {
  switch (index) {
    case kPolylineSetupItem:
      OpenSegmentPanel();
      break;
    case kOneStepBack:
      outline_.RemoveSegment();
      // Here the outline leads: after the removal the command takes over its kind and sharpness,
      // the reverse of SwitchKind.
      kind_ = outline_.kind;
      sharp_ = outline_.sharp;
      ShowState();
      break;
    case kLineItem:
      SwitchKind(SegmentKind::Line);
      break;
    case kCWItem:
      SwitchKind(SegmentKind::ArcCW);
      break;
    case kCCWItem:
      SwitchKind(SegmentKind::ArcCCW);
      break;
    case kSharpItem:
      sharp_ = !sharp_;
      outline_.sharp = sharp_;
      outline_.Continue(outline_.x1, outline_.y1, outline_.radius);
      // The prompt does not depend on sharpness, so refreshing the menu is enough.
      RefreshMenu();
      break;
    // "Create Contour" and "Cancel" have no case here; the command table names them as finishIndex
    // and cancelIndex.
    default:
      break;
  }
}

bool WFTool::Run(const std::shared_ptr<host::Tool>& tool) {
  const bool wasRunning = Running();
  const bool answer = CommandBase::Run(tool);
  // Only the change from idle to running opens the panel; calling Run on a running command does
  // not open it again.
  if (!wasRunning && Running()) OpenSegmentPanel();
  return answer;
}

void WFTool::OpenSegmentPanel() {
  auto service = lathecmd::CurrentPanelService();
  if (!service || !Running()) return;
  lathecmd::PanelLink link;
  link.texts = PanelCaptions();
  // The link borrows outline_ and its callbacks capture this. panel_ is a member too, so none of
  // them outlives the command.
  link.outline = &outline_;
  link.readNumber = [this](const std::string& text) { return ReadNumber(text); };
  link.writeNumber = [this](double value) { return WriteNumber(value); };
  link.commit = [this] { CommitOutline(); };
  link.zText = PropertyText(kZProperty);
  link.xText = PropertyText(kXProperty);
  link.radiusText = PropertyText(RadiusName());
  panel_.Init(std::move(link));
  // Blocks until the panel is hidden; the lines below therefore read the user's final choice.
  service->ShowModal(panel_);
  // The panel may have chosen another kind or sharpness: the command takes them over.
  kind_ = outline_.kind;
  sharp_ = outline_.sharp;
  // The run may have ended while the panel was up, so it is asked again before menu and prompt are
  // touched.
  if (Running()) ShowState();
}

void WFTool::CommitOutline() {
  auto d = RunDrawing();
  if (!d) return;  // no run: the outline stays for its end to take out
  host::GraphicPtr profile = outline_.Take();
  // An outline that yields no graphic leaves no undo record.
  if (!profile) return;
  // A CAM contour as the other contour commands make it: red, on the contours' layer.
  profile->SetPenColor(cmdkit::kJoinPenColor);
  profile->SetPenWidth(cmdkit::kJoinPenWidth);
  profile->SetLayer(kContourLayer);
  cmdkit::UndoScope scope(d, kUndoName);
  scope.Enter(profile, host::UndoAction::Added);
  // The record is closed before the next outline starts, which keeps that outline out of it.
  scope.Close();
  outline_.Reset(d);
}

bool WFTool::OnFinish() {
  CommitOutline();
  // The prompt is rebuilt from the outline's point count, so an empty outline asks for a first
  // point again.
  Prompt(PromptText());
  return false;
}

void RegisterNcLatheProfileCmd() {
  cmdkit::RegisterCommand<WFTool>(kProgId, kClsid);
}

}  // namespace lathepoly
