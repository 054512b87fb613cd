#pragma once
// Window handles, keyboard focus, cursors and the keyboard hook of the host, without a
// display. Handles are small positive integers for the windows that commands pass
// around (views, panels, the main window); the Qt window maps them to widgets.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "HostUi.h"

namespace host {

// What a window is, so the keyboard hook knows the CAM windows.
enum class WindowKind { Main, View, Palette, Toolbar, PropertyDisplay, Other };

class HostWindows {
 public:
  void SetUi(IHostUi* ui) { ui_ = ui; }

  WindowHandle Open(WindowKind kind);
  void Close(WindowHandle h);
  bool IsWindow(WindowHandle h) const { return h != 0 && windows_.count(h) != 0; }
  WindowKind KindOf(WindowHandle h) const;
  // The drawing view, the palette, the CAM toolbars and the property display's editors.
  bool IsCamWindow(WindowHandle h) const;
  // The text (title) of a window and its parent window (0: a top-level window), as the
  // window that made the handle tells them; help asks for them to place a click.
  void SetText(WindowHandle h, std::string text);
  std::string Text(WindowHandle h) const;
  void SetParent(WindowHandle h, WindowHandle parent);
  WindowHandle Parent(WindowHandle h) const;
  WindowHandle MainWindow() const { return main_; }
  void SetMainWindow(WindowHandle h) { main_ = h; }

  // The window that has the keyboard focus, 0 for none.
  WindowHandle FocusWindow() const { return focus_; }
  void SetFocus(WindowHandle h);

  // The class cursor of a window (none when never set) and the current cursor.
  Cursor ClassCursor(WindowHandle h) const;
  void SetClassCursor(WindowHandle h, const Cursor& c);
  const Cursor& CurrentCursor() const { return current_; }
  // Shows a cursor over the window now; answers the one shown before.
  Cursor SetCursor(WindowHandle h, const Cursor& c);
  // A component registers a cursor image with its hot spot; without one the window
  // shows a cross-hair for that resource.
  void RegisterCursorImage(const std::string& component, int32_t resource, std::string image,
                           int32_t hotX, int32_t hotY);
  bool HasCursorImage(const std::string& component, int32_t resource) const;
  // The registered image of a cursor resource: the image file and its hot spot.
  struct CursorImage {
    std::string image;
    int32_t hotX = 0, hotY = 0;
  };
  std::optional<CursorImage> FindCursorImage(const std::string& component, int32_t resource) const;

  // A component registers the image of a picture resource: a strip of square cells, one
  // per command, read left to right (Picture::cell wide each). Registering again replaces it.
  void RegisterPictureImage(const std::string& component, int32_t resource, std::string image);
  // The image file of a picture resource, none when never registered.
  std::optional<std::string> FindPictureImage(const std::string& component, int32_t resource) const;

  // Shows the wait cursor for its lifetime and then restores the cursor before it.
  class WaitCursor {
   public:
    explicit WaitCursor(HostWindows& w, WindowHandle h = 0);
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

   private:
    HostWindows& w_;
    WindowHandle h_;
    Cursor before_;
  };

  // The keyboard hook: while installed, key presses and releases in a CAM window go to
  // receiver.UpdatePropertiesStatus(vk, keyData); F1 with an id other than 0 becomes a
  // help request for that id instead.
  void InstallKeyHook(ObjectPtr receiver, int32_t id) {
    hook_ = std::move(receiver);
    hookId_ = id;
  }
  void RemoveKeyHook() {
    hook_.reset();
    hookId_ = 0;
  }
  const ObjectPtr& KeyHookReceiver() const { return hook_; }
  int32_t KeyHookId() const { return hookId_; }

 private:
  IHostUi* ui_ = nullptr;
  WindowHandle last_ = 0, main_ = 0, focus_ = 0;
  std::map<WindowHandle, WindowKind> windows_;
  std::map<WindowHandle, std::string> texts_;
  std::map<WindowHandle, WindowHandle> parents_;
  std::map<WindowHandle, Cursor> classCursors_;
  Cursor current_ = Cursor::Standard("arrow");
  std::map<std::pair<std::string, int32_t>, CursorImage> images_;
  std::map<std::pair<std::string, int32_t>, std::string> pictures_;
  ObjectPtr hook_;
  int32_t hookId_ = 0;
};

// Virtual-key numbers of the platform that the hook passes on.
inline constexpr int32_t kVkReturn = 13, kVkEscape = 27, kVkF1 = 112, kVkAdd = 107,
                         kVkSubtract = 109;
// Key data of a press or a release: repeat count 1, bit 30 "was down", bit 31 "released".
inline constexpr uint32_t kKeyPressData = 1, kKeyReleaseData = 0xC0000001u;

}  // namespace host
