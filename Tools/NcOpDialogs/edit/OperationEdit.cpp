#include "OperationEdit.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "FamilyRules.h"
#include "HealNotes.h"
#include "ObjectFactory.h"
#include "OpDialogsTexts.h"
#include "OpPanelTexts.h"
#include "OperationEngine.h"
#include "PanelFrame.h"
#include "PartOffFace.h"
#include "TryConvert.h"

namespace opdialogs {

namespace {

constexpr int32_t kUndoName = 58025;  // "Operation Parameters"

std::vector<DisplayKey>& Keys() {
  static std::vector<DisplayKey> keys = {{"Clear Z Plane", "ClearPlaneHeight"},
                                         {"RapidZPlane", "RapidZPlane"},
                                         {"Top Of Material", "MaterialZTop"},
                                         {"Depth", "FinalZDepth"},
                                         {"Depth/Pass", "CAM_MillDepthOnPass"},
                                         {"Speed", "Speed"},
                                         {"Feed", "Feed"}};
  return keys;
}

std::map<std::string, OperationKind, std::less<>>& Kinds() {
  static std::map<std::string, OperationKind, std::less<>> kinds = {
      {camprops::OperationWord(camprops::OpKind::Milling), OperationKind::Milling},
      {camprops::OperationWord(camprops::OpKind::TextMilling), OperationKind::TextMilling},
      {camprops::OperationWord(camprops::OpKind::ChainOffsetMilling), OperationKind::OffsetMilling},
      {camprops::OperationWord(camprops::OpKind::PocketMilling), OperationKind::PocketMilling},
      {camprops::OperationWord(camprops::OpKind::SideMilling), OperationKind::SideMilling}};
  return kinds;
}

// The block set's own keys the General page edits.
constexpr const char* kBlockSetKeys[] = {"OperationGroupName", "CAM_OperationWorkCoordOffset",
                                         "ToolNumber"};

bool SameName(std::string_view a, std::string_view b) {
  return com::EqualsNoCase(a, b);
}

constexpr const char* kZPartOff = "CAM_ZPartOff";
constexpr const char* kTurningDirection = "CAM_TurningDirection";
constexpr const char* kToolNumber = "ToolNumber";

// A number the dialogs hold as a text ('.' or the user's decimal sign) or as a number.
std::optional<double> NumberOf(const com::Variant& v) {
  if (v.IsString()) return rules::ReadPartOffZ(v.StringRef());
  try {
    const double d = v.ToDouble();
    if (std::isfinite(d)) return d;
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return std::nullopt;  // a value that is no number gives no face
  }
  return std::nullopt;
}

}  // namespace

const std::vector<DisplayKey>& DisplayKeys() {
  return Keys();
}

void AddDisplayKeys(const std::vector<DisplayKey>& rows) {
  Keys().insert(Keys().end(), rows.begin(), rows.end());
}

std::optional<OperationKind> KindOfOperationType(std::string_view operationType) {
  EnsureOperationKinds();
  const auto* row = camprops::FindOperationType(operationType);
  const std::string_view word = row ? std::string_view(row->operationType) : operationType;
  auto it = Kinds().find(word);
  if (it == Kinds().end()) return std::nullopt;
  return it->second;
}

void AddOperationTypeKind(std::string operationType, OperationKind kind) {
  Kinds()[std::move(operationType)] = kind;
}

std::unique_ptr<OperationEdit> OperationEdit::Open(int32_t operationId) {
  RegisterPanelTexts();
  auto store = CreateJobStore();
  auto bs = store ? store->GetBlockSetByID(operationId) : nullptr;
  if (!bs) return nullptr;
  std::string type;
  try {
    type = bs->GetPropertyByName("OperationType").ToString();
  } catch (const com::ComError& e) {
    if (!IsConversionFailure(e)) throw;
    // A type that is no text names no kind: the operation has no editor, as below.
  }
  auto kind = KindOfOperationType(type);
  const std::string progId = engines::EngineProgId(type);
  if (!kind || progId.empty()) return nullptr;
  std::shared_ptr<com::Object> engine;
  try {
    engine = com::ObjectFactory::Instance().Create(progId);
  } catch (const com::ComError& e) {
    ShowMessage(e.Source() + ": " + e.Description(), ui::MB_OK | ui::MB_ICONERROR);
    return nullptr;
  }
  std::unique_ptr<OperationEdit> edit(new OperationEdit);
  edit->blockSet_ = bs;
  edit->kind_ = *kind;
  auto app = host::Application::Instance();
  edit->tool_ = std::make_shared<host::Tool>(app, -2, 0, host::CommandInfo{}, nullptr);
  auto add = [&](const std::string& name, const std::string& key) {
    com::Variant v = bs->GetPropertyByName(key);
    if (v.IsEmpty()) return;
    edit->items_.push_back({name, key, v});
  };
  // The name and the work offset of an operation that never had them start empty.
  for (const char* key : {"OperationGroupName", "CAM_OperationWorkCoordOffset"})
    if (bs->GetPropertyByName(key).IsEmpty())
      edit->items_.push_back({key, key, com::Variant(std::string())});
  for (const auto& entry : bs->GetGraphic()->Properties().Entries()) {
    // A named copy, not a structured binding: lambdas below capture it.
    const auto& name = entry.first;
    const bool displayed = std::any_of(Keys().begin(), Keys().end(), [&](const DisplayKey& k) {
      return SameName(k.blockSetKey, name);
    });
    if (displayed) continue;
    // A name the engine does not hold answers empty: it is no parameter of it.
    const com::Variant answer = engine->Call("GetParameter", {com::Variant(name)});
    const bool own = std::any_of(std::begin(kBlockSetKeys), std::end(kBlockSetKeys),
                                 [&](const char* k) { return SameName(k, name); });
    if (!answer.IsEmpty() || own) add(name, name);
  }
  for (const auto& k : Keys()) add(k.display, k.blockSetKey);
  // A part-off shows the face its finished piece keeps, as its command drew it.
  if (auto* z = edit->ItemOfKey(kZPartOff))
    if (const auto face = lathekit::StoredPartOffFace(*bs)) z->value = com::Variant(*face);
  edit->ResetTool();
  return edit;
}

OperationEdit::~OperationEdit() {
  if (panel_) panel_->SetAfterSave({});
}

OperationEdit::Item* OperationEdit::ItemOfKey(std::string_view key) {
  for (auto& item : items_)
    if (SameName(item.key, key)) return &item;
  return nullptr;
}

void OperationEdit::KeepPartOffFace(std::vector<std::pair<std::string, com::Variant>>& changes,
                                    std::vector<size_t>& changed) {
  Item* z = ItemOfKey(kZPartOff);
  if (!z || !lathekit::IsPartOff(*blockSet_)) return;
  const auto now = [&](const char* key) -> com::Variant {
    const Item* item = ItemOfKey(key);
    auto p = item ? tool_->Properties().Find(item->name) : nullptr;
    return p ? p->Value() : blockSet_->GetPropertyByName(key);
  };
  const auto isChanged = [&](const char* key) {
    return std::any_of(changes.begin(), changes.end(),
                       [&](const auto& c) { return SameName(c.first, key); });
  };
  if (!isChanged(kZPartOff) && !isChanged(kTurningDirection) && !isChanged(kToolNumber)) return;
  const auto face = NumberOf(now(kZPartOff));
  if (!face) return;  // written as typed: the engine names a position that is no number
  std::optional<double> width;
  bool right = true;
  try {
    right = lathekit::PieceOnRight(now(kTurningDirection).ToString());
    width = lathekit::PartOffBladeWidth(*blockSet_, now(kToolNumber).ToI4());
  } catch (const com::ComError& e) {
    // A side or tool number that holds no text or number is written as typed: the engine
    // refuses it with its cause. A store that cannot be read fails the edit.
    if (!com::IsConversionFailure(e)) throw;
    return;
  }
  if (!width) return;
  const com::Variant blade(lathekit::BladeZ(*face, right, *width));
  const size_t index = static_cast<size_t>(z - items_.data());
  for (size_t k = 0; k < changes.size(); ++k)
    if (changed[k] == index) {
      changes[k].second = blade;
      return;
    }
  changes.emplace_back(z->key, blade);
  changed.push_back(index);
}

void OperationEdit::ResetTool() {
  auto& props = tool_->Properties();
  for (const auto& item : items_) {
    if (auto p = props.Find(item.name))
      p->SetValue(item.value);
    else
      props.Add(item.name, item.value);
  }
}

COperationPanel* OperationEdit::ShowPanel(PanelFrame& frame) {
  const OperationKindRow* row = FindOperationKind(kind_);
  if (row && !row->makePanel && row->modelessForward)
    row = FindOperationKind(*row->modelessForward);
  if (!row || !row->makePanel) return nullptr;
  panel_.reset(row->makePanel());
  panel_->SetHostTool(tool_);
  panel_->EnsureInitialised();
  panel_->SetAfterSave([this] { return Commit(); });
  frame.SetPanel(panel_.get());
  panel_->UpdateParams(false);
  return panel_.get();
}

bool OperationEdit::RunSheet() {
  if (!RunOperationSheet(kind_, tool_)) return false;
  Commit();
  return true;
}

bool OperationEdit::Commit() {
  // What changed, with the block set's own type.
  std::vector<std::pair<std::string, com::Variant>> changes;
  std::vector<size_t> changed;
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& item = items_[i];
    auto p = tool_->Properties().Find(item.name);
    if (!p || p->Value() == item.value) continue;
    com::Variant v = p->Value();
    try {
      v = v.ChangeType(item.value.Type());
    } catch (const com::ComError& e) {
      if (!IsConversionFailure(e)) throw;
      // A value that does not convert is written as the user gave it; the engine checks it.
    }
    changes.emplace_back(item.key, v);
    changed.push_back(i);
  }
  if (changes.empty()) return true;
  KeepPartOffFace(changes, changed);
  auto store = CreateJobStore();
  const std::string type = blockSet_->GetPropertyByName("OperationType").ToString();
  auto record = store->AddUndoRecord(Text(kUndoName));
  host::GraphicPtr copy, partCopy;
  store->UndoAddBlockSetForModify(record, blockSet_, copy);
  if (auto part = blockSet_->GetPart()) store->UndoAddPartForModify(record, part, partCopy);
  bool ok = true;
  for (const auto& [key, value] : changes) ok = ok && blockSet_->SetPropertyByName(key, value);
  if (ok) {
    try {
      auto engine = com::ObjectFactory::Instance().Create(engines::EngineProgId(type));
      engine->Put("UseUndo", com::Variant(false));
      ok = engine
               ->Call("UpdateBlockSet",
                      {com::Variant(std::static_pointer_cast<com::Object>(blockSet_)),
                       com::Variant(true)})
               .ToBool();
    } catch (const com::ComError& e) {
      ShowMessage(e.Source() + ": " + e.Description(), ui::MB_OK | ui::MB_ICONERROR);
      ok = false;
    } catch (const std::exception& e) {
      ShowMessage(type + ": " + e.what(), ui::MB_OK | ui::MB_ICONERROR);
      ok = false;
    }
  }
  if (!ok) {
    store->RevertUndoRecord(record);
    ResetTool();
    return false;
  }
  store->CloseUndoRecord(record);
  // Computed again from its contours: what the reader mended there is told again.
  enginekit::ShowHeals(*blockSet_);
  // What was written is the operation's value from now on.
  for (size_t k = 0; k < changed.size(); ++k) items_[changed[k]].value = changes[k].second;
  // The part-off's entry goes on showing the face, not the blade's Z just written.
  if (auto* face = ItemOfKey(kZPartOff); face && lathekit::IsPartOff(*blockSet_))
    if (auto stored = lathekit::StoredPartOffFace(*blockSet_)) face->value = com::Variant(*stored);
  ResetTool();
  if (auto site = CreatePanelEventSite())
    site->OnChange(jobstore::sitechange::kRefreshOperation, blockSet_->ID());
  return true;
}

}  // namespace opdialogs
