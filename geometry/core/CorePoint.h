#pragma once
// The one point of the system's geometry: a plane point (or direction) and a space point,
// with the few operations every routine needs. Plain values with public fields.
#include <cmath>

namespace geometry::core {

struct Point2 {
  double x = 0;
  double y = 0;
  bool operator==(const Point2&) const = default;
};

struct Point3 {
  double x = 0;
  double y = 0;
  double z = 0;
  bool operator==(const Point3&) const = default;
};

inline Point2 operator+(Point2 a, Point2 b) {
  return {a.x + b.x, a.y + b.y};
}
inline Point2 operator-(Point2 a, Point2 b) {
  return {a.x - b.x, a.y - b.y};
}
inline Point2 operator*(double k, Point2 a) {
  return {k * a.x, k * a.y};
}
inline double Dot(Point2 a, Point2 b) {
  return a.x * b.x + a.y * b.y;
}
// The z of the cross product: positive when b turns counter-clockwise from a.
inline double Cross(Point2 a, Point2 b) {
  return a.x * b.y - a.y * b.x;
}
inline double Norm(Point2 a) {
  return std::hypot(a.x, a.y);
}
inline double Dist(Point2 a, Point2 b) {
  return Norm(a - b);
}
// Points agree when x and y each differ by less than tol.
inline bool Near(Point2 a, Point2 b, double tol) {
  return std::abs(a.x - b.x) < tol && std::abs(a.y - b.y) < tol;
}

}  // namespace geometry::core
