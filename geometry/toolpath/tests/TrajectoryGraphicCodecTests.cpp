// A toolpath written as the "Trajectory" graphic reads back move for move: lines with their
// kind, arcs cut into pieces that chain from the move's start to its end on its circle, and
// a graphic that cannot be whole is no graphic.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Application.h"
#include "CoreNumbers.h"
#include "TrajectoryGraphicCodec.h"

namespace toolpath {
namespace {

using geometry::core::MoveKind;
using geometry::core::Point3;
using geometry::core::SegmentKind;
using geometry::core::Sense;

using geometry::kPi;

Move LineMove(MoveKind kind, Point3 from, Point3 to) {
  Move m;
  m.kind = kind;
  m.from = from;
  m.to = to;
  return m;
}

// Angles are in radians about the centre, and both ends take the centre's z, so the arc is flat
// until a test changes an end. For a Circle a1 is not used.
Move ArcMove(Point3 centre, double r, double a0, double a1, Sense sense, SegmentKind shape) {
  Move m;
  m.shape = shape;
  m.centre = centre;
  m.radius = r;
  m.sense = sense;
  m.from = {centre.x + r * std::cos(a0), centre.y + r * std::sin(a0), centre.z};
  // A circle's end is a copy of its start, not a second cosine and sine, so the two are equal to
  // the last bit and the exact comparison of ends can hold.
  m.to = shape == SegmentKind::Circle
             ? m.from
             : Point3{centre.x + r * std::cos(a1), centre.y + r * std::sin(a1), centre.z};
  return m;
}

// app_ must stay declared above d_: members are initialised in declaration order, and d_ is made
// by calling app_.
class TrajectoryGraphicCodec : public ::testing::Test {
 protected:
  std::shared_ptr<host::Application> app_ = host::Application::Create();
  std::shared_ptr<host::Drawing> d_ = app_->NewDrawing();
};

TEST_F(TrajectoryGraphicCodec, LinesReadBackWithTheirKind) {
  Toolpath path;
  path.moves = {LineMove(MoveKind::Rapid, {0, 0, 10}, {10, 0, 10}),
                LineMove(MoveKind::FeedDown, {10, 0, 10}, {10, 0, -2}),
                LineMove(MoveKind::Feed, {10, 0, -2}, {20, 5.5, -2})};
  auto g = WriteTrajectory(path, *d_, {});
  ASSERT_TRUE(g);
  EXPECT_EQ(g->Name(), "Trajectory");
  const auto read = ReadTrajectory(*g);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, path);
}

TEST_F(TrajectoryGraphicCodec, ArcPiecesChainOnTheCircleWithinTheLargestAngle) {
  const double maxArc = kPi / 2;
  struct Case {
    Move move;
    // The sweep divided by a quarter turn, rounded up. From -90 to 180 degrees is 270
    // counter-clockwise, so 3, but only 90 clockwise, so 1. From 0.3 to 0.2 counter-clockwise is
    // 2*pi - 0.1, about 6.18, and 6.18 / 1.57 = 3.9 gives 4. A circle is 360 degrees, so 4.
    int pieces;
  } cases[] = {
      {ArcMove({20, 10, -2}, 10, -kPi / 2, kPi, Sense::CounterClockwise, SegmentKind::Arc), 3},
      {ArcMove({20, 10, -2}, 10, -kPi / 2, kPi, Sense::Clockwise, SegmentKind::Arc), 1},
      {ArcMove({1e5, -3, 4}, 2.5, 0.3, 0.2, Sense::CounterClockwise, SegmentKind::Arc), 4},
      {ArcMove({0, 0, -1}, 5, 0, 0, Sense::Clockwise, SegmentKind::Circle), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pieces);
    Toolpath path;
    path.moves = {c.move};
    WriteOptions options;
    options.maxArcAngle = maxArc;
    auto g = WriteTrajectory(path, *d_, options);
    ASSERT_TRUE(g);
    const auto read = ReadTrajectory(*g);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->moves.size(), static_cast<size_t>(c.pieces));
    Point3 at = c.move.from;
    for (const Move& piece : read->moves) {
      EXPECT_EQ(piece.shape, SegmentKind::Arc);
      EXPECT_EQ(piece.kind, MoveKind::Feed);
      EXPECT_EQ(piece.sense, c.move.sense);
      EXPECT_EQ(piece.from, at);  // each piece begins exactly where the last ended
      EXPECT_NEAR(piece.radius, c.move.radius, 1e-9);
      EXPECT_NEAR(std::hypot(piece.to.x - c.move.centre.x, piece.to.y - c.move.centre.y),
                  c.move.radius, 1e-9);
      // A chord spanning the angle t is 2 r sin(t / 2) long, so no piece of a quarter turn or less
      // is longer than this: 14.14 for radius 10.
      EXPECT_LE(std::hypot(piece.to.x - piece.from.x, piece.to.y - piece.from.y),
                2 * c.move.radius * std::sin(maxArc / 2) + 1e-9);
      EXPECT_EQ(piece.from.z, c.move.centre.z);
      at = piece.to;
    }
    // Exact again: the last piece must end on the move's own end point, or a following move that
    // starts there would not join it.
    EXPECT_EQ(at, c.move.to);
  }
}

