// The export frame of the G-code library: error list, code systems and their editing.
#include "NcPostApi.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numeric>
#include <random>

#include "CamFolders.h"
#include "CodeSystem.h"
#include "Text.h"

namespace {

// The code systems' folder in the CAM folders.
constexpr const char* kCodeSystemsFolder = "CodeSystems";

// Entries keep the order in which they were added, so a position in the vector is the index
// gcGetError takes. The mutex covers the vector: the functions that add, read and clear entries
// hold it while they touch the list.
struct ErrorList {
  std::mutex mutex;
  std::vector<std::string> entries;
};

// The list is created on the first call and has no matching delete, so an error can still be
// recorded while static objects are being destroyed at program exit.
ErrorList& Errors() {
  static ErrorList* list = new ErrorList;
  return *list;
}

// The callers share one generator, so a seed set through gcSeedNameGenerator decides the shuffles
// that come after it. Without such a call the seed comes from the random device and the names
// differ from run to run.
std::mt19937& NameGenerator() {
  static std::mt19937 generator{std::random_device{}()};
  return generator;
}

// A free name "<prefix>Custom_<n>", n from 0 to 999 in random order; empty when all
// thousand are taken.
template <class MAP>
std::string NewCustomName(const MAP& map, const char* prefix) {
  // Shuffling the whole list instead of drawing numbers one by one means that no number is tried
  // twice: the search ends after at most 1000 lookups, even when the map is nearly full.
  std::vector<int> numbers(1000);
  std::iota(numbers.begin(), numbers.end(), 0);
  std::shuffle(numbers.begin(), numbers.end(), NameGenerator());
  for (int n : numbers) {
    std::string name = std::string(prefix) + "Custom_" + std::to_string(n);
    if (!map.Contains(name)) return name;
  }
  return {};
}

// The name becomes part of a file path, so it must stay one plain path component: an empty name, a
// slash of either kind, two dots in a row and a NUL character are refused. The dots are matched
// anywhere, so "a..b" is refused although it has no separator.
bool IsAllowedSystemName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// The extension is compared with its dot and without regard to case, so "Mill.GCS" counts as well.
bool HasGcsExtension(const std::filesystem::path& p) { return EqualsNoCase(p.extension().string(), ".gcs"); }

// The code systems of both CAM folders, a user's file in front of the shipped one.
std::vector<std::filesystem::path> CodeSystemFiles() {
  std::vector<std::filesystem::path> out;
  for (const files::CamEntry& e : files::CamList(kCodeSystemsFolder)) {
    // With an error code the check does not throw: an entry whose status cannot be read is left
    // out and the listing goes on.
    std::error_code ec;
    if (std::filesystem::is_regular_file(e.path, ec) && HasGcsExtension(e.path))
      out.push_back(e.path);
  }
  return out;
}

// Takes over the object it is given: a failed load deletes it and gives null, so the caller must
// go on with the returned pointer and not with the one passed in.
CGCodeSystem* LoadNew(CGCodeSystem* system, const std::filesystem::path& path) {
  if (!system->Load(path)) {
    delete system;
    return nullptr;
  }
  return system;
}

}  // namespace

// A line feed is stored as a carriage return and a line feed, so "a\nb" becomes "a\r\nb". The text
// is copied before the lock is taken, so the mutex is held just for the insertion. A null text
// adds no entry.
void gcSetError(const char* text) {
  if (!text) return;
  std::string copy;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') copy += '\r';
    copy += *p;
  }
  ErrorList& list = Errors();
  std::lock_guard lock(list.mutex);
  list.entries.push_back(std::move(copy));
}

// Index 0 is the oldest entry. The result is a copy made under the lock, so it stays valid after
// gcClearErrInfo. An index past the end gives nullopt, which lets a caller count up from 0 until
// no text comes back.
std::optional<std::string> gcGetError(int index) {
  ErrorList& list = Errors();
  std::lock_guard lock(list.mutex);
  if (index < 0 || static_cast<size_t>(index) >= list.entries.size()) return std::nullopt;
  return list.entries[static_cast<size_t>(index)];
}

