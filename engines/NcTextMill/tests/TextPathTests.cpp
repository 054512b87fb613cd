// The strokes of a text and the engraving toolpath along them, on the worked examples.
#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <tuple>

#include "ContourGeometry.h"
#include "HostBuilders.h"
#include "HostText.h"
#include "InitializeText.h"
#include "Levels.h"
#include "TextFixture.h"

namespace textmill::testing {
namespace {

using geometry::Contour;
using geometry::Segment;

constexpr double kPi = 3.14159265358979;

// One expected toolpath line. The kind is compared with UpDown: 0 is a move with the pen up or a
// rapid, 1 a drawn stroke or a cut, 2 a feed move that changes height between the clear plane and
// a level.
struct Move {
  double x0, y0, z0, x1, y1, z1;
  int kind;
};

// Checks both ends to 1e-9 and the kind exactly. The expectations do not abort, so one wrong move
// reports all its differing coordinates under the label.
void ExpectMove(const Segment& s, const Move& m, const std::string& label) {
  EXPECT_NEAR(s.xyBeg[0], m.x0, 1e-9) << label;
  EXPECT_NEAR(s.xyBeg[1], m.y0, 1e-9) << label;
  EXPECT_NEAR(s.xyBeg[2], m.z0, 1e-9) << label;
  EXPECT_NEAR(s.xyEnd[0], m.x1, 1e-9) << label;
  EXPECT_NEAR(s.xyEnd[1], m.y1, 1e-9) << label;
  EXPECT_NEAR(s.xyEnd[2], m.z1, 1e-9) << label;
  EXPECT_EQ(s.UpDown, m.kind) << label;
}

Contour Read(const host::Graphic& g) {
  Contour c;
  ReadTextContour(g, c);
  return c;
}

// The result is checked with EXPECT because ASSERT cannot be used in a function that returns a
// value. After a failure the path is still returned, so callers assert its length before they
// index it.
Contour Path(const std::vector<Contour>& texts, const TextPathValues& v) {
  Contour path;
  EXPECT_EQ(MakeTextPath(texts, v, path), TextPathResult::Made);
  return path;
}

TEST_F(TextTest, TheIGivesItsFourStrokes) {
  const Contour c = Read(*IText());
  ASSERT_EQ(c.NumSegm, 4);
  const double pts[][2] = {{2.01, 14.93}, {4.03, 14.93}, {4.03, 0}, {2.01, 0}, {2.01, 14.93}};
  for (int i = 0; i < 4; ++i) {
    ExpectMove(c.Segm[i], {pts[i][0], pts[i][1], 0, pts[i + 1][0], pts[i + 1][1], 0, 1},
               "stroke " + std::to_string(i));
  }
  EXPECT_NEAR(c.Segm[0].L, 2.02, 1e-9);
  EXPECT_NEAR(c.Segm[0].Alp[0], 0, 1e-12);
  EXPECT_NEAR(c.Segm[1].L, 14.93, 1e-9);
  // The second stroke runs straight down from (4.03, 14.93) to (4.03, 0). Angles count from 0
  // upwards, so its direction is 3/2 pi and not -pi/2.
  EXPECT_NEAR(c.Segm[1].Alp[0], 3 * kPi / 2, 1e-9);
}

TEST_F(TextTest, TwoLettersAreJoinedByAJump) {
  const Contour c = Read(*IHText());
  // 4 strokes of the I, 1 jump and 12 strokes of the H.
  ASSERT_EQ(c.NumSegm, 17);
  ExpectMove(c.Segm[4], {2.01, 14.93, 0, 8.05, 14.93, 0, 0}, "jump");
  for (int i = 0; i < 17; ++i) {
    if (i != 4) {
      EXPECT_EQ(c.Segm[i].UpDown, 1) << i;
    }
  }
}

TEST_F(TextTest, PenFlagsInsideALetterMakeJumps) {
  // The second letter has no drawn stroke, so it adds nothing, not even a jump towards it. The
  // three segments expected below all come from the first letter.
  auto g = Text("x", {{{0, 0, false}, {1, 0, true}, {1, 1, false}, {0, 1, true}},
                      {{5, 5, false}, {6, 5, false}, {6, 6, false}}});
  Contour c = Read(*g);
  ASSERT_EQ(c.NumSegm, 3);
  ExpectMove(c.Segm[0], {0, 0, 0, 1, 0, 0, 1}, "A-B");
  ExpectMove(c.Segm[1], {1, 0, 0, 1, 1, 0, 0}, "B-C");
  ExpectMove(c.Segm[2], {1, 1, 0, 0, 1, 0, 1}, "C-D");
  // An auxiliary child carries no stroke.
  auto aux = g->Graphics().Add(14);
  aux->Vertices().Add(9, 9, 0, false);
  aux->Vertices().Add(10, 9, 0, true);
  const int32_t before = d_->Graphics().Count();
  // The whole contour is compared, so the child of kind 14 may add neither its drawn line nor a
  // jump to it.
  EXPECT_EQ(Read(*g), c);
  // Reading makes and leaves nothing in the drawing.
  EXPECT_EQ(d_->Graphics().Count(), before);
}

TEST_F(TextTest, AGraphicWithoutLettersGivesNoStrokes) {
  auto text = host::testing::AddText(d_->Graphics(), "   ", 0, 0, 14.93);
  EXPECT_EQ(Read(*text).NumSegm, 0);
  // A graphic that is no text at all is read the same way: the contour just stays empty.
  auto point = d_->Graphics().AddPoint(1, 2, 0);
  EXPECT_EQ(Read(*point).NumSegm, 0);
  Contour path;
  // A list that holds one empty contour counts as having no strokes, and the path is left empty.
  EXPECT_EQ(MakeTextPath(std::vector<Contour>{Read(*text)}, Values({-1}), path),
            TextPathResult::NoStrokes);
  EXPECT_EQ(path.NumSegm, 0);
}

TEST_F(TextTest, PlungeOnTheIIsTheWorkedExample) {
  const Contour p = Path({Read(*IText())}, Values({-0.5}));
  // Descent, plunge, 4 strokes, retract and rise make 8 moves. The descent is a rapid from R to C;
  // the plunge from C to the level is a feed move.
  ASSERT_EQ(p.NumSegm, 8);
  ExpectMove(p.Segm[0], {2.01, 14.93, 5, 2.01, 14.93, 1, 0}, "descent");
  ExpectMove(p.Segm[1], {2.01, 14.93, 1, 2.01, 14.93, -0.5, 2}, "plunge");
  ExpectMove(p.Segm[2], {2.01, 14.93, -0.5, 4.03, 14.93, -0.5, 1}, "stroke 0");
  ExpectMove(p.Segm[5], {2.01, 0, -0.5, 2.01, 14.93, -0.5, 1}, "stroke 3");
  ExpectMove(p.Segm[6], {2.01, 14.93, -0.5, 2.01, 14.93, 1, 2}, "retract");
  ExpectMove(p.Segm[7], {2.01, 14.93, 1, 2.01, 14.93, 5, 0}, "rise");
}

TEST_F(TextTest, DeeperLevelsJumpOverTheClearPlane) {
  const Contour p = Path({Read(*IHText())}, Values({-0.5, -1}));
  // One level takes descent, plunge, 16 strokes, 3 moves for the jump, retract and rise, which is
  // 23 moves. Two levels with one travel between them give 23 + 1 + 23 = 47, so the second level's
  // descent is move 24.
  ASSERT_EQ(p.NumSegm, 47);
  // The second level's block.
  ExpectMove(p.Segm[22], {8.05, 14.93, 1, 8.05, 14.93, 5, 0}, "rise");
  // Each level is engraved from the first stroke on, so the tool goes back from the H to the start
  // of the I. It does so at R.
  ExpectMove(p.Segm[23], {8.05, 14.93, 5, 2.01, 14.93, 5, 0}, "travel");
  ExpectMove(p.Segm[24], {2.01, 14.93, 5, 2.01, 14.93, 1, 0}, "descent");
  ExpectMove(p.Segm[25], {2.01, 14.93, 1, 2.01, 14.93, -1, 2}, "plunge");
  // Within a level a jump climbs to C and not to R. The way up and the way down are feed moves,
  // the way across is a rapid.
  ExpectMove(p.Segm[30], {2.01, 14.93, -1, 2.01, 14.93, 1, 2}, "jump up");
  ExpectMove(p.Segm[31], {2.01, 14.93, 1, 8.05, 14.93, 1, 0}, "jump across");
  ExpectMove(p.Segm[32], {8.05, 14.93, 1, 8.05, 14.93, -1, 2}, "jump down");
  ExpectMove(p.Segm[46], {8.05, 14.93, 1, 8.05, 14.93, 5, 0}, "end");
}

TEST_F(TextTest, ZigZagRampsAlongTheFirstStroke) {
  TextPathValues v = Values({-1}, true);
  // The ramp falls from C to the level, here 0.1 - (-1) = 1.1. A leg is one tool diameter long,
  // 0.5, and at 3 degrees it may drop about 0.0262. 1.1 / 0.0262 is 41.98, rounded down to 41 and
  // raised to the even 42, so that the last leg ends at the start of the stroke.
  v.clearZ = 0.1;
  const Contour p = Path({Read(*IText())}, v);
  // The descent, 42 legs, 4 strokes, the retract and the rise.
  ASSERT_EQ(p.NumSegm, 1 + 42 + 4 + 2);
  // Leg 0 goes 0.5 along the first stroke, from x 2.01 to 2.51, and leg 1 comes back. Each drops
  // 1.1 / 42.
  ExpectMove(p.Segm[1], {2.01, 14.93, 0.1, 2.51, 14.93, 0.1 - 1.1 / 42, 2}, "leg 0");
  ExpectMove(p.Segm[2], {2.51, 14.93, 0.1 - 1.1 / 42, 2.01, 14.93, 0.1 - 2.2 / 42, 2}, "leg 1");
  ExpectMove(p.Segm[42], {2.51, 14.93, 0.1 - 1.1 * 41 / 42, 2.01, 14.93, -1, 2}, "leg 41");

  // Less than one slope step of height: two legs of half the height each.
  v.levels = {0.08};
  // The height is 0.1 - 0.08 = 0.02, below the 0.0262 of one leg, so the division gives 0 legs.
  // Two are still needed to return to the start, and each drops 0.01.
  const Contour shallow = Path({Read(*IText())}, v);
  ExpectMove(shallow.Segm[1], {2.01, 14.93, 0.1, 2.51, 14.93, 0.09, 2}, "short leg 0");
  ExpectMove(shallow.Segm[2], {2.51, 14.93, 0.09, 2.01, 14.93, 0.08, 2}, "short leg 1");
  // The strokes follow right after the two legs.
  EXPECT_EQ(shallow.Segm[3].UpDown, 1);

  // A deeper level goes down by the depth between the levels, then ramps the same way.
  v.levels = {-1, -2};
  const Contour two = Path({Read(*IText())}, v);
  int32_t start = -1;
  // Looks for the rapid that comes down to C before the second level. The first level's descent is
  // move 0 and is kept out by i > 10; the rises end at R and do not match. The exact comparison
  // with 0.1 relies on the clear height being passed through unchanged.
  for (int32_t i = 0; i < two.NumSegm; ++i)
    if (two.Segm[i].UpDown == 0 && two.Segm[i].xyEnd[2] == 0.1 && i > 10) start = i + 1;
  ASSERT_GT(start, 0);
  // The levels are 1 apart, so the tool first feeds from 0.1 down to -0.9. The remaining height is
  // again 1.1 and gives the same 42 legs, which makes start + 42 the last of them.
  ExpectMove(two.Segm[start], {2.01, 14.93, 0.1, 2.01, 14.93, -0.9, 2}, "lowering");
  ExpectMove(two.Segm[start + 42], {2.51, 14.93, -0.9 - 1.1 * 41 / 42, 2.01, 14.93, -2, 2},
             "last leg");
}

TEST_F(TextTest, TheRampStaysOnAShortFirstRun) {
  // The first stroke is 0.2 long and a leg 0.5, so each leg has to turn the corner and use 0.3 of
  // the second stroke.
  const Contour strokes = Strokes({{0, 0}, {0.2, 0}, {0.2, 1}, {1, 1}});
  TextPathValues v = Values({-1}, true);
  const Contour p = Path({strokes}, v);
  // Leg 0 runs (0,0)->(0.2,0)->(0.2,0.3); leg 1 comes back the same way.
  ASSERT_GT(p.NumSegm, 5);
  // The drop of one whole leg, which takes two lines here. The lines share it by length: 0.2 / 0.5
  // = 0.4 of it falls on the first stroke and 0.6 on the second. On the way back the corner is
  // therefore reached after 1.6 drops.
  const double legDz = p.Segm[1].xyBeg[2] - p.Segm[2].xyEnd[2];
  ExpectMove(p.Segm[1], {0, 0, 1, 0.2, 0, 1 - 0.4 * legDz, 2}, "leg 0 first line");
  ExpectMove(p.Segm[2], {0.2, 0, 1 - 0.4 * legDz, 0.2, 0.3, 1 - legDz, 2}, "leg 0 second");
  ExpectMove(p.Segm[3], {0.2, 0.3, 1 - legDz, 0.2, 0, 1 - 1.6 * legDz, 2}, "leg 1 first line");
  ExpectMove(p.Segm[4], {0.2, 0, 1 - 1.6 * legDz, 0, 0, 1 - 2 * legDz, 2}, "leg 1 second");
  // The expected number of legs, computed apart from the path: the height from C to the level is 1
  // - (-1) = 2, one leg may drop 0.0262, and 2 / 0.0262 rounds down to 76. That is already even,
  // so each leg drops 2 / 76.
  const double s = std::tan(3 * kPi / 180) * 0.5;
  int64_t n = static_cast<int64_t>(std::floor(2 / s));
  if (n % 2) ++n;
  EXPECT_NEAR(legDz, 2.0 / static_cast<double>(n), 1e-12);
  // In plan no ramp point leaves the first run.
  for (int32_t i = 1; i < p.NumSegm && p.Segm[i].UpDown == 2; ++i) {
    const double x = p.Segm[i].xyEnd[0], y = p.Segm[i].xyEnd[1];
    const bool onFirst = std::abs(y) < 1e-9 && x > -1e-9 && x < 0.2 + 1e-9;
    const bool onSecond = std::abs(x - 0.2) < 1e-9 && y > -1e-9 && y < 0.3 + 1e-9;
    EXPECT_TRUE(onFirst || onSecond) << i << ": " << x << ", " << y;
  }
}

TEST_F(TextTest, TwoTextsAreJoinedOverTheRapidPlane) {
  const Contour a = Read(*IText());
  const Contour b = Strokes({{20, 0}, {22, 0}});
  const Contour p = Path({a, b}, Values({-0.5}));
  ASSERT_EQ(p.NumSegm, 7 + 7);
  ExpectMove(p.Segm[7], {2.01, 14.93, 1, 2.01, 14.93, 5, 0}, "rise");
  ExpectMove(p.Segm[8], {2.01, 14.93, 5, 20, 0, 5, 0}, "travel");
  ExpectMove(p.Segm[9], {20, 0, 5, 20, 0, 1, 0}, "descent");

  // With the rapid plane on the clear plane the zero-length lines are gone.
  TextPathValues v = Values({-0.5});
  v.rapidZ = 1;
  const Contour flat = Path({a, b}, v);
  // With R equal to C both descents and both rises have no length, so 4 of the 14 moves drop out.
  ASSERT_EQ(flat.NumSegm, 7 + 7 - 4);
  for (int32_t i = 0; i < flat.NumSegm; ++i) {
    const Segment& s = flat.Segm[i];
    EXPECT_GT(std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1], s.xyEnd[2] - s.xyBeg[2]),
              1e-5);
  }

