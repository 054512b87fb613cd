// The pane's line map and the reading of a toolpath segment's name.
#include <gtest/gtest.h>

#include "GCodeMap.h"

namespace ncpanel {
namespace {

TEST(GCodeMapTest, ALineGivesTheOperationOfTheFirstKeyThatHoldsIt) {
  CGCodeMap map;
  map.Add({0, 9, 9, 11});
  map.Add({10, 24, 24, 22});
  map.Add({25, 27, 27, 22});
  // A key whose text was empty: its first line lies after its last, so it holds none.
  map.Add({28, 27, 27, 33});
  const struct {
    int32_t line, id;
  } cases[] = {{0, 11}, {9, 11}, {10, 22}, {24, 22}, {27, 22}, {28, 0}, {-1, 0}, {1000, 0}};
  for (const auto& c : cases) EXPECT_EQ(map.GetBlockSetID(c.line), c.id) << c.line;
  map.RemoveAll();
  EXPECT_EQ(map.GetBlockSetID(0), 0);
}

TEST(GCodeMapTest, ASingleLineKeyHoldsOnlyLineZero) {
  CGCodeMap map;
  map.Add({0, 0, 5, 7});
  map.Add({3, 8, 8, 9});
  EXPECT_EQ(map.GetBlockSetID(0), 7);
  EXPECT_EQ(map.GetBlockSetID(5), 9);
}

TEST(GCodeMapTest, SegmentNamesGiveTheirFirstPaneLine) {
  const struct {
    const char* name;
    int32_t first;  // -1: nothing selected
    const char* text;
  } cases[] = {
      {"12:G1 X1\nG1 X2", 11, "G1 X1\nG1 X2"},
      {"  12:G1 X1\nG1 X2  ", 11, "G1 X1\nG1 X2"},
      {"5:G0 Z5", 5, "G0 Z5"},
      // More line breaks than the number: the first line would lie before the pane.
      {"1:a\nb\nc", -1, ""},
      {"", -1, ""},
      {"   ", -1, ""},
      // No colon: line 0, no text.
      {"G1 X1", 0, ""},
      // The generator's own form: every line with its pane line.
      {"40:N400 G1 X1\n41:N410 G1 X2\n", 40, "N400 G1 X1\nN410 G1 X2"},
      {"40:N400 G1 X1\r\n41:N410 G1 X2\r\n", 40, "N400 G1 X1\nN410 G1 X2"},
      // A number too large for a line selects nothing rather than wrapping round.
      {"99999999999:x", -1, ""},
  };
  for (const auto& c : cases) {
    const auto lines = ReadSegmentName(c.name);
    if (c.first < 0) {
      EXPECT_FALSE(lines.has_value()) << c.name;
      continue;
    }
    ASSERT_TRUE(lines.has_value()) << c.name;
    EXPECT_EQ(lines->firstLine, c.first) << c.name;
    EXPECT_EQ(lines->text, c.text) << c.name;
  }
}

}  // namespace
}  // namespace ncpanel
