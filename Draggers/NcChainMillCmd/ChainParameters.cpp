// The parameter rows of the chain-offset milling command.
#include "ChainParameters.h"

#include "AreaParameters.h"
#include "CAMProps.h"

namespace chainmillcmd {

// Builds the parameter rows the command keeps in its host tool's properties and the list of engine
// parameters for Finish. The shared part of each comes from cmdkit and the command's own entries
// are appended, so the order of the insertions is the order of the result. The entry method,
// finish pass, boundary type and fillet stand in both lists: as a row with a tag and a fallback,
// and as an engine parameter read from that row's property.
const cmdkit::ToolProperties& ChainParameterRows() {
  using com::Variant;
  using com::VarType;
  // The lambda runs on the first call and the table is shared after that, so the returned
  // reference stays valid.
  static const cmdkit::ToolProperties rows = [] {
    std::vector<cmdkit::ParameterRow> made = cmdkit::MillingPlaneRows(true);
    // Twelve rows go between the six plane rows and the four identity rows, 22 in all. The start
    // test compares names and tags in this order.
    made.insert(made.end(), {
        {.name = "CAM_SpeedFactor", .tag = -14, .engineKey = "CAM_SpeedFactor", .fallback = Variant(int16_t{1})},
        {.name = "CAM_FeedFactor", .tag = -15, .engineKey = "CAM_FeedFactor", .fallback = Variant(int16_t{1})},
        {.displayName = camprops::DepthPerPassName, .tag = 230, .engineKey = "CAM_MillDepthOnPass",
         .fallback = Variant(int16_t{1}), .unitRefresh = true},
        {.name = "CAM_MillFinishThickness", .tag = -231, .engineKey = "CAM_MillFinishThickness",
         .fallback = Variant(0.0), .unitRefresh = true},
        {.name = "CAM_MillFinishFinishPassCut", .tag = -243, .type = VarType::I2,
         .engineKey = "CAM_MillFinishFinishPassCut", .fallback = Variant(int16_t{1})},
        {.name = "CAM_MillOffsetAmount", .tag = -233, .engineKey = "CAM_MillOffsetAmount", .fallback = Variant(0.5),
         .unitRefresh = true},
        {.name = "CAM_ToolSecondFeed", .tag = -234, .engineKey = "CAM_ToolSecondFeed",
         .fallback = Variant(int16_t{2}), .unitRefresh = true},
        {.name = "CAM_MillZFeedFactor", .tag = -244, .engineKey = "CAM_MillZFeedFactor",
         .fallback = Variant(int16_t{1})},
        {.name = "CAM_MillEntryMethod", .tag = -238, .type = VarType::String, .engineKey = "CAM_MillEntryMethod",
         .fallback = Variant("Plunge")},
        {.name = "CAM_MillFinishPass", .tag = -240, .type = VarType::String, .engineKey = "CAM_MillFinishPass",
         .fallback = Variant("Return To Start")},
        {.name = "CAM_MillBoundaryType", .tag = -241, .type = VarType::String,
         .engineKey = "CAM_MillBoundaryType", .fallback = Variant("Pocket")},
        {.name = "CAM_MillLineLineFillet", .tag = -242, .type = VarType::I2, .engineKey = "CAM_MillLineLineFillet",
         .fallback = Variant(int16_t{1})},
    });
    const auto identity = cmdkit::OperationIdentityRows();
    made.insert(made.end(), identity.begin(), identity.end());
    return cmdkit::ToolProperties(std::move(made));
  }();
  return rows;
}

std::vector<cmdkit::EngineParameter> EngineParameters() {
  auto parameters = cmdkit::MillingEngineParameters();
  // These five follow the shared sixteen, and the closed rectangle test compares all 21 names in
  // this order.
  parameters.insert(parameters.end(), {{"CAM_MillEntryMethod", "CAM_MillEntryMethod"},
                                       {"CAM_MillFinishPass", "CAM_MillFinishPass"},
                                       {"CAM_MillBoundaryType", "CAM_MillBoundaryType"},
                                       {"CAM_MillLineLineFillet", "CAM_MillLineLineFillet"},
                                       {"CAM_MillOffsetDirection", ""}});
  return parameters;
}

}  // namespace chainmillcmd
