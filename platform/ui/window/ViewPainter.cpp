// The view painter: graphics in collection order, children after their parent; fills,
// pen styles, points, the selection and highlight; shaded solids behind a depth buffer.
#include "ViewPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "DrawnLines.h"
#include "PickIndex.h"
#include "Solids.h"

namespace hostwin {

using host::Graphic;
using host::Point3;

namespace {

// The cross of a point graphic when neither it nor the drawing gives "$POINTSIZE".
constexpr double kDefaultPointPixels = 5;
// Grid dots closer than this many pixels are left out.
constexpr double kMinGridPixels = 8;
// Dash patterns in pen widths, before "PenScale".
const QVector<qreal> kDashPattern{6, 4};
const QVector<qreal> kDotPattern{1, 3};
// Hatch spacing in pixels for a "BrushScale" of 1.
constexpr double kHatchPixels = 8;
// The shading of solids: the base share of light, and the light's direction in view
// coordinates, at the viewer and a little above and to the left of the eye, so the faces
// of a box seen along a diagonal do not all catch the same light.
constexpr double kAmbient = 0.25;
const Point3 kLightDirection{-0.3, 0.5, 1.0};
// The colour of a shaded solid whose pen is 0.
constexpr int32_t kNeutralSolid = 0xB4B4B4;

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// A property by name without regard to case; empty when missing.
com::Variant PropertyNoCase(const host::Properties& p, const std::string& name) {
  const std::string want = Lower(name);
  for (const auto& [n, v] : p.Entries())
    if (Lower(n) == want) return v;
  return {};
}

std::string TextOf(const com::Variant& v) {
  try {
    return v.IsEmpty() ? std::string() : v.ToString();
  } catch (const com::ComError&) {  // an object or array: no text
    return {};
  }
}

std::optional<double> NumberOf(const com::Variant& v) {
  if (!v.IsNumeric() && !v.IsString()) return std::nullopt;
  try {
    double d = v.ToDouble();
    return std::isfinite(d) ? std::optional(d) : std::nullopt;
  } catch (const com::ComError&) {  // a text that is no number
    return std::nullopt;
  }
}

bool IsTrue(const com::Variant& v) {
  auto n = NumberOf(v);
  return n && *n != 0;
}

struct Context {
  QPainter& painter;
  const host::Drawing& drawing;
  const host::View& view;
  const PaintStyle& style;
  double tolerance;
  std::vector<const Graphic*> selected;
  const Graphic* highlight;

