// Feeds arbitrary stored lines to CCommonProperty::SetFormat: nothing may throw, and a
// line of printable words that reads as a record writes a line that reads back and
// writes the same line again (numbers keep 15 significant digits, so the first write may
// round them once).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CommonProperty.h"

int KcamFuzzOne(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  common::CCommonProperty p;
  const common::BOOL ok = p.SetFormat(line);
  const std::string written = p.GetFormat(1);
  bool printable = true;
  for (unsigned char c : line) printable = printable && c >= 0x20 && c < 0x7F;
  if (ok && printable && p.IsTyped()) {
    common::CCommonProperty back;
    if (!back.SetFormat(written) || back.GetFormat(1) != written || back.m_strName != p.m_strName ||
        back.m_vtType != p.m_vtType) {
      std::fprintf(stderr, "fuzz: \"%s\" wrote \"%s\", which reads differently\n", line.c_str(),
                   written.c_str());
      std::abort();
    }
  }
  return 0;
}
