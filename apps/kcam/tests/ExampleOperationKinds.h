#pragma once
// The operation kinds of the shipped examples, each alone in a copy of its example, and
// kcam gcode run in process on such a copy: what the in-process tests of every operation
// kind start from.
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Application.h"
#include "CAMProps.h"
#include "Drawing.h"
#include "Files.h"
#include "JobCommands.h"
#include "KcamRun.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"

namespace kcamtest {

inline std::shared_ptr<jobstore::NcJobStore> Store() {
  return com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
      jobstore::progid::kNcJobStore);
}

inline void CloseAll() {
  auto app = host::Application::Instance();
  // Closing takes the drawing out of the list: walk a copy.
  for (auto d : std::vector(app->Drawings())) app->CloseDrawing(d);
}

// One operation kind: a copy of an example that keeps only its first operation of the kind.
struct Kind {
  std::string type;
  std::string name;  // the operation's group name, which the G-code library's refusal names
  fs::path drawing;
  std::vector<std::string> keys;  // its stored numbers
};

// The first operation of each kind in the shipped examples, each alone in a copy.
inline std::vector<Kind> OperationKinds() {
  std::vector<Kind> kinds;
  auto app = host::Application::Instance();
  for (const char* example :
       {"plate", "shaft", "holes", "bores", "chain", "profile", "threads", "engraving"}) {
    const fs::path source = Source("examples/" + std::string(example) + ".kcd");
    auto types = [&] {
      auto d = app->OpenDrawing(source.string());
      std::vector<std::pair<int32_t, std::string>> out;
      auto store = Store();
      for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i) {
        auto bs = store->GetBlockSetByInd(i);
        out.emplace_back(bs->ID(), bs->GetPropertyByName("OperationType").ToString());
      }
      app->CloseDrawing(d);
      return out;
    }();
    for (const auto& [id, type] : types) {
      bool known = false;
      for (const auto& k : kinds) known = known || k.type == type;
      if (known) continue;
      auto d = app->OpenDrawing(source.string());
      auto store = Store();
      for (const auto& [other, unused] : types)
        if (other != id) store->RemoveBlockSetByID(other);
      Kind kind{type, {}, Scratch() / ("kind-" + std::to_string(kinds.size()) + ".kcd"), {}};
      // The engraving's text shrinks to one letter: every value still reaches the same
      // code, in a fraction of the time its nine letters take.
      for (const auto& g : d->Graphics().Live())
        if (g->TypeName() == "TEXT") g->SetProperty("Text", "I");
      auto graphic = store->GetBlockSetByID(id)->GetGraphic();
      kind.name = graphic->Properties().Get("OperationGroupName").ToString();
      for (const auto& [key, value] : graphic->Properties().Entries())
        if (value.IsNumeric()) kind.keys.push_back(key);
      d->Save(kind.drawing);
      app->CloseDrawing(d);
      kinds.push_back(std::move(kind));
    }
  }
  return kinds;
}

// The kinds of the examples, each alone in a drawing of its own, made once per process.
inline const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = [] {
    kcamjob::RegisterComponents();
    return OperationKinds();
  }();
  return kinds;
}

// The kind of an operation type, or null when no example holds one.
inline const Kind* KindOf(std::string_view type) {
  for (const auto& k : Kinds())
    if (k.type == type) return &k;
  return nullptr;
}

// Every operation type's word, for a table over the kinds.
inline std::vector<const char*> KindWords() {
  std::vector<const char*> words;
  for (const auto& row : camprops::OperationTypes()) words.push_back(row.operationType);
  return words;
}

struct GCodeRun {
  int status;
  std::string program;
  std::string messages;    // standard error and every message box shown
  bool formShown = false;  // an engine's form that recommends other values
};

// kcam gcode on `drawing` in process, its program written to a file of the scratch folder.
inline GCodeRun GCode(const fs::path& drawing) {
  const fs::path out = Scratch() / "case.nc";
  fs::remove(out);
  auto sink = std::make_shared<ui::RecordingSink>();
  std::ostringstream stdOut, stdErr;
  int status;
  {
    ui::ScopedSink scoped(sink);
    status = kcamjob::RunGCode(drawing.string(), out.string(), std::nullopt, stdOut, stdErr);
  }
  CloseAll();
  GCodeRun r{status, fs::exists(out) ? files::ReadFile(out) : std::string(), stdErr.str()};
  for (const auto& box : sink->Boxes()) r.messages += "\n" + box.request.text;
  for (const auto& form : sink->Forms()) {
    r.formShown = true;
    for (const auto& [name, text] : form.fields) r.messages += "\n" + text;
  }
  return r;
}

}  // namespace kcamtest
