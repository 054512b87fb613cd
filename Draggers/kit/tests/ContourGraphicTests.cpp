// The contour graphic writer: every preset's graphic read back by the contour reader, the
// closing, short-arc and circle rules, and refused input.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <vector>

#include "ComError.h"
#include "ContourGeometry.h"
#include "ContourGraphic.h"
#include "Drawing.h"
#include "InitializeContour.h"

namespace cmdkit {
namespace {

using geometry::Segment;
using P = ContourGraphicPreset;

// The helpers below take angles in degrees; this turns them into radians.
constexpr double kDeg = geometry::kPi / 180;
constexpr double kExact = 1e-9;

Segment Line(double x0, double y0, double x1, double y1) {
  Segment s;
  s.SegType = geometry::segtype::kLine;
  s.xyBeg = {x0, y0, 0};
  s.xyEnd = {x1, y1, 0};
  // Fills the length and the direction from the end points. A line keeps its direction, so the
  // angle at its end is copied from the one at its start.
  geometry::LineLengthAngle(x0, y0, x1, y1, s.L, s.Alp[0]);
  s.Alp[1] = s.Alp[0];
  return s;
}

// An arc about (cx, cy) from angle a0 to a1 (degrees, a1 in the direction of travel).
Segment Arc(double cx, double cy, double r, double a0, double a1) {
  Segment s;
  s.SegType = geometry::segtype::kArc;
  s.xyCent = {cx, cy, 0};
  s.R = r;
  // The order of the angles gives the sense: 0 to -90 is clockwise, -90 to 90 counter-clockwise.
  // Angles may pass 360, so 90 to 440 is one arc of 350 degrees.
  s.Rot = a1 >= a0 ? 1 : -1;
  auto at = [&](double a) {
    return std::array<double, 3>{cx + r * std::cos(a * kDeg), cy + r * std::sin(a * kDeg), 0};
  };
  s.xyBeg = at(a0);
  s.xyEnd = at(a1);
  // The middle is taken by angle and not from the chord, so it lies on the arc even past a half
  // turn: 30 to 300 has its middle at 165 degrees.
  s.xyMid = at((a0 + a1) / 2);
  // The length uses the full difference of the angles, which the end points alone could not give:
  // they look the same for 10 degrees as for 350 the other way.
  s.L = r * std::abs(a1 - a0) * kDeg;
  geometry::ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], cx, cy, r, s.Rot,
                           s.Alp[0], s.Alp[1]);
  return s;
}

Segment Circle(double cx, double cy, double r, int16_t rot = 1) {
  Segment s;
  s.SegType = geometry::segtype::kCircle;
  s.xyCent = {cx, cy, 0};
  s.R = r;
  s.Rot = rot;
  // The circle starts and ends at its rightmost point, with the middle point opposite. Tests that
  // need another start move xyBeg and xyEnd together.
  s.xyBeg = s.xyEnd = {cx + r, cy, 0};
  s.xyMid = {cx - r, cy, 0};
  return s;
}

Contour Of(std::initializer_list<Segment> segs) {
  Contour c;
  for (const Segment& s : segs) c.AddSegment(s);
  return c;
}

// The last line ends exactly on the first point, so the gap is 0 and every preset that closes at
// all must close it.
Contour Rectangle() {
  return Of({Line(0, 0, 10, 0), Line(10, 0, 10, 5), Line(10, 5, 0, 5), Line(0, 5, 0, 0)});
}

// The segments the contour reader finds in the graphic, in drawn order; a circle as one.
std::vector<Segment> ReadBack(const host::Graphic& g) {
  geometry::InitializeOptions options = geometry::InitializeOptions::ForGeometry();
  // With this form a circle comes back as one segment and can be compared one to one with the
  // contour that was written.
  options.circleForm = geometry::InitializeOptions::CircleForm::SingleCircle;
  geometry::InitializeContour reader(options);
  Contour c;
  int16_t drawn = 0;
  // The call needs a contour to fill, but the segments compared are the reader's own work
  // segments.
  reader.RunInitialize(g, c, 0, 0, drawn);
  return reader.WorkSegments();
}

