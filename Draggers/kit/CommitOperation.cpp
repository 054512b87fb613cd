// The operation committer: six steps inside one undo scope that is opened first.
#include "CommitOperation.h"

#include <algorithm>
#include <optional>

#include "ComError.h"
#include "HealNotes.h"
#include "PaletteNotices.h"
#include "UndoScope.h"

namespace cmdkit {

namespace {

constexpr const char* kOperationsCount = "CAM_OperationsCount";
constexpr const char* kOperationNumber = "OperationNumber";
constexpr const char* kSource = "cmdkit.CommitOperation";

[[noreturn]] void Refuse(const std::string& reason) {
  throw com::ComError(com::E_FAIL, reason, kSource);
}

// A job without a part or without tools takes no operation (the menu entry is disabled
// then, but the job may have changed since the poll).
std::optional<std::string> JobRefusal(jobstore::NcJobStore& store) {
  if (store.GetPartsCount() <= 0) return "the job has no part to machine";
  auto tools = store.GetToolSet();
  if (!tools || tools->ToolCount() <= 0) return "the job's tool set has no tools";
  return std::nullopt;
}

// Contours that are gone, or of another drawing, make no operation of this one.
std::optional<std::string> ContourRefusal(const host::Drawing& drawing,
                                          const std::vector<host::GraphicPtr>& contours) {
  for (const auto& g : contours)
    if (!g || !g->InDrawing() || g->Deleted() || g->Drawing().get() != &drawing)
      return "a picked contour is no longer in the drawing";
  return std::nullopt;
}

// The parts are entered before anything changes them: the job's operation count lives on
// the first part, and computing an operation may add to its part.
void EnterParts(UndoScope& scope, jobstore::NcJobStore& store) {
  const int32_t parts = store.GetPartsCount();
  for (int32_t i = 0; i < parts; ++i)
    if (auto part = store.GetPartByInd(i))
      if (auto g = part->GetGraphic()) scope.Enter(g, host::UndoAction::Modified);
}

bool IsMadeGraphic(const OperationRequest& request, const host::GraphicPtr& g) {
  return std::find(request.madeGraphics.begin(), request.madeGraphics.end(), g) != request.madeGraphics.end();
}

// Steps 2 and 3: the engine's parameters in the command's order, the block set of the
// contours with its properties, and the toolpath.
jobstore::CAMBlockSetPtr ComputeBlockSet(UndoScope& scope, host::Drawing& drawing,
                                         jobstore::NcJobStore& store, engines::OperationEngine& engine,
                                         const OperationRequest& request) {
  // A parameter the engine does not take keeps the engine's value, as every command has it,
  // unless the command asks for every value to be taken.
  for (const auto& [name, value] : request.parameters)
    if (!engine.SetParameter(name, value) && request.strictParameters)
      Refuse("the engine refused the parameter \"" + name + "\"");
  auto contours = drawing.CreateGraphicSet();
  for (const auto& g : request.contours) {
    if (!IsMadeGraphic(request, g)) {
      scope.Enter(g, host::UndoAction::Modified);
      if (!request.contourName.empty()) g->SetName(request.contourName);
    }
    contours->AddGraphic(g);
  }
  jobstore::CAMBlockSetPtr blockSet = engine.CreateBlockSet(*contours);
  if (!blockSet) Refuse("the engine made no operation of the picked contours");
  if (auto g = blockSet->GetGraphic()) scope.Enter(g, host::UndoAction::Added);
  for (const auto& [name, value] : request.blockSetProperties)
    blockSet->SetPropertyByName(name, value);
  EnterParts(scope, store);
  engine.ClearLastFailure();
  if (!engine.Do(*blockSet)) {
    // The engine has shown what failed; why goes with the refusal the command shows.
    const auto& failure = engine.LastFailure();
    Refuse("the engine could not compute the operation" + (failure ? ": " + failure->Text() : std::string()));
  }
  // Entered once the toolpath is made (a refused computation leaves them alone) and before
  // the store links them to the operation (which would enter them as changed).
  for (const auto& g : request.madeGraphics) scope.Enter(g, host::UndoAction::Added);
  return blockSet;
}

// The number of the new operation: the job's count so far plus one.
int32_t NextNumber(jobstore::NcJobStore& store) {
  const com::Variant count = store.GetPropertyByName(kOperationsCount);
  return (count.IsEmpty() ? 0 : count.ToI4()) + 1;
}

// Steps 4 and 5: inserted after the selected operation, numbered and counted.
CommittedOperation Insert(UndoScope& scope, jobstore::NcJobStore& store,
                          const jobstore::CAMBlockSetPtr& blockSet) {
  CommittedOperation done;
  jobstore::CAMBlockSetPtr previous = store.GetSelectedBlockSet();
  if (previous) {
    done.previousId = previous->ID();
    if (auto g = previous->GetGraphic()) scope.Enter(g, host::UndoAction::Modified);
  }
  done.number = NextNumber(store);
  // After the selected operation, named so that the store need not look for it again; with
  // none, the store's own place for it.
  const com::Variant after = previous ? com::Variant(std::static_pointer_cast<com::Object>(previous)) : com::Variant();
  if (!store.InsertBlockSet(blockSet, {}, after)) Refuse("the job did not take the operation");
  done.blockSetId = blockSet->ID();
  store.SetPropertyByName(kOperationsCount, com::Variant(done.number));
  blockSet->SetPropertyByName(kOperationNumber, com::Variant(done.number));
  return done;
}

// Step 6: the new operation selected in place of the previous one.
void Select(jobstore::NcJobStore& store, const CommittedOperation& done) {
  if (done.previousId != 0) store.SelectBlockSetByID(done.previousId, com::Variant(false));
  store.SelectBlockSetByID(done.blockSetId, com::Variant(true));
}

// A failed step takes back the named sets it made and left empty as well (the store makes
// its set of operations with the first block set, outside any undo record).
void RemoveNewEmptySets(host::Drawing& drawing,
                        const std::vector<std::shared_ptr<host::GraphicSet>>& before) {
  const auto sets = drawing.GraphicSets().All();
  for (const auto& set : sets)
    if (set->Count() == 0 && std::find(before.begin(), before.end(), set) == before.end())
      drawing.GraphicSets().RemoveSet(set);
}

}  // namespace

std::variant<CommittedOperation, CommitFailure> CommitOperation(
    const std::shared_ptr<host::Drawing>& drawing, engines::OperationEngine& engine,
    jobstore::NcJobStore& store, const std::shared_ptr<com::Object>& application,
    const OperationRequest& request) {
  if (!drawing) return CommitFailure{"there is no active drawing"};
  try {
    if (auto refusal = ContourRefusal(*drawing, request.contours)) return CommitFailure{*refusal};
    if (auto refusal = JobRefusal(store)) return CommitFailure{*refusal};
  } catch (const com::ComError& e) {
    return CommitFailure{e.Description()};
  }
  CommittedOperation done;
  jobstore::CAMBlockSetPtr blockSet;
  const auto setsBefore = drawing->GraphicSets().All();
  try {
    // Opened before the engine makes anything, so that nothing it makes outlives a failure.
    UndoScope scope(drawing, request.undoName);
    blockSet = ComputeBlockSet(scope, *drawing, store, engine, request);
    done = Insert(scope, store, blockSet);
    Select(store, done);
    if (auto g = blockSet->GetGraphic()) g->Draw();
    scope.Close();
  } catch (const com::ComError& e) {
    // The scope has taken everything back; the command shows the reason and goes on.
    RemoveNewEmptySets(*drawing, setsBefore);
    return CommitFailure{e.Description()};
  }
  // The palette hears of the operation once it is in the job: after the previous one, or
  // as the first (0).
  NotifyBlockSetAdded(application, done.blockSetId, done.previousId);
  // The user hears what the contour reader mended in the picked contours, as `kcam info`
  // lists it: the operation machines the mended outline.
  enginekit::ShowHeals(*blockSet);
  return done;
}

}  // namespace cmdkit
