#pragma once
// Whether a lathe program's tool changes happen clear of the work. The turret indexes the
// next tool at the machine page's tool-change position; every tool it carries then sweeps
// past the work, so the position must stand off the blank by at least the reach of the
// longest tool of the job, along the spindle or radially. A position that does not is
// refused with the position, the blank and the tool named, and no program is written: the
// machine page keeps the position, and the user moves it.
#include <optional>
#include <string>
#include <vector>

#include "NcJobStore.h"

namespace ncpostgen {

// The blank's extent along the spindle (Z, the drawing's X) and its largest radius.
struct BlankExtent {
  double zMin = 0, zMax = 0, radius = 0;
};
// The tool that stands out furthest from the turret, and how far, in drawing units.
struct LongestTool {
  int32_t number = 0;
  std::string name;
  double reach = 0;
};

// The refusal of a tool change at (z, radius) beside that blank with that tool; nothing
// when the position is clear of the blank by the tool's reach along the spindle or
// radially. Lengths are written in the drawing's unit, the position's X as a diameter, as
// a lathe program writes it.
std::optional<std::string> ToolChangeRefusal(double z, double radius, const BlankExtent& blank,
                                             const LongestTool& tool);

using Operations = std::vector<std::shared_ptr<jobstore::CAMBlockSet>>;
// The extent of the blanks the operations start from, over every one that has one; nothing
// when none has. A blank that is there but cannot be read raises ComError with its cause.
std::optional<BlankExtent> OperationsBlankExtent(const Operations& operations);
// The longest tool of the operations: a tool's reach is its head length where it gives one
// (the part of a turning, grooving or cut-off holder that stands out), else its overall
// length (a drill stands out whole), else none. A tool value that cannot be read raises
// ComError naming the tool and the value.
LongestTool OperationsLongestTool(const Operations& operations);

}  // namespace ncpostgen
