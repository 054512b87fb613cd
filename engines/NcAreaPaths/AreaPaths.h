#pragma once
// What the area-milling engines (side and pocket milling) share beside the area
// trajectories and the circle builders: the working values their checks fill and their
// path builders read, and the contour steps of their intake and passes.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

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
// enclosed a hole. A boolean that fails raises its cause.
bool MergeOverlappingContours(geometry::Contours& set);
// True when the passes `after`, made from the passes `before` at a distance larger than
// the tool radius, leave material uncut between them: a point just beyond the tool radius
// inside a pass of `before` that no pass of `after` comes within the tool radius of.
bool PassesLeaveBand(geometry::Contours before, geometry::Contours after, double radius);
// The first passes of the first generation `set` into `first` (emptied first): every pass
// but the outer base outlines, its kind cut back to "External" or "Internal" (an island's
// base outline keeps its own).
void CollectFirstPasses(const Contours& set, Contours& first);
// The check that a generation of offset passes leaves no band uncut. A generation whose step
// exceeds the tool radius can leave a band uncut where its passes run into each other or fall
// away; it is then made again at the step of the last pass, which no band survives.
class BandGuard {
 public:
  explicit BandGuard(double toolDiameter) : D_(toolDiameter) {}
  // Whether the generation about to be made from `set` at `step` is checked (`may`: the
  // builder checks this generation at all); the set is then kept as it is.
  bool Watch(bool may, double step, const Contours& set) {
    const bool watched = may && redoAt_ == 0 && step + 1e-5 > D_ / 2 + 0.005;
    if (watched) before_ = set;
    return watched;
  }
  // The offset distance of a generation made again; 0 for one made the first time.
  double RedoAt() const { return redoAt_; }
  // After a checked generation, whose passes stand in `set` from `made` on: true, with the
  // set put back as it was, when it leaves a band uncut and is to be made again.
  bool Redo(Contours& set, int32_t made) {
    Contours was, after;
    for (int32_t i = 0; i < made; ++i)
      if (!before_.Cont[i].TakePart) was.AddContour(before_.Cont[i]);
    for (int32_t i = made; i < set.NumCont; ++i) after.AddContour(set.Cont[i]);
    if (!PassesLeaveBand(std::move(was), std::move(after), D_ / 2)) return false;
    set = std::move(before_);
    redoAt_ = D_ / 2.1;
    return true;
  }
  // The generation stands: the next one is made at its own step.
  void Keep() { redoAt_ = 0; }

 private:
  double D_;
  Contours before_;
  double redoAt_ = 0;
};
// Distance of (x, y) from a line or arc of a pass; a circle counts as its whole round.
double DistanceToPassSegment(const geometry::Segment& s, double x, double y);
// A contour that is one "Circle" becomes two half arcs, split at the point opposite its
// start (the geometry library's).
using geometry::SplitCircleIntoHalves;

}  // namespace sidemill
