// The run-time estimate: one walk over the toolpath's segments, summing length over speed.
#include "OperationTime.h"

#include <cmath>
#include <exception>

#include "CAMProps.h"
#include "TrajectoryCodec.h"

namespace opregen {

using com::Variant;
using host::Graphic;
using host::Point3;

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

// Switches the segment's vertices to drawing coordinates while it lives, and back.
class WorldCoordinates {
 public:
  explicit WorldCoordinates(host::Vertices& v) : v_(v), before_(v.WorldCoordinates()) {
    v_.SetWorldCoordinates(true);
  }
  ~WorldCoordinates() { v_.SetWorldCoordinates(before_); }
  WorldCoordinates(const WorldCoordinates&) = delete;
  WorldCoordinates& operator=(const WorldCoordinates&) = delete;

 private:
  host::Vertices& v_;
  bool before_;
};

double Distance(const Point3& a, const Point3& b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

// The kind a straight segment's pen names; any other colour keeps the kind before it.
void TakePenKind(int32_t pen, MoveKind& current) {
  if (const auto kind = toolpath::KindOfPen(pen)) current = *kind;
}

// Length of an arc from its centre c, start s, end e and direction point dir: the sweep in
// the direction of travel (taken in the plane) times the radius.
double ArcLength(const Point3& c, const Point3& s, const Point3& e, const Point3& dir, double r) {
  const double ux = (s.x - c.x) / r, uy = (s.y - c.y) / r;
  const bool ccw = (dir.y - c.y) * ux - (dir.x - c.x) * uy > 0;
  const Point3& from = ccw ? s : e;
  const Point3& to = ccw ? e : s;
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

// One toolpath child into the sums; other kinds and polylines leave them as they are.
void CollectSegment(Graphic& seg, Sums& sums) {
  host::Vertices& v = seg.Vertices();
  WorldCoordinates world(v);
  const std::string& type = seg.TypeName();
  const int32_t n = v.Count();
  if (type == "GRAPHIC" && n == 2) {
    const double length = Distance(v.Point(0), v.Point(1));
    if (!(length > kShortest)) return;
    TakePenKind(seg.PenColor(), sums.current);
    Add(sums, length, sums.current);
  } else if (type == "ARC") {
    const Point3 c = v.Point(0), s = v.Point(1), e = v.Point(2), dir = v.Point(3);
    const double chord = Distance(s, e), r = Distance(e, c);
    if (!(chord > kShortest) || !(r > kShortest)) return;
    sums.current = MoveKind::Feed;
    Add(sums, ArcLength(c, s, e, dir, r), MoveKind::Feed);
  } else if (type == "CIRCLE") {
    const Point3 c = v.Point(0), p = v.Point(2);
    const double r = Distance(p, c);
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
  } catch (const com::ComError&) {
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
      for (const auto& seg : toolpath->Graphics().All())
        if (!seg->Deleted()) CollectSegment(*seg, sums);
      time = sums.feed + sums.rapid + sums.secondFeed;
      if (!std::isfinite(time)) return;  // a segment with no finite length: the old value stays
    }
    operation.SetProperty(camprops::key::OperationTime, Variant(time));
  } catch (const std::exception&) {
    // A segment or the operation the host cannot read: the estimate keeps its old value,
    // and the regeneration around it goes on.
  }
}

}  // namespace opregen
