#pragma once
// The entry of the CNC setup: shows the "CNC Setup" sheet over the code systems of the
// CAM folder, window-modal over the owner, and returns at once. When the sheet closes,
// the host tool's CAM_CNCControl holds the chosen name (after OK) and `finished` is called
// once with its value. One setup runs at a time.
#include <functional>
#include <memory>
#include <string>

#include "Object.h"

class QWidget;

namespace ncsetup {

class CncSetupSheet;

// The sheet as an opaque handle; null when a setup is already open (that sheet is raised).
// `tool` is the host tool of the CNC-setup command (its Properties hold CAM_CNCControl, its
// application's active drawing LinearUnitName); any other object, or none, starts on
// "FANUC" in inches.
CncSetupSheet* cncCreate(QWidget* owner, std::shared_ptr<com::Object> tool,
                         std::function<void(const std::string&)> finished);

// The sheet of the setup that is open, or null.
CncSetupSheet* ActiveSetup();

}  // namespace ncsetup
