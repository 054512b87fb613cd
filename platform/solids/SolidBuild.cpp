// Shapes from the definitions of host graphics: thick outlines and circles, spins,
// extrusions and pipes. Everything here works in the graphic's own coordinates.
#include "SolidBuild.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRep_Builder.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepTools.hxx>
#include <ElCLib.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>

#include "ComError.h"
#include "FaultPoint.h"
#include "MathConstants.h"
#include "SolidShape.h"
#include "Solids.h"
#include "TryConvert.h"

namespace solids {

using host::Graphic;
using host::Matrix4;
using host::Point3;

namespace {

using kcam::kPi;
constexpr double kSamePoint = 1e-9;

// A failed definition: the message says why, for Update's error.
struct NoShape {
  std::string why;
};

bool IsOutlineKind(const std::string& kind) {
  return kind == "WFW50Polyline" || kind == "GRAPHIC";
}

bool Flag(const com::Variant& v) {
  if (v.IsEmpty()) return false;
  try {
    return v.ToBool();
  } catch (const com::ComError& e) {
    // A value that is no flag (a text that reads as neither) does not set it; any other
    // failure is the build's.
    if (!com::IsConversionFailure(e)) throw;
    return false;
  }
}

// A property that must be a finite number.
double Number(const Graphic& g, const char* name) {
  com::Variant v = g.GetProperty(name);
  double x;
  try {
    x = v.ToDouble();
  } catch (const std::exception&) {
    throw NoShape{std::string("\"") + name + "\" is not a number"};
  }
  if (!std::isfinite(x)) throw NoShape{std::string("\"") + name + "\" is not a finite number"};
  return x;
}

gp_Pnt ToPnt(const Point3& p) {
  return gp_Pnt(p.x, p.y, p.z);
}

// The graphic's vertices in the coordinates of `m` (its matrix, when `m` maps to them).
std::vector<gp_Pnt> Points(const Graphic& g, const Matrix4& m) {
  std::vector<gp_Pnt> out;
  bool identity = m.IsIdentity();
  for (const auto& v : g.Vertices().Data()) {
    Point3 p{v.x, v.y, v.z};
    if (!identity) p = m.Apply(p);
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
      throw NoShape{"a coordinate of graphic " + std::to_string(g.ID()) + " is not finite"};
    out.push_back(ToPnt(p));
  }
  return out;
}

gp_Dir FrameZ(const Graphic& g) {
  auto e = std::dynamic_pointer_cast<const ShapeExtra>(g.Extra());
  gp_Dir z(0, 0, 1);
  return e ? z.Transformed(e->frame) : z;
}

// An arc edge from `s` about `c` to `e`; `d` (when given) is a point on the arc a little
// along it from the start, which gives the sense; `normal` serves when the points give none.
TopoDS_Edge ArcEdge(const gp_Pnt& s, const gp_Pnt& c, const gp_Pnt* d, const gp_Pnt& e,
                    const gp_Dir& normal) {
  gp_Vec cs(c, s);
  double r = cs.Magnitude();
  if (r < kSamePoint) throw NoShape{"an arc has no radius"};
  if (std::abs(c.Distance(e) - r) > 1e-6 * std::max(1.0, r))
    throw NoShape{"an arc ends at another distance from its centre than it starts"};
  gp_Vec n(0, 0, 0);
  if (d) n = cs.Crossed(gp_Vec(c, *d));
  if (n.Magnitude() < 1e-12 * r * r) n = cs.Crossed(gp_Vec(c, e));
  if (n.Magnitude() < 1e-12 * r * r) n = gp_Vec(normal);
  gp_Circ circ(gp_Ax2(c, gp_Dir(n), gp_Dir(cs)), r);
  double sweep = s.Distance(e) < kSamePoint ? 2 * kPi : ElCLib::Parameter(circ, e);
  if (sweep <= 1e-12) sweep = 2 * kPi;
  BRepBuilderAPI_MakeEdge edge(circ, 0, sweep);
  if (!edge.IsDone()) throw NoShape{"an arc could not be made"};
  return edge.Edge();
}

// The closed wire of an outline graphic: lines, and arc groups of a plain start, the
// centre and the direction vertex with the arc flag, and a plain end.
// Whether a closed polygon of straight sides, in its plane, crosses or touches itself: two
// sides that are not neighbours meet, or neighbours fold back over each other. The sides
// are swept in the order of their left ends, so only sides that overlap along x are
// compared (n log n for an outline that does not pile its sides up along one x).
bool PolygonCrossesItself(const std::vector<gp_Pnt>& corners) {
  const size_t n = corners.size();
  if (n < 3) return true;
  // The polygon's own plane (Newell's normal): a profile need not lie in the drawing plane.
  gp_XYZ normal(0, 0, 0);
  for (size_t i = 0; i < n; ++i) {
    const gp_Pnt& a = corners[i];
    const gp_Pnt& b = corners[(i + 1) % n];
    normal += gp_XYZ((a.Y() - b.Y()) * (a.Z() + b.Z()), (a.Z() - b.Z()) * (a.X() + b.X()),
                     (a.X() - b.X()) * (a.Y() + b.Y()));
  }
  if (normal.Modulus() < 1e-300) return true;  // no area
  gp_Ax3 frame(corners[0], gp_Dir(normal));
  const gp_Vec u(frame.XDirection()), v(frame.YDirection());
  std::vector<std::array<double, 2>> q(n);
  double size = 0;
  for (size_t i = 0; i < n; ++i) {
    gp_Vec d(corners[0], corners[i]);
    q[i] = {d.Dot(u), d.Dot(v)};
    size = std::max({size, std::abs(q[i][0]), std::abs(q[i][1])});
  }
  const double eps = 1e-12 * std::max(1.0, size * size);
  auto cross = [&](size_t a, size_t b, size_t c) {
    return (q[b][0] - q[a][0]) * (q[c][1] - q[a][1]) - (q[b][1] - q[a][1]) * (q[c][0] - q[a][0]);
  };
  auto sign = [&](double x) { return x > eps ? 1 : x < -eps ? -1 : 0; };
  // Whether point c lies within the box of side a-b (for collinear points).
  auto within = [&](size_t a, size_t b, size_t c) {
    return std::min(q[a][0], q[b][0]) - 1e-12 * size <= q[c][0] &&
           q[c][0] <= std::max(q[a][0], q[b][0]) + 1e-12 * size &&
           std::min(q[a][1], q[b][1]) - 1e-12 * size <= q[c][1] &&
           q[c][1] <= std::max(q[a][1], q[b][1]) + 1e-12 * size;
  };
  auto meet = [&](size_t i, size_t j) {
    const size_t a = i, b = (i + 1) % n, c = j, d = (j + 1) % n;
    const int d1 = sign(cross(c, d, a)), d2 = sign(cross(c, d, b));
    const int d3 = sign(cross(a, b, c)), d4 = sign(cross(a, b, d));
    if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    return (d1 == 0 && within(c, d, a)) || (d2 == 0 && within(c, d, b)) ||
           (d3 == 0 && within(a, b, c)) || (d4 == 0 && within(a, b, d));
  };
  // Neighbours share a corner; they fold back when the next side runs back along the last.
  for (size_t i = 0; i < n; ++i) {
    const size_t a = i, b = (i + 1) % n, c = (i + 2) % n;
    const double dot = (q[b][0] - q[a][0]) * (q[c][0] - q[b][0]) + (q[b][1] - q[a][1]) * (q[c][1] - q[b][1]);
    if (sign(cross(a, b, c)) == 0 && dot < 0) return true;
  }
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  auto left = [&](size_t i) { return std::min(q[i][0], q[(i + 1) % n][0]); };
  auto right = [&](size_t i) { return std::max(q[i][0], q[(i + 1) % n][0]); };
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return left(a) < left(b); });
  for (size_t k = 0; k < n; ++k) {
    const size_t i = order[k];
    const double reach = right(i) + 1e-12 * size;
    for (size_t l = k + 1; l < n && left(order[l]) <= reach; ++l) {
      const size_t j = order[l];
      if ((i + 1) % n == j || (j + 1) % n == i) continue;  // neighbours
      if (meet(i, j)) return true;
    }
  }
  return false;
}

