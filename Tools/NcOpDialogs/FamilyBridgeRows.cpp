/*
 * Maps the names the editors use to the keys the engines use, separately for each operation kind,
 * and converts the one value that the two sides hold in different types. A single static table
 * feeds everything: registration turns it into pairs for the operation bridge, and the two lookups
 * search it by display name or by key. The row they return is what the value conversions need to
 * decide whether a text is involved.
 */
#include "FamilyBridgeRows.h"

#include <algorithm>
#include <cmath>

#include "FamilyRules.h"
#include "OperationEdit.h"
#include "OperationKindTable.h"
#include "TryConvert.h"

namespace opdialogs::bridge {

// Built once, on the first call, and never changed after that, so references and row pointers
// handed out stay valid. The rows hold string_views and therefore need names that live as long as
// the program.
const std::vector<DisplayNameRow>& FamilyDisplayNameRows() {
  static const std::vector<DisplayNameRow> kRows = [] {
    using O = camprops::OpKind;
    using camprops::OperationWord;
    std::vector<DisplayNameRow> rows;
    // The turning family and lathe threading start from a point named on their Z page.
    for (std::string_view kind : {OperationWord(O::Turning), OperationWord(O::Groove),
                                  OperationWord(O::LathePartOff), OperationWord(O::LatheThread)}) {
      rows.push_back({kind, "StartPointX", "CAM_TurningStartPointX"});
      rows.push_back({kind, "StartPointZ", "CAM_TurningStartPointZ"});
    }
    for (std::string_view kind :
         {OperationWord(O::Turning), OperationWord(O::Groove), OperationWord(O::LathePartOff)})
      rows.push_back({kind, "Depth/Pass", "CAM_TurningDepthOnPass"});
    // The only row with textOnHost set, so the conversions below touch this value and pass all
    // others through.
    rows.push_back({OperationWord(O::LathePartOff), "ZPartOff", "CAM_ZPartOff", true});
    rows.push_back({OperationWord(O::TappingHead), "Approach Z Plane", "ClearPlaneHeight"});
    rows.push_back({OperationWord(O::TappingHead), "Retract Z Plane", "CAM_TapHeadRetractZPlane"});
    rows.push_back({OperationWord(O::LatheThread), "StartPosZ", "StartPosZ"});
    rows.push_back({OperationWord(O::LatheThread), "EndPosZ", "EndPosZ"});
    // The same display name as for lathe threading but another key, so a lookup needs the kind as
    // well as the name.
    rows.push_back({OperationWord(O::LatheDrilling), "StartPosZ", "CAM_LatheDrillStartPosZ"});
    rows.push_back({OperationWord(O::LatheDrilling), "DrillDepth", "CAM_LatheDrillDepth"});
    return rows;
  }();
  return kRows;
}

void RegisterFamilyBridge() {
  static bool done = false;
  if (done) return;
  done = true;
  // The bridge adds a row only where the block set holds its key, so one display name can
  // stand for another key in another kind ("StartPosZ").
  std::vector<DisplayKey> keys;
  for (const auto& r : FamilyDisplayNameRows()) {
    // Rows of several kinds can share one pair: "StartPointX" occurs four times and is added once.
    // "StartPosZ" has two different keys and gives two entries. The 18 rows shrink to 10 pairs.
    const bool known = std::any_of(keys.begin(), keys.end(), [&](const DisplayKey& k) {
      return k.display == r.display && k.blockSetKey == r.key;
    });
    if (!known) keys.push_back({std::string(r.display), std::string(r.key)});
  }
  AddDisplayKeys(keys);
  using K = OperationKind;
  using O = camprops::OpKind;
  const std::pair<O, OperationKind> words[] = {{O::Drilling, K::Drilling},
                                               {O::Boring, K::Boring},
                                               {O::Tapping, K::Tapping},
                                               {O::TappingHead, K::TapHeading},
                                               {O::ThreadMilling, K::MillThread},
                                               {O::Turning, K::Turning},
                                               {O::Groove, K::Grooving},
                                               {O::LathePartOff, K::LathePartOff},
                                               {O::LatheDrilling, K::LatheDrilling},
                                               {O::LatheThread, K::LatheThread}};
  for (const auto& [op, kind] : words) AddOperationTypeKind(camprops::OperationWord(op), kind);
}

const DisplayNameRow* RowByDisplay(std::string_view kind, std::string_view display) {
  for (const auto& r : FamilyDisplayNameRows())
    if (r.kind == kind && r.display == display) return &r;
  return nullptr;
}

const DisplayNameRow* RowByKey(std::string_view kind, std::string_view key) {
  for (const auto& r : FamilyDisplayNameRows())
    if (r.kind == kind && r.key == key) return &r;
  return nullptr;
}

// Leaves a value as it is when the row needs no text, when it is a string already, or when it
// cannot be converted to a number. Other COM errors go on to the caller.
com::Variant ToHostValue(const DisplayNameRow& row, const com::Variant& blockValue) {
  if (!row.textOnHost || blockValue.IsString()) return blockValue;
  try {
    return com::Variant(rules::PartOffZText(blockValue.ToDouble()));
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return blockValue;
  }
}

// Stricter than the way out: for a text row, a string that does not read as a number, an
// unconvertible value, an infinity or a NaN gives nothing, so only finite numbers from this branch
// reach the block set.
std::optional<com::Variant> ToBlockValue(const DisplayNameRow& row, const com::Variant& hostValue) {
  if (!row.textOnHost) return hostValue;
  if (hostValue.IsString()) {
    if (auto v = rules::ReadPartOffZ(hostValue.StringRef())) return com::Variant(*v);
    return std::nullopt;
  }
  try {
    const double d = hostValue.ToDouble();
    if (std::isfinite(d)) return com::Variant(d);
  } catch (const com::ComError& e) {
    if (!IsConversionFailure(e)) throw;
    // A value that is no number is none, as a missing one.
  }
  return std::nullopt;
}

}  // namespace opdialogs::bridge
