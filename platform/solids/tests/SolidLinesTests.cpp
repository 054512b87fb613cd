// A solid draws, and is picked by, the feature edges of its display mesh: a box shows its
// twelve edges at both heights, not the outline it was made from.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "DrawnLines.h"
#include "HitTest.h"
#include "SolidFixtures.h"
#include "SolidShape.h"

namespace solids::testing {
namespace {

using host::Point3;
using host::Stroke;

// Whether some drawn line passes within `tol` of the point (in 3D).
bool Passes(const std::vector<Stroke>& lines, const Point3& p, double tol = 1e-6) {
  for (const Stroke& s : lines)
    for (size_t i = 1; i < s.size(); ++i) {
      double dx = s[i].x - s[i - 1].x, dy = s[i].y - s[i - 1].y, dz = s[i].z - s[i - 1].z;
      double len2 = dx * dx + dy * dy + dz * dz;
      double t = len2 > 0 ? ((p.x - s[i - 1].x) * dx + (p.y - s[i - 1].y) * dy + (p.z - s[i - 1].z) * dz) / len2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      if (std::hypot(p.x - s[i - 1].x - t * dx, p.y - s[i - 1].y - t * dy, p.z - s[i - 1].z - t * dz) <= tol)
        return true;
    }
  return false;
}

class SolidLines : public SolidsTest {};

TEST_F(SolidLines, ABoxDrawsItsTwelveEdgesAndMovesWithItsMatrix) {
  auto box = Box(d_->Graphics(), 0, 0, 0, 10, 4, 5);
  auto lines = host::DrawnLines(*box);
  for (Point3 p : {Point3{5, 0, 0}, Point3{5, 0, 5}, Point3{10, 2, 5}, Point3{0, 0, 2.5}, Point3{10, 4, 2.5}})
    EXPECT_TRUE(Passes(lines, p)) << p.x << " " << p.y << " " << p.z;
  EXPECT_FALSE(Passes(lines, {5, 2, 5}, 1e-3));  // the middle of the top face is no edge
  EXPECT_FALSE(Passes(lines, {5, 2, 0}, 1e-3));

  box->SetMatrix(host::Matrix4::Translation(100, 0, 0));
  lines = host::DrawnLines(*box);
  EXPECT_TRUE(Passes(lines, {105, 0, 5}));
  EXPECT_FALSE(Passes(lines, {5, 0, 5}, 1e-3));

  box->SetProperty("Solid", 0);  // an outline again: its polyline only
  lines = host::DrawnLines(*box);
  EXPECT_TRUE(Passes(lines, {105, 0, 0}));
  EXPECT_FALSE(Passes(lines, {105, 0, 5}, 1e-3));
}

// The edges come joined into polylines, and every piece of them lies on an edge of the box:
// no join crosses a face.
TEST_F(SolidLines, JoinedEdgesRunAlongTheBoxsEdgesOnly) {
  auto box = Box(d_->Graphics(), 0, 0, 0, 10, 4, 5);
  const auto lines = host::DrawnLines(*box);
  size_t pieces = 0;
  const Point3 lo{0, 0, 0}, hi{10, 4, 5};
  auto onBound = [](double v, double a, double b) {
    return std::fabs(v - a) < 1e-6 || std::fabs(v - b) < 1e-6;
  };
  for (const Stroke& s : lines)
    for (size_t i = 1; i < s.size(); ++i) {
      ++pieces;
      const Point3 m{(s[i].x + s[i - 1].x) / 2, (s[i].y + s[i - 1].y) / 2,
                     (s[i].z + s[i - 1].z) / 2};
      // On a box edge two of the three coordinates are at a bound.
      const int atBounds =
          onBound(m.x, lo.x, hi.x) + onBound(m.y, lo.y, hi.y) + onBound(m.z, lo.z, hi.z);
      EXPECT_GE(atBounds, 2) << m.x << " " << m.y << " " << m.z;
    }
  EXPECT_GE(pieces, 12u);
  EXPECT_LT(lines.size(), pieces);
}

// A body moved and turned again and again (the simulator's tool) is meshed once: its edges
// go with it. A move that changes its size meshes it afresh.
TEST_F(SolidLines, ARigidlyMovedSolidKeepsItsMeshAndDrawsItMoved) {
  auto box = Box(d_->Graphics(), 0, 0, 0, 10, 4, 5);
  ASSERT_FALSE(host::DrawnLines(*box).empty());
  const auto meshed = CurrentExtra(*box)->display;
  ASSERT_NE(meshed, nullptr);
  for (int i = 0; i < 40; ++i) box->Move(0.5, -0.25, 1);
  box->Rotate(std::acos(-1.0) / 2, 0, 0, 1, 0, 0, 0);  // (x, y) -> (-y, x)
  const auto lines = host::DrawnLines(*box);
  EXPECT_EQ(CurrentExtra(*box)->display, meshed);
  // The corner (10, 0, 0) went to (30, -10, 40), then to (10, 30, 40).
  for (Point3 p : {Point3{10, 30, 40}, Point3{10, 30, 42.5}, Point3{6, 25, 45}})
    EXPECT_TRUE(Passes(lines, p, 1e-6)) << p.x << " " << p.y << " " << p.z;
  EXPECT_FALSE(Passes(lines, {8, 25, 45}, 1e-3));  // the middle of the top face
  ExpectBox(box->BoundingBox(), {6, 20, 40}, {10, 30, 45});

  host::Matrix4 twice;
  for (int k = 0; k < 3; ++k) twice.At(k, k) = 2;
  box->Transform(twice);
  EXPECT_NE(CurrentExtra(*box)->display, meshed);
  EXPECT_TRUE(Passes(host::DrawnLines(*box), {20, 60, 85}, 1e-6));
}

// A body moved at every frame is measured once: a move hands its box on moved; a turn or a
// change of size measures it again. Each box asked after a change is the body's own.
TEST_F(SolidLines, AMovedSolidsBoxFollowsItsMovesAndTurns) {
  auto box = Box(d_->Graphics(), 0, 0, 0, 10, 4, 5);
  ExpectBox(box->BoundingBox(), {0, 0, 0}, {10, 4, 5});
  struct Step {
    const char* what;
    std::function<void(host::Graphic&)> change;
    Point3 lo, hi;
    bool measuredAgain;
  } steps[] = {
      {"moved",
       [](host::Graphic& g) { g.Move(0.5, -0.25, 1); },
       {0.5, -0.25, 1},
       {10.5, 3.75, 6},
       false},
      {"moved back and further",
       [](host::Graphic& g) {
         for (int i = 0; i < 20; ++i) g.Move(-0.5, 0.25, 0);
       },
       {-9.5, 4.75, 1},
       {0.5, 8.75, 6},
       false},
      {"turned",
       [](host::Graphic& g) { g.Rotate(std::acos(-1.0) / 2, 0, 0, 1, 0, 0, 0); },
       {-8.75, -9.5, 1},
       {-4.75, 0.5, 6},
       true},
      {"moved after the turn",
       [](host::Graphic& g) { g.Move(10, 0, 0); },
       {1.25, -9.5, 1},
       {5.25, 0.5, 6},
       false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.change(*box);
    EXPECT_EQ(!CurrentExtra(*box)->box.has_value(), s.measuredAgain);
    ExpectBox(box->BoundingBox(), s.lo, s.hi);
  }
  host::Matrix4 twice;
  for (int k = 0; k < 3; ++k) twice.At(k, k) = 2;
  box->Transform(twice);
  ExpectBox(box->BoundingBox(), {2.5, -19, 2}, {10.5, 1, 12});
}

// Seen from the side, the top edge of a box is picked at its height; before, a solid was
// measured along the outline it was made from, at the bottom only.
TEST_F(SolidLines, ASideViewPicksTheTopEdge) {
  auto box = Box(d_->Graphics(), 0, 0, 0, 10, 4, 5);
  auto view = d_->AddView("Front");
  view->SetWindow(800, 600, 0.01);
  // Looking along +y: view x is world x, view y is world z.
  view->SetViewMatrix(host::Matrix4::Rotation(-std::acos(-1.0) / 2, {1, 0, 0}, {0, 0, 0}));
  Point3 top = view->WorldToView({5, 0, 5});
  ASSERT_NEAR(top.y, 5, 1e-9);
  auto hits = host::PickAt(*d_, *view, top.x, top.y + 0.01);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].graphic, box);
  EXPECT_NEAR(hits[0].distance, 0.01, 1e-9);
  EXPECT_TRUE(host::PickAt(*d_, *view, top.x, 2.5).empty());  // the face's middle
}

}  // namespace
}  // namespace solids::testing
