/*
 * Checks LayOut in three ways: against coordinates worked out by hand, against its own output for
 * simpler input, and against the exact curves that GlyphOf gives. A letter is a list of vertices
 * whose pen flag marks an edge drawn from the vertex before, and the helpers compare such lists,
 * count their runs and measure their distance from the outline. The last test runs in a fixture
 * that redirects the font folder through the environment variable KCAM_HOME, which is process-wide
 * and so has to be put back for the tests that follow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "Files.h"
#include "HostText.h"
#include "MessageSink.h"

namespace hosttext {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The capitals of a text this high are 1493 font units: the scale is 0.01.
constexpr double kH = 14.93;

struct Pt {
  double x, y;
  bool pen;
};

// A size mismatch returns from this helper only: the loop never reads past the shorter list, but
// the calling test carries on with its next statement.
void ExpectLetter(const Letter& got, const std::vector<Pt>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << "vertex " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << "vertex " << i;
    EXPECT_EQ(got[i].pen, want[i].pen) << "vertex " << i;
  }
}

// Pen-down runs: a run starts at a pen-up vertex followed by drawn edges.
int Runs(const Letter& l) {
  int n = 0;
  // The bound is i + 1 < size() because size() is unsigned and size() - 1 would wrap round on an
  // empty letter. A rectangle with the pen flags 0 1 1 1 1 counts one run; a pen-up vertex with no
  // edge after it counts none.
  for (size_t i = 0; i + 1 < l.size(); ++i)
    if (!l[i].pen && l[i + 1].pen) ++n;
  return n;
}

TEST(TextLayout, CapitalIIsItsRectangle) {
  auto letters = LayOut("I", kH, 0, {0, 0, 0});
  ASSERT_EQ(letters.size(), 1u);
  // At scale 0.01 the outline spans 201 to 403 units across and 0 to 1493 up. The fifth vertex
  // repeats the first with the pen down, which closes the rectangle.
  ExpectLetter(letters[0], {{2.01, 14.93, false},
                            {4.03, 14.93, true},
                            {4.03, 0, true},
                            {2.01, 0, true},
                            {2.01, 14.93, true}});
}

TEST(TextLayout, LettersFollowTheAdvancesWithoutKerning) {
  auto ih = LayOut("IH", kH, 0, {0, 0, 0});
  ASSERT_EQ(ih.size(), 2u);
  ExpectLetter(ih[1], {{8.05, 14.93, false}, {10.07, 14.93, true}, {10.07, 8.81, true},
                       {17.41, 8.81, true},  {17.41, 14.93, true}, {19.43, 14.93, true},
                       {19.43, 0, true},     {17.41, 0, true},     {17.41, 7.11, true},
                       {10.07, 7.11, true},  {10.07, 0, true},     {8.05, 0, true},
                       {8.05, 14.93, true}});
  auto spaced = LayOut("I I", kH, 0, {0, 0, 0});
  ASSERT_EQ(spaced.size(), 2u);  // a space has no letter
  EXPECT_NEAR(spaced[1][0].x, 14.56, 1e-9);
  EXPECT_NEAR(spaced[1][0].y, 14.93, 1e-9);

  // Kerned pairs are placed by the advances alone: each letter of a word is the letter
  // alone, moved by the advances of those before it.
  const std::u32string word = U"AVATar";
  auto all = LayOut("AVATar", 7, 0, {3, -2, 1});
  ASSERT_EQ(all.size(), word.size());
  double advance = 0;
  for (size_t i = 0; i < word.size(); ++i) {
    std::string one(1, static_cast<char>(word[i]));
    // The sum is in font units, so it is scaled by height over kCapHeightUnits before it moves the
    // insertion point.
    auto alone = LayOut(one, 7, 0, {3 + advance * 7 / kCapHeightUnits, -2, 1});
    ASSERT_EQ(alone.size(), 1u);
    ASSERT_EQ(alone[0].size(), all[i].size());
    for (size_t k = 0; k < alone[0].size(); ++k) {
      EXPECT_NEAR(alone[0][k].x, all[i][k].x, 1e-9);
      EXPECT_NEAR(alone[0][k].y, all[i][k].y, 1e-9);
      EXPECT_EQ(all[i][k].z, 1);
    }
    // Added after the comparison, so letter i is moved by the advances of letters 0 to i - 1 and
    // the first letter by none.
    advance += GlyphOf(word[i])->advance;
  }
}

TEST(TextLayout, RotationTurnsTheLettersAboutTheInsertionPoint) {
  auto up = LayOut("I", kH, kPi / 2, {0, 0, 0});
  ASSERT_EQ(up.size(), 1u);
  // A quarter turn takes (x, y) to (-y, x), so the top left corner (2.01, 14.93) lands on (-14.93,
  // 2.01).
  EXPECT_NEAR(up[0][0].x, -14.93, 1e-9);
  EXPECT_NEAR(up[0][0].y, 2.01, 1e-9);

  const host::Point3 at{5, -3, 0};
  auto flat = LayOut("Kelvor 26", 5, 0, at);
  // The four angles fall in four different quadrants, so the sine and cosine are tried with every
  // pair of signs.
  for (double angle : {0.3, 2.0, -1.2, 4.0}) {
    auto turned = LayOut("Kelvor 26", 5, angle, at);
    ASSERT_EQ(turned.size(), flat.size());
    const double c = std::cos(angle), s = std::sin(angle);
    for (size_t i = 0; i < flat.size(); ++i) {
      ASSERT_EQ(turned[i].size(), flat[i].size());
      for (size_t k = 0; k < flat[i].size(); ++k) {
        // Only the offset from the insertion point turns. As that point is not the origin, a
        // rotation about the origin would fail here.
        const double dx = flat[i][k].x - at.x, dy = flat[i][k].y - at.y;
        EXPECT_NEAR(turned[i][k].x, at.x + c * dx - s * dy, 1e-9);
        EXPECT_NEAR(turned[i][k].y, at.y + s * dx + c * dy, 1e-9);
        EXPECT_EQ(turned[i][k].pen, flat[i][k].pen);
      }
    }
  }
}

TEST(TextLayout, ContoursPerLetter) {
  // A hole is a run of its own: O is an outer edge and one hole, B and 8 have two holes, and i is
  // a stem and a dot.
  const std::pair<const char*, int> cases[] = {{"O", 2}, {"B", 3}, {"8", 3},
                                               {"A", 2}, {"i", 2}, {"l", 1}};
  for (const auto& [text, runs] : cases) {
    auto letters = LayOut(text, 10, 0, {0, 0, 0});
    ASSERT_EQ(letters.size(), 1u) << text;
    EXPECT_EQ(Runs(letters[0]), runs) << text;
  }
}

// The exact outline of a glyph, placed as the layout places it at scale s.
struct Curve {
  OutlinePiece piece;
  double s;
  std::pair<double, double> At(double t) const {
    const auto& p = piece.p;
    const double u = 1 - t;
    double x, y;
    // The order is the degree of the Bezier piece, so 2, 3 or 4 control points are read; anything
    // other than 1 or 2 is taken as a cubic.
    if (piece.order == 1) {
      x = u * p[0][0] + t * p[1][0];
      y = u * p[0][1] + t * p[1][1];
    } else if (piece.order == 2) {
      x = u * u * p[0][0] + 2 * u * t * p[1][0] + t * t * p[2][0];
      y = u * u * p[0][1] + 2 * u * t * p[1][1] + t * t * p[2][1];
    } else {
      x = u * u * u * p[0][0] + 3 * u * u * t * p[1][0] + 3 * u * t * t * p[2][0] + t * t * t * p[3][0];
      y = u * u * u * p[0][1] + 3 * u * u * t * p[1][1] + 3 * u * t * t * p[2][1] + t * t * t * p[3][1];
    }
    return {x * s, y * s};
  }
  // Finds the nearest point in two stages: 101 even samples pick the closest parameter, then a
  // ternary search refines it within one step on either side. The samples come first because the
  // distance along a curve can have several local minima, and the search alone could settle in the
  // wrong one.
  double Distance(double qx, double qy) const {
    auto d = [&](double t) {
      auto [x, y] = At(t);
      return std::hypot(x - qx, y - qy);
    };
    const int n = 100;
    double best = 1e300, bestT = 0;
    for (int k = 0; k <= n; ++k)
      if (d(double(k) / n) < best) best = d(double(k) / n), bestT = double(k) / n;
    // Clamped to stay on the piece: with bestT at 0 the interval is 0 to 0.01.
    double lo = std::max(0.0, bestT - 1.0 / n), hi = std::min(1.0, bestT + 1.0 / n);
    // Each pass keeps two thirds of the interval, so 100 passes shrink it far below 1e-15.
    for (int i = 0; i < 100; ++i) {
      double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
      if (d(m1) < d(m2))
        hi = m2;
      else
        lo = m1;
    }
    // Keeping the sampled best means the refinement can never worsen the answer.
    return std::min(best, d((lo + hi) / 2));
  }
};

TEST(TextLayout, FlattenedLettersStayOnTheOutline) {
  const double h = 20;
  const double s = h / kCapHeightUnits;
  const std::u32string text = U"OBS8ae@";
  for (char32_t ch : text) {
    std::string one(1, static_cast<char>(ch));
    auto letters = LayOut(one, h, 0, {0, 0, 0});
    ASSERT_EQ(letters.size(), 1u);
    const Letter& l = letters[0];
    std::vector<Curve> curves;
    for (const auto& contour : GlyphOf(ch)->outline)
      for (const auto& piece : contour) curves.push_back({piece, s});
    auto distance = [&](double x, double y) {
      double best = 1e300;
      for (const auto& c : curves) best = std::min(best, c.Distance(x, y));
      return best;
    };
    size_t start = 0;
    for (size_t i = 0; i < l.size(); ++i) {
      if (!l[i].pen) start = i;
      bool runEnds = i + 1 == l.size() || !l[i + 1].pen;
      if (runEnds) {
        // A run has to return to its own start, since the closing edge is drawn explicitly and not
        // implied.
        EXPECT_NEAR(l[i].x, l[start].x, 1e-12) << one;
        EXPECT_NEAR(l[i].y, l[start].y, 1e-12) << one;
      }
      // Vertices must lie on the curve itself, while the straight edges between them may leave it
      // by h / 1000, which is 0.02 here.
      EXPECT_LT(distance(l[i].x, l[i].y), 1e-9) << one << " vertex " << i;
      // No edge leads to a pen-up vertex. The skip also keeps l[i - 1] in range as long as the
      // first vertex is pen-up.
      if (!l[i].pen) continue;
      for (int k = 1; k < 8; ++k) {
        const double t = k / 8.0;
        const double x = l[i - 1].x + t * (l[i].x - l[i - 1].x), y = l[i - 1].y + t * (l[i].y - l[i - 1].y);
        EXPECT_LE(distance(x, y), h / 1000) << one << " edge " << i;
      }
    }
  }
}

TEST(TextLayout, BadInputGivesFiniteLettersOrNone) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::string text;
    double height, angle;
    bool letters;
  };
  const Case cases[] = {
      {"", 10, 0, false},
      {"   ", 10, 0, false},
      {"\t\n", 10, 0, false},
      {std::string(100000, 'W'), 10, 0, true},
      {"\xff\xfe\xc3(\xe2\x82", 10, 0, true},  // invalid UTF-8: replacement characters
      {"\xe4\xb8\xad\xf0\x9f\x82\xa1", 10, 0, true},  // characters the font lacks
      {"I", 0, 0, false},
      {"I", -1, 0, false},
      {"I", nan, 0, false},
      {"I", 10, nan, false},
      {"WWW", 1e308, 0, false},  // the third letter would lie past the largest number
  };
  for (const Case& c : cases) {
    auto letters = LayOut(c.text, c.height, c.angle, {1e9, 1e9, 0});
    // One unplaceable letter empties the whole result: for WWW at 1e308 not even the first two
    // letters are expected.
    EXPECT_EQ(!letters.empty(), c.letters) << c.text.substr(0, 10) << " h " << c.height;
    for (const Letter& l : letters)
      for (const LetterPoint& p : l) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
  EXPECT_EQ(LayOut(std::string(100000, 'W'), 10, 0, {0, 0, 0}).size(), 100000u);
}

TEST(TextLayout, Utf8Decoding) {
  // One character each of one, two, three and four bytes.
  EXPECT_EQ(DecodeUtf8("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"), U"a\u00e9\u20ac\U0001F600");
  // A bad sequence gives one replacement character per byte, not one for the whole: two here,
  // three for the surrogate below.
  EXPECT_EQ(DecodeUtf8("\xc0\xaf"), U"\uFFFD\uFFFD");             // overlong
  EXPECT_EQ(DecodeUtf8("\xed\xa0\x80"), U"\uFFFD\uFFFD\uFFFD");   // surrogate
  EXPECT_EQ(DecodeUtf8("\xe2\x82"), U"\uFFFD\uFFFD");             // cut short
  EXPECT_EQ(DecodeUtf8("x\x80y"), U"x\uFFFDy");
}

class FontFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* home = std::getenv("KCAM_HOME");
    saved_ = home ? home : "";
    dir_ = std::filesystem::temp_directory_path() /
           ("kcam-font-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "Fonts");
    setenv("KCAM_HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    // The variable is put back first, so that it never names a folder already removed.
    setenv("KCAM_HOME", saved_.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }
  std::string saved_;
  std::filesystem::path dir_;
};

TEST_F(FontFolder, AMissingOrTruncatedFontIsReportedOnceAndGivesNoLetters) {
  // Read through saved_, because SetUp has already pointed KCAM_HOME at the temporary folder.
  const std::string shipped = files::ReadFile(std::filesystem::path(saved_) / "Fonts" / "DejaVuSans.ttf");
  const std::pair<const char*, size_t> cases[] = {
      {"missing", 0}, {"tiny", 100}, {"half", shipped.size() / 2}, {"one byte short", shipped.size() - 1}};
  for (const auto& [name, size] : cases) {
    SCOPED_TRACE(name);
    std::filesystem::path sub = dir_ / name;
    std::filesystem::create_directories(sub / "Fonts");
    if (size > 0) std::ofstream(sub / "Fonts" / "DejaVuSans.ttf", std::ios::binary).write(shipped.data(), size);
    setenv("KCAM_HOME", sub.c_str(), 1);
    auto sink = std::make_shared<ui::RecordingSink>();
    ui::ScopedSink scope(sink);
    EXPECT_TRUE(LayOut("IH", 10, 0, {0, 0, 0}).empty());
    EXPECT_TRUE(LayOut("O", 10, 0, {0, 0, 0}).empty());
    auto boxes = sink->Boxes();
    // Two failed layouts share one box, yet each case expects a box of its own, so a report about
    // one folder must not silence the next.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].request.text.find((sub / "Fonts" / "DejaVuSans.ttf").string()), std::string::npos);
  }
  // The shipped font in its own folder lays out again.
  setenv("KCAM_HOME", saved_.c_str(), 1);
  EXPECT_EQ(LayOut("IH", 10, 0, {0, 0, 0}).size(), 2u);
}

}  // namespace
}  // namespace hosttext
