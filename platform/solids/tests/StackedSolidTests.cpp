// Stacked solids: volumes, validity by OpenCASCADE's full checker, holes, widening and
// narrowing stacks, apart lumps, and the stacks refused; their cuts by a blank, built face
// by face or by the booleans; and the booleans' deadline.
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <random>
#include <stdexcept>
#include <tuple>

#include "SolidFixtures.h"
#include "SolidShape.h"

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
  // The body cut from the blank as the display cuts it: the part within the blank holds
  // `within`, what stays of the blank the rest of `blankVolume`, and both are valid.
  void ExpectCut(const host::GraphicPtr& body, const host::GraphicPtr& blank, double blankVolume,
                 double within) {
    solids::Boolean3D op;
    op.SetSwitchA(true);
    const host::GraphicPtr removed = op.Intersect(body, blank);
    const host::GraphicPtr rest = removed ? op.Subtract(blank, removed) : nullptr;
    for (auto [g, volume] : {std::pair{removed, within}, {rest, blankVolume - within}}) {
      ASSERT_NE(g, nullptr);
      EXPECT_TRUE(solids::IsValidSolid(*g));
      ExpectVolume(*g, volume, 1e-6);
    }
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

// A stack whose levels are made by workers is the stack of the same levels given as a list:
// each level made once, the same valid solid, cut from a blank face by face; and a level that
// cannot be made (refused, raising, or not meeting the one below) gives no solid.
TEST_F(Stacks, LevelsMadeByWorkersGiveTheSolidOfTheirList) {
  std::vector<StackLevel> many;  // more levels than workers, narrowing towards the top
  for (int k = 0; k < 11; ++k) many.push_back({0.5 * k, 0.5 * k + 0.5, {Round(0, 0, 6 - 0.4 * k)}});
  const std::vector<std::vector<StackLevel>> stacks = {
      {{0, 2, {Square(0, 0, 1)}}},
      {{0, 1, {Round(0, 0, 3), Round(0, 0, 1)}}, {1, 2, {Round(0, 0, 4), Round(0, 0, 0.5)}}},
      {{0, 1, {Square(0, 0, 1), Square(10, 0, 1)}}, {1, 2, {Square(0, 0, 2), Square(10, 0, 2)}}},
      many,
  };
  for (size_t row = 0; row < stacks.size(); ++row) {
    SCOPED_TRACE(row);
    const std::vector<StackLevel>& levels = stacks[row];
    auto listed = Make(levels);
    ASSERT_NE(listed, nullptr);
    std::vector<std::atomic<int>> calls(levels.size());
    auto made = solids::StackedSolid(*like_, levels.size(), [&](size_t k, StackLevel& level) {
      ++calls.at(k);
      level = levels[k];
      return true;
    });
    ASSERT_NE(made, nullptr);
    for (const auto& c : calls) EXPECT_EQ(c.load(), 1);
    EXPECT_TRUE(solids::IsValidSolid(*made));
    ExpectVolume(*made, *solids::Volume(*listed), 1e-9);
    ASSERT_NE(solids::StackOf(*made), nullptr);
    const double top = levels.back().z1 - 0.25;
    auto blank = Box(d_->Graphics(), -15, -15, -1, 25, 15, top);
    solids::Boolean3D op;
    auto removed = op.Intersect(made, blank);
    ASSERT_NE(removed, nullptr);
    EXPECT_NE(solids::StackOf(*removed), nullptr);  // face by face
    EXPECT_TRUE(solids::IsValidSolid(*removed));
    auto clipped = levels;
    clipped.back().z1 = top;
    ExpectVolume(*removed, *solids::Volume(*Make(clipped)), 1e-6);
  }

  struct Refused {
    const char* name;
    std::function<bool(size_t, StackLevel&)> make;
  };
  const std::vector<Refused> refused = {
      {"a level refused", [&](size_t k, StackLevel& l) { l = many[k]; return k != 7; }},
      {"a level raising",
       [&](size_t k, StackLevel& l) {
         if (k == 3) throw std::runtime_error("no regions");
         l = many[k];
         return true;
       }},
      {"a gap below a level",
       [&](size_t k, StackLevel& l) {
         l = many[k];
         if (k == 5) l.z0 += 0.1;
         return true;
       }},
      {"a level of no outline",
       [&](size_t k, StackLevel& l) {
         l = many[k];
         if (k == 9) l.outlines.clear();
         return true;
       }},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(solids::StackedSolid(*like_, many.size(), row.make), nullptr);
  }
  EXPECT_EQ(solids::StackedSolid(*like_, 0, [](size_t, StackLevel&) { return true; }), nullptr);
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

// A stacked body cut by a blank as the removed-material display cuts it: the body within
// the blank, then the blank less that. Inside an upright blank and apart from its walls the
// cut is built face by face (the part within the blank is a stack again); a body that
// touches or leaves a wall, or would leave a hollow, goes through the booleans. Either way
// the removed part and what stays have the volumes the geometry gives, pass the full checker
// and keep to the blank's box.
TEST_F(Stacks, BlankCutsHoldTheVolumesOfTheGeometry) {
  struct CutRow {
    const char* name;
    std::vector<StackLevel> levels;
    std::function<host::GraphicPtr(host::Graphics&)> blank;
    double blankVolume, removed;
    bool faceByFace;
  };
  auto box = [](double h, double z0, double z1) {
    return [=](host::Graphics& g) { return Box(g, -h, -h, z0, h, h, z1); };
  };
  auto cylinder = [](host::Graphics& g) {
    auto c = g.AddCircle(0, 0, 0, 5, 0, 0);
    c->Move(0, 0, -1);
    c->SetProperty("Thickness", 3.0);
    c->SetProperty("Solid", 1);
    return c;
  };
  const std::vector<StackLevel> widening = {{0, 1, {Square(0, 0, 1)}}, {1, 3, {Square(0, 0, 2)}}};
  const std::vector<CutRow> rows = {
      {"standing above the top", widening, box(5, -1, 2), 300, 4 + 16, true},
      {"through both ends",
       {{-2, 1, {Round(0, 0, 1)}}, {1, 4, {Round(0, 0, 2)}}},
       box(5, -1, 2),
       300,
       2 * kPi + 4 * kPi,
       true},
      {"an island stays",
       {{0, 1, {Square(0, 0, 3), Square(0, 0, 1)}}, {1, 3, {Square(0, 0, 4), Square(0, 0, 0.5)}}},
       box(6, -1, 2),
       432,
       32 + 63,
       true},
      {"a round blank", widening, cylinder, 75 * kPi, 4 + 16, true},
      {"buried in the blank", {{0, 0.5, {Square(0, 0, 1)}}}, box(5, -1, 2), 300, 2, true},
      {"along a wall", {{0, 3, {Square(0, 0, 5)}}}, box(5, -1, 2), 300, 200, false},
      {"out through a wall", {{0, 3, {Square(4, 0, 2)}}}, box(5, -1, 2), 300, 24, false},
      {"a turned blank",
       {{-1, 1, {Square(5, 0, 1)}}},
       [](host::Graphics& g) { return Spin(g, 5); },
       250 * kPi,
       8,
       false},
      {"a tilted blank",
       {{0, 1, {Square(0, 0, 1)}}},
       [](host::Graphics& g) {
         auto b = Box(g, -5, -5, -1, 5, 5, 2);
         b->Rotate(0.1, 1, 0, 0);
         return b;
       },
       300,
       4,
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto body = Make(row.levels);
    ASSERT_NE(body, nullptr);
    auto blank = row.blank(d_->Graphics());
    ExpectVolume(*blank, row.blankVolume, 1e-6);
    const host::Box3 blankBox = blank->BoundingBox();
    solids::Boolean3D op;
    op.SetSwitchA(true);
    auto removed = op.Intersect(body, blank);
    ASSERT_NE(removed, nullptr);
    EXPECT_FALSE(body->InDrawing());
    EXPECT_EQ(solids::StackOf(*removed) != nullptr, row.faceByFace);
    auto rest = op.Subtract(blank, removed);
    ASSERT_NE(rest, nullptr);
    EXPECT_FALSE(blank->InDrawing());
    EXPECT_TRUE(removed->InDrawing());
    for (const auto& g : {removed, rest}) {
      EXPECT_TRUE(solids::IsValidSolid(*g));
      host::Box3 b = g->BoundingBox();
      EXPECT_GE(b.min.z, blankBox.min.z - 1e-7);
      EXPECT_LE(b.max.z, blankBox.max.z + 1e-7);
      EXPECT_GE(b.min.x, blankBox.min.x - 1e-7);
      EXPECT_LE(b.max.x, blankBox.max.x + 1e-7);
    }
    ExpectVolume(*removed, row.removed, 1e-6);
    ExpectVolume(*rest, row.blankVolume - row.removed, 1e-6);
    EXPECT_NEAR(rest->BoundingBox().min.z, blankBox.min.z, 1e-7);
  }
}

// Random stacks of one or two apart lumps, each of one to four levels of nested outlines of
// one shape (squares either way round, circles or stadiums), so that rings, holes and
// islands above and below each other meet at every height. Each body, the part of it
// within a blank whose top cuts it at a random height or where two levels meet, and what
// stays of the blank are valid by OpenCASCADE's full checker and hold the volumes the outlines give.
TEST_F(Stacks, RandomStacksAndTheirCutsAreValidAndHoldTheirVolumes) {
  std::mt19937 random(102);
  auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(random);
  };
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int trial = 0; trial < 24; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<StackLevel> levels;
    std::vector<double> area;  // of each level
    const int lumps = pick(1, 2), count = pick(1, 4);
    double z = uniform(-2, 0);
    for (int k = 0; k < count; ++k) {
      double h = uniform(0.2, 1.5);
      levels.push_back({z, z + h, {}});
      area.push_back(0);
      z += h;
    }
    for (int lump = 0; lump < lumps; ++lump) {
      const double cx = 30.0 * lump, cy = uniform(-1, 1);
      const int shape = pick(0, 3);
      const double a = uniform(0.5, 2);  // the stadium's half length
      // Sizes apart across the whole lump, so that no two outlines of it meet.
      std::vector<double> sizes;
      for (int i = 0; i < 12; ++i) sizes.push_back(1 + 0.7 * i + uniform(0, 0.3));
      std::shuffle(sizes.begin(), sizes.end(), random);
      size_t next = 0;
      for (int k = 0; k < count; ++k) {
        std::vector<double> ring(sizes.begin() + next, sizes.begin() + next + pick(1, 3));
        next += ring.size();
        std::sort(ring.rbegin(), ring.rend());
        for (size_t i = 0; i < ring.size(); ++i) {
          const double r = ring[i];
          double inside = 0;
          if (shape == 0 || shape == 1) {
            levels[k].outlines.push_back(Square(cx, cy, r, shape == 1));
            inside = 4 * r * r;
          } else if (shape == 2) {
            levels[k].outlines.push_back(Round(cx, cy, r));
            inside = kPi * r * r;
          } else {
            Outline o = Stadium(a, r);
            for (auto& piece : o) piece.x += cx, piece.xMid += cx, piece.y += cy, piece.yMid += cy;
            levels[k].outlines.push_back(o);
            inside = 4 * a * r + kPi * r * r;
          }
          area[k] += i % 2 == 0 ? inside : -inside;
        }
      }
    }
    double volume = 0;
    for (size_t k = 0; k < levels.size(); ++k) volume += area[k] * (levels[k].z1 - levels[k].z0);
    auto body = Make(levels);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(solids::IsValidSolid(*body));
    ExpectVolume(*body, volume, 1e-7);

    // The blank's top through the body, at a level's end or within one.
    const double z0 = levels.front().z0 - 1;
    const double top = pick(0, 1) && count > 1 ? levels[pick(1, count - 1)].z0
                                               : uniform(levels.front().z0 + 0.1, z - 0.1);
    double within = 0;
    for (size_t k = 0; k < levels.size(); ++k)
      within += area[k] * std::max(0.0, std::min(levels[k].z1, top) - levels[k].z0);
    auto blank = Box(d_->Graphics(), -15, -15, z0, 45, 15, top);
    const double blankVolume = 60 * 30 * (top - z0);
    solids::Boolean3D op;
    op.SetSwitchA(true);
    auto removed = op.Intersect(body, blank);
    ASSERT_NE(removed, nullptr);
    auto rest = op.Subtract(blank, removed);
    ASSERT_NE(rest, nullptr);
    for (const auto& g : {removed, rest}) EXPECT_TRUE(solids::IsValidSolid(*g));
    ExpectVolume(*removed, within, 1e-6);
    ExpectVolume(*rest, blankVolume - within, 1e-6);
  }
}

// A circle cut at random angles into arcs of any sweep, some longer than a half turn, run
// counter-clockwise or clockwise; far from the origin or near it.
Outline CutCircle(std::mt19937& random, double cx, double cy, double r, bool clockwise) {
  auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(random);
  };
  std::vector<double> at(std::uniform_int_distribution<int>(2, 6)(random));
  for (double& t : at) t = uniform(0, 2 * kPi);
  std::sort(at.begin(), at.end());
  // Cuts closer than a hundredth of a turn make no arc of their own.
  at.erase(std::unique(at.begin(), at.end(), [](double a, double b) { return b - a < 0.06; }),
           at.end());
  if (at.size() < 2 || at.back() - at.front() > 2 * kPi - 0.06) at = {at.front(), at.front() + kPi};
  Outline o;
  const size_t n = at.size();
  for (size_t i = 0; i < n; ++i) {
    const double t0 = at[i], t1 = i + 1 < n ? at[i + 1] : at[0] + 2 * kPi, tm = (t0 + t1) / 2;
    o.push_back({cx + r * std::cos(t0), cy + r * std::sin(t0), true, cx + r * std::cos(tm),
                 cy + r * std::sin(tm)});
  }
  if (clockwise) {  // the same arcs run back: each from its end through its middle
    Outline back;
    for (size_t i = 0; i < n; ++i) {
      const solids::OutlinePiece& next = o[(i + 1) % n];
      back.push_back({next.x, next.y, true, o[i].xMid, o[i].yMid});
    }
    std::reverse(back.begin(), back.end());
    o = back;
  }
  return o;
}

