#pragma once
// The job the kit's committer is tried on, made from examples/ExampleJob.h: the part
// "Plate", a LINUXCNC tool set whose T1 is a 6 mm flat end mill, and a closed 40 x 30
// rectangle inside the stock.
#include <memory>

#include "Application.h"
#include "CommitOperation.h"
#include "ExampleJob.h"
#include "HostBuilders.h"
#include "KitPocketCommand.h"
#include "MillPocket.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ScriptedHost.h"

namespace cmdkit::testing {

struct PocketJob {
  std::shared_ptr<host::Application> app;
  std::shared_ptr<host::Drawing> drawing;
  std::shared_ptr<jobstore::NcJobStore> store;
  host::GraphicPtr rectangle;
};

// The rectangle's corners.
inline constexpr double kPocketX0 = 30, kPocketY0 = 10, kPocketX1 = 70, kPocketY1 = 40;

// What of the job to leave out, for the refusals.
struct PocketJobParts {
  bool part = true;
  bool tools = true;
};

// A new millimetre drawing of the application, made active, holding the job.
inline PocketJob MakePocketJob(PocketJobParts parts = {}) {
  using com::Variant;
  jobstore::RegisterNcJobStore();
  pocketmill::RegisterNcPocketMill(com::ObjectFactory::Instance());
  PocketJob job;
  job.app = host::Application::Instance();
  job.drawing = job.app->NewDrawing();
  job.drawing->Properties().Set("$LUNITSYS", int16_t{2});
  job.drawing->Properties().Set("LinearUnitName", "mm");
  job.store = examples::Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  if (parts.part) examples::AddPart(*job.store);
  auto tools = examples::Create<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  tools->Init();
  tools->SetPropertyByName("CAM_CNCControl", Variant("LINUXCNC"));
  if (parts.tools)
    examples::AddTool(*tools, 1,
                      {{"Name", Variant("D6 flat end mill")},
                       {"CAM_ToolType", Variant("Mill")},
                       {"CAM_ToolSubType", Variant("Flat End Mill")},
                       {"Diameter", Variant(kPocketToolDiameter)},
                       {"Measure", Variant("mm")},
                       {"Speed", Variant(int32_t{8000})},
                       {"Feed", Variant(400.0)},
                       {"CAM_ToolSecondFeed", Variant(150.0)}});
  job.store->AddToolSet(tools);
  job.store->GetGCodeUnit()->SetPropertyByName("CAM_GCodeUnitsSystem", Variant(int32_t{1}));
  job.rectangle = host::testing::AddRectangle(job.drawing->Graphics(), kPocketX0, kPocketY0,
                                              kPocketX1, kPocketY1);
  return job;
}

// The pocket of the rectangle, as the test command's pocket variant commits it.
inline OperationRequest PocketRequest(const PocketJob& job) {
  return PocketRequest(job.rectangle);
}

// On the rectangle's left side; inside it, far from every side.
inline constexpr host::Point3 kOnRectangle{kPocketX0, 25, 0};
inline constexpr host::Point3 kInsideRectangle{50, 25, 0};

// The job in model space, shown by a scripted host (the job store works on the process
// application's active drawing; the driver shows that same drawing), with the palette
// recorded and the test command's pocket variant registered.
class PocketDriver {
 public:
  explicit PocketDriver(PocketJobParts parts = {}) : job(MakePocketJob(parts)) {
    host.RecordPaletteEvents();
    job.drawing->Properties().Set("PaperLinearUnitName3", "mm");
    job.drawing->Properties().Set("TileMode", int16_t{1});
    host.AdoptDrawing(job.drawing);
    host.SetView(800, 600, 0.1, {50, 25, 0});
    registration_ = RegisterKitPocketCommand();
    host.Register(kKitTestProgId);
  }
  ~PocketDriver() { job.app->CloseDrawing(job.drawing); }
  PocketDriver(const PocketDriver&) = delete;
  PocketDriver& operator=(const PocketDriver&) = delete;

  KitPocketCommand& Command() {
    return dynamic_cast<KitPocketCommand&>(*host.App().Tools().Find(kKitTestPath)->Command());
  }
  // Runs the command, clicks the rectangle and chooses Finish from the local menu; false
  // when a step fails. The command is left running.
  bool PickRectangleAndFinish() {
    if (!host.Run(kKitTestPath)) return false;
    host.Click(kOnRectangle);
    return Command().Picked() == job.rectangle && host.RightClick(kOnRectangle) &&
           host.ChooseLocalMenu("Finish");
  }
  // Cancel from the local menu.
  bool Cancel() { return host.RightClick(kInsideRectangle) && host.ChooseLocalMenu("Cancel"); }

  host::testing::ScriptedHost host;
  PocketJob job;

 private:
  std::unique_ptr<com::ObjectFactory::ScopedRegistration> registration_;
};

}  // namespace cmdkit::testing