  // A jump whose ends coincide leaves its two vertical lines.
  Contour same = Strokes({{0, 0}, {1, 0}});
  // This pen-up line starts and ends at (1, 0). Its move across at C has no length and is dropped,
  // but the lift and the new plunge stay.
  same.AddSegment(enginekit::MoveLine(1, 0, 0, 1, 0, 0, 0));
  same.AddSegment(enginekit::MoveLine(1, 0, 0, 2, 0, 0, 1));
  const Contour q = Path({same}, Values({-0.5}));
  // Descent and plunge, a stroke, up and down, a stroke, retract and rise.
  ASSERT_EQ(q.NumSegm, 2 + 1 + 2 + 1 + 2);
  ExpectMove(q.Segm[3], {1, 0, -0.5, 1, 0, 1, 2}, "up");
  ExpectMove(q.Segm[4], {1, 0, 1, 1, 0, -0.5, 2}, "down");
}

TEST(TextPathLimits, ARampOfTooManyLegsIsRefused) {
  Contour strokes = Strokes({{0, 0}, {1, 0}});
  TextPathValues v = Values({-100}, true);
  // A leg of 0.001 drops about 0.00005, so the 101 from C to the level would need some 1.9 million
  // legs. The path is refused as a whole and stays empty.
  v.toolDiameter = 0.001;
  Contour path;
  EXPECT_EQ(MakeTextPath({strokes}, v, path), TextPathResult::TooManyLegs);
  EXPECT_EQ(path.NumSegm, 0);
}

}  // namespace
}  // namespace textmill::testing

