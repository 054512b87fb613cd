#pragma once
// Typed, named values: one property of a tool, a tool set or a dialog (a tool-database
// column, a tool-set entry, a panel row), and arrays of them kept in settings sections.
//
// Stored form of one property (one settings value): five words joined by blanks, each
// blank inside a word written as '^':
//   name  type-keyword  value  minimum  maximum      e.g. "Feed VT_R8 12.5 0 100"
// Numbers are written and read in the user's locale (Numbers.h). An array is kept in a
// section as "PropsCount" and "P1", "P2" ... numbered from 1.
//
// No exception leaves these functions: a value that does not convert to its type makes
// the call answer 0 and leaves the property as it was (SetFormat also clears m_bValid).
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CommonTypes.h"
#include "Variant.h"

namespace settings {
class IniText;
}

namespace common {

class CCommonProperty {
 public:
  // Untyped, everything empty, m_bValid 1.
  CCommonProperty() = default;
  // The name, the value and its type, and each limit that is given; no UI name.
  CCommonProperty(std::string_view name, const com::Variant* value, const com::Variant* minimum,
                  const com::Variant* maximum);
  CCommonProperty(const CCommonProperty&) = default;
  virtual ~CCommonProperty() = default;

  // Copies everything but m_bValid.
  CCommonProperty& operator=(const CCommonProperty& other);
  // Value, limits and units equal; names and types are not compared.
  bool operator==(const CCommonProperty& other) const;

  // Converts the value and the limits to the type (a typed property only), then sets the
  // type. 0 when a value does not convert: nothing changes then.
  BOOL SetType(VARTYPE vt);

  // The value as a number or text; 0, 0.0 or "" when it does not convert, and 0, 0.0 or
  // "Absent" for an untyped property.
  operator int() const;
  operator double() const;
  operator std::string() const;

  // The number converted to the declared type (kept as given when untyped or when it
  // does not convert).
  CCommonProperty& operator=(int value);
  CCommonProperty& operator=(double value);
  // The text, converted to the declared type when typed and not empty; m_bValid tells
  // whether it converted (the value stays text when not).
  CCommonProperty& operator=(std::string_view text);
  CCommonProperty& operator=(const char* text) {
    return *this = std::string_view(text ? text : "");
  }

  // Parses the stored form. 1, or 0 when a value does not convert to the type.
  BOOL SetFormat(std::string_view text);
  // The stored form; without the type word when withType is 0.
  std::string GetFormat(BOOL withType, int unused = 0) const;
  // SetFormat of the stored text of section/key; 0 when it is missing or empty.
  BOOL Load(const char* section, const char* key, const char* iniFile);
  // Writes the stored form under the key, or, with indexKey 0, words 2 to 5 under the
  // property's own name.
  BOOL Save(const char* section, const char* key, const char* iniFile, BOOL withType, BOOL indexKey,
            int unused = 0) const;

  // The value in millimetres when the units are "in", in inches when they are "mm";
  // unchanged for other units and for values that are not doubles.
  com::Variant GetMetricVal() const;
  com::Variant GetEnglishVal() const;
  // The display name: m_strUIName, or the name when it is empty.
  std::string strUIName() const { return m_strUIName.empty() ? m_strName : m_strUIName; }
  int InitValueList(VARTYPE vt, int count) { return 0; }

  bool IsTyped() const { return m_vtType != VT_EMPTY && m_vtType != VT_NULL; }

  std::string m_strName;
  std::string m_strUIName;
  VARTYPE m_vtType = VT_EMPTY;
  com::Variant m_varValue;
  com::Variant m_varMin;
  com::Variant m_varMax;
  std::string m_strUnits;
  BOOL m_bValid = 1;
};

// A property array owns its properties.
using CPropertyArray = std::vector<std::unique_ptr<CCommonProperty>>;

// Empties the array; 1 (0 for a null array).
BOOL DeleteAllProps(CPropertyArray* array);
// Replaces the array's content from the section's numbered entries; 1 when "PropsCount"
// was found (the array is then rebuilt), else 0 with the array unchanged. Entries that
// are missing or do not convert are skipped.
BOOL LoadProps(CPropertyArray* array, const char* section, const char* iniFile);
// Writes "PropsCount" and every property as "P<n>"; 0 when writing the count fails,
// else the AND of the properties' writes. Keys of a longer earlier list stay.
BOOL SaveProps(const CPropertyArray* array, const char* section, const char* iniFile, BOOL withType,
               BOOL indexKey, int unused = 0);
// The same on a section already read or on a settings text held in memory, for readers
// and writers of many sections, which would otherwise read and store the file per key.
// `entries` are the section's (key, value) pairs in stored order. The in-memory SaveProps
// answers 0 where the file form's write would fail, and the text then lacks that entry.
BOOL LoadProps(CPropertyArray* array,
               const std::vector<std::pair<std::string, std::string>>& entries);
BOOL SaveProps(const CPropertyArray* array, const char* section, settings::IniText& ini,
               BOOL withType, BOOL indexKey);
// Appends a property made by SetFormat of the text; the SetFormat result (0 for a null
// array, and then nothing is added).
BOOL AddProperty(CPropertyArray* array, std::string_view text);
// The first property whose name equals the name exactly, or null.
CCommonProperty* FindPropByName(const CPropertyArray* array, std::string_view name);

// "Yes" or "No" for a boolean, "" otherwise.
std::string BoolVarToString(const com::Variant& var);
// The display text of a value: integers "%d", doubles "%.4f", booleans "Yes"/"No", text
// as it is, "" for everything else. The out-pointers, when given, receive the integer
// value (integer kinds) and the floating value (doubles), 0 otherwise.
std::string VarToString(const com::Variant& var, int* intOut = nullptr,
                        double* doubleOut = nullptr);

// The range rule of the property edits: 1 when a numeric property of a checked type lies
// within its limits (an empty limit bounds nothing); text and other types always pass.
BOOL DDV_MinMaxProperty(const CCommonProperty& property);
// The index of the first property that fails the range rule, or -1.
int FindFirstOutOfRange(const CPropertyArray* array);
// 1 when every property passes the range rule, 0 at the first failure.
BOOL DDV_MinMaxPropertyArray(const CPropertyArray* array);

}  // namespace common
