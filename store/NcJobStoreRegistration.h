#pragma once
// The job store deliverable: registers its five creatable classes with the object
// factory, and the English display names of the operation parameters.

namespace jobstore {

void RegisterNcJobStore();

}  // namespace jobstore
