// Parts and operations bound to their graphics.
#include <unordered_set>

#include "ObjectFactory.h"
#include "StoreImpl.h"
#include "TryConvert.h"

namespace jobstore {

using com::ComError;
using com::Variant;
namespace key = camprops::key;

namespace {

constexpr const char* kUpdateTitle = "NcJobStore.CAMBlockSet_Update";

// A graphic the object may bind to: a live graphic of that method, in the drawing's
// graphics or free.
bool Bindable(const GraphicPtr& g, std::string_view method) {
  return IsLive(g) && g->RegenMethod() == method && !g->Parent();
}

std::shared_ptr<host::Drawing> DrawingForNew(const char* who) {
  auto d = ActiveDrawing();
  if (!d) throw ComError(com::E_UNEXPECTED, "there is no active drawing", who);
  return d;
}

// The live children named `name`.
std::vector<GraphicPtr> ChildrenNamed(const GraphicPtr& g, std::string_view name) {
  std::vector<GraphicPtr> out;
  if (!g) return out;
  for (const auto& c : g->Graphics().All())
    if (!c->Deleted() && c->Name() == name) out.push_back(c);
  return out;
}

double ReadDouble(const GraphicPtr& g, std::string_view name) {
  Variant v = ReadProperty(g, name);
  try {
    return v.IsEmpty() ? 0.0 : v.ToDouble();
  } catch (const ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return 0.0;  // a value that is no number counts as none
  }
}

}  // namespace

// ---- CAMPart ---------------------------------------------------------------------------
void CAMPartImpl::Init(const GraphicPtr& graphic) {
  if (!graphic) {
    auto made = DrawingForNew("CAMPart.Init")->AddFreeGraphic(kPartMethod, 7);
    Unbind();
    g_ = made;
    made_ = true;
    return;
  }
  if (!Bindable(graphic, kPartMethod))
    throw ComError(com::E_INVALIDARG, "graphic " + std::to_string(graphic->ID()) + " is not a part",
                   "CAMPart.Init");
  Unbind();
  g_ = graphic;
}

std::string CAMPartImpl::Name() const {
  Variant v = ReadProperty(g_, key::CAM_PartName);
  return v.IsEmpty() ? std::string() : v.ToString();
}

void CAMPartImpl::SetName(const std::string& name) {
  SetPropertyByName(key::CAM_PartName, Variant(name));
}

bool CAMPartImpl::SetPropertyByName(std::string_view name, const Variant& value) {
  if (!WriteProperty(g_, name, value, "CAMPart.SetPropertyByName")) return false;
  if (name == key::CAM_PartName) g_->SetName(g_->GetProperty(name).ToString());
  return true;
}

namespace {
// The job's solid-model switch, kept on the first part (the part itself while it is the
// only one being set up).
bool Create3DModel(const host::Drawing& d, const GraphicPtr& part) {
  GraphicPtr first = TopLevelAt(d, kPartMethod, 0);
  return ReadBool(first ? first : part, key::CAM_Create3DModel);
}
}  // namespace

void CAMPartImpl::BuildBlank(const GraphicPtr& part, UndoScope*) {
  for (const auto& old : ChildrenNamed(part, "PartBlank")) {
    old->Redraw();
    old->Delete();
  }
  if (ReadInt(part, key::CAM_PartBlankBodyType) != 0) return;
  double x0 = ReadDouble(part, key::CAM_PartBlankBodyX0);
  double y0 = ReadDouble(part, key::CAM_PartBlankBodyY0);
  double z0 = ReadDouble(part, key::CAM_PartBlankBodyZ0);
  double length = ReadDouble(part, key::CAM_PartBlankBodyLength);
  double width = ReadDouble(part, key::CAM_PartBlankBodyWidth);
  double height = ReadDouble(part, key::CAM_PartBlankBodyHeight);
  auto d = part->Drawing();
  GraphicPtr ts = FindCncGraphic(*d, kToolSetName);
  bool lathe = ReadInt(ts, key::CAM_CNCControlKind, camprops::RegistryCncControlKind()) == 1;
  double y1 = lathe ? y0 + width / 2 : y0 + width;
  // The solid stock is a host graphic whose definition the solids layer turns into a body:
  // an extrusion along Z by the height (milling) or a full turn about the line y = Y0
  // (lathe), each holding the flat outline as its profile. A milling blank without height
  // has no volume, so it stays the flat outline.
  GraphicPtr blank;
  GraphicPtr outline;
  if (Create3DModel(*d, part) && (lathe || height != 0)) {
    blank = part->Graphics().Add(lathe ? "WFW40SPIN" : "WFW40EXTRUDE");
    auto& axis = blank->Vertices();
    axis.Add(x0, y0, z0, false);
    if (lathe)
      axis.Add(x0 + 1, y0, z0);
    else
      axis.Add(x0, y0, z0 + height);
    blank->SetProperty("Solid", Variant(int32_t{1}));
    outline = blank->Graphics().Add("WFW50Polyline");
  } else {
    blank = part->Graphics().Add("WFW50Polyline");
    outline = blank;
  }
  blank->SetName("PartBlank");
  blank->SetLayer(camprops::PartsLayer());
  auto& v = outline->Vertices();
  v.Add(x0, y0, z0, false);
  v.Add(x0 + length, y0, z0);
  v.Add(x0 + length, y1, z0);
  v.Add(x0, y1, z0);
  v.Add(x0, y0, z0);
  outline->SetClosed(true);
  blank->Draw();
}

bool CAMPartImpl::AddBodyToPart(const CAMBlockSetPtr& blockSet) {
  if (!IsLive(g_) || !blockSet) return false;
  GraphicPtr op = blockSet->GetGraphic();
  if (!IsLive(op)) return false;
  auto removed = ChildrenNamed(op, "RemovedMaterial");
  auto blanks = ChildrenNamed(g_, "PartBlank");
  if (removed.empty() || blanks.empty()) return false;
  auto d = g_->Drawing();
  std::shared_ptr<com::Object> server;
  try {
    server = com::ObjectFactory::Instance().Create(kBoolean3DProgId);
  } catch (const ComError& e) {
    throw ComError(e.Hr(), std::string(kBoolean3DProgId) + " cannot be created: " + e.Description(),
                   kBoolean3DProgId);
  }
  UndoScope undo(*d);
  undo.Modified(g_);
  undo.Modified(op);
  server->Put("SwitchA", Variant(true));
  server->Put("SwitchB", Variant(true));
  Variant result =
      server->Call("Union", {Variant(std::static_pointer_cast<com::Object>(blanks.front())),
                             Variant(std::static_pointer_cast<com::Object>(removed.front()))});
  auto solid = result.ToObjectAs<host::Graphic>();
  if (!solid || !solid->InDrawing() || solid->Drawing() != d)
    return false;  // reverted: nothing changes
  if (solid->Parent() != g_) g_->Graphics().AddGraphic(solid);
  solid->SetName("PartBlank");
  solid->SetLayer(camprops::PartsLayer());
  for (const auto& b : ChildrenNamed(g_, "PartBlank"))
    if (b != solid) b->Delete();
  for (const auto& r : ChildrenNamed(op, "RemovedMaterial")) r->Delete();
  undo.Commit();
  solid->Draw();
  return true;
}

void CAMPartImpl::ShowToolpath(bool show) {
  if (!IsLive(g_)) return;
  for (const auto& op : TopLevel(*g_->Drawing(), kOperationMethod)) {
    auto bs = BindBlockSet(op);
    auto part = bs->GetPart();
    if (part && part->ID() == ID()) bs->ShowToolpath(show);
  }
}

void CAMPartImpl::ShowRemovedMaterial(bool show) {
  if (!IsLive(g_)) return;
  for (const auto& op : TopLevel(*g_->Drawing(), kOperationMethod)) {
    auto bs = BindBlockSet(op);
    auto part = bs->GetPart();
    if (part && part->ID() == ID()) bs->ShowRemovedMaterial(show);
  }
}

// ---- CAMBlockSet -------------------------------------------------------------------------
void CAMBlockSetImpl::Init(const GraphicPtr& graphic) {
  if (!graphic) {
    auto d = DrawingForNew("CAMBlockSet.Init");
    d->GraphicSets().Add(kBlockSetsSet);
    auto made = d->AddFreeGraphic(kOperationMethod, 7);
    Unbind();
    g_ = made;
    made_ = true;
    return;
  }
  if (!Bindable(graphic, kOperationMethod))
    throw ComError(com::E_INVALIDARG,
                   "graphic " + std::to_string(graphic->ID()) + " is not an operation",
                   "CAMBlockSet.Init");
  Unbind();
  g_ = graphic;
}

int32_t CAMBlockSetImpl::Index() const {
  return JobIndex(g_, kOperationMethod);
}

void CAMBlockSetImpl::SetIndex(int32_t index) {
  constexpr const char* kWho = "CAMBlockSet.Index";
  RequireLive(g_, kWho);
  if (!IsTopLevel(g_, kOperationMethod))
    throw ComError(com::E_UNEXPECTED, "the operation is not in the job", kWho);
  auto d = g_->Drawing();
  GraphicPtr target = TopLevelAt(*d, kOperationMethod, index);
  if (!target)
    throw ComError(com::E_INVALIDARG,
                   "operation index " + std::to_string(index) + " is out of range", kWho);
  if (target == g_) return;
  UndoScope undo(*d);
  undo.Modified(g_);
  g_->SetIndex(target->Index());
  undo.Commit();
}

bool CAMBlockSetImpl::SetPropertyByName(std::string_view name, const Variant& value) {
  return WriteProperty(g_, name, value, "CAMBlockSet.SetPropertyByName");
}

bool CAMBlockSetImpl::AddContourGraphics(const std::shared_ptr<host::GraphicSet>& set) {
  if (!set || set->Count() == 0) return false;
  RequireLive(g_, "CAMBlockSet.AddContourGraphics");
  auto ids = ParseIdList(ReadProperty(g_, key::CAM_CtrGrs).ToString());
  std::unordered_set<int32_t> listed(ids.begin(), ids.end());
  for (const auto& c : set->Live())
    if (listed.insert(c->ID()).second) ids.push_back(c->ID());
  return g_->SetProperty(key::CAM_CtrGrs, Variant(JoinIdList(ids)));
}

Variant CAMBlockSetImpl::ContourIDs() const {
  auto ids = ParseIdList(ReadProperty(g_, key::CAM_CtrGrs).ToString());
  if (ids.empty()) return {};
  std::vector<Variant> out;
  for (int32_t id : ids) out.emplace_back(id);
  return Variant(std::move(out));
}

void CAMBlockSetImpl::SetContourIDs(const Variant& value) {
  if (!value.IsArray() || value.ArrayRef().empty()) return;
  RequireLive(g_, "CAMBlockSet.ContourIDs");
  std::vector<int32_t> ids;
  for (const auto& v : value.ArrayRef()) ids.push_back(v.ToI4());
  g_->SetProperty(key::CAM_CtrGrs, Variant(JoinIdList(ids)));
}

std::shared_ptr<host::GraphicSet> CAMBlockSetImpl::ContourGraphics() const {
  if (!IsLive(g_)) return nullptr;
  auto ids = ParseIdList(ReadProperty(g_, key::CAM_CtrGrs).ToString());
  if (ids.empty()) return nullptr;
  auto d = g_->Drawing();
  auto set = d->CreateGraphicSet();
  for (int32_t id : ids)
    if (auto c = d->GraphicByID(id)) set->AddGraphic(c);
  return set;
}

std::shared_ptr<host::Graphics> CAMBlockSetImpl::GetToolPathGraphics() const {
  auto t = ChildrenNamed(IsLive(g_) ? g_ : nullptr, "Trajectory");
  if (t.empty()) return nullptr;
  return std::shared_ptr<host::Graphics>(t.front(), &t.front()->Graphics());
}

void CAMBlockSetImpl::AddToolPathGraphic(const GraphicPtr& toolpath) {
  RequireLive(g_, "CAMBlockSet.AddToolPathGraphic");
  if (!toolpath)
    throw ComError(com::E_POINTER, "no toolpath graphic", "CAMBlockSet.AddToolPathGraphic");
  for (const auto& old : ChildrenNamed(g_, "Trajectory")) {
    if (old == toolpath) continue;
    old->Redraw();
    old->Delete();
  }
  const auto& children = toolpath->Graphics().All();
  auto first = std::find_if(children.begin(), children.end(), [](const GraphicPtr& c) {
    return !c->Deleted() && c->Vertices().Count() > 0;
  });
  if (first != children.end()) {
    const auto& v = (*first)->Vertices().Data().front();
    g_->SetProperty(key::XBase, Variant(v.x));
    g_->SetProperty(key::YBase, Variant(v.y));
    g_->SetProperty(key::ZBase, Variant(0.0));
    g_->SetReferenceVertex(host::Point3{v.x, v.y, 0});
  }
  toolpath->SetName("Trajectory");
  if (toolpath->Parent() != g_) g_->Graphics().AddGraphic(toolpath);
  bool shown = ReadInt(g_, key::ShowTrajectory, 1) != 0;
  toolpath->SetLayer(shown ? camprops::ToolPathsLayer() : camprops::HideToolPathsLayer());
  toolpath->Draw();
}

CAMPartPtr CAMBlockSetImpl::GetPart() const {
  // No part it can find: the engines name the missing part. A part that cannot be read
  // fails with its cause.
  if (!IsLive(g_)) return nullptr;
  auto d = g_->Drawing();
  int32_t id = ReadInt(g_, key::CAM_PartID);
  if (id == 0) return BindPart(SelectedPartGraphic(*d));
  GraphicPtr p = d->GraphicByID(id);
  return IsTopLevel(p, kPartMethod) ? BindPart(p) : nullptr;
}

namespace {

// The operation kinds that machine no contour of the drawing: their engines place the tool
// from their own values.
bool MachinesContours(const camprops::OperationTypeRow& row) {
  using camprops::OpKind;
  for (OpKind kind : {OpKind::LathePartOff, OpKind::LatheDrilling, OpKind::LatheThread})
    if (&row == &camprops::OperationOf(kind)) return false;
  return true;
}

std::string NoValueText(std::string_view type, std::string_view key) {
  return "The " + std::string(type) + " operation holds no value of " + std::string(key) +
         ": enter the value again.";
}

}  // namespace

std::optional<std::string> CAMBlockSetImpl::MissingValueRefusal() const {
  if (!IsLive(g_)) return std::nullopt;
  const Variant typeValue = ReadProperty(g_, key::OperationType);
  if (typeValue.IsEmpty()) {
    const Variant name = ReadProperty(g_, key::OperationGroupName);
    const std::string named =
        name.IsString() && !name.StringRef().empty() ? " \"" + name.StringRef() + "\"" : "";
    return "The operation" + named + " of ID " + std::to_string(g_->ID()) + " holds no value of " +
           key::OperationType + ".";
  }
  const std::string type = typeValue.IsString() ? typeValue.StringRef() : std::string();
  const auto* row = camprops::FindOperationType(type);
  if (!row) return std::nullopt;  // Update names the type that has no engine
  // The tool and the part are never the first of the job in place of the operation's own.
  for (const char* name : {key::ToolNumber, key::CAM_PartID})
    if (ReadProperty(g_, name).IsEmpty()) return NoValueText(type, name);
  if (MachinesContours(*row) && ReadProperty(g_, key::CAM_CtrGrs).IsEmpty())
    return NoValueText(type, key::CAM_CtrGrs);
  return std::nullopt;
}

std::optional<std::string> CAMBlockSetImpl::StoredReferenceRefusal() const {
  if (auto missing = MissingValueRefusal()) return missing;
  if (!IsLive(g_)) return std::nullopt;
  const Variant typeValue = ReadProperty(g_, key::OperationType);
  const std::string type = typeValue.IsString() ? typeValue.StringRef() : std::string();
  const auto* row = camprops::FindOperationType(type);
  if (!row || !MachinesContours(*row)) return std::nullopt;
  const Variant list = ReadProperty(g_, key::CAM_CtrGrs);
  std::string text;
  try {
    text = list.ToString();
  } catch (const ComError&) {
    return "The " + type + " operation cannot read its contour list " + key::CAM_CtrGrs + ".";
  }
  // Each entry names a graphic of the drawing: one that names none is refused, never left
  // out, as machining the others would cut part of the work as if it were all of it.
  auto d = g_->Drawing();
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find(':', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view part = std::string_view(text).substr(pos, end - pos);
    pos = end + 1;
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    if (part.empty()) continue;
    const auto ids = ParseIdList(part);
    const GraphicPtr contour = ids.size() == 1 ? d->GraphicByID(ids.front()) : nullptr;
    if (!contour || contour == g_)
      return "The " + type + " operation's contour list " + key::CAM_CtrGrs + " names graphic \"" +
             std::string(part) + "\", which is not in the drawing.";
  }
  return std::nullopt;
}

bool CAMBlockSetImpl::Update(bool bUpdToolPath, bool bUseUndo) {
  RequireLive(g_, "CAMBlockSet.Update");
  updateFailure_.reset();
  // Shown as it always was, and kept as the reason of the false answer.
  auto fail = [&](const std::string& text) {
    ShowStoreMessage(text, kUpdateTitle);
    updateFailure_ = com::Failure{com::E_FAIL, 0, text, kUpdateTitle};
    return false;
  };
  // What the drawing lacks stops the operation before its engine runs: kept on it as a
  // failed computation is, so that the tree and `kcam info` name it. (A contour deleted
  // while the operation stands leaves the list to its tie, which computes the operation
  // from the contours left; a drawing that names one in vain is refused where it is read:
  // StoredReferenceRefusal.)
  if (auto refusal = MissingValueRefusal()) {
    MarkUpdateFailure(*refusal);
    return fail(*refusal);
  }
  Variant typeValue = ReadProperty(g_, key::OperationType);
  std::string type = typeValue.IsString() ? typeValue.StringRef() : std::string();
  const auto* row = camprops::FindOperationType(type);
  if (!row) return fail("The operation type \"" + type + "\" has no operation engine.");
  std::shared_ptr<com::Object> engine;
  try {
    engine = com::ObjectFactory::Instance().Create(row->engineProgId);
  } catch (const ComError& e) {
    return fail("The engine " + std::string(row->engineProgId) + " of the operation type \"" + type +
                "\" cannot be created: " + e.Description());
  }
  // Entered in the open record (an edit's, or the one a program output reverts) before the
  // engine changes them, so that the record takes the operation and its part back as they
  // were, their toolpath and removed material under the numbers they had.
  if (IsLive(g_))
    if (auto record = g_->Drawing()->OpenUndoRecord()) {
      record->AddGraphic(g_, host::UndoAction::Modified);
      if (auto part = GetPart())
        if (GraphicPtr pg = part->GetGraphic(); IsLive(pg)) record->AddGraphic(pg, host::UndoAction::Modified);
    }
  bool ok = false;
  try {
    engine->Put("UseUndo", Variant(bUseUndo));
    Variant self(std::static_pointer_cast<com::Object>(shared_from_this()));
    ok = engine->Call("UpdateBlockSet", {self, Variant(bUpdToolPath)}).ToBool();
  } catch (const ComError& e) {
    // Only an engine that ran leaves the operation marked: one that cannot even be made
    // has changed nothing of it.
    const std::string text = "The engine " + std::string(row->engineProgId) + " failed: " + e.Description();
    MarkUpdateFailure(text);
    return fail(text);
  }
  if (!ok) {
    // The engine has shown its messages; the cause of a failed step comes with it.
    std::string cause, check;
    try {
      cause = engine->Get("LastFailure").ToString();
      // The check it showed is the mark's cause when it recorded none; the false answer's
      // reason stays what it recorded, as the user has read the check already.
      check = engine->Get("CheckFailure").ToString();
    } catch (const ComError& e) {
      // An engine outside the contract has no such names and gives no reason beyond its
      // messages; any other failure of the question is the cause there is.
      if (e.Hr() != com::DISP_E_UNKNOWNNAME && e.Hr() != com::DISP_E_MEMBERNOTFOUND &&
          cause.empty())
        cause = e.Description();
    }
    if (!cause.empty()) updateFailure_ = com::Failure{com::E_FAIL, 0, cause, row->engineProgId};
    MarkUpdateFailure(!cause.empty() ? cause
                      : !check.empty()
                          ? check
                          : std::string(camprops::OperationDisplayName(row->operationType)) +
                                " could not be computed from its contours and values");
    return false;
  }
  MarkUpdateFailure(std::string());
  if (IsLive(g_)) {
    RegenerateDisplay(g_);
    g_->Redraw();
  }
  if (auto part = GetPart()) part->GetGraphic()->Redraw();
  return true;
}

void CAMBlockSetImpl::LinkContours() {
  RequireLive(g_, "CAMBlockSet.LinkContours");
  UndoScope undo(*g_->Drawing());
  LinkContours(&undo);
  undo.Commit();
}

void CAMBlockSetImpl::LinkContours(UndoScope* undo) {
  auto d = g_->Drawing();
  for (int32_t cid : ParseIdList(ReadProperty(g_, key::CAM_CtrGrs).ToString())) {
    GraphicPtr c = d->GraphicByID(cid);
    if (!c || c == g_) continue;
    auto ids = ParseIdList(ReadProperty(c, key::CAM_BlockSets).ToString());
    bool listed = std::find(ids.begin(), ids.end(), g_->ID()) != ids.end();
    auto tie = d->TieSets().Item(c->ID(), g_->ID());
    bool tied = tie && tie->Server() == kContourTie && tie->Count() > 0;
    if (listed && tied) continue;
    if (undo) undo->Modified(c);
    if (!listed) {
      ids.push_back(g_->ID());
      c->SetProperty(key::CAM_BlockSets, Variant(JoinIdList(ids)));
    }
    if (!tied) AttachTie(*d, c, g_, kContourTie);
  }
}

namespace {

void MoveNamedChildren(const GraphicPtr& g, const char* child, const std::string& layer) {
  for (const auto& c : ChildrenNamed(g, child)) c->SetLayer(layer);
}

}  // namespace

void CAMBlockSetImpl::ShowToolpath(bool show) {
  RequireLive(g_, "CAMBlockSet.ShowToolpath");
  // A failed operation's toolpath is not what its values cut: it stays hidden until it is
  // computed again, while the switch keeps what the user asked for.
  const bool failed = g_->Properties().Has(key::CAM_UpdateFailure);
  MoveNamedChildren(g_, "Trajectory",
                    show && !failed ? camprops::ToolPathsLayer() : camprops::HideToolPathsLayer());
  g_->SetProperty(key::ShowTrajectory, Variant(int32_t{show ? 1 : 0}));
}

void CAMBlockSetImpl::MarkUpdateFailure(const std::string& cause) {
  if (!IsLive(g_)) return;
  const bool marked = g_->Properties().Has(key::CAM_UpdateFailure);
  if (cause.empty() && !marked) return;  // an operation in order keeps its saved bytes
  if (auto record = g_->Drawing()->OpenUndoRecord()) record->AddGraphic(g_, host::UndoAction::Modified);
  if (cause.empty()) {
    g_->Properties().Remove(key::CAM_UpdateFailure);
    const bool shown = ReadInt(g_, key::ShowTrajectory, 1) != 0;
    MoveNamedChildren(g_, "Trajectory", shown ? camprops::ToolPathsLayer() : camprops::HideToolPathsLayer());
  } else {
    g_->SetProperty(key::CAM_UpdateFailure, Variant(cause));
    MoveNamedChildren(g_, "Trajectory", camprops::HideToolPathsLayer());
  }
}

void CAMBlockSetImpl::ShowRemovedMaterial(bool show) {
  RequireLive(g_, "CAMBlockSet.ShowRemovedMaterial");
  MoveNamedChildren(g_, "RemovedMaterial",
                    show ? camprops::OperationsLayer() : camprops::Hide3DBodiesLayer());
  g_->SetProperty(key::ShowBody, Variant(int32_t{show ? 1 : 0}));
}

void CAMBlockSetImpl::ShowToolPathSegment(int32_t line, bool& result) {
  result = false;
  if (!IsLive(g_)) return;
  auto d = g_->Drawing();
  d->SetHighlight(nullptr);
  std::string prefix = std::to_string(line) + ":";
  for (const auto& traj : ChildrenNamed(g_, "Trajectory")) {
    for (const auto& seg : traj->Graphics().All()) {
      if (seg->Deleted()) continue;
      Variant info = seg->GetProperty(key::Info);
      if (!info.IsString()) continue;
      std::string_view text = info.StringRef();
      size_t pos = 0;
      while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view l = text.substr(pos, end - pos);
        if (l.substr(0, prefix.size()) == prefix) {
          d->SetHighlight(seg);
          result = true;
          return;
        }
        pos = end + 1;
      }
    }
  }
}

}  // namespace jobstore
