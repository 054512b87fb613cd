#pragma once
// The texts of the lathe polyline edit command by number, with the English table built in;
// a language file for "NcLatheProfileEditCmd" overrides them.
#include <cstdint>
#include <string>

namespace latheedit {

inline constexpr const char* kComponent = "NcLatheProfileEditCmd";

namespace text {
inline constexpr int32_t kCannotEdit = 103, kDescription = 105, kMenuPath = 106, kCaption = 107, kTip = 108,
                         kPolylineSetup = 109, kPolylineSetupPrompt = 110, kCancel = 111, kSelectContour = 112,
                         kUndoName = 114, kGridRefused = 115;
}  // namespace text

// The text of that number; "" for a number the command has no text for.
std::string Text(int32_t id);

}  // namespace latheedit
