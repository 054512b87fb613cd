// The toolpath graphic.
#include "MillSide.h"

namespace sidemill {

host::GraphicPtr MillSide::MakeTrajectoryGraphic(const geometry::Contour&, host::Drawing&) {
  return nullptr;
}

}  // namespace sidemill
