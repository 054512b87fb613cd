// The prepared containment test answers exactly as PointInsideContour, with and without
// bands, on points spread over and near the outlines (on them, and just inside and outside
// the on-outline margin), for long and short contours of lines, arcs and circles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "BooleanTestSupport.h"
#include "ContourFixtures.h"
#include "PointIntoContour.h"
#include "RingFixture.h"
#include "SegmentBoxIndex.h"

namespace geometry {
namespace {

using namespace geometry::testing;

// Points near pieces spread along the outline: their ends, middles and inner points, each
// moved across the outline by a few distances around the on-outline margin.
std::vector<Point> ProbesNear(const Contour& c, std::mt19937& rng) {
  std::vector<Point> pts;
  const double offsets[] = {0, 5e-11, -5e-11, 2e-10, -2e-10, 1e-6, -1e-6, 1e-3};
  std::uniform_real_distribution<double> unit(0, 1);
  const size_t stride = std::max<size_t>(1, c.Segm.size() / 40);
  for (size_t i = 0; i < c.Segm.size(); i += stride) {
    const Segment& s = c.Segm[i];
    std::vector<Point> on = {{s.xyBeg[0], s.xyBeg[1]}, {s.xyEnd[0], s.xyEnd[1]}};
    if (s.IsArc() || s.IsCircle()) {
      const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
      for (int k = 0; k < 3; ++k) {
        const double a = a0 + s.Rot * unit(rng) * (s.IsCircle() ? kTwoPi : 1.0);
        on.push_back({s.xyCent[0] + s.R * std::cos(a), s.xyCent[1] + s.R * std::sin(a)});
      }
      on.push_back({s.xyMid[0], s.xyMid[1]});
    } else {
      for (double f : {0.5, unit(rng)})
        on.push_back({s.xyBeg[0] + f * (s.xyEnd[0] - s.xyBeg[0]),
                      s.xyBeg[1] + f * (s.xyEnd[1] - s.xyBeg[1])});
    }
    for (const Point& p : on)
      for (double d : offsets) {
        pts.push_back({p.x + d, p.y});
        pts.push_back({p.x, p.y + d});
      }
  }
  return pts;
}

void ExpectSameAnswers(const Contour& c, const std::string& name) {
  SCOPED_TRACE(name);
  std::mt19937 rng(7);
  std::vector<Point> probes = ProbesNear(c, rng);
  Box box{1e300, 1e300, -1e300, -1e300};
  for (const Segment& s : c.Segm) box.Add(SegmentBox(s));
  std::uniform_real_distribution<double> ux(box.xMin - 1, box.xMax + 1);
  std::uniform_real_distribution<double> uy(box.yMin - 1, box.yMax + 1);
  for (int k = 0; k < 500; ++k) probes.push_back({ux(rng), uy(rng)});

  const PointIntoContour pic;
  const ContainmentIndex banded(c);
  const ContainmentIndex plain(c, ContainmentIndex::Banding::None);
  int mismatches = 0;
  for (const Point& p : probes) {
    const int16_t want = pic.PointInsideContour(c, p.x, p.y);
    if (banded.PointInside(p.x, p.y) != want || plain.PointInside(p.x, p.y) != want) {
      if (++mismatches <= 5) ADD_FAILURE() << "differs at (" << p.x << ", " << p.y << ")";
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(ContainmentIndex, AnswersAsPointInsideContour) {
  ExpectSameAnswers(bench::MakeRing(), "ring");
  ExpectSameAnswers(bench::MakeRing(0.5, 0.3, 40, 10), "small ring");
  ExpectSameAnswers(DShape(), "D shape");
  ExpectSameAnswers(FromSegments({MakeCircle(1, 2, 3)}), "circle");
  ExpectSameAnswers(
      Polyline({{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 5}, {4, 5}, {4, 10}, {0, 10}}, true),
      "notch");
  // Clockwise, with an open gap closed by a chord, and with a whole-turn arc.
  Contour ring = bench::MakeRing(0, 0, 12, 5);
  ReverseContour(ring);
  ExpectSameAnswers(ring, "clockwise ring");
  ExpectSameAnswers(Polyline({{0, 0}, {4, 0}, {4, 3}, {1, 3}}, false), "open");
  ExpectSameAnswers(FromSegments({MakeLine(-2, 0, 2, 0), MakeArc(0, 0, 2, 0, 2, 0, 2, 1)}),
                    "line and whole-turn arc");
}

// Outlines whose pieces all share one horizontal band, where a probe would otherwise visit
// every piece: a comb of thread teeth and a wavy groove floor under a box.
TEST(ContainmentIndex, AnswersAsPointInsideContourOnCrowdedBands) {
  std::vector<std::pair<double, double>> comb = {{0, 1}};
  for (int k = 0; k < 400; ++k) {
    comb.push_back({-0.5 * k - 0.1, 0.7});
    comb.push_back({-0.5 * k - 0.4, 0.7});
    comb.push_back({-0.5 * k - 0.5, 1});
  }
  comb.push_back({-200, 1.05});
  comb.push_back({0, 1.05});
  ExpectSameAnswers(Polyline(comb, true), "comb");
  std::vector<std::pair<double, double>> floor = {{40, 25}, {40, 20}};
  for (int i = 1; i < 2000; ++i) floor.push_back({40 + 20.0 * i / 2000, 20 - 0.05 * (i % 2)});
  floor.push_back({60, 20});
  floor.push_back({60, 25});
  ExpectSameAnswers(Polyline(floor, true), "wavy floor");
  // Round teeth, and a circle among the segments: the mirrored outline mirrors arcs too.
  ExpectSameAnswers(ScallopedComb(400), "scalloped comb");
  Contour withCircle = ScallopedComb(400);
  withCircle.AddSegment(MakeCircle(-100, 1.15, 0.05));
  ExpectSameAnswers(withCircle, "scalloped comb and a circle");
}

}  // namespace
}  // namespace geometry
