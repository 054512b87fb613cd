#pragma once
// Every kind of operation a job can hold, described once: the operation word a block set
// stores (and the older form files written before it may carry), its engine's ProgID and
// class id, the engine's class, Do method and members after UpdateBlockSet, the tool kinds
// that can do it and the block-set key that chooses its canned cycle in the post. The
// engines, the palette, the dialogs, the post and the commands read these rows; an
// operation word is spelt elsewhere only where a stored file is read.
#include <cstddef>
#include <span>
#include <string_view>

namespace camprops {

// The kinds, in the order of the rows of kOperationTypes.
enum class OpKind {
  Drilling,
  Milling,
  PocketMilling,
  Tapping,
  TappingHead,
  SideMilling,
  TextMilling,
  ThreadMilling,
  Boring,
  ChainOffsetMilling,
  ToolMoving,
  Turning,
  Groove,
  LathePartOff,
  LatheDrilling,
  LatheThread,
};

struct OperationTypeRow {
  const char* operationType;
  const char* olderForm;  // empty when there is none
  const char* engineProgId;
  const char* engineClsid;
  const char* className;
  const char* doMethod;
  // The members after UpdateBlockSet in their order, separated by ";".
  const char* members;
  // The name of the removed-body member, empty when the engine has none.
  const char* removedBody;
  // The tool kinds (CAM_ToolSubType texts) that can do the operation.
  std::span<const char* const> toolKinds{};
  // The block-set key naming the canned cycle the post writes; empty for none.
  const char* cycleKey = "";
};

namespace toolkinds {
inline constexpr const char* kSideMilling[] = {"Flat End Mill", "Ball End Mill",
                                               "Bull Nose End Mill", "Tapered End Mill"};
inline constexpr const char* kPocketMilling[] = {
    "Flat End Mill", "Ball End Mill", "Bull Nose End Mill", "Tapered End Mill", "Shell Mill"};
inline constexpr const char* kMilling[] = {
    "Flat End Mill",       "Ball End Mill",   "Bull Nose End Mill", "Corner Rounding End Mill",
    "Tapered End Mill",    "Dovetail Cutter", "Tee Slot Cutter",    "Countersink",
    "Countersink/Chamfer", "Spot Drill",      "Angle Cutter",       "Shell Mill"};
inline constexpr const char* kChainOffsetMilling[] = {
    "Flat End Mill",    "Bull Nose End Mill",  "Corner Rounding End Mill",
    "Tapered End Mill", "Dovetail Cutter",     "Tee Slot Cutter",
    "Countersink",      "Countersink/Chamfer", "Spot Drill",
    "Angle Cutter",     "Shell Mill"};
inline constexpr const char* kTextMilling[] = {
    "Flat End Mill", "Ball End Mill",       "Bull Nose End Mill", "Tapered End Mill",
    "Countersink",   "Countersink/Chamfer", "Angle Cutter"};
inline constexpr const char* kThreadMilling[] = {"Thread Mill"};
inline constexpr const char* kDrilling[] = {
    "Countersink", "Countersink/Chamfer",  "Spot Drill",      "Twist Drill",
    "Counterbore", "Counterbore/Spotface", "Straight Reamer", "Taper Reamer"};
inline constexpr const char* kTapping[] = {"Tap", "Pipe Tap"};
inline constexpr const char* kTappingHead[] = {"Tapping Head"};
inline constexpr const char* kTurning[] = {"Turning"};
inline constexpr const char* kGroove[] = {"Groove"};
inline constexpr const char* kPartOff[] = {"Cut"};
inline constexpr const char* kLatheThread[] = {"Threading"};
inline constexpr const char* kLatheDrilling[] = {"Twist Drill"};
}  // namespace toolkinds

inline constexpr OperationTypeRow kOperationTypes[] = {
    {"Drilling", "", "NcDrilling.Drill", "{F79ADAA3-5505-49FE-8400-E3C1C5E3562C}", "Drill",
     "DoDrill", "RemovedBodyDrill;UseUndo get;UseUndo let;AddBodyToPart", "RemovedBodyDrill",
     toolkinds::kDrilling, "CAM_DrillCicle"},
    {"Milling", "", "NcMilling.Mill", "{33883ABD-3EF4-42F6-8D32-692BBE8B4860}", "Mill", "DoMill",
     "RemovedBodyMill;UseUndo get;UseUndo let;AddBodyToPart", "RemovedBodyMill",
     toolkinds::kMilling, ""},
    {"PocketMilling", "MillingPocket", "NcPocketMill.MillPocket",
     "{04EF9157-3133-486A-A31E-656CD5C2088D}", "MillPocket", "DoMillPocket",
     "RemovedBodyPocket;AddBodyToPart;UseUndo get;UseUndo let", "RemovedBodyPocket",
     toolkinds::kPocketMilling, ""},
    {"Tapping", "", "NcTapping.Tap", "{7C13656D-5613-48D6-951E-93E19E2E4C96}", "Tap", "DoTap",
     "RemovedBodyTap;UseUndo get;UseUndo let;RemovedBodyTapPart;AddBodyToPart", "RemovedBodyTap",
     toolkinds::kTapping, "CAM_TapCicle"},
    {"TappingHead", "", "NcTapHead.TapHead", "{E2B2B285-9EB0-4C17-A295-204A66D502BA}", "TapHead",
     "DoTapHead", "RemovedBodyTapHead;UseUndo get;UseUndo let;AddBodyToPart", "RemovedBodyTapHead",
     toolkinds::kTappingHead, ""},
    {"SideMilling", "MillingSide", "NcSideMill.MillSide", "{3A4FD419-52F7-441E-A1E9-A7BE83F1142B}",
     "MillSide", "DoMillSide", "RemovedBodySide;UseUndo get;UseUndo let", "RemovedBodySide",
     toolkinds::kSideMilling, ""},
    {"TextMilling", "MillingText", "NcTextMill.MillText", "{11693C34-16E2-48FC-9289-6CC86E716491}",
     "MillText", "DoMillText", "RemovedBodyMillText;UseUndo get;UseUndo let;AddBodyToPart",
     "RemovedBodyMillText", toolkinds::kTextMilling, ""},
    {"ThreadMilling", "MillingThread", "NcThreadMill.MillThread",
     "{6B91F74F-D113-4C8F-868C-3339AA7E903C}", "MillThread", "DoMillThread",
     "RemovedBodyMillThread;UseUndo get;UseUndo let", "RemovedBodyMillThread",
     toolkinds::kThreadMilling, ""},
    {"Boring", "", "NcBoring.Bore", "{D429C89B-2920-4A85-8B91-791644CF9189}", "Bore", "DoBore",
     "RemovedBodyBore;UseUndo get;UseUndo let;AddBodyToPart", "RemovedBodyBore",
     toolkinds::kDrilling, "CAM_BoreCicle"},
    {"ChainOffsetMilling", "MillingChainOffset", "NcChainMill.MillChain",
     "{2B974549-A33D-45A6-B472-EC9C9A2A42CD}", "MillChain", "DoMillChainOffset",
     "RemovedBodyMill;UseUndo get;UseUndo let;AddBodyToPart", "RemovedBodyMill",
     toolkinds::kChainOffsetMilling, ""},
    {"ToolMoving",
     "ToolMove",
     "NcToolMove.ToolMove",
     "{8D536B5E-5807-40E7-A94B-A27F9A09B922}",
     "ToolMove",
     "DoToolMove",
     "UseUndo get;UseUndo "
     "let;nToolPosition;dblRapidZPlane;dblClearZPlane;dblZTop;dblMovePlane;dblFeed;dblZFeed;"
     "dblSpeed;dblFeedFactor;dblZFeedFactor;dblSpeedFactor;strEntryMethod;AddBodyToPart",
     "",
     {},
     ""},
    {"Turning", "", "NcTurning.Turning", "{73341862-72F3-496B-A125-25B741BAFC61}", "Turning",
     "DoTurning", "UseUndo get;UseUndo let;AddBodyToPart", "", toolkinds::kTurning, ""},
    {"Groove", "", "NcGrooving.Groove", "{8FDD8933-109B-4803-B72A-E4553E684A8B}", "Groove",
     "DoGroove", "UseUndo get;UseUndo let;AddBodyToPart", "", toolkinds::kGroove, ""},
    {"LathePartOff", "", "NcPartingOff.LathePartOff", "{42D5F34A-3767-4730-A58B-574BA1D60D14}",
     "LathePartOff", "DoLathePartOff", "UseUndo let;UseUndo get", "", toolkinds::kPartOff, ""},
    {"LatheDrilling", "", "NcLatheDrilling.LatheDrill", "{F68F346E-9D11-484E-8C95-52CF535C764E}",
     "LatheDrill", "DoLatheDrill", "UseUndo let;UseUndo get", "", toolkinds::kLatheDrilling, ""},
    {"LatheThread", "", "NcLatheThreading.LatheThread", "{8452AEB4-E65C-44D6-9565-E491399757F8}",
     "LatheThread", "DoLatheThread", "RemovedBodyMillThread;UseUndo get;UseUndo let",
     "RemovedBodyMillThread", toolkinds::kLatheThread, ""},
};

static_assert(std::size(kOperationTypes) == static_cast<std::size_t>(OpKind::LatheThread) + 1,
              "one row per operation kind");

// The row of a kind.
constexpr const OperationTypeRow& OperationOf(OpKind kind) {
  return kOperationTypes[static_cast<std::size_t>(kind)];
}
// The operation word of a kind ("PocketMilling").
constexpr const char* OperationWord(OpKind kind) {
  return OperationOf(kind).operationType;
}

}  // namespace camprops
