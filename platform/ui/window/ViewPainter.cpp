// The view painter: graphics in collection order, children after their parent (wider pens
// over narrower siblings); fills, pen styles, points, the selection and highlight; shaded
// solids behind a depth buffer.
#include "ViewPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>
#include <functional>
#include <map>
#include <numbers>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "AsciiText.h"
#include "DrawnLines.h"
#include "KeptLooks.h"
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
// Hatch spacing in pixels for a "BrushScale" of 1.
constexpr double kHatchPixels = 8;
// The shading of solids: the base share of light, and the light's direction in view
// coordinates, at the viewer and a little above and to the left of the eye, so the faces
// of a box seen along a diagonal do not all catch the same light.
constexpr double kAmbient = 0.25;
const Point3 kLightDirection{-0.3, 0.5, 1.0};
// The colour of a shaded solid whose pen is 0.
constexpr int32_t kNeutralSolid = 0xB4B4B4;
// Graphics that may show are looked for within half the window's larger side of its
// centre and this margin, which covers pens and point crosses.
constexpr double kMarginPixels = 64;
// A sibling drawn with a wider pen than others is drawn at least this many pixels wider
// than the next narrower one, so an emphasised move shows at any zoom.
constexpr double kWiderPixels = 2;
// A graphic with this many children or more (a toolpath's moves) finds the children that
// may show through an index of runs of consecutive children: consecutive moves lie
// together, so a paint passes over whole runs off the window at once.
constexpr size_t kIndexedChildren = 64;
constexpr size_t kRunLength = 16;

struct Context {
  QPainter& painter;
  const host::Drawing& drawing;
  const host::View& view;
  const PaintStyle& style;
  double tolerance;
  // The square about the window's centre, in view units, within which graphics may show.
  double reach;
  std::unordered_set<const Graphic*> selected;
  const Graphic* highlight;

  // The pen last given to the painter: a graphic with the same one sets none.
  struct PenKey {
    QColor colour;
    double width = 0;
    QVector<qreal> dashes;
    bool dashed = false;
    bool operator==(const PenKey&) const = default;
  };
  std::optional<PenKey> pen;
  // The layer last asked about, and whether it shows.
  std::optional<std::pair<std::string, bool>> layer;
  // The drawing's "$POINTSIZE", once read.
  std::optional<std::optional<double>> drawingPointSize;
  std::vector<QPointF> polyline;

  QPointF Pixel(const Point3& world) const {
    double px, py;
    view.ViewToWindow(view.WorldToView(world), px, py);
    return {px, py};
  }
};

using looks::NumberOf;
using looks::PropertyNoCase;
using looks::TextOf;

bool LayerShown(const host::Drawing& d, const Graphic& g) {
  auto layer = d.Layers().Item(g.Layer());
  return !layer || layer->Visible();
}

// Whether the named layer shows, as LayerShown, asked once for a run of graphics on it.
bool LayerShown(Context& c, const std::string& name) {
  if (!c.layer || c.layer->first != name) {
    auto layer = c.drawing.Layers().Item(name);
    c.layer = std::make_pair(name, !layer || layer->Visible());
  }
  return c.layer->second;
}

// A pen width in pixels: at least one.
double PenPixels(const Context& c, double penWidth) {
  const double w = penWidth / c.view.Scale();
  return std::isfinite(w) ? std::max(1.0, w) : 1.0;
}

double WidthOf(const looks::Item& item) {
  return std::isfinite(item.penWidth) ? item.penWidth : 0.0;
}

void UsePen(Context& c, Context::PenKey key) {
  key.width = key.width < 1.5 ? 0 : key.width;
  if (c.pen && *c.pen == key) return;
  QPen pen(key.colour, key.width);
  if (!key.dashes.isEmpty()) pen.setDashPattern(key.dashes);
  if (key.dashed) pen.setStyle(Qt::DashLine);
  c.painter.setPen(pen);
  c.pen = std::move(key);
}

