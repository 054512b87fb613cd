// Transforms, conics seen from above and NURBS sampling for the DXF importer.
#include "DxfGeometry.h"

#include <algorithm>
#include <cmath>

#include "ComError.h"
#include "Curves.h"
#include "MathConstants.h"

namespace host::dxfimport {

namespace {

// The arbitrary-axis rule switches its helper axis when the normal is this close to Z.
constexpr double kArbitraryAxisLimit = 1.0 / 64.0;
// Below this relative size the determinant of a conic seen from above counts as zero.
constexpr double kCollapsed = 1e-12;
// A conic whose axes differ by less than this (relative) is a circle.
constexpr double kCircular = 1e-9;
using kcam::kTwoPi;
// Samples per span of the spline check.
constexpr int kChecksPerSpan = 50;
constexpr int kMaxRefinements = 40;

double Dist(V3 a, V3 b) {
  return Norm(a - b);
}

// Distance of p from the polyline q (at least one point).
double DistanceToPolyline(V3 p, const std::vector<V3>& q) {
  double best = Dist(p, q.front());
  for (size_t i = 1; i < q.size(); ++i) {
    V3 d = q[i] - q[i - 1];
    double len2 = Dot(d, d);
    double f = len2 > 0 ? std::clamp(Dot(p - q[i - 1], d) / len2, 0.0, 1.0) : 0.0;
    best = std::min(best, Dist(p, q[i - 1] + f * d));
  }
  return best;
}

}  // namespace

double Norm(V3 a) {
  return std::sqrt(Dot(a, a));
}
bool Finite(V3 a) {
  return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}

V3 Affine::Apply(V3 p) const {
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
          m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
          m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

V3 Affine::ApplyVector(V3 v) const {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
          m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Affine Affine::Translation(V3 t) {
  Affine a;
  a.m[0][3] = t.x, a.m[1][3] = t.y, a.m[2][3] = t.z;
  return a;
}

Affine Affine::Scale(V3 s) {
  Affine a;
  a.m[0][0] = s.x, a.m[1][1] = s.y, a.m[2][2] = s.z;
  return a;
}

Affine Affine::RotationZ(double radians) {
  Affine a;
  double c = std::cos(radians), s = std::sin(radians);
  a.m[0][0] = c, a.m[0][1] = -s;
  a.m[1][0] = s, a.m[1][1] = c;
  return a;
}

Affine Affine::FromExtrusion(V3 n) {
  double len = Norm(n);
  if (!(len > 0) || !std::isfinite(len)) return Affine();
  n = (1 / len) * n;
  if (n.x == 0 && n.y == 0 && n.z == 1) return Affine();
  V3 ax = std::fabs(n.x) < kArbitraryAxisLimit && std::fabs(n.y) < kArbitraryAxisLimit
              ? Cross({0, 1, 0}, n)
              : Cross({0, 0, 1}, n);
  ax = (1 / Norm(ax)) * ax;
  V3 ay = Cross(n, ax);
  ay = (1 / Norm(ay)) * ay;
  Affine a;
  V3 cols[3] = {ax, ay, n};
  for (int c = 0; c < 3; ++c) {
    a.m[0][c] = cols[c].x;
    a.m[1][c] = cols[c].y;
    a.m[2][c] = cols[c].z;
  }
  return a;
}

Affine operator*(const Affine& a, const Affine& b) {
  Affine r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = j == 3 ? a.m[i][3] : 0;
      for (int k = 0; k < 3; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

V3 Conic::At(double t) const {
  return c + std::cos(t) * u + std::sin(t) * v;
}

Conic Conic::Transformed(const Affine& a) const {
  Conic k = *this;
  k.c = a.Apply(c);
  k.u = a.ApplyVector(u);
  k.v = a.ApplyVector(v);
  return k;
}

std::optional<PlanarConic> FromAbove(const Conic& in) {
  Conic k = in;
  k.u.z = 0;
  k.v.z = 0;
  double uu = Dot(k.u, k.u), vv = Dot(k.v, k.v), uv = Dot(k.u, k.v);
  double det = k.u.x * k.v.y - k.u.y * k.v.x;
  if (!Finite(k.c) || !Finite(k.u) || !Finite(k.v) || !std::isfinite(det) ||
      !(std::fabs(det) > kCollapsed * std::max(uu, vv)))
    return std::nullopt;
  // Seen from below (a mirrored or flipped plane): run the other way so the curve turns
  // counter-clockwise, as the host's arcs and ellipses do.
  if (det < 0) {
    k.v = -1 * k.v;
    double t0 = k.t0;
    k.t0 = -k.t1;
    k.t1 = -t0;
  }
  PlanarConic p;
  p.c = k.c;
  p.full = k.full;
  p.start = k.At(k.t0);
  p.end = k.At(k.t1);
  p.afterStart = k.At(k.t0 + std::min(0.01, (k.t1 - k.t0) / 2));
  // Principal axes: a and b perpendicular, a the longer.
  double theta = 0.5 * std::atan2(2 * uv, uu - vv);
  V3 a = std::cos(theta) * k.u + std::sin(theta) * k.v;
  V3 b = -std::sin(theta) * k.u + std::cos(theta) * k.v;
  if (Norm(b) > Norm(a)) {
    V3 t = a;
    a = b;
    b = -1 * t;
  }
  p.ratio = Norm(b) / Norm(a);
  p.circular = std::fabs(p.ratio - 1) <= kCircular;
  p.axis = p.c + a;
  p.axis.z = p.c.z;
  if (p.circular) p.ratio = 1;
  if (!Finite(p.start) || !Finite(p.end) || !Finite(p.axis) || !std::isfinite(p.ratio))
    return std::nullopt;
  return p;
}

std::string Nurbs::Check() const {
  const size_t n = control.size();
  if (degree < 1) return "a degree below 1";
  if (n < static_cast<size_t>(degree) + 1) return "fewer control points than its degree + 1";
  if (knots.size() != n + static_cast<size_t>(degree) + 1)
    return "a knot count that does not fit its control points";
  for (size_t i = 1; i < knots.size(); ++i)
    if (!(knots[i] >= knots[i - 1])) return "knots that decrease";
  if (weights.size() != n) return "a weight count that does not fit its control points";
  for (double w : weights)
    if (!(w > 0) || !std::isfinite(w)) return "a weight of 0 or below";
  if (!(Last() > First())) return "an empty parameter range";
  return {};
}

V3 Nurbs::At(double t) const {
  const size_t p = static_cast<size_t>(degree), n = control.size();
  t = std::clamp(t, First(), Last());
  // The span k with knots[k] <= t < knots[k + 1], within [p, n - 1].
  size_t k = static_cast<size_t>(std::upper_bound(knots.begin() + static_cast<long>(p),
                                                  knots.begin() + static_cast<long>(n), t) -
                                 knots.begin()) -
             1;
  k = std::clamp(k, p, n - 1);
  // de Boor in homogeneous coordinates.
  std::vector<V3> d(p + 1);
  std::vector<double> w(p + 1);
  for (size_t j = 0; j <= p; ++j) {
    size_t i = k - p + j;
    w[j] = weights[i];
    d[j] = weights[i] * control[i];
  }
  for (size_t r = 1; r <= p; ++r)
    for (size_t j = p; j >= r; --j) {
      double lo = knots[j + k - p], hi = knots[j + 1 + k - r];
      double alpha = hi > lo ? (t - lo) / (hi - lo) : 0;
      d[j] = (1 - alpha) * d[j - 1] + alpha * d[j];
      w[j] = (1 - alpha) * w[j - 1] + alpha * w[j];
    }
  return (1 / w[p]) * d[p];
}

std::optional<std::vector<V3>> SampleNurbs(const Nurbs& n, double tolerance, size_t maxPoints) {
  // Start from the knots of the range and `degree` points inside every span.
  std::vector<double> params;
  for (size_t i = static_cast<size_t>(n.degree); i < n.control.size(); ++i) {
    double a = n.knots[i], b = n.knots[i + 1];
    if (!(b > a)) continue;
    for (int j = 0; j <= n.degree; ++j) params.push_back(a + (b - a) * j / (n.degree + 1));
  }
  params.push_back(n.Last());

  for (int round = 0; round < kMaxRefinements; ++round) {
    if (params.size() > maxPoints) return std::nullopt;
    // Points that coincide with the one before add nothing to the host's spline.
    std::vector<double> t;
    std::vector<V3> pts;
    for (size_t i = 0; i < params.size(); ++i) {
      double s = params[i];
      V3 q = n.At(s);
      if (!Finite(q)) return std::nullopt;
      if (!pts.empty() && Dist(q, pts.back()) <= 1e-12) {
        if (i + 1 == params.size()) pts.back() = q, t.back() = s;  // the end stays exact
        continue;
      }
      t.push_back(s);
      pts.push_back(q);
    }
    if (pts.size() < 2) return std::nullopt;
    std::vector<Point3> fit;
    for (const V3& q : pts) fit.push_back({q.x, q.y, q.z});
    std::optional<Spline> host;
    try {
      host.emplace(fit);
    } catch (const com::ComError&) {
      return std::nullopt;
    }
    if (host->FitCount() != static_cast<int32_t>(pts.size())) return std::nullopt;

    std::vector<double> refined;
    bool settled = true;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      refined.push_back(t[i]);
      double s0 = host->FitParameter(static_cast<int32_t>(i)),
             s1 = host->FitParameter(static_cast<int32_t>(i + 1));
      std::vector<V3> onHost, onNurbs;
      for (int k = 0; k <= kChecksPerSpan; ++k) {
        double f = static_cast<double>(k) / kChecksPerSpan;
        Point3 h = host->PointAt(s0 + f * (s1 - s0));
        onHost.push_back({h.x, h.y, h.z});
        onNurbs.push_back(n.At(t[i] + f * (t[i + 1] - t[i])));
      }
      bool close = true;
      for (int k = 1; k < kChecksPerSpan && close; ++k)
        close = DistanceToPolyline(onHost[static_cast<size_t>(k)], onNurbs) <= tolerance &&
                DistanceToPolyline(onNurbs[static_cast<size_t>(k)], onHost) <= tolerance;
      if (!close) {
        settled = false;
        refined.push_back(0.5 * (t[i] + t[i + 1]));
      }
    }
    refined.push_back(t.back());
    if (settled) return pts;
    params = std::move(refined);
  }
  return std::nullopt;
}

}  // namespace host::dxfimport
