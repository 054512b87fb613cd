// Device settings files of any content: both readers finish and keep their fields in range.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Device.h"

int KcamFuzzOne(const uint8_t* data, size_t size) {
  // One input file for the whole run, removed when the run ends.
  struct Input {
    std::string path = [] {
      std::string templ = (std::filesystem::temp_directory_path() / "dnc-fuzz-XXXXXX").string();
      int fd = ::mkstemp(templ.data());
      ::close(fd);
      return templ;
    }();
    ~Input() { ::unlink(path.c_str()); }
  };
  static const Input input;
  const std::string& path = input.path;
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  auto r = dnc::ReadTransferSettings(path);
  if (r.settings.HS_loop < 1 || r.settings.HS_loop > 32767) std::abort();
  if (r.settings.timeoutSeconds < 1 || r.settings.timeoutSeconds > 65) std::abort();
  if (r.settings.Character_delay < 0 || r.settings.Block_delay > 65535) std::abort();
  if (r.settings.tapeCode < 0 || r.settings.tapeCode > 3) std::abort();
  dnc::DeviceConfig c;
  dnc::ReadDeviceConfig(path, c);
  if (c.port < 1 || c.port > 128 || c.baudCode < -2 || c.baudCode > 9) std::abort();
  dnc::FormatDeviceConfig(c);
  return 0;
}