  QPointF Pixel(const Point3& world) const {
    double px, py;
    view.ViewToWindow(view.WorldToView(world), px, py);
    return {px, py};
  }
};

bool LayerShown(const host::Drawing& d, const Graphic& g) {
  auto layer = d.Layers().Item(g.Layer());
  return !layer || layer->Visible();
}

QPen PenOf(const Context& c, const Graphic& g, QColor colour, double extraWidth) {
  double width = std::max(1.0, g.PenWidth() / c.view.Scale()) + extraWidth;
  QPen pen(colour, width < 1.5 ? 0 : width);
  std::string style = Lower(TextOf(g.GetProperty("PenStyle")));
  double scale = NumberOf(g.GetProperty("PenScale")).value_or(1);
  if (!(scale > 0)) scale = 1;
  QVector<qreal> pattern;
  if (style == "hidden" || style == "dashed") pattern = kDashPattern;
  if (style == "dot") pattern = kDotPattern;
  if (!pattern.isEmpty()) {
    for (auto& p : pattern) p *= scale;
    pen.setDashPattern(pattern);
  }
  return pen;
}

QPainterPath OutlinePath(const Context& c, const std::vector<host::Stroke>& strokes) {
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  for (const auto& s : strokes) {
    if (s.size() < 3) continue;
    path.moveTo(c.Pixel(s.front()));
    for (size_t i = 1; i < s.size(); ++i) path.lineTo(c.Pixel(s[i]));
    path.closeSubpath();
  }
  return path;
}

void Hatch(Context& c, const QPainterPath& path, QColor colour, double spacing, bool cross) {
  QPainter& p = c.painter;
  p.save();
  p.setClipPath(path);
  p.setPen(QPen(colour, 0));
  QRectF r = path.boundingRect();
  const double span = r.width() + r.height();
  for (double t = 0; t <= span; t += spacing) {
    p.drawLine(QPointF(r.left() + t, r.bottom()), QPointF(r.left() + t - r.height(), r.top()));
    if (cross) p.drawLine(QPointF(r.left() + t - r.height(), r.bottom()), QPointF(r.left() + t, r.top()));
  }
  p.restore();
}

// "BrushStyle" fills of a closed outline: SOLID in "BrushColor", ANSI31 and ANSI36
// hatches; an unknown style draws the outline only.
void Fill(Context& c, const Graphic& g, const std::vector<host::Stroke>& strokes, QColor pen) {
  std::string brush = Lower(TextOf(g.GetProperty("BrushStyle")));
  if (brush.empty()) return;
  QPainterPath path = OutlinePath(c, strokes);
  if (path.isEmpty()) return;
  double scale = NumberOf(g.GetProperty("BrushScale")).value_or(1);
  if (!(scale > 0)) scale = 1;
  if (brush == "solid") {
    auto colour = NumberOf(g.GetProperty("BrushColor"));
    c.painter.fillPath(path, PenColour(colour ? static_cast<int32_t>(*colour) : g.PenColor(), c.style.dark));
  } else if (brush == "ansi31" || brush == "ansi36") {
    Hatch(c, path, pen, std::max(3.0, kHatchPixels * scale), brush == "ansi36");
  }
}

void DrawStrokes(Context& c, const std::vector<host::Stroke>& strokes, const QPen& pen) {
  c.painter.setPen(pen);
  for (const auto& s : strokes) {
    if (s.size() == 1) {
      c.painter.drawPoint(c.Pixel(s.front()));
      continue;
    }
    QPolygonF poly;
    poly.reserve(static_cast<int>(s.size()));
    for (const auto& p : s) poly << c.Pixel(p);
    c.painter.drawPolyline(poly);
  }
}

double PointPixels(const Context& c, const Graphic& g) {
  for (const auto* props : {&g.Properties(), &c.drawing.Properties()}) {
    auto size = NumberOf(PropertyNoCase(*props, "$POINTSIZE"));
    if (size && *size > 0) return *size / c.view.Scale();
  }
  return kDefaultPointPixels;
}

void DrawPoint(Context& c, const Graphic& g, const QPen& pen) {
  auto strokes = host::DrawnLines(g, c.tolerance);
  if (strokes.empty() || strokes.front().empty()) return;
  QPointF at = c.Pixel(strokes.front().front());
  double arm = PointPixels(c, g) / 2;
  c.painter.setPen(pen);
  c.painter.drawLine(at - QPointF(arm, 0), at + QPointF(arm, 0));
  c.painter.drawLine(at - QPointF(0, arm), at + QPointF(0, arm));
}

bool IsSelected(const Context& c, const Graphic& g) {
  return std::find(c.selected.begin(), c.selected.end(), &g) != c.selected.end() ||
         IsTrue(g.GetProperty("Selected"));
}

void PaintGraphic(Context& c, const Graphic& g, bool parentSelected) {
  if (!g.Visible() || g.Deleted() || !LayerShown(c.drawing, g)) return;
  bool selected = parentSelected || IsSelected(c, g);
  bool highlighted = c.highlight == &g;
  QColor colour = PenColour(g.PenColor(), c.style.dark);
  double extra = 0;
  if (selected) colour = kSelectionColour;
  if (highlighted) {
    colour = kHighlightColour;
    extra = 2;
  }
  QPen pen = PenOf(c, g, colour, extra);
  if (selected && !highlighted) pen.setStyle(Qt::DashLine);
  if (Lower(g.TypeName()) == "wfw30point") {
    DrawPoint(c, g, pen);
  } else if (solids::DrawsAsSolid(g)) {
    // Shaded, the solid is drawn behind the depth buffer; as wires, by its feature edges.
    if (!c.style.shaded) DrawStrokes(c, host::DrawnLines(g, c.tolerance), pen);
  } else {
    auto strokes = host::DrawnLines(g, c.tolerance);
    if (g.Closed()) Fill(c, g, strokes, colour);
    DrawStrokes(c, strokes, pen);
  }
  for (const auto& child : g.Graphics().Live())
    if (host::DrawsAsChild(*child)) PaintGraphic(c, *child, selected);
}

// ---------------------------------------------------------------- shaded solids

struct DepthBuffer {
  int width, height;
  std::vector<float> depth;
  DepthBuffer(int w, int h) : width(w), height(h), depth(static_cast<size_t>(w) * h, -std::numeric_limits<float>::infinity()) {}
};

// Fills one triangle given in window pixels (x, y) with its view depth z (larger is
// nearer), keeping only the nearest surface at each pixel.
void Rasterise(QImage& image, DepthBuffer& buffer, const Point3 (&t)[3], QRgb colour) {
  double minX = std::floor(std::min({t[0].x, t[1].x, t[2].x})), maxX = std::ceil(std::max({t[0].x, t[1].x, t[2].x}));
  double minY = std::floor(std::min({t[0].y, t[1].y, t[2].y})), maxY = std::ceil(std::max({t[0].y, t[1].y, t[2].y}));
  int x0 = std::max(0, static_cast<int>(minX)), x1 = std::min(buffer.width - 1, static_cast<int>(maxX));
  int y0 = std::max(0, static_cast<int>(minY)), y1 = std::min(buffer.height - 1, static_cast<int>(maxY));
  double area = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y);
  if (std::fabs(area) < 1e-12) return;
  for (int y = y0; y <= y1; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = x0; x <= x1; ++x) {
      double px = x + 0.5, py = y + 0.5;
      double w0 = ((t[1].x - px) * (t[2].y - py) - (t[2].x - px) * (t[1].y - py)) / area;
      double w1 = ((t[2].x - px) * (t[0].y - py) - (t[0].x - px) * (t[2].y - py)) / area;
      double w2 = 1 - w0 - w1;
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      auto z = static_cast<float>(w0 * t[0].z + w1 * t[1].z + w2 * t[2].z);
      float& d = buffer.depth[static_cast<size_t>(y) * buffer.width + x];
      if (z <= d) continue;
      d = z;
      line[x] = colour;
    }
  }
}

