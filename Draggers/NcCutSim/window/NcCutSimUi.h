#pragma once
// The simulator with its window: registers "NcCutSim.Simulator", whose runs show the
// simulator window modally over the active window.
namespace cutsim {

void RegisterNcCutSim();

}  // namespace cutsim