// Walls of arcs of every sweep, either winding, a ring's hole among them, close into valid
// solids of the circles' volumes, and so does what stays of a blank they are cut from.
TEST_F(Stacks, ArcsOfEverySweepAndWindingCloseIntoValidSolids) {
  std::mt19937 random(1020);
  auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(random);
  };
  for (int trial = 0; trial < 16; ++trial) {
    SCOPED_TRACE(trial);
    const double cx = trial % 4 == 3 ? 1e5 : uniform(-5, 5), cy = uniform(-5, 5);
    const double r0 = uniform(0.5, 2), r1 = r0 + uniform(0.5, 3), r2 = r1 + uniform(0.5, 3);
    auto winding = [&] { return uniform(0, 1) < 0.5; };
    // A disc below, a ring round the disc's edge above it.
    std::vector<StackLevel> levels = {
        {0, 1, {CutCircle(random, cx, cy, r1, winding())}},
        {1, 2.5, {CutCircle(random, cx, cy, r2, winding()), CutCircle(random, cx, cy, r0, winding())}}};
    const double volume = kPi * r1 * r1 + 1.5 * kPi * (r2 * r2 - r0 * r0);
    auto body = Make(levels);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(solids::IsValidSolid(*body));
    ExpectVolume(*body, volume, 1e-7);
    auto blank = Box(d_->Graphics(), cx - 10, cy - 10, -1, cx + 10, cy + 10, 1.7);
    ExpectCut(body, blank, 20 * 20 * 2.7, kPi * r1 * r1 + 0.7 * kPi * (r2 * r2 - r0 * r0));
  }
}

