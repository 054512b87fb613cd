#pragma once
// The jobs of the palette benchmarks: a new active drawing with the part "Plate" and ten
// mills, and side-milling operations in it.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Application.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"

namespace panelbench {

template <class T>
std::shared_ptr<T> Create(const char* progId) {
  return com::ObjectFactory::Instance().CreateAs<T>(progId);
}

// A new drawing, made active, holding the part "Plate" and the tools "Mill 1" ... "Mill 10";
// the job's store.
inline std::shared_ptr<jobstore::NcJobStore> NewPlateJob(std::shared_ptr<host::Drawing>& d) {
  using com::Variant;
  jobstore::RegisterNcJobStore();
  d = host::Application::Instance()->NewDrawing();
  auto store = Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  auto part = Create<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  part->Init();
  part->SetPropertyByName("CAM_PartName", Variant("Plate"));
  store->InsertPart(part);
  auto ts = Create<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  ts->Init();
  for (int32_t t = 1; t <= 10; ++t) {
    auto tool = Create<jobstore::CAMTool>(jobstore::progid::kCAMTool);
    tool->Init();
    tool->SetPosition(t);
    tool->SetPropByName("Name", Variant("Mill " + std::to_string(t)));
    ts->AddTool(tool);
  }
  store->AddToolSet(ts);
  return store;
}

// A new side-milling operation "Side <i>" with the tool i % 10 + 1, not yet in the job.
inline jobstore::CAMBlockSetPtr NewSideMilling(int i) {
  using com::Variant;
  auto bs = Create<jobstore::CAMBlockSet>(jobstore::progid::kCAMBlockSet);
  bs->Init();
  bs->SetPropertyByName("OperationType", Variant("SideMilling"));
  bs->SetPropertyByName("CAM_Name", Variant("Side " + std::to_string(i)));
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{i % 10 + 1}));
  return bs;
}

// Writes to `path` a job of `ops` side-milling operations over the ten tools and five
// groups, each with a toolpath of eight lines, the first operation selected (so that each
// new one goes after it, found at once), and closes the drawing it made.
inline void WritePlateJobFile(int ops, const std::filesystem::path& path) {
  using com::Variant;
  std::shared_ptr<host::Drawing> d;
  auto store = NewPlateJob(d);
  for (int i = 0; i < ops; ++i) {
    auto bs = NewSideMilling(i);
    bs->SetPropertyByName("CAM_ParentName", Variant("Plate"));
    bs->SetPropertyByName("OperationGroupName", Variant("Group " + std::to_string(i % 5)));
    store->InsertBlockSet(bs);
    if (i == 0) store->SelectBlockSetByID(bs->ID(), Variant(true));
    auto toolpath = bs->GetGraphic()->Graphics().Add(7, "GRAPHIC");
    toolpath->SetName("Trajectory");
    for (int k = 0; k < 8; ++k) {
      auto line = toolpath->Graphics().Add(11);
      line->Vertices().Add(i + k, 0, 0);
      line->Vertices().Add(i + k + 1, 0, 0);
    }
  }
  std::ofstream(path, std::ios::binary) << host::WriteDrawing(*d);
  host::Application::Instance()->CloseDrawing(d);
}

}  // namespace panelbench
