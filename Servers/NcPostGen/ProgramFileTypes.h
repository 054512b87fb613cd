#pragma once
// The file types a G program is saved as and loaded from: plain G-code text, and the type
// the job's control reads (LinuxCNC's .ngc, FANUC's .nc), so that a saved program keeps the
// extension its control expects and a folder of such programs lists them.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jobstore {
class NcJobStore;
}

namespace ncpostgen {

using FileFilter = std::pair<std::string, std::string>;  // (label, pattern)

// The file types a program of the control `control` (its code system's name, "" for none)
// is saved as: first the type that control reads where one is known (by the start of the
// name in any case: "LINUXCNC-LATHE" is a LINUXCNC control), so that a save offers it
// first, then G-code text files, then every file.
std::vector<FileFilter> ProgramFileFilters(std::string_view control);
// The extension a saved program of the control gets by default: its own type's ("ngc",
// "nc"), else "txt".
std::string ProgramFileExtension(std::string_view control);

// The name patterns ("*.ngc", "*.nc") of every control's own program type.
std::vector<std::string> ControlProgramPatterns();

// The code system the job's programs are made for, or "" when the job names none or
// cannot answer.
std::string JobControl(const std::shared_ptr<jobstore::NcJobStore>& store);

// The status-line report of a program saved to `path`.
std::string SavedReport(const std::string& path);

}  // namespace ncpostgen
