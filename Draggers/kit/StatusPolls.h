#pragma once
// The status polls of the commands' menu entries (UpdateToolStatus): whether the entry is
// enabled, and whether a running command must end because the active view left model
// space (view kind other than 1). A poll only reads: without a drawing the entry is
// disabled and nothing raises; a value that cannot be read disables the entry.
#include <cstdint>
#include <memory>
#include <optional>

#include "Application.h"

namespace cmdkit {

enum class StatusForm {
  Contour,    // enabled in model space when the drawing has a graphic
  Operation,  // a milling control, a tool set with tools and a part
  Lathe,      // a lathe control, a tool set with tools and a part
  Copy,       // a milling control, a tool set with tools and an operation (or a count
              // that cannot be read)
};

// What the job store tells a poll; nothing where the reading failed.
struct JobReadings {
  std::optional<int32_t> controlKind;  // "CAM_CNCControlKind": 1 is a lathe
  std::optional<int32_t> toolCount;    // tools of the tool set; nothing without a tool set
  std::optional<int32_t> partsCount;
  std::optional<int32_t> operationsCount;
};

struct StatusAnswer {
  bool enabled = false;
  bool endRun = false;  // the active view is not in model space
};

inline constexpr int32_t kLatheControlKind = 1;
inline constexpr int32_t kModelSpaceViewKind = 1;

// Reads the job store (made through the host for this poll) of the active drawing.
JobReadings ReadJob(const std::shared_ptr<com::Object>& application);
// The operation and lathe forms' rule on what the store told.
bool JobAllowsOperation(const JobReadings& job, StatusForm form);
// One poll of `form` on the application's active drawing.
StatusAnswer PollStatus(StatusForm form, const std::shared_ptr<host::Application>& application);

}  // namespace cmdkit
