/*
 * Turns a source graphic into the signature its ties keep, and reads the list of sources from a
 * joined contour. Vertices in drawing coordinates are summed into one number, and a two-vertex
 * graphic adds its angle. The result is built in a local and moved to the caller once it proves
 * finite, so a failed measurement leaves the caller's signature as it was.
 */
#include "JoinTieData.h"

#include <cmath>

#include "ContourGeometry.h"
#include "JoinTies.h"
#include "ParseIdList.h"

namespace jointie {

namespace {

constexpr const char* kPointKind = "WFW30POINT";
constexpr const char* kCentreName = "Center";
// Two vertices nearer than this in the plane give no direction.
constexpr double kLeastDirection = 1e-6;

double Fingerprint(const std::vector<host::Point3>& pts) {
  // The caller has already turned away an empty list, on which front() would be undefined.
  const host::Point3& r = pts.front();
  double sum = 0;
  for (const auto& p : pts) {
    sum += std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z);
    sum += std::fabs(p.x - r.x) + std::fabs(p.y - r.y) + std::fabs(p.z - r.z);
  }
  return sum;
}

// The direction of a two-vertex graphic in its own coordinates, 0 when its ends meet.
double Direction(host::Graphic& g) {
  const auto own = ties::VertexPoints(g, false);
  const double dx = own[1].x - own[0].x, dy = own[1].y - own[0].y;
  const double d = std::hypot(dx, dy);
  return d > kLeastDirection ? geometry::AngleFromSinCos(dy / d, dx / d) : 0;
}

}  // namespace

bool MeasureJoinSource(host::Graphic& g, ties::Signature& out) {
  const auto pts = ties::VertexPoints(g, true);
  if (pts.empty()) return false;
  ties::Signature s;
  s.hasXy = true;
  s.xc = pts[0].x;
  s.yc = pts[0].y;
  s.zc = pts[0].z;
  for (const auto& p : pts) {
    s.xy.push_back(p.x);
    s.xy.push_back(p.y);
  }
  const bool centre = g.TypeName() == kPointKind && g.Name() == kCentreName;
  if (!centre) {
    s.xyLen = Fingerprint(pts);
    // (0, 0)-(3, 4) and (0, 0)-(3, -4) both sum to 14; the angle tells them apart.
    if (pts.size() == 2) s.xyLen += Direction(g);
  }
  if (!ties::IsFinite(s)) return false;
  out = std::move(s);
  return true;
}

std::vector<int32_t> JoinSourceIds(const host::Graphic& joined) {
  std::vector<int32_t> ids;
  int32_t count = 0;
  if (!geometry::ParseIdList(cmdkit::JoinIdsText(joined), ids, count, geometry::FinalRun::Skipped) || count == 0)
    return {};
  return ids;
}

}  // namespace jointie
