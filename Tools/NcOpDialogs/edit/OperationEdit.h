#pragma once
// Editing an existing operation of the job through its kind's panel or sheet.
//
// The bridge makes a host tool object whose properties hold the operation's parameters as
// the dialogs read them: the keys the operation's engine answers keep their names, a few
// values go under the display names of the dialogs (one table, DisplayKeys), and the
// operation's name, work offset and tool number come from its block set. Apply (or OK)
// writes what changed back into the block set and recomputes it with its engine, inside one
// undo record that is reverted when the engine refuses or throws: the drawing then stays as
// it was, the panel keeps the typed values and hears PanelSaveFailed.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "OperationKinds.h"

namespace opdialogs {

class PanelFrame;

// A display name of the dialogs and the block-set key it stands for.
struct DisplayKey {
  std::string display;
  std::string blockSetKey;
};
const std::vector<DisplayKey>& DisplayKeys();
// The next families add their rows (lathe keys) here.
void AddDisplayKeys(const std::vector<DisplayKey>& rows);

// The kind of an operation word of the block set ("PocketMilling"); families add theirs.
std::optional<OperationKind> KindOfOperationType(std::string_view operationType);
void AddOperationTypeKind(std::string operationType, OperationKind kind);

class OperationEdit {
 public:
  // The operation of that id in the active drawing's job; null (after a message) when
  // there is none or its kind has no editor.
  static std::unique_ptr<OperationEdit> Open(int32_t operationId);
  ~OperationEdit();

  const HostToolPtr& Tool() const { return tool_; }
  OperationKind Kind() const { return kind_; }
  const jobstore::CAMBlockSetPtr& BlockSet() const { return blockSet_; }

  // The kind's panel (a panel of its own, not the running command's) in the frame; Apply
  // writes and recomputes the operation.
  COperationPanel* ShowPanel(PanelFrame& frame);
  // The kind's sheet; OK writes and recomputes. True when it was shown.
  bool RunSheet();
  // Writes the changed values and recomputes; false (nothing changed in the drawing) when
  // the engine refused or threw.
  bool Commit();

 private:
  OperationEdit() = default;
  void ResetTool();
  struct Item;
  Item* ItemOfKey(std::string_view key);
  // A part-off's entry holds the face its finished piece keeps; the block set keeps the
  // blade's Z. A changed face, side or tool writes the blade's Z that keeps the face.
  void KeepPartOffFace(std::vector<std::pair<std::string, com::Variant>>& changes,
                       std::vector<size_t>& changed);

  jobstore::CAMBlockSetPtr blockSet_;
  OperationKind kind_{};
  HostToolPtr tool_;
  // Each tool property: its block-set key and the value read.
  struct Item {
    std::string name, key;
    com::Variant value;
  };
  std::vector<Item> items_;
  std::unique_ptr<COperationPanel> panel_;
};

}  // namespace opdialogs
