#pragma once
// Small per-control records of a dialog (a list column's width, a tree item's state)
// kept in a settings section: "Count", then "0", "1" ... each "name id cx cy state" with
// the blanks of the name written as '^'.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CommonTypes.h"

namespace common {

struct SControlSettings {
  std::string strName;    // the key: a column's header text, a tree item's path
  std::string strNameEx;  // a second key, never stored
  int nID = -1;           // -1 when not used
  struct {
    int cx = 0, cy = 0;
  } size;
  uint32_t nState = 0;
};

class CControlsSettings {
 public:
  CControlsSettings() = default;
  virtual ~CControlsSettings() = default;

  // Append a record and answer its index.
  int Add(std::string_view name, int id, int cx, int cy, uint32_t state);
  int AddEx(std::string_view name, std::string_view nameEx, int id, int cx, int cy, uint32_t state);
  int Add(std::unique_ptr<SControlSettings> record);
  // The first index from `start` whose name equals the name exactly and whose id equals
  // the id (-1 matches any id); -1 when there is none.
  int Find(std::string_view name, int id, int start = 0) const;
  // As Find, preferring a record whose second name matches too.
  int FindEx(std::string_view name, std::string_view nameEx, int id, int start = 0) const;
  int GetSize() const { return static_cast<int>(records_.size()); }
  // The record at the index, or null outside the array.
  SControlSettings* GetAt(int index) const;
  void RemoveAt(int index, int count = 1);
  void RemoveAll() { records_.clear(); }

  // Reads the section into the records (existing names take the stored values). 0 when
  // "Count" is missing, an entry is missing (what was read stays) or an entry is
  // malformed (reading stops there).
  BOOL Load(const char* section, const char* iniFile);
  // Replaces the section by the records. 1 when every write succeeded.
  BOOL Save(const char* section, const char* iniFile) const;

 private:
  std::vector<std::unique_ptr<SControlSettings>> records_;
};

}  // namespace common
