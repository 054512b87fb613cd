#pragma once
// The geometry of the path milling command, on plain records: the lead arcs at the ends of
// the picked contour, the direction of travel where a probe through the pick crosses it
// (the path preview's arrow and its outline), the tool's effective diameter for the leads,
// and the Finish checks.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "AreaChecks.h"
#include "ContourRecords.h"
#include "CorePoint.h"
#include "NcJobStore.h"

namespace millingcmd {

// The side of a lead arc: to the left of the direction of travel, or mirrored to its right.
enum class LeadSide { Left, Right };

// A quarter circle of radius R that starts R behind the first segment's start and R to its
// side, and turns into that start tangent to the segment.
geometry::Segment LeadInArc(const geometry::Segment& first, double R, LeadSide side);
// A quarter circle that leaves the last segment's end tangentially and ends R further on
// and R to its side. After a line the line's direction is taken.
geometry::Segment LeadOutArc(const geometry::Segment& last, double R, LeadSide side);

// Where the path preview's arrow stands and which way it points (radians).
struct ArrowPlace {
  double x = 0, y = 0, theta = 0;
};
// The crossing of a probe through (px, py) with the contour (probes of growing length up to
// 1, at π/13), and the direction of travel there; nothing when no probe reaches it.
std::optional<ArrowPlace> PathDirectionAt(const geometry::Contour& contour, double px, double py);
// Starts a closed contour where the same probe crosses it (geometry::kPathPickStart): false
// when it starts there already, unchanged; true otherwise, also when no probe reaches it.
bool StartPathAtPick(geometry::Contour& contour, double px, double py);

// A point of the drawing's plane (the geometry core's point).
using PlanePoint = geometry::core::Point2;
// The arrow's outline (tail to tip 1, head 0.8 wide, shaft 0.3), scaled to `length`,
// turned to the arrow's direction and moved to its place.
std::vector<PlanePoint> ArrowOutline(const ArrowPlace& at, double length);
// The cross on the arrow's place: two strokes, each as its two ends.
std::array<std::array<PlanePoint, 2>, 2> CrossStrokes(const ArrowPlace& at, double length);

// The tool's effective diameter in drawing units for the lead arcs: a corner-rounding end
// mill's top diameter; a tapered end mill's top diameter from its flute and angle (a taper
// made up of bottom 0.5, flute 2.5 and 15° when it has no angle); a diameter of 0 takes the
// larger of top and bottom. A unit the unit table lacks is refused, named.
std::variant<double, cmdkit::UnitRefusal> MillingToolDiameter(const jobstore::CAMTool& tool,
                                                             const std::string& drawingUnit);
// The lead radius of a tool diameter: 1.1 times the tool's radius.
double LeadRadius(double toolDiameter);

// What Finish checks, read from the tool's properties.
struct MillingValues {
  double speed = 0, feed = 0, zFeed = 0, rapidZ = 0, clearZ = 0, materialTop = 0, finalDepth = 0;
};
enum class MillingCheck { SpeedZero, FeedZero, ZFeedZero, RapidBelowTop, ClearBelowTop, TopBelowDepth };
// The first check that fails in the order speed, feed, Z feed, rapid plane, clear plane,
// depth; a value that is not finite fails the first check that reads it.
std::optional<MillingCheck> FirstFailedMillingCheck(const MillingValues& v);

}  // namespace millingcmd
