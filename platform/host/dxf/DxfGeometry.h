#pragma once
// The geometry of placing DXF entities: affine transforms (entity coordinate systems,
// block inserts), conics (circles, arcs and ellipses in any plane) seen from above, and
// NURBS curves sampled into fit points of the host's interpolating spline.
#include <optional>
#include <string>
#include <vector>

#include "DxfModel.h"

namespace host::dxfimport {

inline V3 operator+(V3 a, V3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline V3 operator-(V3 a, V3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline V3 operator*(double k, V3 a) {
  return {k * a.x, k * a.y, k * a.z};
}
inline double Dot(V3 a, V3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline V3 Cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Norm(V3 a);
bool Finite(V3 a);

// world = L * p + t
struct Affine {
  double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  V3 Apply(V3 p) const;
  V3 ApplyVector(V3 v) const;
  static Affine Translation(V3 t);
  static Affine Scale(V3 s);
  static Affine RotationZ(double radians);
  // The entity coordinate system of an extrusion direction into world coordinates, by
  // the arbitrary-axis rule of the DXF format. A zero direction counts as (0, 0, 1).
  static Affine FromExtrusion(V3 n);
};
Affine operator*(const Affine& a, const Affine& b);

// C + cos t·U + sin t·V for t from t0 to t1 (t0 < t1), or the whole curve.
struct Conic {
  V3 c, u, v;
  double t0 = 0, t1 = 0;
  bool full = false;
  V3 At(double t) const;
  Conic Transformed(const Affine& a) const;
};

// A conic as the host draws it from above (x and y; z of the centre): counter-clockwise,
// the first axis the longer one.
struct PlanarConic {
  V3 c;     // centre
  V3 axis;  // end of the first axis (ellipse) — C + first axis
  double ratio = 1;
  bool circular = false;
  V3 start, end, afterStart;  // on the curve; afterStart a little past start
  bool full = false;
};
// Nullopt when the conic seen from above collapses (zero radius, seen edge-on) or is
// not finite.
std::optional<PlanarConic> FromAbove(const Conic& k);

// A NURBS curve; Check names what makes it unusable, empty when it is sound.
struct Nurbs {
  int degree = 3;
  std::vector<double> knots;
  std::vector<V3> control;
  std::vector<double> weights;
  std::string Check() const;
  double First() const { return knots[static_cast<size_t>(degree)]; }
  double Last() const { return knots[control.size()]; }
  V3 At(double t) const;
};

// Fit points of the host's interpolating spline that stays within `tolerance` of the
// NURBS (checked at 50 points of every span both ways). Nullopt when no such points are
// found within `maxPoints`.
std::optional<std::vector<V3>> SampleNurbs(const Nurbs& n, double tolerance, size_t maxPoints);

}  // namespace host::dxfimport
