#include "ToolBodies.h"

#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "Boolean2D.h"
#include "CAMProps.h"
#include "Application.h"
#include "ComError.h"
#include "ContourGeometry.h"
#include "HostReport.h"
#include "DefineIntersections.h"
#include "Drawing.h"
#include "Lingo.h"
#include "MathConstants.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"
#include "ProfileWalk.h"
#include "TryConvert.h"
#include "RunCleanup.h"

namespace cutsim {

namespace {

constexpr double kProfileTol = 1e-5;   // closing gap and least drawn line
constexpr double kLeastRadius = 1e-6;  // arcs of no larger radius and short chord are dropped
constexpr double kLargestCoordinate = 1e6;
using kcam::kHalfPi;
using kcam::kPi;

// Reads one field; a property that is missing or does not convert leaves it as it was.
// The body is a picture of the tool: the engines refuse a tool whose values cannot be read,
// so no toolpath cut with such a tool reaches the simulator.
template <class T, class Convert>
bool LoadField(const ToolPropertyReader& read, std::string_view key, T& field, Convert convert) {
  try {
    const com::Variant v = read(key);
    if (!v.IsEmpty() && !v.IsNull()) field = convert(v);
    return true;
  } catch (const com::ComError& e) {
    // As above: the default shape stands in, and the key is told. A tool that cannot be
    // read at all is the run's failure, with its cause.
    if (!com::IsConversionFailure(e)) throw;
    return false;
  }
}
bool LoadText(const ToolPropertyReader& read, std::string_view key, std::string& field) {
  return LoadField(read, key, field, [](const com::Variant& v) { return v.ToString(); });
}
bool LoadNumber(const ToolPropertyReader& read, std::string_view key, double& field) {
  return LoadField(read, key, field, [](const com::Variant& v) { return v.ToDouble(); });
}
bool LoadFlag(const ToolPropertyReader& read, std::string_view key, bool& field) {
  return LoadField(read, key, field, [](const com::Variant& v) { return v.ToBool(); });
}

// The drawing unit as the tool conversion reads it: the inch sign counts as "in".
std::string DrawingUnit(host::Graphics& graphics) {
  host::Drawing* d = graphics.DrawingPtr();
  if (!d) return {};  // no unit: the conversion refuses the lengths and no body is drawn
  const com::Variant v = d->Properties().Get("LinearUnitName");
  std::string unit = v.IsString() ? v.ToString() : std::string();
  return unit == "\"" ? "in" : unit;
}


// Applies `f` to the begin, end, centre and mid point of every segment, then brings the
// lengths and directions up to date.
template <class F>
void MapPoints(geometry::Contour& c, F&& f) {
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    geometry::Segment& s = c.Segm[static_cast<size_t>(i)];
    for (auto* p : {&s.xyBeg, &s.xyEnd, &s.xyCent, &s.xyMid}) f((*p)[0], (*p)[1]);
  }
}

void Refresh(geometry::Contour& c) {
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    geometry::Segment& s = c.Segm[static_cast<size_t>(i)];
    if (s.IsLine())
      geometry::LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.L, s.Alp[0]);
    else if (s.IsArc())
      geometry::ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyCent[0],
                               s.xyCent[1], s.R, s.Rot, s.Alp[0], s.Alp[1]);
  }
}

// The brush style of a blade drawn without its body; the host knows "ANSI31".
std::string BladeBrushStyle() {
  if (auto text = lingo::TryLoadLangString(camprops::kDisplayNameComponent, 146);
      text && !text->empty())
    return *text;
  return "ANSI31";
}

ToolPropertyReader StoreTool(int32_t toolNumber) {
  auto store =
      com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  if (!store) return {};
  auto toolSet = store->GetToolSet();
  if (!toolSet) return {};
  auto tool = toolSet->GetToolByPosition(toolNumber);
  if (!tool) return {};
  return [tool](std::string_view key) { return tool->GetPropByName(key); };
}

}  // namespace

