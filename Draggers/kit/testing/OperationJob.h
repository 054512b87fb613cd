#pragma once
// The job the operation commands are tested on, made from examples/ExampleJob.h in a
// drawing of the given unit shown in model space: the example part and, unless left out,
// a FANUC tool set whose selected T1 is a 10 mm tool of the given kind (speed 3000, feed
// 300, second feed 100).
#include <memory>
#include <string>

#include "Drawing.h"
#include "ExampleJob.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"

namespace cmdkit::testing {

inline constexpr double kOperationToolDiameter = 10;

struct OperationJobOptions {
  std::string toolType = "Mill";
  std::string toolSubType = "Flat End Mill";
  std::string unit = "mm";
  bool toolSet = true;
  double stepoverOffset = 0;  // the tool's "CAM_ToolStepoverOffset"; 0 leaves it unset
};

// Builds the job into `drawing`, which must be the active drawing of the process's
// application; answers the store that holds it.
inline std::shared_ptr<jobstore::NcJobStore> BuildOperationJob(host::Drawing& drawing, const OperationJobOptions& o) {
  using com::Variant;
  jobstore::RegisterNcJobStore();
  drawing.Properties().Set("$LUNITSYS", static_cast<int16_t>(o.unit == "in" ? 1 : 2));
  drawing.Properties().Set("LinearUnitName", o.unit);
  drawing.Properties().Set("PaperLinearUnitName3", o.unit);
  drawing.Properties().Set("TileMode", int16_t{1});
  auto store = examples::Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  examples::AddPart(*store);
  if (!o.toolSet) return store;
  auto tools = examples::Create<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  tools->Init();
  tools->SetPropertyByName("CAM_CNCControl", Variant("FANUC"));
  examples::AddTool(*tools, 1,
                    {{"Name", Variant("D10")},
                     {"ToolNumber", Variant(int32_t{1})},
                     {"CAM_ToolType", Variant(o.toolType)},
                     {"CAM_ToolSubType", Variant(o.toolSubType)},
                     {"Diameter", Variant(kOperationToolDiameter)},
                     {"Measure", Variant("mm")},
                     {"Speed", Variant(int32_t{3000})},
                     {"Feed", Variant(300.0)},
                     {"CAM_ToolSecondFeed", Variant(100.0)}});
  if (o.stepoverOffset > 0)
    tools->GetToolByPosition(1)->SetPropByName("CAM_ToolStepoverOffset", Variant(o.stepoverOffset));
  store->AddToolSet(tools);
  tools->SelectToolByPosition(1);
  return store;
}

}  // namespace cmdkit::testing
