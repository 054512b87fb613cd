#pragma once
// The DNC utility: four host commands under CAM > G-code that ask for a file and hand it
// to the DNC sender program, which sends or receives it over the serial line.
#include "HostTool.h"
#include "Object.h"

namespace nclink {

inline constexpr const char* kLinkProgId = "NcLinkUtil.CNcLinkUtilObj.1";
inline constexpr const char* kLinkClsid = "{594F2C3B-B3F3-4802-A1E5-2F89EB89C54A}";

class CNcLinkUtilObj : public com::Object, public host::IHostTool {
 public:
  std::string ClassName() const override { return kLinkProgId; }
  int32_t GetToolInfo(com::Variant& CommandNames, com::Variant& MenuCaptions,
                      com::Variant& StatusPrompts, com::Variant& ToolTips, com::Variant& Enabled,
                      com::Variant& WantsUpdates) override;
  bool UpdateToolStatus(const std::shared_ptr<host::Tool>& tool, bool& Enabled,
                        bool& Checked) override {
    return true;
  }
  bool Run(const std::shared_ptr<host::Tool>& tool) override;
  std::string Description() override;
  std::string ClassID() override { return kLinkClsid; }

  // The command's work once the host told which one runs (0 to 3).
  bool RunCommand(int32_t index);
};

// Registers the class with the factory and in the host's tool list.
void RegisterNcLinkUtil();

}  // namespace nclink
