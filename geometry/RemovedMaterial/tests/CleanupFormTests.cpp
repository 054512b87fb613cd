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

namespace geometry {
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
}  // namespace geometry
