#pragma once
// The letters of a "TEXT" graphic as contours. While its "TextMode" is 3 the host gives
// each letter as one child graphic whose vertices trace the letter's outlines, a pen flag
// on each vertex telling whether the edge to it is drawn.
#include <cstdint>
#include <vector>

#include "ContourRecords.h"
#include "Graphic.h"

namespace geometry {

// One Contours entry per letter, in child order: each pen-down run becomes a contour of
// "Line" segments, "External" for an outline and "Internal" for a run that starts inside
// the letter's first run; closed runs come back counter-clockwise, every run with
// ClickDirection 1. Runs whose edges are all 1e-6 or shorter are left out. False (and
// NumLetter 0) for a graphic that is not "TEXT" or has no letters. "TextMode" is set to 3
// while the letters are read and put back on every way out, errors included; host errors
// reach the caller.
bool RunInitializeText(host::Graphic& GrText, int32_t& NumLetter,
                       std::vector<Contours>& ContsLetters);

}  // namespace geometry
