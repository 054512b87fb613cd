// Contour offsets: the exact cases, the properties every result has, bad input, and a
// comparison with Clipper's flattened round offset on random contours.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <polyclipping/clipper.hpp>
#include <random>
#include <string>
#include <vector>

#include "CreateOffset.h"
#include "NcGeometry.h"
#include "ObjectFactory.h"
#include "OffsetChecks.h"
#include "OffsetCurves.h"
#include "OffsetTestSupport.h"
#include "RingFixture.h"

namespace {

using namespace offsettest;
using geometry::CreateOffset;
using geometry::testing::MakeArc;
using geometry::testing::MakeCircle;
using geometry::testing::MakeLine;

// In an expected result NaN marks a value that is not compared, and the tests of bad input feed it
// in as a coordinate or distance. It has to be recognised with std::isnan, since NaN equals
// nothing, itself included.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A value of its own is needed for "do not compare", because -1 is already what a corner arc is
// expected to carry in iSegmInit.
constexpr int kAnyInit = INT_MIN;

// ---- the sources ----

Contour RectR() {
  // Counter-clockwise, so the source indices 0 to 3 are the bottom, right, top and left sides, the
  // order in which Rect lists a counter-clockwise result.
  return Poly({{0, 0}, {100, 0}, {100, 60}, {0, 60}, {0, 0}});
}
// The same rectangle run clockwise from the same corner: its indices 0 to 3 are the left, top,
// right and bottom sides.
Contour RectRcw() {
  return Poly({{0, 0}, {0, 60}, {100, 60}, {100, 0}, {0, 0}});
}

// Lines have the even indices and corner arcs the odd ones. The arcs have radius 10 and bulge
// outwards, so an inward offset shrinks them and at 10 they are gone, while an outward one makes
// them larger.
Contour FilletF() {
  return geometry::testing::FromSegments(
      {MakeLine(10, 0, 90, 0), MakeArc(90, 10, 90, 0, 100, 10, 10, 1), MakeLine(100, 10, 100, 50),
       MakeArc(90, 50, 100, 50, 90, 60, 10, 1), MakeLine(90, 60, 10, 60),
       MakeArc(10, 50, 10, 60, 0, 50, 10, 1), MakeLine(0, 50, 0, 10),
       MakeArc(10, 10, 0, 10, 10, 0, 10, 1)});
}

// A frame 10 wide round a cavity of 20 by 20, open to the right through a slot 4 wide between y =
// 18 and y = 22. An outward offset of more than 2 closes the slot and leaves the cavity as a loop
// of its own.
Contour ShapeC() {
  return Poly({{0, 0},
               {40, 0},
               {40, 18},
               {30, 18},
               {30, 10},
               {10, 10},
               {10, 30},
               {30, 30},
               {30, 22},
               {40, 22},
               {40, 40},
               {0, 40},
               {0, 0}});
}

// A block of 50 by 30 with a neck 4 wide on top, from x = 23 to 27. An inward offset of more than
// 2 leaves no room in the neck, and what remains is the block with a notch where the neck joined
// it.
Contour PocketP() {
  return Poly({{0, 0}, {50, 0}, {50, 30}, {27, 30}, {27, 50}, {23, 50}, {23, 30}, {0, 30}, {0, 0}});
}

// Two half circles of radius 5 joined by lines of length 20. The shape is 10 high throughout its
// straight part, so 5 is the inward distance at which nothing is left.
Contour StadiumS() {
  return geometry::testing::FromSegments({MakeLine(0, -5, 20, -5),
                                          MakeArc(20, 0, 20, -5, 20, 5, 5, 1),
                                          MakeLine(20, 5, 0, 5), MakeArc(0, 0, 0, 5, 0, -5, 5, 1)});
}

// A rectangle whose top right corner is rounded with a radius of only 0.001. Inwards the arc
// vanishes at once; outwards it becomes an arc of ordinary size that still belongs to source
// segment 2.
Contour TinyArcT() {
  return geometry::testing::FromSegments(
      {MakeLine(0, 0, 100, 0), MakeLine(100, 0, 100, 59.999),
       MakeArc(99.999, 59.999, 100, 59.999, 99.999, 60, 0.001, 1), MakeLine(99.999, 60, 0, 60),
       MakeLine(0, 60, 0, 0)});
}

// An open zigzag of right-angled corners, where click chooses the side: 1 is the left of travel
// and -1 the right.
Contour ZigZ(int16_t click) {
  return Poly({{0, 0}, {10, 10}, {20, 0}, {30, 10}, {40, 0}}, click);
}
// Steep spikes 20 high whose tips are 4 apart. At a distance of 3 there is no room between
// neighbouring flanks, so most of the offset lines have to disappear.
Contour DeepD(int16_t click) {
  return Poly({{0, 0}, {2, 20}, {4, 0}, {6, 20}, {8, 0}}, click);
}
Contour CircleO() {
  return geometry::testing::FromSegments({MakeCircle(0, 0, 10)});
}

// ---- expected results ----

struct ExpSeg {
  std::string type;
  P a, b;
  // A centre or radius left at NaN, a rot of 0 and an init of kAnyInit are skipped in the
  // comparison, so a line needs no more than its two ends.
  P c{kNaN, kNaN};
  double r = kNaN;
  int rot = 0;
  int init = kAnyInit;
};

ExpSeg L(P a, P b, int init = kAnyInit) {
  return {"Line", a, b, {kNaN, kNaN}, kNaN, 0, init};
}
ExpSeg A(P c, double r, int rot, P a, P b, int init = kAnyInit) {
  return {"Arc", a, b, c, r, rot, init};
}

struct ExpCont {
  std::string conType;
  std::vector<ExpSeg> segs;
  double area = kNaN;  // signed: positive counter-clockwise
  bool closed = true;
};

// One case of the table: a source, the arguments for RunOffset and what must come back. Where ok
// is false, conts is empty, because a refused or vanished offset leaves no contours.
struct Row {
  std::string name;
  Contour src;
  std::string direction;
  double d;
  int16_t lineLineInt;
  bool ok;
  std::vector<ExpCont> conts;
};

// inits holds the source index expected for each side in order of travel from lo, and must have
// four entries. Counter-clockwise the sides come bottom, right, top, left; clockwise they come
// left, top, right, bottom.
std::vector<ExpSeg> Rect(P lo, P hi, std::vector<int> inits, bool ccw = true) {
  if (ccw)
    return {L(lo, {hi.x, lo.y}, inits[0]), L({hi.x, lo.y}, hi, inits[1]),
            L(hi, {lo.x, hi.y}, inits[2]), L({lo.x, hi.y}, lo, inits[3])};
  return {L(lo, {lo.x, hi.y}, inits[0]), L({lo.x, hi.y}, hi, inits[1]),
          L(hi, {hi.x, lo.y}, inits[2]), L({hi.x, lo.y}, lo, inits[3])};
}

// Each side moved out by 5, followed by a quarter circle about the corner at its end. The arcs
// carry -1 because no source segment runs there.
std::vector<ExpSeg> RoundedR() {
  return {L({0, -5}, {100, -5}, 0),  A({100, 0}, 5, 1, {100, -5}, {105, 0}, -1),
          L({105, 0}, {105, 60}, 1), A({100, 60}, 5, 1, {105, 60}, {100, 65}, -1),
          L({100, 65}, {0, 65}, 2),  A({0, 60}, 5, 1, {0, 65}, {-5, 60}, -1),
          L({-5, 60}, {-5, 0}, 3),   A({0, 0}, 5, 1, {-5, 0}, {0, -5}, -1)};
}

// The two arguments belong together as r = 10 - k: an inward offset of 4 has k = 4 and r = 6, an
// outward one of 5 has k = -5 and r = 15.
std::vector<ExpSeg> FilletOffset(double k, double r) {  // k: where the lines lie, r: arc radius
  return {L({10, k}, {90, k}, 0),
          A({90, 10}, r, 1, {90, k}, {100 - k, 10}, 1),
          L({100 - k, 10}, {100 - k, 50}, 2),
          A({90, 50}, r, 1, {100 - k, 50}, {90, 60 - k}, 3),
          L({90, 60 - k}, {10, 60 - k}, 4),
          A({10, 50}, r, 1, {10, 60 - k}, {k, 50}, 5),
          L({k, 50}, {k, 10}, 6),
          A({10, 10}, r, 1, {k, 10}, {10, k}, 7)};
}

std::vector<Row> Rows() {
  std::vector<Row> rows;
  const double e = 5.00001;
  rows.push_back({"R inward",
                  RectR(),
                  "Internal",
                  e,
                  1,
                  true,
                  {{"External", Rect({e, e}, {100 - e, 60 - e}, {0, 1, 2, 3}),
                    (100 - 2 * e) * (60 - 2 * e)}}});
  rows.push_back({"R clockwise inward",
                  RectRcw(),
                  "Internal",
                  e,
                  1,
                  true,
                  {{"External", Rect({e, e}, {100 - e, 60 - e}, {0, 1, 2, 3}, false),
                    -(100 - 2 * e) * (60 - 2 * e)}}});
  // The area is 6000 for the rectangle, 320 * 5 = 1600 for the strips along its sides and 25π =
  // 78.5398 for the four quarter circles, together 7678.5398.
  for (int16_t mode : {1, 2, 20})
    rows.push_back({"R outward round " + std::to_string(mode),
                    RectR(),
                    "External",
                    5,
                    mode,
                    true,
                    {{"External", RoundedR(), 7678.5398}}});
  // Both modes outside the round ones give plain sharp corners, so the result is a rectangle grown
  // by 5 on each side with no corner arcs.
  for (int16_t mode : {0, -1})
    rows.push_back({"R outward sharp " + std::to_string(mode),
                    RectR(),
                    "External",
                    5,
                    mode,
                    true,
                    {{"External", Rect({-5, -5}, {105, 65}, {0, 1, 2, 3}), 110 * 70}}});
  rows.push_back({"R outward tiny sharp",
                  RectR(),
                  "External",
                  1e-4,
                  0,
                  true,
                  {{"External", Rect({-1e-4, -1e-4}, {100.0001, 60.0001}, {0, 1, 2, 3})}}});
  // The rectangle is 60 high, so at 29.999 a strip only 0.002 high is left. It must still come
  // back with all four sides, not be taken for rounding.
  rows.push_back({"R nearly collapsed",
                  RectR(),
                  "Internal",
                  29.999,
                  1,
                  true,
                  {{"External", Rect({29.999, 29.999}, {70.001, 30.001}, {0, 1, 2, 3})}}});
  // At exactly half the height the top and bottom sides fall onto one line. A loop without area is
  // no result, so the answer is false here just as it is beyond this distance.
  rows.push_back({"R collapsed", RectR(), "Internal", 30, 1, false, {}});
  rows.push_back({"R beyond collapse", RectR(), "Internal", 30.000001, 1, false, {}});
  // The lines enclose 92 by 52 = 4784, and rounding four corners with radius 6 takes off (4 - π) *
  // 36 = 30.9027, which leaves 4753.0973.
  rows.push_back({"F inward 4",
                  FilletF(),
                  "Internal",
                  4,
                  1,
                  true,
                  {{"External", FilletOffset(4, 6), 4753.0973}}});
  // The arcs have shrunk to their centres, so the lines now meet in plain corners and the odd
  // source indices are absent from the result.
  rows.push_back({"F inward 10",
                  FilletF(),
                  "Internal",
                  10,
                  1,
                  true,
                  {{"External", Rect({10, 10}, {90, 50}, {0, 2, 4, 6})}}});
  rows.push_back({"F inward 12",
                  FilletF(),
                  "Internal",
                  12,
                  1,
                  true,
                  {{"External", Rect({12, 12}, {88, 48}, {0, 2, 4, 6})}}});
  // Outwards the arcs grow to radius 15: 110 by 70 = 7700 less (4 - π) * 225 = 193.1417 gives
  // 7506.8583.
  rows.push_back({"F outward 5",
                  FilletF(),
                  "External",
                  5,
                  1,
                  true,
                  {{"External", FilletOffset(-5, 15), 7506.8583}}});
  // The arcs about the two mouth corners of the slot meet halfway, at y = 20. Each centre is 2
  // from that line, so the arcs reach it √(9 - 4) = 2.236068 from the corners: x = 42.236068
  // outside and 27.763932 in the cavity. The outer loop comes first, and the cavity's loop has the
  // type "Internal" though it runs the same way.
  rows.push_back({"C outward 3",
                  ShapeC(),
                  "External",
                  3,
                  1,
                  true,
                  {{"External",
                    {L({0, -3}, {40, -3}, 0), A({40, 0}, 3, 1, {40, -3}, {43, 0}, -1),
                     L({43, 0}, {43, 18}, 1), A({40, 18}, 3, 1, {43, 18}, {42.236068, 20}, -1),
                     A({40, 22}, 3, 1, {42.236068, 20}, {43, 22}, -1), L({43, 22}, {43, 40}, 9),
                     A({40, 40}, 3, 1, {43, 40}, {40, 43}, -1), L({40, 43}, {0, 43}, 10),
                     A({0, 40}, 3, 1, {0, 43}, {-3, 40}, -1), L({-3, 40}, {-3, 0}, 11),
                     A({0, 0}, 3, 1, {-3, 0}, {0, -3}, -1)},
                    2107.3140},
                   {"Internal",
                    {L({27, 13}, {27, 18}, 3), A({30, 18}, 3, -1, {27, 18}, {27.763932, 20}, -1),
                     A({30, 22}, 3, -1, {27.763932, 20}, {27, 22}, -1), L({27, 22}, {27, 27}, 7),
                     L({27, 27}, {13, 27}, 6), L({13, 27}, {13, 13}, 5), L({13, 13}, {27, 13}, 4)},
                    196.9603}}});
  // The corners where the neck joins the block stand 4 apart, so their arcs of radius 3 cross at x
  // = 25, at a height of 30 - √5 = 27.763932. Source segments 3, 4 and 5, the sides and top of the
  // neck, leave no trace.
  rows.push_back({"P inward 3",
                  PocketP(),
                  "Internal",
                  3,
                  1,
                  true,
                  {{"External",
                    {L({3, 3}, {47, 3}, 0), L({47, 3}, {47, 27}, 1), L({47, 27}, {27, 27}, 2),
                     A({27, 30}, 3, -1, {27, 27}, {25, 27.763932}, -1),
                     A({23, 30}, 3, -1, {25, 27.763932}, {23, 27}, -1), L({23, 27}, {3, 27}, 6),
                     L({3, 27}, {3, 3}, 7)},
                    1056.9603}}});
  rows.push_back({"S inward 4",
                  StadiumS(),
                  "Internal",
                  4,
                  1,
                  true,
                  {{"External",
                    {L({0, -1}, {20, -1}, 0), A({20, 0}, 1, 1, {20, -1}, {20, 1}, 1),
                     L({20, 1}, {0, 1}, 2), A({0, 0}, 1, 1, {0, 1}, {0, -1}, 3)}}}});
  // The half circles shrink to points and the two lines fall together, so only a line without area
  // would remain, and that counts as no room.
  rows.push_back({"S inward 5", StadiumS(), "Internal", 5, 1, false, {}});
  rows.push_back({"S inward 6", StadiumS(), "Internal", 6, 1, false, {}});
  rows.push_back({"T inward",
                  TinyArcT(),
                  "Internal",
                  5,
                  1,
                  true,
                  {{"External", Rect({5, 5}, {95, 55}, {0, 1, 3, 4})}}});
  // The small arc grows to 0.001 + 5 = 5.001 about its own centre. It keeps source index 2, unlike
  // the three corner arcs beside it, which have radius 5 and carry -1.
  rows.push_back({"T outward",
                  TinyArcT(),
                  "External",
                  5,
                  1,
                  true,
                  {{"External",
                    {L({0, -5}, {100, -5}, 0), A({100, 0}, 5, 1, {100, -5}, {105, 0}, -1),
                     L({105, 0}, {105, 59.999}, 1),
                     A({99.999, 59.999}, 5.001, 1, {105, 59.999}, {99.999, 65}, 2),
                     L({99.999, 65}, {0, 65}, 3), A({0, 60}, 5, 1, {0, 65}, {-5, 60}, -1),
                     L({-5, 60}, {-5, 0}, 4), A({0, 0}, 5, 1, {-5, 0}, {0, -5}, -1)}}}});
  rows.push_back({"T outward sharp",
                  TinyArcT(),
                  "External",
                  5,
                  0,
                  true,
                  {{"External",
                    {L({-5, -5}, {105, -5}, 0), L({105, -5}, {105, 59.999}, 1),
                     A({99.999, 59.999}, 5.001, 1, {105, 59.999}, {99.999, 65}, 2),
                     L({99.999, 65}, {-5, 65}, 3), L({-5, 65}, {-5, -5}, 4)}}}});
  // Shared by three rows, since an open source takes its side from ClickDirection and not from the
  // side text, and 0 counts as 1. Left of travel the peaks are outer corners and get clockwise
  // arcs, while in the valley at (20, 0) the offset lines cross, 2 * √2 = 2.828427 above it.
  const ExpCont zLeft{
      "External",
      {L({-1.414214, 1.414214}, {8.585786, 11.414214}, 0),
       A({10, 10}, 2, -1, {8.585786, 11.414214}, {11.414214, 11.414214}, -1),
       L({11.414214, 11.414214}, {20, 2.828427}, 1), L({20, 2.828427}, {28.585786, 11.414214}, 2),
       A({30, 10}, 2, -1, {28.585786, 11.414214}, {31.414214, 11.414214}, -1),
       L({31.414214, 11.414214}, {41.414214, 1.414214}, 3)},
      kNaN,
      false};
  rows.push_back({"Z left", ZigZ(1), "Internal", 2, 1, true, {zLeft}});
  rows.push_back({"Z left, side text External", ZigZ(1), "External", 2, 1, true, {zLeft}});
  rows.push_back({"Z ClickDirection 0 counts as 1", ZigZ(0), "Internal", 2, 1, true, {zLeft}});
  // On the right the roles change: the peaks become inner corners, with the crossings 2.828427
  // below them at 7.171573, and the valley gets the arc, which is now counter-clockwise.
  rows.push_back(
      {"Z right",
       ZigZ(-1),
       "Internal",
       2,
       1,
       true,
       {{"External",
         {L({1.414214, -1.414214}, {10, 7.171573}, 0), L({10, 7.171573}, {18.585786, -1.414214}, 1),
          A({20, 0}, 2, 1, {18.585786, -1.414214}, {21.414214, -1.414214}, -1),
          L({21.414214, -1.414214}, {30, 7.171573}, 2),
          L({30, 7.171573}, {38.585786, -1.414214}, 3)},
         kNaN,
         false}}});
  // The lines beside a peak run on until they cross at 10 + 2 * √2 = 12.828427, which is 1.41
  // times the distance from the tip and so within the limit of twice the distance.
  rows.push_back({"Z left sharp",
                  ZigZ(1),
                  "Internal",
                  2,
                  0,
                  true,
                  {{"External",
                    {L({-1.414214, 1.414214}, {10, 12.828427}), L({10, 12.828427}, {20, 2.828427}),
                     L({20, 2.828427}, {30, 12.828427}), L({30, 12.828427}, {41.414214, 1.414214})},
                    kNaN,
                    false}}});
  for (int16_t mode : {1, 0}) {
    // Between the spikes there is no room for 3, so of the right side only an arc below the middle
    // valley (4, 0) remains. It ends at x = 2 and x = 6, because beyond them the chain's ends (0,
    // 0) and (8, 0) are nearer. Both ends lie √(9 - 4) = 2.236068 below the axis.
    rows.push_back(
        {"D right " + std::to_string(mode),
         DeepD(-1),
         "Internal",
         3,
         mode,
         true,
         {{"External", {A({4, 0}, 3, 1, {2, -2.236068}, {6, -2.236068}, -1)}, kNaN, false}}});
    // Mode 0 expects the same arcs as mode 1. The flanks of a spike are so steep that lines run on
    // to their crossing would meet about 30 from the tip, ten times the distance, so the corner is
    // rounded instead. The arcs about the tips (2, 20) and (6, 20) meet at x = 4, 2.236068 above
    // them.
    rows.push_back({"D left " + std::to_string(mode),
                    DeepD(1),
                    "Internal",
                    3,
                    mode,
                    true,
                    {{"External",
                      {L({-2.985112, 0.298511}, {-0.985112, 20.298511}, 0),
                       A({2, 20}, 3, -1, {-0.985112, 20.298511}, {4, 22.236068}, -1),
                       A({6, 20}, 3, -1, {4, 22.236068}, {8.985112, 20.298511}, -1),
                       L({8.985112, 20.298511}, {10.985112, 0.298511}, 3)},
                      kNaN,
                      false}}});
  }
  // A circle's offset is again a Circle, with the same centre and the radius changed by the
  // distance. Its start and end are one point, here still at angle 0 as in the expected source.
  rows.push_back({"O outward",
                  CircleO(),
                  "External",
                  5,
                  1,
                  true,
                  {{"External", {{"Circle", {15, 0}, {15, 0}, {0, 0}, 15, 1, 0}}}}});
  rows.push_back({"O inward",
                  CircleO(),
                  "Internal",
                  5,
                  1,
                  true,
                  {{"External", {{"Circle", {5, 0}, {5, 0}, {0, 0}, 5, 1, 0}}}}});
  rows.push_back({"O inward to nothing", CircleO(), "Internal", 10, 1, false, {}});
  return rows;
}

void ExpectPoint(const std::array<double, 3>& got, P want, const char* what) {
  // The table's coordinates are written with six decimals, which sets the tolerance. Only x and y
  // are compared; the height has a test of its own.
  EXPECT_NEAR(got[0], want.x, 1e-6) << what;
  EXPECT_NEAR(got[1], want.y, 1e-6) << what;
}

void ExpectContour(const Contour& got, const ExpCont& want) {
  EXPECT_EQ(got.ConType, want.conType);
  EXPECT_EQ(got.Closed, want.closed);
  // Fatal, because the loop below uses the expected count to index the segments that were
  // received.
  ASSERT_EQ(got.NumSegm, static_cast<int32_t>(want.segs.size()));
  for (size_t i = 0; i < want.segs.size(); ++i) {
    SCOPED_TRACE("segment " + std::to_string(i));
    const Segment& s = got.Segm[i];
    const ExpSeg& w = want.segs[i];
    EXPECT_EQ(s.SegType, w.type);
    ExpectPoint(s.xyBeg, w.a, "start");
    ExpectPoint(s.xyEnd, w.b, "end");
    if (!std::isnan(w.c.x)) ExpectPoint(s.xyCent, w.c, "centre");
    if (!std::isnan(w.r)) {
      EXPECT_NEAR(s.R, w.r, 1e-6);
    }
    if (w.rot != 0) {
      EXPECT_EQ(s.Rot, w.rot);
    }
    if (w.init != kAnyInit) {
      EXPECT_EQ(s.iSegmInit, w.init);
    }
  }
  if (!std::isnan(want.area)) {
    EXPECT_NEAR(Area(got), want.area, 1e-4);
  }
}

// The row's name stands for it in test listings, which stay the same run to run.
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class OffsetCases : public ::testing::TestWithParam<Row> {};

// Runs one row of the table. The exact comparison shows that the expected pieces came back in the
// expected order; the property checks then go over the same result without using the expected
// figures.
TEST_P(OffsetCases, GivesTheExactContoursAndEveryProperty) {
  const Row& row = GetParam();
  Contour src = row.src;
  const Contour before = src;
  Contours conts;
  for (int i = 0; i < 3; ++i) conts.AddContour(RectR());  // whatever the caller left there goes
  CreateOffset off;
  bool ok = off.RunOffset(src, row.direction, row.d, "Single", row.lineLineInt, conts);
  EXPECT_EQ(geometry::testing::Dump(src), geometry::testing::Dump(before)) << "the source changed";
  ASSERT_EQ(ok, row.ok);
  // Must stop here when the counts differ, since the contours are then compared index by index.
  ASSERT_EQ(conts.NumCont, static_cast<int32_t>(row.conts.size()));
  for (size_t i = 0; i < row.conts.size(); ++i) {
    SCOPED_TRACE("contour " + std::to_string(i));
    ExpectContour(conts.Cont[i], row.conts[i]);
  }
  CheckOffsetProperties(src, row.direction, row.d, row.lineLineInt, conts);
}

INSTANTIATE_TEST_SUITE_P(Table, OffsetCases, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           // googletest takes only letters, digits and underscores in a test name,
                           // so other characters become underscores. Different names could then
                           // read alike, so the index is added: "R outward sharp -1" becomes
                           // R_outward_sharp__1_6.
                           std::string n;
                           for (char ch : info.param.name)
                             n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return n + "_" + std::to_string(info.index);
                         });

