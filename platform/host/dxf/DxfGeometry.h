#pragma once
// The geometry of placing DXF entities: affine transforms (entity coordinate systems,
// block inserts) and conics (circles, arcs and ellipses in any plane) seen from above.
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

// Circular arcs within `tolerance` of the conic from t0 to t1 (seen from above), three
// points for each in order: its centre, its middle and its end.
std::vector<V3> ArcsAlong(const Conic& k, double tolerance);

}  // namespace host::dxfimport
