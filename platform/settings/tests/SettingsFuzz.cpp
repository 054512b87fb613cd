// Feeds arbitrary bytes to the readers of INI files, the settings file and language
// files, and to the text formatter, and checks that a write never damages what was
// there: everything readable before a write reads the same after it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ComError.h"
#include "Files.h"
#include "IniFile.h"
#include "Lingo.h"
#include "Settings.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

const fs::path& Folder() {
  // Never destroyed, so the clean-up at exit can still use it.
  static const fs::path& dir = *new fs::path([] {
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path d = base / ("kcam-settings-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(d / "Lang");
    ::setenv("KCAM_CONFIG_DIR", d.c_str(), 1);
    ::setenv("KCAM_HOME", d.c_str(), 1);
    std::atexit([] { fs::remove_all(Folder()); });
    return d;
  }());
  return dir;
}

void FuzzIni(std::string_view text) {
  fs::path path = Folder() / "f.ini";
  files::WriteFileAtomic(path, text);
  settings::IniFile ini(path);
  std::vector<std::vector<std::pair<std::string, std::string>>> before;
  auto sections = ini.SectionNames();
  for (const auto& s : sections) before.push_back(ini.ReadSection(s));
  if (ini.HasSection("FuzzNew")) return;
  ini.WriteString("FuzzNew", "Key", "value");
  settings::IniFile again(path);
  if (again.GetString("FuzzNew", "Key") != "value") Broken("INI write not read back");
  for (size_t i = 0; i < sections.size(); ++i)
    if (again.ReadSection(sections[i]) != before[i]) Broken("INI write changed another section");
  for (const auto& s : sections) again.DeleteSection(s);
}

void FuzzSettings(std::string_view text) {
  files::WriteFileAtomic(settings::SettingsFile(), text);
  const std::string key(settings::kCamKey);
  std::vector<std::pair<std::string, com::Variant>> before;
  for (const auto& n : settings::ValueNames(key))
    before.emplace_back(n, settings::GetValue(key, n));
  settings::SubKeyNames("Software");
  settings::SetString("Software\\FuzzNew", "Key", "value");
  if (settings::GetString("Software\\FuzzNew", "Key") != "value")
    Broken("settings write not read back");
  if (settings::ValueNames(key).size() != before.size())
    Broken("settings write changed the value list");
  for (const auto& [n, v] : before)
    if (settings::GetValue(key, n) != v) Broken("settings write changed a value");
}

void FuzzLingo(std::string_view text) {
  files::WriteFileAtomic(Folder() / "Lang" / "Fuzz.lng", text);
  lingo::ReloadLanguageFiles();
  for (int32_t id : {0, 1, 2, 7}) {
    std::string s = lingo::LoadLangString("Fuzz", id);
    if (s.empty() && !lingo::TryLoadLangString("Fuzz", id)) Broken("empty placeholder");
    lingo::Format(s, "text", 42, 2.5);
  }
  lingo::Format(text, 1, "two", 3.0, -4);
}

}  // namespace

int KcamFuzzOne(const uint8_t* data, size_t size) {
  Folder();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    FuzzIni(text);
    FuzzSettings(text);
    FuzzLingo(text);
  } catch (const com::ComError&) {
    // A clear refusal is a correct answer to junk.
  }
  return 0;
}