TEST(Offset, ArcsCarryConsistentMidPointsAndRotation) {
  Contours conts;
  ASSERT_TRUE(CreateOffset().RunOffset(DeepD(-1), "Internal", 3, "Single", 1, conts));
  // This offset is a single arc of radius 3 about (4, 0) that runs below its centre, so its middle
  // must be the lowest point, (4, -3).
  const Segment& arc = conts.Cont[0].Segm[0];
  ExpectPoint(arc.xyMid, {4, -3}, "mid point");
  // A start, an end and a centre fit two arcs, one each way round. The direction worked out from
  // start and middle has to agree with Rot, or readers that use one and readers that use the other
  // would run different arcs.
  EXPECT_EQ(geometry::ArcDirectionSign(arc.xyBeg[0], arc.xyBeg[1], arc.xyMid[0], arc.xyMid[1],
                                       arc.xyCent[0], arc.xyCent[1], arc.R),
            arc.Rot);
  EXPECT_EQ(conts.Cont[0].ClickDirection, -1);
}

TEST(Offset, ResultFieldsAreFreshAndPlainFieldsCopied) {
  Contour src = FilletF();
  // Each field gets a value different from the one expected in the result, so a field wrongly
  // copied, or wrongly reset, shows up.
  src.GrID = 77;
  src.OffsetID = 5;
  src.ParentIndex = 3;
  src.TakePart = true;
  for (Segment& s : src.Segm) {
    s.UpDown = 1;
    s.GCodeStr = "G1";
    s.SegID = 9;
    s.Parent = 4;
    s.TakePart = true;
  }
  // Segment 0 gets an ID of its own, which shows that the plain fields come from the matching
  // source segment and not from some other one.
  src.Segm[0].SegID = 11;
  Contours conts;
  ASSERT_TRUE(CreateOffset().RunOffset(src, "External", 5, "Single", 1, conts));
  const Contour& c = conts.Cont[0];
  EXPECT_EQ(c.GrID, 0);
  EXPECT_EQ(c.OffsetID, 0);
  EXPECT_EQ(c.ParentIndex, -1);
  EXPECT_FALSE(c.TakePart);
  EXPECT_EQ(c.Segm[0].SegID, 11);
  EXPECT_EQ(c.Segm[1].SegID, 9);
  for (const Segment& s : c.Segm) {
    EXPECT_EQ(s.UpDown, 1);
    EXPECT_EQ(s.GCodeStr, "G1");
    EXPECT_EQ(s.Parent, 0);
    EXPECT_FALSE(s.TakePart);
  }
  // The box of the result is worked out afresh: the source spans 0 to 100 by 0 to 60, and each
  // side moves out by 5.
  EXPECT_NEAR(c.xMin, -5, 1e-9);
  EXPECT_NEAR(c.yMin, -5, 1e-9);
  EXPECT_NEAR(c.xMax, 105, 1e-9);
  EXPECT_NEAR(c.yMax, 65, 1e-9);
}

