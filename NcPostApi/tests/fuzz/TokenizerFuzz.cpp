// Fuzz target: bytes cut into declaration tokens.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "DeclTokenizer.h"

int KcamFuzzOne(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  DeclTokenizer tokens;
  tokens.SetSource(&text);
  DeclToken token;
  size_t count = 0;
  while (tokens.ReadToken(token)) {
    if (tokens.Position() > text.size() || ++count > text.size()) std::abort();  // every token moves on
  }
  return 0;
}
