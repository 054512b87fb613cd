/*
 * Reads a text of bracketed sections with key=value lines and answers which properties to list for
 * an operation type and under what display names. Loading checks the file and hands its bytes to
 * the parser, which fills sections_; the queries then read numbered entries from there and split
 * them into key and display name. Section names and keys are lowered both when stored and when
 * looked up, so letter case does not matter. problem_ can be set although parsing succeeded, so it
 * is separate from the returned result.
 */
#include "PropsFormat.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "CamFolders.h"
#include "Files.h"

namespace ncpanel {

namespace {

// A profile value holds at most 1023 characters.
constexpr size_t kMaxValue = 1023;
// A format file is a few kilobytes; anything far beyond is not one.
constexpr std::uintmax_t kMaxFileSize = 16u * 1024u * 1024u;

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Dropping "\r" lets lines that end in CRLF parse like those that end in LF.
std::string_view Trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Leading blanks stay, unlike with Trim.
std::string_view TrimRight(std::string_view s) {
  const auto e = s.find_last_not_of(" \t\r");
  return e == std::string_view::npos ? std::string_view{} : s.substr(0, e + 1);
}

// UTF-8 without control characters other than tab, line ends and NUL (NUL cuts a line).
bool IsText(std::string_view data) {
  size_t i = 0;
  while (i < data.size()) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != 0) return false;
      if (c == 0x7F) return false;
      ++i;
      continue;
    }
    // The number of continuation bytes the lead byte asks for. 0xC3 0xA9 gives 1 and moves on by
    // two bytes; a stray continuation byte, 0xC0, 0xC1 or anything above 0xF4 gives -1 and fails.
    const int extra = c >= 0xF0 && c <= 0xF4  ? 3
                      : c >= 0xE0 && c < 0xF0 ? 2
                      : c >= 0xC2 && c < 0xE0 ? 1
                                              : -1;
    if (extra < 0) return false;
    for (int k = 1; k <= extra; ++k)
      if (i + k >= data.size() || (static_cast<unsigned char>(data[i + k]) & 0xC0) != 0x80)
        return false;
    i += extra + 1;
  }
  return true;
}

// The leading decimal integer of a Count value; 0 when there is none.
long long LeadingCount(std::string_view text) {
  long long count = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars takes no plus sign, so it is skipped by hand. "+12 items" gives 12; text without a
  // number, or a number too large for long long, leaves 0.
  if (first != last && *first == '+') ++first;
  std::from_chars(first, last, count);
  return count;
}

}  // namespace

// "CAM_Feed UI:Feed_rate" gives the key "CAM_Feed" and the name "Feed rate". Without the " UI:"
// mark, "CAM_Feed" is named "Feed", and underscores in such a name stay.
FormatEntry SplitFormatEntry(std::string_view entry) {
  FormatEntry e;
  const size_t ui = entry.find(" UI:");
  if (ui == std::string_view::npos) {
    e.key = std::string(TrimRight(entry));
    e.uiName = e.key;
    for (size_t p; (p = e.uiName.find("CAM_")) != std::string::npos;) e.uiName.erase(p, 4);
    return e;
  }
  e.key = std::string(TrimRight(entry.substr(0, ui)));
  e.uiName = std::string(TrimRight(entry.substr(ui + 4)));
  std::replace(e.uiName.begin(), e.uiName.end(), '_', ' ');
  return e;
}

// The old sections are dropped first, so a failed load leaves the format empty with the reason in
// problem_. An empty file loads successfully and has no sections.
bool PropertyFormat::Load(const std::filesystem::path& path) {
  sections_.clear();
  path_ = path;
  problem_.clear();
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    problem_ = "the file does not exist";
    return false;
  }
  if (!std::filesystem::is_regular_file(status)) {
    problem_ = "it is not a file";
    return false;
  }
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    problem_ = ec.message();
    return false;
  }
  // Tested before the buffer is allocated, so an oversized file costs no memory.
  if (size > kMaxFileSize) {
    problem_ = "the file is larger than 16 MB";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::string data(static_cast<size_t>(size), '\0');
  if (!in || !in.read(data.data(), static_cast<std::streamsize>(data.size()))) {
    problem_ = "the file cannot be read";
    return false;
  }
  return Parse(data);
}

