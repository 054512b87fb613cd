#include "Curves.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "ComError.h"
#include "Drawing.h"
#include "MathConstants.h"
#include "Nurbs.h"

namespace host {

namespace {

using kcam::kPi;
using kcam::kTwoPi;
constexpr double kRatioTolerance = 1e-6;
constexpr double kFitMatch = 1e-6;
constexpr double kVerticalSlope = 1e9;

std::string Named(const Graphic& g) {
  return "graphic " + std::to_string(g.ID()) + " (" + g.TypeName() + ")";
}

// The ellipse's parameter of a point: the inverse of CurvePoint in the plane.
double ParameterOf(const Point3& c, const Point3& a, double r, const Point3& p) {
  double ux = a.x - c.x, uy = a.y - c.y;
  double dx = p.x - c.x, dy = p.y - c.y;
  double cosT = dx * ux + dy * uy;        // times |u|²
  double sinT = (dy * ux - dx * uy) / r;  // times |u|²
  double t = std::atan2(sinT, cosT);
  return t < 0 ? t + kTwoPi : t;
}

}  // namespace

double AxisRatio(const Graphic& g) {
  com::Variant v = g.GetProperty(kAxisRatioProperty);
  if (v.IsEmpty() || !v.IsNumeric()) return 1;
  double r = v.ToDouble();
  return std::isfinite(r) && r > 0 ? r : 1;
}

bool IsElliptic(const Graphic& g) {
  return (g.TypeName() == "CIRCLE" || g.TypeName() == "ARC") &&
         std::fabs(AxisRatio(g) - 1) > kRatioTolerance;
}

std::array<double, 11> EllipseParameters(const Graphic& g) {
  const auto& v = g.Vertices().Data();
  bool circle = g.TypeName() == "CIRCLE";
  size_t need = circle ? 2 : 5;
  if (v.size() < need)
    throw com::ComError(com::E_FAIL,
                        Named(g) + ": an ellipse needs " + std::to_string(need) + " vertices");
  Point3 c = PointOf(v[0]);
  Point3 a = circle ? PointOf(v[1]) : PointOf(v[4]);
  double r = AxisRatio(g);
  std::array<double, 11> out{};
  out[0] = c.x;
  out[1] = c.y;
  out[2] = c.z;
  out[3] = a.x;
  out[4] = a.y;
  out[5] = a.z;
  out[6] = r;
  if (circle) {
    out[7] = 0;
    out[8] = kTwoPi;
    out[9] = 1;
    return out;
  }
  if (std::hypot(a.x - c.x, a.y - c.y) == 0) {
    // No axis: the parameters cannot be told; the caller's checks report it.
    out[7] = 0;
    out[8] = 0;
    return out;
  }
  double t0 = ParameterOf(c, a, r, PointOf(v[1]));
  double t1 = ParameterOf(c, a, r, PointOf(v[2]));
  if (t1 <= t0) t1 += kTwoPi;
  out[7] = t0;
  out[8] = t1;
  out[9] = 0;
  return out;
}

Point3 CurvePoint(const std::array<double, 11>& p, double t) {
  double ux = p[3] - p[0], uy = p[4] - p[1];
  double ct = std::cos(t), st = std::sin(t) * p[6];
  return {p[0] + ct * ux - st * uy, p[1] + ct * uy + st * ux, p[2]};
}

std::vector<GraphicPtr> DecomposeCopy(const Graphic& g) {
  if (g.TypeName() != "CIRCLE" && g.TypeName() != "ARC")
    throw com::ComError(com::E_INVALIDARG, Named(g) + " cannot be decomposed");
  std::array<double, 11> p = g.ArcParameters();
  for (double x : p)
    if (!std::isfinite(x))
      throw com::ComError(com::E_INVALIDARG, Named(g) + " holds a value that is not a number");
  double sweep = p[8] - p[7];
  const double step = kTwoPi / 60;
  int32_t n = std::max<int32_t>(1, static_cast<int32_t>(std::ceil(sweep / step - 1e-9)));
  const auto& v = g.Vertices().Data();
  Point3 first, last;
  if (p[9] == 1) {
    first = last = {p[3], p[4], p[5]};
  } else {
    first = CurvePoint(p, p[7]);
    last = CurvePoint(p, p[8]);
    // The exact ends: the vertices the curve's parameters run between.
    bool elliptic = IsElliptic(g);
    bool ccw = true;
    if (!elliptic && v.size() > 3) {
      Point3 s = PointOf(v[1]), d = PointOf(v[3]), c = PointOf(v[0]);
      ccw = (s.x - c.x) * (d.y - c.y) - (s.y - c.y) * (d.x - c.x) >= 0;
    }
    first = PointOf(v[ccw ? 1 : 2]);
    last = PointOf(v[ccw ? 2 : 1]);
  }
  auto poly = std::make_shared<Graphic>(nullptr, 0, "WFW50Polyline", 0);
  poly->SetExcluded(true);
  auto& out = poly->Vertices().MutableData();
  out.reserve(static_cast<size_t>(n) + 1);
  for (int32_t k = 0; k <= n; ++k) {
    Point3 q = k == 0 ? first : k == n ? last : CurvePoint(p, p[7] + sweep * k / n);
    out.push_back(
        VertexData{q.x, q.y, q.z, k == 0 ? VertexSelectable : VertexPenDown | VertexSelectable});
  }
  poly->SetClosed(p[9] == 1);
  return {poly};
}

// ---------------------------------------------------------------- spline

namespace {

// Solves a tridiagonal system (sub a, diagonal b, super c) in place; x gets the answer.
void SolveTridiagonal(std::vector<double> a, std::vector<double> b, std::vector<double> c,
                      std::vector<double>& x) {
  size_t n = b.size();
  for (size_t i = 1; i < n; ++i) {
    double w = a[i] / b[i - 1];
    b[i] -= w * c[i - 1];
    x[i] -= w * x[i - 1];
  }
  x[n - 1] /= b[n - 1];
  for (size_t i = n - 1; i-- > 0;) x[i] = (x[i] - c[i] * x[i + 1]) / b[i];
}

double& Coord(Point3& p, int k) {
  return k == 0 ? p.x : k == 1 ? p.y : p.z;
}
double Coord(const Point3& p, int k) {
  return k == 0 ? p.x : k == 1 ? p.y : p.z;
}

}  // namespace

Spline::Spline(const std::vector<Point3>& fit) {
  for (const Point3& q : fit) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z))
      throw com::ComError(com::E_INVALIDARG, "a fit point of the spline is not a number");
    if (!p_.empty()) {
      const Point3& b = p_.back();
      if (std::sqrt((q.x - b.x) * (q.x - b.x) + (q.y - b.y) * (q.y - b.y) +
                    (q.z - b.z) * (q.z - b.z)) <= 1e-12)
        continue;
    }
    p_.push_back(q);
  }
  if (p_.size() < 2)
    throw com::ComError(com::E_INVALIDARG, "a spline needs two distinct fit points");
  s_.assign(p_.size(), 0);
  for (size_t i = 1; i < p_.size(); ++i) {
    const Point3 &a = p_[i - 1], &b = p_[i];
    s_[i] = s_[i - 1] + std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) +
                                  (b.z - a.z) * (b.z - a.z));
  }
  if (!std::isfinite(s_.back()))
    throw com::ComError(com::E_INVALIDARG, "the spline's fit points lie too far apart");
  const size_t n = p_.size();
  const Point3 &f = p_.front(), &l = p_.back();
  periodic_ = n >= 4 && std::fabs(f.x - l.x) < kFitMatch && std::fabs(f.y - l.y) < kFitMatch &&
              std::fabs(f.z - l.z) < kFitMatch;
  m_.assign(n, Point3{});
  if (n == 2) return;  // a straight span
  std::vector<double> h(n - 1);
  for (size_t i = 0; i + 1 < n; ++i) h[i] = s_[i + 1] - s_[i];
  for (int k = 0; k < 3; ++k) {
    auto y = [&](size_t i) { return Coord(p_[i], k); };
    if (!periodic_) {
      // Natural ends: interior unknowns 1 .. n - 2.
      size_t m = n - 2;
      std::vector<double> a(m), b(m), c(m), x(m);
      for (size_t j = 0; j < m; ++j) {
        size_t i = j + 1;
        a[j] = j > 0 ? h[i - 1] : 0;
        b[j] = 2 * (h[i - 1] + h[i]);
        c[j] = j + 1 < m ? h[i] : 0;
        x[j] = 6 * ((y(i + 1) - y(i)) / h[i] - (y(i) - y(i - 1)) / h[i - 1]);
      }
      SolveTridiagonal(a, b, c, x);
      for (size_t j = 0; j < m; ++j) Coord(m_[j + 1], k) = x[j];
      continue;
    }
    // Periodic: unknowns 0 .. m - 1 with m = n - 1, the last fit point being the first.
    size_t m = n - 1;
    std::vector<double> a(m), b(m), c(m), x(m);
    for (size_t i = 0; i < m; ++i) {
      size_t prev = (i + m - 1) % m;
      double yPrev = i == 0 ? y(m - 1) : y(i - 1);
      a[i] = h[prev];
      b[i] = 2 * (h[prev] + h[i]);
      c[i] = h[i];
      x[i] = 6 * ((y(i + 1) - y(i)) / h[i] - (y(i) - yPrev) / h[prev]);
    }
    // Cyclic system by the Sherman–Morrison correction of the corners.
    double corner = h[m - 1];  // a[0] (top right) and c[m - 1] (bottom left)
    double gamma = -b[0];
    std::vector<double> bb = b;
    bb[0] -= gamma;
    bb[m - 1] -= corner * corner / gamma;
    std::vector<double> aa = a, cc = c;
    aa[0] = 0;
    cc[m - 1] = 0;
    std::vector<double> u(m, 0.0);
    u[0] = gamma;
    u[m - 1] = corner;
    SolveTridiagonal(aa, bb, cc, x);
    SolveTridiagonal(aa, bb, cc, u);
    double factor = (x[0] + corner * x[m - 1] / gamma) / (1 + u[0] + corner * u[m - 1] / gamma);
    for (size_t i = 0; i < m; ++i) Coord(m_[i], k) = x[i] - factor * u[i];
    Coord(m_[m], k) = Coord(m_[0], k);
  }
}