// The closed wire of an outline; `corners` gets its corner points when it is all
// straight sides, and is left empty when it has an arc.
TopoDS_Wire OutlineWire(const Graphic& g, const Matrix4& m, const gp_Dir& normal,
                        std::vector<gp_Pnt>* corners = nullptr) {
  std::vector<gp_Pnt> p = Points(g, m);
  const auto& v = g.Vertices().Data();
  if (p.size() < 2)
    throw NoShape{"the outline of graphic " + std::to_string(g.ID()) + " has too few vertices"};
  // The edges are made first and the wire from the whole list at once: adding them one at a
  // time searches the growing wire for each, which takes minutes for a dense polyline.
  // Straight runs share their vertices, so most of the wire is joined already.
  TopTools_ListOfShape edges;
  TopoDS_Vertex first = BRepBuilderAPI_MakeVertex(p[0]).Vertex();
  TopoDS_Vertex cur = first;
  gp_Pnt curPoint = p[0];
  bool anyArc = false;
  std::vector<gp_Pnt> points{p[0]};  // the corners, while all sides are straight
  auto line = [&](const TopoDS_Vertex& to) {
    BRepBuilderAPI_MakeEdge edge(cur, to);
    if (!edge.IsDone())
      throw NoShape{"the outline of graphic " + std::to_string(g.ID()) + " is not connected"};
    edges.Append(edge.Edge());
  };
  size_t i = 1;
  while (i < p.size()) {
    if (v[i].flags & host::VertexArcControl) {
      size_t j = i;
      while (j < p.size() && (v[j].flags & host::VertexArcControl)) ++j;
      if (j >= p.size())
        throw NoShape{"an arc of graphic " + std::to_string(g.ID()) + " has no end"};
      const gp_Pnt* dir = j - i >= 2 ? &p[i + 1] : nullptr;
      TopoDS_Edge arc = ArcEdge(curPoint, p[i], dir, p[j], normal);
      anyArc = true;
      edges.Append(arc);
      // The next straight run starts at the arc's own end vertex.
      TopoDS_Vertex a, b;
      TopExp::Vertices(arc, a, b);
      cur = b;
      curPoint = p[j];
      i = j + 1;
      continue;
    }
    if (curPoint.Distance(p[i]) > kSamePoint) {
      // A last point on the first closes the outline on the first vertex itself.
      const bool closing = i + 1 == p.size() && p[i].Distance(p[0]) <= kSamePoint;
      TopoDS_Vertex next = closing ? first : BRepBuilderAPI_MakeVertex(p[i]).Vertex();
      if (!closing) points.push_back(p[i]);
      line(next);
      cur = next;
    }
    curPoint = p[i];
    ++i;
  }
  bool ends = curPoint.Distance(p[0]) <= kSamePoint;
  if (!g.Closed() && !ends)
    throw NoShape{"the outline of graphic " + std::to_string(g.ID()) + " is open"};
  if (!ends) line(first);
  if (edges.IsEmpty())
    throw NoShape{"the outline of graphic " + std::to_string(g.ID()) + " is not closed"};
  if (!anyArc) {
    // Every edge shares its vertices with its neighbours: the wire needs no search at all.
    if (corners) *corners = std::move(points);
    TopoDS_Wire w;
    BRep_Builder builder;
    builder.MakeWire(w);
    for (const auto& e : edges) builder.Add(w, e);
    w.Closed(true);
    return w;
  }
  BRepBuilderAPI_MakeWire wire;
  wire.Add(edges);
  if (!wire.IsDone() || wire.Error() != BRepBuilderAPI_WireDone)
    throw NoShape{"the outline of graphic " + std::to_string(g.ID()) + " is not connected"};
  if (wire.Wire().IsNull() || !wire.Wire().Closed())
    throw NoShape{"the outline of graphic " + std::to_string(g.ID()) + " is not closed"};
  return wire.Wire();
}

