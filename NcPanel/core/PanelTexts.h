#pragma once
// The palette's texts by number (component "NcPanel"), compiled in and overridable by a
// language file like every component's.
#include <cstdint>
#include <string>

namespace ncpanel {

inline constexpr const char* kPanelComponent = "NcPanel";

namespace text {
inline constexpr int32_t kOperationLabel = 57671;  // "Operation-%s"
inline constexpr int32_t kToolLabel = 57672;       // "Tool %s"
inline constexpr int32_t kCriterionPart = 57673;
inline constexpr int32_t kCriterionTool = 57674;
inline constexpr int32_t kCriterionOperation = 57675;
inline constexpr int32_t kNone = 57678;
inline constexpr int32_t kUnknownError = 57679;
inline constexpr int32_t kLoadDesktop = 57676;
inline constexpr int32_t kCamCaption = 57677;
inline constexpr int32_t kFileCannotBeCreated = 57771;
inline constexpr int32_t kApplyGCodeChanges = 57772;
inline constexpr int32_t kColourUnknown = 57790;  // to 57795, one per sample
inline constexpr int32_t kGCodeFilter = 57830;
inline constexpr int32_t kDesktopLoaded = 57840;
inline constexpr int32_t kScanBlocks = 57764;
inline constexpr int32_t kScanningBlock = 57765;
inline constexpr int32_t kTimeFormat = 57768;
inline constexpr int32_t kToolKey = 57778;
inline constexpr int32_t kModify = 57780;
inline constexpr int32_t kModifyNamed = 57781;
inline constexpr int32_t kRenameBlockSet = 57788;
inline constexpr int32_t kModifyOperationName = 57789;
}  // namespace text

// The text of a number; registers the table on first use.
std::string PanelText(int32_t id);

}  // namespace ncpanel
