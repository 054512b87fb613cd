#pragma once
// Toolpath runs of the removed-material bodies and the clean-ups of their contours:
// splitting a toolpath into runs at the final depth, flattening shallow arcs, joining
// nearly collinear lines, dropping repeated segments, merging collinear segments and the
// drawing of a contour as a host polyline.
#include <cstdint>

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

// In a run of more than one segment, an arc whose mid point lies nearer than
// `toolDiameter`/20 to its chord becomes a line.
void FlattenShallowArcs(Contour& run, double toolDiameter);
// Joins the pairs (0, 1), (2, 3) ... of lines whose joint lies nearer than
// `toolDiameter`/30 to their common chord, pass after pass until a pass joins nothing.
void JoinNearlyCollinearLines(Contour& run, double toolDiameter);
// Drops lines and arcs shorter than 0.001 and segments that repeat an earlier one
// (either way round); the first of two stays.
void RemoveDuplicateSegments(Contour& run);
// Removes pairs of consecutive segments that run back over each other (a closed source
// pairs its last segment with its first), one pair at a time until none is left. A source
// of one circle is copied as it is.
void RemoveBacktrackSegments(const Contour& source, Contour& result);
// Arcs of a small sweep (below about 7.6 degrees, |t| < 0.042·π·R) become lines from
// their start to their end.
void StraightenShortArcs(Contour& c);
// The text form's joining: consecutive lines, each not longer than `toolDiameter`/8,
// meeting at a joint and turning by less than π/60, become one line.
void JoinShortTextLines(Contour& run, double toolDiameter);

// Merges consecutive lines that continue each other and arcs of one circle and sense.
// Lines merge only while every vertex that the merged line replaces lies less than
// `deviation` from it, so that a run of short lines along a gentle curve never drifts
// from its outline. Two arcs that close their circle, and a contour of one closed arc,
// become two half circles. The Segm array keeps its size.
void MergeCollinearSegments(Contour& cont, double deviation = 0.003);

// Tidies a chained segment list in place: consecutive lines of one direction (equal Alp(0)
// within 1e-6) become one line; consecutive arcs of one circle and sense become one arc while
// their sweeps add up to less than a whole turn; a pair that closes the circle, and a list of
// one closed arc, become two half arcs split opposite the first start. A pair whose sweeps
// add up to more than a whole turn stays apart, so no turn of the path is lost.
void MergeContinuingSegments(Contour& list);

// Removes every Line shorter than 1e-6 (x, y and z); the Segm array shrinks to the count.
void RemoveZeroLengthLines(Contour& list);
// Keeps every non-Line and every Line of length 1e-5 or more; the Segm array shrinks to the
// count.
void RemoveShortLines(Contour& list);

// Draws the contour as a free host graphic made in `scratch` and taken out of it: a
// circle for a contour of one "Circle", else a polyline with "PenColor" RGB(255, 0, 0).
// Ends closer than 1e-5 close the contour (its last end is moved onto its first start).
host::GraphicPtr ContourToPolyline(Contour& cont, host::Graphics& scratch);

}  // namespace geometry
