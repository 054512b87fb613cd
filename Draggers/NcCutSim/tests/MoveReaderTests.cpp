// The move list read from an operation's "Trajectory" graphic.
#include <cmath>
#include <limits>

#include "ContourGeometry.h"
#include "MoveReader.h"
#include "SimFixture.h"
#include "Simulator.h"

namespace cutsim {
namespace {

using host::Point3;
using Xyz = std::array<double, 3>;

// Red is the low byte and green the next, so yellow is 255 + 255 * 256 = 65535. Yellow, red and
// cyan give the kinds 0, 1 and 2 in UpDown; green gives none.
constexpr int32_t kYellow = 65535, kRed = 255, kCyan = 16776960, kGreen = 65280;
// The coordinate of the middle of a quarter circle of radius 10, 10 * sin(45 degrees), rounded
// well within the 1e-6 that ExpectXyz allows.
constexpr double kS = 7.0710678;

void ExpectXyz(const Xyz& got, const Xyz& want, double tol = 1e-6) {
  EXPECT_NEAR(got[0], want[0], tol);
  EXPECT_NEAR(got[1], want[1], tol);
  EXPECT_NEAR(got[2], want[2], tol);
}

class MoveReaderTest : public testing::SimFixture {
 protected:
  // Runs a simulation and gives the moves the window saw (none when it did not open).
  geometry::Contour Read() {
    // The moves are copied while the callback runs. If it is not called, the contour stays as
    // constructed and windowCalls stays 0, which tells an unopened window from an opened one.
    geometry::Contour seen;
    windowCalls = 0;
    SimulateOperationGraphic(state, operation, [&](SimulatorState& s) {
      ++windowCalls;
      seen = s.SimMoves;
    });
    return seen;
  }
  int windowCalls = 0;
};

TEST_F(MoveReaderTest, LinesTakeTheirKindFromThePen) {
  auto first = Line({0, 0, 10}, {0, 0, 2}, kYellow);
  Line({0, 0, 2}, {0, 0, -5}, kRed);
  Line({0, 0, -5}, {10, 0, -5}, kCyan);
  auto m = Read();
  ASSERT_EQ(m.NumSegm, 3);
  ASSERT_EQ(m.Segm.size(), 3u);
  EXPECT_EQ(m.Segm[0].SegType, "Line");
  ExpectXyz(m.Segm[0].xyBeg, {0, 0, 10});
  ExpectXyz(m.Segm[0].xyEnd, {0, 0, 2});
  EXPECT_DOUBLE_EQ(m.Segm[0].L, 8);
  EXPECT_EQ(m.Segm[0].UpDown, 0);
  EXPECT_EQ(m.Segm[0].SegID, first->ID());
  EXPECT_DOUBLE_EQ(m.Segm[1].L, 7);
  EXPECT_EQ(m.Segm[1].UpDown, 1);
  EXPECT_EQ(m.Segm[2].UpDown, 2);
}

// The kind carries over from move to move. Green after red stays 1 and black after cyan stays 2,
// while green as the first pen gets the starting kind 0.
TEST_F(MoveReaderTest, OtherColoursKeepTheKindBefore) {
  struct Case {
    std::vector<int32_t> pens;
    int16_t lastKind;
  };
  const Case cases[] = {
      {{kRed, kGreen}, 1}, {{kGreen}, 0}, {{kCyan, 0}, 2}, {{kYellow, kGreen}, 0}};
  for (const auto& c : cases) {
    // Each case needs an empty trajectory, because the count below covers only its own lines.
    SetUp();
    double x = 0;
    for (int32_t pen : c.pens) {
      Line({x, 0, 0}, {x + 1, 0, 0}, pen);
      x += 1;
    }
    auto m = Read();
    ASSERT_EQ(m.NumSegm, static_cast<int32_t>(c.pens.size()));
    EXPECT_EQ(m.Segm.back().UpDown, c.lastKind);
  }
}

// The limit itself is skipped: a line of 1e-6 goes, one of 1.000001e-6 stays. A graphic with three
// vertices and a text are passed over without ending the reading, so the line after them is still
// found.
TEST_F(MoveReaderTest, ShortLinesAndOtherGraphicsAreSkipped) {
  Line({0, 0, 0}, {5, 0, 0});
  Line({0, 0, 0}, {1e-6, 0, 0});  // exactly the shortest length: skipped
  auto three = trajectory->Graphics().Add(11);
  three->Vertices().Add(0, 0, 0);
  three->Vertices().Add(1, 0, 0);
  three->Vertices().Add(2, 0, 0);
  trajectory->Graphics().Add("TEXT");
  auto kept = Line({0, 0, 0}, {1.000001e-6, 0, 0});
  auto m = Read();
  ASSERT_EQ(m.NumSegm, 2);
  EXPECT_EQ(m.Segm[1].SegID, kept->ID());
}

// The vertices of an arc are centre, start, end and middle. The first arc starts where the line
// ended, so it runs as drawn, counter-clockwise with Rot 1. The second finds the position at its
// drawn end, so its ends are swapped and Rot becomes -1; the middle point stays.
TEST_F(MoveReaderTest, ArcsRunFromTheCurrentPosition) {
  Line({0, 0, 0}, {10, 0, -5});
  auto arc = Curve("ARC", {{0, 0, -5}, {10, 0, -5}, {0, 10, -5}, {kS, kS, -5}});
  Curve("ARC", {{0, 0, -5}, {10, 0, -5}, {0, 10, -5}, {kS, kS, -5}});
  auto m = Read();
  ASSERT_EQ(m.NumSegm, 3);
  const auto& a = m.Segm[1];
  EXPECT_EQ(a.SegType, "Arc");
  ExpectXyz(a.xyBeg, {10, 0, -5});
  ExpectXyz(a.xyEnd, {0, 10, -5});
  EXPECT_EQ(a.Rot, 1);
  EXPECT_DOUBLE_EQ(a.R, 10);
  ExpectXyz(a.xyCent, {0, 0, -5});
  ExpectXyz(a.xyMid, {kS, kS, -5});
  EXPECT_EQ(a.UpDown, 1);
  EXPECT_EQ(a.SegID, arc->ID());
  const auto& b = m.Segm[2];  // the same arc drawn again runs back from (0, 10, -5)
  ExpectXyz(b.xyBeg, {0, 10, -5});
  ExpectXyz(b.xyEnd, {10, 0, -5});
  EXPECT_EQ(b.Rot, -1);
  ExpectXyz(b.xyMid, {kS, kS, -5});
}

// With no move before it there is no position to compare, so the drawn order stands.
TEST_F(MoveReaderTest, AFirstArcRunsAsDrawn) {
  Curve("ARC", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {kS, kS, 0}});
  auto m = Read();
  ASSERT_EQ(m.NumSegm, 1);
  ExpectXyz(m.Segm[0].xyBeg, {10, 0, 0});
  ExpectXyz(m.Segm[0].xyEnd, {0, 10, 0});
  EXPECT_EQ(m.Segm[0].Rot, 1);
}

// The drawn start must be nearer than 1e-5 to count as at the position. At exactly 1e-5 the arc is
// turned round, although its other end is 10 away: only the start is tested against the position
// here.
TEST_F(MoveReaderTest, AStartExactlyTheToleranceAwayIsNotAtThePosition) {
  Line({-5, 0, 0}, {0, 0, 0});
  Curve("ARC", {{0, 5, 0}, {1e-5, 0, 0}, {0, 10, 0}, {5, 5, 0}});
  auto m = Read();
  ASSERT_EQ(m.NumSegm, 2);
  ExpectXyz(m.Segm[1].xyBeg, {0, 10, 0});
  ExpectXyz(m.Segm[1].xyEnd, {1e-5, 0, 0});
}

// Both arcs share the same two ends, so only the middle points tell the quarter from the three
// quarters. The line ends at (0, 10, 0), which turns the first arc round to end at (10, 0, 0);
// that is the drawn end of the second, which is turned round too. Both run clockwise and close the
// loop.
TEST_F(MoveReaderTest, TwoArcsClosingALoop) {
  Line({-10, 5, 0}, {0, 10, 0});
  Curve("ARC", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {kS, kS, 0}});
  Curve("ARC", {{0, 0, 0}, {0, 10, 0}, {10, 0, 0}, {-kS, -kS, 0}});
  auto m = Read();
  ASSERT_EQ(m.NumSegm, 3);
  ExpectXyz(m.Segm[1].xyBeg, {0, 10, 0});
  ExpectXyz(m.Segm[1].xyEnd, {10, 0, 0});
  EXPECT_EQ(m.Segm[1].Rot, -1);
  ExpectXyz(m.Segm[1].xyMid, {kS, kS, 0});
  ExpectXyz(m.Segm[2].xyBeg, {10, 0, 0});
  ExpectXyz(m.Segm[2].xyEnd, {0, 10, 0});
  EXPECT_EQ(m.Segm[2].Rot, -1);
  ExpectXyz(m.Segm[2].xyMid, {-kS, -kS, 0});
}

