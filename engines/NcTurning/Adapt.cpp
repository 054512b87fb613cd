// Adapting the work contour to the insert: the stretches that lie in the shadow of one of
// the insert's two edges are bridged by a straight line along that edge, and where an
// edge would leave through the stock the contour ends with an exit line.
#include <cmath>

#include "ContourGeometry.h"
#include "ContourSplit.h"
#include "DefineIntersections.h"
#include "PointIntoContour.h"
#include "Turning.h"

namespace turning {

using geometry::Contour;
using geometry::IntersTwoCont;
using geometry::Point;
using geometry::Segment;
using geometry::lathe::LineMove;

namespace {

constexpr double kPiT = geometry::kPi;
// Builds a straight test ray from (x, y). Length and both end angles are written from the
// arguments, so Alp holds exactly the requested angle, even one above 2 pi or below zero.
Segment Probe(double x, double y, double angle, double length) {
  Segment s = LineMove(x, y, x + length * std::cos(angle), y + length * std::sin(angle), 0);
  s.L = length;
  s.Alp[0] = s.Alp[1] = angle;
  return s;
}

// Owns the contour being adapted and holds references to the stock and work area, which must
// outlive it. Each Hit overwrites one shared intersection record that Nearest and Record then
// read, so a caller has to take its point out before the next Hit. Bridge and Exit rebuild the
// contour, which shifts segment indices and invalidates references to single segments; a reference
// to the contour itself stays valid.
class Adapter {
 public:
  Adapter(Contour work, const Contour& blank, const Contour& area, int limit)
      : work_(std::move(work)), blank_(blank), area_(area), limit_(limit) {}

  Contour& Work() { return work_; }

  // Wraps the ray in a one-segment contour, because the intersection routine takes two contours.
  // The record is cleared first so that nothing from an earlier ray survives. Since c goes in
  // first, IndInt1 is read as the index of the segment of c that was hit.
  bool Hit(const Contour& c, const Segment& probe) {
    Contour one;
    one.AddSegment(probe);
    inter_ = IntersTwoCont{};
    return geometry::DefineIntersections().RunIntersect(c, one, inter_) && inter_.NumInt > 0;
  }
  bool HitWork(const Segment& probe) { return Hit(work_, probe); }
  bool HitBlank(const Segment& probe) { return Hit(blank_, probe); }