// The outline moved by (dx, dy), and when `turned` run the other way round.
Outline Placed(Outline o, double dx, double dy, bool turned) {
  for (auto& p : o) p.x += dx, p.y += dy, p.xMid += dx, p.yMid += dy;
  if (!turned) return o;
  Outline back;
  for (size_t i = o.size(); i-- > 0;) {
    const solids::OutlinePiece& next = o[(i + 1) % o.size()];
    back.push_back({next.x, next.y, o[i].arc, o[i].xMid, o[i].yMid});
  }
  return back;
}

// A circle round the origin as two half turns, from the angle `from`.
Outline RoundFrom(double r, double from) {
  const double c = r * std::cos(from), s = r * std::sin(from);
  return {{c, s, true, -s, c}, {-c, -s, true, s, -c}};
}

// Outlines of neighbouring levels a hair apart, a few times the sag of the polygons that tell
// which outline lies inside which: a corner of one lies that near an arc of the other. Each
// stack, narrowing or widening, of stadiums or of rings, is one valid solid of the volume
// of its exact outlines. Cut from a blank whose walls pass just off the corners of the
// outlines' box, though well away from the outlines themselves, it is cut face by face,
// and the part within and what stays hold their volumes.
TEST_F(Stacks, OutlinesAHairApartNestAsTheirArcsDo) {
  struct Row {
    const char* name;
    double gap, x, y;
    bool turned;
  };
  const std::vector<Row> rows = {
      {"a thousandth apart", 1e-3, 0, 0, false},
      {"a ten-thousandth apart", 1e-4, 0.3, -0.2, false},
      {"three sags apart", 3e-5, 0, 0, false},
      {"run clockwise", 3e-5, 3, 4, true},
      {"far from the origin", 1e-4, 1e5, -1e5, false},
  };
  const double a = 3, r = 2;
  auto stadium = [&](double radius) { return 4 * a * radius + kPi * radius * radius; };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto at = [&](const Outline& o) { return Placed(o, row.x, row.y, row.turned); };
    const double g = row.gap;
    struct Pair {
      const char* name;
      std::vector<StackLevel> levels;
      double lower, upper;  // the areas of the two levels
      double edges;         // the length of the two levels' outlines
    };
    const std::vector<Pair> stacks = {
        {"narrowing",
         {{0, 1, {at(Stadium(a, r + g))}}, {1, 2, {at(Stadium(a, r))}}},
         stadium(r + g),
         stadium(r),
         8 * a + 2 * kPi * (2 * r + g)},
        {"widening",
         {{0, 1, {at(Stadium(a, r))}}, {1, 2, {at(Stadium(a, r + g))}}},
         stadium(r),
         stadium(r + g),
         8 * a + 2 * kPi * (2 * r + g)},
        // The circles below start turned from those above, so that the points where those
        // start fall between the points of the polygons of these.
        {"rings",
         {{0, 1, {at(RoundFrom(a + r + g, 0.7)), at(RoundFrom(1, 0.7))}},
          {1, 2, {at(Round(0, 0, a + r)), at(Round(0, 0, 1 + g))}}},
         kPi * ((a + r + g) * (a + r + g) - 1),
         kPi * ((a + r) * (a + r) - (1 + g) * (1 + g)),
         2 * kPi * (2 * (a + r + 1) + 2 * g)},
    };
    for (const auto& stack : stacks) {
      SCOPED_TRACE(stack.name);
      auto body = Make(stack.levels);
      ASSERT_NE(body, nullptr);
      EXPECT_TRUE(solids::IsValidSolid(*body));
      ExpectVolume(*body, stack.lower + stack.upper, 1e-7);
      // The walls, the floor, the top, and between the levels only the part of the wider
      // region that the narrower one leaves: faces where one region is not nested in the
      // other would close too, and hold the same volume, but cover more.
      GProp_GProps faces;
      BRepGProp::SurfaceProperties(solids::SolidShape(*body), faces);
      EXPECT_NEAR(faces.Mass(),
                  stack.edges + stack.lower + stack.upper + std::abs(stack.lower - stack.upper),
                  1e-6 * faces.Mass());
      // A square turned by 45 degrees whose sides pass 5e-5 off the corners of the box of
      // the outlines (a + r + g across, r + g or a + r + g high).
      const double half =
          a + 2 * r + 2 * g + std::sqrt(2.0) * 5e-5 + (stack.name[0] == 'r' ? a : 0);
      auto blank = Poly(d_->Graphics(), {{row.x + half, row.y},
                                         {row.x, row.y + half},
                                         {row.x - half, row.y},
                                         {row.x, row.y - half}});
      blank->Move(0, 0, -1);
      blank->SetProperty("Thickness", 2.5);
      blank->SetProperty("Solid", 1);
      solids::Boolean3D op;
      op.SetSwitchA(true);
      const host::GraphicPtr removed = op.Intersect(body, blank);
      ASSERT_NE(removed, nullptr);
      EXPECT_NE(solids::StackOf(*removed), nullptr);  // face by face
      const host::GraphicPtr rest = op.Subtract(blank, removed);
      ASSERT_NE(rest, nullptr);
      const double within = stack.lower + 0.5 * stack.upper;
      for (auto [g, volume] :
           {std::pair{removed, within}, {rest, 2 * half * half * 2.5 - within}}) {
        EXPECT_TRUE(solids::IsValidSolid(*g));
        ExpectVolume(*g, volume, 1e-6);
      }
    }
  }
}

