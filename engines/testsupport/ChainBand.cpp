/*
 * Measures how moves run beside a chain of lines and arcs. JudgeBand samples each relevant move
 * and asks ProbeChain for the distance and side at each sample below the material top. ProbeChain
 * in turn takes the nearest point of every segment and settles the side where several are equally
 * near. The verdict gathers the failures of all moves, so one bad move does not hide another kind
 * of failure.
 */
#include "ChainBand.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace machining {

namespace {

constexpr double kPi = 3.14159265358979323846;

double Angle(double x, double y, double cx, double cy) {
  return std::atan2(y - cy, x - cx);
}

// The signed sweep from angle a0 to a1 in direction rot (+1 counter-clockwise); a whole
// turn when they meet.
double SweepOf(double a0, double a1, int rot) {
  // Going counter-clockwise from 170° to -170° gives -340°, raised by a turn to 20°; clockwise
  // gives 340°, returned as -340°.
  double t = rot >= 0 ? a1 - a0 : a0 - a1;
  while (t <= 1e-12) t += 2 * kPi;
  while (t > 2 * kPi + 1e-12) t -= 2 * kPi;
  return rot >= 0 ? t : -t;
}

// The end flags let ProbeChain recognise points nearest to an open end of the chain, where the
// side means nothing.
struct Nearest {
  double distance = 1e300;
  int side = 0;
  bool atStart = false, atEnd = false;
};

// The nearest point of one segment, and the side of the point there.
Nearest OfSegment(const geometry::Segment& s, double x, double y) {
  Nearest n;
  if (s.IsArc() || s.IsCircle()) {
    const double cx = s.xyCent[0], cy = s.xyCent[1];
    const double r = std::hypot(x - cx, y - cy);
    bool inside = s.IsCircle();
    if (!inside) {
      const double a0 = Angle(s.xyBeg[0], s.xyBeg[1], cx, cy);
      const double sweep = SweepOf(a0, Angle(s.xyEnd[0], s.xyEnd[1], cx, cy), s.Rot);
      const double t = SweepOf(a0, Angle(x, y, cx, cy), s.Rot);
      // A point in line with the arc's start gets a whole turn from SweepOf and so falls through
      // to the end distances, which give the same result there.
      inside = std::abs(t) <= std::abs(sweep) + 1e-12;
    }
    if (inside) {
      n.distance = std::abs(r - s.R);
      // Left of a counter-clockwise arc is towards its centre.
      n.side = (r < s.R ? 1 : -1) * (s.Rot >= 0 ? 1 : -1);
      return n;
    }
    const double d0 = std::hypot(x - s.xyBeg[0], y - s.xyBeg[1]);
    const double d1 = std::hypot(x - s.xyEnd[0], y - s.xyEnd[1]);
    n.distance = std::min(d0, d1);
    n.atStart = d0 <= d1;
    n.atEnd = !n.atStart;
    // The side by the tangent at that end.
    const double px = n.atStart ? s.xyBeg[0] : s.xyEnd[0], py = n.atStart ? s.xyBeg[1] : s.xyEnd[1];
    const double rot = s.Rot >= 0 ? 1 : -1;
    const double tx = -(py - cy) * rot, ty = (px - cx) * rot;
    const double cross = tx * (y - py) - ty * (x - px);
    n.side = cross > 0 ? 1 : cross < 0 ? -1 : 0;
    return n;
  }
  const double dx = s.xyEnd[0] - s.xyBeg[0], dy = s.xyEnd[1] - s.xyBeg[1];
  const double len2 = dx * dx + dy * dy;
  // A line of zero length is treated as its start point, which avoids dividing by zero.
  double t = len2 > 0 ? ((x - s.xyBeg[0]) * dx + (y - s.xyBeg[1]) * dy) / len2 : 0;
  // The flags are taken before clamping so that they also hold beyond the ends. For a line from
  // (0, 0) to (10, 0) and the point (12, 3), t is 1.2: atEnd is set, the distance is hypot(2, 3)
  // and the side is left.
  n.atStart = t <= 0;
  n.atEnd = t >= 1;
  t = std::clamp(t, 0.0, 1.0);
  n.distance = std::hypot(x - (s.xyBeg[0] + t * dx), y - (s.xyBeg[1] + t * dy));
  const double cross = dx * (y - s.xyBeg[1]) - dy * (x - s.xyBeg[0]);
  n.side = cross > 0 ? 1 : cross < 0 ? -1 : 0;
  return n;
}

// Points along a move, at most `step` apart (and at least 16 per arc).
template <class F>
void Sample(const Move& m, double step, F&& visit) {
  if (m.arc) {
    const double a0 = Angle(m.x0, m.y0, m.cx, m.cy);
    const double sweep = SweepOf(a0, Angle(m.x1, m.y1, m.cx, m.cy), m.rot);
    const double r = std::hypot(m.x0 - m.cx, m.y0 - m.cy);
    // A quarter arc of radius 10 is 15.71 long, so a step of 0.05 gives 315 intervals. Height
    // changes evenly with the angle, which covers helical moves.
    const int n = std::max(16, static_cast<int>(std::ceil(std::abs(sweep) * r / step)));
    for (int i = 0; i <= n; ++i) {
      const double f = static_cast<double>(i) / n;
      const double a = a0 + f * sweep;
      visit(m.cx + r * std::cos(a), m.cy + r * std::sin(a), m.z0 + f * (m.z1 - m.z0));
    }
    return;
  }
  const double len = std::hypot(m.x1 - m.x0, m.y1 - m.y0);
  // A vertical move has no length in the plane, so it gets one interval and both its ends are
  // visited.
  const int n = std::max(1, static_cast<int>(std::ceil(len / step)));
  for (int i = 0; i <= n; ++i) {
    const double f = static_cast<double>(i) / n;
    visit(m.x0 + f * (m.x1 - m.x0), m.y0 + f * (m.y1 - m.y0), m.z0 + f * (m.z1 - m.z0));
  }
}

}  // namespace

