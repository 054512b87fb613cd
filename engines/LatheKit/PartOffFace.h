#pragma once
// A part-off's position as the user draws it and as its engine keeps it. The engine's tool
// reference is the blade's low-Z corner, at "CAM_ZPartOff" when the larger-Z side comes off
// ("Right") and one blade width lower otherwise ("Left"), so the remaining bar's face lies at that
// Z. What a user draws and reads is the face the finished piece keeps: the blade stands on
// the bar's side of it. The command, the palette and the operation editor convert through
// these, so a part-off opened again shows and takes the face it was drawn with.
#include <cstdint>
#include <optional>
#include <string>

#include "NcJobStore.h"

namespace lathekit {

// The width of a cut-off tool in the drawing's unit; nothing when it has none the engine
// could use (missing, not finite, below 1e-6, or in an unknown unit).
std::optional<double> BladeWidthOf(const jobstore::CAMTool& tool, const std::string& drawingUnit);

// The "CAM_ZPartOff" for a finished piece that keeps `face` as its end, the piece on the
// larger-Z side (`pieceOnRight`, "CAM_TurningDirection" "Right") or the smaller; and back.
double BladeZ(double face, bool pieceOnRight, double width);
// Whether a stored "CAM_TurningDirection" puts the finished piece on the larger-Z side, as
// the engine reads it: any side but "Left", where one is given ("Left" is its default).
bool PieceOnRight(const std::string& direction);
double FaceZ(double bladeZ, bool pieceOnRight, double width);

// Whether the block set is a part-off.
bool IsPartOff(jobstore::CAMBlockSet& op);
// The blade width of the tool numbered `toolNumber` in the job's tool set, in the unit of
// the drawing the block set lives in; nothing without one.
std::optional<double> PartOffBladeWidth(jobstore::CAMBlockSet& op, int32_t toolNumber);
// The face a stored part-off keeps, read from its "CAM_ZPartOff", "CAM_TurningDirection"
// and tool; nothing when it is no part-off or one of them cannot be read.
std::optional<double> StoredPartOffFace(jobstore::CAMBlockSet& op);

}  // namespace lathekit