// `n` corners on a circle from the angle `from`, joined by arcs of the circle itself, or
// with `chords` every other side straight (n even); clockwise when `clockwise`.
Outline OnCircle(int n, double r, double from, bool clockwise, bool chords) {
  const double step = (clockwise ? -2 : 2) * kPi / n;
  Outline o;
  for (int i = 0; i < n; ++i) {
    const double t = from + i * step, m = t + step / 2;
    o.push_back({r * std::cos(t), r * std::sin(t), !chords || i % 2 == 1, r * std::cos(m),
                 r * std::sin(m)});
  }
  return o;
}

// The shapes of `kind` in `s`, told apart as shapes (orientation aside).
TopTools_IndexedMapOfShape ShapesOf(const TopoDS_Shape& s, TopAbs_ShapeEnum kind) {
  TopTools_IndexedMapOfShape m;
  TopExp::MapShapes(s, kind, m);
  return m;
}

int Shared(const TopTools_IndexedMapOfShape& a, const TopTools_IndexedMapOfShape& b) {
  int n = 0;
  for (int i = 1; i <= a.Extent(); ++i) n += b.Contains(a(i)) ? 1 : 0;
  return n;
}

// A widening stack whose top level has enough sides that several threads build its walls,
// cut by blanks that cut its top level lower, its bottom level higher, or both ends of one
// level. The levels wholly inside the blank keep the body's own faces, and a level cut
// only lower keeps the body's bottom edges; the body is left as it was. The removed part and
// what stays are valid and hold the volumes and surface areas the outlines give; what stays
// is bounded by the removed part's walls, turned.
TEST_F(Stacks, ALevelCutLowerKeepsItsBottomAndTheLevelsWithinKeepTheirFaces) {
  const int sides = 600;
  const double theta = 2 * kPi / sides;
  struct Level {
    double z0, z1;
    Outline outline;
    double area, length;
  };
  const std::vector<Level> stack = {
      {0, 1, Square(0, 0, 3), 36, 24},
      {1, 2, OnCircle(12, 5, 0, false, true), 3 * 25 * (std::sin(kPi / 6) + kPi / 6),
       6 * 5 * (2 * std::sin(kPi / 12) + kPi / 6)},
      {2, 6, OnCircle(sides, 7, 0, true, true), sides / 4.0 * 49 * (std::sin(theta) + theta),
       sides / 2.0 * 7 * (2 * std::sin(theta / 2) + theta)},
  };
  const std::vector<int> walls = {4, 12, sides};
  std::vector<StackLevel> levels;
  for (const Level& l : stack) levels.push_back({l.z0, l.z1, {l.outline}});
  struct Row {
    const char* name;
    double z0, z1;  // the blank's bottom and top
  };
  const std::vector<Row> rows = {
      {"the top level cut lower", -1, 4},
      {"the top level cut just above its bottom", -1, 2.001},
      {"the bottom level cut higher and the top one lower", 0.5, 4},
      {"one level cut at both ends", 3, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto body = Make(levels);
    ASSERT_NE(body, nullptr);
    const TopoDS_Shape bodyShape = solids::SolidShape(*body);
    const TopTools_IndexedMapOfShape bodyFaces = ShapesOf(bodyShape, TopAbs_FACE),
                                     bodyEdges = ShapesOf(bodyShape, TopAbs_EDGE);
    GProp_GProps bodyArea;
    BRepGProp::SurfaceProperties(bodyShape, bodyArea);
    auto blank = Box(d_->Graphics(), -10, -10, row.z0, 10, 10, row.z1);
    solids::Boolean3D op;
    const host::GraphicPtr removed = op.Intersect(body, blank);
    ASSERT_NE(removed, nullptr);
    ASSERT_NE(solids::StackOf(*removed), nullptr);  // face by face
    const host::GraphicPtr rest = op.Subtract(blank, removed);
    ASSERT_NE(rest, nullptr);
    // What the outlines give: each level's part within the blank, its walls, and between
    // levels the ring the narrower one leaves; the ends of the part on the blank's ends are
    // cut out of those.
    double volume = 0, area = 0, lowest = 0, highest = 0;
    int keptFaces = 0, keptEdges = 0, wallsWithin = 0;
    bool first = true;
    for (size_t k = 0; k < stack.size(); ++k) {
      const Level& l = stack[k];
      const double lo = std::max(l.z0, row.z0), hi = std::min(l.z1, row.z1);
      if (hi <= lo) continue;
      volume += l.area * (hi - lo);
      wallsWithin += walls[k];
      area += l.length * (hi - lo);
      if (first)
        lowest = l.area, first = false;
      else
        area += std::abs(l.area - highest);
      highest = l.area;
      if (lo == l.z0 && hi == l.z1)
        keptFaces += walls[k], keptEdges += 3 * walls[k];
      else if (lo == l.z0)
        keptEdges += walls[k];
    }
    area += lowest + highest;
    const double blankArea = 2 * 400 + 80 * (row.z1 - row.z0);
    const double restArea = blankArea + area - 2 * highest - (row.z0 >= 0 ? 2 * lowest : 0);
    for (auto [g, v, a] :
         {std::tuple{removed, volume, area}, {rest, 400 * (row.z1 - row.z0) - volume, restArea}}) {
      EXPECT_TRUE(solids::IsValidSolid(*g));
      ExpectVolume(*g, v, 1e-9);
      GProp_GProps faces;
      BRepGProp::SurfaceProperties(solids::SolidShape(*g), faces);
      EXPECT_NEAR(faces.Mass(), a, 1e-9 * a);
    }
    const TopoDS_Shape removedShape = solids::SolidShape(*removed);
    const TopTools_IndexedMapOfShape removedFaces = ShapesOf(removedShape, TopAbs_FACE);
    EXPECT_EQ(Shared(removedFaces, bodyFaces), keptFaces);
    EXPECT_EQ(Shared(ShapesOf(removedShape, TopAbs_EDGE), bodyEdges), keptEdges);
    // Every wall of the removed part bounds what stays, the other way round.
    const TopoDS_Shape restShape = solids::SolidShape(*rest);
    EXPECT_EQ(Shared(removedFaces, ShapesOf(restShape, TopAbs_FACE)), wallsWithin);
    for (TopExp_Explorer f(removedShape, TopAbs_FACE); f.More(); f.Next())
      for (TopExp_Explorer g(restShape, TopAbs_FACE); g.More(); g.Next())
        if (g.Current().IsSame(f.Current())) {
          EXPECT_NE(g.Current().Orientation(), f.Current().Orientation());
          break;
        }
    // The body is as it was.
    EXPECT_TRUE(solids::IsValidSolid(*body));
    GProp_GProps after;
    BRepGProp::SurfaceProperties(solids::SolidShape(*body), after);
    EXPECT_EQ(after.Mass(), bodyArea.Mass());
  }
}

// Levels kept whole below a top level cut lower, built again by several threads: their
// walls go into the shell while the top level is built, which must give what building the
// shell at once gives where the faces close into two solids (apart towers) and where the
// walls of the levels kept are turned (a ring round a hole). The part within the blank holds
// the volume and the faces the outlines give, and what stays of the blank is one valid solid
// holding the rest, whether the body was cut from the blank directly or by the display's
// two steps.
TEST_F(Stacks, LevelsKeptBelowALevelBuiltAgainCloseAsTheOutlinesGive) {
  const int sides = 520;  // pieces of each round outline, half of them chords
  auto round = [&](double cx, double cy, double r) {
    Outline o = OnCircle(sides, r, 0, false, true);
    for (auto& p : o) p.x += cx, p.y += cy, p.xMid += cx, p.yMid += cy;
    return o;
  };
  const double theta = 2 * kPi / sides;
  auto roundArea = [&](double r) { return sides / 4.0 * r * r * (std::sin(theta) + theta); };
  struct Row {
    const char* name;
    std::vector<StackLevel> levels;
    double removed;  // within the blank, which stands from -1 to 3
    int faces, solids;
  };
  const std::vector<Row> rows = {
      {"two apart towers",
       {{0, 1, {round(-8, 0, 3), Square(8, 0, 3)}}, {1, 5, {round(-8, 0, 2), Square(8, 0, 2)}}},
       roundArea(3) + 36 + 2 * (roundArea(2) + 16),
       2 * (sides + 4) + 6,
       2},
      {"a ring round a hole below a narrower ring",
       {{0, 1, {Square(0, 0, 6), round(0, 0, 2)}}, {1, 5, {Square(0, 0, 5), round(0, 0, 3)}}},
       144 - roundArea(2) + 2 * (100 - roundArea(3)),
       2 * (sides + 4) + 4,
       1},
  };
  const double blankVolume = 30 * 30 * 4;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    solids::Boolean3D op;
    auto removed = op.Intersect(Make(row.levels), Box(d_->Graphics(), -15, -15, -1, 15, 15, 3));
    ASSERT_NE(removed, nullptr);
    ASSERT_NE(solids::StackOf(*removed), nullptr);  // face by face
    EXPECT_TRUE(solids::IsValidSolid(*removed));
    ExpectVolume(*removed, row.removed, 1e-9);
    const TopoDS_Shape shape = solids::SolidShape(*removed);
    EXPECT_EQ(ShapesOf(shape, TopAbs_FACE).Extent(), row.faces);
    EXPECT_EQ(ShapesOf(shape, TopAbs_SOLID).Extent(), row.solids);
    auto blank = Box(d_->Graphics(), -15, -15, -1, 15, 15, 3);
    auto direct = Box(d_->Graphics(), -15, -15, -1, 15, 15, 3);
    for (const auto& rest : {op.Subtract(blank, removed), op.Subtract(direct, Make(row.levels))}) {
      ASSERT_NE(rest, nullptr);
      EXPECT_TRUE(solids::IsValidSolid(*rest));
      EXPECT_EQ(ShapesOf(solids::SolidShape(*rest), TopAbs_SOLID).Extent(), 1);
      ExpectVolume(*rest, blankVolume - row.removed, 1e-9);
    }
  }
}