namespace textmill::testing {
namespace {

// Random stroke chains: runs of drawn lines (some far shorter than the tool) joined by
// jumps, some of whose ends coincide.
geometry::Contour RandomChain(std::mt19937& rng) {
  std::uniform_real_distribution<double> coord(-20, 20), step(0.01, 4), unit(0, 1);
  std::uniform_int_distribution<int> runs(1, 4), lines(1, 6);
  geometry::Contour c;
  double x = coord(rng), y = coord(rng);
  const int n = runs(rng);
  for (int r = 0; r < n; ++r) {
    if (r > 0) {
      // Each coordinate is kept with a chance of 0.2 on its own. Most jumps thus go somewhere
      // else, some run along one axis, and about one in 25 has both ends on the same point.
      const double nx = unit(rng) < 0.2 ? x : coord(rng), ny = unit(rng) < 0.2 ? y : coord(rng);
      c.AddSegment(enginekit::MoveLine(x, y, 0, nx, ny, 0, 0));
      x = nx;
      y = ny;
    }
    const int m = lines(rng);
    for (int k = 0; k < m; ++k) {
      // A line is at least 0.01 long, well above the 1e-5 below which ExpectSoundPath leaves a
      // stroke out of its count.
      const double a = unit(rng) * 2 * kPi, l = step(rng);
      c.AddSegment(enginekit::MoveLine(x, y, 0, x + l * std::cos(a), y + l * std::sin(a), 0, 1));
      x += l * std::cos(a);
      y += l * std::sin(a);
    }
  }
  return c;
}

// The path over the texts starts and ends at R, joins up, engraves at the levels only,
// travels at or above C, and cuts every drawn stroke once at each level.
void ExpectSoundPath(const std::vector<geometry::Contour>& texts, const TextPathValues& v,
                     const std::string& label) {
  geometry::Contour p;
  // A failed ASSERT leaves this function but not the calling test, so the caller goes on with its
  // next case.
  ASSERT_EQ(MakeTextPath(texts, v, p), TextPathResult::Made) << label;
  ASSERT_GT(p.NumSegm, 0) << label;
  EXPECT_NEAR(p.Segm[0].xyBeg[2], v.rapidZ, 1e-12) << label;
  EXPECT_NEAR(p.Segm[p.NumSegm - 1].xyEnd[2], v.rapidZ, 1e-12) << label;
  for (int32_t s = 1; s < p.NumSegm; ++s)
    for (int k = 0; k < 3; ++k)
      ASSERT_NEAR(p.Segm[s].xyBeg[k], p.Segm[s - 1].xyEnd[k], 1e-9) << label << " move " << s;
  // Each drawn stroke at each level, once.
  std::map<std::tuple<double, double, double, double, double>, int> cuts;
  for (int32_t s = 0; s < p.NumSegm; ++s) {
    const Segment& m = p.Segm[s];
    if (m.UpDown == 0) {
      EXPECT_GE(std::min(m.xyBeg[2], m.xyEnd[2]), v.clearZ - 1e-12) << label << " rapid " << s;
    } else if (m.UpDown == 1) {
      EXPECT_EQ(m.xyBeg[2], m.xyEnd[2]) << label;
      // Levels are compared exactly: a cut has to carry the very value from the list, not one that
      // was computed again.
      EXPECT_TRUE(std::find(v.levels.begin(), v.levels.end(), m.xyBeg[2]) != v.levels.end())
          << label << " cut " << s << " at " << m.xyBeg[2];
      // The key holds the exact ends and height, so a stroke that is split, reversed or slightly
      // moved gets another key and fails the comparison at the end.
      ++cuts[{m.xyBeg[0], m.xyBeg[1], m.xyEnd[0], m.xyEnd[1], m.xyBeg[2]}];
    } else {
      // The last level is taken as the deepest, so callers have to pass the levels in falling
      // order.
      EXPECT_GE(std::min(m.xyBeg[2], m.xyEnd[2]), v.levels.back() - 1e-12) << label;
    }
  }
  std::map<std::tuple<double, double, double, double, double>, int> expected;
  for (const auto& t : texts)
    for (int32_t s = 0; s < t.NumSegm; ++s) {
      const Segment& m = t.Segm[s];
      // Pen-up lines are not engraved, and strokes without length in plan are not expected in the
      // path.
      if (m.UpDown != 1 || std::hypot(m.xyEnd[0] - m.xyBeg[0], m.xyEnd[1] - m.xyBeg[1]) < 1e-5)
        continue;
      for (double z : v.levels) ++expected[{m.xyBeg[0], m.xyBeg[1], m.xyEnd[0], m.xyEnd[1], z}];
    }
  // Comparing the maps as a whole finds strokes left out, strokes cut twice and cuts that belong
  // to no stroke. A stroke that occurs twice in the texts is expected twice.
  EXPECT_EQ(cuts, expected) << label;
}

TEST(TextPathProperties, GeneratedTextsJoinUpAndEngraveEveryStrokeAtEveryLevel) {
  // The fixed seed repeats the same cases on each run with the same standard library, so a case
  // number in a failure can be found again.
  std::mt19937 rng(27);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < 200; ++i) {
    std::vector<geometry::Contour> texts;
    const int n = 1 + static_cast<int>(unit(rng) * 3);
    for (int t = 0; t < n; ++t) texts.push_back(RandomChain(rng));
    TextPathValues v = Values({}, unit(rng) < 0.5);
    const int levels = 1 + static_cast<int>(unit(rng) * 3);
    for (int k = 1; k <= levels; ++k) v.levels.push_back(-0.3 * k);
    // Now and then C lies on 0 and R lies on C. The second choice makes the vertical rapids
    // vanish, which the checks on the first and last height must survive.
    v.clearZ = unit(rng) < 0.2 ? 0 : 1;
    v.rapidZ = unit(rng) < 0.2 ? v.clearZ : 5;
    // Diameters from 0.2 to 1.2 make ramp legs that are often longer than the first stroke, or
    // even than the whole first run.
    v.toolDiameter = 0.2 + unit(rng);
    const std::string label = "case " + std::to_string(i);
    ExpectSoundPath(texts, v, label);
  }
}

// Texts laid out from the shipped font: the letters the engines read in the drawing.
class RealTextTest : public TextTest {
 protected:
  // The base class has set up the job by now. The destructor takes the registration back, as each
  // test gets a fixture object of its own.
  RealTextTest() { hosttext::Register(); }
  ~RealTextTest() override { hosttext::Unregister(); }

