// The host's settings that outlive a run, kept in the user's settings store.
#include "HandleTable.h"
#include "Settings.h"

namespace hostapi {

namespace {

constexpr const char* kHostKey = "Software\\Kelvor\\CAM\\Host";
constexpr const char* kAutoAddConstraintValue = "AutoAddConstraints";

}  // namespace

bool LoadAutoAddConstraint() {
  const bool on = settings::GetDword(kHostKey, kAutoAddConstraintValue, 1) != 0;
  SetAutoAddConstraint(on);
  return on;
}

void SaveAutoAddConstraint(bool on) {
  settings::SetDword(kHostKey, kAutoAddConstraintValue, on ? 1 : 0);
  SetAutoAddConstraint(on);
}

}  // namespace hostapi