LatheToolData LoadLatheToolData(const ToolPropertyReader& read) {
  LatheToolData d;
  if (!LoadText(read, "CAM_ToolType", d.ToolType)) d.Unread.emplace_back("CAM_ToolType");
  if (!LoadText(read, "CAM_ToolSubType", d.ToolSubType)) d.Unread.emplace_back("CAM_ToolSubType");
  if (!LoadText(read, "Measure", d.Measure)) d.Unread.emplace_back("Measure");
  if (!LoadNumber(read, "Angle", d.Angle)) d.Unread.emplace_back("Angle");
  if (!LoadNumber(read, "CAM_ToolFrontAngle", d.FrontAngle)) d.Unread.emplace_back("CAM_ToolFrontAngle");
  if (!LoadNumber(read, "CAM_ToolCornerRadius", d.CornerRadius)) d.Unread.emplace_back("CAM_ToolCornerRadius");
  if (!LoadNumber(read, "CAM_ToolWidth", d.Width)) d.Unread.emplace_back("CAM_ToolWidth");
  if (!LoadNumber(read, "CAM_ToolInscribedCircle", d.InscribedCircle)) d.Unread.emplace_back("CAM_ToolInscribedCircle");
  if (!LoadText(read, "CAM_ToolHand", d.Hand)) d.Unread.emplace_back("CAM_ToolHand");
  d.HolderWidth = 0;
  d.OverallLength = 0;
  if (!LoadNumber(read, "CAM_ToolOverallLength", d.OverallLength)) d.Unread.emplace_back("CAM_ToolOverallLength");
  if (!LoadNumber(read, "CAM_ToolHeadLength", d.HeadLength)) d.Unread.emplace_back("CAM_ToolHeadLength");
  if (!LoadNumber(read, "CAM_ToolHeight", d.Height)) d.Unread.emplace_back("CAM_ToolHeight");
  if (!LoadFlag(read, "CAM_ToolIsSide", d.IsSide)) d.Unread.emplace_back("CAM_ToolIsSide");
  if (!LoadNumber(read, "Diameter", d.Diameter)) d.Unread.emplace_back("Diameter");
  if (!LoadNumber(read, "Flute_Length", d.FluteLength)) d.Unread.emplace_back("Flute_Length");
  if (!LoadNumber(read, "CAM_ToolTopDiameter", d.TopDiameter)) d.Unread.emplace_back("CAM_ToolTopDiameter");
  if (!LoadNumber(read, "CAM_ToolBottomDiameter", d.BottomDiameter)) d.Unread.emplace_back("CAM_ToolBottomDiameter");
  return d;
}

bool ConvertToolLengths(LatheToolData& d, std::string_view drawingUnit) {
  if (d.Measure.empty() || drawingUnit.empty()) return true;
  const auto from = camprops::LinearUnitFactor(d.Measure);
  const auto to = camprops::LinearUnitFactor(drawingUnit);
  if (!from || !to) return false;
  const double f = *from / *to;
  if (f == 1) return true;
  for (double* v :
       {&d.CornerRadius, &d.Width, &d.InscribedCircle, &d.HolderWidth, &d.OverallLength,
        &d.HeadLength, &d.Height, &d.Diameter, &d.FluteLength, &d.TopDiameter, &d.BottomDiameter})
    *v *= f;
  return true;
}

bool OutlineIsSound(const geometry::Contour& profile) {
  auto sound = [](const std::array<double, 3>& p) {
    for (double c : p)
      if (!std::isfinite(c) || std::fabs(c) > kLargestCoordinate) return false;
    return true;
  };
  for (int32_t i = 0; i < profile.NumSegm; ++i) {
    const auto& s = profile.Segm[i];
    if (!sound(s.xyBeg) || !sound(s.xyEnd)) return false;
    if ((s.IsArc() || s.IsCircle()) && (!sound(s.xyCent) || !std::isfinite(s.R))) return false;
  }
  return profile.NumSegm > 0;
}

