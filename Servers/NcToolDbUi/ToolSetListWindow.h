#pragma once
// The caller's window that lists the job's tool set, reached by the handle it passes to
// RunToolSelection: the caller registers the window with the receiver of its commands
// (command 1111 carries the applied job tool), and the tool store borrows the window into a
// popup beside itself while it runs.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "FocusRedirector.h"
#include "NcToolDbUi.h"
#include "ToolDbBridge.h"

namespace nctooldbui {

using ToolSetCommandReceiver =
    std::function<void(int32_t command, const std::shared_ptr<jobstore::CAMTool>& tool)>;

// A handle (never 0) by which the window is passed; the window's destruction ends it.
WindowHandle RegisterToolSetListWindow(QWidget* window, ToolSetCommandReceiver receiver);
void UnregisterToolSetListWindow(WindowHandle handle);
// The registered window, or null (unknown handle, or the window is gone).
QWidget* ToolSetListWidget(WindowHandle handle);
// The window as the bridge talks to it; null for an unknown handle.
std::unique_ptr<IToolSetListWindow> ToolSetListWindowOf(WindowHandle handle);

// The frame beside the tool store that holds the borrowed list window: the window fills it
// while it is resized and goes back to its owner, where and as it was, when the frame
// closes.
class CToolsSetPopup : public QWidget {
  Q_OBJECT
 public:
  explicit CToolsSetPopup(QWidget* parent = nullptr);
  ~CToolsSetPopup() override;
  // Borrows the window; false for none.
  bool AttachList(QWidget* list);
  // Gives the window back (done by the destructor too).
  void DetachList();
  QWidget* List() const { return list_; }
  // Control 352, out of sight before the list in the tab order: it passes the focus on to
  // the window the tool store names.
  common::CFocusRedirector* Redirector() const { return redirector_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  common::CFocusRedirector* redirector_;
  QPointer<QWidget> list_;
  QPointer<QWidget> oldParent_;
  QRect oldGeometry_;
  bool wasVisible_ = false;
};

}  // namespace nctooldbui
