#include "StatusPolls.h"

#include <exception>

#include "CAMProps.h"
#include "ComError.h"
#include "HostReport.h"
#include "HostObjects.h"
#include "NcJobStore.h"

namespace cmdkit {

namespace {

// A failed store reading is an unreadable value: the entry stays disabled, and `cause` keeps
// the first failure's text for the poll to tell.
template <class F>
auto Read(std::string& cause, F&& f) -> std::optional<decltype(f())> {
  try {
    return f();
  } catch (const std::exception& e) {
    // The poll only reads: a failure disables, it never raises.
    if (cause.empty()) cause = com::CauseText(e);
    return std::nullopt;
  }
}

constexpr const char* kPollReport = "StatusPoll.Job";

bool HasGraphics(const host::Drawing& d) { return d.Graphics().Count() > 0; }

}  // namespace

JobReadings ReadJob(const std::shared_ptr<com::Object>& application) {
  JobReadings job;
  auto store = std::dynamic_pointer_cast<jobstore::NcJobStore>(
      host::CreateHostObject(application, jobstore::progid::kNcJobStore));
  if (!store) return job;
  std::string cause;
  job.controlKind =
      Read(cause, [&] { return store->GetPropertyByName(camprops::key::CAM_CNCControlKind).ToI4(); });
  auto toolSet = Read(cause, [&] { return store->GetToolSet(); });
  if (toolSet && *toolSet) job.toolCount = Read(cause, [&] { return (*toolSet)->ToolCount(); });
  job.partsCount = Read(cause, [&] { return store->GetPartsCount(); });
  job.operationsCount = Read(cause, [&] { return store->GetBlockSetsCount(); });
  // Told once while the polls keep failing, so that a greyed entry says why.
  if (cause.empty())
    ClearReport(application, kPollReport);
  else
    ReportOnce(application, kPollReport, "the CAM entries stay disabled: the job cannot be read: " + cause);
  return job;
}

bool JobAllowsOperation(const JobReadings& job, StatusForm form) {
  if (!job.controlKind) return false;
  const bool lathe = *job.controlKind == kLatheControlKind;
  if (lathe != (form == StatusForm::Lathe)) return false;
  if (form == StatusForm::Copy) return job.toolCount.value_or(0) > 0 && job.operationsCount.value_or(1) > 0;
  return job.toolCount.value_or(0) > 0 && job.partsCount.value_or(0) > 0;
}

StatusAnswer PollStatus(StatusForm form, const std::shared_ptr<host::Application>& application) {
  StatusAnswer answer;
  auto d = application ? application->ActiveDrawing() : nullptr;
  if (!d) return answer;
  auto view = d->ActiveView();
  if (!view || view->SpaceMode() != kModelSpaceViewKind) {
    answer.endRun = true;
    return answer;
  }
  if (form == StatusForm::Contour)
    answer.enabled = HasGraphics(*d);
  else
    answer.enabled = JobAllowsOperation(ReadJob(application), form);
  return answer;
}

}  // namespace cmdkit
