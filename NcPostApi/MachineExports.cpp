// The exported functions of the machine and its programs.
#include "CodeSystem.h"
#include "Drawing.h"
#include "Machine.h"
#include "NcJobStore.h"
#include "NcPostApi.h"
#include "Text.h"

using Known = CGPropertyMap;

// Null comes back for a null code system as well as for one of another class, since dynamic_cast
// yields null for both. The caller owns the machine and gives it back through gcMachineDispose.
CGMachine* gcMachineCreate(CGCodeSystem* codeSystem) {
  auto* system = dynamic_cast<CGCodeSystemEx*>(codeSystem);
  if (!system) return nullptr;
  return new CGMachine(system);
}

void gcMachineReset(CGMachine* machine) {
  if (machine) machine->Reset();
}

// The caller's pointer is cleared before the machine is destroyed, so it does not refer to a
// half-destroyed object. Other copies of the pointer are not touched and must not be used
// afterwards. Null is accepted.
void gcMachineDispose(CGMachine*& machine) {
  CGMachine* m = machine;
  machine = nullptr;
  delete m;
}

// The flag decides, among other things, how RegisterOperation names and numbers an operation: from
// @OperationName and @OperationNumber when editing, from the library and the store otherwise.
int gcMachineSetEditing(CGMachine* machine, bool editing) {
  if (!machine) return 0;
  machine->SetEditing(editing);
  return 1;
}

void gcMachineSetPropertyString(CGMachine* machine, std::string_view name,
                                const std::string& value) {
  if (machine) machine->P(name)->SetString(value);
}

// Returns the text field as it stands. A number held by the property is not converted to text, and
// a null machine gives an empty string.
std::string gcMachineGetPropertyString(CGMachine* machine, std::string_view name) {
  return machine ? machine->P(name)->StringValue : std::string();
}

void gcMachineSetPropertyDouble(CGMachine* machine, std::string_view name, double value) {
  if (machine) machine->P(name)->SetReal(value);
}

// Reads the real field directly, without looking at the kind of the property. An integer property
// keeps its number in another field, so its value does not come back through here.
double gcMachineGetPropertyDouble(CGMachine* machine, std::string_view name) {
  return machine ? machine->P(name)->RealValue : 0.0;
}

// Accepts "in" or "mm" in any case; other text gives 0 and changes nothing. The factor turns
// program units into millimetres: with inches and a drawing factor of 1, a scaled word of 2
// becomes 50.8. Parse also takes the factor to place an omitted decimal point, so the units have
// to be chosen before a program is loaded or read.
int gcSetMachineUnits(CGMachine* machine, std::string units) {
  if (!machine) return 0;
  const char* act = EqualsNoCase(units, "in")   ? "#Input_Inch"
                    : EqualsNoCase(units, "mm") ? "#Input_Metric"
                                                : nullptr;
  if (!act) return 0;
  machine->P(Known::kProgramCoordFactor)->SetReal(EqualsNoCase(units, "in") ? 25.4 : 1.0);
  machine->P("@Current_Input_System_Act")->SetString(act);
  return 1;
}

// Writes the mode and its action, each with a copy, so that the four properties agree. The text is
// compared without regard to case but stored in one fixed spelling. Unknown text returns 0 before
// anything is written.
int gcSetMachineDimensioning(CGMachine* machine, std::string mode) {
  if (!machine) return 0;
  const char* text = EqualsNoCase(mode, "Absolute")      ? "Absolute"
                     : EqualsNoCase(mode, "Incremental") ? "Incremental"
                                                         : nullptr;
  if (!text) return 0;
  std::string act = std::string("#Dimensioning_") + text;
  machine->P(Known::kDimensioning)->SetString(text);
  machine->P(Known::kDimensioningCopy)->SetString(text);
  machine->P(Known::kCurrentDimensioningAct)->SetString(act);
  machine->P(Known::kCurrentDimensioningActCopy)->SetString(act);
  return 1;
}