// Only x and y are compared; z is not looked at.
void ExpectPoint(const std::array<double, 3>& a, const std::array<double, 3>& b,
                 double tol = kExact) {
  EXPECT_NEAR(a[0], b[0], tol);
  EXPECT_NEAR(a[1], b[1], tol);
}

void ExpectSameSegments(const std::vector<Segment>& got, const Contour& want) {
  // The sizes must agree before the loop indexes both lists. An ASSERT in a helper leaves only the
  // helper, so the calling test goes on after it.
  ASSERT_EQ(got.size(), static_cast<size_t>(want.NumSegm));
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE("segment " + std::to_string(i));
    const Segment& w = want.Segm[i];
    EXPECT_EQ(got[i].SegType, w.SegType);
    ExpectPoint(got[i].xyBeg, w.xyBeg);
    ExpectPoint(got[i].xyEnd, w.xyEnd);
    // Centre, radius and sense mean nothing for a line. Lengths, end angles and middle points are
    // not compared for any segment.
    if (!w.IsArc()) continue;
    ExpectPoint(got[i].xyCent, w.xyCent);
    EXPECT_NEAR(got[i].R, w.R, kExact);
    EXPECT_EQ(got[i].Rot, w.Rot);
  }
}

// The angle an arc turns through in its sense, measured independently of the writer.
double Turn(const Segment& s) {
  const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
  const double a1 = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]);
  // The difference is brought into the range above 0 up to 2 pi. An arc from 90 to 80 degrees
  // counter-clockwise gives -10 and then 350; ends at one angle give a whole turn.
  double t = s.Rot * (a1 - a0);
  while (t <= 0) t += 2 * geometry::kPi;
  return t;
}

struct PresetCase {
  // The name also becomes the suffix of the test's name, so it must be unique and made of letters
  // and digits.
  const char* name;
  std::function<P()> make;
  // Whether this preset marks the rectangle closed; its last vertex falls on the first one either
  // way.
  bool closesRectangle;
};

// gtest finds this by its name when it reports a parameter; without it the case would be printed
// as raw bytes.
void PrintTo(const PresetCase& c, std::ostream* os) {
  *os << c.name;
}

class EveryPreset : public ::testing::TestWithParam<PresetCase> {
 protected:
  // Declared before the reference below, which is bound to this drawing's graphics while the
  // fixture is built.
  std::shared_ptr<host::Drawing> d = host::Drawing::Create();
  host::Graphics& graphics = d->Graphics();
};

TEST_P(EveryPreset, LinesAndArcsReadBackAsWritten) {
  // Both senses, a half circle and a quarter, an open chain.
  Contour c =
      Of({Line(0, 0, 10, 0), Arc(10, 5, 5, -90, 90), Line(10, 10, 0, 10), Arc(-5, 10, 5, 0, -90)});
  // The writer may move the end of the contour it is given, so a copy is kept. This chain ends at
  // (-5, 5), far from its start at (0, 0), and must come back unchanged.
  const Contour before = c;
  auto g = WriteContourGraphic(c, graphics, GetParam().make());
  EXPECT_EQ(g->TypeName(), "WFW50Polyline");
  EXPECT_FALSE(g->Closed());
  EXPECT_EQ(c, before);
  ExpectSameSegments(ReadBack(*g), before);
}

TEST_P(EveryPreset, ARectangleClosesOnItsFirstVertexWhereThePresetCloses) {
  Contour c = Rectangle();
  auto g = WriteContourGraphic(c, graphics, GetParam().make());
  const auto& v = g->Vertices().Data();
  // Five vertices: the start, and one for the end of each of the four lines.
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v[4].x, v[0].x);
  EXPECT_EQ(v[4].y, v[0].y);
  EXPECT_EQ(g->Closed(), GetParam().closesRectangle);
  ExpectSameSegments(ReadBack(*g), Rectangle());
}

