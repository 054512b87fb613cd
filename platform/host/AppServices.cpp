// The interactive services of the application: tools, event connections, the tool UI,
// the mode word, host commands and the members reached by name.
#include <cmath>
#include <cstdlib>
#include <unistd.h>

#include "Application.h"
#include "ObjectFactory.h"
#include "TryConvert.h"

namespace host {

namespace {

com::Variant& Arg(std::vector<com::Variant>& args, size_t i, std::string_view member) {
  if (args.size() <= i)
    throw com::ComError(com::DISP_E_BADPARAMCOUNT,
                        std::string(member) + ": too few arguments", "Application");
  return args[i];
}

}  // namespace

host::Tools& Application::Tools() { return *ToolsObject(); }

// Made on first use, not in the constructor, because Self() needs the application to be owned by a
// shared_ptr already. Later calls return the same object.
std::shared_ptr<host::Tools> Application::ToolsObject() {
  if (!tools_) tools_ = std::make_shared<host::Tools>(Self());
  return tools_;
}

AppToolUi& Application::ToolUi() { return *ToolUiObject(); }

std::shared_ptr<AppToolUi> Application::ToolUiObject() {
  if (!toolUi_) toolUi_ = std::make_shared<AppToolUi>(this);
  return toolUi_;
}

int32_t Application::ConnectEvents(const ObjectPtr& sink, const com::Variant& mask,
                                   int32_t& cookie) {
  cookie = appEvents_.Connect(sink, mask);
  return cookie;
}

bool Application::DisconnectEvents(int32_t cookie) { return appEvents_.Disconnect(cookie); }

// The application, the gate and the windows each take the pointer, so a change has to reach all
// three or some would go on reporting to the old observer.
void Application::SetHostUi(IHostUi* ui) {
  ui_ = ui;
  gate_.SetUi(ui);
  windows_.SetUi(ui);
}

// Exclusive or, so writing the same value twice restores the word: from 1, a 4 gives 5 and another
// 4 gives 1.
void Application::ToggleAppMode(int32_t value) {
  appMode_ ^= value;
  if (ui_) ui_->OnModeWrite(ModeWriter::Toggle, value, appMode_);
}

void Application::SetAppMode(int32_t value) {
  appMode_ = value;
  if (ui_) ui_->OnModeWrite(ModeWriter::Set, value, appMode_);
}

void Application::SetAperture(int32_t pixels) {
  if (pixels < 1 || pixels > 50)
    throw com::ComError(com::E_INVALIDARG, "the aperture is 1 to 50 pixels", "Application");
  aperture_ = pixels;
}

// On Linux the link names the running program's file; if it can't be read, the current directory
// stands in.
std::filesystem::path Application::Path() const {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : exe.parent_path();
}

// KCAM_CONFIG_DIR goes before XDG_CONFIG_HOME, and either is passed over when empty. The first is
// used as it stands, the second gets a subfolder; without both, .config under HOME or the current
// directory serves.
std::filesystem::path Application::ConfigFolder() const {
  if (const char* dir = std::getenv("KCAM_CONFIG_DIR"); dir && *dir) return dir;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "kelvor-cam";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : ".") / ".config" / "kelvor-cam";
}

// Host command numbers that commands send to the frame.
constexpr int32_t kPrepareForToolCommand = 38075;
constexpr int32_t kDrawingUnitsCommand = 39254;

// True means that the number is known, even when no drawing is active or no observer listens.
bool Application::HostCommand(int32_t number) {
  switch (number) {
    case kPrepareForToolCommand:
      PrepareForTool(active_ ? active_->ActiveView() : nullptr);
      return true;
    case kDrawingUnitsCommand:
      if (ui_) ui_->OnHostCommand(number);
      return true;
    default: return false;
  }
}

void Application::PrepareForTool(const std::shared_ptr<View>& view) {
  // A null view gives handle 0: the observer is still told, but no window is given the focus.
  WindowHandle h = view ? view->WindowHandle() : 0;
  if (ui_) ui_->OnPrepareForTool(h);
  if (h) windows_.SetFocus(h);
}

// Names are matched exactly. Among those handled here, kind matters just for the two settings that
// can be written; an unmatched name goes to the base class.
com::Variant Application::Invoke(std::string_view name, com::InvokeKind kind,
                                 std::vector<com::Variant>& args) {
  if (name == "Application") return com::Variant(std::static_pointer_cast<com::Object>(Self()));
  if (name == "ActiveDrawing")
    return active_ ? com::Variant(std::static_pointer_cast<com::Object>(active_)) : com::Variant();
  if (name == "CreateObject")
    return com::Variant(CreateObject(Arg(args, 0, name).ToString()));
  if (name == "ConnectEvents") {
    int32_t cookie = -1;
    ConnectEvents(Arg(args, 0, name).ToObject(), Arg(args, 1, name), cookie);
    // The cookie is the answer and, when the caller gave a third argument, is also written back
    // into it.
    if (args.size() > 2) args[2] = com::Variant(cookie);
    return com::Variant(cookie);
  }
  if (name == "DisconnectEvents") return com::Variant(DisconnectEvents(Arg(args, 0, name).ToI4()));
  if (name == "Tools") return com::Variant(std::static_pointer_cast<com::Object>(ToolsObject()));
  if (name == "ToolUi") return com::Variant(std::static_pointer_cast<com::Object>(ToolUiObject()));
  if (name == "Aperture") {
    if (kind == com::InvokeKind::PropertyPut) {
      SetAperture(Arg(args, 0, name).ToI4());
      return {};
    }
    return com::Variant(aperture_);
  }
  if (name == "$BACKGROUNDRENDER") {
    if (kind == com::InvokeKind::PropertyPut) {
      SetBackgroundRender(Arg(args, 0, name).ToBool());
      return {};
    }
    return com::Variant(BackgroundRender());
  }
  if (name == "Path") return com::Variant(Path().string());
  return com::Object::Invoke(name, kind, args);
}

// ---------------------------------------------------------------- views

int32_t View::SpaceMode() const {
  auto d = OwnerDrawing();
  if (!d) return 0;
  com::Variant tile = d->Properties().Get("TileMode");
  // A value that is neither number nor text counts as 0 before any conversion is tried. Of the
  // numbers, 1 gives 1, while 0 or 2 gives 0.
  if (!tile.IsNumeric() && !tile.IsString()) return 0;
  try {
    return tile.ToDouble() == 1 ? 1 : 0;
  } catch (const com::ComError& e) {  // a text that is no number: not model space
    if (!com::IsConversionFailure(e)) throw;
    return 0;
  }
}

double View::ViewDiagonal() const { return std::hypot(ViewSize(), ViewWidth()); }

}  // namespace host

namespace host {

// Does nothing without an application or an observer; the repaint itself is left to the observer.
void Drawing::RequestRepaint() const {
  auto app = Application();
  if (auto* ui = app ? app->HostUi() : nullptr) ui->OnRepaint(this);
}

// Asks for the whole drawing to be repainted, not just this graphic; a deleted graphic or one
// outside a drawing asks for nothing.
void Graphic::Draw() {
  if (drawing_ && !deleted_) drawing_->RequestRepaint();
}

void Graphics::UnselectAll() {
  if (drawing_) drawing_->Selection().Clear();
}

}  // namespace host
