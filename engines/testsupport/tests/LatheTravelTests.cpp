// The lathe travel check on a hand-made program: a bar of radius 20 roughed down to 15
// (three passes of a nose of radius 1), leaving 1 mm on a shoulder of radius 14 for the
// finish pass. A link rapid over the roughed stock is clean; one at the finishing height,
// which clears the finished profile but runs through the stock left for finishing, is not.
// A grooving blade is judged with its second corner, its sides and its body as well.
#include <gtest/gtest.h>

#include "LatheTravel.h"

namespace oracle::lathetravel {
namespace {

LatheMove Line(double x0, double y0, double x1, double y1, bool rapid) {
  LatheMove m;
  m.x0 = x0, m.y0 = y0, m.x1 = x1, m.y1 = y1;
  m.rapid = rapid;
  return m;
}

const Ring kBar = {{0, 0}, {100, 0}, {100, 20}, {0, 20}};

// A program written move by move, each from where the last one ended.
struct Walk {
  double x = 0, y = 0;
  std::vector<LatheMove> moves;
  void To(double nx, double ny, bool rapid) {
    moves.push_back(Line(x, y, nx, ny, rapid));
    x = nx, y = ny;
  }
};

// The roughing: each pass feeds from beyond the bar's end to x 42 and up the shoulder, and
// goes back over the bar.
std::vector<LatheMove> Roughing() {
  Walk w{110, 25, {}};
  for (double pass : {20.0, 18.0, 16.0}) {
    w.To(102, pass, true);
    w.To(42, pass, false);
    w.To(42, 22, false);
    w.To(102, 22, true);
  }
  return w.moves;
}

struct Case {
  const char* name;
  LatheMove link;
  bool clean;
};

const Case kCases[] = {
    {"over the roughed stock", Line(102, 16.5, 45, 16.5, true), true},
    {"at the finishing height, through the finish stock", Line(102, 15, 45, 15, true), false},
    {"down the roughed shoulder's face", Line(42, 22, 42, 16, true), true},
    {"into the shoulder no pass cut", Line(45, 16.5, 38, 16.5, true), false},
    {"a feed at the finishing height cuts", Line(102, 15, 45, 15, false), true},
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class LatheLinks : public ::testing::TestWithParam<Case> {};

TEST_P(LatheLinks, AreJudgedAgainstTheStockOfTheMoment) {
  const Case& c = GetParam();
  auto moves = Roughing();
  moves.push_back(c.link);
  const auto v = JudgeLatheRapids(moves, Insert{1.0, {}}, kBar);
  EXPECT_EQ(!v.intrudes, c.clean) << c.name << ": " << v.Describe();
  if (v.intrudes) {
    EXPECT_EQ(v.move, moves.size() - 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Links, LatheLinks, ::testing::ValuesIn(kCases));

TEST(LatheTravel, TheFinishedProfileAloneMissesTheFault) {
  // The same link keeps the nose 1 mm clear of the shoulder's finished radius of 14.
  std::vector<LatheMove> moves = {Line(102, 15, 45, 15, true)};
  const Ring finished = {{0, 0}, {100, 0}, {100, 14}, {40, 14}, {40, 20}, {0, 20}};
  EXPECT_FALSE(JudgeLathe(moves, 1.0, finished, kBar, 1, {}, 0).gouge);
  EXPECT_TRUE(JudgeLatheRapids(moves, Insert{1.0, {}}, kBar).intrudes);
}

TEST(LatheTravel, TheEdgesCountAsWellAsTheNose) {
  // Over the bar with the nose 1 mm clear: an edge reaching 5 mm down into it is a crash.
  const std::vector<LatheMove> moves = {Line(110, 22, 50, 22, true)};
  EXPECT_FALSE(JudgeLatheRapids(moves, Insert{1.0, {}}, kBar).intrudes);
  EXPECT_TRUE(JudgeLatheRapids(moves, Insert{1.0, {{0, 0, 0.0523, -0.9986, 5}}}, kBar).intrudes);
  EXPECT_FALSE(JudgeLatheRapids(moves, Insert{1.0, {{0, 0, 0.0523, 0.9986, 5}}}, kBar).intrudes);
}

}  // namespace
}  // namespace oracle::lathetravel

namespace oracle::lathetravel {
namespace {

// A groove 10 wide and 5 deep in the bar, cut by a blade 4 wide of corner radius 0.4 whose
// moves carry its left corner's centre: three plunges leave 0.2 on the walls and the
// floor, then the first finish pass runs down the left wall and along the floor to the
// right wall, whose allowance the second finish pass is still to cut.
std::vector<LatheMove> GrooveUpToTheFloorsEnd() {
  Walk w{110, 22, {}};
  for (double u : {40.6, 43.4, 46.2}) {
    w.To(u, 22, true);
    w.To(u, 15.6, false);
    w.To(u, 22, true);
  }
  w.To(40.4, 22, true);
  w.To(40.4, 15.4, false);
  w.To(46.4, 15.4, false);
  return w.moves;
}

struct BladeCase {
  const char* name;
  std::vector<LatheMove> way;  // from the end of the floor out of the groove
  bool clean;
  double x = 0;  // the middle along the axis of what it runs through, when not clean
};

void PrintTo(const BladeCase& c, std::ostream* os) {
  *os << c.name;
}

class BladeClimbs : public ::testing::TestWithParam<BladeCase> {};

TEST_P(BladeClimbs, AreJudgedWithTheBladesSideAndBody) {
  const BladeCase& c = GetParam();
  auto moves = GrooveUpToTheFloorsEnd();
  moves.insert(moves.end(), c.way.begin(), c.way.end());
  const auto v = JudgeLatheRapids(moves, InsertOfBlade(Blade{4, 0.4, true, 1}), kBar);
  EXPECT_EQ(!v.intrudes, c.clean) << v.Describe();
  if (v.intrudes) {
    EXPECT_NEAR(v.x, c.x, 0.1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Grooves, BladeClimbs,
    ::testing::Values(
        BladeCase{"at rapid through the other wall's allowance", {Line(46.4, 15.4, 46.4, 22, true)},
                  false, 49.9},
        BladeCase{"at feed through it", {Line(46.4, 15.4, 46.4, 22, false)}, true},
        BladeCase{"at rapid where the plunges cleared the way",
                  {Line(46.4, 15.4, 46.2, 15.4, true), Line(46.2, 15.4, 46.2, 22, true)}, true},
        BladeCase{"at rapid, the blade's far corner into the uncut wall",
                  {Line(46.4, 15.4, 46.6, 15.4, true)}, false, 50}));

TEST(LatheTravel, AFaceBladeLiesAlongTheAxisWithItsBodyOutOfTheFace) {
  // A face blade at the bar's end face x 100, its low corner at y 10: it spans y 9.6 to
  // 13.6 and its body runs out of the face. Moving down the face 0.2 off it is clean; 0.2
  // into it, the corners and the cutting edge enter the bar.
  const Insert blade = InsertOfBlade(Blade{4, 0.4, false, 1});
  EXPECT_FALSE(JudgeLatheRapids({Line(100.6, 18, 100.6, 10, true)}, blade, kBar).intrudes);
  EXPECT_TRUE(JudgeLatheRapids({Line(100.2, 18, 100.2, 10, true)}, blade, kBar).intrudes);
}

}  // namespace
}  // namespace oracle::lathetravel