host::GraphicPtr MakeToolProfilePolyline(geometry::Contour& profile, host::Graphics& graphics) {
  const int32_t n = profile.NumSegm;
  if (n <= 0) return nullptr;
  geometry::Segment& first = profile.Segm[0];
  geometry::Segment& last = profile.Segm[n - 1];
  bool closed = false;
  if (std::fabs(last.xyEnd[0] - first.xyBeg[0]) < kProfileTol &&
      std::fabs(last.xyEnd[1] - first.xyBeg[1]) < kProfileTol) {
    last.xyEnd[0] = first.xyBeg[0];
    last.xyEnd[1] = first.xyBeg[1];
    closed = true;
  }
  if (first.IsCircle())
    return graphics.AddCircle(first.xyCent[0], first.xyCent[1], 0, first.xyCent[0] + first.R,
                              first.xyCent[1], 0);
  auto g = graphics.Add("WFW50Polyline");
  auto& v = g->Vertices();
  v.Add(first.xyBeg[0], first.xyBeg[1], 0);
  for (int32_t i = 0; i < n; ++i) {
    const geometry::Segment& s = profile.Segm[i];
    const double plane = std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]);
    if (s.IsLine()) {
      if (plane >= kProfileTol) v.Add(s.xyEnd[0], s.xyEnd[1], 0);
    } else if (s.IsArc()) {
      if (!(plane < kProfileTol && s.R <= kLeastRadius)) geometry::AddArcVertices(v, s);
    }
  }
  if (closed) g->SetClosed(true);
  g->Update();
  g->SetPenColor(0);
  g->SetPenWidth(0);
  g->Draw();
  return g;
}

host::GraphicPtr BuildTwistDrillBody(LatheToolData& d, host::Graphics& graphics) {
  if (!(d.Diameter >= 1e-6)) return nullptr;
  if (d.FluteLength < d.Diameter) d.FluteLength = d.Diameter * 5;
  if (d.Angle < 90) d.Angle = 120;
  d.Angle = d.Angle * kPi / 180;
  const double D = d.Diameter, F = d.FluteLength, a = D / 2 * std::cos(d.Angle / 2);
  geometry::Contour profile;
  profile.Segm = {LineSegment(0, 0, a, D / 2), LineSegment(a, D / 2, 1.5 * F, D / 2),
                  LineSegment(1.5 * F, D / 2, 1.5 * F, 0), LineSegment(1.5 * F, 0, 0, 0)};
  profile.NumSegm = 4;
  if (!OutlineIsSound(profile)) return nullptr;
  auto outline = MakeToolProfilePolyline(profile, graphics);
  if (!outline) return nullptr;
  outline->SetPenWidth(0);
  auto spin = graphics.Add("WFW40SPIN");
  auto taken = graphics.Remove(outline->Index());
  spin->Graphics().AddGraphic(taken);
  spin->Vertices().Add(0, 0, 0);
  spin->Vertices().Add(1.5 * F, 0, 0);
  spin->Update();
  spin->SetPenWidth(0);
  return spin;
}

// The body of a flat tool outline: the outline extruded one drawing unit towards -Z.
host::GraphicPtr ExtrudeOneUnitDown(const host::GraphicPtr& outline, host::Graphics& graphics) {
  auto body = graphics.Add("WFW40EXTRUDE");
  body->Graphics().AddGraphic(graphics.Remove(outline->Index()));
  body->Vertices().SetWorldCoordinates(true);
  body->Vertices().Add(0, 0, 0);
  body->Vertices().Add(0, 0, -1);
  body->Update();
  return body;
}

