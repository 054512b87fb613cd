// Fuzz target of the drawing reader: any input either opens or raises ComError, and a
// drawing that opens writes back to text that reads to the same drawing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "ComError.h"
#include "Drawing.h"

int KcamFuzzOne(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::shared_ptr<host::Drawing> d;
  try {
    d = host::ReadDrawing(text, "fuzz.kcd");
  } catch (const com::ComError&) {
    return 0;
  }
  std::string once = host::WriteDrawing(*d);
  std::string twice = host::WriteDrawing(*host::ReadDrawing(once, "again.kcd"));
  if (once != twice) {
    std::fprintf(stderr, "drawing changed on a round trip\n");
    std::abort();
  }
  return 0;
}
