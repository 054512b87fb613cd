#include <array>
#include <charconv>
#include <unordered_map>

#include "Failure.h"
#include "MessageSink.h"
#include "ObjectFactory.h"
#include "StoreImpl.h"
#include "TryConvert.h"

namespace jobstore {

using com::ComError;
using com::Variant;

bool IsLive(const GraphicPtr& g) {
  return g && g->InDrawing() && !g->Deleted();
}

bool IsTopLevel(const GraphicPtr& g, std::string_view method) {
  return IsLive(g) && !g->IsFree() && !g->Parent() && g->RegenMethod() == method;
}

namespace {

// The live top-level graphics of one regeneration method in drawing order, built once per
// state of that method's graphics in the drawing's top-level collection: a look-up by place
// or a count is then no walk of every graphic, and the contours, markers and previews a
// command adds and removes leave the index of operations and parts standing. Undo and redo
// change the method's revision like any other change, so an index is never used for a
// state it was not built from.
struct TopLevelIndex {
  const host::Graphics* collection = nullptr;
  uint64_t revision = 0;  // the collection's revision of the method
  std::string method;
  std::vector<host::Graphic*> items;
  // Each graphic's place, made on the first question about one.
  mutable std::unordered_map<const host::Graphic*, int32_t> place;
};

std::shared_ptr<const TopLevelIndex> IndexOf(const host::Drawing& d, std::string_view method) {
  // A job asks about operations and parts in turn: a few indexes are kept.
  thread_local std::array<std::shared_ptr<const TopLevelIndex>, 4> cache;
  thread_local size_t next = 0;
  const host::Graphics& c = d.Graphics();
  const uint64_t revision = c.MethodRevision(method);
  for (const auto& e : cache)
    if (e && e->collection == &c && e->revision == revision && e->method == method) return e;
  auto index = std::make_shared<TopLevelIndex>();
  index->collection = &c;
  index->revision = revision;
  index->method = std::string(method);
  for (const auto& g : c.All())
    if (!g->Deleted() && g->RegenMethod() == method) index->items.push_back(g.get());
  cache[next++ % cache.size()] = index;
  return index;
}

}  // namespace

void ForEachTopLevel(const host::Drawing& d, std::string_view method,
                     const std::function<bool(const GraphicPtr&)>& f) {
  auto index = IndexOf(d, method);
  const host::Graphics& c = d.Graphics();
  for (host::Graphic* g : index->items) {
    // f may not change the graphics of the method; should it, the walk ends rather than
    // read a graphic that may be gone.
    if (c.MethodRevision(method) != index->revision || !f(g->Self())) return;
  }
}

std::vector<GraphicPtr> TopLevel(const host::Drawing& d, std::string_view method) {
  auto index = IndexOf(d, method);
  std::vector<GraphicPtr> out;
  out.reserve(index->items.size());
  for (host::Graphic* g : index->items) out.push_back(g->Self());
  return out;
}

GraphicPtr TopLevelAt(const host::Drawing& d, std::string_view method, int32_t index) {
  auto all = IndexOf(d, method);
  if (index < 0 || static_cast<size_t>(index) >= all->items.size()) return nullptr;
  return all->items[static_cast<size_t>(index)]->Self();
}

int32_t TopLevelCount(const host::Drawing& d, std::string_view method) {
  return static_cast<int32_t>(IndexOf(d, method)->items.size());
}

int32_t JobIndex(const GraphicPtr& g, std::string_view method) {
  if (!IsTopLevel(g, method)) return -1;
  auto index = IndexOf(*g->Drawing(), method);
  if (index->place.empty())
    for (size_t i = 0; i < index->items.size(); ++i)
      index->place.emplace(index->items[i], static_cast<int32_t>(i));
  auto it = index->place.find(g.get());
  return it == index->place.end() ? -1 : it->second;
}

GraphicPtr FindCncGraphic(const host::Drawing& d, std::string_view name) {
  for (const auto& g : d.Graphics().All())
    if (!g->Deleted() && g->Name() == name && g->Layer() == camprops::CncLayer()) return g;
  return nullptr;
}

namespace {

// The operations the last walk found selected, in job order, and the state of the job
// they were found in.
struct SelectionMemo {
  const host::Graphics* collection = nullptr;
  uint64_t operations = 0;  // the collection's revision of the operations
  uint64_t flags = 0;       // and of the selection flag
  std::vector<std::weak_ptr<host::Graphic>> selected;
};
thread_local SelectionMemo selectionMemo;

bool SelectionMemoHolds(const host::Graphics& c) {
  const SelectionMemo& m = selectionMemo;
  return m.collection == &c && m.operations == c.MethodRevision(kOperationMethod) &&
         m.flags == c.PropertyRevision(camprops::key::CAM_BlockSetActive);
}

bool IsSelectedFlag(const GraphicPtr& g) {
  const int32_t v = ReadInt(g, camprops::key::CAM_BlockSetActive);
  return v == 1 || v == -1;
}

}  // namespace

GraphicPtr SelectedOperationGraphic(const host::Drawing& d) {
  const host::Graphics& c = d.Graphics();
  SelectionMemo& memo = selectionMemo;
  if (SelectionMemoHolds(c)) {
    if (memo.selected.empty()) return nullptr;
    GraphicPtr g = memo.selected.front().lock();
    if (IsTopLevel(g, kOperationMethod) && IsSelectedFlag(g)) return g;
  }
  // Every selected one is noted, so that a later write of one flag needs no walk.
  std::vector<std::weak_ptr<host::Graphic>> selected;
  ForEachTopLevel(d, kOperationMethod, [&](const GraphicPtr& g) {
    if (IsSelectedFlag(g)) selected.push_back(g);
    return true;
  });
  memo = {&c, c.MethodRevision(kOperationMethod), c.PropertyRevision(camprops::key::CAM_BlockSetActive),
          std::move(selected)};
  return memo.selected.empty() ? nullptr : memo.selected.front().lock();
}

SelectionFlagWrite::SelectionFlagWrite(const GraphicPtr& op) : op_(op) {
  const auto d = op_ ? op_->Drawing() : nullptr;
  if (!d || !IsTopLevel(op_, kOperationMethod)) return;
  collection_ = &d->Graphics();
  kept_ = SelectionMemoHolds(*collection_);
  flags_ = collection_->PropertyRevision(camprops::key::CAM_BlockSetActive);
}

void SelectionFlagWrite::Written() const {
  SelectionMemo& memo = selectionMemo;
  // Only the flag of this one operation was written since the memo held.
  if (!kept_ || memo.collection != collection_ || memo.flags != flags_ ||
      memo.operations != collection_->MethodRevision(kOperationMethod) || !IsTopLevel(op_, kOperationMethod))
    return;
  std::erase_if(memo.selected, [&](const std::weak_ptr<host::Graphic>& w) {
    auto g = w.lock();
    return !g || g == op_;
  });
  if (IsSelectedFlag(op_)) {
    const int32_t at = JobIndex(op_, kOperationMethod);
    auto place = std::find_if(memo.selected.begin(), memo.selected.end(), [&](const std::weak_ptr<host::Graphic>& w) {
      return JobIndex(w.lock(), kOperationMethod) > at;
    });
    memo.selected.insert(place, op_);
  }
  memo.flags = collection_->PropertyRevision(camprops::key::CAM_BlockSetActive);
}

SelectionAcrossInsert::SelectionAcrossInsert(const host::Drawing& d)
    : collection_(d.Graphics()),
      kept_(SelectionMemoHolds(collection_)),
      count_(collection_.Count()),
      flags_(collection_.PropertyRevision(camprops::key::CAM_BlockSetActive)) {}

void SelectionAcrossInsert::Inserted(const GraphicPtr& op) const {
  // One graphic more and no flag written: the operations are those of before and `op`,
  // which, not selected, leaves the first selected one where it was.
  if (!kept_ || selectionMemo.collection != &collection_ || selectionMemo.flags != flags_ ||
      collection_.PropertyRevision(camprops::key::CAM_BlockSetActive) != flags_ ||
      collection_.Count() != count_ + 1 || !IsTopLevel(op, kOperationMethod) || IsSelectedFlag(op))
    return;
  selectionMemo.operations = collection_.MethodRevision(kOperationMethod);
}

GraphicPtr SelectedPartGraphic(const host::Drawing& d) {
  GraphicPtr first, active;
  ForEachTopLevel(d, kPartMethod, [&](const GraphicPtr& g) {
    if (!first) first = g;
    if (ReadInt(g, camprops::key::CAM_PartActive) != 0) active = g;
    return !active;
  });
  return active ? active : first;
}

void AddCamLayers(host::Drawing& d) {
  for (const auto& l : camprops::CamLayers())
    if (!d.Layers().Item(l.name)) d.Layers().Add(l.name, l.visible, l.selectable);
}

int32_t UnitsSystem(const host::Drawing& d) {
  Variant v = d.Properties().Get("$LUNITSYS");
  // A unit word that is no number: the unit's name below decides.
  if (!v.IsEmpty())
    if (auto system = com::TryChangeType(v, com::VarType::I4)) return system->ToI4();
  Variant unit = d.Properties().Get("LinearUnitName");
  if (unit.IsString() && (unit.StringRef() == "in" || unit.StringRef() == "\"")) return 1;
  return 2;
}

// Ties `subordinate` to `subject` through the server `progId` whether or not the server is
// registered yet: the tie sets are kept by ProgID and saved with the drawing.
void AttachTie(host::Drawing& d, const GraphicPtr& subject, const GraphicPtr& subordinate,
               const char* progId) {
  auto existing = d.TieSets().Item(subject->ID(), subordinate->ID());
  if (existing && existing->Server() == progId && existing->Count() > 0) return;
  auto set = d.TieSets().Ensure(subject->ID(), subordinate->ID(), progId);
  d.TieSets().Ensure(subordinate->ID(), subject->ID(), progId);
  if (com::ObjectFactory::Instance().IsRegistered(progId)) {
    if (auto* server = d.TieServer(progId))
      server->AddTie(d.Self(), subject->ID(), subordinate->ID(), 0);
  }
  if (set->Count() == 0) set->Add(progId, 0, Variant(int32_t{0}));
}

void RegenerateDisplay(const GraphicPtr& op) {
  if (!IsLive(op)) return;
  auto d = op->Drawing();
  if (auto record = d->OpenUndoRecord()) {
    record->AddGraphic(op, host::UndoAction::Modified);
    for (int32_t id : ParseIdList(ReadProperty(op, camprops::key::CAM_CtrGrs).ToString()))
      if (GraphicPtr c = d->GraphicByID(id); c && !c->Parent()) record->AddGraphic(c, host::UndoAction::Modified);
  }
  try {
    op->Update();
  } catch (const std::exception& e) {
    // The toolpath is computed and stored already: a display that cannot be refreshed
    // keeps its old pens and time, which the status line tells with why, and the operation
    // has not failed.
    ui::ShowStatus("The display of operation " + std::to_string(op->ID()) +
                       " could not be refreshed: " + com::FailureOf(e).Text(),
                   "Job");
  }
}

// ---- Undo ------------------------------------------------------------------------------
UndoScope::UndoScope(host::Drawing& d, bool record) {
  if (!record) return;
  record_ = d.OpenUndoRecord();
  if (!record_) {
    record_ = d.StartUndoRecord("");
    own_ = true;
  }
}

UndoScope::~UndoScope() {
  if (own_ && !done_ && record_ && record_->IsOpen()) {
    try {
      record_->Revert();
    } catch (const std::exception&) {
      // This runs while another failure leaves the scope, and that failure is what the
      // caller reports; a destructor cannot raise the revert's own error as well.
    }
  }
}

void UndoScope::Commit() {
  done_ = true;
  if (own_) record_->Close();
}

// ---- Properties ------------------------------------------------------------------------
Variant ReadProperty(const GraphicPtr& g, std::string_view name) {
  // A graphic no longer in the drawing reads as empty; a read that fails raises its cause.
  if (!IsLive(g)) return {};
  return g->GetProperty(name);
}

void RequireLive(const GraphicPtr& g, std::string_view who) {
  if (!g)
    throw ComError(com::E_UNEXPECTED, "the object is not bound to a graphic", std::string(who));
  if (!IsLive(g))
    throw ComError(com::E_UNEXPECTED,
                   "graphic " + std::to_string(g->ID()) + " is no longer in the drawing",
                   std::string(who));
}

bool WriteProperty(const GraphicPtr& g, std::string_view name, const Variant& value,
                   std::string_view who) {
  RequireLive(g, who);
  com::FaultPoint("store write");
  Variant stored = camprops::ToStoredValue(name, value);
  return g->SetProperty(name, stored);
}

int32_t ReadInt(const GraphicPtr& g, std::string_view name, int32_t def) {
  Variant v = ReadProperty(g, name);
  if (v.IsEmpty()) return def;
  try {
    return v.ToI4();
  } catch (const ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return def;  // a value that is no whole number counts as none
  }
}

bool ReadBool(const GraphicPtr& g, std::string_view name) {
  Variant v = ReadProperty(g, name);
  try {
    return !v.IsEmpty() && v.ToBool();
  } catch (const ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return false;  // a value that is no switch counts as off
  }
}

std::vector<int32_t> ParseIdList(std::string_view text) {
  std::vector<int32_t> ids;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find(':', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(pos, end - pos);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    int32_t id = 0;
    auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), id);
    // Graphic IDs are positive; anything else names no graphic.
    if (!part.empty() && ec == std::errc() && p == part.data() + part.size() && id > 0)
      ids.push_back(id);
    pos = end + 1;
  }
  return ids;
}

