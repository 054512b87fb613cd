// The parameter rows of the chain-offset milling command.
#include "ChainParameters.h"

#include "CAMProps.h"

namespace chainmillcmd {

const cmdkit::ToolProperties& ChainParameterRows() {
  using com::Variant;
  using com::VarType;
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
      {.name = cmdkit::kUnitsSystemProperty, .tag = -246, .type = VarType::I4, .fallback = Variant(int32_t{0})},
      {.name = "OperationGroupName", .tag = -3, .type = VarType::String, .fallback = Variant("Operation-1")},
      {.name = "CAM_OperationWorkCoordOffset", .tag = -4, .type = VarType::String,
       .fallback = Variant("#CoordinateOffset1")},
      {.name = "ToolNumber", .tag = -100, .type = VarType::I4, .fallback = Variant(int32_t{1})},
  });
  return rows;
}

std::vector<EngineParameter> EngineParameters() {
  using namespace camprops;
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
          {"CAM_MillEntryMethod", "CAM_MillEntryMethod"},
          {"CAM_MillFinishPass", "CAM_MillFinishPass"},
          {"CAM_MillBoundaryType", "CAM_MillBoundaryType"},
          {"CAM_MillLineLineFillet", "CAM_MillLineLineFillet"},
          {"CAM_MillOffsetDirection", ""}};
}

}  // namespace chainmillcmd
