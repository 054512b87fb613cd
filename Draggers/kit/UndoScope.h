#pragma once
// One undoable step of a command: a named undo record that either closes as one step or
// takes everything back. Graphics are entered before they change (or, when made, after);
// a scope that is not closed, because its step failed or threw, reverts every change and
// keeps no record, so no error ever leaves a record open or a drawing half-changed.
// Records opened inside it (InsertBlockSet's) merge into it. While a scope is open the
// host shows the wait cursor, and the cursor before it comes back however the scope ends.
#include <functional>
#include <memory>
#include <string_view>

#include "Drawing.h"
#include "HostWindows.h"

namespace cmdkit {

class UndoScope {
 public:
  // Opens the record `name` on `drawing` (which must not be null: E_POINTER otherwise).
  UndoScope(const std::shared_ptr<host::Drawing>& drawing, std::string_view name);
  // Reverts unless closed; never throws (a revert that fails is reported once).
  ~UndoScope();
  UndoScope(const UndoScope&) = delete;
  UndoScope& operator=(const UndoScope&) = delete;

  // Enters a graphic: Modified or Deleted before the change, Added after making it.
  void Enter(const host::GraphicPtr& g, host::UndoAction action = host::UndoAction::Modified);
  // Keeps the step: the record goes on the undo list (or into the record around it).
  void Close();
  // Takes everything back now and keeps no record. The record is released even when
  // putting a graphic back fails, whose error then goes on.
  void Revert();
  bool IsOpen() const { return record_->IsOpen(); }

  host::UndoRecord& Record() { return *record_; }
  const std::shared_ptr<host::UndoRecord>& RecordPtr() const { return record_; }
  host::Drawing& Drawing() { return *drawing_; }

 private:
  std::shared_ptr<host::Drawing> drawing_;
  std::shared_ptr<host::UndoRecord> record_;
  std::unique_ptr<host::HostWindows::WaitCursor> wait_;
};

// Runs `step` in a scope named `name`: the scope closes when the step answers true, and
// reverts when it answers false or throws (the exception then goes on to the caller).
// Answers what the step answered.
bool RunInUndoScope(const std::shared_ptr<host::Drawing>& drawing, std::string_view name,
                    const std::function<bool(UndoScope&)>& step);

}  // namespace cmdkit
