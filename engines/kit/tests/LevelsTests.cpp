// The kit's depth levels and zig-zag ramp legs, on the numbers the area builders give.
#include <gtest/gtest.h>

#include <cmath>

#include "Levels.h"

namespace {

TEST(KitZLevels, FromTopDownToTheFinalDepth) {
  struct Case {
    double top, bottom, step;
    std::vector<double> levels;
  } cases[] = {{0, -1, 0.3, {-0.3, -0.6, -0.9, -1}},
               {0, -1, 0.25, {-0.25, -0.5, -0.75, -1}},
               {0, -1, 0.5, {-0.5, -1}},
               {0, -1, 1, {-1}},
               {0, -1, 0.3333333, {-0.3333333, -0.6666666, -0.9999999}},
               {0, -10, 4, {-4, -8, -10}},
               {0, -10, 3, {-3, -6, -9, -10}},
               {0, -10, 5, {-5, -10}},
               {0, -10, 10, {-10}}};
  for (const auto& c : cases) {
    std::vector<double> levels;
    ASSERT_TRUE(enginekit::ComputeZLevels(c.top, c.bottom, c.step, levels));
    ASSERT_EQ(levels.size(), c.levels.size()) << c.step;
    for (size_t i = 0; i < c.levels.size(); ++i) EXPECT_NEAR(levels[i], c.levels[i], 1e-12);
  }
  std::vector<double> levels{1.0};
  EXPECT_TRUE(enginekit::ComputeZLevels(0, -10, 10.0 / 3, levels));
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_NEAR(levels[2], -10, 1e-12);
  // Counts far beyond any real job, and unusable values, are refused with nothing kept.
  EXPECT_FALSE(enginekit::ComputeZLevels(2, -1e12, 1e-6, levels));
  EXPECT_TRUE(levels.empty());
  EXPECT_FALSE(enginekit::ComputeZLevels(0, -100, 0.0001, levels));
  EXPECT_FALSE(enginekit::ComputeZLevels(0, -1, 0, levels));
  EXPECT_FALSE(enginekit::ComputeZLevels(0, -1, std::nan(""), levels));
}

TEST(KitRampLegs, EvenLegsOfThreeDegreesBackToTheStart) {
  // The area builders' ramp: from 2 down to 0 along +x with a tool of 10 (h = 0.524).
  geometry::Contour out;
  ASSERT_EQ(enginekit::AppendRampLegs(5, 5, 0, 10, 2, -1, out), enginekit::RampLegs::Made);
  ASSERT_EQ(out.NumSegm, 6);
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(out.Segm[k].xyEnd[0], k % 2 == 0 ? 15 : 5, 1e-9);
    EXPECT_NEAR(out.Segm[k].xyEnd[2], 2 - 0.5 * (k + 1), 1e-12);
    EXPECT_EQ(out.Segm[k].UpDown, 2);
    if (k > 0) {
      EXPECT_EQ(out.Segm[k].xyBeg, out.Segm[k - 1].xyEnd);
    }
  }
  out = {};
  enginekit::AppendRampLegs(5, 5, 0, 10, -0.9, -1, out);  // lower than one leg's height
  ASSERT_EQ(out.NumSegm, 2);
  EXPECT_NEAR(out.Segm[0].xyEnd[2], -0.95, 1e-12);
  EXPECT_NEAR(out.Segm[1].xyEnd[2], -1, 1e-12);
  // D 0.5 from 1 down to -0.05: 40 legs of 0.02625.
  out = {};
  enginekit::AppendRampLegs(0, 0, 0, 0.5, 1, -0.05, out);
  ASSERT_EQ(out.NumSegm, 40);
  EXPECT_NEAR(out.Segm[0].xyBeg[2] - out.Segm[0].xyEnd[2], 0.02625, 1e-12);
  EXPECT_NEAR(out.Segm[39].xyEnd[0], 0, 1e-12);
  EXPECT_NEAR(out.Segm[39].xyEnd[2], -0.05, 1e-12);
  // 5.72 leg heights give 5, raised to 6.
  const double h = 0.5 * std::tan(3 * 3.14159265358979 / 180);
  out = {};
  enginekit::AppendRampLegs(0, 0, 0, 0.5, 5.72 * h, 0, out);
  EXPECT_EQ(out.NumSegm, 6);
  // More than the bound: refused, nothing appended.
  out = {};
  EXPECT_EQ(enginekit::AppendRampLegs(0, 0, 0, 0.00001, 6, 0, out), enginekit::RampLegs::TooMany);
  EXPECT_EQ(out.NumSegm, 0);
}

}  // namespace