TEST_F(TrajectoryGraphicCodec, EveryChildOfAMoveWithAFeedCarriesIt) {
  Toolpath path;
  path.moves = {LineMove(MoveKind::Feed, {0, 0, 0}, {1, 0, 0}),
                LineMove(MoveKind::Feed, {1, 0, 0}, {2, 0, 0}),
                ArcMove({0, 0, 0}, 2, 0, 0, Sense::CounterClockwise, SegmentKind::Circle),
                LineMove(MoveKind::Feed, {2, 0, 0}, {3, 0, 0})};
  path.moves[1].feed = 50;
  path.moves[2].feed = 30;
  // A feed that is not a number must count as no feed, like the first move's.
  path.moves[3].feed = std::nan("");
  auto g = WriteTrajectory(path, *d_, {});
  ASSERT_TRUE(g);
  ASSERT_EQ(g->Graphics().Count(), 5);  // the circle as two halves
  // Indexed by child, not by move: the circle fills children 2 and 3, so moves[3] is child 4. A 0
  // here means the property must be absent, not that it holds 0.
  const double feeds[] = {0, 50, 30, 30, 0};
  for (int32_t k = 0; k < 5; ++k) {
    const com::Variant feed = g->Graphics().Item(k)->GetProperty("Feed");
    if (feeds[k] > 0)
      EXPECT_EQ(feed, com::Variant(feeds[k])) << k;
    else
      EXPECT_TRUE(feed.IsEmpty()) << k;
  }
}

TEST_F(TrajectoryGraphicCodec, AHelixRisesEvenlyInPiecesWithItsFeed) {
  // Half a turn clockwise about (3, -4), radius 2, from z 1 down to z -5 at a feed of its
  // own; then a whole turn counter-clockwise back to the same point in plan, up to z -4.
  Move helix = ArcMove({3, -4, 1}, 2, 0.25, 0.25 + kPi, Sense::Clockwise, SegmentKind::Arc);
  helix.helix = true;
  helix.to.z = -5;
  helix.feed = 120;
  // The copy keeps the centre, radius and helix flag. Its ends then agree in x and y, which must
  // be taken as a full turn, not as no turn at all.
  Move turn = helix;
  turn.from = helix.to;
  turn.to = {helix.to.x, helix.to.y, -4};
  turn.sense = Sense::CounterClockwise;
  turn.feed = 0;
  Toolpath path;
  path.moves = {helix, turn, LineMove(MoveKind::Feed, turn.to, {0, 0, -4})};
  WriteOptions options;
  options.maxArcAngle = kPi / 2;
  options.fixedLines = true;
  auto g = WriteTrajectory(path, *d_, options);
  ASSERT_TRUE(g);
  // Quarter turns at most: two pieces for the half turn, four for the whole one.
  const int32_t pieces = g->Graphics().Count() - 1;
  ASSERT_EQ(pieces, 2 + 4);
  Point3 at = helix.from;
  // The half turn falls from 1 to -5, so each of its 2 pieces drops 3; the whole turn rises from
  // -5 to -4, so each of its 4 pieces climbs 0.25. A k below 2 therefore picks the pieces of the
  // first move.
  for (int32_t k = 0; k < pieces; ++k) {
    SCOPED_TRACE(k);
    const auto piece = g->Graphics().Item(k);
    // An arc piece's vertices are the centre, the start, the end and then a point half way along,
    // in that order.
    const auto& v = piece->Vertices().Data();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(piece->PenColor(), PenOf(MoveKind::Feed));
    EXPECT_EQ(piece->GetProperty("Calculated"), com::Variant(true));
    EXPECT_EQ((Point3{v[1].x, v[1].y, v[1].z}), at);  // each piece begins where the last ended
    EXPECT_EQ(v[0].z, v[1].z);                       // the centre at the piece's start height
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(std::hypot(v[i].x - 3, v[i].y + 4), 2, 1e-12) << i;
    // Each piece climbs its share of the move's rise, its mid point half way.
    EXPECT_NEAR(v[2].z - v[1].z, k < 2 ? -3 : 0.25, 1e-9);
    EXPECT_NEAR(v[3].z, (v[1].z + v[2].z) / 2, 1e-9);
    if (k < 2) {
      EXPECT_EQ(piece->GetProperty("Feed"), com::Variant(120.0));
    } else {
      EXPECT_TRUE(piece->GetProperty("Feed").IsEmpty());
    }
    at = {v[2].x, v[2].y, v[2].z};
    if (k == 1) {
      EXPECT_EQ(at, helix.to);
    }
  }
  EXPECT_EQ(at, turn.to);
  // A fixed line's vertices cannot be picked.
  for (const auto& p : g->Graphics().Item(pieces)->Vertices().Data())
    EXPECT_FALSE(p.flags & host::VertexSelectable);
}

