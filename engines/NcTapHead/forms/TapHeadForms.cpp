/*
 * Ties the pitch recommendation form, its caption and its twip sizes to "NcTapHead".
 */
#include "TapHeadForms.h"

#include "PitchForm.h"

namespace taphead {

void RegisterNcTapHeadForms() {
  drilling::RegisterPitchForm("NcTapHead", "NcTapHead function cannot be performed",
                              {4752, 2076, 4332, 1800});
}

}  // namespace taphead
