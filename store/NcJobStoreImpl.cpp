// The root object: parts, operations, the tool set, store-level keys, work offsets and
// undo records, answered from the active drawing at each call.
#include <charconv>
#include <cmath>
#include <functional>

#include "HitTest.h"
#include "MessageSink.h"
#include "ObjectFactory.h"
#include "Settings.h"
#include "StoreImpl.h"
#include "TryConvert.h"

namespace jobstore {

using com::ComError;
using com::Variant;
namespace key = camprops::key;

namespace {

constexpr const char* kGetTitle = "NcJobStore.GetPropertyByName";
constexpr const char* kSetTitle = "NcJobStore.SetPropertyByName";

// The graphic a position argument names: an operation, a part, a graphic or nothing.
GraphicPtr GraphicOfArgument(const Variant& v) {
  if (!v.IsObject()) return nullptr;
  auto obj = v.ToObject();
  if (auto g = std::dynamic_pointer_cast<host::Graphic>(obj)) return g;
  if (auto bs = std::dynamic_pointer_cast<CAMBlockSet>(obj)) return bs->GetGraphic();
  if (auto p = std::dynamic_pointer_cast<CAMPart>(obj)) return p->GetGraphic();
  return nullptr;
}

// The index in the drawing's graphics a position argument stands for, or -1 when it is
// not given (missing, nothing, or no live top-level graphic of this drawing).
int32_t PositionOf(const host::Drawing& d, const Variant& v) {
  if (v.IsEmpty() || v.IsNull()) return -1;
  int32_t count = d.Graphics().Count();
  if (v.IsObject()) {
    GraphicPtr g = GraphicOfArgument(v);
    if (!IsLive(g) || g->Drawing().get() != &d || g->Parent() || g->IsFree()) return -1;
    return g->Index();
  }
  try {
    int32_t i = v.ToI4();
    if (count == 0) return -1;
    return std::clamp(i, 0, count - 1);
  } catch (const ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return -1;  // a position that is no number is none given
  }
}

// Where a new top-level graphic goes: before `before`, after `after`, else after the
// graphic `fallback` gives (asked only then: finding it may walk the job), else at the
// end (-1).
int32_t InsertionIndex(const host::Drawing& d, const Variant& before, const Variant& after,
                       const std::function<GraphicPtr()>& fallback) {
  int32_t b = PositionOf(d, before);
  if (b >= 0) return b;
  int32_t a = PositionOf(d, after);
  if (a >= 0) return a + 1;
  GraphicPtr g = fallback();
  if (IsLive(g) && !g->Parent() && !g->IsFree()) return g->Index() + 1;
  return -1;
}

void AddToNamedSet(host::Drawing& d, const char* name, const GraphicPtr& g) {
  auto set = d.GraphicSets().Add(name);
  if (!set->Holds(*g)) set->AddGraphic(g);
}

// "x y z": up to three numbers separated by blanks, missing ones 0.
bool ParseOffset(std::string_view text, double out[3]) {
  out[0] = out[1] = out[2] = 0;
  int n = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos >= text.size()) break;
    size_t end = pos;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    if (n == 3 || !com::ParseDouble(text.substr(pos, end - pos), out[n])) return false;
    ++n;
    pos = end;
  }
  return true;
}

std::string ShortestText(double v) {
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, p);
}

// Creates an object the store needs through the factory; a missing one raises a
// ComError that names it.
std::shared_ptr<com::Object> CreateNamed(const char* name, const char* progIdForMessage) {
  try {
    auto obj = com::ObjectFactory::Instance().Create(name);
    if (!obj) throw ComError(com::E_FAIL, "");
    return obj;
  } catch (const ComError& e) {
    throw ComError(e.Hr() == com::REGDB_E_CLASSNOTREG ? e.Hr() : com::E_FAIL,
                   std::string(progIdForMessage) + " cannot be created: " + e.Description(),
                   progIdForMessage);
  }
}

