#pragma once
// The joining of continuing segments (ContourPolyline.h) with the direction tolerance of
// its lines as an option, for callers that must keep lines apart that the default joins.
#include "ContourRecords.h"

namespace geometry {

// What a merge takes as one direction: two lines join when their Alp(0) differ by less
// than this (radians). The default is MergeContinuingSegments' own; the lead command joins
// only lines within 1e-7 of one direction.
struct MergeOptions {
  double lineDirectionTolerance = 1e-6;
};

// MergeContinuingSegments (ContourPolyline.h) with `options`.
void MergeContinuingSegments(Contour& list, const MergeOptions& options);

}  // namespace geometry