std::string JoinIdList(const std::vector<int32_t>& ids) {
  std::string s;
  for (int32_t id : ids) s += std::to_string(id) + ":";
  return s;
}

void DropIfUnused(GraphicPtr& g) {
  // The drawing's list of free graphics and this reference: nobody else can reach it.
  if (g && g->IsFree() && !g->Deleted() && g.use_count() == 2) {
    try {
      g->Delete();
    } catch (const std::exception&) {
      // A free graphic nobody can reach stays in the drawing's free list, where nothing
      // of the job refers to it.
    }
  }
  g.reset();
}

std::shared_ptr<host::Drawing> ActiveDrawing() {
  return host::Application::Instance()->ActiveDrawing();
}

void ShowStoreMessage(const std::string& text, const std::string& title) {
  ui::MessageBox(text, title, ui::Buttons::OK, ui::Icon::Warning);
}

CAMPartPtr BindPart(const GraphicPtr& g) {
  if (!g) return nullptr;
  auto p = std::make_shared<CAMPartImpl>();
  p->Bind(g);
  return p;
}

CAMBlockSetPtr BindBlockSet(const GraphicPtr& g) {
  if (!g) return nullptr;
  auto b = std::make_shared<CAMBlockSetImpl>();
  b->Bind(g);
  return b;
}

CAMToolPtr BindTool(const GraphicPtr& g) {
  if (!g) return nullptr;
  auto t = std::make_shared<CAMToolImpl>();
  t->Bind(g);
  return t;
}

}  // namespace jobstore
