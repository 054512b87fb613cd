// Moving and copying operations by the drag outline's offsets, each as one undo step.
#include "OffsetCopy.h"

#include <algorithm>

#include "ArrayCopyTexts.h"
#include "CAMProps.h"
#include "ComError.h"
#include "ObjectFactory.h"
#include "UndoScope.h"

namespace arraycopycmd {

namespace {

constexpr const char* kJoinSources = "IDsJoinContour";
constexpr const char* kRemovedMaterial = "RemovedMaterial";

struct Offset {
  double dx = 0, dy = 0;
};

host::Point3 VertexAt(host::Graphic& g, int32_t index) {
  auto v = g.Vertices().Item(index);
  return {v->X(), v->Y(), v->Z()};
}

Offset Between(const host::Point3& from, const host::Point3& to) { return {to.x - from.x, to.y - from.y}; }

std::vector<int32_t> IdsOf(const com::Variant& list) {
  std::vector<int32_t> ids;
  if (!list.IsArray()) return ids;
  for (const auto& v : list.ArrayRef()) ids.push_back(v.ToI4());
  return ids;
}

jobstore::CAMBlockSetPtr Operation(jobstore::NcJobStore& store, int32_t id) {
  auto op = store.GetBlockSetByID(id);
  if (!op) throw com::ComError(com::E_INVALIDARG, "There is no operation " + std::to_string(id), kComponent);
  return op;
}

// Every contour of the operations once, in the order first met.
std::vector<int32_t> DistinctContours(const std::vector<jobstore::CAMBlockSetPtr>& ops) {
  std::vector<int32_t> out;
  for (const auto& op : ops)
    for (int32_t id : IdsOf(op->ContourIDs()))
      if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  return out;
}

void MoveRecorded(cmdkit::UndoScope& scope, const host::GraphicPtr& g, const Offset& by) {
  scope.Enter(g);
  g->Move(by.dx, by.dy, 0);
}

// A hidden joined contour moves with its sources (the contour stays hidden); a hidden
// contour that was joined from nothing comes back onto the contours layer.
void MoveContour(cmdkit::UndoScope& scope, host::Drawing& d, const host::GraphicPtr& g, const Offset& by) {
  if (g->Layer() == camprops::HideContoursLayer()) {
    const com::Variant sources = g->GetProperty(kJoinSources);
    const std::string text = sources.IsEmpty() ? std::string() : sources.ToString();
    if (!text.empty()) {
      for (int32_t id : GetIDsFromString(text))
        if (auto source = d.GraphicByID(id)) MoveRecorded(scope, source, by);
    } else {
      scope.Enter(g);
      g->SetLayer(camprops::ContoursLayer());
    }
  }
  MoveRecorded(scope, g, by);
}

std::string TextOf(const jobstore::CAMBlockSet& op, std::string_view key) {
  const com::Variant v = op.GetPropertyByName(key);
  return v.IsEmpty() ? std::string() : v.ToString();
}

// Writes `value` under `key` of the operation; the operation enters the
// record before its first change.
void WriteChanged(cmdkit::UndoScope& scope, jobstore::CAMBlockSet& op, std::string_view key, const com::Variant& value,
                  bool& entered) {
  if (!entered) scope.Enter(op.GetGraphic());
  entered = true;
  if (!op.SetPropertyByName(key, value))
    throw com::ComError(com::E_FAIL, "The operation refused " + std::string(key), kComponent);
}

// The copy choices on one source; answers whether anything of it changed.
bool ApplyChoices(cmdkit::UndoScope& scope, jobstore::CAMBlockSet& op, const std::string& workOffset,
                  const CopyChoices& choices) {
  bool entered = false;
  if (!choices.rapidIsMovingPlane) {
    const com::Variant clear = op.GetPropertyByName("ClearPlaneHeight");
    if (clear.ToDouble() != op.GetPropertyByName("RapidZPlane").ToDouble())
      WriteChanged(scope, op, "RapidZPlane", com::Variant(clear.ToDouble()), entered);
  }
  if (TextOf(op, kUseMacroKey) != choices.macro) WriteChanged(scope, op, kUseMacroKey, com::Variant(choices.macro), entered);
  if (TextOf(op, kWorkOffsetKey) != workOffset) WriteChanged(scope, op, kWorkOffsetKey, com::Variant(workOffset), entered);
  return entered;
}

// Copies of the source's contours moved by `by`, visible, joined from nothing and used by
// no operation yet; their IDs in order.
std::vector<com::Variant> CopyContours(cmdkit::UndoScope& scope, const std::shared_ptr<host::GraphicSet>& contours,
                                       const Offset& by) {
  std::vector<com::Variant> ids;
  if (!contours) return ids;
  for (const auto& contour : contours->Live()) {
    auto copy = contour->Duplicate();
    if (copy->Layer() == camprops::HideContoursLayer()) copy->SetLayer(camprops::ContoursLayer());
    copy->Properties().Remove(kJoinSources);
    copy->Move(by.dx, by.dy, 0);
    if (!copy->GetProperty(kContourOperationsKey).IsEmpty()) copy->SetProperty(kContourOperationsKey, com::Variant(""));
    ids.emplace_back(copy->ID());
    scope.Enter(copy, host::UndoAction::Added);
  }
  return ids;
}

// The operation graphic of one copy, out of the drawing and moved into place. Its removed
// material is the source's: it is dropped here and the copy's own computation makes it
// anew, so the source keeps its own.
host::GraphicPtr DuplicateOperation(host::Drawing& d, const host::GraphicPtr& source, const Offset& by) {
  auto copy = source->Duplicate();
  if (!copy) throw com::ComError(com::E_FAIL, "The operation could not be duplicated", kComponent);
  if (auto material = copy->Graphics().Find(kRemovedMaterial)) material->Delete();
  d.Graphics().Remove(copy->Index());
  copy->Move(by.dx, by.dy, 0);
  return copy;
}

// One copy of `source` per copy marker of `line`, each inserted right after the source and
// computed from its own contours.
void CopyOperation(cmdkit::UndoScope& scope, host::Drawing& d, jobstore::NcJobStore& store,
                   const jobstore::CAMBlockSet& source, host::Graphic& line) {
  const host::Point3 base = VertexAt(line, 0);
  const host::GraphicPtr sourceGraphic = source.GetGraphic();
  const auto contours = source.ContourGraphics();
  for (const auto& marker : line.Graphics().Live()) {
    const Offset by = Between(base, VertexAt(*marker, 0));
    auto graphic = DuplicateOperation(d, sourceGraphic, by);
    const auto contourIds = CopyContours(scope, contours, by);
    auto copy = com::ObjectFactory::Instance().CreateAs<jobstore::CAMBlockSet>(jobstore::progid::kCAMBlockSet);
    if (!copy) throw com::ComError(com::E_FAIL, "No operation object", kComponent);
    copy->Init(graphic);
    if (!contourIds.empty()) copy->SetContourIDs(com::Variant(contourIds));
    if (!store.InsertBlockSet(copy, {}, com::Variant(std::static_pointer_cast<com::Object>(sourceGraphic))))
      throw com::ComError(com::E_FAIL, "The job refused the copy", kComponent);
    if (!copy->Update(true, false)) throw com::ComError(com::E_FAIL, "The copy could not be computed", kComponent);
  }
}

void RequireOutline(const OffsetJob& job) {
  if (CheckOutline(job) != OffsetRefusal::None)
    throw com::ComError(com::E_INVALIDARG, "The outline does not match the picked operations", kComponent);
}

}  // namespace

std::vector<int32_t> GetIDsFromString(std::string_view text) {
  std::vector<int32_t> ids;
  std::string run;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      run += c;
      continue;
    }
    if (!run.empty()) ids.push_back(static_cast<int32_t>(std::stoll(run)));
    run.clear();
  }
  return ids;
}

