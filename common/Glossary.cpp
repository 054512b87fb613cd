// The glossary of user texts.
#include "Glossary.h"

#include "CamFolders.h"
#include "ComError.h"
#include "Files.h"
#include "MessageSink.h"

namespace common {

namespace {

// Glossary lists are small; a larger file is not read at all.
constexpr size_t kMaxListBytes = size_t{16} << 20;

// The text between the first `open` and the first `close` after it; "" when either tag
// is missing.
std::string_view Between(std::string_view line, std::string_view open, std::string_view close) {
  const size_t start = line.find(open);
  if (start == std::string_view::npos) return {};
  const size_t from = start + open.size();
  const size_t end = line.find(close, from);
  if (end == std::string_view::npos) return {};
  return line.substr(from, end - from);
}

}  // namespace

void ParseGlossaryText(std::string_view text, GlossaryMap& map) {
  text = text.substr(0, text.find('\0'));
  size_t start = 0;
  for (size_t lf = text.find('\n', start); lf != std::string_view::npos;
       start = lf + 1, lf = text.find('\n', start)) {
    const std::string_view line = text.substr(start, lf - start);
    if (line.substr(0, 3) != "<S>") continue;
    map[std::string(Between(line, "<S>", "</S>"))] = std::string(Between(line, "<T>", "</T>"));
  }
}

CGlossary::CGlossary() = default;

CGlossary::CGlossary(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path CGlossary::ListFile(int listId) const {
  const std::string name = std::to_string(listId) + ".txt";
  return folder_.empty() ? files::CamRead("Glossary/" + name) : folder_ / name;
}

bool CGlossary::LoadGlossary(int listId) {
  const auto path = ListFile(listId);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  try {
    ParseGlossaryText(files::ReadFile(path, kMaxListBytes), maps_[listId]);
    return true;
  } catch (const com::ComError& e) {
    // Unreadable or too large: the list's values show as stored, and the status line tells
    // why, once for the list.
    if (told_.insert(listId).second)
      ui::ShowStatus("The glossary list " + std::to_string(listId) +
                     " could not be read, so its values show untranslated: " + com::CauseText(e));
    return false;
  }
}

const GlossaryMap& CGlossary::List(int listId) {
  GlossaryMap& map = maps_[listId];
  if (map.empty()) LoadGlossary(listId);
  return map;
}

std::string CGlossary::GetTranslation(const std::string& key, int listId) {
  const GlossaryMap& map = List(listId);
  const auto it = map.find(key);
  return it == map.end() || it->second.empty() ? key : it->second;
}

std::string CGlossary::GetMapKeyByValue(int listId, const std::string& text) {
  for (const auto& [key, userText] : List(listId))
    if (userText == text) return key;
  return text;
}

std::string CGlossary::GetUIPropertyValue(const std::string& name, const std::string& value) {
  if (name == "CAM_ToolDBTable") return GetTable(value);
  if (name == "CAM_ToolType") return GetToolType(value);
  if (name == "CAM_ToolSubType") return GetToolSubType(value);
  if (name == "Material" || name == "CAM_Material") return GetToolMaterial(value);
  if (name == "Coating" || name == "CAM_ToolCoating") return GetTOOL_COATINGS(value);
  if (name == "Point_Type") return GetDRILL_P_TYPES(value);
  if (name == "Length") return GetLEN_TYPES(value);
  if (name == "Tool_Type") return GetMILL_TOOL_TYPE(value);
  if (name == "Hand") return GetToolHand(value);
  if (name == "Flute_Type") {
    const std::string text = GetFLUTE_TYPES(value);
    return text != value ? text : GetR_FLUTE_TYPES(value);
  }
  if (name == "Type") {
    const std::string text = GetREAMER_TYPES(value);
    return text != value ? text : GetDRILL_TYPES(value);
  }
  if (name == "Is_Double_Angle" || name == "Center_Cutting" || name == "IsInternal" ||
      name == "TappingHead" || name == "IsSide")
    return GetCOMPROP_VALUES(value);
  return value;
}

std::string CGlossary::GetPropertyValue(const std::string& name, const std::string& text) {
  if (name == "Material") return GetMapKeyByValue(247, text);
  if (name == "Coating") return GetMapKeyByValue(245, text);
  if (name == "Point_Type") return GetMapKeyByValue(234, text);
  if (name == "Length") return GetMapKeyByValue(238, text);
  if (name == "Tool_Type") return GetMapKeyByValue(239, text);
  if (name == "Hand") return GetMapKeyByValue(246, text);
  if (name == "Flute_Type") {
    const std::string key = GetMapKeyByValue(236, text);
    return key != text ? key : GetMapKeyByValue(241, text);
  }
  if (name == "Type") {
    const std::string key = GetMapKeyByValue(235, text);
    return key != text ? key : GetMapKeyByValue(240, text);
  }
  return text;
}

}  // namespace common
