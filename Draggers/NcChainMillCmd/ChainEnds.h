#pragma once
// The graphics a chain may run over, found by the box they lie in: a walk asks along every
// segment which graphics may meet it, and at every stop which pass through its end, and
// the answer must not cost a pass over the drawing.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace chainmillcmd {

class BoxIndex {
 public:
  // `cell`: the side of the square cells the boxes are filed in (a typical box's size);
  // `tolerance`: how far beyond a box a query still finds it.
  BoxIndex(double cell, double tolerance);
  void Add(size_t item, double xMin, double yMin, double xMax, double yMax);
  // The items whose box, grown by the tolerance, meets the box (xMin, yMin)-(xMax, yMax),
  // each once, in ascending order.
  std::vector<size_t> Near(double xMin, double yMin, double xMax, double yMax) const;
  size_t Count() const { return count_; }

 private:
  struct Box {
    size_t item;
    double xMin, yMin, xMax, yMax;
  };
  static uint64_t Key(int64_t cx, int64_t cy);
  int64_t CellOf(double v) const;
  bool Meets(const Box& b, double xMin, double yMin, double xMax, double yMax) const;
  double cell_, tolerance_;
  size_t count_ = 0;
  std::unordered_map<uint64_t, std::vector<Box>> cells_;
  // Boxes spanning more cells than a query should visit, and every box, for the queries
  // that would visit more cells than there are boxes.
  std::vector<Box> wide_, all_;
};

}  // namespace chainmillcmd
