#pragma once
// The exported functions of the G-code library as a C++ API. Every handle is tested for
// null first; without one an export does nothing else and gives its "no handle" result
// (0, false, an empty text, or nothing). Texts are UTF-8; nothing handed out needs
// freeing by the caller.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Object.h"
#include "Variant.h"

class CGCodeSystem;
class CGMachine;
enum ENGCOLOR : int32_t;

// Error list (process-wide).
void gcSetError(const char* text);
std::optional<std::string> gcGetError(int index);
void gcClearErrInfo();

// Code systems.
CGCodeSystem* gcGCodeSystemCreate(std::string_view filePath);
// The file a code system of that name is loaded from: "<name>.gcs" in the code-system
// folder, else the first file whose name matches without regard to case.
std::filesystem::path gcCodeSystemPath(std::string_view systemName);
CGCodeSystem* gcGCodeSystemExCreate(std::string_view systemName);
class CGCodeSystemEx;
void gcGCodeSystemExDispose(CGCodeSystem*& handle);
void gcGCodeSystemExDispose(CGCodeSystemEx*& handle);
void gcGCodeSystemRelease(CGCodeSystem*& handle);
// False (and the library's message shown, the old file kept) when the file cannot be written.
bool gcGCodeSystemSave(CGCodeSystem* handle, std::string_view filePath);
long gcGetGSystems(int machineKind, std::vector<std::string>& names);
bool gcSystemIsLathe(CGCodeSystem* handle);
long gcGetWorkCoordOffsets(void* unused, std::vector<std::string>& entries);

// Code-system editing.
com::Variant gcGetGCodeSystemProperty(CGCodeSystem* handle, std::string_view name);
void gcSetGCodeSystemProperty(CGCodeSystem* handle, std::string_view name, com::Variant value);
int gcIsGCodeSystemSymbolCorrect(CGCodeSystem* handle, std::string_view symbol);
void gcGetSequencesOfType(CGCodeSystem* handle, long type, std::vector<std::string>& names);
void gcNewSequence(CGCodeSystem* handle, const std::string& sourceName, std::string& newName);
void gcDeleteSequence(CGCodeSystem* handle, const std::string& name);
void gcNewCustomCommand(CGCodeSystem* handle, const std::string& description, std::string& newName);
void gcDeleteCustomCommand(CGCodeSystem* handle, const std::string& name);
void gcGetCustomCommandsNames(CGCodeSystem* handle, std::vector<std::string>& names);
bool gcGetCodeDescription(CGCodeSystem* handle, std::string code, std::string& description);
std::string gcGetCodeGCode(CGCodeSystem* handle, const std::string& code, const std::string& mode);
bool gcSetCodeGCode(CGCodeSystem* handle, const std::string& code, const std::string& mode,
                    const std::string& text);
bool gcIsCodeFloat(CGCodeSystem* handle, const std::string& code);
bool gcIsCodeInteger(CGCodeSystem* handle, const std::string& code);
bool gcIsCodeAlwaysPlus(CGCodeSystem* handle, const std::string& code, const std::string& mode);
void gcGetCodePrecision(CGCodeSystem* handle, const std::string& code, const std::string& mode,
                        long& metric, long& imperial);
void gcSetCodeAlwaysPlus(CGCodeSystem* handle, const std::string& code, const std::string& mode, bool flag);
void gcSetCodePrecisionMetric(CGCodeSystem* handle, const std::string& code, const std::string& mode, long n);
void gcSetCodePrecisionImperial(CGCodeSystem* handle, const std::string& code, const std::string& mode, long n);
bool gcIsCodeCustom(CGCodeSystem* handle, const std::string& code);
std::string gcGetSequenceDescription(CGCodeSystem* handle, const std::string& name);
std::string gcGetSequenceMode(CGCodeSystem* handle, const std::string& name);
void gcGetSequenceCodes(CGCodeSystem* handle, const std::string& name, std::vector<std::string>& codes);
void gcSetSequenceCodes(CGCodeSystem* handle, const std::string& name, const std::vector<std::string>& codes);
void gcSetSequenceDescription(CGCodeSystem* handle, const std::string& name, const std::string& description);
std::string gcGetSequenceType(CGCodeSystem* handle, const std::string& name);
bool gcIsSequenceCustom(CGCodeSystem* handle, const std::string& name);
std::string gcGetLineFeedString(CGCodeSystem* handle);
// The entries of a sequence as parallel arrays (names, three further texts, values,
// forced flags); 0 when the sequence does not exist or has no entries.
int gcGetGCodeSystemGCode(CGCodeSystem* handle, std::string_view sequence, std::vector<std::string>& names,
                          std::vector<std::string>& texts2, std::vector<std::string>& texts3,
                          std::vector<std::string>& texts4, std::vector<com::Variant>& values,
                          std::vector<bool>& flags, long& count);
