// The crossings, the booleans and the containment test keep their working arrays from one
// call to the next on a thread, and a result set the caller keeps lends its segment arrays
// to the next result. Whatever earlier calls of other sizes left behind, every answer must
// be the one a fresh thread (with nothing to reuse) gives.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BooleanTestSupport.h"
#include "ContourFixtures.h"
#include "ContourGeometry.h"
#include "DefineIntersections.h"
#include "PointIntoContour.h"

namespace geometry {
namespace {

using namespace geometry::testing;

// A bar's edge under a comb of `teeth` thread grooves, as the lathe threading cuts them.
Contour Comb(int teeth, double pitch) {
  std::vector<std::pair<double, double>> pts = {{0.5, 1.05}};
  for (int k = 0; k < teeth; ++k) {
    const double x = -pitch * k;
    pts.push_back({x - 0.2 * pitch, 0.7});
    pts.push_back({x - 0.8 * pitch, 0.7});
    pts.push_back({x - pitch, 1.05});
  }
  pts.push_back({-pitch * teeth - 0.5, 1.2});
  pts.push_back({0.5, 1.2});
  return Polyline(pts, true);
}

Contour Bar(double length, double top = 1) {
  return Polyline({{-length, 0}, {1, 0}, {1, top}, {-length, top}}, true);
}

struct Job {
  std::string name;
  Contour a, b;
};

std::vector<Job> Jobs() {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<std::pair<double, double>> star;
  for (int k = 0; k < 9; ++k) {
    const double r = k % 2 ? 2 : 4 + u(rng), a = k * kTwoPi / 9;
    star.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return {
      {"long comb", Bar(210), Comb(402, 0.5)},
      {"squares", Square(0, 0, 2), Square(1, 1, 2)},
      {"short comb", Bar(60), Comb(102, 0.5)},
      {"scalloped comb", Bar(110, 0.95), ScallopedComb(200)},
      {"square and circle", Square(0, 0, 2), FromSegments({MakeCircle(2, 1, 0.5)})},
      {"D and triangle", DShape(), Polyline({{-7, -1}, {-3, 1}, {-7, 1}}, true)},
      {"star and square", Polyline(star, true), Square(-3, -3, 6)},
      {"middle comb", Bar(110), Comb(230, 0.45)},
  };
}

// Everything the routines answer for one pair.
struct Answers {
  IntersTwoCont table;
  bool ok[3] = {};
  Contours results[3];
  std::vector<int16_t> inside;  // of probes over both outlines, against each
  int16_t orientation[2] = {};

  bool operator==(const Answers&) const = default;
};

Answers Compute(const Job& job) {
  Answers out;
  DefineIntersections().RunIntersect(job.a, job.b, out.table);
  const Boolean2D b2d;
  for (int op = 0; op < 3; ++op) {
    IntersTwoCont t = out.table;
    if (t.NumInt <= 0) continue;
    out.ok[op] = op == 0   ? b2d.BoolAdd(job.a, job.b, t, out.results[op])
                 : op == 1 ? b2d.BoolSubtract(job.a, job.b, t, out.results[op])
                           : b2d.BoolIntersect(job.a, job.b, t, out.results[op]);
  }
  // Many probes on one contour: the crowded ones switch to the mirrored columns.
  for (const Contour* c : {&job.a, &job.b}) {
    const ContainmentIndex index(*c);
    for (const Contour* over : {&job.a, &job.b})
      for (const Segment& s : over->Segm)
        for (double d : {0.0, 1e-3, -1e-3}) {
          out.inside.push_back(index.PointInside(s.xyBeg[0] + d, s.xyBeg[1] - d / 2));
          out.inside.push_back(
              index.PointInside((s.xyBeg[0] + s.xyEnd[0]) / 2, (s.xyBeg[1] + s.xyEnd[1]) / 2 + d));
        }
  }
  out.orientation[0] = ContourOrientation(job.a);
  out.orientation[1] = ContourOrientation(job.b);
  return out;
}

// Each job on a thread of its own, whose working arrays all start new.
std::vector<Answers> FreshAnswers(const std::vector<Job>& jobs) {
  std::vector<Answers> fresh;
  for (const Job& job : jobs) {
    Answers a;
    std::thread([&] { a = Compute(job); }).join();
    fresh.push_back(std::move(a));
  }
  return fresh;
}

TEST(ScratchReuse, RepeatedCallsOfDifferentSizesAnswerAsFreshOnes) {
  const std::vector<Job> jobs = Jobs();
  const std::vector<Answers> fresh = FreshAnswers(jobs);
  for (const Answers& a : fresh) ASSERT_TRUE(a.ok[1]);  // the pairs do cross
  // Forwards and back, so that every job follows both larger and smaller ones.
  std::vector<size_t> order;
  for (int round = 0; round < 2; ++round)
    for (size_t k = 0; k < jobs.size(); ++k) order.push_back(round == 0 ? k : jobs.size() - 1 - k);
  for (size_t k : order) {
    SCOPED_TRACE(jobs[k].name);
    const Answers again = Compute(jobs[k]);
    EXPECT_TRUE(again.table == fresh[k].table);
    for (int op = 0; op < 3; ++op) {
      EXPECT_EQ(again.ok[op], fresh[k].ok[op]) << op;
      EXPECT_TRUE(again.results[op] == fresh[k].results[op]) << op;
    }
    EXPECT_TRUE(again.inside == fresh[k].inside);
    EXPECT_EQ(again.orientation[0], fresh[k].orientation[0]);
    EXPECT_EQ(again.orientation[1], fresh[k].orientation[1]);
  }
}

// A result set kept from call to call (as the lathe threading keeps its stock) holds, after
// each call, exactly what a new set would: none of the earlier contours' fields, sizes or
// segments survive, whether the set held more contours than the result or fewer.
TEST(ScratchReuse, AKeptResultSetGetsTheAnswerOfANewOne) {
  const std::vector<Job> jobs = Jobs();
  const std::vector<Answers> fresh = FreshAnswers(jobs);
  Contours kept;
  Contour stale = Comb(50, 0.3);
  stale.ConType = contype::kExternal;
  stale.Closed = true;
  stale.GrID = 9;
  stale.xMax = 4;
  stale.Segm.resize(stale.Segm.size() + 7);  // spare elements past the count
  for (int k = 0; k < 3; ++k) kept.AddContour(stale);
  kept.NumCont = 2;  // and one past the set's count
  const Boolean2D b2d;
  for (int round = 0; round < 2; ++round)
    for (size_t k = 0; k < jobs.size(); ++k) {
      SCOPED_TRACE(jobs[k].name);
      for (int op = 0; op < 3; ++op) {
        IntersTwoCont t = fresh[k].table;
        const bool ok = op == 0   ? b2d.BoolAdd(jobs[k].a, jobs[k].b, t, kept)
                        : op == 1 ? b2d.BoolSubtract(jobs[k].a, jobs[k].b, t, kept)
                                  : b2d.BoolIntersect(jobs[k].a, jobs[k].b, t, kept);
        EXPECT_EQ(ok, fresh[k].ok[op]);
        EXPECT_TRUE(kept == fresh[k].results[op]) << op;
        if (!ok) kept.AddContour(stale);
      }
    }
}

// The result set may hold an operand: the boolean reads it to the end before it writes.
TEST(ScratchReuse, AResultSetHoldingAnOperand) {
  for (const Job& job : Jobs()) {
    SCOPED_TRACE(job.name);
    IntersTwoCont t;
    ASSERT_TRUE(DefineIntersections().RunIntersect(job.a, job.b, t));
    IntersTwoCont t2 = t;
    Contours want;
    ASSERT_TRUE(Boolean2D().BoolSubtract(job.a, job.b, t, want));
    Contours set;
    set.AddContour(job.b);
    set.AddContour(job.a);
    ASSERT_TRUE(Boolean2D().BoolSubtract(set.Cont[1], set.Cont[0], t2, set));
    EXPECT_TRUE(set == want);
  }
}

}  // namespace
}  // namespace geometry
