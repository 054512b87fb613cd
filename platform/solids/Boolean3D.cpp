// Boolean3D on OpenCASCADE's boolean algorithms, run non-destructively so that kept
// operands keep their shapes; a failed run is tried once more with a fuzzy value.
#include "Boolean3D.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <Message_ProgressIndicator.hxx>
#include <Message_ProgressScope.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <algorithm>
#include <unordered_set>

#include "ComError.h"
#include "Drawing.h"
#include "ObjectFactory.h"
#include "Guard.h"
#include "SolidShape.h"
#include "Solids.h"
#include "Text.h"

namespace solids {

using host::Graphic;
using host::GraphicPtr;

namespace {

// The body tolerance of removed-material solids, used as the fuzzy value of the retry.
constexpr double kFuzzyValue = 1e-5;
// How far, relative to the largest operand, a result's volume may stray from what the
// operation allows (the fuzzy retry and tolerances move faces a little).
constexpr double kVolumeSlack = 1e-3;

enum class Op { Fuse, Cut, Common };

using Deadline = std::optional<Boolean3D::Clock::time_point>;

bool Past(const Deadline& at) {
  return at && Boolean3D::Clock::now() >= *at;
}

// Tells a running operation to stop once the deadline has passed.
class Breaker : public Message_ProgressIndicator {
 public:
  explicit Breaker(Boolean3D::Clock::time_point at) : at_(at) {}
  Standard_Boolean UserBreak() override { return Boolean3D::Clock::now() >= at_; }
  void Show(const Message_ProgressScope&, const Standard_Boolean) override {}

 private:
  Boolean3D::Clock::time_point at_;
};

std::function<bool(const Graphic&)>& Refusal() {
  static std::function<bool(const Graphic&)> refuse;
  return refuse;
}

bool Refused(const Graphic& g) {
  return Refusal() && Refusal()(g);
}

std::unique_ptr<BRepAlgoAPI_BooleanOperation> MakeOp(Op op) {
  switch (op) {
    case Op::Fuse:
      return std::make_unique<BRepAlgoAPI_Fuse>();
    case Op::Cut:
      return std::make_unique<BRepAlgoAPI_Cut>();
    case Op::Common:
      return std::make_unique<BRepAlgoAPI_Common>();
  }
  return nullptr;
}

// Whether the result's volume can be that of the operation: a union holds at least its
// largest operand and at most all of them, a subtraction at most the first operand, an
// intersection at most the smaller one. OpenCASCADE can answer a valid shape that is
// plainly wrong (two nearly coincident tool solids united into half of one).
bool PlausibleVolume(Op op, double first, const std::vector<double>& others, double result) {
  double largest = first, smallest = first, all = first;
  for (double v : others) {
    largest = std::max(largest, v);
    smallest = std::min(smallest, v);
    all += v;
  }
  double slack = kVolumeSlack * largest;
  switch (op) {
    case Op::Fuse:
      return result >= largest - slack && result <= all + slack;
    case Op::Cut:
      return result <= first + slack;
    case Op::Common:
      return result <= smallest + slack;
  }
  return false;
}

// What is known of the operands: the faces known to be valid, so that a result checks only
// the faces it made, and the volumes measured when they were made.
class Known {
 public:
  void Add(const Graphic& g) {
    if (auto faces = ValidFaces(g)) faces_.push_back(std::move(faces));
    if (auto v = KnownVolume(g)) volumes_.emplace_back(SolidShape(g), *v);
  }
  const TopTools_MapOfShape& Faces() {
    if (faces_.size() == 1) return *faces_.front();
    if (merged_.IsEmpty())
      for (const auto& f : faces_)
        for (TopTools_MapOfShape::Iterator it(*f); it.More(); it.Next()) merged_.Add(it.Key());
    return merged_;
  }
  double Volume(const TopoDS_Shape& s) const {
    for (const auto& [shape, v] : volumes_)
      if (shape.IsSame(s)) return v;
    return ShapeVolume(s);
  }