TEST(Offset, CornerArcsCopyTheSegmentBeforeThem) {
  Contour src = RectR();
  for (int i = 0; i < 4; ++i) src.Segm[i].SegID = 100 + i;
  Contours conts;
  ASSERT_TRUE(CreateOffset().RunOffset(src, "External", 5, "Single", 1, conts));
  const Contour& c = conts.Cont[0];
  for (int i = 0; i < 4; ++i) {
    // The result alternates line, corner arc, line, so source line i is at 2 * i and the arc after
    // it at 2 * i + 1. The arc has no source segment of its own and borrows the fields of the line
    // that leads into it.
    EXPECT_EQ(c.Segm[2 * i].SegID, 100 + i);
    EXPECT_EQ(c.Segm[2 * i + 1].SegID, 100 + i);
  }
}

// A quarter circle's bulge written with six decimals turns a hair more than its lines: the
// offset's corners there are no arcs too short to write (a control runs an arc whose two
// written ends are one point as a whole circle).
TEST(Offset, CornersTurnedByAHairAreLinesNotArcs) {
  // An exact quarter turn has the bulge tan(π/8) = 0.41421356. Six decimals round it up, and the
  // arc then turns about 1.5e-6 rad too far, shared between its two joints.
  const double theta = 4 * std::atan(0.414214);  // a little over a quarter turn
  const Contour src = geometry::testing::FromSegments(
      {MakeLine(0, 0, 50, 0), geometry::testing::MakeArcOnChord(50, 0, 55, 5, theta, 1),
       MakeLine(55, 5, 55, 40), MakeLine(55, 40, 0, 40), MakeLine(0, 40, 0, 0)});
  for (const char* side : {"Internal", "External"})
    for (int16_t lineLineInt : {1, 0}) {
      SCOPED_TRACE(std::string(side) + " " + std::to_string(lineLineInt));
      Contours conts;
      ASSERT_TRUE(CreateOffset().RunOffset(src, side, 3, "Single", lineLineInt, conts));
      ASSERT_EQ(conts.NumCont, 1);
      for (const Segment& s : conts.Cont[0].Segm)
        if (s.SegType == "Arc") {
          // At a distance of 3 half of that excess would make a corner arc about 2e-6 long, far
          // under this limit, while an arc round a real right-angled corner has a chord of 3 * √2
          // = 4.24.
          EXPECT_GT(std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]), 1e-2);
        }
      CheckOffsetProperties(src, side, 3, lineLineInt, conts);
    }
}