void gcClearErrInfo() {
  ErrorList& list = Errors();
  std::lock_guard lock(list.mutex);
  list.entries.clear();
}

// The caller owns the result and gets null when the file does not load.
CGCodeSystem* gcGCodeSystemCreate(std::string_view filePath) {
  return LoadNew(new CGCodeSystem, std::filesystem::path(filePath));
}

// Tries the name as it is written first and searches the listing only when that gives no regular
// file. A name that is not allowed gives an empty path. When nothing matches, the path of the
// first try is returned, so a path that is not empty does not prove that the file exists.
std::filesystem::path gcCodeSystemPath(std::string_view systemName) {
  if (!IsAllowedSystemName(systemName)) return {};
  std::filesystem::path path =
      files::CamRead(std::string(kCodeSystemsFolder) + "/" + std::string(systemName) + ".gcs");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    // The generator asks for "fanuc", the listing hands out "FANUC": match without regard
    // to case, the first in name order when several do.
    auto candidates = CodeSystemFiles();
    std::sort(candidates.begin(), candidates.end());
    for (const auto& file : candidates) {
      if (EqualsNoCase(file.stem().string(), systemName)) {
        path = file;
        break;
      }
    }
  }
  return path;
}

// Records an error for a name that is not allowed, then loads by path. The caller owns the result
// and must be ready for null, which also comes back when neither the found file nor a shipped
// counterpart can be loaded.
CGCodeSystem* gcGCodeSystemExCreate(std::string_view systemName) {
  if (!IsAllowedSystemName(systemName)) {
    gcSetError(gcode::FormatText(155, {std::string(systemName)}).c_str());
    return nullptr;
  }
  const std::filesystem::path path = gcCodeSystemPath(systemName);
  // LoadNew has already deleted the object of a failed load, so the fallback below starts with a
  // new one and carries over nothing that was half read.
  if (CGCodeSystem* system = LoadNew(new CGCodeSystemEx, path)) return system;
  // A damaged user's copy falls back to the shipped system of the same name.
  const auto shipped = files::ShippedCounterpart(path);
  if (!shipped) return nullptr;
  gcode::ShowLibraryMessage("The code system " + path.string() + " cannot be read; the shipped " +
                            shipped->string() + " is used.");
  return LoadNew(new CGCodeSystemEx, *shipped);
}

// The caller's handle is cleared before the object is deleted, so it does not point to a dying
// object while the destructor runs. A second call with the same handle does nothing.
void gcGCodeSystemExDispose(CGCodeSystem*& handle) {
  if (!handle) return;
  CGCodeSystem* system = handle;
  handle = nullptr;
  delete system;
}

// A reference to a pointer to the derived class cannot bind to a reference to a pointer to the
// base, hence the local variable. The other overload clears just that local, so the caller's own
// handle has to be cleared here.
void gcGCodeSystemExDispose(CGCodeSystemEx*& handle) {
  CGCodeSystem* system = handle;
  handle = nullptr;
  gcGCodeSystemExDispose(system);
}

// Unlike gcGCodeSystemExDispose, this empties the system with Clear before deleting it, and the
// handle keeps its value until both are done.
void gcGCodeSystemRelease(CGCodeSystem*& handle) {
  if (!handle) return;
  handle->Clear();
  delete handle;
  handle = nullptr;
}

bool gcGCodeSystemSave(CGCodeSystem* handle, std::string_view filePath) {
  return handle && handle->SaveAs(std::filesystem::path(filePath));
}

