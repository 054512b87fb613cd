#pragma once
// User texts of internal names and values (tool kinds, materials, coatings, flute and
// point types, yes/no flags, property and operation names, stock materials) and back.
//
// Each list is a text file "<CAM folder>/Glossary/<list id>.txt" of lines
//   <S>internal key</S><T>user text</T>
// ending with a line feed (a carriage return before it belongs to no text; a last line
// without a line feed is not read; a later key replaces an earlier one). A missing folder
// or file leaves the list untranslated: every lookup then gives its input back.
// Each object reads a list once, on the first lookup that needs it; objects are not
// shared between threads.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace common {

using GlossaryMap = std::map<std::string, std::string>;

// Reads the lines of one list into the map (the text up to its first NUL byte).
void ParseGlossaryText(std::string_view text, GlossaryMap& map);

class CGlossary {
 public:
  // The lists of the CAM folder's "Glossary" folder.
  CGlossary();
  // The lists of another folder (tests, tools).
  explicit CGlossary(std::filesystem::path folder);
  virtual ~CGlossary() = default;

  std::string GetPropertyName(const std::string& key) { return GetTranslation(key, 253); }
  std::string GetOperationName(const std::string& key) { return GetTranslation(key, 254); }
  std::string GetToolType(const std::string& key) { return GetTranslation(key, 230); }
  std::string GetToolSubType(const std::string& key) { return GetTranslation(key, 231); }
  std::string GetToolMaterial(const std::string& key) { return GetTranslation(key, 247); }
  std::string GetToolHand(const std::string& key) { return GetTranslation(key, 246); }
  std::string GetTable(const std::string& key) { return GetTranslation(key, 251); }
  std::string GetStockMatDT(const std::string& key) { return GetTranslation(key, 242); }
  std::string GetStockMatMST(const std::string& key) { return GetTranslation(key, 243); }
  std::string GetStockMatMT(const std::string& key) { return GetTranslation(key, 244); }
  std::string GetDRILL_P_TYPES(const std::string& key) { return GetTranslation(key, 234); }
  std::string GetDRILL_TYPES(const std::string& key) { return GetTranslation(key, 235); }
  std::string GetFLUTE_TYPES(const std::string& key) { return GetTranslation(key, 236); }
  std::string GetINSERT_TYPE(const std::string& key) { return GetTranslation(key, 237); }
  std::string GetLEN_TYPES(const std::string& key) { return GetTranslation(key, 238); }
  std::string GetMILL_TOOL_TYPE(const std::string& key) { return GetTranslation(key, 239); }
  std::string GetREAMER_TYPES(const std::string& key) { return GetTranslation(key, 240); }
  std::string GetR_FLUTE_TYPES(const std::string& key) { return GetTranslation(key, 241); }
  std::string GetTOOL_COATINGS(const std::string& key) { return GetTranslation(key, 245); }
  std::string GetT_TOOL_TYPES_COMMENT(const std::string& key) { return GetTranslation(key, 249); }
  std::string GetCOMPROP_VALUES(const std::string& key) { return GetTranslation(key, 252); }

  // The internal stock-material key of a user text (list 242).
  std::string GetInternalStockMatDT(const std::string& text) { return GetMapKeyByValue(242, text); }
  // The user text of a property's internal value, by the property's name.
  std::string GetUIPropertyValue(const std::string& name, const std::string& value);
  // The internal value of a property from its user text, by the property's name.
  std::string GetPropertyValue(const std::string& name, const std::string& text);

 protected:
  // The user text of the key in the list; the key when there is none or it is empty.
  std::string GetTranslation(const std::string& key, int listId);
  // The first key (in key order) whose user text is the text; the text when none is.
  // Loads the list first, as a forward lookup does.
  std::string GetMapKeyByValue(int listId, const std::string& text);
  // Fills the list's map from its file; false when the file is missing or unreadable.
  bool LoadGlossary(int listId);

 private:
  // The list's map, read from its file while it is empty.
  const GlossaryMap& List(int listId);
  // The list's file: in the given folder, else in the CAM folders (the user's first).
  std::filesystem::path ListFile(int listId) const;

  std::filesystem::path folder_;     // empty: the CAM folders' "Glossary"
  std::map<int, GlossaryMap> maps_;  // one map per list
  std::set<int> told_;               // the lists whose file could not be read, told once
};

}  // namespace common
