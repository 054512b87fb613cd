#include "HoleBody.h"

#include <vector>

#include "Boolean3D.h"
#include "ContourGeometry.h"
#include "RemovedMaterialDisplay.h"
#include "Solids.h"

namespace enginekit {

host::GraphicPtr RevolveOverHoles(host::Drawing& drawing, std::span<const ProfilePoint> profile,
                                  double axisLength, double zTop,
                                  std::span<const CircleParam> centres, solids::Boolean3D& server) {
  if (centres.empty() || profile.size() < 3 || !(axisLength > 0)) return nullptr;
  std::vector<host::GraphicPtr> made;
  host::GraphicPtr result;
  try {
    // The profile lies in the XZ plane of the spin: x along the axis, y off it; the spin is
    // then turned so that its axis points down, its start at the origin.
    auto spin = drawing.AddFreeGraphic("WFW40SPIN");
    made.push_back(spin);
    spin->SetProperty("Solid", int16_t{1});
    auto outline = spin->Graphics().Add(11);
    for (const auto& p : profile) outline->Vertices().Add(p.along, p.radius, 0);
    outline->Vertices().Close();
    outline->SetPenWidth(0);
    spin->Vertices().Add(0, 0, 0);
    spin->Vertices().Add(axisLength, 0, 0);
    spin->Rotate(geometry::kHalfPi, 0, 1, 0);
    spin->Move(0, 0, zTop);
    if (!solids::IsSolid(*spin)) throw std::runtime_error("the profile gives no solid");

    std::vector<host::GraphicPtr> copies;
    for (const auto& c : centres) {
      auto copy = spin->Duplicate();
      made.push_back(copy);
      copy->Move(c.xc, c.yc, 0);
      copies.push_back(copy);
    }
    result = copies.front();
    if (copies.size() > 1) {
      // Every piece is consumed by the union; the pieces it leaves out are deleted below.
      server.SetSwitchA(true);
      server.SetSwitchB(true);
      const std::vector<host::GraphicPtr> rest(copies.begin() + 1, copies.end());
      if (auto united = server.UnionAll(result, rest)) result = united;
    }
  } catch (...) {
    result = nullptr;
  }
  for (const auto& g : made)
    if (g != result && g->InDrawing()) g->Delete();
  if (!result) return nullptr;
  result->SetName("RemovedMaterial");
  result->SetPenColor(kRemovedMaterialPen);
  return result;
}

}  // namespace enginekit
