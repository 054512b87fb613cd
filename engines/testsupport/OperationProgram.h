#pragma once
// One operation of a job written as a program of a control and read back by LinuxCNC's
// `rs274`: the engines' property tests judge the moves of the canonical output.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "MachiningOracle.h"
#include "NcJobStore.h"

namespace machining {

struct OperationProgram {
  std::string error;  // the generator's error; empty when the program was written
  Rs274Run run;
};

// Makes `operation` the job's only operation, writes its program for `control` to `file`
// and runs `rs274` over it with the tool diameters given.
OperationProgram RunOperationProgram(const std::shared_ptr<jobstore::NcJobStore>& store,
                                     const jobstore::CAMBlockSetPtr& operation,
                                     const std::string& control, const std::filesystem::path& file,
                                     const std::map<int, double>& diameters);

}  // namespace machining
