// The toolpath dispatcher: pass normalisation, depth levels, the repetition of the first
// level at the deeper ones with the opening and closing moves, and the contour helpers
// the builders share.
#include <algorithm>
#include <cmath>

#include "ContourGeometry.h"
#include "MillSide.h"
#include "Trajectory.h"
#include "TrajectoryDetail.h"

namespace sidemill {

using geometry::Contour;
using geometry::Contours;

using geometry::Segment;
using namespace traj;

namespace {

// A full circle as eight counter-clockwise arcs of one eighth of the engine's turn each.
void SplitCircleIntoEighths(Contour& c) {
  const Segment circle = c.Segm[0];
  // The sign of R is dropped and the arcs below get Rot 1, so the circle's own direction is not
  // kept. MakeTrajectory gives the pass its direction afterwards, by reversing.
  const double xc = circle.xyCent[0], yc = circle.xyCent[1], R = std::abs(circle.R);
  const double a = 2 * geometry::kPi / 8;
  std::vector<Segment> arcs;
  for (int k = 1; k <= 8; ++k) {
    Segment s;
    s.SegType = geometry::segtype::kArc;
    // With R 10 about (0, 0) the first arc runs from (10, 0) through 22.5 degrees to 45 degrees,
    // and the eighth ends, up to rounding, where the first began.
    s.xyBeg = {xc + R * std::cos((k - 1) * a), yc + R * std::sin((k - 1) * a), 0};
    s.xyMid = {xc + R * std::cos((k - 0.5) * a), yc + R * std::sin((k - 0.5) * a), 0};
    s.xyEnd = {xc + R * std::cos(k * a), yc + R * std::sin(k * a), 0};
    s.xyCent = {xc, yc, 0};
    s.R = R;
    s.Rot = 1;
    geometry::ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], xc, yc, R, 1,
                             s.Alp[0], s.Alp[1]);
    s.Distinct = 1;
    arcs.push_back(s);
  }
  c.Segm = std::move(arcs);
  c.NumSegm = 8;
}

bool IsIslandPass(const std::string& k) {
  using namespace geometry::contype;
  return k == kInternal || k == kInternalFinish || k == kInternalDivided;
}

}  // namespace

// Prepares the passes in place, so the caller's parts come back split and possibly reversed, then
// hands them to the builder the code names. Circles are split first because the split yields
// counter-clockwise arcs whatever came in; the reversal after it is what fixes the cutting
// direction.
void AreaTrajectory::MakeTrajectory(Contours& parts, Contour& path) {
  for (int32_t i = 0; i < parts.NumCont; ++i) {
    Contour& c = parts.Cont[i];
    if (c.NumSegm == 1 && c.Segm[0].IsCircle() && std::abs(c.Segm[0].R) > 1e-9)
      SplitCircleIntoEighths(c);
  }
  for (int32_t i = 0; i < parts.NumCont; ++i) {
    Contour& c = parts.Cont[i];
    if (c.NumSegm <= 0) continue;
    // The two reversals cancel out: an island pass with CutDirectionSign -1 ends up in the
    // direction it came in.
    if (IsIslandPass(c.ConType)) geometry::ReverseContour(c);
    if (params.CutDirectionSign == -1) geometry::ReverseContour(c);
  }
  // A code that matches none of the three leaves path as the caller passed it.
  const std::string& code = params.TrajectoryCode;
  if (code == "Spiral")
    SpiralTrajectory(parts, path);
  else if (code == "HorStraight")
    HorizontalZigZag(parts, path);
  else if (code == "VerStraight")
    VerticalZigZag(parts, path);
}

// Steps down from the top and puts the last level exactly on the bottom, however the step divides.
// Top 0, bottom -5 and step 2 give -2, -4, -5; bottom -6 gives -2, -4, -6.
bool AreaTrajectory::ComputeZLevels() {
  ZLevels.clear();
  NumZLevels = 0;
  const double top = params.WorkMaterialTopZ, bottom = params.WorkFinalZ;
  const double step = params.WorkDepthPerPass;
  // These checks must come before the loop: with a NaN the break test would never be true, and the
  // limit on the quotient bounds both the loop and the cast of the count to 32 bits.
  if (!std::isfinite(top) || !std::isfinite(bottom) || !std::isfinite(step) || step <= 0 ||
      (top - bottom) / step > static_cast<double>(kMaxZLevels))
    return false;
  double z = 0;
  for (int64_t n = 1;; ++n) {
    // Multiplying by n instead of subtracting step repeatedly keeps rounding errors from adding up
    // over many levels.
    z = top - static_cast<double>(n) * step;
    if (bottom + 1e-6 >= z) break;
    ZLevels.push_back(z);
  }
  if (std::abs(z - bottom) < 1e-6)
    ZLevels.push_back(z);
  else if (bottom - 1e-6 > z)
    ZLevels.push_back(bottom);
  NumZLevels = static_cast<int32_t>(ZLevels.size());
  return NumZLevels > 0;
}

