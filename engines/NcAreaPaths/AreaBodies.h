#pragma once
// Pieces of the area engines' removed-material bodies.
#include <vector>

#include "Graphic.h"

namespace solids {
class Boolean3D;
}

namespace sidemill {

// The body with every piece united (or cut out) in one boolean of the server, the result
// checked once: one boolean per island or boss checks and measures the whole growing body
// each time. Without a body, the first piece is the body; the body as it was when the
// server gives nothing; a boolean that fails raises its failure. Consumed operands are
// deleted.
host::GraphicPtr CombineAll(solids::Boolean3D& server, host::GraphicPtr body,
                            const std::vector<host::GraphicPtr>& pieces, bool subtract);

}  // namespace sidemill
