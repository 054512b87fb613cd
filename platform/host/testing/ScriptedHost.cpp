/*
 * Runs an application and its dispatcher from test steps and turns whatever they report into one
 * ordered log. Steps given as world points go through Pixel to whole window pixels and then into
 * InteractiveHost. Reports come back by three routes, the IHostUi callbacks, the message sink and
 * the optional palette recorder, and all of them end in Note, so the log order is the order in
 * which things happened. Steps that use world points need an active drawing, and SetView should
 * come first because the pixels follow from the view's transform.
 */
#include "ScriptedHost.h"

#include "MathConstants.h"
#include <cmath>
#include <stdexcept>

namespace host::testing {

namespace {

// Absorbs floating-point noise only: a coordinate of 120.0000000001 counts as pixel 120, while
// 120.25 is refused.
constexpr double kPixelTolerance = 1e-9;

std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

// Objects and missing arguments are named before ToString is tried, and a ComError from it becomes
// the type name, so a value without a text doesn't break the call being logged.
std::string ArgText(const com::Variant& v) {
  if (v.IsObject()) return "object";
  if (v.IsMissing()) return "missing";
  try {
    return v.ToString();
  } catch (const com::ComError&) {  // a list or another value without a text
    return com::Variant::TypeName(v.Type());
  }
}

// The palette's event site as the log sees it: every late-bound call is recorded.
class PaletteRecorder : public com::Object {
 public:
  // The pointer doesn't own the host, so a recorder must not be called once the host is gone.
  explicit PaletteRecorder(ScriptedHost* host) : host_(host) {}
  com::Variant Invoke(std::string_view name, com::InvokeKind, std::vector<com::Variant>& args) override {
    std::string text = std::string(name) + "(";
    for (size_t i = 0; i < args.size(); ++i) text += (i ? ", " : "") + ArgText(args[i]);
    host_->Note("palette", text + ")");
    // Whatever member name is called, the caller gets an empty variant and no error.
    return {};
  }

 private:
  ScriptedHost* host_;
};

}  // namespace

// Records each box, beep and asked form in the log, answers through the recording sink.
class ScriptedHost::Sink : public ui::MessageSink {
 public:
  explicit Sink(ScriptedHost* host) : host_(host) {}
  int ShowMessage(const ui::MessageBoxRequest& request) override {
    host_->Note("box", request.title + ": " + request.text);
    if (auto f = std::move(host_->onMessage_)) {
      // A moved-from std::function has no guaranteed state, so it is emptied explicitly. This
      // happens before f runs: a box opened by f doesn't run f again, and a hook that f installs
      // stays in place for the next box.
      host_->onMessage_ = nullptr;
      f();
    }
    // Asked last, so the hook can still set up the answer this box will get.
    return host_->messages_->ShowMessage(request);
  }
  void Beep(ui::BeepKind kind) override {
    host_->Note("beep", std::to_string(static_cast<uint32_t>(kind)));
    host_->messages_->Beep(kind);
  }
  ui::FormAnswer AskForm(const ui::FormRequest& request, const ui::FormValidator& validate) override {
    host_->Note("form", request.component + " " + request.form);
    return host_->messages_->AskForm(request, validate);
  }

