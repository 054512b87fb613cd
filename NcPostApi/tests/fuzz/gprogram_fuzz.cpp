// Fuzz target: bytes read as a G program on FANUC, executed, and its tools and offsets listed.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "NcPostApi.h"

// Puts each input through reset, read and execute on one FANUC machine kept for the whole run,
// then aborts when the tool list or the offset count is out of bounds.
int KcamFuzzOne(const uint8_t* data, size_t size) {
  static CGCodeSystem* system = gcGCodeSystemExCreate("FANUC");
  static CGMachine* machine = gcMachineCreate(system);
  if (!machine) std::abort();
  std::string text(reinterpret_cast<const char*>(data), size);
  gcMachineReset(machine);
  gcProgramRead(machine, text);
  gcProgramExecute(machine, nullptr);
  // Starts at -1, so a tool listing that never sets it fails the check below.
  long count = -1;
  std::vector<long> tools, masks, offsets;
  gcProgramGetToolSet(machine, count, tools, masks);
  if (count < 0 || tools.size() != masks.size() || static_cast<size_t>(count) != tools.size())
    std::abort();
  for (long t : tools)
    if (t < 1 || t > 199) std::abort();
  gcProgramGetOffsets(machine, count, offsets);
  if (count < 0 || count > 6) std::abort();
  gcClearErrInfo();
  return 0;
}
