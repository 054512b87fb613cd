#pragma once
// Inside platform/solids: what a graphic's definition is, and its shape built from it.
#include <TopoDS_Shape.hxx>
#include <cstdint>
#include <string>

#include "Graphic.h"

namespace solids {

enum class Definition { None, Thick, Spin, Extrude, Result };

Definition DefinitionOf(const host::Graphic& g);
// Kinds whose graphics may carry a solid.
bool CarriesSolids(const std::string& kind);
// "Solid" non-zero, or a Boolean3D result.
bool SolidFlag(const host::Graphic& g);
// A hash of everything the shape is built from: kind, vertices, closed flag, matrix, the
// solid properties and the children, recursively.
uint64_t Fingerprint(const host::Graphic& g);
// The shape of the definition in the graphic's own coordinates; null with `problem` set
// when the definition gives none, and `failed` set too when a routine of the build raised
// an error of this project's (the definition may well give a shape). Raises nothing.
TopoDS_Shape BuildShape(const host::Graphic& g, std::string& problem, bool* failed = nullptr);

}  // namespace solids
