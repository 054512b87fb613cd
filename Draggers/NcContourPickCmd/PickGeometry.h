#pragma once
// The contour routines of the contour-by-pick command that need no host: the closed test,
// the start rotation, the arc-or-ends test, the self-crossing listing of one graphic's
// contour, the clean-up of a traced boundary and the pruning of branches that run along
// one another. They work on the shared contour records.
#include <cstdint>
#include <vector>

#include "ContourRecords.h"

namespace pickcmd {

using geometry::Contour;
using geometry::Contours;
using geometry::Segment;

// Two points coincide when each coordinate differs by less than this.
inline constexpr double kPointTol = 1e-6;

// The points where a contour meets itself away from the joints of neighbouring segments.
// Entries 0 .. NumInt - 1 are valid; iPrev < iNext are the two segments of each point.
struct SelfIntersection {
  int32_t NumInt = 0;
  std::vector<int32_t> iPrev, iNext;
  std::vector<double> xInt, yInt;
  std::vector<bool> Deleted;
};

// True for one "Circle" segment, and for segments whose first start and last end agree
// to within kPointTol in x and in y (strictly); false without segments.
bool IsContourClosed(const Contour& cont);

// Segments k .. NumSegm - 1 followed by 0 .. k - 1. An index outside the list raises
// ComError(E_INVALIDARG) with the contour unchanged.
void RotateContourStart(Contour& cont, int32_t k);

// For a point on the arc's circle: within the arc's sweep (start excluded, end included,
// 1e-6 rad), or equal to either end.
bool PointOnArcOrEnds(const Segment& arc, double x, double y);

// Lists crossings of two segments, a vertex landing on another vertex, and a segment end
// landing inside another segment; a line tangent to an arc (its two meeting points less
// than 1e-4 apart along it) is no crossing. A point is listed once, under the first pair
// that finds it. Clears TakePart of every segment. Answers whether a point was listed.
// The pairs are found through a box index, so long contours cost n log n, not n².
bool ContourSelfIntersection(Contour& cont, SelfIntersection& out);

// Removes every pair of neighbouring segments that go out and back along the same
// geometry (the last with the first too when the contour is closed), until none is left.
void RemoveBacktrackPairs(Contour& cont);

// Joins neighbouring lines of one direction (lengths added) and neighbouring arcs of one
// circle and sense, except two arcs that close their circle; a lone closed arc is then
// split into halves at the point opposite its start. Unlike the shared
// geometry::MergeContinuingSegments, a closing pair is left exactly as it was traced.
void MergeContourSegments(Contour& cont);

// The key of the branch that goes on along the walked graphic.
inline constexpr const char* kCurrentBranch = "Current";

// Drops branches that run along another branch (lines of one direction, arcs of one
// circle and sense): of two lines the shorter goes, the "Current" one when equal; arcs
// with the same end keep the first. Survivors keep their order.
void PruneOverlappingCandidates(Contours& branches);

}  // namespace pickcmd
