// The contour booleans on worked cases: overlapping squares, a square with a circle, a bar
// through a square, a U closed by a bar, crossings at segment ends, the guard, bad input
// and creation through the object factory.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>

#include "Boolean2D.h"
#include "BooleanTestSupport.h"
#include "ComError.h"
#include "ContourArea.h"
#include "ContourFixtures.h"
#include "DefineIntersections.h"
#include "NcGeometry.h"
#include "ObjectFactory.h"

namespace geometry {
namespace {

using namespace geometry::testing;

// Returns a pointer into c, so the contour must outlive it, or null when no piece is an arc. A
// second arc is reported as a non-fatal failure and the last one found is returned. Callers must
// check for null before reading it.
const Segment* OnlyArc(const Contour& c) {
  const Segment* arc = nullptr;
  for (int32_t k = 0; k < c.NumSegm; ++k) {
    if (!c.Segm[static_cast<size_t>(k)].IsArc()) continue;
    EXPECT_EQ(arc, nullptr) << "more than one arc";
    arc = &c.Segm[static_cast<size_t>(k)];
  }
  return arc;
}

// The squares share the unit square (1, 1)-(2, 2), so the areas are 4 + 4 - 1 = 7, 4 - 1 = 3 and
// 1. The piece counts are the corners of each outline. The subtraction, for example, runs (0, 0),
// (2, 0), (2, 1), (1, 1), (1, 2), (0, 2), which makes 6.
TEST(Boolean2D, OverlappingSquares) {
  struct Case {
    Op op;
    int pieces;
    double area;
  };
  const Case cases[] = {{Op::Add, 8, 7}, {Op::Subtract, 6, 3}, {Op::Intersect, 4, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c.op));
    const Outcome o = Combine(c.op, Square(0, 0, 2), Square(1, 1, 2));
    ExpectWellFormed(o);
    // A fatal assertion inside ExpectWellFormed returns only from that helper, not from the test.
    // The count is therefore asserted again here, before Cont[0] is read.
    ASSERT_EQ(o.conts.NumCont, 1);
    EXPECT_EQ(o.conts.Cont[0].NumSegm, c.pieces);
    EXPECT_NEAR(SignedArea(o.conts.Cont[0]), c.area, 1e-12);
  }
  // The intersection lies around the square (1, 1)-(2, 2).
  const Outcome o = Combine(Op::Intersect, Square(0, 0, 2), Square(1, 1, 2));
  // In a closed chain each piece ends where the next begins, so testing the beginnings covers
  // every corner.
  for (const Segment& s : o.conts.Cont[0].Segm) {
    EXPECT_TRUE(s.xyBeg[0] > 1 - 1e-12 && s.xyBeg[0] < 2 + 1e-12);
    EXPECT_TRUE(s.xyBeg[1] > 1 - 1e-12 && s.xyBeg[1] < 2 + 1e-12);
  }
}

TEST(Boolean2D, ClockwiseSquaresGiveTheSameUnion) {
  Contour a = Square(0, 0, 2);
  Contour b = Square(1, 1, 2);
  const Outcome ccw = Combine(Op::Add, a, b);
  // Reverses in place, so the counter-clockwise union has to be computed first. Its outcome holds
  // its own contours and is not affected.
  ReverseContour(a);
  ReverseContour(b);
  const Outcome cw = Combine(Op::Add, a, b);
  ExpectWellFormed(cw);
  ASSERT_EQ(cw.conts.NumCont, 1);
  EXPECT_EQ(cw.conts.Cont[0].NumSegm, 8);
  EXPECT_NEAR(SignedArea(cw.conts.Cont[0]), 7, 1e-12);
  // The same corners, each once.
  for (const Segment& s : ccw.conts.Cont[0].Segm) {
    int seen = 0;
    // The walk may start at another corner when the inputs run the other way, so corners are
    // matched by position and not by index. Eight pieces on the clockwise side, with every
    // expected corner found exactly once, rule out extra or repeated corners.
    for (const Segment& t : cw.conts.Cont[0].Segm)
      if (PointsEqual(s.xyBeg[0], s.xyBeg[1], t.xyBeg[0], t.xyBeg[1])) ++seen;
    EXPECT_EQ(seen, 1) << s.xyBeg[0] << "," << s.xyBeg[1];
  }
}

TEST(Boolean2D, SquareWithCircleKeepsTrueArcs) {
  // The centre (2, 1) lies on the square's right edge, so exactly half of the disc is inside: an
  // area of pi * 0.25 / 2 = pi / 8.
  const Contour circle = FromSegments({MakeCircle(2, 1, 0.5)});
  struct Case {
    Op op;
    int pieces;
    int16_t rot;
    double xMid;
    double area;
  };
  const double eighth = std::numbers::pi / 8;
  // The arc's middle tells which half was kept: x = 2.5 is the half outside the square, x = 1.5
  // the half inside. Rot is -1 only for the subtraction, where the circle bounds a notch and is
  // followed backwards so that the whole outline still runs counter-clockwise.
  const Case cases[] = {{Op::Add, 6, 1, 2.5, 4 + eighth},
                        {Op::Subtract, 6, -1, 1.5, 4 - eighth},
                        {Op::Intersect, 2, 1, 1.5, eighth}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c.op));
    const Outcome o = Combine(c.op, Square(0, 0, 2), circle);
    ExpectWellFormed(o);
    ASSERT_EQ(o.conts.NumCont, 1);
    const Contour& r = o.conts.Cont[0];
    EXPECT_EQ(r.NumSegm, c.pieces);
    const Segment* arc = OnlyArc(r);
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->xyCent[0], 2, 1e-9);
    EXPECT_NEAR(arc->xyCent[1], 1, 1e-9);
    EXPECT_EQ(arc->Rot, c.rot);
    EXPECT_NEAR(arc->xyMid[0], c.xMid, 1e-9);
    EXPECT_NEAR(arc->xyMid[1], 1, 1e-9);
    EXPECT_NEAR(SignedArea(r), c.area, 1e-9);
  }
  // Pins the expected union area to a literal, independently of the boolean. Doubles near 4.4 are
  // about 9e-16 apart, so the tolerance allows one step of rounding at most.
  EXPECT_NEAR(4 + eighth, 4.392699081698725, 1e-15);
}

