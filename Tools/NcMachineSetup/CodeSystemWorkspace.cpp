/*
 * Holds the list of code system files, the one open system as a working copy inside the post
 * library, and the lists a page edits from it. A scan fills the names and paths, MakeBackups has
 * to run before the first change, and then Open loads a system, saving the one open before it.
 * Edits go through the library into the working copy; a second copy, taken at load, serves Reset
 * and shows whether a shipped system was changed. Code names are kept as the pages list them and
 * translated to the stored names at each library call, which matters for lathes. A run ends with
 * FinishSaving, which writes and drops the backups, or FinishDiscarding, which puts them back.
 */
#include "CodeSystemWorkspace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>

#include "CamFolders.h"
#include "ComError.h"
#include "Files.h"
#include "Lingo.h"
#include "MessageSink.h"
#include "NcPostApi.h"
#include "TryConvert.h"

namespace ncsetup {

namespace {

// Changes only the letters A to Z, whatever the locale, so comparisons of names and codes give the
// same result on every machine. Bytes of non-ASCII characters pass through unchanged.
char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Two strings that differ only in case count as equal here, so a stable sort with this comparison
// keeps them in their earlier order.
bool LessNoCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Lower(x) < Lower(y); });
}

std::string Reason(const std::exception& e) {
  return e.what();
}

// Blocks until the user closes the box; the caption is text 1023, the name of the setup itself.
void ShowError(const std::string& text) {
  ui::MessageBox(text, Text(1023), ui::Buttons::OK, ui::Icon::Error);
}

// Copies through a temporary file beside the target that is renamed over it.
bool CopyFile(const fs::path& from, const fs::path& to, std::string& reason) {
  try {
    // The source is read completely before the write starts, so a source that cannot be read
    // leaves the target as it was.
    files::WriteFileAtomic(to, files::ReadFile(from));
    return true;
  } catch (const std::exception& e) {
    reason = Reason(e);
    return false;
  }
}

// A file that does not exist counts as removed, because fs::remove reports no error for it. On
// false the reason holds text for the user.
bool RemoveFile(const fs::path& path, std::string& reason) {
  std::error_code ec;
  // fs::remove would also delete an empty folder, so folders are refused first. symlink_status
  // does not follow links: a link to a folder is no folder here, and the link itself is removed.
  if (fs::is_directory(fs::symlink_status(path, ec))) {
    reason = "it is a folder";
    return false;
  }
  fs::remove(path, ec);
  if (ec) reason = ec.message();
  return !ec;
}

// Replaces the last character of the path, so "MILL.gcs" is backed up as "MILL.gcr" beside it. The
// changed extension keeps backups out of the listing, because List accepts only .gcs files.
fs::path BackupPath(const fs::path& path) {
  std::string s = path.string();
  if (!s.empty()) s.back() = 'r';
  return s;
}

// The codes offered for a milling system, in the order in which the pages show them. Built at the
// first call and shared afterwards; callers copy the entries into their own list.
const std::vector<std::string>& MillCodes() {
  static const std::vector<std::string> codes = {"#ProgramStartSym",
                                                 "@Feed",
                                                 "@ToolZCompRegister",
                                                 "@ToolRaduisCompRegister",
                                                 "@LineNumber",
                                                 "@ProgramNumber",
                                                 "@PrepToolNumber",
                                                 "@Speed",
                                                 "@Current_X",
                                                 "@Current_Y",
                                                 "@Current_Z",
                                                 "@Axis_I",
                                                 "@Axis_J",
                                                 "@ArcCenterX",
                                                 "@ArcCenterY",
                                                 "#MOV_Rapid",
                                                 "#MOV_Linear",
                                                 "#MOV_ArcCW",
                                                 "#MOV_ArcCCW",
                                                 "#Dwell",
                                                 "#ExactStop",
                                                 "#PlaneXY",
                                                 "#Input_Inch",
                                                 "#Input_Metric",
                                                 "#ReturnHome",
                                                 "#CancelCutterCompensation",
                                                 "#CutterRadiusCompLeft",
                                                 "#CutterRadiusCompRight",
                                                 "#ZToolOffsetPlus",
                                                 "#ZToolOffsetMinus",
                                                 "#CancelZToolOffset",
                                                 "#CoordinateOffset1",
                                                 "#CoordinateOffset2",
                                                 "#CoordinateOffset3",
                                                 "#CoordinateOffset4",
                                                 "#CoordinateOffset5",
                                                 "#CoordinateOffset6",
                                                 "#ExactStopMode",
                                                 "#CuttingMode",
                                                 "#CancelFC",
                                                 "#Dimensioning_Absolute",
                                                 "#Dimensioning_Incremental",
                                                 "#OptionalProgramStop",
                                                 "#EndProgramNoRewind",
                                                 "#SpindleCW",
                                                 "#SpindleCCW",
                                                 "#SpindleStop",
                                                 "#ToolChange",
                                                 "#CoolantMist",
                                                 "#CoolantFlood",
                                                 "#CoolantOff",
                                                 "#SpindleOrient",
                                                 "#EndProgram"};
  return codes;
}

// The lathe counterpart of the milling list. It names the axes X and Z as the user sees them,
// while the library stores them under other names; StoredName makes the translation.
const std::vector<std::string>& LatheCodes() {
  static const std::vector<std::string> codes = {"#ProgramStartSym",
                                                 "@Feed",
                                                 "@ToolZCompRegister",
                                                 "@ToolRaduisCompRegister",
                                                 "@LineNumber",
                                                 "@ProgramNumber",
                                                 "@PrepToolNumber",
                                                 "@Speed",
                                                 "@Current_X",
                                                 "@Current_Z",
                                                 "@Axis_I",
                                                 "@Axis_K",
                                                 "@ArcCenterX",
                                                 "@ArcCenterZ",
                                                 "#MOV_Rapid",
                                                 "#MOV_Linear",
                                                 "#MOV_ArcCW",
                                                 "#MOV_ArcCCW",
                                                 "#Input_Inch",
                                                 "#Input_Metric",
                                                 "#CancelCutterCompensation",
                                                 "#CutterRadiusCompLeft",
                                                 "#CutterRadiusCompRight",
                                                 "#ZToolOffsetPlus",
                                                 "#ZToolOffsetMinus",
                                                 "#CancelZToolOffset",
                                                 "#CoordinateOffset1",
                                                 "#CoordinateOffset2",
                                                 "#CoordinateOffset3",
                                                 "#CoordinateOffset4",
                                                 "#CoordinateOffset5",
                                                 "#CoordinateOffset6",
                                                 "#ExactStopMode",
                                                 "#CuttingMode",
                                                 "#CancelFC",
                                                 "#Dimensioning_Absolute",
                                                 "#Dimensioning_Incremental",
                                                 "#OptionalProgramStop",
                                                 "#EndProgramNoRewind",
                                                 "#SpindleCW",
                                                 "#SpindleCCW",
                                                 "#SpindleStop",
                                                 "#ToolChange",
                                                 "#CoolantMist",
                                                 "#CoolantFlood",
                                                 "#CoolantOff",
                                                 "#SpindleOrient",
                                                 "#PulloutTwoAxes",
                                                 "#PulloutOneAxis",
                                                 "#EndProgram"};
  return codes;
}

