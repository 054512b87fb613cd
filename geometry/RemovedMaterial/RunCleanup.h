#pragma once
// Toolpath runs of the removed-material bodies and the clean-ups of their contours:
// splitting a toolpath into runs at the final depth, flattening shallow arcs, joining
// nearly collinear lines, dropping repeated segments and merging collinear segments; and
// the clean-ups and list operations of the area engines' pass building. The drawing of a
// contour as a host polyline and the joining of continuing segments are NcGeometry's
// (ContourPolyline.h).
#include <cstdint>
#include <functional>

#include "ContourPolyline.h"
#include "ContourRecords.h"
#include "Graphic.h"

namespace geometry {

// The engine whose build of the removed-material code runs.
enum class RemovedMaterialForm { NcChainMill, NcMilling, NcTextMill, NcSideMill, NcPocketMill };

// The cutting runs of a toolpath at the final depth `zBot`. NcChainMill: consecutive
// cutting moves ending at `zBot`, split by every other move. NcMilling and NcTextMill:
// one run of every cutting move ending at `zBot`; with `textMark` (NcTextMill) the first
// four of them form a second run instead.
Contours SplitIntoRuns(const Contour& path, double zBot, RemovedMaterialForm form,
                       bool textMark = false);

// Which arcs FlattenShallowArcs looks at: the removed-material runs flatten arcs only in
// runs of more than one segment; the area engines' passes flatten every arc.
enum class ArcScope { InLongerRuns, EveryArc };
// An arc whose mid point lies nearer than `toolDiameter`/20 to its chord becomes a line
// between its ends (its centre, radius and direction fields stay); an arc whose ends meet
// is left alone.
void FlattenShallowArcs(Contour& run, double toolDiameter, ArcScope scope = ArcScope::InLongerRuns);
// Every "Arc" whose mid point lies less than 0.0001 from its chord becomes a "Line".
void StraightenFlatArcs(Contours& conts);
// Joins the pairs (0, 1), (2, 3) ... of lines whose joint lies nearer than
// `toolDiameter`/30 to their common chord, pass after pass until a pass joins nothing.
void JoinNearlyCollinearLines(Contour& run, double toolDiameter);
// Drops lines and arcs shorter than 0.001 and segments that repeat an earlier one
// (either way round); the first of two stays.
void RemoveDuplicateSegments(Contour& run);
// Removes pairs of consecutive segments that run back over each other (a closed source
// pairs its last segment with its first), one pair at a time until none is left; an arc
// pair qualifies only when it runs in opposite directions. A source of one circle is
// copied as it is; a source without segments gives an empty result.
void RemoveBacktrackSegments(const Contour& source, Contour& result);
// Arcs of a small sweep (below about 7.6 degrees, |t| < 0.042·π·R) become lines from
// their start to their end; the line keeps the arc's centre, mid point, radius and
// direction fields.
void StraightenShortArcs(Contour& c);
inline void StraightenShortArcs(Contours& conts) {
  for (int32_t k = 0; k < conts.NumCont; ++k) StraightenShortArcs(conts.Cont[k]);
}
// The text form's joining: consecutive lines, each not longer than `toolDiameter`/8,
// meeting at a joint and turning by less than π/60, become one line.
void JoinShortTextLines(Contour& run, double toolDiameter);

// What MergeCollinearSegments joins. The removed-material runs join arcs too; the area
// engines join lines only, in one pass along the contour, since merging their arcs would
// change their programs.
enum class MergeForm { LinesAndArcs, LinesOnly };
// LinesAndArcs: merges consecutive lines that continue each other and arcs of one circle
// and sense. Lines merge only while every vertex that the merged line replaces lies less
// than `deviation` from it, so that a run of short lines along a gentle curve never drifts
// from its outline. Two arcs that close their circle, and a contour of one closed arc,
// become two half circles. The Segm array keeps its size.
// LinesOnly: joins each line to the line before it (as joined so far) while their joint
// lies within `deviation` of the line through their outer ends, between those ends; the
// Segm array shrinks to the count.
void MergeCollinearSegments(Contour& cont, double deviation = 0.003,
                            MergeForm form = MergeForm::LinesAndArcs);

// List operations of the pass builders.
// Drops lines of length 1e-6 or less and arcs whose ends are that close; circles stay.
void DropDegenerateSegments(Contour& cont);
// Adds (dx, dy) to every segment's ends.
void NudgeContour(Contour& cont, double dx, double dy);
// Removes the contours for which `drop(index)` holds, keeping the order of the others.
// Every surviving ParentIndex is renumbered to the new index of the same contour, or -1
// when that contour was removed (or the index named no contour).
void RemoveContours(Contours& conts, const std::function<bool(int32_t)>& drop);
// The same for the contours marked Deleted.
void RemoveDeletedContours(Contours& conts);

// Removes every Line shorter than 1e-6 (x, y and z); the Segm array shrinks to the count.
void RemoveZeroLengthLines(Contour& list);
// Keeps every non-Line and every Line of length 1e-5 or more; the Segm array shrinks to the
// count.
void RemoveShortLines(Contour& list);

// The contour drawn as by ContourToPolyline, moved up by `z` and extruded upward by
// `thickness` as a solid; null when it cannot be drawn.
host::GraphicPtr ExtrudedContour(Contour c, double thickness, double z, host::Graphics& scratch);

}  // namespace geometry
