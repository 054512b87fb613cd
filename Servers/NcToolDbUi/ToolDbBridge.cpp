// The database-to-job-tool bridge (see ToolDbBridge.h).
#include "ToolDbBridge.h"

#include <array>
#include <iterator>
#include <utility>

#include "ComError.h"
#include "CommonTypes.h"
#include "Failure.h"
#include "HostHelpers.h"
#include "Lingo.h"
#include "MessageSink.h"
#include "NcToolDbUiObj.h"
#include "Numbers.h"
#include "ToolInfo.h"

namespace nctooldbui {

namespace {

using com::Variant;

// Database field names onto job-tool properties, in the order of comparison.
constexpr std::array<std::pair<const char*, const char*>, 49> kFieldMap = {{
    {"ToolUnit", "Measure"},
    {"Material", "CAM_Material"},
    {"Coating", "CAM_ToolCoating"},
    {"Finish", "Finish"},
    {"Diameter", "Diameter"},
    {"Cut_Diameter", "Diameter"},
    {"Cutter_Diameter", "Diameter"},
    {"Flute_Length", "Flute_Length"},
    {"Cut_Width", "Flute_Length"},
    {"Cutter_Width", "Flute_Length"},
    {"Cutter_Len", "Flute_Length"},
    {"Angle", "Angle"},
    {"Point", "Angle"},
    {"TipAngle", "Angle"},
    {"Degree_Of_Taper", "Angle"},
    {"Flutes_#", "Flutes_#"},
    {"Teeth_#", "Flutes_#"},
    {"Comment", "Comment"},
    {"Pitch", "CAM_ToolPitch"},
    {"Rotation", "CAM_ToolRotation"},
    {"Pilot_Diameter", "CAM_ToolPilotDiameter"},
    {"Pilot_Length", "CAM_ToolPilotLength"},
    {"Corner_Radius", "CAM_ToolCornerRadius"},
    {"TipRadius", "CAM_ToolCornerRadius"},
    {"Radius", "CAM_ToolCornerRadius"},
    {"Large_Diameter", "CAM_ToolTopDiameter"},
    {"Small_Diameter", "CAM_ToolBottomDiameter"},
    {"Small_End_Diameter", "CAM_ToolBottomDiameter"},
    {"Center_Cutting", "CAM_ToolCentered"},
    {"Max_Pitch", "CAM_ToolPitchMax"},
    {"Min_Pitch", "CAM_ToolPitchMin"},
    {"Approach_Height", "CAM_TapHeadApproachZPlane"},
    {"Retraction_Height", "CAM_TapHeadRetractZPlane"},
    {"Extra_Depth", "CAM_ToolTapHeadExtraDepth"},
    {"Retraction_Ratio", "CAM_ToolTHRetractionRatio"},
    {"TappingHead", "CAM_ToolTHName"},
    {"FrontAngle", "CAM_ToolFrontAngle"},
    {"InscribedCircle", "CAM_ToolInscribedCircle"},
    {"Length", "CAM_ToolOverallLength"},
    {"HeadLength", "CAM_ToolHeadLength"},
    {"Height", "CAM_ToolHeight"},
    {"Width", "CAM_ToolWidth"},
    {"Touch_X_Offset", "CAM_ToolTouch_X_Offset"},
    {"Touch_Z_Offset", "CAM_ToolTouch_Z_Offset"},
    {"InsertType", "CAM_ToolInsertType"},
    {"Hand", "CAM_ToolHand"},
    {"IsSide", "CAM_ToolIsSide"},
    {"IsCutoff", "CAM_ToolIsCutoff"},
    {"TipToBack", "CAM_ToolTipToBack"},
}};

// The text of a named entry of the row ("" when it is missing or blank).
std::string EntryText(const CCAMToolInfo& info, std::string_view name) {
  const common::CCommonProperty* p = common::FindPropByName(&info.m_Props, name);
  // A missing entry and a blank one both read as "", so callers need only one test.
  return p && !IsBlankValue(p->m_varValue) ? p->m_varValue.ToString() : std::string();
}

// Writes the properties of one job tool, keeping on after a refused write and keeping the
// cause of each.
class Writer {
 public:
  explicit Writer(jobstore::CAMTool& tool) : tool_(tool) {}
  // A throwing write is recorded under the property's name and not passed on, so the caller can
  // issue its writes one after another without handling each.
  void Put(std::string_view name, const Variant& value) {
    try {
      tool_.SetPropByName(name, value);
    } catch (const com::ComError& e) {
      Fail("\"" + std::string(name) + "\": " + com::FailureOf(e).Text());
    }
  }
  // Also called directby SetCamToolProps for a value that cannot be converted and so never reaches
  // a write. Once ok_ is false it stays false.
  void Fail(const std::string& cause) {
    ok_ = false;
    if (!causes_.empty()) causes_ += "\n";
    causes_ += cause;
  }
  bool Ok() const { return ok_; }
  const std::string& Causes() const { return causes_; }