// The coordinates are stored as given; no unit factor is applied to them here.
int gcMachineSetReferencePoint(CGMachine* machine, double x, double y, double z) {
  if (!machine) return 0;
  machine->P(Known::kReferencePointX)->SetReal(x);
  machine->P(Known::kReferencePointY)->SetReal(y);
  machine->P(Known::kReferencePointZ)->SetReal(z);
  return 1;
}

void gcMachineSetWriteGCodeInGraphics(CGMachine* machine, bool write) {
  if (machine) machine->P(Known::kWriteGCodeInGraphics)->SetString(write ? "Yes" : "No");
}

// Cuts the path down to the file name without its extension: "codes/mill.abc" gives "mill" and
// "a.b.c" gives "a.b". A name without a dot gives an empty string.
std::string gcMachineGetCodeSystem(CGMachine* machine) {
  if (!machine) return {};
  std::string path = machine->GetCodeSystemName();
  size_t slash = path.find_last_of("\\/");
  if (slash != std::string::npos) path = path.substr(slash + 1);
  // Searched only after the folder is cut off, so that a dot in a folder name is not taken for the
  // start of the extension.
  size_t dot = path.rfind('.');
  return dot == std::string::npos ? std::string() : path.substr(0, dot);
}

// Exactly one of the two pointers passed on is set. The object is tried as a part only when it is
// not a block set, and an object that is neither gives 0.
int gcSetPartPropertiesOfMachine(CGMachine* machine, const std::shared_ptr<com::Object>& object) {
  if (!machine) return 0;
  auto blockSet = std::dynamic_pointer_cast<jobstore::CAMBlockSet>(object);
  auto part = blockSet ? nullptr : std::dynamic_pointer_cast<jobstore::CAMPart>(object);
  if (!blockSet && !part) return 0;
  return machine->SetPartProperties(blockSet, part) ? 1 : 0;
}

int gcMachineAddBlockSet(CGMachine* machine, const std::shared_ptr<com::Object>& blockSet) {
  if (!machine) return 0;
  auto bs = std::dynamic_pointer_cast<jobstore::CAMBlockSet>(blockSet);
  if (!bs) return 0;
  return machine->AddBlockSet(bs) ? 1 : 0;
}

// An empty optional also comes back when there is nothing to check: no machine, an object that is
// no block set, or a block set without a graphic. Units other than "in" count as metric here,
// whereas gcSetMachineUnits turns unknown units down.
std::optional<std::string> gcMachineStoredWordRefusal(CGMachine* machine, const std::shared_ptr<com::Object>& blockSet,
                                                      std::string_view units, bool feedFromToolpath) {
  auto bs = std::dynamic_pointer_cast<jobstore::CAMBlockSet>(blockSet);
  auto graphic = bs ? bs->GetGraphic() : nullptr;
  if (!machine || !graphic) return std::nullopt;
  return machine->StoredWordRefusal(*graphic, EqualsNoCase(units, "in") ? "In" : "M", feedFromToolpath);
}

int gcMachineSetEditingBSProperties(CGMachine* machine,
                                    const std::shared_ptr<com::Object>& blockSet) {
  if (!machine) return 0;
  auto bs = std::dynamic_pointer_cast<jobstore::CAMBlockSet>(blockSet);
  if (!bs) return 0;
  return machine->SetEditingBSProperties(bs) ? 1 : 0;
}

int gcMachineOutputToGProgram(CGMachine* machine) {
  return machine && machine->OutputToProgram() ? 1 : 0;
}

int gcMachineEndMainProgram(CGMachine* machine) {
  return machine && machine->EndMainProgram() ? 1 : 0;
}

std::string gcMachineGetFault(CGMachine* machine) {
  return machine ? machine->ProgramFault() : std::string();
}

// Both outputs are written in every case; without a machine they come from a newly made shape.
void gcProgramGetShape(CGMachine* machine, bool& motion, bool& end) {
  CGMachine::ProgramShape shape;
  if (machine) shape = machine->MainProgramShape();
  motion = shape.motion;
  end = shape.end;
}

