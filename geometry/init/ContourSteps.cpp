// The contour steps of the reader: the self-crossing check, opening a crossing contour,
// bending short lines into arcs, the point list and the pick side.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "ContourGeometry.h"
#include "CorePoint.h"
#include "InitializeContourInternal.h"

namespace geometry::init {

namespace {

constexpr double kBoxMargin = 10 * 1e-6;
constexpr double kLineEps = 1e-6 / 1000;
constexpr double kEndTol = 1e-6;
constexpr double kStepTouch = 100 * 1e-6;
constexpr double kMiss = 1e-6;
constexpr double kSame = 1e-6;
constexpr double kSweepTol = 1e-6;

// Compares each axis on its own, so two points up to about 1.4e-6 apart on a diagonal still count
// as one.
bool Same(double x1, double y1, double x2, double y2) {
  return std::fabs(x1 - x2) < kSame && std::fabs(y1 - y2) < kSame;
}

struct SegBox {
  double xMin, yMin, xMax, yMax;
};

SegBox BoxOf(const Segment& s) {
  if (s.IsLine())
    return {std::min(s.xyBeg[0], s.xyEnd[0]), std::min(s.xyBeg[1], s.xyEnd[1]),
            std::max(s.xyBeg[0], s.xyEnd[0]), std::max(s.xyBeg[1], s.xyEnd[1])};
  return {s.xyCent[0] - s.R, s.xyCent[1] - s.R, s.xyCent[0] + s.R, s.xyCent[1] + s.R};
}

// The examination of one pair (A before B). Answers true when a crossing is accepted.
class PairTest {
 public:
  // Notes the end the two pieces share, because neighbours in a chain meet there without crossing.
  // A later match replaces an earlier one, and without a match vx and vy keep -1e7, far from
  // ordinary coordinates.
  PairTest(const Segment& a, const Segment& b) : A(a), B(b) {
    auto match = [&](const std::array<double, 3>& pa, const std::array<double, 3>& pb) {
      if (Same(pa[0], pa[1], pb[0], pb[1])) vx = pa[0], vy = pa[1];
    };
    match(A.xyBeg, B.xyBeg);
    match(A.xyBeg, B.xyEnd);
    match(A.xyEnd, B.xyBeg);
    match(A.xyEnd, B.xyEnd);
  }

  bool Run() {
    if (A.IsLine() && B.IsLine()) return LineLine();
    if (A.IsLine() && B.IsArc()) return LineArc(A, B);
    // The line is passed first whatever its place in the chain. Candidate still compares with the
    // member B, so the swap does not change which start point is refused.
    if (A.IsArc() && B.IsLine()) return LineArc(B, A);
    if (A.IsArc() && B.IsArc()) return ArcArc();
    return false;
  }

 private:
  // 1: accepted; 0: the pair goes on; -1: the pair is finished.
  int Candidate(double x, double y) {
    if (Same(x, y, B.xyBeg[0], B.xyBeg[1])) return -1;
    if (Same(x, y, vx, vy)) return -1;
    return 1;
  }

