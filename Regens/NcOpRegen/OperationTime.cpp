// The run-time estimate: one walk over the toolpath's moves, summing length over speed.
#include "OperationTime.h"

#include <cmath>
#include <exception>
#include <string>

#include "CAMProps.h"
#include "Failure.h"
#include "MessageSink.h"
#include "TrajectoryGraphicCodec.h"
#include "TryConvert.h"

namespace opregen {

using com::Variant;
using host::Graphic;

namespace {

// The estimate's own pi (an operation time is reported with it, not with the full value).
constexpr double kEstimatePi = 3.14159265;
// Segments no longer than this are passed over.
constexpr double kShortest = 1e-6;
// Below this the cosine counts as zero and the angle is a quarter or three quarters.
constexpr double kCosineZero = 1e-5;
// Rapid moves run at this many times the feed.
constexpr double kRapidFactor = 10.0;

using toolpath::MoveKind;

// The three times of the estimate, added to in toolpath order, at the feed rate `rate`.
struct Sums {
  double rate = 0;
  double rapid = 0, feed = 0, secondFeed = 0;
  MoveKind current = MoveKind::Rapid;
};

using geometry::core::SegmentKind;
using geometry::core::Sense;
using Point = geometry::core::Point3;

double Distance(const Point& a, const Point& b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

// Length of an arc from its centre c, start s, end e and sense: the sweep in the direction
// of travel (taken in the plane) times the radius.
double ArcLength(const Point& c, const Point& s, const Point& e, bool ccw, double r) {
  const Point& from = ccw ? s : e;
  const Point& to = ccw ? e : s;
  const double fx = (from.x - c.x) / r, fy = (from.y - c.y) / r;
  const double sine = ((to.y - c.y) * fx - (to.x - c.x) * fy) / r;
  const double cosine = ((to.y - c.y) * fy + (to.x - c.x) * fx) / r;
  return EstimateAngle(sine, cosine) * r;
}

void Add(Sums& sums, double length, MoveKind kind) {
  if (!(std::fabs(length) > kShortest)) return;
  switch (kind) {
    case MoveKind::Rapid: sums.rapid += std::fabs(length) / (kRapidFactor * sums.rate); break;
    case MoveKind::Feed: sums.feed += std::fabs(length) / sums.rate; break;
    case MoveKind::FeedDown: sums.secondFeed += std::fabs(length) / sums.rate; break;
  }
}

// One move into the sums; moves too short to measure leave them as they are.
void CollectMove(const toolpath::ChildMove& read, Sums& sums) {
  const geometry::core::Move& m = read.move;
  if (m.shape == SegmentKind::Line) {
    const double length = Distance(m.from, m.to);
    if (!(length > kShortest)) return;
    // A pen that names no kind keeps the kind of the last move counted.
    if (read.ownKind) sums.current = m.kind;
    Add(sums, length, sums.current);
  } else if (m.shape == SegmentKind::Arc) {
    const double chord = Distance(m.from, m.to), r = m.radius;
    if (!(chord > kShortest) || !(r > kShortest)) return;
    sums.current = MoveKind::Feed;
    Add(sums, ArcLength(m.centre, m.from, m.to, m.sense == Sense::CounterClockwise, r), MoveKind::Feed);
  } else {
    const double r = m.radius;
    if (!(r > kShortest)) return;
    sums.current = MoveKind::Feed;
    Add(sums, 2 * kEstimatePi * r, MoveKind::Feed);
  }
}

// The operation's feed rate as a magnitude; 0 when it is missing, no number or not finite.
double FeedRate(const Graphic& operation) {
  try {
    const Variant v = operation.GetProperty(camprops::key::Feed);
    if (v.IsEmpty()) return 0;
    const double f = std::fabs(v.ToDouble());
    return std::isfinite(f) ? f : 0;
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return 0;  // a text that is no number: no rate
  }
}

}  // namespace

double EstimateAngle(double sine, double cosine) {
  if (std::fabs(cosine) < kCosineZero) return sine > 0 ? kEstimatePi / 2 : 3 * kEstimatePi / 2;
  double a = std::atan(sine / cosine);
  if (cosine < 0) a += kEstimatePi;
  if (sine < 0 && cosine > 0) a += 2 * kEstimatePi;
  return a;
}

void ComputeOperationTime(Graphic& operation) {
  try {
    host::GraphicPtr toolpath = operation.Graphics().Find("Trajectory");
    if (!toolpath) return;
    Sums sums;
    sums.rate = FeedRate(operation);
    double time = 0;
    if (sums.rate > 0) {
      const auto moves = toolpath::ReadTrajectoryChildren(*toolpath);
      if (!moves) return;  // a child the host cannot read: the old value stays
      for (const auto& m : *moves) CollectMove(m, sums);
      time = sums.feed + sums.rapid + sums.secondFeed;
      if (!std::isfinite(time)) return;  // a segment with no finite length: the old value stays
    }
    operation.SetProperty(camprops::key::OperationTime, Variant(time));
  } catch (const std::exception& e) {
    // A segment or the operation the host cannot read: the estimate keeps its old value,
    // the status line tells that it is not this toolpath's and why, and the regeneration
    // around it goes on.
    ui::ShowStatus("The run time of operation " + std::to_string(operation.ID()) +
                       " could not be estimated: " + com::FailureOf(e).Text() +
                       "; the time shown is the one before.",
                   "Operation");
  }
}

}  // namespace opregen
