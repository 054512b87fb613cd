#pragma once
// The cutting data of a chosen tool (speed, feeds, surface speed, feed per tooth or
// revolution, roughing, finishing and stepover offsets) from its geometry and material, the
// operation its table is mainly used for, the part's material and hardness and the machine's
// overrides; and the job context those come from.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "NcJobStore.h"
#include "NcToolDb.h"
#include "NcToolDbUi.h"
#include "ToolInfo.h"

namespace nctooldbui {

// The cutting context of the last tool selection. Values below 0 (and an empty material)
// mean "not given": the job's own values are read instead. The limits stay at the largest
// double until one is given.
struct ToolSelectionContext {
  std::string StockMaterial;
  double Hardness = -1;
  double MachineSpeedOver = -1;
  double MachineFeedOver = -1;
  double MachineZFeedOver = -1;
  double MachineMaxFeed = std::numeric_limits<double>::max();
  double MachineMaxZFeed = std::numeric_limits<double>::max();
  double MachineMaxSpeed = std::numeric_limits<double>::max();
};

// A new store root, or null when the store cannot be created.
std::shared_ptr<jobstore::NcJobStore> CreateJobStore();
// The part with index 0, or null (a store error counts as none).
jobstore::CAMPartPtr GetFirstPart(const std::shared_ptr<jobstore::NcJobStore>& store);

// The given material, else the selected part's "CAM_Material", else "Stainless steels,
// Martensitic".
std::string GetJobPartMaterial(const ToolSelectionContext& context);
// The given hardness (above 0), else the selected part's "CAM_Hardness", else 200.0.
double GetJobPartHardness(const ToolSelectionContext& context);
// The given factor (0 or more), else the tool set's "CAM_SpeedFactor" (and siblings), else 1.
double GetMachineSpeedFactor(const ToolSelectionContext& context);
double GetMachineFeedFactor(const ToolSelectionContext& context);
double GetMachineZFeedFactor(const ToolSelectionContext& context);

// What the computation talks to; any of them may be null.
struct CuttingDataServices {
  nctooldb::INcToolDbObj* database = nullptr;
  ncfeedcalc::_Calculator* calculator = nullptr;
  const ToolSelectionContext* context = nullptr;
};

// Computes the cutting data of the record and writes it there; `cuttingSpeed` (feet or
// metres per minute) and `feedPerTooth` (inches or millimetres, in the drawing's unit) go in
// and out. A mode below -100 asks the calculator to show itself, below -300 to offer one
// value only. 1 when done, or skipped (no database or calculator, a tapping head, a table
// without a primary operation); 0 when a threading tool has no usable "Pitch" or the
// calculator failed (no cutting data): the record and the arguments then keep their values.
int CalcToolCuttingData(const CuttingDataServices& services, const int32_t* mode,
                        double& cuttingSpeed, double& feedPerTooth, CCAMToolInfo* record,
                        int32_t speedOverride, int32_t feedOverride,
                        std::string* operationType = nullptr);

}  // namespace nctooldbui
