#pragma once
// The milling family's test job: a drawing with a part and a FANUC tool set whose selected T1
// is a 10 mm flat end mill (or the kind asked for), shown by a scripted host with the
// palette recorded, the command's engine and the command registered.
#include <memory>
#include <string>

#include "AreaCommand.h"
#include "Application.h"
#include "ExampleJob.h"
#include "HostBuilders.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ScriptedHost.h"

namespace cmdkit::testing {

inline constexpr double kAreaToolDiameter = 10;

struct AreaJobOptions {
  std::string toolSubType = "Flat End Mill";
  std::string unit = "mm";
  bool toolSet = true;
};

// What names and registers the command under test.
struct AreaCommandUnderTest {
  const char* path;
  const char* progId;
  void (*registerEngine)(com::ObjectFactory&);
  void (*registerCommand)();
};

class AreaDriver {
 public:
  AreaDriver(const AreaCommandUnderTest& command, AreaJobOptions o) : path_(command.path) {
    using com::Variant;
    jobstore::RegisterNcJobStore();
    command.registerEngine(com::ObjectFactory::Instance());
    command.registerCommand();
    app = host::Application::Instance();
    drawing = app->NewDrawing();
    drawing->Properties().Set("$LUNITSYS", static_cast<int16_t>(o.unit == "in" ? 1 : 2));
    drawing->Properties().Set("LinearUnitName", o.unit);
    drawing->Properties().Set("PaperLinearUnitName3", o.unit);
    drawing->Properties().Set("TileMode", int16_t{1});
    store = examples::Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
    examples::AddPart(*store);
    if (o.toolSet) AddToolSet(o.toolSubType);
    host.RecordPaletteEvents();
    host.AdoptDrawing(drawing);
    host.SetView(800, 600, 0.1, {0, 0, 0});
    host.Register(command.progId);
  }
  ~AreaDriver() { app->CloseDrawing(drawing); }
  AreaDriver(const AreaDriver&) = delete;
  AreaDriver& operator=(const AreaDriver&) = delete;

  AreaCommand& Command() { return CommandAs<AreaCommand>(); }
  template <class C>
  C& CommandAs() {
    return dynamic_cast<C&>(*Tool().Command());
  }
  host::Tool& Tool() { return *host.App().Tools().Find(path_); }
  host::ToolProperties& Properties() { return Tool().Properties(); }
  void Set(const std::string& name, const com::Variant& v) {
    auto p = Properties().Item(name);
    p->SetValue(v.ChangeType(p->Value().Type()));
  }
  bool Menu(const std::string& caption) {
    return host.RightClick(host::Point3{38, 28, 0}).has_value() && host.ChooseLocalMenu(caption);
  }
  bool RunAgain() { return host.Run(path_); }
  int32_t Operations() const { return drawing->Graphics().Query("RegenMethod=CAM.Operation")->Count(); }

  host::testing::ScriptedHost host;
  std::shared_ptr<host::Application> app;
  std::shared_ptr<host::Drawing> drawing;
  std::shared_ptr<jobstore::NcJobStore> store;

 private:
  void AddToolSet(const std::string& subType) {
    using com::Variant;
    auto tools = examples::Create<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
    tools->Init();
    tools->SetPropertyByName("CAM_CNCControl", Variant("FANUC"));
    examples::AddTool(*tools, 1,
                      {{"Name", Variant("D10")},
                       {"ToolNumber", Variant(int32_t{1})},
                       {"CAM_ToolType", Variant(subType == "Drill" ? "Drill" : "Mill")},
                       {"CAM_ToolSubType", Variant(subType)},
                       {"Diameter", Variant(kAreaToolDiameter)},
                       {"Measure", Variant("mm")},
                       {"Speed", Variant(int32_t{3000})},
                       {"Feed", Variant(300.0)},
                       {"CAM_ToolSecondFeed", Variant(100.0)},
                       {"CAM_ToolStepoverOffset", Variant(4.0)}});
    store->AddToolSet(tools);
    tools->SelectToolByPosition(1);
  }
  std::string path_;
};

}  // namespace cmdkit::testing
