// Stacked solids built face by face: every level's outlines are extruded into walls, and
// the floors and ceilings between levels are planar faces bounded by the walls' own edges,
// so the faces close into a shell without sewing or booleans.
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepLib.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <ShapeFix_Shell.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopLoc_Datum3D.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <algorithm>
#include <atomic>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <cmath>
#include <gp_Pln.hxx>

#include "MathConstants.h"
#include "Guard.h"
#include "SolidShape.h"
#include "Solids.h"

namespace solids {

namespace stacked {

struct Xy {
  double x, y;
};

// One outline of one level: its walls, its bottom and top wires, and a polygon close to it
// for telling which outlines lie inside which.
// Its walls face away from the inside of the outline; a level turns them where the material
// lies outside (a hole).
struct Loop {
  TopoDS_Wire bottom, top;
  std::vector<Xy> polygon;
  std::vector<TopoDS_Shape> walls;
  Xy probe{0, 0};  // a point just inside the outline
  bool counterClockwise = true;
};

// What one level's outlines gave.
struct LevelFaces {
  std::vector<Loop> loops;
  bool oriented = true;  // every loop's walls face away from its inside
};

}  // namespace stacked

// The levels of a stacked shape and what each gave, so that a cut of the shape builds again
// only the levels it changes; the walls are the shape's own faces.
struct Stack {
  std::vector<StackLevel> levels;
  std::vector<std::shared_ptr<const stacked::LevelFaces>> built;
};

namespace {

constexpr double kSame = 1e-7;    // points closer than this are one vertex
constexpr double kSag = 1e-5;     // how far the polygon of an arc strays from it
constexpr double kInward = 1e-5;  // how far a probe lies inside its outline
constexpr size_t kWorkers = 4;    // the threads that build a stack's levels
using kcam::kPi;
using stacked::LevelFaces;
using stacked::Loop;
using stacked::Xy;

// The circle through three points; false when they lie on a line.
bool Circle(Xy a, Xy m, Xy b, Xy& c, double& r) {
  double d = 2 * (a.x * (m.y - b.y) + m.x * (b.y - a.y) + b.x * (a.y - m.y));
  if (std::abs(d) < 1e-12) return false;
  double a2 = a.x * a.x + a.y * a.y, m2 = m.x * m.x + m.y * m.y, b2 = b.x * b.x + b.y * b.y;
  c = {(a2 * (m.y - b.y) + m2 * (b.y - a.y) + b2 * (a.y - m.y)) / d,
       (a2 * (b.x - m.x) + m2 * (a.x - b.x) + b2 * (m.x - a.x)) / d};
  r = std::hypot(a.x - c.x, a.y - c.y);
  return true;
}

// Points along the arc from a through m to b, b left out.
void ArcPoints(Xy a, Xy m, Xy b, std::vector<Xy>& out) {
  Xy c;
  double r;
  if (!Circle(a, m, b, c, r)) {
    out.push_back(a);
    return;
  }
  double t0 = std::atan2(a.y - c.y, a.x - c.x), tm = std::atan2(m.y - c.y, m.x - c.x),
         t1 = std::atan2(b.y - c.y, b.x - c.x);
  auto ccw = [](double from, double to) {
    double d = std::fmod(to - from, 2 * kPi);
    return d < 0 ? d + 2 * kPi : d;
  };
  double sweep = ccw(t0, t1);
  bool forward = ccw(t0, tm) < sweep;
  if (!forward) sweep = sweep - 2 * kPi;
  if (std::abs(sweep) < 1e-12) sweep = 2 * kPi;
  double step = r > kSag ? 2 * std::acos(std::max(-1.0, 1 - kSag / r)) : kPi / 2;
  int n = std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / step)), 2, 4096);
  for (int k = 0; k < n; ++k) {
    double t = t0 + sweep * k / n;
    out.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
  }
}

double SignedArea(const std::vector<Xy>& p) {
  double a = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    const Xy &u = p[i], &v = p[(i + 1) % n];
    a += u.x * v.y - v.x * u.y;
  }
  return a / 2;
}

