#pragma once
// The simulator window's render buttons: show the active view rendered with the job's
// render type and mode, and take the rendered picture away again.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "SimulatorState.h"
#include "Variant.h"

namespace cutsim {

// The host's number of a render mode name (exact capitals); 0 for an unknown name, 9 for
// no name.
int32_t RenderModeFromName(std::optional<std::string_view> name);

// A job setting by its store key ("CAM_RenderType", "CAM_RenderMode").
using JobSettingReader = std::function<com::Variant(std::string_view key)>;

// Renders the active view of the tool body's drawing, once, when there is a tool body and
// a 3D blank; any failure ends the click silently. Without `readSetting` the job store is
// read.
void ImageRenderInClick(SimulatorState& state, const JobSettingReader& readSetting = {});
// Ends a shown render under the same conditions.
void ImageRenderOutClick(SimulatorState& state);

}  // namespace cutsim
