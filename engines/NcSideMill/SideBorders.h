#pragma once
// Side-milling borders: the partition of the side contour into the open stretches under the
// "OutBorder" graphics and the walls between them. The point probe and the contour splits
// it uses are the geometry library's (ContourSplit.h).
#include <cstdint>

#include "ContourRecords.h"
#include "ContourSplit.h"

namespace sidemill {

// Two points are one when they differ by less than 1e-6 in x and in y.
bool SamePoint(double x0, double y0, double x1, double y1);

// Cuts a copy of the side contour at every border's start and end and lists its stretches
// in order along it, starting at the first border's start: "OutBorder" for the stretch
// under a border, "InBorder" for the wall after it. False (out empty) when a border end
// cannot be found on the side contour or a border has no segments.
bool PartitionSideBorders(const geometry::Contour& side, const geometry::Contours& borders,
                          geometry::Contours& out);

// The closing steps of the border path. `work` holds the side contour first and the
// islands ("InternalBase"); `borders` the border contours read from the "OutBorder"
// graphics; `entries` the stretches from PartitionSideBorders, rewritten into the wall
// offsets with their lead pieces and the trimmed open sides. False (toolPath empty) when
// a wall offset fails, a lead circle misses the side contour or D is below 1e-6.
bool OffsetInBorders(const geometry::Contours& work, const geometry::Contours& borders, double D,
                     geometry::Contours& entries, geometry::Contour& toolPath);
// Makes a closed border's whole side contour the open side, and routes every open side
// that crosses a grown island twice along that island's outline.
void RouteBordersAroundIslands(const geometry::Contours& work, const geometry::Contours& borders,
                               double r, geometry::Contours& entries);
// Gathers the segments of every entry in order, directions set from their geometry; lines
// shorter than 1e-6 are left out.
void CollectBorderToolPath(const geometry::Contours& entries, geometry::Contour& toolPath);

}  // namespace sidemill
