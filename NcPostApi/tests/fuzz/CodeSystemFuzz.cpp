// Fuzz target: bytes read as a ".gcs" file over the shipped "base.gcb". Whatever loads
// must save and load again to the same lines (a save loses nothing). The code map is
// written in the order of its table, which follows the order its entries were made in: a
// reloaded file can list the same lines in another order.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CamFolders.h"
#include "CodeSystem.h"
#include "Files.h"
#include "NcPostApi.h"

namespace fs = std::filesystem;

namespace {

struct Folder {
  fs::path path;
  Folder() {
    std::string tmpl = (fs::temp_directory_path() / "kcam-gcs-fuzz-XXXXXX").string();
    path = mkdtemp(tmpl.data());
    fs::copy_file(files::ShippedCamFile("CodeSystems/base.gcb"), path / "base.gcb");
    setenv("KCAM_CONFIG_DIR", path.c_str(), 1);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

void Write(const fs::path& p, const uint8_t* data, size_t size) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

int KcamFuzzOne(const uint8_t* data, size_t size) {
  static Folder folder;
  fs::path file = folder.path / "FUZZ.gcs";
  Write(file, data, size);
  gcClearErrInfo();
  CGCodeSystem* cs = gcGCodeSystemCreate(file.string());
  if (cs) {
    // A file that was not upgraded on loading (it had a warning) is upgraded by the next
    // load of its copy; do that here so the two texts can be compared.
    if (cs->GetFileVersion() < 3) cs->Properties.Get("@GCSFileVersion")->SetInt(3);
    std::string text = cs->SaveText();
    fs::path copy = folder.path / "COPY.gcs";
    gcGCodeSystemSave(cs, copy.string());
    CGCodeSystem* again = gcGCodeSystemCreate(copy.string());
    if (!again || SortedLines(again->SaveText()) != SortedLines(text)) {
      std::fprintf(stderr, "a saved code system does not load back the same\n");
      std::abort();
    }
    gcGCodeSystemRelease(again);
    gcGCodeSystemRelease(cs);
  }
  gcClearErrInfo();
  return 0;
}
