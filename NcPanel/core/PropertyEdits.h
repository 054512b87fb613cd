#pragma once
// The property rows of the palette's lower pane and the edits that come back from it.
// An edit becomes store writes under one named undo record; the operation is recomputed
// by its engine only when the edit touches its toolpath. Every text is converted and
// checked before anything is written: one refused value refuses the whole apply of that
// operation, and one message (titled "Modify") names each refused property.
#include <cstdint>
#include <string>
#include <vector>

#include "Nodes.h"
#include "StoreAccess.h"

namespace ncpanel {

// State of the palette window that the edits use.
struct PaletteState {
  bool batch = false;            // a group edit runs: node refreshes wait
  bool gcodeStale = false;       // the G-code view must be filled again
  bool propertiesStale = false;  // the properties view must be filled again
};

struct PropertyRow {
  std::string key;
  std::string uiName;
  std::string value;
  DWORD type = 0;
  bool operator==(const PropertyRow&) const = default;
};

// Positions of edited cells: the row in the low 16 bits, the column in the high 16 bits.
inline constexpr uint32_t MakeCellKey(uint32_t row, uint32_t column) {
  return (row & 0xFFFF) | (column << 16);
}
inline constexpr uint32_t CellRow(uint32_t key) {
  return key & 0xFFFF;
}

// The rows of an operation node: every listed property but the first with a display name.
std::vector<PropertyRow> OperationRows(CCAMBlockSet& node);

// The rows of a group node over its operations' nodes (the subtree in depth-first order):
// one row per display name, its value empty where the operations differ.
std::vector<PropertyRow> GroupRows(const std::vector<CCAMBlockSet*>& nodes);
// Group rows are editable only while the machine's control kind is 0.
bool GroupRowsEditable(const StorePtr& store);

// The undo record's title for one kept key ("Rename BlockSet", "Modify Feed" ...).
std::string UndoTitleForKey(const CCAMBlockSet& node, const std::string& key);
// Whether a change of the key makes the engine recompute an operation of this kind.
bool ChangeNeedsRecompute(const std::string& key, int32_t typeIndex);

// Writes the keys whose texts differ from the stored ones (name keys compared exactly,
// others without regard to case) under one undo record, then recomputes when needed.
// False when nothing was written, a text was refused (with one message), or the engine
// refused the recompute (then the record is reverted).
// With `refused` given, refused texts are added there instead of being reported.
bool SetOperationProperties(CCAMBlockSet& node, const common::StringArray& keys,
                            const common::StringArray& texts, PaletteState& state,
                            std::vector<Refusal>* refused = nullptr);

// From rows to keys: each position's row picks its entry of `rows`; ToolNumber texts are
// tools-box indices (`toolNumbers` gives the number of each entry), and a work-offset
// code ("G55", "" for "G54") becomes its variable. A row that maps to no property is
// refused like a bad value.
bool ApplyPropertiesToOperation(CCAMBlockSet& node, const std::vector<PropertyRow>& rows,
                                const std::vector<uint32_t>& positions,
                                const common::StringArray& texts,
                                const std::vector<int32_t>& toolNumbers, PaletteState& state);

// One edit of a group node applied to each operation below it (`nodes`, depth first),
// under one undo record "Modify <display name>" ("Modify" for several rows). Each
// operation gets its own nested record, so one whose value is refused or whose engine
// refuses is left as it was while the others are written; the refused ones are named in
// one message. True when any operation changed.
bool ApplyGroupPropertyEdits(const std::vector<CCAMBlockSet*>& nodes,
                             const std::vector<PropertyRow>& rows,
                             const std::vector<uint32_t>& positions,
                             const common::StringArray& texts,
                             const std::vector<int32_t>& toolNumbers, PaletteState& state);

// The message of refused values, shown once through the message sink.
void ReportRefusals(const CCAMBlockSet& node, const std::vector<Refusal>& refusals);

}  // namespace ncpanel
