#pragma once
// One way for the kit to report a failure that stops nothing: a line on the standard error
// and, through the host's call gate, one error line for whoever shows the host (the window,
// or the scripted driver's log). A failure that repeats is reported once until the same
// step succeeds again, so a notice failing on every run does not flood the user.
#include <memory>
#include <string>

#include "Object.h"

namespace cmdkit {

// Reports `line` once per (application, key) until ClearReport(application, key). Without a
// host application (an object called by name only) the line goes to the standard error.
void ReportOnce(const std::shared_ptr<com::Object>& application, const std::string& key,
                const std::string& line);
// The step named `key` succeeded: its next failure is reported again.
void ClearReport(const std::shared_ptr<com::Object>& application, const std::string& key);

}  // namespace cmdkit
