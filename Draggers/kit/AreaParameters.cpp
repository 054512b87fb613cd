// The parameter rows of the area commands and what a start takes over from the selection.
#include "AreaParameters.h"

#include <algorithm>

#include "CAMProps.h"
#include "Drawing.h"
#include "OperationRowNames.h"

namespace cmdkit {

namespace {
// The index of the depth-per-pass row when it follows the speed.
inline constexpr std::ptrdiff_t kDepthPassAfterSpeed = 6;
// The index of the rapid plane's row, after the clear plane, the top and the depth.
inline constexpr std::ptrdiff_t kRapidRow = 3;
}  // namespace

// The longer lists here are built by appending to shorter ones, so positions in the shared front
// part matter further down. Rows describe the tool's properties; the engine lists pair an engine
// name with the property its value is read from, so a property renamed in a row must be renamed
// there too.
std::vector<ParameterRow> MillingPlaneRows(bool feedFollowsUnits) {
  using com::Variant;
  // AreaParameterRows moves rows by index and relies on this order: clear plane 0, top 1, depth 2,
  // rapid plane 3, feed 4, speed 5. Adding or moving a row here means adjusting kRapidRow and
  // kDepthPassAfterSpeed.
  return {
      {.displayName = camprops::ClearZPlaneName, .tag = 6, .engineKey = "ClearPlaneHeight",
       .fallback = Variant(int16_t{1}), .unitRefresh = true},
      {.displayName = camprops::TopOfMaterialName, .tag = 7, .engineKey = "MaterialZTop",
       .fallback = Variant(int16_t{0})},
      {.displayName = camprops::DepthName, .tag = 8, .engineKey = "FinalZDepth",
       .fallback = Variant(int16_t{-1}), .unitRefresh = true},
      {.displayName = camprops::RapidZPlaneName, .tag = -5, .engineKey = "RapidZPlane",
       .fallback = Variant(int16_t{2}), .unitRefresh = true},
      {.name = "Feed", .tag = -10, .engineKey = "Feed", .fallback = Variant(4.5), .unitRefresh = feedFollowsUnits},
      {.displayName = camprops::SpeedName, .tag = -9, .engineKey = "Speed", .fallback = Variant(int16_t{1300})},
  };
}

// Unlike the milling rows, these three carry no engineKey. They are appended in place, so a caller
// can put rows of its own ahead of them, as OperationIdentityRows does with the units.
void AppendOperationRows(std::vector<ParameterRow>& rows) {
  using com::Variant;
  using com::VarType;
  namespace key = camprops::key;
  rows.push_back(
      {.name = key::OperationGroupName, .tag = -3, .type = VarType::String, .fallback = Variant(kDefaultGroupName)});
  rows.push_back({.name = key::CAM_OperationWorkCoordOffset, .tag = -4, .type = VarType::String,
                  .fallback = Variant(kDefaultWorkOffset)});
  // Although this row has no engineKey, the tool number still reaches the engine:
  // MillingEngineParameters lists it by this property name.
  rows.push_back({.name = key::ToolNumber, .tag = -100, .type = VarType::I4, .fallback = Variant(int32_t{1})});
}

std::vector<ParameterRow> OperationIdentityRows() {
  using com::Variant;
  using com::VarType;
  // The units row goes in first, so the tail reads units, group name, work offset, tool number.
  std::vector<ParameterRow> rows = {
      {.name = kUnitsSystemProperty, .tag = -246, .type = VarType::I4, .fallback = Variant(int32_t{0})}};
  AppendOperationRows(rows);
  return rows;
}

ToolProperties AreaParameterRows(const AreaRowDefaults& defaults) {
  using com::Variant;
  using com::VarType;
  std::vector<ParameterRow> rows = MillingPlaneRows(defaults.feedFollowsUnits);
  // Depth per pass must lead this block: the plane rows take 0 to 5, so it lands on 6, the speed
  // factor on 7 and the feed factor on 8, where the rotation below expects them.
  rows.insert(rows.end(), {
      {.displayName = camprops::DepthPerPassName, .tag = 230, .engineKey = "CAM_MillDepthOnPass",
       .fallback = Variant(int16_t{1}), .unitRefresh = true},
      {.name = "CAM_SpeedFactor", .tag = -14, .engineKey = "CAM_SpeedFactor", .fallback = Variant(int16_t{1})},
      {.name = "CAM_FeedFactor", .tag = -15, .engineKey = "CAM_FeedFactor", .fallback = Variant(int16_t{1})},
      {.name = "CAM_MillFinishThickness", .tag = -231, .engineKey = "CAM_MillFinishThickness",
       .fallback = Variant(0.0), .unitRefresh = defaults.finishThicknessFollowsUnits},
      {.name = "CAM_MillFinishFinishPassCut", .tag = -243, .type = VarType::I2, .engineKey = "CAM_MillFinishFinishPassCut",
       .fallback = Variant(int16_t{1})},
      {.name = "CAM_MillOffsetAmount", .tag = -233, .engineKey = "CAM_MillOffsetAmount", .fallback = Variant(0.5),
       .unitRefresh = defaults.stepoverFollowsUnits},
      {.name = "CAM_ToolSecondFeed", .tag = -234, .engineKey = "CAM_ToolSecondFeed",
       .fallback = Variant(int16_t{2}), .unitRefresh = true},
      {.name = "CAM_MillZFeedFactor", .tag = -244, .engineKey = "CAM_MillZFeedFactor",
       .fallback = Variant(defaults.zFeedFactor)},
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
       .engineKey = "CAM_MillBoundaryType", .fallback = Variant(defaults.boundaryType)},
      {.name = "CAM_MillLineLineFillet", .tag = -242, .type = VarType::I2, .engineKey = "CAM_MillLineLineFillet",
       .fallback = Variant(int16_t{1})},
  });
  // Held in a local so that begin and end belong to the same vector; two calls would give
  // iterators into two different temporaries.
  const auto identity = OperationIdentityRows();
  rows.insert(rows.end(), identity.begin(), identity.end());
  // Reordering waits until the last insert is done, since an insert can reallocate and invalidate
  // iterators taken before it.
  if (defaults.depthPass == DepthPassRow::AfterFactors) {
    // The rows stand speed, depth per pass, speed factor, feed factor: move the depth per
    // pass behind the two factors.
    auto depthPass = rows.begin() + kDepthPassAfterSpeed;
    // The second argument becomes the new first element: depth per pass, speed factor, feed factor
    // at 6, 7, 8 turn into speed factor, feed factor, depth per pass.
    std::rotate(depthPass, depthPass + 1, depthPass + 3);
  }
  // This touches indices 3 to 5 and the move above 6 to 8, so the two options can be combined
  // without disturbing each other.
  if (defaults.feedBeforeRapid) {
    // Rapid, feed, speed: the rapid plane goes behind the feed and the speed.
    auto rapid = rows.begin() + kRapidRow;
    std::rotate(rapid, rapid + 1, rapid + 3);
  }
  return ToolProperties(std::move(rows));
}

