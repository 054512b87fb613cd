/*
 * Fills a drawing with a small CAM job for tests. The builder registers the job store's classes
 * first, because the store, the part, the set and the tools are then created by ProgID. Part,
 * tools and control kind go through one store object local to the builder, while the lines go
 * straight into the drawing's graphics.
 */
#include "KitJob.h"

#include <string>

#include "HostBuilders.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"

namespace cmdkit::testing {

namespace {

inline constexpr double kToolDiameter = 6.0;
inline constexpr double kLineSpacing = 0.5;

template <class T>
std::shared_ptr<T> Make(const char* progId) {
  return com::ObjectFactory::Instance().CreateAs<T>(progId);
}

void AddPart(jobstore::NcJobStore& store) {
  auto part = Make<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  part->Init();
  part->SetPropertyByName("CAM_PartName", com::Variant("Plate"));
  // The store's answer replaces the local pointer, so the ID selected next is that of the inserted
  // part.
  part = store.InsertPart(part);
  store.SelectPartByID(part->ID(), true);
}

void AddToolSet(jobstore::NcJobStore& store, int32_t tools) {
  auto set = Make<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  set->Init();
  store.AddToolSet(set);
  // The tools go into the set the store answers.
  set = store.GetToolSet();
  for (int32_t position = 1; position <= tools; ++position) {
    auto tool = Make<jobstore::CAMTool>(jobstore::progid::kCAMTool);
    tool->Init();
    tool->SetPosition(position);
    tool->SetPropByName("Name", com::Variant("T" + std::to_string(position)));
    tool->SetPropByName("CAM_ToolSubType", com::Variant("Flat End Mill"));
    tool->SetPropByName("Diameter", com::Variant(kToolDiameter));
    set->AddTool(tool);
  }
}

}  // namespace

void BuildKitJob(host::Drawing& d, const KitJob& job) {
  jobstore::RegisterNcJobStore();
  auto store = Make<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  if (job.part) AddPart(*store);
  // Zero still adds a set, without tools.
  if (job.tools >= 0) AddToolSet(*store, job.tools);
  if (job.controlKind != 0) store->SetPropertyByName("CAM_CNCControlKind", com::Variant(job.controlKind));
  // Three lines lie at y 0, 0.5 and 1.
  for (int32_t i = 0; i < job.lines; ++i)
    host::testing::AddLine(d.Graphics(), {0, i * kLineSpacing}, {10, i * kLineSpacing});
}

}  // namespace cmdkit::testing
