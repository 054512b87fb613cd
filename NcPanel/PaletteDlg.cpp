/*
 * Carries host events and window events to one dialog object through two helpers that hold a plain
 * pointer back to it. CreatePanel connects the sink, then makes the window and runs OnInitDialog.
 * When the window ends, by its parent or by the dialog's destructor, WindowEnding disconnects the
 * host and empties the window pointer, so CreatePanel can be called again.
 */
#include "PaletteDlg.h"

#include <QMouseEvent>

#include "Controls.h"
#include "Object.h"

namespace ncpanel {

// The dialog's side of the host's event connection: a host object that passes each event
// on while the dialog exists.
class CPaletteDlg::Sink : public com::Object, public host::IAppEvents {
 public:
  explicit Sink(CPaletteDlg* owner) : owner_(owner) {}
  std::string ClassName() const override { return "PaletteDlg"; }
  // The sink is shared, so it can outlive the dialog; after this call events still arrive but go
  // nowhere.
  void Forget() { owner_ = nullptr; }

  void BeforeExit(const host::ObjectPtr& app, bool& cancel) override {
    if (owner_) owner_->OnBeforeExit(app, cancel);
  }
  void DrawingNew(const host::ObjectPtr& d) override {
    if (owner_) owner_->OnDrawingNew(d);
  }
  void DrawingAfterSave(const host::ObjectPtr& d) override {
    if (owner_) owner_->OnDrawingAfterSave(d);
  }
  void DrawingOpen(const host::ObjectPtr& d) override {
    if (owner_) owner_->OnDrawingOpen(d);
  }
  void DrawingActivate(const host::ObjectPtr& d) override {
    if (owner_) owner_->OnDrawingActivate(d);
  }
  void DrawingDeactivate(const host::ObjectPtr& d) override {
    if (owner_) owner_->OnDrawingDeactivate(d);
  }
  void MouseDown(const host::ObjectPtr&, const host::ObjectPtr&, const host::ObjectPtr&, int16_t,
                 int32_t, int32_t, int32_t, bool& cancel) override {
    // Set before the owner test, so the host gets an answer even once the dialog is gone.
    cancel = false;
    if (owner_) owner_->OnMouseDown(cancel);
  }
  void MouseUp(const host::ObjectPtr&, const host::ObjectPtr&, const host::ObjectPtr&, int16_t,
               int32_t, int32_t, int32_t, bool& cancel) override {
    cancel = false;
    if (owner_) owner_->OnMouseUp(cancel);
  }
  void MouseMove(const host::ObjectPtr&, const host::ObjectPtr&, const host::ObjectPtr&, int32_t,
                 int32_t, int32_t, bool& cancel) override {
    cancel = false;
    if (owner_) owner_->OnMouseMove(cancel);
  }
  void RunTool(const host::ObjectPtr& tool) override {
    if (owner_) owner_->OnRunTool(tool);
  }
  void ViewAfterRedraw(const host::ObjectPtr& d, const host::ObjectPtr& view) override {
    if (owner_) owner_->OnViewAfterRedraw(d, view);
  }

 private:
  CPaletteDlg* owner_;
};

CPaletteWnd::CPaletteWnd(CPaletteDlg* owner, QWidget* parent)
    : common::CResizingDialog(parent), owner_(owner) {
  // A docked child, never a window of its own.
  setWindowFlags(Qt::Widget);
  SetRememberSize(0);
  m_bGripper = 0;
  setMouseTracking(true);
}

CPaletteWnd::~CPaletteWnd() {
  if (owner_) owner_->WindowEnding();
}

void CPaletteWnd::OnSize(int cx, int cy) {
  common::CResizingDialog::OnSize(cx, cy);
  if (owner_) owner_->OnSize(cx, cy);
}

void CPaletteWnd::mousePressEvent(QMouseEvent* event) {
  // A press the dialog takes does not reach the base class.
  if (owner_ && event->button() == Qt::LeftButton && owner_->OnLButtonDown(event->pos())) return;
  common::CResizingDialog::mousePressEvent(event);
}

void CPaletteWnd::mouseMoveEvent(QMouseEvent* event) {
  if (owner_) owner_->OnMouseMoveWindow(event->pos());
  common::CResizingDialog::mouseMoveEvent(event);
}

CPaletteDlg::CPaletteDlg(std::shared_ptr<host::Application> app)
    : app_(std::move(app)), sink_(std::make_shared<Sink>(this)) {}

// The sink is cut off first, so no host event reaches a half-destroyed dialog. Derived parts are
// already gone here, so the OnDestroy that deleting the window leads to is this class's own, not
// an override.
CPaletteDlg::~CPaletteDlg() {
  sink_->Forget();
  if (window_) {
    // The window goes first, with the dialog's own end.
    delete window_.data();
  }
}

bool CPaletteDlg::CreatePanel(QWidget* parent, int32_t id) {
  if (window_) return true;
  cookie_ = 0;
  if (app_) {
    int32_t cookie = 0;
    app_->ConnectEvents(sink_, com::Variant(int32_t{-1}), cookie);
    // Zero stands for not connected: a cookie of -1 is stored as 0, and OnDestroy then skips the
    // disconnect.
    cookie_ = cookie > 0 ? cookie : 0;
  }
  auto* window = new CPaletteWnd(this, parent);
  common::SetControlId(window, id);
  // Stored before OnInitDialog, so that code building the controls can already use Window().
  window_ = window;
  OnInitDialog(window);
  return true;
}

void CPaletteDlg::WindowEnding() {
  // Runs before the pointer is cleared, so an override can still reach the window. It must call
  // the base version, or the host stays connected.
  OnDestroy();
  window_.clear();
}

void CPaletteDlg::OnDestroy() {
  if (cookie_ != 0 && app_) {
    if (app_->DisconnectEvents(cookie_)) cookie_ = 0;
  }
}

}  // namespace ncpanel
