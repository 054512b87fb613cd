// Fuzz target of the solid-text reader: any text either reads as a valid solid or is
// refused with a reason, without crashing. Each input is read as it stands and, so that
// the shape reader itself is reached, as a body behind a header with a matching CRC.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Solids.h"

int KcamFuzzOne(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string problem;
  if (!solids::ReadSolidText(text, problem) && problem.empty()) __builtin_trap();
  size_t eol = text.find('\n');
  std::string body =
      text.rfind("KCAM-SOLID", 0) == 0 && eol != std::string::npos ? text.substr(eol + 1) : text;
  if (!solids::ReadSolidText(solids::WrapSolidText(body), problem) && problem.empty())
    __builtin_trap();
  return 0;
}
