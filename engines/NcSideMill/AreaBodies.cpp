// Pieces of the area engines' removed-material bodies: contours drawn as extruded
// polylines, and pieces united or cut out in one boolean.
#include "AreaBodies.h"

#include "Boolean3D.h"
#include "RunCleanup.h"

namespace sidemill {

using geometry::Contour;

host::GraphicPtr ExtrudedContour(Contour c, double thickness, double z, host::Graphics& scratch) {
  host::GraphicPtr g = geometry::ContourToPolyline(c, scratch);
  if (!g) return nullptr;
  if (z != 0) g->Move(0, 0, z);
  g->SetProperty("Thickness", thickness);
  g->SetProperty("Solid", int16_t{1});
  return g;
}

host::GraphicPtr CombineAll(solids::Boolean3D& server, host::GraphicPtr body,
                            const std::vector<host::GraphicPtr>& pieces, bool subtract) {
  std::vector<host::GraphicPtr> rest;
  for (const auto& g : pieces)
    if (g) rest.push_back(g);
  if (!body && !rest.empty()) {
    body = rest.front();
    rest.erase(rest.begin());
  }
  if (!body || rest.empty()) return body;
  server.SetSwitchA(true);
  server.SetSwitchB(true);
  host::GraphicPtr r;
  try {
    r = subtract ? server.SubtractAll(body, rest) : server.UnionAll(body, rest);
  } catch (...) {
  }
  return r ? r : body;
}

}  // namespace sidemill