 private:
  // Borrowed, so the tool has to outlive the writer.
  jobstore::CAMTool& tool_;
  bool ok_ = true;
  std::string causes_;
};

}  // namespace

// Several database fields share one property: Diameter, Cut_Diameter and Cutter_Diameter all give
// Diameter. Null means the field has no counterpart in the job tool, and SetCamToolProps then
// skips it.
const char* CamPropertyOfDbField(std::string_view field) {
  for (const auto& [db, cam] : kFieldMap)
    if (field == db) return cam;
  return nullptr;
}

// Works in three stages: it resets and places the tool, writes the record's own members, then
// writes the mapped entries of m_Props. If two entries map to the same property, the later one
// wins.
int SetCamToolProps(CCAMToolInfo* info, jobstore::CAMTool* tool, std::string* cause) {
  if (!info || !tool) return 1;
  try {
    // If the reset or the position fails, nothing else is written, as later values would land on a
    // tool in an unknown state.
    tool->Init();
    tool->SetPosition(info->ToolPlace);
  } catch (const com::ComError& e) {
    if (cause) *cause = com::FailureOf(e).Text();
    return 0;
  }
  Writer w(*tool);
  const CCAMToolInfo& r = *info;
  // CCAMToolInfo::Clear sets these numbers to -1 for "not given". Zero counts as not given for
  // speeds, feeds and the stepover, but is a valid rough or finish offset and is written.
  if (r.Speed > 0) w.Put("Speed", Variant(r.Speed));
  if (r.Feed > 0) w.Put("Feed", Variant(r.Feed));
  if (r.RoughOffset >= 0) w.Put("CAM_ToolRoughOffset", Variant(r.RoughOffset));
  if (r.FinishOffset >= 0) w.Put("CAM_ToolFinishOffset", Variant(r.FinishOffset));
  if (r.StepoverOffset > 0) w.Put("CAM_ToolStepoverOffset", Variant(r.StepoverOffset));
  if (r.SecondFeed > 0) w.Put("CAM_ToolSecondFeed", Variant(r.SecondFeed));
  if (r.CuttingSpeed > 0) w.Put("CAM_ToolCuttingSpeed", Variant(r.CuttingSpeed));
  if (r.IPR_CLPT > 0) w.Put("CAM_ToolIPR_CLPT", Variant(r.IPR_CLPT));
  w.Put("CAM_ToolDBID", Variant(r.DBToolID));
  w.Put("CAM_ToolDBTable", Variant(r.DBTableName));
  w.Put("Name", Variant(r.Name));
  w.Put("CAM_ToolType", Variant(r.DBToolType));
  w.Put("CAM_ToolSubType", Variant(r.DBToolSubType));

  // A row that names a tapping head makes a tapping-head tool of the job.
  std::string head = EntryText(r, "TappingHead");
  if (!head.empty() && head != ToolDbUiString(kStrAbsent)) {
    // Has to come after the writes of DBToolType and DBToolSubType above, which it replaces.
    w.Put("CAM_ToolSubType", Variant("Tapping Head"));
    w.Put("CAM_ToolType", Variant("Tapping Head"));
  }

  // Lengths stay in the tool's own unit; only the tapping head's extra depth goes to the
  // drawing's unit.
  std::string toolUnit = EntryText(r, "ToolUnit");
  // A record without a unit is taken as inches; this affects both conversions below.
  if (toolUnit.empty()) toolUnit = "in";
  for (const auto& entry : r.m_Props) {
    if (!entry) continue;
    const char* name = CamPropertyOfDbField(entry->m_strName);
    if (!name || IsBlankValue(entry->m_varValue)) continue;
    // A copy, so conversions change what the job tool gets and leave the record as it was.
    Variant value = entry->m_varValue;
    // As a string_view, the comparisons below compare text; on the plain pointer, == would compare
    // addresses.
    const std::string_view prop = name;
    if ((prop == "Diameter" || prop == "Flute_Length") && value.IsString()) {
      // A size typed as text ("1/2", "6mm", "#7"): read as a length, kept in the tool's unit.
      double mm = common::GetMetricNumValFromString2(value.StringRef().c_str(), nullptr);
      // Written as !(mm > 0) so that a NaN is refused along with zero and negative sizes. The
      // refused property is not written, the failure is recorded, and the loop goes on.
      if (!(mm > 0) || mm == common::kNotANumber) {
        w.Fail("\"" + std::string(prop) + "\" = \"" + value.StringRef() + "\" is no length");
        continue;
      }
      // The parsed length is in millimetres: 12.7 is stored as 12.7 for a tool in "mm" and as 0.5
      // for any other unit.
      value = Variant(toolUnit == "mm" ? mm : mm / 25.4);
    } else if (prop == "CAM_ToolTapHeadExtraDepth" && value.IsNumeric()) {
      std::string drawingUnit = common::GetCurrentDrawingUnits(nullptr);
      double d = value.ToDouble();
      // With a tool in "in" and a drawing in "mm", a depth of 0.5 becomes 12.7; the other way
      // round, 12.7 becomes 0.5. Equal units leave the number unchanged.
      if (drawingUnit != toolUnit) d = drawingUnit == "in" ? d / 25.4 : d * 25.4;
      value = Variant(d);
    }
    w.Put(prop, value);
  }
  if (cause) *cause = w.Causes();
  return w.Ok() ? 1 : 0;
}

// Completes the record, writes it to the job tool and then notifies the window. A failing step
// sets the result to 0 and adds its cause, but the following steps still run.
int ApplyDbToolToCamTool(const std::string& table, const std::string& type,
                         const std::string& subType, const std::shared_ptr<jobstore::CAMTool>& tool,
                         CCAMToolInfo* info, IToolSetListWindow* listWindow, bool notify,
                         nctooldb::INcToolDbObj* database) {
  if (!info || !listWindow || !listWindow->IsWindow()) {
    ui::Beep();
    return 1;
  }
  int result = 1;
  std::string causes;
  // The record must carry these before SetCamToolProps runs, because it writes them to the job
  // tool as CAM_ToolDBTable, CAM_ToolType and CAM_ToolSubType.
  info->DBTableName = table;
  info->DBToolType = type;
  info->DBToolSubType = subType;
  // A name is generated when either the "Name" entry is missing or the member is empty; a filled
  // member alone does not prevent it.
  if (!common::FindPropByName(&info->m_Props, "Name") || info->Name.empty()) {
    std::vector<Variant> names, values;
    for (const auto& p : info->m_Props) {
      // A null entry still takes a place in both arrays, so that names and values stay paired by
      // index.
      names.emplace_back(p ? p->m_strName : std::string());
      values.push_back(p ? p->m_varValue : Variant());
    }
    Variant valuesArray(std::move(values));
    std::string name;
    try {
      // Thrown into the handler just below, so a missing database is reported the same way as one
      // that fails.
      if (!database) throw com::ComError(com::E_FAIL, "no tool database");
      database->GenerateDefToolName2(table, Variant(std::move(names)), valuesArray, name);
    } catch (const com::ComError& e) {
      result = 0;
      causes = "the tool's name cannot be made: " + com::FailureOf(e).Text();
    }
    info->Name = name;
  }
  std::string written;
  if (SetCamToolProps(info, tool.get(), &written) == 0) {
    result = 0;
    // The line break goes in only when there is text on both sides of it.
    causes += (causes.empty() || written.empty() ? "" : "\n") + written;
  }
  // A tool taken over in part is told, naming what it lacks: the job would otherwise cut
  // with a tool whose values the user never saw refused.
  if (result == 0)
    ui::MessageBox("The tool is not taken over whole:\n" + causes,
                   ToolDbUiString(kStrApplicationTitle), ui::Buttons::OK);
  // The window is checked again because it may have been destroyed while the message box was open.
  // The object behind the pointer must still exist, as IsWindow is called on it.
  if (notify && listWindow->IsWindow()) listWindow->SendCommand(kCmdToolApplied, tool);
  return result;
}

}  // namespace nctooldbui
