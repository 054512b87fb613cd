// What tool bodies are built from: plain graphics that hold vertices or children, circles
// from a centre and a rim point, outlines with arc groups, and turns by rounded angles.
#include <gtest/gtest.h>

#include <cmath>

#include "Drawing.h"

namespace bodybuilding {
using namespace host;

namespace {

constexpr double kPi = 3.14159265358979;

TEST(BodyParts, TurnsAndMoves) {
  struct Case {
    const char* name;
    double angle, ax, ay, az;
    Point3 want;  // where (1, 2, 0) goes
  } cases[] = {
      {"half a turn about y", kPi, 0, 1, 0, {-1, 2, 0}},
      {"a quarter turn clockwise about z", -kPi / 2, 0, 0, 1, {2, -1, 0}},
  };
  for (const auto& c : cases) {
    auto d = Drawing::Create();
    auto g = d->Graphics().Add(11);
    g->Vertices().Add(1, 2, 0);
    g->Rotate(c.angle, c.ax, c.ay, c.az, 0, 0, 0);
    const Point3 p = g->Vertices().Point(0);
    EXPECT_NEAR(p.x, c.want.x, 1e-9) << c.name;
    EXPECT_NEAR(p.y, c.want.y, 1e-9) << c.name;
    EXPECT_NEAR(p.z, c.want.z, 1e-9) << c.name;
    g->Move(1, 2, 3);
    EXPECT_NEAR(g->Vertices().Point(0).z, c.want.z + 3, 1e-9) << c.name;
  }
}

// Callers by name pass their numbers as whatever variant their literals made: 16-bit
// integers turn and move exactly as doubles do.
TEST(BodyParts, TurnsAndMovesByName) {
  using V = com::Variant;
  struct Case {
    const char* name;
    std::vector<V> rotate, move;
    Point3 want;  // where (1, 2, 0) goes
  } cases[] = {
      {"doubles",
       {V(kPi), V(0.0), V(1.0), V(0.0), V(0.0), V(0.0), V(0.0)},
       {V(1.0), V(2.0), V(3.0)},
       {0, 4, 3}},
      {"16-bit integers",
       {V(kPi), V(int16_t{0}), V(int16_t{1}), V(int16_t{0}), V(int16_t{0}), V(int16_t{0}),
        V(int16_t{0})},
       {V(int16_t{1}), V(int16_t{2}), V(int16_t{3})},
       {0, 4, 3}},
      {"about z, no point",
       {V(-kPi / 2), V(int16_t{0}), V(int16_t{0}), V(int16_t{1})},
       {V(int16_t{1}), V(int16_t{2}), V(int16_t{3})},
       {3, 1, 3}},
      {"about z through (1, 0, 0)",
       {V(-kPi / 2), V(int16_t{0}), V(int16_t{0}), V(int16_t{1}), V(int16_t{1}), V(int16_t{0}),
        V(int16_t{0})},
       {V(0.0), V(0.0), V(0.0)},
       {3, 0, 0}},
  };
  for (auto& c : cases) {
    auto d = Drawing::Create();
    auto g = d->Graphics().Add(11);
    g->Vertices().Add(1, 2, 0);
    std::shared_ptr<com::Object> obj = g;
    obj->Call("Rotate", c.rotate);
    obj->Call("Move", c.move);
    const Point3 p = g->Vertices().Point(0);
    EXPECT_NEAR(p.x, c.want.x, 1e-9) << c.name;
    EXPECT_NEAR(p.y, c.want.y, 1e-9) << c.name;
    EXPECT_NEAR(p.z, c.want.z, 1e-9) << c.name;
  }
}

// A call by name that cannot be carried out raises and leaves the graphic where it was.
TEST(BodyParts, BadTurnsAndMovesByNameChangeNothing) {
  using V = com::Variant;
  const std::pair<const char*, std::vector<V>> calls[] = {
      {"Rotate", {V(1.0), V("abc"), V(0.0), V(1.0)}},
      {"Rotate", {V(1.0), V(0.0)}},
      {"Move", {V(1.0), V(2.0)}},
      {"Move", {V(1.0), V(2.0), V("north")}},
      {"Spin", {V(1.0)}},
  };
  for (const auto& [name, args] : calls) {
    auto d = Drawing::Create();
    auto g = d->Graphics().Add(11);
    g->Vertices().Add(1, 2, 0);
    std::shared_ptr<com::Object> obj = g;
    EXPECT_THROW(obj->Call(name, args), com::ComError) << name << " " << args.size();
    const Point3 p = g->Vertices().Point(0);
    EXPECT_EQ(p.x, 1) << name;
    EXPECT_EQ(p.y, 2) << name;
    EXPECT_EQ(p.z, 0) << name;
  }
}

TEST(BodyParts, PlainGraphicsHoldVerticesOrChildren) {
  auto d = Drawing::Create();
  auto line = d->Graphics().Add(11);
  EXPECT_EQ(line->TypeName(), "GRAPHIC");
  line->Vertices().Add(0, 0, 0);
  line->Vertices().Add(3, 4, 0);
  EXPECT_EQ(line->Vertices().Count(), 2);
  auto group = d->Graphics().Add(11);
  group->Graphics().AddGraphic(d->Graphics().Remove(line->Index()));
  EXPECT_EQ(group->Graphics().Count(), 1);
  EXPECT_EQ(d->Graphics().Count(), 1);
}

TEST(BodyParts, CircleFromCentreAndRimPoint) {
  auto d = Drawing::Create();
  auto c = d->Graphics().AddCircle(1, 2, 0, 4, 2, 0);
  EXPECT_EQ(c->TypeName(), "CIRCLE");
  EXPECT_EQ(c->Vertices().Point(0), (Point3{1, 2, 0}));
  const auto box = c->BoundingBox();
  EXPECT_NEAR(box.min.x, -2, 1e-9);
  EXPECT_NEAR(box.max.x, 4, 1e-9);
  EXPECT_NEAR(box.min.y, -1, 1e-9);
  EXPECT_NEAR(box.max.y, 5, 1e-9);
}

TEST(BodyParts, ArcGroupOfCentreAndQuarterPointIsHalfACircle) {
  // From (0,0) about (5,0); the quarter point (5,-5) says the arc runs below the centre.
  auto d = Drawing::Create();
  auto g = d->Graphics().Add("WFW50Polyline");
  g->Vertices().Add(0, 0, 0);
  g->Vertices().Add(5, 0, 0, true, true, true);
  g->Vertices().Add(5, -5, 0, true, true, true);
  g->Vertices().Add(10, 0, 0);
  const auto box = g->BoundingBox();
  EXPECT_NEAR(box.min.x, 0, 1e-9);
  EXPECT_NEAR(box.min.y, -5, 1e-9);
  EXPECT_NEAR(box.max.x, 10, 1e-9);
  EXPECT_NEAR(box.max.y, 0, 1e-9);
}

}  // namespace

}  // namespace bodybuilding