// A machine kind of -1 lists the systems by file name alone, without opening them; another kind
// means loading each file to ask for its own. The names come back in upper case and sorted, which
// is why gcCodeSystemPath has to match them without regard to case.
long gcGetGSystems(int machineKind, std::vector<std::string>& names) {
  std::vector<std::string> found;
  for (const auto& file : CodeSystemFiles()) {
    if (machineKind != -1) {
      // A new system for each file keeps the contents of one file from reaching the next.
      CGCodeSystem system;
      int kind = 0;
      if (system.Load(file, LoadOptions{false, false})) kind = system.GetMachineKind();
      if (kind != machineKind) continue;
    }
    found.push_back(gcode::ToUpperAscii(file.stem().string()));
  }
  // When nothing is found the caller's vector keeps its old contents, so the count returned has to
  // be checked before the names are used.
  if (found.empty()) return 0;
  std::sort(found.begin(), found.end());
  names = std::move(found);
  return static_cast<long>(names.size());
}

bool gcSystemIsLathe(CGCodeSystem* handle) { return handle && handle->GetMachineKind() == 1; }

// Each entry joins a code and a property name with a colon. The digit is 3 + i: i = 1 gives
// "G54:#CoordinateOffset1" and i = 6 gives "G59:#CoordinateOffset6".
long gcGetWorkCoordOffsets(void*, std::vector<std::string>& entries) {
  entries.clear();
  for (int i = 1; i <= 6; ++i)
    entries.push_back("G5" + std::to_string(3 + i) + ":#CoordinateOffset" + std::to_string(i));
  return 6;
}

// A null handle and an unknown name both give an empty variant.
com::Variant gcGetGCodeSystemProperty(CGCodeSystem* handle, std::string_view name) {
  com::Variant v;
  if (!handle) return v;
  if (const CGProperty* p = handle->Properties.FindValue(name)) p->ToVariant(v);
  return v;
}

// Changes a property that is already there; an unknown name is ignored and adds nothing. Double
// quotes are taken out of a string value before it is stored.
void gcSetGCodeSystemProperty(CGCodeSystem* handle, std::string_view name, com::Variant value) {
  if (!handle) return;
  if (value.IsString()) value = com::Variant(WithoutDoubleQuotes(value.StringRef()));
  // The file holds reals as "%.4f": a value without a finite number is not taken.
  if (value.Type() == com::VarType::R8 && !std::isfinite(value.ToDouble())) return;
  if (CGProperty* p = handle->Properties.FindValue(name)) p->SetFromVariant(value);
}

int gcIsGCodeSystemSymbolCorrect(CGCodeSystem* handle, std::string_view symbol) {
  return handle && CGCodeSystem::IsSymbolTextValid(symbol) ? 1 : 0;
}

// Type 1 takes the sequences that are not of type "Moving", type 2 the basic moves and type 3 the
// cycle moves; another number leaves the list empty. Apart from the thread move, the names follow
// the iteration order of the map.
void gcGetSequencesOfType(CGCodeSystem* handle, long type, std::vector<std::string>& names) {
  if (!handle) return;
  names.clear();
  HashMapIterator<StringHashMap<CGSequenceItem>> it(&handle->Sequences);
  std::vector<std::string> thread;
  for (auto* s = it.FirstValue(); s; s = it.NextValue()) {
    bool match = (type == 1 && !EqualsNoCase(s->Type, "Moving")) ||
                 (type == 2 && gcode::IsBasicMoveSequence(s->Name)) ||
                 (type == 3 && gcode::IsCycleMoveSequence(s->Name));
    // The thread move comes after the four moves every control has.
    if (match) (EqualsNoCase(s->Name, "$MOV_LatheThread_G32") ? thread : names).push_back(s->GetName());
  }
  names.insert(names.end(), thread.begin(), thread.end());
}

