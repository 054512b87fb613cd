#pragma once
// The Finish of every operation command: the engine's parameters, the block set of the
// picked contours, the toolpath, the insertion after the selected operation with its
// number, the selection and the palette's notice, all in one undo step. The step opens
// before anything is made, so any failure (an engine that makes no block set or cannot
// compute it, a store that refuses it, an error of any call) takes everything back: no
// operation graphic, no record, the count unchanged. The command keeps running either way.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "Drawing.h"
#include "NcJobStore.h"
#include "Object.h"
#include "OperationEngine.h"
#include "Variant.h"

namespace cmdkit {

using NamedValues = std::vector<std::pair<std::string, com::Variant>>;

struct OperationRequest {
  // The name of the undo step (the command's title).
  std::string undoName;
  // The engine's parameters, written with SetParameter in this order.
  NamedValues parameters;
  // A parameter the engine refuses (SetParameter answers false) fails the commit, naming
  // it; otherwise the engine keeps its own value for it.
  bool strictParameters = false;
  // The picked contour graphics, in pick order.
  std::vector<host::GraphicPtr> contours;
  // Graphics the command made for this operation before Finish (copies of the picked
  // contours, say), some of them among `contours`: the step records them as added once it
  // is computed, so that Undo takes them away with the operation and Redo brings them back;
  // a refused computation leaves them as they were (a store that then refuses the operation
  // takes them away with the step).
  std::vector<host::GraphicPtr> madeGraphics;
  // A name the picked contours that are the user's take once the step holds them (the lathe
  // work contour's "WorkContour"), so that Undo gives them back their own; empty leaves them
  // as they are.
  std::string contourName;
  // Written on the new block set before it is computed ("ToolNumber",
  // "OperationGroupName", "CAM_OperationWorkCoordOffset").
  NamedValues blockSetProperties;
};

struct CommittedOperation {
  int32_t blockSetId = 0;
  int32_t number = 0;      // "OperationNumber", the job's new "CAM_OperationsCount"
  int32_t previousId = 0;  // the operation selected before, 0 for none
};

struct CommitFailure {
  std::string reason;
};

// Commits the operation into `drawing` (the active drawing the store works on), through
// `engine` and `store`; `application` makes the palette's event site. A job without a
// part, or whose tool set has no tools, and a contour that is not a live graphic of
// `drawing`, are refused before anything is made. Nothing raises: a failure answers
// CommitFailure, whose reason the command shows, and leaves the drawing as it was (the
// wait cursor shown meanwhile comes back too).
std::variant<CommittedOperation, CommitFailure> CommitOperation(
    const std::shared_ptr<host::Drawing>& drawing, engines::OperationEngine& engine,
    jobstore::NcJobStore& store, const std::shared_ptr<com::Object>& application,
    const OperationRequest& request);

}  // namespace cmdkit