// Outlines of many arcs a hair apart, whose arcs are looked up by height: which lies inside
// which is still told from the arcs themselves. The faces between the levels cover only the
// ring between them, which a wrong nesting would not.
TEST_F(Stacks, OutlinesOfManyArcsAHairApartNestAsTheirArcsDo) {
  struct Row {
    const char* name;
    int arcs;
    double gap;
  };
  const std::vector<Row> rows = {
      {"a thousandth apart", 96, 1e-3}, {"three sags apart", 200, 3e-5}, {"a few arcs", 12, 3e-5}};
  const double r = 4;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const double outer = r + row.gap;
    for (bool widening : {false, true}) {
      SCOPED_TRACE(widening ? "widening" : "narrowing");
      // The outer circle starts turned, so that its points fall between the inner one's.
      const Outline in = OnCircle(row.arcs, r, 0, false, false),
                    out = OnCircle(row.arcs, outer, 0.3 * kPi / row.arcs, false, false);
      auto body = Make({{0, 1, {widening ? in : out}}, {1, 2, {widening ? out : in}}});
      ASSERT_NE(body, nullptr);
      EXPECT_TRUE(solids::IsValidSolid(*body));
      ExpectVolume(*body, kPi * (r * r + outer * outer), 1e-7);
      GProp_GProps faces;
      BRepGProp::SurfaceProperties(solids::SolidShape(*body), faces);
      const double area = 2 * kPi * (r + outer) + 2 * kPi * outer * outer;
      EXPECT_NEAR(faces.Mass(), area, 1e-6 * area);
    }
  }
}

