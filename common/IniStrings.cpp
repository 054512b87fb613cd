// Settings in INI files and profiles.
#include "IniStrings.h"
#include "ErrorRecord.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

#include "ComError.h"
#include "IniFile.h"
#include "MessageSink.h"
#include "Settings.h"

namespace common {

namespace {

std::mutex g_profileMutex;
std::string g_profileName = "kcam";

// The profile a section belongs to. settings::Profile itself sends a section that begins
// with '.' to the common profile, so no shared state is switched for it.
settings::Profile ModuleProfile() {
  std::lock_guard lock(g_profileMutex);
  return settings::Profile(g_profileName, "Kelvor\\CAM");
}

// A section that names no folder below the profile (empty, or only dots and
// separators) would delete a whole profile or every setting: refused.
bool IsNamedSection(std::string_view section) {
  return section.find_first_not_of(".\\/ ") != std::string_view::npos;
}

// A settings file that cannot be read reads as missing keys, so that every window still
// opens on its defaults; the user is told once for each file why its settings are not used.
template <class F>
auto OrMissing(const char* iniFile, F&& read) -> decltype(read()) {
  try {
    return read();
  } catch (const com::ComError& e) {
    static std::mutex told;
    static std::set<std::string> files;
    const std::string file = iniFile ? iniFile : GetModuleProfile();
    bool first = false;
    {
      std::lock_guard lock(told);
      first = files.insert(file).second;
    }
    if (first) ui::ShowStatus("The settings of \"" + file + "\" could not be read: " + com::CauseText(e));
    return {};
  }
}

}  // namespace

void SetModuleProfile(std::string_view profileName) {
  std::lock_guard lock(g_profileMutex);
  g_profileName = std::string(profileName);
}

std::string GetModuleProfile() {
  std::lock_guard lock(g_profileMutex);
  return g_profileName;
}

BOOL SaveIniString(const char* section, const char* key, const char* value, const char* iniFile) {
  if (!section || !IsNamedSection(section)) return 0;
  try {
    if (iniFile) {
      settings::IniFile ini(iniFile);
      if (!key)
        ini.DeleteSection(section);
      else if (!value)
        ini.DeleteKey(section, key);
      else
        ini.WriteString(section, key, value);
      return 1;
    }
    const settings::Profile profile = ModuleProfile();
    if (!key)
      settings::DeleteKey(profile.SectionKey(section));
    else if (!value)
      profile.DeleteEntry(section, key);
    else
      profile.WriteString(section, key, value);
    return 1;
  } catch (const com::ComError& e) {
    return AnswerWithCause(e, BOOL{0});  // not written: FALSE, and why in the error record
  }
}

std::string LoadIniText(const char* section, const char* key, const char* iniFile) {
  if (!section || !key) return {};
  return OrMissing(iniFile, [&] {
    if (iniFile) return settings::IniFile(iniFile).GetString(section, key, "");
    return ModuleProfile().GetString(section, key, "");
  });
}

std::vector<std::pair<std::string, std::string>> LoadIniSection(const char* section,
                                                                const char* iniFile) {
  if (!section) return {};
  return OrMissing(iniFile, [&] {
    if (iniFile) return settings::IniFile(iniFile).ReadSection(section);
    const settings::Profile profile = ModuleProfile();
    const std::string key = profile.SectionKey(section);
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& name : settings::ValueNames(key))
      entries.emplace_back(name, settings::GetString(key, name));
    return entries;
  });
}

BOOL LoadIniString(const char* section, const char* key, char* buffer, int size,
                   const char* iniFile) {
  if (!buffer || size <= 0) return 0;
  const std::string text = LoadIniText(section, key, iniFile);
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n > 0 ? 1 : 0;
}

BOOL LoadIniDWORD(const char* section, const char* key, DWORD& value, const char* iniFile) {
  if (!section || !key) return 1;
  try {
    const int32_t def = static_cast<int32_t>(value);
    value = static_cast<DWORD>(iniFile ? settings::IniFile(iniFile).GetInt(section, key, def)
                                       : ModuleProfile().GetInt(section, key, def));
  } catch (const com::ComError& e) {
    // An unreadable settings file: the value keeps the default and the call answers FALSE,
    // and why in the error record.
    return AnswerWithCause(e, BOOL{0});
  }
  return 1;
}

void ReplaceSpace(char* text, char substitute) {
  if (text) std::replace(text, text + std::strlen(text), ' ', substitute);
}
void ReplaceSpace(std::string& text, char substitute) {
  text = settings::ReplaceSpace(std::move(text), substitute);
}
std::string ReplaceSpace(std::string_view text, char substitute) {
  return settings::ReplaceSpace(std::string(text), substitute);
}
void RestoreSpace(char* text, char substitute) {
  if (text) std::replace(text, text + std::strlen(text), substitute, ' ');
}
void RestoreSpace(std::string& text, char substitute) {
  text = settings::RestoreSpace(std::move(text), substitute);
}
std::string RestoreSpace(std::string_view text, char substitute) {
  return settings::RestoreSpace(std::string(text), substitute);
}

}  // namespace common
