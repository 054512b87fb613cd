// libFuzzer's entry point for a fuzz target: hands each input to the target's KcamFuzzOne,
// the same function our own bounded driver (FuzzDriver.cpp) calls in the default build.
#include <cstddef>
#include <cstdint>

int KcamFuzzOne(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return KcamFuzzOne(data, size);
}
