/*
 * Turns a hole tool and a depth into the removed material. HoleProfileOf draws half of the hole's
 * cross-section as points of depth u and radius r, and BuildHoleSolid revolves that profile at the
 * centres read from the block set. An empty point list is the signal between the two that there is
 * nothing to cut.
 */
#include "HoleSolid.h"
#include "MathConstants.h"

#include <algorithm>
#include <cmath>

namespace drilling {

enginekit::HoleProfile HoleProfileOf(const HoleTool& tool, double depth, HoleAxis axis) {
  enginekit::HoleProfile p;
  const double H = depth, A = tool.Angle, R = tool.Diameter / 2;
  // Written as a negated comparison so that a NaN depth also ends here.
  if (!(H >= 1e-6)) return p;
  const bool flat = std::fabs(std::sin(A)) < 0.001;
  // The cotangent of the half tip angle: how far the cone reaches per unit of radius.
  double c = 0;
  auto& v = p.points;
  if (tool.SubType == "Counterbore/Spotface") {
    const double pd = tool.PilotDiameter / 2, pl = tool.PilotLength;
    // When the hole is shallower than the pilot, only the pilot enters the material and the wide
    // step is left out.
    if (H >= pl)
      v = {{0, 0}, {0, R}, {H - pl, R}, {H - pl, pd}, {H, pd}, {H, 0}};
    else
      v = {{0, 0}, {0, pd}, {H, pd}, {H, 0}};
  } else if (tool.SubType == "Taper Reamer") {
    const double b = tool.BottomDiameter / 2;
    // The radius grows from the bottom up: with b = 4, tan(A / 2) = 0.05 and H = 20 it is 5 at the
    // top.
    v = {{0, 0}, {0, b + std::tan(A / 2) * H}, {H, b}, {H, 0}};
  } else if (flat) {
    v = {{0, 0}, {0, R}, {H, R}, {H, 0}};
  } else {
    // For a 118 degree tip c is about 0.6009, so a radius of 5 has a cone 3.0043 long and the full
    // width ends at 16.9957 in a hole 20 deep. At depth 2 only the cone cuts, and its radius at
    // the top is 2 / c = 3.3286.
    c = std::tan(kcam::kFullPi / 2 - A / 2);
    if (H - R * c > 1e-6)
      v = {{0, 0}, {0, R}, {H - R * c, R}, {H, 0}};
    else
      v = {{0, 0}, {0, H / c}, {H, 0}};
  }
  double widest = 0;
  for (const auto& q : v) widest = std::max(widest, q.r);
  if (!(widest > 1e-9) || !std::isfinite(widest)) {
    v.clear();
    return p;
  }
  if (axis == HoleAxis::Boring) {
    p.axisStart = -1;
    p.axisEnd = H + 1;
  } else {
    p.axisStart = 0;
    // c is still 0 for the kinds without a cone, so their axis ends at H + 1.
    p.axisEnd = H + R * c + 1;
  }
  return p;
}

host::GraphicPtr BuildHoleSolid(jobstore::CAMBlockSet& blockSet, solids::Boolean3D* server,
                                const HoleTool& tool, double topZ, double finalZ, HoleAxis axis) {
  const auto profile = HoleProfileOf(tool, topZ - finalZ, axis);
  if (profile.points.empty()) return nullptr;
  auto contours = blockSet.ContourGraphics();
  if (!contours || contours->Count() < 1) return nullptr;
  std::vector<enginekit::CircleParam> centres;
  enginekit::ReadCircleParams(*contours, centres);
  auto graphic = blockSet.GetGraphic();
  auto drawing = graphic ? graphic->Drawing() : nullptr;
  if (!drawing) return nullptr;
  auto body = enginekit::RevolveAtCentres(*drawing, server, profile, centres, topZ,
                                          enginekit::HolePlacement::United);
  if (body) {
    body->SetName("RemovedMaterial");
    body->SetPenColor(enginekit::kHoleBodyPen);
  }
  return body;
}

}  // namespace drilling