// A one-dimensional array of exactly (value, boolean): the value and whether the write
// goes into the open undo record.
std::pair<Variant, bool> UnpackUndoPair(const Variant& value) {
  // The flag is a boolean; callers that write it as the number 1 mean the same. No
  // store-level key takes an array, so the pair cannot be mistaken for a value.
  if (!value.IsArray() || value.ArrayRef().size() != 2 || value.ArrayRef()[0].IsArray())
    return {value, false};
  const Variant& flag = value.ArrayRef()[1];
  if (flag.Type() != com::VarType::Bool && flag.Type() != com::VarType::I2 &&
      flag.Type() != com::VarType::I4)
    return {value, false};
  return {value.ArrayRef()[0], flag.ToI4() != 0};
}

}  // namespace

// ---- Parts ---------------------------------------------------------------------------
int32_t NcJobStoreImpl::GetPartsCount() const {
  auto d = ActiveDrawing();
  return d ? TopLevelCount(*d, kPartMethod) : 0;
}

CAMPartPtr NcJobStoreImpl::GetPartByInd(int32_t index) const {
  auto d = ActiveDrawing();
  return d ? BindPart(TopLevelAt(*d, kPartMethod, index)) : nullptr;
}

CAMPartPtr NcJobStoreImpl::GetPartByID(int32_t id) const {
  auto d = ActiveDrawing();
  if (!d) return nullptr;
  auto g = d->GraphicByID(id);
  return IsTopLevel(g, kPartMethod) ? BindPart(g) : nullptr;
}

CAMPartPtr NcJobStoreImpl::GetSelectedPart() const {
  // No selected part it can find: callers refuse a job without one. A part that cannot be
  // read fails with its cause.
  auto d = ActiveDrawing();
  return d ? BindPart(SelectedPartGraphic(*d)) : nullptr;
}

bool NcJobStoreImpl::SelectPartByID(int32_t id, bool flag) {
  auto part = GetPartByID(id);
  if (!part) return false;
  auto d = ActiveDrawing();
  // Choosing the part that is already the active one changes nothing: writing its mark again
  // would mark the drawing changed each time a command's panel shows the current part.
  const auto mark = [](const GraphicPtr& g, int32_t on) {
    const host::Properties& p = g->Properties();
    if (p.Has(key::CAM_PartActive)) {
      const Variant now = p.Get(key::CAM_PartActive);
      if (now.IsInteger() && now.ToI4() == on) return true;
    }
    return g->SetProperty(key::CAM_PartActive, Variant(on));
  };
  if (!flag) return mark(part->GetGraphic(), 0);
  for (const auto& g : TopLevel(*d, kPartMethod)) mark(g, g->ID() == id ? 1 : 0);
  return true;
}

CAMPartPtr NcJobStoreImpl::InsertPart(const CAMPartPtr& part, const Variant& before,
                                      const Variant& after) {
  auto d = ActiveDrawing();
  if (!d || !part) return nullptr;
  GraphicPtr g = part->GetGraphic();
  if (!g || !g->IsFree() || g->Drawing() != d || g->Deleted() || g->RegenMethod() != kPartMethod)
    throw ComError(com::E_INVALIDARG,
                   "the part is not a new part of the active drawing (made by CAMPart.Init)",
                   "NcJobStore.InsertPart");
  AddCamLayers(*d);
  int32_t index = InsertionIndex(*d, before, after, [&]() -> GraphicPtr {
    const int32_t parts = TopLevelCount(*d, kPartMethod);
    return parts > 0 ? TopLevelAt(*d, kPartMethod, parts - 1) : nullptr;
  });
  UndoScope undo(*d);
  d->Graphics().AddGraphic(g, index);
  g->SetLayer(camprops::PartsLayer());
  AddToNamedSet(*d, kPartsSet, g);
  CAMPartImpl::BuildBlank(g, nullptr);
  undo.Added(g);
  undo.Commit();
  return part;
}

// ---- Operations ------------------------------------------------------------------------
int32_t NcJobStoreImpl::GetBlockSetsCount() const {
  auto d = ActiveDrawing();
  return d ? TopLevelCount(*d, kOperationMethod) : 0;
}

CAMBlockSetPtr NcJobStoreImpl::GetBlockSetByInd(int32_t index) const {
  auto d = ActiveDrawing();
  return d ? BindBlockSet(TopLevelAt(*d, kOperationMethod, index)) : nullptr;
}

