// Positions along an external contour and the way a border runs through its middle.
#include <gtest/gtest.h>

#include <cmath>

#include "BorderGeometry.h"
#include "ContourFixtures.h"

namespace sidetie {
namespace {

using geometry::Contour;
using geometry::kPi;

struct Positions {
  double sB, sM, sE;
  BorderDirection way;
};

TEST(BorderDirectionThrough, FollowsTheMiddle) {
  const Positions cases[] = {
      {10, 20, 30, BorderDirection::Forward},
      {30, 20, 10, BorderDirection::Backward},
      {20, 10, 30, BorderDirection::Backward},
      {10, 40, 30, BorderDirection::Backward},
      {30, 40, 10, BorderDirection::Forward},  // across the start
      {20, 30, 10, BorderDirection::Forward},  // across the start
      {10, 10, 30, BorderDirection::Forward},  // a tie counts as forward
      {10, 30, 30, BorderDirection::Forward},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DirectionThrough(c.sB, c.sM, c.sE), c.way) << c.sB << ", " << c.sM << ", " << c.sE;
}

// The way forward through the middle, and the way back, together go round once: a border
// runs one of the two, never both, whatever the three positions.
TEST(BorderDirectionThrough, TheMiddleLiesOnTheChosenWay) {
  const double total = 100;
  for (double sB = 5; sB < total; sB += 15)
    for (double sE = 0; sE < total; sE += 13)
      for (double sM = 1; sM < total; sM += 7) {
        if (sM == sB || sM == sE || sB == sE) continue;
        // Going forward from sB, how far to sM and to sE.
        const double toM = std::fmod(sM - sB + total, total), toE = std::fmod(sE - sB + total, total);
        const BorderDirection expected = toM < toE ? BorderDirection::Forward : BorderDirection::Backward;
        EXPECT_EQ(DirectionThrough(sB, sM, sE), expected) << sB << ", " << sM << ", " << sE;
      }
}

Contour WithLengths(Contour c) {
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    auto& s = c.Segm[static_cast<size_t>(i)];
    if (!s.IsLine()) s.L = kPi * std::fabs(s.R);  // the half circles of these fixtures
  }
  return c;
}

TEST(ContourLengthAt, PointsOnASquare) {
  const Contour square = geometry::testing::Square(0, 0, 10);
  // A point on a segment boundary is found on the segment the crossing search lists first,
  // the one that ends there: the start of the loop measures the whole length.
  const std::pair<std::pair<double, double>, double> cases[] = {
      {{0, 0}, 40}, {{4, 0}, 4}, {{10, 0}, 10}, {{10, 3}, 13}, {{5, 10}, 25}, {{0, 2.5}, 37.5}};
  for (const auto& [p, length] : cases)
    EXPECT_NEAR(ContourLengthAtPoint(square, p.first, p.second), length, 1e-9) << p.first << ", " << p.second;
  // A point no probe of half-length 1 reaches is not on the contour.
  EXPECT_EQ(ContourLengthAtPoint(square, 5, 5), kNotOnContour);
  // Just beside the side: found, measured from the point given.
  EXPECT_NEAR(ContourLengthAtPoint(square, 4, 0.5), std::hypot(4, 0.5), 1e-9);
}

TEST(ContourLengthAt, AlongArcsInTheirOwnDirection) {
  // Counter-clockwise: the upper half circle of the D shape after its diameter of 10.
  const Contour ccw = WithLengths(geometry::testing::DShape());
  EXPECT_NEAR(ContourLengthAtPoint(ccw, 0, 5), 10 + kPi / 2 * 5, 1e-9);
  // Clockwise: the same shape run backwards starts with the half circle.
  Contour cw = ccw;
  geometry::ReverseContour(cw);
  ASSERT_EQ(cw.Segm[0].Rot, -1);
  EXPECT_NEAR(ContourLengthAtPoint(cw, 0, 5), kPi / 2 * 5, 1e-9);  // a quarter turn
  // At an arc's start either way: 0, not a full turn.
  EXPECT_NEAR(ContourLengthAtPoint(cw, cw.Segm[0].xyBeg[0], cw.Segm[0].xyBeg[1] + 1e-9), 0, 1e-6);
}

}  // namespace
}  // namespace sidetie