// Offered only when a program block is edited, after the codes of the machine kind and before the
// custom commands.
const std::vector<std::string> kProgramExtras = {
    "@FirstToolpathPoint_X",         "@FirstToolpathPoint_Y",
    "@FirstToolpathPoint_Z",         "@Current_Spindle_Act",
    "@Current_Coolant_Act",          "@Current_Input_System_Act",
    "@Current_CoordinateOffset_Act", "@Current_Dimensioning_Act",
    "@MainProgramComment",           "@ToolComment"};

// Pairs of the listed name and the stored name of a lathe code. Some names occur on both sides
// with different meanings: a listed @Current_X is stored as @Current_Y, and a listed @Current_Z as
// @Current_X. A name must therefore be translated once only, and the code has to know which of the
// two forms it holds.
const std::pair<const char*, const char*> kLatheNames[] = {
    {"@Current_X", "@Current_Y"},
    {"@Current_Z", "@Current_X"},
    {"@FirstToolpathPoint_X", "@FirstToolpathPoint_Y"},
    {"@FirstToolpathPoint_Z", "@FirstToolpathPoint_X"},
    {"@Axis_I", "@Axis_J"},
    {"@Axis_K", "@Axis_I"},
    {"@ArcCenterX", "@ArcCenterY"},
    {"@ArcCenterZ", "@ArcCenterX"}};

// The codes that make sense in one moving or cycle sequence, by its name. A name that is not known
// here gives an empty list, and BuildSequenceList then offers just the line number, the line feed
// and the custom commands.
std::vector<std::string> PerSequenceList(std::string_view sequence, bool lathe) {
  auto is = [&](const char* name) { return EqualNoCase(sequence, name); };
  // Both arc directions take the same codes and differ only in the first one, the command itself.
  auto arc = [&](const char* code) -> std::vector<std::string> {
    if (lathe)
      return {code,          "@Feed",   "@Current_X", "@Current_Z", "@ArcCenterX",
              "@ArcCenterZ", "@Axis_I", "@Axis_K",    "@ArcRadius"};
    return {code,          "@Feed",       "@Current_X", "@Current_Y", "@Current_Z",
            "@ArcCenterX", "@ArcCenterY", "@Axis_I",    "@Axis_J",    "@ArcRadius"};
  };
  if (is("$MOV_Rapid")) {
    if (lathe) return {"#MOV_Rapid", "@Speed", "@Current_X", "@Current_Z"};
    return {"#MOV_Rapid", "@Speed", "@Current_X", "@Current_Y", "@Current_Z"};
  }
  if (is("$MOV_Linear")) {
    if (lathe) return {"#MOV_Linear", "@Feed", "@Current_X", "@Current_Z"};
    return {"#MOV_Linear", "@Feed", "@Current_X", "@Current_Y", "@Current_Z"};
  }
  if (is("$MOV_ArcCW")) return arc("#MOV_ArcCW");
  if (is("$MOV_ArcCCW")) return arc("#MOV_ArcCCW");
  if (is("$MOV_LatheThread_G76"))
    return {"@LTHDiameter", "@LTHEndPosZ", "@LTHFirstPassDepth",   "@LTHPassDepth",
            "@LTHInfeed",   "@LTHTaper",   "@Current_Pullout_Act", "@Current_Spindle_Act"};
  if (is("$MOV_LatheDrilling_G74")) return {"@LDStartPosZ", "@LDEndPosZ", "@LDPeck", "@Feed"};
  struct Cycle {
    const char* name;
    std::vector<std::string> extras;
  };
  // What each drilling or boring cycle takes beyond the codes that all cycles in this table share.
  static const Cycle cycles[] = {{"$MOV_DHDCS", {"@FirstPeck", "@SecondPeck", "@ThirdPeck"}},
                                 {"$MOV_DHDCHS", {"@FirstPeck", "@SecondPeck", "@ThirdPeck"}},
                                 {"$MOV_DC", {}},
                                 {"$MOV_TCS", {}},
                                 {"$MOV_TCR", {}},
                                 {"$MOV_SDC", {"@DwellAtBottom"}},
                                 {"$MOV_BBC", {"@SecondPeck"}},
                                 {"$MOV_BC85", {}},
                                 {"$MOV_BC86", {}},
                                 {"$MOV_BC88", {"@DwellAtBottom"}},
                                 {"$MOV_BC89", {"@DwellAtBottom"}}};
  for (const auto& c : cycles) {
    if (!is(c.name)) continue;
    // Skipping the first character of the name turns the sequence into its command: "$MOV_SDC"
    // gives "#MOV_SDC". That cycle then offers the six shared codes, "@DwellAtBottom" and, last,
    // "@Feed".
    std::vector<std::string> out = {"#ReturnToClearInFC", "#" + std::string(c.name + 1),
                                    "@Current_X",         "@Current_Y",
                                    "@ClearZPlane",       "@FinalZBottom"};
    out.insert(out.end(), c.extras.begin(), c.extras.end());
    out.push_back("@Feed");
    return out;
  }
  return {};
}

// A leading "+" marks a code as mandatory and is no part of its name, so it has to come off before
// a name is compared or translated. Only one is removed, and an empty string stays empty.
std::string WithoutMark(std::string_view code) {
  return std::string(!code.empty() && code[0] == '+' ? code.substr(1) : code);
}

}  // namespace

void RegisterTexts() {
  static std::once_flag once;
  // Text calls this for every message, so the table must be registered once only, also when
  // several threads ask at the same time.
  std::call_once(once, [] {
    lingo::RegisterStrings(
        kComponent,
        {{1015, "Moving codes"},
         {1016, "Fixed cycles"},
         {1017, "NC codes"},
         {1018, "Program"},
         {1019, "The sequence should contain at least a block end"},
         {1020, "Last code should be block end"},
         {1021, "No blockend before a line number"},
         {1023, "CNC Setup"},
         {1028, "G-code"},
         {1029, "CAM parameters"},
         {1030, "MMPM"},
         {1031, "Enter a new name"},
         {1032, "Enter a description"},
         {1100, "This name (machine) already exists.\nReplaced it?"},
         {1101, "Warning!"},
         {1102, "Are you sure you want to delete %s system?"},
         {1103, "Attention!"},
         {1105,
          "\"%s\" cannot be used as the name of a code system.\nA name must not be empty, must not "
          "begin "
          "or end with a blank, and must not hold \"/\", \"\\\", \"..\" or control characters."},
         {1106, "The code system %s cannot be loaded."},
         {1107,
          "The backups of the code systems cannot be made in the folder %s: %s\nSystems can be "
          "chosen "
          "but not changed."},
         {1108, "The file %s cannot be copied to %s: %s"},
         {1109, "The file %s cannot be deleted: %s"},
         {1110, "The file %s cannot be restored: %s\nIts backup %s is kept."},
         {1111, "Symbol isn't correct.\nPlease type correct symbol."},
         {1112, "Please enter a number."},
         {1113, "CNC System"}});
  });
}

