// The program file types of each control.
#include "ProgramFileTypes.h"

#include "AsciiText.h"
#include "ComError.h"
#include "NcJobStore.h"

namespace ncpostgen {

namespace {

// The program file type a control reads, by the start of its code system's name.
struct ControlFileType {
  std::string_view control;
  const char* label;
  const char* pattern;
};
constexpr ControlFileType kControlFileTypes[] = {
    {"LINUXCNC", "LinuxCNC programs(*.ngc)", "*.ngc"},
    {"FANUC", "FANUC programs(*.nc)", "*.nc"},
};

}  // namespace

std::vector<FileFilter> ProgramFileFilters(std::string_view control) {
  std::vector<FileFilter> filters = {{"G-Code text files(*.txt)", "*.txt"}};
  for (const auto& type : kControlFileTypes)
    if (com::EqualsNoCase(control.substr(0, type.control.size()), type.control))
      filters.emplace_back(type.label, type.pattern);
  filters.emplace_back("All files(*.*)", "*.*");
  return filters;
}

std::vector<std::string> ControlProgramPatterns() {
  std::vector<std::string> patterns;
  for (const auto& type : kControlFileTypes) patterns.emplace_back(type.pattern);
  return patterns;
}

std::string JobControl(const std::shared_ptr<jobstore::NcJobStore>& store) {
  try {
    const auto toolSet = store ? store->GetToolSet() : nullptr;
    const com::Variant control = toolSet ? toolSet->GetPropertyByName("CAM_CNCControl") : com::Variant();
    return control.IsString() ? control.StringRef() : std::string();
  } catch (const com::ComError&) {
    return {};  // a job that cannot answer gets the plain text type only
  }
}

std::string SavedReport(const std::string& path) {
  return "G-code saved to " + path;
}

}  // namespace ncpostgen