int32_t NcJobStoreImpl::GetBlockSetsByInd(int32_t start, int32_t end, Variant& blockSets) const {
  std::vector<Variant> out;
  auto d = ActiveDrawing();
  if (d) {
    auto ops = TopLevel(*d, kOperationMethod);
    int32_t last = std::min<int32_t>(end, static_cast<int32_t>(ops.size()) - 1);
    for (int32_t i = std::max(start, 0); i <= last; ++i)
      out.emplace_back(std::static_pointer_cast<com::Object>(BindBlockSet(ops[i])));
  }
  int32_t n = static_cast<int32_t>(out.size());
  blockSets = Variant(std::move(out));
  return n;
}

CAMBlockSetPtr NcJobStoreImpl::GetBlockSetByID(int32_t id) const {
  auto d = ActiveDrawing();
  if (!d) return nullptr;
  auto g = d->GraphicByID(id);
  return IsTopLevel(g, kOperationMethod) ? BindBlockSet(g) : nullptr;
}

CAMBlockSetPtr NcJobStoreImpl::GetBlockSetFromPoint(const std::shared_ptr<host::View>& view,
                                                    double x, double y, Variant*) const {
  auto d = ActiveDrawing();
  if (!d || !view) return nullptr;
  GraphicPtr hit = host::HitTest(*d, *view, x, y);
  for (GraphicPtr g = hit; g; g = g->Parent())
    if (IsTopLevel(g, kOperationMethod)) return BindBlockSet(g);
  return nullptr;
}

CAMBlockSetPtr NcJobStoreImpl::GetSelectedBlockSet() const {
  auto d = ActiveDrawing();
  if (!d) return nullptr;
  return BindBlockSet(SelectedOperationGraphic(*d));
}

bool NcJobStoreImpl::SelectBlockSetByID(int32_t id, const Variant& state) {
  int32_t value = 0;
  if (state.Type() == com::VarType::Bool) {
    value = state.ToBool() ? 1 : 0;
  } else {
    try {
      value = state.ToI4();
    } catch (const ComError& e) {
      if (!com::IsConversionFailure(e)) throw;
      value = 2;  // no number: refused below as a state that is none of the three
    }
    if (value == -1) value = 1;
  }
  if (value != 0 && value != 1 && value != 3)
    throw ComError(com::E_INVALIDARG,
                   "an operation's selection state is 0, 1 or 3, not " + state.ToString(),
                   "NcJobStore.SelectBlockSetByID");
  auto bs = GetBlockSetByID(id);
  if (!bs) return false;
  GraphicPtr g = bs->GetGraphic();
  const bool changed = ReadInt(g, key::CAM_BlockSetActive) != value ||
                       !g->GetProperty(key::CAM_BlockSetActive).IsNumeric();
  const SelectionFlagWrite selection(g);
  g->SetProperty(key::CAM_BlockSetActive, Variant(value));
  selection.Written();
  // The operation's display follows its highlight at once.
  if (changed) RegenerateDisplay(g);
  g->Redraw();
  return true;
}

bool NcJobStoreImpl::SelectBlockSetByInd(int32_t index, const Variant& state) {
  auto bs = GetBlockSetByInd(index);
  return bs ? SelectBlockSetByID(bs->ID(), state) : false;
}

bool NcJobStoreImpl::InsertBlockSet(const CAMBlockSetPtr& blockSet, const Variant& before,
                                    const Variant& after) {
  auto d = ActiveDrawing();
  if (!d || !blockSet) return false;
  GraphicPtr g = blockSet->GetGraphic();
  if (!g || !g->IsFree() || g->Drawing() != d || g->Deleted() ||
      g->RegenMethod() != kOperationMethod)
    return false;
  int32_t index = InsertionIndex(*d, before, after, [&] { return SelectedOperationGraphic(*d); });
  const SelectionAcrossInsert selection(*d);
  AddCamLayers(*d);
  UndoScope undo(*d);
  d->Graphics().AddGraphic(g, index);
  g->SetLayer(camprops::OperationsLayer());
  AddToNamedSet(*d, kBlockSetsSet, g);
  undo.Added(g);
  AttachTie(*d, g, g, kBlockSetTie);
  auto impl = std::dynamic_pointer_cast<CAMBlockSetImpl>(blockSet);
  if (impl)
    impl->LinkContours(&undo);
  else
    blockSet->LinkContours();
  RegenerateDisplay(g);
  undo.Commit();
  selection.Inserted(g);
  return true;
}

