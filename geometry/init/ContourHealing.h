#pragma once
// Mending what a drawing program leaves below the drawing's accuracy: a vertex that steps
// back a fraction of a micrometre along its edge, a doubled vertex, ends that miss each
// other by a hair, a piece that runs back along the one before it. A machinist sees one
// sound outline there, and the contour reader makes it one before any engine reads it.
// Only what lies below the accuracy changes: arcs stay arcs, a real self-crossing outline
// (a figure eight) stays crossing, and a gap wider than the accuracy stays open.
#include <string>
#include <vector>

#include "ContourRecords.h"

namespace host {
class Graphic;
}

namespace geometry {

// The drawing's accuracy, as the drawing's importer keeps it: 0.001 mm, in the drawing's
// unit (0.001 / 25.4 in an inch drawing).
double DrawingAccuracy(const host::Graphic& g);

// Heals a chain of "Line" and "Arc" segments in place and returns what it mended, in order:
// pieces shorter than `accuracy` are taken out and their neighbours joined where they met
// it; two lines that fold back on each other by less than `accuracy` across become the one
// line from the first's start to the second's end; consecutive ends that miss each other by
// less than `accuracy` are joined; and when the chain's own ends lie closer than `accuracy`
// it is closed exactly. Where an end moves, a line keeps its other end and an arc stays the
// arc through its other end and its middle. Arcs that follow each other on one circle
// (centres and radii within `accuracy`, turning the same way) become one arc, short of a
// whole turn and not across a closed chain's start. A chain with a "Circle", of fewer than two
// segments or no longer in all than a few times the accuracy, is left as it is.
std::vector<ContourHeal> HealBelowAccuracy(std::vector<Segment>& segs, double accuracy);

// One line for the user on what was healed ("2 doubled vertices, a piece of 0.00015 at
// (12.5, 3)"), empty when nothing was.
std::string DescribeHeals(const std::vector<ContourHeal>& heals);

}  // namespace geometry