host::GraphicPtr BuildTurningToolBody(LatheToolData& d, const std::string& trajectorySubType,
                                      host::Graphics& graphics) {
  // A tool entered from an insert catalogue gives the insert's inscribed circle and nothing
  // of its shank: the shank is then sized by the insert it holds, its head as long as the
  // holder is wide.
  if (!(d.Width > 0) && std::isfinite(d.InscribedCircle) && d.InscribedCircle > 0) d.Width = d.InscribedCircle;
  d.BackAngle = 90 - (d.Angle + d.FrontAngle);
  d.HolderWidth = 1.25 * d.Width;
  if (!(d.HeadLength > 0) && d.InscribedCircle > 0) d.HeadLength = d.HolderWidth;
  if (d.OverallLength < d.Width) d.OverallLength = 4 * d.Width;
  const double a = d.Angle * kPi / 180, f = d.FrontAngle * kPi / 180;
  const double W = d.Width, OL = d.OverallLength, HL = d.HeadLength, Rc = d.CornerRadius;
  const double theta2 = kHalfPi - f;   // the front edge, from the tip
  const double theta1 = theta2 - a;    // the other edge
  const double beta = theta2 - a / 2;  // the point's bisector, into the insert
  if (std::fabs(std::cos(beta)) < 0.001) d.Hand = "Center";
  // A point of no angle has neither a V nor a nose.
  const double s = std::sin(a / 2), c = std::cos(a / 2);
  if (s == 0) return nullptr;

  // The outline with the sharp tip on the origin; every piece a line, the last back to it.
  std::vector<std::array<double, 2>> corners{{0, 0}};
  if (d.Hand != "Center") {
    const double dist = std::fabs(d.HolderWidth / std::cos(theta1));
    std::array<double, 2> p1{dist * std::cos(theta1), dist * std::sin(theta1)};
    if (std::cos(theta1) > 0) p1 = {1.25 * W, 1.25 * W * std::tan(theta1)};
    corners.push_back(p1);
    corners.push_back({p1[0], OL});
    corners.push_back({p1[0] - W, OL});
    corners.push_back({p1[0] - W, HL});
    corners.push_back({(HL / (dist * std::sin(theta2))) * (dist * std::cos(theta2)), HL});
  } else {
    const double h = std::sin(kHalfPi - a / 2) * std::fabs((W / 2) / s);
    corners.push_back({W / 2, h});
    corners.push_back({W / 2, OL});
    corners.push_back({W / 2 - W, OL});
    corners.push_back({W / 2 - W, h});
  }
  corners.push_back({0, 0});

  // The nose: the first edge starts and the last ends at their tangent points on it.
  const bool nose = Rc > 1e-6;
  double xc = 0, yc = 0;
  if (nose) {
    const double along = Rc / s - s * Rc, across = c * Rc;
    const double cb = std::cos(beta), sb = std::sin(beta);
    xc = Rc / s * cb;
    yc = Rc / s * sb;
    corners.front() = {along * cb + across * sb, along * sb - across * cb};  // N1
    corners.back() = {along * cb - across * sb, along * sb + across * cb};   // N2
  }
  PenWalk w(corners[0][0], corners[0][1]);
  for (size_t i = 1; i < corners.size(); ++i) w.LineTo(corners[i][0], corners[i][1]);
  if (nose) w.ArcTo(xc, yc, corners.front()[0], corners.front()[1], Rc);
  // The nose centre follows the path.
  MapPoints(w.c, [&](double& x, double& y) {
    x -= xc;
    y -= yc;
  });
  if (!OutlineIsSound(w.c)) return nullptr;
  auto g = MakeToolProfilePolyline(w.c, graphics);
  if (!g) return nullptr;
  if (trajectorySubType == "BackFace") g->Rotate(kPi, 0, 1, 0);
  if (trajectorySubType == "Internal") g->Rotate(-kHalfPi, 0, 0, 1);
  return ExtrudeOneUnitDown(g, graphics);
}

bool UniteOutlines(const geometry::Contour& holder, const geometry::Contour& blade,
                   geometry::Contours& united) {
  geometry::IntersTwoCont meets;
  return geometry::DefineIntersections().RunIntersect(holder, blade, meets) &&
         geometry::Boolean2D().BoolAdd(holder, blade, meets, united);
}