ChainProbe ProbeChain(const geometry::Contour& chain, double x, double y) {
  ChainProbe best;
  best.distance = 1e300;
  // The chain must hold at least one segment, as the first and last are read without a check.
  const geometry::Segment& first = chain.Segm[0];
  const geometry::Segment& last = chain.Segm[chain.NumSegm - 1];
  const bool closed = std::hypot(first.xyBeg[0] - last.xyEnd[0], first.xyBeg[1] - last.xyEnd[1]) < 1e-6;
  std::vector<Nearest> all;
  for (int32_t i = 0; i < chain.NumSegm; ++i) all.push_back(OfSegment(chain.Segm[i], x, y));
  for (const Nearest& n : all) best.distance = std::min(best.distance, n.distance);
  // Every segment whose nearest point is the nearest must agree on the side.
  int side = 0;
  bool set = false;
  for (int32_t i = 0; i < chain.NumSegm; ++i) {
    const Nearest& n = all[i];
    // Segments meeting at the nearest vertex tie here. On the chain (0, 0), (10, 0), (0, 1), the
    // point (12, 0.5) is left of the first line and right of the second, so the side becomes 0.
    if (n.distance > best.distance + 1e-9) continue;
    const bool openEnd = !closed && ((i == 0 && n.atStart) || (i == chain.NumSegm - 1 && n.atEnd));
    const int s = openEnd ? 0 : n.side;
    if (!set) {
      side = s;
      set = true;
    } else if (side != s) {
      side = 0;
    }
  }
  best.side = side;
  return best;
}

BandVerdict JudgeBand(const std::vector<Move>& moves, const BandJob& job) {
  BandVerdict v;
  const double step = 0.05;
  for (const Move& m : moves) {
    // Taken before any move is skipped, so rapids and moves above the material count towards the
    // deepest point too.
    v.deepest = std::min({v.deepest, m.z0, m.z1});
    if (std::min(m.z0, m.z1) >= job.materialTop - 1e-9) continue;
    // A rapid below the top is reported without sampling, unless it is a straight climb, which is
    // then checked like a feed move.
    if (m.rapid && !IsStraightClimb(m)) {
      v.rapidInMaterial = true;
      continue;
    }
    Sample(m, step, [&](double x, double y, double z) {
      // A ramp may start above the material; only its samples below the top are held to the band.
      if (z >= job.materialTop - 1e-9) return;
      const ChainProbe p = ProbeChain(job.chain, x, y);
      if (p.distance < v.nearest) {
        v.nearest = p.distance;
        v.nearestAt = {x, y};
      }
      if (p.distance < job.distance - job.tolerance) v.tooClose = true;
      // Side 0 means "either" in the job and "undecided" in the probe, so neither can fail. Only
      // the first wrong place is kept.
      if (job.side != 0 && p.side != 0 && p.side != job.side && !v.wrongSide) {
        v.wrongSide = true;
        v.wrongAt = {x, y};
      }
    });
  }
  // Cutting too deep fails just as stopping short does: for a final depth of -5, both -5.1 and
  // -4.9 are refused. Without moves, deepest keeps its huge start value and fails.
  v.depthReached = std::abs(v.deepest - job.finalZ) <= job.depthTolerance;
  return v;
}

std::string BandVerdict::Describe() const {
  std::ostringstream os;
  os << "nearest " << nearest << " at (" << nearestAt.x << ", " << nearestAt.y << ")";
  if (tooClose) os << ", too close";
  if (wrongSide) os << ", wrong side at (" << wrongAt.x << ", " << wrongAt.y << ")";
  if (rapidInMaterial) os << ", a rapid in the material";
  os << ", deepest " << deepest << (depthReached ? "" : " (final depth not reached)");
  return os.str();
}

}  // namespace machining