// Registers the texts first, so messages can be loaded before a workspace has been constructed.
std::string Text(int id) {
  RegisterTexts();
  return lingo::LoadLangString(kComponent, id);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because this form of std::equal reads as many characters from b
  // as a has, and would run past the end of a shorter b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

// The name becomes a file name in SaveAs, so whatever could lead out of the folder is refused:
// both slashes and "..", even in the middle of a name. At most 100 bytes are accepted, and no
// blank at either end.
bool IsUsableSystemName(std::string_view name) {
  if (name.empty() || name.size() > 100) return false;
  if (name.front() == ' ' || name.back() == ' ') return false;
  if (name.find("..") != std::string_view::npos) return false;
  // The bytes are taken as unsigned because those of non-ASCII characters are 0x80 and above; as
  // signed characters they would be negative, fall below 0x20 and be refused.
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
  return true;
}

void ReportUnusableName(std::string_view name) {
  ui::MessageBox(lingo::Format(Text(1105), std::string(name)), Text(1023), ui::Buttons::OK,
                 ui::Icon::Warning);
}

// ---- files and the open system ------------------------------------------------------------

CodeSystemWorkspace::CodeSystemWorkspace() {
  RegisterTexts();
}

// Neither saves nor restores anything: that is the work of FinishSaving and FinishDiscarding, one
// of which has to run before. Only the library copies and the temporary folder go here.
CodeSystemWorkspace::~CodeSystemWorkspace() {
  ReleaseCopies();
  if (!private_.empty()) {
    std::error_code ec;
    fs::remove_all(private_, ec);
  }
}

void CodeSystemWorkspace::ReleaseCopies() {
  gcGCodeSystemRelease(working_);
  gcGCodeSystemRelease(reference_);
  // Clearing the pointers tells TakeReference and Reset that no copy is held, and keeps a second
  // release from touching the same objects.
  working_ = reference_ = nullptr;
}

// Everything cleared here was derived from the working copy, so this must run whenever that copy
// is replaced or dropped; otherwise indexes and names of the old system would be applied to the
// new one. Afterwards a page has to build its lists again.
void CodeSystemWorkspace::ClearEditing() {
  available_.clear();
  currentAvailable_ = 0;
  mode_.clear();
  sequenceType_ = 0;
  sequenceNames_.clear();
  currentSequence_ = -1;
  codes_.clear();
  currentCode_ = -1;
}

// Forgets the listing and the backups without touching a file. The folder and the kind filter are
// kept, and the choose-only state is lifted for the next scan.
void CodeSystemWorkspace::Empty() {
  ReleaseCopies();
  openName_.clear();
  openIndex_ = -1;
  lathe_ = false;
  paths_.clear();
  names_.clear();
  backups_.clear();
  readOnly_ = false;
  ClearEditing();
}

// Sorts a list of indexes rather than the names, so that names and paths are rearranged alike and
// entry i of both still means the same file. With the names B, A the order becomes 1, 0.
void CodeSystemWorkspace::SortLists() {
  std::vector<size_t> order(names_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return LessNoCase(names_[a], names_[b]); });
  std::vector<std::string> names;
  std::vector<fs::path> paths;
  for (size_t i : order) names.push_back(names_[i]), paths.push_back(paths_[i]);
  std::string open = openName_;
  names_ = std::move(names);
  paths_ = std::move(paths);
  // Sorting moves the open system, so its index is looked up again by name. With nothing open the
  // index is left alone.
  if (!open.empty()) openIndex_ = Find(open);
}

// Cuts the name at its last dot only: "my.mill.gcs" is listed as "MY.MILL". The entry goes to the
// end, so SortLists has to follow.
void CodeSystemWorkspace::AddEntry(const fs::path& path) {
  std::string stem = path.filename().string();
  auto dot = stem.rfind('.');
  if (dot != std::string::npos) stem.resize(dot);
  paths_.push_back(path);
  names_.push_back(Upper(stem));
}

// Takes a valid index and does not correct the open index, which may now point to another entry;
// the callers reset it.
void CodeSystemWorkspace::RemoveEntry(int index) {
  paths_.erase(paths_.begin() + index);
  names_.erase(names_.begin() + index);
}

// Lists a single plain folder. With layered_ off every file counts as the user's own, so saving
// and deleting act on it directly.
int CodeSystemWorkspace::Scan(const fs::path& folder) {
  layered_ = false;
  folder_ = folder;
  std::vector<fs::path> found;
  std::error_code ec;
  // The forms with an error code keep a missing or unreadable folder from throwing; the loop ends
  // and the list holds what was found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    found.push_back(it->path());
  return List(std::move(found));
}

// Lists the systems of the CAM folders, where the user's files and shipped ones come together.
// Shipped files may be opened, but changes to them end up in the user's folder.
int CodeSystemWorkspace::ScanCamFolders() {
  layered_ = true;
  try {
    folder_ = files::UserCamFolder(kSystemsFolder);
  } catch (const com::ComError& e) {
    // Without a folder of the user's own nothing can be edited: the run is choose-only.
    folder_.clear();
    // Once the run is choose-only the message is not shown again.
    if (!readOnly_) ShowError(e.Description());
    readOnly_ = true;
  }
  std::vector<fs::path> found;
  for (const files::CamEntry& e : files::CamList(kSystemsFolder)) found.push_back(e.path);
  return List(std::move(found));
}

// Turns the candidates of either scan into the sorted list, replacing the earlier one. Returns the
// number of entries.
int CodeSystemWorkspace::List(std::vector<fs::path> candidates) {
  paths_.clear();
  names_.clear();
  std::vector<fs::path> found;
  for (fs::path& path : candidates) {
    std::error_code ec;
    // The extension matches in any case, but a file named just ".gcs" is left out, because for
    // std::filesystem such a name has no extension.
    if (EqualNoCase(path.extension().string(), ".gcs") && fs::is_regular_file(path, ec))
      found.push_back(std::move(path));
  }
  // Names match without regard to case: of two files that differ only in case the first
  // in byte order is listed and the other is left alone.
  std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
    return a.filename().string() < b.filename().string();
  });
  for (const auto& path : found) {
    std::string stem = path.stem().string();
    // Find sees only the entries added so far. Of "Mill.gcs" and "mill.gcs" the first is listed,
    // since capitals sort before small letters.
    if (Find(stem) >= 0) continue;
    if (filter_ != KindFilter::All) {
      // The kind of a system is known only after loading it, so a filter loads each file for a
      // moment. A file that does not load is left out here; without a filter it is listed, and the
      // failure shows when it is opened.
      CGCodeSystem* cs = gcGCodeSystemCreate(path.string());
      if (!cs) continue;
      bool lathe = gcSystemIsLathe(cs);
      gcGCodeSystemRelease(cs);
      if (lathe != (filter_ == KindFilter::Lathe)) continue;
    }
    AddEntry(path);
  }
  SortLists();
  return Count();
}

