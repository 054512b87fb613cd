#include "DrawnLines.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "Curves.h"
#include "MathConstants.h"

namespace host {

namespace {

using kcam::kTwoPi;
// More segments than this for one curve would not be seen on any screen.
constexpr int kMaxCurveSegments = 4096;
constexpr int kMinFullTurnSegments = 16;

// Segments for a sweep on a curve of radius r so that no chord strays more than tol.
int Segments(double sweep, double r, double tol) {
  if (!(r > 0) || !std::isfinite(r) || !std::isfinite(sweep)) return 1;
  double step = r > tol ? 2 * std::acos(1 - tol / r) : kTwoPi / 4;
  int n = static_cast<int>(std::ceil(std::fabs(sweep) / std::max(step, 1e-9)));
  n = std::max(n, static_cast<int>(std::ceil(std::fabs(sweep) / kTwoPi * kMinFullTurnSegments)));
  return std::clamp(n, 1, kMaxCurveSegments);
}

// The segments of a curve, noted in `curves` when given.
int CurveSegments(double sweep, double r, double tol, DrawnCurves* curves) {
  if (curves) curves->spans.push_back({sweep, r});
  return Segments(sweep, r, tol);
}

// "CIRCLE" and "ARC", circular or elliptic: the true curve.
Stroke CurveStroke(const Graphic& g, double tol, DrawnCurves* curves) {
  std::array<double, 11> a = g.ArcParameters();
  double r = std::hypot(a[3] - a[0], a[4] - a[1]) * std::max(1.0, a[6]);
  double sweep = a[8] - a[7];
  int n = CurveSegments(sweep, r, tol, curves);
  Stroke s;
  s.reserve(static_cast<size_t>(n) + 1);
  for (int k = 0; k <= n; ++k) s.push_back(CurvePoint(a, a[7] + sweep * k / n));
  // An arc whose ends lie at different heights is a helix: its height is linear in the
  // angle, from the end the stroke starts at to the other.
  const auto& v = g.Vertices().Data();
  if (g.TypeName() == "ARC" && v.size() >= 3 && v[1].z != v[2].z && a[9] == 0 && !s.empty()) {
    const bool fromStart = std::hypot(s.front().x - v[1].x, s.front().y - v[1].y) <=
                           std::hypot(s.front().x - v[2].x, s.front().y - v[2].y);
    const double z0 = fromStart ? v[1].z : v[2].z, z1 = fromStart ? v[2].z : v[1].z;
    for (int k = 0; k <= n; ++k) s[static_cast<size_t>(k)].z = z0 + (z1 - z0) * k / n;
  }
  return s;
}

// The arc of a polyline's arc group about c from `start` to `end`, appended to the stroke
// (which ends at `start`). The direction vertex decides the sense, as the bounding box
// and the contour reader decode it (ArcGroupRunsCcw).
void AppendArc(Stroke& s, const Point3& c, const Point3& start, const Point3& dir, const Point3& end,
               bool hasDir, double tol, DrawnCurves* curves) {
  double a0 = Angle(c, start);
  double sweepEnd = CcwSweep(a0, Angle(c, end));
  bool full = sweepEnd == 0 && std::hypot(end.x - start.x, end.y - start.y) < 1e-12;
  const bool ccw = !hasDir || ArcGroupRunsCcw(c, start, dir, end);
  double sweep = full ? kTwoPi : (ccw ? sweepEnd : -(kTwoPi - sweepEnd));
  double r = std::hypot(start.x - c.x, start.y - c.y);
  int n = CurveSegments(sweep, r, tol, curves);
  for (int k = 1; k < n; ++k) {
    double t = a0 + sweep * k / n;
    double f = static_cast<double>(k) / n;
    s.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t), start.z + (end.z - start.z) * f});
  }
  s.push_back(end);
}

// Polylines and plain graphics: runs of pen-down vertices and arc groups (a plain start,
// the centre and the direction vertex with the arc flag, a plain end).
std::vector<Stroke> PolylineStrokes(const Graphic& g, double tol, DrawnCurves* curves) {
  const auto& v = g.Vertices().Data();
  std::vector<Stroke> out;
  Stroke cur;
  auto flush = [&] {
    if (!cur.empty()) out.push_back(std::move(cur));
    cur.clear();
  };
  size_t i = 0;
  while (i < v.size()) {
    if ((v[i].flags & VertexArcControl) && i > 0) {
      size_t j = i;
      while (j < v.size() && (v[j].flags & VertexArcControl)) ++j;
      if (j < v.size()) {
        Point3 start = PointOf(v[i - 1]), c = PointOf(v[i]), end = PointOf(v[j]);
        bool hasDir = j - i >= 2;
        Point3 dir = hasDir ? PointOf(v[i + 1]) : end;
        if (!(v[j].flags & VertexPenDown)) {
          flush();
          cur.push_back(end);
        } else {
          if (cur.empty()) cur.push_back(start);
          AppendArc(cur, c, start, dir, end, hasDir, tol, curves);
        }
        i = j + 1;
        continue;
      }
    }
    if (i == 0 || !(v[i].flags & VertexPenDown)) flush();
    cur.push_back(PointOf(v[i]));
    ++i;
  }
  flush();
  return out;
}

}  // namespace

