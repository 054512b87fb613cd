// Runs of a toolpath at the final depth and the clean-ups of their contours.
#include <gtest/gtest.h>

#include <cmath>

#include "ContourGeometry.h"
#include "Drawing.h"
#include "RunCleanup.h"

using namespace geometry;

namespace {

// Both ends share one z, so a segment lies wholly at one depth. The default upDown of 1 marks a
// cut; 0 is used for a rapid and 2 for a plunge.
Segment Line(double x0, double y0, double x1, double y1, double z = -5, int16_t upDown = 1) {
  Segment s;
  s.SegType = segtype::kLine;
  s.xyBeg = {x0, y0, z};
  s.xyEnd = {x1, y1, z};
  LineLengthAngle(x0, y0, x1, y1, s.L, s.Alp[0]);
  s.Alp[1] = s.Alp[0];
  s.UpDown = upDown;
  return s;
}

// The order matters: Distinct is worked out from xyMid, so ArcMidPoint has to run first. R is
// taken from the start point, so the end must lie on the same circle.
Segment Arc(double x0, double y0, double x1, double y1, double xc, double yc, int16_t rot,
            double z = -5) {
  Segment s;
  s.SegType = segtype::kArc;
  s.xyBeg = {x0, y0, z};
  s.xyEnd = {x1, y1, z};
  s.xyCent = {xc, yc, z};
  s.R = std::hypot(x0 - xc, y0 - yc);
  s.Rot = rot;
  ArcMidPoint(xc, yc, x0, y0, x1, y1, s.R, rot, s.xyMid[0], s.xyMid[1]);
  s.xyMid[2] = z;
  s.Distinct = PointSideOfLine(x0, y0, x1, y1, s.xyMid[0], s.xyMid[1], rot);
  ArcEndTangents(x0, y0, x1, y1, xc, yc, s.R, rot, s.Alp[0], s.Alp[1]);
  s.UpDown = 1;
  return s;
}

// A circle is given by centre and radius alone; its start and end points keep their defaults.
Contour CircleContour(double cx, double cy, double r) {
  Segment s;
  s.SegType = segtype::kCircle;
  s.xyCent = {cx, cy, 0};
  s.R = r;
  Contour c;
  c.AddSegment(s);
  return c;
}

Contour Of(std::initializer_list<Segment> segs) {
  Contour c;
  for (const auto& s : segs) c.AddSegment(s);
  return c;
}

TEST(Runs, SplitAtTheFinalDepth) {
  const double zBot = -5;
  // Plunge, two cuts, a rapid, one cut, a cut ending 1e-6 off, a cut: four runs in the
  // chain form; the last one stays although no retract follows.
  Contour path = Of({Line(0, 0, 0, 0, zBot, 2), Line(0, 0, 10, 0), Line(10, 0, 20, 0),
                     Line(20, 0, 30, 0, zBot, 0), Line(30, 0, 40, 0),
                     Line(40, 0, 50, 0, zBot + 1e-6), Line(50, 0, 60, 0)});
  path.Segm[0].UpDown = 2;
  // The chain form gives 0 to 20, 30 to 40 and 50 to 60. The cut at zBot + 1e-6 belongs to no run
  // and also ends the one before it.
  Contours runs = SplitIntoRuns(path, zBot, RemovedMaterialForm::NcChainMill);
  ASSERT_EQ(runs.NumCont, 3);
  EXPECT_EQ(runs.Cont[0].NumSegm, 2);
  EXPECT_EQ(runs.Cont[1].NumSegm, 1);
  EXPECT_EQ(runs.Cont[2].NumSegm, 1);
  EXPECT_EQ(runs.Cont[2].Segm[0].xyBeg[0], 50);

  // The milling form gathers the same four cuts into one run, without breaking at the rapid or at
  // the cut that is off depth.
  Contours one = SplitIntoRuns(path, zBot, RemovedMaterialForm::NcMilling);
  ASSERT_EQ(one.NumCont, 1);
  EXPECT_EQ(one.Cont[0].NumSegm, 4);
  Contours text = SplitIntoRuns(path, zBot, RemovedMaterialForm::NcTextMill, true);
  ASSERT_EQ(text.NumCont, 1);  // the four qualifying cuts all went to the marked run
  EXPECT_EQ(text.Cont[0].NumSegm, 4);
  EXPECT_EQ(SplitIntoRuns(Contour(), zBot, RemovedMaterialForm::NcChainMill).NumCont, 0);
}

TEST(Runs, ShallowArcsFlattenOnlyInLongerRuns) {
  // D = 10: the limit is a sagitta of 0.5. Arcs of radius 10 on chords whose sagitta
  // is 0.49 and 0.5.
  auto arcWithSagitta = [](double s) {
    // Half the chord follows from the right triangle with hypotenuse r and leg r - s: for s = 0.5
    // it is sqrt(100 - 90.25), about 3.12. The centre lies r - s below the chord, and the
    // clockwise arc passes over it.
    double r = 10, half = std::sqrt(r * r - (r - s) * (r - s));
    return Arc(-half, 0, half, 0, 0, -(r - s), -1);
  };
  Contour run = Of({arcWithSagitta(0.49), arcWithSagitta(0.5)});
  FlattenShallowArcs(run, 10);
  // The limit is strict: 0.49 is flattened, while exactly 0.5 remains an arc.
  EXPECT_TRUE(run.Segm[0].IsLine());
  double c, a;
  LineLengthAngle(run.Segm[0].xyBeg[0], 0, run.Segm[0].xyEnd[0], 0, c, a);
  // The new line must carry the chord's own length and angle, not values left over from the arc.
  EXPECT_DOUBLE_EQ(run.Segm[0].L, c);
  EXPECT_DOUBLE_EQ(run.Segm[0].Alp[0], a);
  EXPECT_TRUE(run.Segm[1].IsArc());
  // Even a sagitta of 0.01 is left alone when the arc is the only segment of its run.
  Contour single = Of({arcWithSagitta(0.01)});
  FlattenShallowArcs(single, 10);
  EXPECT_TRUE(single.Segm[0].IsArc());
}

TEST(Runs, NearlyCollinearLinesJoinInPairsPassAfterPass) {
  Contour run =
      Of({Line(0, 0, 10, 0), Line(10, 0, 20, 0), Line(20, 0, 30, 0), Line(30, 0, 40, 0.001)});
  // The list and its count are separate fields, so both must be shortened together.
  run.Segm.pop_back();
  run.NumSegm = 3;
  JoinNearlyCollinearLines(run, 10);
  ASSERT_EQ(run.NumSegm, 1);
  EXPECT_DOUBLE_EQ(run.Segm[0].L, 30);
  EXPECT_DOUBLE_EQ(run.Segm[0].xyEnd[0], 30);

  // (0, 1) turns a right angle; 1 and 2 are collinear but never form a pair.
  Contour kept = Of({Line(0, 0, 10, 0), Line(10, 0, 10, 10), Line(10, 10, 10, 20)});
  JoinNearlyCollinearLines(kept, 10);
  EXPECT_EQ(kept.NumSegm, 3);
}

TEST(Runs, RepeatsAndTinySegmentsAreDropped) {
  Contour run = Of({Line(0, 0, 10, 0), Line(10, 0, 10, 10), Line(10, 10, 10, 10.0005),
                    Line(10, 10, 0, 0), Line(10, 0, 0, 0)});
  // Two of the five go: the line of length 0.0005 and the last one, which is the first line
  // reversed. Direction therefore does not count when segments are compared.
  RemoveDuplicateSegments(run);
  ASSERT_EQ(run.NumSegm, 3);
  EXPECT_EQ(run.Segm[0].xyEnd[0], 10);  // the first of the retraced pair stays
  EXPECT_EQ(run.Segm[2].xyEnd[0], 0);
  // The second arc retraces the first and is dropped. The third shares their circle and start but
  // ends elsewhere, so it stays.
  Contour arcs =
      Of({Arc(10, 0, 0, 10, 0, 0, 1), Arc(0, 10, 10, 0, 0, 0, -1), Arc(10, 0, -10, 0, 0, 0, 1)});
  RemoveDuplicateSegments(arcs);
  EXPECT_EQ(arcs.NumSegm, 2);
}

TEST(Runs, BacktrackingPairsAreRemoved) {
  Contour out;
  // Here both halves of an out-and-back pair vanish, whereas RemoveDuplicateSegments keeps the
  // first.
  RemoveBacktrackSegments(Of({Line(0, 0, 10, 0), Line(10, 0, 0, 0), Line(0, 0, 0, 10)}), out);
  ASSERT_EQ(out.NumSegm, 1);
  EXPECT_EQ(out.Segm[0].xyEnd[1], 10);
  // The same out is passed again, so each call must replace its old contents rather than append to
  // them.
  RemoveBacktrackSegments(
      Of({Arc(10, 0, 0, 10, 0, 0, 1), Arc(0, 10, 10, 0, 0, 0, -1), Line(10, 0, 20, 0)}), out);
  EXPECT_EQ(out.NumSegm, 1);
  Contour square = Of({Line(0, 0, 1, 0), Line(1, 0, 1, 1), Line(1, 1, 0, 1), Line(0, 1, 0, 0)});
  RemoveBacktrackSegments(square, out);
  EXPECT_EQ(out.NumSegm, 4);
  RemoveBacktrackSegments(CircleContour(0, 0, 5), out);
  EXPECT_EQ(out.NumSegm, 1);
}

TEST(Runs, ShortTextLinesJoinWhenTheyTurnLittle) {
  const double deg = kPi / 180;
  struct Case {
    double turnDeg, secondLength;
    int32_t left;
  };
  // The cases only bracket the limits for a diameter of 10: a turn of 2 degrees joins and 4 does
  // not; a second length of 1 joins and 1.3 does not.
  for (const Case& c : {Case{2, 1, 1}, Case{4, 1, 2}, Case{2, 1.3, 2}}) {
    SCOPED_TRACE(c.turnDeg);
    Contour run = Of({Line(0, 0, 1, 0), Line(1, 0, 1 + c.secondLength * std::cos(c.turnDeg * deg),
                                             c.secondLength * std::sin(c.turnDeg * deg))});
    JoinShortTextLines(run, 10);
    EXPECT_EQ(run.NumSegm, c.left);
  }
}

TEST(Runs, TextRegionsStraightenArcsOfSmallSweep) {
  // The limit lies between the two sweeps: 7 degrees becomes a line, 8 degrees stays an arc.
  for (auto [degrees, line] : {std::pair{7.0, true}, {8.0, false}}) {
    SCOPED_TRACE(degrees);
    double a = degrees * kPi / 180;
    Contour c = Of({Arc(10, 0, 10 * std::cos(a), 10 * std::sin(a), 0, 0, 1)});
    StraightenShortArcs(c);
    EXPECT_EQ(c.Segm[0].IsLine(), line);
  }
}

TEST(Merge, CollinearLinesBecomeOneAndTheArrayKeepsItsSize) {
  Contour c = Of({Line(0, 0, 1, 0), Line(1, 0, 2, 0), Line(2, 0, 3, 0)});
  MergeCollinearSegments(c);
  EXPECT_EQ(c.NumSegm, 1);
  // Merging lowers NumSegm but leaves the array's old tail in place, so loops over a merged
  // contour must run to NumSegm and not to Segm.size().
  EXPECT_EQ(c.Segm.size(), 3u);
  EXPECT_DOUBLE_EQ(c.Segm[0].xyEnd[0], 3);
  EXPECT_DOUBLE_EQ(c.Segm[0].L, 3);
  EXPECT_DOUBLE_EQ(c.Segm[0].Alp[0], 0);
}

TEST(Merge, JointDeviationDecides) {
  struct Case {
    double offset, endX;
    int32_t left;
  };
  // Joint at (1, offset); ends at (0, 0) and (endX, 0). Folding back: the second line
  // ends behind the joint.
  for (const Case& c : {Case{0.002, 2, 1}, Case{0.003, 2, 2}, Case{0.002, 0.5, 2}}) {
    SCOPED_TRACE(c.offset);
    Contour k = Of({Line(0, 0, 1, c.offset), Line(1, c.offset, c.endX, 0)});
    MergeCollinearSegments(k);
    EXPECT_EQ(k.NumSegm, c.left);
  }
}

TEST(Merge, ArcsOfOneCircle) {
  // Same sense, not closing: one arc from the first start to the second end.
  Contour c = Of({Arc(10, 0, 0, 10, 0, 0, 1), Arc(0, 10, -10, 0, 0, 0, 1)});
  // Saved first, because the merge rewrites the contour that holds it.
  double endAlp = c.Segm[1].Alp[1];
  MergeCollinearSegments(c);
  ASSERT_EQ(c.NumSegm, 1);
  EXPECT_DOUBLE_EQ(c.Segm[0].xyEnd[0], -10);
  EXPECT_NEAR(c.Segm[0].xyMid[0], 0, 1e-12);
  EXPECT_NEAR(c.Segm[0].xyMid[1], 10, 1e-12);
  EXPECT_DOUBLE_EQ(c.Segm[0].Alp[1], endAlp);

  // Closing their circle: re-split opposite the first start, count unchanged.
  Contour closing = Of({Arc(10, 0, 0, 10, 0, 0, 1), Arc(0, 10, 10, 0, 0, 0, 1)});
  MergeCollinearSegments(closing);
  ASSERT_EQ(closing.NumSegm, 2);
  EXPECT_NEAR(closing.Segm[0].xyEnd[0], -10, 1e-12);
  EXPECT_NEAR(closing.Segm[1].xyBeg[0], -10, 1e-12);

  // Opposite senses never merge; a line beside an arc never merges.
  Contour opposite = Of({Arc(10, 0, 0, 10, 0, 0, 1), Arc(0, 10, -10, 0, 0, 0, -1)});
  MergeCollinearSegments(opposite);
  EXPECT_EQ(opposite.NumSegm, 2);
  Contour mixed = Of({Line(20, 0, 10, 0), Arc(10, 0, 0, 10, 0, 0, 1)});
  MergeCollinearSegments(mixed);
  EXPECT_EQ(mixed.NumSegm, 2);

  // One closed arc becomes two half arcs; a lone circle stays.
  Contour full;
  full.AddSegment(Arc(10, 0, 10, 0, 0, 0, 1));
  MergeCollinearSegments(full);
  ASSERT_EQ(full.NumSegm, 2);
  EXPECT_NEAR(full.Segm[0].xyEnd[0], -10, 1e-12);
  EXPECT_NEAR(full.Segm[1].xyBeg[0], -10, 1e-12);
  EXPECT_NEAR(full.Segm[1].xyEnd[0], 10, 1e-12);
  Contour circle = CircleContour(0, 0, 5);
  MergeCollinearSegments(circle);
  EXPECT_EQ(circle.NumSegm, 1);
}

TEST(Merge, ShortLinesAlongACurveNeverDriftFromIt) {
  std::vector<Point> pts;
  // 100 chords, each turning by 0.001 on a circle of radius 100. Any two neighbours deviate by
  // only 5e-5, so a test of the last joint alone would swallow the whole curve.
  for (int i = 0; i <= 100; ++i)
    pts.push_back({100 * std::sin(0.001 * i), 100 - 100 * std::cos(0.001 * i)});
  Contour c;
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    c.AddSegment(Line(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y));
  MergeCollinearSegments(c);
  // A merged line over n chords strays by about k * (n - k) * 5e-5 at vertex k: 7 * 8 gives 0.0028
  // for n = 15, but 8 * 8 gives 0.0032 for n = 16. So 15 chords fit in one line, and 100 chords
  // need 7 lines.
  EXPECT_EQ(c.NumSegm, 7);
  // Every original vertex lies within 0.003 of the merged line that covers it.
  size_t k = 0;
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const Segment& s = c.Segm[i];
    double L = std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]);
    double ux = (s.xyEnd[0] - s.xyBeg[0]) / L, uy = (s.xyEnd[1] - s.xyBeg[1]) / L;
    // k runs on across the merged lines; the loop stops at the vertex where the current line ends,
    // and the next line starts from there.
    for (; k < pts.size() &&
           !(std::abs(pts[k].x - s.xyEnd[0]) < 1e-12 && std::abs(pts[k].y - s.xyEnd[1]) < 1e-12);
         ++k)
      EXPECT_LT(std::abs((pts[k].y - s.xyBeg[1]) * ux - (pts[k].x - s.xyBeg[0]) * uy), 0.003) << k;
  }
  // Had a merged line ended off the original vertices, the loop would have run past the last one
  // and k would be 101 instead of 100.
  EXPECT_EQ(k, pts.size() - 1);
}