// Has to run after a scan and before the first change, for Cancel depends on it. When a backup
// fails, the run becomes choose-only, so nothing is changed that could not be put back.
bool CodeSystemWorkspace::MakeBackups() {
  // Recorded before the first backup is written, so that FinishDiscarding can tell the files made
  // during the run from those that were there.
  userFilesBefore_ = UserFiles();
  for (const auto& path : paths_) {
    // A shipped file is never changed, so it needs no backup.
    if (layered_ && !IsOwnFile(path)) continue;
    fs::path backup = BackupPath(path);
    std::string reason;
    if (!CopyFile(path, backup, reason)) {
      readOnly_ = true;
      ShowError(
          lingo::Format(Text(1107), folder_.string(), backup.filename().string() + ": " + reason));
      return false;
    }
    backups_.emplace_back(path, backup);
  }
  return true;
}

int CodeSystemWorkspace::Find(std::string_view name) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (EqualNoCase(names_[i], name)) return static_cast<int>(i);
  return -1;
}

bool CodeSystemWorkspace::IsOpenBuiltIn() const {
  return EqualNoCase(openName_, "FANUC") || EqualNoCase(openName_, "FANUC-LATHE");
}

// Replaces the open system without saving it; Open saves first where that is needed. The index
// must be valid. After a failed load nothing is open, though the entry stays in the list.
bool CodeSystemWorkspace::LoadCopies(int index) {
  ReleaseCopies();
  ClearEditing();
  // Drops errors of earlier calls, so that the message below lists only what went wrong in this
  // load.
  gcClearErrInfo();
  working_ = gcGCodeSystemCreate(paths_[index].string());
  if (!working_) {
    std::string text = lingo::Format(Text(1106), names_[index]);
    for (int i = 0; auto e = gcGetError(i); ++i) text += "\n" + *e;
    ShowError(text);
    openIndex_ = -1;
    openName_.clear();
    lathe_ = false;
    return false;
  }
  openIndex_ = index;
  openName_ = names_[index];
  lathe_ = gcSystemIsLathe(working_);
  // Must follow the load directly: the reference has to show the system before any edit.
  TakeReference();
  return true;
}

// Returns false for an unknown name, for the system already open, and when saving or loading
// fails. A failed save leaves the earlier system open with its edits.
bool CodeSystemWorkspace::Open(std::string_view name) {
  int index = Find(name);
  if (index < 0 || (!openName_.empty() && EqualNoCase(name, openName_))) return false;
  if (!Save()) return false;
  return LoadCopies(index);
}

bool CodeSystemWorkspace::Save() {
  // With nothing that may be edited there is nothing to write, and true lets Open and FinishSaving
  // go on.
  if (!CanEdit()) return true;
  if (!IsOwnFile(paths_[openIndex_])) return SaveShippedCopy();
  return gcGCodeSystemSave(working_, paths_[openIndex_].string());
}

// Compares the parent folder as text, without resolving links. Without a user folder no file of
// the layered folders counts as own.
bool CodeSystemWorkspace::IsOwnFile(const fs::path& path) const {
  return !layered_ || (!folder_.empty() && path.parent_path() == folder_);
}

// An open shipped system is copied into the user's folder once it differs from what was
// loaded; the copy is the one edited from then on, and the shipped file stays as it is.
bool CodeSystemWorkspace::SaveShippedCopy() {
  // The working copy is first written to the private folder, so that it can be compared without
  // touching the shipped file.
  const fs::path edited = PrivateFile("edited.gcs");
  if (edited.empty() || !gcGCodeSystemSave(working_, edited.string())) return false;
  std::string reason;
  std::string now, loaded;
  try {
    now = files::ReadFile(edited);
    // This file was written by the same library call when the system was loaded. Comparing the two
    // saved forms, rather than the shipped file itself, keeps mere differences in layout from
    // counting as an edit.
    loaded = files::ReadFile(private_ / "reference.gcs");
  } catch (const com::ComError&) {
    loaded.clear();  // no reference to compare with: treat the system as changed
  }
  if (!loaded.empty() && now == loaded) return true;
  // The copy keeps the shipped file's name, so it takes that system's place for the user.
  const fs::path copy = folder_ / paths_[openIndex_].filename();
  if (!CopyFile(edited, copy, reason)) {
    ShowError(lingo::Format(Text(1108), edited.string(), copy.string(), reason));
    return false;
  }
  // From here on IsOwnFile holds for the open system, and the next Save writes straight to the
  // copy.
  paths_[openIndex_] = copy;
  return true;
}

// The files now in the user's folder, subfolders left out. For a plain folder the set is empty, so
// the comparison in FinishDiscarding removes nothing there.
std::set<fs::path> CodeSystemWorkspace::UserFiles() const {
  std::set<fs::path> out;
  if (!layered_ || folder_.empty()) return out;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) out.insert(it->path());
  return out;
}

// Removes the open file: a user's file goes; a shipped one (and the shipped file a user's
// copy stood in front of) is hidden for this user, never deleted.
bool CodeSystemWorkspace::RemoveSystemFile(const fs::path& path, std::string& reason) {
  // The user's file goes first, and hiding follows if a shipped file has the same name. Without
  // the second step a deleted "MILL.gcs" would come back at the next scan as the shipped one.
  if (IsOwnFile(path) && !RemoveFile(path, reason)) return false;
  const std::string name = std::string(kSystemsFolder) + "/" + path.filename().string();
  if (!layered_ || !files::HasShippedCamFile(name)) return true;
  try {
    files::HideShippedCamFile(name);
    return true;
  } catch (const com::ComError& e) {
    reason = e.Description();
    return false;
  }
}

// A base file in the user's folder takes precedence over the shipped one. For a plain folder the
// path is returned whether or not the file exists.
fs::path CodeSystemWorkspace::BaseFile() const {
  const fs::path beside = folder_ / "base.gcb";
  std::error_code ec;
  if (!layered_ || fs::exists(beside, ec)) return beside;
  return files::CamRead(std::string(kSystemsFolder) + "/base.gcb");
}

// Gives a path in the temporary folder, which is made at the first call and removed by the
// destructor. The result is empty when no folder can be made, so callers have to test it.
fs::path CodeSystemWorkspace::PrivateFile(const char* name) {
  // The library loads a system together with the base file beside it, so the private
  // folder holds a copy of the folder's base file.
  if (private_.empty()) {
    std::string tmpl = (fs::temp_directory_path() / "kcam-ncsetup-XXXXXX").string();
    // mkdtemp writes the real name over the X characters of the string, which is why it needs a
    // buffer it may change.
    if (char* made = mkdtemp(tmpl.data())) private_ = made;
  }
  if (private_.empty()) return {};
  std::string reason;
  CopyFile(BaseFile(), private_ / "base.gcb", reason);
  return private_ / name;
}

