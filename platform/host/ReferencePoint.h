#pragma once
// The base point of a graphic, as commands that place things relative to a graphic read it
// (by name, "ReferencePoint" on the graphic answers it as a vertex object).
#include <optional>

#include "Graphic.h"

namespace host {

// The graphic's reference vertex, else its first vertex, else the base point of its first
// child that has one; in drawing coordinates (through the graphic's matrix) with `world`,
// else in the graphic's own. Nothing for a graphic without any vertex.
std::optional<Point3> ReferencePoint(const Graphic& g, bool world);

}  // namespace host
