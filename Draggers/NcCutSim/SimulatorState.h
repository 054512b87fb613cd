#pragma once
// What the simulator command, its window and the tool-body builders share while one
// simulation runs: the move list, the references into the drawing, and the values the
// command reads from the operation and its tool. The command owns one of these for its
// run and hands it to the others by reference.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ContourRecords.h"
#include "Drawing.h"
#include "Graphic.h"

namespace cutsim {

// The blank-body type meaning "no 3D model of the blank".
inline constexpr int16_t kNoBlankBody = 3;

struct SimulatorState {
  // The moves of the operation's toolpath, in travel order.
  geometry::Contour SimMoves;
  // Set only while the window is open.
  host::GraphicPtr SimOperationGraphic;
  host::Graphics* SimDrawingGraphics = nullptr;
  std::shared_ptr<host::View> SimView;
  std::shared_ptr<host::Camera> SimCamera;
  // The body of the current tool, made by CreateToolGraphic.
  host::GraphicPtr SimToolBody;

  // Filled by the command from the operation and its tool.
  int16_t SimBlankBodyType = kNoBlankBody;
  bool SimLatheMachine = false;
  int32_t SimToolNumber = 0;
  std::string SimToolSubType;
  std::string SimTrajectorySubType;
  std::string SimThreadDirection;
  double SimThreadPitch = 0;

  // The operation's depths and the tool's values; lengths in drawing units once the
  // command has normalised them, the point angle in radians.
  double SimMaterialTop = 0, SimFinalDepth = 0, SimCutDepth = 0;
  std::string SimToolType;
  std::string SimToolUnit;
  double SimDiameter = 0;      // as the tool stores it, never converted
  double SimToolDiameter = 0;  // D, the cutting diameter of the body
  double SimPointAngle = 0;
  double SimPitch = 0;
  double SimCornerRadius = 0;
  double SimPilotDiameter = 0, SimPilotLength = 0;
  double SimTopDiameter = 0, SimBottomDiameter = 0;
  double SimFluteLength = 0;
  double SimToolLength = 0;  // L, from the tip to the end of the body

  // Set by the stop button; a play loop ends when it finds it set.
  bool StopRequested = false;

  // A run of several operations: the moves of each, one after another in program order,
  // with the values its tool was read into (the moves of those values are empty). Empty
  // for a run of one operation, which the values above describe.
  struct Operation {
    host::GraphicPtr graphic;
    int32_t firstMove = 0, moveCount = 0;
    // The ID of its part; the stock shown is that of the first operation's part.
    int32_t partId = 0;
    // How the window names it: its type as the user knows it and its tool.
    std::string name;
    std::shared_ptr<const SimulatorState> values;
  };
  std::vector<Operation> SimOperations;
  // The part's stock graphic ("PartBlank") of such a run.
  host::GraphicPtr SimPartBlank;
  // Shows the stock as it stands once `done` operations of the run are machined (0: the
  // blank) and `movesDone` moves of the next; set while the window is open, none when the
  // stock is not shown.
  std::function<void(int32_t done, int32_t movesDone)> SimShowStock;
};

// Copies what the command read for an operation and its tool (every value above but the
// moves, the references into the drawing and the run's list).
void CopyOperationValues(const SimulatorState& from, SimulatorState& to);

// A play loop clears the flag when it starts and ends once StopRequested reads true.
inline void BeginPlay(SimulatorState& state) {
  state.StopRequested = false;
}
inline bool PlayShouldStop(const SimulatorState& state) {
  return state.StopRequested;
}
// The stop button of the window.
inline void StopbtnClick(SimulatorState& state) {
  state.StopRequested = true;
}

}  // namespace cutsim
