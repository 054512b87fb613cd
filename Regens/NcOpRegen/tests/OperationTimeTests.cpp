// The run-time estimate on toolpaths built segment by segment, each case worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "Application.h"
#include "OperationTime.h"

namespace {

using com::Variant;
using host::GraphicPtr;

// An operation graphic with a "Trajectory" child in a fresh drawing.
class TimeJob {
 public:
  // Builds the nesting the estimate walks: the operation graphic holds Feed and OperationTime, and
  // its child named "Trajectory" holds the segments. The name matters, because the toolpath is
  // looked up by it.
  TimeJob() {
    app_ = host::Application::Instance();
    d_ = app_->NewDrawing();
    op_ = d_->Graphics().Add(7, "GRAPHIC");
    path_ = op_->Graphics().Add(7, "GRAPHIC");
    path_->SetName("Trajectory");
  }
  // The application comes from Instance() and outlives the job, so each job closes the drawing it
  // opened.
  ~TimeJob() { app_->CloseDrawing(d_); }

  // Returns the segment so a case can spoil it afterwards, for example by adding a third vertex or
  // deleting it.
  GraphicPtr Line(double x0, double y0, double x1, double y1, int32_t pen) {
    auto g = path_->Graphics().Add(11);
    g->Vertices().Add(x0, y0, 0);
    g->Vertices().Add(x1, y1, 0);
    g->SetPenColor(pen);
    return g;
  }
  // An "ARC": centre, start, end, then the point that gives the direction.
  GraphicPtr Arc(double cx, double cy, double sx, double sy, double ex, double ey, double dx, double dy) {
    // No pen colour is set: the expected times show an arc running at the feed without one. Cases
    // address the vertices by index, 2 being the end and 3 the direction point.
    auto g = path_->Graphics().Add("ARC");
    for (auto [x, y] : {std::pair{cx, cy}, {sx, sy}, {ex, ey}, {dx, dy}}) g->Vertices().Add(x, y, 0);
    return g;
  }
  GraphicPtr Circle(double cx, double cy, double r) {
    auto g = path_->Graphics().Add("CIRCLE");
    // The centre comes first, then the top, right and bottom points of the circle. Index 2, the
    // right point, is the one the radius is measured to.
    for (auto [x, y] : {std::pair{cx, cy}, {cx, cy + r}, {cx + r, cy}, {cx, cy - r}}) g->Vertices().Add(x, y, 0);
    return g;
  }
  // Takes a Variant rather than a double so that a case can also store a text as the feed.
  void Feed(const Variant& f) { op_->SetProperty("Feed", f); }
  Variant Time() const { return op_->GetProperty("OperationTime"); }

  std::shared_ptr<host::Application> app_;
  std::shared_ptr<host::Drawing> d_;
  GraphicPtr op_, path_;
};

struct TimeCase {
  const char* name;
  std::function<void(TimeJob&)> build;
  double expected;
};

// Each case's job, its old time 99, timed: the time it expects, and every segment's
// coordinate mode as it was.
template <std::size_t N>
void ExpectTimes(const TimeCase (&cases)[N]) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TimeJob job;
    // No case computes a time of 99, so an expected 0 proves that the estimate wrote 0, and an
    // expected 99 that it left the property alone.
    job.op_->SetProperty("OperationTime", Variant(99.0));
    c.build(job);
    opregen::ComputeOperationTime(*job.op_);
    ASSERT_EQ(job.Time().Type(), com::VarType::R8);
    // The tolerance is tight enough to tell 3.14159265 from the full pi: a quarter arc of radius 2
    // at feed 2 gives 1.570796325, and the full constant would be about 1.8e-9 higher.
    EXPECT_NEAR(job.Time().ToDouble(), c.expected, 1e-12);
    for (const auto& seg : job.path_->Graphics().Live()) EXPECT_FALSE(seg->Vertices().WorldCoordinates());
  }
}

