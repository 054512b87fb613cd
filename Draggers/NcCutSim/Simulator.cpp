#include "Simulator.h"

#include <string>

#include "Application.h"
#include "ComError.h"
#include "HostReport.h"

namespace cutsim {

namespace {

// The key of the simulator's one report: a run that cannot start is told once until one
// starts.
constexpr const char* kSimulateReport = "NcCutSim.Simulate";

host::GraphicPtr ChildNamed(host::Graphic& parent, const std::string& name) {
  for (const auto& g : parent.Graphics().Live())
    if (g->Name() == name) return g;
  return nullptr;
}

// Hides the removed-material body for the time it lives and puts it back on its own
// layer when it goes, on every way out.
class HiddenBody {
 public:
  explicit HiddenBody(host::GraphicPtr body) : body_(std::move(body)) {
    if (!body_) return;
    layer_ = body_->Layer();
    body_->SetLayer(kHideLayer);
  }
  ~HiddenBody() {
    if (!body_) return;
    try {
      body_->SetLayer(layer_);
    } catch (const std::exception&) {
      // Only a body deleted during the run refuses its layer back, and it is gone anyway.
    }
  }
  HiddenBody(const HiddenBody&) = delete;
  HiddenBody& operator=(const HiddenBody&) = delete;

 private:
  host::GraphicPtr body_;
  std::string layer_;
};

// Clears the references the window reads when the run ends, however it ends.
class OpenReferences {
 public:
  explicit OpenReferences(SimulatorState& state) : state_(state) {}
  ~OpenReferences() {
    state_.SimCamera.reset();
    state_.SimView.reset();
    state_.SimDrawingGraphics = nullptr;
    state_.SimOperationGraphic.reset();
  }
  OpenReferences(const OpenReferences&) = delete;
  OpenReferences& operator=(const OpenReferences&) = delete;

 private:
  SimulatorState& state_;
};

}  // namespace

void SimulateOperationGraphic(SimulatorState& state, const host::GraphicPtr& operation,
                              const ShowWindow& showWindow, const MoveChildSource& source) {
  OpenReferences references(state);
  state.SimMoves = {};
  if (!operation) return;
  try {
    state.SimOperationGraphic = operation;
    auto trajectory = ChildNamed(*operation, "Trajectory");
    if (!trajectory) return;
    geometry::Contour moves;
    const bool whole = ReadTrajectoryMoves(*trajectory, moves, source);
    state.SimMoves = std::move(moves);
    if (!whole || state.SimMoves.NumSegm == 0) return;
    HiddenBody hidden(ChildNamed(*operation, "RemovedMaterial"));
    // The drawing that holds the operation, which is where the tool bodies belong.
    auto drawing = operation->Drawing();
    if (!drawing) return;
    state.SimDrawingGraphics = &drawing->Graphics();
    state.SimView = drawing->ActiveView();
    if (state.SimView) state.SimCamera = state.SimView->Camera();
    if (showWindow) showWindow(state);
    cmdkit::ClearReport(operation->Application(), kSimulateReport);
  } catch (const std::exception& e) {
    // A window or host call that fails ends the run; the guards above put things back and
    // the user reads why.
    cmdkit::ReportOnce(operation->Application(), kSimulateReport,
                       "the simulation cannot run: " + com::CauseText(e));
  }
}

void SimulateBlockSet(SimulatorState& state, const jobstore::CAMBlockSetPtr& blockSet,
                      const ShowWindow& showWindow) {
  host::GraphicPtr operation;
  try {
    if (blockSet) operation = blockSet->GetGraphic();
  } catch (const com::ComError&) {
    operation = nullptr;  // an operation gone from the drawing has nothing to simulate
  }
  SimulateOperationGraphic(state, operation, showWindow);
}

}  // namespace cutsim
