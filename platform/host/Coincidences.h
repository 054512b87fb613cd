#pragma once
// Touching ends recorded as coincidences, and kept touching when the drawing is edited.
// A host that adds constraints binds the ends of two graphics that meet, so that the
// constrained contour commands and the join tie know which graphics belong together; a
// move of some of them then carries the bound ends of the others along.
#include <cstdint>
#include <vector>

#include "Drawing.h"

namespace host {

// Two ends meet when they lie this close in every coordinate of the drawing: the points
// tolerance the contour commands test ends with, so that every pair recorded is one they
// find again.
inline constexpr double kCoincidenceTolerance = 1e-6;

// Binds coincident every pair of ends of the drawing's top-level graphics, of two
// different graphics, that meet within `tolerance` (in drawing coordinates). The ends
// of a graphic are those of its outline: the two ends of an arc, the first and last
// vertex of an open polyline or curve; closed outlines, circles, points and texts have
// none. Each pair is bound directly; a pair bound before is not bound again. Answers how many were added.
int32_t RecordEndCoincidences(Drawing& d, double tolerance = kCoincidenceTolerance);

// After `moved` (top-level graphics, with their children) moved by (dx, dy) in drawing
// coordinates: moves by as much every vertex of another graphic that a coincidence binds
// to one of their vertices, each once, so touching ends stay touching; the graphic's
// other vertices stay. Each graphic changed is entered in the open undo record first.
// An arc or circle bound so moves whole, since moving one end would bend it out of its
// curve; so does a polyline's arc group that a bound vertex ends (with the arc groups
// joined to it end to end), the polyline's straight pieces stretching to follow. Answers
// the graphics changed.
std::vector<GraphicPtr> CarryCoincidentVertices(Drawing& d, UndoRecord& record,
                                                const std::vector<GraphicPtr>& moved, double dx,
                                                double dy);

}  // namespace host
