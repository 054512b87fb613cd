#pragma once
// The user's settings store: keys (paths such as
// "Software\Kelvor\CAM", case-insensitive, '\' or '/' between levels) holding named
// text (REG_SZ) or 32-bit (REG_DWORD) values, and the profile sections of the dialog
// deliverables on top of them.
//
// Everything lives in one file, files::ConfigDir() / "settings.reg", re-read whenever
// another object or process has replaced it and written atomically after every change.
// A malformed line of that file is skipped; an unreadable file or a failed write raises
// com::ComError and leaves the previous file as it was.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Variant.h"

namespace settings {

// The key of the system's own values (RenderType, RenderMode, CNCControl, CNCControlKind...).
inline constexpr std::string_view kCamKey = "Software\\Kelvor\\CAM";

// The file that holds the registry and the profiles.
std::filesystem::path SettingsFile();

// ---- Registry values ----------------------------------------------------------------
// A text value: the stored text; a 32-bit value is given as its decimal text.
std::string GetString(std::string_view key, std::string_view name, std::string_view def = {});
// A 32-bit value; a text value gives its leading decimal integer (sign allowed), a
// text that is not a number gives the default.
uint32_t GetDword(std::string_view key, std::string_view name, uint32_t def = 0);
// The value as an automation value: a text as a string, a 32-bit value as I4; empty when
// the value (or its key) is missing.
com::Variant GetValue(std::string_view key, std::string_view name);
bool HasValue(std::string_view key, std::string_view name);

// Writes create the key (and its parents) as needed.
void SetString(std::string_view key, std::string_view name, std::string_view value);
void SetDword(std::string_view key, std::string_view name, uint32_t value);
// Integers and booleans (true as -1) become 32-bit values, everything else its text;
// empty, null, objects and arrays are refused with DISP_E_TYPEMISMATCH.
void SetValue(std::string_view key, std::string_view name, const com::Variant& value);

// Removal; false when there was nothing to remove. DeleteKey removes the subkeys too.
bool DeleteValue(std::string_view key, std::string_view name);
bool DeleteKey(std::string_view key);
bool KeyExists(std::string_view key);

// Names as they were first written, in case-insensitive order.
std::vector<std::string> ValueNames(std::string_view key);
std::vector<std::string> SubKeyNames(std::string_view key);

// ---- Profiles ------------------------------------------------------------------------
// The per-application profile of a deliverable: section S of the profile P with the
// registry key R lives in the key "Software\R\P\S" (each '\' in S opens one more level).
// A section that begins with '.' belongs to the common profile shared by all
// deliverables: leading '.' and '\' are dropped and the section lives under the
// registry key itself, so ".\Common" is "Software\Kelvor\CAM\Common".
class Profile {
 public:
  explicit Profile(std::string profileName, std::string registryKey = "Kelvor\\CAM");

  std::string GetString(std::string_view section, std::string_view entry,
                        std::string_view def = {}) const;
  int32_t GetInt(std::string_view section, std::string_view entry, int32_t def = 0) const;
  // Writes throw com::ComError when the settings file cannot be written.
  void WriteString(std::string_view section, std::string_view entry, std::string_view value) const;
  void WriteInt(std::string_view section, std::string_view entry, int32_t value) const;
  bool DeleteEntry(std::string_view section, std::string_view entry) const;

  // The registry key that holds a section ("Software\Kelvor\CAM\NcPanel\Colors").
  std::string SectionKey(std::string_view section) const;

  const std::string& ProfileName() const noexcept { return profileName_; }
  const std::string& RegistryKey() const noexcept { return registryKey_; }

 private:
  std::string profileName_;
  std::string registryKey_;
};

// Blank replacement for stored texts that may hold blanks (callers pass '^').
std::string ReplaceSpace(std::string text, char substitute = '^');
std::string RestoreSpace(std::string text, char substitute = '^');

}  // namespace settings
