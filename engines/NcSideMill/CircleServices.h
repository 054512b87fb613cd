#pragma once
// The side engine's circle services: the circular pocket and boss dispatch over the
// job's circles and the entry moves of their chains.
#include <memory>

#include "CircleBuilders.h"
#include "MillSide.h"

namespace sidemill {

// Reads the circles of a job and runs the builder their count and the boundary kind
// choose. Not registered with the object factory.
class CirclePocket {
 public:
  explicit CirclePocket(CircleOptions options = {}) : options_(options) {}
  // One circle: "Pocket" or "Boss"; two circles: "Pocket" (ring) or "Boss". `stepover`
  // serves the boss builders. False when no builder matches, a circle could not be read
  // (none) or the builder refuses; contsFirst1 is then unchanged.
  bool Circle_Pocket_Boss(const std::string& typeBoundary, double toolDiameter,
                          const std::vector<std::optional<CircleData>>& circles,
                          int16_t directionOfCut, bool finishExist, double thickFinish,
                          double stepover, geometry::Contours& contsFirst1,
                          geometry::Contour& contSpiral);
  // The region the last built chain clears (for the entry ramp).
  const CircleRegion& Region() const { return region_; }

 private:
  CircleOptions options_;
  CircleRegion region_;
};

class CircleSideServices : public SideServices {
 public:
  com::Expected<CircleChain> Circle_Pocket_Boss(
      const std::string& typeBoundary, double toolDiameter,
      const std::vector<std::optional<CircleData>>& circles, int16_t directionOfCut,
      bool finishExist, double thickFinish, double stepover) override;
  com::Expected<geometry::Contour> MakeCircleEntry(const AreaParams& area,
                                                   const CircleRegion& region,
                                                   const geometry::Contour& contSpiral) override;
  // The side contour's stretches, the walls offset with their lead arcs, the open sides
  // trimmed and routed round islands. Any failure fails with message 117.
  com::Expected<SideBorderPaths> BuildSideBorders(const AreaParams& area,
                                                  const ContourLists& lists) override;

  // The removed-material body and its display (RemovedBody.h).
  bool ShowRemovedMaterial(MillSide& engine, jobstore::CAMBlockSet& camBSet, const SideJob& job,
                           const SidePlan& plan) override;
  bool RestorePartBlank(MillSide& engine, jobstore::CAMBlockSet& camBSet) override;
  host::GraphicPtr RemovedBodySide(MillSide& engine, jobstore::CAMBlockSet& camBSet,
                                   const SideJob& job, const SidePlan& plan) override;
};

}  // namespace sidemill