 private:
  ScriptedHost* host_;
};

std::string MenuText(const LocalMenu& menu) {
  std::string s;
  for (const auto& item : menu.items) {
    if (!s.empty()) s += "; ";
    s += item.caption + "|" + item.text + "|" + (item.enabled ? "on" : "off") + "|" +
         (item.checked ? "checked" : "unchecked");
  }
  return s;
}

ScriptedHost::ScriptedHost()
    : app_(Application::Create()), messages_(std::make_shared<ui::RecordingSink>()) {
  // Set before InteractiveHost is built, so reports made during its construction can already reach
  // the log.
  app_->SetHostUi(this);
  host_ = std::make_unique<InteractiveHost>(app_);
  scopedSink_ = std::make_unique<ui::ScopedSink>(std::make_shared<Sink>(this));
}

ScriptedHost::~ScriptedHost() {
  // Detached first, so that tearing down the host no longer calls back through the application.
  // The sink and the log still exist while host_ is reset here.
  app_->SetHostUi(nullptr);
  host_.reset();
}

void ScriptedHost::RecordPaletteEvents() {
  // The factory makes a new recorder for each object created, and all of them write to this log.
  // It captures this, so the registration must not outlive the driver.
  palette_ = std::make_unique<com::ObjectFactory::ScopedRegistration>(
      "NcPanel.DataStoreEventsSite", "{42B4C5BD-97C6-4411-84F5-67406EC9CB08}",
      [this] { return std::make_shared<PaletteRecorder>(this); });
}

void ScriptedHost::SetView(int32_t width, int32_t height, double unitsPerPixel, const Point3& centre,
                           Orientation orientation) {
  auto d = app_->ActiveDrawing();
  if (!d) throw std::logic_error("SetView needs a drawing");
  auto v = d->ActiveView();
  v->SetWindow(width, height, unitsPerPixel);
  Matrix4 m = Matrix4::Translation(-centre.x, -centre.y, -centre.z);
  if (orientation == Orientation::IsoSE) {
    // Looking from +x, -y, +z towards the centre: turn the world about z so the
    // south-east corner faces the viewer, then tip it towards the viewer.
    const double kQuarter = kcam::kPi / 4;
    Matrix4 spin = Matrix4::Rotation(kQuarter, {0, 0, 1}, {0, 0, 0});
    Matrix4 tip = Matrix4::Rotation(-std::acos(1 / std::sqrt(3.0)), {1, 0, 0}, {0, 0, 0});
    // The translation is applied first, which puts the centre at the origin. Both rotations turn
    // about the origin, so the centre stays where it is.
    m = tip * spin * m;
  }
  v->SetViewMatrix(m);
  // Comes after the size and matrix are set, so the view is shown with its new transform.
  host_->ShowView(v);
}

std::pair<int32_t, int32_t> ScriptedHost::Pixel(const Point3& world, bool round) const {
  auto d = app_->ActiveDrawing();
  if (!d) throw std::logic_error("no drawing");
  auto v = d->ActiveView();
  double px, py;
  v->ViewToWindow(v->WorldToView(world), px, py);
  // Halves round away from zero: 10.5 gives 11 and -10.5 gives -11.
  double rx = std::round(px), ry = std::round(py);
  // One axis off the grid is enough to throw. With round set, 220.25 simply becomes 220.
  if (!round && (std::fabs(px - rx) > kPixelTolerance || std::fabs(py - ry) > kPixelTolerance))
    throw std::invalid_argument("the world point is not on a whole pixel of the view");
  return {static_cast<int32_t>(rx), static_cast<int32_t>(ry)};
}

void ScriptedHost::Move(const Point3& world, int32_t shift, bool round) {
  auto [x, y] = Pixel(world, round);
  Move(x, y, shift);
}

void ScriptedHost::Click(int32_t x, int32_t y, int16_t button, int32_t shift) {
  Down(x, y, button, shift);
  Up(x, y, button, shift);
}

void ScriptedHost::Click(const Point3& world, int16_t button, int32_t shift, bool round) {
  // Converted once, so press and release hit the same pixel even if the press changes the view. If
  // Pixel throws, no event is sent.
  auto [x, y] = Pixel(world, round);
  Click(x, y, button, shift);
}

void ScriptedHost::DoubleClick(const Point3& world, int32_t shift, bool round) {
  auto [x, y] = Pixel(world, round);
  DoubleClick(x, y, shift);
}

std::optional<LocalMenu> ScriptedHost::RightClick(const Point3& world, bool round) {
  auto [x, y] = Pixel(world, round);
  // This form takes no shift state, so the click goes out with shift 0.
  return RightClick(x, y);
}

std::vector<std::string> ScriptedHost::Entries(const std::string& kind) const {
  std::vector<std::string> out;
  for (const auto& e : log_)
    if (e.kind == kind) out.push_back(e.text);
  return out;
}

std::vector<std::string> ScriptedHost::Lines() const {
  std::vector<std::string> out;
  for (const auto& e : log_) out.push_back(e.kind + ": " + e.text);
  return out;
}

// ---------------------------------------------------------------- IHostUi

void ScriptedHost::OnCall(const std::string& target, const std::string& member, const std::string& detail) {
  // A member ending in " =>" marks an answer: "Run =>" with detail "x" on target "T" is logged as
  // "T.Run => x". The length test keeps the compare position in range.
  if (member.size() > 3 && member.compare(member.size() - 3, 3, " =>") == 0)
    Note("answer", target + "." + member.substr(0, member.size() - 3) + " => " + detail);
  else
    Note("call", target + "." + member + "(" + detail + ")");
}

void ScriptedHost::OnPrompt(const std::string& sink, const std::string& text, const std::string&) {
  Note("prompt", sink + ": \"" + text + "\"");
}

void ScriptedHost::OnLocalMenu(const std::string& sink, const LocalMenu* menu) {
  // A null menu means removal, whereas a menu without items logs an empty text after the sink
  // name.
  Note("menu", sink + ": " + (menu ? MenuText(*menu) : std::string("removed")));
}

void ScriptedHost::OnPropertyDisplay(const std::shared_ptr<Tool>& tool) {
  if (!tool) {
    Note("properties", "detached");
    return;
  }
  std::string s = "attached " + tool->MenuText(0);
  // Values are turned into text now, so later edits don't alter the entry. The type name tells a
  // number 5 from the text "5".
  for (const auto& e : tool->Properties().All())
    s += "; " + e->Name() + "=" + ArgText(e->Value()) + " (" + com::Variant::TypeName(e->Value().Type()) +
         ", tag " + std::to_string(e->Tag()) + ")";
  Note("properties", s);
}

void ScriptedHost::OnConnect(const std::string& sink, uint32_t mask, int32_t cookie) {
  Note("connect", sink + " mask " + Hex(mask) + " cookie " + std::to_string(cookie));
}

void ScriptedHost::OnDisconnect(const std::string& sink, int32_t cookie) {
  Note("disconnect", sink + " cookie " + std::to_string(cookie));
}

void ScriptedHost::OnModeWrite(ModeWriter writer, int32_t value, int32_t after) {
  // Logs both the value written and the resulting one, as a toggle can end elsewhere: "toggle 4 ->
  // 0".
  Note("mode", std::string(writer == ModeWriter::Toggle ? "toggle " : "set ") + std::to_string(value) +
                   " -> " + std::to_string(after));
}

void ScriptedHost::OnCursor(WindowHandle window, bool classCursor, const Cursor& cursor) {
  Note("cursor", std::string(classCursor ? "class " : "") + std::to_string(window) + " " + cursor.Text());
}

void ScriptedHost::OnFocus(WindowHandle window) { Note("focus", std::to_string(window)); }
void ScriptedHost::OnPrepareForTool(WindowHandle view) { Note("prepare", std::to_string(view)); }
void ScriptedHost::OnHelp(int32_t helpId) { Note("help", std::to_string(helpId)); }
void ScriptedHost::OnContextHelpMode() {
  Note("whatsthis", "");
}
void ScriptedHost::OnHostCommand(int32_t number) { Note("command", std::to_string(number)); }

void ScriptedHost::OnRepaint(const Drawing* drawing) {
  // ClearLog doesn't reset this count, so it covers the driver's whole life.
  ++repaints_;
  Note("repaint", drawing ? drawing->Name() : std::string());
}

void ScriptedHost::OnError(const std::string& line) { Note("error", line); }

}  // namespace host::testing
