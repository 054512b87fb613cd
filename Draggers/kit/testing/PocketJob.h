#pragma once
// The job the kit's committer is tried on, made from examples/ExampleJob.h: the part
// "Plate", a LINUXCNC tool set whose T1 is a 6 mm flat end mill, and a closed 40 x 30
// rectangle inside the stock; and the pocket of that rectangle as a pocket-milling
// command's Finish hands it to the committer.
#include <memory>

#include "Application.h"
#include "CommitOperation.h"
#include "ExampleJob.h"
#include "HostBuilders.h"
#include "MillPocket.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"

namespace cmdkit::testing {

struct PocketJob {
  std::shared_ptr<host::Application> app;
  std::shared_ptr<host::Drawing> drawing;
  std::shared_ptr<jobstore::NcJobStore> store;
  host::GraphicPtr rectangle;
};

// The rectangle's corners, the tool and the depths of the pocket.
inline constexpr double kPocketX0 = 30, kPocketY0 = 10, kPocketX1 = 70, kPocketY1 = 40;
inline constexpr double kPocketToolDiameter = 6;
inline constexpr double kPocketFinalZ = -2;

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

// The pocket of the rectangle: the 24 parameters of an area-milling Finish, in its order,
// from Z 0 down to kPocketFinalZ in two levels.
inline OperationRequest PocketRequest(const PocketJob& job) {
  using com::Variant;
  OperationRequest r;
  r.undoName = "Kit Pocket";
  r.contours = {job.rectangle};
  r.parameters = {{"ToolNumber", Variant(int32_t{1})},
                  {"Diameter", Variant(kPocketToolDiameter)},
                  {"ClearPlaneHeight", Variant(2.0)},
                  {"RapidZPlane", Variant(20.0)},
                  {"MaterialZTop", Variant(0.0)},
                  {"FinalZDepth", Variant(kPocketFinalZ)},
                  {"Speed", Variant(8000.0)},
                  {"Feed", Variant(400.0)},
                  {"CAM_SpeedFactor", Variant(1.0)},
                  {"CAM_FeedFactor", Variant(1.0)},
                  {"CAM_MillDepthOnPass", Variant(1.0)},
                  {"CAM_MillFinishThickness", Variant(0.0)},
                  {"CAM_MillFinishFinishPassCut", Variant(int16_t{1})},
                  {"CAM_MillOffsetAmount", Variant(4.0)},
                  {"CAM_ToolSecondFeed", Variant(150.0)},
                  {"CAM_MillZFeedFactor", Variant(1.0)},
                  {"CAM_MillFinishFeed", Variant(400.0)},
                  {"CAM_MillFinishSpeed", Variant(8000.0)},
                  {"CAM_MillTrajectoryType", Variant("Spiral")},
                  {"CAM_MillEntryMethod", Variant("Plunge")},
                  {"CAM_MillCutDirection", Variant("Climb Milling")},
                  {"CAM_MillFinishPass", Variant("Return To Start")},
                  {"CAM_MillBoundaryType", Variant("Pocket")},
                  {"CAM_MillLineLineFillet", Variant(int16_t{1})}};
  r.blockSetProperties = {{"ToolNumber", Variant(int32_t{1})},
                          {"OperationGroupName", Variant("Operation-1")},
                          {"CAM_OperationWorkCoordOffset", Variant("#CoordinateOffset1")}};
  return r;
}

}  // namespace cmdkit::testing
