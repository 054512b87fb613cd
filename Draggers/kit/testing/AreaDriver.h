#pragma once
// The milling family's test job: the operation commands' job (OperationJob.h) with a
// stepover on its tool, shown by a scripted host with the palette recorded, the command's
// engine and the command registered.
#include <memory>
#include <string>

#include "AreaCommand.h"
#include "Application.h"
#include "HostBuilders.h"
#include "OperationJob.h"
#include "ScriptedHost.h"

namespace cmdkit::testing {

// The selected tool's stepover, which the area commands copy into their rows.
inline constexpr double kAreaToolStepover = 4;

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
    command.registerEngine(com::ObjectFactory::Instance());
    command.registerCommand();
    app = host::Application::Instance();
    drawing = app->NewDrawing();
    store = BuildOperationJob(*drawing, {.toolType = o.toolSubType == "Drill" ? "Drill" : "Mill",
                                         .toolSubType = o.toolSubType,
                                         .unit = o.unit,
                                         .toolSet = o.toolSet,
                                         .stepoverOffset = kAreaToolStepover});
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
  std::string path_;
};

}  // namespace cmdkit::testing
