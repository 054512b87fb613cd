#pragma once
// Runs one simulation of an operation: reads its toolpath into the state's move list,
// hides its removed-material body, lets the window show the moves, and puts everything
// back however the window ends.
#include <functional>

#include "MoveReader.h"
#include "NcJobStore.h"
#include "SimulatorState.h"

namespace cutsim {

// Shows the simulator window modally over the state and returns when it has closed.
using ShowWindow = std::function<void(SimulatorState&)>;

// The layer that hides a body from the drawing.
inline constexpr const char* kHideLayer = "CAMHide3DBodies";

// Simulates the block set's operation. `showWindow` is called once, only when at least one
// move was read; whatever it does (a throw included) the removed-material body returns to
// its layer and the references are cleared. Nothing is thrown.
void SimulateBlockSet(SimulatorState& state, const jobstore::CAMBlockSetPtr& blockSet,
                      const ShowWindow& showWindow);
// The same on the operation's graphic; `source` stands in for the host's child graphics.
void SimulateOperationGraphic(SimulatorState& state, const host::GraphicPtr& operation,
                              const ShowWindow& showWindow, const MoveChildSource& source = {});

// Simulates the operations of state.SimOperations (their graphics, names and values filled,
// in program order) one after another: their moves joined into one list, each operation's
// first move and count noted, every removed-material body hidden and the part's stock
// shown from the blank (SimShowStock) while `showWindow` runs. An operation whose
// toolpath cannot be read whole ends the run before the window opens, and the user reads
// which. However it ends, everything is put back and the run's list is emptied. Nothing
// is thrown.
void SimulateRun(SimulatorState& state, const ShowWindow& showWindow, const MoveChildSource& source = {});

}  // namespace cutsim
