#pragma once
// The side milling command's test job: a millimetre drawing with a part, a FANUC tool set
// whose selected T1 is a 10 mm flat end mill, shown by a scripted host with the palette
// recorded and the command registered; and the click points of its contours.
#include <memory>
#include <string>

#include "Application.h"
#include "ExampleJob.h"
#include "HostBuilders.h"
#include "MillSide.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "OperationJob.h"
#include "ScriptedHost.h"
#include "SideMillCmd.h"

namespace sidemillcmd::testing {

inline constexpr double kToolDiameter = cmdkit::testing::kOperationToolDiameter;
inline constexpr const char* kPath = "&CAM|&Functions|&Side Milling";

struct SideJobOptions {
  std::string toolSubType = "Flat End Mill";
  std::string unit = "mm";
  bool toolSet = true;
};

class SideDriver {
 public:
  explicit SideDriver(SideJobOptions o = {}) {
    sidemill::RegisterNcSideMill(com::ObjectFactory::Instance());
    RegisterNcSideMillCmd();
    app = host::Application::Instance();
    drawing = app->NewDrawing();
    store = cmdkit::testing::BuildOperationJob(
        *drawing, {.toolType = o.toolSubType == "Drill" ? "Drill" : "Mill", .toolSubType = o.toolSubType,
                   .unit = o.unit, .toolSet = o.toolSet});
    host.RecordPaletteEvents();
    host.AdoptDrawing(drawing);
    host.SetView(800, 600, 0.1, {0, 0, 0});
    host.Register(kProgId);
  }
  ~SideDriver() { app->CloseDrawing(drawing); }
  SideDriver(const SideDriver&) = delete;
  SideDriver& operator=(const SideDriver&) = delete;

  WFSideTool& Command() { return dynamic_cast<WFSideTool&>(*Tool().Command()); }
  host::Tool& Tool() { return *host.App().Tools().Find(kPath); }
  host::ToolProperties& Properties() { return Tool().Properties(); }
  void Set(const std::string& name, const com::Variant& v) {
    auto p = Properties().Item(name);
    p->SetValue(v.ChangeType(p->Value().Type()));
  }
  bool Menu(const std::string& caption) { return host.RightClick(host::Point3{38, 28, 0}).has_value() && host.ChooseLocalMenu(caption); }
  int32_t Operations() const { return drawing->Graphics().Query("RegenMethod=CAM.Operation")->Count(); }

  host::testing::ScriptedHost host;
  std::shared_ptr<host::Application> app;
  std::shared_ptr<host::Drawing> drawing;
  std::shared_ptr<jobstore::NcJobStore> store;
};

}  // namespace sidemillcmd::testing
