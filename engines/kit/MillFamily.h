#pragma once
// What the milling family of engines (chain-offset, profile and text milling) carries
// unchanged: the plane checks, the milling tool reader, the depth levels, the saving of the
// parameters, the regeneration of a block set (compute, then commit) and the removed-material
// body built from the stored toolpath. Each engine names its own points: its operation word,
// its texts and its removed-material form.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Drawing.h"
#include "Messages.h"
#include "NcJobStore.h"
#include "ParameterSet.h"
#include "RunCleanup.h"
#include "ToolData.h"

namespace solids {
class Boolean3D;
}

namespace enginekit {

// The texts every milling-family table numbers alike.
namespace millmsg {
inline constexpr int32_t kRapidAboveTop = 104, kRapidBelowClear = 107, kClearAboveTop = 108,
                         kTopAboveDepth = 109, kToolUnreadable = 110, kFunctionFailed = 111;
}  // namespace millmsg

// The box of a milling tool whose values make no tool.
inline constexpr const char* kCheckToolText = "Please, check Tool parameters.";
inline constexpr const char* kCheckToolTitle = "NcMilling function cannot be performed.";

// How a family engine repairs a tool's values.
enum class MillToolRules {
  // A tapered mill without an angle gets 15 degrees, one without a bottom diameter becomes an
  // inch tool of bottom 0.5 and flute 2.5; an unusable angle cutter shows the check-tool box.
  ChainOffset,
  // A tapered mill without an angle becomes bottom 0.5, flute 2.5 and 15 degrees in its own
  // unit; an unusable angle cutter shows "Please, check parameters." titled 106.
  Profile,
};

// What differs between the engines of the family.
struct MillFamily {
  const char* operationWord;            // "ChainOffsetMilling", "Milling" ...
  geometry::RemovedMaterialForm form;   // how the removed-material body is built
  MillToolRules toolRules = MillToolRules::ChainOffset;
};

// ToolNumber, Diameter and the 22 block-set parameters of the family, from RapidZPlane to
// CAM_MillLineLineFillet, with their inch and metric defaults and rules.
const std::array<ParamSpec, 24>& MillFamilyParameterTable();

// The planes in their order of checks; false, with the check's box, on the first that fails.
bool CheckMillPlanes(const ParameterSet& params, Messages& messages);

enum class MillToolRead { Ok, Unreadable, Refused };
// The operation's tool with the family's rules: any unknown kind is a flat end mill; corner
// rounding and tapered mills take their working diameter; an angle cutter must have an
// angle of 1 to 90 degrees and a bottom diameter (else the check-tool box, Refused); all
// lengths scaled to the drawing's unit, angles in radians, the pitch of an inch tool from
// threads per inch. Unreadable (no message) for a missing tool, a value that does not
// convert or an unknown unit, the reason then in `cause` when given. `out` changes only on
// Ok.
MillToolRead ReadMillToolData(jobstore::CAMBlockSet& blockSet, Messages& messages,
                              geometry::ToolData& out,
                              MillToolRules rules = MillToolRules::ChainOffset,
                              std::string* cause = nullptr);
// The tool kind as the family cuts with it: one of the mills and cutters it knows, else a
// flat end mill.
std::string KnownMillKind(const std::string& subType);
// Message 110 with the tool number, in the check layout.
void ShowToolUnreadable(Messages& messages, int32_t toolNumber);

// The depth levels of MaterialZTop, FinalZDepth and CAM_MillDepthOnPass: a step below 1e-6
// or beyond the whole depth is the whole depth. False, with "Please, check parameters."
// titled 106, when there would be more than kMaxZLevels.
bool MillZLevels(const ParameterSet& params, Messages& messages, std::string_view operation,
                 std::vector<double>& levels);

// Writes the block-set parameters from index `first` on, then Diameter, ToolNumber and the
// operation word.
void SaveMillParameters(const ParameterSet& params, jobstore::CAMBlockSet& blockSet, size_t first,
                        const char* operationWord);

// One computation of a family engine: the new toolpath graphic (not attached), or null
// when it failed; `reported` when the failure has shown its own message.
struct MillComputed {
  host::GraphicPtr toolpath;
  bool reported = false;
};

// The engine's half of a regeneration.
struct MillSteps {
  // Loads the block set's parameters; false when a stored value cannot be read.
  std::function<bool(jobstore::CAMBlockSet&)> load;
  // The engine's own checks after the planes (message shown on failure).
  std::function<bool()> check;
  std::function<MillComputed(jobstore::CAMBlockSet&)> compute;
  // Builds the removed-material body (RemovedBodyMill).
  std::function<host::GraphicPtr()> body;
  solids::Boolean3D* server = nullptr;
  // Ask the tool whether it can do the operation first.
  bool askCanDo = true;
};

// The family's regeneration: the tool check (CanDo), the tool, the parameters (with
// `load` when given), the checks, the contour graphics (none: a silent false), then
// compute and, only when it succeeded, commit: the old body back to the part, the old
// children deleted, the new "Trajectory" attached and the removed material shown.
// A failed computation that showed nothing shows message 111 titled 103 when
// `reportFailure`. The tool is read into `tool`.
bool RunMillRegeneration(jobstore::CAMBlockSet& blockSet, const MillFamily& family,
                         Messages& messages, ParameterSet& params, geometry::ToolData& tool,
                         const MillSteps& steps, bool reportFailure);

// The toolpath the operation's graphic holds as its "Trajectory", read back; false without
// one of one move or more.
bool ReadOperationToolpath(host::Graphic& operation, geometry::Contour& path);
// A level as the block set stores it; the engine's value where it stores none or one that
// is not finite.
double StoredLevel(jobstore::CAMBlockSet& blockSet, const ParameterSet& params, const char* name);

// The removed material of the operation from its stored "Trajectory": the runs of cutting
// moves at the final depth swept by the operation's tool, read first without a message.
// Null when the operation holds no toolpath or tool; a tool that cannot be read or a body
// whose building failed raises its failure, which the display reports.
host::GraphicPtr RemovedBodyMill(jobstore::CAMBlockSet& blockSet, const MillFamily& family,
                                 const ParameterSet& params, geometry::ToolData& tool,
                                 const std::shared_ptr<solids::Boolean3D>& server);

}  // namespace enginekit
