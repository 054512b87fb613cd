#pragma once
// The entry point of a closed milling contour: a "CAM.PointEntry" graphic at the point
// where the cut starts, placed by the contour's matrix and tied to the contour through
// "NcEntryTie.clsEntryPointTie", so that it follows the contour when the contour moves.
#include "Drawing.h"

namespace cmdkit {

inline constexpr const char* kEntryPointKind = "CAM.PointEntry";
inline constexpr const char* kEntryTieProgId = "NcEntryTie.clsEntryPointTie";

// Adds the entry point at (x, y) of the contour's plane and ties it to the contour
// (contour the subject, the point the subordinate). A tie the host refuses deletes the
// point again and raises its ComError; nothing is left behind then.
host::GraphicPtr AddEntryPoint(host::Drawing& drawing, const host::GraphicPtr& contour, double x, double y);

}  // namespace cmdkit
