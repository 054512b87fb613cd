#pragma once
// Small value types of the drawing model: points, 4x4 matrices and boxes.
#include <array>

namespace host {

struct Point3 {
  double x = 0, y = 0, z = 0;
  friend bool operator==(const Point3&, const Point3&) = default;
};

// A 4x4 matrix in row-major order: m[row][column]; points are columns, so
// world = M * local, and the translation sits in column 3.
class Matrix4 {
 public:
  Matrix4();  // identity
  static Matrix4 Identity() { return Matrix4(); }
  static Matrix4 Translation(double dx, double dy, double dz);
  // A rotation by `angle` radians about the axis through `centre` along `axis`
  // (right-hand rule). A zero axis gives the identity.
  static Matrix4 Rotation(double angle, const Point3& axis, const Point3& centre);

  double& At(int row, int col) { return m_[row][col]; }
  double At(int row, int col) const { return m_[row][col]; }
  bool IsIdentity() const;
  Point3 Apply(const Point3& p) const;
  // The inverse; a singular matrix raises ComError (E_INVALIDARG).
  Matrix4 Inverse() const;
  friend Matrix4 operator*(const Matrix4& a, const Matrix4& b);
  friend bool operator==(const Matrix4&, const Matrix4&) = default;

 private:
  std::array<std::array<double, 4>, 4> m_;
};

// An axis-aligned box; empty until a point is added.
struct Box3 {
  Point3 min{1, 1, 1}, max{-1, -1, -1};
  bool IsEmpty() const { return min.x > max.x; }
  void Add(const Point3& p);
  void AddBox(const Box3& b);
};

// Whether the arc of a polyline's arc group (start, centre c, direction vertex, end) runs
// counter-clockwise. The direction vertex lies on the side the arc leaves its start
// towards: a point on the arc, or the start turned a quarter about the centre, which
// Join Polyline writes. Read by the side of the line from the centre through the start it
// lies on, as the contour reader reads it; a start that meets its end (a full circle)
// runs counter-clockwise.
bool ArcGroupRunsCcw(const Point3& c, const Point3& start, const Point3& dir, const Point3& end);

}  // namespace host
