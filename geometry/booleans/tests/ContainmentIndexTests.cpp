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

// A random star of lines and arcs about the origin: each side a line or an arc bulging
// either way, some sides nearly flat, some vertices on one height so that rays run along
// sides and through vertices.
Contour RandomStar(std::mt19937& rng) {
  std::uniform_int_distribution<int> sides(3, 60);
  std::uniform_real_distribution<double> radius(1, 10), unit(0, 1);
  const int n = sides(rng);
  std::vector<Point> v;
  for (int i = 0; i < n; ++i) {
    const double a = kTwoPi * (i + 0.8 * unit(rng)) / n;
    const double r = radius(rng);
    v.push_back({std::round(r * std::cos(a) * 4) / 4, std::round(r * std::sin(a) * 4) / 4});
  }
  std::vector<Segment> segs;
  for (int i = 0; i < n; ++i) {
    const Point a = v[static_cast<size_t>(i)], b = v[static_cast<size_t>((i + 1) % n)];
    if (PointsEqual(a.x, a.y, b.x, b.y, 1e-9)) continue;
    const double pick = unit(rng);
    if (pick < 0.5)
      segs.push_back(MakeLine(a.x, a.y, b.x, b.y));
    else
      segs.push_back(MakeArcOnChord(a.x, a.y, b.x, b.y, pick < 0.6 ? 1e-4 : 0.2 + 2.5 * unit(rng),
                                    unit(rng) < 0.5 ? 1 : -1));
  }
  return FromSegments(segs);
}

// The walk's use of an index: probed plainly at first, then given bands and probed on.
// Random stars, long toothed rings and combs, each probed on and around every kind of
// piece (ends, vertices, arc points, across the on-outline margin), at random points and
// many times inside crowded bands, so that probes take the rows, the columns and the plain
// pass. Every answer must be PointInsideContour's.
TEST(ContainmentIndex, BandsAddedLateAndBandsFromTheStartAnswerAsThePlainTest) {
  std::mt19937 rng(102);
  std::vector<std::pair<std::string, Contour>> cases;
  for (int k = 0; k < 30; ++k) cases.push_back({"star " + std::to_string(k), RandomStar(rng)});
  for (int teeth : {50, 500, 1500})
    cases.push_back({"toothed ring " + std::to_string(teeth),
                     bench::MakeToothedRing(100, 105, kPi / teeth * (teeth % 7), teeth)});
  cases.push_back({"scalloped comb", ScallopedComb(600)});
  const PointIntoContour pic;
  for (const auto& [name, c] : cases) {
    SCOPED_TRACE(name);
    std::vector<Point> probes = ProbesNear(c, rng);
    Box box = SegmentBox(c.Segm.front());
    for (const Segment& s : c.Segm) box.Add(SegmentBox(s));
    std::uniform_real_distribution<double> ux(box.xMin - 1, box.xMax + 1);
    std::uniform_real_distribution<double> uy(box.yMin - 1, box.yMax + 1);
    for (int k = 0; k < 1000; ++k) probes.push_back({ux(rng), uy(rng)});
    // Crowded bands: along the top and the bottom of the box, where the rings' teeth stand
    // upright and a comb's teeth all are.
    std::uniform_real_distribution<double> top(box.yMax - 0.05 * (box.yMax - box.yMin), box.yMax);
    std::uniform_real_distribution<double> bottom(box.yMin, box.yMin + 0.05 * (box.yMax - box.yMin));
    for (int k = 0; k < 1000; ++k) probes.push_back({ux(rng), (k % 2 ? top : bottom)(rng)});
    std::shuffle(probes.begin(), probes.end(), rng);

    ContainmentIndex late(c, ContainmentIndex::Banding::None);
    const ContainmentIndex early(c);
    int mismatches = 0;
    for (size_t k = 0; k < probes.size(); ++k) {
      if (k == 8) late.AddBands();
      const Point& p = probes[k];
      const int16_t want = pic.PointInsideContour(c, p.x, p.y);
      const int16_t gotLate = late.PointInside(p.x, p.y), gotEarly = early.PointInside(p.x, p.y);
      if ((gotLate != want || gotEarly != want) && ++mismatches <= 5)
        ADD_FAILURE() << "at (" << p.x << ", " << p.y << "): " << want << " plain, " << gotLate
                      << " late bands, " << gotEarly << " bands";
    }
    EXPECT_EQ(mismatches, 0);
    late.AddBands();  // a second call keeps the bands it has
    for (size_t k = 0; k < probes.size(); k += 7)
      EXPECT_EQ(late.PointInside(probes[k].x, probes[k].y),
                pic.PointInsideContour(c, probes[k].x, probes[k].y));
  }
}

}  // namespace
}  // namespace geometry
