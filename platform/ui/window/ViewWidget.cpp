/*
 * Turns Qt's paint, size, show and input events for one drawing view into calls on the host's
 * dispatcher, and handles the camera gestures itself. A press records where it began and what it
 * may become: a pan, an orbit, a box or a zoom window. Moves then carry it out or draw its band,
 * and the release finishes it. Painting refreshes image_ through Render(), then draws the snap
 * marker and the overlay over it on the widget, so neither becomes part of the image.
 */
#include "ViewWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QWheelEvent>
#include <cmath>

#include "Camera.h"
#include "HitTest.h"
#include "HostWindow.h"
#include "KeyMap.h"

namespace hostwin {

namespace {

// The zoom of one wheel notch, and a drag shorter than this many pixels is a click.
constexpr double kWheelZoom = 1.25;
// Compared with |dx| + |dy|, which must be greater: a move of (2, 1) gives 3 and is still a click,
// (2, 2) gives 4 and is a drag.
constexpr int kDragPixels = 3;
constexpr int kWheelNotch = 120;
// The half side of the snap marker's square, in pixels, and its pen.
constexpr int kSnapMarkerHalf = 5;
const QColor kSnapMarkerColour(0, 170, 0);
// The rubber band: a dashed frame over a faint fill, both in the selection's blue.
const QColor kBandColour(0, 120, 215);
constexpr int kBandFillAlpha = 40;

int16_t ButtonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return host::kButtonLeft;
    case Qt::RightButton: return host::kButtonRight;
    case Qt::MiddleButton: return host::kButtonMiddle;
    default: return 0;
  }
}

}  // namespace

ViewWidget::ViewWidget(HostWindow* window, std::shared_ptr<host::Drawing> drawing, QWidget* parent)
    : QWidget(parent), window_(window), drawing_(std::move(drawing)) {
  setFocusPolicy(Qt::StrongFocus);
  // Moves must arrive with no button held too, since the snap marker and the pointer's coordinates
  // follow the free cursor.
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(64, 48);
}

// Qt's buttons() already includes the button just pressed in a press event, and no longer includes
// the one just let go in a release. The press handler therefore masks the button bits out of this
// value before sending it.
int32_t ViewWidget::ShiftOf(const QMouseEvent* event) const {
  int32_t shift = 0;
  auto mods = event->modifiers();
  auto buttons = event->buttons();
  if (mods.testFlag(Qt::ShiftModifier)) shift |= host::kShiftKey;
  if (mods.testFlag(Qt::ControlModifier)) shift |= host::kShiftCtrl;
  if (buttons.testFlag(Qt::LeftButton)) shift |= host::kShiftLeftDown;
  if (buttons.testFlag(Qt::RightButton)) shift |= host::kShiftRightDown;
  if (buttons.testFlag(Qt::MiddleButton)) shift |= host::kShiftMiddleDown;
  return shift;
}

void ViewWidget::PaintImage() {
  auto v = View();
  if (!v) return;
  // Made anew only when the view's window size differs. The new pixels are undefined until the
  // paint below fills them.
  if (image_.size() != QSize(v->Width(), v->Height())) image_ = QImage(v->Width(), v->Height(), QImage::Format_RGB32);
  scene_.Paint(image_, *drawing_, *v, window_->StyleOf(this));
}

const QImage& ViewWidget::Render() {
  if (window_->ActiveView() == this) {
    // The dispatcher fires ViewBeforeRedraw and ViewAfterRedraw around its repaint
    // request, inside which this view paints.
    window_->painting = this;
    window_->Host().Paint();
    window_->painting = nullptr;
  } else {
    PaintImage();
  }
  return image_;
}

void ViewWidget::paintEvent(QPaintEvent*) {
  Render();
  QPainter p(this);
  p.drawImage(0, 0, image_);
  PaintSnapMarker(p);
  if (overlay_) overlay_(p);
}

