/*
 * Runs a minimal command around one piece of state, the picked graphic. Clicks and One Step Back
 * change it through a common setter that keeps highlight and menu in step; Finish duplicates it
 * inside an undo scope, and the clean-up drops it. The index constants must match the order of the
 * menu list.
 */
#include "KitTestCommand.h"

#include "ObjectFactory.h"
#include "HitTest.h"
#include "UndoScope.h"

namespace cmdkit::testing {

namespace {

inline constexpr int32_t kOneStepBack = 0, kFinish = 1, kCancel = 2;
inline constexpr int32_t kHelpId = 1013;

// Refuses null, graphics with child graphics and polylines with more than two vertices.
bool IsLine(const host::GraphicPtr& g) {
  return g && g->TypeName() == "GRAPHIC" && g->Vertices().Count() == 2 && g->Graphics().Count() == 0;
}

}  // namespace

CommandTable KitTestTable() {
  CommandTable t;
  t.component = "KitTest";
  t.description = "KitTest";
  t.path = kKitTestPath;
  t.caption = "&Kit Test";
  t.prompt = t.tip = "Kit Test";
  t.helpId = kHelpId;
  t.wantsUpdates = true;
  t.firstPrompt = "Click a line";
  t.modelSpaceTitle = "Kit Test";
  t.undoName = "Kit Test";
  t.start.modeFamily = ModeFamily::Toggle;
  t.finishIndex = kFinish;
  t.cancelIndex = kCancel;
  return t;
}

std::vector<MenuEntry> KitTestCommand::MenuEntries() const {
  const bool picked = picked_ != nullptr;
  return {{"One Step Back", "", "", picked}, {"Finish", "", "", picked}, {"Cancel", "", "", true}};
}

void KitTestCommand::OnClick(const MouseEvent& event) {
  if (!event.view || !event.drawing) return;
  com::Variant aperture;
  auto picks = event.view->Pick(event.x, event.y, aperture);
  // The first line in the reported order wins; without one the earlier pick stays.
  for (const auto& entry : picks->entries)
    if (IsLine(entry.graphic)) {
      Pick(entry.graphic);
      return;
    }
}

void KitTestCommand::Pick(const host::GraphicPtr& line) {
  // Set before the refresh, because the menu entries are derived from it.
  picked_ = line;
  if (auto d = RunDrawing()) d->SetHighlight(line);
  RefreshMenu();
}

void KitTestCommand::OnMenuCommand(int32_t index) {
  if (index == kOneStepBack && picked_) Pick(nullptr);
}

bool KitTestCommand::OnFinish() {
  auto d = RunDrawing();
  if (!d || !picked_) return true;
  RunInUndoScope(d, Table().undoName, [&](UndoScope& scope) {
    // The picked line itself stays unchanged; only its copy enters the undo step.
    scope.Enter(picked_->Duplicate(), host::UndoAction::Added);
    return true;
  });
  return true;
}

void KitTestCommand::OnCleanUp() {
  // Resets the field directly instead of through Pick, which would refresh the menu too.
  if (auto d = RunDrawing()) d->SetHighlight(nullptr);
  picked_.reset();
}

std::unique_ptr<com::ObjectFactory::ScopedRegistration> RegisterKitTestCommand() {
  return std::make_unique<com::ObjectFactory::ScopedRegistration>(
      kKitTestProgId, "", [] { return std::make_shared<KitTestCommand>(); });
}

}  // namespace cmdkit::testing