void gcSetGCodeSystemGCode(CGCodeSystem* handle, std::string_view sequence, std::string_view type,
                           std::string_view description, const std::vector<std::string>& names,
                           const std::vector<std::string>& texts2, const std::vector<std::string>& texts3,
                           const std::vector<std::string>& texts4, const std::vector<com::Variant>& values,
                           const std::vector<bool>& flags, long count);
// The one-code forms: the service behind them keeps no texts of its own.
int gcGetGCodeSystemGCode(CGCodeSystem* handle, std::string_view code, std::string& text1,
                          std::string& text2, std::string& text3);
int gcSetGCodeSystemGCode(CGCodeSystem* handle, std::string_view code, std::string_view text1,
                          std::string_view text2, std::string_view text3);

// Machine. Objects handed in are platform objects: block sets, parts and drawings.
CGMachine* gcMachineCreate(CGCodeSystem* codeSystem);
void gcMachineReset(CGMachine* machine);
void gcMachineDispose(CGMachine*& machine);
int gcMachineSetEditing(CGMachine* machine, bool editing);
void gcMachineSetPropertyString(CGMachine* machine, std::string_view name, const std::string& value);
std::string gcMachineGetPropertyString(CGMachine* machine, std::string_view name);
void gcMachineSetPropertyDouble(CGMachine* machine, std::string_view name, double value);
double gcMachineGetPropertyDouble(CGMachine* machine, std::string_view name);
int gcSetMachineUnits(CGMachine* machine, std::string units);
int gcSetMachineDimensioning(CGMachine* machine, std::string mode);
int gcMachineSetReferencePoint(CGMachine* machine, double x, double y, double z);
void gcMachineSetWriteGCodeInGraphics(CGMachine* machine, bool write);
std::string gcMachineGetCodeSystem(CGMachine* machine);
int gcSetPartPropertiesOfMachine(CGMachine* machine, const std::shared_ptr<com::Object>& object);
int gcMachineAddBlockSet(CGMachine* machine, const std::shared_ptr<com::Object>& blockSet);
int gcMachineSetEditingBSProperties(CGMachine* machine, const std::shared_ptr<com::Object>& blockSet);
// What writing the block set would refuse at its spindle speed or feed, read from its stored
// values alone with the program in `units` ("mm" or "in"), in the words of that refusal: a
// missing Speed, or a Speed or Feed that no word holds or that the code system writes as 0.
// `feedFromToolpath` leaves the feed out (an engine that sets it as it computes). Nothing
// when they pass, and without a machine or a block set graphic.
std::optional<std::string> gcMachineStoredWordRefusal(CGMachine* machine, const std::shared_ptr<com::Object>& blockSet,
                                                      std::string_view units, bool feedFromToolpath);

// Programs of a machine.
int gcMachineOutputToGProgram(CGMachine* machine);
int gcMachineEndMainProgram(CGMachine* machine);
// Why the machine's program cannot go to a control (a word no control takes), or empty.
std::string gcMachineGetFault(CGMachine* machine);
// Whether the main program holds a move and a program end as its code system writes them.
void gcProgramGetShape(CGMachine* machine, bool& motion, bool& end);
int gcMachineFinish(CGMachine* machine);
void gcProgramSetOptions(CGMachine* machine, bool spacing, bool modalCoordinates, bool modalGCodes,
                         bool comments, long increment, long mainProgramNumber, const std::string& comment);
int gcGetProgramEndMarker(CGMachine* machine, void** marker);
// The text after the marker (the marker line included) with a colour class per character;
// 0 and both outputs untouched when there is no such text.
int gcProgramGetGCodeAfterMarker(CGMachine* machine, void* marker, std::string& text,
                                 std::vector<ENGCOLOR>& colours);
// Frees the main program's lines whose text has been taken (all but its last line): a
// marker from before no longer finds its text, and the program's shape still counts them.
void gcProgramReleaseWritten(CGMachine* machine);

// G programs read back into a machine.
int gcMachineOutputToBS(CGMachine* machine, const std::shared_ptr<com::Object>& drawing);
int gcProgramLoad(CGMachine* machine, const std::string& path);
int gcProgramRead(CGMachine* machine, std::string_view text);
int gcProgramExecute(CGMachine* machine, const std::shared_ptr<com::Object>& unused);
// Tool numbers with what each does (1 drilling, 2 boring, 4 tapping, 8 feed moves, 16
// helical arcs, 32 plunging) and the work offsets 1 to 6 a read program selects.
int gcProgramGetToolSet(CGMachine* machine, long& count, std::vector<long>& tools, std::vector<long>& masks);
int gcProgramGetOffsets(CGMachine* machine, long& count, std::vector<long>& offsets);

// Test support: seeds the generator of new custom names.
void gcSeedNameGenerator(uint32_t seed);
