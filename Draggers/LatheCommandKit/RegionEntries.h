#pragma once
// The region commands' entries in the host tool's properties: filled once, converted when
// the job's units changed, pointed at the selected operation and tool at every start, and
// checked before Finish hands them to the engine.
#include <cstdint>
#include <optional>
#include <string>

#include "NcJobStore.h"
#include "OperationEngine.h"
#include "RegionCommand.h"
#include "Tools.h"

namespace lathecmd {

// What the start does to the entries, in this order: the first filling of empty
// properties (the engine's answers, else each row's value; "CAM_UnitsSystem" the job's),
// the unit conversion, the selected operation's name and work offset, the current tool's
// number and, unless the selected operation uses that tool, its feeds and speeds. Each
// step stands alone: an entry that is missing, or a value the job does not give, is
// skipped. Answers the current tool number (1 without a selected tool).
int32_t AttachEntries(host::ToolProperties& props, const RegionDescription& description,
                      engines::OperationEngine* engine, jobstore::NcJobStore& store);

// The entries the lathe region commands have, each with the same key, tag, type, engine
// key, value without an engine and tool refresh in every command.
enum class LatheEntryKey {
  StartPointX, StartPointZ, DepthPerPass, TrajectoryType, SemiFinishThickness, FinishThickness,
  SemiFinishFeed, SemiFinishSpeed, FinishFeed, FinishSpeed, Feed, Speed, FeedFactor, SpeedFactor,
  Direction, UnitsSystem, GroupName, ToolNumber, WorkOffset
};
RegionEntry LatheEntry(LatheEntryKey key);
// A description's entries, unit entries and hand-over from keys: the entries of `keys` in
// that order; the positions of `unitKeys` among them; `order`'s SetParameter calls, each
// under its entry's engine key (ToolNumber: the current tool's number).
void SetLatheEntries(RegionDescription& d, const std::vector<LatheEntryKey>& keys,
                     const std::vector<LatheEntryKey>& unitKeys, const std::vector<LatheEntryKey>& order);

// The entry's value, nothing when the properties lack it.
std::optional<com::Variant> EntryValue(const host::ToolProperties& props, const std::string& key);

// The key of the first entry Finish hands over as a number whose value is no usable
// number: a text that does not read as one, or a value that is not finite. Empty entries
// pass (the engine keeps its own value).
std::optional<std::string> FirstUnusableNumber(const host::ToolProperties& props,
                                               const RegionDescription& description);

}  // namespace lathecmd
