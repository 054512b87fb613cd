// The lathe travel check on a hand-made program: a bar of radius 20 roughed down to 15
// (three passes of a nose of radius 1), leaving 1 mm on a shoulder of radius 14 for the
// finish pass. A link rapid over the roughed stock is clean; one at the finishing height,
// which clears the finished profile but runs through the stock left for finishing, is not.
#include <gtest/gtest.h>

#include "LatheTravel.h"

namespace oracle {
namespace {

LatheMove Line(double x0, double y0, double x1, double y1, bool rapid) {
  LatheMove m;
  m.x0 = x0, m.y0 = y0, m.x1 = x1, m.y1 = y1;
  m.rapid = rapid;
  return m;
}

const Ring kBar = {{0, 0}, {100, 0}, {100, 20}, {0, 20}};

// The roughing: each pass feeds from beyond the bar's end to x 42 and up the shoulder, and
// goes back over the bar.
std::vector<LatheMove> Roughing() {
  std::vector<LatheMove> moves;
  double x = 110, y = 25;
  auto to = [&](double nx, double ny, bool rapid) {
    moves.push_back(Line(x, y, nx, ny, rapid));
    x = nx, y = ny;
  };
  for (double pass : {20.0, 18.0, 16.0}) {
    to(102, pass, true);
    to(42, pass, false);
    to(42, 22, false);
    to(102, 22, true);
  }
  return moves;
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
}  // namespace oracle