  // Works in A's own frame: p and q are how far B's ends lie along A, d1 and d2 how far they lie
  // to its left. B crosses A's line where the distance across passes through zero.
  bool LineLine() {
    double a = A.Alp[0], ux = std::cos(a), uy = std::sin(a);
    double LA = std::hypot(A.xyEnd[0] - A.xyBeg[0], A.xyEnd[1] - A.xyBeg[1]);
    double p = (B.xyBeg[0] - A.xyBeg[0]) * ux + (B.xyBeg[1] - A.xyBeg[1]) * uy;
    double q = (B.xyEnd[0] - A.xyBeg[0]) * ux + (B.xyEnd[1] - A.xyBeg[1]) * uy;
    if (p < kLineEps && q < kLineEps) return false;
    if (p > LA - kLineEps && q > LA - kLineEps) return false;
    double d1 = (B.xyBeg[1] - A.xyBeg[1]) * ux - (B.xyBeg[0] - A.xyBeg[0]) * uy;
    double d2 = (B.xyEnd[1] - A.xyBeg[1]) * ux - (B.xyEnd[0] - A.xyBeg[0]) * uy;
    if ((d1 > kLineEps && d2 > kLineEps) || (d1 < -kLineEps && d2 < -kLineEps)) return false;
    // Two lines on top of each other have no single crossing point and do not count as crossing.
    if (std::fabs(d1) < kLineEps && std::fabs(d2) < kLineEps) return false;
    // Equal distances leave here at the latest, so the division by d2 - d1 below never meets zero.
    if (SignWithTolerance(d1) == SignWithTolerance(d2)) return false;
    // With A from (0, 0) to (10, 0) and B from (4, -1) to (6, 3), p = 4, q = 6, d1 = -1 and d2 =
    // 3, so t = 6 - 2 * 3 / 4 = 4.5.
    double t = q - (q - p) * d2 / (d2 - d1);
    if (!(t > kEndTol && t < LA - kEndTol)) return false;
    return Candidate(A.xyBeg[0] + t * ux, A.xyBeg[1] + t * uy) == 1;
  }

  // Drops the arc's centre onto the line: h is its distance across, m its place along, and s half
  // the chord the circle cuts. With R = 5 and h = 3 the chord runs from m - 4 to m + 4.
  bool LineArc(const Segment& N, const Segment& K) {
    double a = N.Alp[0], ux = std::cos(a), uy = std::sin(a);
    double sx = N.xyBeg[0], sy = N.xyBeg[1];
    double h = (K.xyCent[1] - sy) * ux - (K.xyCent[0] - sx) * uy;
    if (std::fabs(K.R) - kMiss < std::fabs(h)) return false;
    double s = std::sqrt(std::fabs(K.R * K.R - h * h));
    double m = (K.xyCent[0] - sx) * ux + (K.xyCent[1] - sy) * uy;
    double t1 = m + s, t2 = m - s;
    // A chord shorter than 1e-4 is taken as the line touching the circle, not crossing it.
    if (std::fabs(t1 - t2) < kStepTouch) return false;
    double LN = std::hypot(N.xyEnd[0] - sx, N.xyEnd[1] - sy);
    for (double t : {t1, t2}) {
      double x = sx + t * ux, y = sy + t * uy;
      // The line was treated as endless and the arc as a whole circle up to here; this keeps only
      // points that lie on both pieces.
      if (!(t > 0 && t < LN) || !ArcSweepContainsPoint(K, x, y)) continue;
      int r = Candidate(x, y);
      if (r != 0) return r == 1;
    }
    return false;
  }

  bool ArcArc() {
    Point p1, p2;
    if (!CircleCircleIntersection({A.xyCent[0], A.xyCent[1]}, A.R, {B.xyCent[0], B.xyCent[1]}, B.R,
                                  p1, p2))
      return false;
    for (const Point& p : {p1, p2}) {
      if (!ArcSweepContainsPoint(A, p.x, p.y) || !ArcSweepContainsPoint(B, p.x, p.y)) continue;
      int r = Candidate(p.x, p.y);
      if (r != 0) return r == 1;
    }
    return false;
  }