namespace {

// The material a removed milling operation cut goes back to its part's blank, so that the
// operations after it start from the stock they would have without it. Removing only
// marks the operation, and a mark calls no tie, so this is the one give-back. A lathe job
// keeps its stock chain in the operations' own "LastPartBlank": nothing is given back there.
void GiveMaterialBack(const host::Drawing& d, const CAMBlockSetPtr& bs) {
  GraphicPtr toolSet = FindCncGraphic(d, kToolSetName);
  if (ReadInt(toolSet, key::CAM_CNCControlKind, camprops::RegistryCncControlKind()) == 1) return;
  auto part = bs->GetPart();
  if (!part) return;
  try {
    part->AddBodyToPart(bs);
  } catch (const ComError& e) {
    // The boolean server is missing or refused the union: the blank stays as it was and
    // the operation goes all the same, and the user is told why the stock did not follow.
    ui::ShowStatus("The material of operation " + std::to_string(bs->ID()) +
                       " could not be given back to its part: " + com::CauseText(e),
                   "Removed material");
  }
}

}  // namespace

void NcJobStoreImpl::RemoveBlockSetByID(int32_t id) {
  auto bs = GetBlockSetByID(id);
  if (!bs) return;
  auto d = ActiveDrawing();
  GraphicPtr g = bs->GetGraphic();
  UndoScope undo(*d);
  // Entered before the give-back changes it: undo brings the operation back with its body.
  undo.Deleted(g);
  GiveMaterialBack(*d, bs);
  for (int32_t cid : ParseIdList(ReadProperty(g, key::CAM_CtrGrs).ToString())) {
    GraphicPtr c = d->GraphicByID(cid);
    if (!c) continue;
    auto ids = ParseIdList(ReadProperty(c, key::CAM_BlockSets).ToString());
    auto it = std::remove(ids.begin(), ids.end(), id);
    if (it == ids.end()) continue;
    ids.erase(it, ids.end());
    undo.Modified(c);
    c->SetProperty(key::CAM_BlockSets, Variant(JoinIdList(ids)));
  }
  // The operation stays in the set of operations, which passes over what carries the
  // deleted mark: the undo record puts back the graphic, not set memberships.
  undo.Deleted(g);
  g->SetDeleted(true);
  undo.Commit();
}

// ---- Tool set and G-code unit --------------------------------------------------------------
GraphicPtr NcJobStoreImpl::ToolSetGraphic(const host::Drawing& d) const {
  return FindCncGraphic(d, kToolSetName);
}

CAMToolSetPtr NcJobStoreImpl::GetToolSet() {
  // No tool set: callers refuse a job without one. A tool set that cannot be read or
  // completed fails with its cause.
  auto d = ActiveDrawing();
  if (!d) return nullptr;
  GraphicPtr g = ToolSetGraphic(*d);
  if (!g) return nullptr;
  CAMToolSetImpl::CompleteMachineKeys(g);
  auto ts = std::make_shared<CAMToolSetImpl>();
  ts->Bind(g);
  return ts;
}