TEST_P(EveryPreset, AnArcOfNearlyAWholeTurnWithATinyChordKeepsItsTurn) {
  // 350 degrees whose chord is 0.0009: below every preset's least chord.
  const double r = 0.0009 / (2 * std::sin(5 * kDeg));
  // The arc lacks 10 degrees of a whole turn, so its chord is 2 r sin 5 degrees, which makes r
  // about 0.00516. A writer that looked only at the chord would reduce the arc to a point and lose
  // 350 degrees.
  Contour c = Of({Line(-1, r, 0, r), Arc(0, 0, r, 90, 440)});
  ASSERT_NEAR(
      std::hypot(c.Segm[1].xyEnd[0] - c.Segm[1].xyBeg[0], c.Segm[1].xyEnd[1] - c.Segm[1].xyBeg[1]),
      0.0009, 1e-12);
  auto g = WriteContourGraphic(c, graphics, GetParam().make());
  const std::vector<Segment> back = ReadBack(*g);
  // The arc may come back as more than one piece, so only a least number is asked for.
  ASSERT_GE(back.size(), 2u);
  double turn = 0;
  // back[0] is the line; everything after it must be a piece of the one arc, on the same centre
  // and radius and joined end to end.
  for (size_t i = 1; i < back.size(); ++i) {
    ASSERT_TRUE(back[i].IsArc()) << i;
    ExpectPoint(back[i].xyCent, {0, 0, 0});
    EXPECT_NEAR(back[i].R, r, kExact);
    ExpectPoint(back[i].xyBeg, back[i - 1].xyEnd);
    turn += Turn(back[i]);
  }
  // The pieces are added up, so it does not matter where the arc was divided, only that the whole
  // 350 degrees are there.
  EXPECT_NEAR(turn, 350 * kDeg, 1e-9);
  ExpectPoint(back.back().xyEnd, c.Segm[1].xyEnd);
}

// Every test of the suite runs once for each preset. The flag is false for the two that leave even
// an exactly closed rectangle open.
INSTANTIATE_TEST_SUITE_P(Presets, EveryPreset,
                         ::testing::Values(PresetCase{"Offset", P::ForContourOffsetCmd, true},
                                           PresetCase{"Chain", P::ForContourChainCmd, true},
                                           PresetCase{"Pick", P::ForContourPickCmd, true},
                                           PresetCase{"Join", P::ForContourJoinCmd, true},
                                           PresetCase{"ChainMill", P::ForChainMillCmd, true},
                                           PresetCase{"Direction", P::ForContourDirCmd, false},
                                           PresetCase{"LeadPath", P::ForLeadPathCmd, false},
                                           PresetCase{"SideMill", P::ForSideMillCmd, true},
                                           PresetCase{"Grooving", P::ForGroovingCmd, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class Writer : public ::testing::Test {
 protected:
  std::shared_ptr<host::Drawing> d = host::Drawing::Create();
  // The graphics of a drawing made anew for each test, so counts start from 0.
  host::Graphics& graphics = d->Graphics();
};

TEST_F(Writer, ALineGivesTwoVerticesOpen) {
  Contour c = Of({Line(0, 0, 10, 0)});
  auto g = WriteContourGraphic(c, graphics, P::ForContourChainCmd());
  const auto& v = g->Vertices().Data();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].x, 0);
  EXPECT_EQ(v[1].x, 10);
  EXPECT_FALSE(g->Closed());
}

// The contour is a triangle whose last line stops short of the start by the gap. The pairs of gaps
// lie on either side of a preset's limit, and the last row shows a gap of 0 that stays open.
TEST_F(Writer, EndsCloseByEachPresetsRule) {
  struct Case {
    const char* preset;
    P (*make)();
    double gap;
    bool closed;
  } cases[] = {
      {"snap 1e-4 on the graphic", P::ForContourChainCmd, 5e-5, true},
      {"snap 1e-4 on the graphic", P::ForContourChainCmd, 2e-4, false},
      {"snap 1e-4 on the graphic", P::ForSideMillCmd, 9e-5, true},
      {"snap 1e-5 on the record", P::ForContourJoinCmd, 5e-6, true},
      {"snap 1e-5 on the record", P::ForContourJoinCmd, 5e-5, false},
      {"closed within 1e-6", P::ForContourOffsetCmd, 5e-7, true},
      {"closed within 1e-6", P::ForContourOffsetCmd, 5e-6, false},
      {"never", P::ForLeadPathCmd, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.preset) + " gap " + std::to_string(k.gap));
    Contour c = Of({Line(0, 0, 10, 0), Line(10, 0, 10, 10), Line(10, 10, k.gap, 0)});
    auto g = WriteContourGraphic(c, graphics, k.make());
    const auto& v = g->Vertices().Data();
    EXPECT_EQ(g->Closed(), k.closed);
    // MarkWithin marks the graphic closed but moves nothing: for the offset preset a gap of 5e-7
    // stays in the last vertex. The snapping rules put that vertex on the first one.
    const bool snapped = k.closed && k.make().closing != Closing::MarkWithin;
    EXPECT_EQ(v.back().x, snapped ? 0 : k.gap);
    // Only SnapRecord also moves the end in the caller's contour. The join preset turns a gap of
    // 5e-6 into 0 there, while the chain preset closes 5e-5 in the graphic and leaves the contour
    // as it was.
    const bool recordSnapped = snapped && k.make().closing == Closing::SnapRecord;
    EXPECT_EQ(c.Segm[2].xyEnd[0], recordSnapped ? 0 : k.gap);
  }
}

