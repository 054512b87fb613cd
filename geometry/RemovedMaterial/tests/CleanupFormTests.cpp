// The clean-ups the removed-material runs and the area engines share, each form over the
// fixtures of both: flattening shallow arcs in every run or only in longer runs, merging
// lines only or arcs too, straightening short arcs, and runs that retrace themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ContourGeometry.h"
#include "RunCleanup.h"
#include "Segments.h"

namespace geometry::cleanupform {
namespace {

// A line at z 0 with its length and direction.
Segment Line(double x0, double y0, double x1, double y1) {
  return removed::LineSeg(x0, y0, x1, y1);
}

Segment Arc(double x0, double y0, double x1, double y1, double xc, double yc, int16_t rot) {
  Segment s;
  s.SegType = segtype::kArc;
  s.xyBeg = {x0, y0, 0};
  s.xyEnd = {x1, y1, 0};
  s.xyCent = {xc, yc, 0};
  s.R = std::hypot(x0 - xc, y0 - yc);
  s.Rot = rot;
  ArcMidPoint(xc, yc, x0, y0, x1, y1, s.R, rot, s.xyMid[0], s.xyMid[1]);
  s.Distinct = PointSideOfLine(x0, y0, x1, y1, s.xyMid[0], s.xyMid[1], rot);
  ArcEndTangents(x0, y0, x1, y1, xc, yc, s.R, rot, s.Alp[0], s.Alp[1]);
  return s;
}

Contour Of(const std::vector<Segment>& segs) {
  Contour c;
  for (const auto& s : segs) c.AddSegment(s);
  return c;
}

// The removed-material fixture: an arc of radius 10 whose chord has the given sagitta.
Segment RunArc(double sagitta) {
  const double r = 10, half = std::sqrt(r * r - (r - sagitta) * (r - sagitta));
  return Arc(-half, 0, half, 0, 0, -(r - sagitta), -1);
}
// The pass fixture: an arc over a chord of 20 that rises by the given sagitta.
Segment PassArc(double sagitta) {
  const double half = 10, r = (half * half + sagitta * sagitta) / (2 * sagitta);
  return Arc(-half, 0, half, 0, 0, sagitta - r, -1);
}

std::string Kinds(const Contour& c) {
  std::string k;
  for (int32_t i = 0; i < c.NumSegm; ++i) k += c.Segm[i].IsLine() ? 'L' : 'A';
  return k;
}

TEST(CleanupForms, FlattenShallowArcsInEveryRunOrOnlyInLongerRuns) {
  struct Case {
    const char* fixture;
    std::vector<Segment> segs;
    ArcScope scope;
    const char* kinds;
  };
  const Case cases[] = {
      {"run of two", {RunArc(0.49), RunArc(0.5)}, ArcScope::InLongerRuns, "LA"},
      {"run of two", {RunArc(0.49), RunArc(0.5)}, ArcScope::EveryArc, "LA"},
      {"one flat run arc", {RunArc(0.01)}, ArcScope::InLongerRuns, "A"},
      {"one flat run arc", {RunArc(0.01)}, ArcScope::EveryArc, "L"},
      {"pass arc below the limit", {PassArc(0.49)}, ArcScope::InLongerRuns, "A"},
      {"pass arc below the limit", {PassArc(0.49)}, ArcScope::EveryArc, "L"},
      {"pass arc at the limit", {PassArc(0.5)}, ArcScope::EveryArc, "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + (c.scope == ArcScope::EveryArc ? " every" : " longer"));
    Contour run = Of(c.segs);
    FlattenShallowArcs(run, 10, c.scope);
    EXPECT_EQ(Kinds(run), c.kinds);
    for (int32_t i = 0; i < run.NumSegm; ++i) {
      const Segment& s = run.Segm[i];
      if (!s.IsLine() || c.segs[i].IsLine()) continue;
      // A flattened arc is the line between its ends, both tangents along it; its arc
      // fields stay.
      double L, a;
      LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], L, a);
      EXPECT_DOUBLE_EQ(s.L, L);
      EXPECT_DOUBLE_EQ(s.Alp[0], a);
      EXPECT_DOUBLE_EQ(s.Alp[1], a);
      EXPECT_EQ(s.xyCent, c.segs[i].xyCent);
      EXPECT_EQ(s.R, c.segs[i].R);
    }
  }
}

TEST(CleanupForms, MergeCollinearSegmentsLinesOnlyOrArcsToo) {
  std::vector<Segment> curve;
  for (int i = 0; i < 100; ++i)
    curve.push_back(Line(100 * std::sin(0.001 * i), 100 - 100 * std::cos(0.001 * i),
                         100 * std::sin(0.001 * (i + 1)), 100 - 100 * std::cos(0.001 * (i + 1))));
  struct Case {
    const char* fixture;
    std::vector<Segment> segs;
    double deviation;
    MergeForm form;
    int32_t left;
  };
  const std::vector<Segment> joint = {Line(0, 0, 5, 0.00005), Line(5, 0.00005, 10, 0),
                                      Line(10, 0, 10, 10)};
  const std::vector<Segment> wide = {Line(0, 0, 5, 0.0002), Line(5, 0.0002, 10, 0)};
  const std::vector<Segment> quarters = {Arc(10, 0, 0, 10, 0, 0, 1), Arc(0, 10, -10, 0, 0, 0, 1)};
  const std::vector<Segment> folded = {Line(0, 0, 1, 0.002), Line(1, 0.002, 0.5, 0)};
  const Case cases[] = {
      // The passes' fixtures: a joint within the deviation goes, one beyond it stays.
      {"joint within", joint, 1e-4, MergeForm::LinesOnly, 2},
      {"joint within", joint, 1e-4, MergeForm::LinesAndArcs, 2},
      {"joint beyond", wide, 1e-4, MergeForm::LinesOnly, 2},
      {"joint beyond", wide, 1e-4, MergeForm::LinesAndArcs, 2},
      // The runs' fixtures: arcs of one circle merge only when arcs are merged too; a line
      // that folds back never merges.
      {"two quarters", quarters, 0.003, MergeForm::LinesOnly, 2},
      {"two quarters", quarters, 0.003, MergeForm::LinesAndArcs, 1},
      {"folded", folded, 0.003, MergeForm::LinesOnly, 2},
      {"folded", folded, 0.003, MergeForm::LinesAndArcs, 2},
      // Short lines along a gentle curve: the runs hold every replaced vertex within the
      // deviation; the passes test only the newest joint, and so join more.
      {"curve", curve, 0.003, MergeForm::LinesAndArcs, 7},
      {"curve", curve, 0.003, MergeForm::LinesOnly, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + (c.form == MergeForm::LinesOnly ? " lines" : " arcs"));
    Contour k = Of(c.segs);
    MergeCollinearSegments(k, c.deviation, c.form);
    EXPECT_EQ(k.NumSegm, c.left);
    // The outline's ends never move.
    EXPECT_EQ(k.Segm[0].xyBeg, c.segs.front().xyBeg);
    EXPECT_EQ(k.Segm[k.NumSegm - 1].xyEnd, c.segs.back().xyEnd);
  }
}

TEST(CleanupForms, ShortArcsBecomeLinesInOneContourOrASet) {
  for (const auto& [degrees, straight] : {std::pair{7.0, true}, std::pair{8.0, false}}) {
    for (int16_t rot : {1, -1}) {
      const double a = degrees * kPi / 180 * rot;
      const Segment arc = Arc(10, 0, 10 * std::cos(a), 10 * std::sin(a), 0, 0, rot);
      Contour one = Of({arc});
      StraightenShortArcs(one);
      Contours set;
      set.AddContour(Of({arc}));
      StraightenShortArcs(set);
      for (const Segment& got : {one.Segm[0], set.Cont[0].Segm[0]}) {
        EXPECT_EQ(got.IsLine(), straight) << degrees << " " << rot;
        EXPECT_EQ(got.xyCent, arc.xyCent);
        EXPECT_EQ(got.xyMid, arc.xyMid);
        EXPECT_EQ(got.R, arc.R);
        EXPECT_EQ(got.Rot, arc.Rot);
      }
    }
  }
  // An arc without a usable radius is left as it is.
  Segment bad = Arc(10, 0, 9.99, 0.1, 0, 0, 1);
  bad.R = 0;
  Contour c = Of({bad});
  StraightenShortArcs(c);
  EXPECT_TRUE(c.Segm[0].IsArc());
}

TEST(CleanupForms, RetracingSourcesOfBothFixtures) {
  Contour out;
  // The runs' fixture: a line and its way back go.
  RemoveBacktrackSegments(Of({Line(0, 0, 10, 0), Line(10, 0, 0, 0), Line(0, 0, 0, 10)}), out);
  EXPECT_EQ(out.NumSegm, 1);
  // The passes' fixture: an arc pair retraces only when it runs in opposite directions.
  const Segment up = Arc(5, 0, -5, 0, 0, 0, 1), down = Arc(-5, 0, 5, 0, 0, 0, 1),
                back = Arc(-5, 0, 5, 0, 0, 0, -1);
  RemoveBacktrackSegments(Of({up, down}), out);
  EXPECT_EQ(out.NumSegm, 2);
  RemoveBacktrackSegments(Of({up, back}), out);
  EXPECT_EQ(out.NumSegm, 0);
  // A source without segments gives an empty array, whatever the result held before.
  out = Of({up});
  Contour empty;
  empty.Segm.resize(3);
  RemoveBacktrackSegments(empty, out);
  EXPECT_EQ(out.NumSegm, 0);
  EXPECT_TRUE(out.Segm.empty());
}

}  // namespace
}  // namespace geometry::cleanupform

