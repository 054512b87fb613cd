#pragma once
// Shared by the settings file and INI files: one lock for every settings file of the
// process, a stamp that tells when a file was replaced, and small text helpers.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace settings::detail {

// Held around every read-modify-write, so two objects on one file in one process never
// lose each other's changes.
std::recursive_mutex& FileMutex();

struct FileStamp {
  bool known = false;  // false: never read
  bool exists = false;
  uint64_t device = 0, inode = 0, size = 0;
  int64_t mtimeSec = 0, mtimeNsec = 0;
  bool operator==(const FileStamp&) const = default;
};

// Reads the file again when it differs from `stamp` (or was never read): true with the
// new text (empty for a missing file). Raises com::ComError when the file exists but
// cannot be read or is larger than the settings limit.
bool ReloadIfChanged(const std::filesystem::path& path, FileStamp& stamp, std::string& text);
// Writes atomically and records the new stamp.
void Store(const std::filesystem::path& path, std::string_view text, FileStamp& stamp);

std::string Lower(std::string_view s);
bool EqualNoCase(std::string_view a, std::string_view b);
std::string_view Trim(std::string_view s);
// The leading decimal integer of a text (blanks, then an optional sign, then digits).
std::optional<int64_t> LeadingInteger(std::string_view s);
// Calls fn(line) for every line of the text, without its '\n' (a '\r' before it stays).
template <class Fn>
void ForEachLine(std::string_view text, Fn fn) {
  size_t i = 0;
  while (i < text.size()) {
    size_t e = text.find('\n', i);
    if (e == std::string_view::npos) e = text.size();
    fn(text.substr(i, e - i));
    i = e + 1;
  }
}

// Refuses texts that would break a line-based file (line breaks, NUL).
void CheckOneLine(std::string_view text, std::string_view what);

// The line grammar of INI texts, shared by the file and the text held in memory.
inline constexpr std::string_view kBom = "\xEF\xBB\xBF";
// A section header: '[' name ']' (blanks around allowed); gives the trimmed name.
bool HeaderName(std::string_view line, std::string_view& name);
// An entry: key '=' value, not a comment; gives the trimmed key and the raw value.
bool EntryParts(std::string_view line, std::string_view& key, std::string_view& value);
// The value as read: trimmed, one pair of enclosing quotes removed.
std::string CleanValue(std::string_view raw);
// Refuses a section or key name that is empty, spans lines or holds a forbidden character.
void CheckName(std::string_view name, std::string_view what, std::string_view forbidden);
// The whole text of a settings file (empty when it is missing); raises com::ComError when it
// exists but cannot be read or is larger than the settings limit.
std::string ReadSettingsText(const std::filesystem::path& path);

}  // namespace settings::detail