size_t Spline::Span(double s) const {
  auto it = std::upper_bound(s_.begin(), s_.end(), s);
  size_t i = it == s_.begin() ? 0 : static_cast<size_t>(it - s_.begin()) - 1;
  return std::min(i, s_.size() - 2);
}

// The cubic of the span holding s, with its derivative by s when `derivative`.
Point3 Spline::Evaluate(double s, bool derivative) const {
  s = std::clamp(s, 0.0, Length());
  size_t i = Span(s);
  double h = s_[i + 1] - s_[i], u = s - s_[i], w = h - u;
  Point3 out;
  for (int k = 0; k < 3; ++k) {
    double y0 = Coord(p_[i], k), y1 = Coord(p_[i + 1], k);
    double m0 = Coord(m_[i], k), m1 = Coord(m_[i + 1], k);
    double c0 = y0 / h - m0 * h / 6, c1 = y1 / h - m1 * h / 6;
    Coord(out, k) = derivative
                        ? -m0 * w * w / (2 * h) + m1 * u * u / (2 * h) - c0 + c1
                        : m0 * w * w * w / (6 * h) + m1 * u * u * u / (6 * h) + c0 * w + c1 * u;
  }
  return out;
}

std::vector<Point3> Spline::Polyline(int32_t segments) const {
  const size_t spans = p_.size() - 1;
  const double total = Length();
  std::vector<int64_t> share(spans);
  std::vector<double> rest(spans);
  int64_t used = 0;
  for (size_t i = 0; i < spans; ++i) {
    double exact = segments * (s_[i + 1] - s_[i]) / total;
    share[i] = std::max<int64_t>(1, static_cast<int64_t>(std::floor(exact)));
    rest[i] = exact - std::floor(exact);
    used += share[i];
  }
  // Hand out what is left by the largest remainders; take back from the largest shares
  // when the minimum of one per span overshot.
  std::vector<size_t> order(spans);
  for (size_t i = 0; i < spans; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return rest[a] > rest[b]; });
  for (size_t j = 0; used < segments && spans > 0; j = (j + 1) % spans, ++used) ++share[order[j]];
  while (used > segments) {
    auto big = std::max_element(share.begin(), share.end());
    if (*big <= 1) break;
    --*big;
    --used;
  }
  std::vector<Point3> out;
  out.reserve(static_cast<size_t>(used) + 1);
  out.push_back(p_.front());
  for (size_t i = 0; i < spans; ++i) {
    for (int64_t k = 1; k < share[i]; ++k)
      out.push_back(PointAt(s_[i] + (s_[i + 1] - s_[i]) * static_cast<double>(k) /
                                        static_cast<double>(share[i])));
    out.push_back(p_[i + 1]);
  }
  return out;
}

