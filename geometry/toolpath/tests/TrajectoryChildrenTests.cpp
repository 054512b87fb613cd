// The lenient reading of a "Trajectory" graphic: one move per child that is a move, each
// naming its child, unknown pens taking the kind before, vertices kept as drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Application.h"
#include "TrajectoryGraphicCodec.h"

namespace toolpath {
namespace {

using geometry::core::MoveKind;
using geometry::core::Point3;
using geometry::core::SegmentKind;
using geometry::core::Sense;

class TrajectoryChildren : public ::testing::Test {
 protected:
  TrajectoryChildren() { NewPath(); }
  // A fresh, empty "Trajectory" to build children in.
  void NewPath() {
    // Only `path_` moves on to the new group; an earlier one is not deleted here. Tests that loop
    // over cases call this each time so that each reading sees a single child.
    path_ = d_->Graphics().Add(kGroupKind, "GRAPHIC");
    path_->SetName("Trajectory");
  }
  host::GraphicPtr Child(std::string_view type, std::initializer_list<Point3> points) {
    // "GRAPHIC" is added by its kind code and any other type by name alone, so "WFW50Polyline" or
    // "arc" reaches the reading through its type string.
    auto g = type == "GRAPHIC" ? path_->Graphics().Add(kOutlineKind) : path_->Graphics().Add(type);
    for (const Point3& p : points) g->Vertices().Add(p.x, p.y, p.z);
    return g;
  }
  host::GraphicPtr Line(Point3 a, Point3 b, int32_t pen) {
    auto g = Child("GRAPHIC", {a, b});
    g->SetPenColor(pen);
    return g;
  }
  // The place of `g` among the trajectory's children.
  std::size_t PlaceOf(const host::GraphicPtr& g) const {
    // `All()` still lists deleted children, so places count them too, as `ChildMove::child` does.
    // A graphic that is not in the list gives the list's size, which matches no entry's place.
    const auto& all = path_->Graphics().All();
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i] == g) return i;
    return all.size();
  }

  // What one entry of a reading is to be.
  struct Entry {
    // `kind`, `shape` and `ownKind` are ignored when `read` is `NoMove`, so such a row may hold
    // anything there. They still count for an unreadable child, which has to keep its shape.
    host::GraphicPtr child;
    MoveKind kind;
    SegmentKind shape;
    bool ownKind;
    ChildRead read = ChildRead::Move;
  };
  void ExpectEntry(const ChildMove& m, const Entry& e) const {
    EXPECT_EQ(m.child, PlaceOf(e.child));
    EXPECT_EQ(m.id, e.child->ID());
    EXPECT_EQ(m.read, e.read);
    if (e.read == ChildRead::NoMove) return;
    EXPECT_EQ(m.move.kind, e.kind);
    EXPECT_EQ(m.move.shape, e.shape);
    EXPECT_EQ(m.ownKind, e.ownKind);
  }

  // The order of these members matters: `d_` is made from `app_`, and both are ready before the
  // constructor's body calls `NewPath`, which adds to `d_`.
  std::shared_ptr<host::Application> app_ = host::Application::Create();
  std::shared_ptr<host::Drawing> d_ = app_->NewDrawing();
  host::GraphicPtr path_;
};