// Adds a sequence under a free name, as a copy of the source or, when the source is not found, as
// an empty one of type "ToolLoad". An empty newName tells the caller that no name was free and
// nothing was added.
void gcNewSequence(CGCodeSystem* handle, const std::string& sourceName, std::string& newName) {
  if (!handle) return;
  newName = NewCustomName(handle->Sequences, "$Seq_");
  if (newName.empty()) return;
  CGSequenceItem* source = handle->FindSequence(sourceName);
  CGSequenceItem copy;
  // The copy is taken before GetSequence adds the new item, so the code does not rely on the
  // source pointer staying valid while the map grows.
  if (source) copy.CopyFrom(*source);
  CGSequenceItem* s = handle->GetSequence(newName);
  s->Origin = ItemOrigin::Edit;
  if (source) {
    s->CopyFrom(copy);
    // The name is set after CopyFrom, so the new name holds whatever the copy brought with it.
    s->SetName(newName);
    s->Description = WithoutDoubleQuotes(copy.Description + gcode::LibraryString(149));
  } else {
    s->SetName(newName);
    s->Type = "ToolLoad";
    s->Description = gcode::LibraryString(29);
  }
}

// Removes the sequence of that name whether it is custom or not; gcDeleteCustomCommand, by
// contrast, checks the name first.
void gcDeleteSequence(CGCodeSystem* handle, const std::string& name) {
  if (handle) handle->Sequences.Remove(name);
}

// A custom command is an action and a priority under the same name. gcDeleteCustomCommand removes
// both, so something added here under that name has to be removed there as well.
void gcNewCustomCommand(CGCodeSystem* handle, const std::string& description, std::string& newName) {
  if (!handle) return;
  newName = NewCustomName(handle->Actions, "##Act_");
  if (newName.empty()) return;
  CGActionItem* a = handle->GetAction(newName);
  a->Origin = ItemOrigin::Edit;
  a->SetName(newName);
  a->Description = WithoutDoubleQuotes(description);
  CGPriority* p = handle->Priorities.Get(newName);
  p->Value = 10;
  p->Origin = ItemOrigin::Edit;
}

// Only an existing action with a custom name is deleted; a built-in one stays, and the caller is
// not told.
void gcDeleteCustomCommand(CGCodeSystem* handle, const std::string& name) {
  if (!handle || !handle->HasAction(name) || !CGCodeSystem::IsCustomName(name)) return;
  handle->Actions.Remove(name);
  // Its code texts go too, in every mode: the file would map them to it again.
  handle->RemoveCodeEntriesOf(name);
  handle->Priorities.Remove(name);
}

void gcGetCustomCommandsNames(CGCodeSystem* handle, std::vector<std::string>& names) {
  if (!handle) return;
  names.clear();
  HashMapIterator<StringHashMap<CGActionItem>> it(&handle->Actions);
  for (auto* a = it.FirstValue(); a; a = it.NextValue())
    if (CGCodeSystem::IsCustomName(a->Name)) names.push_back(a->GetName());
}

// The three frame names are tried first, then the base properties, then the actions, so a property
// hides an action of the same name. The description is cleared before the search and is empty when
// the result is false.
bool gcGetCodeDescription(CGCodeSystem* handle, std::string code, std::string& description) {
  if (!handle) return false;
  description.clear();
  if (EqualsNoCase(code, "Comment_Start")) return description = gcode::LibraryString(146), true;
  if (EqualsNoCase(code, "Comment_End")) return description = gcode::LibraryString(147), true;
  if (EqualsNoCase(code, "Line_End")) return description = gcode::LibraryString(148), true;
  if (const CGProperty* p = handle->BaseProperty(code)) return description = p->Description, true;
  if (const CGActionItem* a = handle->FindAction(code)) return description = a->Description, true;
  return false;
}

