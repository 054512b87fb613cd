#pragma once
// Case folding of names (ProgIDs, property keys, section names): ASCII only, so that a
// comparison gives the same answer in every locale.
#include <algorithm>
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

// Orders names without regard to ASCII case; a map keyed by it is searched by string_view.
struct LessNoCase {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return LowerAsciiChar(x) < LowerAsciiChar(y);
    });
  }
};

}  // namespace com
