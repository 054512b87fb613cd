#pragma once
// Small in-place clean-ups of contours used around the offsets of pass building, and the
// list operations pass building needs: removing contours while keeping the ParentIndex
// links right, and nudging a contour by a tiny shift.
#include <functional>

#include "ContourRecords.h"

namespace sidemill {

// Every "Arc" whose mid point lies less than 0.0001 from its chord becomes a "Line"
// between the same ends.
void StraightenFlatArcs(geometry::Contours& conts);
// Every "Arc" whose sagitta is below diameter / 20 becomes a "Line" between its ends.
void FlattenShallowArcs(geometry::Contour& cont, double diameter);
// Every "Arc" that sweeps less than about 7.6 degrees becomes a "Line"; the line keeps
// the arc's centre, mid point, radius and direction fields.
void StraightenShortArcs(geometry::Contours& conts);
// The source without pairs of consecutive segments that run back over each other (for a
// closed source the last and the first count as consecutive); an arc pair qualifies only
// when it runs in opposite directions. A source without segments gives an empty result.
void RemoveBacktrackSegments(const geometry::Contour& source, geometry::Contour& result);
// Drops lines of length 1e-6 or less and arcs whose ends are that close; circles stay.
void DropDegenerateSegments(geometry::Contour& cont);
// Joins consecutive lines whose joint lies within `deviation` of the line through their
// outer ends; the outline moves by no more than that.
void MergeCollinearSegments(geometry::Contour& cont, double deviation = 0.003);
// Adds (dx, dy) to every segment's ends.
void NudgeContour(geometry::Contour& cont, double dx, double dy);

// Removes the contours for which `drop(index)` holds, keeping the order of the others.
// Every surviving ParentIndex is renumbered to the new index of the same contour, or -1
// when that contour was removed (or the index named no contour).
void RemoveContours(geometry::Contours& conts, const std::function<bool(int32_t)>& drop);
// The same for the contours marked Deleted.
void RemoveDeletedContours(geometry::Contours& conts);

}  // namespace sidemill
