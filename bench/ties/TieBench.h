#pragma once
// What the tie benchmarks share: an engine that does nothing, a job with one part and a
// tool set in a new active drawing, an operation on given contours, and the median time
// of one edit.
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "Application.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"

namespace tiebench {

// An engine that does nothing and succeeds.
class IdleEngine : public com::Object {
 public:
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override {
    if (name == "UseUndo") return {};
    if (name == "UpdateBlockSet") return com::Variant(true);
    return com::Object::Invoke(name, kind, args);
  }
};

template <class T>
std::shared_ptr<T> Create(const char* progId) {
  return com::ObjectFactory::Instance().CreateAs<T>(progId);
}

struct JobStart {
  std::shared_ptr<host::Drawing> drawing;
  std::shared_ptr<jobstore::NcJobStore> store;
  std::shared_ptr<jobstore::CAMPart> part;
};

// A new active drawing whose job has one selected part and one tool set.
inline JobStart StartJob() {
  auto app = host::Application::Instance();
  JobStart job{app->NewDrawing(), nullptr, nullptr};
  app->SetActiveDrawing(job.drawing);
  job.store = Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  auto part = Create<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  part->Init();
  job.part = job.store->InsertPart(part);
  job.store->SelectPartByID(job.part->ID(), true);
  auto ts = Create<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  ts->Init();
  job.store->AddToolSet(ts);
  return job;
}

// Inserts an operation of `type` on the part, machining `contours`.
inline void AddOperation(const JobStart& job, const char* type,
                         const std::vector<host::GraphicPtr>& contours) {
  auto op = Create<jobstore::CAMBlockSet>(jobstore::progid::kCAMBlockSet);
  op->Init();
  op->SetPropertyByName("OperationType", com::Variant(type));
  op->SetPropertyByName("CAM_PartID", com::Variant(job.part->ID()));
  auto set = job.drawing->CreateGraphicSet();
  for (const auto& c : contours) set->AddGraphic(c);
  op->AddContourGraphics(set);
  job.store->InsertBlockSet(op);
}

// The median time of one call of `once(i)` over `samples` calls, in microseconds.
inline double MedianMicroseconds(int samples, const std::function<void(int)>& once) {
  std::vector<double> times;
  for (int i = 0; i < samples; ++i) {
    const auto start = std::chrono::steady_clock::now();
    once(i);
    times.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::nth_element(times.begin(), times.begin() + samples / 2, times.end());
  return times[samples / 2];
}

}  // namespace tiebench
