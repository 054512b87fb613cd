// The boxes of failed parameter checks and of a tool that cannot do the operation.
#include "CheckMessages.h"

#include "ComError.h"
#include "ToolProperties.h"

namespace cmdkit {

namespace {

constexpr const char* kSubTypeProperty = "CAM_ToolSubType";

}  // namespace

std::string ParameterCheck::CheckText(const std::string& text) const {
  return text + kMessageLineBreak + kMessageLineBreak + texts_.footer;
}

std::string ParameterCheck::ToolText(const std::string& subType) const {
  return texts_.toolPrefix + "\"" + subType + "\"" + texts_.toolSuffix;
}

bool ParameterCheck::Fail(const std::string& text) {
  return Show(CheckText(text), texts_.checkTitle);
}

bool ParameterCheck::RefuseTool(const jobstore::CAMTool& tool) {
  std::string subType;
  try {
    subType = tool.GetPropByName(kSubTypeProperty).ToString();
  } catch (const com::ComError& e) {
    if (!IsConversionFailure(e)) throw;
    // A tool whose kind is no text is refused all the same; the box shows "".
  }
  return Show(ToolText(subType), texts_.toolTitle);
}

bool ParameterCheck::Show(const std::string& text, const std::string& title) {
  if (failed_) return false;
  failed_ = true;
  ui::MessageBoxRequest request;
  request.text = text;
  request.title = title;
  request.buttons = ui::Buttons::OK;
  (sink_ ? sink_ : ui::CurrentSink())->ShowMessage(request);
  return false;
}

}  // namespace cmdkit
