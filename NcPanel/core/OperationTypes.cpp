#include "OperationTypes.h"

#include <array>

#include "ComError.h"
#include "Drawing.h"
#include "HealNotes.h"
#include "MessageSink.h"
#include "ObjectFactory.h"
#include "OperationEngine.h"
#include "PaletteFailures.h"
#include "PanelTexts.h"
#include "TryConvert.h"

namespace ncpanel {

using com::Variant;

namespace {

struct TreeImage {
  camprops::OpKind kind;
  int32_t image;
};

// The one column the palette adds to the store's table.
using K = camprops::OpKind;
constexpr std::array<TreeImage, 16> kTreeImages{{
    {K::Drilling, 2},
    {K::Boring, 3},
    {K::Tapping, 4},
    {K::TappingHead, 5},
    {K::Milling, 6},
    {K::PocketMilling, 7},
    {K::SideMilling, 8},
    {K::TextMilling, 9},
    {K::ChainOffsetMilling, 10},
    {K::ThreadMilling, 11},
    {K::ToolMoving, 12},
    {K::Turning, 13},
    {K::Groove, 14},
    {K::LatheDrilling, 15},
    {K::LathePartOff, 16},
    {K::LatheThread, 17},
}};

constexpr int32_t kUnknownImage = 2;

}  // namespace

const camprops::OperationTypeRow* FindOperationRow(std::string_view operationType) {
  return camprops::FindOperationType(operationType);
}

int32_t OperationTreeImage(std::string_view operationType) {
  const auto* row = FindOperationRow(operationType);
  if (!row) return kUnknownImage;
  for (const auto& t : kTreeImages)
    if (&camprops::OperationOf(t.kind) == row) return t.image;
  return kUnknownImage;
}

std::string_view CurrentOperationType(std::string_view operationType) {
  const auto* row = FindOperationRow(operationType);
  return row ? std::string_view(row->operationType) : operationType;
}

namespace {

// The operation graphic's regeneration method runs on the new toolpath, so that its display
// and run time follow the edit (within the edit's undo record, when one is open).
void RefreshOperationDisplay(const jobstore::CAMBlockSetPtr& blockSet) {
  const host::GraphicPtr g = blockSet->GetGraphic();
  if (!g || !g->InDrawing() || g->Deleted()) return;
  try {
    if (auto record = g->Drawing()->OpenUndoRecord()) record->AddGraphic(g, host::UndoAction::Modified);
    g->Update();
  } catch (const std::exception& e) {
    // The toolpath is stored already: a display that cannot be refreshed keeps its old
    // pens and time, and the edit has not failed.
    NoteFailure("The operation's display could not be refreshed", e);
  }
}

// Why the engine answered false: what it recorded of its failure, else the check of its own
// that stopped it.
std::string EngineFailureText(com::Object& engine) {
  try {
    std::string cause = engine.Get("LastFailure").ToString();
    return cause.empty() ? engine.Get("CheckFailure").ToString() : cause;
  } catch (const com::ComError& e) {
    // An engine outside the contract (no such member, or one of another kind) gives no
    // reason beyond its messages; a failure of its own is the reason.
    if (e.Hr() != com::DISP_E_UNKNOWNNAME && e.Hr() != com::DISP_E_MEMBERNOTFOUND &&
        !com::IsConversionFailure(e))
      return com::CauseText(e);
    return {};
  }
}

// "operation N (type, ID n)", as the command line names an operation.
std::string OperationLabel(jobstore::CAMBlockSet& blockSet, std::string_view type) {
  return "operation " + std::to_string(blockSet.Index() + 1) + " (" + std::string(type) + ", ID " +
         std::to_string(blockSet.ID()) + ")";
}

}  // namespace

bool RegenerateBlockSet(const jobstore::CAMBlockSetPtr& blockSet) {
  if (!blockSet) return false;
  std::string type;
  try {
    const Variant value = blockSet->GetPropertyByName("OperationType");
    if (!value.IsEmpty()) type = value.ToString();
  } catch (const com::ComError& e) {
    // Nothing is computed; the user reads why.
    ShowRegenerationFailure(*blockSet, com::CauseText(e));
    return false;
  }
  // Nothing is computed, so nothing of the operation changes: the cause is shown only.
  auto noEngine = [&] {
    ui::MessageBox(OperationLabel(*blockSet, type) + ": " + engines::NoEngineText(type), PanelText(text::kModify),
                   ui::Buttons::OK, ui::Icon::Warning);
    return false;
  };
  const auto* row = FindOperationRow(type);
  if (!row) return noEngine();
  std::shared_ptr<com::Object> engine;
  try {
    engine = com::ObjectFactory::Instance().Create(row->engineProgId);
  } catch (const com::ComError& e) {
    if (e.Hr() == com::REGDB_E_CLASSNOTREG) return noEngine();
    ShowRegenerationFailure(*blockSet, com::CauseText(e));
    return false;
  }
  if (!engine) return noEngine();
  Variant previous;
  try {
    previous = engine->Get("UseUndo");
    engine->Put("UseUndo", Variant(int32_t{0}));
  } catch (const com::ComError& e) {
    ShowRegenerationFailure(*blockSet, com::CauseText(e));
    return false;
  }
  bool ok = false;
  std::string cause;
  try {
    ok = engine
             ->Call("UpdateBlockSet",
                    {Variant(std::static_pointer_cast<com::Object>(blockSet)), Variant(true)})
             .ToBool();
    if (!ok) cause = EngineFailureText(*engine);
  } catch (const std::exception& e) {
    ok = false;  // a thrown error counts as a refusal, and is its cause
    cause = com::CauseText(e);
  }
  try {
    engine->Put("UseUndo", previous);
  } catch (const com::ComError&) {
    // The engine object lives for this call only: a flag it did not take back is lost
    // with it, and the user's undo step is the edit's own.
  }
  // Kept with the operation, and saved with it, until a regeneration succeeds.
  blockSet->MarkUpdateFailure(
      ok               ? std::string()
      : !cause.empty() ? cause
                       : std::string(camprops::OperationDisplayName(row->operationType)) +
                             " could not be computed from its contours and values");
  if (ok) {
    RefreshOperationDisplay(blockSet);
    // Computed again from its contours: what the reader mended there is told again.
    enginekit::ShowHeals(*blockSet);
  }
  // The engine has shown what failed; the cause goes with the operation, as the command
  // line gives it.
  if (!cause.empty()) ShowRegenerationFailure(*blockSet, cause);
  return ok;
}

void ShowRegenerationFailure(jobstore::CAMBlockSet& blockSet, std::string_view cause) {
  std::string type;
  try {
    const Variant value = blockSet.GetPropertyByName("OperationType");
    if (value.IsString()) type = value.ToString();
  } catch (const com::ComError& e) {
    // The operation is named by its number and ID alone.
    DisplayReadFailed(e);
  }
  ui::MessageBox(OperationLabel(blockSet, CurrentOperationType(type)) + ": " + std::string(cause),
                 PanelText(text::kModify), ui::Buttons::OK, ui::Icon::Warning);
}

}  // namespace ncpanel