int32_t NcJobStoreImpl::AddToolSet(const CAMToolSetPtr& toolSet) {
  constexpr const char* kWho = "NcJobStore.AddToolSet";
  auto d = ActiveDrawing();
  if (!d) throw ComError(com::E_UNEXPECTED, "there is no active drawing", kWho);
  GraphicPtr g = toolSet ? toolSet->GetGraphic() : nullptr;
  if (!g || !g->IsFree() || g->Drawing() != d || g->Deleted())
    throw ComError(com::E_INVALIDARG,
                   "the tool set is not a new tool set of the active drawing (made by "
                   "CAMToolSet.Init)",
                   kWho);
  if (ToolSetGraphic(*d)) throw ComError(com::E_FAIL, "the drawing already has a tool set", kWho);
  AddCamLayers(*d);
  UndoScope undo(*d);
  d->Graphics().AddGraphic(g);
  g->SetName(kToolSetName);
  g->SetLayer(camprops::CncLayer());
  undo.Added(g);
  if (!FindCncGraphic(*d, kGCodeUnitName)) {
    GraphicPtr unit = d->Graphics().Add(7);
    unit->SetName(kGCodeUnitName);
    unit->SetLayer(camprops::CncLayer());
    for (const auto& [name, value] : camprops::GCodeUnitDefaults(UnitsSystem(*d)))
      unit->SetProperty(name, value);
    undo.Added(unit);
  }
  undo.Commit();
  return g->ID();
}

CAMGCodeUnitPtr NcJobStoreImpl::GetGCodeUnit() const {
  auto d = ActiveDrawing();
  if (!d) return nullptr;
  GraphicPtr g = FindCncGraphic(*d, kGCodeUnitName);
  if (!g) return nullptr;
  auto u = std::make_shared<CAMGCodeUnitImpl>();
  u->Bind(g);
  return u;
}

int32_t NcJobStoreImpl::GetPartMaterialsList(Variant& names, Variant& minHB, Variant& maxHB,
                                             Variant& defHB) {
  std::vector<Variant> n, lo, hi, def;
  names = minHB = maxHB = defHB = Variant(std::vector<Variant>{});
  auto db = CreateNamed(kToolDbClsid, kToolDbProgId);
  db->Call("OpenDefaultDataBase");
  std::vector<Variant> first{Variant(), Variant()};
  db->Invoke("GetFirstStockMaterial", com::InvokeKind::Method, first);
  if (!first[0].IsArray()) return 0;
  const auto& fieldNames = first[0].ArrayRef();
  auto column = [&](const char* field) -> int {
    for (size_t i = 0; i < fieldNames.size(); ++i)
      if (fieldNames[i].IsString() && fieldNames[i].StringRef() == field)
        return static_cast<int>(i);
    throw ComError(com::E_FAIL, std::string("the stock materials have no field \"") + field + "\"",
                   kToolDbProgId);
  };
  int cName = column("DispType"), cMin = column("MinHB"), cMax = column("MaxHB"),
      cDef = column("DefaultHB");
  Variant row = first[1];
  // The walk ends when no row comes back; the bound guards against a server that never ends.
  for (int guard = 0; row.IsArray() && guard < 1000000; ++guard) {
    const auto& r = row.ArrayRef();
    auto at = [&](int c) { return c < static_cast<int>(r.size()) ? r[c] : Variant(); };
    n.emplace_back(at(cName).ToString());
    lo.emplace_back(at(cMin).ToDouble());
    hi.emplace_back(at(cMax).ToDouble());
    def.emplace_back(at(cDef).ToDouble());
    std::vector<Variant> next{Variant()};
    db->Invoke("GetNextStockMaterial", com::InvokeKind::Method, next);
    row = next[0];
  }
  int32_t count = static_cast<int32_t>(n.size());
  names = Variant(std::move(n));
  minHB = Variant(std::move(lo));
  maxHB = Variant(std::move(hi));
  defHB = Variant(std::move(def));
  return count;
}

