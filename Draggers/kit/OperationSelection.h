#pragma once
// What an operation command takes from the job when it attaches its parameter rows: the
// operation's name and work offset from the selected operation, the tool number from the
// selected tool, and that tool's cutting data unless the selected operation already uses
// that tool. And the two plain accesses of a row by name that every Finish makes.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NcJobStore.h"
#include "Object.h"
#include "OperationEngine.h"
#include "ToolProperties.h"
#include "Tools.h"
#include "Variant.h"

namespace cmdkit {

// The selected operation when it is one of the engine's own kind: a new operation starts
// from its values. Null for an operation of another kind, whose depths and planes are not
// this operation's (a profile's through cut is no slot's depth, a slot's no hole's): the
// new one then proposes its own from its type, its tool and the stock.
jobstore::CAMBlockSetPtr SelectedOperationOfEngine(jobstore::NcJobStore& store,
                                                   std::string_view engineProgId);

// Notes on each row of `rows` whose value is the one the selected operation of the engine's
// own kind holds for the row's key where it was carried from ("Operation 2 (Pocket
// Milling)"), so that the setup sheet marks it, unless the operation's part holds the same
// value (a plane of the stock); every other note of `props` is dropped.
// Without a selected operation of that kind nothing is noted.
void NoteCarriedRows(host::ToolProperties& props, const ToolProperties& rows,
                     jobstore::NcJobStore& store, std::string_view engineProgId);

// Writes `value` into the property in the property's own variant type; an empty value
// leaves the property as it is. A missing property raises the host's ComError.
void SetRowValue(host::ToolProperties& props, const std::string& name, const com::Variant& value);

// The property's value as a number; a missing property or a value that is no number
// raises ComError.
double RowNumber(const host::ToolProperties& props, const std::string& name);

// How a start writes one row: SetRowValue, or a writer that skips a row the properties lack.
using RowWriter = void (*)(host::ToolProperties& props, const std::string& name, const com::Variant& value);

// The selected operation's group name and work offset, written through `write`; without a
// selected operation, those of a job's first operation.
void TakeSelectedOperationContext(host::ToolProperties& props, jobstore::CAMBlockSet* selected, RowWriter write);

// What every operation command's start takes from the job first, written through `write`:
// the selected operation's group name and work offset (defaults without one) and the
// selected tool's number. Answers the selected tool when its cutting data is to follow
// as well, that is unless the selected operation, of the kind of `engineProgId` (any kind
// when empty), uses it; null without a selected tool.
jobstore::CAMToolPtr TakeSelectedOperationRows(host::ToolProperties& props,
                                               jobstore::NcJobStore& store, RowWriter write,
                                               std::string_view engineProgId = {});

// What a start copies from the selected tool beside its speed, feed and the two factors.
struct SelectionCopy {
  std::string_view engineProgId{};  // the operation's engine: only its kind's values carry over
  bool secondFeed = false;       // "CAM_ToolSecondFeed"
  bool stepover = false;         // "CAM_MillOffsetAmount" from "CAM_ToolStepoverOffset"
  bool finishThickness = true;   // from the finish or the rough offset, by the finish pass
};

// What every start renews: the operation's name and work offset from the selected
// operation (defaults without one), the tool number from the selected tool, and that tool's
// cutting data (`copy`) unless the selected operation uses it.
void TakeFromSelection(host::ToolProperties& props, jobstore::NcJobStore& store, const SelectionCopy& copy = {});

// The most an end mill of that diameter (in the drawing's units) takes in one pass: half
// its diameter, a quarter for one under 3 mm.
double DepthPerPassRule(double diameter, bool inch);

// Brings the proposed depths within what the tool and the stock allow: the depth per pass
// to the tool's rule above, an area's step-over (`stepover`) to half the tool's diameter,
// and a depth that reaches or passes the underside of the
// selected part's stock to half the stock's thickness below the top of material. Values
// already within are kept; a row that is missing or holds no number is left alone.
void BoundDepthsByToolAndStock(host::ToolProperties& props, jobstore::NcJobStore& store,
                               const jobstore::CAMTool& tool, bool stepover);

// The most a drill of that diameter (in the drawing's units) takes in one peck before it
// backs out to clear its chips: one diameter; half of it for a drill under 3 mm, which
// breaks when its flutes pack, and in stock that gives long, tough chips and hardens under
// a rubbing drill (`toughStock`: stainless steels, titanium and nickel alloys).
double PeckRule(double diameter, bool inch, bool toughStock);

// Whether the selected part's material is one of the tough classes of PeckRule, by the
// class the tool database gives it (by its name when the database cannot say).
bool ToughStock(jobstore::NcJobStore& store);

// Lowers each of `peckRows` that holds more than PeckRule gives for the tool's diameter
// and the selected part's material to that rule.
void BoundPecks(host::ToolProperties& props, jobstore::NcJobStore& store, const jobstore::CAMTool& tool,
                const std::vector<std::string>& peckRows);

// Brings a hole command's proposed values within what the tool and the stock allow: each
// of `peckRows` to PeckRule, and a depth that reaches the stock's underside, or lies
// deeper below the top of material than the tool's flutes are long, to within both.
// Values already within are kept; a row that is missing or holds no number is left alone.
void BoundHoleDepths(host::ToolProperties& props, jobstore::NcJobStore& store, const jobstore::CAMTool& tool,
                     const std::vector<std::string>& peckRows);

// The job store of the application's active drawing; null when none can be made.
std::shared_ptr<jobstore::NcJobStore> JobStore(const std::shared_ptr<com::Object>& application);

// What a command's start does with its rows: attaches them in the job's units
// (ToolProperties::Attach) and takes the selection's values. Answers true when the rows
// were made now and there is an engine: the palette then hears of a pending operation.
// The rows whose values came from a selected operation of the same kind are noted
// (NoteCarriedRows).
bool AttachOperationRows(host::ToolProperties& props, const ToolProperties& rows,
                         engines::OperationEngine* engine, jobstore::NcJobStore* store,
                         const SelectionCopy& copy = {});

}  // namespace cmdkit
