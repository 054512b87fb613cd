#include "MillToolBody.h"

#include <cmath>
#include <string>

#include "CAMProps.h"
#include "ComError.h"
#include "Drawing.h"
#include "MathConstants.h"
#include "ProfileWalk.h"
#include "ToolBodies.h"

namespace cutsim {

namespace {

using kcam::kPi;
// A drill point whose |sin A| is below this is drawn flat (A = pi).
constexpr double kFlatPointSine = 0.01;
// The teeth a tap body shows, whatever its length.
constexpr int kTapTeeth = 4;
// The lathe tools that have a body.
constexpr const char* kLatheBodies[] = {"Groove", "Turning", "Cut", "Threading", "Twist Drill"};

// The values a profile reads, named as in the tool table.
struct ProfileSizes {
  double D, R, L, F, r, A, P, Pd, Pl, Td, Bd;
};

ProfileSizes SizesOf(const SimulatorState& s) {
  const double D = s.SimToolDiameter;
  return {D, D / 2, s.SimToolLength, s.SimFluteLength, s.SimCornerRadius, s.SimPointAngle, s.SimPitch,
          s.SimPilotDiameter, s.SimPilotLength, s.SimTopDiameter, s.SimBottomDiameter};
}

// Closes a profile back to the tip along the axis.
geometry::Contour Closed(PenWalk& w) {
  w.LineTo(0, 0);
  return w.c;
}

// The plain cylinder of D and L: every sub-type without a row of its own.
geometry::Contour Cylinder(const ProfileSizes& z) {
  PenWalk w(0, 0);
  w.LineTo(0, z.R);
  w.LineTo(z.L, z.R);
  w.LineTo(z.L, 0);
  return Closed(w);
}

geometry::Contour Tapered(const ProfileSizes& z) {
  PenWalk w(0, 0);
  w.LineTo(0, z.Bd / 2);
  w.LineTo(z.F, z.Td / 2);
  if (z.L > z.F) {
    w.LineTo(z.L, z.Td / 2);
    w.LineTo(z.L, 0);
  } else {
    w.LineTo(z.F, 0);
  }
  return Closed(w);
}

geometry::Contour Tap(const ProfileSizes& z) {
  const double Rm = z.R - std::sin(kPi / 3) * z.P;
  PenWalk w(0, 0);
  for (int k = 0; k < kTapTeeth; ++k) {
    w.LineTo(k * z.P, Rm);
    w.LineTo(k * z.P + z.P / 2, z.R);
  }
  w.LineTo(kTapTeeth * z.P, z.R);
  w.LineTo(z.L, Rm);
  w.LineTo(z.L, 0);
  return Closed(w);
}

geometry::Contour RoundedEnd(const ProfileSizes& z, const std::string& subType) {
  PenWalk w(0, 0);
  if (subType == "Ball End Mill") {
    w.ArcTo(z.R, 0, z.R, z.R, z.R, -1);
  } else if (subType == "Bull Nose End Mill") {
    w.LineTo(0, z.R - z.r);
    w.ArcTo(z.r, z.R - z.r, z.r, z.R, z.r, -1);
  } else {  // corner rounding: the corner is cut away by a concave quarter circle
    w.LineTo(0, z.R - z.r);
    w.ArcTo(0, z.R, z.r, z.R, z.r, 1);
  }
  w.LineTo(z.L, z.R);
  w.LineTo(z.L, 0);
  return Closed(w);
}

geometry::Contour ProfileOfSubType(SimulatorState& s, const ProfileSizes& z) {
  const std::string& t = s.SimToolSubType;
  if (t == "Ball End Mill" || t == "Bull Nose End Mill" || t == "Corner Rounding End Mill")
    return RoundedEnd(z, t);
  if (t == "Taper Reamer" || t == "Tapered End Mill") return Tapered(z);
  if (t == "Countersink/Chamfer" || t == "Countersink" || t == "Twist Drill" || t == "Spot Drill") {
    if (std::fabs(std::sin(s.SimPointAngle)) < kFlatPointSine) s.SimPointAngle = kPi;
    PenWalk w(0, 0);
    w.LineTo(z.R * std::tan(kPi / 2 - s.SimPointAngle / 2), z.R);
    w.LineTo(z.L, z.R);
    w.LineTo(z.L, 0);
    return Closed(w);
  }
  if (t == "Counterbore/Spotface") {
    PenWalk w(0, 0);
    w.LineTo(0, z.Pd / 2);
    w.LineTo(z.Pl, z.Pd / 2);
    w.LineTo(z.Pl, z.R);
    w.LineTo(z.L, z.R);
    w.LineTo(z.L, 0);
    return Closed(w);
  }
  if (t == "Tapping Head" || t == "Tap") return Tap(z);
  if (t == "Dovetail Cutter" || t == "Angle Cutter") {
    PenWalk w(0, 0);
    w.LineTo(0, z.Bd / 2);
    w.LineTo(z.F, z.Td / 2);
    const double neck = t == "Angle Cutter" ? z.Td / 4 : z.Td / 2;
    if (z.F + z.Td > z.L) {
      if (t == "Angle Cutter") w.LineTo(z.F, neck);
      w.LineTo(z.F + z.Td, neck);
      w.LineTo(z.F + z.Td, 0);
    } else {
      w.LineTo(z.F, 0);
    }
    return Closed(w);
  }
  if (t == "Tee Slot Cutter") {
    PenWalk w(0, 0);
    w.LineTo(0, z.R);
    w.LineTo(z.F, z.R);
    if (z.L > z.F) {
      w.LineTo(z.F, z.D / 4);
      w.LineTo(z.L, z.D / 4);
      w.LineTo(z.L, 0);
    } else {
      w.LineTo(z.F, 0);
    }
    return Closed(w);
  }
  return Cylinder(z);
}

bool PositiveFinite(double v) { return std::isfinite(v) && v > 0; }

// The revolved body of a profile, its tip on the origin and its axis along +Z; null and
// nothing left in the drawing when the host cannot make it.
host::GraphicPtr Revolve(geometry::Contour& profile, double length, host::Graphics& graphics) {
  auto outline = MakeToolProfilePolyline(profile, graphics);
  if (!outline) return nullptr;
  outline->SetPenWidth(0);
  auto spin = graphics.Add("WFW40SPIN");
  try {
    spin->SetProperty("Solid", com::Variant(0));
    spin->Graphics().AddGraphic(graphics.Remove(outline->Index()));
    spin->Vertices().Add(0, 0, 0);
    spin->Vertices().Add(length, 0, 0);
    spin->Update();
    spin->Rotate(-kPi / 2, 0, 1, 0, 0, 0, 0);
  } catch (const std::exception&) {
    // The body is not made: take away what was added, so the drawing is as it was.
    if (outline->InDrawing()) outline->Delete();
    spin->Delete();
    throw;
  }
  return spin;
}

host::GraphicPtr LatheBody(SimulatorState& s, const LatheBodyMaker& make) {
  bool known = false;
  for (const char* t : kLatheBodies) known = known || s.SimToolSubType == t;
  if (!known) return nullptr;
  auto body = make ? make(s) : CreateToolGraphic(s).CreateToolContour();
  if (!body) return nullptr;
  const host::Box3 box = body->BoundingBox();
  const double ex = std::fabs(box.min.x - box.max.x), ey = std::fabs(box.min.y - box.max.y);
  s.SimToolDiameter = ex > ey ? ey / 2 : ex / 2;
  return body;
}

}  // namespace

geometry::Contour MillingToolProfile(SimulatorState& s) {
  const ProfileSizes z = SizesOf(s);
  if (!PositiveFinite(z.D) || !PositiveFinite(z.L)) return {};
  bool sound = false;
  geometry::Contour profile;
  try {
    profile = ProfileOfSubType(s, z);
    sound = OutlineIsSound(profile);
  } catch (const com::ComError& e) {
    // A point that is not a finite number, which the geometry refuses as an argument: the
    // plain cylinder stands in. Any other failure ends the run with its cause.
    if (e.Hr() != com::E_INVALIDARG) throw;
    sound = false;
  }
  if (sound) return profile;
  try {
    geometry::Contour cylinder = Cylinder(z);
    return OutlineIsSound(cylinder) ? cylinder : geometry::Contour{};
  } catch (const com::ComError& e) {
    if (e.Hr() != com::E_INVALIDARG) throw;
    return {};  // D or L not finite, as the geometry refuses it: no body
  }
}

void BuildToolBody(SimulatorState& s, const LatheBodyMaker& latheBody) {
  s.SimToolBody = nullptr;
  if (!s.SimDrawingGraphics) return;
  host::GraphicPtr body;
  if (s.SimLatheMachine) {
    body = LatheBody(s, latheBody);
  } else {
    geometry::Contour profile = MillingToolProfile(s);
    if (profile.NumSegm > 0) {
      try {
        body = Revolve(profile, s.SimToolLength, *s.SimDrawingGraphics);
      } catch (const std::exception&) {
        // A profile that gives no solid (the four teeth of a tap shorter than them run past
        // its end and back): the plain cylinder of D and L stands in, as for an absurd one.
        // A cylinder the host cannot revolve either is its failure: Revolve took away what
        // it added, and the window's line tells why the tool shows no body.
        geometry::Contour cylinder = Cylinder(SizesOf(s));
        if (OutlineIsSound(cylinder)) body = Revolve(cylinder, s.SimToolLength, *s.SimDrawingGraphics);
      }
    }
  }
  if (!body) return;
  body->SetLayer(camprops::SimulationLayer());
  body->SetProperty("PenWidth", com::Variant(0.0));
  s.SimToolBody = body;
}

}  // namespace cutsim
