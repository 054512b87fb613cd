#pragma once
// The interactive side of the host as commands see it: the application event interface
// IAppEvents with its 29 members and their mask bits, and the tool interface IHostTool
// that every command of the CAM menu implements. A command is a com::Object that also
// derives from IHostTool; the host calls the tool members itself and delivers the events
// only while the command has an event connection (Application::ConnectEvents) whose mask
// has the event's bit.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Object.h"
#include "Variant.h"

namespace host {

class Tool;
using ObjectPtr = std::shared_ptr<com::Object>;

// The bit of each event in a connection mask. A mask of -1 delivers every event; bits 28
// and 29 select nothing, bit 31 is unused.
enum class AppEvent : uint32_t {
  BeforeExit = 0,
  DrawingNew = 1,
  DrawingOpen = 2,
  DrawingActivate = 3,
  DrawingDeactivate = 4,
  DrawingBeforeClose = 5,
  DrawingBeforeSave = 6,
  DrawingAfterSave = 7,
  WindowResize = 8,
  WindowDeactivate = 9,
  MouseDown = 10,
  MouseUp = 11,
  MouseMove = 12,
  BeforeDoubleClick = 13,
  WindowActivate = 14,
  SelectionChange = 15,
  BeforeRightClick = 16,
  CommandBarControlHit = 17,
  RunTool = 18,
  CommandBarControlStatus = 19,
  PointSnapped = 20,
  PointPick = 21,
  RectanglePick = 22,
  PolygonPick = 23,
  ViewBeforeRedraw = 24,
  ViewAfterRedraw = 25,
  VirtualIntersectionPick = 26,
  CommandBarControlDone = 27,
  Drop = 30,
};

constexpr uint32_t MaskBit(AppEvent e) { return 1u << static_cast<uint32_t>(e); }
// The event's member name ("MouseDown"), for logs and error lines.
const char* AppEventName(AppEvent e);

// Mouse buttons (`Button`) and the key and button state of a mouse message (`Shift`).
inline constexpr int16_t kButtonLeft = 1, kButtonRight = 2, kButtonMiddle = 4;
inline constexpr int32_t kShiftLeftDown = 1, kShiftRightDown = 2, kShiftKey = 4, kShiftCtrl = 8,
                         kShiftMiddleDown = 16;

// The host application's events, in the order of the interface. Object arguments are
// the drawing, view, window, tool or application concerned (null where the host has
// none); a `bool&` is an answer the sink may write, starting false for each sink.
class IAppEvents {
 public:
  virtual ~IAppEvents() = default;
  virtual void BeforeExit(const ObjectPtr& application, bool& Cancel) {}
  virtual void DrawingNew(const ObjectPtr& drawing) {}
  virtual void DrawingAfterSave(const ObjectPtr& drawing) {}
  virtual void DrawingOpen(const ObjectPtr& drawing) {}
  virtual void DrawingActivate(const ObjectPtr& drawing) {}
  virtual void DrawingDeactivate(const ObjectPtr& drawing) {}
  virtual void DrawingBeforeClose(const ObjectPtr& drawing, bool& Cancel) {}
  virtual void DrawingBeforeSave(const ObjectPtr& drawing, bool& SaveAs, bool& Cancel) {}
  virtual void WindowResize(const ObjectPtr& drawing, const ObjectPtr& view,
                            const ObjectPtr& window) {}
  virtual void WindowActivate(const ObjectPtr& drawing, const ObjectPtr& view,
                              const ObjectPtr& window) {}
  virtual void WindowDeactivate(const ObjectPtr& drawing, const ObjectPtr& view,
                                const ObjectPtr& window) {}
  // x and y are window pixels from the top left of the view window, y down.
  virtual void MouseDown(const ObjectPtr& drawing, const ObjectPtr& view, const ObjectPtr& window,
                         int16_t Button, int32_t Shift, int32_t x, int32_t y, bool& Cancel) {}
  virtual void MouseUp(const ObjectPtr& drawing, const ObjectPtr& view, const ObjectPtr& window,
                       int16_t Button, int32_t Shift, int32_t x, int32_t y, bool& Cancel) {}
  virtual void MouseMove(const ObjectPtr& drawing, const ObjectPtr& view, const ObjectPtr& window,
                         int32_t Shift, int32_t x, int32_t y, bool& Cancel) {}
  virtual void BeforeDoubleClick(const ObjectPtr& drawing, const ObjectPtr& view,
                                 const ObjectPtr& window, const ObjectPtr& point, bool& Cancel) {}
  virtual void BeforeRightClick(const ObjectPtr& drawing, const ObjectPtr& view,
                                const ObjectPtr& window, const ObjectPtr& point, bool& Cancel) {}
  virtual void SelectionChange(const ObjectPtr& drawing, const ObjectPtr& view,
                               const ObjectPtr& window, const ObjectPtr& selection) {}
  virtual void CommandBarControlHit(const ObjectPtr& control, bool& Cancel) {}
  virtual void CommandBarControlStatus(const ObjectPtr& control) {}
  virtual void RunTool(const ObjectPtr& WhichTool) {}
  virtual void PointSnapped(const ObjectPtr& drawing, const ObjectPtr& view, int32_t x, int32_t y,
                            const ObjectPtr& point, const ObjectPtr& graphic) {}
  virtual void PointPick(const ObjectPtr& drawing, const ObjectPtr& view, const ObjectPtr& point,
                         bool last) {}
  virtual void RectanglePick(const ObjectPtr& drawing, const ObjectPtr& view,
                             const ObjectPtr& rectangle, bool last) {}
  virtual void PolygonPick(const ObjectPtr& drawing, const ObjectPtr& view,
                           const ObjectPtr& polygon, bool last) {}
  virtual void ViewBeforeRedraw(const ObjectPtr& drawing, const ObjectPtr& view) {}
  virtual void ViewAfterRedraw(const ObjectPtr& drawing, const ObjectPtr& view) {}
  virtual void VirtualIntersectionPick(const ObjectPtr& drawing, const ObjectPtr& view,
                                       const ObjectPtr& point, bool last) {}
  virtual void CommandBarControlDone(const ObjectPtr& control) {}
  virtual void Drop(const ObjectPtr& drawing, const ObjectPtr& view, const ObjectPtr& window,
                    const ObjectPtr& data) {}
};

// A picture a tool hands to the host: an image that its component ships or registers,
// cut into square cells (16 pixels, 24 for large toolbar buttons); cell i belongs to
// local-menu entry i or to command i. The window draws it.
struct Picture {
  std::string component;  // the component that registered the image
  int32_t resource = 0;   // its image number there
  int32_t cell = 16;
  friend bool operator==(const Picture&, const Picture&) = default;
};

// The tool interface. Every member has a default that does nothing; a command overrides
// what it implements. The tool object handed to Initialize, UpdateToolStatus, Run and
// Terminate is the host's Tool of the command (its identifier, menu path, properties).
class IHostTool : public IAppEvents {
 public:
  // Called once per object, after the host made the Tool of command 0; false (or an
  // exception) leaves the tool out of the menus.
  virtual bool Initialize(const std::shared_ptr<Tool>& tool) { return true; }
  // Fills the arrays (see Tools.h for the shapes the host reads) and answers the number of
  // commands, 1 to 256.
  virtual int32_t GetToolInfo(com::Variant& CommandNames, com::Variant& MenuCaptions,
                              com::Variant& StatusPrompts, com::Variant& ToolTips,
                              com::Variant& Enabled, com::Variant& WantsUpdates) {
    return 0;
  }
  virtual bool UpdateToolStatus(const std::shared_ptr<Tool>& tool, bool& Enabled, bool& Checked) {
    return true;
  }
  virtual bool Run(const std::shared_ptr<Tool>& tool) { return false; }
  virtual std::string Description() { return {}; }
  virtual void Terminate(const std::shared_ptr<Tool>& tool) {}
  virtual void Cancel(bool& DoItPlease, bool& CanCancel) {}
  virtual void UpdateUndo(bool& AllowsUndo) {}
  virtual std::optional<Picture> GetLMPicture() { return std::nullopt; }
  virtual void DoLMCommand(int32_t& CmdInd) {}
  // Optional members.
  virtual std::string ClassID() { return {}; }
  virtual std::optional<Picture> GetPicture(bool Large, bool Mono) { return std::nullopt; }
  virtual bool CopyBitmap() { return false; }
  // Called only by the keyboard hook (Application::InstallKeyHook).
  virtual void UpdatePropertiesStatus(int32_t wParam, int32_t lParam) {}
};

}  // namespace host
