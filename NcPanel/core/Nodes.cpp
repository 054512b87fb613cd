#include "Nodes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "GCGenerator.h"
#include "LatheKit.h"
#include "Lingo.h"
#include "Numbers.h"
#include "PartOffFace.h"
#include "GCGenerator.h"
#include "OperationTypes.h"
#include "PaletteFailures.h"
#include "PanelTexts.h"
#include "StoreAccess.h"
#include "TryConvert.h"

namespace ncpanel {

using com::ComError;
using com::Variant;
using common::StringArray;

namespace {

constexpr std::array<const char*, 18> kToolTables = {"angle_cutter",
                                                     "dovetail_cutter",
                                                     "counterbore",
                                                     "countersink",
                                                     "spot_drill",
                                                     "drill",
                                                     "ball_end_mill",
                                                     "bullnose_end_mill",
                                                     "corner_rounding_end_mill",
                                                     "flat_end_mill",
                                                     "shell_mill",
                                                     "tapered_end_mill",
                                                     "straight_reamer",
                                                     "taper_reamer",
                                                     "pipe_tap",
                                                     "tap",
                                                     "thread_mill",
                                                     "tapping_head"};

constexpr std::array<const char*, 7> kNonNegativeKeys = {"@Speed",
                                                         "CAM_ToolCuttingSpeed",
                                                         "Feed",
                                                         "Speed",
                                                         "CAM_TapHeadInsertionFeed",
                                                         "CAM_TapHeadRetractionFeed",
                                                         "CAM_ToolSecondFeed"};

constexpr const char* kInfeed = "CAM_LatheThreadInfeed";
constexpr const char* kWorkOffset = "CAM_OperationWorkCoordOffset";
constexpr const char* kTurningDirection = "CAM_TurningDirection";
constexpr const char* kZPartOff = "CAM_ZPartOff";
constexpr const char* kToolNumber = "ToolNumber";

// The store object with that ID, looked up through a fresh store; null when there is none,
// and null when the store fails, with the cause in `failure` (given) or on the status line.
template <class T, class Lookup>
std::shared_ptr<T> FromStore(int32_t id, Lookup lookup, std::string* failure) {
  if (id == 0) return nullptr;
  const StorePtr store = CreateJobStore();
  try {
    return store ? lookup(*store, id) : nullptr;
  } catch (const ComError& e) {
    if (failure)
      *failure = e.Description();
    else
      DisplayReadFailed(e);
    return nullptr;
  }
}

jobstore::CAMBlockSetPtr StoreBlockSet(int32_t id, std::string* failure = nullptr) {
  return FromStore<jobstore::CAMBlockSet>(
      id, [](jobstore::NcJobStore& s, int32_t i) { return s.GetBlockSetByID(i); }, failure);
}

jobstore::CAMPartPtr StorePart(int32_t id, std::string* failure = nullptr) {
  return FromStore<jobstore::CAMPart>(
      id, [](jobstore::NcJobStore& s, int32_t i) { return s.GetPartByID(i); }, failure);
}

// The variable that belongs to G54 in the control's work-offset list, or "".
std::string G54Variable() {
  std::string list;
  AppendWorkCoordOffsets(list);
  const auto at = list.find("G54:");
  if (at == std::string::npos) return {};
  const auto end = list.find('|', at);
  if (end == std::string::npos) return {};
  return list.substr(at + 4, end - at - 4);
}

std::string ValueText(const Variant& v) {
  std::string text;
  if (!v.IsEmpty() && !v.IsNull()) common::VariantToString(v, text, -1);
  return text;
}

// A count stored as a number within a Long's range after rounding; nothing for another value,
// so that the conversion cannot fail.
std::optional<int32_t> WholeCount(const Variant& v) {
  if (!v.IsNumeric()) return std::nullopt;
  const double d = v.ToDouble();
  if (!std::isfinite(d) || d < -2147483647.5 || d >= 2147483647.5) return std::nullopt;
  return v.ToI4();
}

// Converts one text into the type of the current value, with the checks every edit gets.
std::optional<Variant> Converted(std::string_view key, const std::string& text,
                                 const Variant& current, std::vector<Refusal>& refusals) {
  Variant v = current;
  if (!common::StringToVariant(text, v)) {
    refusals.push_back({std::string(key), text,
                        current.IsNumeric() ? "is not a number" : "does not fit the property"});
    return std::nullopt;
  }
  if (v.IsNumeric() && !v.IsInteger() && v.Type() != com::VarType::Bool) {
    const double d = v.ToDouble();
    if (!std::isfinite(d)) {
      refusals.push_back({std::string(key), text, "is not a finite number"});
      return std::nullopt;
    }
  }
  if (v.IsNumeric() && v.ToDouble() < 0 && IsNonNegativeKey(key)) {
    refusals.push_back({std::string(key), text, "must not be negative"});
    return std::nullopt;
  }
  return v;
}

std::string Formatted(int32_t id, const std::string& arg) {
  return lingo::FormatArgs(PanelText(id), {arg});
}

}  // namespace

int32_t ToolKindOfTable(std::string_view tableName) {
  std::string lower(tableName);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (size_t i = 0; i < kToolTables.size(); ++i)
    if (lower == kToolTables[i]) return static_cast<int32_t>(i + 1);
  return 0;
}

int32_t ToolKind(const jobstore::CAMToolPtr& tool) {
  if (!tool) return 0;
  try {
    return ToolKindOfTable(tool->TableName());
  } catch (const ComError& e) {
    DisplayReadFailed(e);  // the tool shows without its kind's picture
    return 0;
  }
}

ToolLookup ToolLookup::Read(const std::shared_ptr<jobstore::NcJobStore>& store) {
  ToolLookup lookup;
  lookup.haveStore = store != nullptr;
  if (!store) return lookup;
  try {
    const auto toolSet = store->GetToolSet();
    if (!toolSet) return lookup;
    const int32_t count = toolSet->ToolCount();
    for (int32_t i = 0; i < count; ++i) {
      const auto tool = toolSet->GetToolByInd(i);
      if (tool)
        lookup.byPosition.emplace(tool->Position(), ToolEntry{tool->Name(), ToolKind(tool)});
    }
  } catch (const ComError& e) {
    // The tools read so far are named; the others show by their number.
    DisplayReadFailed(e);
  }
  return lookup;
}

bool IsNonNegativeKey(std::string_view key) {
  return std::find(kNonNegativeKeys.begin(), kNonNegativeKeys.end(), key) != kNonNegativeKeys.end();
}

namespace {

// What a node shows in place of the store's text.
void ShowPending(const ShownTexts& pending, const StringArray& names, StringArray& values) {
  for (size_t i = 0; i < names.size() && i < values.size(); ++i)
    for (const auto& [key, text] : pending)
      if (names[i] == key) values[i] = text;
}

// The label of an operation's part in the tree: the parent name it keeps, else the name of
// the part it belongs to (an operation made without a parent name is still under a part).
std::string PartLabel(const jobstore::CAMBlockSetPtr& blockSet, const std::string& parentName) {
  if (!parentName.empty()) return parentName;
  try {
    if (const auto part = blockSet->GetPart())
      if (const Variant name = part->GetPropertyByName("CAM_PartName"); name.IsString()) return name.ToString();
  } catch (const ComError& e) {
    // The label stays as the operation keeps it.
    DisplayReadFailed(e);
  }
  return parentName;
}

// What a node showed in place of the store's text, for the keys an edit does not set.
struct KeyTexts {
  StringArray keys;
  StringArray texts;
};
KeyTexts ShownOnly(const ShownTexts& pending, const StringArray& edited) {
  KeyTexts out;
  for (const auto& [key, text] : pending)
    if (std::find(edited.begin(), edited.end(), key) == edited.end()) {
      out.keys.push_back(key);
      out.texts.push_back(text);
    }
  return out;
}

}  // namespace

// ---- CCAMBlockSet ------------------------------------------------------------------------

void CCAMBlockSet::ReadStore(const StringArray& names, StringArray& values) {
  ShownTexts shown;
  shown.swap(pending_);
  GetProps(&names, &values);
  pending_.swap(shown);
}

int CCAMBlockSet::GetProps(const StringArray* names, StringArray* values,
                           std::vector<DWORD>* types) {
  if (!names || !values || m_nID == 0) return 0;
  const int n = static_cast<int>(names->size());
  const auto blockSet = StoreBlockSet(static_cast<int32_t>(m_nID));
  if (!blockSet) return n;
  values->resize(names->size());
  if (types) types->resize(names->size());
  for (size_t i = 0; i < names->size(); ++i) {
    const std::string& name = (*names)[i];
    Variant v;
    try {
      v = blockSet->GetPropertyByName(name);
    } catch (const ComError& e) {
      // The value shows as none.
      DisplayReadFailed(e);
    }
    if (types) (*types)[i] = static_cast<DWORD>(v.Type());
    // A count that is no whole number shows as it is stored.
    if (name == kInfeed)
      if (const auto count = WholeCount(v)) v = Variant(*count - 1);
    // A lathe operation stores the side of its work contour's run; the user reads and
    // edits the side picked.
    if (name == kTurningDirection && v.IsString()) {
      try {
        v = Variant(lathekit::DirectionAsPicked(*blockSet, v.ToString()));
      } catch (const ComError& e) {
        // The side shows as none, as any value that cannot be read.
        DisplayReadFailed(e);
        v = Variant();
      }
    }
    // A part-off's position reads as the face its finished piece keeps, as it was drawn.
    if (name == kZPartOff)
      if (const auto face = lathekit::StoredPartOffFace(*blockSet)) v = Variant(*face);
    std::string text = ValueText(v);
    if (name == kWorkOffset && text.empty()) text = G54Variable();
    (*values)[i] = std::move(text);
  }
  ShowPending(pending_, *names, *values);
  return n;
}

namespace {

using Writes = std::vector<std::pair<std::string, Variant>>;

// A part-off's face stays where the user put it: a typed face, or the stored one when the
// side or the tool changes, becomes the blade's Z for the side and the blade written.
void KeepPartOffFace(jobstore::CAMBlockSet& op, Writes& writes) {
  if (!lathekit::IsPartOff(op)) return;
  const auto written = [&](const char* key) {
    return std::find_if(writes.begin(), writes.end(), [&](const auto& w) { return w.first == key; });
  };
  const auto z = written(kZPartOff), side = written(kTurningDirection), tool = written(kToolNumber);
  if (z == writes.end() && side == writes.end() && tool == writes.end()) return;
  try {
    std::optional<double> face;
    if (z != writes.end())
      face = z->second.ToDouble();
    else
      face = lathekit::StoredPartOffFace(op);
    if (!face) return;
    const std::string direction = (side != writes.end() ? side->second
                                                       : op.GetPropertyByName(kTurningDirection))
                                      .ToString();
    const int32_t number = (tool != writes.end() ? tool->second : op.GetPropertyByName(kToolNumber)).ToI4();
    const auto width = lathekit::PartOffBladeWidth(op, number);
    if (!width) return;  // no blade to stand beside the face: the engine refuses the tool
    const Variant blade(lathekit::BladeZ(*face, lathekit::PieceOnRight(direction), *width));
    if (z != writes.end())
      z->second = blade;
    else
      writes.emplace_back(kZPartOff, blade);
  } catch (const ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    // A side or tool that reads as no text or number is written as typed; the engine
    // refuses it with its own message.
    return;
  }
}

// Every value converted and checked before any is written: all or nothing.
Writes ConvertAll(const jobstore::CAMBlockSetPtr& blockSet, const StringArray* names,
                  const StringArray* values, std::vector<Refusal>& refusals) {
  Writes writes;
  const size_t n = std::min(names->size(), values->size());
  for (size_t i = 0; i < n; ++i) {
    const std::string& name = (*names)[i];
    Variant current;
    try {
      current = blockSet->GetPropertyByName(name);
    } catch (const ComError& e) {
      // Without the stored value the text has no type to be checked against.
      refusals.push_back(
          {name, (*values)[i],
           "cannot be checked: the stored value could not be read (" + com::CauseText(e) + ")"});
      continue;
    }
    auto v = Converted(name, (*values)[i], current, refusals);
    if (!v) continue;
    if (name == kInfeed) {
      try {
        v = Variant(v->ToI4() + 1);
      } catch (const ComError& e) {
        if (!com::IsConversionFailure(e)) throw;
        refusals.push_back({name, (*values)[i], "is not a whole number"});
        continue;
      }
    }
    if (name == kTurningDirection && v->IsString()) {
      try {
        v = Variant(lathekit::DirectionAsPicked(*blockSet, v->ToString()));
      } catch (const ComError& e) {
        // Stored as typed, the side picked could be the opposite of the run's side it stands
        // for: the edit is refused with the cause.
        refusals.push_back({name, (*values)[i], "cannot be stored: " + com::CauseText(e)});
        continue;
      }
    }
    writes.emplace_back(name, std::move(*v));
  }
  try {
    KeepPartOffFace(*blockSet, writes);
  } catch (const ComError& e) {
    refusals.push_back({"", "", e.Description()});
  }
  return writes;
}

}  // namespace

std::vector<Refusal> CCAMBlockSet::CheckProps(const StringArray& names, const StringArray& values) {
  std::vector<Refusal> refusals;
  if (const auto blockSet = StoreBlockSet(static_cast<int32_t>(m_nID)))
    ConvertAll(blockSet, &names, &values, refusals);
  return refusals;
}

BOOL CCAMBlockSet::PutProps(const StringArray* names, const StringArray* values, BOOL) {
  refusals_.clear();
  if (!names || !values || m_nID == 0) return 0;
  std::string failure;
  const auto blockSet = StoreBlockSet(static_cast<int32_t>(m_nID), &failure);
  if (!failure.empty()) refusals_.push_back({"", "", failure});
  if (!blockSet) return 0;
  Writes writes = ConvertAll(blockSet, names, values, refusals_);
  if (!refusals_.empty() || writes.empty()) return 0;
  // An edit stores what the node showed in place of the store's own texts; one the store
  // would not take stays shown only.
  StringArray edited;
  for (const auto& w : writes) edited.push_back(w.first);
  const KeyTexts shown = ShownOnly(pending_, edited);
  std::vector<Refusal> ignored;
  const Writes extra = ConvertAll(blockSet, &shown.keys, &shown.texts, ignored);
  writes.insert(writes.end(), extra.begin(), extra.end());
  try {
    for (const auto& [name, v] : writes) blockSet->SetPropertyByName(name, v);
  } catch (const ComError& e) {
    refusals_.push_back({"", "", e.Description()});
    return 0;
  }
  pending_.clear();
  return 1;
}

int CCAMBlockSet::GetTypeIndex(const common::GraphicPtr&, const common::GraphicPtr&) {
  const StringArray names{"OperationType"};
  StringArray values;
  GetProps(&names, &values);
  return OperationTreeImage(values.empty() ? std::string() : values[0]);
}

BOOL CCAMBlockSet::InitFrom(const common::GraphicPtr& graphic, const common::GraphicPtr&,
                            const char*, int* changed) {
  if (!graphic) return 0;
  return InitFromBlockSet(StoreBlockSet(graphic->ID()), changed);
}

BOOL CCAMBlockSet::IsChildOf(const common::CDwgObject* other) {
  return IsChild() && other && other->m_strName == m_strParentName ? 1 : 0;
}

BOOL CCAMBlockSet::InitFromBlockSet(const jobstore::CAMBlockSetPtr& blockSet, int* changed,
                                    std::optional<int32_t> index, const ToolLookup* tools) {
  if (!blockSet) return 0;
  try {
    m_nID = blockSet->ID();
  } catch (const ComError& e) {
    DisplayReadFailed(e);  // no node for it: the tree shows it at its next refresh
    return 0;
  }
  pending_.clear();
  m_nTypeIndex = GetTypeIndex(nullptr, nullptr);
  if (m_nTypeIndex <= 0) return 0;
  StringArray names{"CAM_Name",   "CAM_ParentName",     "OperationType", "OperationNumber",
                    "ToolNumber", "OperationGroupName", kWorkOffset};
  StringArray v;
  ReadStore(names, v);
  v.resize(names.size());
  const std::string& name = v[0];
  const std::string& number = v[3];
  const std::string& group = v[5];

  const std::string type(CurrentOperationType(v[2]));
  if (type != v[2]) pending_.emplace_back(names[2], type);
  const std::string oldName = m_strName, oldGroup = m_strGroupName;
  m_strName = name;
  if (m_strName.empty()) {
    std::string shown = m_glossary.GetOperationName(type);
    if (shown.empty()) shown = type;
    m_strName = shown + "-" + number;
    pending_.emplace_back(names[0], m_strName);
  }
  m_strGroupName = group;
  if (m_strGroupName.empty()) {
    m_strGroupName = Formatted(text::kOperationLabel, number);
    pending_.emplace_back(names[5], m_strGroupName);
  }
  // A stored value no machine can run, or a speed or feed the job's control would write as 0,
  // marks the node as soon as it is read, not only when a program is written.
  m_strAttention = ncpostgen::OperationAttention(blockSet).value_or(std::string());
  const bool differs = oldName != m_strName || oldGroup != m_strGroupName || m_strParentName != v[1];
  m_strParentName = v[1];

  const StringArray oldKeys = m_arrGroupNames;
  const int32_t oldIndex = m_nIndex;
  try {
    m_nIndex = index ? *index : blockSet->Index();
  } catch (const ComError& e) {
    m_nIndex = -1;  // placed last in the tree
    DisplayReadFailed(e);
  }

  // The tool key: "T<number> - <tool name>" with the tool's kind in its picture.
  std::string toolKey;
  int32_t kind = 0;
  ToolLookup own;
  if (!tools) {
    own = ToolLookup::Read(CreateJobStore());
    tools = &own;
  }
  if (!tools->haveStore) {
    toolKey = "T" + v[4];
  } else {
    long position = 0;
    if (common::StringToLong(v[4], position)) {
      const auto it = tools->byPosition.find(static_cast<int32_t>(position));
      if (it != tools->byPosition.end()) {
        toolKey = "T" + v[4] + " - " + it->second.name;
        kind = it->second.kind;
      }
    }
  }
  m_arrGroupNames = {PartLabel(blockSet, m_strParentName), toolKey, m_strGroupName};
  m_arrGroupImages = {kPartKeyImage, static_cast<uint16_t>(kToolKeyImageBase + kind),
                      kGroupKeyImage};

  if (changed)
    *changed = differs || (oldIndex >= 0 && oldIndex != m_nIndex) || oldKeys != m_arrGroupNames;
  return 1;
}

namespace {

// The listed properties of a node from the format, for its graphic's current values.
template <class Node>
int PropNamesFrom(Node& node, const PropertyFormat& format, const std::string& type) {
  const auto entries = format.EntriesFor(type, [&](std::string_view key) {
    const StringArray names{std::string(key)};
    StringArray values;
    node.GetProps(&names, &values);
    if (values.empty()) return std::optional<std::string>();
    return std::optional<std::string>(values[0]);
  });
  node.m_arrPropNames.clear();
  node.m_arrPropUINames.clear();
  for (const auto& e : entries) {
    node.m_arrPropNames.push_back(e.key);
    node.m_arrPropUINames.push_back(e.uiName);
  }
  return static_cast<int>(entries.size());
}

}  // namespace

int CCAMBlockSet::InitPropNames(const PropertyFormat& format) {
  return PropNamesFrom(*this, format, "CAM.Operation");
}

// ---- CCAMPart ----------------------------------------------------------------------------

int CCAMPart::GetProps(const StringArray* names, StringArray* values, std::vector<DWORD>* types) {
  if (!names || !values || m_nID == 0) return 0;
  const int n = static_cast<int>(names->size());
  const auto part = StorePart(static_cast<int32_t>(m_nID));
  if (!part) return n;
  values->resize(names->size());
  if (types) types->assign(names->size(), static_cast<DWORD>(com::VarType::String));
  for (size_t i = 0; i < names->size(); ++i) {
    Variant v;
    try {
      v = part->GetPropertyByName((*names)[i]);
    } catch (const ComError& e) {
      // The value shows as none.
      DisplayReadFailed(e);
    }
    (*values)[i] = ValueText(v);
  }
  ShowPending(pending_, *names, *values);
  return n;
}

void CCAMPart::ReadStore(const StringArray& names, StringArray& values) {
  ShownTexts shown;
  shown.swap(pending_);
  GetProps(&names, &values);
  pending_.swap(shown);
}

BOOL CCAMPart::PutProps(const StringArray* names, const StringArray* values, BOOL) {
  if (!names || !values || m_nID == 0) return 0;
  std::string failure;
  const auto part = StorePart(static_cast<int32_t>(m_nID), &failure);
  // A store that cannot give the part takes no edit: the user is told, not told it was made.
  if (!failure.empty()) {
    WarnOfFailure("The part's values could not be written", failure);
    return 0;
  }
  if (!part) return 1;
  StringArray keys(names->begin(), names->begin() + static_cast<std::ptrdiff_t>(std::min(names->size(), values->size())));
  StringArray texts(values->begin(), values->begin() + static_cast<std::ptrdiff_t>(keys.size()));
  // An edit stores what the node showed in place of the store's own texts.
  const KeyTexts shown = ShownOnly(pending_, keys);
  keys.insert(keys.end(), shown.keys.begin(), shown.keys.end());
  texts.insert(texts.end(), shown.texts.begin(), shown.texts.end());
  try {
    for (size_t i = 0; i < keys.size(); ++i) part->SetPropertyByName(keys[i], Variant(texts[i]));
  } catch (const ComError& e) {
    WarnOfFailure("The part's values could not be written", e);
    return 0;
  }
  pending_.clear();
  return 1;
}

BOOL CCAMPart::InitFrom(const common::GraphicPtr& graphic, const common::GraphicPtr&, const char*,
                        int*) {
  if (!graphic) return 0;
  return InitFromPart(StorePart(graphic->ID()));
}

BOOL CCAMPart::IsChildOf(const common::CDwgObject* other) {
  return IsChild() && other && other->m_strName == m_strParentName ? 1 : 0;
}

BOOL CCAMPart::InitFromPart(const jobstore::CAMPartPtr& part) {
  if (!part) return 0;
  try {
    m_nID = part->ID();
  } catch (const ComError& e) {
    DisplayReadFailed(e);  // no node for it: the tree shows it at its next refresh
    return 0;
  }
  m_nTypeIndex = kPartImage;
  StringArray names{"CAM_PartName",    "CAM_ParentName", "OperationType",
                    "OperationNumber", "ToolNumber",     "OperationGroupName"};
  pending_.clear();
  StringArray v;
  ReadStore(names, v);
  v.resize(names.size());
  m_strName = v[0];
  if (m_strName.empty()) {
    m_strName = v[2] + "-" + v[3];
    pending_.emplace_back(names[0], m_strName);
  }
  m_strGroupName = v[5];
  if (m_strGroupName.empty()) {
    m_strGroupName = Formatted(text::kOperationLabel, v[3]);
    pending_.emplace_back(names[5], m_strGroupName);
  }
  m_strParentName = v[1];
  m_arrGroupNames = {m_strName, "", ""};
  m_arrGroupImages = {kPartKeyImage, kEmptyToolKeyImage, kGroupKeyImage};
  return 1;
}

int CCAMPart::InitPropNames(const PropertyFormat& format) {
  return PropNamesFrom(*this, format, "CAM.PART");
}

// ---- object lists ------------------------------------------------------------------------

int32_t PaletteObjects::AddBlockSetObject(std::unique_ptr<CCAMBlockSet> object) {
  const int32_t index = static_cast<int32_t>(m_blockSetObjects.size());
  if (object) m_idIndex[static_cast<int32_t>(object->m_nID)] = index;
  m_blockSetObjects.push_back(std::move(object));
  return index;
}

int32_t PaletteObjects::InsertBlockSetObject(int32_t index, std::unique_ptr<CCAMBlockSet> object) {
  index = std::clamp(index, 0, static_cast<int32_t>(m_blockSetObjects.size()));
  m_blockSetObjects.insert(m_blockSetObjects.begin() + index, std::move(object));
  Reindex(index);
  return index;
}

int32_t PaletteObjects::RemoveBlockSetObject(int32_t index,
                                             std::unique_ptr<CCAMBlockSet>* removed) {
  if (index < 0 || index >= static_cast<int32_t>(m_blockSetObjects.size()))
    return static_cast<int32_t>(m_blockSetObjects.size());
  if (const auto& o = m_blockSetObjects[index]) m_idIndex.erase(static_cast<int32_t>(o->m_nID));
  if (removed) *removed = std::move(m_blockSetObjects[index]);
  m_blockSetObjects.erase(m_blockSetObjects.begin() + index);
  Reindex(index);
  return static_cast<int32_t>(m_blockSetObjects.size());
}

void PaletteObjects::RemoveAllBlockSetObjects() {
  m_blockSetObjects.clear();
  m_idIndex.clear();
}

void PaletteObjects::Reindex(int32_t from) {
  for (int32_t i = from; i < static_cast<int32_t>(m_blockSetObjects.size()); ++i)
    if (const auto& o = m_blockSetObjects[i]) m_idIndex[static_cast<int32_t>(o->m_nID)] = i;
}

int32_t PaletteObjects::IndexOfId(int32_t id) const {
  if (const auto it = m_idIndex.find(id);
      it != m_idIndex.end() && it->second < static_cast<int32_t>(m_blockSetObjects.size())) {
    const auto& o = m_blockSetObjects[it->second];
    if (o && o->m_nID == id) return it->second;
  }
  for (int32_t i = 0; i < static_cast<int32_t>(m_blockSetObjects.size()); ++i)
    if (m_blockSetObjects[i] && m_blockSetObjects[i]->m_nID == id) {
      m_idIndex[id] = i;
      return i;
    }
  return -1;
}

int32_t PaletteObjects::IndexOfObject(const CCAMBlockSet* object) const {
  return object ? IndexOfId(static_cast<int32_t>(object->m_nID)) : -1;
}

CCAMBlockSet* PaletteObjects::FindObjectById(int32_t id, int32_t* index) const {
  const int32_t i = IndexOfId(id);
  if (index) *index = i;
  return i >= 0 ? m_blockSetObjects[i].get() : nullptr;
}

void PaletteObjects::DeleteAllObjects() {
  RemoveAllBlockSetObjects();
  m_partObjects.clear();
}

std::unique_ptr<CCAMBlockSet> PaletteObjects::MakeBlockSetObject(
    const jobstore::CAMBlockSetPtr& blockSet, bool update, int* changed,
    const PropertyFormat& format, std::optional<int32_t> index, const ToolLookup* tools) {
  auto node = std::make_unique<CCAMBlockSet>();
  if (node->InitFromBlockSet(blockSet, nullptr, index, tools) && update) {
    if (CCAMBlockSet* existing = FindObjectById(static_cast<int32_t>(node->m_nID))) {
      existing->InitFromBlockSet(blockSet, changed, index, tools);
      return nullptr;
    }
  }
  node->InitPropNames(format);
  if (changed) *changed = 1;
  return node;
}

std::unique_ptr<CCAMPart> PaletteObjects::MakePartObject(const jobstore::CAMPartPtr& part,
                                                         bool update, int* changed,
                                                         const PropertyFormat& format) {
  auto node = std::make_unique<CCAMPart>();
  if (node->InitFromPart(part) && update) {
    for (const auto& p : m_partObjects)
      if (p && p->m_nID == node->m_nID) {
        p->InitFromPart(part);
        if (changed) *changed = 1;
        return nullptr;
      }
  }
  node->InitPropNames(format);
  if (changed) *changed = 1;
  return node;
}

int32_t PaletteObjects::LoadObjects(const PropertyFormat& format, const Progress& progress,
                                    const std::string& previousText) {
  if (progress) progress(PanelText(text::kScanBlocks), 0);
  const StorePtr store = CreateJobStore();
  const WorkOffsetsReadOnce offsets;
  if (store) {
    try {
      const int32_t count = store->GetBlockSetsCount();
      // One pass over the operations and one over the tools: a load stays linear.
      Variant blockSets;
      if (count > 0) store->GetBlockSetsByInd(0, count - 1, blockSets);
      const ToolLookup tools = ToolLookup::Read(store);
      const auto& items = blockSets.IsArray() ? blockSets.ArrayRef() : std::vector<Variant>{};
      for (int32_t i = 0; i < static_cast<int32_t>(items.size()); ++i) {
        const auto blockSet = items[i].ToObjectAs<jobstore::CAMBlockSet>();
        if (!blockSet) continue;
        int changed = 0;
        if (auto node = MakeBlockSetObject(blockSet, true, &changed, format, i, &tools))
          AddBlockSetObject(std::move(node));
        if (progress) progress(lingo::FormatArgs(PanelText(text::kScanningBlock), {i, count}), i);
      }
      const int32_t parts = store->GetPartsCount();
      for (int32_t i = 0; i < parts; ++i) {
        int changed = 0;
        if (auto node = MakePartObject(store->GetPartByInd(i), true, &changed, format))
          m_partObjects.push_back(std::move(node));
      }
    } catch (const ComError& e) {
      // The operations and parts read so far are listed.
      NoteFailure("The job could not be read whole", e);
    }
  }
  if (progress) progress(previousText, 0);
  return 1;
}

int32_t PaletteObjects::ReloadParts(const PropertyFormat& format) {
  m_partObjects.clear();
  const StorePtr store = CreateJobStore();
  if (!store) return 0;
  try {
    const int32_t parts = store->GetPartsCount();
    for (int32_t i = 0; i < parts; ++i) {
      int changed = 0;
      if (auto node = MakePartObject(store->GetPartByInd(i), false, &changed, format))
        m_partObjects.push_back(std::move(node));
    }
  } catch (const ComError& e) {
    // The parts read so far are listed.
    NoteFailure("The job's parts could not be read whole", e);
  }
  return static_cast<int32_t>(m_partObjects.size());
}

std::string OperationTimeText(double minutes) {
  const long long seconds = std::llround(minutes * 60.0);
  const long long hours = seconds / 3600;
  const long long rest = seconds % 3600;
  return lingo::FormatArgs(PanelText(text::kTimeFormat), {hours, rest / 60, rest % 60});
}

}  // namespace ncpanel
