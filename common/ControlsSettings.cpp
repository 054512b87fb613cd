// Per-control records in a settings section.
#include "ControlsSettings.h"

#include <charconv>

#include "IniStrings.h"

namespace common {

int CControlsSettings::Add(std::string_view name, int id, int cx, int cy, uint32_t state) {
  return AddEx(name, {}, id, cx, cy, state);
}

int CControlsSettings::AddEx(std::string_view name, std::string_view nameEx, int id, int cx, int cy,
                             uint32_t state) {
  auto record = std::make_unique<SControlSettings>();
  record->strName = name;
  record->strNameEx = nameEx;
  record->nID = id;
  record->size.cx = cx;
  record->size.cy = cy;
  record->nState = state;
  return Add(std::move(record));
}

int CControlsSettings::Add(std::unique_ptr<SControlSettings> record) {
  if (!record) return -1;
  records_.push_back(std::move(record));
  return GetSize() - 1;
}

int CControlsSettings::Find(std::string_view name, int id, int start) const {
  for (int i = std::max(start, 0); i < GetSize(); ++i) {
    const SControlSettings& r = *records_[i];
    if (r.strName == name && (id == -1 || r.nID == id)) return i;
  }
  return -1;
}

int CControlsSettings::FindEx(std::string_view name, std::string_view nameEx, int id,
                              int start) const {
  for (int i = Find(name, id, start); i >= 0; i = Find(name, id, i + 1))
    if (records_[i]->strNameEx == nameEx) return i;
  return Find(name, id, start);
}

SControlSettings* CControlsSettings::GetAt(int index) const {
  return index >= 0 && index < GetSize() ? records_[index].get() : nullptr;
}

void CControlsSettings::RemoveAt(int index, int count) {
  if (index < 0 || index >= GetSize() || count <= 0) return;
  const int end = std::min(GetSize(), index + count);
  records_.erase(records_.begin() + index, records_.begin() + end);
}

namespace {

// Reads one number of an entry; false when there is none.
template <class T>
bool NextNumber(std::string_view& text, T& out) {
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  text.remove_prefix(start);
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (ec != std::errc()) return false;
  text.remove_prefix(static_cast<size_t>(ptr - text.data()));
  return true;
}

// "name id cx cy state"; false when fewer than five values are there.
bool ParseEntry(std::string_view text, SControlSettings& r) {
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  text.remove_prefix(start);
  const size_t end = std::min(text.find_first_of(" \t"), text.size());
  r.strName = RestoreSpace(text.substr(0, end));
  text.remove_prefix(end);
  return NextNumber(text, r.nID) && NextNumber(text, r.size.cx) && NextNumber(text, r.size.cy) &&
         NextNumber(text, r.nState);
}

}  // namespace

BOOL CControlsSettings::Load(const char* section, const char* iniFile) {
  const std::string countText = LoadIniText(section, "Count", iniFile);
  if (countText.empty()) return 0;
  int count = 0;
  std::string_view rest = countText;
  if (!NextNumber(rest, count) || count < 0) count = 0;
  // The loop ends at the first missing entry, so a huge count reads no further than the
  // entries that are there.
  for (int i = 0; i < count; ++i) {
    const std::string text = LoadIniText(section, std::to_string(i).c_str(), iniFile);
    if (text.empty()) return 0;
    SControlSettings read;
    if (!ParseEntry(text, read)) return 0;
    const int at = Find(read.strName, -1, 0);
    if (at >= 0) {
      SControlSettings& r = *records_[at];
      r.nID = read.nID;
      r.size = read.size;
      r.nState = read.nState;
    } else {
      Add(std::make_unique<SControlSettings>(std::move(read)));
    }
  }
  return 1;
}

BOOL CControlsSettings::Save(const char* section, const char* iniFile) const {
  SaveIniString(section, nullptr, nullptr, iniFile);  // older keys go first
  BOOL ok = SaveIniString(section, "Count", std::to_string(GetSize()).c_str(), iniFile);
  for (int i = 0; i < GetSize(); ++i) {
    const SControlSettings& r = *records_[i];
    const std::string entry = ReplaceSpace(std::string_view(r.strName)) + ' ' +
                              std::to_string(r.nID) + ' ' + std::to_string(r.size.cx) + ' ' +
                              std::to_string(r.size.cy) + ' ' + std::to_string(r.nState);
    if (!SaveIniString(section, std::to_string(i).c_str(), entry.c_str(), iniFile)) ok = 0;
  }
  return ok;
}

}  // namespace common
