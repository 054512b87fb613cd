#include "StepLongLoops.h"

#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <StepShape_AdvancedFace.hxx>
#include <StepShape_ConnectedFaceSet.hxx>
#include <StepShape_EdgeLoop.hxx>
#include <StepShape_FaceBound.hxx>
#include <StepShape_HArray1OfFace.hxx>
#include <StepShape_HArray1OfFaceBound.hxx>
#include <StepShape_HArray1OfOrientedEdge.hxx>
#include <StepShape_OrientedEdge.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TransferBRep.hxx>
#include <TransferBRep_ShapeMapper.hxx>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace solids {

namespace {

// A new empty shape of the kind, geometry and flags of `s`, unturned and unmoved, so that
// what is added to it keeps the orientation and place it has in `s`.
TopoDS_Shape Bare(const TopoDS_Shape& s) {
  TopoDS_Shape c = s.EmptyCopied();
  c.Orientation(TopAbs_FORWARD);
  c.Location(TopLoc_Location(), Standard_False);
  c.Closed(s.Closed());
  c.Orientable(s.Orientable());
  c.Infinite(s.Infinite());
  c.Convex(s.Convex());
  return c;
}

// `c` turned and placed as `like` is in its container.
TopoDS_Shape Dressed(TopoDS_Shape c, const TopoDS_Shape& like) {
  c.Orientation(like.Orientation());
  c.Location(like.Location(), Standard_False);
  return c;
}

// Whether the writer makes an entity of `s`, a face or a loop, whatever it holds: it passes
// over internal and external ones, and loops without an edge that is not degenerate.
bool Translates(const TopoDS_Shape& s) {
  if (s.Orientation() != TopAbs_FORWARD && s.Orientation() != TopAbs_REVERSED) return false;
  if (s.ShapeType() == TopAbs_FACE) return true;
  if (s.ShapeType() != TopAbs_WIRE) return false;
  for (TopoDS_Iterator it(s); it.More(); it.Next())
    if (it.Value().ShapeType() == TopAbs_EDGE && !BRep_Tool::Degenerated(TopoDS::Edge(it.Value())))
      return true;
  return false;
}

TopoDS_Vertex Start(const TopoDS_Shape& edge) {
  return TopExp::FirstVertex(TopoDS::Edge(edge), Standard_True);
}
TopoDS_Vertex End(const TopoDS_Shape& edge) {
  return TopExp::LastVertex(TopoDS::Edge(edge), Standard_True);
}

// The edges of `wire` in the order the writer puts them, when there are more than a piece of
// them, each once, none degenerate or internal, and they close a loop: in the order the wire
// holds them when each ends where the next begins, or else, when no two begin at one vertex,
// from the first one held on to the one beginning where it ends, and so on. The writer places
// the first edge held, then again and again the edge beginning where those placed end.
std::optional<std::vector<TopoDS_Shape>> InOrder(const TopoDS_Shape& wire) {
  if (wire.ShapeType() != TopAbs_WIRE) return std::nullopt;
  std::vector<TopoDS_Shape> edges;
  TopTools_MapOfShape seen;
  for (TopoDS_Iterator it(wire, Standard_False, Standard_False); it.More(); it.Next()) {
    const TopoDS_Shape& e = it.Value();
    if (e.ShapeType() != TopAbs_EDGE ||
        (e.Orientation() != TopAbs_FORWARD && e.Orientation() != TopAbs_REVERSED) ||
        BRep_Tool::Degenerated(TopoDS::Edge(e)) || !seen.Add(e) || Start(e).IsNull() ||
        End(e).IsNull())
      return std::nullopt;
    edges.push_back(e);
  }
  const size_t n = edges.size();
  if (n <= static_cast<size_t>(LongLoops::kPiece)) return std::nullopt;
  bool held = true;
  for (size_t i = 0; i < n && held; ++i) held = End(edges[i]).IsSame(Start(edges[(i + 1) % n]));
  if (held) return edges;
  TopTools_DataMapOfShapeInteger starts;
  for (size_t i = 0; i < n; ++i)
    if (!starts.Bind(Start(edges[i]), static_cast<int>(i))) return std::nullopt;
  std::vector<TopoDS_Shape> loop;
  std::vector<bool> placed(n, false);
  int at = 0;
  for (size_t k = 0; k < n; ++k) {
    if (placed[at]) return std::nullopt;  // a loop of fewer edges
    placed[at] = true;
    loop.push_back(edges[at]);
    const int* next = starts.Seek(End(edges[at]));
    if (!next) return std::nullopt;
    at = *next;
  }
  if (at != 0) return std::nullopt;
  return loop;
}

template <class T>
bool Translated(const Handle(Transfer_FinderProcess) & process, const TopoDS_Shape& s,
                Handle(T) & out) {
  return process->FindTypedTransient(TransferBRep::ShapeMapper(process, s), STANDARD_TYPE(T), out);
}

Handle(StepShape_EdgeLoop) Loop(const Handle(StepShape_AdvancedFace) & face, int bound) {
  Handle(StepShape_FaceBound) b = face->BoundsValue(bound);
  return b.IsNull() ? Handle(StepShape_EdgeLoop)()
                    : Handle(StepShape_EdgeLoop)::DownCast(b->Bound());
}

}  // namespace