// Saves the working copy and loads the result, which gives a second, independent object. The file
// stays in place because SaveShippedCopy compares against it.
void CodeSystemWorkspace::TakeReference() {
  if (!working_) return;
  gcGCodeSystemRelease(reference_);
  fs::path file = PrivateFile("reference.gcs");
  if (file.empty() || !gcGCodeSystemSave(working_, file.string())) return;
  reference_ = gcGCodeSystemCreate(file.string());
}

void CodeSystemWorkspace::Reset() {
  if (!working_ || !reference_ || readOnly_) return;
  fs::path file = PrivateFile("reset.gcs");
  // The reference is saved and loaded anew instead of being handed over, so it stays unchanged and
  // Reset can be used again.
  if (file.empty() || !gcGCodeSystemSave(reference_, file.string())) return;
  CGCodeSystem* fresh = gcGCodeSystemCreate(file.string());
  if (!fresh) return;
  // The edited copy is released only after the fresh one has loaded; a failure before this point
  // leaves the user's edits as they are.
  gcGCodeSystemRelease(working_);
  working_ = fresh;
  ClearEditing();
}

// Copies the open system to another name and opens the copy; with rename the old file goes as
// well. An existing name is overwritten only after the user agrees.
bool CodeSystemWorkspace::SaveAs(std::string_view name, bool rename) {
  if (!CanEdit()) return false;
  if (!IsUsableSystemName(name)) {
    ReportUnusableName(name);
    return false;
  }
  int found = Find(name);
  if (found >= 0 &&
      ui::MessageBox(Text(1100), Text(1101), ui::Buttons::YesNo, ui::Icon::Warning) != ui::IDYES)
    return false;
  // The copy below is made from the file, so the edits must be in it first. The path is read only
  // afterwards, because saving a changed shipped system moves the entry to the user's copy.
  if (!Save()) return false;
  fs::path open = paths_[openIndex_];
  // The name is that of the open system, and Save has already written it. A new name that differs
  // only in case ends here too, and the file name stays.
  if (found == openIndex_) return true;
  // Over a shipped system the copy goes into the user's folder under the shipped name.
  fs::path target =
      found >= 0 ? (IsOwnFile(paths_[found]) ? paths_[found] : folder_ / paths_[found].filename())
                 : folder_ / (std::string(name) + ".gcs");
  std::string reason;
  if (!CopyFile(open, target, reason)) {
    ShowError(lingo::Format(Text(1108), open.string(), target.string(), reason));
    return false;
  }
  if (found < 0) AddEntry(target);
  else
    paths_[found] = target;
  // Taken before RemoveEntry, which moves later entries down by one and so may make the found
  // index wrong.
  std::string targetName = found >= 0 ? names_[found] : Upper(name);
  if (rename) {
    // If the old file cannot be removed, its entry stays and both systems remain listed; the copy
    // is opened all the same.
    if (!RemoveSystemFile(open, reason))
      ShowError(lingo::Format(Text(1109), open.string(), reason));
    else
      RemoveEntry(openIndex_);
  }
  // The old entry's content went to the target already: forget it instead of saving it.
  ReleaseCopies();
  openName_.clear();
  openIndex_ = -1;
  // The open name is empty by now, so sorting does not look for it and Open does not refuse the
  // target as already open.
  SortLists();
  return Open(targetName);
}

// Asks, removes the file and opens a neighbour. True means the system is gone, even if the
// neighbour then fails to load.
bool CodeSystemWorkspace::Delete() {
  if (!CanEdit()) return false;
  std::string question = lingo::Format(Text(1102), openName_);
  if (ui::MessageBox(question, Text(1103), ui::Buttons::YesNo, ui::Icon::Question) != ui::IDYES)
    return false;
  fs::path open = paths_[openIndex_];
  std::string reason;
  if (!RemoveSystemFile(open, reason)) {
    ShowError(lingo::Format(Text(1109), open.string(), reason));
    return false;
  }
  int index = openIndex_;
  RemoveEntry(index);
  ReleaseCopies();
  ClearEditing();
  openName_.clear();
  openIndex_ = -1;
  lathe_ = false;
  if (names_.empty()) return true;
  // The entry that followed has moved into the freed place and is opened; after the last one went,
  // the one before is. Of three systems, deleting index 2 opens index 1.
  if (index >= Count()) index = Count() - 1;
  // Called directly rather than through Open, since the deleted system must not be saved.
  LoadCopies(index);
  return true;
}

// Lengths and feeds are stored in metric units and shown in inches when that is chosen: 254 stored
// is shown as 10. The caller says by the flag whether a property is converted, as spindle speed is
// not.
double CodeSystemWorkspace::GetNumber(std::string_view property, bool converted) const {
  double value = 0;
  try {
    value = gcGetGCodeSystemProperty(working_, property).ToDouble();
  } catch (const com::ComError& e) {
    // Only a value that is no number is read as 0; other errors go on to the caller.
    if (!com::IsConversionFailure(e)) throw;
    value = 0;
  }
  return converted && inch_ ? value / 25.4 : value;
}

// Takes the value in the unit shown and stores it in metric: 10 inches become 254. It is written
// in any case; the result only tells whether it differs by more than 0.0001 from the old one, so
// rounding in the display does not count as a change.
bool CodeSystemWorkspace::SetNumber(std::string_view property, double value, bool converted) {
  if (!CanEdit()) return false;
  bool changed = std::fabs(GetNumber(property, converted) - value) > 0.0001;
  gcSetGCodeSystemProperty(working_, property,
                           com::Variant(converted && inch_ ? value * 25.4 : value));
  return changed;
}

int32_t CodeSystemWorkspace::GetInteger(std::string_view property) const {
  try {
    return gcGetGCodeSystemProperty(working_, property).ToI4();
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return 0;
  }
}

void CodeSystemWorkspace::SetInteger(std::string_view property, int32_t value) {
  if (CanEdit()) gcSetGCodeSystemProperty(working_, property, com::Variant(value));
}

// The backups go only after the save has succeeded. When it fails, everything stays open and
// FinishDiscarding is still possible. A backup that cannot be deleted is reported but does not
// stop the closing.
bool CodeSystemWorkspace::FinishSaving() {
  if (!Save()) return false;
  for (const auto& [original, backup] : backups_) {
    std::string reason;
    if (!RemoveFile(backup, reason)) ShowError(lingo::Format(Text(1109), backup.string(), reason));
  }
  Empty();
  return true;
}

