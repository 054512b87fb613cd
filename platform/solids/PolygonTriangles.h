#pragma once
// Triangles of a simple polygon in a plane.
#include <array>
#include <optional>
#include <vector>

namespace solids {

struct Point2 {
  double x = 0, y = 0;
};

// The triangles that fill a simple polygon (its corners in order, either sense, none
// twice in a row), as indices of the corners, each triangle counter-clockwise; corners on
// the straight line between their neighbours may be left out of every triangle. Nothing
// for fewer than three corners, a corner that is no number, or an outline that crosses
// itself where no ear can be cut.
std::optional<std::vector<std::array<int, 3>>> PolygonTriangles(const std::vector<Point2>& corners);

}  // namespace solids