TEST_F(MoveReaderTest, CirclesOfTheHost) {
  for (bool withSense : {false, true}) {
    SetUp();
    Line({-5, 0, 0}, {5, 0, 0});
    auto c = trajectory->Graphics().AddCircle(0, 0, 0, 5, 0, 0);
    // The added vertices lead from (5, 0) towards (0, -5), which is clockwise and gives Rot -1.
    // Without them the circle runs counter-clockwise.
    if (withSense) {
      c->Vertices().Add(5, 0, 0);
      c->Vertices().Add(0, -5, 0);
    }
    auto m = Read();
    ASSERT_EQ(m.NumSegm, 2);
    const auto& s = m.Segm[1];
    EXPECT_EQ(s.SegType, "Circle");
    ExpectXyz(s.xyBeg, {5, 0, 0});
    ExpectXyz(s.xyEnd, {5, 0, 0});
    EXPECT_EQ(s.Rot, withSense ? -1 : 1);
    EXPECT_DOUBLE_EQ(s.R, 5);
  }
}

// Height is left out of the radius: measured in space from the centre to the end (0, 10, -3) it
// would be 10.44, not 10.
TEST_F(MoveReaderTest, AHelicalArcHasItsRadiusInPlan) {
  Line({0, 0, 0}, {10, 0, 0});
  Curve("ARC", {{0, 0, 0}, {10, 0, 0}, {0, 10, -3}, {kS, kS, -1.5}});
  auto m = Read();
  ASSERT_EQ(m.NumSegm, 2);
  EXPECT_DOUBLE_EQ(m.Segm[1].R, 10);
  ExpectXyz(m.Segm[1].xyEnd, {0, 10, -3});
}