// The levels belong to the body where it was built: a moved body, or a changed blank, is cut
// where it now lies.
TEST_F(Stacks, AMovedBodyAndAChangedBlankAreCutWhereTheyLie) {
  auto body = Make({{0, 1, {Square(0, 0, 1)}}, {1, 3, {Square(0, 0, 2)}}});
  ASSERT_NE(body, nullptr);
  auto blank = Box(d_->Graphics(), -5, -5, -1, 5, 5, 2);
  solids::Boolean3D op;
  auto first = op.Intersect(body, blank);
  ASSERT_NE(first, nullptr);
  ExpectVolume(*first, 4 + 16);
  blank->SetProperty("Thickness", 2.5);  // the top at 1.5
  auto lower = op.Intersect(body, blank);
  ASSERT_NE(lower, nullptr);
  ExpectVolume(*lower, 4 + 16 * 0.5);
  EXPECT_NEAR(lower->BoundingBox().max.z, 1.5, 1e-7);
  body->Move(4, 0, 0);  // now out through the wall at x = 5
  EXPECT_EQ(solids::StackOf(*body), nullptr);
  auto moved = op.Intersect(body, blank);
  ASSERT_NE(moved, nullptr);
  EXPECT_TRUE(solids::IsValidSolid(*moved));
  ExpectVolume(*moved, 4 + 3 * 4 * 0.5);
  EXPECT_NEAR(moved->BoundingBox().max.x, 5, 1e-7);
}

