#pragma once
// What the area-milling engines (side and pocket milling) share beside the area
// trajectories and the circle builders: the working values their checks fill and their
// path builders read, and the contour steps of their intake and passes.
#include <cstdint>
#include <optional>
#include <string>

#include "BorderStretch.h"
#include "ContourGeometry.h"
#include "ContourRecords.h"
#include "ContourRoles.h"

// The contour records and role names every source of the area-milling engines works with.
namespace areamill {
namespace contype = geometry::contype;
using geometry::Contour;
using geometry::ContourRole;
using geometry::Contours;
using geometry::HasRole;
using geometry::RoleText;
}  // namespace areamill

namespace sidemill {

using namespace areamill;

// The pi every area-milling computation uses, and twice it.
inline constexpr double kPi = geometry::kPi;
inline constexpr double k2Pi = geometry::kTwoPi;

// The values the checks and the tool reader fill and the path builders read.
struct WorkValues {
  double WorkRapidZ = 0, WorkClearZ = 0, WorkMaterialTopZ = 0, WorkFinalZ = 0, WorkTotalDepth = 0,
         WorkDepthPerPass = 0, WorkStepover = 0, WorkFinishThickness = 0, WorkToolDiameter = 0;
  bool WorkFinishPass = false;
  std::string WorkEntryCode;
  double StepoverWork = 0;
  int16_t CutDirectionSign = 1;
  std::string TrajectoryCode;  // empty on a new engine
  double MaxArcAngle = 0;      // radians
  std::string MachiningKind;   // "Boss", "Side" or "Pocket"
};

// The trajectory code of a "CAM_MillTrajectoryType" text; nothing for a text that names no
// trajectory.
inline std::optional<std::string> TrajectoryCodeOf(const std::string& type) {
  if (type == "Spiral") return "Spiral";
  if (type == "Horizontal Zig-Zag") return "HorStraight";
  if (type == "Vertical Zig-Zag") return "VerStraight";
  return std::nullopt;
}

// Contour steps of the intake.
// Turns a closed contour so that it starts at the point of its outline nearest (x, y),
// splitting the first or last segment there when that point lies inside it. D, the tool
// diameter, scales the cut lines that find the point. A contour without segments is left
// as it is.
void SetContourStartPoint(geometry::Contour& cont, double x, double y, double D);
// Unites island passes that cross, cuts island passes out of the outer and run-together
// passes they cross, retires passes closed around an island, removes what was replaced
// and turns every untaken contour counter-clockwise. False when a union of finish passes
// enclosed a hole.
bool MergeOverlappingContours(geometry::Contours& set);
// True when the passes `after`, made from the passes `before` at a distance larger than
// the tool radius, leave material uncut between them: a point just beyond the tool radius
// inside a pass of `before` that no pass of `after` comes within the tool radius of.
bool PassesLeaveBand(geometry::Contours before, geometry::Contours after, double radius);
// Distance of (x, y) from a line or arc of a pass; a circle counts as its whole round.
double DistanceToPassSegment(const geometry::Segment& s, double x, double y);
// A contour that is one "Circle" becomes two half arcs, split at the point opposite its
// start (the geometry library's).
using geometry::SplitCircleIntoHalves;

}  // namespace sidemill