TEST_F(TrajectoryChildren, EachMoveNamesItsChildAndUnknownPensTakeTheKindBefore) {
  using Expected = Entry;
  // Pen 123 names no kind and no move comes before it, so the fallback is a rapid.
  const auto unknownFirst = Line({0, 0, 5}, {1, 0, 5}, 123);
  Child("GRAPHIC", {{1, 0, 5}, {2, 0, 5}, {3, 0, 5}})->SetPenColor(255);  // a polyline: no move
  const auto down = Line({1, 0, 5}, {1, 0, 0}, 16776960);
  const auto unknownAfterDown = Line({1, 0, 0}, {2, 0, 0}, 0);
  // The deleted line gets no entry but keeps its place: the arc after it is entry 3 of the reading
  // and child 5 of the graphic.
  Line({2, 0, 0}, {3, 0, 0}, 65535)->Delete();
  const auto arc = Child("ARC", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 1, 0}});
  // The arc counts as the move before, so pen 77 takes its feed rather than the feed down of the
  // last line.
  const auto unknownAfterArc = Line({0, 2, 0}, {0, 9, 0}, 77);
  const auto rapid = Line({0, 9, 0}, {0, 9, 9}, 65535);
  const auto circle = Child("CIRCLE", {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {0, -1, 1}});
  const Expected expected[] = {
      {unknownFirst, MoveKind::Rapid, SegmentKind::Line, false},
      {down, MoveKind::FeedDown, SegmentKind::Line, true},
      {unknownAfterDown, MoveKind::FeedDown, SegmentKind::Line, false},
      {arc, MoveKind::Feed, SegmentKind::Arc, true},
      {unknownAfterArc, MoveKind::Feed, SegmentKind::Line, false},
      {rapid, MoveKind::Rapid, SegmentKind::Line, true},
      {circle, MoveKind::Feed, SegmentKind::Circle, true},
  };
  const auto read = ReadTrajectoryChildren(*path_);
  ASSERT_TRUE(read);
  // Nine children were added; the three-vertex line and the deleted one fall out, which leaves
  // seven.
  ASSERT_EQ(read->size(), std::size(expected));
  for (std::size_t i = 0; i < read->size(); ++i) {
    SCOPED_TRACE(i);
    const ChildMove& m = (*read)[i];
    const Expected& e = expected[i];
    ExpectEntry(m, e);
    // Only a line has its ends in vertices 0 and 1. In an arc or a circle vertex 0 is the centre,
    // so those are checked apart.
    if (e.shape == SegmentKind::Line) {
      const auto& v = e.child->Vertices();
      EXPECT_EQ(m.move.from, (Point3{v.Point(0).x, v.Point(0).y, v.Point(0).z}));
      EXPECT_EQ(m.move.to, (Point3{v.Point(1).x, v.Point(1).y, v.Point(1).z}));
    }
  }
  EXPECT_EQ((*read)[6].move.centre, (Point3{0, 0, 1}));
  EXPECT_EQ((*read)[6].move.from, (Point3{0, 1, 1}));
  // The move ends where it starts, at {0, 1, 1}, although the circle's third vertex is {1, 0, 1}.
  EXPECT_EQ((*read)[6].move.to, (Point3{0, 1, 1}));
}

TEST_F(TrajectoryChildren, ArcsKeepTheirHeightsAndTakeTheirSenseFromTheFourthVertex) {
  struct ArcCase {
    const char* name;
    Point3 way;  // the fourth vertex
    Sense sense;
  };
  // The sense follows the sign of the cross product of centre-to-start (2, 0) and centre-to-way:
  // (1, 1) gives 2, to the left; (1, -1) gives -2, to the right; (3, 0) gives 0, which counts as
  // clockwise.
  const ArcCase cases[] = {
      {"left of centre to start", {1, 1, 0}, Sense::CounterClockwise},
      {"right of centre to start", {1, -1, 0}, Sense::Clockwise},
      {"on the line: clockwise", {3, 0, 0}, Sense::Clockwise},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewPath();
    // The end lies √5 above the plane of the centre: the radius is taken in space.
    Child("ARC", {{0, 0, 0}, {2, 0, 0}, {0, 2, std::sqrt(5.0)}, c.way});
    const auto read = ReadTrajectoryChildren(*path_);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 1u);
    const Move& m = read->front().move;
    EXPECT_EQ(m.sense, c.sense);
    EXPECT_EQ(m.centre, (Point3{0, 0, 0}));
    EXPECT_EQ(m.from, (Point3{2, 0, 0}));
    EXPECT_EQ(m.to, (Point3{0, 2, std::sqrt(5.0)}));
    // The end is (0, 2, √5) from the centre, so the radius is √(0 + 4 + 5) = 3. Measured in the
    // plane alone it would be 2.
    EXPECT_DOUBLE_EQ(m.radius, 3);
  }
}

TEST_F(TrajectoryChildren, VerticesAreReadInDrawingCoordinatesAndTheFlagRestored) {
  // Both states of the flag are tried, since the reading must give drawing coordinates whichever
  // one it finds and leave that state behind.
  for (const bool world : {false, true}) {
    SCOPED_TRACE(world);
    NewPath();
    auto line = Line({0, 0, 0}, {10, 0, 0}, 255);
    host::Matrix4 m;
    // Doubling x takes the line's end from 10 to 20, so an end read without the matrix shows up at
    // once.
    m.At(0, 0) = 2;
    line->SetMatrix(m);
    line->Vertices().SetWorldCoordinates(world);
    const auto read = ReadTrajectoryChildren(*path_);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ(read->front().move.to, (Point3{20, 0, 0}));
    EXPECT_EQ(line->Vertices().WorldCoordinates(), world);
  }
}

