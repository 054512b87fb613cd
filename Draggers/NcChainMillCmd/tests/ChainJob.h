#pragma once
// The chain-offset milling command's test job: a millimetre drawing with a part, a FANUC
// tool set whose selected T1 is a 10 mm flat end mill, shown by a scripted host (0.1 units
// per pixel, so the view size is 60) with the palette recorded, the tie servers recording
// and the command registered; and an engine stand-in that records its parameters and
// may refuse the computation.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Application.h"
#include "ChainMillCmd.h"
#include "EntryPoint.h"
#include "HostBuilders.h"
#include "ImportedDrawing.h"
#include "JoinTies.h"
#include "MillChain.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"
#include "OperationJob.h"
#include "RecordingTieServer.h"
#include "ScriptedHost.h"

namespace chainmillcmd::testing {

inline constexpr const char* kPath = "&CAM|&Functions|&Chain-Offset Milling";

// What the stand-in engine was asked, and how it answers.
struct EngineLog {
  std::vector<std::pair<std::string, com::Variant>> parameters;
  bool refuseComputation = false;
  std::string refusedParameter;  // SetParameter of this name answers false
};

inline EngineLog& Engine() {
  static EngineLog log;
  return log;
}

// The real engine, recording each SetParameter and failing the computation on request.
class RecordingChainEngine : public chainmill::MillChain {
 public:
  bool SetParameter(const std::string& name, const com::Variant& value) override {
    Engine().parameters.emplace_back(name, value);
    return name != Engine().refusedParameter && MillChain::SetParameter(name, value);
  }
  bool Do(jobstore::CAMBlockSet& camBSet) override {
    return !Engine().refuseComputation && MillChain::Do(camBSet);
  }
};

struct ChainJobOptions {
  std::string toolSubType = "Flat End Mill";
  bool toolSet = true;
  // DXF text opened as the drawing, its touching ends bound as "Auto Add Constraints"
  // binds them; empty: a new drawing.
  std::string dxf = {};
};

class ChainDriver {
 public:
  explicit ChainDriver(ChainJobOptions o = {})
      : entryTies(cmdkit::kEntryTieProgId), joinTies(cmdkit::kJoinTieProgId), engineTexts(RegisterEngine()),
        engine(chainmill::kProgId, chainmill::kClsid, [] { return std::make_shared<RecordingChainEngine>(); }) {
    Engine() = {};
    RegisterNcChainMillCmd();
    app = host::Application::Instance();
    if (o.dxf.empty()) {
      drawing = app->NewDrawing();
    } else {
      drawing = host::testing::ImportedMillimetreDrawing(o.dxf);
      app->AddOpenedDrawing(drawing);
      app->SetActiveDrawing(drawing);
    }
    store = cmdkit::testing::BuildOperationJob(
        *drawing, {.toolType = o.toolSubType == "Twist Drill" ? "Drill" : "Mill", .toolSubType = o.toolSubType,
                   .toolSet = o.toolSet});
    host.RecordPaletteEvents();
    host.AdoptDrawing(drawing);
    host.SetView(800, 600, 0.1, {0, 0, 0});
    host.Register(kProgId);
  }
  ~ChainDriver() { app->CloseDrawing(drawing); }
  ChainDriver(const ChainDriver&) = delete;
  ChainDriver& operator=(const ChainDriver&) = delete;

  WFOffsetTool& Command() { return dynamic_cast<WFOffsetTool&>(*Tool().Command()); }
  host::Tool& Tool() { return *host.App().Tools().Find(kPath); }
  host::ToolProperties& Properties() { return Tool().Properties(); }
  void Set(const std::string& name, const com::Variant& v) {
    auto p = Properties().Item(name);
    p->SetValue(v.ChangeType(p->Value().Type()));
  }
  // A point of the view where nothing is drawn, for the right click of the local menu.
  static constexpr host::Point3 kEmpty{38, 28, 0};
  std::optional<host::LocalMenu> Menu() { return host.RightClick(kEmpty); }
  bool Menu(const std::string& caption) { return Menu().has_value() && host.ChooseLocalMenu(caption); }
  std::vector<host::GraphicPtr> Operations() const {
    return drawing->Graphics().Query("RegenMethod=CAM.Operation")->Live();
  }
  std::vector<host::GraphicPtr> Named(const std::string& regenMethod) const {
    return drawing->Graphics().Query("RegenMethod=" + regenMethod)->Live();
  }
  com::Variant EngineParameter(const std::string& name) const {
    for (auto it = Engine().parameters.rbegin(); it != Engine().parameters.rend(); ++it)
      if (it->first == name) return it->second;
    return {};
  }

  // The real engine's texts and class, then the stand-in in its place.
  static bool RegisterEngine() {
    chainmill::RegisterNcChainMill(com::ObjectFactory::Instance());
    return true;
  }

  host::testing::RecordingTieServer entryTies, joinTies;
  bool engineTexts;
  com::ObjectFactory::ScopedRegistration engine;
  host::testing::ScriptedHost host;
  std::shared_ptr<host::Application> app;
  std::shared_ptr<host::Drawing> drawing;
  std::shared_ptr<jobstore::NcJobStore> store;
};

}  // namespace chainmillcmd::testing
