#pragma once
// The typed segments and paths of a contour record, for routines written over them.
#include <optional>

#include "ContourRecords.h"
#include "CorePath.h"

namespace geometry {

// The record's segment typed: its kind from `SegType`, its ends, centre and radius, turning
// counter-clockwise when `Rot` is 1 and clockwise otherwise. None for another `SegType`.
std::optional<core::Segment> ToCore(const Segment& s);
// The used segments of the record, in order; segments of another kind are left out.
core::Path ToCorePath(const Contour& c);

}  // namespace geometry