TEST_F(Writer, ShortArcsAreTheirEndUnderTheirPresetsChord) {
  // An arc of chord 0.0005 (and a small sweep) after a line.
  const double r = 0.01;
  // Half the sweep, in degrees: asin(0.00025 / 0.01) is about 1.43, so the arc turns about 2.87
  // degrees. Its chord of 0.0005 lies below 1e-3 and above 1e-5, which is what sets the presets
  // apart.
  const double half = std::asin(0.00025 / r) / kDeg;
  struct Case {
    const char* preset;
    P (*make)();
    size_t vertices;
  } cases[] = {
      {"1e-3", P::ForContourOffsetCmd, 3},  // start, line end, arc end
      {"1e-3", P::ForContourDirCmd, 3},
      {"1e-5", P::ForLeadPathCmd, 5},  // start, line end, centre, point, end
      {"whole", P::ForContourJoinCmd, 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.preset);
    Contour c = Of({Line(-1, -r, 0, -r), Arc(0, 0, r, -90, -90 + 2 * half)});
    auto g = WriteContourGraphic(c, graphics, k.make());
    const auto& v = g->Vertices().Data();
    ASSERT_EQ(v.size(), k.vertices);
    // Even when the arc is reduced to one vertex, that vertex is the arc's end, so whatever
    // follows still joins on.
    EXPECT_NEAR(v.back().x, c.Segm[1].xyEnd[0], 1e-15);
    EXPECT_NEAR(v.back().y, c.Segm[1].xyEnd[1], 1e-15);
    // A drawn arc takes three vertices: centre and a point on its circle, both flagged as
    // controls, then its end without the flag.
    if (k.vertices == 5) {
      EXPECT_TRUE(v[2].flags & host::VertexArcControl);
      EXPECT_TRUE(v[3].flags & host::VertexArcControl);
      EXPECT_FALSE(v[4].flags & host::VertexArcControl);
    }
  }
}

TEST_F(Writer, AHalfCircleInBothArcForms) {
  // The two presets choose the second control point differently, at half the sweep or a quarter
  // turn from the start. For 180 degrees both fall at 90, so one set of numbers serves both.
  for (auto make : {P::ForContourChainCmd, P::ForContourJoinCmd}) {
    Contour c = Of({Arc(0, 0, 5, 0, 180)});
    auto g = WriteContourGraphic(c, graphics, make());
    const auto& v = g->Vertices().Data();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].x, 5);
    EXPECT_EQ(v[1].x, 0);
    EXPECT_EQ(v[1].y, 0);
    EXPECT_TRUE(v[1].flags & host::VertexArcControl);
    EXPECT_NEAR(v[2].x, 0, 1e-12);
    EXPECT_NEAR(v[2].y, 5, 1e-12);
    EXPECT_TRUE(v[2].flags & host::VertexArcControl);
    EXPECT_NEAR(v[3].x, -5, 1e-12);
    EXPECT_FALSE(v[3].flags & host::VertexArcControl);
  }
}

