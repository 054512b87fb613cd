#pragma once
// Reading an operation's tool: the tool set's tool at the block set's "ToolNumber", the
// check that its kind can do the operation, typed reads of its properties, and the scale
// from the tool's unit to the drawing's through the one unit table.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Failure.h"
#include "Messages.h"
#include "NcJobStore.h"

namespace enginekit {

// The block set's "ToolNumber", or 0 when it has none that reads as a number.
int32_t BlockSetToolNumber(jobstore::CAMBlockSet& blockSet);
// The tool of the job's tool set at the block set's "ToolNumber"; null when there is no
// tool set, no such tool, or a "ToolNumber" that does not convert.
jobstore::CAMToolPtr OperationTool(jobstore::CAMBlockSet& blockSet);

enum class ToolKindCheck { Ok, Missing, Refused };
// Looks the tool up and asks it whether it can do `operationWord`. A refused kind is shown
// in the tool-refused layout; a missing or unreadable tool is left to the engine's own
// report. `subType` receives the tool's sub-type when it could be read.
ToolKindCheck CheckToolKind(jobstore::CAMBlockSet& blockSet, std::string_view operationWord,
                            Messages& messages, std::string& subType);

// Typed reads of a tool property. An empty value reads as 0 or as the empty text; a
// number that does not convert or is not finite raises ComError naming the property.
double ToolNumber(const jobstore::CAMTool& tool, const char* name);
// As ToolNumber, for a value the operation cannot do without: a missing one raises
// ComError naming it rather than reading as 0.
double RequiredToolNumber(const jobstore::CAMTool& tool, const char* name);
std::string ToolText(const jobstore::CAMTool& tool, const char* name);
// The failure of reading the tool numbered `number`: "tool N: " and the read's cause.
com::Failure ToolReadFailure(int32_t number, const std::exception& e);

// The linear unit of the drawing the block set lives in ("in" for a double quote); "mm"
// for a drawing without one, as the G-code machine reads it. Empty when there is no
// drawing.
std::string DrawingUnitName(jobstore::CAMBlockSet& blockSet);
// Drawing units per tool unit: (mm per tool unit) / (mm per drawing unit). A tool without
// a unit is in drawing units. Nothing when either unit is unknown: the tool is then
// unreadable.
std::optional<double> ToolUnitScale(std::string_view toolMeasure, std::string_view drawingUnit);

// The tool of a milling operation, in drawing units, angles in radians.
struct MillTool {
  double CurToolDiameter = 0;
  std::string CurToolType;
  std::string CurToolSubType;
  std::string CurToolMeasure;
  double CurToolAngle = 0, CurToolPitch = 0, CurToolCornerRadius = 0, CurToolFluteLength = 0,
         CurToolTopDiameter = 0, CurToolBottomDiameter = 0;
};

enum class ToolRead { Ok, Missing, Unreadable };
// Reads the operation's milling tool with the milling family's per-kind repairs (any
// unknown kind is a flat end mill; tapered and corner-rounding mills take their working
// diameter) and scales it to the drawing. `out` is changed only on Ok.
// On Unreadable `cause` (when given) says why: the value that does not convert, a
// diameter that is missing, a unit that is unknown.
ToolRead ReadMillTool(jobstore::CAMBlockSet& blockSet, MillTool& out, std::string* cause = nullptr);

// False, with the cause, for a milling tool whose working diameter is missing: a kind that
// takes its diameter from "Diameter" (not a corner-rounding or tapered mill) without one.
bool MillToolHasDiameter(const jobstore::CAMTool& tool, std::string_view subType, std::string* cause);
// Why ToolUnitScale gave nothing for these units.
std::string UnitCause(std::string_view toolMeasure, std::string_view drawingUnit);

}  // namespace enginekit