TEST(OperationTime, EachSegmentIsTimedAtItsSpeed) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const TimeCase cases[] = {
      {"rapid and feed line", [](TimeJob& j) {
         // 10 units take 0.2 as a rapid, which is 50 a minute, and 10 / 5 = 2 at the feed, 2.2
         // together.
         j.Line(0, 0, 10, 0, 65535);
         j.Line(10, 0, 20, 0, 255);
         j.Feed(Variant(5.0));
       }, 2.2},
      {"circle", [](TimeJob& j) {
         // The circumference over the feed: 2 * 3.14159265 * 1 / 10.
         j.Circle(0, 0, 1);
         j.Feed(Variant(10.0));
       }, 0.62831853},
      {"counter-clockwise quarter arc", [](TimeJob& j) {
         // A quarter turn at radius 2 is 3.14159265 long, halved by the feed of 2.
         j.Arc(0, 0, 2, 0, 0, 2, std::sqrt(2.0), std::sqrt(2.0));
         j.Feed(Variant(2.0));
       }, 1.570796325},
      {"direction point on the other side: three quarters", [](TimeJob& j) {
         // Same start and end as the case before, but the direction point lies below the axis, so
         // the long way round is measured: 3 * 3.14159265 / 2 * 2 / 2.
         j.Arc(0, 0, 2, 0, 0, 2, std::sqrt(2.0), -std::sqrt(2.0));
         j.Feed(Variant(2.0));
       }, 4.712388975},
      {"arc whose start is its end", [](TimeJob& j) {
         // Equal ends mean no turn, not a full one; a full circle has its own graphic kind.
         j.Arc(0, 0, 2, 0, 2, 0, 0, 2);
         j.Feed(Variant(2.0));
       }, 0},
      {"unknown colour after an arc runs at the feed", [](TimeJob& j) {
         j.Arc(0, 0, 2, 0, 0, 2, std::sqrt(2.0), std::sqrt(2.0));
         // Colour 123 has no speed of its own and takes over the kind of the arc before it, so
         // this line adds 10 / 2 = 5.
         j.Line(0, 2, 0, 12, 123);
         j.Feed(Variant(2.0));
       }, 1.570796325 + 5},
      {"unknown colour first is a rapid move", [](TimeJob& j) {
         // With no segment before it to take a kind from, the line counts as rapid: 10 / 50.
         j.Line(0, 0, 10, 0, 123);
         j.Feed(Variant(5.0));
       }, 0.2},
      {"second feed kind runs at the feed", [](TimeJob& j) {
         j.Line(0, 0, 10, 0, 16776960);
         j.Feed(Variant(5.0));
       }, 2},
      {"three-vertex graphic is passed over", [](TimeJob& j) {
         auto g = j.Line(0, 0, 10, 0, 255);
         // The third vertex takes the line out of the sum. The time is still written, as 0 over
         // the old 99.
         g->Vertices().Add(10, 10, 0);
         j.Feed(Variant(5.0));
       }, 0},
      {"negative feed counts as its magnitude", [](TimeJob& j) {
         j.Line(0, 0, 10, 0, 255);
         j.Feed(Variant(-5.0));
       }, 2},
      {"zero feed", [](TimeJob& j) {
         j.Line(0, 0, 10, 0, 255);
         // Dividing 10 by this feed would give infinity; the time has to come out as 0 instead.
         j.Feed(Variant(0.0));
       }, 0},
      {"NaN feed", [nan](TimeJob& j) {
         j.Line(0, 0, 10, 0, 255);
         // A NaN feed must not reach the sum, since a NaN there would stay in the stored time.
         j.Feed(Variant(nan));
       }, 0},
      {"infinite feed", [](TimeJob& j) {
         j.Line(0, 0, 10, 0, 255);
         j.Feed(Variant(std::numeric_limits<double>::infinity()));
       }, 0},
      {"feed as a text", [](TimeJob& j) {
         j.Line(0, 0, 10, 0, 255);
         j.Feed(Variant("fast"));
       }, 0},
      {"no feed at all", [](TimeJob& j) { j.Line(0, 0, 10, 0, 255); }, 0},
  };
  ExpectTimes(cases);
}