TEST_F(Writer, TheArcFormsDifferInTheirSecondPoint) {
  Contour mid = Of({Arc(0, 0, 2, 0, 60)});
  Contour quarter = mid;
  auto m = WriteContourGraphic(mid, graphics, P::ForSideMillCmd());
  auto q = WriteContourGraphic(quarter, graphics, P::ForContourJoinCmd());
  // Half of 60 degrees puts the point at 30, within the arc.
  EXPECT_NEAR(m->Vertices().Point(2).x, 2 * std::cos(30 * kDeg), 1e-12);
  EXPECT_NEAR(m->Vertices().Point(2).y, 2 * std::sin(30 * kDeg), 1e-12);
  // A quarter turn from the start puts it at 90 degrees, on the circle but past the arc's end at
  // 60. A change that expects this vertex to lie on the arc itself would be wrong for this form.
  EXPECT_NEAR(q->Vertices().Point(2).x, 0, 1e-12);
  EXPECT_NEAR(q->Vertices().Point(2).y, 2, 1e-12);
}

TEST_F(Writer, ACircleIsAHostCircle) {
  Contour c = Of({Circle(3, 4, 2)});
  auto plain = WriteContourGraphic(c, graphics, P::ForContourOffsetCmd());
  EXPECT_EQ(plain->TypeName(), "CIRCLE");
  // The plain form has two vertices, the centre and the start, here at x = 3 + 2.
  EXPECT_EQ(plain->Vertices().Count(), 2);
  EXPECT_EQ(plain->Vertices().Point(1).x, 5);
  auto back = ReadBack(*plain);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_TRUE(back[0].IsCircle());
  ExpectPoint(back[0].xyCent, {3, 4, 0});
  EXPECT_NEAR(back[0].R, 2, kExact);

  // The chain form: vertices 1 and 2 on the start, vertex 3 a quarter turn on.
  for (int16_t rot : {1, -1}) {
    Contour o = Of({Circle(0, 0, 1, rot)});
    // The start is moved from the right to the bottom, so a writer that put it at a fixed place on
    // the circle would be caught.
    o.Segm[0].xyBeg = o.Segm[0].xyEnd = {0, -1, 0};
    auto g = WriteContourGraphic(o, graphics, P::ForContourChainCmd());
    EXPECT_EQ(g->TypeName(), "CIRCLE");
    ASSERT_EQ(g->Vertices().Count(), 4);
    for (int32_t k : {1, 2}) {
      EXPECT_NEAR(g->Vertices().Point(k).x, 0, 1e-15);
      EXPECT_NEAR(g->Vertices().Point(k).y, -1, 1e-15);
    }
    // A quarter turn from the bottom leads to x = 1 counter-clockwise and x = -1 clockwise, so the
    // expected x is the sense itself.
    EXPECT_NEAR(g->Vertices().Point(3).x, rot, 1e-15);
    EXPECT_NEAR(g->Vertices().Point(3).y, 0, 1e-15);
    auto circle = ReadBack(*g);
    ASSERT_EQ(circle.size(), 1u);
    ExpectPoint(circle[0].xyBeg, {0, -1, 0});
    EXPECT_NEAR(circle[0].R, 1, kExact);
  }

  // A circle among other segments: the direction command's rebuild draws a polyline.
  Contour mixed = Of({Circle(0, 0, 1), Line(1, 0, 2, 0)});
  EXPECT_EQ(WriteContourGraphic(mixed, graphics, P::ForContourDirCmd())->TypeName(),
            "WFW50Polyline");
  // The chain preset draws the circle that comes first and the line after it does not appear, so
  // the kind of graphic depends on the preset as well as on the contour.
  EXPECT_EQ(WriteContourGraphic(mixed, graphics, P::ForContourChainCmd())->TypeName(), "CIRCLE");
}