namespace geometry::cleanupform {
namespace {

// Long mixed outlines for the merge of lines and arcs: runs of short lines along gentle
// curves and along a line with noise, arcs of one circle cut in pieces (among them pairs
// that close their circle and three pieces that overlap it), corners between. A simple
// generator keeps them the same on every machine.
struct Lcg {
  uint64_t state = 12345;
  double Next() {  // in [0, 1)
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  }
};

std::vector<Segment> MixedOutline(int pieces, uint64_t seed) {
  Lcg g{seed};
  std::vector<Segment> out;
  double x = 0, y = 0;
  auto lineTo = [&](double nx, double ny) {
    out.push_back(Line(x, y, nx, ny));
    x = nx;
    y = ny;
  };
  auto arcTo = [&](double cx, double cy, double a1, int16_t rot) {
    const double r = std::hypot(x - cx, y - cy);
    const double nx = cx + r * std::cos(a1), ny = cy + r * std::sin(a1);
    out.push_back(Arc(x, y, nx, ny, cx, cy, rot));
    x = nx;
    y = ny;
  };
  for (int p = 0; p < pieces; ++p) {
    const double kind = g.Next();
    if (kind < 0.35) {  // a noisy straight run
      const double a = g.Next() * 6.283185307179586, amp = g.Next() * 3e-4;
      const int n = 5 + static_cast<int>(g.Next() * 40);
      for (int i = 0; i < n; ++i) {
        const double step = 0.01 + g.Next() * 0.2, side = (g.Next() - 0.5) * amp;
        lineTo(x + step * std::cos(a) - side * std::sin(a),
               y + step * std::sin(a) + side * std::cos(a));
      }
    } else if (kind < 0.6) {  // short lines along a gentle curve
      const double r = 5 + g.Next() * 200, a0 = g.Next() * 6.283185307179586;
      const double cx = x - r * std::cos(a0), cy = y - r * std::sin(a0);
      const int n = 5 + static_cast<int>(g.Next() * 60);
      const double da = (g.Next() < 0.5 ? 1 : -1) * (0.001 + g.Next() * 0.01);
      for (int i = 1; i <= n; ++i)
        lineTo(cx + r * std::cos(a0 + da * i), cy + r * std::sin(a0 + da * i));
    } else if (kind < 0.85) {  // one circle in pieces, sometimes all the way round or past
      const double r = 0.5 + g.Next() * 10, a0 = g.Next() * 6.283185307179586;
      const double cx = x - r * std::cos(a0), cy = y - r * std::sin(a0);
      const int16_t rot = g.Next() < 0.5 ? 1 : -1;
      const int n = 1 + static_cast<int>(g.Next() * 5);
      const double sweep = g.Next() < 0.3 ? 3.141592653589793 : 0.2 + g.Next() * 1.5;
      for (int i = 1; i <= n; ++i) arcTo(cx, cy, a0 + rot * sweep * i, rot);
    } else {  // a corner
      lineTo(x + (g.Next() - 0.5) * 3, y + (g.Next() - 0.5) * 3);
    }
  }
  return out;
}

// Everything the merge leaves in the array, the part past the count included, summed
// with weights that tell the places apart.
double Digest(const Contour& c) {
  double d = c.NumSegm * 1e3 + static_cast<double>(c.Segm.size());
  for (size_t i = 0; i < c.Segm.size(); ++i) {
    const Segment& s = c.Segm[i];
    const double w = 1 + 1e-3 * static_cast<double>(i);
    d += w * (s.xyBeg[0] + 2 * s.xyBeg[1] + 3 * s.xyEnd[0] + 4 * s.xyEnd[1] + 5 * s.xyCent[0] +
              6 * s.xyCent[1] + 7 * s.xyMid[0] + 8 * s.xyMid[1] + 9 * s.R + 10 * s.L +
              11 * s.Alp[0] + 12 * s.Alp[1] + 13 * s.Rot + 14 * s.Distinct +
              15 * static_cast<double>(s.SegType.size()));
  }
  return d;
}

TEST(CleanupForms, MergeOfLinesAndArcsKeepsTheResultsOfTheMergeThatRestartedAfterEachJoin) {
  // The merge used to start again from the first segment after every join; it now goes
  // on from the joint. The counts and digests are the restarting merge's own.
  struct Case {
    int pieces;
    uint64_t seed;
    double deviation;
    int32_t count;
    double digest;
  } cases[] = {
      {40, 1, 0.003, 112, 649366.43596515665},    {40, 2, 1e-4, 418, -371096.28650312929},
      {200, 3, 0.003, 1000, -15127057.123672381}, {200, 4, 1e-4, 1904, -2859432.4643615987},
      {600, 5, 0.003, 3256, -13704782.910149777}, {600, 6, 1e-4, 5981, 109202916.53861077},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    Contour k = Of(MixedOutline(c.pieces, c.seed));
    MergeCollinearSegments(k, c.deviation);
    EXPECT_EQ(k.NumSegm, c.count);
    EXPECT_NEAR(Digest(k), c.digest, 1e-12 * std::max(1.0, std::abs(c.digest)));
  }
  // Three pieces of one circle that run past a whole turn, and a single closed arc.
  const std::vector<Segment> past = {Arc(10, 0, -10, 0, 0, 0, 1), Arc(-10, 0, 10, 0, 0, 0, 1),
                                     Arc(10, 0, 0, 10, 0, 0, 1)};
  Contour k = Of(past);
  MergeCollinearSegments(k);
  EXPECT_EQ(k.NumSegm, 1);
  EXPECT_NEAR(Digest(k), 2024.5726521470974, 1e-9);
}

}  // namespace
}  // namespace geometry::cleanupform
