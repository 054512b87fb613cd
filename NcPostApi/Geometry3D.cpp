#include "Geometry3D.h"

#include <cmath>

#include "MathConstants.h"

namespace {
constexpr double kShort = 1e-6;
constexpr double kZero = 1e-12;
// The angle between two vectors is reflected with the full double value of 2π, not with
// the system's kcam::kTwoPi: the angle is defined with that value.
constexpr double kVectorFullTurn = kcam::kFullTwoPi;
}  // namespace

const CGPoint3D ZeroPoint(0, 0, 0);
const CGPoint3D UndefinedPoint(1e40, 1e40, 1e40);

double& CGPoint3D::operator[](int i) {
  int k = ((i % 3) + 3) % 3;
  return k == 0 ? X : k == 1 ? Y : Z;
}
double CGPoint3D::operator[](int i) const { return const_cast<CGPoint3D&>(*this)[i]; }
double CGPoint3D::Length() const { return std::sqrt(SquaredLength()); }
bool CGPoint3D::IsZero() const { return Length() < kShort; }

bool CGPoint3D::Normalize() {
  double len = Length();
  if (len < kShort) {
    Set(0, 0, 0);
    return false;
  }
  *this /= len;
  return true;
}

CGPoint3D& CGPoint3D::operator/=(double k) {
  if (k != 0) X /= k, Y /= k, Z /= k;
  return *this;
}

CGPoint3D& CGPoint3D::Cross(const CGPoint3D& v) { return *this = ::Cross(*this, v); }

CGPoint3D& CGPoint3D::Transform(const CGMatrix& t) {
  const auto& m = t.m;
  CGPoint3D p(m[0][0] * X + m[0][1] * Y + m[0][2] * Z + m[0][3], m[1][0] * X + m[1][1] * Y + m[1][2] * Z + m[1][3],
              m[2][0] * X + m[2][1] * Y + m[2][2] * Z + m[2][3]);
  return *this = p;
}

CGPoint3D& CGPoint3D::TransformInverse(const CGMatrix& t) {
  CGMatrix inverse = t;
  if (!inverse.Invert()) return *this = ZeroPoint;
  return Transform(inverse);
}