double SplineSlopeAtFitPoint(const std::vector<Point3>& fitPoints, double x, double y) {
  Spline sp(fitPoints);
  for (int32_t i = 0; i < sp.FitCount(); ++i) {
    const Point3& q = sp.FitPoint(i);
    if (std::fabs(q.x - x) >= kFitMatch || std::fabs(q.y - y) >= kFitMatch) continue;
    Point3 t = sp.TangentAt(sp.FitParameter(i));
    // A tangent within a millionth of the vertical counts as vertical.
    double len = std::hypot(t.x, t.y);
    if (len == 0) return 0;
    if (std::fabs(t.x) < 1e-6 * len) return t.y > 0 ? kVerticalSlope : -kVerticalSlope;
    return t.y / t.x;
  }
  return 0;
}

// ---------------------------------------------------------------- kind geometry

namespace {

// While a drawing is being opened: how many more polyline vertices its curves may make.
// A small file of many curves with large segment counts or fine accuracies must not make
// the reader run out of memory or time; curves past the budget keep the children they
// were saved with.
thread_local int64_t* openBudget = nullptr;

class SplineGeometry : public IKindGeometry {
 public:
  Box3 BoundingBox(const Graphic& g) const override {
    Box3 b;
    for (const auto& v : g.Vertices().Data()) b.Add(PointOf(v));
    return b;
  }

