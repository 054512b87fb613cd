#pragma once
// Pieces of the area engines' removed-material bodies.
#include <vector>

#include "ContourRecords.h"
#include "Graphic.h"

namespace solids {
class Boolean3D;
}

namespace sidemill {

// A closed contour as a flat polyline in `scratch`'s drawing, extruded upward by
// `thickness` from `z`; null when it cannot be drawn.
host::GraphicPtr ExtrudedContour(geometry::Contour c, double thickness, double z,
                                 host::Graphics& scratch);

// The body with every piece united (or cut out) in one boolean of the server, the result
// checked once: one boolean per island or boss checks and measures the whole growing body
// each time. Without a body, the first piece is the body; the body as it was when the
// server gives nothing. Consumed operands are deleted.
host::GraphicPtr CombineAll(solids::Boolean3D& server, host::GraphicPtr body,
                            const std::vector<host::GraphicPtr>& pieces, bool subtract);

}  // namespace sidemill