TEST(Boolean2D, BarThroughSquareLeavesTwoPieces) {
  // The bar reaches past the square on both sides and covers its height from 1.5 to 2.5. Two
  // rectangles of 4 by 1.5 remain, each of area 6.
  const Contour bar = Polyline({{-1, 1.5}, {5, 1.5}, {5, 2.5}, {-1, 2.5}}, true);
  const Outcome o = Combine(Op::Subtract, Square(0, 0, 4), bar);
  ExpectWellFormed(o);
  ASSERT_EQ(o.conts.NumCont, 2);
  // The table's first crossing is (4, 1.5), on the square's right edge: the lower piece.
  for (int i = 0; i < 2; ++i) {
    const Contour& c = o.conts.Cont[static_cast<size_t>(i)];
    EXPECT_EQ(c.NumSegm, 4);
    EXPECT_NEAR(SignedArea(c), 6, 1e-12);
    for (const Segment& s : c.Segm) {
      if (i == 0) {
        EXPECT_LE(s.xyBeg[1], 1.5 + 1e-12);
      } else {
        EXPECT_GE(s.xyBeg[1], 2.5 - 1e-12);
      }
    }
  }
}

TEST(Boolean2D, UClosedByBarEnclosesAHole) {
  const Contour u =
      Polyline({{0, 0}, {6, 0}, {6, 6}, {4, 6}, {4, 2}, {2, 2}, {2, 6}, {0, 6}}, true);
  const Contour bar = Polyline({{-1, 5}, {7, 5}, {7, 7}, {-1, 7}}, true);
  const Outcome o = Combine(Op::Add, u, bar);
  ExpectWellFormed(o);
  ASSERT_EQ(o.conts.NumCont, 2);
  // The outer outline encloses 46 and the hole, x from 2 to 4 and y from 2 to 5, encloses 6. Both
  // run counter-clockwise, so their signed areas add up to 52 instead of cancelling.
  EXPECT_NEAR(SignedArea(o.conts.Cont[0]) + SignedArea(o.conts.Cont[1]), 52, 1e-12);
  // Taking the larger area avoids relying on whether the outer outline or the hole comes first.
  EXPECT_NEAR(std::max(SignedArea(o.conts.Cont[0]), SignedArea(o.conts.Cont[1])), 46, 1e-12);
  // The region's true area is 28 for the U plus 16 for the bar less 4 of overlap, which is 40.
  // RegionArea must therefore take the hole off: 46 - 6.
  EXPECT_NEAR(RegionArea(o.conts), 40, 1e-12);
}