// Drops the working copy unsaved, then writes each backup over its original. That also brings back
// a system whose file was deleted during the run.
void CodeSystemWorkspace::FinishDiscarding() {
  ReleaseCopies();
  for (const auto& [original, backup] : backups_) {
    std::string reason;
    if (!CopyFile(backup, original, reason)) {
      ShowError(lingo::Format(Text(1110), original.string(), reason, backup.string()));
      continue;
    }
    if (!RemoveFile(backup, reason)) ShowError(lingo::Format(Text(1109), backup.string(), reason));
  }
  // The user's folder goes back to what it held: copies, new systems and hiding markers
  // made in this run go.
  for (const fs::path& made : UserFiles()) {
    std::string reason;
    if (!userFilesBefore_.count(made) && !RemoveFile(made, reason))
      ShowError(lingo::Format(Text(1109), made.string(), reason));
  }
  Empty();
}

// ---- codes ---------------------------------------------------------------------------------

std::string CodeSystemWorkspace::StoredName(std::string_view listed, bool lathe) {
  // Translates a listed name to the one the library stores. On a lathe "@Axis_K" becomes
  // "@Axis_I"; for a mill, or a name outside the table, nothing changes. The first match returns
  // at once, so a result is not translated again.
  if (lathe)
    for (auto [l, s] : kLatheNames)
      if (EqualNoCase(listed, l)) return s;
  return std::string(listed);
}

// The way back: a stored "@Current_Y" is listed as "@Current_X" on a lathe. It works because each
// stored name occurs once in the table.
std::string CodeSystemWorkspace::ListedName(std::string_view stored, bool lathe) {
  if (lathe)
    for (auto [l, s] : kLatheNames)
      if (EqualNoCase(stored, s)) return l;
  return std::string(stored);
}

// The first toolpath point has no text or format of its own but uses that of the current position
// on the same axis. This step works on listed names and must come before StoredName: on a lathe
// "@FirstToolpathPoint_Z" becomes "@Current_Z" and then "@Current_X".
std::string CodeSystemWorkspace::LookupName(std::string_view listed) {
  for (auto axis : {"X", "Y", "Z"})
    if (EqualNoCase(listed, std::string("@FirstToolpathPoint_") + axis))
      return std::string("@Current_") + axis;
  return std::string(listed);
}

namespace {
// The line feed is "#LineFeed" within a sequence, but its text and description are kept under
// "Line_End".
std::string TextName(std::string_view listed) {
  std::string lookup = CodeSystemWorkspace::LookupName(listed);
  return EqualNoCase(lookup, "#LineFeed") ? "Line_End" : lookup;
}
}  // namespace

// Custom commands come last in each list, sorted by name without regard to case.
void CodeSystemWorkspace::AppendCustomCommands() {
  std::vector<std::string> custom;
  gcGetCustomCommandsNames(working_, custom);
  std::sort(custom.begin(), custom.end(), LessNoCase);
  available_.insert(available_.end(), custom.begin(), custom.end());
}

void CodeSystemWorkspace::BuildCodesPageList() {
  available_ = {"Line_End", "Comment_Start", "Comment_End"};
  const auto& codes = lathe_ ? LatheCodes() : MillCodes();
  available_.insert(available_.end(), codes.begin(), codes.end());
  // An empty mode makes the texts and formats shown and edited the general ones; a mode left over
  // from a sequence would address that sequence's own settings.
  mode_.clear();
  AppendCustomCommands();
}

void CodeSystemWorkspace::BuildProgramList() {
  available_ = {"@LineNumber", "#LineFeed"};
  const auto& codes = lathe_ ? LatheCodes() : MillCodes();
  available_.insert(available_.end(), codes.begin(), codes.end());
  available_.insert(available_.end(), kProgramExtras.begin(), kProgramExtras.end());
  mode_.clear();
  AppendCustomCommands();
}

// Depends on the selected sequence, so SelectSequence has to run first. The mode is not cleared as
// in the other two lists, because the formats belong to that sequence.
void CodeSystemWorkspace::BuildSequenceList() {
  available_ = {"@LineNumber", "#LineFeed"};
  if (currentSequence_ >= 0 && currentSequence_ < static_cast<int>(sequenceNames_.size())) {
    auto extra = PerSequenceList(sequenceNames_[currentSequence_], lathe_);
    available_.insert(available_.end(), extra.begin(), extra.end());
  }
  AppendCustomCommands();
  currentAvailable_ = 0;
}

void CodeSystemWorkspace::SelectAvailableByName(std::string_view name) {
  // A name that is not found, or an empty one, leaves the first entry selected.
  currentAvailable_ = 0;
  for (size_t i = 0; i < available_.size(); ++i)
    if (EqualNoCase(available_[i], name)) {
      currentAvailable_ = static_cast<int>(i);
      return;
    }
}

// The description is looked up under the listed name, without the lathe translation, so a lathe
// user reads about the axis shown. A code without one gives an empty text.
std::string CodeSystemWorkspace::Description(std::string_view name) const {
  std::string text;
  if (!gcGetCodeDescription(working_, TextName(name), text)) return {};
  return text;
}

// The order of the translations matters: first the name under which the text is kept, then its
// stored form for a lathe. SetGCodeText uses the same order, so both reach the same entry.
std::string CodeSystemWorkspace::GCodeText(std::string_view name) const {
  return gcGetCodeGCode(working_, StoredName(TextName(name), lathe_), mode_);
}

bool CodeSystemWorkspace::IsFloat(std::string_view name) const {
  return gcIsCodeFloat(working_, std::string(name));
}

bool CodeSystemWorkspace::IsInteger(std::string_view name) const {
  return gcIsCodeInteger(working_, std::string(name));
}

bool CodeSystemWorkspace::IsAlwaysPlus(std::string_view name) const {
  std::string lookup = LookupName(name);
  // The kind is asked for under the listed name and the flag read under the stored one. Codes that
  // are not float have no sign setting.
  if (!gcIsCodeFloat(working_, lookup)) return false;
  return gcIsCodeAlwaysPlus(working_, StoredName(lookup, lathe_), mode_);
}

void CodeSystemWorkspace::GetDecimals(std::string_view name, long& metric, long& imperial) const {
  std::string lookup = LookupName(name);
  // For a code that is not float both values stay untouched, so callers have to set defaults
  // before the call.
  if (!gcIsCodeFloat(working_, lookup)) return;
  gcGetCodePrecision(working_, StoredName(lookup, lathe_), mode_, metric, imperial);
}

bool CodeSystemWorkspace::SetGCodeText(std::string_view name, std::string_view text) {
  if (!CanEdit()) return false;
  return gcSetCodeGCode(working_, StoredName(TextName(name), lathe_), mode_, std::string(text));
}

void CodeSystemWorkspace::SetAlwaysPlus(std::string_view name, bool flag) {
  std::string lookup = LookupName(name);
  if (!CanEdit() || !gcIsCodeFloat(working_, lookup)) return;
  gcSetCodeAlwaysPlus(working_, StoredName(lookup, lathe_), mode_, flag);
}