namespace {

std::vector<Stroke> PlainLines(const Graphic& g, double tolerance, DrawnCurves* curves) {
  const std::string& kind = g.TypeName();
  if (kind == "WFW30CURVE" || kind == "TEXT" || IsLight(g)) return {};
  if ((kind == "CIRCLE" && g.Vertices().Count() >= 2) || (kind == "ARC" && g.Vertices().Count() >= 3))
    return {CurveStroke(g, tolerance, curves)};
  return PolylineStrokes(g, tolerance, curves);
}

std::vector<Stroke> Lines(const Graphic& g, double tolerance, DrawnCurves* curves) {
  std::vector<Stroke> lines;
  auto geometry = FindKindGeometry(g.TypeName());
  if (geometry && geometry->DrawnLines(g, tolerance, lines)) {
    if (curves) curves->kindOwn = true;
  } else {
    lines = PlainLines(g, tolerance, curves);
  }
  if (!g.Matrix().IsIdentity())
    for (auto& s : lines)
      for (auto& p : s) p = g.Matrix().Apply(p);
  return lines;
}

}  // namespace

std::vector<Stroke> PlainDrawnLines(const Graphic& g, double tolerance) {
  return PlainLines(g, tolerance, nullptr);
}

std::vector<Stroke> DrawnLines(const Graphic& g, double tolerance) {
  return Lines(g, tolerance, nullptr);
}

std::vector<Stroke> DrawnLines(const Graphic& g, double tolerance, DrawnCurves& curves) {
  curves = {};
  return Lines(g, tolerance, &curves);
}

bool SameDrawnLines(const DrawnCurves& curves, double tolerance, double other) {
  if (tolerance == other) return true;
  if (curves.kindOwn) return false;
  return std::all_of(curves.spans.begin(), curves.spans.end(), [&](const DrawnCurves::Span& s) {
    return Segments(s.sweep, s.radius, tolerance) == Segments(s.sweep, s.radius, other);
  });
}

// Kind names are compared as views, which compare their lengths first: this runs for every
// graphic of every paint.
bool DrawsAsChild(const Graphic& child) { return std::string_view(child.TypeName()) != "DATA"; }

bool IsLight(const Graphic& g) { return std::string_view(g.TypeName()) == "WFLight"; }

namespace {

void BoxOfLines(const Graphic& g, double tol, Box3& box) {
  for (const Stroke& s : DrawnLines(g, tol))
    for (const Point3& p : s) box.Add(p);
  for (const auto& c : g.Graphics().All())
    if (DrawsAsChild(*c)) BoxOfLines(*c, tol, box);
}

bool Finite(const Box3& b) {
  return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.min.z) &&
         std::isfinite(b.max.x) && std::isfinite(b.max.y) && std::isfinite(b.max.z);
}

}  // namespace

std::optional<Box3> DrawnBox(const Graphic& g) {
  try {
    Box3 box = g.BoundingBox();
    double size =
        box.IsEmpty()
            ? 0.0
            : std::max({box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z});
    // Coarse lines suffice: the box is padded by twice their chord tolerance, and the
    // true curves lie within the bounding box already.
    double tol = std::max(kDefaultChordTolerance, std::isfinite(size) ? size * 1e-6 : 0.0);
    BoxOfLines(g, tol, box);
    if (box.IsEmpty()) return box;
    double reach =
        std::max({std::fabs(box.min.x), std::fabs(box.min.y), std::fabs(box.min.z),
                  std::fabs(box.max.x), std::fabs(box.max.y), std::fabs(box.max.z), 1.0});
    double pad = 2 * tol + reach * 1e-12;
    box.min = {box.min.x - pad, box.min.y - pad, box.min.z - pad};
    box.max = {box.max.x + pad, box.max.y + pad, box.max.z + pad};
    if (!Finite(box)) return std::nullopt;
    return box;
  } catch (const std::exception&) {
    // Not measured: the graphic then counts as drawing anywhere, so the views draw it and
    // picks find it; only the cull and the pick index's shortcut are lost.
    return std::nullopt;
  }
}

}  // namespace host
