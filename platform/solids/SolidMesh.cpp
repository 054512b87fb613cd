// Triangle meshes of solid graphics for display and export, and their feature edges.
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <ElSLib.hxx>
#include <gp_Pln.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <cmath>
#include <deque>
#include <map>
#include <optional>
#include <utility>

#include "Guard.h"
#include "PolygonTriangles.h"
#include "SolidShape.h"
#include "Solids.h"

namespace solids {

using host::GraphicPtr;

std::optional<std::vector<gp_Pnt>> ManySidedPolygon(const TopoDS_Face& face, int moreThan) {
  BRepAdaptor_Surface surface(face, Standard_False);
  if (surface.GetType() != GeomAbs_Plane) return std::nullopt;
  int sides = 0, wires = 0;
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More() && sides <= moreThan; ex.Next()) ++sides;
  if (sides <= moreThan) return std::nullopt;
  for (TopExp_Explorer ex(face, TopAbs_WIRE); ex.More() && wires < 2; ex.Next()) ++wires;
  if (wires != 1) return std::nullopt;
  // Walked by its vertices alone: asking the face would make each side's curve in the
  // plane, and the sense of the walk does not matter to those who read the corners.
  std::vector<gp_Pnt> corners;
  for (BRepTools_WireExplorer ex(BRepTools::OuterWire(face)); ex.More(); ex.Next()) {
    if (BRepAdaptor_Curve(ex.Current()).GetType() != GeomAbs_Line) return std::nullopt;
    corners.push_back(BRep_Tool::Pnt(ex.CurrentVertex()));
  }
  return corners;
}

namespace {

// Gives a plane face of many straight sides its triangles; false (nothing changed) for
// another face or an outline that cannot be filled.
bool TriangulatePolygonFace(const TopoDS_Face& face) {
  auto corners = ManySidedPolygon(face);
  if (!corners) return false;
  // In the plane's own parameters, so that counter-clockwise is the sense of its normal.
  const gp_Pln plane = BRepAdaptor_Surface(face, Standard_False).Plane();
  std::vector<Point2> flat;
  flat.reserve(corners->size());
  for (const auto& c : *corners) {
    double u = 0, v = 0;
    ElSLib::Parameters(plane, c, u, v);
    flat.push_back({u, v});
  }
  auto triangles = PolygonTriangles(flat);
  if (!triangles || triangles->empty()) return false;
  // The nodes in the face's own frame, as the library keeps them.
  TopLoc_Location location = face.Location();
  const gp_Trsf toFace = location.Transformation().Inverted();
  Handle(Poly_Triangulation) mesh = new Poly_Triangulation(static_cast<int>(corners->size()),
                                                           static_cast<int>(triangles->size()), Standard_True);
  for (size_t i = 0; i < corners->size(); ++i) {
    mesh->SetNode(static_cast<int>(i + 1), (*corners)[i].Transformed(toFace));
    mesh->SetUVNode(static_cast<int>(i + 1), gp_Pnt2d(flat[i].x, flat[i].y));
  }
  for (size_t t = 0; t < triangles->size(); ++t) {
    const auto& tri = (*triangles)[t];
    mesh->SetTriangle(static_cast<int>(t + 1), Poly_Triangle(tri[0] + 1, tri[1] + 1, tri[2] + 1));
  }
  mesh->Deflection(0);
  BRep_Builder().UpdateFace(face, mesh);
  return true;
}

}  // namespace

TopoDS_Shape MeshedCopy(const std::vector<TopoDS_Shape>& shapes) {
  TopoDS_Compound all;
  BRep_Builder b;
  b.MakeCompound(all);
  for (const auto& s : shapes) b.Add(all, s);
  TopoDS_Shape copy = BRepBuilderAPI_Copy(all, Standard_True, Standard_False).Shape();
  host::Box3 box = ShapeBox(copy);
  double diag = std::hypot(box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z);
  // Plane faces of many sides get their triangles here; the mesher meshes the rest (the
  // whole shape, as it always did, when there are none).
  TopoDS_Compound rest;
  b.MakeCompound(rest);
  bool own = false;
  for (TopExp_Explorer ex(copy, TopAbs_FACE); ex.More(); ex.Next()) {
    const TopoDS_Face& face = TopoDS::Face(ex.Current());
    if (TriangulatePolygonFace(face))
      own = true;
    else
      b.Add(rest, face);
  }
  BRepMesh_IncrementalMesh mesh(own ? TopoDS_Shape(rest) : copy, std::max(diag, 1e-9) * 1e-3, Standard_False,
                                0.1, Standard_True);
  return copy;
}

