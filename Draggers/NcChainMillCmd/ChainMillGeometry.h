#pragma once
// The chain-offset milling command's geometry on contour records: where a click lies on a
// contour, a chain taken whole from one graphic and oriented by the directional point, the
// side of that point, the pieces joined into one chain, the lead arcs and their radius.
// Nothing here touches the drawing.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ChainWalk.h"
#include "ContourGeometry.h"
#include "ContourRecords.h"

namespace chainmillcmd {

using geometry::Contour;
using geometry::Segment;

// Two points are one when x and y each differ by less than this.
inline constexpr double kSamePoint = 1e-6;

// The first start and the last end of the contour are one point.
bool EndsMeet(const Contour& c);

// Where a click lies on a contour: the segment and the point found by the probe.
struct ProbeHit {
  int32_t segment = 0;
  double x = 0, y = 0;
};
// The probe around (x, y), its half-length growing tenfold up to 1; nothing beyond that.
std::optional<ProbeHit> FindPickedSegment(const Contour& c, double x, double y);

// The contour of the picked graphic run in the direction the directional point shows from
// the pick: an open one reversed when the point lies behind the pick, a closed one turned
// to begin with the element under the pick (reversed first when the point lies behind).
struct OrientedSource {
  Contour contour;
  int32_t element = 0;  // the element under the pick, in `contour`
  double hx = 0, hy = 0;  // where the probe met it
  bool closed = false;
};
std::optional<OrientedSource> OrientSource(Contour source, double xPick, double yPick, double xDir, double yDir);

// The whole contour of one graphic as the chain: oriented as above, a closed one started at
// the pick. Nothing when the pick is not on the contour.
std::optional<Contour> ChainFromSource(Contour source, double xPick, double yPick, double xDir, double yDir);

// A segment's length along its travel (a full circle's is its circumference), and how far
// along it from its start a point of it lies, as every chain walk reads them.
inline double SegmentLength(const Segment& s) { return cmdkit::PathLength(s); }
inline double AlongSegment(const Segment& s, double x, double y) { return cmdkit::DistanceAlong(s, x, y); }

// The point nearest after the start of `s` where one of `others` meets it (touching
// included, its end too), or nothing.
std::optional<geometry::Point> NearestContact(const Segment& s, const std::vector<const Contour*>& others);

// Where a point lies on a contour: at vertex `index` (the contour's end is vertex NumSegm),
// or inside segment `index`.
struct PlaceOnContour {
  int32_t index = 0;
  bool inside = false;
};
std::optional<PlaceOnContour> Locate(const Contour& c, double x, double y);

// Whether every segment of `a` lies on `b`: its start, its middle and its end (a graphic
// drawn under or over another, such as a drawn outline and the CAM contour joined on it).
bool LiesWhollyOn(const Contour& a, const Contour& b);

// The ways a chain at (x, y) can run along a contour that passes there: forwards (to its
// end, or round once when closed) and backwards, each starting at the point; in the order
// the branch arrows show them, backwards first at a vertex inside the contour.
struct WayAlong {
  Contour contour;
  bool backward = false;
};
std::vector<WayAlong> WaysAlong(const Contour& c, const PlaceOnContour& at, double x, double y);

// Makes a contour start at one of its points: a closed one turned to begin there, an open
// one without what lies before it. A point not on the contour changes nothing.
void RestartAt(Contour& c, double x, double y);

// The offset-side marker: the element under the pick (the chain's first when the pick lies
// farther than 0.1 from every element) moved towards the directional point by `shift`, and
// whether the directional point gives an offset side. It gives none when a
// circle of `radius` about it touches the chain, or when it lies exactly on the element's
// line or circle (which side it means is then unknown).
struct SideMark {
  Segment marker;
  bool offset = false;
};
SideMark MakeSideMark(const Contour& chain, double xPick, double yPick, double xDir, double yDir, double radius,
                      double shift);

// A direction arrow at the point (x, y) of a segment: a shaft of `length` along the segment
// from there (on an arc's or circle's circle in its sense, at most half round it, so it may
// run past an arc's end) and a head at the shaft's end along the travel there, 1.5 `unit`
// long and one `unit` wide.
struct ArrowShape {
  Segment shaft;
  std::array<geometry::Point, 3> head;  // the tip, the corner left of the travel, the right one
};
ArrowShape DirectionArrow(const Segment& s, double x, double y, double length, double unit);

// The side of an open chain the point lies on: 1 left of its travel, -1 right of it or on
// it (the nearest stretch decides, the chain extended straight beyond both ends). Written
// into the contour's ClickDirection too.
int16_t DefineClickDirection(Contour& c, double x, double y);

// The pieces one after the other; a closed result is started at the pick.
Contour JoinPieces(const std::vector<Contour>& pieces, double xPick, double yPick);

// The quarter arcs of radius r tangent to the chain at its start (ending there) and at its
// end (leaving there): left of the travel, or right when mirrored.
Segment LeadInArc(const Contour& chain, double r, bool mirror);
Segment LeadOutArc(const Contour& chain, double r, bool mirror);

// What the lead radius is read from: the selected tool's values (0 or "" when missing).
struct ToolShape {
  std::string subType, measure;
  double diameter = 0, angle = 0, top = 0, bottom = 0, flute = 0;
};
// The tool's cutting diameter in drawing units, which is the leads' radius.
double LeadRadius(ToolShape tool, const std::string& drawingUnit);

}  // namespace chainmillcmd
