#pragma once
// The hole commands' test job: a millimetre (or inch) drawing with the part "Plate" and a
// FANUC tool set whose tools the test names, shown by a scripted host with the palette
// recorded, the setup object stand-in and the command registered.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Application.h"
#include "ExampleJob.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "RecordingSetup.h"
#include "ScriptedHost.h"

namespace cmdkit::testing {

// One tool of the job's tool set, at its position (the tool number).
struct HoleTool {
  std::string subType = "Twist Drill";
  double diameter = 6;
  std::string measure = "mm";
  double speed = 1000, feed = 100;
  examples::Values extra = {};  // pitches, more cutting data
};

struct HoleJobOptions {
  std::string unit = "mm";
  std::vector<HoleTool> tools = {HoleTool{}};
  int32_t selectedTool = 1;  // 0: none selected
  bool toolSet = true;
};

class HoleDriver {
 public:
  // `registerCommand` registers the command (and what it needs) under `path`'s ProgID.
  HoleDriver(std::string path, const std::string& progId, const std::function<void()>& registerCommand,
             const HoleJobOptions& o = {})
      : path_(std::move(path)) {
    using com::Variant;
    jobstore::RegisterNcJobStore();
    registerCommand();
    setup_ = RecordingSetup::Register();
    app = host::Application::Instance();
    // The job store works on the process's application; the scripted host shows its drawing.
    drawing = app->NewDrawing();
    const bool inch = o.unit == "in";
    drawing->Properties().Set("TileMode", int16_t{1});
    drawing->Properties().Set("$LUNITSYS", static_cast<int16_t>(inch ? 1 : 2));
    drawing->Properties().Set("LinearUnitName", o.unit);
    drawing->Properties().Set("PaperLinearUnitName3", o.unit);
    store = examples::Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
    examples::AddPart(*store);
    if (o.toolSet) AddTools(o);
    host.RecordPaletteEvents();
    host.AdoptDrawing(drawing);
    host.SetView(800, 600, 0.1, {0, 0, 0});
    host.Register(progId);
  }
  ~HoleDriver() { app->CloseDrawing(drawing); }
  HoleDriver(const HoleDriver&) = delete;
  HoleDriver& operator=(const HoleDriver&) = delete;

  host::Tool& Tool() { return *host.App().Tools().Find(path_); }
  host::ToolPtr ToolPtr() { return host.App().Tools().Find(path_); }
  host::ToolProperties& Properties() { return Tool().Properties(); }
  void Set(const std::string& name, const com::Variant& v) {
    auto p = Properties().Item(name);
    p->SetValue(v.ChangeType(p->Value().Type()));
  }
  double Number(const std::string& name) { return Properties().Item(name)->Value().ToDouble(); }
  std::optional<host::LocalMenu> Menu() { return host.RightClick(host::Point3{38, 28, 0}); }
  bool Choose(const std::string& caption) { return Menu().has_value() && host.ChooseLocalMenu(caption); }
  int32_t Operations() const { return drawing->Graphics().Query("RegenMethod=CAM.Operation")->Count(); }
  // The hole centres in the drawing.
  int32_t Points() const {
    int32_t n = 0;
    for (int32_t i = 0; i < drawing->Graphics().Count(); ++i)
      if (drawing->Graphics().Item(i)->Name() == "Center") ++n;
    return n;
  }
  std::string ToolId() { return std::to_string(Tool().ID()); }

  // Declared first, so the setup stand-in outlives the host that ends a running command.
  std::unique_ptr<com::ObjectFactory::ScopedRegistration> setup_;
  host::testing::ScriptedHost host;
  std::shared_ptr<host::Application> app;
  std::shared_ptr<host::Drawing> drawing;
  std::shared_ptr<jobstore::NcJobStore> store;

 private:
  void AddTools(const HoleJobOptions& o) {
    using com::Variant;
    auto tools = examples::Create<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
    tools->Init();
    tools->SetPropertyByName("CAM_CNCControl", Variant("FANUC"));
    for (size_t i = 0; i < o.tools.size(); ++i) {
      const HoleTool& t = o.tools[i];
      const int32_t position = static_cast<int32_t>(i) + 1;
      examples::Values values = {{"Name", Variant("T" + std::to_string(position))},
                                 {"ToolNumber", Variant(position)},
                                 {"CAM_ToolSubType", Variant(t.subType)},
                                 {"Diameter", Variant(t.diameter)},
                                 {"Measure", Variant(t.measure)},
                                 {"Speed", Variant(t.speed)},
                                 {"Feed", Variant(t.feed)},
                                 {"CAM_SpeedFactor", Variant(1.0)},
                                 {"CAM_FeedFactor", Variant(1.0)}};
      values.insert(values.end(), t.extra.begin(), t.extra.end());
      examples::AddTool(*tools, position, values);
    }
    store->AddToolSet(tools);
    if (o.selectedTool > 0) tools->SelectToolByPosition(o.selectedTool);
  }

  std::string path_;
};

}  // namespace cmdkit::testing