// True only when the count really changed. With 3 metric and 4 imperial decimals, setting 5 metric
// reads back 5 and 4 and gives true; setting 3 again gives false without a write.
bool CodeSystemWorkspace::SetDecimals(std::string_view name, long count, bool metric) {
  std::string lookup = LookupName(name);
  if (!CanEdit() || !gcIsCodeFloat(working_, lookup)) return false;
  std::string stored = StoredName(lookup, lathe_);
  long now[2] = {-1, -1};
  gcGetCodePrecision(working_, stored, mode_, now[0], now[1]);
  if (now[metric ? 0 : 1] == count) return false;
  if (metric)
    gcSetCodePrecisionMetric(working_, stored, mode_, count);
  else
    gcSetCodePrecisionImperial(working_, stored, mode_, count);
  // The library refuses counts outside its range; that is no change.
  long after[2] = {-1, -1};
  gcGetCodePrecision(working_, stored, mode_, after[0], after[1]);
  return after[metric ? 0 : 1] == count;
}

// The library picks the name of the new command. The list is sorted anew, so the command is found
// by that name and not by its place.
void CodeSystemWorkspace::AddCustomCommand(std::string_view description) {
  if (!CanEdit()) return;
  std::string name;
  gcNewCustomCommand(working_, std::string(description), name);
  BuildCodesPageList();
  SelectAvailableByName(name);
}

bool CodeSystemWorkspace::DeleteCustomCommand(int index) {
  if (!CanEdit() || index < 0 || index >= static_cast<int>(available_.size())) return false;
  std::string name = available_[index];
  if (!gcIsCodeCustom(working_, name)) return false;
  // The selection is carried over by name, since the rebuilt list has other indexes. When the
  // selected command itself goes, the next entry is taken, or the previous one at the end of the
  // list.
  int next = currentAvailable_;
  if (index == currentAvailable_)
    next = index + 1 < static_cast<int>(available_.size()) ? index + 1 : index - 1;
  std::string nextName =
      next >= 0 && next < static_cast<int>(available_.size()) ? available_[next] : "";
  gcDeleteCustomCommand(working_, name);
  BuildCodesPageList();
  SelectAvailableByName(nextName);
  return true;
}

// ---- sequences -----------------------------------------------------------------------------

void CodeSystemWorkspace::LoadSequences(long type) {
  // Sequences are ordered by their description, which the user sees, while the list keeps their
  // internal names. The current index is only checked against the new length, so a caller that
  // wants the same sequence must look it up by name.
  sequenceType_ = type;
  sequenceNames_.clear();
  gcGetSequencesOfType(working_, type, sequenceNames_);
  std::vector<std::pair<std::string, std::string>> keyed;
  for (auto& n : sequenceNames_) keyed.emplace_back(gcGetSequenceDescription(working_, n), n);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return LessNoCase(a.first, b.first); });
  sequenceNames_.clear();
  for (auto& k : keyed) sequenceNames_.push_back(k.second);
  if (currentSequence_ >= static_cast<int>(sequenceNames_.size())) currentSequence_ = -1;
}

std::string CodeSystemWorkspace::SequenceDescription(int index) const {
  if (index < 0 || index >= static_cast<int>(sequenceNames_.size())) return {};
  return gcGetSequenceDescription(working_, sequenceNames_[index]);
}

std::string CodeSystemWorkspace::SequenceType() const {
  if (currentSequence_ < 0 || currentSequence_ >= static_cast<int>(sequenceNames_.size()))
    return {};
  return gcGetSequenceType(working_, sequenceNames_[currentSequence_]);
}

bool CodeSystemWorkspace::IsSequenceCustom() const {
  if (currentSequence_ < 0 || currentSequence_ >= static_cast<int>(sequenceNames_.size()))
    return false;
  return gcIsSequenceCustom(working_, sequenceNames_[currentSequence_]);
}

void CodeSystemWorkspace::SetSequenceDescription(std::string_view text) {
  if (!CanEdit() || currentSequence_ < 0 ||
      currentSequence_ >= static_cast<int>(sequenceNames_.size()))
    return;
  // The list is not sorted again here; a changed description finds its place at the next
  // LoadSequences.
  gcSetSequenceDescription(working_, sequenceNames_[currentSequence_], std::string(text));
}

// Loads the codes of a sequence in their listed form and selects the first. An index outside the
// list leaves no sequence selected.
void CodeSystemWorkspace::SelectSequence(int index) {
  codes_.clear();
  currentCode_ = -1;
  if (index < 0 || index >= static_cast<int>(sequenceNames_.size())) {
    currentSequence_ = -1;
    return;
  }
  currentSequence_ = index;
  const std::string& name = sequenceNames_[index];
  // From now on texts, signs and decimals are read and written for this mode.
  mode_ = gcGetSequenceMode(working_, name);
  gcGetSequenceCodes(working_, name, codes_);
  for (auto& code : codes_) {
    bool mark = !code.empty() && code[0] == '+';
    // The mark must come off before the translation, or the name would not match the table. On a
    // lathe "+@Current_Y" becomes "+@Current_X", while "+#LineFeed" loses its mark, as line
    // numbers and line feeds carry none in the list.
    std::string listed = ListedName(WithoutMark(code), lathe_);
    if (mark && !EqualNoCase(listed, "@LineNumber") && !EqualNoCase(listed, "#LineFeed"))
      listed = "+" + listed;
    code = listed;
  }
  currentCode_ = codes_.empty() ? -1 : 0;
}

// Translates the whole list back and hands it to the library. Each method that changes the codes
// has to call it, since otherwise the change would stay on the page and be missing from the saved
// system.
void CodeSystemWorkspace::StoreCodes() {
  if (!CanEdit() || currentSequence_ < 0) return;
  std::vector<std::string> stored;
  for (const auto& code : codes_) {
    bool mark = !code.empty() && code[0] == '+';
    stored.push_back((mark ? "+" : "") + StoredName(WithoutMark(code), lathe_));
  }
  gcSetSequenceCodes(working_, sequenceNames_[currentSequence_], stored);
}

bool CodeSystemWorkspace::InsertAvailable() {
  if (!CanEdit() || currentSequence_ < 0 || currentAvailable_ < 0 ||
      currentAvailable_ >= static_cast<int>(available_.size()))
    return false;
  // The new code goes behind the selected one and becomes the selection: with index 0 selected it
  // lands at index 1. Repeated inserts therefore appear in the order in which they were made.
  int at = codes_.empty() ? 0 : currentCode_ + 1;
  codes_.insert(codes_.begin() + at, available_[currentAvailable_]);
  currentCode_ = at;
  StoreCodes();
  return true;
}