host::GraphicPtr BuildGroovingToolBody(const LatheToolData& d, const std::string& trajectorySubType,
                                       host::Graphics& graphics, const Uniter& unite) {
  const double FA = d.FrontAngle * kPi / 180, R = std::fabs(d.CornerRadius), W = d.Width,
               HL = d.HeadLength, H = d.Height;
  const double OL = d.OverallLength < H ? 4 * H : d.OverallLength;
  const bool side = d.IsSide && d.ToolSubType != "Cut";
  // A sine of exactly 1e-6 still chooses a shape: the blade is square to the holder.
  enum class Shape { Straight, Side, Angled };
  const Shape shape =
      std::fabs(std::sin(FA)) <= 1e-6 ? (side ? Shape::Side : Shape::Straight) : Shape::Angled;
  const bool round = R > 1e-6;
  constexpr double kJoin = 0.00001;

  // The blade, counter-clockwise, and the reference point the body is placed by.
  double xr = 0, yr = 0;
  int32_t topEdge = -1;
  geometry::Contour blade;
  if (shape == Shape::Side) {
    PenWalk w(0, round ? R : 0);
    if (round) {
      w.ArcTo(R, R, R, 0, R);
      xr = R;
      yr = R;
    }
    w.LineTo(HL, w.y);
    w.LineTo(HL, W);
    w.LineTo(R, W);
    if (round) w.ArcTo(R, W - R, 0, W - R, R);
    w.LineTo(0, R);
    blade = w.c;
  } else {
    PenWalk w(R, 0);
    w.LineTo(W - R, 0);
    if (round) w.ArcTo(W - R, R, W, R, R);
    w.LineTo(w.x, HL);
    topEdge = w.c.NumSegm;
    w.LineTo(0, HL);
    w.LineTo(0, R);
    if (round) {
      w.ArcTo(R, R, R, 0, R);
      if (shape == Shape::Straight) {
        xr = R;
        yr = R;
      }
    }
    blade = w.c;
  }

  // The holder: a rectangle beside the blade, overlapping it by a hair so that they unite.
  auto rectangle = [](double x0, double y0, double x1, double y1) {
    PenWalk w(x0, y0);
    w.LineTo(x1, y0);
    w.LineTo(x1, y1);
    w.LineTo(x0, y1);
    w.LineTo(x0, y0);
    return w.c;
  };
  geometry::Contour holder;
  if (shape == Shape::Straight)
    holder = rectangle(0, HL - kJoin, H, OL);
  else if (shape == Shape::Side)
    holder = rectangle(HL - kJoin, 0, HL - kJoin + H, OL);
  else
    holder = rectangle(0, 0, H, OL - HL);

  // The hand.
  if (shape == Shape::Straight && d.Hand == "Left") {
    MapPoints(holder, [&](double& x, double&) { x -= H - W; });
  } else if (shape == Shape::Side && d.Hand == "Left") {
    for (geometry::Contour* c : {&blade, &holder}) {
      MapPoints(*c, [](double& x, double&) { x = -x; });
      for (int32_t i = 0; i < c->NumSegm; ++i)
        if (c->Segm[static_cast<size_t>(i)].IsArc()) c->Segm[static_cast<size_t>(i)].Rot *= -1;
      Refresh(*c);
    }
  } else if (shape == Shape::Angled) {
    const double theta = d.Hand == "Right" ? -FA : d.Hand == "Left" ? FA : 0;
    MapPoints(blade, [&](double& x, double& y) {
      const double r = std::hypot(x, y);
      if (r <= 1e-6) return;
      const double a = geometry::AngleFromSinCos(y / r, x / r);
      x = r * std::cos(a + theta);
      y = r * std::sin(a + theta);
    });
    Refresh(blade);
    const geometry::Segment& top = blade.Segm[static_cast<size_t>(topEdge)];
    if (d.Hand == "Right") {
      const double ax = top.xyEnd[0], ay = top.xyBeg[1];
      MapPoints(holder, [&](double& x, double& y) {
        x += ax;
        y += ay;
      });
    } else if (d.Hand == "Left") {
      const double ax = top.xyBeg[0], ay = top.xyEnd[1];
      MapPoints(holder, [&](double& x, double& y) {
        x += ax - H;
        y += ay;
      });
    }
  }
  if (!OutlineIsSound(blade) || !OutlineIsSound(holder)) return nullptr;

  // One outline of both, when they meet and unite.
  geometry::Contours united;
  const bool joined = unite ? unite(holder, blade, united) : UniteOutlines(holder, blade, united);
  if (!joined) {
    // The two outlines side by side in a group, as drawn.
    auto group = graphics.Add(11);
    group->Vertices().Add(0, 0, 0);
    auto h = MakeToolProfilePolyline(holder, graphics);
    if (!h) return nullptr;
    group->Graphics().AddGraphic(graphics.Remove(h->Index()));
    auto b = MakeToolProfilePolyline(blade, graphics);
    if (!b) return nullptr;
    b->SetProperty("BrushStyle", com::Variant(BladeBrushStyle()));
    b->Draw();
    group->Graphics().AddGraphic(graphics.Remove(b->Index()));
    return group;
  }
  if (united.NumCont < 1) return nullptr;
  geometry::Contour outline = united.Cont[0];
  MapPoints(outline, [&](double& x, double& y) {
    x -= xr;
    y -= yr;
  });

  auto g = MakeToolProfilePolyline(outline, graphics);
  if (!g) return nullptr;
  // Turned towards the side of the part the operation cuts.
  const double half = kPi / 2;
  const bool left = d.Hand == "Left";
  const std::string& sub = trajectorySubType;
  if (shape == Shape::Straight) {
    if (sub == "Internal") {
      g->Rotate(kPi, 0, 0, 1);
      g->Move(W, 0, 0);
    } else if (sub == "Face") {
      g->Rotate(-half, 0, 0, 1);
      g->Move(0, W, 0);
    } else if (sub == "BackFace") {
      g->Rotate(half, 0, 0, 1);
    }
  } else if (shape == Shape::Side) {
    if ((sub == "External" && !left) || (sub == "Internal" && left)) {
      g->Rotate(kPi, 0, 1, 0);
      g->Rotate(-half, 0, 0, 1);
    } else if ((sub == "Face" && left) || (sub == "BackFace" && !left)) {
      g->Rotate(kPi, 0, 1, 0);
    }
  }

  return ExtrudeOneUnitDown(g, graphics);
}