  const Segment& A;
  const Segment& B;
  double vx = -1e7, vy = -1e7;
};

}  // namespace

// Turns the plane so that the arc's start lies at angle zero, then compares the angles of point
// and end in the arc's own direction. Only the direction from the centre is tested, not the
// distance, so the point must already lie on the circle. For a counterclockwise arc from (1, 0) to
// (0, 1) about the origin, a point at 45 degrees is inside; for the clockwise arc between the same
// ends te is 270 and tp 315 degrees, so it is outside.
bool ArcSweepContainsPoint(const Segment& arc, double x, double y) {
  double r = std::fabs(arc.R);
  if (!(r > 0)) return false;
  double xc = arc.xyCent[0], yc = arc.xyCent[1];
  double c0 = (arc.xyBeg[0] - xc) / r, s0 = (arc.xyBeg[1] - yc) / r;
  auto rel = [&](double px, double py) {
    double c = ((px - xc) * c0 + (py - yc) * s0) / r;
    double s = ((py - yc) * c0 - (px - xc) * s0) / r;
    double t = AngleFromSinCos(s, c);
    return arc.Rot == -1 ? kTwoPi - t : t;
  };
  double te = rel(arc.xyEnd[0], arc.xyEnd[1]);
  double tp = rel(x, y);
  // The start itself is left out, while the end counts, with 1e-6 radians to spare.
  return tp < te + kSweepTol && tp > kSweepTol;
}

bool CheckSelfIntersection(Contour& Cont) {
  const auto n = static_cast<size_t>(std::max(0, Cont.NumSegm));
  for (size_t i = 0; i < n; ++i) Cont.Segm[i].TakePart = true;
  // Pairs whose boxes (an arc's being its whole circle's) come within the margin, found
  // by a sweep along x; the answer does not depend on the order of the pairs.
  std::vector<SegBox> boxes(n);
  for (size_t i = 0; i < n; ++i) boxes[i] = BoxOf(Cont.Segm[i]);
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return boxes[a].xMin < boxes[b].xMin; });
  for (size_t k = 0; k < n; ++k) {
    const SegBox& bk = boxes[order[k]];
    // The boxes are sorted by their left edge, so the first one that begins beyond this box's
    // right edge ends the search: those after it begin no earlier.
    for (size_t m = k + 1; m < n && boxes[order[m]].xMin <= bk.xMax + kBoxMargin; ++m) {
      const SegBox& bm = boxes[order[m]];
      if (bk.yMin > bm.yMax + kBoxMargin || bk.yMax < bm.yMin - kBoxMargin) continue;
      // Puts the pair back into chain order, since Candidate refuses B's start but not A's and the
      // outcome could depend on which piece is B.
      size_t i = std::min(order[k], order[m]), j = std::max(order[k], order[m]);
      if (PairTest(Cont.Segm[i], Cont.Segm[j]).Run()) return true;
    }
  }
  return false;
}

// Answers the same question by comparing the boxes of each pair directly, without the sort, in
// time that grows with the square of the number of pieces.
bool CheckSelfIntersectionAllPairs(Contour& Cont) {
  const auto n = static_cast<size_t>(std::max(0, Cont.NumSegm));
  for (size_t i = 0; i < n; ++i) Cont.Segm[i].TakePart = true;
  bool found = false;
  for (size_t i = 0; i < n; ++i) {
    const SegBox a = BoxOf(Cont.Segm[i]);
    for (size_t j = i + 1; j < n; ++j) {
      const SegBox b = BoxOf(Cont.Segm[j]);
      if (a.xMin > b.xMax + kBoxMargin || a.yMin > b.yMax + kBoxMargin ||
          a.xMax < b.xMin - kBoxMargin || a.yMax < b.yMin - kBoxMargin)
        continue;
      found = found || PairTest(Cont.Segm[i], Cont.Segm[j]).Run();
    }
  }
  return found;
}

