#pragma once
// The lathe turning command "NcTurningCmd.WFTurningTool" ("&CAM|&Functions|Lathe &Turning"):
// the region command with the turning engine, the "Turning" tool kind, the turning texts and
// entries (the semi-finish ones among them), splits at base angle 0.5 and a side test that
// first trims the work contour to its stretch through the blank. The user picks the
// finished profile across the blank, clicks the side to turn and chooses Finish; the
// turning operation is made and the command waits for the next contour.
#include <cstdint>
#include <string>

#include "OperationKindTable.h"
#include "RegionCommand.h"

namespace turncmd {

inline constexpr const char* kComponent = "NcTurningCmd";
inline constexpr const char* kProgId = "NcTurningCmd.WFTurningTool";
inline constexpr const char* kClsid = "{9D2F47A3-5E18-4C6B-8A70-2B1E93C6D548}";
inline constexpr const char* kEngineProgId =
    camprops::OperationOf(camprops::OpKind::Turning).engineProgId;

// The numbers of the command's texts.
struct text {
  static constexpr int32_t kConnectFailure = 102, kTitle = 103, kClickContour = 104, kDescription = 105,
                           kMenuPath = 106, kCaption = 107, kTip = 108, kNotImplemented = 109,
                           kSelectFinish = 110, kClickSide = 111, kToolPrefix = 112, kToolSuffix = 113,
                           kSetup = 116, kOneStepBack = 117, kFinish = 118, kCancel = 119, kNoCrossing = 122,
                           kRegionTitle = 123, kManyCrossings = 124, kConstrained = 127, kNoTool = 128,
                           kNotNumber = 129;
};

// The text of that number; "" for a number the command has no text for.
std::string Text(int32_t id);

// The turning road: engine, tool kind, texts, the 19 entries and the 16 hand-overs.
lathecmd::RegionDescription TurningDescription();

class WFTurningTool : public lathecmd::RegionCommand {
 public:
  WFTurningTool() : RegionCommand(TurningDescription()) {}
};

// Registers "NcTurningCmd.WFTurningTool" (and its class id) with the object factory, the
// host tool class and the component's texts.
void RegisterNcTurningCmd();

}  // namespace turncmd