TEST(Offset, BelowTheSmallestDistanceTheSourceComesBack) {
  Contours conts;
  Contour src = FilletF();
  ASSERT_TRUE(CreateOffset().RunOffset(src, "Internal", 5e-7, "Single", 1, conts));
  ASSERT_EQ(conts.NumCont, 1);
  ASSERT_EQ(conts.Cont[0].NumSegm, 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(conts.Cont[0].Segm[i].iSegmInit, i);
    // Compared for equality, without a tolerance: at this distance the points must be the source's
    // own and not recomputed ones.
    EXPECT_EQ(conts.Cont[0].Segm[i].xyBeg, src.Segm[i].xyBeg);
  }
}

TEST(Offset, SideTextsOtherThanExternalGoInwards) {
  // Only the exact text "External" goes outwards. An empty text, other capitals or another word
  // all give the inner rectangle of 90 by 50.
  for (const char* text : {"", "external", "Inside", "Internal"}) {
    Contours conts;
    ASSERT_TRUE(CreateOffset().RunOffset(RectR(), text, 5, "Single", 1, conts)) << text;
    EXPECT_NEAR(Area(conts.Cont[0]), 90 * 50, 1e-6) << text;
  }
  Contours conts;
  // Distance -5 works as 5, and the side still comes from the text alone. Mode 0 has sharp
  // corners, so the area is that of the full rectangle of 110 by 70.
  ASSERT_TRUE(CreateOffset().RunOffset(RectR(), "External", -5, "Other", 0, conts));
  EXPECT_NEAR(Area(conts.Cont[0]), 110 * 70, 1e-6) << "a negative value uses its size";
}

TEST(Offset, ZIsCarriedFromTheSource) {
  Contour src = RectR();
  // The whole source lies at one height, so the new corner arcs, which have no source segment, can
  // be held to that height as well.
  for (Segment& s : src.Segm) s.xyBeg[2] = s.xyEnd[2] = -2.5;
  Contours conts;
  ASSERT_TRUE(CreateOffset().RunOffset(src, "External", 1, "Single", 1, conts));
  for (const Segment& s : conts.Cont[0].Segm) {
    EXPECT_EQ(s.xyBeg[2], -2.5);
    EXPECT_EQ(s.xyEnd[2], -2.5);
  }
}

TEST(Offset, OpenSourceCrossingItselfGivesOpenPiecesThenItsLoop) {
  // The chain crosses itself at (10, 0) and encloses the square (10, 0)-(20, 20); to its
  // left lies that square's inside.
  Contour hook = Poly({{0, 0}, {20, 0}, {20, 20}, {10, 20}, {10, -10}}, 1);
  Contours conts;
  ASSERT_TRUE(CreateOffset().RunOffset(hook, "Internal", 1, "Single", 1, conts));
  // Fatal, since the three contours are reached by index below. The crossing splits the chain into
  // the part before it, the part after it and the loop between them, and open pieces are listed
  // ahead of loops.
  ASSERT_EQ(conts.NumCont, 3);
  EXPECT_FALSE(conts.Cont[0].Closed);
  EXPECT_FALSE(conts.Cont[1].Closed);
  EXPECT_TRUE(conts.Cont[2].Closed);
  // The open pieces in the order of the chain: the one before the crossing first.
  ExpectPoint(conts.Cont[0].Segm[0].xyBeg, {0, 1}, "first piece start");
  EXPECT_EQ(conts.Cont[0].Segm[0].iSegmInit, 0);
  EXPECT_EQ(conts.Cont[1].Segm[conts.Cont[1].NumSegm - 1].iSegmInit, 3);
  // The last line runs downwards, so its left is towards larger x: its end (10, -10) moves to (11,
  // -10).
  ExpectPoint(conts.Cont[1].Segm[conts.Cont[1].NumSegm - 1].xyEnd, {11, -10}, "last piece end");
  // The loop inside the square, 1 from its sides.
  EXPECT_NEAR(std::abs(Area(conts.Cont[2])), 8 * 18, 1e-6);
  for (const Contour& c : conts.Cont) EXPECT_EQ(c.ConType, "External");
  CheckOffsetProperties(hook, "Internal", 1, 1, conts);
}

// ---- bad input ----

TEST(Offset, BadInputFailsCleanly) {
  struct Bad {
    std::string what;
    Contour src;
    double d;
  };
  std::vector<Bad> bad;
  bad.push_back({"no segments", Contour{}, 5});
  Contour big = RectR();
  // The rectangle holds four segments, so a count of 7 would lead past the end of the array if it
  // were believed.
  big.NumSegm = 7;
  bad.push_back({"count beyond the array", big, 5});
  Contour negative = RectR();
  negative.NumSegm = -1;
  bad.push_back({"negative count", negative, 5});
  Contour nan = RectR();
  nan.Segm[2].xyEnd[1] = kNaN;
  bad.push_back({"NaN coordinate", nan, 5});
  Contour zeroR = StadiumS();
  zeroR.Segm[1].R = 0;
  bad.push_back({"arc with R 0", zeroR, 1});
  Contour gap = RectR();
  // Only the start of segment 2 moves, while the end of segment 1 stays, so the chain is broken at
  // that joint.
  gap.Segm[2].xyBeg[0] += 0.1;
  bad.push_back({"gap of 0.1", gap, 5});
  Contour spline = RectR();
  spline.Segm[1].SegType = "Spline";
  bad.push_back({"unknown kind", spline, 5});
  bad.push_back({"NaN distance", RectR(), kNaN});
  bad.push_back({"infinite distance", RectR(), std::numeric_limits<double>::infinity()});
  for (const Bad& b : bad) {
    Contour src = b.src;
    const Contour before = src;
    Contours conts;
    // The target starts out filled, so the empty result asked for below proves that a failed call
    // clears what the caller passed in.
    conts.AddContour(RectR());
    EXPECT_FALSE(CreateOffset().RunOffset(src, "Internal", b.d, "Single", 1, conts)) << b.what;
    EXPECT_EQ(conts.NumCont, 0) << b.what;
    EXPECT_TRUE(conts.Cont.empty()) << b.what;
    EXPECT_EQ(geometry::testing::Dump(src), geometry::testing::Dump(before)) << b.what;
  }
}