 private:
  std::vector<std::shared_ptr<const TopTools_MapOfShape>> faces_;
  TopTools_MapOfShape merged_;
  std::vector<std::pair<TopoDS_Shape, double>> volumes_;
};

// The result of the operation, or null when it fails twice, holds no solid, is not a
// valid shape or has a volume the operation cannot give; `volume` gets the result's.
TopoDS_Shape RunOp(Op op, const TopoDS_Shape& a, const TopTools_ListOfShape& tools, bool parallel,
                   const Deadline& deadline, Known& known, double* volume = nullptr) {
  TopTools_ListOfShape args;
  args.Append(a);
  double first = 0;
  std::vector<double> others;
  try {
    first = known.Volume(a);
    for (const auto& t : tools) others.push_back(known.Volume(t));
  } catch (const Standard_Failure&) {
    return {};
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (Past(deadline)) return {};
    try {
      auto alg = MakeOp(op);
      alg->SetArguments(args);
      alg->SetTools(tools);
      alg->SetNonDestructive(Standard_True);
      alg->SetRunParallel(parallel);
      if (attempt == 1) alg->SetFuzzyValue(kFuzzyValue);
      if (deadline) {
        Handle(Breaker) breaker = new Breaker(*deadline);
        alg->Build(breaker->Start());
      } else {
        alg->Build();
      }
      if (Past(deadline)) return {};
      if (!alg->IsDone() || alg->HasErrors()) continue;
      TopoDS_Shape r = alg->Shape();
      if (!HasSolid(r) || !IsValidShape(r, known.Faces())) return {};
      const double v = ShapeVolume(r);
      if (!PlausibleVolume(op, first, others, v)) continue;
      if (volume) *volume = v;
      return r;
    } catch (const Standard_Failure&) {
      // This attempt failed: the next one is fuzzier; after the last, no result.
    }
  }
  return {};
}

TopoDS_Shape RunOp(Op op, const TopoDS_Shape& a, const TopoDS_Shape& b, const Deadline& deadline,
                   Known& known, double* volume = nullptr) {
  TopTools_ListOfShape tools;
  tools.Append(b);
  return RunOp(op, a, tools, false, deadline, known, volume);
}

void CheckLive(const GraphicPtr& g) {
  if (g && !g->InDrawing())
    throw com::ComError(com::E_INVALIDARG,
                        "graphic " + std::to_string(g->ID()) + " has been deleted",
                        kBoolean3DProgId);
}

// The graphic's solid. A solid whose build failed (not one whose definition gives none)
// raises why, so that no boolean leaves it out of its result as though it were no solid.
TopoDS_Shape OperandShape(const Graphic& g) {
  TopoDS_Shape s = SolidShape(g);
  if (s.IsNull() && g.InDrawing() && SolidFlag(g))
    if (auto extra = CurrentExtra(g); extra && extra->failed)
      throw com::ComError(com::E_FAIL, extra->problem, "NcSolidBool");
  return s;
}

// Deletes an operand that the caller gave up, inside the open undo record.
void Consume(const GraphicPtr& g) {
  if (!g->InDrawing()) return;
  if (auto d = g->Drawing())
    if (auto r = d->OpenUndoRecord()) r->AddGraphic(g, host::UndoAction::Deleted);
  g->Delete();
}

// A checked result: every face of it is valid; its volume when measured.
GraphicPtr Result(const Graphic& like, const TopoDS_Shape& shape,
                  std::optional<double> volume = std::nullopt) {
  GraphicPtr r = MakeResultGraphic(like, shape, true);
  if (r && volume) RememberVolume(*r, *volume);
  if (r)
    if (auto d = r->Drawing())
      if (auto rec = d->OpenUndoRecord()) rec->AddGraphic(r, host::UndoAction::Added);
  return r;
}

// A stacked body and an upright prism (the part's blank) meet without a boolean: what the
// body takes from the blank and what stays of the blank are built face by face, so the cut
// costs what the body's faces cost rather than a rebuild of every face; and what stays
// united with the stack cut from it is the prism it was cut from. Null when the operands
// are not of that kind.
GraphicPtr StackedCut(Op op, const Graphic& a, const Graphic& b, const TopoDS_Shape& sa,
                      const TopoDS_Shape& sb) {
  if (op == Op::Fuse) {
    TopoDS_Shape whole = PrismBeforeCut(a, StackOf(b));
    if (whole.IsNull()) whole = PrismBeforeCut(b, StackOf(a));
    return whole.IsNull() ? nullptr : Result(a, whole);
  }
  StackCut cut;
  std::shared_ptr<const Stack> taken;
  if (op == Op::Common) {
    if (auto stack = StackOf(a))
      cut = CutStackByPrism(*stack, sb, true);
    else if (auto other = StackOf(b))
      cut = CutStackByPrism(*other, sa, true);
  } else if (op == Op::Cut) {
    if ((taken = StackOf(b))) cut = CutStackByPrism(*taken, sa, false);
  }
  if (cut.shape.IsNull()) return nullptr;
  GraphicPtr r = Result(a, cut.shape);
  if (r && cut.stack) RememberStack(*r, cut.stack);
  if (r && taken && cut.within) RememberCut(*r, taken, sa);
  return r;
}

// What stays of a shape once a part lying within it was cut out, united with that part
// again, is the shape it was cut from: a removed material given back costs nothing, however
// many faces the cut made. Null when the operands are not of that kind.
// The part lies within the whole again, so that it can be cut out and given back anew.
GraphicPtr GivenBack(const Graphic& a, const Graphic& b, const TopoDS_Shape& sa,
                     const TopoDS_Shape& sb) {
  const Graphic* part = &b;
  TopoDS_Shape whole = ShapeBeforeCut(a, sb);
  if (whole.IsNull()) {
    whole = ShapeBeforeCut(b, sa);
    part = &a;
  }
  if (whole.IsNull()) return nullptr;
  GraphicPtr r = Result(a, whole);
  if (r) RememberWithin(*part, {whole});
  return r;
}

// Notes what a result made by the boolean algorithms is known of: an intersection lies
// within both operands; what stays of a shape once a part lying within it was cut out gives
// the shape back with that part. The part forgets its container once cut out of it, so
// that the removed materials of a job do not hold every blank they were cut from.
void NoteOrigin(Op op, const Graphic& result, const Graphic& b, const TopoDS_Shape& sa,
                const TopoDS_Shape& sb) {
  if (op == Op::Common) {
    RememberWithin(result, {sa, sb});
  } else if (op == Op::Cut && LiesWithin(b, sa)) {
    RememberCutOut(result, sa, sb);
    RememberWithin(b, {});
  }
}

// A union leaves the faces of both operands split where they met: material given back
// to a blank that was cut again since (or whose cut is no longer known) would keep the
// outline of the old cut as seams across its faces, drawn as edges the solid does not
// have. Faces on one surface are merged into one; where merging gives no valid solid,
// the union stays as it was.
TopoDS_Shape WithoutSeams(const TopoDS_Shape& united) {
  try {
    ShapeUpgrade_UnifySameDomain unify(united, Standard_True, Standard_True, Standard_False);
    unify.Build();
    TopoDS_Shape merged = unify.Shape();
    if (!merged.IsNull() && HasSolid(merged) && IsValidShape(merged)) return merged;
  } catch (const Standard_Failure&) {
    // The faces stay split: the same material, with seams.
  }
  return united;
}

GraphicPtr Binary(Op op, const GraphicPtr& a, const GraphicPtr& b, bool ownA, bool ownB,
                  const Deadline& deadline) {
  CheckLive(a);
  CheckLive(b);
  if (!a || !b || a == b) return nullptr;
  TopoDS_Shape sa = OperandShape(*a), sb = OperandShape(*b);
  if (sa.IsNull() || sb.IsNull()) return nullptr;
  if (op == Op::Fuse && (Refused(*a) || Refused(*b))) return nullptr;
  GraphicPtr result;
  if (!Past(deadline)) result = StackedCut(op, *a, *b, sa, sb);
  if (!result && op == Op::Fuse && !Past(deadline)) result = GivenBack(*a, *b, sa, sb);
  if (!result) {
    Known known;
    known.Add(*a);
    known.Add(*b);
    double volume = 0;
    TopoDS_Shape r = RunOp(op, sa, sb, deadline, known, &volume);
    if (r.IsNull()) return nullptr;
    if (op == Op::Fuse) r = WithoutSeams(r);
    result = Result(*a, r, volume);
    if (result) NoteOrigin(op, *result, *b, sa, sb);
  }
  if (!result) return nullptr;
  if (ownA) Consume(a);
  if (ownB) Consume(b);
  return result;
}

GraphicPtr GraphicArg(const std::vector<com::Variant>& args, size_t i, std::string_view name) {
  if (i >= args.size())
    throw com::ComError(com::DISP_E_BADPARAMCOUNT, std::string(name) + " needs more arguments",
                        kBoolean3DProgId);
  const com::Variant& v = args[i];
  if (v.IsEmpty() || (v.IsObject() && !v.ObjectRef())) return nullptr;
  auto g = v.ToObjectAs<Graphic>();
  if (!g)
    throw com::ComError(com::DISP_E_TYPEMISMATCH, std::string(name) + " takes graphics",
                        kBoolean3DProgId);
  return g;
}

com::Variant Answer(const GraphicPtr& g) {
  return com::Variant(std::shared_ptr<com::Object>(g));
}

}  // namespace

GraphicPtr Boolean3D::Union(const GraphicPtr& a, const GraphicPtr& b) {
  return Guard("NcSolidBool.Union", [&]() -> GraphicPtr {
    return Binary(Op::Fuse, a, b, switchA_, switchB_, deadline_);
  });
}

GraphicPtr Boolean3D::Subtract(const GraphicPtr& a, const GraphicPtr& b) {
  return Guard("NcSolidBool.Subtract", [&]() -> GraphicPtr {
    return Binary(Op::Cut, a, b, switchA_, switchB_, deadline_);
  });
}

GraphicPtr Boolean3D::Intersect(const GraphicPtr& a, const GraphicPtr& b) {
  return Guard("NcSolidBool.Intersect", [&]() -> GraphicPtr {
    return Binary(Op::Common, a, b, switchA_, switchB_, deadline_);
  });
}

GraphicPtr Boolean3D::AddBack(const GraphicPtr& blank, const GraphicPtr& body) {
  return Guard("NcSolidBool.AddBack", [&]() -> GraphicPtr {
    return Binary(Op::Fuse, blank, body, true, false, deadline_);
  });
}

GraphicPtr Boolean3D::UnionAll(const GraphicPtr& body, const std::vector<GraphicPtr>& pieces) {
  return Guard("NcSolidBool.UnionAll", [&]() -> GraphicPtr {
    return AllAtOnce(true, body, pieces);
  });
}

GraphicPtr Boolean3D::SubtractAll(const GraphicPtr& body, const std::vector<GraphicPtr>& pieces) {
  return Guard("NcSolidBool.SubtractAll", [&]() -> GraphicPtr {
    return AllAtOnce(false, body, pieces);
  });
}

GraphicPtr Boolean3D::AllAtOnce(bool fuse, const GraphicPtr& body,
                                const std::vector<GraphicPtr>& pieces) {
  const Op op = fuse ? Op::Fuse : Op::Cut;
  CheckLive(body);
  for (const auto& p : pieces) CheckLive(p);
  if (!body) return nullptr;
  TopoDS_Shape acc = OperandShape(*body);
  if (acc.IsNull()) return nullptr;
  std::vector<std::pair<GraphicPtr, TopoDS_Shape>> usable;
  std::unordered_set<const Graphic*> seen;
  bool anyRefused = false;
  for (const auto& p : pieces) {
    if (!p || p == body || !seen.insert(p.get()).second) continue;
    TopoDS_Shape s = OperandShape(*p);
    if (s.IsNull()) continue;
    anyRefused = anyRefused || (fuse && Refused(*p));
    usable.emplace_back(p, s);
  }
  if (usable.empty() || (fuse && Refused(*body))) return nullptr;
  std::vector<GraphicPtr> used;
  TopoDS_Shape r;
  Known known;
  known.Add(*body);
  for (const auto& u : usable) known.Add(*u.first);
  if (!anyRefused && !oneAtATime_) {
    TopTools_ListOfShape tools;
    for (const auto& u : usable) tools.Append(u.second);
    r = RunOp(op, acc, tools, true, deadline_, known);
    if (!r.IsNull())
      for (const auto& u : usable) used.push_back(u.first);
  }
  if (r.IsNull()) {
    for (const auto& u : usable) {
      // Past the deadline nothing is given, rather than a result of some of the pieces.
      if (PastDeadline()) return nullptr;
      if (fuse && Refused(*u.first)) continue;
      TopoDS_Shape next = RunOp(op, acc, u.second, deadline_, known);
      if (next.IsNull()) continue;
      acc = next;
      used.push_back(u.first);
    }
    if (used.empty() || PastDeadline()) return nullptr;
    r = acc;
  }
  GraphicPtr result = Result(*body, r);
  if (!result) return nullptr;
  if (switchA_) Consume(body);
  if (switchB_)
    for (const auto& p : used) Consume(p);
  return result;
}

GraphicPtr Boolean3D::MakeSingleBody(const GraphicPtr& g) {
  return Guard("NcSolidBool.MakeSingleBody", [&]() -> GraphicPtr {
    CheckLive(g);
    if (!g || g->TypeName() != kResultKind || !g->Matrix().IsIdentity()) return g;
    TopoDS_Shape s = SolidShape(*g);
    if (s.IsNull()) return g;
    try {
      std::vector<TopoDS_Shape> solids;
      for (TopExp_Explorer ex(s, TopAbs_SOLID); ex.More(); ex.Next()) solids.push_back(ex.Current());
      TopoDS_Shape fused = solids.size() == 1 ? solids[0] : s;
      if (solids.size() > 1) {
        TopTools_ListOfShape tools;
        for (size_t i = 1; i < solids.size(); ++i) tools.Append(solids[i]);
        Known known;
        known.Add(*g);
        TopoDS_Shape r = RunOp(Op::Fuse, solids[0], tools, true, deadline_, known);
        if (!r.IsNull()) fused = r;
      }
      TopoDS_Shape merged = WithoutSeams(fused);
      if (merged.IsSame(s)) return g;
      if (auto d = g->Drawing())
        if (auto rec = d->OpenUndoRecord()) rec->AddGraphic(g, host::UndoAction::Modified);
      ReplaceResultShape(*g, merged);
    } catch (const Standard_Failure&) {
      // The body stays in its pieces: the same material, not merged into one solid.
    }
    return g;
  });
}

void Boolean3D::Refresh(const GraphicPtr& g) {
  Guard("NcSolidBool.Refresh", [&]() -> void {
    CheckLive(g);
    if (g) CurrentExtra(*g);
  });
}

com::Variant Boolean3D::Invoke(std::string_view name, com::InvokeKind kind,
                               std::vector<com::Variant>& args) {
  auto is = [&](const char* n) { return host::EqualsNoCase(name, n); };
  if (is("SwitchA") || is("SwitchB")) {
    bool& sw = is("SwitchA") ? switchA_ : switchB_;
    if (kind == com::InvokeKind::PropertyPut) {
      if (args.empty())
        throw com::ComError(com::DISP_E_BADPARAMCOUNT, "no value", kBoolean3DProgId);
      sw = args[0].ToBool();
      return {};
    }
    return com::Variant(sw);
  }
  if (is("Union")) return Answer(Union(GraphicArg(args, 0, name), GraphicArg(args, 1, name)));
  if (is("Subtract")) return Answer(Subtract(GraphicArg(args, 0, name), GraphicArg(args, 1, name)));
  if (is("Intersect"))
    return Answer(Intersect(GraphicArg(args, 0, name), GraphicArg(args, 1, name)));
  if (is("AddBack")) return Answer(AddBack(GraphicArg(args, 0, name), GraphicArg(args, 1, name)));
  if (is("MakeSingleBody")) return Answer(MakeSingleBody(GraphicArg(args, 0, name)));
  if (is("Refresh")) {
    Refresh(GraphicArg(args, 0, name));
    return {};
  }
  return com::Object::Invoke(name, kind, args);
}

void RegisterBoolean3D() {
  auto& f = com::ObjectFactory::Instance();
  if (!f.IsRegistered(kBoolean3DProgId))
    f.Register<Boolean3D>(kBoolean3DProgId, kBoolean3DClsid, {"NcSolidBool.Boolean3D"});
}

void SetUnionRefusalForTests(std::function<bool(const Graphic&)> refuse) {
  Refusal() = std::move(refuse);
}

}  // namespace solids
