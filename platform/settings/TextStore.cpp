#include "TextStore.h"

#include "AsciiText.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "ComError.h"
#include "Files.h"

namespace settings::detail {

namespace {
constexpr size_t kMaxSettingsFile = size_t{16} << 20;

FileStamp StampOf(const std::filesystem::path& path) {
  FileStamp s;
  s.known = true;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  s.size = static_cast<uint64_t>(st.st_size);
  s.mtimeSec = st.st_mtim.tv_sec;
  s.mtimeNsec = st.st_mtim.tv_nsec;
  return s;
}
}  // namespace

std::recursive_mutex& FileMutex() {
  static std::recursive_mutex m;
  return m;
}

bool ReloadIfChanged(const std::filesystem::path& path, FileStamp& stamp, std::string& text) {
  FileStamp now = StampOf(path);
  if (stamp.known && now == stamp) return false;
  text = now.exists ? files::ReadFile(path, kMaxSettingsFile) : std::string();
  stamp = now;
  return true;
}

void Store(const std::filesystem::path& path, std::string_view text, FileStamp& stamp) {
  files::WriteFileAtomic(path, text);
  stamp = StampOf(path);
}

std::string Lower(std::string_view s) { return com::LowerAscii(s); }

bool EqualNoCase(std::string_view a, std::string_view b) { return com::EqualsNoCase(a, b); }

std::string_view Trim(std::string_view s) {
  const char* blanks = " \t\r\n\f\v";
  size_t b = s.find_first_not_of(blanks);
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(blanks);
  return s.substr(b, e - b + 1);
}

std::optional<int64_t> LeadingInteger(std::string_view s) {
  s = Trim(s);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i >= s.size() || s[i] < '0' || s[i] > '9') return std::nullopt;
  int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > (int64_t{1} << 40)) break;  // far beyond 32 bits: stop before overflowing
  }
  return negative ? -v : v;
}

void CheckOneLine(std::string_view text, std::string_view what) {
  if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
    throw com::ComError(com::E_INVALIDARG,
                        std::string(what) + " must not contain line breaks: " + std::string(text),
                        "settings");
}

bool HeaderName(std::string_view line, std::string_view& name) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() != '[') return false;
  size_t close = t.find(']');
  if (close == std::string_view::npos) return false;
  name = Trim(t.substr(1, close - 1));
  return true;
}

bool EntryParts(std::string_view line, std::string_view& key, std::string_view& value) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '#' || t.front() == '[') return false;
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(t.substr(0, eq));
  value = t.substr(eq + 1);
  return !key.empty();
}

std::string CleanValue(std::string_view raw) {
  std::string_view v = Trim(raw);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return std::string(v);
}

void CheckName(std::string_view name, std::string_view what, std::string_view forbidden) {
  CheckOneLine(name, what);
  if (Trim(name).empty() || name.find_first_of(forbidden) != std::string_view::npos)
    throw com::ComError(com::E_INVALIDARG,
                        "Not a valid INI " + std::string(what) + ": \"" + std::string(name) + "\"",
                        "settings");
}

std::string ReadSettingsText(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return {};
  return files::ReadFile(path, kMaxSettingsFile);
}

}  // namespace settings::detail
