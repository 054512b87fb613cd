// The pens of the "Trajectory" graphic and the stored move kinds convert both ways, and
// nothing else reads as a move kind.
#include <gtest/gtest.h>

#include "TrajectoryCodec.h"

namespace toolpath {
namespace {

TEST(TrajectoryCodec, EachKindHasItsPenAndStoredNumber) {
  struct Case {
    MoveKind kind;
    int32_t pen;
    int16_t upDown;
  } cases[] = {
      {MoveKind::Rapid, 65535, 0},
      {MoveKind::Feed, 255, 1},
      {MoveKind::FeedDown, 16776960, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PenOf(c.kind), c.pen);
    EXPECT_EQ(KindOfPen(c.pen), c.kind);
    EXPECT_EQ(KindOfPen(static_cast<double>(c.pen)), c.kind);
    EXPECT_EQ(UpDownOf(c.kind), c.upDown);
    EXPECT_EQ(KindOfUpDown(c.upDown), c.kind);
  }
}

TEST(TrajectoryCodec, OtherPensAndNumbersNameNoKind) {
  for (double pen : {0.0, -1.0, 255.5, 65534.0, 16777215.0, 0x00FF00 * 1.0})
    EXPECT_FALSE(KindOfPen(pen)) << pen;
  for (int16_t upDown : {-1, 3, 255}) EXPECT_FALSE(KindOfUpDown(upDown)) << upDown;
}

}  // namespace
}  // namespace toolpath