  // The nearest point of the last record farther than 0.00015 from q (and past index l0).
  bool Nearest(double qx, double qy, int32_t l0, bool useIndex, Point& n) const {
    // 1e8 stands for "nothing found", which the final comparison detects; n is left untouched in
    // that case.
    double best = 1e8;
    for (int32_t k = 0; k < inter_.NumInt; ++k) {
      if (useIndex && inter_.IndInt1[k] <= l0) continue;
      const double dist = std::hypot(inter_.xInt[k] - qx, inter_.yInt[k] - qy);
      // Rays start 1e-5 away from their base point, so they can meet the contour right beside it.
      // The 0.00015 radius drops those contacts, which would otherwise yield a bridge of almost no
      // length.
      if (dist <= 0.00015 || !(dist < best)) continue;
      best = dist;
      n = {inter_.xInt[k], inter_.yInt[k]};
    }
    return best <= 99999999;
  }
  // Judges the bridge by its midpoint alone: any result but -1 is accepted. For B (0, 0) and N
  // (10, 4) the point tested is (5, 2).
  bool AreaTest(double bx, double by, const Point& n) const {
    return geometry::PointIntoContour().PointInsideContour(area_, (bx + n.x) / 2, (by + n.y) / 2) !=
           -1;
  }
  // Segments 0..s-1, a line from B to N, then what follows N.
  bool Bridge(int32_t s, double bx, double by, const Point& n, int32_t kFrom) {
    // Splitting makes N the end of a segment, so the tail can start at a whole segment. With 8
    // segments, s = 2 and N inside segment 5, the split gives 9 segments and k = 5; the result is
    // 0, 1, the bridge and 6 to 8, six in all. On a false return the split remains in the contour.
    geometry::SplitContourAtPoint(work_, n.x, n.y);
    int32_t k = -1;
    for (int32_t i = std::max(kFrom, 0); i < work_.NumSegm && k < 0; ++i)
      if (geometry::PointsEqual(work_.Segm[i].xyEnd[0], work_.Segm[i].xyEnd[1], n.x, n.y)) k = i;
    if (k < 0) return false;
    Contour out;
    for (int32_t i = 0; i < s; ++i) out.AddSegment(work_.Segm[i]);
    out.AddSegment(LineMove(bx, by, n.x, n.y, 0));
    for (int32_t i = k + 1; i < work_.NumSegm; ++i) out.AddSegment(work_.Segm[i]);
    work_ = std::move(out);
    return true;
  }
  // Drops everything from segment s on, so the line becomes the last segment. It ends 1e-4 lower
  // in x than the point found on the stock.
  void Exit(int32_t s, double bx, double by, const Point& n) {
    Contour out;
    for (int32_t i = 0; i < s; ++i) out.AddSegment(work_.Segm[i]);
    out.AddSegment(LineMove(bx, by, n.x - 1e-4, n.y, 0));
    work_ = std::move(out);
  }
  // Whether an exit from B to N stays inside the work area.
  bool ExitInsideArea(double bx, double by, const Point& n) {
    double l = 0, th = 0;
    geometry::LineLengthAngle(bx, by, n.x, n.y, l, th);
    const double c = std::cos(th), s = std::sin(th);
    // The line is shortened by 1e-5 at both ends, so that merely starting or ending on the area's
    // boundary does not count as a crossing. From (0, 0) to (10, 0) the tested part runs from
    // 0.00001 to 9.99999. This Hit replaces the record of the stock intersections.
    Segment test = LineMove(bx + 1e-5 * c, by + 1e-5 * s, n.x - 1e-5 * c, n.y - 1e-5 * s, 0);
    const bool crosses = Hit(area_, test);
    return !crosses && geometry::PointIntoContour().PointInsideContour(area_, (bx + n.x) / 2,
                                                                       (by + n.y) / 2) != -1;
  }
  // How one run of a sweep along the work contour ended: run through, changed the contour
  // and to be run again, or refusing the adaptation.
  enum class SweepEnd { Through, Restart, Refused };
  // Runs `pass` until it runs through; false when it refuses or the restarts run out.
  template <class Pass>
  bool Sweep(Pass pass) {
    // A bridge can expose a new shadow, so the pass starts over after each change, and the limit
    // keeps that from going on endlessly. The counter starts at 0: a limit of 40 permits 41 runs.
    // A contour that has grown beyond the limit is refused before the pass runs.
    for (int32_t counter = 0;; ++counter) {
      if (work_.NumSegm > limit_ || counter > limit_) return false;
      const SweepEnd end = pass();
      if (end != SweepEnd::Restart) return end == SweepEnd::Through;
    }
  }
  const IntersTwoCont& Record() const { return inter_; }

