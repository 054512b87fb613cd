#include "IniFile.h"

#include "ComError.h"
#include "TextStore.h"

namespace settings {

using namespace detail;


struct IniFile::State {
  FileStamp stamp;
  std::vector<std::string> lines;
  bool crlf = false;
  bool bom = false;

  void Load(const std::filesystem::path& path) {
    std::string text;
    if (!ReloadIfChanged(path, stamp, text)) return;
    lines.clear();
    bom = text.starts_with(kBom);
    std::string_view t(text);
    if (bom) t.remove_prefix(kBom.size());
    crlf = false;
    // Each line keeps its own '\r', so a file with mixed line ends is written back as it was.
    ForEachLine(t, [&](std::string_view line) {
      if (lines.empty()) crlf = !line.empty() && line.back() == '\r';
      lines.emplace_back(line);
    });
  }

  std::string Text() const {
    std::string out = bom ? std::string(kBom) : std::string();
    for (const std::string& l : lines) out += l + "\n";
    return out;
  }

  // The line range [begin, end) of the first section of that name, or begin == npos.
  std::pair<size_t, size_t> Section(std::string_view name, size_t from = 0) const {
    size_t begin = std::string::npos;
    for (size_t i = from; i < lines.size(); ++i) {
      std::string_view n;
      if (!HeaderName(lines[i], n)) continue;
      if (begin != std::string::npos) return {begin, i};
      if (EqualNoCase(n, name)) begin = i;
    }
    return {begin, lines.size()};
  }

  // The line of the first entry of that key in the section, or npos.
  size_t Entry(std::string_view section, std::string_view key,
               std::string_view* value = nullptr) const {
    auto [b, e] = Section(section);
    if (b == std::string::npos) return std::string::npos;
    for (size_t i = b + 1; i < e; ++i) {
      std::string_view k, v;
      if (EntryParts(lines[i], k, v) && EqualNoCase(k, key)) {
        if (value) *value = v;
        return i;
      }
    }
    return std::string::npos;
  }

  // Where new entries of a section go: after its last line that is not blank.
  size_t InsertPoint(std::pair<size_t, size_t> range) const {
    size_t at = range.second;
    while (at > range.first + 1 && Trim(lines[at - 1]).empty()) --at;
    return at;
  }

  // A new line in the file's line-end style.
  std::string NewLine(std::string text) const { return crlf ? text + "\r" : text; }

