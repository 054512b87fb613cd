#pragma once
// The display names under which the hole-making and lathe editors read an operation's
// parameters, and the block-set keys their engines keep them under. The operation bridge
// looks a name up here, per operation kind, before it passes a key under its own name.
#include <optional>
#include <string_view>
#include <vector>

#include "Variant.h"

namespace opdialogs::bridge {

struct DisplayNameRow {
  std::string_view kind;     // OperationType of the block set
  std::string_view display;  // the name the dialogs read and write
  std::string_view key;      // the engine's block-set key
  // The host tool object holds a text that the block set keeps as a double.
  bool textOnHost = false;
};

// Adds the rows and the operation words of these kinds to the operation bridge (once).
void RegisterFamilyBridge();

// Every row of these kinds.
const std::vector<DisplayNameRow>& FamilyDisplayNameRows();
// The row of a kind for a display name, or for a block-set key; null when none.
const DisplayNameRow* RowByDisplay(std::string_view kind, std::string_view display);
const DisplayNameRow* RowByKey(std::string_view kind, std::string_view key);
// A block-set value as the host tool object holds it (a text for "ZPartOff", written with
// '.'), and back; nothing when a host text is not a number.
com::Variant ToHostValue(const DisplayNameRow& row, const com::Variant& blockValue);
std::optional<com::Variant> ToBlockValue(const DisplayNameRow& row, const com::Variant& hostValue);

}  // namespace opdialogs::bridge