 private:
  Contour work_;
  const Contour& blank_;
  const Contour& area_;
  int limit_;
  IntersTwoCont inter_;
};

// Splits every arc at the quadrant points of its circle that it passes.
void SplitArcsAtQuadrants(Contour& work) {
  // A split shifts the indices, so the search starts again from the first segment. Quadrant points
  // already at an arc's end are skipped, which lets the loop finish. A half circle from (5, 0)
  // over (0, 5) to (-5, 0) is split once, at (0, 5). Afterwards x and y each run one way along an
  // arc, so the sweeps can judge it by comparing its end points.
  for (bool split = true; split;) {
    split = false;
    for (int32_t i = 0; i < work.NumSegm && !split; ++i) {
      const Segment arc = work.Segm[i];
      if (!arc.IsArc()) continue;
      const double xc = arc.xyCent[0], yc = arc.xyCent[1], r = arc.R;
      const Point q[4] = {{xc + r, yc}, {xc, yc + r}, {xc - r, yc}, {xc, yc - r}};
      Contour piece;
      piece.AddSegment(arc);
      for (int k = 0; k < 4; ++k) {
        if (geometry::PointsEqual(q[k].x, q[k].y, arc.xyBeg[0], arc.xyBeg[1]) ||
            geometry::PointsEqual(q[k].x, q[k].y, arc.xyEnd[0], arc.xyEnd[1]))
          continue;
        Contour probe;
        // The line runs from the centre to twice the radius, so it crosses the circle at the
        // quadrant point instead of ending on it. There is a hit only if the arc really covers
        // that point.
        probe.AddSegment(LineMove(xc, yc, xc + 2 * (q[k].x - xc), yc + 2 * (q[k].y - yc), 0));
        IntersTwoCont inter;
        if (geometry::DefineIntersections().RunIntersect(piece, probe, inter) && inter.NumInt > 0) {
          geometry::SplitContourAtPoint(work, inter.xInt[0], inter.yInt[0]);
          split = true;
        }
      }
    }
  }
}

}  // namespace

// Works on a copy: trims it, gives it the direction the sweeps expect, bridges the shadows of the
// first edge, then reverses it and does the same for the second. WorkContour is replaced only on
// success; a false return leaves it as it was, though the edge angles, and possibly the direction
// of WorkArea, have changed by then.
bool Turning::AdaptWorkContour(bool backFace) {
  const int d = nCutSide;
  const double phi = tool.dblBackAngleRad, a = tool.dblToolAngleRad;
  // Edge directions as seen from the insert tip. With a back angle of 5 degrees and a tool angle
  // of 80, d = 1 gives 185 and 265 degrees, and d = -1 gives 175 and 95. Back facing gives 275 and
  // 355.
  double e1 = d * phi + kPiT, e2 = e1 + d * a;
  if (backFace) {
    e1 = 2 * kPiT - phi - a;
    e2 = 2 * kPiT - phi;
  }
  edgeAngle1 = e1;
  edgeAngle2 = e2;
  // Boxes are computed on copies, leaving the members alone. Rays are made twice the stock's width
  // or height so that they reach past its far side.
  Contour blankBox = BlankContour;
  geometry::ContourBoundingBox(blankBox);
  Contour workBox = WorkContour;
  geometry::ContourBoundingBox(workBox);
  const double bw = blankBox.xMax - blankBox.xMin, bh = blankBox.yMax - blankBox.yMin;
  const int32_t n0 = WorkContour.NumSegm;
  const int limit = adaptRestartFactor * n0;
  Contour copy = WorkContour;
  {
    IntersTwoCont inter;
    geometry::DefineIntersections().RunIntersect(copy, BlankContour, inter);
    for (int32_t k = 0; k < inter.NumInt; ++k)
      geometry::SplitContourAtPoint(copy, inter.xInt[k], inter.yInt[k]);
  }
  // The first and last segments are removed below, so at least three are needed for one to remain.
  // NumSegm and the size of Segm have to be kept equal by hand.
  if (copy.NumSegm < 3) return false;
  copy.Segm.erase(copy.Segm.begin());
  copy.NumSegm -= 2;
  copy.Segm.resize(copy.NumSegm);
  // The area needs a known orientation, because the contour's direction is judged further down by
  // comparing its segments with the area's.
  if (geometry::ContourOrientation(WorkArea) != 1) geometry::ReverseContour(WorkArea);
  bool reverse;
  if (backFace) {
    reverse = WorkContour.Segm[0].xyBeg[1] < WorkContour.Segm[n0 - 1].xyEnd[1];
  } else {
    // Fallback when no segment start is shared with the work area: the contour is turned so that
    // it begins in the right half of its box.
    reverse = !(WorkContour.Segm[0].xyBeg[0] > (workBox.xMax + workBox.xMin) / 2);
    bool decided = false;
    for (int32_t i = 0; i < WorkArea.NumSegm && !decided; ++i) {
      const Segment& w = WorkArea.Segm[i];
      for (int32_t j = 0; j < copy.NumSegm && !decided; ++j) {
        const Segment& c = copy.Segm[j];
        if (!geometry::PointsEqual(w.xyBeg[0], w.xyBeg[1], c.xyBeg[0], c.xyBeg[1])) continue;
        decided = true;
        // The first shared start point decides. If the end points match too, both run the same way
        // and the contour is reversed for d = 1; otherwise it is reversed for d = -1.
        reverse = geometry::PointsEqual(w.xyEnd[0], w.xyEnd[1], c.xyEnd[0], c.xyEnd[1]) ? d == 1
                                                                                        : d == -1;
      }
    }
  }
  if (reverse) geometry::ReverseContour(copy);
  const int kept = reverse ? -1 : 1;
  // Must come before the adapter is built, since the adapter takes its own copy of this contour.
  SplitArcsAtQuadrants(copy);
  Adapter ad(copy, BlankContour, WorkArea, limit);
  Contour& w = ad.Work();
  // The leading arc of external turning and front facing.
  if (!backFace && d == 1 && w.NumSegm > 0 && w.Segm[0].IsArc()) {
    const Segment arc = w.Segm[0];
    const double sx = arc.xyBeg[0], sy = arc.xyBeg[1];
    Contour piece;
    piece.AddSegment(arc);
    // Two or more hits mean that the edge, laid at the arc's start, cuts through the arc itself.
    // The line then has to pass through a point m further along the arc instead of its start.
    if (ad.Hit(piece, Probe(sx - 1e-5, sy, e1, 2 * bw)) && ad.Record().NumInt >= 2) {
      Point m{arc.xyMid[0], arc.xyMid[1]};
      const auto& r = ad.Record();
      if (r.NumInt == 2) {
        const double d0 = std::hypot(r.xInt[0] - sx, r.yInt[0] - sy);
        const double d1 = std::hypot(r.xInt[1] - sx, r.yInt[1] - sy);
        // Orders the two hits by distance from the arc's start, so that the midpoint is taken in
        // the arc's own direction of rotation.
        const Point pa = d1 > d0 ? Point{r.xInt[0], r.yInt[0]} : Point{r.xInt[1], r.yInt[1]};
        const Point pb = d1 > d0 ? Point{r.xInt[1], r.yInt[1]} : Point{r.xInt[0], r.yInt[0]};
        geometry::ArcMidPoint(arc.xyCent[0], arc.xyCent[1], pa.x, pa.y, pb.x, pb.y, arc.R,
                              arc.Rot < 0 ? -1 : 1, m.x, m.y);
      }
      Point n;
      if (ad.HitWork(Probe(m.x - 1e-5, m.y, e1, 2 * bw)) && ad.Nearest(m.x, m.y, 0, false, n) &&
          ad.AreaTest(m.x, m.y, n)) {
        geometry::SplitContourAtPoint(w, n.x, n.y);
        int32_t k = -1;
        for (int32_t i = 0; i < w.NumSegm && k < 0; ++i)
          if (geometry::PointsEqual(w.Segm[i].xyEnd[0], w.Segm[i].xyEnd[1], n.x, n.y)) k = i;
        if (k >= 0) {
          Point start = m, back;
          // Looks the opposite way along the edge, so that the line can begin on the stock instead
          // of at m. The point n was copied out earlier, so overwriting the record does no harm.
          if (ad.HitBlank(LineMove(m.x - 1e-5, m.y, m.x - 1e-5 - 2 * bw * std::cos(e1),
                                   m.y - 2 * bw * std::sin(e1), 0)) &&
              ad.Nearest(m.x, m.y, 0, false, back))
            start = back;
          Contour out;
          out.AddSegment(LineMove(start.x, start.y, n.x, n.y, 0));
          // Everything up to N goes, including the leading arc; the straight line becomes the new
          // first segment.
          for (int32_t i = k + 1; i < w.NumSegm; ++i) out.AddSegment(w.Segm[i]);
          w = std::move(out);
        }
      }
    } else {
      Point n;
      if (ad.HitWork(Probe(sx - 1e-5, sy, e1, 2 * bw)) && ad.Nearest(sx, sy, 0, false, n) &&
          ad.AreaTest(sx, sy, n))
        ad.Bridge(0, sx, sy, n, 0);
    }
  }
  // First sweep, along the first edge.
  using SweepEnd = Adapter::SweepEnd;
  // Each segment is tested for falling behind the first edge. If so, a ray along the edge looks
  // for where the contour comes out of the shadow, and failing that, where the ray leaves the
  // stock.
  if (!ad.Sweep([&] {
        for (int32_t i = 0; i < w.NumSegm; ++i) {
          Segment seg = w.Segm[i];
          double x0 = seg.xyBeg[0], y0 = seg.xyBeg[1];
          const double x1 = seg.xyEnd[0], y1 = seg.xyEnd[1];
          const double yS = d == 1 ? y0 - 1e-5 : y0 + 1e-5;
          std::optional<Segment> probe;
          bool cut = false;
          Point p{};
          if (seg.IsLine()) {
            if (backFace) {
              if ((y1 - y0) * std::cos(e1) - (x1 - x0) * std::sin(e1) > 1e-5 &&
                  (y1 - y0) * std::sin(e1) + (x1 - x0) * std::cos(e1) > 1e-5)
                probe = Probe(x0, y0 - 1e-5, e1, 2 * bh);
            } else if (d == 1 && (y1 - y0) * std::cos(e1) - (x1 - x0) * std::sin(e1) > 1e-5) {
              probe = Probe(x0 - 1e-5, y0, e1, 2 * bw);
            } else if (d == -1 && d * yS > d * y1) {
              probe = Probe(x0 - 1e-5, y0, kPiT, 2 * bw);
            }
          } else if (seg.IsArc()) {
            if (backFace) {
              if (x0 + 1e-6 < x1 && y0 > y1) probe = Probe(x0, y0 - 1e-5, 3 * kPiT / 2, 2 * bh);
            } else if (d * yS > d * y1) {
              if (seg.Rot == -1) {
                probe = Probe(x0 - 1e-5, y0, e1, 2 * bw);
              } else {
                Contour piece;
                piece.AddSegment(seg);
                // The ray from the centre at right angles to the edge finds the point where the
                // arc's tangent is parallel to it. Up to there the arc is reachable, so it is kept
                // to p and bridged from there. If the ray misses the arc, the arc stays whole.
                if (ad.Hit(piece, Probe(seg.xyCent[0], seg.xyCent[1], e1 - kPiT / 2, 2 * seg.R))) {
                  p = {ad.Record().xInt[0], ad.Record().yInt[0]};
                  probe = Probe(p.x - 1e-5, p.y, e1, 2 * bw);
                  cut = true;
                }
              }
            }
          }
          if (!probe) continue;
          // The base point of a cut arc is its tangent point.
          if (cut) {
            x0 = p.x;
            y0 = p.y;
          }
          // A cut arc keeps its first part, so the bridge goes after it; otherwise the bridge
          // replaces the segment itself.
          const int32_t s = cut ? i + 1 : i;
          auto cutArc = [&] {
            if (!cut) return;
            Segment& g = w.Segm[i];
            g.xyEnd[0] = p.x;
            g.xyEnd[1] = p.y;
            // Tangents, midpoint and length depend on the end point, so all are recomputed once it
            // has moved.
            geometry::ArcEndTangents(g.xyBeg[0], g.xyBeg[1], p.x, p.y, g.xyCent[0], g.xyCent[1],
                                     g.R, g.Rot < 0 ? -1 : 1, g.Alp[0], g.Alp[1]);
            geometry::ArcMidPoint(g.xyCent[0], g.xyCent[1], g.xyBeg[0], g.xyBeg[1], p.x, p.y, g.R,
                                  g.Rot < 0 ? -1 : 1, g.xyMid[0], g.xyMid[1]);
            g.L = g.R * geometry::lathe::ArcSweep(g);
          };
          Point n;
          if (ad.HitWork(*probe)) {
            // Hits up to l0 are ignored as lying behind the ray. An arc probed from its start uses
            // i - 1, because the edge may meet that same arc again further along.
            const int32_t l0 = backFace || seg.IsLine() || cut ? i : i - 1;
            if (ad.Nearest(x0, y0, l0, true, n) && ad.AreaTest(x0, y0, n)) {
              // The arc is cut only together with the bridge that uses it.
              cutArc();
              if (ad.Bridge(s, x0, y0, n, s)) return SweepEnd::Restart;
            }
            // A ray that meets the work contour is not tried as an exit, even when no bridge came
            // of it.
            continue;
          }
          // The record now refers to stock segments, so the index filter for the work contour must
          // stay off.
          if (!ad.HitBlank(*probe) || !ad.Nearest(x0, y0, 0, false, n)) continue;
          if (backFace) {
            cutArc();
            ad.Exit(s, x0, y0, n);
            return SweepEnd::Through;
          }
          // An exit from the very first segment would replace the whole contour, so its midpoint
          // has to lie inside the stock; otherwise the adaptation is refused.
          if (i == 0 && geometry::PointIntoContour().PointInsideContour(
                            BlankContour, (x0 + n.x) / 2, (y0 + n.y) / 2) != 1)
            return SweepEnd::Refused;
          if (ad.ExitInsideArea(x0, y0, n)) {
            cutArc();
            ad.Exit(s, x0, y0, n);
            return SweepEnd::Through;
          }
        }
        return SweepEnd::Through;
      }))
    return false;
  // Second sweep, along the second edge, over the reversed contour.
  geometry::ReverseContour(w);
  if (!ad.Sweep([&] {
        for (int32_t i = 0; i < w.NumSegm; ++i) {
          const Segment seg = w.Segm[i];
          const double x0 = seg.xyBeg[0], y0 = seg.xyBeg[1], x1 = seg.xyEnd[0], y1 = seg.xyEnd[1];
          std::optional<Segment> probe;
          if (seg.IsLine()) {
            const bool shadow = (y1 - y0) * std::cos(e2) - (x1 - x0) * std::sin(e2) < -1e-5;
            if (backFace) {
              if (shadow) probe = Probe(x0 - 1e-5, y0, e2, 2 * bw);
            } else if (d == 1 && shadow) {
              probe = Probe(x0, y0 - 1e-5, e2, 2 * bh);
            } else if (d == -1 && x0 - 1e-5 > x1) {
              probe = Probe(x0, y0 + 1e-5, kPiT / 2, 2 * bh);
            }
          } else if (seg.IsArc()) {
            if (backFace) {
              if (y1 < y0) probe = Probe(x0 - 1e-5, y0, 0, 2 * bw);
            } else if (x0 - 1e-6 > x1) {
              probe = d == 1 ? Probe(x0, y0 - 1e-5, 3 * kPiT / 2, 2 * bh)
                             : Probe(x0, y0 + 1e-5, kPiT / 2, 2 * bh);
            }
          }
          if (!probe) continue;
          Point n;
          if (ad.HitWork(*probe)) {
            if (ad.Nearest(x0, y0, i, true, n) && ad.AreaTest(x0, y0, n) &&
                ad.Bridge(i, x0, y0, n, i)) {
              return SweepEnd::Restart;
            }
            continue;
          }
          if (!ad.HitBlank(*probe) || !ad.Nearest(x0, y0, 0, false, n)) continue;
          if (backFace || ad.ExitInsideArea(x0, y0, n)) {
            ad.Exit(i, x0, y0, n);
            return SweepEnd::Through;
          }
        }
        return SweepEnd::Through;
      }))
    return false;
  // The second sweep left the contour reversed once. If it was also reversed at the start, the two
  // cancel out; if not, it is turned back here to regain the direction of WorkContour.
  if (kept == 1) geometry::ReverseContour(w);
  geometry::lathe::FitWorkContourToBlank(w, BlankContour);
  WorkContour = w;
  return true;
}

}  // namespace turning