TEST_F(Writer, ALoneArcOfTheOffsetCommandIsAHostArc) {
  Contour ccw = Of({Arc(1, 1, 2, 30, 300)});
  auto g = WriteContourGraphic(ccw, graphics, P::ForContourOffsetCmd());
  EXPECT_EQ(g->TypeName(), "ARC");
  ExpectSameSegments(ReadBack(*g), ccw);
  // The host's arcs run counter-clockwise: a clockwise one comes back the other way round.
  Contour cw = Of({Arc(1, 1, 2, 300, 30)});
  // The ends are compared crosswise, as ExpectSameSegments would find them swapped: the contour
  // starts at 300 degrees and the arc read back starts at 30.
  auto back = ReadBack(*WriteContourGraphic(cw, graphics, P::ForContourOffsetCmd()));
  ASSERT_EQ(back.size(), 1u);
  ExpectPoint(back[0].xyBeg, cw.Segm[0].xyEnd);
  ExpectPoint(back[0].xyEnd, cw.Segm[0].xyBeg);
  // Other presets draw it as a polyline.
  EXPECT_EQ(WriteContourGraphic(ccw, graphics, P::ForContourChainCmd())->TypeName(),
            "WFW50Polyline");
}

TEST_F(Writer, TheJoinRulesLeaveOutShortLinesAndDegenerateArcs) {
  // The ends are then set 4e-6 apart, more than the diameter of 1e-6, so no arc of this radius can
  // join them. The line after it is 8e-6 long, short enough for the join rules to drop.
  Segment speck = Arc(10, 0, 5e-7, 0, 90);
  speck.xyBeg = {10, 0, 0};
  speck.xyEnd = {10 + 4e-6, 0, 0};
  Contour c = Of(
      {Line(0, 0, 10, 0), speck, Line(10 + 4e-6, 0, 10 + 1.2e-5, 0), Line(10 + 1.2e-5, 0, 20, 0)});
  auto g = WriteContourGraphic(c, graphics, P::ForContourJoinCmd());
  const auto& v = g->Vertices().Data();
  ASSERT_EQ(v.size(), 3u);  // the start, the first line's end, the last line's end
  // Exactly 10: with the speck and the short line gone, the last line is drawn from here and not
  // from its own start at 10.000012.
  EXPECT_EQ(v[1].x, 10);
  EXPECT_EQ(v[2].x, 20);
}

TEST_F(Writer, PensFollowThePreset) {
  Contour c = Of({Line(0, 0, 1, 0)});
  EXPECT_EQ(WriteContourGraphic(c, graphics, P::ForContourJoinCmd())->PenColor(), 255);
  auto grooving = WriteContourGraphic(c, graphics, P::ForGroovingCmd());
  EXPECT_EQ(grooving->PenColor(), 0);
  EXPECT_EQ(grooving->PenWidth(), 0);
  Contour o = Of({Circle(0, 0, 1)});
  // The join preset's pen colour goes to its polylines alone; its circle keeps 0.
  EXPECT_EQ(WriteContourGraphic(o, graphics, P::ForContourJoinCmd())->PenColor(), 0);
}

TEST_F(Writer, ARebuiltPolylineTakesTheLookOfTheGraphicItReplaces) {
  // The graphic to be replaced stays in the drawing; the writer only reads its look through the
  // pointer passed last.
  auto old = graphics.Add("WFW50Polyline");
  old->SetPenColor(0x123456);
  old->SetPenWidth(0.35);
  old->SetLayer("CAMContours");
  old->SetName("CAMContour");
  Contour c = Of({Line(0, 0, 1, 0)});
  // Colour, width, layer and name are all set to values of their own above, so each one found
  // below must have been copied.
  auto g = WriteContourGraphic(c, graphics, P::ForContourDirCmd(), old.get());
  EXPECT_EQ(g->PenColor(), 0x123456);
  EXPECT_EQ(g->PenWidth(), 0.35);
  EXPECT_EQ(g->Layer(), "CAMContours");
  EXPECT_EQ(g->Name(), "CAMContour");
  // A circle is drawn plain.
  Contour o = Of({Circle(0, 0, 1)});
  auto circle = WriteContourGraphic(o, graphics, P::ForContourDirCmd(), old.get());
  EXPECT_NE(circle->Name(), "CAMContour");
  EXPECT_NE(circle->PenColor(), 0x123456);
}