  void Opened(Graphic& g) const override { Update(g); }

  // A NURBS definition moves with its vertices; the matrix carries a move otherwise.
  void Transformed(Graphic& g, const Matrix4& t, bool verticesMoved) const override {
    auto e = std::dynamic_pointer_cast<const NurbsExtra>(g.Extra());
    if (!e || !verticesMoved) return;
    NurbsCurve c = e->Curve();
    for (Point3& p : c.control) p = t.Apply(p);
    g.SetExtra(std::make_shared<NurbsExtra>(std::move(c), e->Tolerance()));
  }

  std::shared_ptr<const GraphicExtra> ReadExtra(const Graphic&, const std::string& text,
                                               std::string& problem) const override {
    return NurbsExtra::Read(text, problem);
  }

  void Update(Graphic& g) const override {
    if (!g.InDrawing()) return;
    if (g.Extra() && !std::dynamic_pointer_cast<const StoredExtra>(g.Extra())) {
      if (auto nurbs = SplineNurbs(g)) {
        // The polyline whoever set the definition made already, for this curve and accuracy.
        std::vector<Point3> poly = nurbs->TakePolyline();
        if (poly.empty() && openBudget) {
          // Past the budget the curve stops flattening at once and keeps its saved child.
          try {
            poly = nurbs->Curve().Polyline(nurbs->Tolerance() / 2,
                                           static_cast<size_t>(std::max<int64_t>(*openBudget, 1)));
          } catch (const com::ComError& e) {
            // More vertices than the budget leaves, which the flattening refuses as an
            // argument: the curve keeps its saved child. Any other failure is the reader's.
            if (e.Hr() != com::E_INVALIDARG) throw;
            return;
          }
          *openBudget -= static_cast<int64_t>(poly.size());
        } else if (poly.empty()) {
          poly = nurbs->Curve().Polyline(nurbs->Tolerance() / 2);
        }
        const bool closed = poly.front() == poly.back();
        SetPolylineChild(g, std::move(poly), closed);
        return;
      }
      g.SetExtra(nullptr);  // a vertex was edited: the curve now interpolates its vertices
    }
    std::vector<Point3> fit;
    for (const auto& v : g.Vertices().Data()) fit.push_back(PointOf(v));
    int32_t segments = kDefaultSplineSegments;
    com::Variant sv = g.GetProperty(kSplineSegmentsProperty);
    if (sv.IsNumeric()) {
      double d = sv.ToDouble();
      if (std::isfinite(d))
        segments = static_cast<int32_t>(std::clamp(d, 1.0, double(kMaxSplineSegments)));
    }
    if (openBudget) {
      if (*openBudget < int64_t{segments} + static_cast<int64_t>(fit.size())) return;
      *openBudget -= int64_t{segments} + static_cast<int64_t>(fit.size());
    }
    std::vector<Point3> poly;
    bool closed = false;
    try {
      Spline sp(fit);
      poly = sp.Polyline(segments);
      closed = sp.Periodic();
    } catch (const com::ComError& e) {
      // Fit points that make no spline (fewer than two distinct ones, not numbers, too far
      // apart), which the spline refuses as an argument: the polyline keeps them as they are.
      if (e.Hr() != com::E_INVALIDARG) throw;
      poly = fit;
    }
    SetPolylineChild(g, std::move(poly), closed);
  }