// Moves the chain's start 1e-5 forward along its first piece, so that the two ends no longer
// coincide. The other pieces and the chain's end stay as they are.
void OpenAtStart(Contour& Cont) {
  if (Cont.NumSegm < 1) return;
  Segment& s = Cont.Segm[0];
  const double delta = 10 * 1e-6;
  double bx = s.xyBeg[0], by = s.xyBeg[1], ex = s.xyEnd[0], ey = s.xyEnd[1];
  if (s.IsLine()) {
    double len = std::hypot(ex - bx, ey - by);
    // A line shorter than twice the step moves its start half-way.
    double step = std::min(delta, len / 2);
    // The length must be above zero here. A line of 1.5e-5 moves its start by 7.5e-6 and keeps the
    // other half; its direction is unchanged, so only L needs updating.
    s.xyBeg[0] = bx + (ex - bx) * step / len;
    s.xyBeg[1] = by + (ey - by) * step / len;
    s.L = len - step;
  } else if (s.IsArc()) {
    double xc = s.xyCent[0], yc = s.xyCent[1];
    // Steps along the start tangent, so Alp[0] must still belong to the old start; it is rewritten
    // at the end of this branch.
    bx += delta * std::cos(s.Alp[0]);
    by += delta * std::sin(s.Alp[0]);
    double d = std::hypot(bx - xc, by - yc);
    // The tangent step leaves the circle slightly, and scaling by R / d brings the point back onto
    // it. Without this the radius would no longer fit the new start.
    bx = xc + (bx - xc) * s.R / d;
    by = yc + (by - yc) * s.R / d;
    s.xyBeg[0] = bx;
    s.xyBeg[1] = by;
    ArcMidPoint(xc, yc, bx, by, ex, ey, s.R, s.Rot, s.xyMid[0], s.xyMid[1]);
    ArcEndTangents(bx, by, ex, ey, xc, yc, s.R, s.Rot, s.Alp[0], s.Alp[1]);
  }
}

// ---------------------------------------------------------------- short lines to arcs

namespace {

using core::Point2;

// The line through q perpendicular to the direction beta, as k1·x + k2·y = k3.
struct Perp {
  double k1, k2, k3;
};
// For beta = 0 and q = (2, 5) this gives k1 = -1, k2 = 0 and k3 = -2, which is the upright line x
// = 2.
Perp PerpendicularAt(Point2 q, double beta) {
  double k1 = -std::sin(beta + kHalfPi), k2 = std::cos(beta + kHalfPi);
  return {k1, k2, k1 * q.x + k2 * q.y};
}

bool Meet(const Perp& a, const Perp& b, Point2& c) {
  return LineLineIntersection(a.k1, a.k2, a.k3, b.k1, b.k2, b.k3, c.x, c.y);
}

Point2 Start(const Segment& s) {
  return {s.xyBeg[0], s.xyBeg[1]};
}
Point2 End(const Segment& s) {
  return {s.xyEnd[0], s.xyEnd[1]};
}
Point2 Mid(const Segment& s) {
  return {(s.xyBeg[0] + s.xyEnd[0]) / 2, (s.xyBeg[1] + s.xyEnd[1]) / 2};
}
// The direction in which a piece arrives at its end; an arc keeps its start tangent in Alp[0] and
// its end tangent in Alp[1].
double EndDir(const Segment& s) {
  return s.IsLine() ? s.Alp[0] : s.Alp[1];
}

// The limit applies to 1 - cos of the turn, not to the turn itself: cos must exceed about 0.825,
// so bends up to roughly 34 degrees count as smooth.
bool Smooth(double a0, double a1) {
  double th = AngleFromSinCos(std::sin(a0) * std::cos(a1) - std::cos(a0) * std::sin(a1),
                              std::sin(a0) * std::sin(a1) + std::cos(a0) * std::cos(a1));
  return std::fabs(std::cos(th) - 1) < kPi / 18;
}

// Turns a line into an arc between the same two ends, which must already be set because the
// tangents are worked out from them.
void WriteArc(Segment& s, Point2 c, double R, int16_t rot, Point2 mid, int16_t distinct) {
  s.SegType = segtype::kArc;
  s.xyCent[0] = c.x;
  s.xyCent[1] = c.y;
  s.xyMid[0] = mid.x;
  s.xyMid[1] = mid.y;
  s.R = R;
  s.Rot = rot;
  s.Distinct = distinct;
  ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], c.x, c.y, R, rot, s.Alp[0],
                 s.Alp[1]);
}

}  // namespace

