/*
 * Checks the colouring apart from any widget: ColourText turns bytes and their classes into lines
 * with runs of colour, counted in the view's UTF-16 units. Most comparisons either look at the
 * runs directly or flatten them with Expand, which also checks that the runs cover a line without
 * gaps. The remaining tests cover the cut of event lines and the parsing of colour components.
 */
#include <gtest/gtest.h>

#include "SyntaxColours.h"

using com::Variant;
using nceditor::ColourText;
using nceditor::Rgb;

namespace {

const nceditor::ClassPalette kPalette;

std::vector<Variant> Classes(std::initializer_list<Variant> list) {
  return {list};
}

// The colour of every view character of a coloured text, line by line, as one list.
std::vector<Rgb> Expand(const nceditor::ColouredText& t) {
  // Line ends leave no entry in the list, so only the characters of the lines are compared.
  std::vector<Rgb> out;
  for (const auto& line : t.lines) {
    int column = 0;
    for (const auto& run : line.runs) {
      // Runs have to start at column 0, follow one another without gap or overlap and end at the
      // line's view length.
      EXPECT_EQ(run.start, column);
      for (int i = 0; i < run.length; ++i) out.push_back(run.colour);
      column += run.length;
    }
    EXPECT_EQ(column, nceditor::ViewLength(line.text));
  }
  return out;
}

constexpr Rgb kBlack{0, 0, 0}, kG{128, 128, 0}, kGeom{255, 128, 64}, kComment{64, 128, 128};

TEST(SyntaxColours, DefaultPaletteMatchesTheClassTable) {
  const Rgb expected[] = {{0, 0, 0},      {255, 0, 0},  {128, 128, 0}, {0, 0, 255},
                          {255, 128, 64}, {0, 64, 128}, {64, 128, 128}};
  // A class number is the index into the palette, so the order of this table matters.
  for (int i = 0; i < nceditor::kClassCount; ++i) EXPECT_EQ(kPalette.colours[i], expected[i]);
}

TEST(SyntaxColours, WordsTakeTheirClassColours) {
  auto classes = Classes({2, 2, 2, 0, 4, 4, 4, 4});
  auto t = ColourText("G01 X1.0", &classes, kPalette, kBlack);
  ASSERT_EQ(t.lines.size(), 1u);
  EXPECT_EQ(t.lines[0].text, "G01 X1.0");
  // A run is start, length, colour. Three bytes of class 2 give {0, 3}, the space of class 0 {3,
  // 1}, the last four {4, 4}; neighbours of one colour share a run.
  std::vector<nceditor::ColourRun> runs = {{0, 3, kG}, {3, 1, kBlack}, {4, 4, kGeom}};
  EXPECT_EQ(t.lines[0].runs, runs);
}

// `previous` is the colour in force before the text starts. `hasClasses` tells a missing class
// array, passed as null, from an empty one.
struct OddCase {
  const char* name;
  std::string text;
  std::vector<Variant> classes;
  bool hasClasses;
  Rgb previous;
  std::vector<Rgb> colours;
};

TEST(SyntaxColours, BadAndOddClassInput) {
  // Two rules are kept apart here. A byte that has no entry turns black, even after a geometry
  // colour; an entry that is no class keeps the colour before it, so {2, 9, 4} gives G, G,
  // geometry.
  const std::vector<OddCase> cases = {
      {"class 9 keeps the colour before", "G0X", {2, 9, 4}, true, kBlack, {kG, kG, kGeom}},
      {"class 9 first takes the previous colour", "G", {9}, true, kBlack, {kBlack}},
      {"several bytes, one character",
       "(\xC3\x98"
       "10)",
       {6, 6, 6, 6, 6, 6},
       true,
       kBlack,
       {kComment, kComment, kComment, kComment, kComment}},
      {"short class array",
       "G01X1234",
       {2, 2, 2},
       true,
       kGeom,
       {kG, kG, kG, kBlack, kBlack, kBlack, kBlack, kBlack}},
      {"classes that are no class",
       "ABC",
       {Variant("x"), -1, 2147483647},
       true,
       kGeom,
       {kGeom, kGeom, kGeom}},
      {"no class array", "AB", {}, false, kGeom, {kBlack, kBlack}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = ColourText(c.text, c.hasClasses ? &c.classes : nullptr, kPalette, c.previous);
    EXPECT_EQ(Expand(t), c.colours);
  }
}

TEST(SyntaxColours, LineEndsSplitLinesAndCountOnce) {
  std::string text = "G1\r\nM3\n(A)";
  std::vector<Variant> classes(text.size(), Variant(3));
  classes[0] = 2;
  auto t = ColourText(text, &classes, kPalette, kBlack);
  ASSERT_EQ(t.lines.size(), 3u);
  EXPECT_EQ(t.lines[0].text, "G1");
  EXPECT_EQ(t.lines[1].text, "M3");
  EXPECT_EQ(t.lines[2].text, "(A)");
  EXPECT_EQ(t.lines[0].runs.front().colour, kG);
  // A line end at the very end opens an empty last line.
  EXPECT_EQ(ColourText("X\n", nullptr, kPalette, kBlack).lines.size(), 2u);
}

TEST(SyntaxColours, CharactersBeyondTheBasicPlaneCountTwo) {
  // Four bytes in UTF-8 but a surrogate pair in UTF-16, so the view counts two for it and one for
  // the X.
  std::string text = "\xF0\x9F\x94\xA7X";  // a wrench, then X
  std::vector<Variant> classes = {6, 6, 6, 6, 4};
  auto t = ColourText(text, &classes, kPalette, kBlack);
  EXPECT_EQ(nceditor::ViewLength(text), 3);
  EXPECT_EQ(Expand(t), (std::vector<Rgb>{kComment, kComment, kGeom}));
}

TEST(SyntaxColours, EventLinesAreCutAtCharacters) {
  EXPECT_EQ(nceditor::CutEventLine(std::string(300, 'A')), std::string(255, 'A'));
  // With two bytes to a character, the limit of 255 characters falls at byte 510; a cut at byte
  // 255 would split one.
  std::string slashed;
  for (int i = 0; i < 300; ++i) slashed += "\xC3\x98";
  std::string cut = nceditor::CutEventLine(slashed);
  EXPECT_EQ(cut.size(), 510u);
  EXPECT_EQ(cut, slashed.substr(0, 510));
  EXPECT_EQ(nceditor::CutEventLine("N10"), "N10");
}

TEST(SyntaxColours, ColourComponentsMustBeBytes) {
  // Blanks around the number are accepted, but anything else beside the digits, or a value outside
  // 0 to 255, gives no value at all.
  EXPECT_EQ(nceditor::ParseColourComponent("255"), uint8_t{255});
  EXPECT_EQ(nceditor::ParseColourComponent(" 0 "), uint8_t{0});
  for (const char* bad : {"300", "-1", "abc", "", "12x", "256"})
    EXPECT_FALSE(nceditor::ParseColourComponent(bad).has_value()) << bad;
}

}  // namespace
