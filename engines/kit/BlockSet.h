#pragma once
// Making an operation's block set from picked contour graphics.
#include <functional>
#include <memory>

#include "Drawing.h"
#include "NcJobStore.h"

namespace enginekit {

// Which comes first among the block set's properties: the engine's parameters or the
// selected part's ID. The contour list always follows.
enum class BlockSetOrder { ParametersFirst, PartFirst };

// The drawing of a graphic, else the active drawing of its application; null when none.
std::shared_ptr<host::Drawing> DrawingOf(const host::GraphicPtr& graphic);

// A new block set bound to its operation graphic, or null without an active drawing to
// make it in; a store that fails raises its cause.
jobstore::CAMBlockSetPtr NewBoundBlockSet();

// A new block set with the selected part's "CAM_PartID", the engine's parameters (written
// by `saveParameters`) in `order`, then the contour graphics. Null when no block set with
// an operation graphic can be made; a write the store refuses raises its cause, and nothing
// half-made is left behind.
jobstore::CAMBlockSetPtr CreateBlockSet(
    host::GraphicSet& contours, const std::function<void(jobstore::CAMBlockSet&)>& saveParameters,
    BlockSetOrder order);

}  // namespace enginekit
