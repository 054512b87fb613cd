// What tool bodies are built from: plain graphics that hold vertices or children, circles
// from a centre and a rim point, outlines with arc groups, and moves and turns that scripts
// call by name with whatever numeric kind they hold.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ComError.h"
#include "Drawing.h"

using namespace host;

namespace {

constexpr double kPi = 3.14159265358979;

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

TEST(BodyParts, MoveAndRotateByNameTakeAnyNumericKind) {
  using com::Variant;
  struct Case {
    const char* name;
    std::vector<Variant> args;
    Point3 want;  // where (1, 2, 0) goes
  } cases[] = {
      {"Rotate",
       {Variant(kPi), Variant(0.0), Variant(1.0), Variant(0.0), Variant(0.0), Variant(0.0),
        Variant(0.0)},
       {-1, 2, 0}},
      {"Rotate",
       {Variant(-kPi / 2), Variant(int16_t{0}), Variant(int16_t{0}), Variant(int16_t{1})},
       {2, -1, 0}},
      {"Rotate",
       {Variant(kPi), Variant(int16_t{0}), Variant(int16_t{0}), Variant(int16_t{1}),
        Variant(int16_t{1}), Variant(int16_t{0}), Variant(int16_t{0})},
       {1, -2, 0}},
      {"Move", {Variant(1.0), Variant(2.0), Variant(3.0)}, {2, 4, 3}},
      {"Move", {Variant(int16_t{1}), Variant(int16_t{2}), Variant(int16_t{3})}, {2, 4, 3}},
      {"Move", {Variant(int32_t{-1}), Variant("2"), Variant(0.5)}, {0, 4, 0.5}},
  };
  for (auto& c : cases) {
    auto d = Drawing::Create();
    auto g = d->Graphics().Add(11);
    g->Vertices().Add(1, 2, 0);
    g->Call(c.name, c.args);
    const Point3 p = g->Vertices().Point(0);
    EXPECT_NEAR(p.x, c.want.x, 1e-9) << c.name;
    EXPECT_NEAR(p.y, c.want.y, 1e-9) << c.name;
    EXPECT_NEAR(p.z, c.want.z, 1e-9) << c.name;
  }
}

TEST(BodyParts, BadByNameCallsRaiseAndMoveNothing) {
  using com::Variant;
  auto d = Drawing::Create();
  auto g = d->Graphics().Add(11);
  g->Vertices().Add(1, 2, 0);
  EXPECT_THROW(g->Call("Move", {Variant(1.0), Variant(2.0)}), com::ComError);
  EXPECT_THROW(g->Call("Rotate", {Variant(1.0)}), com::ComError);
  EXPECT_THROW(g->Call("Move", {Variant("one"), Variant(2.0), Variant(3.0)}), com::ComError);
  EXPECT_THROW(g->Call("Spin", {}), com::ComError);
  EXPECT_EQ(g->Vertices().Point(0), (Point3{1, 2, 0}));
}

}  // namespace
