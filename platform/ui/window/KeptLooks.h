#pragma once
// What the view painter keeps of a top-level graphic between paints: the lines of the
// graphic and of its drawn descendants in drawing coordinates, and what their pens, fills
// and point marks read from their properties, laid out in the order they paint. A kept look
// holds while the graphic's change count stays and the view's chord tolerance divides its
// curves as before, so a paint, a zoom or a pan reads it instead of the graphics; what
// follows the view (pixels, the window, the selection, the layers shown) is worked out at
// each paint.
#include <QVector>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "DrawnLines.h"
#include "Graphic.h"

namespace hostwin::looks {

// Property texts and numbers as the painter reads them.
std::string Lower(std::string s);
// A property by name without regard to case; empty when missing.
com::Variant PropertyNoCase(const host::Properties& p, const std::string& name);
// The text of a value; empty for an object or array.
std::string TextOf(const com::Variant& v);
// A finite number, or a text holding one.
std::optional<double> NumberOf(const com::Variant& v);
bool IsTrue(const com::Variant& v);

// How a graphic draws itself (its children draw their own).
enum class Shape : uint8_t {
  Lines,  // its lines, filled by its brush when closed
  Point,  // a cross at its first point
  Solid,  // the feature edges of a solid, unless the view is shaded
};

// The fill of a closed outline by its "BrushStyle".
enum class Brush : uint8_t { None, Solid, Ansi31, Ansi36, Other };

// One stroke: points [begin, end) of its look's points.
struct StrokeRef {
  uint32_t begin = 0, end = 0;
};

// One graphic of a kept look. Its children follow it, narrower pens first (collection
// order otherwise), each followed by its own; `end` is one past its last descendant.
struct Item {
  const host::Graphic* graphic = nullptr;  // compared with the selection and highlight; read only
                                      // for where its children lie
  uint64_t changeCount = 0;
  uint32_t end = 0;
  uint32_t raw = 0;          // its place among its parent's children, deleted ones counted
  uint32_t rawChildren = 0;  // its children, deleted ones counted
  uint32_t strokeBegin = 0, strokeEnd = 0;  // into KeptLook::strokes
  uint32_t layer = 0;                       // into KeptLook::layers
  Shape shape = Shape::Lines;
  Brush brush = Brush::None;
  bool closed = false;
  bool selectedMark = false;  // its "Selected" property
  int32_t penColor = 0;
  double penWidth = 0;
  double brushScale = 1;
  std::optional<double> brushColour;  // "BrushColor"
  std::optional<double> pointSize;    // its own "$POINTSIZE", when positive
  QVector<qreal> dashes;              // the dash pattern of "PenStyle" and "PenScale"; empty: solid
  host::DrawnCurves curves;           // how its lines followed the tolerance
  bool linesKept = true;              // false: a solid's edges, not needed by a shaded view
};

struct KeptLook : host::ViewKept {
  uint64_t changeCount = 0;
  double tolerance = 0;
  bool anyTolerance = true;  // no curves: the lines hold at every tolerance
  bool solidEdges = true;    // the solids' edges are kept
  bool hasSolids = false;
  std::vector<Item> items;  // the graphic first
  std::vector<StrokeRef> strokes;
  std::vector<host::Point3> points;
  std::vector<std::string> layers;
  // Where the look may draw, worked out once as it is made: the box of its points (empty
  // when it has none) and what reaches past them: its widest pen and how many pen widths
  // its items use (a wider sibling is drawn wider still), and its point crosses, of their
  // own "$POINTSIZE" or of the drawing's.
  host::Box3 bounds;
  double widestPen = 0;  // drawing units
  uint32_t penWidths = 0;
  double widestPoint = 0;  // drawing units
  bool drawingPoints = false;
};

// The kept look of the top-level graphic `g` (shown: visible, not deleted) at `tolerance`,
// kept on the graphic and made again when it no longer holds. `solidEdges` asks for the solids' edges too. Raises
// what the graphics' drawn lines raise. The caller holds Lock() for as long as it uses the
// look.
const KeptLook& LookOf(const host::Graphic& g, double tolerance, bool solidEdges);
std::mutex& Lock();

}  // namespace hostwin::looks
