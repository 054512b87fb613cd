// The kept looks of top-level graphics: made by walking a graphic and its drawn descendants
// once, reusing what an earlier look of the same graphic kept of each descendant that has not
// changed since (a simulator frame changes the pen of one move of a long toolpath).
#include "KeptLooks.h"

#include <algorithm>
#include <cmath>

#include "AsciiText.h"
#include "Solids.h"
#include "TryConvert.h"

namespace hostwin::looks {

using host::Graphic;

namespace {

// Dash patterns in pen widths, before "PenScale".
const QVector<qreal> kDashPattern{6, 4};
const QVector<qreal> kDotPattern{1, 3};

double WidthOf(const Graphic& g) {
  const double w = g.PenWidth();
  return std::isfinite(w) ? w : 0.0;
}

// The dash pattern of the pen, from its "PenStyle" and "PenScale" (the first of each by
// name without regard to case); empty for a solid pen.
QVector<qreal> DashesOf(const com::Variant* style, const com::Variant* scale) {
  if (!style && !scale) return {};
  const std::string name = style ? Lower(TextOf(*style)) : std::string();
  double factor = scale ? NumberOf(*scale).value_or(1) : 1;
  if (!(factor > 0)) factor = 1;
  QVector<qreal> pattern;
  if (name == "hidden" || name == "dashed") pattern = kDashPattern;
  if (name == "dot") pattern = kDotPattern;
  for (auto& p : pattern) p *= factor;
  return pattern;
}

Brush BrushOf(const std::string& style) {
  if (style.empty()) return Brush::None;
  if (style == "solid") return Brush::Solid;
  if (style == "ansi31") return Brush::Ansi31;
  if (style == "ansi36") return Brush::Ansi36;
  return Brush::Other;
}

class Builder {
 public:
  Builder(KeptLook& out, const KeptLook* old, double tolerance, bool solidEdges)
      : out_(out), old_(old), tolerance_(tolerance), solidEdges_(solidEdges) {}

  // Appends the graphic and its drawn descendants.
  void Add(const Graphic& g, uint32_t raw) {
    const auto at = static_cast<uint32_t>(out_.items.size());
    // Read first, as for the whole look.
    const uint64_t changeCount = g.ChangeCount();
    out_.items.emplace_back();
    if (!Reuse(g, at)) Make(g, out_.items[at]);
    out_.items[at].graphic = &g;
    out_.items[at].changeCount = changeCount;
    out_.items[at].raw = raw;
    const auto& all = g.Graphics().All();
    out_.items[at].rawChildren = static_cast<uint32_t>(all.size());
    std::vector<uint32_t> drawn;
    for (uint32_t i = 0; i < all.size(); ++i) {
      const Graphic& child = *all[i];
      if (host::DrawsAsChild(child) && child.Visible() && !child.Deleted()) drawn.push_back(i);
    }
    // Wider pens paint over the narrower siblings that they retrace.
    std::stable_sort(drawn.begin(), drawn.end(),
                     [&](uint32_t a, uint32_t b) { return WidthOf(*all[a]) < WidthOf(*all[b]); });
    for (uint32_t i : drawn) Add(*all[i], i);
    out_.items[at].end = static_cast<uint32_t>(out_.items.size());
  }

 private:
  // The earlier look's item at the same place, when it is this graphic as it stands, with
  // lines that hold at this tolerance.
  bool Reuse(const Graphic& g, uint32_t at) {
    if (!old_ || at >= old_->items.size()) return false;
    const Item& was = old_->items[at];
    if (was.graphic != &g || was.changeCount != g.ChangeCount()) return false;
    if (!was.linesKept && NeedsLines(was.shape)) return false;
    if (!host::SameDrawnLines(was.curves, old_->tolerance, tolerance_)) return false;
    Item& item = out_.items[at];
    item = was;
    item.strokeBegin = static_cast<uint32_t>(out_.strokes.size());
    for (uint32_t s = was.strokeBegin; s < was.strokeEnd; ++s) {
      const StrokeRef& from = old_->strokes[s];
      const auto begin = static_cast<uint32_t>(out_.points.size());
      out_.points.insert(out_.points.end(), old_->points.begin() + from.begin, old_->points.begin() + from.end);
      out_.strokes.push_back({begin, static_cast<uint32_t>(out_.points.size())});
    }
    item.strokeEnd = static_cast<uint32_t>(out_.strokes.size());
    item.layer = LayerIndex(old_->layers[was.layer]);
    Noted(item);
    return true;
  }