host::GraphicPtr BuildThreadingToolBody(LatheToolData& d, const SimulatorState& sim,
                                        host::Graphics& graphics) {
  d.BackAngle = 90 - (d.Angle + d.FrontAngle);
  d.HolderWidth = 1.25 * d.Width;
  if (d.OverallLength < d.Width) d.OverallLength = 4 * d.Width;
  const double a = d.Angle * kPi / 180, W = d.Width, OL = d.OverallLength;
  if (!d.IsSide) d.Hand = "Center";
  // The insert's edge, from its inscribed circle: a point of no angle has none.
  const double sinHalf = std::sin(a / 2), tanHalf = std::tan(a / 2);
  if (sinHalf == 0 || tanHalf == 0) return nullptr;
  const double E = (d.InscribedCircle / sinHalf) / 2 / std::cos(a / 2);

  // The tip on the origin, the shank behind it.
  PenWalk w(0, 0);
  if (!d.IsSide) {
    const double h = (W / 2) / tanHalf;
    w.LineTo(W / 2, h);
    w.LineTo(W / 2, OL);
    w.LineTo(W / 2 - W, OL);
    w.LineTo(W / 2 - W, h);
    w.LineTo(0, 0);
  } else {
    const double sp = sim.SimThreadPitch > 1e-6 ? 2 * sim.SimThreadPitch : 2 * E;
    const double u = sp / tanHalf;
    w.LineTo(u, -sp);
    w.LineTo(u + W, -sp);
    w.LineTo(u + W, OL - sp);
    w.LineTo(u, OL - sp);
    w.LineTo(u, sp);
    w.LineTo(0, 0);
    if (d.Hand == "Left") {
      MapPoints(w.c, [](double& x, double&) { x = -x; });
      Refresh(w.c);
    }
  }
  if (!OutlineIsSound(w.c)) return nullptr;
  auto g = MakeToolProfilePolyline(w.c, graphics);
  if (!g) return nullptr;

  // Turned to the thread's side.
  const std::string& dir = sim.SimThreadDirection;
  const double half = kPi / 2;
  if (!d.IsSide) {
    if (dir == "Internal") g->Rotate(kPi, 0, 0, 1);
  } else if ((dir == "External" && d.Hand == "Right") || (dir == "Internal" && d.Hand == "Left")) {
    g->Rotate(kPi, 1, 0, 0);
    g->Rotate(half, 0, 0, 1);
  } else if ((dir == "External" && d.Hand == "Left") || (dir == "Internal" && d.Hand == "Right")) {
    g->Rotate(-half, 0, 0, 1);
  }
  return ExtrudeOneUnitDown(g, graphics);
}