// The face inside a wire. The general check of the face compares every vertex and side
// with every other; an outline of straight sides (its corners given) is checked by a
// sweep over its sides instead.
TopoDS_Face PlanarFace(const TopoDS_Wire& w, int id, const std::vector<gp_Pnt>& corners = {}) {
  BRepBuilderAPI_MakeFace face(w, Standard_True);
  if (!face.IsDone())
    throw NoShape{"the outline of graphic " + std::to_string(id) + " is not flat"};
  const bool crosses = corners.empty() ? !BRepCheck_Analyzer(face.Face()).IsValid()
                                       : PolygonCrossesItself(corners);
  if (crosses) throw NoShape{"the outline of graphic " + std::to_string(id) + " crosses itself"};
  return face.Face();
}

// The face of an outline or circle graphic, in the coordinates of `m`.
TopoDS_Face OutlineFace(const Graphic& g, const Matrix4& m) {
  gp_Dir normal = FrameZ(g);
  if (g.TypeName() == "CIRCLE") {
    std::vector<gp_Pnt> p = Points(g, m);
    if (p.size() < 2) throw NoShape{"the circle " + std::to_string(g.ID()) + " has no radius"};
    double r = p[0].Distance(p[1]);
    if (r < kSamePoint) throw NoShape{"the circle " + std::to_string(g.ID()) + " has no radius"};
    gp_Circ circ(gp_Ax2(p[0], normal), r);
    TopoDS_Wire w = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circ).Edge()).Wire();
    return PlanarFace(w, g.ID());
  }
  std::vector<gp_Pnt> corners;
  TopoDS_Wire wire = OutlineWire(g, m, normal, &corners);
  return PlanarFace(wire, g.ID(), corners);
}