  void Make(const Graphic& g, Item& item) {
    if (com::EqualsNoCase(g.TypeName(), "wfw30point"))
      item.shape = Shape::Point;
    else if (solids::DrawsAsSolid(g))
      item.shape = Shape::Solid;
    const com::Variant *selected = nullptr, *style = nullptr, *scale = nullptr;
    for (const auto& [name, value] : g.Properties().Entries()) {
      if (!selected && com::EqualsNoCase(name, "Selected")) selected = &value;
      if (!style && com::EqualsNoCase(name, "PenStyle")) style = &value;
      if (!scale && com::EqualsNoCase(name, "PenScale")) scale = &value;
    }
    item.selectedMark = selected && IsTrue(*selected);
    item.dashes = DashesOf(style, scale);
    item.penColor = g.PenColor();
    item.penWidth = g.PenWidth();
    item.closed = g.Closed();
    item.layer = LayerIndex(g.Layer());
    if (item.shape == Shape::Lines && item.closed) {
      item.brush = BrushOf(Lower(TextOf(g.GetProperty("BrushStyle"))));
      if (item.brush != Brush::None) {
        item.brushScale = NumberOf(g.GetProperty("BrushScale")).value_or(1);
        if (!(item.brushScale > 0)) item.brushScale = 1;
      }
      if (item.brush == Brush::Solid) item.brushColour = NumberOf(g.GetProperty("BrushColor"));
    }
    if (item.shape == Shape::Point) {
      auto size = NumberOf(PropertyNoCase(g.Properties(), "$POINTSIZE"));
      if (size && *size > 0) item.pointSize = size;
    }
    item.strokeBegin = item.strokeEnd = static_cast<uint32_t>(out_.strokes.size());
    item.linesKept = NeedsLines(item.shape);
    if (item.linesKept) {
      // The lines may come from the kind's own geometry, which may raise: the item is
      // complete only once they are in.
      std::vector<host::Stroke> lines = host::DrawnLines(g, tolerance_, item.curves);
      for (const host::Stroke& s : lines) {
        const auto begin = static_cast<uint32_t>(out_.points.size());
        out_.points.insert(out_.points.end(), s.begin(), s.end());
        out_.strokes.push_back({begin, static_cast<uint32_t>(out_.points.size())});
      }
      item.strokeEnd = static_cast<uint32_t>(out_.strokes.size());
    }
    Noted(item);
  }

  bool NeedsLines(Shape shape) const { return shape != Shape::Solid || solidEdges_; }

  void Noted(const Item& item) {
    if (!item.curves.spans.empty() || item.curves.kindOwn) out_.anyTolerance = false;
    if (item.shape == Shape::Solid) out_.hasSolids = true;
  }

  uint32_t LayerIndex(const std::string& name) {
    for (size_t i = 0; i < out_.layers.size(); ++i)
      if (out_.layers[i] == name) return static_cast<uint32_t>(i);
    out_.layers.push_back(name);
    return static_cast<uint32_t>(out_.layers.size() - 1);
  }

  KeptLook& out_;
  const KeptLook* old_;
  double tolerance_;
  bool solidEdges_;
};

// Whether the look holds for the graphic now, at `tolerance`; a look whose curves divide
// alike at the new tolerance is taken as made at it.
bool Holds(KeptLook& look, const Graphic& g, double tolerance, bool solidEdges) {
  if (look.changeCount != g.ChangeCount()) return false;
  if (solidEdges && !look.solidEdges && look.hasSolids) return false;
  if (look.tolerance == tolerance || look.anyTolerance) return true;
  for (const Item& item : look.items)
    if (!host::SameDrawnLines(item.curves, look.tolerance, tolerance)) return false;
  look.tolerance = tolerance;
  return true;
}

}  // namespace

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

com::Variant PropertyNoCase(const host::Properties& p, const std::string& name) {
  const std::string want = Lower(name);
  for (const auto& [n, v] : p.Entries())
    if (Lower(n) == want) return v;
  return {};
}

std::string TextOf(const com::Variant& v) {
  try {
    return v.IsEmpty() ? std::string() : v.ToString();
  } catch (const com::ComError& e) {  // an object or array: no text
    if (!com::IsConversionFailure(e)) throw;
    return {};
  }
}

std::optional<double> NumberOf(const com::Variant& v) {
  if (!v.IsNumeric() && !v.IsString()) return std::nullopt;
  try {
    double d = v.ToDouble();
    return std::isfinite(d) ? std::optional(d) : std::nullopt;
  } catch (const com::ComError& e) {  // a text that is no number
    if (!com::IsConversionFailure(e)) throw;
    return std::nullopt;
  }
}

bool IsTrue(const com::Variant& v) {
  auto n = NumberOf(v);
  return n && *n != 0;
}

namespace {

void Measure(KeptLook& k) {
  for (const host::Point3& p : k.points) k.bounds.Add(p);
  std::vector<double> widths;
  for (const Item& item : k.items) {
    const double w = std::isfinite(item.penWidth) ? std::fabs(item.penWidth) : 0.0;
    k.widestPen = std::max(k.widestPen, w);
    if (std::find(widths.begin(), widths.end(), w) == widths.end()) widths.push_back(w);
    if (item.shape != Shape::Point) continue;
    if (item.pointSize)
      k.widestPoint = std::max(k.widestPoint, std::fabs(*item.pointSize));
    else
      k.drawingPoints = true;
  }
  k.penWidths = static_cast<uint32_t>(widths.size());
}

}  // namespace

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

const KeptLook& LookOf(const Graphic& g, double tolerance, bool solidEdges) {
  auto* kept = dynamic_cast<KeptLook*>(g.KeptByView());
  if (kept && Holds(*kept, g, tolerance, solidEdges)) return *kept;
  auto made = std::make_unique<KeptLook>();
  // Read first: making the look may make what the graphic derives (a solid on first use),
  // and the next paint then makes it again from that.
  made->changeCount = g.ChangeCount();
  made->tolerance = tolerance;
  made->solidEdges = solidEdges;
  Builder(*made, kept, tolerance, solidEdges).Add(g, 0);
  Measure(*made);
  const KeptLook& look = *made;
  g.KeepForView(std::move(made));
  return look;
}

}  // namespace hostwin::looks
