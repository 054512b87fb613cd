#pragma once
// The dispatcher of the host: it turns input (mouse, keys, menu choices, drawing
// commands) into the calls of the tool protocol and the application events, in the order
// commands rely on. The Qt window drives it from real events; the scripted driver of the
// tests drives it from a list of steps. It holds no display state of its own: prompts,
// menus, the property display and cursors are application state reported through IHostUi.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Application.h"

namespace host {

class InteractiveHost {
 public:
  // Listens to the application's model events (selection changes) and opens the main
  // window, property display and palette handles.
  explicit InteractiveHost(std::shared_ptr<Application> app);
  ~InteractiveHost();
  InteractiveHost(const InteractiveHost&) = delete;
  InteractiveHost& operator=(const InteractiveHost&) = delete;

  Application& App() { return *app_; }
  std::shared_ptr<Drawing> ActiveDrawing() const { return app_->ActiveDrawing(); }
  std::shared_ptr<View> ActiveView() const;
  // The window handle of the property display's editors and of the palette.
  WindowHandle PropertyDisplayWindow() const { return properties_; }

  // ---- tools
  // Runs the tool of a menu path or identifier (Tools::Run); false when there is none or
  // it was refused.
  bool RunTool(std::string_view menuPath);
  bool RunToolByID(int32_t id);
  // Polls the tools that want updates.
  void Refresh();

  // ---- mouse, in window pixels of the active view (y down)
  void MouseMove(int32_t x, int32_t y, int32_t shift = 0);
  void MouseDown(int16_t button, int32_t shift, int32_t x, int32_t y);
  void MouseUp(int16_t button, int32_t shift, int32_t x, int32_t y);
  // Down, up, BeforeDoubleClick, up: the second press never reaches a sink as MouseDown.
  void DoubleClick(int32_t x, int32_t y, int32_t shift = 0);
  // The second press of a double click, as a window sees it after the first click's
  // down and up: BeforeDoubleClick; when no sink cancelled it and no command runs, the
  // pages of the graphic under the pointer open (ShowProperties).
  void SecondClick(int32_t x, int32_t y, int32_t shift = 0);
  // The host's box selection of a left drag from empty space while no command runs: the
  // top-level graphics on shown, selectable layers that lie wholly inside the window
  // rectangle become the selection (added to it with `add`).
  void BoxSelect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool add = false);
  // A right click: MouseDown and MouseUp of button 2, then BeforeRightClick; when no sink
  // cancelled it, the local menu is shown (GetLMPicture asked) and answered.
  std::optional<LocalMenu> RightClick(int32_t x, int32_t y, int32_t shift = 0);
  // Chooses an entry of the menu last shown: DoLMCommand(i) for an enabled entry; false
  // for a disabled or missing entry (nothing is called).
  bool ChooseLocalMenu(int32_t index);
  bool ChooseLocalMenu(std::string_view caption);

  // The host's own selection by a click on a graphic that no tool cancelled: the
  // graphic's top-level graphic, when on a selectable layer, becomes the selection
  // (added to it with `add`).
  void SelectByUser(const GraphicPtr& g, bool add = false);
  // What the host's own click last picked, as the status line names it: "Picked Polyline 12",
  // and where several graphics lie under the pointer "Picked Arc 7 (2 of 3 here; click
  // again for the next)". A plain click again at the same place picks the next of them in
  // turn. Empty until a click picked something; PickCount() counts the picks.
  const std::string& PickReport() const { return pickReport_; }
  int32_t PickCount() const { return pickCount_; }
  // Escape: the current command is asked Cancel(false) and then Cancel(true) when it can
  // cancel; with no command current the selection is emptied.
  void Escape();

  // ---- the host's own edits of the selection (Edit > Delete, Edit > Move)
  // Each edit is one undo record named after it ("Delete", "Move") holding the selected
  // top-level graphics and whatever the ties change as they follow; the work the ties
  // leave for the close of the edit runs as the record closes. Nothing happens, and false
  // is answered, without an active drawing, with an empty selection or while a command
  // runs (the command may hold the graphics), and for a move by a distance that is not
  // finite.
  bool DeleteSelection();
  bool MoveSelection(double dx, double dy);

