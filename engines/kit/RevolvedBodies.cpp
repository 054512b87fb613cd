/*
 * Revolves a closed half outline into the solid of one hole and repeats it at the hole centres, as
 * a group of copies or as one united solid. RevolveOverHoles only reshapes its arguments and names
 * the result; RevolveAtCentres does the work, with UprightSpin making the first body at the
 * origin. Everything grows inside a scratch container that is deleted on both the normal and the
 * failing path, so a result still inside it has to go through Detach first.
 */
#include "RevolvedBodies.h"

#include <cmath>

#include "Boolean3D.h"
#include "ContourGeometry.h"

namespace enginekit {

namespace {

// The spin of the profile, upright under topZ at the origin, in `scratch`.
host::GraphicPtr UprightSpin(host::Graphics& scratch, const HoleProfile& profile, double topZ) {
  auto outline = scratch.Add(11);
  auto& v = outline->Vertices();
  // Depth goes on x and radius on y, so the profile is revolved about the x axis and only then
  // stood upright.
  for (const auto& p : profile.points) v.Add(p.u, p.r, 0);
  v.Close();
  outline->SetPenWidth(0);
  auto spin = scratch.Add("WFW40SPIN");
  spin->SetProperty("Solid", int16_t{1});
  spin->Graphics().AddGraphic(outline);
  spin->Vertices().Add(profile.axisStart, 0, 0);
  spin->Vertices().Add(profile.axisEnd, 0, 0);
  spin->SetPenColor(kHoleBodyPen);
  // A quarter turn about +y takes the u direction down to -z.
  spin->Rotate(geometry::kHalfPi, 0, 1, 0);
  // Comes after the turn: a profile point at u = 5 lies at z = -5 by then, and with topZ = 20 it
  // ends at z = 15.
  spin->Move(0, 0, topZ);
  return spin;
}

// Takes the graphic out of the container, a free graphic of the drawing.
host::GraphicPtr Detach(const host::GraphicPtr& g) {
  if (g->Parent()) g->Parent()->Graphics().Remove(g->Index());
  return g;
}

}  // namespace

host::GraphicPtr RevolveAtCentres(host::Drawing& drawing, solids::Boolean3D* server,
                                  const HoleProfile& profile, std::span<const CircleParam> centres,
                                  double topZ, HolePlacement placement) {
  if (centres.empty() || profile.points.size() < 3) return nullptr;
  // A single centre needs no union, so a null server is accepted there, and for a group too.
  if (placement == HolePlacement::United && centres.size() > 1 && !server) return nullptr;
  host::GraphicPtr container;
  host::GraphicPtr body;
  try {
    container = drawing.AddFreeGraphic("GRAPHIC", 7);
    auto& scratch = container->Graphics();
    auto spin = UprightSpin(scratch, profile, topZ);
    if (placement == HolePlacement::Grouped) {
      auto group = scratch.Add(7);
      for (const auto& c : centres) {
        // The spin stays at the origin, so each centre is directly the offset of its copy; the
        // spin itself is deleted with the container.
        auto copy = spin->Duplicate();
        copy->Move(c.xc, c.yc, 0);
        group->Graphics().AddGraphic(copy);
      }
      body = Detach(group);
    } else if (centres.size() == 1) {
      spin->Move(centres[0].xc, centres[0].yc, 0);
      body = Detach(spin);
    } else {
      std::vector<host::GraphicPtr> copies;
      copies.reserve(centres.size() - 1);
      for (size_t k = 1; k < centres.size(); ++k) {
        auto copy = spin->Duplicate();
        copy->Move(centres[k].xc, centres[k].yc, 0);
        copies.push_back(copy);
      }
      // The spin serves as the first hole and moves only after the copies are taken. Moved
      // earlier, its offset would add to theirs: with centres at x = 10 and 30 the second hole
      // would land at 40.
      spin->Move(centres[0].xc, centres[0].yc, 0);
      server->SetSwitchA(false);
      server->SetSwitchB(false);
      body = server->UnionAll(spin, copies);
      // No copy united: the first hole alone.
      if (!body) body = Detach(spin);
    }
  } catch (const std::exception&) {
    // No half-made body left behind; the failure goes on to the display, which reports it.
    if (body && body->InDrawing() && body->IsFree()) body->Delete();
    if (container && container->InDrawing()) container->Delete();
    throw;
  }
  if (container && container->InDrawing()) container->Delete();
  return body;
}

host::GraphicPtr RevolveOverHoles(host::Drawing& drawing, std::span<const ProfilePoint> profile,
                                  double axisLength, double zTop,
                                  std::span<const CircleParam> centres, solids::Boolean3D& server) {
  // Written as a negation so that a NaN length is turned away as well.
  if (!(axisLength > 0)) return nullptr;
  HoleProfile hole;
  hole.points.reserve(profile.size());
  for (const auto& p : profile) hole.points.push_back({p.along, p.radius});
  hole.axisStart = 0;
  hole.axisEnd = axisLength;
  auto body = RevolveAtCentres(drawing, &server, hole, centres, zTop, HolePlacement::United);
  if (body) body->SetName("RemovedMaterial");
  return body;
}

}  // namespace enginekit