// On entry moves holds the first level only, way in included. Its m moves serve as the template:
// altered copies are appended for the deeper levels, then the closing moves, and the originals
// stay unchanged because kind(j) keeps reading them. No moves or no levels give an empty path.
void AreaTrajectory::FinishLevels(std::vector<Segment>& moves, Contour& path) const {
  path = Contour();
  if (moves.empty() || ZLevels.empty()) return;
  const double zc = params.WorkClearZ, zr = params.WorkRapidZ;
  const double x0 = 0, y0 = 0, z0 = 0;  // the start point
  const bool zigzag = params.WorkEntryCode == "ZigZag";
  const size_t m = moves.size();
  moves.reserve(m * ZLevels.size() + 4 * ZLevels.size() + 8);
  auto kind = [&](size_t j) { return moves[j].UpDown; };
  for (size_t level = 1; level < ZLevels.size(); ++level) {
    // Offset from the first level, not from the level before: levels -2, -4, -5 give d -2 and then
    // -3.
    const double d = ZLevels[level] - ZLevels[0];
    // A copy, because push_back may move the vector's storage while the end point is still needed.
    const Segment last = moves.back();
    moves.push_back(MakeLine(last.xyEnd[0], last.xyEnd[1], last.xyEnd[2], last.xyEnd[0],
                             last.xyEnd[1], zc, movekind::kPlunge));
    for (size_t j = 0; j < m; ++j) {
      Segment s = moves[j];
      // This reference is read only before the push_back further down, which may invalidate it.
      const Segment& prev = moves.back();
      bool general = true;
      // The first three moves are the way in. The copy rises from the end of the climb above to
      // zr, then crosses from there to the template's second end point; the third move has its end
      // put at zc.
      if (j == 0) {
        s.xyBeg = {prev.xyEnd[0], prev.xyEnd[1], prev.xyEnd[2]};
        s.xyEnd = {prev.xyEnd[0], prev.xyEnd[1], zr};
        general = false;
      } else if (j == 1) {
        s.xyBeg = {prev.xyEnd[0], prev.xyEnd[1], zr};
        general = false;
      } else if (j == 2) {
        s.xyEnd[2] = zc;
      } else if (j + 2 <= m) {
        // The bounds j >= 3 and j + 2 <= m keep both kind(j - 1) and kind(j + 1) inside the
        // template. The template's last move therefore skips these cases and is treated as a
        // general one.
        const bool rapid = kind(j) == movekind::kRapid, plunge = kind(j) == movekind::kPlunge;
        if (rapid && kind(j + 1) == movekind::kPlunge) {
          s.xyEnd[2] = zc;
          general = false;
        } else if (!zigzag && plunge && kind(j - 1) == movekind::kRapid) {
          // The entry plunge starts at the fixed clear plane and only its end follows the level,
          // so it gets longer with depth: with zc 2 it goes from 2 to -4 at level -4. Shifting it
          // by d would start it below zc.
          s.xyBeg[2] = zc;
          s.xyEnd[2] = ZLevels[level];
          general = false;
        } else if (plunge && kind(j + 1) == movekind::kRapid) {
          // The climb out of the cut, the reverse of the entry. Without zigzag, a plunge between
          // two rapids has already been taken as an entry by the test before this one.
          s.xyBeg[2] = ZLevels[level];
          s.xyEnd[2] = zc;
          general = false;
        } else if (rapid && kind(j - 1) == movekind::kPlunge) {
          s.xyBeg[2] = zc;
          general = false;
        }
      }
      // Cutting moves are shifted as a whole, centre and mid point included, so arcs keep their
      // shape. Rapids stay at their planes.
      if (general && s.UpDown != movekind::kRapid) {
        s.xyBeg[2] += d;
        s.xyEnd[2] += d;
        s.xyCent[2] += d;
        s.xyMid[2] += d;
      }
      moves.push_back(s);
      const bool rampFollows = j == 2 || (j >= 3 && j + 2 <= m && kind(j) == movekind::kRapid &&
                                          kind(j + 1) == movekind::kPlunge);
      // Ramp legs are shifted by d like the cuts, so a leg that starts at zc in the template
      // starts at zc + d here. The added plunge bridges that gap: with zc 2 and d -2 it goes from
      // 2 to 0.
      if (zigzag && rampFollows && j + 1 < m) {
        moves.push_back(MakeLine(s.xyBeg[0], s.xyBeg[1], zc, s.xyEnd[0], s.xyEnd[1], zc + d,
                                 movekind::kPlunge));
      }
    }
  }
  const Segment last = moves.back();
  const double xe = last.xyEnd[0], ye = last.xyEnd[1];
  // Together with at least one move on entry these four make five or more, so cutting two from
  // each end below is a valid range. The climb to zc and the rise to zr are the ones that remain.
  moves.push_back(MakeLine(xe, ye, last.xyEnd[2], xe, ye, zc, movekind::kPlunge));
  moves.push_back(MakeLine(xe, ye, zc, xe, ye, zr, movekind::kRapid));
  moves.push_back(MakeLine(xe, ye, zr, x0, y0, zr, movekind::kRapid));
  moves.push_back(MakeLine(x0, y0, zr, x0, y0, z0, movekind::kRapid));
  // The path begins above the first entry and ends above the last cut: the moves from and
  // back to the start point go.
  path.Segm.assign(moves.begin() + 2, moves.end() - 2);
  path.NumSegm = static_cast<int32_t>(path.Segm.size());
  // Some moves can have no length, such as the rise from zc to zr when the two planes agree.
  RemoveZeroLengthLines(path);
}

