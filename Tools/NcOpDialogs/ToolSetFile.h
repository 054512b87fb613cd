#pragma once
// The tool-set (.cts) files of the setup sheet, read and written without any window: what
// the Tools Setup page loads and saves, and what a reader of files from outside can check.
#include <cstdint>
#include <string>

#include "ToolSetFiles.h"

namespace opdialogs {

// A tool-set record of the setup sheet's kind (its files carry "Name" and "DrawingUnits").
inline nctooldbui::CCAMToolSetInfo NewToolSetRecord() {
  return nctooldbui::CCAMToolSetInfo(nctooldbui::ToolSetVariant::SetupSheet);
}

// Reads a tool-set file of the setup sheet into `set`; false with the reason when the file
// is missing, unreadable or damaged (`set` is then unchanged).
bool ReadToolSetFile(const std::string& path, nctooldbui::CCAMToolSetInfo& set,
                     std::string& reason);
// Writes the set as the file in one step, recording `drawingUnits` (the job's units system)
// as the set's; false with the reason (the file stays as it was).
bool WriteToolSetFileInUnits(const std::string& path, nctooldbui::CCAMToolSetInfo& set,
                             int32_t drawingUnits, std::string& reason);

}  // namespace opdialogs