// Gives the text to show for a code. Frame symbols, the fixed rows and the two comments are
// answered before the code map is asked, so for these the mode plays no part. A code without a
// mapping gives "NONE", a null handle an empty string.
std::string gcGetCodeGCode(CGCodeSystem* handle, const std::string& code, const std::string& mode) {
  if (!handle) return {};
  if (gcode::IsFrameSymbol(code)) return handle->GetSymbol(code);
  static const struct {
    const char* name;
    const char* text;
  } fixed[] = {{"@Current_Spindle_Act", "M[03/04/05]"}, {"@Current_Coolant_Act", "M[07/08/09]"},
               {"@Current_Pullout_Act", "M[23/24]"}, {"@Current_Input_System_Act", "G[20/21]"},
               {"@Current_CoordinateOffset_Act", "G[54-59]"}, {"@Current_Dimensioning_Act", "G[90/91]"}};
  for (const auto& f : fixed)
    if (EqualsNoCase(code, f.name)) return f.text;
  if (EqualsNoCase(code, "@MainProgramComment")) return gcode::LibraryString(144);
  if (EqualsNoCase(code, "@ToolComment")) return gcode::LibraryString(145);
  const CGCodeMapEntry* e = handle->FindCodeEntry(code, mode, true);
  return e ? e->Name : "NONE";
}

// A mapping is held in both directions, from code to text and from text to code, with a short form
// of the text besides. The checks come before the first change to the map, so a refused text
// leaves the old mapping whole.
bool gcSetCodeGCode(CGCodeSystem* handle, const std::string& code, const std::string& modeIn,
                    const std::string& textIn) {
  if (!handle) return false;
  std::string text = WithoutDoubleQuotes(textIn);
  if (text.empty()) return false;
  // Frame symbols leave the function before the trim below, so blanks at their ends are passed on
  // to SetSymbol.
  if (gcode::IsFrameSymbol(code)) return handle->SetSymbol(code, text);
  // A code text and its mode go into a line of the file as they are: no separators, no
  // line breaks, no blanks at the ends, and a code text is not itself a name.
  text = gcode::Trim(text);
  // The second test for an empty text is needed because a text of blanks passes the first one and
  // is empty only after the trim. It also has to come before text[0] is read.
  if (text.empty() || CGCodeSystem::IsReservedName(code) || text.find_first_of(",\r\n") != std::string::npos ||
      modeIn.find_first_of(",\r\n") != std::string::npos || gcode::Trim(modeIn) != modeIn ||
      text[0] == '@' || text[0] == '#' || text[0] == '$')
    return false;
  // Only a name that a load maps again: a code, a custom command or a base property.
  const bool isProperty = handle->HasBaseProperty(code);
  const bool isCode = handle->HasAction(code) || CGCodeSystem::IsCustomName(code);
  if (!CGCodeSystem::IsDeclarableName(code) || (!isProperty && !isCode)) return false;
  // Move codes and current coordinates are kept under the empty mode, whatever mode the caller
  // names.
  std::string mode = gcode::IsMoveCode(code) || gcode::IsCurrentCoordinate(code) ? std::string() : modeIn;
  const CGCodeMapEntry* found = handle->FindCodeEntry(code, mode, true);
  // The entry found may belong to another mode than the one asked for. If its text is already the
  // wanted one, the call succeeds without adding an entry for this mode.
  if (found && found->Name == text) return true;
  // A code text stands for one name in a mode: taking another name's text would leave that
  // name without a code in the file.
  if (const CGCodeMapEntry* taken = handle->FindCodeEntry(text, mode, false))
    if (!taken->Alias && !EqualsNoCase(taken->Name, code)) return false;
  // The type bits a load would give the mapping, so a mapped property writes its value.
  CGCodeMapEntry values;
  // Starting from the entry found keeps its decimals and its plus sign, so a new text does not
  // reset the number format of the code.
  if (found) values = *found;
  values.TypeBits = isProperty ? 8 : 64;
  values.Alias = false;
  values.Code = text;
  values.Name = code;
  values.Mode = mode;
  // The line is measured with the new values filled in, before anything is removed: a line that is
  // too long is refused while the old mapping is still complete.
  if (values.FileLine().size() > CGCodeSystem::kMaxLineLength) return false;
  // This lookup stays within the mode, so a text taken from another mode is left alone there. If
  // code C changes from "G1" to "G01", the entry from "G1" to C is removed here, and the calls
  // below write C to "G01" and "G01" to C.
  if (const CGCodeMapEntry* own = handle->FindCodeEntry(code, mode, false)) {
    // The old text is copied because the entries it comes from are removed or rewritten below.
    std::string oldText = own->Name;
    if (handle->FindShortForm(oldText, mode, code)) handle->RemoveCodeEntry(CGCodeSystem::ShortFormOf(oldText), mode);
    // The old text keeps its entry while it stands for another name of the mode.
    const CGCodeMapEntry* old = handle->FindCodeEntry(oldText, mode, false);
    if (!old || EqualsNoCase(old->Name, code)) handle->RemoveCodeEntry(oldText, mode);
  }
  // The three calls pass the same type bits, plus sign and decimals. ChangeBothEntries later keeps
  // the entries in step, so a setting added to one has to go to the others too.
  handle->AddCodeEntry(code, mode, text, values.TypeBits, values.AlwaysPlus, values.MetricDecimals,
                       values.ImperialDecimals, false);
  handle->AddCodeEntry(text, mode, code, values.TypeBits, values.AlwaysPlus, values.MetricDecimals,
                       values.ImperialDecimals, false);
  handle->AddShortForm(text, mode, code, values.TypeBits, values.AlwaysPlus, values.MetricDecimals,
                       values.ImperialDecimals);
  return true;
}