TEST_F(TrajectoryChildren, ArcsAndCirclesWithoutTheirVerticesAreUnreadableButOddNumbersAreKept) {
  const double inf = std::numeric_limits<double>::infinity();
  // The count of vertices is right, so the arc is read, and its infinite height is passed on
  // instead of failing the reading.
  Child("ARC", {{0, 0, 0}, {2, 0, 0}, {0, 2, inf}, {1, 1, 0}});
  const auto kept = ReadTrajectoryChildren(*path_);
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->size(), 1u);
  EXPECT_EQ(kept->front().move.to.z, inf);

  NewPath();
  Child("ARC", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
  EXPECT_FALSE(ReadTrajectoryChildren(*path_));
  NewPath();
  // Two vertices are too few here because this reading takes the radius from the third.
  // `ReadChildMove` on its own accepts a circle of centre and start.
  Child("CIRCLE", {{0, 0, 0}, {1, 0, 0}});
  EXPECT_FALSE(ReadTrajectoryChildren(*path_));
}

// A toolpath of `count` random moves: lines of every kind and arcs (a third of them) about
// where the move before ended.
Toolpath RandomToolpath(std::mt19937& random, int count) {
  std::uniform_real_distribution<double> coordinate(-50, 50), angle(0, 6);
  Toolpath path;
  Point3 at{coordinate(random), coordinate(random), coordinate(random)};
  for (int i = 0; i < count; ++i) {
    Move m;
    if (random() % 3 == 0) {
      m.shape = SegmentKind::Arc;
      // An arc is centred where the last move ended, so it starts one radius away from that point
      // and the path is not continuous there.
      m.centre = at;
      m.radius = 1 + std::fabs(coordinate(random)) / 10;
      // The end angle lies 0.2 to 3.2 radians past the start, so the two ends never coincide. A
      // clockwise arc between the same ends goes the other way round and sweeps the rest of the
      // turn.
      const double a0 = angle(random), a1 = a0 + 0.2 + angle(random) / 2;
      m.sense = random() % 2 ? Sense::Clockwise : Sense::CounterClockwise;
      m.from = {at.x + m.radius * std::cos(a0), at.y + m.radius * std::sin(a0), at.z};
      m.to = {at.x + m.radius * std::cos(a1), at.y + m.radius * std::sin(a1), at.z};
    } else {
      // The remainder gives the enum values 0, 1 and 2, so this cast depends on the numbering of
      // `MoveKind`.
      m.kind = static_cast<MoveKind>(random() % 3);
      m.from = at;
      m.to = {coordinate(random), coordinate(random), coordinate(random)};
    }
    at = m.to;
    path.moves.push_back(m);
  }
  return path;
}

// What the codec writes, read leniently, is what the strict reading gives, every kind its own.
TEST_F(TrajectoryChildren, AWrittenToolpathReadsAsTheStrictReadingDoes) {
  // The fixed seed repeats the same toolpaths on each run, so a failing round and move can be
  // found again.
  std::mt19937 random(108);
  for (int round = 0; round < 20; ++round) {
    const Toolpath path = RandomToolpath(random, 12);
    auto g = WriteTrajectory(path, *d_, {});
    ASSERT_TRUE(g);
    const auto strict = ReadTrajectory(*g);
    const auto lenient = ReadTrajectoryChildren(*g);
    ASSERT_TRUE(strict);
    ASSERT_TRUE(lenient);
    ASSERT_EQ(lenient->size(), strict->moves.size());
    for (std::size_t i = 0; i < lenient->size(); ++i) {
      SCOPED_TRACE(testing::Message() << "round " << round << " move " << i);
      const ChildMove& l = (*lenient)[i];
      const Move& s = strict->moves[i];
      // The writer gives each line the pen of its kind when no option says otherwise, so no move
      // should have to borrow a kind.
      EXPECT_TRUE(l.ownKind);
      EXPECT_EQ(l.child, i);
      EXPECT_EQ(l.move.kind, s.kind);
      EXPECT_EQ(l.move.shape, s.shape);
      EXPECT_EQ(l.move.from, s.from);
      EXPECT_EQ(l.move.to, s.to);
      EXPECT_EQ(l.move.centre, s.centre);
      EXPECT_EQ(l.move.sense, s.sense);
      // The lenient radius is worked out again from the centre and end vertices, so it may differ
      // by rounding; the tolerance grows with the radius.
      EXPECT_NEAR(l.move.radius, s.radius, 1e-9 * s.radius);
    }
  }
}

