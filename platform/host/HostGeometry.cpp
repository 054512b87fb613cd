#include "HostGeometry.h"

#include <algorithm>
#include <cmath>

#include "ComError.h"
#include "MathConstants.h"

namespace host {

Matrix4::Matrix4() {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m_[r][c] = r == c ? 1.0 : 0.0;
}

Matrix4 Matrix4::Translation(double dx, double dy, double dz) {
  Matrix4 t;
  t.m_[0][3] = dx;
  t.m_[1][3] = dy;
  t.m_[2][3] = dz;
  return t;
}

Matrix4 Matrix4::Rotation(double angle, const Point3& axis, const Point3& centre) {
  double len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  if (len == 0) return Matrix4();
  double x = axis.x / len, y = axis.y / len, z = axis.z / len;
  double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  Matrix4 r;
  r.m_[0] = {t * x * x + c, t * x * y - s * z, t * x * z + s * y, 0};
  r.m_[1] = {t * x * y + s * z, t * y * y + c, t * y * z - s * x, 0};
  r.m_[2] = {t * x * z - s * y, t * y * z + s * x, t * z * z + c, 0};
  return Translation(centre.x, centre.y, centre.z) * r *
         Translation(-centre.x, -centre.y, -centre.z);
}

bool Matrix4::IsIdentity() const {
  // Asked for every vertex read: compare in place.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (m_[r][c] != (r == c ? 1.0 : 0.0)) return false;
  return true;
}

Point3 Matrix4::Apply(const Point3& p) const {
  double v[4] = {p.x, p.y, p.z, 1};
  double out[4];
  for (int r = 0; r < 4; ++r)
    out[r] = m_[r][0] * v[0] + m_[r][1] * v[1] + m_[r][2] * v[2] + m_[r][3] * v[3];
  if (out[3] != 1 && out[3] != 0) return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
  return {out[0], out[1], out[2]};
}

Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
  Matrix4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a.m_[i][k] * b.m_[k][j];
      r.m_[i][j] = s;
    }
  return r;
}

Matrix4 Matrix4::Inverse() const {
  // Gauss-Jordan with partial pivoting.
  double a[4][8];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 8; ++c) a[r][c] = c < 4 ? m_[r][c] : (c - 4 == r ? 1 : 0);
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    if (std::fabs(a[pivot][col]) < 1e-300)
      throw com::ComError(com::E_INVALIDARG, "the matrix cannot be inverted");
    if (pivot != col)
      for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
    double d = a[col][col];
    for (int c = 0; c < 8; ++c) a[col][c] /= d;
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      double f = a[r][col];
      if (f == 0) continue;
      for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
    }
  }
  Matrix4 inv;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) inv.m_[r][c] = a[r][c + 4];
  return inv;
}

void Box3::Add(const Point3& p) {
  if (IsEmpty()) {
    min = max = p;
    return;
  }
  min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
  max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

void Box3::AddBox(const Box3& b) {
  if (b.IsEmpty()) return;
  Add(b.min);
  Add(b.max);
}

bool ArcGroupRunsCcw(const Point3& c, const Point3& start, const Point3& dir, const Point3& end) {
  if (std::hypot(end.x - start.x, end.y - start.y) < 1e-12) return true;
  const double side = (start.x - c.x) * (dir.y - c.y) - (start.y - c.y) * (dir.x - c.x);
  if (side != 0) return side > 0;
  // A direction vertex on the line through the start: the arc runs through it.
  auto sweep = [](double a, double b) {
    const double s = std::fmod(b - a, kcam::kTwoPi);
    return s < 0 ? s + kcam::kTwoPi : s;
  };
  const double a0 = std::atan2(start.y - c.y, start.x - c.x);
  return sweep(a0, std::atan2(dir.y - c.y, dir.x - c.x)) <= sweep(a0, std::atan2(end.y - c.y, end.x - c.x));
}

}  // namespace host