OffsetRefusal CheckOutline(const OffsetJob& job) {
  if (job.ids.empty() || job.outline.size() < job.ids.size()) return OffsetRefusal::OutlineMismatch;
  for (size_t i = 0; i < job.ids.size(); ++i)
    if (!job.outline[i] || job.outline[i]->Vertices().Count() < 2) return OffsetRefusal::OutlineMismatch;
  return OffsetRefusal::None;
}

void OffsetBlockSets(const std::shared_ptr<host::Drawing>& drawing, jobstore::NcJobStore& store, const OffsetJob& job,
                     std::string_view undoName) {
  RequireOutline(job);
  std::vector<jobstore::CAMBlockSetPtr> ops;
  for (int32_t id : job.ids) ops.push_back(Operation(store, id));
  const Offset by = Between(VertexAt(*job.outline[0], 0), VertexAt(*job.outline[0], 1));
  cmdkit::RunInUndoScope(drawing, undoName, [&](cmdkit::UndoScope& scope) {
    // The operations enter first: their offsets, macro flags and what the ties compute
    // again all come back with one Undo.
    std::vector<std::string> macros;
    for (const auto& op : ops) {
      scope.Enter(op->GetGraphic());
      macros.push_back(TextOf(*op, kUseMacroKey));
    }
    for (int32_t id : DistinctContours(ops))
      if (auto g = drawing->GraphicByID(id)) MoveContour(scope, *drawing, g, by);
    for (size_t i = 0; i < ops.size(); ++i) {
      auto op = Operation(store, job.ids[i]);
      if (!job.workOffset.empty()) op->SetPropertyByName(kWorkOffsetKey, com::Variant(job.workOffset));
      if (TextOf(*op, kUseMacroKey) != macros[i]) op->SetPropertyByName(kUseMacroKey, com::Variant(macros[i]));
    }
    return true;
  });
}

void CopyBlockSets(const std::shared_ptr<host::Drawing>& drawing, jobstore::NcJobStore& store, const OffsetJob& job,
                   const CopyChoices& choices, std::string_view undoName) {
  RequireOutline(job);
  cmdkit::RunInUndoScope(drawing, undoName, [&](cmdkit::UndoScope& scope) {
    if (auto part = store.GetPartByInd(0)) scope.Enter(part->GetGraphic());
    for (size_t i = 0; i < job.ids.size(); ++i) {
      auto op = Operation(store, job.ids[i]);
      // A source whose values changed is computed again with them, as its copies are.
      if (ApplyChoices(scope, *op, job.workOffset, choices) && !op->Update(true, false))
        throw com::ComError(com::E_FAIL, "The operation could not be computed", kComponent);
      CopyOperation(scope, *drawing, store, *op, *job.outline[i]);
    }
    return true;
  });
}

}  // namespace arraycopycmd
