#pragma once
// The base of the palette's dialog: the object outlives its windows. CreatePanel connects it
// to every event of the host application (mask -1) and makes the window; the window's end
// runs OnDestroy, which disconnects. Each host event reaches an overridable handler that
// does nothing, except that the three mouse events answer cancel = false.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "Application.h"
#include "HostTool.h"
#include "ResizingDialog.h"

namespace ncpanel {

class CPaletteDlg;

// The palette window: a child dialog whose anchored controls follow its size. Its end
// (while its children still exist) tells the dialog object.
class CPaletteWnd : public common::CResizingDialog {
  Q_OBJECT
 public:
  CPaletteWnd(CPaletteDlg* owner, QWidget* parent);
  ~CPaletteWnd() override;

 protected:
  void OnSize(int cx, int cy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  CPaletteDlg* owner_;
};

class CPaletteDlg {
 public:
  // The application whose events the dialog hears; null: none (nothing is connected).
  explicit CPaletteDlg(std::shared_ptr<host::Application> app);
  virtual ~CPaletteDlg();
  CPaletteDlg(const CPaletteDlg&) = delete;
  CPaletteDlg& operator=(const CPaletteDlg&) = delete;

  // Connects to the host's events and makes the window as a child of `parent` with the
  // control id; true when the window exists (also when it existed already).
  bool CreatePanel(QWidget* parent, int32_t id);
  QWidget* Window() const { return window_; }
  bool HasWindow() const { return !window_.isNull(); }
  bool IsPaletteVisible() const { return window_ && window_->isVisible(); }
  uint32_t EventCookie() const { return cookie_; }
  const std::shared_ptr<host::Application>& App() const { return app_; }

  // ---- host events (the 29 members; the palette overrides the ones it uses)
  virtual void OnBeforeExit(const host::ObjectPtr&, bool&) {}
  virtual void OnDrawingNew(const host::ObjectPtr&) {}
  virtual void OnDrawingAfterSave(const host::ObjectPtr&) {}
  virtual void OnDrawingOpen(const host::ObjectPtr&) {}
  virtual void OnDrawingActivate(const host::ObjectPtr&) {}
  virtual void OnDrawingDeactivate(const host::ObjectPtr&) {}
  virtual void OnMouseDown(bool& cancel) { cancel = false; }
  virtual void OnMouseUp(bool& cancel) { cancel = false; }
  virtual void OnMouseMove(bool& cancel) { cancel = false; }
  virtual void OnRunTool(const host::ObjectPtr&) {}
  virtual void OnViewAfterRedraw(const host::ObjectPtr&, const host::ObjectPtr&) {}

 protected:
  // Builds the controls of the new window.
  virtual void OnInitDialog(CPaletteWnd* window) {}
  // The window is ending: the base disconnects the host events.
  virtual void OnDestroy();
  // The window's size changed (after the anchored controls moved).
  virtual void OnSize(int cx, int cy) {}
  // A left button press on the window itself (splitters); true when it was taken.
  virtual bool OnLButtonDown(QPoint point) { return false; }
  virtual void OnMouseMoveWindow(QPoint point) {}

 private:
  friend class CPaletteWnd;
  class Sink;
  void WindowEnding();

  std::shared_ptr<host::Application> app_;
  std::shared_ptr<Sink> sink_;
  QPointer<CPaletteWnd> window_;
  int32_t cookie_ = 0;
};

}  // namespace ncpanel
