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

namespace {

const ControlFileType* ControlType(std::string_view control) {
  for (const auto& type : kControlFileTypes)
    if (com::EqualsNoCase(control.substr(0, type.control.size()), type.control)) return &type;
  return nullptr;
}

}  // namespace

std::vector<FileFilter> ProgramFileFilters(std::string_view control) {
  std::vector<FileFilter> filters;
  if (const ControlFileType* type = ControlType(control))
    filters.emplace_back(type->label, type->pattern);
  filters.emplace_back("G-Code text files(*.txt)", "*.txt");
  filters.emplace_back("All files(*.*)", "*.*");
  return filters;
}

std::string ProgramFileExtension(std::string_view control) {
  const ControlFileType* type = ControlType(control);
  return type ? std::string(type->pattern).substr(2) : std::string("txt");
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
    // Only the file types a save dialog offers first: a job that cannot answer gets the
    // plain text type, and writing the program itself names the failure.
    return {};
  }
}

std::string SavedReport(const std::string& path) {
  return "G-code saved to " + path;
}

}  // namespace ncpostgen
