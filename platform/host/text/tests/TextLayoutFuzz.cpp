// Fuzz target of the text layout: random bytes as the text with a random height and
// angle give letters with finite coordinates, or none.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "HostText.h"

int KcamFuzzOne(const uint8_t* data, size_t size) {
  double numbers[2] = {10, 0};
  for (double& n : numbers) {
    if (size < sizeof n) break;
    std::memcpy(&n, data, sizeof n);
    data += sizeof n;
    size -= sizeof n;
  }
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto& letter : hosttext::LayOut(text, numbers[0], numbers[1], {1, 2, 3})) {
    for (const auto& p : letter) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        std::fprintf(stderr, "a letter point is not finite\n");
        std::abort();
      }
    }
  }
  return 0;
}
