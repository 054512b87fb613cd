#pragma once
// Points, vectors and 4 x 4 transformation matrices of the G-code library.

class CGMatrix;

class CGPoint3D {
 public:
  double X = 0, Y = 0, Z = 0;
  CGPoint3D() = default;
  CGPoint3D(double x, double y, double z) : X(x), Y(y), Z(z) {}
  void Set(double x, double y, double z) { X = x, Y = y, Z = z; }
  double& operator[](int i);
  double operator[](int i) const;
  double Length() const;
  double SquaredLength() const { return X * X + Y * Y + Z * Z; }
  bool IsZero() const;
  bool Normalize();
  void Negate() { X = -X, Y = -Y, Z = -Z; }
  CGPoint3D& operator+=(const CGPoint3D& v) { X += v.X, Y += v.Y, Z += v.Z; return *this; }
  CGPoint3D& operator-=(const CGPoint3D& v) { X -= v.X, Y -= v.Y, Z -= v.Z; return *this; }
  CGPoint3D& operator*=(double k) { X *= k, Y *= k, Z *= k; return *this; }
  CGPoint3D& operator/=(double k);
  CGPoint3D& Cross(const CGPoint3D& v);
  CGPoint3D& Transform(const CGMatrix& m);
  CGPoint3D& TransformInverse(const CGMatrix& m);
};

extern const CGPoint3D ZeroPoint;
extern const CGPoint3D UndefinedPoint;  // (1e40, 1e40, 1e40): no point taken yet

CGPoint3D operator+(const CGPoint3D& a, const CGPoint3D& b);
CGPoint3D operator-(const CGPoint3D& a, const CGPoint3D& b);
CGPoint3D operator-(const CGPoint3D& a);
CGPoint3D operator*(const CGPoint3D& a, double k);
CGPoint3D operator*(double k, const CGPoint3D& a);
CGPoint3D operator/(const CGPoint3D& a, double k);
CGPoint3D Cross(const CGPoint3D& a, const CGPoint3D& b);
double Dot(const CGPoint3D& a, const CGPoint3D& b);
bool operator==(const CGPoint3D& a, const CGPoint3D& b);
bool operator!=(const CGPoint3D& a, const CGPoint3D& b);
CGPoint3D operator*(const CGPoint3D& p, const CGMatrix& m);
CGPoint3D operator*(const CGMatrix& m, const CGPoint3D& p);
CGPoint3D TransformInverse(const CGPoint3D& p, const CGMatrix& m);
double Distance(const CGPoint3D& a, const CGPoint3D& b);
double TriangleArea(const CGPoint3D& a, const CGPoint3D& b, const CGPoint3D& c);
CGPoint3D Perpendicular(const CGPoint3D& v);
// Angle from a to b counter-clockwise about +Z, in [0, 2 pi).
double AngleBetween(const CGPoint3D& a, const CGPoint3D& b);

class CGMatrix {
 public:
  double m[4][4];
  CGMatrix() { SetIdentity(); }
  CGMatrix(const double values[16]);
  void SetZero();
  void SetIdentity();
  CGPoint3D Axis(int index) const;
  void SetAxis(int index, const CGPoint3D& v);
  void SetAxes(const CGPoint3D& x, const CGPoint3D& y, const CGPoint3D& z);
  bool NormalizeAxes();
  bool FrameFromXY(const CGPoint3D& x, const CGPoint3D& y);
  bool FrameFromXY(const CGPoint3D& x, const CGPoint3D& y, const CGPoint3D& origin);
  bool FrameFromZ(const CGPoint3D& z);
  bool FrameFromZ(const CGPoint3D& z, const CGPoint3D& origin);
  void Translate(const CGPoint3D& v);
  bool MultiplyInvertible(const CGMatrix& other);
  void RotateZ(double angle);
  double Determinant() const;
  bool Invert();
  void Transpose();
  void Abs();
  CGMatrix& operator+=(const CGMatrix& o);
  CGMatrix& operator-=(const CGMatrix& o);
  CGMatrix& operator*=(const CGMatrix& o);
  CGMatrix& operator*=(double k);
  CGMatrix& operator/=(double k);
  CGMatrix& MultiplyByInverse(const CGMatrix& o);
  static CGMatrix Scale(double s);

 private:
  double Minor(int row, int col) const;
};

CGMatrix operator+(const CGMatrix& a, const CGMatrix& b);
CGMatrix operator-(const CGMatrix& a, const CGMatrix& b);
CGMatrix operator*(const CGMatrix& a, const CGMatrix& b);
CGMatrix operator*(double k, const CGMatrix& a);
CGMatrix operator*(const CGMatrix& a, double k);
CGMatrix operator/(const CGMatrix& a, double k);
