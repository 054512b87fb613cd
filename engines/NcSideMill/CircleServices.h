#pragma once
// The side engine's circle services: the circular pocket and boss dispatch over the
// job's circle graphics and the entry moves of their chains.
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
  // serves the boss builders. False when no builder matches, a circle cannot be read or
  // the builder refuses; contsFirst1 is then unchanged.
  bool Circle_Pocket_Boss(const std::string& typeBoundary, double toolDiameter,
                          host::GraphicSet& grSet, int16_t directionOfCut, bool finishExist,
                          double thickFinish, double stepover, geometry::Contours& contsFirst1,
                          geometry::Contour& contSpiral);
  // The region the last built chain clears (for the entry ramp).
  const CircleRegion& Region() const { return region_; }

 private:
  CircleOptions options_;
  CircleRegion region_;
};

// Reads a circle graphic of a drawing: vertex 0 the centre, vertex 1 a point on it. False
// for a graphic outside a drawing, with fewer than two vertices, a zero radius or values
// that are not finite.
bool ReadCircleGraphic(const host::Graphic& g, CircleData& out);

class CircleSideServices : public SideServices {
 public:
  bool Circle_Pocket_Boss(MillSide& engine, const std::string& typeBoundary, double toolDiameter,
                          host::GraphicSet& grSet, int16_t directionOfCut, bool finishExist,
                          double thickFinish, geometry::Contours& contsFirst,
                          geometry::Contour& contSpiral) override;
  bool MakeCircleEntry(MillSide& engine, const geometry::Contour& contSpiral,
                       geometry::Contour& path) override;
  // Empties the side-border list and the border path, then lists the side contour's
  // stretches. The wall offsets that would close the border path are not made here, so
  // the run is refused with message 117 and nothing stale is left for the passes.
  bool BuildSideBorders(MillSide& engine) override;

  // The depth levels of the last entry.
  const std::vector<double>& DepthLevels() const { return depthLevels_; }

 private:
  CircleRegion region_;
  std::vector<double> depthLevels_;
};

}  // namespace sidemill