TEST_F(TrajectoryChildren, TheProgramShapeComesFromTheKindCodeFirstThenTheTypeInAnyCase) {
  struct Case {
    int32_t kindCode;
    const char* type;
    ProgramShape shape;
  };
  // A code other than 0 decides alone: 11 with "ARC" is a line, and 5 with "ARC" is neither shape.
  // Code 0 stands for a child added by type only, whose whole name must match, so "ARCS" is no
  // arc.
  const Case cases[] = {
      {kOutlineKind, "GRAPHIC", ProgramShape::Line}, {kOutlineKind, "ARC", ProgramShape::Line},
      {2, "GRAPHIC", ProgramShape::Arc},             {kGroupKind, "GRAPHIC", ProgramShape::Other},
      {5, "ARC", ProgramShape::Other},               {0, "ARC", ProgramShape::Arc},
      {0, "arc", ProgramShape::Arc},                 {0, "WFW50Polyline", ProgramShape::Line},
      {0, "wfw50POLYLINE", ProgramShape::Line},      {0, "Graphic", ProgramShape::Line},
      {0, "CIRCLE", ProgramShape::Other},            {0, "WFW30POINT", ProgramShape::Other},
      {0, "ARCS", ProgramShape::Other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kindCode << " " << c.type);
    auto g = c.kindCode ? path_->Graphics().Add(c.kindCode, c.type) : path_->Graphics().Add(c.type);
    EXPECT_EQ(ProgramShapeOf(*g), c.shape);
  }
}

// The program output meets every live child in order: a line child of any count of
// vertices by its pen, an arc too short to read as one, anything else as no move.
TEST_F(TrajectoryChildren, EveryChildAsTheProgramTakesItHasAnEntryInOrder) {
  const auto polyline = Child("WFW50Polyline", {{0, 0, 5}, {1, 0, 5}, {2, 0, 5}});
  polyline->SetPenColor(65535);
  // Even a line child without vertices is a move here, and its pen sets the kind that the next
  // line, with pen 77, falls back on.
  const auto bare = Child("GRAPHIC", {});
  bare->SetPenColor(16776960);
  const auto unknown = Line({2, 0, 5}, {2, 0, 0}, 77);
  Line({2, 0, 0}, {3, 0, 0}, 65535)->Delete();
  const auto shortArc = Child("ARC", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
  const auto arc = Child("arc", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, -1, 0}});
  // A circle draws no move in this reading and does not disturb the kind carried along: the line
  // after it, with pen 1, still takes the feed of the arcs.
  const auto circle = Child("CIRCLE", {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}});
  const auto afterArc = Line({0, 2, 0}, {0, 9, 0}, 1);
  const auto cut = Line({0, 9, 0}, {5, 9, 0}, 255);
  const Entry expected[] = {
      {polyline, MoveKind::Rapid, SegmentKind::Line, true},
      {bare, MoveKind::FeedDown, SegmentKind::Line, true},
      {unknown, MoveKind::FeedDown, SegmentKind::Line, false},
      {shortArc, MoveKind::Feed, SegmentKind::Arc, true, ChildRead::Unreadable},
      {arc, MoveKind::Feed, SegmentKind::Arc, true},
      {circle, MoveKind::Feed, SegmentKind::Line, true, ChildRead::NoMove},
      {afterArc, MoveKind::Feed, SegmentKind::Line, false},
      {cut, MoveKind::Feed, SegmentKind::Line, true},
  };
  const auto read = ReadTrajectoryChildren(*path_, {.everyChild = true, .programChildren = true});
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), std::size(expected));
  for (std::size_t i = 0; i < read->size(); ++i) {
    SCOPED_TRACE(i);
    ExpectEntry((*read)[i], expected[i]);
  }
  // The readable arc is read whole, clockwise by its way point.
  EXPECT_EQ((*read)[4].move.to, (Point3{0, 2, 0}));
  // The way point (1, -1) lies to the right of centre-to-start (2, 0), with a cross product of -2.
  EXPECT_EQ((*read)[4].move.sense, Sense::Clockwise);
  EXPECT_DOUBLE_EQ((*read)[4].move.radius, 2);

  // Without every child the short arc leaves the graphic unread, as a move reader needs.
  EXPECT_FALSE(ReadTrajectoryChildren(*path_, {.programChildren = true}));
  shortArc->Delete();
  const auto moves = ReadTrajectoryChildren(*path_, {.programChildren = true});
  ASSERT_TRUE(moves);
  // Of the eight entries the short arc is now deleted and the circle is passed over as no move,
  // which leaves six.
  EXPECT_EQ(moves->size(), std::size(expected) - 2);
}

