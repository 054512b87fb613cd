// The in-place editor that each property row's value gets in the property list.
#include <algorithm>
#include <array>
#include <string_view>

#include "NcPanelDlg.h"

namespace ncpanel {

namespace {

// CellKind returns one of these in the low 16 bits, and an option may be or-ed in above them.
// kNoEditor is returned alone, without an option, so a test for it can compare the whole value.
constexpr DWORD kText = 1, kWhole = 2, kReal = 3, kBoolean = 4, kChoice = 5, kToolChoice = 7,
                kOffsetChoice = 8, kNoEditor = 999;
// Options start at bit 16, clear of the kinds: kToolChoice | kDrawnEntries is 7 + 262144 = 262151,
// and masking with 0xFFFF gives the 7 back.
constexpr DWORD kDrawnEntries = 4u << 16;
constexpr DWORD kFilletOption = 1u << 16;

// The count must equal the number of keys listed. A larger one still compiles and fills the rest
// with empty views, which would match a row whose key is empty.
constexpr std::array<std::string_view, 16> kChoiceKeys = {"CAM_MillEntryMethod",
                                                          "CAM_MillTrajectoryType",
                                                          "CAM_MillCutDirection",
                                                          "CAM_MillFinishPass",
                                                          "CAM_BoreCicle",
                                                          "CAM_DrillCicle",
                                                          "CAM_TapCicle",
                                                          "CAM_TapHeadDirection",
                                                          "CAM_MillThreadDirection",
                                                          "CAM_MillThreadHand",
                                                          "CAM_MillThreadSpindleRotation",
                                                          "CAM_TurningTrajectoryType",
                                                          "CAM_LatheThreadPullOut",
                                                          "CAM_LatheThreadInfeed",
                                                          "CAM_LatheThreadHand",
                                                          "CAM_LatheThreadSpindleRotation"};
constexpr std::array<std::string_view, 2> kFilletKeys = {"CAM_MillLineLineFillet",
                                                         "CAM_MillFinishFinishPassCut"};
// These rows stay without an editor even when the list is editable. They are looked up before the
// type, since a numeric or text type alone would give them one.
constexpr std::array<std::string_view, 10> kFixedKeys = {"OperationType",
                                                         "OperationNumber",
                                                         "CAM_ToolTapHeadExtraDepth",
                                                         "CAM_ToolTHName",
                                                         "CAM_TapHeadRetractionFeed",
                                                         "CAM_LatheDrillCycle",
                                                         "CAM_LatheThreadTaper",
                                                         "CAM_LatheThreadDirection",
                                                         "CAM_LatheThreadCycle",
                                                         "CAM_LatheThreadStartNumber"};

template <size_t N>
bool Listed(const std::array<std::string_view, N>& keys, std::string_view key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

// The key is asked before the type, because the type alone cannot tell a choice from a plain
// number or text. CAM_MillFinishPass gives 5 whatever its type, and CAM_MillLineLineFillet gives 5
// + 65536 = 65541. A row with an unlisted key and type R8 reaches the switch and gets kReal.
DWORD CellKind(const PropertyRow& row, bool editable) {
  if (!editable) return kNoEditor;
  if (row.key == "ToolNumber") return kToolChoice | kDrawnEntries;
  if (row.key == "CAM_OperationWorkCoordOffset") return kOffsetChoice;
  if (Listed(kChoiceKeys, row.key)) return kChoice;
  if (Listed(kFilletKeys, row.key)) return kChoice | kFilletOption;
  if (Listed(kFixedKeys, row.key)) return kNoEditor;
  switch (static_cast<com::VarType>(row.type)) {
    case com::VarType::I2:
    case com::VarType::I4:
    case com::VarType::I1:
    case com::VarType::UI1:
    case com::VarType::UI2:
    case com::VarType::UI4:
      return kWhole;
    case com::VarType::R8:
      return kReal;
    case com::VarType::String:
      return kText;
    case com::VarType::Bool:
      return kBoolean;
    default:
      // Automation types the enum does not name: 20 to 23 are whole, 4 is real.
      if (row.type == 4) return kReal;
      if (row.type >= 20 && row.type <= 23) return kWhole;
      // A type known to neither the enum cases nor the numbers above gives 0, which differs from
      // kNoEditor and from the editor kinds.
      return 0;
  }
}

}  // namespace ncpanel
