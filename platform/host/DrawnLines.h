#pragma once
// What a graphic draws: its lines in world coordinates within a chord tolerance. The
// window paints these lines and the picks measure them, so what is seen is what is
// picked: a circle by its rim (not by its centre vertex), an arc group of a polyline by
// its arc, a spline by its polyline child, a text by its letters, a point as a dot.
#include <optional>
#include <vector>

#include "Graphic.h"
#include "HostInterfaces.h"

namespace host {

// The chord tolerance of drawn lines in world units when none is given.
inline constexpr double kDefaultChordTolerance = 1e-3;

// The lines the graphic itself draws (its children draw their own), in world
// coordinates with its matrix applied: the kind geometry's DrawnLines when it gives them,
// else the host's own for the plain kinds. Curves are followed within `tolerance`.
std::vector<Stroke> DrawnLines(const Graphic& g, double tolerance = kDefaultChordTolerance);

// How a graphic's drawn lines depend on their chord tolerance: the curves they follow, each
// divided into segments by its sweep and radius alone, or lines drawn by the kind's own
// geometry, which may follow the tolerance in any way.
struct DrawnCurves {
  struct Span {
    double sweep = 0, radius = 0;
  };
  std::vector<Span> spans;
  bool kindOwn = false;
};
// DrawnLines, noting in `curves` how they followed the tolerance.
std::vector<Stroke> DrawnLines(const Graphic& g, double tolerance, DrawnCurves& curves);
// Whether lines drawn at `tolerance`, which followed `curves`, are exactly the lines drawn at
// `other`: every curve is divided into as many segments at both (lines of the kind's own
// geometry only at the same tolerance). A view keeps its lines across a zoom this way.
bool SameDrawnLines(const DrawnCurves& curves, double tolerance, double other);

// The host's own drawn lines of the plain kinds ("CIRCLE" and "ARC", circular or
// elliptic, polylines with pen flags and arc groups, points), in the graphic's own
// coordinates. Kinds that draw only through their children ("WFW30CURVE", "TEXT")
// draw nothing themselves.
std::vector<Stroke> PlainDrawnLines(const Graphic& g, double tolerance);

// Whether a child graphic is drawn: the "DATA" child of a spline holds data only.
bool DrawsAsChild(const Graphic& child);

// A light ("WFLight") shines on shaded faces: its two vertices are where it stands and
// where it points, not lines of the drawing, so it draws nothing and takes no room in a fit.
bool IsLight(const Graphic& g);

// The world box within which the graphic and its drawn descendants draw: its bounding box
// and its lines, measured coarsely and padded by twice their chord tolerance. Empty when
// it draws nothing; null when it cannot be measured (a kind that throws, or extents that
// are not finite), so that it may draw anywhere.
std::optional<Box3> DrawnBox(const Graphic& g);

}  // namespace host