// The text is kept as it stands, line ending included. An empty "Info" falls back to the graphic's
// name.
TEST_F(MoveReaderTest, TheGCodeTextComesFromTheInfo) {
  auto a = Line({0, 0, 0}, {5, 0, 0});
  a->SetProperty("Info", com::Variant("12:N120 G01 X5.\r\n"));
  auto b = Line({5, 0, 0}, {6, 0, 0});
  b->SetProperty("Info", com::Variant(""));
  b->SetName("Move 3");
  auto m = Read();
  ASSERT_EQ(m.NumSegm, 2);
  EXPECT_EQ(m.Segm[0].GCodeStr, "12:N120 G01 X5.\r\n");
  EXPECT_EQ(m.Segm[1].GCodeStr, "Move 3");
}

// Each child has one coordinate that is not finite, and all are dropped. With no moves left the
// window does not open.
TEST_F(MoveReaderTest, NonFiniteChildrenAreSkipped) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  Line({0, 0, 0}, {nan, 0, 0});
  Line({0, 0, 0}, {inf, 0, 0});
  Curve("ARC", {{0, 0, 0}, {nan, 0, 0}, {0, 10, 0}, {kS, kS, 0}});
  Curve("ARC", {{0, 0, 0}, {10, 0, 0}, {inf, 10, 0}, {kS, kS, 0}});
  Curve("CIRCLE", {{inf, 0, 0}, {5, 0, 0}});
  EXPECT_EQ(Read().NumSegm, 0);
  EXPECT_EQ(windowCalls, 0);
}