// The square (0,0)-(2,2) with its right edge split at (2,1), and a quadrilateral whose
// slanted edge crosses the square exactly there, at the end of the square's segment 1.
struct VertexCrossing {
  Contour square = Polyline({{0, 0}, {2, 0}, {2, 1}, {2, 2}, {0, 2}}, true);
  // The slanted edge runs from (3, 1.5) to (0.5, 0.25) with slope 0.5, so at x = 2 it is at y = 1.
  // The other crossing is at (0.5, 0), on the square's bottom edge.
  Contour quad = Polyline({{0.5, -1}, {3, -1}, {3, 1.5}, {0.5, 0.25}}, true);

  // The table with the crossing at (2, 1) first, so that the walk starts there.
  IntersTwoCont TableFromVertex() const {
    IntersTwoCont t;
    // These checks are non-fatal because a function that returns a value cannot use the ASSERT
    // macros.
    EXPECT_TRUE(DefineIntersections().RunIntersect(square, quad, t));
    EXPECT_EQ(t.NumInt, 2);
    EXPECT_EQ(t.IndInt1[1], 1);
    EXPECT_NEAR(t.xInt[1], 2, 1e-12);
    EXPECT_NEAR(t.yInt[1], 1, 1e-12);
    IntersTwoCont r;
    // Swaps the two entries by rebuilding the table, which keeps each point together with its
    // segment indices on both contours.
    r.AddEntry(t.xInt[1], t.yInt[1], t.IndInt1[1], t.IndInt2[1]);
    r.AddEntry(t.xInt[0], t.yInt[0], t.IndInt1[0], t.IndInt2[0]);
    return r;
  }
};

// Counts pieces whose ends coincide within the tolerance of PointsEqual. Such a piece must be a
// line with L exactly 0; an arc with equal ends could be read as a whole turn.
int ZeroLengthPieces(const Contour& c) {
  int n = 0;
  for (int32_t k = 0; k < c.NumSegm; ++k) {
    const Segment& s = c.Segm[static_cast<size_t>(k)];
    if (PointsEqual(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1])) {
      ++n;
      EXPECT_TRUE(s.IsLine());
      EXPECT_EQ(s.L, 0);
    }
  }
  return n;
}

TEST(Boolean2D, CrossingAtTheEndOfALineWalkedForward) {
  const VertexCrossing f;
  // Between x = 0.5 and x = 2 the quadrilateral's height above y = 0 grows from 0.25 to 1, so the
  // overlap is 1.5 * 0.625 = 0.9375.
  const double overlap = 0.9375;  // the quadrilateral's part inside the square
  // Leaving (2, 1) forward: the union steps on to the next segment first, the subtraction
  // keeps a line of length 0 there.
  struct Case {
    Op op;
    int pieces;
    int zeroPieces;
    double area;
  };
  const double quadArea = SignedArea(f.quad);
  // The quadrilateral's area is 2.5 * 1.875 = 4.6875, giving 7.75 for the union and 3.0625 for the
  // subtraction. The subtraction's seventh piece is the one of length 0; without it the outline
  // has six.
  const Case cases[] = {{Op::Add, 8, 0, 4 + quadArea - overlap}, {Op::Subtract, 7, 1, 4 - overlap}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c.op));
    Outcome o;
    o.table = f.TableFromVertex();
    o.ok = Call(c.op, f.square, f.quad, o.table, o.conts);
    ExpectWellFormed(o);
    ASSERT_EQ(o.conts.NumCont, 1);
    EXPECT_EQ(o.conts.Cont[0].NumSegm, c.pieces);
    EXPECT_EQ(ZeroLengthPieces(o.conts.Cont[0]), c.zeroPieces);
    EXPECT_NEAR(SignedArea(o.conts.Cont[0]), c.area, 1e-12);
  }
}

