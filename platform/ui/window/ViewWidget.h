#pragma once
// The drawing view widget: it keeps its host::View in step with its size (logical
// pixels, so high-DPI screens give the same window coordinates) and shows the view's
// image. Mouse, wheel and keys go to the dispatcher as whole logical pixels; what the
// view does itself is zooming, panning, orbiting and the zoom window.
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "Drawing.h"
#include "ViewPainter.h"

namespace hostwin {

class HostWindow;

class ViewWidget : public QWidget {
  Q_OBJECT

 public:
  ViewWidget(HostWindow* window, std::shared_ptr<host::Drawing> drawing, QWidget* parent = nullptr);
  std::shared_ptr<host::Drawing> Drawing() const { return drawing_; }
  std::shared_ptr<host::View> View() const { return drawing_->ActiveView(); }
  // The image of the last paint.
  const QImage& Image() const { return image_; }
  // Paints the view into its image now (what a paint event shows).
  const QImage& Render();
  // The host's own transient modes: a zoom window waiting for its rectangle, a box.
  void StartZoomWindow() { zoomWindow_ = true; }
  void EndTransientModes();
  // Paints the view into its image (inside the dispatcher's paint of the active view).
  void PaintImage();
  // The drawing is fitted again at every new size of the widget until the user first
  // zooms, pans or clicks in it: a drawing opened before its window was shown is then
  // fitted to the size the window finally takes.
  void FitUntilTouched() { fitUntilTouched_ = true; }
  void KeepView() { fitUntilTouched_ = false; }
  // The point a click at the cursor would take while a command runs (world coordinates):
  // where the snap finds one, a square; in Free mode the cursor's own point, a cross, so
  // that a click on a circle's edge shows it lands there and not at the centre.
  std::optional<host::Point3> SnapMarker() const { return snapMarker_; }
  bool SnapMarkerIsFree() const { return snapFree_; }
  // The painter's kept scene (how often a repaint had to draw the whole drawing).
  const SceneCache& Scene() const { return scene_; }
  // Draws over the view's image at each paint, after the snap marker: transient marks
  // (a rubber band, a pick's immediate highlight) that change without the drawing.
  // Call update() when what it draws changes.
  void SetOverlay(std::function<void(QPainter&)> overlay) {
    overlay_ = std::move(overlay);
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  int32_t ShiftOf(const QMouseEvent* event) const;
  void TrackSnap(const QPoint& at);
  void PaintSnapMarker(QPainter& p) const;
  // The rubber band of a box selection or zoom window while the left button drags it.
  void TrackBand(const QPoint& at, Qt::MouseButtons buttons);
  HostWindow* window_;
  std::shared_ptr<host::Drawing> drawing_;
  QImage image_;
  SceneCache scene_;
  std::function<void(QPainter&)> overlay_;
  bool zoomWindow_ = false;
  bool fitUntilTouched_ = false;
  bool boxCandidate_ = false;
  bool banding_ = false;
  bool panning_ = false, orbiting_ = false;
  QPoint pressAt_, lastAt_;
  std::optional<host::Point3> snapMarker_;
  bool snapFree_ = false;
};

}  // namespace hostwin