bool gcIsCodeFloat(CGCodeSystem* handle, const std::string& code) {
  return handle && handle->BasePropertyKind(code) == CGProperty::KindReal;
}

bool gcIsCodeInteger(CGCodeSystem* handle, const std::string& code) {
  return handle && handle->BasePropertyKind(code) == CGProperty::KindInt;
}

bool gcIsCodeAlwaysPlus(CGCodeSystem* handle, const std::string& code, const std::string& mode) {
  if (!handle || gcode::IsFrameSymbol(code)) return false;
  const CGCodeMapEntry* e = handle->FindCodeEntry(code, mode, true);
  return e && e->AlwaysPlus;
}

namespace {
// Applies a change to the entry of a name and to the entry of its code text.
template <class F>
void ChangeBothEntries(CGCodeSystem* handle, const std::string& code, const std::string& mode, F change) {
  // A code without an entry is skipped and no entry is made for it. The lookup may reach an entry
  // of another mode; the change then lands on that shared entry and shows in the other modes that
  // use it.
  if (!handle || gcode::IsFrameSymbol(code)) return;
  CGCodeMapEntry* e = handle->FindCodeEntry(code, mode, true);
  if (!e) return;
  change(*e);
  // The code text's entries of the mode the name's entry lives in, and only while they stand
  // for this name: in another mode the same text may belong to another name.
  CGCodeMapEntry* other = handle->FindCodeEntry(e->Name, e->Mode, false);
  if (other && EqualsNoCase(other->Name, e->Code)) change(*other);
  if (CGCodeMapEntry* alias = handle->FindShortForm(e->Name, e->Mode, e->Code)) change(*alias);
}
}  // namespace

// The two numbers are written only when an entry is found, so the caller should give them a value
// beforehand.
void gcGetCodePrecision(CGCodeSystem* handle, const std::string& code, const std::string& mode,
                        long& metric, long& imperial) {
  if (!handle || gcode::IsFrameSymbol(code)) return;
  const CGCodeMapEntry* e = handle->FindCodeEntry(code, mode, true);
  if (!e) return;
  metric = e->PrecisionFor("M");
  imperial = e->PrecisionFor("In");
}

void gcSetCodeAlwaysPlus(CGCodeSystem* handle, const std::string& code, const std::string& mode, bool flag) {
  ChangeBothEntries(handle, code, mode, [flag](CGCodeMapEntry& e) { e.AlwaysPlus = flag; });
}

