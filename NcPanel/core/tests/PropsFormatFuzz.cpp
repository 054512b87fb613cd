// Feeds arbitrary bytes to the property display format reader: nothing may crash, no
// listed key or display name is longer than a profile value, and none holds a line end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "PropsFormat.h"

namespace {

void Check(const std::string& text) {
  ncpanel::PropertyFormat format;
  format.Parse(text);
  const auto entries = format.EntriesFor("T", [](std::string_view key) {
    return std::optional<std::string>(std::string(key.substr(0, 8)));
  });
  for (const auto& e : entries) {
    if (e.key.size() > 1023 || e.uiName.size() > 1023 || e.key.find('\n') != std::string::npos ||
        e.key.find('\0') != std::string::npos) {
      std::fprintf(stderr, "fuzz: entry \"%s\" was not cut to a line\n", e.key.c_str());
      std::abort();
    }
  }
}

}  // namespace

int KcamFuzzOne(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  Check(text);
  // The same bytes folded into text, so the reader itself (not only the text check) runs.
  for (char& c : text)
    if (static_cast<unsigned char>(c) >= 0x80 || (c < 0x20 && c != '\n' && c != '\0'))
      c = static_cast<char>(' ' + (static_cast<unsigned char>(c) % 0x5F));
  Check(text);
  return 0;
}