bool InPolygon(const std::vector<Xy>& p, Xy q) {
  bool in = false;
  for (size_t i = 0, n = p.size(), j = n - 1; i < n; j = i++) {
    const Xy &a = p[i], &b = p[j];
    if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// A point just inside the outline (on the side its polygon encloses), off its longest edge.
Xy Probe(const Loop& l) {
  size_t n = l.polygon.size(), best = 0;
  double longest = -1;
  for (size_t i = 0; i < n; ++i) {
    const Xy &a = l.polygon[i], &b = l.polygon[(i + 1) % n];
    double len = std::hypot(b.x - a.x, b.y - a.y);
    if (len > longest) longest = len, best = i;
  }
  const Xy &a = l.polygon[best], &b = l.polygon[(best + 1) % n];
  double dx = b.x - a.x, dy = b.y - a.y;
  double s = l.counterClockwise ? 1 : -1;  // left of a counter-clockwise edge is inside
  return {(a.x + b.x) / 2 - s * dy / longest * kInward,
          (a.y + b.y) / 2 + s * dx / longest * kInward};
}

// The normal of a face at the middle of its parameters, turned with the face, and the point
// where it is taken.
gp_Vec FaceNormal(const TopoDS_Face& f, gp_Pnt& at) {
  double u0, u1, v0, v1;
  BRepTools::UVBounds(f, u0, u1, v0, v1);
  BRepAdaptor_Surface surface(f, Standard_False);
  gp_Vec du, dv;
  surface.D1((u0 + u1) / 2, (v0 + v1) / 2, at, du, dv);
  gp_Vec n = du.Crossed(dv);
  return f.Orientation() == TopAbs_REVERSED ? n.Reversed() : n;
}

// The outline as a wire at height z with its polygon, and its walls facing away from its
// inside; false when it gives none, or when a wall's side cannot be told (then `walls` gets
// the walls as made, and what closes them must orient them).
bool MakeLoop(const Outline& o, double z0, double z1, Loop& loop, bool& oriented) {
  oriented = false;
  // Pieces whose start repeats the previous one's are dropped.
  std::vector<OutlinePiece> ps;
  for (const auto& p : o)
    if (ps.empty() || std::hypot(p.x - ps.back().x, p.y - ps.back().y) > kSame || p.arc)
      ps.push_back(p);
  while (ps.size() > 1 &&
         std::hypot(ps.back().x - ps.front().x, ps.back().y - ps.front().y) <= kSame &&
         !ps.back().arc)
    ps.pop_back();
  if (ps.empty() || (ps.size() == 1 && !ps[0].arc)) return false;
  std::vector<TopoDS_Vertex> vs;
  for (const auto& p : ps) vs.push_back(BRepBuilderAPI_MakeVertex(gp_Pnt(p.x, p.y, z0)));
  // The wire put together edge by edge: its edges share their vertices as made, which the
  // wire maker would search for among all the wire's vertices at every edge.
  BRep_Builder builder;
  TopoDS_Wire wire;
  builder.MakeWire(wire);
  // Each edge as it lies in the wire, and where the right of its travel is at a point.
  struct Side {
    TopoDS_Shape edge;
    Xy a, b, centre;
    int turn;  // 0 for a line, 1 for a counter-clockwise arc, -1 for a clockwise one
  };
  std::vector<Side> sides;
  for (size_t i = 0; i < ps.size(); ++i) {
    const OutlinePiece& p = ps[i];
    const OutlinePiece& q = ps[(i + 1) % ps.size()];
    Xy a{p.x, p.y}, b{q.x, q.y};
    Side side{{}, a, b, {0, 0}, 0};
    if (p.arc) {
      ArcPoints(a, {p.xMid, p.yMid}, b, loop.polygon);
      Handle(Geom_TrimmedCurve) arc = GC_MakeArcOfCircle(
          gp_Pnt(a.x, a.y, z0), gp_Pnt(p.xMid, p.yMid, z0), gp_Pnt(b.x, b.y, z0));
      if (arc.IsNull()) return false;
      BRepBuilderAPI_MakeEdge e(arc, vs[i], vs[(i + 1) % vs.size()]);
      if (!e.IsDone()) return false;
      side.edge = e.Edge();
      double r;
      Xy m{p.xMid, p.yMid};
      // Points in counter-clockwise order round a circle turn left.
      double cross = (m.x - a.x) * (b.y - m.y) - (m.y - a.y) * (b.x - m.x);
      side.turn = Circle(a, m, b, side.centre, r) ? (cross > 0 ? 1 : -1) : 0;
    } else {
      loop.polygon.push_back(a);
      BRepBuilderAPI_MakeEdge e(vs[i], vs[(i + 1) % vs.size()]);
      if (!e.IsDone()) return false;
      side.edge = e.Edge();
    }
    builder.Add(wire, side.edge);
    sides.push_back(side);
  }
  // The last edge ends at the first one's start: the wire is closed.
  wire.Closed(Standard_True);
  if (loop.polygon.size() < 3) return false;
  double area = SignedArea(loop.polygon);
  if (std::abs(area) < 1e-12) return false;
  loop.counterClockwise = area > 0;
  loop.probe = Probe(loop);
  BRepPrimAPI_MakePrism prism(wire, gp_Vec(0, 0, z1 - z0));
  if (!prism.IsDone()) return false;
  loop.bottom = TopoDS::Wire(prism.FirstShape());
  loop.top = TopoDS::Wire(prism.LastShape());
  // The outside of a counter-clockwise outline is on the right of its travel.
  std::vector<TopoDS_Shape> walls;
  bool known = true;
  for (const Side& side : sides) {
    const TopTools_ListOfShape& made = prism.Generated(side.edge);
    if (made.Extent() != 1 || made.First().ShapeType() != TopAbs_FACE) {
      known = false;
      break;
    }
    const TopoDS_Face& f = TopoDS::Face(made.First());
    gp_Pnt at;
    gp_Vec n = FaceNormal(f, at);
    double rx, ry;
    if (side.turn == 0) {
      rx = side.b.y - side.a.y, ry = side.a.x - side.b.x;
    } else {
      rx = side.turn * (at.X() - side.centre.x), ry = side.turn * (at.Y() - side.centre.y);
    }
    double dot = n.X() * rx + n.Y() * ry;
    double scale = std::hypot(n.X(), n.Y()) * std::hypot(rx, ry);
    if (!(std::abs(dot) > 1e-3 * scale)) {
      known = false;
      break;
    }
    const bool right = dot > 0;
    walls.push_back(right == loop.counterClockwise ? TopoDS_Shape(f) : f.Reversed());
  }
  size_t faces = 0;
  for (TopExp_Explorer ex(prism.Shape(), TopAbs_FACE); ex.More(); ex.Next()) ++faces;
  oriented = known && faces == walls.size();
  if (oriented) {
    loop.walls = std::move(walls);
  } else {
    loop.walls.clear();
    for (TopExp_Explorer ex(prism.Shape(), TopAbs_FACE); ex.More(); ex.Next())
      loop.walls.push_back(ex.Current());
  }
  return true;
}

// The faces at one height between the loops below and the loops above: the parts covered
// by just one of the two regions, facing away from the material.
// A `through` outline holds material on both sides of the height (a sleeve that the levels
// are cut from): it counts in what each side covers but bounds no face here.
bool Interface(const std::vector<const Loop*>& below, const std::vector<const Loop*>& above,
               double z, std::vector<TopoDS_Shape>& faces, TopTools_IndexedMapOfShape& floors,
               const Loop* through = nullptr) {
  struct Ring {
    const Loop* loop;
    bool top;  // uses the top wire of its level (it is below this height)
  };
  std::vector<Ring> rings;
  for (const Loop* l : below) rings.push_back({l, true});
  for (const Loop* l : above) rings.push_back({l, false});
  size_t n = rings.size();
  std::vector<Xy> probes(n);
  for (size_t i = 0; i < n; ++i) probes[i] = rings[i].loop->probe;
  // Nesting: which rings hold which; the parent is the holder nested deepest.
  std::vector<int> depth(n, 0), parent(n, -1);
  std::vector<std::vector<size_t>> holders(n);
  for (size_t i = 0; i < n; ++i)
    for (size_t k = 0; k < n; ++k)
      if (k != i && InPolygon(rings[k].loop->polygon, rings[i].loop->polygon[0]))
        holders[i].push_back(k);
  for (size_t i = 0; i < n; ++i) depth[i] = static_cast<int>(holders[i].size());
  for (size_t i = 0; i < n; ++i)
    for (size_t k : holders[i])
      if (depth[k] == depth[i] - 1) parent[i] = static_cast<int>(k);
  auto covered = [&](const std::vector<const Loop*>& set, Xy q) {
    bool in = through && InPolygon(through->polygon, q);
    for (const Loop* l : set)
      if (InPolygon(l->polygon, q)) in = !in;
    return in;
  };
  for (size_t i = 0; i < n; ++i) {
    if (depth[i] % 2 != 0) continue;
    Xy q = probes[i];
    bool under = covered(below, q), over = covered(above, q);
    if (under == over) return false;  // the regions are not nested as they must be
    auto wireOf = [&](size_t k, bool outer) {
      const Loop* l = rings[k].loop;
      TopoDS_Wire w = rings[k].top ? l->top : l->bottom;
      bool ccw = l->counterClockwise;
      return TopoDS::Wire(ccw == outer ? w : w.Reversed());
    };
    // The outer wire runs counter-clockwise by the loop's own signed area, so the face is
    // the inside of it: OpenCASCADE's check of that, a classification of the whole face,
    // would find the same at the price of most of the cut.
    BRepBuilderAPI_MakeFace face(gp_Pln(gp_Pnt(0, 0, z), gp_Dir(0, 0, 1)), wireOf(i, true),
                                 Standard_False);
    if (!face.IsDone()) return false;
    for (size_t k = 0; k < n; ++k)
      if (parent[k] == static_cast<int>(i)) face.Add(wireOf(k, false));
    if (!face.IsDone()) return false;
    TopoDS_Shape f = face.Face();
    // Material above this face: it faces down.
    faces.push_back(over ? f.Reversed() : f);
    floors.Add(faces.back());
  }
  return true;
}

// Every edge bounds exactly two faces: the faces close up. The full checker takes seconds
// on stacks of thousands of faces; what it would find beyond this the construction rules
// out (outlines that neither cross themselves nor each other, walls that share their edges
// with the floors and ceilings).
bool Closed(const TopoDS_Shape& s) {
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
  TopExp::MapShapesAndAncestors(s, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  if (edgeFaces.IsEmpty()) return false;
  for (int i = 1; i <= edgeFaces.Extent(); ++i) {
    if (BRep_Tool::Degenerated(TopoDS::Edge(edgeFaces.FindKey(i)))) continue;
    if (edgeFaces(i).Extent() != 2) return false;
  }
  return true;
}

// Each level starts where the one below ends and has a height.
bool Contiguous(const std::vector<StackLevel>& levels) {
  if (levels.empty()) return false;
  for (size_t k = 0; k < levels.size(); ++k) {
    if (!(levels[k].z1 > levels[k].z0)) return false;
    if (k > 0 && std::abs(levels[k].z0 - levels[k - 1].z1) > kSame) return false;
  }
  return true;
}

// The loops and walls of one level; null when its outlines give none.
std::shared_ptr<const LevelFaces> BuildLevel(const StackLevel& level) {
  auto built = std::make_shared<LevelFaces>();
  for (const Outline& o : level.outlines) {
    Loop l;
    bool oriented = false;
    if (MakeLoop(o, level.z0, level.z1, l, oriented)) {
      built->loops.push_back(std::move(l));
      built->oriented = built->oriented && oriented;
    }
  }
  if (built->loops.empty()) return nullptr;
  return built;
}

// The loops and walls of each level, several levels at a time: the levels share nothing,
// and each one's outlines are built on their own. Null in place of a level that gives none,
// or whose faces the modeller cannot make.
std::vector<std::shared_ptr<const LevelFaces>> BuildLevels(
    const std::vector<const StackLevel*>& levels) {
  std::vector<std::shared_ptr<const LevelFaces>> built(levels.size());
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  // A level that fails stops every worker; nothing may leave a thread by an exception.
  auto work = [&] {
    for (size_t k; !failed && (k = next++) < levels.size();) {
      try {
        built[k] = BuildLevel(*levels[k]);
      } catch (const Standard_Failure&) {
        built[k] = nullptr;
      } catch (const std::exception&) {
        built[k] = nullptr;
      }
      if (!built[k]) failed = true;
    }
  };
  const size_t workers = std::min(kWorkers, levels.size());
  std::vector<std::thread> threads;
  for (size_t w = 1; w < workers; ++w) threads.emplace_back(work);
  work();
  for (auto& t : threads) t.join();
  if (failed) std::fill(built.begin(), built.end(), nullptr);
  return built;
}

// One solid, or the compound of several; null for none.
TopoDS_Shape Compound(const std::vector<TopoDS_Solid>& solids) {
  if (solids.empty()) return {};
  if (solids.size() == 1) return solids.front();
  BRep_Builder b;
  TopoDS_Compound all;
  b.MakeCompound(all);
  for (const auto& one : solids) b.Add(all, one);
  return all;
}

// The faces closed into solids, one per apart piece, by OpenCASCADE's orientation fix: for
// faces whose sides are not known.
TopoDS_Shape FixAndClose(const std::vector<TopoDS_Shape>& faces,
                         const TopTools_IndexedMapOfShape& floors) {
  BRep_Builder b;
  TopoDS_Shell shell;
  b.MakeShell(shell);
  for (const auto& f : faces) b.Add(shell, f);
  ShapeFix_Shell fix(shell);
  fix.FixFaceOrientation(shell);
  // Apart pieces of the stack come back as shells of their own: one solid each.
  TopoDS_Shape fixed = fix.Shape();
  std::vector<TopoDS_Solid> solids;
  for (TopExp_Explorer ex(fixed, TopAbs_SHELL); ex.More(); ex.Next()) {
    // The walls took their orientation from the floors and ceilings around them, or those
    // from the walls: turned as one, so that a floor or ceiling faces out as made.
    TopoDS_Shape piece = ex.Current();
    int known = 0;
    for (TopExp_Explorer f(piece, TopAbs_FACE); f.More() && known == 0; f.Next())
      if (int i = floors.FindIndex(f.Current()))
        known = f.Current().Orientation() == floors(i).Orientation() ? 1 : -1;
    TopoDS_Solid one;
    b.MakeSolid(one);
    b.Add(one, known < 0 ? piece.Reversed() : piece);
    if (known == 0) BRepLib::OrientClosedSolid(one);
    solids.push_back(one);
  }
  return Compound(solids);
}

// Faces that each face away from the material closed into solids, one per apart piece: the
// pieces are the sets of faces joined through shared edges. Null when an edge does not bound
// exactly two faces that run it in opposite senses (the faces do not close as oriented).
TopoDS_Shape CloseOriented(const std::vector<TopoDS_Shape>& faces) {
  // Each edge: the faces along it, and the sum of its senses in them (+1 forward, -1 back).
  // The faces are made here without locations, so an edge is its own shape.
  struct Along {
    int faces[2];
    int count = 0, sense = 0;
  };
  // An edge is its shape and its place: at most one move (the sweep's copies of a wire),
  // told by the move's own datum; anything placed deeper leaves the faces to the fix.
  using Key = std::tuple<const TopoDS_TShape*, const TopLoc_Datum3D*, int>;
  struct KeyHash {
    size_t operator()(const Key& k) const {
      size_t h = std::hash<const void*>()(std::get<0>(k));
      h ^= std::hash<const void*>()(std::get<1>(k)) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
      return h ^ static_cast<size_t>(std::get<2>(k));
    }
  };
  std::unordered_map<Key, Along, KeyHash> edges;
  edges.reserve(faces.size() * 4);
  for (size_t i = 0; i < faces.size(); ++i)
    for (TopExp_Explorer ex(faces[i], TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopoDS_Shape& e = ex.Current();
      if (BRep_Tool::Degenerated(TopoDS::Edge(e))) continue;
      const TopLoc_Location& place = e.Location();
      Key key{e.TShape().get(), nullptr, 0};
      if (!place.IsIdentity()) {
        if (!place.NextLocation().IsIdentity()) return {};
        key = {e.TShape().get(), place.FirstDatum().get(), place.FirstPower()};
      }
      Along& a = edges[key];
      if (a.count == 2) return {};
      a.faces[a.count++] = static_cast<int>(i);
      a.sense += e.Orientation() == TopAbs_FORWARD ? 1 : e.Orientation() == TopAbs_REVERSED ? -1 : 0;
    }
  if (edges.empty()) return {};
  std::vector<int> root(faces.size());
  for (size_t i = 0; i < root.size(); ++i) root[i] = static_cast<int>(i);
  auto find = [&](int i) {
    while (root[i] != i) i = root[i] = root[root[i]];
    return i;
  };
  for (const auto& [key, a] : edges) {
    if (a.count != 2 || a.sense != 0) return {};
    root[find(a.faces[0])] = find(a.faces[1]);
  }
  BRep_Builder b;
  std::vector<int> shellOf(faces.size(), -1);
  std::vector<TopoDS_Shell> shells;
  for (size_t i = 0; i < faces.size(); ++i) {
    int r = find(static_cast<int>(i));
    if (shellOf[r] < 0) {
      shellOf[r] = static_cast<int>(shells.size());
      shells.emplace_back();
      b.MakeShell(shells.back());
    }
    b.Add(shells[shellOf[r]], faces[i]);
  }
  std::vector<TopoDS_Solid> solids;
  for (TopoDS_Shell& shell : shells) {
    shell.Closed(Standard_True);
    TopoDS_Solid one;
    b.MakeSolid(one);
    b.Add(one, shell);
    solids.push_back(one);
  }
  return Compound(solids);
}

// The faces closed into solids; null when they do not close. With `oriented`, every face
// faces away from the material as it comes; should they still not close so, or without it,
// OpenCASCADE's fix orients them.
TopoDS_Shape CloseFaces(const std::vector<TopoDS_Shape>& faces,
                        const TopTools_IndexedMapOfShape& floors, bool oriented) {
  if (oriented)
    if (TopoDS_Shape solid = CloseOriented(faces); !solid.IsNull()) return solid;
  TopoDS_Shape solid = FixAndClose(faces, floors);
  return !solid.IsNull() && Closed(solid) ? solid : TopoDS_Shape();
}

// The solid of the built levels; with a sleeve (an outline standing from s0 to s1 round
// every level, its walls among `faces`), the sleeve's prism less the levels. `faces` holds
// any faces beyond the levels' walls. Null when the faces do not close.
TopoDS_Shape StackShape(const Stack& stack, std::vector<TopoDS_Shape> faces,
                        const Loop* sleeve = nullptr, double s0 = 0, double s1 = 0,
                        bool sleeveOriented = true) {
  // The levels' walls first: OpenCASCADE's orientation fix of the shell, should it be
  // needed, grows it from its first faces, and takes a hundred times as long when it starts
  // from the sleeve's walls.
  std::vector<TopoDS_Shape> extra = std::move(faces);
  faces.clear();
  bool oriented = sleeveOriented;
  for (const auto& level : stack.built) {
    oriented = oriented && level->oriented;
    for (const Loop& l : level->loops) {
      // A wall faces away from the inside of its outline; where the material lies outside
      // the outline (a hole in the level, or the sleeve's material round a level cut from
      // it) it is turned.
      const Xy q = l.probe;
      bool inside = sleeve && InPolygon(sleeve->polygon, q);
      for (const Loop& other : level->loops)
        if (InPolygon(other.polygon, q)) inside = !inside;
      for (const TopoDS_Shape& w : l.walls) faces.push_back(inside ? w : w.Reversed());
    }
  }
  faces.insert(faces.end(), extra.begin(), extra.end());
  auto pointers = [&](size_t k) {
    std::vector<const Loop*> p;
    for (const Loop& l : stack.built[k]->loops) p.push_back(&l);
    return p;
  };
  const std::vector<StackLevel>& levels = stack.levels;
  const size_t n = levels.size();
  const double z0 = levels.front().z0, z1 = levels.back().z1;
  // Where the levels reach an end of the sleeve, the sleeve's end face is that level's.
  const bool bottomJoint = sleeve && z0 - s0 <= kSame, topJoint = sleeve && s1 - z1 <= kSame;
  std::vector<const Loop*> first = pointers(0), last = pointers(n - 1);
  TopTools_IndexedMapOfShape floors;  // the floors and ceilings, facing out as made
  if (sleeve) {
    if (bottomJoint)
      first.push_back(sleeve);
    else if (!Interface({}, {sleeve}, s0, faces, floors))
      return {};
    if (topJoint)
      last.push_back(sleeve);
    else if (!Interface({sleeve}, {}, s1, faces, floors))
      return {};
  }
  if (!Interface({}, first, z0, faces, floors, bottomJoint ? nullptr : sleeve)) return {};
  for (size_t k = 1; k < n; ++k)
    if (!Interface(pointers(k - 1), pointers(k), levels[k].z0, faces, floors, sleeve)) return {};
  if (!Interface(last, {}, z1, faces, floors, topJoint ? nullptr : sleeve)) return {};
  return CloseFaces(faces, floors, oriented);
}

// Outlines nearer than this to a blank's walls leave the cut to the booleans: well above the
// polygons' sag, so that the true outlines keep apart too.
constexpr double kWallGap = 1e-4;

double PointToSegment(Xy p, Xy a, Xy b) {
  double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

bool Crossing(Xy a, Xy b, Xy c, Xy d) {
  auto side = [](Xy p, Xy q, Xy r) {
    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
  };
  return (side(c, d, a) > 0) != (side(c, d, b) > 0) && (side(a, b, c) > 0) != (side(a, b, d) > 0);
}

// The loop lies inside the sleeve and at least kWallGap from its walls.
bool InsideApart(const Loop& l, const Loop& sleeve) {
  const std::vector<Xy>&p = l.polygon, &s = sleeve.polygon;
  if (!InPolygon(s, p[0])) return false;
  double x0 = p[0].x, x1 = x0, y0 = p[0].y, y1 = y0;
  for (const Xy& q : p) {
    x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
  }
  for (size_t i = 0, m = s.size(); i < m; ++i) {
    Xy a = s[i], b = s[(i + 1) % m];
    // A wall farther than the gap from the loop's box cannot come near the loop.
    if (std::max(a.x, b.x) < x0 - kWallGap || std::min(a.x, b.x) > x1 + kWallGap ||
        std::max(a.y, b.y) < y0 - kWallGap || std::min(a.y, b.y) > y1 + kWallGap)
      continue;
    for (size_t k = 0, n = p.size(); k < n; ++k) {
      Xy c = p[k], d = p[(k + 1) % n];
      if (std::max(c.x, d.x) < std::min(a.x, b.x) - kWallGap ||
          std::min(c.x, d.x) > std::max(a.x, b.x) + kWallGap ||
          std::max(c.y, d.y) < std::min(a.y, b.y) - kWallGap ||
          std::min(c.y, d.y) > std::max(a.y, b.y) + kWallGap)
        continue;
      if (Crossing(a, b, c, d) || PointToSegment(c, a, b) < kWallGap ||
          PointToSegment(d, a, b) < kWallGap || PointToSegment(a, c, d) < kWallGap ||
          PointToSegment(b, c, d) < kWallGap)
        return false;
    }
  }
  return true;
}

// An upright prism: one closed shell of two horizontal faces of one wire each, at z0 and z1,
// and walls of vertical planes and cylinders between them. `outline` gets the top face's
// wire, each arc in two halves (so that a whole circle is two pieces).
bool UprightPrism(const TopoDS_Shape& s, Outline& outline, double& z0, double& z1) {
  constexpr double kFlat = 1e-12;
  int shells = 0;
  for (TopExp_Explorer ex(s, TopAbs_SHELL); ex.More(); ex.Next())
    if (++shells > 1) return false;
  if (shells != 1) return false;
  std::vector<std::pair<double, TopoDS_Face>> ends;
  for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next()) {
    TopoDS_Face f = TopoDS::Face(ex.Current());
    BRepAdaptor_Surface surface(f, Standard_False);
    if (surface.GetType() == GeomAbs_Plane) {
      gp_Pln plane = surface.Plane();
      double nz = plane.Axis().Direction().Z();
      if (std::abs(nz) > 1 - kFlat) {
        if (ends.size() == 2) return false;
        int wires = 0;
        for (TopExp_Explorer w(f, TopAbs_WIRE); w.More(); w.Next()) ++wires;
        if (wires != 1) return false;
        ends.emplace_back(plane.Location().Z(), f);
      } else if (std::abs(nz) > kFlat) {
        return false;
      }
    } else if (surface.GetType() == GeomAbs_Cylinder) {
      if (std::abs(surface.Cylinder().Axis().Direction().Z()) < 1 - kFlat) return false;
    } else {
      return false;
    }
  }
  if (ends.size() != 2) return false;
  if (ends[0].first > ends[1].first) std::swap(ends[0], ends[1]);
  z0 = ends[0].first, z1 = ends[1].first;
  if (!(z1 - z0 > kSame)) return false;
  for (TopExp_Explorer ex(s, TopAbs_VERTEX); ex.More(); ex.Next()) {
    double z = BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())).Z();
    if (std::abs(z - z0) > kSame && std::abs(z - z1) > kSame) return false;
  }
  const TopoDS_Face& top = ends[1].second;
  TopExp_Explorer w(top, TopAbs_WIRE);
  outline.clear();
  for (BRepTools_WireExplorer e(TopoDS::Wire(w.Current()), top); e.More(); e.Next()) {
    const TopoDS_Edge& edge = e.Current();
    BRepAdaptor_Curve c(edge);
    gp_Pnt start = BRep_Tool::Pnt(TopExp::FirstVertex(edge, Standard_True));
    double f = c.FirstParameter(), l = c.LastParameter();
    if (edge.Orientation() == TopAbs_REVERSED) std::swap(f, l);
    if (c.GetType() == GeomAbs_Line) {
      outline.push_back({start.X(), start.Y()});
    } else if (c.GetType() == GeomAbs_Circle) {
      gp_Pnt q1 = c.Value(f + (l - f) / 4), m = c.Value((f + l) / 2),
             q3 = c.Value(f + 3 * (l - f) / 4);
      outline.push_back({start.X(), start.Y(), true, q1.X(), q1.Y()});
      outline.push_back({m.X(), m.Y(), true, q3.X(), q3.Y()});
    } else {
      return false;
    }
  }
  return outline.size() >= 2;
}

}  // namespace

host::GraphicPtr StackedSolid(const host::Graphic& like, const std::vector<StackLevel>& levels) {
  return Guard("solids.StackedSolid", [&]() -> host::GraphicPtr {
    if (!Contiguous(levels)) return nullptr;
    try {
      auto stack = std::make_shared<Stack>();
      stack->levels = levels;
      std::vector<const StackLevel*> each;
      for (const StackLevel& level : levels) each.push_back(&level);
      stack->built = BuildLevels(each);
      if (stack->built.front() == nullptr) return nullptr;
      TopoDS_Shape solid = StackShape(*stack, {});
      if (solid.IsNull()) return nullptr;
      host::GraphicPtr g = MakeResultGraphic(like, solid, true);
      if (g) RememberStack(*g, std::move(stack));
      return g;
    } catch (const Standard_Failure&) {
      return nullptr;
    }
  });
}

StackCut CutStackByPrism(const Stack& stack, const TopoDS_Shape& prism, bool inside) {
  try {
    Outline wall;
    double z0 = 0, z1 = 0;
    if (!UprightPrism(prism, wall, z0, z1)) return {};
    Loop sleeve;
    bool sleeveOriented = false;
    if (!MakeLoop(wall, z0, z1, sleeve, sleeveOriented)) return {};
    // The outline read from the faces must bound the prism's volume.
    const double volume = ShapeVolume(prism);
    if (std::abs(std::abs(SignedArea(sleeve.polygon)) * (z1 - z0) - volume) > 1e-5 * volume)
      return {};
    // The levels within the prism's heights, their ends on the prism's where they meet; a
    // level left whole keeps what it gave.
    auto clipped = std::make_shared<Stack>();
    bool within = true;
    for (size_t k = 0; k < stack.levels.size(); ++k) {
      const StackLevel& level = stack.levels[k];
      within = within && level.z0 >= z0 - kSame && level.z1 <= z1 + kSame;
      double lo = std::max(level.z0, z0), hi = std::min(level.z1, z1);
      if (std::abs(lo - z0) <= kSame) lo = z0;
      if (std::abs(hi - z1) <= kSame) hi = z1;
      if (hi - lo <= kSame) continue;
      clipped->levels.push_back({lo, hi, level.outlines});
      const bool whole = lo == level.z0 && hi == level.z1 && k < stack.built.size();
      clipped->built.push_back(whole ? stack.built[k] : BuildLevel(clipped->levels.back()));
      if (!clipped->built.back()) return {};
    }
    if (!Contiguous(clipped->levels)) return {};
    for (const auto& level : clipped->built)
      for (const Loop& l : level->loops)
        if (!InsideApart(l, sleeve)) return {};
    TopoDS_Shape shape =
        inside ? StackShape(*clipped, {})
               : StackShape(*clipped, sleeve.walls, &sleeve, z0, z1, sleeveOriented);
    if (shape.IsNull()) return {};
    // What stays of the prism is one solid: a second shell would be a hollow that the stack
    // leaves inside it (a lump that reaches neither end), which the booleans answer.
    if (!inside && shape.ShapeType() != TopAbs_SOLID) return {};
    return {shape, inside ? std::shared_ptr<const Stack>(clipped) : nullptr, within};
  } catch (const Standard_Failure&) {
    return {};
  }
}

}  // namespace solids
