#pragma once
// Tool-database field names and the short column titles of the tool lists, both ways.
#include <map>
#include <mutex>
#include <string>

namespace common {

// One row of the field table; the table ends with a row whose name is null.
struct tagNameMapItem {
  const char* pszName;
  unsigned int nTitleID;  // the title's number in the library's string table
};

extern const tagNameMapItem g_NameMapData[];

class CToolPropsMap {
 public:
  CToolPropsMap() = default;
  virtual ~CToolPropsMap() = default;

  // Fills both maps from g_NameMapData once; rows stop at the first title the string
  // table does not have. Safe to call from several threads.
  void Init();
  // The title of a field name, else the field name of a title, else the name unchanged.
  // Exact and case-sensitive; a later row with the same title wins.
  std::string ConvertName(const char* name);

 private:
  std::once_flag filled_;
  std::map<std::string, std::string> nameToTitle_;
  std::map<std::string, std::string> titleToName_;
};

extern CToolPropsMap g_NameMap;

// The first entry of a separated list, trimmed; a text without the separator comes back
// whole and untrimmed; "" for a null text.
std::string GetFirstOpTypeFromString(const char* text, char separator);

}  // namespace common