  // Appends a new section header; returns its range.
  std::pair<size_t, size_t> AddSection(std::string_view name) {
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back(NewLine(""));
    lines.push_back(NewLine("[" + std::string(name) + "]"));
    return {lines.size() - 1, lines.size()};
  }
};

IniFile::IniFile(std::filesystem::path path)
    : path_(std::move(path)), state_(std::make_unique<State>()) {}
IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

std::string IniFile::GetString(std::string_view section, std::string_view key,
                               std::string_view def) const {
  std::lock_guard lock(FileMutex());
  state_->Load(path_);
  std::string_view v;
  if (state_->Entry(section, key, &v) == std::string::npos) return std::string(def);
  return CleanValue(v);
}

int32_t IniFile::GetInt(std::string_view section, std::string_view key, int32_t def) const {
  std::lock_guard lock(FileMutex());
  state_->Load(path_);
  std::string_view v;
  if (state_->Entry(section, key, &v) == std::string::npos) return def;
  auto n = LeadingInteger(CleanValue(v));
  return n ? static_cast<int32_t>(static_cast<uint32_t>(*n)) : 0;
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
  std::lock_guard lock(FileMutex());
  state_->Load(path_);
  return state_->Entry(section, key) != std::string::npos;
}

bool IniFile::HasSection(std::string_view section) const {
  std::lock_guard lock(FileMutex());
  state_->Load(path_);
  return state_->Section(section).first != std::string::npos;
}

std::vector<std::string> IniFile::SectionNames() const {
  std::lock_guard lock(FileMutex());
  state_->Load(path_);
  std::vector<std::string> names;
  for (const std::string& l : state_->lines) {
    std::string_view n;
    if (!HeaderName(l, n)) continue;
    bool seen = false;
    for (const std::string& s : names) seen = seen || EqualNoCase(s, n);
    if (!seen) names.emplace_back(n);
  }
  return names;
}

std::vector<std::pair<std::string, std::string>> IniFile::ReadSection(
    std::string_view section) const {
  std::lock_guard lock(FileMutex());
  state_->Load(path_);
  std::vector<std::pair<std::string, std::string>> out;
  auto [b, e] = state_->Section(section);
  if (b == std::string::npos) return out;
  for (size_t i = b + 1; i < e; ++i) {
    std::string_view k, v;
    if (EntryParts(state_->lines[i], k, v)) out.emplace_back(std::string(k), CleanValue(v));
  }
  return out;
}

std::vector<std::string> IniFile::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  for (auto& [k, v] : ReadSection(section)) names.push_back(k);
  return names;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  CheckName(section, "section name", "]");
  CheckName(key, "key name", "=[");
  CheckOneLine(value, "INI value");
  std::lock_guard lock(FileMutex());
  state_->Load(path_);
  State next = *state_;
  std::string_view old;
  size_t at = next.Entry(section, key, &old);
  if (at != std::string::npos) {
    std::string_view k, v;
    EntryParts(next.lines[at], k, v);
    bool cr = next.lines[at].ends_with('\r');
    next.lines[at] = std::string(k) + "=" + std::string(value) + (cr ? "\r" : "");
  } else {
    auto range = next.Section(section);
    if (range.first == std::string::npos) range = next.AddSection(Trim(section));
    next.lines.insert(next.lines.begin() + static_cast<ptrdiff_t>(next.InsertPoint(range)),
                      next.NewLine(std::string(Trim(key)) + "=" + std::string(value)));
  }
  Store(path_, next.Text(), next.stamp);
  *state_ = std::move(next);
}

void IniFile::WriteInt(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteSection(std::string_view section,
                           const std::vector<std::pair<std::string, std::string>>& entries) {
  CheckName(section, "section name", "]");
  for (auto& [k, v] : entries) {
    CheckName(k, "key name", "=[");
    CheckOneLine(v, "INI value");
  }
  std::lock_guard lock(FileMutex());
  state_->Load(path_);
  State next = *state_;
  auto range = next.Section(section);
  if (range.first == std::string::npos) range = next.AddSection(Trim(section));
  size_t end = next.InsertPoint(range);
  std::vector<std::string> body;
  for (auto& [k, v] : entries) body.push_back(next.NewLine(std::string(Trim(k)) + "=" + v));
  auto first = next.lines.begin() + static_cast<ptrdiff_t>(range.first + 1);
  first = next.lines.erase(first, next.lines.begin() + static_cast<ptrdiff_t>(end));
  next.lines.insert(first, body.begin(), body.end());
  Store(path_, next.Text(), next.stamp);
  *state_ = std::move(next);
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key) {
  std::lock_guard lock(FileMutex());
  state_->Load(path_);
  State next = *state_;
  bool any = false;
  for (size_t at; (at = next.Entry(section, key)) != std::string::npos; any = true)
    next.lines.erase(next.lines.begin() + static_cast<ptrdiff_t>(at));
  if (!any) return false;
  Store(path_, next.Text(), next.stamp);
  *state_ = std::move(next);
  return true;
}

bool IniFile::DeleteSection(std::string_view section) {
  std::lock_guard lock(FileMutex());
  state_->Load(path_);
  State next = *state_;
  bool any = false;
  for (auto range = next.Section(section); range.first != std::string::npos;
       range = next.Section(section)) {
    next.lines.erase(next.lines.begin() + static_cast<ptrdiff_t>(range.first),
                     next.lines.begin() + static_cast<ptrdiff_t>(range.second));
    any = true;
  }
  if (!any) return false;
  Store(path_, next.Text(), next.stamp);
  *state_ = std::move(next);
  return true;
}

}  // namespace settings