  // ---- keys and the property display
  // A key press or release with the focus in a window (0: keep the focus where it is).
  // Answers whether help took it: an F1 that the help router opened, or that asked for the
  // hooked command's help.
  bool Key(int32_t vk, bool down, WindowHandle focus = 0);
  // What's This (Shift+F1): the window enters its context-help mode.
  void ContextHelpMode();
  // A click ended the context-help mode on `window`, with the help id of the widget
  // under the cursor or of its nearest ancestor that has one (-1: none has). The help
  // router decides first; when it opened nothing, a help id is shown by the window's own
  // help. Answers whether the router took the click.
  bool WhatsThis(WindowHandle window, int32_t helpId);
  // Types a value into the property display's editor (not committed yet) and gives the
  // display the focus.
  void TypeProperty(const std::string& name, const std::string& text);
  // Commits what was typed: false when refused (a message tells why) or nothing pending.
  bool CommitProperty();
  bool EditProperty(const std::string& name, const std::string& text) {
    TypeProperty(name, text);
    return CommitProperty();
  }

  // ---- property pages of a graphic's regeneration method
  // GetPageInfo; for page 0 PageControls(fill) and, when it answers true, PropertyPages;
  // when that answers true, an undo record "Properties" with the graphic entered as
  // modified, PageControls(save), the record closed (or discarded when save answers
  // false); PageDone in every case. Answers whether the properties were saved.
  bool ShowProperties(const GraphicPtr& g);

  // ---- windows
  // Gives a view a window handle (a window or the driver shows it).
  WindowHandle ShowView(const std::shared_ptr<View>& view);
  void DeactivateWindow();
  // Paints the active view: ViewBeforeRedraw, the repaint, ViewAfterRedraw.
  void Paint();

  // ---- drawings
  std::shared_ptr<Drawing> NewDrawing();
  // Opens a drawing file; a damaged file raises the reader's error and nothing changes.
  std::shared_ptr<Drawing> OpenDrawing(const std::filesystem::path& path);
  // Takes a drawing made elsewhere as an opened one.
  void AdoptDrawing(const std::shared_ptr<Drawing>& d);
  void ActivateDrawing(const std::shared_ptr<Drawing>& d);
  // Saves the active drawing (to `path`, or its own). While a command runs, the user is
  // asked whether to end it first: No saves nothing. False when nothing was saved.
  bool SaveDrawing(const std::filesystem::path& path = {});
  bool CloseDrawing(const std::shared_ptr<Drawing>& d);
  // BeforeExit; when no sink cancelled it each drawing closes and every tool object is
  // terminated. False when cancelled.
  bool Exit();

  // A change of a drawing's selection, told to the sinks connected for it.
  void OnSelectionChange(const std::shared_ptr<Drawing>& d);

 private:
  ObjectPtr ViewObject() const;
  ObjectPtr WindowObject() const;
  bool FireMouse(AppEvent event, int16_t button, int32_t shift, int32_t x, int32_t y);
  void HostClick(int32_t shift, int32_t x, int32_t y);
  void PassKey(int32_t vk, uint32_t keyData);
  void PrepareDrawing(const std::shared_ptr<Drawing>& d);
  // The active drawing and its selected graphics when the user may edit them, else null.
  std::shared_ptr<Drawing> EditableDrawing(std::vector<GraphicPtr>& selected) const;
  // One undo record of that name over the selected graphics, each entered and edited.
  // `after` runs once the selected graphics are edited, inside the same record.
  bool EditSelection(const char* recordName, UndoAction action, const std::function<void(Graphic&)>& edit,
                     const std::function<void(Drawing&, UndoRecord&, const std::vector<GraphicPtr>&)>& after = {});
  void Deactivate(const std::shared_ptr<Drawing>& d);
  void Activate(const std::shared_ptr<Drawing>& d);
  ObjectPtr AsObject(const std::shared_ptr<Drawing>& d) const {
    return std::static_pointer_cast<com::Object>(d);
  }

  std::shared_ptr<Application> app_;
  uint32_t modelCookie_ = 0;
  std::shared_ptr<IApplicationEvents> forwarder_;
  WindowHandle properties_ = 0, palette_ = 0;
  std::optional<std::pair<std::string, std::string>> pendingEdit_;
  ObjectPtr menuOwner_;
  std::optional<LocalMenu> shownMenu_;
  // The graphics under the last plain click, nearest first, and which of them it took.
  struct PickCycle {
    int32_t x = 0, y = 0;
    std::vector<int32_t> ids;
    size_t taken = 0;
  };
  std::optional<PickCycle> cycle_;
  std::string pickReport_;
  int32_t pickCount_ = 0;
};

}  // namespace host
