// The toolpath graphic: the kit's "Trajectory" writer with the milling family's options,
// arcs no longer than the machine's largest arc angle.
#include "MillSide.h"

namespace sidemill {

double MillSide::ReadMaxArcAngle() {
  return enginekit::ReadMaxArcAngle();
}

host::GraphicPtr MillSide::MakeTrajectoryGraphic(const geometry::Contour& path,
                                                 host::Drawing& drawing) {
  enginekit::TrajectoryOptions options;
  options.maxArcAngle = ReadMaxArcAngle();
  // The engine draws only when the host can make its graphics.
  if (!ScratchGraphic()) return nullptr;
  return enginekit::WriteTrajectoryGraphic(path, drawing, options);
}

}  // namespace sidemill