  host::GraphicPtr Laid(const std::string& text, double height) {
    auto g = host::testing::AddText(d_->Graphics(), text, 0, 0, height);
    g->SetProperty("TextMode", int16_t{hosttext::kLettersMode});
    return g;
  }
};

TEST_F(RealTextTest, TheLaidOutIGivesTheStrokesOfTheWorkedExample) {
  const Contour real = Read(*Laid("I", 14.93)), made = Read(*IText());
  ASSERT_EQ(real.NumSegm, made.NumSegm);
  for (int32_t i = 0; i < made.NumSegm; ++i) {
    const Segment& m = made.Segm[i];
    ExpectMove(real.Segm[i],
               {m.xyBeg[0], m.xyBeg[1], m.xyBeg[2], m.xyEnd[0], m.xyEnd[1], m.xyEnd[2], m.UpDown},
               "stroke " + std::to_string(i));
  }
}

TEST_F(RealTextTest, ALineOfRealLettersGivesASoundPath) {
  const Contour strokes = Read(*Laid("Kelvor CAM 2026", 5));
  // Keeps the test from passing on a text of which hardly anything was read.
  ASSERT_GT(strokes.NumSegm, 100);
  for (bool zigZag : {false, true}) {
    TextPathValues v = Values({-0.2, -0.4, -0.6}, zigZag);
    ExpectSoundPath({strokes}, v, zigZag ? "zig-zag" : "plunge");
  }
}

TEST_F(RealTextTest, TheLetterReaderOfTheOtherEnginesFindsRealContours) {
  struct Case {
    const char* text;
    std::vector<std::string> kinds;
  };
  // The O has an outer and an inner contour. The dot and the stem of the i lie apart, so both are
  // external, yet they still count as one letter.
  const Case cases[] = {{"O", {geometry::contype::kExternal, geometry::contype::kInternal}},
                        {"i", {geometry::contype::kExternal, geometry::contype::kExternal}}};
  for (const Case& c : cases) {
    auto text = Laid(c.text, 20);
    // Undoes the mode that Laid has set, so the letters are not already shown as children when the
    // reader is called.
    text->SetProperty("TextMode", int16_t{0});
    int32_t count = 0;
    std::vector<geometry::Contours> letters;
    ASSERT_TRUE(geometry::RunInitializeText(*text, count, letters)) << c.text;
    ASSERT_EQ(count, 1) << c.text;
    ASSERT_EQ(letters[0].NumCont, static_cast<int32_t>(c.kinds.size())) << c.text;
    for (int32_t k = 0; k < letters[0].NumCont; ++k) {
      EXPECT_EQ(letters[0].Cont[k].ConType, c.kinds[static_cast<size_t>(k)]) << c.text << " " << k;
      // Outer and inner contours are expected with the same orientation, so it cannot be used to
      // tell them apart; ConType does that.
      EXPECT_EQ(geometry::ContourOrientation(letters[0].Cont[k]), 1) << c.text << " " << k;
    }
    // The reader shows the letters for its own call only.
    EXPECT_EQ(text->Graphics().Count(), 0) << c.text;
  }
}

TEST_F(RealTextTest, DoMillTextEngravesARealText) {
  auto e = ExampleEngine();
  auto bs = MakeBlockSet(*e, {Laid("IH", 14.93)});
  ASSERT_TRUE(e->DoMillText(*bs)) << (Texts().empty() ? "" : Texts()[0]);
  const Contour path = Toolpath(*bs);
  // Two letters, one jump between them, one level: descent, plunge, the 4 + 12 strokes, the
  // jump's three moves, retract and rise.
  EXPECT_EQ(path.NumSegm, 2 + 16 + 3 + 2);
}

// A text is engraved whatever its "TextMode": the engine reads the letters laid out from the
// text itself, and neither changes the text nor leaves a copy or a piece of it behind.
TEST_F(RealTextTest, EveryTextModeEngravesTheSameLettersAndLeavesTheTextAsItWas) {
  const Contour shown = Read(*Laid("IH", 14.93));
  ASSERT_EQ(shown.NumSegm, 17);
  struct Case {
    const char* label;
    com::Variant mode;  // empty: no "TextMode" at all
  };
  const Case cases[] = {{"no mode", com::Variant()},
                        {"mode 0", com::Variant(int16_t{0})},
                        {"mode 1", com::Variant(int16_t{1})},
                        {"mode 3", com::Variant(int16_t{hosttext::kLettersMode})}};
  std::vector<int32_t> added;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto text = host::testing::AddText(d_->Graphics(), "IH", 0, 0, 14.93);
    // The first case leaves the property unset, which is a different state from a mode of 0.
    if (!c.mode.IsEmpty()) text->SetProperty("TextMode", c.mode);
    // Taken before the first read, so a change made by reading is noticed as well as one made by
    // the engine.
    const auto before = text->Properties().Entries();
    const int32_t children = text->Graphics().Count();
    const Contour read = Read(*text);
    ASSERT_EQ(read.NumSegm, shown.NumSegm);
    for (int32_t i = 0; i < read.NumSegm; ++i) {
      const Segment& m = shown.Segm[i];
      ExpectMove(read.Segm[i], {m.xyBeg[0], m.xyBeg[1], 0, m.xyEnd[0], m.xyEnd[1], 0, m.UpDown},
                 "stroke " + std::to_string(i));
    }
    // Without this, the message printed on a failure could come from an earlier case.
    sink_->Clear();
    auto e = ExampleEngine();
    auto bs = MakeBlockSet(*e, {text});
    // Counted after the block set is made, so that its own graphics do not matter. The drawing's
    // own list must keep its size, while the total may grow by the toolpath; that growth is
    // compared between the modes below.
    const int32_t count = d_->Graphics().Count(), live = d_->GraphicCount();
    ASSERT_TRUE(e->DoMillText(*bs)) << (Texts().empty() ? "" : Texts()[0]);
    EXPECT_EQ(Toolpath(*bs).NumSegm, 2 + 16 + 3 + 2);
    EXPECT_EQ(text->Properties().Entries(), before);
    EXPECT_EQ(text->Graphics().Count(), children);
    EXPECT_EQ(d_->Graphics().Count(), count);
    // The same graphics are added whatever the mode: nothing of a copy stays.
    added.push_back(d_->GraphicCount() - live);
  }
  // All modes have to add as many graphics as the first one did.
  EXPECT_EQ(std::count(added.begin(), added.end(), added.front()), std::ssize(added));
  // A turned text is engraved along its turned letters.
  auto turned = host::testing::AddText(d_->Graphics(), "I", 0, 0, 14.93);
  turned->SetProperty("TextAngle", 3.14159265358979323846 / 2);
  const Contour up = Read(*turned);
  ASSERT_EQ(up.NumSegm, 4);
  // A quarter turn takes (x, y) to (-y, x), so the top stroke from (2.01, 14.93) to (4.03, 14.93)
  // now runs up the line x = -14.93.
  ExpectMove(up.Segm[0], {-14.93, 2.01, 0, -14.93, 4.03, 0, 1}, "turned");
}