// An input that cannot be offset says what is wrong with it, naming the segment, so that a
// caller never reports it as an offset that found no room; an offset that finds no room
// from a usable input leaves no failure.
TEST(Offset, AnUnusableInputSaysWhatIsWrongAndNoRoomSaysNothing) {
  // Pairs an input with the exact text of the failure it must leave. The text is compared as a
  // whole, so a change of wording in the offset has to be made here too.
  struct Case {
    std::string what;
    Contour src;
    double d;
    std::string why;  // empty: no failure, only no result
  };
  std::vector<Case> cases;
  cases.push_back({"no segments", Contour{}, 5, "the contour has no segments"});
  Contour big = RectR();
  big.NumSegm = 7;
  cases.push_back({"count beyond the array", big, 5, "the contour counts 7 segments but holds 4"});
  Contour nanEnd = RectR();
  nanEnd.Segm[2].xyEnd[1] = kNaN;
  // The messages count segments from 1: the damaged Segm[2] is reported as segment 3.
  cases.push_back({"NaN end", nanEnd, 5, "segment 3 has a coordinate that is not a finite number"});
  Contour infBegin = RectR();
  infBegin.Segm[0].xyBeg[0] = std::numeric_limits<double>::infinity();
  cases.push_back(
      {"infinite start", infBegin, 5, "segment 1 has a coordinate that is not a finite number"});
  Contour nanCentre = StadiumS();
  nanCentre.Segm[1].xyCent[0] = kNaN;
  cases.push_back(
      {"NaN centre", nanCentre, 1, "segment 2 has a centre or radius that is not a finite number"});
  Contour zeroR = StadiumS();
  zeroR.Segm[1].R = 0;
  cases.push_back({"arc with R 0", zeroR, 1, "segment 2 has a radius that is not above 0"});
  Contour gap = RectR();
  gap.Segm[2].xyBeg[0] += 0.1;
  cases.push_back({"gap of 0.1", gap, 5, "segment 3 does not begin where segment 2 ends"});
  Contour spline = RectR();
  spline.Segm[1].SegType = "Spline";
  cases.push_back(
      {"unknown kind", spline, 5, "segment 2 is of the kind \"Spline\", not a line, an arc or a circle"});
  cases.push_back({"NaN distance", RectR(), kNaN, "the offset distance is not a finite number"});
  // The input is usable but far too small for the distance. The call returns false as for the
  // others, and only the lack of a failure tells the two outcomes apart.
  cases.push_back({"no room", RectR(), 1000, ""});
  for (const Case& c : cases) {
    // Each case has an object of its own, so no failure left by an earlier case can answer for it.
    CreateOffset off;
    Contours conts;
    EXPECT_FALSE(off.RunOffset(c.src, "Internal", c.d, "Single", 1, conts)) << c.what;
    if (c.why.empty()) {
      EXPECT_FALSE(off.LastFailure()) << c.what;
      continue;
    }
    // Fatal, because the next checks dereference the failure.
    ASSERT_TRUE(off.LastFailure()) << c.what;
    EXPECT_EQ(off.LastFailure()->Text(), c.why) << c.what;
    EXPECT_EQ(off.LastFailure()->code, com::E_INVALIDARG) << c.what;
  }
  // A good offset after a refused one leaves no failure behind.
  CreateOffset off;
  Contours conts;
  // One object serves both calls here, unlike in the loop above, because the point is what the
  // first call leaves behind for the second.
  EXPECT_FALSE(off.RunOffset(nanEnd, "Internal", 5, "Single", 1, conts));
  EXPECT_TRUE(off.RunOffset(RectR(), "Internal", 5, "Single", 1, conts));
  EXPECT_FALSE(off.LastFailure());
}

TEST(Offset, SelfCrossingContourStaysAtTheDistance) {
  // A figure eight of four lines.
  Contour eight = Poly({{0, 0}, {20, 20}, {20, 0}, {0, 20}, {0, 0}});
  for (const char* side : {"Internal", "External"}) {
    Contours conts;
    // The returned flag is not looked at. The two halves of the eight turn opposite ways, so it
    // has no one inside, and only the distance of whatever comes back is checked.
    CreateOffset().RunOffset(eight, side, 1, "Single", 1, conts);
    for (const Contour& c : conts.Cont)
      for (const Segment& s : c.Segm)
        for (int k = 0; k <= 16; ++k) {
          P p = PointOn(s, k / 16.0);
          EXPECT_NEAR(DistanceTo(eight, p), 1, 1e-6);
        }
  }
}

// ---- the object ----

TEST(Offset, CreatedByNameGivesTheSameResult) {
  // The factory can only create classes that have been registered, so this must come before the
  // first CreateAs.
  geometry::RegisterNcGeometry();
  auto& factory = com::ObjectFactory::Instance();
  Contours direct;
  ASSERT_TRUE(CreateOffset().RunOffset(ShapeC(), "External", 3, "Single", 1, direct));
  for (const char* name : {"NcGeometry.CreateOffset", "{F8088BA9-CCEC-4BAF-98C5-FB3664FF948B}"}) {
    auto obj = factory.CreateAs<CreateOffset>(name);
    Contours conts;
    ASSERT_TRUE(obj->RunOffset(ShapeC(), "External", 3, "Single", 1, conts)) << name;
    // Whole results are compared, every field included, so an object made by the factory must not
    // differ in any setting from one constructed directly.
    EXPECT_EQ(conts, direct) << name;
    EXPECT_EQ(conts.NumCont, 2);
  }
}

// ---- random contours against Clipper's flattened round offset ----

constexpr double kScale = 1e6;

// Turns the contour into the integer polygon Clipper works on, with coordinates multiplied by
// kScale: 12.5 becomes 12500000. Each segment adds its start but not its end, which the next
// segment adds as its own start; Clipper closes the polygon from the last point to the first.
void Flatten(const Contour& c, ClipperLib::Path& path) {
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const Segment& s = c.Segm[i];
    if (s.SegType == "Line") {
      path.push_back({std::llround(s.xyBeg[0] * kScale), std::llround(s.xyBeg[1] * kScale)});
      continue;
    }
    double sweep = Sweep(s);
    // Chord error e = R (1 - cos(h / 2)) for a step h.
    double step = 2 * std::acos(std::max(-1.0, 1 - 0.001 / s.R));
    // For R = 10 the step is 2 * acos(0.9999) = 0.0283, so a quarter turn takes ceil(55.5) = 56
    // chords. At least one is made, so that an arc however short still adds its start.
    int n = std::max(1, static_cast<int>(std::ceil(sweep / step)));
    for (int k = 0; k < n; ++k) {
      P p = PointOn(s, static_cast<double>(k) / n);
      path.push_back({std::llround(p.x * kScale), std::llround(p.y * kScale)});
    }
  }
}

// Loop count and net enclosed area of Clipper's offset.
std::pair<int, double> ClipperOffsetOf(const Contour& src, bool external, double d) {
  ClipperLib::Path path;
  Flatten(src, path);
  // The polygon is brought to one orientation, so that a positive distance grows it whichever way
  // the source ran.
  if (!ClipperLib::Orientation(path)) std::reverse(path.begin(), path.end());
  // The second argument is the arc tolerance in scaled units, 0.001 of a drawing unit, the same
  // error the flattening allows itself. The first limits mitred corners and has no effect on round
  // ones.
  ClipperLib::ClipperOffset co(2.0, 0.001 * kScale);
  co.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  ClipperLib::Paths out;
  co.Execute(out, (external ? d : -d) * kScale);
  double area = 0;
  // Clipper gives holes a negative area, so the plain sum is the net area. Areas carry the scale
  // twice, hence the square.
  for (const auto& p : out) area += ClipperLib::Area(p) / (kScale * kScale);
  return {static_cast<int>(out.size()), area};
}

