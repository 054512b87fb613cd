#include "ContourPolyline.h"

#include <algorithm>
#include <cmath>

#include "ContourGeometry.h"
#include "ContourMerge.h"

namespace geometry {

namespace {

constexpr double kPolylineTol = 1e-5;  // closure and least length of drawn polylines
constexpr double kLeastRadius = 1e-6;  // an arc of a smaller radius and chord draws nothing
constexpr double kMergeEqual = 1e-6;        // equal directions, centres and radii of a merge
constexpr int32_t kRed = 255;          // RGB(255, 0, 0)

size_t Used(const Contour& c) {
  return std::min(detail::UsedCount(c.NumSegm), c.Segm.size());
}

// Takes segment `k` out: the later used ones move down one place, the array keeps its size.
void DropSegment(Contour& c, size_t k) {
  const auto used = c.Segm.begin() + static_cast<std::ptrdiff_t>(Used(c));
  std::move(c.Segm.begin() + static_cast<std::ptrdiff_t>(k) + 1, used,
            c.Segm.begin() + static_cast<std::ptrdiff_t>(k));
  --c.NumSegm;
}

bool Same(double a, double b, double tol) {
  return std::abs(a - b) < tol;
}

bool SamePoint(const std::array<double, 3>& a, const std::array<double, 3>& b, double tol) {
  return PointsEqual(a[0], a[1], b[0], b[1], tol);
}

// Recomputes an arc's mid point, side and end directions after an end moved.
void RefreshArc(Segment& s) {
  ArcMidPoint(s.xyCent[0], s.xyCent[1], s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.R, s.Rot,
              s.xyMid[0], s.xyMid[1]);
  s.Distinct = PointSideOfLine(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyMid[0],
                               s.xyMid[1], s.Rot);
  double a0, a1;
  ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyCent[0], s.xyCent[1], s.R,
                 s.Rot, a0, a1);
  s.Alp[0] = a0;
  s.Alp[1] = a1;
}

// The sweep of an arc in its sense, in (0, 2π]; a whole turn when its ends meet.
double ArcSweep(const Segment& s) {
  const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
  const double a1 = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]);
  double t = s.Rot == -1 ? a0 - a1 : a1 - a0;
  while (t < 0) t += kTwoPi;
  while (t >= kTwoPi) t -= kTwoPi;
  if (SamePoint(s.xyBeg, s.xyEnd, kMergeEqual)) t = kTwoPi;
  return t;
}

// Joins segment i + 1 of `list` into segment i when they continue one another; true when
// it did.
bool JoinContinuing(Contour& list, size_t i, double lineTol) {
  Segment& a = list.Segm[i];
  Segment& b = list.Segm[i + 1];
  if (a.IsLine() && b.IsLine() && Same(a.Alp[0], b.Alp[0], lineTol)) {
    a.xyEnd[0] = b.xyEnd[0];
    a.xyEnd[1] = b.xyEnd[1];
    a.L += b.L;
    DropSegment(list, i + 1);
    return true;
  }
  const bool oneCircle = a.IsArc() && b.IsArc() && Same(a.xyCent[0], b.xyCent[0], kMergeEqual) &&
                         Same(a.xyCent[1], b.xyCent[1], kMergeEqual) && Same(a.R, b.R, kMergeEqual) &&
                         a.Rot == b.Rot;
  if (!oneCircle) return false;
  const double sum = ArcSweep(a) + ArcSweep(b);
  if (sum < kTwoPi - kMergeEqual) {
    a.xyEnd[0] = b.xyEnd[0];
    a.xyEnd[1] = b.xyEnd[1];
    a.Alp[1] = b.Alp[1];
    ArcMidPoint(a.xyCent[0], a.xyCent[1], a.xyBeg[0], a.xyBeg[1], a.xyEnd[0], a.xyEnd[1], a.R,
                a.Rot, a.xyMid[0], a.xyMid[1]);
    a.Distinct = PointSideOfLine(a.xyBeg[0], a.xyBeg[1], a.xyEnd[0], a.xyEnd[1], a.xyMid[0],
                                 a.xyMid[1], a.Rot);
    DropSegment(list, i + 1);
    return true;
  }
  if (sum <= kTwoPi + kMergeEqual) SplitArcPairAtOpposite(a, b);
  return false;
}

}  // namespace

