// The operation rows taken from the job's selection.
#include "OperationSelection.h"

#include "CAMProps.h"
#include "HostObjects.h"

namespace cmdkit {

namespace {

inline constexpr const char* kDefaultOperationName = "Operation-1";
inline constexpr const char* kDefaultWorkOffset = "#CoordinateOffset1";

}  // namespace

void SetRowValue(host::ToolProperties& props, const std::string& name, const com::Variant& value) {
  if (value.IsEmpty()) return;
  auto p = props.Item(name);
  p->SetValue(value.ChangeType(p->Value().Type()));
}

double RowNumber(const host::ToolProperties& props, const std::string& name) {
  return props.Item(name)->Value().ToDouble();
}

void TakeFromSelection(host::ToolProperties& props, jobstore::NcJobStore& store, const SelectionCopy& copy) {
  auto selected = store.GetSelectedBlockSet();
  SetRowValue(props, "OperationGroupName",
              selected ? selected->GetPropertyByName("OperationGroupName") : com::Variant(kDefaultOperationName));
  SetRowValue(props, "CAM_OperationWorkCoordOffset",
              selected ? selected->GetPropertyByName("CAM_OperationWorkCoordOffset")
                       : com::Variant(kDefaultWorkOffset));
  auto tools = store.GetToolSet();
  auto tool = tools ? tools->GetSelectedTool() : nullptr;
  if (!tool) return;
  const int32_t number = tool->GetPropByName("ToolNumber").ToI4();
  SetRowValue(props, "ToolNumber", com::Variant(number));
  if (selected && selected->GetPropertyByName("ToolNumber").ToI4() == number) return;
  SetRowValue(props, camprops::SpeedName(), tool->GetPropByName("Speed"));
  SetRowValue(props, "Feed", tool->GetPropByName("Feed"));
  if (copy.secondFeed) SetRowValue(props, "CAM_ToolSecondFeed", tool->GetPropByName("CAM_ToolSecondFeed"));
  SetRowValue(props, "CAM_SpeedFactor", tool->GetPropByName("CAM_SpeedFactor"));
  SetRowValue(props, "CAM_FeedFactor", tool->GetPropByName("CAM_FeedFactor"));
  if (copy.stepover) SetRowValue(props, "CAM_MillOffsetAmount", tool->GetPropByName("CAM_ToolStepoverOffset"));
  if (!copy.finishThickness) return;
  const bool finishCut = props.Item("CAM_MillFinishFinishPassCut")->Value().ToI4() == 1;
  SetRowValue(props, "CAM_MillFinishThickness",
              tool->GetPropByName(finishCut ? "CAM_ToolFinishOffset" : "CAM_ToolRoughOffset"));
}

std::shared_ptr<jobstore::NcJobStore> JobStore(const std::shared_ptr<com::Object>& application) {
  return std::dynamic_pointer_cast<jobstore::NcJobStore>(
      host::CreateHostObject(application, jobstore::progid::kNcJobStore));
}

bool AttachOperationRows(host::ToolProperties& props, const ToolProperties& rows,
                         engines::OperationEngine* engine, jobstore::NcJobStore* store,
                         const SelectionCopy& copy) {
  const bool fresh = props.Count() == 0;
  const com::Variant units = store ? store->GetPropertyByName(kUnitsSystemProperty) : com::Variant();
  rows.Attach(props, engine, units);
  if (store) TakeFromSelection(props, *store, copy);
  return fresh && engine != nullptr;
}

}  // namespace cmdkit
