/*
 * Judges an offset result by its geometry: distance from the source, side, record fields, joints
 * and crossings. CheckOffsetProperties samples points on each result segment and measures them
 * against the source through a box index, then has SegmentsMeet look for contacts within a contour
 * and between contours. SegmentsMeet turns records into curves with AsCurve and relies on
 * CarrierMeet and ParamOf, while distances and areas come from the test support's own formulas. A
 * failed ASSERT leaves only the function it stands in, so a caller that loops must ask for a fatal
 * failure itself.
 */
#pragma once
// Property checks every offset result must pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ContourGeometry.h"
#include "OffsetCurves.h"
#include "OffsetTestSupport.h"
#include "PointIntoContour.h"
#include "SegmentBoxIndex.h"

namespace offsettest {

inline geometry::offsetting::Curve AsCurve(const Segment& s) {
  using namespace geometry::offsetting;
  Point2 a{s.xyBeg[0], s.xyBeg[1]}, b{s.xyEnd[0], s.xyEnd[1]};
  if (s.SegType == "Line") return MakeLine(a, b, 0);
  Curve c = MakeArc({s.xyCent[0], s.xyCent[1]}, s.R, s.Rot == 1 ? 1 : -1, a, b, 0);
  if (s.SegType == "Circle") c.full = true;
  return c;
}

// Whether two segments meet anywhere but at the given joints.
inline bool SegmentsMeet(const Segment& s, const Segment& t, const std::vector<P>& joints) {
  using namespace geometry::offsetting;
  Curve p = AsCurve(s), q = AsCurve(t);
  std::vector<Point2> pts;
  bool overlap = false;
  CarrierMeet(p, q, 1e-9, pts, overlap);
  if (overlap) {
    // Sharing a carrier, they meet unless they lie apart on it.
    double u = 0;
    // The negative tolerance takes 1e-7 off both ends of a line, so lines that only touch end to
    // end, such as 0 to 5 and 5 to 9 on one axis, do not count as meeting.
    auto inside = [&](const Curve& cv, Point2 x) { return ParamOf(cv, x, -1e-7, u); };
    // Partial overlap and containment put an end of one curve inside the other. Two equal curves
    // do not show that way for lines, hence the last comparison of both ends.
    return inside(p, q.a) || inside(p, q.b) || inside(q, p.a) || inside(q, p.b) ||
           (Near(p.a, q.a, 1e-9) && Near(p.b, q.b, 1e-9));
  }
  for (Point2 x : pts) {
    double u = 0;
    // The carriers are unbounded, so a point counts only when it lies on both curves.
    if (!ParamOf(p, x, 1e-9, u) || !ParamOf(q, x, 1e-9, u)) continue;
    bool atJoint = false;
    for (const P& j : joints) atJoint = atJoint || Dist(x, {j.x, j.y}) < 1e-7;
    if (!atJoint) return true;
  }
  return false;
}

// In these modes each result point must lie at the distance itself; in the others two offset lines
// may run on into a sharp corner.
inline bool RoundMode(int16_t lineLineInt) {
  return lineLineInt == 1 || lineLineInt == 2 || lineLineInt == 20;
}

inline bool SourceClosed(const Contour& src) {
  const Segment& f = src.Segm[0];
  const Segment& l = src.Segm[src.NumSegm - 1];
  return std::abs(f.xyBeg[0] - l.xyEnd[0]) < 1e-6 && std::abs(f.xyBeg[1] - l.xyEnd[1]) < 1e-6;
}

// Exact distance from a point to the source, through its box index: only segments whose
// boxes lie within `reach` of the point can be nearer than that.
inline double IndexedDistance(const Contour& src, const geometry::SegmentBoxIndex& index, P p,
                              double reach) {
  std::vector<int32_t> near;
  index.Query({p.x - reach, p.y - reach, p.x + reach, p.y + reach}, near);
  // With no box within reach this value is returned, and it fails any distance check made with it.
  double best = 1e300;
  for (int32_t i : near) best = std::fmin(best, DistanceTo(src.Segm[i], p));
  return best;
}

// Distances, side, soundness of the records and freedom from crossings.
inline void CheckOffsetProperties(const Contour& src, const std::string& direction, double d,
                                  int16_t lineLineInt, const Contours& conts) {
  bool closedSource = src.Segm[0].SegType == "Circle" || SourceClosed(src);
  double sourceArea = closedSource ? Area(src) : 0;
  geometry::PointIntoContour inside;
  Contour srcUsed = src;  // up to the first Circle, as the offset reads it
  for (int32_t i = 0; i < srcUsed.NumSegm; ++i)
    if (srcUsed.Segm[i].SegType == "Circle") {
      srcUsed.NumSegm = i + 1;
      break;
    }
  geometry::SegmentBoxIndex srcIndex(srcUsed, 0);
  std::vector<geometry::SegmentBoxIndex> indexes;
  // The boxes are grown by 1e-7, so that segments touching within rounding still find each other.
  for (const Contour& c : conts.Cont) indexes.emplace_back(c, 1e-7);
  std::vector<int32_t> near;
  int16_t wantSide = direction == "External" ? -1 : 1;
  ASSERT_EQ(conts.NumCont, static_cast<int32_t>(conts.Cont.size()));
  for (int32_t ci = 0; ci < conts.NumCont; ++ci) {
    const Contour& c = conts.Cont[ci];
    SCOPED_TRACE("contour " + std::to_string(ci));
    ASSERT_GT(c.NumSegm, 0);
    ASSERT_EQ(c.NumSegm, static_cast<int32_t>(c.Segm.size()));
    EXPECT_EQ(c.ParentIndex, -1);
    EXPECT_FALSE(c.Deleted);
    EXPECT_FALSE(c.TakePart);
    EXPECT_EQ(c.ClickDirection, src.ClickDirection);
    EXPECT_EQ(c.GrID, 0);
    EXPECT_EQ(c.OffsetID, 0);
    for (int32_t i = 0; i < c.NumSegm; ++i) {
      const Segment& s = c.Segm[i];
      SCOPED_TRACE("segment " + std::to_string(i));
      EXPECT_FALSE(s.Deleted);
      EXPECT_FALSE(s.TakePart);
      EXPECT_EQ(s.Parent, 0);
      if (s.SegType == "Arc" || s.SegType == "Circle") {
        EXPECT_GE(s.R, 1e-6);
      }
      if (s.SegType == "Arc") {
        EXPECT_EQ(s.Distinct, 1);
        double xm = 0, ym = 0;
        geometry::ArcMidPoint(s.xyCent[0], s.xyCent[1], s.xyBeg[0], s.xyBeg[1], s.xyEnd[0],
                              s.xyEnd[1], s.R, s.Rot, xm, ym);
        EXPECT_NEAR(s.xyMid[0], xm, 1e-12);
        EXPECT_NEAR(s.xyMid[1], ym, 1e-12);
        EXPECT_NEAR(s.L, s.R * Sweep(s), 1e-9 * (1 + s.L));
      } else if (s.SegType == "Line") {
        EXPECT_GE(s.L, 1e-9);
      }
      if (i > 0) {
        EXPECT_NEAR(s.xyBeg[0], c.Segm[i - 1].xyEnd[0], 1e-9);
        EXPECT_NEAR(s.xyBeg[1], c.Segm[i - 1].xyEnd[1], 1e-9);
      }
      for (int k = 0; k <= 17; ++k) {
        // k = 17 takes the middle once more, as the one sample at which the side is tested.
        double f = k <= 16 ? k / 16.0 : 0.5;
        P p = PointOn(s, f);
        // The reach exceeds the largest distance accepted below, 2 * d + 1e-6, so the nearest
        // segment of an acceptable point is among those the query can find.
        double dist = IndexedDistance(srcUsed, srcIndex, p, 2 * d + 1e-5);
        if (RoundMode(lineLineInt) || s.SegType != "Line") {
          ASSERT_NEAR(dist, d, 1e-6) << "at (" << p.x << ", " << p.y << ")";
        } else {
          // A sharp corner lies farther out than d: at a right angle and d = 5 its tip is 5 * √2 =
          // 7.07 away, within the limit of 10.
          ASSERT_TRUE(dist >= d - 1e-6 && dist <= 2 * d + 1e-6)
              << "at (" << p.x << ", " << p.y << ")";
        }
        // A connected result that keeps its distance from the source cannot change sides,
        // so one point of each segment shows its side.
        if (closedSource && k == 17) {
          ASSERT_EQ(inside.PointInsideContour(src, p.x, p.y), wantSide);
        }
      }
    }
    if (c.Closed) {
      EXPECT_NEAR(c.Segm[0].xyBeg[0], c.Segm[c.NumSegm - 1].xyEnd[0], 1e-9);
      EXPECT_NEAR(c.Segm[0].xyBeg[1], c.Segm[c.NumSegm - 1].xyEnd[1], 1e-9);
      if (closedSource) {
        // Loops round a cavity are held to this too: they turn the same way as the source, and
        // ConType tells them apart.
        EXPECT_EQ(Area(c) > 0, sourceArea > 0) << "runs against the source";
      }
    }
    // Recomputing the derived fields changes nothing.
    Contour again = c;
    geometry::RecalcSegmentGeometry(again);
    for (int32_t i = 0; i < c.NumSegm; ++i) {
      EXPECT_NEAR(again.Segm[i].L, c.Segm[i].L, 1e-12);
      EXPECT_NEAR(again.Segm[i].Alp[0], c.Segm[i].Alp[0], 1e-12);
      EXPECT_NEAR(again.Segm[i].Alp[1], c.Segm[i].Alp[1], 1e-12);
      EXPECT_EQ(again.Segm[i].Distinct, c.Segm[i].Distinct);
    }
    // Within one contour, neighbours meet only at their joint and others never.
    for (int32_t i = 0; i < c.NumSegm; ++i) {
      indexes[ci].Query(indexes[ci].BoxOf(i), near);
      for (int32_t j : near) {
        // Each pair is tested once, and no segment against itself.
        if (j <= i) continue;
        std::vector<P> joints;
        if (j == i + 1) joints.push_back({c.Segm[i].xyEnd[0], c.Segm[i].xyEnd[1]});
        // In a closed contour of two segments the pair 0 and 1 has both joints, so this adds to
        // the one above instead of replacing it.
        if (c.Closed && i == 0 && j == c.NumSegm - 1)
          joints.push_back({c.Segm[0].xyBeg[0], c.Segm[0].xyBeg[1]});
        ASSERT_FALSE(SegmentsMeet(c.Segm[i], c.Segm[j], joints))
            << "segments " << i << " and " << j << " meet";
      }
    }
    // Different result contours never meet.
    for (int32_t cj = ci + 1; cj < conts.NumCont; ++cj) {
      const Contour& o = conts.Cont[cj];
      for (int32_t i = 0; i < c.NumSegm; ++i) {
        // Both indexes have grown boxes, so the query errs towards extra candidates, which
        // SegmentsMeet then decides exactly. No joints are given: here even a shared end is a
        // contact.
        indexes[cj].Query(indexes[ci].BoxOf(i), near);
        for (int32_t j : near)
          ASSERT_FALSE(SegmentsMeet(c.Segm[i], o.Segm[j], {}))
              << "contours " << ci << " and " << cj << " meet";
      }
    }
  }
}

}  // namespace offsettest