bool CodeSystemWorkspace::RemoveCurrent() {
  if (!CanEdit() || codes_.empty() || currentCode_ < 0 ||
      currentCode_ >= static_cast<int>(codes_.size()))
    return false;
  codes_.erase(codes_.begin() + currentCode_);
  // The selection stays at its place and so moves to the following code; past the end it falls
  // back to the last one, and to -1 when the list is empty.
  if (currentCode_ >= static_cast<int>(codes_.size()))
    currentCode_ = static_cast<int>(codes_.size()) - 1;
  StoreCodes();
  return true;
}

bool CodeSystemWorkspace::MoveLeft() {
  // Covers both the first code, which cannot move further, and no selection at all.
  if (!CanEdit() || currentCode_ <= 0 || currentCode_ >= static_cast<int>(codes_.size()))
    return false;
  std::swap(codes_[currentCode_], codes_[currentCode_ - 1]);
  --currentCode_;
  StoreCodes();
  return true;
}

bool CodeSystemWorkspace::MoveRight() {
  if (!CanEdit() || currentCode_ < 0 || currentCode_ + 1 >= static_cast<int>(codes_.size()))
    return false;
  std::swap(codes_[currentCode_], codes_[currentCode_ + 1]);
  // The selection follows the moved code, so the user can shift it several places in a row.
  ++currentCode_;
  StoreCodes();
  return true;
}

bool CodeSystemWorkspace::IsMandatory() const {
  return currentCode_ >= 0 && currentCode_ < static_cast<int>(codes_.size()) &&
         !codes_[currentCode_].empty() && codes_[currentCode_][0] == '+';
}

void CodeSystemWorkspace::SetMandatory(bool flag) {
  if (!CanEdit() || currentCode_ < 0 || currentCode_ >= static_cast<int>(codes_.size())) return;
  // An existing mark is removed first, so setting it twice does not produce two.
  codes_[currentCode_] = (flag ? "+" : "") + WithoutMark(codes_[currentCode_]);
  StoreCodes();
}

// The library makes the new sequence from the selected one and names it. Loading sorts the list
// anew, so the new sequence is found by name before it is selected.
void CodeSystemWorkspace::NewSequence() {
  if (!CanEdit() || currentSequence_ < 0) return;
  std::string name;
  gcNewSequence(working_, sequenceNames_[currentSequence_], name);
  LoadSequences(sequenceType_);
  auto it = std::find(sequenceNames_.begin(), sequenceNames_.end(), name);
  SelectSequence(it == sequenceNames_.end() ? currentSequence_
                                            : static_cast<int>(it - sequenceNames_.begin()));
}

void CodeSystemWorkspace::DeleteSequence() {
  if (!CanEdit() || sequenceNames_.empty() || currentSequence_ < 0) return;
  int count = static_cast<int>(sequenceNames_.size());
  // The neighbour is remembered by name before the deletion shifts the indexes: the following
  // sequence, or the previous one for the last. If it was the only one the name stays empty, is
  // not found, and nothing is selected.
  std::string next;
  if (currentSequence_ + 1 < count)
    next = sequenceNames_[currentSequence_ + 1];
  else if (count > 1)
    next = sequenceNames_[currentSequence_ - 1];
  gcDeleteSequence(working_, sequenceNames_[currentSequence_]);
  LoadSequences(sequenceType_);
  auto it = std::find(sequenceNames_.begin(), sequenceNames_.end(), next);
  SelectSequence(it == sequenceNames_.end() ? -1 : static_cast<int>(it - sequenceNames_.begin()));
}

// Checks the codes on the page, not the stored ones. They must not be empty, must end in a line
// feed, and a line number may stand only at the very start or directly after a line feed.
bool CodeSystemWorkspace::Validate(std::string& message) {
  message.clear();
  if (codes_.empty()) {
    message = Text(1019);
    return false;
  }
  if (!EqualNoCase(WithoutMark(codes_.back()), "#LineFeed")) {
    message = Text(1020);
    return false;
  }
  for (size_t i = 1; i < codes_.size(); ++i)
    if (EqualNoCase(WithoutMark(codes_[i]), "@LineNumber") &&
        !EqualNoCase(WithoutMark(codes_[i - 1]), "#LineFeed")) {
      // Selects the misplaced line number, so that the page can show the user where the error is.
      currentCode_ = static_cast<int>(i);
      message = Text(1021);
      return false;
    }
  return true;
}

// Builds the text of the sequence, either the descriptions or a sample of the output with made-up
// values. Positions get one entry per code, in the same order, so a click in the text can be
// traced to a code and a code can be highlighted.
std::string CodeSystemWorkspace::RenderSequence(bool example,
                                                std::vector<CodePosition>* positions) const {
  if (positions) positions->clear();
  std::string out;
  int line = 0, column = 0;
  // The sample values move on after every code, line feeds included, so that neighbouring codes
  // show different numbers.
  double real = 7.83746576;
  long lineNumber = 283, integer = 10;
  for (size_t i = 0; i < codes_.size(); ++i) {
    std::string name = WithoutMark(codes_[i]);
    bool lineEnd = EqualNoCase(name, "#LineFeed");
    std::string piece;
    if (lineEnd && example) {
      piece = gcGetLineFeedString(working_);
      // A system without its own line end still has to break the sample into lines.
      if (piece.empty()) piece = "\r\n";
    } else if (!example) {
      piece = Description(name) + "   ";
    } else if (!name.empty() && name[0] == '#') {
      piece = GCodeText(name) + " ";
    } else if (IsFloat(name)) {
      // Defaults for the case that GetDecimals leaves them untouched.
      long metric = 3, imperial = 4;
      GetDecimals(name, metric, imperial);
      // The limit keeps the number well within the buffer below, whatever count the system holds.
      // With 3 decimals and the plus sign set, a first code with the text "X" gives "X+7.837 ".
      int decimals = static_cast<int>(std::clamp(inch_ ? imperial : metric, 0L, 16L));
      char number[64];
      // The code's text is the user's: it is appended, never used as a format.
      std::snprintf(number, sizeof number, IsAlwaysPlus(name) ? "%+.*f " : "%.*f ", decimals, real);
      piece = GCodeText(name) + number;
    } else if (IsInteger(name)) {
      long value = EqualNoCase(name, "@LineNumber") ? lineNumber : integer;
      // Only integer codes other than line numbers use up this counter, so they show 10, 20, 30
      // and so on.
      if (!EqualNoCase(name, "@LineNumber")) integer += 10;
      piece = GCodeText(name) + std::to_string(value) + " ";
    } else {
      piece = GCodeText(name) + " ";
    }
    out += piece;
    if (positions)
      positions->push_back({line, column, column + static_cast<int>(piece.size()) - 1});
    if (lineEnd) {
      ++line;
      column = 0;
      // In the sample the line end piece already holds the break. In the descriptions it is added
      // here, except after the last code, where it would leave an empty line.
      if (!example && i + 1 < codes_.size()) out += "\r\n";
    } else {
      column += static_cast<int>(piece.size());
    }
    real += 3.9478258;
    lineNumber += 63;
  }
  return out;
}

}  // namespace ncsetup