std::array<double, 3> ArcQuarterPoint(const Segment& s) {
  const double u = (s.xyBeg[0] - s.xyCent[0]) / s.R, v = (s.xyBeg[1] - s.xyCent[1]) / s.R;
  const double r = s.Rot * std::abs(s.R);
  return {s.xyCent[0] - r * v, s.xyCent[1] + r * u, 0};
}

void AddArcVertices(host::Vertices& v, const Segment& s) {
  const std::array<double, 3> q = ArcQuarterPoint(s);
  v.Add(s.xyCent[0], s.xyCent[1], 0, true, true, true);
  v.Add(q[0], q[1], 0, true, true, true);
  v.Add(s.xyEnd[0], s.xyEnd[1], 0);
}

host::GraphicPtr ContourToPolyline(Contour& cont, host::Graphics& scratch) {
  const size_t n = Used(cont);
  if (n == 0) return nullptr;
  bool closed = false;
  Segment& first = cont.Segm[0];
  Segment& last = cont.Segm[n - 1];
  if (SamePoint(first.xyBeg, last.xyEnd, kPolylineTol)) {
    last.xyEnd[0] = first.xyBeg[0];
    last.xyEnd[1] = first.xyBeg[1];
    closed = true;
  }
  host::GraphicPtr g;
  if (first.IsCircle()) {
    g = scratch.AddCircle(first.xyCent[0], first.xyCent[1], 0, first.xyCent[0] + first.R,
                          first.xyCent[1], 0);
  } else {
    g = scratch.Add("WFW50Polyline");
    g->SetProperty("PenColor", kRed);
    auto& v = g->Vertices();
    v.Add(first.xyBeg[0], first.xyBeg[1], 0);
    for (size_t i = 0; i < n; ++i) {
      const Segment& s = cont.Segm[i];
      const double chord = std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]);
      if (s.IsLine() && s.L > kPolylineTol) {
        v.Add(s.xyEnd[0], s.xyEnd[1], 0);
      } else if (s.IsArc() && (chord > kPolylineTol || s.R > kLeastRadius)) {
        AddArcVertices(v, s);
      }
    }
  }
  if (closed) g->SetClosed(true);
  return scratch.Remove(scratch.Count() - 1);
}

void MergeContinuingSegments(Contour& list) { MergeContinuingSegments(list, MergeOptions{}); }

void MergeContinuingSegments(Contour& list, const MergeOptions& options) {
  // A join can make the segment before it continuable again, so the scan steps back one.
  for (size_t i = 0; i + 1 < Used(list);) {
    if (JoinContinuing(list, i, options.lineDirectionTolerance)) {
      if (i > 0) --i;
      continue;
    }
    ++i;
  }
  if (list.NumSegm == 1 && !list.Segm.empty() && list.Segm[0].IsArc() &&
      SamePoint(list.Segm[0].xyBeg, list.Segm[0].xyEnd, kMergeEqual)) {
    if (list.Segm.size() < 2) list.Segm.resize(2);
    list.Segm[1] = list.Segm[0];
    list.NumSegm = 2;
    SplitArcPairAtOpposite(list.Segm[0], list.Segm[1]);
  }
}

void SplitArcPairAtOpposite(Segment& a, Segment& b) {
  std::array<double, 3> p = a.xyEnd;
  p[0] = 2 * a.xyCent[0] - a.xyBeg[0];
  p[1] = 2 * a.xyCent[1] - a.xyBeg[1];
  a.xyEnd[0] = p[0];
  a.xyEnd[1] = p[1];
  RefreshArc(a);
  b.xyBeg[0] = p[0];
  b.xyBeg[1] = p[1];
  RefreshArc(b);
}

}  // namespace geometry
