#pragma once
// The offset of one picked contour graphic to the side of a directional point: the
// contour read from the graphic decides the side, the offset is computed and every
// resulting contour is drawn as a pending "CAMOffset" graphic.
#include <cstdint>
#include <string>
#include <vector>

#include "ContourRecords.h"
#include "ContourRoles.h"
#include "Graphic.h"
#include "OffsetForm.h"

namespace offsetcmd {

inline constexpr const char* kOffsetName = "CAMOffset";
inline constexpr const char* kOffsetLayer = "CAMContours";
inline constexpr int32_t kOffsetPenColor = 65280;  // RGB(0, 255, 0)
inline constexpr double kOffsetPenWidth = 0.02;
// A contour is closed when its ends meet within this in x and in y.
inline constexpr double kClosedTolerance = 1e-6;

inline constexpr const char* kSideInternal = geometry::RoleText(geometry::ContourRole::Internal);
inline constexpr const char* kSideExternal = geometry::RoleText(geometry::ContourRole::External);

// The picked contour as the offset takes it.
struct OffsetBase {
  geometry::Contour contour;
  int16_t pickedOrientation = 0;  // 1 counter-clockwise, -1 clockwise, 0 open
};

bool IsClosedContour(const geometry::Contour& c);

// Reads `picked` with the directional point (xP, yP) in the graphic's own coordinates into
// `base`; answers "Internal" for a point inside a closed contour, "External" outside and
// "" for an open contour. A graphic that cannot be read raises (ComError).
std::string ChooseOffsetSide(const host::Graphic& picked, double xP, double yP, OffsetBase& base);

// What one build draws with.
struct OffsetBuild {
  double distance = 0;
  CornerMode corner = CornerMode::Rounded;
  double penWidth = kOffsetPenWidth;
};

// Offsets `base` and draws each resulting contour into `into`, transformed by the picked
// graphic's matrix, appending the new graphics' IDs to `made`. False, after a beep when
// nothing resulted, when the offset failed or a graphic could not be written; what was
// drawn before stays listed in `made`. A failure that raised gives its cause in `cause`.
bool BuildOffsetGraphics(const OffsetBase& base, const OffsetBuild& build, const host::Graphic& picked,
                         host::Graphics& into, std::vector<int32_t>& made,
                         std::string* cause = nullptr);

}  // namespace offsetcmd
