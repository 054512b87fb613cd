// The chain walk the chain commands share: lengths and distances along a segment, the end
// vertices of a graphic, and the walk's stops under each policy.
#include <gtest/gtest.h>

#include <cmath>

#include "ChainWalk.h"
#include "ContourFixtures.h"
#include "HostBuilders.h"

namespace cmdkit::chainwalk {
namespace {

using geometry::Contour;
using geometry::Segment;

using geometry::testing::MakeLine;

// An arc about (xc, yc) of radius r from angle a0 through `sweep` (its sign the sense).
Segment Arc(double xc, double yc, double r, double a0, double sweep) {
  // The angles are turned into end points here because MakeArc takes points: centre, start, end,
  // then radius and sense. Only the sign of the sweep is passed on, so a sweep of 0 counts as
  // counter-clockwise.
  return geometry::testing::MakeArc(xc, yc, xc + r * std::cos(a0), yc + r * std::sin(a0),
                                    xc + r * std::cos(a0 + sweep), yc + r * std::sin(a0 + sweep), r,
                                    sweep < 0 ? -1 : 1);
}

TEST(ChainWalkGeometry, LengthsAndDistancesAlongEverySegmentKind) {
  const double pi = geometry::kPi;
  struct Case {
    const char* what;
    Segment s;
    double length;
  } cases[] = {
      {"line", MakeLine(1, 2, 4, 6), 5},
      {"counter-clockwise quarter", Arc(1, 1, 2, 0.3, pi / 2), pi},
      {"clockwise three quarters", Arc(-5, 2, 4, 2, -1.5 * pi), 6 * pi},
      {"full circle", geometry::testing::MakeCircle(3, 3, 2), 4 * pi},
      {"arc whose ends meet", [] {
         // A full circle retagged as an arc begins and ends at one point. A turn worked out from
         // the two end angles alone would come to 0, while the expected length is the whole 2 pi.
         Segment s = geometry::testing::MakeCircle(0, 0, 1);
         s.SegType = geometry::segtype::kArc;
         return s;
       }(),
       2 * pi},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(PathLength(c.s), c.length, 1e-9) << c.what;
    // The comparison is exact. On the closed kinds the start is also the end, and the answer there
    // has to be 0, not the whole length.
    EXPECT_EQ(DistanceAlong(c.s, c.s.xyBeg[0], c.s.xyBeg[1]), 0) << c.what;
    // Every point of the travel lies at its own distance from the start.
    for (int k = 1; k < 20; ++k) {
      // k runs from 1 to 19, which leaves out both ends: on a closed segment the last point is the
      // start again, where the distance is 0.
      const double t = c.length * k / 20;
      double x = 0, y = 0;
      if (c.s.IsLine()) {
        x = c.s.xyBeg[0] + (c.s.xyEnd[0] - c.s.xyBeg[0]) * t / c.length;
        y = c.s.xyBeg[1] + (c.s.xyEnd[1] - c.s.xyBeg[1]) * t / c.length;
      } else {
        const double a0 = std::atan2(c.s.xyBeg[1] - c.s.xyCent[1], c.s.xyBeg[0] - c.s.xyCent[0]);
        // A distance t along the arc turns it by t / R, signed by Rot. For the clockwise three
        // quarters, R is 4 and the length 6 pi, so k = 10 gives t = 3 pi and a point 0.75 pi
        // clockwise of the start.
        const double a = a0 + c.s.Rot * t / c.s.R;
        x = c.s.xyCent[0] + c.s.R * std::cos(a);
        y = c.s.xyCent[1] + c.s.R * std::sin(a);
      }
      EXPECT_NEAR(DistanceAlong(c.s, x, y), t, 1e-9) << c.what << " at " << t;
    }
  }
}

TEST(ChainWalkGeometry, EndVerticesOfEachGraphicKind) {
  auto d = host::Drawing::Create();
  auto& g = d->Graphics();
  struct Case {
    const char* what;
    host::GraphicPtr graphic;
    std::pair<int32_t, int32_t> ends;
  } cases[] = {
      {"line", host::testing::AddLine(g, {0, 0}, {1, 0}), {0, 1}},
      {"arc", host::testing::AddArc(g, 0, 0, 1, 0, 1), {1, 2}},
      // Its vertex 0 is the centre and it has no vertex 2: it begins and ends at its point.
      {"circle", g.AddCircle(0, 0, 0, 1, 0, 0), {1, 1}},
  };
  for (const auto& c : cases) {
    const auto ends = EndVertices(*c.graphic);
    EXPECT_EQ(ends, c.ends) << c.what;
    // The second index must name a vertex the graphic really has, which the expected pair alone
    // does not prove.
    EXPECT_LT(ends.second, c.graphic->Vertices().Count()) << c.what;
  }
}

// Three lines from (0, 0) along x; a stop at `at` on the segment that holds it.
Contour ThreeLines() {
  // Segment i runs from x = i to x = i + 1, so the x of a stop tells which segment holds it.
  Contour c;
  c.AddSegment(MakeLine(0, 0, 1, 0));
  c.AddSegment(MakeLine(1, 0, 2, 0));
  c.AddSegment(MakeLine(2, 0, 3, 0));
  return c;
}

WalkPolicy StopAt(std::optional<geometry::Point> at, bool wholeAtEnd) {
  WalkPolicy p;
  p.nextStop = [at](const Segment& s) -> std::optional<geometry::Point> {
    // The start of a segment is left out and its end taken in, so a stop at x = 2 belongs to
    // segment 1 and not to segment 2. Only x is compared, which holds for lines that run towards
    // +x.
    if (at && at->x > s.xyBeg[0] + 1e-9 && at->x <= s.xyEnd[0] + 1e-9) return at;
    return std::nullopt;
  };
  // The cut keeps the segment's start and ends it at the stop, so the piece still joins the
  // segment before it.
  p.cut = [](const Segment& s, double x, double y) { return MakeLine(s.xyBeg[0], s.xyBeg[1], x, y); };
  p.wholeAtEnd = wholeAtEnd;
  return p;
}

TEST(ChainWalk, StopsUnderEachPolicy) {
  using Kind = WalkStop::Kind;
  struct Case {
    const char* what;
    WalkPolicy policy;
    int32_t from;
    Kind kind;
    int32_t index;
    bool inside;
    int32_t walked;  // segments appended
    double chainEnd;
  } cases[] = {
      {"no stop runs out", StopAt(std::nullopt, false), 0, Kind::RanOut, 0, false, 3, 3},
      {"from the second segment", StopAt(std::nullopt, false), 1, Kind::RanOut, 0, false, 2, 3},
      {"a stop inside a segment cuts it", StopAt(geometry::Point{1.5, 0}, true), 0, Kind::Stopped, 1, true, 2, 1.5},
      {"a stop at an end keeps the segment whole", StopAt(geometry::Point{2, 0}, true), 0, Kind::Stopped, 1, false,
       2, 2},
      {"a stop at an end cut there too", StopAt(geometry::Point{2, 0}, false), 0, Kind::Stopped, 1, false, 2, 2},
      {"back at the chain start", [] {
         // With no stop at all, the walk ends where it meets the chain start: two segments from
         // (0, 0) reach x = 2, so the index is 1.
         WalkPolicy p = StopAt(std::nullopt, false);
         p.chainStart = geometry::Point{2, 0};
         return p;
       }(),
       0, Kind::Closed, 1, false, 2, 2},
      {"a stop at the chain start closes", [] {
         // Stop and chain start fall on the same point, and Closed wins over Stopped. The point
         // lies mid-segment, so the third segment is cut at 2.5, yet inside is false.
         WalkPolicy p = StopAt(geometry::Point{2.5, 0}, false);
         p.chainStart = geometry::Point{2.5, 0};
         return p;
       }(),
       0, Kind::Closed, 2, false, 3, 2.5},
  };
  for (const auto& c : cases) {
    // The walk appends to the contour it is given, so each case needs an empty one for its count
    // to hold.
    Contour chain;
    const WalkStop stop = WalkContour(ThreeLines(), c.from, c.policy, chain);
    EXPECT_EQ(stop.kind, c.kind) << c.what;
    // A walk that runs out has no stopping segment to name, so the 0 in those rows is not
    // compared.
    if (c.kind != Kind::RanOut) {
      EXPECT_EQ(stop.index, c.index) << c.what;
    }
    EXPECT_EQ(stop.inside, c.inside) << c.what;
    // This has to be an ASSERT, because the next check indexes the last segment by NumSegm.
    ASSERT_EQ(chain.NumSegm, c.walked) << c.what;
    EXPECT_NEAR(chain.Segm[chain.NumSegm - 1].xyEnd[0], c.chainEnd, 1e-12) << c.what;
    // What is walked is unbroken.
    for (int32_t i = 1; i < chain.NumSegm; ++i)
      EXPECT_EQ(chain.Segm[i].xyBeg[0], chain.Segm[i - 1].xyEnd[0]) << c.what;
  }
}

}  // namespace
}  // namespace cmdkit::chainwalk
