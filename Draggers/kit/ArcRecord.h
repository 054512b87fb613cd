#pragma once
// The arc segment record the commands draw and hand on: its ends, centre, radius and sense,
// with the middle point and end tangents the record carries filled in from them.
#include <cstdint>

#include "ContourRecords.h"

namespace cmdkit {

// The arc about (xc, yc) from (xb, yb) to (xe, ye) of radius r, counter-clockwise for
// rot 1 and clockwise for rot -1. The ends are taken as given, not moved onto the circle.
geometry::Segment ArcRecord(double xb, double yb, double xe, double ye, double xc, double yc, double r, int16_t rot);

}  // namespace cmdkit
