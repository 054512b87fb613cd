#pragma once
// Small solid definitions shared by the solid tests.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "Boolean3D.h"
#include "Drawing.h"
#include "Solids.h"

namespace solids::testing {

constexpr double kPi = 3.14159265358979;

struct V {
  double x, y, z = 0;
  bool arc = false;  // centre or direction vertex of an arc group
};

// A polyline of the given vertices (arc flags as given), closed when asked.
inline host::GraphicPtr Poly(host::Graphics& into, std::initializer_list<V> vs,
                             bool closed = true) {
  auto g = into.Add("WFW50Polyline");
  for (const auto& v : vs) g->Vertices().Add(v.x, v.y, v.z, true, true, v.arc);
  if (closed) g->Vertices().Close();
  return g;
}

inline host::GraphicPtr Rect(host::Graphics& into, double x0, double y0, double x1, double y1) {
  return Poly(into, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// A solid box [x0,x1]x[y0,y1]x[z0,z1] as a thick rectangle.
inline host::GraphicPtr Box(host::Graphics& into, double x0, double y0, double z0, double x1,
                            double y1, double z1) {
  auto g = Rect(into, x0, y0, x1, y1);
  g->SetProperty("Thickness", z1 - z0);
  g->SetProperty("Solid", 1);
  if (z0 != 0) g->Move(0, 0, z0);
  return g;
}

// A solid slot from (0, 0) to (20, 0), 10 wide with round ends, `thickness` thick.
inline host::GraphicPtr Slot(host::Graphics& into, double thickness) {
  auto g = Poly(into, {{0, -5},
                       {20, -5},
                       {20, 0, 0, true},
                       {25, 0, 0, true},
                       {20, 5},
                       {0, 5},
                       {0, 0, 0, true},
                       {-5, 0, 0, true},
                       {0, -5}});
  g->SetProperty("Thickness", thickness);
  g->SetProperty("Solid", 1);
  return g;
}

// A spin of the rectangle (0,0)-(10,h) about the x axis.
inline host::GraphicPtr Spin(host::Graphics& into, double h = 5) {
  auto s = into.Add("WFW40SPIN");
  s->Vertices().Add(0, 0, 0);
  s->Vertices().Add(1, 0, 0);
  Rect(s->Graphics(), 0, 0, 10, h);
  s->SetProperty("Solid", 1);
  return s;
}

inline void ExpectBox(const host::Box3& b, host::Point3 lo, host::Point3 hi, double tol = 1e-6) {
  EXPECT_NEAR(b.min.x, lo.x, tol);
  EXPECT_NEAR(b.min.y, lo.y, tol);
  EXPECT_NEAR(b.min.z, lo.z, tol);
  EXPECT_NEAR(b.max.x, hi.x, tol);
  EXPECT_NEAR(b.max.y, hi.y, tol);
  EXPECT_NEAR(b.max.z, hi.z, tol);
}

inline void ExpectVolume(const host::Graphic& g, double v, double rel = 1e-7) {
  auto got = solids::Volume(g);
  ASSERT_TRUE(got.has_value()) << "graphic " << g.ID() << ": " << solids::WhyNoShape(g);
  EXPECT_NEAR(*got, v, std::abs(v) * rel) << "graphic " << g.ID();
}

class SolidsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    solids::Register();
    d_ = host::Drawing::Create();
  }
  std::shared_ptr<host::Drawing> d_;
};

}  // namespace solids::testing