void AppendDepthSpeedFeed(std::vector<EngineParameter>& order) {
  using namespace camprops;
  // The name functions are called here, so the list holds the names as they are when it is built,
  // whereas the rows are given the functions themselves.
  order.insert(order.end(), {{"MaterialZTop", TopOfMaterialName()},
                             {"FinalZDepth", DepthName()},
                             {"Speed", SpeedName()},
                             {"Feed", "Feed"},
                             {"CAM_SpeedFactor", "CAM_SpeedFactor"},
                             {"CAM_FeedFactor", "CAM_FeedFactor"}});
}

std::vector<EngineParameter> MillingEngineParameters() {
  using namespace camprops;
  // The diameter has no row among the properties, hence the tool as its source; the other entries
  // name a property.
  std::vector<EngineParameter> parameters = {{"ToolNumber", "ToolNumber"},
                                             {"Diameter", "Diameter", ValueSource::Tool},
                                             {"ClearPlaneHeight", ClearZPlaneName()},
                                             {"RapidZPlane", RapidZPlaneName()}};
  AppendDepthSpeedFeed(parameters);
  parameters.insert(parameters.end(), {
          {"CAM_MillDepthOnPass", DepthPerPassName()},
          {"CAM_MillFinishThickness", "CAM_MillFinishThickness"},
          {"CAM_MillFinishFinishPassCut", "CAM_MillFinishFinishPassCut"},
          {"CAM_MillOffsetAmount", "CAM_MillOffsetAmount"},
          {"CAM_ToolSecondFeed", "CAM_ToolSecondFeed"},
          {"CAM_MillZFeedFactor", "CAM_MillZFeedFactor"}});
  return parameters;
}

// The 16 shared parameters and the 8 added here make 24: the 22 rows with an engineKey, plus the
// tool number and the diameter. A new engine row needs an entry in one of these lists as well to
// be handed over.
std::vector<EngineParameter> AreaEngineParameters() {
  auto parameters = MillingEngineParameters();
  parameters.insert(parameters.end(), {
          {"CAM_MillFinishFeed", "CAM_MillFinishFeed"},
          {"CAM_MillFinishSpeed", "CAM_MillFinishSpeed"},
          {"CAM_MillTrajectoryType", "CAM_MillTrajectoryType"},
          {"CAM_MillEntryMethod", "CAM_MillEntryMethod"},
          {"CAM_MillCutDirection", "CAM_MillCutDirection"},
          {"CAM_MillFinishPass", "CAM_MillFinishPass"},
          {"CAM_MillBoundaryType", "CAM_MillBoundaryType"},
          {"CAM_MillLineLineFillet", "CAM_MillLineLineFillet"}});
  return parameters;
}

}  // namespace cmdkit
