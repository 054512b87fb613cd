#pragma once
// A static bounding-box tree over the segments of a contour, for searches that would
// otherwise test every pair of segments of two long contours.
#include <cstdint>
#include <utility>
#include <vector>

#include "ContourRecords.h"

namespace geometry {

struct Box {
  double xMin = 0;
  double yMin = 0;
  double xMax = 0;
  double yMax = 0;

  bool Overlaps(const Box& o) const {
    return xMin <= o.xMax && o.xMin <= xMax && yMin <= o.yMax && o.yMin <= yMax;
  }
  bool Contains(double x, double y) const {
    return x >= xMin && x <= xMax && y >= yMin && y <= yMax;
  }
  void Grow(double d) {
    xMin -= d;
    yMin -= d;
    xMax += d;
    yMax += d;
  }
  void Add(const Box& o) {
    xMin = o.xMin < xMin ? o.xMin : xMin;
    yMin = o.yMin < yMin ? o.yMin : yMin;
    xMax = o.xMax > xMax ? o.xMax : xMax;
    yMax = o.yMax > yMax ? o.yMax : yMax;
  }
};

// The box of a segment: a Line's ends; an Arc's ends and the points where it crosses the
// axes through its centre (an axis point within rounding of an end counts, and an arc
// whose ends meet counts as a whole turn); centre ± R for a Circle. An unknown kind gets
// its two ends.
Box SegmentBox(const Segment& s);

// How far past the segment itself a point found on it may lie, beyond `grow`: an arc's
// sweep tolerance and how far a near-tangent circle crossing may stand off the curve.
double SegmentReach(const Segment& s, double grow);

class SegmentBoxIndex {
 public:
  // Indexes segments 0 .. NumSegm - 1 (the contour must have passed CheckContour), each
  // box grown by `grow` so that touching segments are found, and an arc's box further by
  // the reach of the arc tolerances.
  explicit SegmentBoxIndex(const Contour& cont, double grow);
  // Indexes the boxes as given, in their order.
  explicit SegmentBoxIndex(std::vector<Box> boxes);

  // Indices of the segments whose boxes overlap `box`, ascending, written to `out`.
  void Query(const Box& box, std::vector<int32_t>& out) const;

  // Calls visit(i, j) once for every segment i of this index and j of `other` whose boxes
  // overlap, walking both trees together; the order of the calls is unspecified.
  template <class Visit>
  void ForEachOverlap(const SegmentBoxIndex& other, Visit&& visit) const;

  // Whether test(i) holds for some segment i whose box lies within r of (x, y), asking
  // nearer parts of the tree only: a point near a finely divided contour finds its answer
  // without a look at every segment of the square about it.
  template <class Test>
  bool AnyWithin(double x, double y, double r, Test&& test) const {
    return Walk(Box{x, y, x, y}, r, test);
  }

  // Indices of the segments whose boxes lie within r of `box` (by the distance between
  // the two boxes, not along the axes alone), ascending, written to `out`.
  void QueryWithin(const Box& box, double r, std::vector<int32_t>& out) const;

  const Box& BoxOf(int32_t i) const { return boxes_[static_cast<size_t>(i)]; }
  int32_t Size() const { return static_cast<int32_t>(boxes_.size()); }

 private:
  struct Node {
    Box box;
    int32_t first = 0;  // into order_ for a leaf; the left child otherwise
    int32_t count = 0;  // > 0 for a leaf
    int32_t right = 0;  // the right child of an inner node
  };
  int32_t Build(int32_t first, int32_t count);
  // Calls stop(i) for the segments whose boxes lie within r of `box` until one returns true;
  // whether one did.
  template <class Stop>
  bool Walk(const Box& box, double r, Stop&& stop) const;

  std::vector<Box> boxes_;
  std::vector<int32_t> order_;
  std::vector<Node> nodes_;
};

template <class Stop>
bool SegmentBoxIndex::Walk(const Box& q, double r, Stop&& stop) const {
  if (nodes_.empty()) return false;
  // A non-finite figure keeps a box rather than losing one.
  const auto within = [&](const Box& b) {
    const double dx = b.xMin > q.xMax ? b.xMin - q.xMax : (q.xMin > b.xMax ? q.xMin - b.xMax : 0);
    const double dy = b.yMin > q.yMax ? b.yMin - q.yMax : (q.yMin > b.yMax ? q.yMin - b.yMax : 0);
    return !(dx > r || dy > r || dx * dx + dy * dy > r * r);
  };
  int32_t stack[128];
  int depth = 0;
  stack[depth++] = 0;
  while (depth > 0) {
    const Node& node = nodes_[static_cast<size_t>(stack[--depth])];
    if (!within(node.box)) continue;
    if (node.count > 0) {
      for (int32_t k = 0; k < node.count; ++k) {
        const int32_t i = order_[static_cast<size_t>(node.first + k)];
        if (within(boxes_[static_cast<size_t>(i)]) && stop(i)) return true;
      }
    } else {
      stack[depth++] = node.right;
      stack[depth++] = node.first;
    }
  }
  return false;
}

template <class Visit>
void SegmentBoxIndex::ForEachOverlap(const SegmentBoxIndex& other, Visit&& visit) const {
  if (nodes_.empty() || other.nodes_.empty()) return;
  std::vector<std::pair<int32_t, int32_t>> stack{{0, 0}};
  while (!stack.empty()) {
    const auto [ia, ib] = stack.back();
    stack.pop_back();
    const Node& a = nodes_[static_cast<size_t>(ia)];
    const Node& b = other.nodes_[static_cast<size_t>(ib)];
    if (!a.box.Overlaps(b.box)) continue;
    if (a.count > 0 && b.count > 0) {
      for (int32_t k = 0; k < a.count; ++k) {
        const int32_t i = order_[static_cast<size_t>(a.first + k)];
        const Box& bi = boxes_[static_cast<size_t>(i)];
        if (!bi.Overlaps(b.box)) continue;
        for (int32_t m = 0; m < b.count; ++m) {
          const int32_t j = other.order_[static_cast<size_t>(b.first + m)];
          if (bi.Overlaps(other.boxes_[static_cast<size_t>(j)])) visit(i, j);
        }
      }
    } else if (b.count > 0 ||
               (a.count == 0 && a.box.xMax - a.box.xMin + a.box.yMax - a.box.yMin >=
                                    b.box.xMax - b.box.xMin + b.box.yMax - b.box.yMin)) {
      // Split the inner node, the larger one when both are.
      stack.emplace_back(a.right, ib);
      stack.emplace_back(a.first, ib);
    } else {
      stack.emplace_back(ia, b.right);
      stack.emplace_back(ia, b.first);
    }
  }
}

}  // namespace geometry
