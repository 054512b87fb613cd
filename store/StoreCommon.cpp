#include <charconv>

#include "MessageSink.h"
#include "ObjectFactory.h"
#include "StoreImpl.h"

namespace jobstore {

using com::ComError;
using com::Variant;

bool IsLive(const GraphicPtr& g) {
  return g && g->InDrawing() && !g->Deleted();
}

bool IsTopLevel(const GraphicPtr& g, std::string_view method) {
  return IsLive(g) && !g->IsFree() && !g->Parent() && g->RegenMethod() == method;
}

void ForEachTopLevel(const host::Drawing& d, std::string_view method,
                     const std::function<bool(const GraphicPtr&)>& f) {
  for (const auto& g : d.Graphics().All())
    if (!g->Deleted() && g->RegenMethod() == method && !f(g)) return;
}

std::vector<GraphicPtr> TopLevel(const host::Drawing& d, std::string_view method) {
  std::vector<GraphicPtr> out;
  ForEachTopLevel(d, method, [&](const GraphicPtr& g) {
    out.push_back(g);
    return true;
  });
  return out;
}

GraphicPtr TopLevelAt(const host::Drawing& d, std::string_view method, int32_t index) {
  if (index < 0) return nullptr;
  GraphicPtr found;
  int32_t i = 0;
  ForEachTopLevel(d, method, [&](const GraphicPtr& g) {
    if (i++ == index) found = g;
    return !found;
  });
  return found;
}

int32_t TopLevelCount(const host::Drawing& d, std::string_view method) {
  int32_t n = 0;
  ForEachTopLevel(d, method, [&](const GraphicPtr&) {
    ++n;
    return true;
  });
  return n;
}

int32_t JobIndex(const GraphicPtr& g, std::string_view method) {
  if (!IsTopLevel(g, method)) return -1;
  int32_t i = 0, found = -1;
  ForEachTopLevel(*g->Drawing(), method, [&](const GraphicPtr& x) {
    if (x == g) found = i;
    ++i;
    return found < 0;
  });
  return found;
}

GraphicPtr FindCncGraphic(const host::Drawing& d, std::string_view name) {
  for (const auto& g : d.Graphics().All())
    if (!g->Deleted() && g->Name() == name && g->Layer() == camprops::CncLayer()) return g;
  return nullptr;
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
  if (!v.IsEmpty()) {
    try {
      return v.ToI4();
    } catch (const ComError&) {
    }
  }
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
    } catch (...) {
    }
  }
}

void UndoScope::Commit() {
  done_ = true;
  if (own_) record_->Close();
}

// ---- Properties ------------------------------------------------------------------------
Variant ReadProperty(const GraphicPtr& g, std::string_view name) {
  if (!IsLive(g)) return {};
  try {
    return g->GetProperty(name);
  } catch (const ComError&) {
    return {};
  }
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
  Variant stored = camprops::ToStoredValue(name, value);
  return g->SetProperty(name, stored);
}

int32_t ReadInt(const GraphicPtr& g, std::string_view name, int32_t def) {
  Variant v = ReadProperty(g, name);
  if (v.IsEmpty()) return def;
  try {
    return v.ToI4();
  } catch (const ComError&) {
    return def;
  }
}

bool ReadBool(const GraphicPtr& g, std::string_view name) {
  Variant v = ReadProperty(g, name);
  try {
    return !v.IsEmpty() && v.ToBool();
  } catch (const ComError&) {
    return false;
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
    } catch (...) {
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