// ---- Contour helpers -----------------------------------------------------------------------

namespace {

// Foot of the perpendicular from (x, y) on segment s, when it falls inside the segment.
bool FootOnSegment(const Segment& s, double x, double y, double& fx, double& fy) {
  if (s.IsLine()) {
    const double dx = s.xyEnd[0] - s.xyBeg[0], dy = s.xyEnd[1] - s.xyBeg[1];
    const double l2 = dx * dx + dy * dy;
    if (l2 < 1e-24) return false;
    const double t = ((x - s.xyBeg[0]) * dx + (y - s.xyBeg[1]) * dy) / l2;
    // The ends do not count as feet, since a split there would leave a part without length.
    if (t <= 0 || t >= 1) return false;
    fx = s.xyBeg[0] + t * dx;
    fy = s.xyBeg[1] + t * dy;
    return true;
  }
  if (!s.IsArc() || std::abs(s.R) < 1e-9) return false;
  const double dx = x - s.xyCent[0], dy = y - s.xyCent[1];
  const double l = std::hypot(dx, dy);
  // The centre of the arc has no direction to project along, so it has no foot.
  if (l < 1e-12) return false;
  fx = s.xyCent[0] + std::abs(s.R) * dx / l;
  fy = s.xyCent[1] + std::abs(s.R) * dy / l;
  // A foot on the arc's start is not excluded here; SetContourStartPoint drops it, as it is no
  // nearer than the best start found.
  return geometry::PointInArcSweep(s, fx, fy) && !geometry::PointsEqual(fx, fy, s.xyEnd[0], s.xyEnd[1]);
}

// Segment s split at F into its two parts.
void SplitAt(const Segment& s, double fx, double fy, Segment& first, Segment& second) {
  // Both parts begin as full copies, so they keep the type, move kind, centre, radius and Rot. The
  // new ends must be set before the Finish calls, which derive the remaining values from them.
  first = s;
  second = s;
  first.xyEnd[0] = fx;
  first.xyEnd[1] = fy;
  second.xyBeg[0] = fx;
  second.xyBeg[1] = fy;
  if (s.IsLine()) {
    FinishLine(first);
    FinishLine(second);
  } else {
    FinishArc(first);
    FinishArc(second);
  }
}

}  // namespace

