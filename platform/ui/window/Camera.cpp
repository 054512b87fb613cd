/*
 * Works out the matrix and scale of a drawing view. A camera direction becomes three perpendicular
 * unit axes with z towards the eye, while fitting, zooming, panning and orbiting multiply a move
 * or turn onto the left of the current matrix, so that it acts in view coordinates. The scale is
 * view units per window pixel, so a smaller scale shows the drawing larger.
 */
#include "Camera.h"

#include <algorithm>
#include <cmath>

#include "DrawnLines.h"

namespace hostwin {

using host::Box3;
using host::Matrix4;
using host::Point3;

namespace {

Point3 Sub(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point3 Cross(const Point3& a, const Point3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Point3 Scaled(const Point3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Length(const Point3& a) { return std::sqrt(Dot(a, a)); }

// Below this length a direction counts as zero (an up along the viewing direction).
constexpr double kTinyDirection = 1e-9;

// The part of `up` perpendicular to the unit direction `z`, normalised; nothing when
// there is none.
std::optional<Point3> PerpendicularUp(const Point3& up, const Point3& z) {
  Point3 u = Sub(up, Scaled(z, Dot(up, z)));
  double len = Length(u);
  // Written as a negated comparison so that a NaN length is refused as well.
  if (!(len > kTinyDirection)) return std::nullopt;
  return Scaled(u, 1 / len);
}

// The world direction of a view axis.
Point3 ViewAxis(const host::View& view, const Point3& axis) {
  // Taking away the image of the origin removes the view's translation and leaves a pure
  // direction.
  return Sub(view.ViewToWorld(axis), view.ViewToWorld({0, 0, 0}));
}

}  // namespace

CameraVectors StandardCamera(StandardView view) {
  switch (view) {
    case StandardView::Front: return {{0, -1, 0}, {0, 0, 1}};
    case StandardView::Right: return {{1, 0, 0}, {0, 0, 1}};
    case StandardView::IsoSE: return {{1, -1, 1}, {0, 0, 1}};
    case StandardView::IsoSW: return {{-1, -1, 1}, {0, 0, 1}};
    case StandardView::Top:
    case StandardView::Lathe: break;
  }
  return {{0, 0, 1}, {0, 1, 0}};
}

void SetCamera(host::View& view, const Point3& eye, const Point3& up, const Point3& target) {
  double len = Length(eye);
  if (!(len > kTinyDirection)) return;  // no direction: the view stays as it is
  Point3 z = Scaled(eye, 1 / len);
  auto y = PerpendicularUp(up, z);
  // The fallbacks use the view's present axes. Turning from Front to the direction (0, 0, 1) with
  // up (0, 0, 1), the given up and the old y are both parallel to it, so the old z, (0, -1, 0),
  // becomes the up.
  if (!y) y = PerpendicularUp(ViewAxis(view, {0, 1, 0}), z);
  if (!y) y = PerpendicularUp(ViewAxis(view, {0, 0, 1}), z);  // looking along the old up
  if (!y) return;
  // y cross z keeps the axes right-handed: for Top, (0, 1, 0) cross (0, 0, 1) gives (1, 0, 0).
  Point3 x = Cross(*y, z);
  Matrix4 m;
  const Point3 rows[3] = {x, *y, z};
  for (int r = 0; r < 3; ++r) {
    m.At(r, 0) = rows[r].x;
    m.At(r, 1) = rows[r].y;
    m.At(r, 2) = rows[r].z;
    // The fourth column brings the target to the view's origin, since each row's product with the
    // target cancels out.
    m.At(r, 3) = -Dot(rows[r], target);
  }
  view.SetViewMatrix(m);
}

void SetStandardView(host::View& view, StandardView standard) {
  CameraVectors c = StandardCamera(standard);
  SetCamera(view, c.eye, c.up, view.CameraTarget());
}

std::optional<Box3> ShownViewBox(const host::Drawing& d, const host::View& view) {
  Box3 box;
  for (const auto& g : d.Graphics().Live()) {
    auto layer = d.Layers().Item(g->Layer());
    // A graphic whose layer is not found counts as shown; lights never widen the box.
    if (!g->Visible() || (layer && !layer->Visible()) || host::IsLight(*g)) continue;
    Box3 b = g->BoundingBox();
    if (b.IsEmpty()) continue;
    // Bits 0, 1 and 2 pick max or min in x, y and z: corner 5 is max x, min y, max z. All eight
    // are needed because in a turned view any of them can lie outermost.
    for (int corner = 0; corner < 8; ++corner)
      box.Add(view.WorldToView({corner & 1 ? b.max.x : b.min.x, corner & 2 ? b.max.y : b.min.y,
                                corner & 4 ? b.max.z : b.min.z}));
  }
  if (box.IsEmpty()) return std::nullopt;
  return box;
}

// The share of the window on each side that Fit leaves free.
constexpr double kFitMargin = 0.05;

void Fit(const host::Drawing& d, host::View& view) {
  auto box = ShownViewBox(d, view);
  if (!box) return;
  const double usable = 1 - 2 * kFitMargin;
  double w = box->max.x - box->min.x, h = box->max.y - box->min.y;
  // The larger ratio lets both sides fit: a 90 by 45 box in a 100 by 100 window gives max(90 / 90,
  // 45 / 90) = 1.
  double scale = std::max(w / (view.Width() * usable), h / (view.Height() * usable));
  if (!(scale > 0)) scale = view.Scale();  // a single point: keep the scale
  Point3 centre{(box->min.x + box->max.x) / 2, (box->min.y + box->max.y) / 2, 0};
  view.SetViewMatrix(Matrix4::Translation(-centre.x, -centre.y, 0) * view.ViewMatrix());
  view.SetWindow(view.Width(), view.Height(), scale);
}

void ZoomAbout(host::View& view, double factor, double px, double py) {
  if (!(factor > 0)) return;
  Point3 before = view.WindowToView(px, py);
  view.SetWindow(view.Width(), view.Height(), view.Scale() / factor);
  Point3 after = view.WindowToView(px, py);
  // The new scale changes which view point lies under the pixel, and this move makes up for it: if
  // view x goes from 100 to 50, the drawing shifts by -50 and the old point is under the pixel
  // again.
  view.SetViewMatrix(Matrix4::Translation(after.x - before.x, after.y - before.y, 0) * view.ViewMatrix());
}

void Pan(host::View& view, double dx, double dy) {
  const double s = view.Scale();
  // Window y grows downwards and view y upwards, hence the minus; the scale turns pixels into view
  // units.
  view.SetViewMatrix(Matrix4::Translation(dx * s, -dy * s, 0) * view.ViewMatrix());
}

void ZoomWindow(host::View& view, double x0, double y0, double x1, double y1) {
  double w = std::fabs(x1 - x0), h = std::fabs(y1 - y0);
  if (w < 1 || h < 1) return;
  // The corners must be converted before SetWindow changes the scale they are measured with.
  Point3 a = view.WindowToView(x0, y0), b = view.WindowToView(x1, y1);
  Point3 centre{(a.x + b.x) / 2, (a.y + b.y) / 2, 0};
  double scale = std::max(w / view.Width(), h / view.Height()) * view.Scale();
  view.SetViewMatrix(Matrix4::Translation(-centre.x, -centre.y, 0) * view.ViewMatrix());
  view.SetWindow(view.Width(), view.Height(), scale);
}

// Radians of turn per pixel of an orbit drag.
constexpr double kOrbitPerPixel = 0.01;

void Orbit(host::View& view, double dx, double dy) {
  Matrix4 turn = Matrix4::Rotation(dx * kOrbitPerPixel, {0, 1, 0}, {0, 0, 0}) *
                 Matrix4::Rotation(dy * kOrbitPerPixel, {1, 0, 0}, {0, 0, 0});
  view.SetViewMatrix(turn * view.ViewMatrix());
}

}  // namespace hostwin
