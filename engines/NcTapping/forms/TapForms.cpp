/*
 * Puts the tapping feed and speed recommendation on the shared pitch form.
 */
#include "TapForms.h"

#include "PitchForm.h"

namespace tapping {

void RegisterNcTappingForms() {
  drilling::RegisterPitchForm("NcTapping", "NcTapping function cannot be performed",
                              {4356, 2136, 3732, 1560});
}

}  // namespace tapping
