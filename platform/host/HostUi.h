#pragma once
// What the host reports to whoever shows it: the window of kcam-host draws prompts, local
// menus, the property display and cursors from these calls; the scripted driver of the
// tests records them in one ordered log. Nothing here needs a display.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HostTool.h"

namespace host {

class Drawing;
class Tool;

// One entry of a local menu as a command gave it.
struct LocalMenuItem {
  std::string caption;
  std::string text;  // the prompt shown while the entry is under the pointer
  bool enabled = false;
  bool checked = false;
};

// A command's local menu, shown on a right click in the view.
struct LocalMenu {
  std::vector<LocalMenuItem> items;
  std::optional<Picture> picture;  // asked when the menu is about to show
};

// The kinds of writer of the application's mode word.
enum class ModeWriter { Toggle, Set };

// One window handle of the host: views, panels, the main window. 0 is none.
using WindowHandle = int32_t;

// A cursor: a standard shape, or a resource (component, number) that a component
// registered with its image and hot spot.
struct Cursor {
  std::string shape;  // "arrow", "cross", "wait" ... or empty for a resource
  std::string component;
  int32_t resource = 0;
  static Cursor Standard(std::string shape) {
    Cursor c;
    c.shape = std::move(shape);
    return c;
  }
  static Cursor Resource(std::string component, int32_t resource) {
    Cursor c;
    c.component = std::move(component);
    c.resource = resource;
    return c;
  }
  bool IsNone() const { return shape.empty() && component.empty(); }
  std::string Text() const {
    if (!shape.empty()) return shape;
    if (component.empty()) return "none";
    return component + "#" + std::to_string(resource);
  }
  friend bool operator==(const Cursor&, const Cursor&) = default;
};

class IHostUi {
 public:
  virtual ~IHostUi() = default;
  // A call of the host into a tool or an event sink: whose object (its Description, or
  // its class name), the member, its key arguments and its answers, as text.
  virtual void OnCall(const std::string& target, const std::string& member,
                      const std::string& detail) {}
  // A sink set or cleared its prompt; `statusLine` is what the status line shows now.
  virtual void OnPrompt(const std::string& sink, const std::string& text,
                        const std::string& statusLine) {}
  // A sink showed (menu given) or removed (null) its local menu.
  virtual void OnLocalMenu(const std::string& sink, const LocalMenu* menu) {}
  // The property display now shows the entries of this tool (null: nothing attached), or
  // the entries of the attached tool changed.
  virtual void OnPropertyDisplay(const std::shared_ptr<Tool>& tool) {}
  virtual void OnConnect(const std::string& sink, uint32_t mask, int32_t cookie) {}
  virtual void OnDisconnect(const std::string& sink, int32_t cookie) {}
  virtual void OnModeWrite(ModeWriter writer, int32_t value, int32_t after) {}
  // The class cursor (`classCursor` true) or the current cursor of a window changed.
  virtual void OnCursor(WindowHandle window, bool classCursor, const Cursor& cursor) {}
  virtual void OnFocus(WindowHandle window) {}
  virtual void OnPrepareForTool(WindowHandle view) {}
  virtual void OnHelp(int32_t helpId) {}
  // What's This: the window enters its context-help mode, which a click (or Escape) ends.
  virtual void OnContextHelpMode() {}
  // A host command a window must carry out (39254: the drawing-units command).
  virtual void OnHostCommand(int32_t number) {}
  // The views showing the drawing must be painted again.
  virtual void OnRepaint(const Drawing* drawing) {}
  // A tool method failed: "<Description>: <method>: <text>", or a tool was refused.
  virtual void OnError(const std::string& line) {}
};

}  // namespace host
