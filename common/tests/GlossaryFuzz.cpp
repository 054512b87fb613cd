// Feeds arbitrary bytes to the glossary line reader: nothing may crash, and every key it
// reads came from a line of the text (a key without its closing tag reads as "").
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Glossary.h"

int KcamFuzzOne(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  common::GlossaryMap map;
  common::ParseGlossaryText(text, map);
  for (const auto& [key, userText] : map) {
    if ((!key.empty() && text.find("<S>" + key + "</S>") == std::string::npos) ||
        key.find('\n') != std::string::npos || userText.find('\n') != std::string::npos) {
      std::fprintf(stderr, "fuzz: key \"%s\" was not read from a line\n", key.c_str());
      std::abort();
    }
  }
  return 0;
}