// The D shape (a line and a half circle) and a triangle whose edge crosses it exactly where
// the arc ends. A crossing that rounding puts a hair past that end leaves nothing ahead on
// the arc: not a whole turn round it.
TEST(Boolean2D, CrossingAtTheFarEndOfAnArc) {
  const Contour d = DShape();
  const Contour triangle = Polyline({{-7, -1}, {-3, 1}, {-7, 1}}, true);
  IntersTwoCont clean;
  ASSERT_TRUE(DefineIntersections().RunIntersect(d, triangle, clean));
  ASSERT_EQ(clean.NumInt, 2);
  ASSERT_EQ(clean.IndInt1[0], 1);  // listed on the arc, whose end it is
  ASSERT_NEAR(clean.xInt[0], -5, 1e-12);
  Outcome common;
  // Each call gets its own copy of the table, since a successful boolean leaves NumInt at 0 and
  // the clean table is needed again below.
  common.table = clean;
  common.ok = Call(Op::Intersect, d, triangle, common.table, common.conts);
  ExpectWellFormed(common);
  const double overlap = RegionArea(common.conts);
  EXPECT_NEAR(overlap, 0.966463752662, 1e-9);

  for (const double pastEnd : {0.0, 5e-10}) {
    SCOPED_TRACE(pastEnd > 0 ? "past the end" : "at the end");
    Outcome o;
    o.table = clean;
    // The arc arrives at (-5, 0) from above, so a slightly negative y lies past its end. The shift
    // of 5e-10 is small enough for the point still to count as the arc's end.
    o.table.yInt[0] = -pastEnd;
    o.ok = Call(Op::Subtract, d, triangle, o.table, o.conts);
    ExpectWellFormed(o);
    ASSERT_EQ(o.conts.NumCont, 1);
    // The overlap comes from the unshifted table, so the tolerance is wider here than for the
    // exact cases, to absorb the moved crossing.
    EXPECT_NEAR(SignedArea(o.conts.Cont[0]), SignedArea(d) - overlap, 1e-8);
    // What is left of the arc at its end is a line of length 0; no arc piece turns further
    // than the half circle it comes from.
    EXPECT_EQ(ZeroLengthPieces(o.conts.Cont[0]), 1);
    for (const Segment& s : o.conts.Cont[0].Segm) {
      if (s.IsArc()) {
        // From an arc's beginning to its middle the distance is 2 * R * sin(turn / 4). With R = 5
        // a half circle gives 5 * sqrt(2), about 7.07, while a nearly whole turn would give almost
        // 10 and fail.
        EXPECT_LE(std::hypot(s.xyMid[0] - s.xyBeg[0], s.xyMid[1] - s.xyBeg[1]),
                  5 * std::sqrt(2) + 1e-9);
      }
    }
  }
}

TEST(Boolean2D, GuardEndsAWalkThatCannotReturnAndLeavesNoResult) {
  // Two squares touching at (1, 1), with a hand-made entry there.
  const Contour a = Square(0, 0, 1);
  const Contour b = Square(1, 1, 1);
  for (const int passedIn : {0, 2}) {
    IntersTwoCont t;
    // With a single entry there is no second crossing at which the walk could change back and
    // close its outline.
    t.AddEntry(1, 1, 2, 0);
    Contours out;
    // Runs once with an empty collection and once with two contours already in it. A walk that is
    // given up returns false and empties the collection, unlike refused input, which leaves it as
    // it was.
    for (int i = 0; i < passedIn; ++i) out.AddContour(Square(5 * i, 5, 1));
    EXPECT_FALSE(Boolean2D().BoolAdd(a, b, t, out));
    EXPECT_EQ(out.NumCont, 0);
    EXPECT_TRUE(out.Cont.empty());
  }
}

// --- Bad input --------------------------------------------------------------------------

struct BadCase {
  const char* name;
  // Receives valid, crossing inputs and breaks one of them in place, so that a refusal can be put
  // down to that change.
  std::function<void(Contour&, Contour&, IntersTwoCont&)> spoil;
  const char* mentions;  // in the error's description
};

