// The tool set and its tools.
#include <cctype>

#include "StoreImpl.h"
#include "TryConvert.h"

namespace jobstore {

using com::ComError;
using com::Variant;
namespace key = camprops::key;

namespace {

// Lengths are compared first, so one index serves both strings. The cast to unsigned char is
// needed because std::tolower is undefined for negative values other than EOF, which bytes above
// 127 become where char is signed.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The tool set's name lives in CAM_Name: the graphic's own name and layer are how the
// store finds it, so "Name" reads and writes CAM_Name and "Layer" is not written.
std::string_view ToolSetKey(std::string_view name) {
  // Any spelling of the name key in upper or lower case is redirected, and every other key passes
  // through unchanged. The result may view the caller's text, so it must not outlive the argument.
  return EqualsNoCase(name, key::Name) ? std::string_view(key::CAM_Name) : name;
}

bool IsTool(const GraphicPtr& g) {
  // A null graphic gives an empty Variant, which fails IsString and so is simply not a tool. The
  // type is tested before StringRef because the property may hold something other than text.
  Variant info = g ? g->GetProperty(key::Info) : Variant();
  return info.IsString() && info.StringRef() == kToolInfo;
}

// The tool's number, or nothing when it has none that reads as an integer.
std::optional<int32_t> ToolNumberOf(const GraphicPtr& g) {
  Variant v = ReadProperty(g, key::ToolNumber);
  if (v.IsEmpty()) return std::nullopt;
  try {
    // Only a failed conversion counts as having no number; any other error goes on to the caller.
    // A stored "abc" gives nothing rather than 0, so such a tool is not found at position 0.
    return v.ToI4();
  } catch (const ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return std::nullopt;
  }
}

}  // namespace

// ---- CAMToolSet ------------------------------------------------------------------------
void CAMToolSetImpl::Init(const GraphicPtr& graphic) {
  if (graphic) {
    // The check comes before Unbind, so a refused graphic leaves the object bound to what it had.
    if (!IsLive(graphic) || graphic->Name() != kToolSetName)
      throw ComError(com::E_INVALIDARG,
                     "graphic " + std::to_string(graphic->ID()) + " is not a tool set",
                     "CAMToolSet.Init");
    Unbind();
    g_ = graphic;
    return;
  }
  auto d = ActiveDrawing();
  if (!d) throw ComError(com::E_UNEXPECTED, "there is no active drawing", "CAMToolSet.Init");
  // The new graphic gets its name and machine keys before Unbind drops the old binding. An
  // exception in these steps therefore leaves the object as it was.
  auto made = d->AddFreeGraphic("GRAPHIC", 7);
  made->SetName(kToolSetName);
  CompleteMachineKeys(made);
  Unbind();
  g_ = made;
  made_ = true;
}

void CAMToolSetImpl::CompleteMachineKeys(const GraphicPtr& g) {
  // Defaults fill gaps only: a key already present keeps its value, so a second call changes
  // nothing.
  for (const auto& [name, value] : camprops::MachineKeyDefaults())
    if (!g->Properties().Has(name)) g->SetProperty(name, value);
}

std::string CAMToolSetImpl::Name() const {
  Variant v = ReadProperty(g_, key::CAM_Name);
  return v.IsEmpty() ? std::string() : v.ToString();
}

void CAMToolSetImpl::SetName(const std::string& name) {
  WriteProperty(g_, key::CAM_Name, Variant(name), "CAMToolSet.Name");
}

std::vector<GraphicPtr> CAMToolSetImpl::Tools() const {
  std::vector<GraphicPtr> out;
  // An unbound or deleted set has an empty list, so the count is 0 and the look-ups built on this
  // list find nothing.
  if (!IsLive(g_)) return out;
  // The order is that of the set's children, and an index counts live tools only. With the
  // children tool, circle, deleted tool, tool, the last one has index 1.
  for (const auto& c : g_->Graphics().All())
    if (!c->Deleted() && IsTool(c)) out.push_back(c);
  return out;
}

int32_t CAMToolSetImpl::ToolCount() const {
  return static_cast<int32_t>(Tools().size());
}

CAMToolPtr CAMToolSetImpl::GetToolByInd(int32_t index) const {
  auto tools = Tools();
  // Negative indices must be turned away before the cast to size_t, which would make -1 a huge
  // number.
  if (index < 0 || index >= static_cast<int32_t>(tools.size())) return nullptr;
  return BindTool(tools[static_cast<size_t>(index)]);
}

CAMToolPtr CAMToolSetImpl::GetToolByID(int32_t id) const {
  for (const auto& t : Tools())
    if (t->ID() == id) return BindTool(t);
  return nullptr;
}

CAMToolPtr CAMToolSetImpl::GetToolByPosition(int32_t position) const {
  // A tool without a readable number compares unequal to every position, even 0. When two tools
  // share a number, the first in the list is returned.
  for (const auto& t : Tools())
    if (ToolNumberOf(t) == position) return BindTool(t);
  return nullptr;
}

CAMToolPtr CAMToolSetImpl::GetSelectedTool() const {
  // Callers must tell three results apart: null for a set that is not live, a bound tool (the
  // first flagged 1, or else the first in the list), and an unbound CAMTool when a live set is
  // empty.
  if (!IsLive(g_)) return nullptr;
  auto tools = Tools();
  for (const auto& t : tools)
    if (ReadInt(t, key::Selected) == 1) return BindTool(t);
  if (!tools.empty()) return BindTool(tools.front());
  return std::make_shared<CAMToolImpl>();
}

void CAMToolSetImpl::AddTool(const CAMToolPtr& tool) {
  constexpr const char* kWho = "CAMToolSet.AddTool";
  RequireLive(g_, kWho);
  GraphicPtr t = tool ? tool->GetGraphic() : nullptr;
  RequireLive(t, kWho);
  if (t->Drawing() != g_->Drawing())
    throw ComError(com::E_INVALIDARG, "the tool belongs to another drawing", kWho);
  // A tool already in this set returns before an undo scope is opened.
  if (t->Parent() == g_) return;
  auto old = t->Parent();
  // The flag is true when the set or the tool's old parent is not free. Moving a parentless tool
  // into a free set passes false. The set, the old parent and the tool are all recorded before
  // AddGraphic changes them.
  UndoScope undo(*g_->Drawing(), !g_->IsFree() || (old && !old->IsFree()));
  undo.Modified(g_);
  if (old) undo.Modified(old);
  undo.Modified(t);
  g_->Graphics().AddGraphic(t);
  undo.Commit();
}

void CAMToolSetImpl::Clear() {
  RequireLive(g_, "CAMToolSet.Clear");
  auto tools = Tools();
  if (tools.empty()) return;
  UndoScope undo(*g_->Drawing(), !g_->IsFree());
  undo.Modified(g_);
  // Tools returned its own vector, so deleting graphics does not disturb this loop. Children that
  // are not tools stay in the set.
  for (const auto& t : tools) t->Delete();
  undo.Commit();
}

void CAMToolSetImpl::Delete() {
  RequireLive(g_, "CAMToolSet.Delete");
  UndoScope undo(*g_->Drawing());
  // The deletion is recorded before it is carried out, and Commit comes last, so it is not reached
  // if Delete throws.
  undo.Deleted(g_);
  g_->Delete();
  undo.Commit();
}

bool CAMToolSetImpl::SelectTool(const GraphicPtr& tool) {
  // The SelectToolBy methods pass null when their look-up finds nothing. The result is then false
  // and the present selection stays.
  if (!tool) return false;
  // Each tool is written, 1 for the chosen one and 0 for the others, so an earlier selection does
  // not remain beside the new one.
  for (const auto& t : Tools()) t->SetProperty(key::Selected, Variant(int32_t{t == tool ? 1 : 0}));
  return true;
}

bool CAMToolSetImpl::SelectToolByInd(int32_t index) {
  auto t = GetToolByInd(index);
  return SelectTool(t ? t->GetGraphic() : nullptr);
}

bool CAMToolSetImpl::SelectToolByID(int32_t id) {
  auto t = GetToolByID(id);
  return SelectTool(t ? t->GetGraphic() : nullptr);
}

bool CAMToolSetImpl::SelectToolByPosition(int32_t position) {
  auto t = GetToolByPosition(position);
  return SelectTool(t ? t->GetGraphic() : nullptr);
}

Variant CAMToolSetImpl::GetPropertyByName(std::string_view name) const {
  com::FaultPoint("store read");
  // Without a graphic, two control keys are still answered from the registry and every other name
  // is empty. These two comparisons are case-sensitive, unlike the one in ToolSetKey.
  if (!g_) {
    if (name == key::CAM_CNCControl) return Variant(camprops::RegistryCncControl());
    if (name == key::CAM_CNCControlKind) return Variant(camprops::RegistryCncControlKind());
    return {};
  }
  return ReadProperty(g_, ToolSetKey(name));
}

bool CAMToolSetImpl::SetPropertyByName(std::string_view name, const Variant& value) {
  constexpr const char* kWho = "CAMToolSet.SetPropertyByName";
  if (EqualsNoCase(name, "Layer"))
    throw ComError(com::E_ACCESSDENIED, "the tool set stays on the layer CAMCnc", kWho);
  return WriteProperty(g_, ToolSetKey(name), value, kWho);
}

// ---- CAMGCodeUnit ----------------------------------------------------------------------
bool CAMGCodeUnitImpl::SetPropertyByName(std::string_view name, const Variant& value) {
  constexpr const char* kWho = "CAMGCodeUnit.SetPropertyByName";
  // Unlike the tool set, the unit does not redirect its name to another key; writing it is refused
  // in any letter case.
  if (EqualsNoCase(name, "Layer") || EqualsNoCase(name, key::Name))
    throw ComError(com::E_ACCESSDENIED, "the G-code unit keeps its name and layer", kWho);
  return WriteProperty(g_, name, value, kWho);
}

// ---- CAMTool -------------------------------------------------------------------------
void CAMToolImpl::Init(const GraphicPtr& graphic) {
  if (graphic) {
    if (!IsLive(graphic) || !IsTool(graphic))
      throw ComError(com::E_INVALIDARG,
                     "graphic " + std::to_string(graphic->ID()) + " is not a tool", "CAMTool.Init");
    Unbind();
    g_ = graphic;
    return;
  }
  // Having no active drawing is not an error here, unlike in CAMToolSet.Init: the object drops its
  // old graphic and stays unbound.
  Unbind();
  auto d = ActiveDrawing();
  if (!d) return;
  g_ = d->AddFreeGraphic("GRAPHIC", 7);
  made_ = true;
  g_->SetName(kToolInfo);
  // IsTool looks at this property and not at the name. Without it, Tools would skip the graphic
  // and a later Init would refuse it.
  g_->SetProperty(key::Info, Variant(kToolInfo));
}

std::string CAMToolImpl::Name() const {
  return IsLive(g_) ? g_->Name() : std::string();
}

void CAMToolImpl::SetName(const std::string& name) {
  RequireLive(g_, "CAMTool.Name");
  g_->SetName(name);
}

void CAMToolImpl::SetID(int32_t id) {
  // Zero is ignored even on an unbound tool, because this test comes before RequireLive.
  if (id == 0) return;
  RequireLive(g_, "CAMTool.ID");
  if (id == g_->ID()) return;
  if (!g_->Drawing()->ChangeGraphicID(g_, id))
    throw ComError(com::E_INVALIDARG, "the ID " + std::to_string(id) + " is in use", "CAMTool.ID");
}

int32_t CAMToolImpl::Position() const {
  return ReadInt(g_, key::ToolNumber);
}

void CAMToolImpl::SetPosition(int32_t position) {
  WriteProperty(g_, key::ToolNumber, Variant(position), "CAMTool.Position");
}

std::string CAMToolImpl::TableName() const {
  Variant v = ReadProperty(g_, key::CAM_ToolDBTable);
  return v.IsEmpty() ? std::string() : v.ToString();
}

std::vector<std::string> CAMToolImpl::OrderedNames() const {
  std::vector<std::string> names;
  if (!IsLive(g_)) return names;
  const auto& props = g_->Properties();
  // Known keys come first, in table order, and only when present. The graphic's name is held
  // outside its properties, so it needs its own test. Remaining properties follow unless they
  // match a listed name without regard to case.
  for (const char* k : camprops::ToolKeys())
    if (props.Has(k) || (EqualsNoCase(k, key::Name) && !g_->Name().empty())) names.emplace_back(k);
  for (const auto& entry : props.Entries()) {
    const std::string& name = entry.first;
    bool listed = std::any_of(names.begin(), names.end(),
                              [&](const std::string& n) { return EqualsNoCase(n, name); });
    if (!listed) names.push_back(name);
  }
  return names;
}

int32_t CAMToolImpl::GetPropNames(Variant& names) const {
  std::vector<Variant> out;
  for (auto& n : OrderedNames()) out.emplace_back(std::move(n));
  int32_t count = static_cast<int32_t>(out.size());
  names = Variant(std::move(out));
  return count;
}

int32_t CAMToolImpl::GetProps(Variant& values) const {
  std::vector<Variant> out;
  // Values line up with GetPropNames because both walk OrderedNames. A property added or removed
  // between the two calls shifts the pairs.
  for (const auto& n : OrderedNames()) out.push_back(ReadProperty(g_, n));
  int32_t count = static_cast<int32_t>(out.size());
  values = Variant(std::move(out));
  return count;
}

void CAMToolImpl::SetProps(int32_t count, const Variant& names, const Variant& values) {
  RequireLive(g_, "CAMTool.SetProps");
  if (!names.IsArray() || !values.IsArray()) return;
  // The shortest of the three wins: count 5 with 3 names and 4 values writes 3. A negative count
  // is raised to 0 before the cast, which would otherwise make it huge.
  size_t n = std::min(
      {static_cast<size_t>(std::max(count, 0)), names.ArrayRef().size(), values.ArrayRef().size()});
  // One refused property does not stop the others; the first refusal is raised once they
  // are written, so that the caller learns that the tool does not hold what it gave.
  std::optional<ComError> refused;
  for (size_t i = 0; i < n; ++i) {
    try {
      SetPropByName(names.ArrayRef()[i].ToString(), values.ArrayRef()[i]);
    } catch (const ComError& e) {
      if (!refused) refused = e;
    }
  }
  if (refused) throw *refused;
}

void CAMToolImpl::SetPropByName(std::string_view name, const Variant& value) {
  WriteProperty(g_, name, value, "CAMTool.SetPropByName");
}

bool CAMToolImpl::CanDo(std::string_view operation) const {
  if (!IsLive(g_)) return false;
  Variant sub = ReadProperty(g_, key::CAM_ToolSubType);
  if (!sub.IsString() || sub.StringRef().empty()) return false;
  auto answer = camprops::ToolCanDo(operation, sub.StringRef());
  // No answer means an unknown operation, which is shown to the user. A known operation that does
  // not suit the tool returns false without a message.
  if (!answer) {
    ShowStoreMessage("Unknown operation: " + std::string(operation), "NcJobStore.CAMTool_CanDo");
    return false;
  }
  return *answer;
}

}  // namespace jobstore