// The reading one child at a time gives the entries of the whole reading, in both ways of
// taking the children, over written toolpaths with children deleted here and there.
TEST_F(TrajectoryChildren, TheReaderOneChildAtATimeGivesTheEntriesOfTheWholeReading) {
  std::mt19937 random(2108);
  for (int round = 0; round < 10; ++round) {
    const Toolpath path = RandomToolpath(random, 30);
    auto g = WriteTrajectory(path, *d_, {});
    ASSERT_TRUE(g);
    // The loop below runs over a copy of the list, so deleting children cannot disturb it.
    const std::vector<host::GraphicPtr> written = g->Graphics().All();
    for (const auto& child : written)
      if (random() % 5 == 0) child->Delete();
    // The text goes in last and is never deleted, so each round has at least one live child that
    // draws no move, and it is the final entry.
    g->Graphics().Add("TEXT");
    for (const bool program : {false, true}) {
      SCOPED_TRACE(testing::Message() << "round " << round << (program ? " program" : ""));
      const ChildReading reading{.everyChild = true, .programChildren = program};
      const auto whole = ReadTrajectoryChildren(*g, reading);
      ASSERT_TRUE(whole);
      TrajectoryChildReader reader(g->Graphics(), reading);
      // One entry is reused for all calls, so a field that `Next` failed to set would keep the
      // value of the child before and differ from the whole reading.
      ChildMove m;
      std::size_t n = 0;
      while (reader.Next(m)) {
        // This must come before the indexing below: a reader that gives too many entries then ends
        // the test instead of reading past the vector.
        ASSERT_LT(n, whole->size());
        const ChildMove& w = (*whole)[n++];
        EXPECT_EQ(m.move, w.move);
        EXPECT_EQ(m.child, w.child);
        EXPECT_EQ(m.id, w.id);
        EXPECT_EQ(m.ownKind, w.ownKind);
        EXPECT_EQ(m.read, w.read);
        EXPECT_FALSE(g->Graphics().All()[m.child]->Deleted());
      }
      EXPECT_EQ(n, whole->size());
      EXPECT_FALSE(reader.Next(m)) << "the reader stays at its end";
      // Every live child has its entry; the text is the one that draws no move.
      EXPECT_EQ(whole->size(), g->Graphics().Live().size());
      EXPECT_EQ(whole->back().read, ChildRead::NoMove);
    }
  }
}

// One child as a reader other than the host's stands it in: any type, count, vertices and pen.
class StandInChild final : public TrajectoryChild {
 public:
  StandInChild(std::string type, std::vector<host::Point3> points, std::optional<double> pen = {})
      : type_(std::move(type)), points_(std::move(points)), pen_(pen) {}
  std::string TypeName() const override { return type_; }
  std::size_t VertexCount() const override { return points_.size(); }
  // `at` throws when the index is out of range, so a reading that asks for more vertices than the
  // child has fails loudly.
  host::Point3 Vertex(std::size_t i) const override { return points_.at(i); }
  std::optional<double> Pen() const override { return pen_; }

 private:
  std::string type_;
  std::vector<host::Point3> points_;
  std::optional<double> pen_;
};

