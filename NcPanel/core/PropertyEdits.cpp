/*
 * Turns the properties of operation nodes into display rows and carries edited cell texts back
 * into the job store. Edited cells are first mapped to the node's own keys and texts; the texts
 * that differ from the current ones are then checked, put under an undo record and written, with a
 * recompute where the key calls for one. A group edit runs that same path once per operation
 * inside an outer record and gathers the refusals into one message. The flags in PaletteState tell
 * the window which views have to be filled again.
 */
#include "PropertyEdits.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <utility>

#include "ChoiceLists.h"
#include "Lingo.h"
#include "MessageSink.h"
#include "Numbers.h"
#include "OperationTypes.h"
#include "PanelTexts.h"

namespace ncpanel {

using com::Variant;
using common::StringArray;

namespace {

// Keys that name things: a change of letter case is a change.
constexpr std::array<const char*, 4> kNameKeys = {"CAM_Name", "OperationGroupName", "CAM_PartName",
                                                  "CAM_ParentName"};

// Titles of keys that have no display name.
constexpr std::array<std::pair<const char*, const char*>, 10> kTitleNames = {{
    {"ParentName", "PartName"},
    {"ClearPlaneHeight", "ClearZPlane"},
    {"FinalZDepth", "FinalZBottom"},
    {"DrillCicle", "Drilling Cycle"},
    {"DrillFirstPeck", "Drilling InitialPeck"},
    {"DrillSecondPeck", "Drilling Peck"},
    {"BoreCicle", "Boring Cycle"},
    {"TapCicle", "TapCycle"},
    {"MillDepthOnPass", "Milling Depth/Pass"},
    {"MillThreadDirection", "Thread Milling Type"},
}};

// Compared with an operation's m_nTypeIndex: at these two values a change of Feed or Speed leads
// to a recompute.
constexpr int32_t kTappingImage = 4;
constexpr int32_t kTappingHeadImage = 5;

// For CAM_Name, "Drill" and "drill" differ and the edit is written; for a key outside kNameKeys
// they are the same and the edit is dropped. The size test has to come first, because std::equal
// with three iterators would read past the end of a shorter `b`.
bool SameText(const std::string& key, const std::string& a, const std::string& b) {
  if (std::find(kNameKeys.begin(), kNameKeys.end(), key) != kNameKeys.end()) return a == b;
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values other than EOF, so a char above 0x7F has to
           // be cast first.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string DisplayName(const CCAMBlockSet& node, const std::string& key) {
  const std::string ui = node.GetPropertyUIName(key);
  return ui.empty() ? key : ui;
}

}  // namespace

std::vector<PropertyRow> OperationRows(CCAMBlockSet& node) {
  std::vector<PropertyRow> rows;
  StringArray values;
  std::vector<DWORD> types;
  node.GetProps(&node.m_arrPropNames, &values, &types);
  // Names, values and types are read by one index below. Padding makes a missing value an empty
  // text and a missing type 0 instead of a read past the end.
  values.resize(node.m_arrPropNames.size());
  types.resize(node.m_arrPropNames.size());
  // The first listed property is never shown.
  for (size_t i = 1; i < node.m_arrPropNames.size() && i < node.m_arrPropUINames.size(); ++i) {
    if (node.m_arrPropUINames[i].empty()) continue;
    std::string shown = values[i];
    // Only values stored as strings are turned into labels here; values of other types are shown
    // as GetProps gave them.
    if (types[i] == static_cast<DWORD>(com::VarType::String))
      shown = ChoiceLabel(node.m_arrPropNames[i], shown);
    rows.push_back({node.m_arrPropNames[i], node.m_arrPropUINames[i], shown, types[i]});
  }
  return rows;
}

// The first operation that has a display name fixes the row's place, key and type; later ones only
// compare their value. With Feed 100, 120, 100 the second operation empties the row and the third
// leaves it empty, since "" differs from "100" and is cleared again.
std::vector<PropertyRow> GroupRows(const std::vector<CCAMBlockSet*>& nodes) {
  const WorkOffsetsReadOnce offsets;
  std::vector<PropertyRow> rows;
  std::map<std::string, size_t> byName;  // display name -> row
  for (CCAMBlockSet* node : nodes) {
    if (!node) continue;
    for (PropertyRow& row : OperationRows(*node)) {
      // A one-line list maps every value to itself, so the label is taken for any type.
      row.value = ChoiceLabel(row.key, row.value);
      // rows.size() is the index the row gets if it is appended next. emplace leaves an existing
      // entry alone, so `it` then points to the earlier row.
      const auto [it, added] = byName.emplace(row.uiName, rows.size());
      if (added)
        rows.push_back(std::move(row));
      else if (rows[it->second].value != row.value)
        rows[it->second].value.clear();
    }
  }
  return rows;
}

bool GroupRowsEditable(const StorePtr& store) {
  return GetControlKind(store) == 0;
}

// The display name is used when there is one; otherwise a title is made from the key.
// "CAM_DrillCicle" loses its prefix to become "DrillCicle", which kTitleNames turns into "Drilling
// Cycle" before it goes into the "Modify" text.
std::string UndoTitleForKey(const CCAMBlockSet& node, const std::string& key) {
  if (key == "CAM_Name") return PanelText(text::kRenameBlockSet);
  if (key == "OperationGroupName") return PanelText(text::kModifyOperationName);
  std::string name = node.GetPropertyUIName(key);
  if (name.empty()) {
    name = key;
    // The search starts over after each erase, so a "CAM_" formed by joining the remains is
    // removed too.
    for (size_t p; (p = name.find("CAM_")) != std::string::npos;) name.erase(p, 4);
    name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
    const auto b = name.find_first_not_of(' ');
    name =
        b == std::string::npos ? std::string() : name.substr(b, name.find_last_not_of(' ') - b + 1);
    // The loop runs on after a match. A new title must therefore not equal the first name of a
    // later pair, or it would be replaced a second time.
    for (const auto& [from, to] : kTitleNames)
      if (name == from) name = to;
  }
  return lingo::FormatArgs(PanelText(text::kModifyNamed), {name});
}

// Recomputing is the default: a key not named here returns true, so a new key that leaves the
// toolpath alone has to be added. Feed gives true at type index 4 and false at index 1.
bool ChangeNeedsRecompute(const std::string& key, int32_t typeIndex) {
  if (key == "OperationGroupName") return false;
  if (key == "Feed" || key == "Speed")
    return typeIndex == kTappingImage || typeIndex == kTappingHeadImage;
  return key != "CAM_Name" && key != "CAM_ParentName" && key != "CAM_OperationWorkCoordOffset";
}

void ReportRefusals(const CCAMBlockSet& node, const std::vector<Refusal>& refusals) {
  if (refusals.empty()) return;
  std::string message;
  // Reasons are worded to follow the quoted text and carry no full stop: key Feed, text "abc" and
  // reason "is not a number" give the line Feed: "abc" is not a number.
  for (const Refusal& r : refusals) {
    if (!message.empty()) message += "\n";
    message += (r.key.empty() ? std::string("A row") : DisplayName(node, r.key)) + ": \"" + r.text +
               "\" " + r.reason + ".";
  }
  ui::MessageBox(message, PanelText(text::kModify), ui::Buttons::OK, ui::Icon::Warning);
}

bool SetOperationProperties(CCAMBlockSet& node, const StringArray& keys, const StringArray& texts,
                            PaletteState& state, std::vector<Refusal>* refused) {
  const StorePtr store = CreateJobStore();
  if (!store) return false;
  jobstore::CAMBlockSetPtr blockSet;
  try {
    blockSet = store->GetBlockSetByID(static_cast<int32_t>(node.m_nID));
  } catch (const com::ComError& e) {
    // A store that cannot give the operation takes no edit, and says why.
    if (refused)
      refused->push_back({"", "", e.Description()});
    else
      ReportRefusals(node, {{"", "", e.Description()}});
    return false;
  }
  if (!blockSet) return false;

  StringArray current;
  // This call asks for the given keys only, so current[i] belongs to keys[i]; the resize makes a
  // key without an answer compare as empty.
  node.GetProps(&keys, &current);
  current.resize(keys.size());
  StringArray keptKeys, keptTexts;
  bool recompute = false;
  for (size_t i = 0; i < keys.size() && i < texts.size(); ++i) {
    if (SameText(keys[i], current[i], texts[i])) continue;
    keptKeys.push_back(keys[i]);
    keptTexts.push_back(texts[i]);
    recompute |= ChangeNeedsRecompute(keys[i], node.m_nTypeIndex);
  }
  // With no real change, no undo record is opened and the stale flags keep their state.
  if (keptKeys.empty()) return false;

  // Every text is checked before the record opens: a refused one writes nothing.
  const auto refusals = node.CheckProps(keptKeys, keptTexts);
  if (!refusals.empty()) {
    if (refused)
      refused->insert(refused->end(), refusals.begin(), refusals.end());
    else
      ReportRefusals(node, refusals);
    return false;
  }

  // The title depends on the keys that really changed, not on those passed in: five keys with one
  // new text still get the title of that one key.
  const std::string title =
      keptKeys.size() == 1 ? UndoTitleForKey(node, keptKeys[0]) : PanelText(text::kModify);
  // The order matters from here on: the operation is recorded before PutProps changes it and the
  // part before the regeneration, so that a revert has their earlier state to go back to.
  const UndoRecordPtr record = OpenUndoRecord(store, title);
  host::GraphicPtr copy;
  RecordBlockSetForModify(store, record, blockSet, &copy);
  bool ok = node.PutProps(&keptKeys, &keptTexts, 1) != 0;
  if (ok && recompute) {
    RecordPartForModify(store, record, blockSet->GetPart());
    ok = RegenerateBlockSet(blockSet);
  }
  if (ok) {
    if (copy) AddSmartTie(copy, copy, kBlockSetTieClass);  // fails until the ties exist
    CloseStoreUndoRecord(store, record);
  } else {
    // The engine refused: the operation is put back as it was, and the caller hears it.
    GraphicSetPtr undoSet;
    GetNamedGraphicSet(nullptr, kUndoSetName, Variant(int32_t{1}), undoSet);
    RevertUndoRecordAndRestore(store, record, undoSet);
  }
  // Cleared after success and after a revert alike, so nothing of this edit stays in the named set
  // for the next one.
  ClearNamedGraphicSet(nullptr, kUndoSetName);
  // Raised after a revert as well, because the store was written to in between.
  state.gcodeStale = state.propertiesStale = true;
  return ok;
}

namespace {

// From edited rows to the node's keys and texts; refused rows go to `refusals`.
void MapEdits(CCAMBlockSet& node, const std::vector<PropertyRow>& rows,
              const std::vector<uint32_t>& positions, const StringArray& texts,
              const std::vector<int32_t>& toolNumbers, StringArray& keys, StringArray& values,
              std::vector<Refusal>& refusals) {
  // Positions and texts pair up by index, and a surplus in either is ignored. A refused entry does
  // not end the loop, so one pass collects the refusals of the whole edit.
  for (size_t i = 0; i < positions.size() && i < texts.size(); ++i) {
    const uint32_t row = CellRow(positions[i]);
    if (row >= rows.size()) {
      refusals.push_back({"", texts[i], "belongs to no property"});
      continue;
    }
    std::string text = texts[i];
    const std::string& key = rows[row].key;
    // The text is a zero-based index into toolNumbers: with {3, 7, 12}, "1" becomes "7", while "3"
    // and "-1" are refused.
    if (key == "ToolNumber") {
      long index = -1;
      if (!common::StringToLong(text, index) || index < 0 ||
          index >= static_cast<long>(toolNumbers.size())) {
        refusals.push_back({key, text, "is not a tool of the list"});
        continue;
      }
      text = std::to_string(toolNumbers[static_cast<size_t>(index)]);
    } else if (key == "CAM_OperationWorkCoordOffset") {
      // The list holds entries of the form code:variable|. For "G55" and an entry "G55:V2|" the
      // text becomes "V2". A code that is not found passes on unchanged and is left to the check
      // of the values.
      const std::string code = text.empty() ? "G54" : text;
      std::string list;
      AppendWorkCoordOffsets(list);
      const auto at = list.find(code + ":");
      if (at != std::string::npos) {
        const auto end = list.find('|', at);
        if (end != std::string::npos)
          text = list.substr(at + code.size() + 1, end - at - code.size() - 1);
      }
    }
    // The row's display name picks the node's own property.
    const auto found =
        std::find(node.m_arrPropUINames.begin(), node.m_arrPropUINames.end(), rows[row].uiName);
    if (found == node.m_arrPropUINames.end()) {
      refusals.push_back({key, texts[i], "is not a property of this operation"});
      continue;
    }
    // The node's own key is taken, not the row's: a group row carries the key of the first
    // operation that had the display name, and another may keep that property under a different
    // key.
    keys.push_back(node.m_arrPropNames[static_cast<size_t>(found - node.m_arrPropUINames.begin())]);
    values.push_back(std::move(text));
  }
}

}  // namespace

// One row that cannot be mapped stops the edit before the store is touched. Without a `refused`
// list the inner call reports its own refusals, so a single message appears whichever stage
// refuses.
bool ApplyPropertiesToOperation(CCAMBlockSet& node, const std::vector<PropertyRow>& rows,
                                const std::vector<uint32_t>& positions, const StringArray& texts,
                                const std::vector<int32_t>& toolNumbers, PaletteState& state) {
  StringArray keys, values;
  std::vector<Refusal> refusals;
  MapEdits(node, rows, positions, texts, toolNumbers, keys, values, refusals);
  if (!refusals.empty()) {
    ReportRefusals(node, refusals);
    return false;
  }
  return SetOperationProperties(node, keys, values, state);
}

bool ApplyGroupPropertyEdits(const std::vector<CCAMBlockSet*>& nodes,
                             const std::vector<PropertyRow>& rows,
                             const std::vector<uint32_t>& positions, const StringArray& texts,
                             const std::vector<int32_t>& toolNumbers, PaletteState& state) {
  // Both returns below lower this flag again; a return added in between has to do the same.
  state.batch = true;
  std::string title = PanelText(text::kModify);
  if (positions.size() == 1 && CellRow(positions[0]) < rows.size())
    title = lingo::FormatArgs(PanelText(text::kModifyNamed), {rows[CellRow(positions[0])].uiName});
  const StorePtr store = CreateJobStore();
  if (!store) {
    state.batch = false;
    return false;
  }
  const UndoRecordPtr record = OpenUndoRecord(store, title);
  bool any = false;
  std::string message;
  for (CCAMBlockSet* node : nodes) {
    if (!node) continue;
    StringArray keys, values;
    std::vector<Refusal> refusals;
    MapEdits(*node, rows, positions, texts, toolNumbers, keys, values, refusals);
    // The operator |= evaluates its right side even when `any` is already true, so an earlier
    // success does not skip later operations. Passing `refusals` keeps the inner call silent and
    // brings its refusals into the loop below.
    if (refusals.empty()) any |= SetOperationProperties(*node, keys, values, state, &refusals);
    for (const Refusal& r : refusals) {
      if (!message.empty()) message += "\n";
      message += node->m_strName + ": " +
                 (r.key.empty() ? std::string("a row") : DisplayName(*node, r.key)) + ": \"" +
                 r.text + "\" " + r.reason + ".";
    }
  }
  CloseStoreUndoRecord(store, record);  // a record that holds nothing is dropped
  if (!message.empty())
    ui::MessageBox(message, PanelText(text::kModify), ui::Buttons::OK, ui::Icon::Warning);
  state.batch = false;
  state.gcodeStale = state.propertiesStale = true;
  return any;
}

}  // namespace ncpanel
