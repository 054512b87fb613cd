// The box index of the chain walk: boxes filed in every square cell they cover; a box
// covering very many cells is kept aside and tested at every query.
#include "ChainEnds.h"

#include <algorithm>
#include <cmath>

namespace chainmillcmd {

namespace {

// A box covering more cells than this is not filed by cell.
inline constexpr int64_t kMostCellsPerBox = 256;

bool Finite(double a, double b, double c, double d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

}  // namespace

BoxIndex::BoxIndex(double cell, double tolerance)
    : cell_(std::isfinite(cell) && cell > tolerance ? cell : std::max(tolerance, 1e-9) * 100), tolerance_(tolerance) {}

int64_t BoxIndex::CellOf(double v) const { return static_cast<int64_t>(std::floor(v / cell_)); }

uint64_t BoxIndex::Key(int64_t cx, int64_t cy) {
  return (static_cast<uint64_t>(cx) * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(cy);
}

bool BoxIndex::Meets(const Box& b, double xMin, double yMin, double xMax, double yMax) const {
  return b.xMin - tolerance_ <= xMax && xMin <= b.xMax + tolerance_ && b.yMin - tolerance_ <= yMax &&
         yMin <= b.yMax + tolerance_;
}

void BoxIndex::Add(size_t item, double xMin, double yMin, double xMax, double yMax) {
  if (!Finite(xMin, yMin, xMax, yMax) || xMin > xMax || yMin > yMax) return;
  const Box b{item, xMin, yMin, xMax, yMax};
  ++count_;
  all_.push_back(b);
  const int64_t x0 = CellOf(xMin - tolerance_), x1 = CellOf(xMax + tolerance_);
  const int64_t y0 = CellOf(yMin - tolerance_), y1 = CellOf(yMax + tolerance_);
  if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMostCellsPerBox) {
    wide_.push_back(b);
    return;
  }
  for (int64_t i = x0; i <= x1; ++i)
    for (int64_t j = y0; j <= y1; ++j) cells_[Key(i, j)].push_back(b);
}

std::vector<size_t> BoxIndex::Near(double xMin, double yMin, double xMax, double yMax) const {
  std::vector<size_t> items;
  if (!Finite(xMin, yMin, xMax, yMax)) return items;
  const int64_t x0 = CellOf(xMin), x1 = CellOf(xMax), y0 = CellOf(yMin), y1 = CellOf(yMax);
  const double cells = (static_cast<double>(x1) - x0 + 1) * (static_cast<double>(y1) - y0 + 1);
  if (cells > static_cast<double>(all_.size())) {
    for (const Box& b : all_)
      if (Meets(b, xMin, yMin, xMax, yMax)) items.push_back(b.item);
  } else {
    for (int64_t i = x0; i <= x1; ++i)
      for (int64_t j = y0; j <= y1; ++j) {
        const auto cell = cells_.find(Key(i, j));
        if (cell == cells_.end()) continue;
        for (const Box& b : cell->second)
          if (Meets(b, xMin, yMin, xMax, yMax)) items.push_back(b.item);
      }
    for (const Box& b : wide_)
      if (Meets(b, xMin, yMin, xMax, yMax)) items.push_back(b.item);
  }
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
  return items;
}

}  // namespace chainmillcmd