Handle(LongLoops) LongLoops::Cut(const TopoDS_Shape& solid,
                                 const Handle(Standard_Transient) & usual) {
  if (solid.IsNull() || solid.ShapeType() != TopAbs_SOLID) return nullptr;
  TopoDS_Iterator top(solid, Standard_False, Standard_False);
  if (!top.More() || top.Value().ShapeType() != TopAbs_SHELL) return nullptr;
  const TopoDS_Shape shell = top.Value();
  top.Next();
  if (top.More()) return nullptr;  // voids: the writer looks for the outer shell by its faces

  Handle(LongLoops) out = new LongLoops;
  out->usual_ = usual;
  BRep_Builder builder;
  TopoDS_Shape shell2 = Bare(shell);
  // Closed, as the writer makes every solid's shell in the end: of one not marked closed it
  // makes a closed copy, which would not list the faces `Join` sets.
  shell2.Closed(Standard_True);
  // Each stand-in face: the index of its face in `faces_`, and of its piece (-1 the first).
  std::unordered_map<const TopoDS_TShape*, std::pair<size_t, int>> standIns;
  for (TopoDS_Iterator it(shell, Standard_False, Standard_False); it.More(); it.Next()) {
    const TopoDS_Shape& face = it.Value();
    ++out->shellFaces_;
    std::vector<std::pair<TopoDS_Shape, std::optional<std::vector<TopoDS_Shape>>>> wires;
    bool cut = false;
    if (Translates(face))
      for (TopoDS_Iterator w(face, Standard_False, Standard_False); w.More(); w.Next()) {
        if (!Translates(w.Value())) {
          cut = false;
          break;
        }
        wires.emplace_back(w.Value(), InOrder(w.Value()));
        cut = cut || wires.back().second.has_value();
      }
    if (!cut) {
      builder.Add(shell2, face);
      continue;
    }
    Face rec;
    TopoDS_Shape first = Bare(face);
    std::vector<TopoDS_Shape> rest;
    for (size_t j = 0; j < wires.size(); ++j) {
      const auto& [wire, edges] = wires[j];
      if (!edges) {
        builder.Add(first, wire);
        rec.edges.push_back(-1);
        continue;
      }
      for (size_t at = 0; at < edges->size(); at += kPiece) {
        TopoDS_Shape piece = Bare(wire);
        for (size_t k = at; k < std::min(at + kPiece, edges->size()); ++k)
          builder.Add(piece, (*edges)[k]);
        piece = Dressed(piece, wire);
        if (at == 0) {
          builder.Add(first, piece);
          continue;
        }
        TopoDS_Shape extra = Bare(face);
        builder.Add(extra, piece);
        standIns[extra.TShape().get()] = {out->faces_.size(), static_cast<int>(rec.rest.size())};
        rec.rest.emplace_back(TopoDS_Shape(), static_cast<int>(j));
        rest.push_back(Dressed(extra, face));
      }
      rec.edges.push_back(static_cast<int>(edges->size()));
    }
    standIns[first.TShape().get()] = {out->faces_.size(), -1};
    builder.Add(shell2, Dressed(first, face));
    for (const auto& r : rest) builder.Add(shell2, r);
    out->faces_.push_back(std::move(rec));
  }
  if (out->faces_.empty()) return nullptr;
  TopoDS_Shape solid2 = Bare(solid);
  builder.Add(solid2, Dressed(shell2, shell));
  out->pieces_ = Dressed(solid2, solid);

  // The stand-in faces and shell placed as the writer meets them, which is how it records
  // what it made of each.
  out->shell_ = TopoDS_Iterator(out->pieces_).Value();
  for (TopExp_Explorer ex(out->pieces_, TopAbs_FACE); ex.More(); ex.Next()) {
    auto found = standIns.find(ex.Current().TShape().get());
    if (found == standIns.end()) continue;
    Face& rec = out->faces_[found->second.first];
    if (found->second.second < 0)
      rec.first = ex.Current();
    else
      rec.rest[found->second.second].first = ex.Current();
  }
  return out;
}

