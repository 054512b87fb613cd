#pragma once
// The Simulator command ("NcCutSim.Simulator"): simulates the operation selected in the job
// store. It fills the simulated tool, prepares the drawing (rendering ended, world
// coordinates, the operation on the simulation layer), shows the simulator window through
// `showWindow` and, however the window ends, gives the drawing back as it was.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CommandBase.h"
#include "NcJobStore.h"
#include "Simulator.h"
#include "SimulatorState.h"

namespace cutsim {

inline constexpr const char* kSimulatorProgId = "NcCutSim.Simulator";
inline constexpr const char* kSimulatorComponent = "NcCutSim";

// The window's way to close itself from outside (the host's Cancel); set while it is open.
using CloseWindow = std::function<void()>;

class Simulator : public cmdkit::CommandBase {
 public:
  explicit Simulator(ShowWindow showWindow);
  // The state lives as long as the command: a value a later run cannot read keeps the
  // earlier run's value.
  SimulatorState& State() { return state_; }
  // The open window registers how it closes; an empty function when it has closed.
  void SetCloseWindow(CloseWindow close) { close_ = std::move(close); }
  void SetShowWindow(ShowWindow show) { showWindow_ = std::move(show); }

  bool UpdateToolStatus(const std::shared_ptr<host::Tool>& tool, bool& Enabled, bool& Checked) override;
  bool Run(const std::shared_ptr<host::Tool>& tool) override;
  void Cancel(bool& DoItPlease, bool& CanCancel) override;
  // The simulator opens no local menu, so it has no picture for one.
  std::optional<host::Picture> GetLMPicture() override { return std::nullopt; }

 private:
  // A run of the operations of the palette's chosen part or group.
  void RunOperations(const std::shared_ptr<host::Drawing>& drawing, jobstore::NcJobStore& store,
                     const std::vector<int32_t>& ids);

  // Reads the tool's values into the state and normalises them.
  void ReadTool(const jobstore::CAMToolPtr& tool, const std::string& drawingUnit);

  ShowWindow showWindow_;
  CloseWindow close_;
  SimulatorState state_;
  // The tool's values as the last read left them, before they were normalised.
  SimulatorState readings_;
};

// A text of the simulator by number: the language file's, else the English one.
std::string SimulatorText(int32_t id);

// Registers "NcCutSim.Simulator" with the object factory, its window made by `showWindow`.
void RegisterSimulatorCommand(const std::function<ShowWindow(Simulator&)>& makeWindow);

}  // namespace cutsim