void CollectSolids(const Context& c, const Graphic& g, std::vector<host::GraphicPtr>& out) {
  if (!g.Visible() || g.Deleted() || !LayerShown(c.drawing, g)) return;
  if (solids::DrawsAsSolid(g))
    out.push_back(std::const_pointer_cast<Graphic>(std::static_pointer_cast<const Graphic>(g.shared_from_this())));
  for (const auto& child : g.Graphics().Live())
    if (host::DrawsAsChild(*child)) CollectSolids(c, *child, out);
}

void PaintShaded(QImage& image, const Context& c, const std::vector<host::GraphicPtr>& shown) {
  std::vector<host::GraphicPtr> solids;
  for (const auto& g : shown) CollectSolids(c, *g, solids);
  if (solids.empty()) return;
  DepthBuffer buffer(image.width(), image.height());
  double ll = std::sqrt(kLightDirection.x * kLightDirection.x + kLightDirection.y * kLightDirection.y +
                        kLightDirection.z * kLightDirection.z);
  for (const auto& g : solids) {
    solids::Mesh mesh = solids::TriangleMesh({g});
    QColor base = PenColour(g->PenColor() == 0 ? kNeutralSolid : g->PenColor(), false);
    for (const auto& tri : mesh.triangles) {
      Point3 v[3], w[3];
      for (int i = 0; i < 3; ++i) {
        v[i] = c.view.WorldToView(mesh.vertices[tri[static_cast<size_t>(i)]]);
        double px, py;
        c.view.ViewToWindow(v[i], px, py);
        w[i] = {px, py, v[i].z};
      }
      Point3 a{v[1].x - v[0].x, v[1].y - v[0].y, v[1].z - v[0].z};
      Point3 b{v[2].x - v[0].x, v[2].y - v[0].y, v[2].z - v[0].z};
      Point3 n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
      double nl = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
      if (!(nl > 0)) continue;
      double lit = std::fabs(n.x * kLightDirection.x + n.y * kLightDirection.y + n.z * kLightDirection.z) / (nl * ll);
      double k = kAmbient + (1 - kAmbient) * lit;
      QRgb colour = qRgb(static_cast<int>(base.red() * k), static_cast<int>(base.green() * k),
                         static_cast<int>(base.blue() * k));
      Rasterise(image, buffer, w, colour);
    }
  }
}

// ---------------------------------------------------------------- decorations