QPainterPath OutlinePath(const Context& c, const looks::KeptLook& k, const looks::Item& item) {
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  for (uint32_t i = item.strokeBegin; i < item.strokeEnd; ++i) {
    const looks::StrokeRef& s = k.strokes[i];
    if (s.end - s.begin < 3) continue;
    path.moveTo(c.Pixel(k.points[s.begin]));
    for (uint32_t p = s.begin + 1; p < s.end; ++p) path.lineTo(c.Pixel(k.points[p]));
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
void Fill(Context& c, const looks::KeptLook& k, const looks::Item& item, QColor pen) {
  if (item.brush == looks::Brush::None) return;
  QPainterPath path = OutlinePath(c, k, item);
  if (path.isEmpty()) return;
  if (item.brush == looks::Brush::Solid) {
    const int32_t colour = item.brushColour ? static_cast<int32_t>(*item.brushColour) : item.penColor;
    c.painter.fillPath(path, PenColour(colour, c.style.dark));
  } else if (item.brush == looks::Brush::Ansi31 || item.brush == looks::Brush::Ansi36) {
    Hatch(c, path, pen, std::max(3.0, kHatchPixels * item.brushScale), item.brush == looks::Brush::Ansi36);
  }
}

void DrawStrokes(Context& c, const looks::KeptLook& k, const looks::Item& item, const Context::PenKey& pen) {
  UsePen(c, pen);
  for (uint32_t i = item.strokeBegin; i < item.strokeEnd; ++i) {
    const looks::StrokeRef& s = k.strokes[i];
    if (s.end - s.begin == 1) {
      c.painter.drawPoint(c.Pixel(k.points[s.begin]));
      continue;
    }
    if (s.end == s.begin) continue;
    c.polyline.clear();
    for (uint32_t p = s.begin; p < s.end; ++p) c.polyline.push_back(c.Pixel(k.points[p]));
    c.painter.drawPolyline(c.polyline.data(), static_cast<int>(c.polyline.size()));
  }
}

double PointPixels(Context& c, const looks::Item& item) {
  if (item.pointSize) return *item.pointSize / c.view.Scale();
  if (!c.drawingPointSize) {
    auto size = looks::NumberOf(looks::PropertyNoCase(c.drawing.Properties(), "$POINTSIZE"));
    c.drawingPointSize = size && *size > 0 ? size : std::nullopt;
  }
  return *c.drawingPointSize ? **c.drawingPointSize / c.view.Scale() : kDefaultPointPixels;
}

void DrawPoint(Context& c, const looks::KeptLook& k, const looks::Item& item, const Context::PenKey& pen) {
  if (item.strokeBegin == item.strokeEnd) return;
  const looks::StrokeRef& first = k.strokes[item.strokeBegin];
  if (first.begin == first.end) return;
  QPointF at = c.Pixel(k.points[first.begin]);
  double arm = PointPixels(c, item) / 2;
  UsePen(c, pen);
  c.painter.drawLine(at - QPointF(arm, 0), at + QPointF(arm, 0));
  c.painter.drawLine(at - QPointF(0, arm), at + QPointF(0, arm));
}

// ---------------------------------------------------------------- children in the window

// A world box onto the x and y axes of an affine view (translation included).
struct ViewRect {
  double x0, y0, x1, y1;
};

bool ViewAffine(const host::Matrix4& m) {
  return m.At(3, 0) == 0 && m.At(3, 1) == 0 && m.At(3, 2) == 0 && m.At(3, 3) == 1;
}

ViewRect Project(const host::Matrix4& m, const host::Box3& b) {
  ViewRect r{m.At(0, 3), m.At(1, 3), m.At(0, 3), m.At(1, 3)};
  const double lo[3] = {b.min.x, b.min.y, b.min.z}, hi[3] = {b.max.x, b.max.y, b.max.z};
  for (int i = 0; i < 3; ++i) {
    double a = m.At(0, i) * lo[i], e = m.At(0, i) * hi[i];
    r.x0 += std::min(a, e);
    r.x1 += std::max(a, e);
    a = m.At(1, i) * lo[i];
    e = m.At(1, i) * hi[i];
    r.y0 += std::min(a, e);
    r.y1 += std::max(a, e);
  }
  return r;
}

// Where the children of one graphic lie: a box per child, and a box per run of
// kRunLength boxes of the level below, up to a single run. Built from the children's
// drawn boxes, so it holds while the graphic's drawn revision stays; pens, visibility
// and layers are read at each paint.
class ChildRuns {
 public:
  explicit ChildRuns(const Graphic& g)
      : revision_(g.DrawnRevision()), count_(g.Graphics().All().size()) {
    std::vector<Node> level;
    level.reserve(count_);
    for (const auto& child : g.Graphics().All()) {
      std::optional<host::Box3> box = host::DrawnBox(*child);
      level.push_back({box.value_or(host::Box3{}), !box});
    }
    levels_.push_back(std::move(level));
    while (levels_.back().size() > kRunLength) {
      const std::vector<Node>& below = levels_.back();
      std::vector<Node> runs((below.size() + kRunLength - 1) / kRunLength);
      for (size_t i = 0; i < below.size(); ++i) {
        Node& run = runs[i / kRunLength];
        run.box.AddBox(below[i].box);
        run.anywhere = run.anywhere || below[i].anywhere;
      }
      levels_.push_back(std::move(runs));
    }
  }

  bool Fits(const Graphic& g) const {
    return revision_ == g.DrawnRevision() && count_ == g.Graphics().All().size();
  }

  // The children (by their place in the collection, deleted ones counted) whose boxes
  // meet the square of half-side `reach` about the view's centre, in order.
  std::vector<size_t> InWindow(const host::Matrix4& m, double reach) const {
    std::vector<size_t> out;
    Walk(m, reach, levels_.size() - 1, 0, out);
    return out;
  }

 private:
  struct Node {
    host::Box3 box;
    bool anywhere = false;  // not measured: it may draw anywhere
  };
  void Walk(const host::Matrix4& m, double reach, size_t level, size_t at,
            std::vector<size_t>& out) const {
    const std::vector<Node>& nodes = levels_[level];
    const size_t end =
        level + 1 == levels_.size() ? nodes.size() : std::min(nodes.size(), at + kRunLength);
    for (size_t i = at; i < end; ++i) {
      const Node& n = nodes[i];
      if (!n.anywhere) {
        if (n.box.IsEmpty()) continue;
        const ViewRect r = Project(m, n.box);
        if (r.x0 > reach || r.x1 < -reach || r.y0 > reach || r.y1 < -reach) continue;
      }
      if (level == 0)
        out.push_back(i);
      else
        Walk(m, reach, level - 1, i * kRunLength, out);
    }
  }

  uint64_t revision_;
  size_t count_;
  std::vector<std::vector<Node>> levels_;
};

// The runs of the graphics painted lately, kept while their graphics live and draw the
// same. Views paint on the window's thread, screenshots on others: one lock.
std::shared_ptr<const ChildRuns> RunsOf(const Graphic& g) {
  constexpr size_t kSweepAt = 32, kKeptAtMost = 128;
  struct Kept {
    std::weak_ptr<const com::Object> owner;
    std::shared_ptr<const ChildRuns> runs;
  };
  static std::mutex lock;
  static std::unordered_map<const Graphic*, Kept> kept;
  std::lock_guard<std::mutex> hold(lock);
  auto it = kept.find(&g);
  if (it != kept.end() && it->second.owner.lock().get() == &g && it->second.runs->Fits(g))
    return it->second.runs;
  if (kept.size() >= kSweepAt) {
    std::erase_if(kept, [](const auto& entry) { return entry.second.owner.expired(); });
    if (kept.size() >= kKeptAtMost) kept.clear();
  }
  auto runs = std::make_shared<const ChildRuns>(g);
  kept[&g] = {g.weak_from_this(), runs};
  return runs;
}

void PaintItem(Context& c, const looks::KeptLook& k, uint32_t at, bool parentSelected, double pixels);

// The children that may show, narrower pens first and otherwise in collection order (the
// order the look keeps them in), so a wider one (a highlighted move) lies over the siblings
// that retrace it; each wider pen is drawn at least kWiderPixels wider than the next
// narrower one.
void PaintChildren(Context& c, const looks::KeptLook& k, uint32_t at, bool selected) {
  const looks::Item& item = k.items[at];
  if (item.rawChildren == 0) return;
  std::vector<char> inWindow;
  if (item.rawChildren >= kIndexedChildren && ViewAffine(c.view.ViewMatrix())) {
    inWindow.assign(item.rawChildren, 0);
    for (size_t i : RunsOf(*item.graphic)->InWindow(c.view.ViewMatrix(), c.reach))
      if (i < inWindow.size()) inWindow[i] = 1;
  }
  double levelWidth = 0, levelPixels = 0;
  bool first = true;
  for (uint32_t i = at + 1; i < item.end; i = k.items[i].end) {
    const looks::Item& child = k.items[i];
    if (!inWindow.empty() && !inWindow[child.raw]) continue;
    if (!LayerShown(c, k.layers[child.layer])) continue;
    const double own = PenPixels(c, child.penWidth);
    if (first)
      levelPixels = own;
    else if (WidthOf(child) != levelWidth)
      levelPixels = std::max(own, levelPixels + kWiderPixels);
    first = false;
    levelWidth = WidthOf(child);
    PaintItem(c, k, i, selected, levelPixels);
  }
}

void PaintItem(Context& c, const looks::KeptLook& k, uint32_t at, bool parentSelected, double pixels) {
  const looks::Item& item = k.items[at];
  const bool selected =
      parentSelected || (!c.selected.empty() && c.selected.count(item.graphic) != 0) || item.selectedMark;
  const bool highlighted = c.highlight == item.graphic;
  QColor colour = PenColour(item.penColor, c.style.dark);
  if (selected) colour = kSelectionColour;
  if (highlighted) {
    colour = kHighlightColour;
    pixels += 2;
  }
  const Context::PenKey pen{colour, pixels, item.dashes, selected && !highlighted};
  switch (item.shape) {
    case looks::Shape::Point:
      DrawPoint(c, k, item, pen);
      break;
    case looks::Shape::Solid:
      // Shaded, the solid is drawn behind the depth buffer; as wires, by its feature edges.
      if (!c.style.shaded) DrawStrokes(c, k, item, pen);
      break;
    case looks::Shape::Lines:
      if (item.closed) Fill(c, k, item, colour);
      DrawStrokes(c, k, item, pen);
      break;
  }
  PaintChildren(c, k, at, selected);
}

bool Shown(Context& c, const Graphic& g) {
  return g.Visible() && !g.Deleted() && LayerShown(c, g.Layer());
}

void PaintLook(Context& c, const looks::KeptLook& k) {
  PaintItem(c, k, 0, false, PenPixels(c, k.items.front().penWidth));
}

void PaintGraphic(Context& c, const Graphic& g) {
  if (Shown(c, g)) PaintLook(c, looks::LookOf(g, c.tolerance, !c.style.shaded));
}

// How far past its points, in pixels, a look of the scene may draw: half its widest pen
// (each wider sibling a step wider) and a square cap's corner beyond, and half a point's
// cross drawn with that pen; a pixel more for the rounding. (A highlighted graphic, whose
// pen is wider still, is drawn over the scene, never in it.)
double MarginOf(Context& c, const looks::KeptLook& k) {
  const double pen = PenPixels(c, k.widestPen) + kWiderPixels * std::max<double>(k.penWidths, 1) - kWiderPixels;
  double cross = k.widestPoint / c.view.Scale();
  if (k.drawingPoints) {
    looks::Item ownless;
    cross = std::max(cross, PointPixels(c, ownless));
  }
  return std::ceil(pen * std::numbers::sqrt2 / 2 + cross / 2) + 1;
}

// The window pixels where a look of the scene draws at the view, pens and point crosses
// included: empty when it draws nothing, none when that cannot be told (a view that is not
// affine); `margin` learns what it added to the box of the points.
std::optional<QRect> AreaOf(Context& c, const looks::KeptLook& k, double* margin = nullptr) {
  if (!ViewAffine(c.view.ViewMatrix())) return std::nullopt;
  if (k.bounds.IsEmpty()) return QRect();
  const ViewRect r = Project(c.view.ViewMatrix(), k.bounds);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  c.view.ViewToWindow({r.x0, r.y0, 0}, x0, y0);
  c.view.ViewToWindow({r.x1, r.y1, 0}, x1, y1);
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return std::nullopt;
  const double m = MarginOf(c, k);
  if (!std::isfinite(m)) return std::nullopt;
  if (margin) *margin = std::max(*margin, m);
  const double left = std::max(std::min(x0, x1) - m, -1.0), right = std::min(std::max(x0, x1) + m, 1e6);
  const double top = std::max(std::min(y0, y1) - m, -1.0), bottom = std::min(std::max(y0, y1) + m, 1e6);
  if (right < left || bottom < top) return QRect();
  return QRect(QPoint(static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top))),
               QPoint(static_cast<int>(std::ceil(right)), static_cast<int>(std::ceil(bottom))));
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

namespace {

// How far from the window's centre, in view units, a graphic may lie and still show:
// half the window's larger side and a margin for pens and point crosses. The top-level
// graphics the drawing's pick index finds within it are walked, and only those.
double Reach(const host::View& view, const QImage& image) {
  const double side = std::max({static_cast<double>(view.Width()), static_cast<double>(view.Height()),
                                static_cast<double>(image.width()), static_cast<double>(image.height())});
  return (side / 2 + kMarginPixels) * view.Scale();
}

}  // namespace

namespace {

using Skip = std::unordered_set<const Graphic*>;
// Where each top-level graphic the kept scene holds was drawn in it (window pixels; none:
// it may have drawn anywhere), and the widest margin any of them drew past its points.
struct DrawnAt {
  // By graphic, in the order of their addresses: a whole paint appends each and sorts once,
  // cheaper than a look-up table's node per graphic.
  using Entry = std::pair<const Graphic*, std::optional<QRect>>;
  std::vector<Entry> areas;
  double margin = 0;

  std::vector<Entry>::iterator Find(const Graphic* g) {
    auto at = std::lower_bound(areas.begin(), areas.end(), g,
                               [](const Entry& e, const Graphic* key) { return std::less<>()(e.first, key); });
    return at != areas.end() && at->first == g ? at : areas.end();
  }
  void Add(const Graphic* g, std::optional<QRect> area) {
    auto at = std::lower_bound(areas.begin(), areas.end(), g,
                               [](const Entry& e, const Graphic* key) { return std::less<>()(e.first, key); });
    if (at == areas.end() || at->first != g) areas.insert(at, {g, area});
  }
};

void Begin(QPainter& painter, QImage& image) {
  painter.begin(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
}

Context ContextOf(QPainter& painter, const host::Drawing& d, const host::View& view, const PaintStyle& style,
                  const QImage& image) {
  Context c{painter, d, view, style, view.Scale() / 2, Reach(view, image), {}, d.Highlight().get(), {}, {}, {}, {}};
  for (const auto& g : const_cast<host::Drawing&>(d).Selection().Live()) c.selected.insert(g.get());
  return c;
}

// The background, the grid, shaded solids and the graphics in the window but those left
// out, in collection order; `drawnAt`, when given, learns where each was drawn.
void PaintScene(QImage& image, const host::Drawing& d, const host::View& view, const PaintStyle& style,
                const Skip& skip, DrawnAt* drawnAt = nullptr) {
  image.fill(style.dark ? kDarkBackground : kLightBackground);
  QPainter painter;
  Begin(painter, image);
  Context c = ContextOf(painter, d, view, style, image);
  PaintGrid(c);
  const std::vector<host::GraphicPtr> shown = d.Picks().Near(view, 0, 0, c.reach);
  if (style.shaded) {
    painter.end();
    PaintShaded(image, c, shown);
    Begin(painter, image);
  }
  std::lock_guard<std::mutex> hold(looks::Lock());
  if (drawnAt) {
    drawnAt->areas.clear();
    drawnAt->areas.reserve(shown.size());
    drawnAt->margin = 0;
  }
  for (const auto& g : shown) {
    if (skip.count(g.get()) || !Shown(c, *g)) continue;
    const looks::KeptLook& k = looks::LookOf(*g, c.tolerance, !c.style.shaded);
    PaintLook(c, k);
    if (drawnAt) drawnAt->areas.emplace_back(g.get(), AreaOf(c, k, &drawnAt->margin));
  }
  if (drawnAt)
    std::sort(drawnAt->areas.begin(), drawnAt->areas.end(),
              [](const DrawnAt::Entry& a, const DrawnAt::Entry& b) { return std::less<>()(a.first, b.first); });
}

// The scene again within `area` (window pixels) only: what lies there but the graphics
// left out. Only the graphics whose own area meets it are drawn: where every graphic lies
// near one line, a wide square about the area holds many more.
void PaintSceneWithin(QImage& image, const host::Drawing& d, const host::View& view, const PaintStyle& style,
                      const Skip& skip, const QRect& area, DrawnAt& drawnAt) {
  QPainter painter;
  Begin(painter, image);
  painter.setClipRect(area);
  painter.fillRect(area, style.dark ? kDarkBackground : kLightBackground);
  Context c = ContextOf(painter, d, view, style, image);
  PaintGrid(c);
  const QPointF centre = QRectF(area).center();
  const Point3 at = view.WindowToView(centre.x(), centre.y());
  // A graphic draws within its margin of the box the index holds of it.
  const double radius = (std::max(area.width(), area.height()) / 2.0 + 1 + drawnAt.margin) * view.Scale();
  std::lock_guard<std::mutex> hold(looks::Lock());
  for (const auto& g : d.Picks().Near(view, at.x, at.y, radius)) {
    if (skip.count(g.get()) || !Shown(c, *g)) continue;
    const looks::KeptLook& k = looks::LookOf(*g, c.tolerance, !c.style.shaded);
    const std::optional<QRect> drawn = AreaOf(c, k, &drawnAt.margin);
    if (drawn && !drawn->intersects(area)) continue;
    PaintLook(c, k);
    drawnAt.Add(g.get(), drawn);
  }
}

// The graphics drawn over the scene, then the marks over everything.
void PaintOver(QImage& image, const host::Drawing& d, const host::View& view, const PaintStyle& style,
               const std::vector<host::GraphicPtr>& over) {
  QPainter painter;
  Begin(painter, image);
  Context c = ContextOf(painter, d, view, style, image);
  {
    std::lock_guard<std::mutex> hold(looks::Lock());
    for (const auto& g : over) PaintGraphic(c, *g);
  }
  if (style.lathe) PaintLatheAxis(c);
  PaintPaperMark(c);
}

// The top-level graphic that holds g.
const Graphic* RootOf(const Graphic& g) {
  const Graphic* root = &g;
  for (host::GraphicPtr p = g.Parent(); p; p = p->Parent()) root = p.get();
  return root;
}

// Everything besides the drawing's graphics that the scene's pixels depend on.
struct SceneKey {
  std::vector<double> matrix;
  double scale = 0;
  int width = 0, height = 0, imageWidth = 0, imageHeight = 0;
  bool dark = false, shaded = false, lathe = false;
  int32_t snapMode = 0, space = 0;
  std::vector<std::pair<std::string, bool>> layers;
  std::string pointSize, gridStep;
  bool operator==(const SceneKey&) const = default;
};

std::string Fingerprint(const com::Variant& v) {
  if (!v.IsArray()) return TextOf(v);
  std::string out;
  for (const auto& item : v.ArrayRef()) out += TextOf(item) + ";";
  return out;
}

SceneKey KeyOf(const host::Drawing& d, const host::View& view, const PaintStyle& style, const QImage& image) {
  SceneKey k;
  const host::Matrix4& m = view.ViewMatrix();
  for (int r = 0; r < 4; ++r)
    for (int col = 0; col < 4; ++col) k.matrix.push_back(m.At(r, col));
  k.scale = view.Scale();
  k.width = view.Width();
  k.height = view.Height();
  k.imageWidth = image.width();
  k.imageHeight = image.height();
  k.dark = style.dark;
  k.shaded = style.shaded;
  k.lathe = style.lathe;
  k.snapMode = style.snapMode;
  k.space = view.SpaceMode();
  for (const auto& layer : d.Layers().All()) k.layers.emplace_back(layer->Name(), layer->Visible());
  k.pointSize = Fingerprint(PropertyNoCase(d.Properties(), "$POINTSIZE"));
  k.gridStep = Fingerprint(d.Properties().Get("$GRIDMSORTHOSTEP"));
  return k;
}

// Graphics drawn over the scene at most: beyond, the scene is painted without them kept.
constexpr size_t kOverAtMost = 64;

}  // namespace

void PaintView(QImage& image, const host::Drawing& d, const host::View& view, const PaintStyle& style) {
  PaintScene(image, d, view, style, {});
  PaintOver(image, d, view, style, {});
}

struct SceneCache::State {
  QImage scene;
  std::weak_ptr<const com::Object> drawing;
  uint64_t seen = 0;
  SceneKey key;
  std::vector<std::weak_ptr<const com::Object>> over;
  Skip overSet;
  std::vector<host::PickIndex::LookChange> changes;
  DrawnAt drawnAt;
};

SceneCache::SceneCache() : state_(std::make_unique<State>()) {}
SceneCache::~SceneCache() = default;

void SceneCache::Paint(QImage& image, const host::Drawing& d, const host::View& view, const PaintStyle& style) {
  State& s = *state_;
  if (style.shaded) {
    // Every solid meets every other at the depth buffer: nothing is drawn over it.
    s.drawing.reset();
    ++scenePaints_;
    PaintView(image, d, view, style);
    return;
  }
  SceneKey key = KeyOf(d, view, style, image);
  // The graphics to draw over: the selected and highlighted ones, and those that changed
  // since the scene was painted.
  // A free graphic, or one not yet in the drawing, is not drawn.
  auto drawn = [](const Graphic* g) { return g->InDrawing() && !g->IsFree(); };
  std::vector<const Graphic*> wanted;
  auto want = [&](const Graphic& g) {
    const Graphic* root = RootOf(g);
    if (drawn(root)) wanted.push_back(root);
  };
  for (const auto& g : const_cast<host::Drawing&>(d).Selection().Live()) want(*g);
  if (auto lit = d.Highlight()) want(*lit);
  bool whole = s.drawing.lock().get() != &d || !(key == s.key) || !d.Picks().LookChangesSince(s.seen, s.changes);
  // Graphics that left the drawing or draw no more: where the scene holds them is painted
  // again without them.
  std::vector<const Graphic*> leaving;
  for (size_t i = 0; !whole && i < s.changes.size(); ++i) {
    const auto& change = s.changes[i];
    if (!change.root) {
      whole = true;
      break;
    }
    const bool live = !change.alive.expired() && drawn(change.root);
    if (s.overSet.count(change.root)) {
      // Drawn over the scene already; one that is gone leaves the set, so that another
      // graphic made where it lay is not taken for it.
      if (!live) s.overSet.erase(change.root);
    } else if (live) {
      wanted.push_back(change.root);
    } else {
      leaving.push_back(change.root);
    }
  }
  // A graphic that joins those drawn over the scene (newly selected, changed) is taken out
  // of the scene by painting the scene again where the scene holds it.
  std::vector<const Graphic*> joining;
  for (const Graphic* g : wanted)
    if (!s.overSet.count(g) && std::find(joining.begin(), joining.end(), g) == joining.end()) joining.push_back(g);
  std::vector<QRect> areas;
  if (!whole && !(joining.empty() && leaving.empty())) {
    std::erase_if(s.over, [&](const std::weak_ptr<const com::Object>& w) {
      auto g = w.lock();
      return !g || !s.overSet.count(static_cast<const Graphic*>(g.get()));
    });
    double pixels = 0;
    auto add = [&](const QRect& drawn) {
      const QRect area = drawn.intersected(s.scene.rect());
      if (area.isEmpty()) return;
      areas.push_back(area);
      pixels += static_cast<double>(area.width()) * area.height();
    };
    auto takeOut = [&](const Graphic* g) {
      auto at = s.drawnAt.Find(g);
      if (at == s.drawnAt.areas.end()) return;  // not in the scene (outside the window, hidden)
      if (!at->second) whole = true;            // it may have drawn anywhere
      const QRect drawn = at->second.value_or(QRect());
      s.drawnAt.areas.erase(at);
      add(drawn);
    };
    for (const Graphic* g : joining) takeOut(g);
    for (const Graphic* g : leaving) takeOut(g);
    // Too many over the scene: the ones drawn over it longest that are neither wanted nor
    // changed now go back into the scene, where they are painted in their place.
    if (s.over.size() + joining.size() > kOverAtMost) {
      std::unordered_set<const Graphic*> stay(wanted.begin(), wanted.end());
      for (const auto& change : s.changes)
        if (change.root) stay.insert(change.root);
      QPainter none;
      Context c = ContextOf(none, d, view, style, s.scene);
      std::lock_guard<std::mutex> hold(looks::Lock());
      for (auto w = s.over.begin(); w != s.over.end() && s.over.size() + joining.size() > kOverAtMost / 2;) {
        auto g = std::static_pointer_cast<const Graphic>(w->lock());
        if (stay.count(g.get())) {
          ++w;
          continue;
        }
        s.overSet.erase(g.get());
        w = s.over.erase(w);
        if (!Shown(c, *g)) continue;
        // Its margin counts from now on: the areas painted next look as far for what reaches them.
        const looks::KeptLook& look = looks::LookOf(*g, c.tolerance, !style.shaded);
        const std::optional<QRect> drawn = AreaOf(c, look, &s.drawnAt.margin);
        if (!drawn) whole = true;
        add(drawn.value_or(QRect()));
      }
    }
    // Past half the window, or still too many to draw over, the whole scene costs no more.
    if (pixels > 0.5 * s.scene.width() * s.scene.height() || s.over.size() + joining.size() > kOverAtMost)
      whole = true;
  }
  if (!whole) {
    for (const Graphic* g : joining) {
      s.overSet.insert(g);
      s.over.push_back(g->weak_from_this());
    }
    for (const QRect& area : areas) PaintSceneWithin(s.scene, d, view, style, s.overSet, area, s.drawnAt);
    if (!areas.empty()) ++areaPaints_;
  }
  if (whole) {
    Skip next;
    std::vector<std::weak_ptr<const com::Object>> over;
    auto keep = [&](const Graphic* g) {
      if (g && drawn(g) && next.insert(g).second) over.push_back(g->weak_from_this());
    };
    for (const Graphic* g : wanted) keep(g);
    // What changed lately is likely to change again (the simulator's tool, the move it
    // plays): it stays over the scene while there is room.
    for (const auto& change : s.changes)
      if (change.root && !change.alive.expired() && over.size() < kOverAtMost) keep(change.root);
    for (const auto& w : s.over)
      if (auto g = w.lock(); g && over.size() < kOverAtMost) keep(static_cast<const Graphic*>(g.get()));
    if (over.size() > kOverAtMost) {
      next.clear();
      over.clear();
      for (const Graphic* g : wanted) keep(g);
    }
    s.scene = QImage(image.size(), QImage::Format_RGB32);
    PaintScene(s.scene, d, view, style, next, &s.drawnAt);
    ++scenePaints_;
    s.drawing = d.weak_from_this();
    s.key = std::move(key);
    s.over = std::move(over);
    s.overSet = std::move(next);
  }
  s.seen = d.Picks().LookRevision();
  std::vector<host::GraphicPtr> over;
  for (const auto& w : s.over)
    if (auto g = w.lock()) {
      auto graphic = std::const_pointer_cast<Graphic>(std::static_pointer_cast<const Graphic>(g));
      if (drawn(graphic.get()) && !graphic->Parent()) over.push_back(graphic);
    }
  std::sort(over.begin(), over.end(), [](const host::GraphicPtr& a, const host::GraphicPtr& b) {
    return a->Index() < b->Index();
  });
  image = s.scene.copy();
  PaintOver(image, d, view, style, over);
}

}  // namespace hostwin
