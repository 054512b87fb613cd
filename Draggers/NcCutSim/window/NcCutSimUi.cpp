/*
 * Registers a run that builds a player, its session and the modal window in that order; the close
 * callback refers to the local window, so the last-declared guard clears it first, even when an
 * exception unwinds.
 */
#include "NcCutSimUi.h"

#include <QApplication>

#include "SimPlayer.h"
#include "SimWindow.h"
#include "SimulatorCommand.h"

namespace cutsim {

void RegisterNcCutSim() {
  RegisterSimulatorCommand([](Simulator& command) -> ShowWindow {
    return [&command](SimulatorState& state) {
      SimPlayer player(state);
      PlayerSession session(player);
      SimWindow window(player, state, QApplication::activeWindow());
      command.SetCloseWindow([&window] { window.reject(); });
      struct Forget {
        Simulator& c;
        ~Forget() { c.SetCloseWindow({}); }
      } forget{command};
      window.exec();
    };
  });
}

}  // namespace cutsim
