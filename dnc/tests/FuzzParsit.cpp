// The settings-text notation on any text: it ends and never grows the text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Codes.h"

int KcamFuzzOne(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  for (int code = 0; code < 4; ++code)
    if (dnc::parsit(text, code).size() > text.size()) std::abort();
  dnc::ConvertOptions o;
  dnc::ConvertReceived(text, o);
  return 0;
}