void PaintGrid(Context& c) {
  if (c.style.snapMode != 4) return;
  com::Variant step = c.drawing.Properties().Get("$GRIDMSORTHOSTEP");
  if (!step.IsArray() || step.ArrayRef().size() < 2) return;
  auto sx = NumberOf(step.ArrayRef()[0]), sy = NumberOf(step.ArrayRef()[1]);
  if (!sx || !sy || *sx <= 0 || *sy <= 0) return;
  const double s = c.view.Scale();
  if (*sx / s < kMinGridPixels || *sy / s < kMinGridPixels) return;
  Point3 a = c.view.ViewToWorld(c.view.WindowToView(0, c.view.Height()));
  Point3 b = c.view.ViewToWorld(c.view.WindowToView(c.view.Width(), 0));
  QColor colour = c.style.dark ? QColor(96, 96, 96) : QColor(160, 160, 160);
  c.painter.setPen(QPen(colour, 0));
  for (double x = std::ceil(std::min(a.x, b.x) / *sx) * *sx; x <= std::max(a.x, b.x); x += *sx)
    for (double y = std::ceil(std::min(a.y, b.y) / *sy) * *sy; y <= std::max(a.y, b.y); y += *sy)
      c.painter.drawPoint(c.Pixel({x, y, 0}));
}

void PaintLatheAxis(Context& c) {
  QPointF origin = c.Pixel({0, 0, 0});
  QPen pen(PenColour(0, c.style.dark), 0);
  pen.setDashPattern({12, 3, 2, 3});
  c.painter.setPen(pen);
  c.painter.drawLine(QPointF(0, origin.y()), QPointF(c.view.Width(), origin.y()));
  c.painter.drawText(QPointF(8, c.view.Height() - 24), QString::fromUtf8("X \u2191"));
  c.painter.drawText(QPointF(8, c.view.Height() - 8), QString::fromUtf8("Z \u2192"));
}

void PaintPaperMark(Context& c) {
  if (c.view.SpaceMode() == 1) return;
  c.painter.setPen(QPen(PenColour(0, c.style.dark), 0));
  c.painter.drawText(QRectF(0, 4, c.view.Width() - 8, 20), Qt::AlignRight | Qt::AlignTop, "PAPER");
}

}  // namespace

QColor PenColour(int32_t value, bool dark) {
  const QColor contrast = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
  if (value == 0) return contrast;
  auto v = static_cast<uint32_t>(value);
  const QColor colour(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                      static_cast<int>((v >> 16) & 0xFF));
  // A pen of the background's own colour (white lines of a drawing made for a dark
  // screen) would vanish: it is drawn in the contrasting colour.
  return colour == (dark ? kDarkBackground : kLightBackground) ? contrast : colour;
}

void SetRendered(host::View& view, const host::RenderType& type, bool on) {
  if (on)
    type.RenderView(view);
  else
    view.RenderJob()->EndRender();
}

bool IsRendered(host::View& view) {
  return view.RenderJob()->Status() == 1;
}

// The top-level graphics that may show in the image, in drawing order: those the
// drawing's pick index finds about the window centre within half the window's larger
// side, and a margin for pens and point crosses. Off-screen graphics are not walked.
std::vector<host::GraphicPtr> OnScreen(const host::Drawing& d, const host::View& view, const QImage& image) {
  constexpr double kMarginPixels = 64;
  const double side = std::max({static_cast<double>(view.Width()), static_cast<double>(view.Height()),
                                static_cast<double>(image.width()), static_cast<double>(image.height())});
  return d.Picks().Near(view, 0, 0, (side / 2 + kMarginPixels) * view.Scale());
}

void PaintView(QImage& image, const host::Drawing& d, const host::View& view, const PaintStyle& style) {
  image.fill(style.dark ? kDarkBackground : kLightBackground);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  Context c{painter, d, view, style, view.Scale() / 2, {}, d.Highlight().get()};
  for (const auto& g : const_cast<host::Drawing&>(d).Selection().Live()) c.selected.push_back(g.get());
  PaintGrid(c);
  const std::vector<host::GraphicPtr> shown = OnScreen(d, view, image);
  if (style.shaded) {
    painter.end();
    PaintShaded(image, c, shown);
    painter.begin(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
  }
  for (const auto& g : shown) PaintGraphic(c, *g, false);
  if (style.lathe) PaintLatheAxis(c);
  PaintPaperMark(c);
}

}  // namespace hostwin