TEST(Boolean2D, BadInputIsRefusedUntouched) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const BadCase cases[] = {
      {"empty table", [](Contour&, Contour&, IntersTwoCont& t) { t = IntersTwoCont{}; }, "empty"},
      {"table shorter than its count", [](Contour&, Contour&, IntersTwoCont& t) { t.NumInt = 3; },
       "NumInt"},
      {"IndInt1 past Cont1", [](Contour&, Contour&, IntersTwoCont& t) { t.IndInt1[1] = 4; },
       "IndInt1"},
      {"negative IndInt2", [](Contour&, Contour&, IntersTwoCont& t) { t.IndInt2[0] = -1; },
       "IndInt2"},
      {"open Cont1", [](Contour& a, Contour&, IntersTwoCont&) { a.Segm[3].xyEnd[0] = 0.5; },
       "not closed"},
      {"open Cont2",
       [](Contour&, Contour& b, IntersTwoCont&) {
         // The count and the vector are shortened together, so they still agree and only the
         // closure of the chain is broken.
         b.NumSegm = 2;
         b.Segm.resize(2);
       },
       "not closed"},
      {"arc of radius below 1e-6",
       [](Contour& a, Contour&, IntersTwoCont&) {
         // The end points stay as they were, so the chain is still closed and the radius is what
         // gets refused.
         a.Segm[0].SegType = "Arc";
         a.Segm[0].R = 5e-7;
       },
       "below 1e-6"},
      {"circle of radius 0",
       [](Contour&, Contour& b, IntersTwoCont&) {
         b = FromSegments({MakeCircle(2, 2, 1)});
         b.Segm[0].R = 0;
       },
       "R"},
      {"NaN coordinate", [&](Contour& a, Contour&, IntersTwoCont&) { a.Segm[2].xyBeg[1] = nan; },
       "finite"},
      {"infinite table point", [&](Contour&, Contour&, IntersTwoCont& t) { t.xInt[0] = inf; },
       "finite"},
      {"NaN line direction", [&](Contour&, Contour& b, IntersTwoCont&) { b.Segm[1].Alp[0] = nan; },
       "Alp"},
      {"no segments", [](Contour& a, Contour&, IntersTwoCont&) { a = Contour{}; }, "no segments"},
      {"unknown kind", [](Contour& a, Contour&, IntersTwoCont&) { a.Segm[1].SegType = "Ellipse"; },
       "Ellipse"},
      {"circle inside a chain",
       [](Contour& a, Contour&, IntersTwoCont&) { a.Segm[1] = MakeCircle(2, 1, 0.5); }, "Circle"},
  };
  for (const Op op : {Op::Add, Op::Subtract, Op::Intersect}) {
    for (const BadCase& c : cases) {
      SCOPED_TRACE(std::string(Name(op)) + ": " + c.name);
      Contour a = Square(0, 0, 2);
      Contour b = Square(1, 1, 2);
      IntersTwoCont t;
      ASSERT_TRUE(DefineIntersections().RunIntersect(a, b, t));
      t.TakePart = {true, false};
      c.spoil(a, b, t);
      Contours out;
      // A contour already in the output shows whether a refused call clears or adds to it.
      out.AddContour(Square(7, 7, 1));
      // Taken after the spoiling, so it records exactly what the call receives. Comparing text
      // also works for the NaN cases, where comparing the numbers would fail because NaN never
      // equals itself.
      const std::string before = Dump(a) + Dump(b) + Dump(t) + Dump(out.Cont[0]);
      try {
        Call(op, a, b, t, out);
        // Reached only when the call returns instead of throwing. The checks after the catch block
        // run either way.
        ADD_FAILURE() << "accepted";
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.Hr(), com::E_INVALIDARG);
        // The description must name the operation as well as the fault, so each of the three entry
        // points has to report under its own name.
        EXPECT_NE(e.Description().find(Name(op)), std::string::npos) << e.Description();
        EXPECT_NE(e.Description().find(c.mentions), std::string::npos) << e.Description();
      }
      EXPECT_EQ(out.NumCont, 1);
      ASSERT_EQ(out.Cont.size(), 1u);
      EXPECT_EQ(Dump(a) + Dump(b) + Dump(t) + Dump(out.Cont[0]), before);
    }
  }
}

TEST(Boolean2D, CreatedThroughTheFactory) {
  // Registration comes first so that the factory can find the class, both by its name and by its
  // class id.
  RegisterNcGeometry();
  auto& f = com::ObjectFactory::Instance();
  for (const char* name : {"NcGeometry.Boolean2D", "{21EF5C7C-D15A-40A4-8F0B-F02D701F7902}"}) {
    auto b = f.CreateAs<Boolean2D>(name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(b->ClassName(), "NcGeometry.Boolean2D");
    // Built anew for each object, because a successful BoolAdd uses up the table's entries.
    IntersTwoCont t;
    ASSERT_TRUE(DefineIntersections().RunIntersect(Square(0, 0, 2), Square(1, 1, 2), t));
    Contours out;
    EXPECT_TRUE(b->BoolAdd(Square(0, 0, 2), Square(1, 1, 2), t, out));
    EXPECT_EQ(out.NumCont, 1);
  }
}

}  // namespace
}  // namespace geometry