// The first child that is a closed outline (or a circle), as a face in the parent's
// own coordinates.
TopoDS_Face ChildFace(const Graphic& parent, const char* what) {
  Matrix4 toParent = parent.Matrix().IsIdentity() ? Matrix4() : parent.Matrix().Inverse();
  for (const auto& c : parent.Graphics().Live()) {
    bool outline =
        (IsOutlineKind(c->TypeName()) && c->Vertices().Count() >= 2) || c->TypeName() == "CIRCLE";
    if (!outline) continue;
    if (c->TypeName() != "CIRCLE" && !c->Closed()) {
      const auto& v = c->Vertices().Data();
      if (std::hypot(v.front().x - v.back().x, v.front().y - v.back().y, v.front().z - v.back().z) >
          kSamePoint)
        continue;
    }
    return OutlineFace(*c, toParent * c->Matrix());
  }
  throw NoShape{std::string("the ") + what + " " + std::to_string(parent.ID()) +
                " has no closed outline child"};
}

// A solid of positive volume from a sweep (sweeps of reversed faces come out inside out).
TopoDS_Shape Oriented(const TopoDS_Shape& s) {
  if (s.IsNull()) return s;
  return ShapeVolume(s) < 0 ? s.Reversed() : s;
}

TopoDS_Shape ThickOutline(const Graphic& g) {
  if (!g.Properties().Has("Thickness"))
    throw NoShape{"graphic " + std::to_string(g.ID()) + " has no \"Thickness\""};
  double t = Number(g, "Thickness");
  if (std::abs(t) < 1e-12)
    throw NoShape{"the \"Thickness\" of graphic " + std::to_string(g.ID()) + " is 0"};
  TopoDS_Face face = OutlineFace(g, Matrix4());
  gp_Vec along(FrameZ(g));
  BRepPrimAPI_MakePrism prism(face, along * t);
  if (!prism.IsDone())
    throw NoShape{"graphic " + std::to_string(g.ID()) + " could not be extruded"};
  return Oriented(prism.Shape());
}

