#pragma once
// The lathe grooving command "NcGroovingCmd.WFGrooveTool" ("&CAM|&Functions|Lathe &Groove"):
// the region command with the grooving engine, the "Groove" tool kind, the grooving texts
// and entries. The user picks the groove's work contour across the blank, clicks the side
// to groove and chooses Finish; the grooving operation is made and the command waits for
// the next groove.
#include <cstdint>
#include <string>

#include "OperationKindTable.h"
#include "RegionCommand.h"

namespace groovecmd {

inline constexpr const char* kComponent = "NcGroovingCmd";
inline constexpr const char* kProgId = "NcGroovingCmd.WFGrooveTool";
inline constexpr const char* kClsid = "{3B8E6F21-7C4D-4A95-B0E2-61D9F4C8A713}";
inline constexpr const char* kEngineProgId =
    camprops::OperationOf(camprops::OpKind::Groove).engineProgId;
inline constexpr int32_t kHelpId = 1056;

// The numbers of the command's texts.
struct text {
  static constexpr int32_t kTitle = 102, kDefineContour = 103, kToolPrefix = 104, kToolSuffix = 105,
                           kDescription = 106, kMenuPath = 107, kCaption = 108, kTip = 109,
                           kNotImplemented = 110, kSelectFinish = 111, kClickSide = 113, kSetup = 115,
                           kOneStepBack = 116, kFinish = 117, kCancel = 118, kNoCrossing = 122,
                           kRegionTitle = 123, kManyCrossings = 124, kConnectFailure = 127,
                           kConstrained = 128, kNoTool = 130, kNotNumber = 131;
};

// The text of that number; "" for a number the command has no text for.
std::string Text(int32_t id);

// The grooving road: engine, tool kind, texts, the 16 entries and the 13 hand-overs.
lathecmd::RegionDescription GrooveDescription();

class WFGrooveTool : public lathecmd::RegionCommand {
 public:
  WFGrooveTool() : RegionCommand(GrooveDescription()) {}
};

// Registers "NcGroovingCmd.WFGrooveTool" (and its class id) with the object factory, the
// host tool class and the component's texts.
void RegisterNcGroovingCmd();

}  // namespace groovecmd
