#pragma once
// The palette's view of the operation types: the store's one table
// (camprops::OperationTypes) plus the picture of each type in the job tree, and the
// recomputation of one operation by its engine.
#include <cstdint>
#include <string_view>

#include "CAMProps.h"
#include "NcJobStore.h"

namespace ncpanel {

// The tree picture of a part.
inline constexpr int32_t kPartImage = 1;

// The row of an operation word (current or older form, exact); null when none matches.
const camprops::OperationTypeRow* FindOperationRow(std::string_view operationType);
// The tree picture 2 to 17 of an operation word; 2 when it matches no row.
int32_t OperationTreeImage(std::string_view operationType);
// The current form of an operation word ("MillingText" -> "TextMilling"); the word itself
// when it matches no row.
std::string_view CurrentOperationType(std::string_view operationType);

// Recomputes the operation through its engine with the engine's own undo recording off:
// UseUndo is read, set to 0, UpdateBlockSet(operation, true) is called and UseUndo is put
// back, also when the engine throws. False for a null operation, a type that has no row,
// an engine that cannot be made, an engine that answers false or throws.
bool RegenerateBlockSet(const jobstore::CAMBlockSetPtr& blockSet);

// Tells the user why a regeneration of the operation failed, naming it as the command line
// does: "operation N (type, ID n): <cause>" in a warning box.
void ShowRegenerationFailure(jobstore::CAMBlockSet& blockSet, std::string_view cause);

}  // namespace ncpanel
