#pragma once
// Solids of host graphics, on OpenCASCADE (kept out of this header): thick closed outlines
// and circles ("Thickness", "Solid"), spins ("WFW40SPIN"), extrusions and pipes
// ("WFW40EXTRUDE") and the results of Boolean3D ("WFW60ACISSOLID"). A graphic's solid is
// built lazily from its definition and rebuilt when the definition changes; it moves,
// rotates and duplicates with the graphic, gives the graphic's exact bounding box and is
// saved inside the drawing file.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Drawing.h"

namespace solids {

// The kind of a Boolean3D result.
inline constexpr const char* kResultKind = "WFW60ACISSOLID";

// Registers the solid kinds with the host model and Boolean3D with the object factory.
// Call once before drawings with solids are made or opened; calling again does no harm.
void Register();

// The graphic holds a shape (built now from its definition when stale); for display
// or as a solid.
bool HoldsShape(const host::Graphic& g);
// The graphic holds a solid that Boolean3D accepts: a shape and "Solid" non-zero, or a
// Boolean3D result.
bool IsSolid(const host::Graphic& g);
// Why the graphic's definition gives no shape; empty when it gives one (or is no solid
// definition at all).
std::string WhyNoShape(const host::Graphic& g);
// The graphic holds a solid that OpenCASCADE's full checker finds valid.
bool IsValidSolid(const host::Graphic& g);
// Volume of the graphic's shape, or nothing.
std::optional<double> Volume(const host::Graphic& g);

// Exports solid graphics to STEP (one body per graphic; unit from the drawing's
// "LinearUnitName") or binary STL, through a temporary file in the target folder.
// Raises com::ComError when a graphic holds no shape or writing fails.
void ExportStep(const std::vector<host::GraphicPtr>& graphics, const std::filesystem::path& path);
void ExportStl(const std::vector<host::GraphicPtr>& graphics, const std::filesystem::path& path);

// A triangle mesh of a graphic's shape in drawing coordinates, for display.
struct Mesh {
  std::vector<host::Point3> vertices;
  std::vector<std::array<uint32_t, 3>> triangles;  // counter-clockwise seen from outside
};
Mesh TriangleMesh(const std::vector<host::GraphicPtr>& graphics);
// The feature edges of a mesh: the borders of its faces, which a wire-frame display
// draws and picks measure.
std::vector<host::Stroke> FeatureEdges(const Mesh& m);
// The graphic draws as a solid, from its shape's mesh: the solid kinds, and outlines and
// circles made solid ("Solid" non-zero), when they hold a shape.
bool DrawsAsSolid(const host::Graphic& g);

// Reads saved solid text as the drawing reader does: nothing with `problem` set when the
// text is damaged. For tests and fuzzing.
bool ReadSolidText(const std::string& text, std::string& problem);
// Saved solid text around a BREP body, with its CRC, as the reader expects it.
std::string WrapSolidText(const std::string& brep);

}  // namespace solids

namespace solids {

// A closed outline in the XY plane: each piece runs from its point to the next piece's (the
// last back to the first), straight or, when `arc`, along the arc through (xMid, yMid).
struct OutlinePiece {
  double x = 0, y = 0;
  bool arc = false;
  double xMid = 0, yMid = 0;
};
using Outline = std::vector<OutlinePiece>;

// One level of a stacked solid: the region the outlines bound (their insides by parity:
// an outline inside one other bounds a hole) from z0 up to z1.
struct StackLevel {
  double z0 = 0, z1 = 0;
  std::vector<Outline> outlines;
};

// A solid made of levels stacked from the first up, built face by face without booleans:
// each level's walls, and between neighbouring levels the part of the wider region that the
// narrower one leaves uncovered. Each level must start where the one below ends, and of two
// neighbouring levels one region must lie inside the other with their outlines apart (as
// offsets of one path by two radii are). A free result graphic in `like`'s drawing, styled
// after it; null when the levels give no valid solid.
host::GraphicPtr StackedSolid(const host::Graphic& like, const std::vector<StackLevel>& levels);

// Makes level k of a stacked solid in `level`; false when it cannot be made.
using StackLevelMaker = std::function<bool(size_t k, StackLevel& level)>;
// The stacked solid of `count` levels made by `make`, several at a time: the worker that
// makes a level builds its walls at once, so that slow levels need not all be made before
// any is built. `make` is called from several threads at once, once for each k. Null when a
// level cannot be made (or raises) or the levels give no valid solid, as above.
host::GraphicPtr StackedSolid(const host::Graphic& like, size_t count,
                              const StackLevelMaker& make);

}  // namespace solids
