#pragma once
// Inside platform/solids only: the OpenCASCADE shape that a graphic carries as its extra
// data, and the helpers that build, place and check shapes.
#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <cstdint>
#include <gp_Trsf.hxx>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Drawing.h"
#include "GraphicExtra.h"
#include "Solids.h"

namespace solids {

// The levels of a stacked shape and what each gave (defined with the stacked solids).
struct Stack;

// The faces of a shape that are all known to be valid, listed the first time they are asked
// for: most results are never the operand of a full boolean, and listing the faces of a body
// of tens of thousands costs a good part of building it.
class ValidFaceList {
 public:
  explicit ValidFaceList(TopoDS_Shape shape) : shape_(std::move(shape)) {}
  std::shared_ptr<const TopTools_MapOfShape> Faces() const;

 private:
  TopoDS_Shape shape_;
  mutable std::once_flag listed_;
  mutable std::shared_ptr<const TopTools_MapOfShape> faces_;
};

// The shape of a graphic, in the graphic's own coordinates (before its matrix).
class ShapeExtra : public host::GraphicExtra {
 public:
  TopoDS_Shape shape;   // null: none (see problem)
  bool result = false;  // a Boolean3D result: the shape is the whole definition
  bool built = false;   // built (or failed) from the definition of `fingerprint`
  uint64_t fingerprint = 0;
  gp_Trsf frame;             // rotations and moves applied since creation: the own axes
  std::string problem;       // why the definition gives no shape
  bool failed = false;       // the build itself failed (a routine raised), not the definition
  std::string damagedText;   // text read from a file that could not be read back
  mutable std::string text;  // the saved text, once made (shapes never change)
  // Faces of `shape` known to pass OpenCASCADE's full checker (checked as part of a result,
  // or valid by construction); null: none. Shapes never change, so neither does this.
  std::shared_ptr<const ValidFaceList> validFaces;
  // The volume of a result, as its check measured it.
  std::optional<double> volume;
  // The levels a stacked result was built from, in the shape's coordinates; null for
  // other shapes. Dropped when the shape moves.
  std::shared_ptr<const Stack> stack;
  // What stays of an upright prism once the stack `cutStack` was cut from it face by face:
  // that stack and the prism (drawing coordinates), so that giving the stack back gives
  // the prism; null for other shapes. Dropped when the shape moves.
  std::shared_ptr<const Stack> cutStack;
  TopoDS_Shape cutPrism;
  // Shapes (drawing coordinates) that a result lies within: the operands of the
  // intersection that made it, until it is cut out of one of them. Dropped when the shape
  // moves.
  std::vector<TopoDS_Shape> within;
  // What stays of `cutFrom` once `cutOut`, lying within it, was cut out of it: united
  // again they are `cutFrom`. Null for other shapes. Dropped when the shape moves.
  TopoDS_Shape cutFrom, cutOut;
  // The display's mesh of `shape` and its feature edges, made at the first paint. A rigid
  // move hands them on to the moved extra with the move noted in `displayMove`, so a body
  // that is moved at every frame (the simulator's tool) is meshed once.
  struct Display {
    Mesh mesh;
    std::vector<host::Stroke> edges;
  };
  mutable std::shared_ptr<const Display> display;
  mutable host::Matrix4 displayMove;  // from the display's coordinates to the shape's
  // ShapeBox of `shape`, once asked; a translation hands it on moved, so a body moved at
  // every frame is not measured again.
  mutable std::optional<host::Box3> box;

