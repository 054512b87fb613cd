#pragma once
// The bodies of holes: one half cross-section revolved about its axis, stood upright under
// the material top and repeated on every hole centre, either united into one solid or
// gathered under one group. Drilling, boring, tapping and thread milling build their
// removed material this way.
#include <span>
#include <vector>

#include "Drawing.h"
#include "EnginePlumbing.h"

namespace solids {
class Boolean3D;
}

namespace enginekit {

inline constexpr int32_t kHoleBodyPen = 0x00FF00;  // green

// A closed half cross-section: u the depth below the material top, r the distance from the
// axis. Its first and last points lie on the axis (r = 0).
struct HoleProfile {
  struct Point {
    double u = 0, r = 0;
  };
  std::vector<Point> points;
  // The axis of revolution, from u = axisStart to u = axisEnd.
  double axisStart = -1, axisEnd = 0;
};

enum class HolePlacement {
  United,  // one solid: the lone spin (with its profile child) or the union of the copies
  Grouped  // a group graphic (kind 7) with one spin per centre, no boolean
};

// The profile revolved (a "WFW40SPIN" with "Solid" 1, green, the profile as its child, pen
// width 0), turned so that u runs down from `topZ`, and placed on every centre. The copies
// of a united body go through one multi-argument union; a copy whose union fails is left
// out. Everything is built under a free container that is deleted before the call ends, so
// the drawing holds nothing more than the returned free graphic. Null, with nothing left
// behind, without centres or without a server (United, more than one centre); a profile or
// union that fails raises its failure, with nothing left behind.
host::GraphicPtr RevolveAtCentres(host::Drawing& drawing, solids::Boolean3D* server,
                                  const HoleProfile& profile, std::span<const CircleParam> centres,
                                  double topZ, HolePlacement placement);

// The thread-milling form: the profile as (along the axis down from the top, off the axis),
// the axis running from `zTop` down to zTop - axisLength, the copies united. The result is
// named "RemovedMaterial" and green; null when no solid could be made or `axisLength` is not
// positive.
struct ProfilePoint {
  double along = 0, radius = 0;
};
host::GraphicPtr RevolveOverHoles(host::Drawing& drawing, std::span<const ProfilePoint> profile,
                                  double axisLength, double zTop,
                                  std::span<const CircleParam> centres, solids::Boolean3D& server);

}  // namespace enginekit