// ---- Store-level keys ------------------------------------------------------------------
Variant NcJobStoreImpl::GetPropertyByName(std::string_view name) {
  auto d = ActiveDrawing();
  auto firstPart = [&]() -> GraphicPtr { return d ? TopLevelAt(*d, kPartMethod, 0) : nullptr; };
  if (name == key::CAM_UnitsSystem) return d ? Variant(UnitsSystem(*d)) : Variant();
  if (name == key::CAM_CNCControlKind) {
    GraphicPtr ts = d ? ToolSetGraphic(*d) : nullptr;
    Variant v = ReadProperty(ts, name);
    if (!v.IsEmpty()) return Variant(v.ToI4());
    return Variant(camprops::RegistryCncControlKind());
  }
  if (name == key::CAM_CNCControl) {
    GraphicPtr ts = d ? ToolSetGraphic(*d) : nullptr;
    Variant v = ReadProperty(ts, name);
    if (!v.IsEmpty()) return Variant(v.ToString());
    return Variant(camprops::RegistryCncControl());
  }
  if (name == key::CAM_OperationsCount) {
    GraphicPtr part = firstPart();
    if (!part) return Variant(int32_t{0});
    Variant v = ReadProperty(part, name);
    if (!v.IsEmpty()) return Variant(v.ToI4());
    Variant count(TopLevelCount(*d, kOperationMethod));
    part->SetProperty(name, count);
    return count;
  }
  if (name == key::CAM_WorkCoordOffsets) {
    auto generator = CreateNamed(kGCGeneratorProgId, kGCGeneratorProgId);
    std::vector<Variant> args{Variant()};
    generator->Invoke("GetGSystemWorkCoordOffsets", com::InvokeKind::Method, args);
    return args[0];
  }
  if (name == key::CAM_Create3DModel) return Variant(ReadBool(firstPart(), name));
  if (name == key::CAM_PartBlankBodyMaterial || name == key::CAM_AddDefLights)
    return ReadProperty(firstPart(), name);
  if (name == key::CAM_RenderType)
    return Variant(settings::GetString(settings::kCamKey, "RenderType", "OpenGL"));
  if (name == key::CAM_RenderMode)
    return Variant(settings::GetString(settings::kCamKey, "RenderMode", "Gouraud"));
  ShowStoreMessage("Unknown property: " + std::string(name), kGetTitle);
  return {};
}

bool NcJobStoreImpl::SetPropertyByName(std::string_view name, const Variant& packed) {
  auto [value, undoFlag] = UnpackUndoPair(packed);
  const bool recordInUndo = undoFlag;  // a binding, named again for the lambda below
  auto d = ActiveDrawing();
  auto record = [&](const GraphicPtr& g) {
    if (recordInUndo && g && d && d->IsUndoRecordOpen())
      d->OpenUndoRecord()->AddGraphic(g, host::UndoAction::Modified);
  };
  GraphicPtr firstPart = d ? TopLevelAt(*d, kPartMethod, 0) : nullptr;
  if (name == key::CAM_UnitsSystem || name == key::CAM_WorkCoordOffsets) return false;
  if (name == key::CAM_CNCControlKind || name == key::CAM_CNCControl) {
    GraphicPtr ts = d ? ToolSetGraphic(*d) : nullptr;
    if (!ts) return false;
    Variant stored = camprops::ToStoredValue(name, value);
    if (name == key::CAM_CNCControlKind && stored.ToI4() != 0 && stored.ToI4() != 1) return false;
    record(ts);
    return ts->SetProperty(name, stored);
  }
  if (name == key::CAM_OperationsCount) {
    if (!firstPart) return true;
    Variant stored = camprops::ToStoredValue(name, value);
    record(firstPart);
    return firstPart->SetProperty(name, stored);
  }
  if (name == key::CAM_Create3DModel) {
    if (!firstPart) return false;
    Variant stored = camprops::ToStoredValue(name, value);
    auto parts = TopLevel(*d, kPartMethod);
    for (const auto& p : parts) record(p);
    if (!firstPart->SetProperty(name, stored)) return false;
    for (const auto& p : parts) CAMPartImpl::BuildBlank(p, nullptr);
    return true;
  }
  if (name == key::CAM_PartBlankBodyMaterial || name == key::CAM_AddDefLights) {
    if (!firstPart) return false;
    Variant stored = camprops::ToStoredValue(name, value);
    record(firstPart);
    return firstPart->SetProperty(name, stored);
  }
  if (name == key::CAM_RenderType || name == key::CAM_RenderMode) {
    settings::SetString(settings::kCamKey,
                        name == key::CAM_RenderType ? "RenderType" : "RenderMode",
                        value.ToString());
    return true;
  }
  ShowStoreMessage("Unknown property: " + std::string(name), kSetTitle);
  return false;
}