// An arc or circle short of its vertices cannot be read: the reading stops there, keeping
// the moves before it.
TEST_F(MoveReaderTest, AnArcOrCircleWithoutItsVerticesEndsTheReading) {
  for (bool arc : {true, false}) {
    SCOPED_TRACE(arc ? "arc" : "circle");
    SetUp();
    Line({0, 0, 0}, {10, 0, 0});
    if (arc) {
      // Three vertices leave out the middle point. The circle below has its centre but no point on
      // the rim.
      Curve("ARC", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
    } else {
      Curve("CIRCLE", {{0, 0, 0}});
    }
    Line({10, 0, 0}, {20, 0, 0});
    geometry::Contour moves;
    // Called directly, because the result false matters here as well as the moves. The line after
    // the broken child must not appear among them.
    EXPECT_FALSE(ReadTrajectoryMoves(*trajectory, moves));
    ASSERT_EQ(moves.NumSegm, 1);
    ExpectXyz(moves.Segm[0].xyEnd, {10, 0, 0});
  }
}

TEST_F(MoveReaderTest, ALongTrajectoryReadsCompletely) {
  const int n = 100000;
  for (int i = 0; i < n; ++i) {
    if (i % 3 == 2) {
      trajectory->Graphics().Add("TEXT");
    } else if (i % 3 == 1) {
      Curve("ARC", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {kS, kS, 0}});
    } else {
      Line({0, 0, 0}, {10, 0, 0}, i % 2 ? kYellow : kRed);
    }
  }
  // Every third child is a text, 33333 in all, which leaves 66667 moves.
  EXPECT_EQ(Read().NumSegm, n - n / 3);
}

// A line child whose "PenColor" is whatever the test gives, as another host may hold it.
class PenChild final : public MoveChild {
 public:
  PenChild(com::Variant pen, double x) : pen_(std::move(pen)), x_(x) {}
  std::string TypeName() const override { return "GRAPHIC"; }
  std::string Name() const override { return {}; }
  int32_t ID() const override { return 1; }
  int32_t VertexCount() const override { return 2; }
  // A line of length 1 along X, from x_ to x_ + 1, so children made with 0 and 1 join end to end.
  Point3 Vertex(int32_t i) const override { return {x_ + i, 0, 0}; }
  com::Variant Property(std::string_view name) const override {
    return name == "PenColor" ? pen_ : com::Variant();
  }

 private:
  com::Variant pen_;
  double x_;
};

// The cyan line comes first so that the kind kept is 2. A reader that fell back to the starting
// kind 0 would then be noticed.
TEST(MoveReader, ALineWithoutANumericPenKeepsTheKindBefore) {
  for (const com::Variant& pen : {com::Variant(), com::Variant("red")}) {
    MoveReader reader;
    reader.Read(PenChild(com::Variant(kCyan), 0));
    reader.Read(PenChild(pen, 1));
    ASSERT_EQ(reader.Moves().NumSegm, 2);
    EXPECT_EQ(reader.Moves().Segm[1].UpDown, 2);
  }
}

// Sine 0.5 with a negative cosine is 150 degrees, where the arcsine alone would give 30. Sine -1
// gives 270 degrees rather than -90, so angles are counted upwards from 0. The arc of radius 5e-7
// is too small to halve and gives exactly its centre (1, 2).
TEST(AngleGeometry, TheReaderRoutinesGiveTheWorkedNumbers) {
  EXPECT_NEAR(geometry::AngleFromSinCos(0.5, -0.8660254), 2.6179939, 1e-6);
  EXPECT_DOUBLE_EQ(geometry::AngleFromSinCos(-1, 0), 4.712388980384685);
  double x = 0, y = 0;
  geometry::ArcMidPoint(1, 2, 1.0000005, 2, 1, 2.0000005, 5e-7, 1, x, y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
}

}  // namespace
}  // namespace cutsim
