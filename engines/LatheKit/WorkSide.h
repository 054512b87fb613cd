#pragma once
// Which side of a work contour the lathe engines machine: test points just beside the
// work contour, and the runs of the blank stretch on that side along the two axes.
#include "ContourRecords.h"
#include "LatheContours.h"

namespace lathekit {

using geometry::lathe::MidDirection;
using geometry::lathe::SideProbe;

// The stretch of the split blank on the work side: the last segment of `work` whose probe
// lies inside the blank decides (true: piece A). False when no probe lies inside.
bool PickBlankSide(const geometry::Contour& work, const geometry::Contour& blank,
                   const geometry::lathe::BlankSplit& split, double offset, bool& pieceA);

// How far a blank stretch runs towards −x, +x, +y and −y (chord extents for arcs).
struct ExtentSums {
  double xNeg = 0, xPos = 0, yPos = 0, yNeg = 0;
};
ExtentSums StretchExtents(const geometry::Contour& stretch);

}  // namespace lathekit
