#include "EngineJob.h"

#include "ObjectFactory.h"

namespace testsupport {

using com::Variant;

namespace {

template <class T>
std::shared_ptr<T> Create(const char* progId) {
  return com::ObjectFactory::Instance().CreateAs<T>(progId);
}

}  // namespace

std::shared_ptr<host::Drawing> NewMillimetreDrawing(host::Application& app) {
  auto d = app.NewDrawing();
  d->Properties().Set("LinearUnitName", Variant("mm"));
  return d;
}

std::shared_ptr<jobstore::NcJobStore> NewStore() {
  return Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
}

jobstore::CAMPartPtr InsertPart(jobstore::NcJobStore& store, const Values& values) {
  auto part = Create<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  part->Init();
  for (const auto& [name, value] : values) part->SetPropertyByName(name, value);
  part = store.InsertPart(part);
  store.SelectPartByID(part->ID(), true);
  return part;
}

jobstore::CAMPartPtr InsertShaftPart(jobstore::NcJobStore& store) {
  store.SetPropertyByName("CAM_CNCControlKind", Variant(int32_t{1}));
  store.SetPropertyByName("CAM_UnitsSystem", Variant(int32_t{2}));
  return InsertPart(store, {{"CAM_PartName", Variant("Shaft")},
                            {"CAM_PartBlankBodyLength", Variant(100.0)},
                            {"CAM_PartBlankBodyWidth", Variant(50.0)}});
}

jobstore::CAMToolSetPtr InsertToolSet(jobstore::NcJobStore& store) {
  auto toolSet = Create<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  toolSet->Init();
  store.AddToolSet(toolSet);
  return store.GetToolSet();
}

jobstore::CAMToolPtr AddTool(jobstore::CAMToolSet& toolSet, int32_t position,
                             const Values& values) {
  auto tool = Create<jobstore::CAMTool>(jobstore::progid::kCAMTool);
  tool->Init();
  tool->SetPosition(position);
  for (const auto& [name, value] : values) tool->SetPropByName(name, value);
  toolSet.AddTool(tool);
  return toolSet.GetToolByPosition(position);
}

jobstore::CAMToolPtr AddSizedTool(jobstore::CAMToolSet& toolSet, int32_t position,
                                  const char* subType, double diameter, const char* measure) {
  return AddTool(toolSet, position,
                 {{"Name", Variant(std::string("T") + std::to_string(position))},
                  {"CAM_ToolSubType", Variant(subType)},
                  {"Diameter", Variant(diameter)},
                  {"Measure", Variant(measure)}});
}

std::shared_ptr<host::GraphicSet> SetOf(host::Drawing& d,
                                        const std::vector<host::GraphicPtr>& graphics) {
  auto set = d.CreateGraphicSet();
  for (const auto& g : graphics) set->AddGraphic(g);
  return set;
}

void CloseDrawings(host::Application& app) {
  // Closing takes the drawing out of the list: walk a copy.
  for (auto d : std::vector(app.Drawings())) app.CloseDrawing(d);
}

Job NewLatheJob() {
  auto app = host::Application::Instance();
  auto d = NewMillimetreDrawing(*app);
  auto store = NewStore();
  auto toolSet = InsertToolSet(*store);
  auto part = InsertShaftPart(*store);
  return {app, d, store, toolSet, part};
}

}  // namespace testsupport