// Whether the face reaches both sides of the axis.
bool CrossesAxis(const TopoDS_Face& face, const gp_Ax1& axis) {
  gp_Pnt o = axis.Location();
  gp_Vec dir(axis.Direction());
  gp_Vec ref(0, 0, 0);
  bool pos = false, neg = false;
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
    BRepAdaptor_Curve curve(TopoDS::Edge(ex.Current()));
    double u0 = curve.FirstParameter(), u1 = curve.LastParameter();
    for (int k = 0; k <= 16; ++k) {
      gp_Vec w(o, curve.Value(u0 + (u1 - u0) * k / 16));
      w -= dir * w.Dot(dir);
      if (w.Magnitude() < 1e-7) continue;
      if (ref.Magnitude() == 0) ref = w.Normalized();
      double side = w.Dot(ref);
      if (side > 1e-7) pos = true;
      if (side < -1e-7) neg = true;
    }
  }
  return pos && neg;
}

TopoDS_Shape Spin(const Graphic& g) {
  TopoDS_Face face = ChildFace(g, "spin");
  std::vector<gp_Pnt> p = Points(g, Matrix4());
  if (p.size() < 2 || p[0].Distance(p[1]) < kSamePoint)
    throw NoShape{"the spin " + std::to_string(g.ID()) + " has no axis (two distinct vertices)"};
  double angle = 2 * kPi;
  if (g.Properties().Has("$ROTATIONANGLE")) angle = Number(g, "$ROTATIONANGLE");
  if (std::abs(angle) < 1e-12) throw NoShape{"the spin " + std::to_string(g.ID()) + " turns by 0"};
  gp_Dir dir(gp_Vec(p[0], p[1]));
  if (angle < 0) dir.Reverse();
  gp_Ax1 axis(p[0], dir);
  if (CrossesAxis(face, axis))
    throw NoShape{"the profile of spin " + std::to_string(g.ID()) + " crosses its axis"};
  std::unique_ptr<BRepPrimAPI_MakeRevol> revol;
  if (std::abs(angle) >= 2 * kPi)
    revol = std::make_unique<BRepPrimAPI_MakeRevol>(face, axis);
  else
    revol = std::make_unique<BRepPrimAPI_MakeRevol>(face, axis, std::abs(angle));
  if (!revol->IsDone())
    throw NoShape{"the spin " + std::to_string(g.ID()) + " could not be revolved"};
  return Oriented(revol->Shape());
}

TopoDS_Shape Extrude(const Graphic& g) {
  TopoDS_Face face = ChildFace(g, "extrusion");
  std::vector<gp_Pnt> p = Points(g, Matrix4());
  if (p.size() < 2)
    throw NoShape{"the extrusion " + std::to_string(g.ID()) + " needs two vertices"};
  bool pipe = Flag(g.GetProperty("$PIPE"));
  if (p.size() == 2 || !pipe) {
    gp_Vec along(p[0], p[1]);
    if (along.Magnitude() < kSamePoint)
      throw NoShape{"the extrusion " + std::to_string(g.ID()) + " has no length"};
    BRepPrimAPI_MakePrism prism(face, along);
    if (!prism.IsDone()) throw NoShape{"the extrusion " + std::to_string(g.ID()) + " failed"};
    return Oriented(prism.Shape());
  }
  BRepBuilderAPI_MakePolygon spine;
  for (size_t i = 0; i < p.size(); ++i)
    if (i == 0 || p[i].Distance(p[i - 1]) > kSamePoint) spine.Add(p[i]);
  if (!spine.IsDone()) throw NoShape{"the pipe " + std::to_string(g.ID()) + " has no path"};
  // Mitred corners: the section turns at each corner of the path instead of sweeping
  // round it.
  BRepOffsetAPI_MakePipeShell sweep(spine.Wire());
  sweep.SetMode(Standard_False);
  sweep.SetTransitionMode(BRepBuilderAPI_RightCorner);
  sweep.Add(BRepTools::OuterWire(face), Standard_False, Standard_False);
  sweep.Build();
  if (!sweep.IsDone() || !sweep.MakeSolid())
    throw NoShape{"the pipe " + std::to_string(g.ID()) + " could not be swept"};
  return Oriented(sweep.Shape());
}

