// Stacked solids: volumes, validity by OpenCASCADE's full checker, holes, widening and
// narrowing stacks, apart lumps, and the stacks refused; and the booleans' deadline.
#include <cmath>

#include "SolidFixtures.h"

using namespace solids::testing;
using solids::Outline;
using solids::StackLevel;

namespace {

constexpr double kPi = 3.14159265358979;

Outline Square(double cx, double cy, double h, bool clockwise = false) {
  Outline o = {{cx - h, cy - h}, {cx + h, cy - h}, {cx + h, cy + h}, {cx - h, cy + h}};
  if (clockwise) std::reverse(o.begin(), o.end());
  return o;
}

// A circle as two half turns.
Outline Round(double cx, double cy, double r) {
  return {{cx + r, cy, true, cx, cy + r}, {cx - r, cy, true, cx, cy - r}};
}

// A stadium: two straight sides and two half turns round (±a, 0).
Outline Stadium(double a, double r) {
  return {{-a, -r}, {a, -r, true, a + r, 0}, {a, r}, {-a, r, true, -a - r, 0}};
}

class Stacks : public SolidsTest {
 protected:
  host::GraphicPtr Make(const std::vector<StackLevel>& levels) {
    like_ = d_->Graphics().Add(7);
    return solids::StackedSolid(*like_, levels);
  }
  host::GraphicPtr like_;
};

TEST_F(Stacks, VolumesOfWideningNarrowingAndHoledStacks) {
  struct Row {
    const char* name;
    std::vector<StackLevel> levels;
    double volume;
  };
  const double ring = kPi * (9 - 1);
  const std::vector<Row> rows = {
      {"one box", {{0, 2, {Square(0, 0, 1)}}}, 8},
      {"widening", {{0, 1, {Square(0, 0, 1)}}, {1, 3, {Square(0.2, 0, 2)}}}, 4 + 32},
      {"narrowing", {{0, 1, {Square(0, 0, 2)}}, {1, 2, {Square(0, 0, 1)}}}, 16 + 4},
      {"clockwise outlines",
       {{0, 1, {Square(0, 0, 1, true)}}, {1, 2, {Square(0, 0, 2, true)}}},
       4 + 16},
      {"round and stadium",
       {{0, 1, {Round(0, 0, 1)}}, {1, 2, {Stadium(3, 2)}}},
       kPi + 24 + 4 * kPi},
      // A ring whose hole narrows as the level above widens, an island in the hole below.
      {"holes",
       {{0, 1, {Round(0, 0, 3), Round(0, 0, 1)}}, {1, 2, {Round(0, 0, 4), Round(0, 0, 0.5)}}},
       ring + kPi * (16 - 0.25)},
      {"island in a hole",
       {{0, 1, {Square(0, 0, 5), Square(0, 0, 3), Square(0, 0, 1)}},
        {1, 2, {Square(0, 0, 6), Square(0, 0, 2.5), Square(0, 0, 1.5)}}},
       (100 - 36 + 4) + (144 - 25 + 9)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto g = Make(row.levels);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->TypeName(), solids::kResultKind);
    EXPECT_TRUE(solids::IsValidSolid(*g));
    ExpectVolume(*g, row.volume, 1e-7);
    EXPECT_NEAR(g->BoundingBox().min.z, row.levels.front().z0, 1e-7);
    EXPECT_NEAR(g->BoundingBox().max.z, row.levels.back().z1, 1e-7);
  }
}

TEST_F(Stacks, ApartLumpsAreOneBodyOfTwoSolids) {
  auto g = Make(
      {{0, 1, {Square(0, 0, 1), Square(10, 0, 1)}}, {1, 2, {Square(0, 0, 2), Square(10, 0, 2)}}});
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(solids::IsValidSolid(*g));
  ExpectVolume(*g, 2 * (4 + 16));
  // It cuts from a blank like any body.
  auto blank = Box(d_->Graphics(), -5, -5, -1, 15, 5, 1.5);
  solids::Boolean3D op;
  auto cut = op.Subtract(blank, g);
  ASSERT_NE(cut, nullptr);
  EXPECT_TRUE(solids::IsValidSolid(*cut));
  ExpectVolume(*cut, 20 * 10 * 2.5 - 2 * (4 + 16 * 0.5));
}

TEST_F(Stacks, StacksThatCannotCloseAreRefused) {
  struct Row {
    const char* name;
    std::vector<StackLevel> levels;
  };
  const std::vector<Row> rows = {
      {"none", {}},
      {"crossing outlines", {{0, 1, {Square(0, 0, 1)}}, {1, 2, {Square(1, 0, 1)}}}},
      {"a gap between levels", {{0, 1, {Square(0, 0, 1)}}, {1.5, 2, {Square(0, 0, 2)}}}},
      {"no height", {{1, 1, {Square(0, 0, 1)}}}},
      {"no outline", {StackLevel{0, 1, {}}}},
      {"a degenerate outline", {StackLevel{0, 1, {Outline{{0, 0}, {1, 1}}}}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Make(row.levels), nullptr);
  }
}

TEST_F(Stacks, BooleansPastTheirDeadlineAnswerNothingAndTouchNothing) {
  auto a = Box(d_->Graphics(), 0, 0, 0, 10, 10, 10);
  auto b = Box(d_->Graphics(), 5, 5, 5, 15, 15, 15);
  auto c = Box(d_->Graphics(), 8, 0, 0, 12, 4, 4);
  solids::Boolean3D op;
  op.SetSwitchA(true);
  op.SetSwitchB(true);
  op.SetDeadline(solids::Boolean3D::Clock::now());
  EXPECT_TRUE(op.PastDeadline());
  EXPECT_EQ(op.Union(a, b), nullptr);
  EXPECT_EQ(op.Subtract(a, b), nullptr);
  EXPECT_EQ(op.UnionAll(a, {b, c}), nullptr);
  op.SetOneAtATime(true);
  EXPECT_EQ(op.UnionAll(a, {b, c}), nullptr);
  for (const auto& g : {a, b, c}) EXPECT_TRUE(g->InDrawing());
  ExpectVolume(*a, 1000);
  // Without a deadline, and with one far ahead, the same union is made.
  op.SetDeadline(std::nullopt);
  EXPECT_FALSE(op.PastDeadline());
  op.SetDeadline(solids::Boolean3D::Clock::now() + std::chrono::hours(1));
  auto u = op.UnionAll(a, {b, c});
  ASSERT_NE(u, nullptr);
  ExpectVolume(*u, 1000 + 1000 - 125 + 4 * 4 * 4 - 2 * 4 * 4);
}

}  // namespace