 private:
  static void SetPolylineChild(Graphic& g, std::vector<Point3> poly, bool closed) {
    auto& kids = g.Graphics();
    bool reuse = kids.Count() == 2 && kids.Item(0)->TypeName() == "DATA" &&
                 kids.Item(1)->TypeName() == "GRAPHIC";
    if (!reuse) {
      while (kids.Count() > 0) kids.Item(kids.Count() - 1)->Delete();
      kids.Add("DATA");
      kids.Add("GRAPHIC");
    }
    GraphicPtr line = kids.Item(1);
    std::vector<VertexData> data;
    data.reserve(poly.size());
    for (size_t i = 0; i < poly.size(); ++i)
      data.push_back(
          VertexData{poly[i].x, poly[i].y, poly[i].z,
                     i == 0 ? uint32_t{VertexSelectable} : VertexPenDown | VertexSelectable});
    line->Vertices().MutableData() = std::move(data);
    line->SetClosed(closed);
  }
};

class EllipseAwareGeometry : public IKindGeometry {
 public:
  explicit EllipseAwareGeometry(std::shared_ptr<IKindGeometry> circular)
      : circular_(std::move(circular)) {}
  Box3 BoundingBox(const Graphic& g) const override {
    if (!IsElliptic(g)) return circular_->BoundingBox(g);
    Box3 b;
    try {
      std::array<double, 11> p = EllipseParameters(g);
      const int n = 720;
      for (int k = 0; k <= n; ++k) b.Add(CurvePoint(p, p[7] + (p[8] - p[7]) * k / n));
    } catch (const com::ComError&) {
      for (const auto& v : g.Vertices().Data()) b.Add(PointOf(v));
    }
    return b;
  }

 private:
  std::shared_ptr<IKindGeometry> circular_;
};

}  // namespace

void RebuildDerivedGeometry(Drawing& d, size_t fileBytes) {
  int64_t budget = kMinOpenCurveVertices + kOpenCurveVerticesPerByte * static_cast<int64_t>(fileBytes);
  struct Scope {
    explicit Scope(int64_t* b) { openBudget = b; }
    ~Scope() { openBudget = nullptr; }
  } scope(&budget);
  std::vector<GraphicPtr> all;
  std::function<void(const Graphics&)> collect = [&](const Graphics& gs) {
    for (const auto& g : gs.Live()) {
      all.push_back(g);
      collect(std::as_const(*g).Graphics());
    }
  };
  collect(d.Graphics());
  for (const auto& g : d.FreeGraphics()) {
    all.push_back(g);
    collect(std::as_const(*g).Graphics());
  }
  for (const auto& g : all) {
    auto geometry = FindKindGeometry(g->TypeName());
    if (!geometry) continue;
    try {
      geometry->Opened(*g);
    } catch (const com::ComError& e) {
      // A graphic whose saved values its geometry refuses as an argument opens as it was
      // saved, its saved children shown; any other failure fails the opening with its cause.
      if (e.Hr() != com::E_INVALIDARG) throw;
    }
  }
}

std::shared_ptr<IKindGeometry> MakeSplineGeometry() {
  return std::make_shared<SplineGeometry>();
}

std::shared_ptr<IKindGeometry> MakeEllipseAwareGeometry(std::shared_ptr<IKindGeometry> circular) {
  return std::make_shared<EllipseAwareGeometry>(std::move(circular));
}

}  // namespace host