// ---------------------------------------------------------------- fingerprint

struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  void Double(double d) { Bytes(&d, sizeof d); }
  void Int(int64_t i) { Bytes(&i, sizeof i); }
  void Text(const std::string& s) {
    Int(static_cast<int64_t>(s.size()));
    Bytes(s.data(), s.size());
  }
  void Value(const com::Variant& v) {
    Int(static_cast<int>(v.Type()));
    // A value with no text (null, an object, an array, a missing argument) adds its type
    // alone to the fingerprint.
    if (!v.IsNull() && !v.IsObject() && !v.IsArray() && !v.IsMissing()) Text(v.ToString());
  }
};

void HashGraphic(Hasher& h, const Graphic& g, int depth) {
  h.Text(g.TypeName());
  h.Int(g.Closed());
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) h.Double(g.Matrix().At(r, c));
  h.Int(g.Vertices().Count());
  for (const auto& v : g.Vertices().Data()) {
    h.Double(v.x);
    h.Double(v.y);
    h.Double(v.z);
    h.Int(v.flags);
  }
  for (const char* name : {"Thickness", "Solid", "$ROTATIONANGLE", "$PIPE"}) {
    h.Int(g.Properties().Has(name));
    h.Value(g.GetProperty(name));
  }
  if (depth > 64) return;
  auto children = g.Graphics().Live();
  h.Int(static_cast<int64_t>(children.size()));
  for (const auto& c : children) HashGraphic(h, *c, depth + 1);
}

}  // namespace

Definition DefinitionOf(const Graphic& g) {
  const std::string& kind = g.TypeName();
  if (kind == kResultKind) return Definition::Result;
  if (kind == "WFW40SPIN") return Definition::Spin;
  if (kind == "WFW40EXTRUDE") return Definition::Extrude;
  if (IsOutlineKind(kind) || kind == "CIRCLE") {
    if (g.Properties().Has("Thickness") || Flag(g.GetProperty("Solid"))) return Definition::Thick;
  }
  return Definition::None;
}

bool CarriesSolids(const std::string& kind) {
  return IsOutlineKind(kind) || kind == "CIRCLE" || kind == "WFW40SPIN" || kind == "WFW40EXTRUDE" ||
         kind == kResultKind;
}

bool SolidFlag(const Graphic& g) {
  return g.TypeName() == kResultKind || Flag(g.GetProperty("Solid"));
}

uint64_t Fingerprint(const Graphic& g) {
  Hasher h;
  HashGraphic(h, g, 0);
  return h.h;
}

TopoDS_Shape BuildShape(const Graphic& g, std::string& problem, bool* failed) {
  problem.clear();
  if (failed) *failed = false;
  try {
    com::FaultPoint("solid build");
    switch (DefinitionOf(g)) {
      case Definition::Thick:
        return ThickOutline(g);
      case Definition::Spin:
        return Spin(g);
      case Definition::Extrude:
        return Extrude(g);
      case Definition::Result:
      case Definition::None:
        return {};
    }
  } catch (const NoShape& e) {
    problem = e.why;
  } catch (const Standard_Failure& e) {
    problem = std::string("the solid of graphic ") + std::to_string(g.ID()) +
              " failed: " + e.GetMessageString();
  } catch (const std::exception& e) {
    problem =
        std::string("the solid of graphic ") + std::to_string(g.ID()) + " failed: " + e.what();
    if (failed) *failed = true;
  }
  return {};
}

}  // namespace solids
