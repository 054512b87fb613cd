#pragma once
// The ends of the graphics a chain may run over, found by point: a walk asks at every
// chain end which graphics start or end there, and the answer must not cost a pass over
// the drawing.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace chainmillcmd {

class EndIndex {
 public:
  // `tolerance`: two points are one when x and y each differ by less than it.
  explicit EndIndex(double tolerance);
  void Add(size_t item, double x, double y);
  // The items with an end at (x, y), each once, in ascending order.
  std::vector<size_t> At(double x, double y) const;

 private:
  struct End {
    size_t item;
    double x, y;
  };
  static uint64_t Key(int64_t cx, int64_t cy);
  int64_t CellOf(double v) const;
  double tolerance_, cell_;
  std::unordered_map<uint64_t, std::vector<End>> cells_;
};

}  // namespace chainmillcmd