Mesh MeshOf(const std::vector<TopoDS_Shape>& shapes) {
  Mesh m;
  if (shapes.empty()) return m;
  try {
    TopoDS_Shape meshed = MeshedCopy(shapes);
    for (TopExp_Explorer ex(meshed, TopAbs_FACE); ex.More(); ex.Next()) {
      const TopoDS_Face& face = TopoDS::Face(ex.Current());
      TopLoc_Location loc;
      Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, loc);
      if (tri.IsNull()) continue;
      auto base = static_cast<uint32_t>(m.vertices.size());
      for (int i = 1; i <= tri->NbNodes(); ++i) {
        gp_Pnt p = tri->Node(i).Transformed(loc.Transformation());
        m.vertices.push_back({p.X(), p.Y(), p.Z()});
      }
      bool reversed = face.Orientation() == TopAbs_REVERSED;
      for (int i = 1; i <= tri->NbTriangles(); ++i) {
        int a, b, c;
        tri->Triangle(i).Get(a, b, c);
        if (reversed) std::swap(b, c);
        m.triangles.push_back({base + a - 1, base + b - 1, base + c - 1});
      }
    }
  } catch (const Standard_Failure&) {
    return {};
  }
  return m;
}

Mesh TriangleMesh(const std::vector<GraphicPtr>& graphics) {
  return Guard("solids.TriangleMesh", [&]() -> Mesh {
    // Each graphic's own display mesh, kept with its shape, placed by its matrix.
    Mesh all;
    for (const auto& g : graphics) {
      auto e = g ? CurrentExtra(*g) : nullptr;
      if (!e || e->shape.IsNull()) continue;
      Mesh m = DisplayMesh(*e);
      const host::Matrix4& matrix = g->Matrix();
      bool mirrored = false;
      if (!matrix.IsIdentity()) {
        for (auto& p : m.vertices) p = matrix.Apply(p);
        const double det = matrix.At(0, 0) * (matrix.At(1, 1) * matrix.At(2, 2) - matrix.At(1, 2) * matrix.At(2, 1)) -
                           matrix.At(0, 1) * (matrix.At(1, 0) * matrix.At(2, 2) - matrix.At(1, 2) * matrix.At(2, 0)) +
                           matrix.At(0, 2) * (matrix.At(1, 0) * matrix.At(2, 1) - matrix.At(1, 1) * matrix.At(2, 0));
        mirrored = det < 0;  // a mirror turns the triangles' sense round
      }
      const auto base = static_cast<uint32_t>(all.vertices.size());
      all.vertices.insert(all.vertices.end(), m.vertices.begin(), m.vertices.end());
      for (auto t : m.triangles) {
        if (mirrored) std::swap(t[1], t[2]);
        all.triangles.push_back({base + t[0], base + t[1], base + t[2]});
      }
    }
    return all;
  });
}

std::vector<host::Stroke> FeatureEdges(const Mesh& m) {
  // Each face is meshed on its own nodes, so an edge that one triangle only uses is a
  // border of its face.
  std::map<std::pair<uint32_t, uint32_t>, int> uses;
  for (const auto& t : m.triangles)
    for (size_t i = 0; i < 3; ++i) {
      uint32_t a = t[i], b = t[(i + 1) % 3];
      ++uses[{std::min(a, b), std::max(a, b)}];
    }
  std::vector<std::pair<uint32_t, uint32_t>> border;
  for (const auto& [e, n] : uses)
    if (n == 1) border.push_back(e);
  // The border segments are joined into polylines at the nodes they share (a face's
  // border is a loop of its own nodes), so the view draws and moves a few lines instead
  // of one per segment.
  std::multimap<uint32_t, size_t> at;
  for (size_t i = 0; i < border.size(); ++i) {
    at.emplace(border[i].first, i);
    at.emplace(border[i].second, i);
  }
  std::vector<bool> used(border.size(), false);
  auto next = [&](uint32_t node) -> std::optional<uint32_t> {
    auto [lo, hi] = at.equal_range(node);
    for (auto it = lo; it != hi; ++it)
      if (!used[it->second]) {
        used[it->second] = true;
        const auto& e = border[it->second];
        return e.first == node ? e.second : e.first;
      }
    return std::nullopt;
  };
  std::vector<host::Stroke> edges;
  for (size_t i = 0; i < border.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    std::deque<uint32_t> chain{border[i].first, border[i].second};
    while (auto n = next(chain.back())) chain.push_back(*n);
    while (auto n = next(chain.front())) chain.push_front(*n);
    host::Stroke stroke;
    stroke.reserve(chain.size());
    for (uint32_t node : chain) stroke.push_back(m.vertices[node]);
    edges.push_back(std::move(stroke));
  }
  return edges;
}

}  // namespace solids
