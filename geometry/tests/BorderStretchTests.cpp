// Positions along a side contour, the way a border runs through its middle, and the
// stretch of the contour a border covers.
#include <gtest/gtest.h>

#include <cmath>

#include "BorderStretch.h"
#include "ContourFixtures.h"

namespace geometry {
namespace {

struct BorderPositions {
  double sB, sM, sE;
  BorderDirection way;
};

TEST(BorderDirectionThrough, FollowsTheMiddle) {
  const BorderPositions cases[] = {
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

Contour WithHalfCircleLengths(Contour c) {
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    auto& s = c.Segm[static_cast<size_t>(i)];
    if (!s.IsLine()) s.L = kPi * std::fabs(s.R);  // the half circles of these fixtures
  }
  return c;
}

TEST(ContourLengthAt, PointsOnASquare) {
  const Contour square = testing::Square(0, 0, 10);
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
  const Contour ccw = WithHalfCircleLengths(testing::DShape());
  EXPECT_NEAR(ContourLengthAtPoint(ccw, 0, 5), 10 + kPi / 2 * 5, 1e-9);
  // Clockwise: the same shape run backwards starts with the half circle.
  Contour cw = ccw;
  ReverseContour(cw);
  ASSERT_EQ(cw.Segm[0].Rot, -1);
  EXPECT_NEAR(ContourLengthAtPoint(cw, 0, 5), kPi / 2 * 5, 1e-9);  // a quarter turn
  // At an arc's start either way: 0, not a full turn.
  EXPECT_NEAR(ContourLengthAtPoint(cw, cw.Segm[0].xyBeg[0], cw.Segm[0].xyBeg[1] + 1e-9), 0, 1e-6);
}

// The points a stretch passes, start to end: each segment's start, then the last end.
std::vector<std::pair<double, double>> StretchPoints(const Contour& c) {
  std::vector<std::pair<double, double>> out;
  for (int32_t i = 0; i < c.NumSegm; ++i) out.emplace_back(c.Segm[i].xyBeg[0], c.Segm[i].xyBeg[1]);
  if (c.NumSegm > 0) out.emplace_back(c.Segm[c.NumSegm - 1].xyEnd[0], c.Segm[c.NumSegm - 1].xyEnd[1]);
  return out;
}

// The 10 x 10 square, counter-clockwise from the origin: positions are x along the bottom,
// 10 + y up the right side, and so on.
struct StretchCase {
  const char* what;
  std::pair<double, double> b, e;
  double sB, sM, sE;
  std::vector<std::pair<double, double>> points;  // in the square's own direction
};

TEST(BorderStretchOnASquare, RunsThroughTheMiddleInTheContoursDirection) {
  const StretchCase cases[] = {
      {"forward", {2, 0}, {10, 5}, 2, 6, 15, {{2, 0}, {10, 0}, {10, 5}}},
      // Backward from B: the stretch still follows the square, from E round to B.
      {"backward", {2, 0}, {10, 5}, 2, 1, 15, {{10, 5}, {10, 10}, {0, 10}, {0, 0}, {2, 0}}},
      {"across the start", {0, 5}, {3, 0}, 35, 39, 3, {{0, 5}, {0, 0}, {3, 0}}},
      {"one segment", {2, 0}, {7, 0}, 2, 4, 7, {{2, 0}, {7, 0}}},
      // Both ends on the bottom side, E behind B, the middle on the far side: the way from
      // B to E goes round, not back along the side.
      {"round the loop", {6, 0}, {4, 0}, 6, 20, 4, {{6, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {4, 0}}},
  };
  const Contour square = testing::Square(0, 0, 10);
  for (const auto& c : cases) {
    double xB = c.b.first, yB = c.b.second, xE = c.e.first, yE = c.e.second;
    Contour stretch;
    ASSERT_TRUE(ExtractBorderStretch(square, xB, yB, xE, yE, c.sB, c.sM, c.sE, stretch)) << c.what;
    const auto got = StretchPoints(stretch);
    ASSERT_EQ(got.size(), c.points.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, c.points[i].first, 1e-9) << c.what << " " << i;
      EXPECT_NEAR(got[i].second, c.points[i].second, 1e-9) << c.what << " " << i;
    }
    // Each line of the stretch runs the square's way, with its length from its ends.
    for (int32_t i = 0; i < stretch.NumSegm; ++i) {
      const Segment& s = stretch.Segm[i];
      EXPECT_NEAR(s.L, std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]), 1e-9) << c.what;
    }
  }
  // The side contour itself keeps its start and direction (where the stretch search
  // would turn it in place, this works on a copy).
  EXPECT_EQ(testing::Dump(square), testing::Dump(testing::Square(0, 0, 10)));
}

TEST(BorderStretchOnASquare, EndsComeBackOnTheContour) {
  const Contour square = testing::Square(0, 0, 10);
  double xB = 3, yB = 0.00005, xE = 10.00003, yE = 4;
  Contour stretch;
  ASSERT_TRUE(ExtractBorderStretch(square, xB, yB, xE, yE, 3, 5, 14, stretch));
  EXPECT_NEAR(yB, 0, 1e-12);
  EXPECT_NEAR(xE, 10, 1e-12);
  // A point no probe of half-length 1 reaches: no stretch, and the record is untouched.
  Contour untouched = testing::Square(50, 50, 1);
  double xF = 5, yF = 5, xG = 10, yG = 4;
  EXPECT_FALSE(ExtractBorderStretch(square, xF, yF, xG, yG, 3, 5, 14, untouched));
  EXPECT_EQ(testing::Dump(untouched), testing::Dump(testing::Square(50, 50, 1)));
}

TEST(BorderStretchWhole, BeginOnEndGivesTheWholeContourInItsDirection) {
  const Contour square = testing::Square(0, 0, 10);
  double xB = 4, yB = 0, xE = 4 + 5e-7, yE = 0;
  Contour stretch;
  ASSERT_TRUE(ExtractBorderStretch(square, xB, yB, xE, yE, 4, 20, 4, stretch));
  EXPECT_EQ(testing::Dump(stretch), testing::Dump(square));
}

TEST(BorderStretchOnACircle, TheCircleIsSplitIntoArcsFirst) {
  Contour circle = testing::FromSegments({testing::MakeCircle(0, 0, 5)});
  const double total = ContourLength(circle);
  EXPECT_NEAR(total, 10 * kPi, 1e-12);
  // A quarter turn from the circle's start, through an eighth.
  double xB = 5, yB = 0, xE = 0, yE = 5;
  Contour stretch;
  ASSERT_TRUE(ExtractBorderStretch(circle, xB, yB, xE, yE, 0, total / 8, total / 4, stretch));
  ASSERT_EQ(stretch.NumSegm, 1);
  const Segment& arc = stretch.Segm[0];
  EXPECT_TRUE(arc.IsArc());
  EXPECT_EQ(arc.Rot, 1);
  EXPECT_NEAR(arc.xyEnd[0], 0, 1e-9);
  EXPECT_NEAR(arc.xyEnd[1], 5, 1e-9);
  EXPECT_NEAR(std::hypot(arc.xyMid[0], arc.xyMid[1]), 5, 1e-9);
  EXPECT_NEAR(arc.xyMid[0], arc.xyMid[1], 1e-9);  // halfway, at 45 degrees
  // Three quarters the other way round, ending where the first began: two arcs.
  double xC = 0, yC = 5, xD = 5, yD = 0;
  ASSERT_TRUE(ExtractBorderStretch(circle, xC, yC, xD, yD, total / 4, total / 2, 0, stretch));
  ContourLength(stretch);
  double swept = 0;
  for (int32_t i = 0; i < stretch.NumSegm; ++i) {
    EXPECT_TRUE(stretch.Segm[i].IsArc());
    swept += stretch.Segm[i].L;
  }
  EXPECT_NEAR(swept, 3 * total / 4, 1e-9);
}

// Every point put at a length along a contour measures that length again.
TEST(BorderLengthsAlong, PointAtLengthAndLengthAtPointAgree) {
  Contour c = testing::DShape();
  const double total = ContourLength(c);
  EXPECT_NEAR(total, 10 + 5 * kPi, 1e-12);
  for (double s = 0.5; s < total; s += 1.25) {
    double x = 1e9, y = 1e9;
    PointAtLength(c, s, x, y);
    EXPECT_NEAR(ContourLengthAtPoint(c, x, y), s, 1e-9) << s;
  }
  // Beyond the contour, or before its start: the point stays where it was.
  double x = 7, y = 8;
  PointAtLength(c, total + 1, x, y);
  PointAtLength(c, -1, x, y);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
}

}  // namespace
}  // namespace geometry

