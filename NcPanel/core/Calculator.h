#pragma once
// The palette's "Feed/Speed CAM Calculator" command: opens the feeds-and-speeds
// calculator filled from the selected part and the selected tool of the job.
#include <memory>

#include "NcJobStore.h"

namespace ncpanel {

// Creates the tool database and the calculator through the factory and calls the
// calculator's Exec with show 1 (its dialog). Without a calculator nothing is shown;
// without a tool database the defaults of a tool-less job are used. Nothing is thrown.
void OpenFeedSpeedCalculator(const std::shared_ptr<jobstore::NcJobStore>& store);

}  // namespace ncpanel
