#include "PanelTexts.h"

#include <iterator>
#include <mutex>

#include "Lingo.h"

namespace ncpanel {

namespace {

constexpr lingo::Entry kTexts[] = {
    {text::kOperationLabel, "Operation-%s"},
    {text::kToolLabel, "Tool %s"},
    {text::kCriterionPart, "Part"},
    {text::kCriterionTool, "Tool"},
    {text::kCriterionOperation, "Operation"},
    {text::kNone, "None"},
    {text::kUnknownError, "Unknown error"},
    {text::kScanBlocks, "Scan CAM Blocks ..."},
    {text::kScanningBlock, "Scanning CAM Block - (%d of %d)"},
    {text::kTimeFormat, "%dh:%02dm:%2ds"},
    {57769, "\"%s\" Time - %s"},
    {57770, "\"%s\" Summary Time - %s"},
    {text::kToolKey, "T%d - %s"},
    {text::kModify, "Modify"},
    {text::kModifyNamed, "Modify %s"},
    {text::kRenameBlockSet, "Rename BlockSet"},
    {text::kModifyOperationName, "Modify Operation Name"},
};

}  // namespace

std::string PanelText(int32_t id) {
  static std::once_flag once;
  std::call_once(once, [] { lingo::RegisterStrings(kPanelComponent, kTexts, std::size(kTexts)); });
  return lingo::LoadLangString(kPanelComponent, id);
}

}  // namespace ncpanel
