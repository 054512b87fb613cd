#pragma once
// The CNC-setup tool object and the host tool of "CAM > Settings > CNC Setup".
#include <memory>
#include <string>

#include "CncSetupTool.h"
#include "HostTool.h"
#include "Tools.h"

namespace ncsetup {

class CncSetupTool : public ICncSetupTool {
 public:
  com::EventSource<ICncSetupSink>& Finished() override { return finished_; }
  bool Initialize(const std::shared_ptr<com::Object>& hostTool) { return true; }
  bool RunEx(const std::shared_ptr<com::Object>& hostTool, const std::string& machine);
  bool Run(const std::shared_ptr<com::Object>& hostTool);
  std::string ClassName() const override { return "CncSetupTool"; }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;

 private:
  com::EventSource<ICncSetupSink> finished_;
};

class CncSetupHostTool : public com::Object, public host::IHostTool {
 public:
  static constexpr const char* kProgId = "NcMachineSetup.CncSetupHostTool";
  bool Initialize(const std::shared_ptr<host::Tool>& tool) override;
  int32_t GetToolInfo(com::Variant& CommandNames, com::Variant& MenuCaptions,
                      com::Variant& StatusPrompts, com::Variant& ToolTips, com::Variant& Enabled,
                      com::Variant& WantsUpdates) override;
  bool UpdateToolStatus(const std::shared_ptr<host::Tool>& tool, bool& Enabled,
                        bool& Checked) override;
  bool Run(const std::shared_ptr<host::Tool>& tool) override;
  std::string ClassName() const override { return "CncSetupHostTool"; }
};

// Registers the tool object and the host tool with the object factory and the host.
void RegisterNcMachineSetup();

}  // namespace ncsetup