TEST(CleanUps, ZeroLengthAndShortLines) {
  Contour list = Of({Line(0, 0, 1, 0), Line(1, 0, 1, 0), Line(1, 0, 2, 0)});
  RemoveZeroLengthLines(list);
  ASSERT_EQ(list.NumSegm, 2);
  EXPECT_NEAR(list.Segm[1].xyBeg[0], 1, 0);
  // Two empty lines in a row: removing the first must not make the loop skip the second.
  list = Of({Line(0, 0, 1, 0), Line(1, 0, 1, 0), Line(1, 0, 1, 0), Line(1, 0, 2, 0)});
  RemoveZeroLengthLines(list);
  EXPECT_EQ(list.NumSegm, 2);
  // A closed arc also has equal ends but is a full circle, so the clean-up must not go by the end
  // points alone.
  Segment closedArc = Arc(1, 0, 1, 0, 0, 0, 1);
  list = Of({closedArc});
  RemoveZeroLengthLines(list);
  EXPECT_EQ(list.NumSegm, 1);
  // The limit itself is kept: 5e-6 is dropped, a line of exactly 1e-5 stays.
  list = Of({Line(0, 0, 5e-6, 0), Line(0, 0, 1e-5, 0)});
  RemoveShortLines(list);
  ASSERT_EQ(list.NumSegm, 1);
  EXPECT_NEAR(list.Segm[0].xyEnd[0], 1e-5, 0);
}

TEST(Box, ExactBoxOfLinesArcsAndCircles) {
  // The arc's ends both lie at x 10, but it bulges to 10 + 5 = 15, so a box of the end points
  // would be too small. The clockwise arc below takes the other side, down to 5.
  Contour c = Of({Line(0, 0, 10, 0), Arc(10, 0, 10, 10, 10, 5, 1), Line(10, 10, 0, 10)});
  ContourBoundingBox(c);
  EXPECT_DOUBLE_EQ(c.xMin, 0);
  EXPECT_DOUBLE_EQ(c.xMax, 15);
  EXPECT_DOUBLE_EQ(c.yMin, 0);
  EXPECT_DOUBLE_EQ(c.yMax, 10);
  Contour cw = Of({Arc(10, 0, 10, 10, 10, 5, -1)});
  ContourBoundingBox(cw);
  EXPECT_DOUBLE_EQ(cw.xMin, 5);
  EXPECT_DOUBLE_EQ(cw.xMax, 10);
  Contour o = CircleContour(1, 2, 3);
  ContourBoundingBox(o);
  EXPECT_DOUBLE_EQ(o.xMin, -2);
  EXPECT_DOUBLE_EQ(o.yMax, 5);
}

}  // namespace
