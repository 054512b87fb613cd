/*
 * Wraps a host undo record in a scope whose destructor takes back whatever was not closed.
 * RunInUndoScope drives it: it opens the scope, runs the step, then closes or reverts by the
 * answer. If the step throws, unwinding reaches the destructor, which does the revert.
 */
#include "UndoScope.h"

#include <exception>
#include <string>

#include "Application.h"
#include "ComError.h"
#include "HostReport.h"

namespace cmdkit {

UndoScope::UndoScope(const std::shared_ptr<host::Drawing>& drawing, std::string_view name)
    : drawing_(drawing) {
  if (!drawing_) throw com::ComError(com::E_POINTER, "no drawing for the undo step \"" + std::string(name) + "\"");
  if (auto app = drawing_->Application()) wait_ = std::make_unique<host::HostWindows::WaitCursor>(app->Windows());
  record_ = drawing_->StartUndoRecord(name);
}

UndoScope::~UndoScope() {
  // A record already closed or reverted is left alone.
  if (!record_->IsOpen()) return;
  try {
    Revert();
  } catch (const std::exception& e) {
    // A destructor may be running because of another exception: report, never throw.
    ReportOnce(drawing_->Application(), "UndoScope.Revert",
               "Undo \"" + record_->Name() + "\": taking the step back failed: " + e.what());
  }
}

void UndoScope::Enter(const host::GraphicPtr& g, host::UndoAction action) { record_->AddGraphic(g, action); }

void UndoScope::Close() { record_->Close(); }

void UndoScope::Revert() {
  try {
    record_->Revert();
  } catch (const std::exception&) {
    record_->Discard();  // never leave the record open, whatever failed
    throw;
  }
}

bool RunInUndoScope(const std::shared_ptr<host::Drawing>& drawing, std::string_view name,
                    const std::function<bool(UndoScope&)>& step) {
  UndoScope scope(drawing, name);
  if (!step(scope)) {
    // Reverting here, not in the destructor, lets a failed revert reach the caller as an
    // exception.
    scope.Revert();
    return false;
  }
  // The step may have closed the scope itself.
  if (scope.IsOpen()) scope.Close();
  return true;
}

}  // namespace cmdkit
