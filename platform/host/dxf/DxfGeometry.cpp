// Transforms and conics seen from above for the DXF importer.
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
// Halvings of one piece of a conic before its arc is taken as it stands.
constexpr int kMaxArcDepth = 30;
// An arc is taken when its check points lie this much of the tolerance off it at most.
constexpr double kArcCheckShare = 0.75;

// The centre of the circle through three points seen from above; false when they lie on
// one line.
bool Circumcentre(V3 a, V3 b, V3 c, V3& centre) {
  double bx = b.x - a.x, by = b.y - a.y, cx = c.x - a.x, cy = c.y - a.y;
  double d = 2 * (bx * cy - by * cx);
  double scale = (bx * bx + by * by + cx * cx + cy * cy);
  if (!(std::fabs(d) > 1e-14 * scale)) return false;
  double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  centre = {a.x + (cy * b2 - by * c2) / d, a.y + (bx * c2 - cx * b2) / d, b.z};
  return true;
}

void ArcPieces(const Conic& k, double t0, double t1, double tol, int depth, std::vector<V3>& out) {
  double h = t1 - t0;
  V3 p0 = k.At(t0), pm = k.At(t0 + 0.5 * h), p1 = k.At(t1);
  V3 c;
  if (Circumcentre(p0, pm, p1, c)) {
    double r = std::hypot(p0.x - c.x, p0.y - c.y);
    double err = 0;
    for (double f : {0.25, 0.75}) {
      V3 q = k.At(t0 + f * h);
      err = std::max(err, std::fabs(std::hypot(q.x - c.x, q.y - c.y) - r));
    }
    if (err <= kArcCheckShare * tol || depth >= kMaxArcDepth) {
      out.insert(out.end(), {c, pm, p1});
      return;
    }
  }
  ArcPieces(k, t0, t0 + 0.5 * h, tol, depth + 1, out);
  ArcPieces(k, t0 + 0.5 * h, t1, tol, depth + 1, out);
}

}  // namespace

std::vector<V3> ArcsAlong(const Conic& k, double tolerance) {
  // Start from pieces of at most an eighth of a turn, which no arc of an ellipse bends
  // away from between its check points.
  const double sweep = k.t1 - k.t0;
  const int pieces = std::max(1, static_cast<int>(std::ceil(sweep / (kcam::kPi / 4))));
  std::vector<V3> out;
  for (int i = 0; i < pieces; ++i)
    ArcPieces(k, k.t0 + sweep * i / pieces, i + 1 == pieces ? k.t1 : k.t0 + sweep * (i + 1) / pieces,
              tolerance, 0, out);
  return out;
}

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

}  // namespace host::dxfimport
