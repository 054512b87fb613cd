#pragma once
// The texts of the palette window (component "NcPanel", beside the core's), by number.
#include <cstdint>
#include <string>

namespace ncpanel {

namespace wtext {
inline constexpr int32_t kName = 2;                  // "CAM"
inline constexpr int32_t kDescription = 1;           // "ROR Avarava"
inline constexpr int32_t kProperty = 57682;          // column 0 of the property list
inline constexpr int32_t kValue = 57683;             // column 1
inline constexpr int32_t kGroupNameDefault = 57763;  // "Operation-1"
inline constexpr int32_t kNoPart = 57766;            // "<No Part> - Run Part Setup"
inline constexpr int32_t kNoTools = 57767;           // "<No tools> - Run Tool Setup"
inline constexpr int32_t kRunPartSetup = 57773;      // "Run Part Setup..."
inline constexpr int32_t kOtherTool = 57774;         // "Other..."
inline constexpr int32_t kTimeOf = 57769;            // "\"%s\" Time - %s"
inline constexpr int32_t kSummaryTime = 57770;       // "\"%s\" Summary Time - %s"
inline constexpr int32_t kFalse = 57784;             // "False"
inline constexpr int32_t kTrue = 57785;              // "True"
// The captions of the buttons go by their control ids: 57790 to 57795 are the syntax
// colouring dialog's samples.
inline constexpr int32_t kApply = 1158;      // "Apply"
inline constexpr int32_t kReset = 1159;      // "Reset"
inline constexpr int32_t kAutoapply = 1162;  // "Autoapply"
}  // namespace wtext

// The text of a number (the window's and the core's texts share one table).
std::string WindowText(int32_t id);

}  // namespace ncpanel