// A star polygon with random radii, some corners filleted and some sides bent into arcs.
Contour RandomStar(std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  // Five to twelve corners, since u stays below 1.
  int n = 5 + static_cast<int>(u(rng) * 8);
  std::vector<P> v;
  for (int k = 0; k < n; ++k) {
    // Each corner strays by at most 0.3 of a step, so the angles keep rising and no gap between
    // neighbours reaches half a turn. The polygon of straight sides therefore goes once round the
    // origin and cannot cross itself.
    double a = 2 * std::numbers::pi * (k + 0.3 * u(rng)) / n;
    double r = 20 + 30 * u(rng);
    v.push_back({r * std::cos(a), r * std::sin(a)});
  }
  // Fillets where both sides are long enough: each corner k gets its trim points.
  std::vector<Segment> segs;
  std::vector<char> fillet(n, 0);
  for (int k = 0; k < n; ++k) fillet[k] = u(rng) < 0.4;
  std::vector<P> start(n), end(n);  // of side k (from vertex k to k+1), after trimming
  std::vector<Segment> arcs(n);
  for (int k = 0; k < n; ++k) {
    start[k] = v[k];
    end[k] = v[(k + 1) % n];
  }
  for (int k = 0; k < n; ++k) {
    if (!fillet[k]) continue;
    P prev = v[(k + n - 1) % n], cur = v[k], next = v[(k + 1) % n];
    double l1 = std::hypot(cur.x - prev.x, cur.y - prev.y),
           l2 = std::hypot(next.x - cur.x, next.y - cur.y);
    P t1{(cur.x - prev.x) / l1, (cur.y - prev.y) / l1},
        t2{(next.x - cur.x) / l2, (next.y - cur.y) / l2};
    // The signed turn from one side to the next, positive to the left. Corners that are nearly
    // straight or nearly folded back are left sharp, because the trim grows with tan(turn / 2): at
    // 2.8 rad it is already 5.8 times the radius.
    double turn = std::atan2(t1.x * t2.y - t1.y * t2.x, t1.x * t2.x + t1.y * t2.y);
    if (std::abs(turn) < 0.1 || std::abs(turn) > 2.8) {
      fillet[k] = 0;
      continue;
    }
    double r = 1 + 4 * u(rng);
    double trim = r * std::tan(std::abs(turn) / 2);
    // A fillet may take up to 0.3 of each side it touches. A side can lose that at both ends and
    // still keeps at least 0.4 of its length, so two fillets never overlap on it.
    if (trim > 0.3 * l1 || trim > 0.3 * l2) {
      fillet[k] = 0;
      continue;
    }
    P a{cur.x - trim * t1.x, cur.y - trim * t1.y}, b{cur.x + trim * t2.x, cur.y + trim * t2.y};
    int rot = turn > 0 ? 1 : -1;
    // The centre lies r from the tangent point a, at right angles to the incoming side: to the
    // left for a left turn, to the right for a right turn.
    P c{a.x - rot * r * t1.y, a.y + rot * r * t1.x};
    // The fillet ends the side before the corner at a and starts the side after it at b. These are
    // the same values the arc is built from, so the joints match exactly.
    end[(k + n - 1) % n] = a;
    start[k] = b;
    arcs[k] = MakeArc(c.x, c.y, a.x, a.y, b.x, b.y, r, static_cast<int16_t>(rot));
  }
  for (int k = 0; k < n; ++k) {
    // The arc of corner k goes in before side k. With a fillet at corner 0 the contour begins with
    // that arc, whose start is the end of the last side, so the chain still closes.
    if (fillet[k]) segs.push_back(arcs[k]);
    P a = start[k], b = end[k];
    // Only a side without a fillet at either end is bent, because a fillet is made to touch the
    // straight side and would no longer be tangent to an arc.
    if (!fillet[k] && !fillet[(k + 1) % n] && u(rng) < 0.35) {
      // Bend the side into an arc bulging either way, with a sagitta up to a fifth of it.
      double chord = std::hypot(b.x - a.x, b.y - a.y);
      double sag = (0.05 + 0.15 * u(rng)) * chord;
      // The radius follows from chord and sagitta: a chord of 10 with a sagitta of 1 gives (25 +
      // 1) / 2 = 13.
      double r = (chord * chord / 4 + sag * sag) / (2 * sag);
      int rot = u(rng) < 0.5 ? 1 : -1;
      P m{(a.x + b.x) / 2, (a.y + b.y) / 2};
      P nrm{-(b.y - a.y) / chord, (b.x - a.x) / chord};  // left of a->b
      // A counter-clockwise arc bulges right of its chord; its centre lies to the left.
      double off = r - sag;
      // With the figures above the centre is 13 - 1 = 12 from the middle of the chord, on the left
      // for rot = 1 and on the right for rot = -1.
      P c{m.x + rot * off * nrm.x, m.y + rot * off * nrm.y};
      segs.push_back(MakeArc(c.x, c.y, a.x, a.y, b.x, b.y, r, static_cast<int16_t>(rot)));
    } else {
      segs.push_back(MakeLine(a.x, a.y, b.x, b.y));
    }
  }
  Contour c = geometry::testing::FromSegments(std::move(segs));
  // About half of the contours are run backwards, so both orientations are put through the same
  // checks.
  if (u(rng) < 0.5) geometry::ReverseContour(c);
  return c;
}

// A random star that does not cross itself (a bent side may reach across a neighbour;
// such a draw is drawn again).
Contour RandomClosedStar(std::mt19937& rng) {
  for (;;) {
    Contour c = RandomStar(rng);
    bool simple = true;
    for (int32_t i = 0; i < c.NumSegm && simple; ++i)
      for (int32_t j = i + 1; j < c.NumSegm && simple; ++j) {
        std::vector<P> joints;
        // Neighbours share an end by design, so that point is excused. A contact anywhere else,
        // even between neighbours, rejects the draw.
        if (j == i + 1) joints.push_back({c.Segm[i].xyEnd[0], c.Segm[i].xyEnd[1]});
        if (i == 0 && j == c.NumSegm - 1)
          joints.push_back({c.Segm[0].xyBeg[0], c.Segm[0].xyBeg[1]});
        simple = !SegmentsMeet(c.Segm[i], c.Segm[j], joints);
      }
    if (simple) return c;
  }
}

double NetArea(const Contours& conts) {
  double a = 0;
  // Loops round a cavity run the same way as outer ones, so the sign of their area cannot tell
  // them apart. The size is taken, and ConType decides whether it is added or subtracted.
  for (const Contour& c : conts.Cont) a += (c.ConType == "Internal" ? -1 : 1) * std::abs(Area(c));
  return a;
}

// The loops and net area agree with Clipper's round offset of the flattened source.
void ExpectAsClipper(const Contour& src, bool external, double d, bool ok, const Contours& conts) {
  auto [loops, area] = ClipperOffsetOf(src, external, d);
  EXPECT_EQ(ok, loops > 0);
  EXPECT_EQ(conts.NumCont, loops);
  // Flattening and Clipper's own arcs each err by about 0.001 across the outline, so the allowed
  // difference in area grows with the length of the outline. The constant keeps the allowance from
  // vanishing for small contours.
  EXPECT_NEAR(NetArea(conts), area, Perimeter(src) * 0.002 + 1e-3);
}

// Points f(t) at t = k / m for k = 0 .. m - 1, and for k = m too when lastToo.
template <class F>
std::vector<std::pair<double, double>> Sampled(int m, bool lastToo, F&& f) {
  std::vector<std::pair<double, double>> pts;
  // Without lastToo the samples stop one step short of t = 1, which suits a closed curve, where t
  // = 1 would repeat the first point. An open one needs that last point as its end.
  for (int k = 0; k < m + (lastToo ? 1 : 0); ++k) pts.push_back(f(static_cast<double>(k) / m));
  return pts;
}

// Offsets `count` random contours both ways at random distances up to maxD, checks every
// property, and hands each result to `also`.
template <class F>
void ForRandomOffsets(unsigned seed, int count, double maxD, int16_t lineLineInt, F&& also) {
  // The seed is fixed by the caller, so a failing contour can be drawn again by its number. Adding
  // or removing a draw anywhere below changes all contours that follow it.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0, 1);
  for (int n = 0; n < count; ++n) {
    Contour src = RandomClosedStar(rng);
    for (const char* side : {"Internal", "External"}) {
      double d = 0.5 + (maxD - 0.5) * u(rng);
      SCOPED_TRACE("contour " + std::to_string(n) + " " + side + " " + std::to_string(d));
      Contours conts;
      bool ok = CreateOffset().RunOffset(src, side, d, "Single", lineLineInt, conts);
      CheckOffsetProperties(src, side, d, lineLineInt, conts);
      // A failed ASSERT in the property checks returns only from that function. Without this test
      // the loop would go on and compare a result already known to be wrong.
      if (::testing::Test::HasFatalFailure()) return;
      also(src, std::string(side) == "External", d, ok, conts);
    }
  }
}