// The free form writes the same graphic outside the drawing's collections, ready to take
// another graphic's place; a circle too.
TEST_F(Writer, AFreeGraphicIsTheSameGraphicOutsideTheCollections) {
  // Each contour is copied out of the list, whose elements are const, because the writer needs one
  // it may change.
  for (Contour c : {Of({Line(0, 0, 1, 0), Arc(1, 1, 1, -90, 0)}), Of({Circle(0, 0, 2)})}) {
    // Each form of the writer gets its own copy, so nothing the first call does to its contour can
    // reach the second.
    Contour forCollection = c;
    auto inList = WriteContourGraphic(forCollection, graphics, P::ForContourDirCmd());
    auto free = WriteFreeContourGraphic(c, *d, P::ForContourDirCmd());
    EXPECT_EQ(free->TypeName(), inList->TypeName());
    EXPECT_EQ(free->Vertices().Data(), inList->Vertices().Data());
    EXPECT_EQ(free->Closed(), inList->Closed());
    // An index of -1 shows that the graphic is in no collection yet, although it already has the
    // vertices and an id.
    EXPECT_EQ(free->Index(), -1);
    auto record = d->StartUndoRecord("Replace");
    // The replacement is made within an open undo record, which is closed before the graphic is
    // looked up by its id.
    d->ReplaceGraphic(record, inList, free);
    record->Close();
    EXPECT_EQ(d->GraphicByID(free->ID()), free);
  }
  Contour empty;
  // Taken after the replacements above, so it is the refused write alone that must leave the count
  // as it is.
  const int32_t count = d->GraphicCount();
  EXPECT_THROW(WriteFreeContourGraphic(empty, *d, P::ForContourDirCmd()), com::ComError);
  EXPECT_EQ(d->GraphicCount(), count);
}

TEST_F(Writer, BadContoursAddNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Contour empty;
  Contour notANumber = Of({Line(0, 0, 1, 0), Line(1, 0, 2, 0)});
  // The bad value sits in the last segment, so a writer that checked each segment only as it drew
  // it would already have begun the graphic.
  notANumber.Segm[1].xyEnd[0] = nan;
  Contour infiniteRadius = Of({Line(0, 0, 1, 0), Arc(0, 0, 1, 0, 90)});
  // The end points stay finite here, so the radius has to be checked for itself.
  infiniteRadius.Segm[1].R = std::numeric_limits<double>::infinity();
  Contour zeroRadius = Of({Line(0, 0, 1, 0), Arc(0, 0, 1, 0, 90)});
  zeroRadius.Segm[1].R = 0;
  Contour zeroCircle = Of({Circle(0, 0, 0)});
  // Nearly closed within the record snap, so a refused write must not move its end.
  Contour snapThenFail = Of({Line(0, 0, 1, 0), Arc(1, 1, 1, -90, 0), Line(2, 1, 5e-6, 0)});
  // The last line ends 5e-6 from the start, within the join preset's 1e-5, while the arc before it
  // cannot be drawn. The input must therefore be checked before the end is snapped.
  snapThenFail.Segm[1].R = 0;
  for (Contour* c :
       {&empty, &notANumber, &infiniteRadius, &zeroRadius, &zeroCircle, &snapThenFail}) {
    const Contour before = *c;
    // One preset that snaps the contour's own end and one that snaps only the graphic, so both
    // ways of closing are refused alike.
    for (auto make : {P::ForContourJoinCmd, P::ForContourChainCmd}) {
      try {
        WriteContourGraphic(*c, graphics, make());
        // Reached only when nothing was thrown; it marks the test as failed and lets the other
        // contours run.
        ADD_FAILURE() << "written";
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.Hr(), com::E_INVALIDARG);
      }
      // The drawing starts empty and no write here may succeed, so the count must be 0 after every
      // round and not just at the end.
      EXPECT_EQ(graphics.Count(), 0);
      if (c != &notANumber) {  // NaN equals nothing, not even itself
        EXPECT_EQ(*c, before);
      }
    }
  }
}

}  // namespace
}  // namespace cmdkit
