#pragma once
// The steps every hole engine with a hole body takes in the same way: its tool read or
// refused by number, its centres, the commit of the path with the hole body, the frame of
// UpdateBlockSet and the body asked for alone.
#include <functional>
#include <vector>

#include "EngineKit.h"
#include "HoleSolid.h"
#include "HoleTool.h"

namespace drilling {

// The texts an engine shows from its own table.
struct HoleTexts {
  int32_t toolUnreadable;  // "The tool with Tool Number %1 is missing ..."
  int32_t cannotCompute;   // "The function cannot be performed."
};

// Reads the operation's tool; shows the tool text naming its position when it cannot.
bool ReadToolOrShow(jobstore::CAMBlockSet& bs, enginekit::Messages& messages,
                    const HoleTexts& texts, HoleTool& out);

// The centres of the block set; false without a point (silently) or with a point that
// cannot be read (shown).
bool CentresOrShow(jobstore::CAMBlockSet& bs, enginekit::Messages& messages, const HoleTexts& texts,
                   std::vector<enginekit::CircleParam>& out);

// The commit of a computed path (null: the old "Trajectory" stays) with the hole body of the
// tool from `topZ` down to `finalZ`. A failure deletes the new path and is shown.
bool CommitWithHoleSolid(jobstore::CAMBlockSet& bs, const host::GraphicPtr& toolpath,
                         solids::Boolean3D* server, const HoleTool& tool, double topZ,
                         double finalZ, HoleAxis axis, enginekit::Messages& messages,
                         const HoleTexts& texts);

// UpdateBlockSet of a hole engine: the tool's kind for `operationType`, the block set's
// parameters loaded, then the computation inside the operation graphic's update bracket.
bool UpdateHoleOperation(jobstore::CAMBlockSet& bs, const char* operationType,
                         enginekit::Messages& messages, const HoleTexts& texts,
                         const std::function<void()>& load, const std::function<bool()>& compute);

// The hole body of the block set's parameters (loaded by `load`) and tool; null when either
// cannot be read.
host::GraphicPtr HoleBodyOf(jobstore::CAMBlockSet& bs, solids::Boolean3D* server,
                            const enginekit::ParameterSet& params,
                            const std::function<void()>& load, HoleAxis axis);

}  // namespace drilling