// Goes through the chain once and writes into the working copy as it goes, so a line sees its
// predecessor already bent and continues from that arc's end tangent. The caller's contour changes
// only at the end.
void ConvertShortLinesToArcs(Contour& Cont, double RefSize) {
  Contour W = Cont;
  const int32_t n = W.NumSegm;
  if (n < 1) return;
  const bool closed = IsContourClosed(W);
  for (int32_t i = 0; i < n; ++i) {
    // At the ends of an open chain the neighbour's index equals i, which the tests below read as
    // having no neighbour.
    int32_t ip = i > 0 ? i - 1 : (closed ? n - 1 : 0);
    int32_t in = i < n - 1 ? i + 1 : (closed ? 0 : n - 1);
    Segment& cur = W.Segm[static_cast<size_t>(i)];
    if (!cur.IsLine() || !(cur.L <= RefSize / 5)) continue;
    const Segment& prv = W.Segm[static_cast<size_t>(ip)];
    const Segment& nxt = W.Segm[static_cast<size_t>(in)];
    const Point2 S = Start(cur), E = End(cur), M = Mid(cur);
    // The centre of a circle through both ends of the line lies on this bisector, so one more
    // condition fixes the arc.
    const Perp bisector = PerpendicularAt(M, cur.Alp[0]);
    bool prevSmooth = ip != i && Smooth(cur.Alp[0], EndDir(prv));
    const bool nextSmooth = in != i && Smooth(nxt.Alp[0], cur.Alp[0]);
    if (prevSmooth) {
      double a1prv = EndDir(prv);
      if (prv.IsLine()) {
        Point2 c2;
        // Two lines in a row stand for three points of one circle, whose tangent at S replaces the
        // previous line's own direction. For (-7, 1), (0, 0), (7, 1) the bisectors meet at (0,
        // 25), R is 25 and the tangent at (0, 0) is level.
        if (Meet(bisector, PerpendicularAt(Mid(prv), prv.Alp[0]), c2)) {
          double R2 = std::hypot(S.x - c2.x, S.y - c2.y);
          if (R2 > 0) {
            int16_t rot2 = ArcDirectionSign(prv.xyBeg[0], prv.xyBeg[1], S.x, S.y, c2.x, c2.y, R2);
            double a0 = 0;
            ArcEndTangents(prv.xyBeg[0], prv.xyBeg[1], prv.xyEnd[0], prv.xyEnd[1], c2.x, c2.y, R2,
                           rot2, a0, a1prv);
          }
        }
      }
      Point2 c;
      // The centre must also lie on the normal at S, so that the arc leaves S in the direction
      // a1prv. Where no centre is found the piece stays a line.
      if (!Meet(PerpendicularAt(S, a1prv), bisector, c)) continue;
      double R = std::hypot(S.x - c.x, S.y - c.y);
      if (!(R > 0)) continue;
      int16_t rot = ArcDirectionSign(S.x, S.y, M.x, M.y, c.x, c.y, R);
      Point2 mid;
      ArcMidPoint(c.x, c.y, S.x, S.y, E.x, E.y, R, rot, mid.x, mid.y);
      int16_t distinct = PointSideOfLine(S.x, S.y, E.x, E.y, mid.x, mid.y, rot);
      // An arc that would turn against the previous arc is not taken; the next piece then gets its
      // chance to set the curvature.
      if (prv.IsArc() && prv.Rot != rot) {
        prevSmooth = false;
      } else {
        WriteArc(cur, c, R, rot, mid, distinct);
        continue;
      }
    }
    // Without a usable predecessor the circle goes through S, E and the far end of the next line.
    // A next piece that is already an arc leaves this one straight.
    if (!prevSmooth && nextSmooth && nxt.IsLine()) {
      Point2 c;
      if (!Meet(bisector, PerpendicularAt(Mid(nxt), nxt.Alp[0]), c)) continue;
      double R = std::hypot(S.x - c.x, S.y - c.y);
      if (!(R > 0)) continue;
      int16_t rot = ArcDirectionSign(S.x, S.y, E.x, E.y, c.x, c.y, R);
      Point2 mid;
      ArcMidPoint(c.x, c.y, S.x, S.y, E.x, E.y, R, rot, mid.x, mid.y);
      WriteArc(cur, c, R, rot, mid, PointSideOfLine(S.x, S.y, E.x, E.y, mid.x, mid.y, rot));
    }
  }
  RecalcSegmentGeometry(W);
  Cont = std::move(W);
}

