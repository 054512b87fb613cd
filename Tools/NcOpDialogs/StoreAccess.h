#pragma once
// The setup dialogs' road to the job store, the palette's event site, the G-code
// generator and the cutting-data calculator: small null-safe functions that never throw
// (a failure gives null, false or 0), the feed and speed of a tool against the machine's
// limits, the list of work offsets and the undo helpers.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Application.h"
#include "TryConvert.h"
#include "NcJobStore.h"
#include "ToolData.h"

namespace opdialogs {

using StorePtr = std::shared_ptr<jobstore::NcJobStore>;
using PartPtr = jobstore::CAMPartPtr;
using ToolSetPtr = jobstore::CAMToolSetPtr;
using ToolPtr = jobstore::CAMToolPtr;
using GCodeUnitPtr = jobstore::CAMGCodeUnitPtr;
using SitePtr = std::shared_ptr<jobstore::INcJobStoreEvents>;
using UndoRecordPtr = std::shared_ptr<host::UndoRecord>;

// The host application the setup object took at its first Initialize (null before).
std::shared_ptr<host::Application> ModuleApplication();
void SetModuleApplication(std::shared_ptr<host::Application> app);

// ---- objects
StorePtr CreateJobStore();
// A free part with a new part graphic; it joins the job through JobStoreInsertPart.
PartPtr CreatePartObject();
// A free tool set with its machine keys at their defaults; it joins the job through
// JobStoreAddToolSet.
ToolSetPtr CreateToolSetObject();
ToolPtr CreateToolObject();
// The palette's event site, or null when there is no palette.
SitePtr CreatePanelEventSite();
template <class T>
void Release(std::shared_ptr<T>& p) {
  p.reset();
}

// ---- the store
int32_t JobStoreGetPartsCount(const StorePtr& store);
PartPtr JobStoreGetPartByInd(const StorePtr& store, int32_t index);
PartPtr JobStoreGetSelectedPart(const StorePtr& store);
PartPtr JobStoreInsertPart(const StorePtr& store, const PartPtr& part);
ToolSetPtr JobStoreGetToolSet(const StorePtr& store);
int32_t JobStoreAddToolSet(const StorePtr& store, const ToolSetPtr& toolSet);
int32_t JobStoreGetPartMaterialsList(const StorePtr& store, com::Variant& names,
                                     com::Variant& minHB, com::Variant& maxHB, com::Variant& defHB);
GCodeUnitPtr JobStoreGetGCodeUnit(const StorePtr& store);
// True when the value is not empty.
bool GetStoreProperty(const StorePtr& store, std::string_view name, com::Variant& value);
// With `undo` the store records the change for undo; `value` is not changed.
bool SetStoreProperty(const StorePtr& store, std::string_view name, const com::Variant& value,
                      bool undo);

// One work offset: X, Y, Z.
struct WorkCoordOffset {
  double X = 0, Y = 0, Z = 0;
  void Set(double x, double y, double z) {
    X = x;
    Y = y;
    Z = z;
  }
  friend bool operator==(const WorkCoordOffset&, const WorkCoordOffset&) = default;
};
bool JobStoreGetWorkCoordOffset(const StorePtr& store, std::string_view name,
                                WorkCoordOffset& offset);
bool JobStoreSetWorkCoordOffset(const StorePtr& store, std::string_view name,
                                const WorkCoordOffset& offset);
UndoRecordPtr JobStoreAddUndoRecord(const StorePtr& store, std::string_view name);
void JobStoreCloseUndoRecord(const StorePtr& store, const UndoRecordPtr& record);

// ---- parts, tool sets, tools and the G-code unit (`value` is cleared first)
bool GetPartProperty(const PartPtr& part, std::string_view name, com::Variant& value);
bool SetPartProperty(const PartPtr& part, std::string_view name, const com::Variant& value,
                     bool undo);
bool GetToolSetProperty(const ToolSetPtr& toolSet, std::string_view name, com::Variant& value);
bool SetToolSetProperty(const ToolSetPtr& toolSet, std::string_view name, const com::Variant& value,
                        bool undo);
// True when the value is not empty.
bool GetToolProperty(const ToolPtr& tool, std::string_view name, com::Variant& value);
bool SetToolProperty(const ToolPtr& tool, std::string_view name, const com::Variant& value);
// True when the value is not empty.
bool GetGCodeUnitProperty(const GCodeUnitPtr& unit, std::string_view name, com::Variant& value);
bool SetGCodeUnitProperty(const GCodeUnitPtr& unit, std::string_view name,
                          const com::Variant& value, bool undo);
int32_t ToolSetGetToolCount(const ToolSetPtr& toolSet);
ToolPtr ToolSetGetToolByInd(const ToolSetPtr& toolSet, int32_t index);
ToolPtr ToolSetGetToolByPosition(const ToolSetPtr& toolSet, int32_t position);
bool ToolSetAddTool(const ToolSetPtr& toolSet, const ToolPtr& tool);
void ToolSetDelete(const ToolSetPtr& toolSet);

// ---- failures a dialog goes on without
// Whether a value's conversion refused it, the one failure that means "no such value" where
// a value is read: com::IsConversionFailure.
// Tells on the window's status line (a box without a window) what the dialog does without
// and why: "<what>: <cause>". For a value read only to show or propose it.
void ReportFailure(std::string_view what, const std::exception& cause);
// Deletes a graphic made only to read its defaults (a probe part, tool or tool set). One
// that cannot be deleted would stay in the drawing and be saved with it: that is told.
void DropScratchGraphic(const host::GraphicPtr& graphic);

// ---- palette notifications (a null site is made; without a palette nothing happens)
void NotifyPanelChanged(SitePtr site = nullptr);
void NotifyToolsChanged(SitePtr site = nullptr);
void NotifyPanelCommand(SitePtr site = nullptr);
void NotifyPartAdded(SitePtr site, bool flag, const PartPtr& part);
void NotifyCustomPanel(SitePtr site, const std::shared_ptr<com::Object>& tool, int32_t window,
                       bool a, bool b);

// ---- other services
// "CAM_UnitsSystem" masked with 3; 1 (inch) without a store or the key.
int32_t GetStoreUnitsSystem();
void SelectToolByPosition(int32_t position);
// The code systems of a machine kind (0 milling, 1 lathe), appended to `list`.
int32_t GetCodeSystemList(std::vector<std::string>& list, int32_t kind);
void ConvertHardnessScale(double& brinell, double& rockwell);
// The controller a new job starts with.
std::string GetCNCControlName();

// The work offsets of the job: the display texts ("G54:#CoordinateOffset1") and, with
// `offsets`, the offset of each.
int32_t GetWorkCoordOffsetList(std::vector<std::string>& list,
                               std::vector<WorkCoordOffset>* offsets);
bool SetWorkCoordOffsetList(const std::vector<std::string>& list,
                            const std::vector<WorkCoordOffset>& offsets);

// The feed and speed of a tool cutting a part material, lowered to the machine's limits.
// True when the speed is not 0.
bool CalcToolFeedSpeed(const ToolPtr& tool, const std::string& material, double hardness, bool show,
                       double& feed, double& speed, double& power, double workWidth);
bool CalcFeedSpeedForPart(const ToolPtr& tool, const PartPtr& part, bool show, double& feed,
                          double& speed, double& power);
// The one limit checker of the setup dialogs.
common::CWfcFSChecker& FeedSpeedChecker();

// ---- undo
// Enters the graphic into the undo record open on the active drawing; nothing when none
// is open.
void RecordGraphicForUndo(int32_t graphicId);
void RecordPartForUndo(const PartPtr& part);
void RecordToolSetForUndo(const ToolSetPtr& toolSet);
void RecordGCodeUnitForUndo(const GCodeUnitPtr& unit);

// One undo record around the writes made while it lives.
class CUndoScope {
 public:
  CUndoScope(StorePtr store, std::string_view name);
  ~CUndoScope();
  CUndoScope(const CUndoScope&) = delete;
  CUndoScope& operator=(const CUndoScope&) = delete;

 private:
  StorePtr store_;
  UndoRecordPtr record_;
};

// Collects, while it lives, the writes that the store refused ("<object>: <key>"), so a
// sheet can name them in one message after its save.
class WriteFailures {
 public:
  WriteFailures();
  ~WriteFailures();
  WriteFailures(const WriteFailures&) = delete;
  WriteFailures& operator=(const WriteFailures&) = delete;
  const std::vector<std::string>& List() const { return list_; }
  // Shows the one message naming them, when there are any.
  void Report() const;
  // Adds a failure to the collector in force (none: nothing).
  static void Add(std::string_view object, std::string_view key);

 private:
  std::vector<std::string> list_;
  WriteFailures* previous_;
};

}  // namespace opdialogs
