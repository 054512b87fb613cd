// Pieces of the area engines' removed-material bodies united or cut out in one boolean.
#include "AreaBodies.h"

#include "Boolean3D.h"

namespace sidemill {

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
  // A boolean that gives no result leaves the first body for the whole; one that fails
  // raises its failure, as the first body alone would be a part of the removed material.
  host::GraphicPtr r = subtract ? server.SubtractAll(body, rest) : server.UnionAll(body, rest);
  return r ? r : body;
}

}  // namespace sidemill