void gcProgramReleaseWritten(CGMachine* machine) {
  if (machine) machine->ReleaseWrittenText();
}

// Makes the same closing call that ExecuteMainProgram makes after its last line, for callers that
// drive the machine without executing a program.
int gcMachineFinish(CGMachine* machine) {
  return machine && machine->EndMoves(true) ? 1 : 0;
}

// The two numbers are narrowed to 32 bits, so on platforms with a 64-bit long larger values do not
// survive.
void gcProgramSetOptions(CGMachine* machine, bool spacing, bool modalCoordinates, bool modalGCodes,
                         bool comments, long increment, long mainProgramNumber,
                         const std::string& comment) {
  if (!machine) return;
  machine->SetProgramOptions(spacing, modalCoordinates, modalGCodes, comments,
                             static_cast<int32_t>(increment),
                             static_cast<int32_t>(mainProgramNumber), comment);
}

// The marker is a program line passed as an untyped pointer. It is meant only for
// gcProgramGetGCodeAfterMarker on the same machine, and not after a load or read, since those
// clear the programs.
int gcGetProgramEndMarker(CGMachine* machine, void** marker) {
  if (!machine || !marker) return 0;
  *marker = machine->GetProgramEndMarker();
  return 1;
}

// The marker must come from gcGetProgramEndMarker, because it is cast back to a line without a
// check. Text and colours are gathered in locals first, so when nothing follows the marker the
// result is 0 and the caller's variables keep their contents.
int gcProgramGetGCodeAfterMarker(CGMachine* machine, void* marker, std::string& text,
                                 std::vector<ENGCOLOR>& colours) {
  if (!machine) return 0;
  std::string found;
  std::vector<ENGCOLOR> classes;
  machine->GetTextAfterMarker(static_cast<const CGLine*>(marker), found, &classes);
  if (found.empty()) return 0;
  text = std::move(found);
  colours = std::move(classes);
  return 1;
}

int gcMachineOutputToBS(CGMachine* machine, const std::shared_ptr<com::Object>& drawing) {
  if (!machine) return 0;
  // An object that is not a drawing becomes a null pointer here and is passed on as such; it is
  // not turned down at this level.
  return machine->OutputToBlockSet(std::dynamic_pointer_cast<host::Drawing>(drawing)) ? 1 : 0;
}

int gcProgramLoad(CGMachine* machine, const std::string& path) {
  return machine && machine->LoadProgram(path) ? 1 : 0;
}

int gcProgramRead(CGMachine* machine, std::string_view text) {
  return machine && machine->ReadProgram(text) ? 1 : 0;
}

// The object passed second is ignored. The result is 0 when there is no main program or the line
// limit was passed; errors of single steps are reported but do not change it.
int gcProgramExecute(CGMachine* machine, const std::shared_ptr<com::Object>&) {
  return machine && machine->ExecuteMainProgram() ? 1 : 0;
}

// The two lists run in parallel: masks[i] belongs to tools[i]. With no tools the count is 0 and
// the lists keep what they held, so callers have to go by the count.
int gcProgramGetToolSet(CGMachine* machine, long& count, std::vector<long>& tools,
                        std::vector<long>& masks) {
  if (!machine) return 0;
  std::vector<long> t, m;
  machine->GetToolSet(t, m);
  count = static_cast<long>(t.size());
  if (count > 0) {
    tools = std::move(t);
    masks = std::move(m);
  }
  return 1;
}

// As with the tools, a count of 0 leaves the caller's list unchanged.
int gcProgramGetOffsets(CGMachine* machine, long& count, std::vector<long>& offsets) {
  if (!machine) return 0;
  std::vector<long> o;
  machine->GetOffsets(o);
  count = static_cast<long>(o.size());
  if (count > 0) offsets = std::move(o);
  return 1;
}
