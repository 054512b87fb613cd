#pragma once
// Settings of the dialog deliverables: in an INI file when a file name is given, else in
// the calling module's profile ("Software\Kelvor\CAM\<module>\<section>"); a section
// that begins with '.' lies in the common profile of all modules (".\Common" is
// "Software\Kelvor\CAM\Common"). Both places keep the Windows profile rules: a null key
// deletes the whole section, a null value deletes the key, a missing key gives the
// default. Nothing here throws; a settings file that cannot be read or written answers 0.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CommonTypes.h"

namespace common {

// The profile of this process's module ("NcPanel", "NcToolDbUi" ...), set once at start.
// Until it is set the profile is "kcam".
void SetModuleProfile(std::string_view profileName);
std::string GetModuleProfile();

// Writes (or, with a null key or value, deletes) a setting. 1 on success.
BOOL SaveIniString(const char* section, const char* key, const char* value,
                   const char* iniFile = nullptr);
// Reads a setting into the buffer, cut to size - 1 characters and terminated; 1 when a
// non-empty text was read, else 0 with an empty buffer.
BOOL LoadIniString(const char* section, const char* key, char* buffer, int size,
                   const char* iniFile = nullptr);
// The whole text of a setting ("" when missing); for callers that need no buffer. A
// settings file that exists but cannot be read reads as missing keys, and the user is told
// once why its settings are not used.
std::string LoadIniText(const char* section, const char* key, const char* iniFile = nullptr);
// Every entry (key, value) of a section, in stored order; empty when the section is
// missing, or unreadable as above. Lets a reader walk what is there instead of trusting a count.
std::vector<std::pair<std::string, std::string>> LoadIniSection(const char* section,
                                                                const char* iniFile = nullptr);
// `value` is the default in and the value read out; always 1.
BOOL LoadIniDWORD(const char* section, const char* key, DWORD& value,
                  const char* iniFile = nullptr);

// Blanks to the substitute and back ('^' by every caller), in place or as a new text.
void ReplaceSpace(char* text, char substitute = '^');
void ReplaceSpace(std::string& text, char substitute = '^');
std::string ReplaceSpace(std::string_view text, char substitute = '^');
void RestoreSpace(char* text, char substitute = '^');
void RestoreSpace(std::string& text, char substitute = '^');
std::string RestoreSpace(std::string_view text, char substitute = '^');

}  // namespace common