void ViewWidget::PaintSnapMarker(QPainter& p) const {
  auto v = View();
  if (!snapMarker_ || !v) return;
  double px = 0, py = 0;
  v->ViewToWindow(v->WorldToView(*snapMarker_), px, py);
  // lround has no defined result for an infinite or NaN coordinate, so such a point gets no
  // marker.
  if (!std::isfinite(px) || !std::isfinite(py)) return;
  p.setPen(QPen(kSnapMarkerColour, 2));
  p.setBrush(Qt::NoBrush);
  const QPoint c(static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py)));
  // The offsets to two neighbouring corners, giving the cross its two diagonals. For c = (100, 50)
  // both the cross and the square span x 95 to 105 and y 45 to 55.
  const QPoint d(kSnapMarkerHalf, kSnapMarkerHalf), e(kSnapMarkerHalf, -kSnapMarkerHalf);
  if (snapFree_) {
    p.drawLine(c - d, c + d);
    p.drawLine(c - e, c + e);
    return;
  }
  p.drawRect(QRect(c - d, QSize(2 * kSnapMarkerHalf, 2 * kSnapMarkerHalf)));
}

// While a command runs the marker shows the point a click takes: the snapped one, or in
// Free mode the cursor's own, which on a circle's edge is no centre.
void ViewWidget::TrackSnap(const QPoint& at) {
  auto v = View();
  auto& app = window_->Host().App();
  std::optional<host::Point3> marker;
  const bool free = host::SnapKindOf(app.SnapMode()) == host::SnapKind::Free;
  // With no command running the marker stays empty, which also takes away the one left by a
  // command that has ended.
  if (v && app.Tools().CommandRunning()) marker = host::SnapPick(*drawing_, *v, at.x(), at.y());
  if (marker != snapMarker_ || free != snapFree_) {
    snapMarker_ = marker;
    snapFree_ = free;
    update();
  }
}

void ViewWidget::TrackBand(const QPoint& at, Qt::MouseButtons buttons) {
  const bool dragging = buttons.testFlag(Qt::LeftButton) && (boxCandidate_ || zoomWindow_) &&
                        (at - pressAt_).manhattanLength() > kDragPixels;
  if (!dragging) {
    // Only a band set here is cleared, so an overlay that someone else set survives ordinary mouse
    // moves.
    if (banding_) {
      banding_ = false;
      SetOverlay({});
    }
    return;
  }
  banding_ = true;
  const QRect band = QRect(pressAt_, at).normalized();
  SetOverlay([band](QPainter& p) {
    QColor fill = kBandColour;
    fill.setAlpha(kBandFillAlpha);
    p.fillRect(band, fill);
    p.setPen(QPen(kBandColour, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    // With a one-pixel pen drawRect reaches one pixel past the rectangle at the right and bottom.
    // Taking one off each keeps the frame on the fill's edge.
    p.drawRect(band.adjusted(0, 0, -1, -1));
  });
}

void ViewWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  auto v = View();
  if (!v || width() <= 0 || height() <= 0) return;
  v->SetWindow(width(), height(), v->Scale());
  if (fitUntilTouched_) Fit(*drawing_, *v);
}

void ViewWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (auto v = View()) {
    if (!v->WindowHandle()) window_->Host().ShowView(v);
    window_->HandleOf(this);
  }
}

void ViewWidget::EndTransientModes() {
  zoomWindow_ = false;
  boxCandidate_ = false;
  // With no button down nothing counts as a drag, so this only removes a band still showing, and
  // the point passed does not matter.
  TrackBand(pressAt_, Qt::NoButton);
}

void ViewWidget::mousePressEvent(QMouseEvent* event) {
  KeepView();
  const QPoint at = event->position().toPoint();
  pressAt_ = lastAt_ = at;
  int16_t button = ButtonOf(event->button());
  if (event->button() == Qt::RightButton) return;  // the right click goes at release
  if (event->button() == Qt::MiddleButton) {
    orbiting_ = event->modifiers().testFlag(Qt::ShiftModifier);
    panning_ = !orbiting_;
  }
  // The drag of a zoom window stays within the view: this press is not sent on, and its release
  // returns before MouseUp as well.
  if (zoomWindow_ && event->button() == Qt::LeftButton) return;
  auto& host = window_->Host();
  if (event->button() == Qt::LeftButton) {
    auto v = View();
    host::Point3 p = v->WindowToView(at.x(), at.y());
    // Decided before the dispatcher gets the press, which may change what is running or selected.
    // Only a press that picks nothing, with no command running, can grow into a selection box.
    boxCandidate_ = !host.App().Tools().CommandRunning() &&
                    host::PickAt(*drawing_, *v, p.x, p.y, host.App().Aperture()).empty();
  }
  if (button) host.MouseDown(button, ShiftOf(event) & ~(host::kShiftLeftDown | host::kShiftRightDown | host::kShiftMiddleDown), at.x(), at.y());
  window_->SyncAfterInput();
}

void ViewWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  QPoint delta = at - lastAt_;
  lastAt_ = at;
  auto v = View();
  if (panning_ && v) {
    Pan(*v, delta.x(), delta.y());
    update();
  } else if (orbiting_ && v) {
    Orbit(*v, delta.x(), delta.y());
    update();
  }
  // Read after the pan or orbit above, so the coordinates reported belong to the view as it now
  // stands.
  if (v) {
    host::Point3 w = v->ViewToWorld(v->WindowToView(at.x(), at.y()));
    window_->UpdatePointer(w.x, w.y);
  }
  window_->Host().MouseMove(at.x(), at.y(), ShiftOf(event));
  TrackSnap(at);
  TrackBand(at, event->buttons());
  window_->SyncAfterInput();
}

void ViewWidget::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  auto& host = window_->Host();
  const bool dragged = (at - pressAt_).manhattanLength() > kDragPixels;
  int32_t shift = ShiftOf(event);
  if (event->button() == Qt::LeftButton) TrackBand(at, Qt::NoButton);
  if (event->button() == Qt::RightButton) {
    auto menu = host.RightClick(at.x(), at.y(), shift & ~host::kShiftRightDown);
    // A command that ended by itself (Escape, its own Finish) is known to have ended only
    // once it is asked: without asking, the view's own menu would never show again.
    auto& tools = host.App().Tools();
    if (!menu && tools.CommandRunning()) tools.Poll(tools.Current());
    window_->SyncAfterInput();
    if (menu)
      window_->ShowLocalMenu(*menu, mapToGlobal(at));
    else if (!tools.CommandRunning())
      window_->ShowHostMenu(mapToGlobal(at));
    return;
  }
  if (event->button() == Qt::LeftButton && zoomWindow_) {
    // The mode lasts for one press and release: a click without a drag ends it without zooming.
    zoomWindow_ = false;
    if (dragged) ZoomWindow(*View(), pressAt_.x(), pressAt_.y(), at.x(), at.y());
    update();
    return;
  }
  if (event->button() == Qt::MiddleButton) panning_ = orbiting_ = false;
  if (int16_t button = ButtonOf(event->button())) host.MouseUp(button, shift, at.x(), at.y());
  if (event->button() == Qt::LeftButton && boxCandidate_ && dragged)
    host.BoxSelect(pressAt_.x(), pressAt_.y(), at.x(), at.y(), (shift & host::kShiftKey) != 0);
  // A double-click brings a second release without a new press, so a flag left set here could
  // start a box from it.
  boxCandidate_ = false;
  window_->SyncAfterInput();
}

void ViewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends this event in place of the second press. Without passing it on, a middle drag begun
  // soon after a middle click would not pan or orbit.
  if (event->button() != Qt::LeftButton) {
    mousePressEvent(event);
    return;
  }
  const QPoint at = event->position().toPoint();
  pressAt_ = lastAt_ = at;
  window_->Host().SecondClick(at.x(), at.y(), ShiftOf(event) & host::kShiftKey);
  window_->SyncAfterInput();
}

void ViewWidget::wheelEvent(QWheelEvent* event) {
  KeepView();
  auto v = View();
  // One notch forward gives 1 and zooms by 1.25, two give 1.5625, one back gives 0.8. A purely
  // sideways turn gives 0 and is ignored.
  double notches = event->angleDelta().y() / static_cast<double>(kWheelNotch);
  if (!v || notches == 0) return;
  const QPointF at = event->position();
  ZoomAbout(*v, std::pow(kWheelZoom, notches), std::round(at.x()), std::round(at.y()));
  update();
}

void ViewWidget::keyPressEvent(QKeyEvent* event) {
  KeepView();
  int32_t vk = VirtualKey(event->key(), event->modifiers());
  if (!vk) return QWidget::keyPressEvent(event);
  window_->SendKey(vk, true, View() ? View()->WindowHandle() : 0);
}

void ViewWidget::keyReleaseEvent(QKeyEvent* event) {
  int32_t vk = VirtualKey(event->key(), event->modifiers());
  // While a key is held Qt can send repeated releases between the repeated presses. The repeated
  // presses are passed on, but only the real release is.
  if (!vk || event->isAutoRepeat()) return QWidget::keyReleaseEvent(event);
  window_->SendKey(vk, false, View() ? View()->WindowHandle() : 0);
}

}  // namespace hostwin
