// The leads as plain values: the vertex lists by style, side and mirror, the side of a
// cursor, and the contour with its leads (joins, circles, degenerate pieces).
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ComError.h"
#include "ContourGeometry.h"
#include "LeadGeometry.h"

namespace leadcmd {
namespace {

constexpr double kTol = 1e-9;
constexpr double kS2 = 0.70710678118654757;  // sin 45°

geometry::Segment LineSeg(double x0, double y0, double x1, double y1) {
  geometry::Segment s;
  s.SegType = geometry::segtype::kLine;
  s.xyBeg = {x0, y0, 0};
  s.xyEnd = {x1, y1, 0};
  // Segments built by hand need their length and directions filled in too, not just their end
  // points. Alp holds the direction at the start and at the end, which are the same for a line.
  geometry::LineLengthAngle(x0, y0, x1, y1, s.L, s.Alp[0]);
  s.Alp[1] = s.Alp[0];
  return s;
}

geometry::Contour ContourOf(std::vector<geometry::Segment> segs) {
  geometry::Contour c;
  c.Segm = std::move(segs);
  // NumSegm is stored apart from the vector and has to match its size, since callers count
  // segments by it.
  c.NumSegm = static_cast<int32_t>(c.Segm.size());
  return c;
}

// Each end is x, y and direction. With both directions 0 the contour runs along +x, so left of it
// (side 1) is +y and right of it (side -1) is -y.
const ContourEnds kLineEnds{{0, 0, 0}, {10, 0, 0}};

LeadStyle LineStyle(double length, double angleDeg, bool mirror = false) {
  LeadStyle s;
  s.kind = LeadKind::Line;
  s.lineLength = length;
  // Tests give the angle in degrees, the style keeps it in radians.
  s.lineAngle = angleDeg * kcam::kPi / 180;
  s.mirror = mirror;
  return s;
}

LeadStyle ArcStyle(double radius, double distance, bool mirror = false) {
  LeadStyle s;
  s.kind = LeadKind::Arc;
  s.arcRadius = radius;
  s.arcDistance = distance;
  s.mirror = mirror;
  return s;
}

void ExpectVertices(const std::vector<LeadVertex>& got, const std::vector<LeadVertex>& want) {
  // A size mismatch leaves this helper at once, so the loop never indexes past the shorter list.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(got[i].x, want[i].x, kTol);
    EXPECT_NEAR(got[i].y, want[i].y, kTol);
    EXPECT_EQ(got[i].arc, want[i].arc);
  }
}

struct LeadCase {
  const char* name;
  LeadStyle style;
  int side;
  // Both lists run in the direction of travel: the lead-in ends on the contour's start, the
  // lead-out begins on the contour's end.
  std::vector<LeadVertex> in, out;
};

class LeadLayouts : public ::testing::TestWithParam<LeadCase> {};

TEST_P(LeadLayouts, VerticesFollowTheLayout) {
  const LeadCase& c = GetParam();
  const LeadPolylines p = ComputeLeads(kLineEnds, c.style, c.side);
  ExpectVertices(p.in, c.in);
  ExpectVertices(p.out, c.out);
}

// A line lead of length 1 at 45° starts cos 45° back along the contour and sin 45° to the side,
// hence (-0.707, 0.707). Mirror moves only the lead-out to the other side. In an arc lead the
// first flagged vertex is the centre and the second the arc's end, which is then repeated
// unflagged to begin the next piece or close the list.
INSTANTIATE_TEST_SUITE_P(
    Styles, LeadLayouts,
    ::testing::Values(
        LeadCase{"LineLeft", LineStyle(1, 45), 1, {{-kS2, kS2}, {0, 0}}, {{10, 0}, {10 + kS2, kS2}}},
        LeadCase{"LineRight", LineStyle(1, 45), -1, {{-kS2, -kS2}, {0, 0}}, {{10, 0}, {10 + kS2, -kS2}}},
        LeadCase{"LineMirrored", LineStyle(1, 45, true), 1, {{-kS2, kS2}, {0, 0}}, {{10, 0}, {10 + kS2, -kS2}}},
        // 135° gives the same lead as 45°: only the magnitudes count.
        LeadCase{"LineObtuse", LineStyle(1, 135), 1, {{-kS2, kS2}, {0, 0}}, {{10, 0}, {10 + kS2, kS2}}},
        LeadCase{"LineAcross", LineStyle(2, 90), 1, {{0, 2}, {0, 0}}, {{10, 0}, {10, 2}}},
        LeadCase{"ArcLeft",
                 ArcStyle(0.5, 1),
                 1,
                 {{-0.5, 1}, {-0.5, 0.5}, {0, 0.5, true}, {0, 0, true}, {0, 0}},
                 {{10, 0}, {10, 0.5, true}, {10.5, 0.5, true}, {10.5, 0.5}, {10.5, 1}}},
        LeadCase{"ArcMirrored",
                 ArcStyle(0.5, 1, true),
                 1,
                 {{-0.5, 1}, {-0.5, 0.5}, {0, 0.5, true}, {0, 0, true}, {0, 0}},
                 {{10, 0}, {10, -0.5, true}, {10.5, -0.5, true}, {10.5, -0.5}, {10.5, -1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LeadLayouts, LeadsSwitchedOffGiveNoVertices) {
  LeadStyle s = LineStyle(1, 45);
  // The two switches are independent: turning the lead-in off must leave the lead-out's two
  // vertices as they were.
  s.leadIn = false;
  EXPECT_TRUE(ComputeLeads(kLineEnds, s, 1).in.empty());
  EXPECT_EQ(ComputeLeads(kLineEnds, s, 1).out.size(), 2u);
  s.leadOut = false;
  EXPECT_TRUE(ComputeLeads(kLineEnds, s, 1).out.empty());
}

// On any contour end and side: a line lead is L long and lies on its side; an arc lead
// meets the contour tangentially (its centre lies across the tangent at R) and its straight
// piece ends H from the tangent line.
TEST(LeadLayouts, LeadsHoldTheirMeasuresEverywhere) {
  // The fixed seed gives the same 200 cases on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> coord(-1e3, 1e3), angle(0, 2 * kcam::kPi), size(0.1, 5);
  for (int i = 0; i < 200; ++i) {
    const DirectedPoint ps{coord(rng), coord(rng), angle(rng)};
    const DirectedPoint pe{coord(rng), coord(rng), angle(rng)};
    const int side = i % 2 ? 1 : -1;
    // The distance is built as the radius plus at least 0.1, so the arc lead has a straight piece
    // in each case.
    const double r = size(rng), h = r + size(rng), len = size(rng);
    // Signed distance of a point from the tangent line, positive on the left. With direction 0 at
    // the origin, the point (3, 2) gives 2·1 - 3·0 = 2. Multiplying by the side makes the result
    // positive whenever the point lies where it should.
    const auto across = [](const DirectedPoint& p, const LeadVertex& v) {
      return (v.y - p.y) * std::cos(p.angle) - (v.x - p.x) * std::sin(p.angle);
    };
    const LeadPolylines line = ComputeLeads({ps, pe}, LineStyle(len, 30), side);
    EXPECT_NEAR(std::hypot(line.in[0].x - ps.x, line.in[0].y - ps.y), len, 1e-9);
    EXPECT_GT(across(ps, line.in[0]) * side, 0);
    EXPECT_GT(across(pe, line.out[1]) * side, 0);
    const LeadPolylines arc = ComputeLeads({ps, pe}, ArcStyle(r, h), side);
    // The centre is vertex 2 of a lead-in but vertex 1 of a lead-out, because a lead-in has its
    // straight piece first.
    EXPECT_NEAR(across(ps, arc.in[2]), side * r, 1e-9);
    EXPECT_NEAR(std::hypot(arc.in[1].x - arc.in[2].x, arc.in[1].y - arc.in[2].y), r, 1e-9);
    EXPECT_NEAR(across(ps, arc.in[0]), side * h, 1e-9);
    EXPECT_NEAR(across(pe, arc.out[1]), side * r, 1e-9);
    EXPECT_NEAR(across(pe, arc.out[4]), side * h, 1e-9);
  }
}

TEST(LeadSide, SideOfTheTangentWithANoSideBand) {
  const DirectedPoint at{5, 0, 0};
  struct {
    double y;
    std::optional<int> side;
  } cases[] = {{2, 1}, {-2, -1}, {0, std::nullopt}, {5e-7, std::nullopt}, {-9e-7, std::nullopt}, {2e-6, 1}};
  // The direction is 0, so y alone decides. Offsets of 5e-7 and -9e-7 fall inside the band and
  // give no side, while 2e-6 is already left.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    EXPECT_EQ(SideOf(at, 7, c.y), c.side);
  }
  // Along a direction of 90°, left is -x.
  EXPECT_EQ(SideOf({0, 0, kcam::kHalfPi}, -1, 3), 1);
}

TEST(LeadContour, LineLeadsBeforeAndAfterTheContour) {
  const geometry::Contour c = ContourOf({LineSeg(0, 0, 10, 0)});
  const geometry::Contour r = ContourWithLeads(c, ComputeLeads(kLineEnds, LineStyle(1, 45), 1), LeadKind::Line);
  ASSERT_EQ(r.NumSegm, 3);
  EXPECT_NEAR(r.Segm[0].xyBeg[0], -kS2, kTol);
  EXPECT_NEAR(r.Segm[0].xyBeg[1], kS2, kTol);
  EXPECT_NEAR(r.Segm[2].xyEnd[0], 10 + kS2, kTol);
  EXPECT_NEAR(r.Segm[2].xyEnd[1], kS2, kTol);
  // Three segments give two joints, and at each one the end of a segment must be the beginning of
  // the next, or the path would have a gap.
  for (int i = 0; i + 1 < r.NumSegm; ++i) {
    EXPECT_NEAR(r.Segm[i].xyEnd[0], r.Segm[i + 1].xyBeg[0], kTol);
    EXPECT_NEAR(r.Segm[i].xyEnd[1], r.Segm[i + 1].xyBeg[1], kTol);
  }
}

TEST(LeadContour, CollinearLeadsJoinTheContourLine) {
  const geometry::Contour c = ContourOf({LineSeg(0, 0, 10, 0)});
  // At angle 0 the leads lie in the contour's own direction, so the pieces of 1, 10 and 1 become a
  // single line from -1 to 11.
  const geometry::Contour r = ContourWithLeads(c, ComputeLeads(kLineEnds, LineStyle(1, 0), 1), LeadKind::Line);
  ASSERT_EQ(r.NumSegm, 1);
  EXPECT_NEAR(r.Segm[0].xyBeg[0], -1, kTol);
  EXPECT_NEAR(r.Segm[0].xyEnd[0], 11, kTol);
}

// Directions 1e-6 apart stay two lines: only lines within 1e-7 of one direction join.
TEST(LeadContour, NearlyCollinearLeadsStayApart) {
  const geometry::Contour c = ContourOf({LineSeg(0, 0, 10, 0)});
  LeadStyle s = LineStyle(1, 0);
  // Set directly in radians because LineStyle takes degrees. With the lead-out off, two segments
  // mean that the lead-in and the contour were not joined.
  s.lineAngle = 1e-6;
  s.leadOut = false;
  EXPECT_EQ(ContourWithLeads(c, ComputeLeads(kLineEnds, s, 1), LeadKind::Line).NumSegm, 2);
}

TEST(LeadContour, ArcLeadMeetsTheContourTangentially) {
  const geometry::Contour c = ContourOf({LineSeg(0, 0, 10, 0)});
  LeadStyle s = ArcStyle(0.5, 1);
  s.leadOut = false;
  const geometry::Contour r = ContourWithLeads(c, ComputeLeads(kLineEnds, s, 1), LeadKind::Arc);
  ASSERT_EQ(r.NumSegm, 3);
  EXPECT_TRUE(r.Segm[0].IsLine());
  const geometry::Segment& arc = r.Segm[1];
  ASSERT_TRUE(arc.IsArc());
  // The lead goes from (-0.5, 0.5) to (0, 0) around (0, 0.5), which is counterclockwise: it heads
  // straight down at first and along +x where it meets the contour.
  EXPECT_EQ(arc.Rot, 1);
  EXPECT_NEAR(arc.xyCent[0], 0, kTol);
  EXPECT_NEAR(arc.xyCent[1], 0.5, kTol);
  EXPECT_NEAR(arc.R, 0.5, kTol);
  // Directions are compared modulo a full turn, so an end direction of 0 or of 2π is accepted
  // alike.
  EXPECT_NEAR(std::fmod(arc.Alp[1] + 2 * kcam::kPi, 2 * kcam::kPi), 0, 1e-9);
  EXPECT_NEAR(std::fmod(arc.Alp[0], 2 * kcam::kPi), 3 * kcam::kHalfPi, 1e-9);
}

// Distance equal to radius: the straight piece is left out, the arc alone stays.
TEST(LeadContour, ArcLeadWithoutStraightPiece) {
  const geometry::Contour c = ContourOf({LineSeg(0, 0, 10, 0)});
  // On the right side the arcs turn clockwise, hence Rot -1. The three segments are arc, contour
  // line, arc.
  const geometry::Contour r = ContourWithLeads(c, ComputeLeads(kLineEnds, ArcStyle(0.5, 0.5), -1), LeadKind::Arc);
  ASSERT_EQ(r.NumSegm, 3);
  EXPECT_TRUE(r.Segm[0].IsArc());
  EXPECT_EQ(r.Segm[0].Rot, -1);
  EXPECT_TRUE(r.Segm[2].IsArc());
}

TEST(LeadContour, CircleBecomesTwoHalvesBetweenTheLeads) {
  geometry::Segment circle;
  circle.SegType = geometry::segtype::kCircle;
  circle.xyCent = {0, 0, 0};
  // A full circle starts and ends at the same point. Running counterclockwise from (2, 0) it heads
  // upwards there, so both directions are 90°.
  circle.xyBeg = circle.xyEnd = {2, 0, 0};
  circle.R = 2;
  circle.Rot = 1;
  circle.Alp = {kcam::kHalfPi, kcam::kHalfPi, 0};
  const geometry::Contour c = ContourOf({circle});
  const ContourEnds ends = EndsOf(c);
  const geometry::Contour r = ContourWithLeads(c, ComputeLeads(ends, LineStyle(1, 45), -1), LeadKind::Line);
  // Lead-in, two half circles and lead-out. The halves meet at (-2, 0) and keep the circle's
  // radius and turning direction.
  ASSERT_EQ(r.NumSegm, 4);
  EXPECT_TRUE(r.Segm[0].IsLine());
  EXPECT_TRUE(r.Segm[3].IsLine());
  for (int i : {1, 2}) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(r.Segm[i].IsArc());
    EXPECT_EQ(r.Segm[i].Rot, 1);
    EXPECT_NEAR(r.Segm[i].R, 2, kTol);
  }
  EXPECT_NEAR(r.Segm[1].xyBeg[0], 2, kTol);
  EXPECT_NEAR(r.Segm[1].xyEnd[0], -2, kTol);
  EXPECT_NEAR(r.Segm[2].xyEnd[0], 2, kTol);
  // The lead-in arrives at the start from outside (right of the upward tangent).
  EXPECT_GT(r.Segm[0].xyBeg[0], 2);
}

TEST(LeadContour, AContourWithoutSegmentsIsRefused) {
  const geometry::Contour empty;
  // Without segments there is no start or end to attach a lead to, so an error is raised in place
  // of returning an empty contour.
  EXPECT_THROW(ContourWithLeads(empty, {}, LeadKind::Line), com::ComError);
  EXPECT_THROW(EndsOf(empty), com::ComError);
}

}  // namespace
}  // namespace leadcmd