namespace geometry {
namespace {

// The rectangle (0, 0), (10, 0), (10, 5), (0, 5), counter-clockwise from the origin.
Contour OutRectangle() { return testing::Polyline({{0, 0}, {10, 0}, {10, 5}, {0, 5}}, true); }

std::vector<std::pair<double, double>> OutPoints(const Contour& c) {
  std::vector<std::pair<double, double>> out;
  for (int32_t i = 0; i < c.NumSegm; ++i) out.emplace_back(c.Segm[i].xyBeg[0], c.Segm[i].xyBeg[1]);
  if (c.NumSegm > 0) out.emplace_back(c.Segm[c.NumSegm - 1].xyEnd[0], c.Segm[c.NumSegm - 1].xyEnd[1]);
  return out;
}

struct OutCase {
  const char* what;
  std::pair<double, double> s, d, e;
  std::vector<std::pair<double, double>> points;
};

TEST(OutBorderContour, TheStretchThroughTheDirectionalPointInTheContoursWay) {
  const OutCase cases[] = {
      {"the way of the contour", {4, 0}, {10, 2}, {6, 5}, {{4, 0}, {10, 0}, {10, 5}, {6, 5}}},
      {"against it, stored its way", {4, 0}, {0, 2}, {6, 5}, {{6, 5}, {0, 5}, {0, 0}, {4, 0}}},
      {"start on a corner", {10, 0}, {10, 2}, {6, 5}, {{10, 0}, {10, 5}, {6, 5}}},
      {"end on a corner", {4, 0}, {6, 0}, {10, 5}, {{4, 0}, {10, 0}, {10, 5}}},
  };
  for (const auto& c : cases) {
    Contour border;
    ASSERT_EQ(OutBorderContour(OutRectangle(), c.s.first, c.s.second, c.d.first, c.d.second, c.e.first,
                               c.e.second, border),
              OutBorder::Made)
        << c.what;
    const auto got = OutPoints(border);
    ASSERT_EQ(got.size(), c.points.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, c.points[i].first, 1e-9) << c.what << " " << i;
      EXPECT_NEAR(got[i].second, c.points[i].second, 1e-9) << c.what << " " << i;
    }
  }
}

TEST(OutBorderContour, SameEndsOrAPointOffTheContourMakeNothing) {
  Contour border = testing::Square(7, 7, 1);
  const std::string before = testing::Dump(border);
  EXPECT_EQ(OutBorderContour(OutRectangle(), 4, 0, 10, 2, 4, 5e-7, border), OutBorder::SameEnds);
  EXPECT_EQ(OutBorderContour(OutRectangle(), 4, -1.5, 10, 2, 6, 5, border), OutBorder::NotFound);
  EXPECT_EQ(OutBorderContour(OutRectangle(), 4, 0, 10, 2, 6, 7, border), OutBorder::NotFound);
  EXPECT_EQ(testing::Dump(border), before);
}

TEST(OutBorderContour, OnACircleTheBorderIsArcsThroughTheDirectionalPoint) {
  const Contour circle = testing::FromSegments({testing::MakeCircle(0, 0, 5)});
  Contour border;
  // From the top through the left to the bottom: half the circle, counter-clockwise.
  ASSERT_EQ(OutBorderContour(circle, 0, 5, -5, 0, 0, -5, border), OutBorder::Made);
  const double length = ContourLength(border);
  EXPECT_NEAR(length, 5 * kPi, 1e-9);
  for (int32_t i = 0; i < border.NumSegm; ++i) {
    EXPECT_TRUE(border.Segm[i].IsArc()) << i;
    EXPECT_EQ(border.Segm[i].Rot, 1) << i;
  }
  EXPECT_NEAR(border.Segm[0].xyBeg[1], 5, 1e-9);
  // Through the right instead: the other half, stored counter-clockwise from the bottom.
  ASSERT_EQ(OutBorderContour(circle, 0, 5, 5, 0, 0, -5, border), OutBorder::Made);
  EXPECT_NEAR(ContourLength(border), 5 * kPi, 1e-9);
  EXPECT_NEAR(border.Segm[0].xyBeg[1], -5, 1e-9);
  EXPECT_NEAR(border.Segm[border.NumSegm - 1].xyEnd[1], 5, 1e-9);
}

// The border the side milling command makes comes back from the stretch search, given its
// first, middle and last points and their places along the contour: a rebuilt border is
// the border that was drawn.
TEST(OutBorderContour, TheStretchSearchGivesTheCommandsBorderBack) {
  const OutCase cases[] = {
      {"the way of the contour", {4, 0}, {10, 2}, {6, 5}, {}},
      {"against it", {4, 0}, {0, 2}, {6, 5}, {}},
      {"across the start", {0, 2}, {1, 0}, {7, 0}, {}},
  };
  Contour side = OutRectangle();
  ContourLength(side);
  for (const auto& c : cases) {
    Contour border;
    ASSERT_EQ(OutBorderContour(side, c.s.first, c.s.second, c.d.first, c.d.second, c.e.first, c.e.second, border),
              OutBorder::Made)
        << c.what;
    const auto points = OutPoints(border);
    const auto& mid = points[(points.size() - 1) / 2];
    double xB = points.front().first, yB = points.front().second;
    double xE = points.back().first, yE = points.back().second;
    Contour again;
    ASSERT_TRUE(ExtractBorderStretch(side, xB, yB, xE, yE, ContourLengthAtPoint(side, xB, yB),
                                     ContourLengthAtPoint(side, mid.first, mid.second),
                                     ContourLengthAtPoint(side, xE, yE), again))
        << c.what;
    const auto back = OutPoints(again);
    ASSERT_EQ(back.size(), points.size()) << c.what;
    for (size_t i = 0; i < back.size(); ++i) {
      EXPECT_NEAR(back[i].first, points[i].first, 1e-9) << c.what << " " << i;
      EXPECT_NEAR(back[i].second, points[i].second, 1e-9) << c.what << " " << i;
    }
  }
}

TEST(PositionOnContour, LengthsAlongTheContourAndArcsBothWays) {
  Contour arc = testing::FromSegments({testing::MakeArc(0, 0, 1, 0, 0, 1, 1, 1)});
  EXPECT_NEAR(ContourLength(arc), kPi / 2, 1e-12);
  Contour back = testing::FromSegments({testing::MakeArc(0, 0, 1, 0, 0, 1, 1, -1)});
  EXPECT_NEAR(ContourLength(back), 3 * kPi / 2, 1e-12);
  const Contour r = OutRectangle();
  EXPECT_NEAR(PositionOnContour(r, 10, 2), 12, 1e-12);
  EXPECT_NEAR(PositionOnContour(r, 3, 5), 22, 1e-12);
  EXPECT_EQ(PositionOnContour(r, 5, 2.5), kNotOnContour);
}

}  // namespace
}  // namespace geometry
