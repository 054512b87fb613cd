#pragma once
// The common library's own message texts, by number, from the "common" table of the
// localisation layer (a language file "Lang/common.lng" may override them).
#include <string>

#include "CommonTypes.h"
#include "Lingo.h"

namespace common {

inline constexpr const char* kStringComponent = "common";

// Messages of the window half of the library.
inline constexpr int IDS_VALUE_BETWEEN = 57428;
inline constexpr int IDS_ENTER_CORRECT_VALUE = 57429;
inline constexpr int IDS_INPUT_CORRECT_VALUE = 57430;

// Registers the library's texts; runs once, on the first call of any function here.
void RegisterCommonStrings();

// The text of a number; 0 and an empty `out` when the table has no such text.
BOOL LoadCommonString(std::string& out, int id);

// The text of a number formatted printf-style with the arguments (the text may come from
// a language file, so it is formatted without trusting it).
template <class... Args>
void FormatCommonString(std::string& out, int id, const Args&... args) {
  std::string format;
  LoadCommonString(format, id);
  out = lingo::Format(format, args...);
}

}  // namespace common
