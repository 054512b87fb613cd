// The record classes and the core answer alike: a contour record read into a core path
// keeps its containment answers, and its roles keep their stored texts.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "../../tests/ContourFixtures.h"
#include "ContourRoles.h"
#include "CoreQueries.h"
#include "CoreRecords.h"
#include "PointIntoContour.h"

namespace geometry {
namespace {

using namespace geometry::testing;

// Both sides are compared as numbers: Containment is stored as -1, 0 or 1, so its cast value must
// equal what PointInsideContour returns for the same point.
TEST(CoreRecords, ContainmentAgreesWithPointIntoContour) {
  // The first arc runs counter-clockwise over the top from (4, 0) to (-4, 0). The second runs
  // clockwise back to (4, 0), so it retraces the same upper half. This checks agreement on an
  // outline that covers itself.
  Contour twoArcs = FromSegments(
      {MakeArc(0, 0, 4, 0, -4, 0, 4, 1), MakeArc(0, 0, -4, 0, 4, 0, 4, -1), MakeLine(4, 0, -4, 0)});
  Contour withIsland = Square(-10, -10, 20);
  withIsland.AddSegment(MakeCircle(1, 1, 3));
  const Contour contours[] = {Square(0, 0, 10),
                              DShape(),
                              Polyline({{0, 0}, {8, 0}, {8, 6}}, false),
                              FromSegments({MakeCircle(2, 2, 3)}),
                              withIsland,
                              twoArcs};
  std::mt19937 rng(2026);
  // The range reaches one unit past the largest square, which spans -10 to 10, so probes fall on
  // both sides of every outline.
  std::uniform_real_distribution<double> u(-11, 11);
  const PointIntoContour pic;
  for (const Contour& c : contours) {
    const core::Path path = ToCorePath(c);
    // Each counted record must give one core segment. A dropped one would change the outline, so
    // the probes are not worth running after a mismatch.
    ASSERT_EQ(path.segments.size(), static_cast<size_t>(c.NumSegm));
    std::vector<core::Point2> probes;
    for (int i = 0; i < 3000; ++i) probes.push_back({u(rng), u(rng)});
    // The on-outline margin is 1e-10: a shift of 1e-11 stays within it, while 1e-9 can leave it.
    // These probes are also level with vertices, where the crossing count depends on the half-open
    // rule.
    for (const Segment& s : c.Segm) {  // points on and next to the outline
      probes.push_back({s.xyBeg[0], s.xyBeg[1]});
      probes.push_back({s.xyBeg[0] + 1e-11, s.xyBeg[1]});
      probes.push_back({s.xyBeg[0], s.xyBeg[1] + 1e-9});
    }
    for (const core::Point2& p : probes)
      EXPECT_EQ(static_cast<int16_t>(core::Contains(path, p)), pic.PointInsideContour(c, p.x, p.y))
          << Dump(c) << " at " << p.x << ", " << p.y;
  }
}

TEST(CoreRecords, SegmentKindsAndSenses) {
  const auto line = ToCore(MakeLine(1, 2, 3, 4));
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, core::Line({1, 2}, {3, 4}));
  const auto cw = ToCore(MakeArc(0, 0, 1, 0, 0, -1, 1, -1));
  ASSERT_TRUE(cw);
  EXPECT_EQ(cw->kind, core::SegmentKind::Arc);
  EXPECT_EQ(cw->sense, core::Sense::Clockwise);
  EXPECT_EQ(cw->radius, 1);
  EXPECT_EQ(ToCore(MakeCircle(5, 5, 2))->kind, core::SegmentKind::Circle);
  Segment other = MakeLine(0, 0, 1, 1);
  other.SegType = "line";  // another case is another word
  EXPECT_FALSE(ToCore(other));
  // push_back leaves NumSegm at 4 while Segm holds 5 elements, so the conversion has to go by the
  // count and not by the vector's size.
  Contour c = Square(0, 0, 1);
  c.Segm.push_back(MakeLine(5, 5, 6, 6));  // a spare element past the count is not read
  EXPECT_EQ(ToCorePath(c).segments.size(), 4u);
}

TEST(ContourRoles, EveryRoleHasItsOwnStoredText) {
  // The list is written by hand, so a role added to the enum is covered only once it is added here
  // too.
  const ContourRole roles[] = {ContourRole::External,
                               ContourRole::Internal,
                               ContourRole::ExternalBase,
                               ContourRole::InternalBase,
                               ContourRole::OutBorder,
                               ContourRole::InBorder,
                               ContourRole::InBorderOffset,
                               ContourRole::ExternalBaseDivided,
                               ContourRole::InternalDivided,
                               ContourRole::Divided,
                               ContourRole::ExternalFinish,
                               ContourRole::InternalFinish,
                               ContourRole::IntExt,
                               ContourRole::IntExtFinish,
                               ContourRole::Last,
                               ContourRole::LastInt};
  std::set<std::string> texts;
  for (ContourRole r : roles) {
    const std::string text = RoleText(r);
    EXPECT_FALSE(text.empty());
    // insert reports false in `second` when the text is already in the set, which catches two
    // roles sharing one text.
    EXPECT_TRUE(texts.insert(text).second) << text;
    EXPECT_EQ(RoleFromText(text), r) << text;
    Contour c;
    c.ConType = text;
    EXPECT_TRUE(HasRole(c, r));
  }
  // The round trip above would still pass if a text changed in both directions at once; these
  // literals pin the spelling itself.
  EXPECT_STREQ(RoleText(ContourRole::IntExt), "IntExt");
  EXPECT_STREQ(RoleText(ContourRole::InBorder), "InBorder");
  // The match is exact: an empty text, another case, a trailing space and an unknown word each
  // give no role.
  for (const char* text : {"", "external", "External ", "Island"})
    EXPECT_FALSE(RoleFromText(text)) << '"' << text << '"';
}

}  // namespace
}  // namespace geometry