// A line the quick test says a full circle misses gets no point from their carriers' meet
// that lies on the line: over random lines and circles, many of them nearly touching, with
// the centre off either end, inside or beyond the circle, near and far from the origin.
TEST(OffsetProperties, ALineSaidToMissACircleGetsNoCutFromIt) {
  namespace off = geometry::offsetting;
  using off::Curve;
  using off::Point2;
  std::mt19937 random(102);
  std::uniform_real_distribution<double> unit(-1, 1);
  int missed = 0, met = 0;
  for (int k = 0; k < 20000; ++k) {
    // Every fourth case lies near x = 1e6, where the rounding margin of the quick test is much
    // wider than it is near the origin.
    const double far = k % 4 == 0 ? 1e6 : 0, r = 0.01 + std::abs(unit(random)) * 5;
    const Point2 c{far + unit(random) * 10, unit(random) * 10};
    // Two cases in three use a line no longer than 0.01, so that the carriers often meet beyond
    // its ends; the third goes up to 8, long enough to cross the whole circle.
    const double angle = unit(random) * 3.2, len = std::abs(unit(random)) * (k % 3 ? 0.01 : 8);
    const Point2 dir{std::cos(angle), std::sin(angle)}, normal{-dir.y, dir.x};
    // The carrier at r from the centre (touching), or a hair or more either side of it.
    const double apart = r * (1 + (k % 5 == 0 ? 0 : unit(random) * (k % 2 ? 1e-9 : 0.3)));
    // The line starts up to a diameter before or after the foot of the centre on the carrier, so
    // its start may be ahead of the circle, within it or past it.
    const Point2 a = c + apart * normal + (unit(random) * 2 * r) * dir;
    const Curve line = off::MakeLine(a, a + len * dir, 0);
    // Start and end are one point, which MakeArc turns into a sweep of 2π. The full flag has to be
    // set as well, since the quick test answers false for an arc without it.
    Curve circle = off::MakeArc(c, r, 1, Point2{c.x + r, c.y}, Point2{c.x + r, c.y}, -1);
    circle.full = true;
    const double tol = 1e-7;
    std::vector<Point2> pts;
    bool overlap = false;
    off::CarrierMeet(line, circle, tol, pts, overlap);
    bool cut = false;
    for (Point2 p : pts) {
      double u = 0, w = 0;
      cut = cut || (off::ParamOf(line, p, tol, u) && off::ParamOf(circle, p, tol, w));
    }
    // Only a "misses" is binding. The quick test may answer false for a line that takes no cut,
    // and such cases are counted on neither side.
    if (off::LineMissesCircle(line, circle, tol)) {
      ++missed;
      EXPECT_FALSE(cut) << "case " << k;
    } else if (cut) {
      ++met;
    }
  }
  // Both answers occur often: the cases test the quick answer on both sides.
  EXPECT_GT(missed, 1000);
  EXPECT_GT(met, 1000);
}

TEST(OffsetProperties, RandomContoursBothWaysAgreeWithClipper) {
  ForRandomOffsets(20261216, 100, 15, 1, ExpectAsClipper);
}

TEST(OffsetProperties, RandomContoursSharpCornersStayWithinTwiceTheDistance) {
  // Clipper is run with round corners in this program, so there is nothing to compare a sharp
  // result with. The extra check is empty, and the property checks do the work.
  ForRandomOffsets(7, 30, 10, 0, [](const Contour&, bool, double, bool, const Contours&) {});
}

// The contour moved by (dx, dy).
Contour Shifted(Contour c, double dx, double dy) {
  // Radii and lengths do not depend on where the contour lies, so only the points are moved.
  for (Segment& s : c.Segm)
    for (auto* p : {&s.xyBeg, &s.xyEnd, &s.xyCent, &s.xyMid}) {
      (*p)[0] += dx;
      (*p)[1] += dy;
    }
  return c;
}

// The contour scaled by k about the origin.
Contour Scaled(Contour c, double k) {
  for (Segment& s : c.Segm) {
    for (auto* p : {&s.xyBeg, &s.xyEnd, &s.xyCent, &s.xyMid}) {
      (*p)[0] *= k;
      (*p)[1] *= k;
    }
    // R and L are lengths and must follow the points, or the arcs would no longer pass through
    // their own ends.
    s.R *= k;
    s.L *= k;
  }
  return c;
}

// The offset of src moved far from the origin is the offset at the origin moved there: the
// same pieces, each running the same way, with the same area; and, when asked, every
// property.
void ExpectAsAtTheOrigin(const Contour& atOrigin, double far, const char* side, int16_t mode,
                         double d, bool checkProperties) {
  // x and y move opposite ways, so both coordinates are large but of different sign.
  Contour src = Shifted(atOrigin, far, -far);
  Contours conts, expected;
  bool ok = CreateOffset().RunOffset(src, side, d, "Single", mode, conts);
  bool expectedOk = CreateOffset().RunOffset(atOrigin, side, d, "Single", mode, expected);
  // Fatal, like the count below: the contours are compared pair by pair, which makes sense only
  // when both runs found the same ones.
  ASSERT_EQ(ok, expectedOk);
  ASSERT_EQ(conts.NumCont, expected.NumCont);
  // The loops enclose the same area, measured back at the origin.
  auto loops = [](const Contours& cs, double dx, double dy) {
    // Open pieces enclose nothing and are left out. The loops are moved back before they are
    // measured, so that both sums are taken near the origin.
    Contours out;
    for (const Contour& c : cs.Cont)
      if (c.Closed) out.Cont.push_back(Shifted(c, dx, dy));
    out.NumCont = static_cast<int32_t>(out.Cont.size());
    return out;
  };
  EXPECT_NEAR(NetArea(loops(conts, -far, far)), NetArea(loops(expected, 0, 0)), 1e-3);
  for (int32_t i = 0; i < conts.NumCont; ++i) {
    const Contour& c = conts.Cont[i];
    ASSERT_EQ(c.Closed, expected.Cont[i].Closed);
    // Direction is compared loop by loop, because the net area above uses sizes and would not
    // notice a loop that runs the other way.
    if (c.Closed) {
      EXPECT_EQ(Area(c) > 0, Area(expected.Cont[i]) > 0) << "runs the other way";
    }
  }
  if (checkProperties) CheckOffsetProperties(src, side, d, mode, conts);
}

// Far from the origin, rounding used to cut a sharp corner's own extensions away (between
// nearly collinear lines), to drop a whole offset line whose end a cut had moved a few
// micrometres into the band, to leave a stub past an inner corner as a piece of its own,
// and to swamp the area of small loops (their side and whether they are kept at all).
TEST(OffsetProperties, RandomContoursFarFromTheOriginAsAtTheOrigin) {
  std::mt19937 rng(555);
  std::uniform_real_distribution<double> u(0, 1);
  for (int n = 0; n < 150; ++n) {
    Contour atOrigin = RandomClosedStar(rng);
    // The two distances alternate: even contours go to 1e6, odd ones to 1e7.
    double far = n % 2 == 0 ? 1e6 : 1e7;
    // Some are small, holes of a tenth of a millimetre or so (at 1e6, where the working
    // tolerance is still a hundredth of their detail).
    double size = n % 6 == 2 ? 0.002 : 1;
    // The small ones have n = 2, 8, 14 and so on, which are even and so lie at 1e6. Their corners,
    // drawn 20 to 50 from the centre, come to lie 0.04 to 0.1 from it.
    atOrigin = Scaled(atOrigin, size);
    for (const char* side : {"Internal", "External"})
      for (int16_t mode : {1, 0}) {
        // The distance is scaled along with the contour, so a small star meets the same share of
        // vanishing and surviving offsets as a large one.
        double d = (0.5 + 25 * u(rng)) * size;
        SCOPED_TRACE("contour " + std::to_string(n) + " at " + std::to_string(far) + " " + side +
                     " mode " + std::to_string(mode) + " d " + std::to_string(d));
        // The records' own checks hold to 1e-9, which tiny arcs far out do not keep.
        ExpectAsAtTheOrigin(atOrigin, far, side, mode, d, far <= 1e6 && size == 1);
        // Stops at any failure, not just a fatal one, since the comparison of areas and directions
        // uses EXPECT.
        if (HasFailure()) return;
      }
  }
}