void gcSetCodePrecisionMetric(CGCodeSystem* handle, const std::string& code, const std::string& mode, long n) {
  // Zero decimals are allowed and the upper limit is included; a number outside the range changes
  // nothing and reports nothing.
  if (n < 0 || n > gcode::kMaxDecimals) return;
  ChangeBothEntries(handle, code, mode, [n](CGCodeMapEntry& e) { e.MetricDecimals = static_cast<int32_t>(n); });
}

void gcSetCodePrecisionImperial(CGCodeSystem* handle, const std::string& code, const std::string& mode, long n) {
  if (n < 0 || n > gcode::kMaxDecimals) return;
  ChangeBothEntries(handle, code, mode, [n](CGCodeMapEntry& e) { e.ImperialDecimals = static_cast<int32_t>(n); });
}

// The answer comes from the name alone: the code does not have to exist in the system, and the
// handle is only tested for null.
bool gcIsCodeCustom(CGCodeSystem* handle, const std::string& code) {
  return handle && CGCodeSystem::IsCustomName(code);
}

std::string gcGetSequenceDescription(CGCodeSystem* handle, const std::string& name) {
  if (!handle) return {};
  const CGSequenceItem* s = handle->FindSequence(name);
  return s ? s->Description : std::string();
}

std::string gcGetSequenceMode(CGCodeSystem* handle, const std::string& name) {
  if (!handle) return {};
  const CGSequenceItem* s = handle->FindSequence(name);
  return s ? s->Mode : std::string();
}

// A forced code is marked with a "+" in front of its name. The list is cleared before the sequence
// is looked up, so an unknown sequence gives an empty list, while a null handle leaves the list as
// it was.
void gcGetSequenceCodes(CGCodeSystem* handle, const std::string& name, std::vector<std::string>& codes) {
  if (!handle) return;
  codes.clear();
  CGSequenceItem* s = handle->FindSequence(name);
  if (!s) return;
  for (const CGCodeListEntry* e : s->AllEntries()) codes.push_back((e->Forced ? "+" : "") + e->DisplayName());
}

// Replaces the whole code list of an existing sequence; an unknown name is ignored and creates
// nothing.
void gcSetSequenceCodes(CGCodeSystem* handle, const std::string& name, const std::vector<std::string>& codes) {
  if (!handle) return;
  CGSequenceItem* s = handle->FindSequence(name);
  if (!s) return;
  std::vector<std::string> clean;
  for (const auto& c : codes) clean.push_back(WithoutDoubleQuotes(c));
  s->SetCodes(clean);
  s->Origin = ItemOrigin::Edit;
}

void gcSetSequenceDescription(CGCodeSystem* handle, const std::string& name, const std::string& description) {
  if (!handle) return;
  if (CGSequenceItem* s = handle->FindSequence(name)) s->Description = WithoutDoubleQuotes(description);
}

// Four stored types are turned into words for display, and other types come back as stored. The
// shown form is therefore not the text to write back as a type: "Tool load" is stored as
// "ToolLoad".
std::string gcGetSequenceType(CGCodeSystem* handle, const std::string& name) {
  if (!handle) return {};
  std::string type = handle->GetSequenceType(name);
  static const struct {
    const char* stored;
    const char* shown;
  } rows[] = {{"ToolLoad", "Tool load"}, {"ToolUnload", "Tool unload"},
              {"ProgramBegin", "Program begin"}, {"ProgramEnd", "Program end"}};
  for (const auto& r : rows)
    if (EqualsNoCase(type, r.stored)) return r.shown;
  return type;
}

// The prefix is the 12 characters gcNewSequence puts before the number, compared with regard to
// case. A shorter name simply does not match.
bool gcIsSequenceCustom(CGCodeSystem* handle, const std::string& name) {
  return handle && name.compare(0, 12, "$Seq_Custom_") == 0;
}