TEST_F(RealTextTest, LaidOutTextsWithoutStrokesAreRefusedAndLeaveNothingBehind) {
  struct Case {
    const char* text;
    double height;
  };
  // Blanks, control characters, a height that is no number and a negative height: each has to end
  // in the same single message.
  const Case cases[] = {{"   ", 5}, {"\x01\x02\t", 5}, {"I", std::nan("")}, {"I", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    sink_->Clear();
    auto text = Laid(c.text, c.height);
    auto e = ExampleEngine();
    auto bs = MakeBlockSet(*e, {text});
    const int32_t count = d_->Graphics().Count(), live = d_->GraphicCount();
    EXPECT_FALSE(e->DoMillText(*bs));
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], "The function cannot be performed.");
    // A refused operation may add nothing, neither to the drawing's list nor below it.
    EXPECT_EQ(d_->Graphics().Count(), count);
    EXPECT_EQ(d_->GraphicCount(), live);
  }
  // Far from the origin the letters and the path stay finite.
  sink_->Clear();
  // Near 1e9 neighbouring doubles are about 1.2e-7 apart, so the letters lose digits. Either
  // outcome is accepted, an engraving with finite coordinates or the usual refusal.
  auto far = host::testing::AddText(d_->Graphics(), "IH", 1e9, 1e9, 14.93);
  far->SetProperty("TextMode", int16_t{hosttext::kLettersMode});
  auto e = ExampleEngine();
  auto bs = MakeBlockSet(*e, {far});
  if (e->DoMillText(*bs)) {
    const Contour path = Toolpath(*bs);
    ASSERT_GT(path.NumSegm, 0);
    for (int32_t i = 0; i < path.NumSegm; ++i)
      for (int k = 0; k < 3; ++k) ASSERT_TRUE(std::isfinite(path.Segm[i].xyEnd[k]));
  } else {
    EXPECT_EQ(Texts().at(0), "The function cannot be performed.");
  }
}

}  // namespace
}  // namespace textmill::testing