// An open chain of random lines and arcs, each starting where the last one ended.
Contour RandomChain(std::mt19937& rng, int16_t click) {
  std::uniform_real_distribution<double> u(0, 1);
  // Two to ten segments.
  int n = 2 + static_cast<int>(u(rng) * 9);
  std::vector<Segment> segs;
  P at{0, 0};
  double heading = 2 * std::numbers::pi * u(rng);
  for (int k = 0; k < n; ++k) {
    // The heading changes by at most 1.25 rad at each joint, so the chain bends but does not
    // double back on itself at a corner; over several segments it can still cross itself.
    heading += (u(rng) - 0.5) * 2.5;
    double len = 3 + 20 * u(rng);
    P to{at.x + len * std::cos(heading), at.y + len * std::sin(heading)};
    if (u(rng) < 0.4) {
      // The sagitta stays below 0.45 of the chord. At half the chord the arc would be a half
      // circle, so r remains larger than sag and the centre is on the side the formula below
      // assumes.
      double sag = (0.05 + 0.4 * u(rng)) * len;
      double r = (len * len / 4 + sag * sag) / (2 * sag);
      int rot = u(rng) < 0.5 ? 1 : -1;
      P m{(at.x + to.x) / 2, (at.y + to.y) / 2};
      P nrm{-(to.y - at.y) / len, (to.x - at.x) / len};
      P c{m.x + rot * (r - sag) * nrm.x, m.y + rot * (r - sag) * nrm.y};
      segs.push_back(MakeArc(c.x, c.y, at.x, at.y, to.x, to.y, r, static_cast<int16_t>(rot)));
    } else {
      segs.push_back(MakeLine(at.x, at.y, to.x, to.y));
    }
    // The next segment starts from the very value this one ended at, so the joints have no gap.
    at = to;
  }
  Contour c = geometry::testing::FromSegments(std::move(segs));
  c.ClickDirection = click;
  return c;
}

TEST(OffsetProperties, RandomOpenChainsBothSides) {
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> u(0, 1);
  for (int n = 0; n < 150; ++n) {
    for (int16_t click : {1, -1}) {
      Contour src = RandomChain(rng, click);
      // A closed contour takes its side from the text and not from ClickDirection, so a chain that
      // happens to close does not belong in this test.
      if (src.Closed) continue;
      for (int16_t mode : {1, 0}) {
        double d = 0.3 + 8 * u(rng);
        SCOPED_TRACE("chain " + std::to_string(n) + " side " + std::to_string(click) + " mode " +
                     std::to_string(mode) + " d " + std::to_string(d));
        Contours conts;
        bool ok = CreateOffset().RunOffset(src, "Internal", d, "Single", mode, conts);
        // A usable input may find no room, so either answer is accepted as long as the flag and
        // the contours agree.
        EXPECT_EQ(ok, conts.NumCont > 0);
        CheckOffsetProperties(src, "Internal", d, mode, conts);
        // Leaves before the next draw, so the trace printed last names the chain that failed.
        if (HasFatalFailure()) return;
      }
    }
  }
}

TEST(OffsetProperties, RandomOpenChainsFarFromTheOriginAsAtTheOrigin) {
  for (unsigned seed : {77u, 78u, 79u, 80u}) {
    // Each seed starts a generator of its own, so the chains of one seed stay the same when
    // another is added or removed.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    for (int n = 0; n < 300; ++n) {
      for (int16_t click : {1, -1}) {
        Contour src = RandomChain(rng, click);
        if (src.Closed) continue;
        double far = n % 2 == 0 ? 1e7 : 1e6;
        for (int16_t mode : {1, 0}) {
          double d = 0.3 + 8 * u(rng);
          SCOPED_TRACE("seed " + std::to_string(seed) + " chain " + std::to_string(n) + " side " +
                       std::to_string(click) + " mode " + std::to_string(mode) + " d " +
                       std::to_string(d));
          // At 1e7 neighbouring doubles are about 1.9e-9 apart, coarser than the 1e-9 the property
          // checks allow for joints. At 1e6 the spacing is about 1.2e-10, and the checks can be
          // kept.
          ExpectAsAtTheOrigin(src, far, "Internal", mode, d, far <= 1e6);
          if (HasFailure()) return;
        }
      }
    }
  }
}

TEST(OffsetProperties, BenchmarkRingBothWays) {
  Contour ring = geometry::bench::MakeRing();
  for (const char* side : {"Internal", "External"}) {
    SCOPED_TRACE(side);
    Contours conts;
    ASSERT_TRUE(CreateOffset().RunOffset(ring, side, 2, "Single", 1, conts));
    // The ring must stay in one piece on both sides, so a count other than 1 means that a part was
    // cut off or lost.
    EXPECT_EQ(conts.NumCont, 1);
    CheckOffsetProperties(ring, side, 2, 1, conts);
  }
}

// Offsets src both ways, round and sharp, each at a distance drawn between 10^lo and
// 10^(lo + span), and hands each result to `check`. False once a check has failed.
template <class F>
bool OffsetEveryWay(const Contour& src, std::mt19937& rng, double lo, double span, int n,
                    F&& check) {
  std::uniform_real_distribution<double> u(0, 1);
  for (const char* side : {"Internal", "External"})
    for (int16_t mode : {1, 0}) {
      // The exponent is drawn evenly, so small distances come up as often as large ones. With lo =
      // -3 and span = 4.2 they run from 0.001 to 10^1.2 = 15.8.
      double d = std::pow(10.0, lo + span * u(rng));
      SCOPED_TRACE(std::to_string(n) + side + std::to_string(mode) + " d " + std::to_string(d));
      Contours conts;
      bool ok = CreateOffset().RunOffset(src, side, d, "Single", mode, conts);
      check(side, mode, d, ok, conts);
      // An ASSERT inside check leaves only the lambda, so the failure is asked for here and passed
      // on as false for the caller to end its own loop.
      if (::testing::Test::HasFailure()) return false;
    }
  return true;
}

// Wavy outlines of many short lines, as imported drawings bring them, at distances from
// far below to far above their detail.
TEST(OffsetProperties, DensePolygonsAgreeWithClipper) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> u(0, 1);
  for (int n = 0; n < 40; ++n) {
    // 20 to 319 points. On an outline of radius about 30 the sides range from roughly 10 down to
    // well under 1.
    int m = 20 + static_cast<int>(u(rng) * 300);
    double wob = u(rng) * 0.3;
    int lobes = 2 + static_cast<int>(u(rng) * 6);
    auto pts = Sampled(m, false, [&](double t) {
      double a = 2 * std::numbers::pi * t;
      // Two to seven waves of up to 30 percent of the radius, with noise of up to 0.01 on each
      // point, so that neighbouring lines meet at small irregular angles both ways.
      double r = 30 * (1 + wob * std::sin(lobes * a)) + u(rng) * 0.01;
      return std::pair{r * std::cos(a), r * std::sin(a)};
    });
    // The samples leave out t = 1 and Poly does not close a contour, so the first point is
    // repeated to make it one.
    pts.push_back(pts.front());
    Contour src = Poly(pts);
    bool fine = OffsetEveryWay(
        src, rng, -3, 4.2, n,
        [&](const char* side, int16_t mode, double d, bool ok, const Contours& conts) {
          CheckOffsetProperties(src, side, d, mode, conts);
          // Clipper's side of the comparison uses round corners, so only mode 1 can be held to it.
          if (mode == 1) ExpectAsClipper(src, std::string(side) == "External", d, ok, conts);
        });
    if (!fine) return;
  }
}

// Spirals of short lines, open or closed back across their own turns.
TEST(OffsetProperties, SpiralsOpenAndCrossingThemselves) {
  std::mt19937 rng(123);
  std::uniform_real_distribution<double> u(0, 1);
  for (int n = 0; n < 25; ++n) {
    int m = 10 + static_cast<int>(u(rng) * 200);
    double turns = 0.5 + 3 * u(rng);
    auto pts = Sampled(m, true, [&](double t) {
      double a = 2 * std::numbers::pi * turns * t;
      // The radius grows from 5 to 30 while the centre drifts by 8, so the gap between turns
      // differs from one side to the other and a single distance can fit on one side and not on
      // the other.
      double r = 5 + 25 * t + u(rng) * 0.05;
      return std::pair{r * std::cos(a) + 8 * t, r * std::sin(a)};
    });
    bool closed = u(rng) < 0.5;
    // The added point draws one straight line from the outer end back to the inner one.
    if (closed) pts.push_back(pts.front());
    Contour src = Poly(pts, u(rng) < 0.5 ? 1 : -1);
    bool fine = OffsetEveryWay(
        src, rng, -2, 3, n,
        [&](const char* side, int16_t mode, double d, bool ok, const Contours& conts) {
          EXPECT_EQ(ok, conts.NumCont > 0);
          // An open spiral does not cross itself and has a side given by ClickDirection, so it
          // goes through all the checks and the rest of the lambda is left to the closed ones.
          if (!closed) return CheckOffsetProperties(src, side, d, mode, conts);
          // The distance alone: a closed spiral crosses itself, so it has no one side.
          for (const Contour& c : conts.Cont)
            for (const Segment& s : c.Segm)
              for (int k = 0; k <= 16; ++k) {
                double dist = DistanceTo(src, PointOn(s, k / 16.0));
                bool sharp = mode == 0 && s.SegType == "Line";
                // Lines in mode 0 may belong to a sharp corner and reach up to twice the distance;
                // arcs, and everything in mode 1, must keep to d itself.
                ASSERT_TRUE(dist >= d - 1e-6 && dist <= (sharp ? 2 * d : d) + 1e-6) << dist;
              }
        });
    if (!fine) return;
  }
}
}  // namespace
