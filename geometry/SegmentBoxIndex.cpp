#include "SegmentBoxIndex.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ArcMath.h"
#include "ContourGeometry.h"

namespace geometry {

namespace {

// A number that grows with the angle of (dx, dy) as the angle does, in [0, 4): 0, 1, 2 and
// 3 on the axes. It orders directions without trigonometry.
double PseudoAngle(double dx, double dy) {
  const double sum = std::abs(dx) + std::abs(dy);
  if (!(sum > 0)) return 0;
  if (dy >= 0) return dx >= 0 ? dy / sum : 1 - dx / sum;
  return dx < 0 ? 2 - dy / sum : 3 + dx / sum;
}

// The pseudo-angle swept from `from` to `to` in the direction rot (1 counter-clockwise).
double PseudoSweep(double from, double to, int16_t rot) {
  const double d = rot == 1 ? to - from : from - to;
  return d < 0 ? d + 4 : d;
}

}  // namespace

Box SegmentBox(const Segment& s) {
  Box b{std::min(s.xyBeg[0], s.xyEnd[0]), std::min(s.xyBeg[1], s.xyEnd[1]),
        std::max(s.xyBeg[0], s.xyEnd[0]), std::max(s.xyBeg[1], s.xyEnd[1])};
  if (s.IsCircle()) {
    b.Add({s.xyCent[0] - s.R, s.xyCent[1] - s.R, s.xyCent[0] + s.R, s.xyCent[1] + s.R});
  } else if (s.IsArc() && s.R > 0) {
    const double cx = s.xyCent[0];
    const double cy = s.xyCent[1];
    const double from = PseudoAngle(s.xyBeg[0] - cx, s.xyBeg[1] - cy);
    const double sweep = PseudoSweep(from, PseudoAngle(s.xyEnd[0] - cx, s.xyEnd[1] - cy), s.Rot);
    constexpr double kRounding = 1e-9;
    const bool whole = sweep < kRounding || sweep > 4 - kRounding;
    const double extremes[4][3] = {
        {0, cx + s.R, cy}, {1, cx, cy + s.R}, {2, cx - s.R, cy}, {3, cx, cy - s.R}};
    for (const auto& e : extremes) {
      if (whole || PseudoSweep(from, e[0], s.Rot) <= sweep + kRounding)
        b.Add({e[1], e[2], e[1], e[2]});
    }
  }
  return b;
}

double SegmentReach(const Segment& s, double grow) {
  // Points an arc accepts reach past its ends by its sweep tolerance, and circle
  // intersections near tangency may stand off the circle by the square root of theirs.
  if (s.IsArc() || s.IsCircle())
    return grow + s.R * 2 * tol::kSweep + 2 * std::sqrt(2 * s.R * tol::kCirclesChecked);
  return grow;
}

namespace {

std::vector<Box> GrownBoxes(const Contour& cont, double grow) {
  const auto n = static_cast<size_t>(std::max(cont.NumSegm, 0));
  std::vector<Box> boxes;
  boxes.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const Segment& s = cont.Segm[i];
    Box b = SegmentBox(s);
    b.Grow(SegmentReach(s, grow));
    boxes.push_back(b);
  }
  return boxes;
}

}  // namespace

SegmentBoxIndex::SegmentBoxIndex(const Contour& cont, double grow)
    : SegmentBoxIndex(GrownBoxes(cont, grow)) {}

SegmentBoxIndex::SegmentBoxIndex(std::vector<Box> boxes) : boxes_(std::move(boxes)) {
  const size_t n = boxes_.size();
  order_.resize(n);
  for (size_t i = 0; i < n; ++i) order_[i] = static_cast<int32_t>(i);
  if (n > 0) {
    nodes_.reserve(2 * n / 4 + 2);
    Build(0, static_cast<int32_t>(n));
  }
}

int32_t SegmentBoxIndex::Build(int32_t first, int32_t count) {
  constexpr int32_t kLeafSize = 4;
  const auto id = static_cast<int32_t>(nodes_.size());
  nodes_.push_back({});
  Box box = boxes_[static_cast<size_t>(order_[static_cast<size_t>(first)])];
  for (int32_t k = 1; k < count; ++k)
    box.Add(boxes_[static_cast<size_t>(order_[static_cast<size_t>(first + k)])]);
  nodes_[static_cast<size_t>(id)].box = box;
  if (count <= kLeafSize) {
    nodes_[static_cast<size_t>(id)].first = first;
    nodes_[static_cast<size_t>(id)].count = count;
    return id;
  }
  // The segments of a contour follow each other along its outline, so halves of the chain
  // are compact already; splitting in chain order needs no sorting.
  const int32_t half = count / 2;
  const int32_t left = Build(first, half);
  const int32_t right = Build(first + half, count - half);
  nodes_[static_cast<size_t>(id)].first = left;
  nodes_[static_cast<size_t>(id)].right = right;
  nodes_[static_cast<size_t>(id)].count = 0;
  return id;
}

void SegmentBoxIndex::Query(const Box& box, std::vector<int32_t>& out) const {
  out.clear();
  if (nodes_.empty()) return;
  int32_t stack[128];
  int depth = 0;
  stack[depth++] = 0;
  while (depth > 0) {
    const Node& node = nodes_[static_cast<size_t>(stack[--depth])];
    if (!node.box.Overlaps(box)) continue;
    if (node.count > 0) {
      for (int32_t k = 0; k < node.count; ++k) {
        const int32_t i = order_[static_cast<size_t>(node.first + k)];
        if (boxes_[static_cast<size_t>(i)].Overlaps(box)) out.push_back(i);
      }
    } else {
      // The left child first: leaves hold runs of the chain in order, so the output
      // mostly comes out sorted already.
      stack[depth++] = node.right;
      stack[depth++] = node.first;
    }
  }
  if (!std::is_sorted(out.begin(), out.end())) std::sort(out.begin(), out.end());
}

void SegmentBoxIndex::QueryWithin(const Box& box, double r, std::vector<int32_t>& out) const {
  out.clear();
  Walk(box, r, [&](int32_t i) {
    out.push_back(i);
    return false;
  });
  if (!std::is_sorted(out.begin(), out.end())) std::sort(out.begin(), out.end());
}

}  // namespace geometry
