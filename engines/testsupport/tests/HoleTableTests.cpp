// The hole table read from canonical output: visits, depths, dwells and feeds.
#include <gtest/gtest.h>

#include "HoleTable.h"

namespace machining {
namespace {

TEST(HoleTable, VisitsDwellsAndFeeds) {
  const std::string canon =
      "    0 N..... SELECT_TOOL(4)\n"
      "    1 N..... CHANGE_TOOL(2)\n"
      "    2 N..... STRAIGHT_TRAVERSE(20.0000, 10.0000, 20.0000, 0.0000, 0.0000, 0.0000)\n"
      "    3 N..... STRAIGHT_TRAVERSE(20.0000, 10.0000, 2.5000, 0.0000, 0.0000, 0.0000)\n"
      "    4 N..... SET_FEED_RATE(60.0000)\n"
      "    5 N..... STRAIGHT_FEED(20.0000, 10.0000, -12.0000, 0.0000, 0.0000, 0.0000)\n"
      "    6 N..... DWELL(0.5000)\n"
      "    7 N..... STRAIGHT_TRAVERSE(20.0000, 10.0000, 20.0000, 0.0000, 0.0000, 0.0000)\n"
      "    8 N..... STRAIGHT_TRAVERSE(40.0000, 10.0000, 20.0000, 0.0000, 0.0000, 0.0000)\n"
      "    9 N..... DWELL(2.0000)\n"
      "   10 N..... STRAIGHT_FEED(40.0000, 10.0000, -3.0000, 0.0000, 0.0000, 0.0000)\n"
      "   11 N..... STRAIGHT_FEED(40.0000, 10.0000, -6.0000, 0.0000, 0.0000, 0.0000)\n"
      "   12 N..... SET_FEED_RATE(900.0000)\n"
      "   13 N..... STRAIGHT_FEED(40.0000, 10.0000, 12.0000, 0.0000, 0.0000, 0.0000)\n"
      "   14 N..... ARC_FEED(50.0000, 20.0000, 45.0000, 15.0000, 1, 12.0000, 0, 0, 0)\n"
      "   15 N..... STRAIGHT_FEED(50.0000, 20.0000, 1.0000, 0.0000, 0.0000, 0.0000)\n";
  const auto rows = HoleTableOfCanon(canon);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].x, 20);
  EXPECT_EQ(rows[0].deepest, -12);
  EXPECT_EQ(rows[0].dwell, 0.5);
  EXPECT_EQ(rows[0].feedIn, 60);
  EXPECT_EQ(rows[0].feedOut, 0);
  EXPECT_EQ(rows[0].tool, 4);
  // A dwell above the hole, before its first feed, belongs to no hole.
  EXPECT_EQ(rows[1].x, 40);
  EXPECT_EQ(rows[1].deepest, -6);
  EXPECT_EQ(rows[1].dwell, 0);
  EXPECT_EQ(rows[1].feedOut, 900);
  // After an arc the place is the arc's end.
  EXPECT_EQ(rows[2].x, 50);
  EXPECT_EQ(rows[2].y, 20);
  EXPECT_EQ(rows[2].deepest, 1);
}

}  // namespace
}  // namespace machining
