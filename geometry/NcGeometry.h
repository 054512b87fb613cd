#pragma once
// The NcGeometry deliverable: its type-publishing class and its registration with the
// object factory.
#include <string>

#include "ContourRecords.h"
#include "Object.h"

namespace geometry {

// Has no members; it exists to publish the contour records.
class NcGeometryTypes : public com::Object {
 public:
  std::string ClassName() const override { return ids::kNcGeometryTypes.progId; }
};

// Registers the public classes of NcGeometry by ProgID and class id.
void RegisterNcGeometry();

}  // namespace geometry