TEST_F(TrajectoryGraphicCodec, AGraphicThatCannotBeWholeIsNone) {
  for (double radius : {0.0, std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::quiet_NaN()}) {
    Toolpath path;
    // The good line comes first, so the bad arc is met after something could already have been
    // written; the count below shows whether the drawing was left as it was.
    path.moves = {LineMove(MoveKind::Rapid, {0, 0, 1}, {1, 0, 1}),
                  ArcMove({0, 0, 0}, 1, 0, 1, Sense::CounterClockwise, SegmentKind::Arc)};
    path.moves[1].radius = radius;
    const int32_t before = d_->GraphicCount();
    EXPECT_EQ(WriteTrajectory(path, *d_, {}), nullptr) << radius;
    EXPECT_EQ(d_->GraphicCount(), before);
  }
}

TEST_F(TrajectoryGraphicCodec, DamagedGraphicsReadAsNone) {
  Toolpath path;
  path.moves = {LineMove(MoveKind::Feed, {0, 0, 0}, {1, 0, 0}),
                ArcMove({0, 0, 0}, 1, 0, 1, Sense::CounterClockwise, SegmentKind::Arc)};
  // Each call writes a fresh graphic and does one kind of damage: 0 gives the line a pen of no
  // kind, 1 takes a vertex from the line, 2 puts NaN into an arc vertex, 3 takes a vertex from the
  // arc.
  const auto damaged = [&](int what) {
    auto g = WriteTrajectory(path, *d_, {});
    if (what == 0) g->Graphics().Item(0)->SetPenColor(12345);
    if (what == 1) g->Graphics().Item(0)->Vertices().Remove(1);
    if (what == 2) g->Graphics().Item(1)->Vertices().Item(2)->SetX(std::nan(""));
    if (what == 3) g->Graphics().Item(1)->Vertices().Remove(3);
    return g;
  };
  for (int what : {0, 1, 2, 3}) EXPECT_FALSE(ReadTrajectory(*damaged(what))) << what;
}

TEST_F(TrajectoryGraphicCodec, APenRuleOverridesOrKeepsTheKindsPen) {
  Toolpath path;
  for (int i = 0; i < 3; ++i) path.moves.push_back(LineMove(MoveKind::Rapid, {0, 0, 1.0 * i}, {1, 0, 0}));
  WriteOptions options;
  options.markCalculated = true;
  // nullopt keeps the pen of the move's kind, 77 replaces it, and -1 leaves the pen a new graphic
  // gets, which plain supplies for comparison.
  options.pen = [](std::size_t i) -> std::optional<int32_t> {
    if (i == 0) return std::nullopt;
    return i == 1 ? 77 : -1;
  };
  auto g = WriteTrajectory(path, *d_, options);
  ASSERT_TRUE(g);
  auto plain = d_->AddFreeGraphic("GRAPHIC", kOutlineKind);
  EXPECT_EQ(g->Graphics().Item(0)->PenColor(), PenOf(MoveKind::Rapid));
  EXPECT_EQ(g->Graphics().Item(1)->PenColor(), 77);
  EXPECT_EQ(g->Graphics().Item(2)->PenColor(), plain->PenColor());
  // "Calculated" marks the lines whose ends differ in z: the first runs level.
  EXPECT_EQ(g->Graphics().Item(0)->GetProperty("Calculated"), com::Variant(false));
  EXPECT_EQ(g->Graphics().Item(1)->GetProperty("Calculated"), com::Variant(true));
  EXPECT_EQ(g->Graphics().Item(2)->GetProperty("Calculated"), com::Variant(true));
}

}  // namespace
}  // namespace toolpath
