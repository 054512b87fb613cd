#pragma once
// One host graphic as the palette and the objects tree show it: its ID, its parent's ID,
// a display name, a type index, its selected state, and the properties to show with
// their display names, read from a property format file (an INI file):
//
//   [<type> Properties]          Count=2, 1=CAM_Feed UI:Feed_Rate, 2=CAM_Speed
//   [<type> Subtypes]            Count=1, 1=<property whose value picks a section>
//   [<type> <property>=<value> Properties]   entries as above
//
// The object keeps no host reference: every access looks the graphic up again by ID in
// the active drawing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CommonTypes.h"
#include "HostHelpers.h"

namespace common {

class CDwgObject {
 public:
  CDwgObject() = default;
  virtual ~CDwgObject() = default;

  BOOL SetName(std::string_view name) {
    m_strName = name;
    return 1;
  }

  // Appends the properties listed in one section of the format file.
  virtual void AddStrPropNames(const char* section, const char* iniFile);
  // Replaces the property names by the type section's and the subtype sections' entries
  // for the graphic's current values; the number of names (0 without the graphic).
  virtual int InitStrPropNames(const char* iniFile);
  // Reads the named properties of the graphic as text; the number of names, or 0 (values
  // untouched) when the object was never initialised or its graphic is gone.
  virtual int GetProps(const StringArray* names, StringArray* values,
                       std::vector<DWORD>* = nullptr);
  // Writes the texts to the named properties (adding missing ones with `add`); 1, or 0
  // when the object was never initialised or its graphic is gone.
  virtual BOOL PutProps(const StringArray* names, const StringArray* values, BOOL add);
  virtual int GetTypeIndex(const GraphicPtr& graphic, const GraphicPtr& parent) { return 0; }
  // Takes the graphic's ID, type, name and selected state, and the parent's ID.
  virtual BOOL InitFrom(const GraphicPtr& graphic, const GraphicPtr& parent,
                        const char* text = nullptr, int* extra = nullptr);
  virtual BOOL IsKind(const void*) { return 1; }
  virtual BOOL IsChild() { return m_nParentID != 0 ? 1 : 0; }
  virtual BOOL IsChildOf(const CDwgObject* other);

  // The display name of a listed property; "" when it is not listed.
  std::string GetPropertyUIName(std::string_view name) const;

  int m_nTypeIndex = 0;
  BOOL m_bSelected = 0;
  long m_nParentID = 0;
  long m_nID = 0;
  std::string m_strName;
  // Why the object needs the user's attention before it can be used (an operation storing a
  // value no machine can run), as the tree shows it; empty when it needs none.
  std::string m_strAttention;
  StringArray m_arrGroupNames;
  std::vector<uint16_t> m_arrGroupImages;
  StringArray m_arrPropNames;
  StringArray m_arrPropUINames;
  StringArray m_arrSpareStrings;
  std::vector<DWORD> m_arrSpareDWords;

 private:
  GraphicPtr FindGraphic() const;
};

// "0x%04X %s" of an ID and a type name: 26 and "T" give "0x001A T".
std::string DwgObjectName(long id, std::string_view typeName);
// Splits a format-file entry into the property name and its display name.
void SplitPropertyEntry(std::string_view entry, std::string& name, std::string& uiName);

// Objects made by class name, as the palette makes its own kinds. "CDwgObject" is
// registered from the start.
using DwgObjectFactory = std::function<std::unique_ptr<CDwgObject>()>;
void RegisterDwgObjectClass(std::string_view className, DwgObjectFactory factory);
std::unique_ptr<CDwgObject> CreateDwgObject(std::string_view className);

}  // namespace common
