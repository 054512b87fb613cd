#pragma once
// Case folding of names (ProgIDs, property keys, section names): ASCII only, so that a
// comparison gives the same answer in every locale.
#include <string>
#include <string_view>

namespace com {

inline char LowerAsciiChar(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAsciiChar(a[i]) != LowerAsciiChar(b[i])) return false;
  return true;
}

inline std::string LowerAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = LowerAsciiChar(c);
  return r;
}

}  // namespace com
