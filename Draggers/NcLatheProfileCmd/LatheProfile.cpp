#include "LatheProfile.h"

#include <charconv>
#include <cmath>

#include "HostObjects.h"
#include "HostWindows.h"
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
// The tags of the three tool properties, in their order.
inline constexpr int32_t kXTag = 1, kZTag = 2, kRadiusTag = 3;

std::string RadiusName() { return Text(text::kRadiusName); }

host::Point3 WorldPoint(const cmdkit::MouseEvent& event) {
  return event.view->ViewToWorld(event.view->WindowToView(event.x, event.y));
}

// The plain conversion of a whole text to a finite number.
std::optional<double> PlainNumber(const std::string& text) {
  double v = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

cmdkit::CommandTable LatheProfileTable() {
  cmdkit::CommandTable t;
  t.component = kComponent;
  t.description = kDescription;
  t.path = Text(text::kMenuPath);
  t.caption = Text(text::kCaption);
  t.prompt = Text(text::kPrompt);
  t.tip = Text(text::kTip);
  t.helpId = kHelpId;
  t.wantsUpdates = true;
  t.mask = com::Variant(kLatheEventMask);
  t.menuPicture = cmdkit::kMenuPictureSmall;
  t.connectFailureTitle = "NcBoringCmd.Run";
  t.undoName = kUndoName;
  t.start.paperUnitInch = false;
  t.start.keyboardHook = true;
  t.status = cmdkit::StatusForm::Lathe;
  t.finishIndex = kCreateContour;
  t.cancelIndex = kCancelItem;
  return t;
}

void WFTool::MouseDown(const host::ObjectPtr& drawing, const host::ObjectPtr& view, const host::ObjectPtr& window,
                       int16_t Button, int32_t Shift, int32_t x, int32_t y, bool& Cancel) {
  if (Button != host::kButtonLeft) Cancel = false;
  CommandBase::MouseDown(drawing, view, window, Button, Shift, x, y, Cancel);
}

bool WFTool::OnStart() {
  outline_.Reset(App() ? App()->ActiveDrawing() : nullptr);
  outline_.kind = kind_;
  outline_.sharp = sharp_;
  viewWindow_ = 0;
  return true;
}

void WFTool::OnCleanUp() { outline_.Reset(nullptr); }

bool WFTool::OnMakeProperties(host::Tool& tool) {
  auto& props = tool.Properties();
  if (props.Count() != 0) return false;
  props.Add(kXProperty, com::Variant("0"), com::Variant::Missing(), kXTag);
  props.Add(kZProperty, com::Variant("0"), com::Variant::Missing(), kZTag);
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
  return Text(text::kUnknownState);
}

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

// A property's number: the setup object's reading when it is there, else the plain one.
std::optional<double> WFTool::Number(const std::string& name) {
  auto prop = HostTool() ? HostTool()->Properties().Find(name) : nullptr;
  if (!prop) return std::nullopt;
  const std::string text = prop->Value().IsEmpty() ? std::string() : prop->Value().ToString();
  if (host::CreateHostObject(App(), cmdkit::kSetupProgId)) return Setup().GetDoubleFromString(text);
  return PlainNumber(text);
}

void WFTool::OnClick(const cmdkit::MouseEvent& event) {
  auto d = RunDrawing();
  if (!d || !event.view || event.drawing != d) return;
  const auto radius = Number(RadiusName());
  if (!radius) {
    ui::Beep();  // a radius that is no number places no point
    return;
  }
  const host::Point3 p = WorldPoint(event);
  outline_.AddPoint(p.x, p.y, *radius);
  Prompt(PromptText());
}

void WFTool::OnMove(const cmdkit::MouseEvent& event) {
  auto d = RunDrawing();
  if (!d || !event.view || event.drawing != d) return;
  viewWindow_ = event.view->WindowHandle();
  const host::Point3 p = WorldPoint(event);
  outline_.Continue(p.x, p.y, Number(RadiusName()).value_or(outline_.radius));
  ShowPoint();
}

// The current point in the tool properties: "Z" the drawing's X, "X" its Y.
void WFTool::ShowPoint() {
  auto& tool = HostTool();
  if (!tool) return;
  const auto text = [&](double v) { return Setup().GetStringFromDouble(v).value_or(std::to_string(v)); };
  if (auto z = tool->Properties().Find(kZProperty)) z->SetValue(com::Variant(text(outline_.x1)));
  if (auto x = tool->Properties().Find(kXProperty)) x->SetValue(com::Variant(text(outline_.y1)));
}

void WFTool::UpdatePropertiesStatus(int32_t wParam, int32_t) {
  if (!Running() || wParam != host::kVkReturn) return;
  auto app = App();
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
      radius->SetValue(com::Variant(Setup().GetStringFromDouble(outline_.radius).value_or(std::to_string(outline_.radius))));
    return;
  }
  if (*z == outline_.x1 && *x == outline_.y1 && *r == outline_.radius) return;
  outline_.AddPoint(*z, *x, *r);
  Prompt(PromptText());
}

void WFTool::SwitchKind(SegmentKind kind) {
  kind_ = kind;
  outline_.kind = kind;
  outline_.Continue(outline_.x1, outline_.y1, outline_.radius);
  ShowState();
}

void WFTool::OnMenuCommand(int32_t index) {
  switch (index) {
    case kPolylineSetupItem:
      // The segment entry panel is not part of this command yet: the state is shown again.
      ShowState();
      break;
    case kOneStepBack:
      outline_.RemoveSegment();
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
      RefreshMenu();
      break;
    default:
      break;
  }
}

bool WFTool::OnFinish() {
  auto d = RunDrawing();
  host::GraphicPtr profile = outline_.Take();
  if (!d || !profile) return false;
  cmdkit::UndoScope scope(d, kUndoName);
  scope.Enter(profile, host::UndoAction::Added);
  scope.Close();
  outline_.Reset(d);
  Prompt(PromptText());
  return false;
}

void RegisterNcLatheProfileCmd() {
  com::ObjectFactory::Instance().Register<WFTool>(kProgId, kClsid);
  host::RegisterToolClass(kProgId);
}

}  // namespace lathepoly
