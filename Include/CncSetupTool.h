#pragma once
// The CNC-setup tool object: the component that starts the CNC setup sheet for a host
// tool and says when it has finished. Callers (the load wizard, the CAM setup sheet) create
// it through the object factory and drive it by name:
//  - "Initialize"(host tool) gives true;
//  - "RunEx"(host tool, machine name by reference) writes a non-empty name into the host
//    tool's CAM_CNCControl, opens the sheet over the application's active window and gives
//    true when a sheet opened;
//  - "Run"(host tool) does the same with the tool's own value.
// Finished() fires SetupFinished once per run, on the GUI thread, after the files are
// final and CAM_CNCControl holds the result.
#include <string>

#include "EventSource.h"
#include "Object.h"

namespace ncsetup {

inline constexpr const char* kCncSetupToolProgId = "NcMachineSetup.CncSetupTool";
inline constexpr const char* kCncSetupToolClsid = "{2C75C684-7D13-401E-B1BA-54911A965721}";
// The host tool of the CNC setup, as the callers search for it (three blanks).
inline constexpr const char* kCncSetupMenuPath = "&CAM|&Settings|   &CNC Setup";

class ICncSetupSink {
 public:
  virtual ~ICncSetupSink() = default;
  virtual void SetupFinished(const std::string& control) = 0;
};

class ICncSetupTool : public com::Object {
 public:
  virtual com::EventSource<ICncSetupSink>& Finished() = 0;
};

}  // namespace ncsetup
