#include "SegmentPanel.h"

#include <charconv>
#include <cmath>

namespace lathecmd {

namespace {

// "Finish" needs more vertices than a single line has: two lines, or one arc.
constexpr int32_t kFinishVertices = 2;

std::shared_ptr<PanelService>& Service() {
  static std::shared_ptr<PanelService> service;
  return service;
}

bool IsArc(SegmentKind kind) { return kind != SegmentKind::Line; }

}  // namespace

std::optional<double> PlainNumber(const std::string& text) {
  double v = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

void SegmentPanel::Init(PanelLink link) {
  link_ = std::move(link);
  holdsTool_ = link_.outline != nullptr;
  view_.zText = link_.zText;
  view_.xText = link_.xText;
  view_.radiusText = link_.radiusText;
  Refresh();
}

void SegmentPanel::Refresh() {
  const LatheOutline* o = link_.outline;
  if (!o) return;
  view_.kind = o->kind;
  view_.arcInputs = IsArc(o->kind);
  view_.sharpChecked = o->sharp;
  view_.backEnabled = o->Count() > 0;
  view_.finishEnabled = o->VertexCount() > kFinishVertices;
  // Once "Finish" has given the tool back, a point can no longer be added: the button
  // says so instead of taking input it would drop.
  view_.addEnabled = holdsTool_;
}

void SegmentPanel::Type(PanelBox box, const std::string& text) {
  switch (box) {
    case PanelBox::Z:
      view_.zText = text;
      break;
    case PanelBox::X:
      view_.xText = text;
      break;
    case PanelBox::Radius:
      view_.radiusText = text;
      break;
  }
}

void SegmentPanel::Press(PanelButton button) {
  if (!Open()) return;
  switch (button) {
    case PanelButton::Line:
      return ChooseKind(SegmentKind::Line);
    case PanelButton::ArcCW:
      return ChooseKind(SegmentKind::ArcCW);
    case PanelButton::ArcCCW:
      return ChooseKind(SegmentKind::ArcCCW);
    case PanelButton::Sharp:
      if (view_.arcInputs) ToggleSharp();
      return;
    case PanelButton::Back:
      if (view_.backEnabled) Back();
      return;
    case PanelButton::Add:
      if (view_.addEnabled) Add();
      return;
    case PanelButton::Finish:
      if (view_.finishEnabled) Finish();
      return;
    case PanelButton::Hide:
      return Hide();
  }
}

void SegmentPanel::ChooseKind(SegmentKind kind) {
  link_.outline->kind = kind;
  Refresh();
}

void SegmentPanel::ToggleSharp() {
  link_.outline->sharp = !link_.outline->sharp;
  Refresh();
}

void SegmentPanel::Add() {
  if (!link_.readNumber) return;
  const auto x = link_.readNumber(view_.zText), y = link_.readNumber(view_.xText),
             r = link_.readNumber(view_.radiusText);
  if (!x || !y || !r) return;  // a text that is no number adds nothing
  LatheOutline& o = *link_.outline;
  // The same values as the current point add nothing; the first point of a new outline is
  // always placed, whatever point was current before.
  if (o.Count() > 0 && *x == o.x1 && *y == o.y1 && *r == o.radius) return;
  o.AddPoint(*x, *y, *r);
  Refresh();
}

void SegmentPanel::Back() {
  LatheOutline& o = *link_.outline;
  o.RemoveSegment();
  if (o.Count() > 0 && link_.writeNumber) {
    view_.zText = link_.writeNumber(o.x1);
    view_.xText = link_.writeNumber(o.y1);
    view_.radiusText = link_.writeNumber(o.radius);
  }
  Refresh();
}

void SegmentPanel::Finish() {
  if (link_.commit) link_.commit();
  holdsTool_ = false;
  Refresh();
}

void SegmentPanel::Hide() {
  PanelTexts texts = std::move(link_.texts);
  link_ = PanelLink{};
  link_.texts = std::move(texts);
  holdsTool_ = false;
  view_.addEnabled = false;
}

std::shared_ptr<PanelService> CurrentPanelService() { return Service(); }
void SetPanelService(std::shared_ptr<PanelService> service) { Service() = std::move(service); }

ScopedPanelService::ScopedPanelService(std::shared_ptr<PanelService> service) : previous_(CurrentPanelService()) {
  SetPanelService(std::move(service));
}
ScopedPanelService::~ScopedPanelService() { SetPanelService(std::move(previous_)); }

void ScriptedPanelService::ShowModal(SegmentPanel& panel) {
  ++openings_;
  views_.push_back(panel.View());
  std::vector<PanelStep> script;
  if (!scripts_.empty()) {
    script = std::move(scripts_.front());
    scripts_.pop_front();
  }
  for (const PanelStep& step : script) {
    if (!panel.Open()) break;
    if (step.typing)
      panel.Type(step.box, step.text);
    else
      panel.Press(step.button);
    views_.push_back(panel.View());
  }
  if (panel.Open()) panel.Press(PanelButton::Hide);
}

}  // namespace lathecmd