  std::string SavedText(const host::Graphic& g) const override;
};

// The graphic's current extra, rebuilt from the definition when stale. Null when the
// graphic's kind carries no solid.
std::shared_ptr<const ShapeExtra> CurrentExtra(const host::Graphic& g);
// The shape in drawing coordinates (the graphic's matrix applied), or null.
TopoDS_Shape WorldShape(const host::Graphic& g);
// The shape as a solid for Boolean3D, or null.
TopoDS_Shape SolidShape(const host::Graphic& g);
// A free result graphic holding `shape` (drawing coordinates), styled after `like`; every
// face of `shape` is valid when `valid` says so.
host::GraphicPtr MakeResultGraphic(const host::Graphic& like, const TopoDS_Shape& shape,
                                   bool valid = false);
// The graphic's own result shape replaced (MakeSingleBody).
void ReplaceResultShape(const host::Graphic& g, const TopoDS_Shape& shape, bool valid = false);
// The faces of the graphic's shape as Boolean3D takes it that are known to be valid; null
// when none are.
std::shared_ptr<const TopTools_MapOfShape> ValidFaces(const host::Graphic& g);
// The volume measured when the graphic's result shape was made, when known and not moved.
std::optional<double> KnownVolume(const host::Graphic& g);
void RememberVolume(const host::Graphic& g, double volume);
// The levels of a stacked result in drawing coordinates and what each gave, when known and
// not moved.
std::shared_ptr<const Stack> StackOf(const host::Graphic& g);
void RememberStack(const host::Graphic& g, std::shared_ptr<const Stack> stack);
// The prism that a result is what stays of once `stack` was cut from it, when that is known
// and neither has moved; null otherwise.
TopoDS_Shape PrismBeforeCut(const host::Graphic& g, const std::shared_ptr<const Stack>& stack);
void RememberCut(const host::Graphic& g, std::shared_ptr<const Stack> stack,
                 const TopoDS_Shape& prism);
// Whether the result is known to lie within `s` (neither moved since).
bool LiesWithin(const host::Graphic& g, const TopoDS_Shape& s);
// Notes the shapes the result lies within; none forgets them.
void RememberWithin(const host::Graphic& g, std::vector<TopoDS_Shape> shapes);
// The shape that a result is what stays of once `cutOut` was cut out of it, when that is
// known and neither has moved; null otherwise.
TopoDS_Shape ShapeBeforeCut(const host::Graphic& g, const TopoDS_Shape& cutOut);
void RememberCutOut(const host::Graphic& g, const TopoDS_Shape& from, const TopoDS_Shape& out);

// A stack cut by an upright prism (an outline standing between two heights, as a blank is)
// without a boolean: the part of the stack inside the prism (`inside`, a stack again, its
// levels given) or the prism less the stack. Every face made is valid as the stacked solids'
// are. Nothing (a null shape) when `prism` is no upright prism of straight and round walls,
// or the stack's outlines do not lie inside its walls and apart from them.
struct StackCut {
  TopoDS_Shape shape;
  std::shared_ptr<const Stack> stack;
  bool within = false;  // the stack lies within the prism's heights: nothing of it was left
};
StackCut CutStackByPrism(const Stack& stack, const TopoDS_Shape& prism, bool inside);

// Shape checks and measures.
bool HasSolid(const TopoDS_Shape& s);
bool IsValidShape(const TopoDS_Shape& s);
// The same verdict, with the faces in `known` taken as valid: the full checker runs on the
// other faces only, then every shell must be closed and oriented and every solid sound.
// A face that is valid on its own stays so in any shape that holds it unchanged, and the
// checks of the shells and solids are those the full checker makes of them.
bool IsValidShape(const TopoDS_Shape& s, const TopTools_MapOfShape& known);
double ShapeVolume(const TopoDS_Shape& s);
host::Box3 ShapeBox(const TopoDS_Shape& s);
// The box of the extra's shape, measured once (ShapeExtra::box).
host::Box3 ExtraBox(const ShapeExtra& e);

// The saved form of a shape: header with CRC-32, then BREP text without triangulation.
std::string ShapeText(const ShapeExtra& e);
std::shared_ptr<ShapeExtra> ParseShapeText(const std::string& text, std::string& problem);

gp_Trsf ToTrsf(const host::Matrix4& m);

// A plane face bounded by more straight sides than this is measured and triangulated from
// its corners: the library's own ways re-derive each side's curve in the plane on every
// use (the volume) or compare the order of every side with every other (the mesher).
inline constexpr int kManySides = 1000;
// The corners of a plane face of more than `moreThan` straight sides and one wire, in the
// order of the wire, in either sense; nothing for any other face.
std::optional<std::vector<gp_Pnt>> ManySidedPolygon(const TopoDS_Face& face, int moreThan = kManySides);

// A meshed copy of the shapes, the deflection relative to their size (the shapes
// themselves are shared and stay untouched).
TopoDS_Shape MeshedCopy(const std::vector<TopoDS_Shape>& shapes);
// The triangles of shapes as the display meshes them (relative to their size).
Mesh MeshOf(const std::vector<TopoDS_Shape>& shapes);
// The display mesh and the feature edges of an extra's shape, in the graphic's own
// coordinates (before its matrix); made once for the shape and its rigid moves.
Mesh DisplayMesh(const ShapeExtra& e);
std::vector<host::Stroke> DisplayEdges(const ShapeExtra& e);
// A move that keeps sizes and sense (turns and shifts only).
bool IsRigid(const gp_Trsf& t);
// Whether the transform only moves (no turn, scale or projection).
bool IsTranslation(const host::Matrix4& t);

}  // namespace solids