TEST(ReadChildMove, EachChildGivesItsMoveOrSaysWhyNot) {
  struct Case {
    const char* what;
    StandInChild child;
    ChildRead read;
    MoveKind kind;
    bool ownKind;
    SegmentKind shape;
    Point3 to;
    Sense sense;
  };
  const auto ccw = Sense::CounterClockwise, cw = Sense::Clockwise;
  // Rows that expect no move leave the later fields empty, since they are not compared. Pen 255.5
  // must not be cut down to 255, which would make the line a feed; it takes the feed down passed
  // in as the kind before.
  const Case cases[] = {
      {"rapid line", {"GRAPHIC", {{0, 0, 5}, {1, 0, 5}}, 65535}, ChildRead::Move, MoveKind::Rapid,
       true, SegmentKind::Line, {1, 0, 5}, ccw},
      {"line of another pen", {"GRAPHIC", {{0, 0, 0}, {1, 2, 3}}, 255.5}, ChildRead::Move,
       MoveKind::FeedDown, false, SegmentKind::Line, {1, 2, 3}, ccw},
      {"line without a pen", {"GRAPHIC", {{0, 0, 0}, {1, 2, 3}}}, ChildRead::Move,
       MoveKind::FeedDown, false, SegmentKind::Line, {1, 2, 3}, ccw},
      {"polyline", {"GRAPHIC", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 255}, ChildRead::NoMove, {}, true,
       {}, {}, ccw},
      {"text", {"TEXT", {{0, 0, 0}}}, ChildRead::NoMove, {}, true, {}, {}, ccw},
      {"clockwise arc", {"ARC", {{0, 0, 0}, {0, 2, 0}, {2, 0, 0}, {1, 1, 0}}}, ChildRead::Move,
       MoveKind::Feed, true, SegmentKind::Arc, {2, 0, 0}, cw},
      {"helical arc", {"ARC", {{0, 0, 0}, {2, 0, 0}, {0, 2, -3}, {1, 1, -1.5}}}, ChildRead::Move,
       MoveKind::Feed, true, SegmentKind::Arc, {0, 2, -3}, ccw},
      {"arc of three vertices", {"ARC", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}}, ChildRead::Unreadable,
       {}, true, {}, {}, ccw},
      {"circle of centre and start", {"CIRCLE", {{0, 0, 1}, {5, 0, 1}}}, ChildRead::Move,
       MoveKind::Feed, true, SegmentKind::Circle, {5, 0, 1}, ccw},
      {"circle with a sense point", {"CIRCLE", {{0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {0, -5, 0}}},
       ChildRead::Move, MoveKind::Feed, true, SegmentKind::Circle, {5, 0, 0}, cw},
      {"circle of its centre alone", {"CIRCLE", {{0, 0, 0}}}, ChildRead::Unreadable, {}, true, {},
       {}, ccw},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Move m;
    bool ownKind = false;
    // The kind before is a feed down, so a borrowed kind can be told from both the rapid used when
    // there is no move before and the feed of arcs and circles.
    const ChildRead read = ReadChildMove(c.child, MoveKind::FeedDown, m, ownKind);
    EXPECT_EQ(read, c.read);
    if (read != ChildRead::Move) continue;
    EXPECT_EQ(m.kind, c.kind);
    EXPECT_EQ(ownKind, c.ownKind);
    EXPECT_EQ(m.shape, c.shape);
    EXPECT_EQ(m.to, c.to);
    // A line has no centre, radius or sense to check; the sense in its row is only a filler.
    if (c.shape == SegmentKind::Line) continue;
    EXPECT_EQ(m.sense, c.sense);
    const host::Point3 centre = c.child.Vertex(0);
    EXPECT_EQ(m.centre, (Point3{centre.x, centre.y, centre.z}));
    // The distance runs from the centre to the end with height included: the helical arc ends at
    // (0, 2, -3), so its radius is √13, about 3.61, though its start is only 2 away.
    EXPECT_DOUBLE_EQ(m.radius, std::sqrt((c.to.x - centre.x) * (c.to.x - centre.x) +
                                         (c.to.y - centre.y) * (c.to.y - centre.y) +
                                         (c.to.z - centre.z) * (c.to.z - centre.z)));
  }
}

// A child that cannot give a vertex ends the reading with its own error.
TEST(ReadChildMove, AThrowOfTheChildPassesThrough) {
  class Broken final : public TrajectoryChild {
   public:
    std::string TypeName() const override { return "ARC"; }
    // Four vertices are enough for an arc, so the reading gets past the count and meets the throw
    // in `Vertex` instead of returning `Unreadable`.
    std::size_t VertexCount() const override { return 4; }
    host::Point3 Vertex(std::size_t) const override { throw std::runtime_error("vertex read"); }
    std::optional<double> Pen() const override { return {}; }
  };
  Move m;
  bool ownKind = true;
  EXPECT_THROW(ReadChildMove(Broken(), MoveKind::Rapid, m, ownKind), std::runtime_error);
}

}  // namespace
}  // namespace toolpath