// ---- Work offsets ------------------------------------------------------------------------
bool NcJobStoreImpl::GetWorkCoordOffset(std::string_view name, double& x, double& y,
                                        double& z) const {
  x = y = z = 0;
  auto d = ActiveDrawing();
  GraphicPtr ts = d ? ToolSetGraphic(*d) : nullptr;
  Variant v = ReadProperty(ts, name);
  if (v.IsEmpty()) return true;
  double xyz[3];
  if (!v.IsString() || !ParseOffset(v.StringRef(), xyz))
    throw ComError(com::DISP_E_TYPEMISMATCH,
                   "the work offset " + std::string(name) + " is not \"x y z\": \"" +
                       (v.IsString() ? v.StringRef() : std::string(Variant::TypeName(v.Type()))) +
                       "\"",
                   "NcJobStore.GetWorkCoordOffset");
  x = xyz[0];
  y = xyz[1];
  z = xyz[2];
  return true;
}

bool NcJobStoreImpl::SetWorkCoordOffset(std::string_view name, double x, double y, double z) {
  auto d = ActiveDrawing();
  GraphicPtr ts = d ? ToolSetGraphic(*d) : nullptr;
  if (!ts)
    throw ComError(com::E_FAIL, "the job has no tool set for the work offset " + std::string(name),
                   "NcJobStore.SetWorkCoordOffset");
  for (double v : {x, y, z})
    if (!std::isfinite(v))
      throw ComError(com::E_INVALIDARG, "a work offset must be a finite number",
                     "NcJobStore.SetWorkCoordOffset");
  Variant text(ShortestText(x) + " " + ShortestText(y) + " " + ShortestText(z));
  return ts->SetProperty(name, camprops::ToStoredValue(name, text));
}

// ---- Visibility ------------------------------------------------------------------------
void NcJobStoreImpl::ShowToolpath(bool show) {
  auto d = ActiveDrawing();
  if (!d) return;
  for (const auto& g : TopLevel(*d, kOperationMethod)) BindBlockSet(g)->ShowToolpath(show);
}

void NcJobStoreImpl::ShowRemovedMaterial(bool show) {
  auto d = ActiveDrawing();
  if (!d) return;
  for (const auto& g : TopLevel(*d, kOperationMethod)) BindBlockSet(g)->ShowRemovedMaterial(show);
}

// ---- Undo records ------------------------------------------------------------------------
std::shared_ptr<host::UndoRecord> NcJobStoreImpl::AddUndoRecord(std::string_view name) {
  auto d = ActiveDrawing();
  return d ? d->StartUndoRecord(name) : nullptr;
}

void NcJobStoreImpl::CloseUndoRecord(const std::shared_ptr<host::UndoRecord>& record) {
  if (record) record->Close();
}

void NcJobStoreImpl::DeleteUndoRecord(const std::shared_ptr<host::UndoRecord>& record) {
  if (record) record->Discard();
}

void NcJobStoreImpl::RevertUndoRecord(const std::shared_ptr<host::UndoRecord>& record) {
  if (record) record->Revert();
}

void NcJobStoreImpl::AddForModify(const std::shared_ptr<host::UndoRecord>& record,
                                  const GraphicPtr& g, GraphicPtr& copy) {
  RequireLive(g, "NcJobStore.UndoAddForModify");
  auto d = g->Drawing();
  auto rec = record ? record : d->StartUndoRecord("");
  rec->AddGraphic(g, host::UndoAction::Modified);
  copy = g->Duplicate();
  if (g->Index() >= 0) copy->SetIndex(g->Index() + 1);
  copy->SetDeleted(true);
  rec->AddGraphic(copy, host::UndoAction::Added);
  if (!record) rec->Close();
}

void NcJobStoreImpl::UndoAddBlockSetForModify(const std::shared_ptr<host::UndoRecord>& record,
                                              const CAMBlockSetPtr& blockSet, GraphicPtr& copy) {
  AddForModify(record, blockSet ? blockSet->GetGraphic() : nullptr, copy);
}

void NcJobStoreImpl::UndoAddPartForModify(const std::shared_ptr<host::UndoRecord>& record,
                                          const CAMPartPtr& part, GraphicPtr& copy) {
  AddForModify(record, part ? part->GetGraphic() : nullptr, copy);
}

}  // namespace jobstore
