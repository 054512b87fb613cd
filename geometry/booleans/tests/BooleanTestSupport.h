#pragma once
// Shared helpers of the boolean tests: one call by operation, the outcome of RunIntersect
// plus a boolean, and the checks every successful result must pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Boolean2D.h"
#include "ContourArea.h"
#include "ContourFixtures.h"
#include "ContourGeometry.h"
#include "DefineIntersections.h"

namespace geometry::testing {

enum class Op { Add, Subtract, Intersect };

inline const char* Name(Op op) {
  return op == Op::Add ? "BoolAdd" : op == Op::Subtract ? "BoolSubtract" : "BoolIntersect";
}

inline bool Call(Op op, const Contour& a, const Contour& b, IntersTwoCont& t, Contours& out) {
  const Boolean2D b2d;
  switch (op) {
    case Op::Add:
      return b2d.BoolAdd(a, b, t, out);
    case Op::Subtract:
      return b2d.BoolSubtract(a, b, t, out);
    case Op::Intersect:
      return b2d.BoolIntersect(a, b, t, out);
  }
  return false;
}

struct Outcome {
  bool ok = false;
  Contours conts;
  IntersTwoCont table;
};

// RunIntersect, then the boolean on the fresh table.
inline Outcome Combine(Op op, const Contour& a, const Contour& b) {
  Outcome o;
  EXPECT_TRUE(DefineIntersections().RunIntersect(a, b, o.table));
  o.ok = Call(op, a, b, o.table, o.conts);
  return o;
}

// What every successful result holds: closed chains running counter-clockwise, arcs whose
// turning agrees with their mid points, and nothing but segments filled in.
inline void ExpectWellFormed(const Outcome& o) {
  ASSERT_TRUE(o.ok);
  EXPECT_EQ(o.table.NumInt, 0);
  ASSERT_GE(o.conts.NumCont, 1);
  for (int32_t i = 0; i < o.conts.NumCont; ++i) {
    const Contour& c = o.conts.Cont[static_cast<size_t>(i)];
    SCOPED_TRACE("result " + std::to_string(i));
    EXPECT_EQ(c.ConType, "");
    EXPECT_FALSE(c.Closed);
    EXPECT_EQ(c.xMax, 0);
    EXPECT_EQ(c.xMin, 0);
    EXPECT_EQ(c.yMax, 0);
    EXPECT_EQ(c.yMin, 0);
    EXPECT_GT(SignedArea(c), 0) << "runs clockwise";
    for (int32_t k = 0; k < c.NumSegm; ++k) {
      const Segment& s = c.Segm[static_cast<size_t>(k)];
      const Segment& next = c.Segm[static_cast<size_t>((k + 1) % c.NumSegm)];
      EXPECT_TRUE(PointsEqual(s.xyEnd[0], s.xyEnd[1], next.xyBeg[0], next.xyBeg[1]))
          << "gap after piece " << k;
      if (s.IsArc()) {
        EXPECT_EQ(s.Distinct, 1) << "piece " << k;
        EXPECT_EQ(s.Rot, ArcDirectionSign(s.xyBeg[0], s.xyBeg[1], s.xyMid[0], s.xyMid[1],
                                          s.xyCent[0], s.xyCent[1], s.R))
            << "piece " << k;
      }
    }
  }
}

// A bar's edge of height 0.3 with a row of `teeth` round teeth (arcs of a chord 0.5) hanging
// from it towards -x: every piece shares one horizontal band.
inline Contour ScallopedComb(int teeth) {
  std::vector<Segment> segs = {MakeLine(0.5, 1.3, 0.5, 1), MakeLine(0.5, 1, 0, 1)};
  for (int k = 0; k < teeth; ++k)
    segs.push_back(MakeArcOnChord(-0.5 * k, 1, -0.5 * k - 0.5, 1, 2.0, -1));
  const double end = -0.5 * teeth;
  segs.push_back(MakeLine(end, 1, end - 0.5, 1));
  segs.push_back(MakeLine(end - 0.5, 1, end - 0.5, 1.3));
  segs.push_back(MakeLine(end - 0.5, 1.3, 0.5, 1.3));
  return FromSegments(segs);
}

}  // namespace geometry::testing
