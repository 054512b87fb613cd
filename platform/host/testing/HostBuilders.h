#pragma once
// Builders of small drawings for tests: polylines with arc groups, circles, arcs, lines,
// groups, texts, a part with its stock, constraints and coincidences. Later components
// build their fixtures from these.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Drawing.h"

namespace host::testing {

// One vertex of a polyline under construction.
struct PathPoint {
  double x, y, z = 0;
};

// A "WFW50Polyline" in the drawing's Graphics, built point by point.
class PolylineBuilder {
 public:
  explicit PolylineBuilder(host::Graphics& into, std::string layer = {});
  PolylineBuilder& MoveTo(double x, double y, double z = 0);  // pen up
  PolylineBuilder& LineTo(double x, double y, double z = 0);
  // An arc group from the current point about (cx, cy) to (x, y): centre and direction
  // vertex carry the arc flag; the direction vertex is the arc's middle point.
  PolylineBuilder& ArcTo(double x, double y, double cx, double cy, bool ccw, double z = 0);
  PolylineBuilder& Close();
  GraphicPtr Graphic() const { return g_; }

 private:
  GraphicPtr g_;
  double x_ = 0, y_ = 0, z_ = 0;
};

// A closed rectangle polyline.
GraphicPtr AddRectangle(host::Graphics& into, double x0, double y0, double x1, double y1,
                        std::string layer = {});
// A closed rectangle polyline, counter-clockwise, whose corners are arc groups of radius r.
GraphicPtr AddRoundedRectangle(host::Graphics& into, double x0, double y0, double x1, double y1,
                               double r, std::string layer = {});
// "CIRCLE": centre at vertex 0, a point at vertex 1.
GraphicPtr AddCircle(host::Graphics& into, double cx, double cy, double r, std::string layer = {});
// "ARC": centre 0, ends 1 and 2, a point beside the start showing the sense at 3.
GraphicPtr AddArc(host::Graphics& into, double cx, double cy, double r, double startAngle,
                  double endAngle, bool ccw = true, std::string layer = {});
// An ellipse ("CIRCLE" with "$AXISRATIO"): centre, end of the first axis and ratio.
GraphicPtr AddEllipse(host::Graphics& into, double cx, double cy, double ax, double ay,
                      double ratio);
// An elliptic arc ("ARC" with "$AXISRATIO") of that ellipse from parameter t0
// counter-clockwise to t1.
GraphicPtr AddEllipticArc(host::Graphics& into, double cx, double cy, double ax, double ay,
                          double ratio, double t0, double t1);
// A spline curve ("WFW30CURVE") through the fit points, with "$SPLINESEGS" when
// `segments` > 0, updated so that it has its polyline child.
GraphicPtr AddSpline(host::Graphics& into, const std::vector<PathPoint>& fitPoints,
                     int32_t segments = 0);

// "TEXT" at an insertion point with its text and height as properties.
GraphicPtr AddText(host::Graphics& into, const std::string& text, double x, double y,
                   double height, std::string layer = {});
// A part graphic ("CAM.PART", layer "CAMParts", in the graphic set "CAMParts") named
// `name`, active, with its stock as the child "PartBlank": an extrusion of a rectangle
// from zBottom to zTop.
GraphicPtr AddPartWithStock(Drawing& d, const std::string& name, double x0, double y0, double x1,
                            double y1, double zBottom, double zTop);

// A line: "GRAPHIC" with 2 vertices (pen up at `from`, down at `to`).
GraphicPtr AddLine(host::Graphics& into, PathPoint from, PathPoint to, std::string layer = {});
// A group: "GRAPHIC" of kind 11, whose children `addChildren` makes in its collection.
GraphicPtr AddGroup(host::Graphics& into,
                    const std::function<void(host::Graphics& children)>& addChildren = {});
// The host kind code of the outline groups that AddGroup makes.
inline constexpr int32_t kGroupGraphicKind = 11;
// A "DATA" child graphic (no vertices) at the end of the graphic's children.
GraphicPtr AddDataChild(const GraphicPtr& parent);
// The graphic's "Thickness" property.
void SetThickness(const GraphicPtr& g, double thickness);
// A polyline drawn with width: an open polyline through the points whose first child has
// the "Info" "Line_Width_Cosmetic".
GraphicPtr AddWidthPolyline(host::Graphics& into, const std::vector<PathPoint>& points);
// Puts the graphic in another plane: its matrix turns its own xy plane by `tilt` radians
// about the world x axis (the vertices stay as they are).
void SetPlane(const GraphicPtr& g, double tilt);
// A constraint of `kind` on the graphics; answers the entry ID.
int32_t Constrain(Drawing& d, int32_t kind, const std::vector<GraphicPtr>& graphics);
// Binds vertex `i1` of g1 and vertex `i2` of g2 coincident; answers the entry ID.
int32_t Coincide(Drawing& d, const GraphicPtr& g1, int32_t i1, const GraphicPtr& g2, int32_t i2);

// The drawing file text of a drawing without its ID counters (graphics and vertices), for
// deep comparison.
std::string Snapshot(const Drawing& d);
// The same text without the named top-level members, one space of indent per level.
std::string SnapshotWithout(const Drawing& d, std::initializer_list<std::string_view> members);

}  // namespace host::testing
