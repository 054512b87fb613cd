// The tool-set list window of the caller (see ToolSetListWindow.h).
#include "ToolSetListWindow.h"

#include <map>

#include "Controls.h"

namespace nctooldbui {

namespace {

// Lets callers reach a tool-set list window through a number instead of a pointer, and lends such
// a list widget to a popup. Registration stores the widget and its command receiver in one
// process-wide map, which the lookups and the command sender search by handle. The popup works
// apart from that map: it takes a widget over and later returns it to its former parent, geometry
// and visibility.
struct Registered {
  QPointer<QWidget> window;
  ToolSetCommandReceiver receiver;
};

std::map<WindowHandle, Registered>& Windows() {
  static std::map<WindowHandle, Registered> windows;
  return windows;
}

class ListWindow : public IToolSetListWindow {
 public:
  explicit ListWindow(WindowHandle handle) : handle_(handle) {}
  bool IsWindow() const override { return ToolSetListWidget(handle_) != nullptr; }
  // The handle is looked up on every call, so a command sent after the window was unregistered or
  // destroyed is dropped silently.
  void SendCommand(int32_t command, const std::shared_ptr<jobstore::CAMTool>& tool) override {
    auto it = Windows().find(handle_);
    if (it != Windows().end() && it->second.window && it->second.receiver)
      it->second.receiver(command, tool);
  }

 private:
  WindowHandle handle_;
};

}  // namespace

WindowHandle RegisterToolSetListWindow(QWidget* window, ToolSetCommandReceiver receiver) {
  static WindowHandle next = 0x7100;
  if (!window) return 0;
  // Counting up before use makes the first handle 0x7101; unregistering does not free a number for
  // reuse.
  const WindowHandle handle = ++next;
  Windows()[handle] = {window, std::move(receiver)};
  return handle;
}

void UnregisterToolSetListWindow(WindowHandle handle) {
  Windows().erase(handle);
}

QWidget* ToolSetListWidget(WindowHandle handle) {
  auto it = Windows().find(handle);
  return it == Windows().end() ? nullptr : it->second.window.data();
}

std::unique_ptr<IToolSetListWindow> ToolSetListWindowOf(WindowHandle handle) {
  // An entry outlives its widget until it is unregistered, so a non-null result can still answer
  // false from IsWindow.
  if (!Windows().count(handle)) return nullptr;
  return std::make_unique<ListWindow>(handle);
}

CToolsSetPopup::CToolsSetPopup(QWidget* parent) : QWidget(parent) {
  setObjectName("3017");
  setWindowTitle("Current Tools:");
  redirector_ = new common::CFocusRedirector(this);
  common::SetControlId(redirector_, 352);
  redirector_->setGeometry(-2, -2, 1, 1);
}

CToolsSetPopup::~CToolsSetPopup() {
  // Without this the list, as a child widget, would be deleted along with the popup.
  DetachList();
}

bool CToolsSetPopup::AttachList(QWidget* list) {
  if (!list) return false;
  // Detaching first also covers attaching the same list again: its original parent is saved, not
  // this popup.
  DetachList();
  list_ = list;
  oldParent_ = list->parentWidget();
  oldGeometry_ = list->geometry();
  wasVisible_ = list->isVisible();
  // Reparenting hides a widget, hence the show() below, and the tab order can be set only once
  // both widgets share a window.
  list->setParent(this);
  QWidget::setTabOrder(redirector_, list);
  list->setGeometry(rect());
  list->show();
  return true;
}

void CToolsSetPopup::DetachList() {
  if (!list_) return;
  QWidget* list = list_;
  list_ = nullptr;
  list->hide();
  list->setParent(oldParent_);
  list->setGeometry(oldGeometry_);
  list->setVisible(wasVisible_);
}

void CToolsSetPopup::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (list_) list_->setGeometry(rect());
}

}  // namespace nctooldbui
