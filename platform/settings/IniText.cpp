#include "IniText.h"

#include "ComError.h"
#include "TextStore.h"

namespace settings {

using namespace detail;

IniText::IniText(std::string_view text) {
  bom_ = text.starts_with(kBom);
  if (bom_) text.remove_prefix(kBom.size());
  ForEachLine(text, [&](std::string_view line) {
    std::string_view name;
    if (HeaderName(line, name)) {
      index_[Lower(name)].push_back(blocks_.size());
      blocks_.emplace_back();
    }
    blocks_.back().lines.emplace_back(line);
  });
}

IniText IniText::FromFile(const std::filesystem::path& path) {
  return IniText(ReadSettingsText(path));
}

// The name is matched as given, as IniFile matches it (a header's own name is trimmed).
size_t IniText::Find(std::string_view section) const {
  auto it = index_.find(Lower(section));
  return it == index_.end() || it->second.empty() ? kNone : it->second.front();
}

bool IniText::Crlf() const {
  while (front_ < blocks_.size() && (!blocks_[front_].live || blocks_[front_].lines.empty()))
    ++front_;
  if (front_ == blocks_.size()) return false;
  const std::string& first = blocks_[front_].lines.front();
  return !first.empty() && first.back() == '\r';
}

std::string IniText::GetString(std::string_view section, std::string_view key,
                               std::string_view def) const {
  if (const size_t at = Find(section); at != kNone) {
    const Block& b = blocks_[at];
    for (size_t i = 1; i < b.lines.size(); ++i) {
      std::string_view k, v;
      if (EntryParts(b.lines[i], k, v) && EqualNoCase(k, key)) return CleanValue(v);
    }
  }
  return std::string(def);
}

bool IniText::HasSection(std::string_view section) const { return Find(section) != kNone; }

size_t IniText::SectionCount() const {
  size_t n = 0;
  for (size_t i = 1; i < blocks_.size(); ++i) n += blocks_[i].live ? 1 : 0;
  return n;
}

std::vector<std::pair<std::string, std::string>> IniText::ReadSection(
    std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> out;
  if (const size_t at = Find(section); at != kNone) {
    const Block& b = blocks_[at];
    for (size_t i = 1; i < b.lines.size(); ++i) {
      std::string_view k, v;
      if (EntryParts(b.lines[i], k, v)) out.emplace_back(std::string(k), CleanValue(v));
    }
  }
  return out;
}

void IniText::WriteString(std::string_view section, std::string_view key,
                          std::string_view value) {
  CheckName(section, "section name", "]");
  CheckName(key, "key name", "=[");
  CheckOneLine(value, "INI value");
  const bool crlf = Crlf();
  auto newLine = [crlf](std::string text) { return crlf ? text + "\r" : text; };
  size_t at = Find(section);
  if (at == kNone) {
    // A new section goes at the end, after a blank line unless the text ends in one; that
    // blank line belongs to the section before it, as it would when the file is read again.
    for (size_t i = blocks_.size(); i-- > 0;) {
      Block& last = blocks_[i];
      if (!last.live || last.lines.empty()) continue;
      if (!Trim(last.lines.back()).empty()) last.lines.push_back(newLine(""));
      break;
    }
    at = blocks_.size();
    index_[Lower(Trim(section))].push_back(at);
    blocks_.emplace_back();
    blocks_.back().lines.push_back(newLine("[" + std::string(Trim(section)) + "]"));
  }
  std::vector<std::string>& lines = blocks_[at].lines;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string_view k, v;
    if (EntryParts(lines[i], k, v) && EqualNoCase(k, key)) {
      const bool cr = lines[i].ends_with('\r');
      lines[i] = std::string(k) + "=" + std::string(value) + (cr ? "\r" : "");
      return;
    }
  }
  // A new key goes after the section's last line that is not blank.
  size_t end = lines.size();
  while (end > 1 && Trim(lines[end - 1]).empty()) --end;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(end),
                  newLine(std::string(Trim(key)) + "=" + std::string(value)));
}

bool IniText::DeleteSection(std::string_view section) {
  auto it = index_.find(Lower(section));
  if (it == index_.end() || it->second.empty()) return false;
  for (size_t i : it->second) blocks_[i].live = false;
  it->second.clear();
  return true;
}

std::string IniText::Text() const {
  std::string out = bom_ ? std::string(kBom) : std::string();
  for (const Block& b : blocks_)
    if (b.live)
      for (const std::string& l : b.lines) out.append(l).push_back('\n');
  return out;
}

}  // namespace settings
