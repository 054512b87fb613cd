// The parameter rows of the side milling command.
#include "SideParameters.h"

#include "CAMProps.h"

namespace sidemillcmd {

// Keeps two lists that describe the same milling parameters from two sides: the rows with their
// tags, types and fallbacks, and the pairs that tell which property feeds which engine parameter.
// The lists are joined by text, not by position: a pair's property key has to equal the name or
// display name of a row, and its engine key the row's engineKey. Their orders differ, for example
// Feed precedes Speed in the rows and follows it in the pairs. A parameter added or renamed in one
// list therefore needs the same change in the other. Neither function changes any state after the
// rows are first built.
const cmdkit::ToolProperties& SideParameterRows() {
  using com::Variant;
  using com::VarType;
  using cmdkit::ParameterRow;
  // Built once, on the first call, and kept until the program ends, so the returned reference
  // stays valid. The fallbacks agree with the Finish checks on heights: rapid plane 2 and clear
  // plane 1 lie above the material top 0, which lies above the depth -1. Where a type is given,
  // the fallback holds that same type, int16_t for I2 and int32_t for I4. Tags are unique across
  // the rows. unitRefresh is set on planes, depths, the finish thickness and feeds, but not on
  // speeds, factors, the material top or the offset amount.
  static const cmdkit::ToolProperties rows({
      {.displayName = camprops::ClearZPlaneName, .tag = 6, .engineKey = "ClearPlaneHeight",
       .fallback = Variant(int16_t{1}), .unitRefresh = true},
      {.displayName = camprops::TopOfMaterialName, .tag = 7, .engineKey = "MaterialZTop",
       .fallback = Variant(int16_t{0})},
      {.displayName = camprops::DepthName, .tag = 8, .engineKey = "FinalZDepth",
       .fallback = Variant(int16_t{-1}), .unitRefresh = true},
      {.displayName = camprops::RapidZPlaneName, .tag = -5, .engineKey = "RapidZPlane",
       .fallback = Variant(int16_t{2}), .unitRefresh = true},
      {.name = "Feed", .tag = -10, .engineKey = "Feed", .fallback = Variant(4.5), .unitRefresh = true},
      {.displayName = camprops::SpeedName, .tag = -9, .engineKey = "Speed",
       .fallback = Variant(int16_t{1300})},
      {.displayName = camprops::DepthPerPassName, .tag = 230, .engineKey = "CAM_MillDepthOnPass",
       .fallback = Variant(int16_t{1}), .unitRefresh = true},
      {.name = "CAM_SpeedFactor", .tag = -14, .engineKey = "CAM_SpeedFactor", .fallback = Variant(int16_t{1})},
      {.name = "CAM_FeedFactor", .tag = -15, .engineKey = "CAM_FeedFactor", .fallback = Variant(int16_t{1})},
      {.name = "CAM_MillFinishThickness", .tag = -231, .engineKey = "CAM_MillFinishThickness",
       .fallback = Variant(0.0), .unitRefresh = true},
      {.name = "CAM_MillFinishFinishPassCut", .tag = -243, .type = VarType::I2, .engineKey = "CAM_MillFinishFinishPassCut",
       .fallback = Variant(int16_t{1})},
      {.name = "CAM_MillOffsetAmount", .tag = -233, .engineKey = "CAM_MillOffsetAmount", .fallback = Variant(0.5)},
      {.name = "CAM_ToolSecondFeed", .tag = -234, .engineKey = "CAM_ToolSecondFeed",
       .fallback = Variant(int16_t{2}), .unitRefresh = true},
      {.name = "CAM_MillZFeedFactor", .tag = -244, .engineKey = "CAM_MillZFeedFactor",
       .fallback = Variant(int16_t{2})},
      {.name = "CAM_MillFinishFeed", .tag = -235, .engineKey = "CAM_MillFinishFeed", .fallback = Variant(4.5),
       .unitRefresh = true},
      {.name = "CAM_MillFinishSpeed", .tag = -236, .engineKey = "CAM_MillFinishSpeed",
       .fallback = Variant(int16_t{1300})},
      {.name = "CAM_MillTrajectoryType", .tag = -237, .type = VarType::String,
       .engineKey = "CAM_MillTrajectoryType", .fallback = Variant("Spiral")},
      {.name = "CAM_MillEntryMethod", .tag = -238, .type = VarType::String, .engineKey = "CAM_MillEntryMethod",
       .fallback = Variant("Plunge")},
      {.name = "CAM_MillCutDirection", .tag = -239, .type = VarType::String,
       .engineKey = "CAM_MillCutDirection", .fallback = Variant("Climb Milling")},
      {.name = "CAM_MillFinishPass", .tag = -240, .type = VarType::String, .engineKey = "CAM_MillFinishPass",
       .fallback = Variant("Return To Start")},
      {.name = "CAM_MillBoundaryType", .tag = -241, .type = VarType::String,
       .engineKey = "CAM_MillBoundaryType", .fallback = Variant("Boss")},
      {.name = "CAM_MillLineLineFillet", .tag = -242, .type = VarType::I2, .engineKey = "CAM_MillLineLineFillet",
       .fallback = Variant(int16_t{1})},
      {.name = cmdkit::kUnitsSystemProperty, .tag = -246, .type = VarType::I4, .fallback = Variant(int32_t{0})},
      {.name = "OperationGroupName", .tag = -3, .type = VarType::String, .fallback = Variant("Operation-1")},
      {.name = "CAM_OperationWorkCoordOffset", .tag = -4, .type = VarType::String,
       .fallback = Variant("#CoordinateOffset1")},
      {.name = "ToolNumber", .tag = -100, .type = VarType::I4, .fallback = Variant(int32_t{1})},
  });
  return rows;
}

// The display names are fetched on each call and stored as strings, while the rows above hold the
// name functions themselves. A list kept by a caller therefore does not follow a name that changes
// later.
std::vector<EngineParameter> EngineParameters() {
  using namespace camprops;
  // "ToolNumber" and "Diameter" must stay in front, because these two are written before the
  // checks run. "ToolNumber" is read from a row that has no engineKey of its own, and "Diameter"
  // has no row at all, which is how 22 engine rows become 24 pairs.
  return {{"ToolNumber", "ToolNumber"},
          {"Diameter", ""},
          {"ClearPlaneHeight", ClearZPlaneName()},
          {"RapidZPlane", RapidZPlaneName()},
          {"MaterialZTop", TopOfMaterialName()},
          {"FinalZDepth", DepthName()},
          {"Speed", SpeedName()},
          {"Feed", "Feed"},
          {"CAM_SpeedFactor", "CAM_SpeedFactor"},
          {"CAM_FeedFactor", "CAM_FeedFactor"},
          {"CAM_MillDepthOnPass", DepthPerPassName()},
          {"CAM_MillFinishThickness", "CAM_MillFinishThickness"},
          {"CAM_MillFinishFinishPassCut", "CAM_MillFinishFinishPassCut"},
          {"CAM_MillOffsetAmount", "CAM_MillOffsetAmount"},
          {"CAM_ToolSecondFeed", "CAM_ToolSecondFeed"},
          {"CAM_MillZFeedFactor", "CAM_MillZFeedFactor"},
          {"CAM_MillFinishFeed", "CAM_MillFinishFeed"},
          {"CAM_MillFinishSpeed", "CAM_MillFinishSpeed"},
          {"CAM_MillTrajectoryType", "CAM_MillTrajectoryType"},
          {"CAM_MillEntryMethod", "CAM_MillEntryMethod"},
          {"CAM_MillCutDirection", "CAM_MillCutDirection"},
          {"CAM_MillFinishPass", "CAM_MillFinishPass"},
          {"CAM_MillBoundaryType", "CAM_MillBoundaryType"},
          {"CAM_MillLineLineFillet", "CAM_MillLineLineFillet"}};
}

}  // namespace sidemillcmd
