#pragma once
// The texts of the program-file tool and its load wizard, by their string numbers.
#include <string>
#include <utility>
#include <vector>

namespace progfiles {

inline constexpr const char* kComponent = "NcProgramFiles";
// The caption of the tool's plain message boxes.
inline constexpr const char* kAppName = "Kelvor CAM";
// The help topic of every page of the load wizard.
inline constexpr const char* kHelpTopic =
    "WFC-ch05Toolpaths/WFC-ch05Toolpaths.htm#XREF_Loading_G-Code";

// The text of the string number (the table is registered on first use).
std::string Text(int id);
// The text of the string number with its "%s" / "%d" filled in.
std::string FormatText(int id, const std::string& argument);
std::string FormatText(int id, long long argument);
// A file-dialog filter text ("label|pattern|label|pattern||", or with '^') as pairs.
std::vector<std::pair<std::string, std::string>> FilterPairs(const std::string& text,
                                                             char separator);

}  // namespace progfiles