CGPoint3D operator+(const CGPoint3D& a, const CGPoint3D& b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
CGPoint3D operator-(const CGPoint3D& a, const CGPoint3D& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
CGPoint3D operator-(const CGPoint3D& a) { return {-a.X, -a.Y, -a.Z}; }
CGPoint3D operator*(const CGPoint3D& a, double k) { return {a.X * k, a.Y * k, a.Z * k}; }
CGPoint3D operator*(double k, const CGPoint3D& a) { return a * k; }
CGPoint3D operator/(const CGPoint3D& a, double k) { return k == 0 ? ZeroPoint : CGPoint3D(a.X / k, a.Y / k, a.Z / k); }
CGPoint3D Cross(const CGPoint3D& a, const CGPoint3D& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
double Dot(const CGPoint3D& a, const CGPoint3D& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
bool operator==(const CGPoint3D& a, const CGPoint3D& b) { return a.X == b.X && a.Y == b.Y && a.Z == b.Z; }
bool operator!=(const CGPoint3D& a, const CGPoint3D& b) { return !(a == b); }
CGPoint3D operator*(const CGPoint3D& p, const CGMatrix& m) { return CGPoint3D(p).Transform(m); }
CGPoint3D operator*(const CGMatrix& m, const CGPoint3D& p) { return CGPoint3D(p).Transform(m); }
CGPoint3D TransformInverse(const CGPoint3D& p, const CGMatrix& m) { return CGPoint3D(p).TransformInverse(m); }
double Distance(const CGPoint3D& a, const CGPoint3D& b) { return (b - a).Length(); }
double TriangleArea(const CGPoint3D& a, const CGPoint3D& b, const CGPoint3D& c) {
  return Cross(b - a, c - a).Length() / 2;
}

CGPoint3D Perpendicular(const CGPoint3D& v) {
  CGPoint3D n = v;
  n.Normalize();
  if (std::fabs(n.X) < kZero) return {1, 0, 0};
  if (std::fabs(n.Y) < kZero) return {0, 1, 0};
  if (std::fabs(n.Z) >= kZero) {
    double r = std::sqrt(n.X * n.X + n.Y * n.Y);
    return {-n.Y / r, n.X / r, 0};
  }
  return {0, 0, 1};
}

double AngleBetween(const CGPoint3D& a, const CGPoint3D& b) {
  CGPoint3D na = a, nb = b;
  if (!na.Normalize() || !nb.Normalize()) return 0;
  double d = Dot(na, nb);
  double angle = std::acos(d);
  return Cross(na, nb).Z >= 0 ? angle : kVectorFullTurn - angle;
}

CGMatrix::CGMatrix(const double values[16]) {
  for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = values[i];
}

void CGMatrix::SetZero() {
  for (auto& row : m)
    for (double& v : row) v = 0;
}

void CGMatrix::SetIdentity() {
  SetZero();
  for (int i = 0; i < 4; ++i) m[i][i] = 1;
}

CGPoint3D CGMatrix::Axis(int index) const {
  int c = index % 4;
  return {m[0][c], m[1][c], m[2][c]};
}

void CGMatrix::SetAxis(int index, const CGPoint3D& v) {
  int c = index % 4;
  m[0][c] = v.X, m[1][c] = v.Y, m[2][c] = v.Z;
}

void CGMatrix::SetAxes(const CGPoint3D& x, const CGPoint3D& y, const CGPoint3D& z) {
  SetAxis(0, x), SetAxis(1, y), SetAxis(2, z);
}

bool CGMatrix::NormalizeAxes() {
  for (int i = 0; i < 3; ++i) {
    CGPoint3D a = Axis(i);
    if (!a.Normalize()) return false;
    SetAxis(i, a);
  }
  return true;
}

bool CGMatrix::FrameFromXY(const CGPoint3D& xIn, const CGPoint3D& yIn) {
  CGPoint3D x = xIn, y = yIn;
  if (!x.Normalize() || !y.Normalize()) return false;
  CGPoint3D z = Cross(x, y);
  if (!z.Normalize()) return false;
  y = Cross(z, x);
  SetIdentity();
  SetAxes(x, y, z);
  return true;
}

bool CGMatrix::FrameFromXY(const CGPoint3D& x, const CGPoint3D& y, const CGPoint3D& origin) {
  if (!FrameFromXY(x, y)) return false;
  Translate(origin);
  return true;
}

bool CGMatrix::FrameFromZ(const CGPoint3D& zIn) {
  CGPoint3D z = zIn;
  if (!z.Normalize()) return false;
  CGPoint3D x = Perpendicular(z);
  CGPoint3D y = Cross(z, x);
  x.Normalize();
  y.Normalize();
  SetIdentity();
  SetAxes(x, y, z);
  return true;
}

bool CGMatrix::FrameFromZ(const CGPoint3D& z, const CGPoint3D& origin) {
  if (!FrameFromZ(z)) return false;
  Translate(origin);
  return true;
}

void CGMatrix::Translate(const CGPoint3D& v) { SetAxis(3, Axis(3) + v); }

bool CGMatrix::MultiplyInvertible(const CGMatrix& other) {
  if (other.Determinant() == 0) return false;
  *this *= other;
  return true;
}

void CGMatrix::RotateZ(double angle) {
  CGMatrix r;
  r.m[0][0] = std::cos(angle), r.m[1][0] = std::sin(angle);
  r.m[0][1] = -std::sin(angle), r.m[1][1] = std::cos(angle);
  *this *= r;
}

double CGMatrix::Minor(int row, int col) const {
  double s[3][3];
  for (int i = 0, si = 0; i < 4; ++i) {
    if (i == row) continue;
    for (int j = 0, sj = 0; j < 4; ++j) {
      if (j == col) continue;
      s[si][sj++] = m[i][j];
    }
    ++si;
  }
  return s[0][0] * (s[1][1] * s[2][2] - s[1][2] * s[2][1]) - s[0][1] * (s[1][0] * s[2][2] - s[1][2] * s[2][0]) +
         s[0][2] * (s[1][0] * s[2][1] - s[1][1] * s[2][0]);
}

double CGMatrix::Determinant() const {
  double d = 0;
  for (int j = 0; j < 4; ++j) d += (j % 2 ? -1 : 1) * m[0][j] * Minor(0, j);
  return d;
}

bool CGMatrix::Invert() {
  double det = Determinant();
  if (det == 0) {
    SetZero();
    return false;
  }
  CGMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[j][i] = ((i + j) % 2 ? -1 : 1) * Minor(i, j) / det;
  *this = r;
  return true;
}

void CGMatrix::Transpose() {
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) {
      double t = m[i][j];
      m[i][j] = m[j][i];
      m[j][i] = t;
    }
}

void CGMatrix::Abs() {
  for (auto& row : m)
    for (double& v : row) v = std::fabs(v);
}

CGMatrix& CGMatrix::operator+=(const CGMatrix& o) {
  for (int i = 0; i < 16; ++i) m[i / 4][i % 4] += o.m[i / 4][i % 4];
  return *this;
}

CGMatrix& CGMatrix::operator-=(const CGMatrix& o) {
  for (int i = 0; i < 16; ++i) m[i / 4][i % 4] -= o.m[i / 4][i % 4];
  return *this;
}

CGMatrix& CGMatrix::operator*=(const CGMatrix& o) {
  CGMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += m[i][k] * o.m[k][j];
      r.m[i][j] = s;
    }
  return *this = r;
}

CGMatrix& CGMatrix::operator*=(double k) {
  for (auto& row : m)
    for (double& v : row) v *= k;
  return *this;
}

CGMatrix& CGMatrix::operator/=(double k) {
  if (k == 0) {
    SetZero();
    return *this;
  }
  return *this *= 1 / k;
}

CGMatrix& CGMatrix::MultiplyByInverse(const CGMatrix& o) {
  CGMatrix inverse = o;
  if (!inverse.Invert()) {
    SetZero();
    return *this;
  }
  return *this *= inverse;
}

CGMatrix CGMatrix::Scale(double s) {
  CGMatrix r;
  for (int i = 0; i < 4; ++i) r.m[i][i] = s;
  return r;
}

CGMatrix operator+(const CGMatrix& a, const CGMatrix& b) { return CGMatrix(a) += b; }
CGMatrix operator-(const CGMatrix& a, const CGMatrix& b) { return CGMatrix(a) -= b; }
CGMatrix operator*(const CGMatrix& a, const CGMatrix& b) { return CGMatrix(a) *= b; }
CGMatrix operator*(double k, const CGMatrix& a) { return CGMatrix(a) *= k; }
CGMatrix operator*(const CGMatrix& a, double k) { return CGMatrix(a) *= k; }
CGMatrix operator/(const CGMatrix& a, double k) { return CGMatrix(a) /= k; }