std::string gcGetLineFeedString(CGCodeSystem* handle) {
  return handle ? handle->GetLineEnd() : std::string("\r\n");
}

// The results are collected in local vectors and handed over at the end, so a return of 0 leaves
// the caller's vectors and count untouched. On success the six vectors have the same length, and
// index i means the same code in each; the three text vectors hold empty strings.
int gcGetGCodeSystemGCode(CGCodeSystem* handle, std::string_view sequence, std::vector<std::string>& names,
                          std::vector<std::string>& texts2, std::vector<std::string>& texts3,
                          std::vector<std::string>& texts4, std::vector<com::Variant>& values,
                          std::vector<bool>& flags, long& count) {
  if (!handle) return 0;
  CGSequenceItem* s = handle->FindSequence(sequence);
  if (!s) return 0;
  std::vector<std::string> n;
  std::vector<com::Variant> v;
  std::vector<bool> f;
  for (const CGCodeListEntry* e : s->AllEntries()) {
    // Entries of other kinds are left out, so an index in the result need not be the position in
    // the sequence.
    if (e->EntryKind < 1 || e->EntryKind > 3) continue;
    n.push_back(e->DisplayName());
    v.push_back(e->Value);
    f.push_back(e->Forced);
  }
  if (n.empty()) return 0;
  count = static_cast<long>(n.size());
  texts2.assign(n.size(), std::string());
  texts3.assign(n.size(), std::string());
  texts4.assign(n.size(), std::string());
  names = std::move(n);
  values = std::move(v);
  flags = std::move(f);
  return 1;
}

// Joins the names, flags and values into one line of text and lets the sequence read its codes
// from it. The sequence has to exist already; the three unnamed vectors are not used.
void gcSetGCodeSystemGCode(CGCodeSystem* handle, std::string_view sequence, std::string_view type,
                           std::string_view description, const std::vector<std::string>& names,
                           const std::vector<std::string>&, const std::vector<std::string>&,
                           const std::vector<std::string>&, const std::vector<com::Variant>& values,
                           const std::vector<bool>& flags, long count) {
  if (!handle) return;
  CGSequenceItem* s = handle->FindSequence(sequence);
  if (!s) return;
  s->ReadAttribute("Type", WithoutDoubleQuotes(type));
  s->ReadAttribute("Description", WithoutDoubleQuotes(description));
  std::string text;
  // A negative count becomes 0 before the cast, which would otherwise turn it into a huge number,
  // and a count above the number of names is cut down to it.
  size_t n = std::min({static_cast<size_t>(std::max(count, 0L)), names.size()});
  for (size_t i = 0; i < n; ++i) {
    if (i) text += ", ";
    // The flags and values may be shorter than the names; what is absent counts as not forced and
    // without a value. Names A and B with flags true and false and no values give "+A, B".
    if (i < flags.size() && flags[i]) text += "+";
    if (i < values.size() && !values[i].IsEmpty()) {
      // A temporary property turns the name and its value into text, so the value is written in
      // the property's own notation.
      CGProperty p;
      p.Name = names[i];
      p.SetFromVariant(values[i]);
      text += p.ToText();
    } else {
      text += names[i];
    }
  }
  s->SetText(WithoutDoubleQuotes(text));
  s->Origin = ItemOrigin::Edit;
}

int gcGetGCodeSystemGCode(CGCodeSystem* handle, std::string_view, std::string& text1, std::string& text2,
                          std::string& text3) {
  if (!handle) return 0;
  text1.clear();
  text2.clear();
  text3.clear();
  return 1;
}

int gcSetGCodeSystemGCode(CGCodeSystem* handle, std::string_view, std::string_view, std::string_view,
                          std::string_view) {
  return handle ? 1 : 0;
}

// The same seed gives the same order of numbers within one standard library. How std::shuffle uses
// the generator is left to the library, so the names may differ between platforms.
void gcSeedNameGenerator(uint32_t seed) { NameGenerator().seed(seed); }