// ---------------------------------------------------------------- points and pick side

PointList BuildContourPointList(const std::vector<Segment>& segs) {
  PointList pts;
  if (segs.empty()) return pts;
  auto add = [&](double x, double y) {
    pts.X.push_back(x);
    pts.Y.push_back(y);
    ++pts.PointCount;
  };
  add(segs[0].xyBeg[0], segs[0].xyBeg[1]);
  for (const Segment& s : segs) {
    if (s.IsLine()) {
      add(s.xyEnd[0], s.xyEnd[1]);
    } else if (s.IsArc() && s.R > 0) {
      double xc = s.xyCent[0], yc = s.xyCent[1], R = s.R;
      double t0 = AngleFromSinCos((s.xyBeg[1] - yc) / R, (s.xyBeg[0] - xc) / R);
      double ex = s.xyEnd[0] - xc, ey = s.xyEnd[1] - yc;
      double phi = AngleFromSinCos((ey * std::cos(t0) - ex * std::sin(t0)) / R,
                                   (ey * std::sin(t0) + ex * std::cos(t0)) / R);
      if (s.Rot == -1) phi = kTwoPi - phi;
      // Sixty steps make a whole turn, rounded down: a sweep of 1 radian gives 9.5 and so 9 steps.
      // Arcs under 6 degrees would get none and are given one.
      auto steps = static_cast<int32_t>(phi * 60 / kTwoPi);
      if (steps == 0) steps = 1;
      for (int32_t j = 1; j <= steps; ++j) {
        double th = s.Rot * j * (phi / steps) + t0;
        add(xc + R * std::cos(th), yc + R * std::sin(th));
      }
    }
  }
  return pts;
}

// Finds the nearest piece of the point list that has the pick beside it and tells the side from
// the sign of the distance across. For a piece from (0, 0) to (10, 0), a pick at (4, -2) has along
// = 4 and across = -2 and gives -1.
int16_t ClickSide(const std::vector<Segment>& segs, double xP, double yP) {
  PointList pts = BuildContourPointList(segs);
  double best = 1e6;
  int32_t bestIndex = -1;
  for (int32_t i = 0; i + 1 < pts.PointCount; ++i) {
    double xa = pts.X[static_cast<size_t>(i)], ya = pts.Y[static_cast<size_t>(i)];
    double xb = pts.X[static_cast<size_t>(i + 1)], yb = pts.Y[static_cast<size_t>(i + 1)];
    double len = std::hypot(xb - xa, yb - ya);
    if (len <= 10 * 1e-6) continue;
    double s = (yb - ya) / len, c = (xb - xa) / len;
    double along = (yP - ya) * s + (xP - xa) * c;
    double across = (yP - ya) * c - (xP - xa) * s;
    // A pick beyond a piece's ends does not count for that piece. Of equally near pieces the first
    // one wins.
    if (along > -1e-6 && along < len && std::fabs(best) > std::fabs(across)) {
      best = across;
      bestIndex = i;
    }
  }
  // A pick exactly on the contour gives -1; when no piece lies beside the pick, or none nearer
  // than 1e6, the answer is 1.
  return bestIndex >= 0 && best <= 0 ? -1 : 1;
}

}  // namespace geometry::init
