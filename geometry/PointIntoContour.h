#pragma once
// Point containment. The object is stateless; creating one per call costs nothing.
#include <string>

#include "ContourRecords.h"
#include "Object.h"

namespace geometry {

class PointIntoContour : public com::Object {
 public:
  std::string ClassName() const override { return ids::kPointIntoContour.progId; }

  // 1 inside the closed contour, 0 on its outline (within 1e-10), -1 outside. The answer
  // is the parity of crossings and does not depend on the running direction; an open
  // contour is read as closed by a chord from its last end to its first start.
  int16_t PointInsideContour(const Contour& Cont, double xP, double yP) const;
};

}  // namespace geometry