// Only text that fails IsText makes this return false. Other oddities are skipped or noted, and
// the rest of the text is still used.
bool PropertyFormat::Parse(std::string_view text) {
  sections_.clear();
  problem_.clear();
  if (!IsText(text)) {
    problem_ = "the file is not text";
    return false;
  }
  Section* current = nullptr;
  std::string currentName;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (const size_t nul = line.find('\0'); nul != std::string_view::npos) {
      line = line.substr(0, nul);
      Note("a line holds NUL bytes; it was cut at the first");
    }
    line = Trim(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      // After a header without its closing bracket, the keys that follow are dropped instead of
      // landing in the section before it.
      if (close == std::string_view::npos) {
        current = nullptr;
        continue;
      }
      // The first of repeated sections wins; a repeated one is read into the same place
      // only for keys the first lacks.
      current = &sections_[Lower(Trim(line.substr(1, close - 1)))];
      continue;
    }
    // The first "=" splits the line, so "1=a=b" has the value "a=b". Section names may hold "="
    // too, which is why headers are handled before this point.
    const size_t eq = line.find('=');
    if (!current || eq == std::string_view::npos) continue;
    const std::string key = Lower(Trim(line.substr(0, eq)));
    std::string_view value = Trim(line.substr(eq + 1));
    // One pair of matching quotes is removed after trimming, so blanks inside the quotes survive.
    // The size test keeps a lone quote from counting as a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    if (value.size() > kMaxValue) {
      value = value.substr(0, kMaxValue);
      Note("a value longer than 1023 characters was cut");
    }
    // emplace keeps the value already there: after "1=Feed", a later "1=Speed" in the same section
    // has no effect.
    current->emplace(key, std::string(value));
  }
  // A count beyond the entries that exist is read only as far as they go; say so.
  for (const auto& [name, entries] : sections_) {
    // Done after the whole text is read, since a repeated section further down can still supply
    // missing entries.
    const auto count = entries.find("count");
    if (count == entries.end()) continue;
    const long long listed = LeadingCount(count->second);
    const size_t found = Numbered(name).size();
    if (listed > static_cast<long long>(found))
      Note("section [" + name + "] gives Count=" + std::to_string(listed) + " but has " +
           std::to_string(found) + " entries in a row");
  }
  return true;
}

// The first problem is kept and later ones are dropped.
void PropertyFormat::Note(const std::string& problem) {
  if (problem_.empty()) problem_ = problem;
}

// No value means that the section or key is absent; a key with nothing after "=" gives an empty
// string instead.
std::optional<std::string> PropertyFormat::Value(std::string_view section,
                                                 std::string_view key) const {
  const auto s = sections_.find(Lower(Trim(section)));
  if (s == sections_.end()) return std::nullopt;
  const auto k = s->second.find(Lower(key));
  if (k == s->second.end()) return std::nullopt;
  return k->second;
}

// Stored names are lowered, hence the lower-case suffix; it also matches the subtype sections. The
// first entry found with the key decides.
std::optional<std::string> PropertyFormat::DisplayName(std::string_view key) const {
  const std::string wanted = Lower(key);
  for (const auto& [name, entries] : sections_) {
    if (!name.ends_with(" properties")) continue;
    for (const std::string& entry : Numbered(name)) {
      FormatEntry e = SplitFormatEntry(entry);
      if (Lower(e.key) == wanted) return e.uiName;
    }
  }
  return std::nullopt;
}

// Reading stops at the first gap or blank entry: Count=5 with keys 1, 2 and 4 gives two entries.
std::vector<std::string> PropertyFormat::Numbered(std::string_view section) const {
  std::vector<std::string> out;
  const auto countText = Value(section, "Count");
  if (!countText) return out;
  // A huge count is read only as far as entries exist.
  const long long count = LeadingCount(*countText);
  for (long long n = 1; n <= count; ++n) {
    auto entry = Value(section, std::to_string(n));
    if (!entry || entry->empty()) break;
    out.push_back(std::move(*entry));
  }
  return out;
}

std::vector<FormatEntry> PropertyFormat::SectionEntries(std::string_view section) const {
  std::vector<FormatEntry> out;
  for (const std::string& entry : Numbered(section)) out.push_back(SplitFormatEntry(entry));
  return out;
}

// The type's own entries come first, then those of its subtypes. For type "Drill", a subtype key
// "Cycle" whose value is "Peck" adds the section "Drill Cycle=Peck Properties". A property listed
// in both places appears twice.
std::vector<FormatEntry> PropertyFormat::EntriesFor(
    std::string_view type,
    const std::function<std::optional<std::string>(std::string_view key)>& valueOf) const {
  const std::string t(type);
  std::vector<FormatEntry> out = SectionEntries(t + " Properties");
  for (const std::string& key : Numbered(t + " Subtypes")) {
    // Calling an empty std::function would throw; without one, the subtype sections are left out.
    const auto value = valueOf ? valueOf(key) : std::nullopt;
    if (!value) continue;
    for (FormatEntry& e : SectionEntries(t + " " + key + "=" + *value + " Properties"))
      out.push_back(std::move(e));
  }
  return out;
}

std::filesystem::path DefaultFormatPath() {
  return files::CamRead("Palettes/CAMPropsFormat.cam");
}

PropertyFormat LoadPropertyFormat(const std::filesystem::path& path,
                                  const std::function<void(const std::string&)>& status) {
  PropertyFormat format;
  // The result is not tested, because the problem text covers failures as well as notes. After a
  // failure the caller still gets a format, one without sections that yields no entries.
  format.Load(path);
  if (!format.Problem().empty()) {
    const std::string line =
        "Property display format \"" + path.string() + "\" cannot be read: " + format.Problem();
    std::fprintf(stderr, "%s\n", line.c_str());
    if (status) status(line);
  }
  return format;
}

}  // namespace ncpanel
