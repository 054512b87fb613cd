// Drawing objects and their property format file.
#include "DwgObject.h"

#include <cstdio>
#include <map>
#include <mutex>

#include "IniStrings.h"
#include "Numbers.h"

namespace common {

std::string DwgObjectName(long id, std::string_view typeName) {
  char buf[32];
  // The mask matters where long has 64 bits: -1 gives 0xFFFFFFFF there too, instead of sixteen
  // digits.
  std::snprintf(buf, sizeof buf, "0x%04lX ", static_cast<unsigned long>(id) & 0xFFFFFFFFul);
  return buf + std::string(typeName);
}

namespace {

std::string TrimRight(std::string_view t) {
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return std::string(t);
}

// The search resumes behind the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty, or the loop would never end.
void ReplaceAll(std::string& s, std::string_view what, std::string_view with) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
}

// The count of a section; 0 when missing or not a number.
long SectionCount(const char* section, const char* iniFile) {
  const std::string text = LoadIniText(section, "Count", iniFile);
  long count = 0;
  return std::sscanf(text.c_str(), "%ld", &count) == 1 ? count : 0;
}

}  // namespace

// "CAM_Feed UI:Feed_Rate" gives "CAM_Feed" and "Feed Rate". Without the marker, "CAM_Speed" gives
// "CAM_Speed" and "Speed", and any underscores left in the display name stay.
void SplitPropertyEntry(std::string_view entry, std::string& name, std::string& uiName) {
  const size_t ui = entry.find(" UI:");
  if (ui == std::string_view::npos) {
    name = std::string(entry);
    uiName = name;
    ReplaceAll(uiName, "CAM_", "");
    return;
  }
  name = TrimRight(entry.substr(0, ui));
  uiName = TrimRight(entry.substr(ui + 4));
  for (char& c : uiName)
    if (c == '_') c = ' ';
}

// A null graphic leaves the object unchanged. Without a parent, m_nParentID keeps the value it
// had, 0 in a new object.
BOOL CDwgObject::InitFrom(const GraphicPtr& graphic, const GraphicPtr& parent, const char*, int*) {
  if (!graphic) return 0;
  m_nID = graphic->ID();
  m_nTypeIndex = GetTypeIndex(graphic, parent);
  m_strName = DwgObjectName(m_nID, graphic->TypeName());
  m_bSelected = GraphicGetSelected(graphic);
  if (parent) m_nParentID = parent->ID();
  return 1;
}

BOOL CDwgObject::IsChildOf(const CDwgObject* other) {
  // A parent ID of 0 means no parent; without that test, an object with no parent would count as
  // the child of an uninitialised one, whose ID is 0 as well.
  return m_nParentID != 0 && other && other->m_nID == m_nParentID ? 1 : 0;
}

void CDwgObject::AddStrPropNames(const char* section, const char* iniFile) {
  const long count = SectionCount(section, iniFile);
  // A key that cannot be read ends the list, so a huge count reads only what is there.
  for (long n = 1; n <= count; ++n) {
    const std::string entry = LoadIniText(section, std::to_string(n).c_str(), iniFile);
    if (entry.empty()) break;
    std::string name, uiName;
    SplitPropertyEntry(entry, name, uiName);
    // Both arrays grow together, because GetPropertyUIName pairs them by index.
    m_arrPropNames.push_back(std::move(name));
    m_arrPropUINames.push_back(std::move(uiName));
  }
}

GraphicPtr CDwgObject::FindGraphic() const {
  if (m_nID == 0) return nullptr;
  const auto d = GetActiveDrawing();
  return d ? d->GraphicByID(static_cast<int32_t>(m_nID)) : nullptr;
}

int CDwgObject::InitStrPropNames(const char* iniFile) {
  // Cleared before the lookup, so a graphic that is gone leaves empty lists rather than outdated
  // ones.
  m_arrPropNames.clear();
  m_arrPropUINames.clear();
  const GraphicPtr g = FindGraphic();
  if (!g) return 0;
  const std::string type = g->TypeName();
  AddStrPropNames((type + " Properties").c_str(), iniFile);
  const std::string subtypes = type + " Subtypes";
  const long count = SectionCount(subtypes.c_str(), iniFile);
  for (long n = 1; n <= count; ++n) {
    const std::string property = LoadIniText(subtypes.c_str(), std::to_string(n).c_str(), iniFile);
    if (property.empty()) break;
    const StringArray names{property};
    StringArray values;
    GetStrProps(g, &names, &values);
    // The property's current value picks the section: type "T" with property "Kind" at "A" reads
    // "T Kind=A Properties". This needs GetStrProps to leave one text per name in values.
    AddStrPropNames((type + " " + property + "=" + values[0] + " Properties").c_str(), iniFile);
  }
  return static_cast<int>(m_arrPropNames.size());
}

int CDwgObject::GetProps(const StringArray* names, StringArray* values, std::vector<DWORD>*) {
  const GraphicPtr g = FindGraphic();
  if (!g || !names || !values) return 0;
  GetStrProps(g, names, values);
  // Counts the names asked for, not the properties found.
  return static_cast<int>(names->size());
}

BOOL CDwgObject::PutProps(const StringArray* names, const StringArray* values, BOOL add) {
  const GraphicPtr g = FindGraphic();
  if (!g) return 0;
  PutStrProps(g, names, values, add);
  return 1;
}

std::string CDwgObject::GetPropertyUIName(std::string_view name) const {
  // The arrays are public and may differ in length, so the search stops at the shorter one. With
  // duplicate names the first entry wins.
  const size_t n = std::min(m_arrPropNames.size(), m_arrPropUINames.size());
  for (size_t i = 0; i < n; ++i)
    if (m_arrPropNames[i] == name) return m_arrPropUINames[i];
  return {};
}

// ---- creation by class name ------------------------------------------------------------------

namespace {

struct Registry {
  std::mutex mutex;
  // The transparent comparison lets a string_view be looked up without building a string.
  std::map<std::string, DwgObjectFactory, std::less<>> factories{
      {"CDwgObject", [] { return std::make_unique<CDwgObject>(); }}};
};

Registry& TheRegistry() {
  // Built on first use, so classes can be registered from static initialisers in other files
  // whatever order those run in.
  static Registry registry;
  return registry;
}

}  // namespace

void RegisterDwgObjectClass(std::string_view className, DwgObjectFactory factory) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  // Registering a name again replaces its factory, "CDwgObject" included.
  r.factories[std::string(className)] = std::move(factory);
}

std::unique_ptr<CDwgObject> CreateDwgObject(std::string_view className) {
  Registry& r = TheRegistry();
  DwgObjectFactory factory;
  {
    std::lock_guard lock(r.mutex);
    const auto it = r.factories.find(className);
    if (it == r.factories.end()) return nullptr;
    // The factory is copied and called after the lock is released, so one that registers or
    // creates another class does not block on the mutex this thread would still hold.
    factory = it->second;
  }
  // An empty factory gives null like an unknown name, where calling it would throw.
  return factory ? factory() : nullptr;
}

}  // namespace common