// Rotates the list to the start nearest (x, y), then splits a segment beside that corner if its
// foot is nearer still. On a counter-clockwise square from (0, 0) to (10, 10), the point (4, 1)
// picks corner (0, 0), then splits the bottom side at (4, 0), giving five segments. The contour
// must be closed, or the rotation leaves a gap where its old ends meet.
void SetContourStartPoint(Contour& cont, double x, double y) {
  const int32_t n = std::min<int32_t>(cont.NumSegm, static_cast<int32_t>(cont.Segm.size()));
  if (n <= 0) return;
  int32_t best = 0;
  double bestD = 10000000;
  for (int32_t i = 0; i < n; ++i) {
    const double d = std::hypot(cont.Segm[i].xyBeg[0] - x, cont.Segm[i].xyBeg[1] - y);
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  std::vector<Segment> segs(cont.Segm.begin() + best, cont.Segm.begin() + n);
  segs.insert(segs.end(), cont.Segm.begin(), cont.Segm.begin() + best);
  double fx = 0, fy = 0, lx = 0, ly = 0;
  const bool onFirst = FootOnSegment(segs.front(), x, y, fx, fy) &&
                       std::hypot(fx - x, fy - y) < bestD - 1e-6;
  // With a single segment, first and last are the same one, so only the first is tried.
  const bool onLast = segs.size() > 1 && FootOnSegment(segs.back(), x, y, lx, ly) &&
                      std::hypot(lx - x, ly - y) < bestD - 1e-6;
  const double dFirst = onFirst ? std::hypot(fx - x, fy - y) : 1e300;
  const double dLast = onLast ? std::hypot(lx - x, ly - y) : 1e300;
  if (onFirst && dFirst <= dLast) {
    Segment a, b;
    SplitAt(segs.front(), fx, fy, a, b);
    segs.front() = b;
    segs.push_back(a);
  } else if (onLast) {
    Segment a, b;
    // The mirror of the case above: the part before the foot stays last and the part after it goes
    // to the front, so the contour starts at the foot in its old order.
    SplitAt(segs.back(), lx, ly, a, b);
    segs.back() = a;
    segs.insert(segs.begin(), b);
  }
  cont.Segm = std::move(segs);
  cont.NumSegm = static_cast<int32_t>(cont.Segm.size());
}

// Merges each segment into the last one kept where possible, so a run of several pieces collapses
// into one. The last and first segments of a closed contour are not compared.
void JoinCollinearSegments(Contour& cont, double deviation) {
  std::vector<Segment> out;
  for (int32_t i = 0; i < cont.NumSegm; ++i) {
    const Segment& s = cont.Segm[i];
    if (!out.empty()) {
      Segment& p = out.back();
      if (p.IsLine() && s.IsLine() &&
          geometry::PointsEqual(p.xyEnd[0], p.xyEnd[1], s.xyBeg[0], s.xyBeg[1])) {
        const double dx = s.xyEnd[0] - p.xyBeg[0], dy = s.xyEnd[1] - p.xyBeg[1];
        const double l = std::hypot(dx, dy);
        // A positive dot product means the second line goes on forwards; without it a line
        // doubling back would be merged away. The test after it is the joint's distance from the
        // new chord: (0, 0), (5, 0.01), (10, 0) gives 0.01, merged for a deviation of 0.02.
        const double dot = (p.xyEnd[0] - p.xyBeg[0]) * (s.xyEnd[0] - s.xyBeg[0]) +
                           (p.xyEnd[1] - p.xyBeg[1]) * (s.xyEnd[1] - s.xyBeg[1]);
        if (l > 1e-9 && dot > 0 &&
            std::abs((p.xyEnd[0] - p.xyBeg[0]) * dy - (p.xyEnd[1] - p.xyBeg[1]) * dx) / l <
                deviation) {
          p.xyEnd = s.xyEnd;
          FinishLine(p);
          continue;
        }
      }
      // Arcs must lie on the same circle and turn the same way. Two that together close the circle
      // stay apart, because an arc whose ends coincide no longer tells its sweep.
      if (p.IsArc() && s.IsArc() && p.Rot == s.Rot && std::abs(p.R - s.R) < 1e-6 &&
          geometry::PointsEqual(p.xyCent[0], p.xyCent[1], s.xyCent[0], s.xyCent[1]) &&
          geometry::PointsEqual(p.xyEnd[0], p.xyEnd[1], s.xyBeg[0], s.xyBeg[1]) &&
          !geometry::PointsEqual(p.xyBeg[0], p.xyBeg[1], s.xyEnd[0], s.xyEnd[1])) {
        p.xyEnd = s.xyEnd;
        FinishArc(p);
        continue;
      }
    }
    out.push_back(s);
  }
  cont.Segm = std::move(out);
  cont.NumSegm = static_cast<int32_t>(cont.Segm.size());
}

// Removes neighbouring pairs that go out and come straight back. The scan restarts after each
// removal because it brings new neighbours together: A-B, B-C, C-B, B-A loses the middle pair
// first, then the outer one, and ends empty.
void RemoveBacktrackSegments(const Contour& source, Contour& result) {
  result = source;
  if (result.NumSegm <= 0) return;
  if (result.NumSegm == 1 && result.Segm[0].IsCircle()) return;
  const Segment& f = source.Segm[0];
  const Segment& l = source.Segm[source.NumSegm - 1];
  const bool closed = geometry::PointsEqual(f.xyBeg[0], f.xyBeg[1], l.xyEnd[0], l.xyEnd[1]);
  auto retraces = [](const Segment& a, const Segment& b) {
    if (a.SegType != b.SegType || a.IsCircle()) return false;
    if (!geometry::PointsEqual(a.xyEnd[0], a.xyEnd[1], b.xyBeg[0], b.xyBeg[1]) ||
        !geometry::PointsEqual(a.xyBeg[0], a.xyBeg[1], b.xyEnd[0], b.xyEnd[1]))
      return false;
    if (a.IsLine()) return true;
    return a.IsArc() && geometry::PointsEqual(a.xyCent[0], a.xyCent[1], b.xyCent[0], b.xyCent[1]) &&
           std::abs(a.R - b.R) < 1e-6 && a.Rot + b.Rot == 0;
  };
  for (bool found = true; found && result.NumSegm > 0;) {
    found = false;
    const int32_t n = result.NumSegm;
    for (int32_t k = 0; k < n && !found; ++k) {
      // A closed contour also compares its last segment with its first. In an open one the last is
      // compared with itself, which for a line matches only when its ends coincide; it is then
      // dropped alone.
      const int32_t j = k + 1 < n ? k + 1 : (closed ? 0 : k);
      if (!retraces(result.Segm[k], result.Segm[j])) continue;
      found = true;
      std::vector<Segment> kept;
      for (int32_t i = 0; i < n; ++i)
        if (i != k && i != j) kept.push_back(result.Segm[i]);
      result.Segm = std::move(kept);
      result.NumSegm = static_cast<int32_t>(result.Segm.size());
    }
  }
  for (int32_t i = 0; i < result.NumSegm; ++i) result.Segm[i].Deleted = false;
}

// ---- The engine's builder ------------------------------------------------------------------

namespace {

// Runs a fresh AreaTrajectory on the engine's values and lists at every call, so nothing carries
// over in the builder itself. It returns true even when path comes out empty.
class AreaTrajectoryBuilder : public TrajectoryBuilder {
 public:
  bool MakeTrajectory(MillSide& engine, Contour& path) override {
    AreaTrajectory t;
    const WorkValues& w = engine.work;
    t.params.WorkToolDiameter = w.WorkToolDiameter;
    t.params.WorkRapidZ = w.WorkRapidZ;
    t.params.WorkClearZ = w.WorkClearZ;
    t.params.WorkMaterialTopZ = w.WorkMaterialTopZ;
    t.params.WorkFinalZ = w.WorkFinalZ;
    t.params.WorkDepthPerPass = w.WorkDepthPerPass;
    t.params.StepoverWork = w.StepoverWork;
    t.params.WorkEntryCode = w.WorkEntryCode;
    t.params.CutDirectionSign = w.CutDirectionSign;
    t.params.TrajectoryCode = w.TrajectoryCode;
    t.params.MachiningKind = w.MachiningKind;
    t.PassContours = engine.lists.PassContours;
    t.IslandOffsetContours = engine.lists.IslandOffsetContours;
    t.BossOutline = engine.lists.BossOutline;
    // PartContours is passed by reference, so the splitting and reversing change the engine's own
    // list; a second run on the same list would reverse its passes again.
    t.MakeTrajectory(engine.lists.PartContours, path);
    // BossOutline is the only list copied back; changes to the other two copies end with t.
    engine.lists.BossOutline = t.BossOutline;
    return true;
  }
};

}  // namespace

std::shared_ptr<TrajectoryBuilder> MakeAreaTrajectoryBuilder() {
  return std::make_shared<AreaTrajectoryBuilder>();
}

}  // namespace sidemill