// The kind a move runs at follows the last segment counted, arcs are measured in space from
// their stored direction point, a circle to its third vertex, and a segment that cannot be
// read leaves the old value.
TEST(OperationTime, KindsAndArcsFollowTheSegmentsCounted) {
  const TimeCase cases[] = {
      {"a short rapid between an arc and an unknown colour leaves the feed", [](TimeJob& j) {
         j.Arc(0, 0, 2, 0, 0, 2, std::sqrt(2.0), std::sqrt(2.0));
         // Too short to count. Had it set the kind, the next line would run as a rapid and add far
         // less than 5; even its own time, about 2e-9 at 50 a minute, would exceed the tolerance.
         j.Line(0, 2, 0, 2 + 1e-7, 65535);
         j.Line(0, 2, 0, 12, 123);
         j.Feed(Variant(2.0));
       }, 1.570796325 + 5},
      {"an unknown colour after a feed down runs as a feed down", [](TimeJob& j) {
         j.Line(0, 0, 10, 0, 16776960);
         // Feed kinds are inherited as well: 10 / 5 + 10 / 5 = 4, where a fall back to rapid would
         // give 2.2.
         j.Line(10, 0, 20, 0, 0);
         j.Feed(Variant(5.0));
       }, 4},
      {"a polyline between two rapids is passed over", [](TimeJob& j) {
         j.Line(0, 0, 10, 0, 65535);
         // A counted line of this colour would hand the feed on to the last one. Passed over, it
         // leaves the rapid in force: 0.2 + 0.2.
         j.Line(10, 0, 20, 0, 255)->Vertices().Add(20, 10, 0);
         j.Line(20, 0, 30, 0, 123);
         j.Feed(Variant(5.0));
       }, 0.4},
      {"a deleted segment is passed over", [](TimeJob& j) {
         j.Line(0, 0, 10, 0, 65535);
         j.Line(10, 0, 20, 0, 255)->Delete();
         j.Feed(Variant(5.0));
       }, 0.2},
      {"an arc rising to its end: its radius is taken in space", [](TimeJob& j) {
         // The end is sqrt(4 + 5) = 3 from the centre while the start is 2 away, so the expected
         // radius of 3 shows that it is taken to the end point. The angle stays a quarter turn.
         j.Arc(0, 0, 2, 0, 0, 2, std::sqrt(2.0), std::sqrt(2.0))->Vertices().SetPoint(2, {0, 2, std::sqrt(5.0)});
         j.Feed(Variant(2.0));
       }, 3 * 3.14159265 / 2 / 2},
      {"clockwise arc by its direction point", [](TimeJob& j) {
         // The direction point lies between start and end on the short side. Measured
         // counter-clockwise regardless, this arc would take 4.712388975.
         j.Arc(0, 0, 0, 2, 2, 0, std::sqrt(2.0), std::sqrt(2.0));
         j.Feed(Variant(2.0));
       }, 1.570796325},
      {"a circle is measured to its third vertex", [](TimeJob& j) {
         auto g = j.Circle(0, 0, 1);
         // Vertices 1 and 3 stay at distance 1, so the doubled time shows that only this one gives
         // the radius.
         g->Vertices().SetPoint(2, {2, 0, 0});
         j.Feed(Variant(10.0));
       }, 2 * 3.14159265 * 2 / 10},
      {"an arc without its direction point keeps the old value", [](TimeJob& j) {
         j.Line(0, 0, 10, 0, 255);
         auto g = j.Arc(0, 0, 2, 0, 0, 2, 1, 1);
         // Unlike a line with a vertex too many, an arc with one too few voids the whole estimate:
         // the line before it alone would have given 2.
         g->Vertices().Remove(3);
         j.Feed(Variant(5.0));
       }, 99},
  };
  ExpectTimes(cases);
}

TEST(OperationTime, SegmentsAreReadInDrawingCoordinates) {
  // A segment whose matrix scales it twice: the length counted is the drawn one.
  TimeJob job;
  auto seg = job.Line(0, 0, 10, 0, 255);
  host::Matrix4 m;
  // Stretches x only: the stored length 10 is drawn as 20, so the time is 20 / 5 = 4 and not 2.
  m.At(0, 0) = 2;
  seg->SetMatrix(m);
  seg->Vertices().SetWorldCoordinates(false);
  job.Feed(Variant(5.0));
  opregen::ComputeOperationTime(*job.op_);
  EXPECT_NEAR(job.Time().ToDouble(), 4, 1e-12);
  EXPECT_FALSE(seg->Vertices().WorldCoordinates());
}

TEST(OperationTime, WithoutAToolpathOrWithUnreadableSegmentsTheOldTimeStays) {
  TimeJob job;
  job.op_->SetProperty("OperationTime", Variant(7.5));
  job.Feed(Variant(5.0));
  // Under another name the child is not taken for the toolpath, although the feed is good.
  job.path_->SetName("Other");
  opregen::ComputeOperationTime(*job.op_);
  EXPECT_EQ(job.Time().ToDouble(), 7.5);

  job.path_->SetName("Trajectory");
  const double inf = std::numeric_limits<double>::infinity();
  // An infinite length gives no usable time, so the value stored before must survive unchanged.
  job.Line(0, 0, inf, 0, 255);
  opregen::ComputeOperationTime(*job.op_);
  EXPECT_EQ(job.Time().ToDouble(), 7.5);
}

TEST(OperationTime, TheAngleUsesTheEstimatesOwnPi) {
  // The arguments are the sine and the cosine of the angle, and the answer runs counter-clockwise
  // from 0 up to a full turn. The comparison is exact, so the full pi would fail here.
  EXPECT_EQ(opregen::EstimateAngle(1, 0), 1.570796325);
  EXPECT_EQ(opregen::EstimateAngle(-1, 0), 3 * 3.14159265 / 2);
  EXPECT_EQ(opregen::EstimateAngle(0, -1), 3.14159265);
  // Sine -0.5 with a positive cosine is 30 degrees short of a full turn. The turn uses the short
  // constant but the 30 degrees the full pi, hence the mixed expression.
  EXPECT_NEAR(opregen::EstimateAngle(-0.5, std::sqrt(0.75)), 2 * 3.14159265 - 3.14159265358979 / 6, 1e-12);
}

}  // namespace
