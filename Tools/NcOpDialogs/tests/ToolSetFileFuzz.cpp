// Fuzz target of the tool-set (.cts) files, read as the Tools Setup page reads them (into a
// drawing): any file either reads or is refused with a reason, a refused read
// leaves the set as it was, and a set that reads writes back to a file that reads to the
// same tools.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Application.h"
#include "ToolSetFile.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Folder();

// Reports the fault, keeps the input at KCAM_FUZZ_DUMP when that is set, and stops.
[[noreturn]] void Broken(const std::string& what) {
  std::fprintf(stderr, "fuzz: %s\n", what.c_str());
  if (const char* dump = std::getenv("KCAM_FUZZ_DUMP")) {
    std::error_code ec;
    fs::copy_file(Folder() / "in.cts", dump, fs::copy_options::overwrite_existing, ec);
  }
  std::abort();
}

const fs::path& Folder() {
  // Never destroyed, so the clean-up at exit can still use it.
  static const fs::path& dir = *new fs::path([] {
    fs::path d = fs::temp_directory_path() / ("kcam-cts-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(d);
    std::atexit([] { fs::remove_all(Folder()); });
    return d;
  }());
  return dir;
}

void Put(const fs::path& file, const uint8_t* data, size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// What a reader of the set sees: names, places, and every property with its value.
std::string Summary(const nctooldbui::CCAMToolSetInfo& set) {
  std::string s = set.PartName + "\n";
  for (const auto& t : set.tools) {
    s += t->Name + "|" + t->DBTableName + "|" + std::to_string(t->DBToolID) + "|" +
         std::to_string(t->ToolPlace) + "\n";
    for (const auto& p : t->m_Props) s += "  " + p->GetFormat(1) + "\n";
  }
  return s;
}

// Values convert to the active drawing's units, so the reads need one. The page's write
// records the job's units, inches when there is no job (as here), and so does the write
// below: in an inch drawing what one read gives is then what the next read of the written
// file gives.
constexpr int32_t kInches = 1;

void EnsureDrawing() {
  static const bool made = [] {
    auto d = host::Application::Instance()->NewDrawing();
    d->Properties().Set("LinearUnitName", com::Variant("in"));
    d->Properties().Set("LinearUnitSystem", com::Variant(int32_t{1}));
    return true;
  }();
  (void)made;
}

}  // namespace

int KcamFuzzOne(const uint8_t* data, size_t size) {
  EnsureDrawing();
  const fs::path in = Folder() / "in.cts";
  const fs::path out = Folder() / "out.cts";
  Put(in, data, size);

  auto set = opdialogs::NewToolSetRecord();
  set.PartName = "untouched";
  std::string reason;
  if (!opdialogs::ReadToolSetFile(in.string(), set, reason)) {
    if (reason.empty()) Broken("a refused tool set gives no reason");
    if (set.PartName != "untouched" || !set.tools.empty()) Broken("a refused read changed the set");
    return 0;
  }
  if (!opdialogs::WriteToolSetFileInUnits(out.string(), set, kInches, reason))
    Broken("a tool set that reads does not write: " + reason);
  auto again = opdialogs::NewToolSetRecord();
  if (!opdialogs::ReadToolSetFile(out.string(), again, reason))
    Broken("a written tool set does not read: " + reason);
  if (Summary(again) != Summary(set))
    Broken("a tool set changed on a round trip:\n" + Summary(set) + "---\n" + Summary(again));
  return 0;
}
