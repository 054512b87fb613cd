// Triangles of simple polygons, and the mesh of a solid whose outline has many sides:
// checked by areas and enclosed volume, which an independent sum gives.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "PolygonTriangles.h"
#include "SolidFixtures.h"

namespace {

using solids::Point2;

double Area(const std::vector<Point2>& p) {
  double a = 0;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += (p[j].x + p[i].x) * (p[i].y - p[j].y);
  return a / 2;
}

// A wavy ring (many reflex corners between the waves), a comb of deep teeth and a spiral
// arm: outlines that catch an ear cut across a reflex corner.
std::vector<Point2> Wavy(int n) {
  std::vector<Point2> p;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n, r = 40 * (1 + 0.3 * std::sin(37 * a));
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return p;
}

std::vector<Point2> Comb(int teeth) {
  std::vector<Point2> p{{0, 0}, {2.0 * teeth, 0}};
  for (int t = teeth - 1; t >= 0; --t) {
    p.push_back({2.0 * t + 1.5, 10});
    p.push_back({2.0 * t + 1.5, 1});
    p.push_back({2.0 * t + 0.5, 1});
    p.push_back({2.0 * t + 0.5, 10});
  }
  p.push_back({0, 10});
  return p;
}

std::vector<Point2> Spiral(int n) {
  std::vector<Point2> outer, inner;
  for (int i = 0; i < n; ++i) {
    const double a = 6 * std::numbers::pi * i / n, r = 1 + a;
    outer.push_back({(r + 0.5) * std::cos(a), (r + 0.5) * std::sin(a)});
    inner.push_back({r * std::cos(a), r * std::sin(a)});
  }
  outer.insert(outer.end(), inner.rbegin(), inner.rend());
  return outer;
}

TEST(PolygonTriangles, FillTheOutlineExactlyInEitherSense) {
  const std::vector<std::pair<const char*, std::vector<Point2>>> cases = {
      {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
      {"wavy ring", Wavy(3000)},
      {"comb", Comb(200)},
      {"spiral arm", Spiral(2000)},
      {"corner on a straight side", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}}},
  };
  for (const auto& [name, outline] : cases) {
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(name) + (reversed ? " reversed" : ""));
      std::vector<Point2> p = outline;
      if (reversed) std::reverse(p.begin(), p.end());
      auto triangles = solids::PolygonTriangles(p);
      ASSERT_TRUE(triangles);
      double sum = 0;
      for (const auto& t : *triangles) {
        const double a = Area({p[t[0]], p[t[1]], p[t[2]]});
        EXPECT_GT(a, 0);  // counter-clockwise, and no sliver of no area
        sum += a;
      }
      EXPECT_NEAR(sum, std::fabs(Area(p)), 1e-9 * std::fabs(Area(p)));
      EXPECT_LE(triangles->size(), p.size() - 2);
    }
  }
}

TEST(PolygonTriangles, RefuseWhatIsNoPolygon) {
  EXPECT_FALSE(solids::PolygonTriangles({{0, 0}, {1, 1}}));
  EXPECT_FALSE(solids::PolygonTriangles({{0, 0}, {1, 0}, {NAN, 1}}));
}

using ManySides = solids::testing::SolidsTest;

// An extruded outline of many straight sides has its area times its height for volume,
// and meshes into a closed surface that encloses that volume, its triangles facing outwards.
TEST_F(ManySides, AnExtrusionOfThousandsOfSidesMeshesClosedAndOutwards) {
  auto e = d_->Graphics().Add("WFW40EXTRUDE");
  e->Vertices().Add(0, 0, 0);
  e->Vertices().Add(0, 0, 5);
  e->SetProperty("Solid", 1);
  auto outline = e->Graphics().Add("WFW50Polyline");
  for (const auto& q : Wavy(5000)) outline->Vertices().Add(q.x, q.y, 0);
  outline->Vertices().Close();
  const auto volume = solids::Volume(*e);
  ASSERT_TRUE(volume);
  EXPECT_NEAR(*volume, 5 * std::fabs(Area(Wavy(5000))), 1e-9 * *volume);
  const solids::Mesh m = solids::TriangleMesh({e});
  ASSERT_FALSE(m.triangles.empty());
  double enclosed = 0;
  for (const auto& t : m.triangles) {
    const auto &a = m.vertices[t[0]], &b = m.vertices[t[1]], &c = m.vertices[t[2]];
    enclosed += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x)) / 6;
  }
  EXPECT_NEAR(enclosed, *volume, 1e-6 * *volume);
}

}  // namespace
