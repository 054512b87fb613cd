/*
 * Connects the CNC setup sheet to the host in two layers: a host tool that describes the menu
 * command, and a tool object that opens the sheet and fires an event when it closes. Running the
 * command makes sure the tool has its CAM_CNCControl entry, creates the tool object and calls its
 * Run by name. The sheet outlives that call, so the result only says whether it opened; the chosen
 * control arrives later through the entry and the event.
 */
#include "CncSetupHostTool.h"

#include <QApplication>

#include "CncSetup.h"
#include "ComError.h"
#include "ObjectFactory.h"

namespace ncsetup {

namespace {

// Packs the items into one variant that holds an array, the form GetToolInfo returns its columns
// in.
com::Variant List(std::vector<com::Variant> items) {
  return com::Variant(std::move(items));
}

// The entry the setup reads and writes; made on first use so that it always exists.
void EnsureControlEntry(host::Tool& tool) {
  if (!tool.Properties().Find("CAM_CNCControl"))
    tool.Properties().Add("CAM_CNCControl", com::Variant(std::string()));
}

}  // namespace

// Presets the control before the sheet opens. With an empty machine name, or an object that is not
// a host tool, the entry is left alone and this is the same as Run.
bool CncSetupTool::RunEx(const std::shared_ptr<com::Object>& hostTool, const std::string& machine) {
  if (auto tool = std::dynamic_pointer_cast<host::Tool>(hostTool); tool && !machine.empty()) {
    EnsureControlEntry(*tool);
    tool->Properties().Find("CAM_CNCControl")->SetValue(com::Variant(machine));
  }
  return Run(hostTool);
}

bool CncSetupTool::Run(const std::shared_ptr<com::Object>& hostTool) {
  // The sheet stays open after Run returns, so the callback holds only a weak reference. If the
  // tool object is gone by the time the sheet closes, no event is fired.
  std::weak_ptr<CncSetupTool> self = std::static_pointer_cast<CncSetupTool>(shared_from_this());
  auto finished = [self](const std::string& control) {
    if (auto me = self.lock())
      me->finished_.Fire(1, [&](ICncSetupSink& sink) { sink.SetupFinished(control); });
  };
  // A null sheet means a setup is already open, and the caller gets false.
  return cncCreate(QApplication::activeWindow(), hostTool, finished) != nullptr;
}

com::Variant CncSetupTool::Invoke(std::string_view name, com::InvokeKind kind,
                                  std::vector<com::Variant>& args) {
  // A missing argument becomes a null object, so a call by name with too few arguments does not
  // read past the end.
  auto object = [&](size_t i) { return i < args.size() ? args[i].ToObject() : nullptr; };
  if (name == "Initialize") return com::Variant(Initialize(object(0)));
  if (name == "Run") return com::Variant(Run(object(0)));
  if (name == "RunEx")
    return com::Variant(RunEx(object(0), args.size() > 1 ? args[1].ToString() : std::string()));
  return com::Object::Invoke(name, kind, args);
}

bool CncSetupHostTool::Initialize(const std::shared_ptr<host::Tool>& tool) {
  if (tool) EnsureControlEntry(*tool);
  return true;
}

int32_t CncSetupHostTool::GetToolInfo(com::Variant& CommandNames, com::Variant& MenuCaptions,
                                      com::Variant& StatusPrompts, com::Variant& ToolTips,
                                      com::Variant& Enabled, com::Variant& WantsUpdates) {
  CommandNames = List({com::Variant(kCncSetupMenuPath)});
  // One row for the single command, with the caption in column 0 and the group in column 1.
  MenuCaptions = com::Variant::Array2(1, 2);
  MenuCaptions.At(0, 0) = com::Variant("&CNC Setup");
  MenuCaptions.At(0, 1) = com::Variant("CAMSettings");
  StatusPrompts = List({com::Variant("Set up the CNC control and its G-code")});
  ToolTips = List({com::Variant("CNC Setup")});
  Enabled = List({com::Variant(true)});
  WantsUpdates = List({com::Variant(false)});
  return 1;
}

bool CncSetupHostTool::UpdateToolStatus(const std::shared_ptr<host::Tool>& tool, bool& Enabled,
                                        bool& Checked) {
  Enabled = true;
  Checked = false;
  return true;
}

bool CncSetupHostTool::Run(const std::shared_ptr<host::Tool>& tool) {
  if (!tool) return false;
  // The setup writes its result only to an entry it found when it opened, so the entry must exist
  // before the call.
  EnsureControlEntry(*tool);
  auto object = std::make_shared<CncSetupTool>();
  std::vector<com::Variant> args{com::Variant(std::static_pointer_cast<com::Object>(tool))};
  return object->Invoke("Run", com::InvokeKind::Method, args).ToBool();
}

void RegisterNcMachineSetup() {
  auto& factory = com::ObjectFactory::Instance();
  factory.Register<CncSetupTool>(kCncSetupToolProgId, kCncSetupToolClsid);
  factory.Register<CncSetupHostTool>(CncSetupHostTool::kProgId, "");
  host::RegisterToolClass(CncSetupHostTool::kProgId);
}

}  // namespace ncsetup
