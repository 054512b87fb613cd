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
  host::GraphicPtr r;
  try {
    r = subtract ? server.SubtractAll(body, rest) : server.UnionAll(body, rest);
  } catch (const std::exception&) {
    // As a boolean that gives no result: the first body stands for the whole.
  }
  return r ? r : body;
}

}  // namespace sidemill
