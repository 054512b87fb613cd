// The end index of the chain walk: points in square cells a hundred tolerances wide, so a
// point within the tolerance of another lies in its cell or in one of the eight around it.
#include "ChainEnds.h"

#include <algorithm>
#include <cmath>

namespace chainmillcmd {

namespace {

inline constexpr double kCellsPerTolerance = 100;

}  // namespace

EndIndex::EndIndex(double tolerance) : tolerance_(tolerance), cell_(tolerance * kCellsPerTolerance) {}

int64_t EndIndex::CellOf(double v) const { return static_cast<int64_t>(std::floor(v / cell_)); }

uint64_t EndIndex::Key(int64_t cx, int64_t cy) {
  return (static_cast<uint64_t>(cx) * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(cy);
}

void EndIndex::Add(size_t item, double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  cells_[Key(CellOf(x), CellOf(y))].push_back({item, x, y});
}

std::vector<size_t> EndIndex::At(double x, double y) const {
  std::vector<size_t> items;
  if (!std::isfinite(x) || !std::isfinite(y)) return items;
  const int64_t cx = CellOf(x), cy = CellOf(y);
  for (int64_t i = cx - 1; i <= cx + 1; ++i)
    for (int64_t j = cy - 1; j <= cy + 1; ++j) {
      const auto cell = cells_.find(Key(i, j));
      if (cell == cells_.end()) continue;
      for (const End& e : cell->second)
        if (std::abs(e.x - x) < tolerance_ && std::abs(e.y - y) < tolerance_) items.push_back(e.item);
    }
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
  return items;
}

}  // namespace chainmillcmd