bool LongLoops::Join(const Handle(Transfer_FinderProcess) & process) {
  Handle(StepShape_ConnectedFaceSet) shell;
  if (process.IsNull() || !Translated(process, shell_, shell) || shell->CfsFaces().IsNull())
    return false;
  std::unordered_set<const Standard_Transient*> extras;
  for (const Face& face : faces_) {
    Handle(StepShape_AdvancedFace) first;
    const int bounds = static_cast<int>(face.edges.size());
    if (!Translated(process, face.first, first) || first->NbBounds() != bounds) return false;
    std::vector<Handle(StepShape_EdgeLoop)> loops(bounds);
    std::vector<std::vector<Handle(StepShape_OrientedEdge)>> edges(bounds);
    auto take = [&](const Handle(StepShape_EdgeLoop) & loop, int j) {
      for (int i = 1; i <= loop->NbEdgeList(); ++i) edges[j].push_back(loop->EdgeListValue(i));
    };
    for (int j = 0; j < bounds; ++j) {
      if (face.edges[j] < 0) continue;
      loops[j] = Loop(first, j + 1);
      if (loops[j].IsNull()) return false;
      take(loops[j], j);
    }
    for (const auto& [piece, j] : face.rest) {
      Handle(StepShape_AdvancedFace) translated;
      if (!Translated(process, piece, translated) || translated->NbBounds() != 1) return false;
      Handle(StepShape_EdgeLoop) loop = Loop(translated, 1);
      if (loop.IsNull()) return false;
      take(loop, j);
      extras.insert(translated.get());
    }
    for (int j = 0; j < bounds; ++j) {
      if (face.edges[j] < 0) continue;
      if (static_cast<int>(edges[j].size()) != face.edges[j]) return false;
      Handle(StepShape_HArray1OfOrientedEdge) list =
          new StepShape_HArray1OfOrientedEdge(1, face.edges[j]);
      for (int i = 0; i < face.edges[j]; ++i) list->SetValue(i + 1, edges[j][i]);
      loops[j]->SetEdgeList(list);
    }
  }
  const Handle(StepShape_HArray1OfFace) all = shell->CfsFaces();
  if (all->Length() != shellFaces_ + static_cast<int>(extras.size())) return false;
  Handle(StepShape_HArray1OfFace) kept = new StepShape_HArray1OfFace(1, shellFaces_);
  int n = 0;
  for (int i = all->Lower(); i <= all->Upper(); ++i)
    if (!extras.count(all->Value(i).get())) {
      if (n == shellFaces_) return false;
      kept->SetValue(++n, all->Value(i));
    }
  if (n != shellFaces_) return false;
  shell->SetCfsFaces(kept);
  joined_ = true;
  return true;
}

}  // namespace solids