CreateToolGraphic::CreateToolGraphic(SimulatorState& state, ToolSource readTool)
    : state_(state), readTool_(std::move(readTool)) {}

host::GraphicPtr CreateToolGraphic::Build(host::Graphics& graphics) {
  ToolPropertyReader read =
      readTool_ ? readTool_(state_.SimToolNumber) : StoreTool(state_.SimToolNumber);
  if (!read) return nullptr;
  data_ = LoadLatheToolData(read);
  if (!data_.Unread.empty()) {
    std::string line = "the simulator's lathe tool body leaves out";
    for (size_t i = 0; i < data_.Unread.size(); ++i) line += (i ? ", " : " ") + data_.Unread[i];
    cmdkit::ReportOnce(state_.SimOperationGraphic ? state_.SimOperationGraphic->Application() : nullptr,
                       "NcCutSim.ToolValues", line + ", which cannot be read from the tool");
  }
  if (!ConvertToolLengths(data_, DrawingUnit(graphics))) return nullptr;
  if (data_.ToolSubType == "Twist Drill") return BuildTwistDrillBody(data_, graphics);
  if (data_.ToolSubType == "Groove" || data_.ToolSubType == "Cut")
    return BuildGroovingToolBody(data_, state_.SimTrajectorySubType, graphics);
  if (data_.ToolSubType == "Threading") return BuildThreadingToolBody(data_, state_, graphics);
  if (data_.ToolSubType == "Turning")
    return BuildTurningToolBody(data_, state_.SimTrajectorySubType, graphics);
  return nullptr;
}

host::GraphicPtr CreateToolGraphic::CreateToolContour() {
  if (!state_.SimDrawingGraphics) return nullptr;
  host::Graphics& graphics = *state_.SimDrawingGraphics;
  std::set<int32_t> before;
  for (const auto& g : graphics.Live()) before.insert(g->ID());
  host::GraphicPtr body;
  try {
    body = Build(graphics);
  } catch (const std::exception& e) {
    body = nullptr;
    // The run goes on without a tool body; the user reads why it shows none.
    cmdkit::ReportOnce(state_.SimOperationGraphic ? state_.SimOperationGraphic->Application() : nullptr,
                       "NcCutSim.ToolBody", "the simulator's tool body cannot be built: " + com::CauseText(e));
  }
  if (body) return body;
  // A builder that gave up leaves nothing of its work in the user's drawing (a graphic a
  // host call took away meanwhile is gone already).
  for (const auto& g : graphics.Live())
    if (!before.count(g->ID()) && g->InDrawing() && !g->Deleted()) g->Delete();
  return nullptr;
}

}  // namespace cutsim