// Giving the removed part back to what stays of the blank gives the blank itself; a body
// that reached above the blank was cut only in part, and united back it keeps that part.
TEST_F(Stacks, GivenBackTheRemovedPartTheBlankIsWholeAgain) {
  const std::vector<StackLevel> levels = {{0, 1, {Square(0, 0, 1)}}, {1, 3, {Square(0, 0, 2)}}};
  solids::Boolean3D op;
  op.SetSwitchA(true);
  auto removed = op.Intersect(Make(levels), Box(d_->Graphics(), -5, -5, -1, 5, 5, 2));
  ASSERT_NE(removed, nullptr);
  auto blank = Box(d_->Graphics(), -5, -5, -1, 5, 5, 2);
  auto rest = op.Subtract(blank, removed);
  ASSERT_NE(rest, nullptr);
  ExpectVolume(*rest, 300 - 20);
  auto whole = op.AddBack(rest, removed);
  ASSERT_NE(whole, nullptr);
  EXPECT_FALSE(rest->InDrawing());
  EXPECT_TRUE(removed->InDrawing());
  EXPECT_TRUE(solids::IsValidSolid(*whole));
  ExpectVolume(*whole, 300);
  ExpectBox(whole->BoundingBox(), {-5, -5, -1}, {5, 5, 2});
  int faces = 0;  // the blank's own faces, not the pieces a union would leave
  for (TopExp_Explorer f(solids::WorldShape(*whole), TopAbs_FACE); f.More(); f.Next()) ++faces;
  EXPECT_EQ(faces, 6);

  auto body = Make(levels);
  auto partly = op.Subtract(Box(d_->Graphics(), -5, -5, -1, 5, 5, 2), body);
  ASSERT_NE(partly, nullptr);
  ExpectVolume(*partly, 300 - 20);
  op.SetSwitchA(false);
  auto united = op.Union(partly, body);
  ASSERT_NE(united, nullptr);
  ExpectVolume(*united, 300 + 16);
  EXPECT_NEAR(united->BoundingBox().max.z, 3, 1e-7);
}

}  // namespace
