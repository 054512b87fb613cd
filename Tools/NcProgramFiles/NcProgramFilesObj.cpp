/*
 * Offers the host a tool with two commands, saving the job's G-code to a file and loading a
 * program through the wizard, along with the string table and path helpers they use. The host gets
 * the command texts from GetToolInfo and the enabled state from UpdateToolStatus, and Run picks
 * the work by command index: 0 saves, 1 loads. Saving asks for the file, builds the whole program
 * in memory, takes back what the computing changed in the drawing, and only then writes. The last
 * path is kept in the settings as the start of the next save.
 */
#include "NcProgramFilesObj.h"

#include <filesystem>
#include <iterator>
#include <mutex>

#include "Application.h"
#include "Drawing.h"
#include "FileDialogs.h"
#include "Files.h"
#include "GCGenerator.h"
#include "Lingo.h"
#include "LoadWizard.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "Palette.h"
#include "Paths.h"
#include "ProgramFileTypes.h"
#include "ProgramFilesText.h"
#include "ProgramText.h"
#include "Settings.h"
#include "Tools.h"

namespace progfiles {

namespace fs = std::filesystem;
using com::Variant;

namespace {

// Numbers 201 to 205 and 206 to 210 are two blocks in the same order, which GetToolInfo reaches by
// arithmetic, so they must stay together. String 231 also serves the machine page as the key for
// finding the CNC setup tool. Placeholders must fit the FormatText overload used: %s for a string,
// %d for a number.
constexpr lingo::Entry kStrings[] = {
    {101, "Kelvor CAM G-code file utility"},
    {201, "&CAM|&G-code|Sa&ve"},
    {202, "Sa&ve"},
    {203, "CAMDNC"},
    {204, "Save G-code to a file"},
    {205, "Save G-code"},
    {206, "&CAM|&G-code|L&oad"},
    {207, "L&oad"},
    {208, "CAMDNC"},
    {209, "Load G-code from a file"},
    {210, "Load G-code"},
    {211, "G-code Load Setup"},
    {212, "Load Setup - List of tools required for this G-program."},
    {213, "Load Setup - Run Tool Setup"},
    {214, "Load Setup - List of files"},
    {215, "Load Setup - Browse Files"},
    {216, "Select file to load"},
    {218, "Select Machine"},
    {219, "Run CNC Setup"},
    {220, "Edit G-Program"},
    {222, "Current CNC machine"},
    {223, "Result status"},
    {224, "Are you sure you want to save the file?"},
    {225, "Rapid Z Plane must be more than Clear Z Plane."},
    {226, "Clear Z Plane must be more than Z Top."},
    {227, "Clear Z Plane must be less than Rapid Z Plane."},
    {228, "Z Top must be less than Clear Z Plane."},
    {229, "Warning."},
    {230, "File \"%s\"\n cannot be created."},
    {231, "&CAM|&Settings|   &CNC Setup"},
    {232, "GCP TAP TXT NGC NC - All G-Code^*.GCP;*.TAP;*.TXT;*.NGC;*.NC^All files (*.*)^*.*^^"},
    {233, "Open G-Code File"},
    {234, "&CAM|&Settings|   &Tool Set Setup"},
    {235, "Open File"},
    {236, "CNC Setup"},
    {237, "Tools Setup"},
    {238, "Initial Parameters"},
    {239, "Finish"},
    {240, "Offset system"},
    {241, "Help"},
    {242, "&Help"},
    {243, "Tool#"},
    {244, "Function"},
    {245, "Description"},
    {246, "Status"},
    {247, "Absent"},
    {248, "OK"},
    {249, "Not OK"},
    {250, "T%d"},
    {251, "G-Code text files(*.txt)|*.txt|All files(*.*)|*.*||"},
    {252, "G-code could not be generated:"},
    {253, "The program file is too large to load (%d MB; the limit is 64 MB)."},
    {254, "The program could not be executed in full: the job is left as it was."},
    {255, "The job has no operations: \"%s\" holds only the start and the end of a program."},
};

// Sets the rows of the arrays in GetToolInfo and its loop. A third command would look for its
// texts from 201 + 5 * 2 = 211 on, and those numbers are taken.
constexpr int32_t kCommands = 2;

settings::Profile OwnProfile() {
  return settings::Profile(kComponent);
}

}  // namespace

// The table is registered on the first request, once even if several threads ask together, so
// callers need no set-up before using a string.
std::string Text(int id) {
  static std::once_flag once;
  std::call_once(once, [] { lingo::RegisterStrings(kComponent, kStrings, std::size(kStrings)); });
  return lingo::LoadLangString(kComponent, id);
}

std::string FormatText(int id, const std::string& argument) {
  return lingo::Format(Text(id), argument);
}

std::string FormatText(int id, long long argument) {
  return lingo::Format(Text(id), argument);
}

// Splits a filter list into label and pattern pairs. Text after the last separator is dropped, so
// a list must end with one, and an empty label ends the list. String 232 with '^' gives five
// parts, the fifth of them empty, and so two pairs.
std::vector<std::pair<std::string, std::string>> FilterPairs(const std::string& text,
                                                             char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  std::vector<std::pair<std::string, std::string>> out;
  for (size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2)
    out.emplace_back(parts[i], parts[i + 1]);
  return out;
}

// Undoes the ReplaceSpace applied by RememberPath; the two must change together, or stored paths
// come back altered.
std::string RememberedPath() {
  return settings::RestoreSpace(OwnProfile().GetString(kCommonSection, kPathEntry));
}

void RememberPath(const std::string& path) {
  OwnProfile().WriteString(kCommonSection, kPathEntry, settings::ReplaceSpace(path));
}

std::string DefaultProgramFolder() {
  return common::GetUserCAMFolder("GPrograms");
}

// An existing folder is returned whole, even with a dot in its name. Otherwise a dot in the last
// part marks a file: "/nc/part.tap" gives "/nc", "part.tap" gives an empty string, and "/nc/part"
// is returned unchanged as a folder. The error code overload keeps a bad path from throwing.
std::string FolderOfPath(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return path;
  size_t slash = path.rfind('/');
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  if (last.find('.') != std::string::npos)
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
  return path;
}

std::string NcProgramFilesObj::Description() {
  return Text(101);
}

int32_t NcProgramFilesObj::GetToolInfo(Variant& CommandNames, Variant& MenuCaptions,
                                       Variant& StatusPrompts, Variant& ToolTips, Variant& Enabled,
                                       Variant& WantsUpdates) {
  CommandNames = Variant::Array2(kCommands, 1);
  MenuCaptions = Variant::Array2(kCommands, 2);
  StatusPrompts = Variant::Array2(kCommands, 1);
  ToolTips = Variant::Array2(kCommands, 1);
  Enabled = Variant::Array2(kCommands, 1);
  WantsUpdates = Variant::Array2(kCommands, 1);
  for (int32_t i = 0; i < kCommands; ++i) {
    // The second command has i = 1 and base 206, so its texts are 206 to 210: name, two captions,
    // prompt and tool tip.
    int32_t base = 201 + 5 * i;
    CommandNames.At(i, 0) = Variant(Text(base));
    MenuCaptions.At(i, 0) = Variant(Text(base + 1));
    MenuCaptions.At(i, 1) = Variant(Text(base + 2));
    StatusPrompts.At(i, 0) = Variant(Text(base + 3));
    ToolTips.At(i, 0) = Variant(Text(base + 4));
    Enabled.At(i, 0) = Variant(int32_t{1});
    WantsUpdates.At(i, 0) = Variant(int32_t{1});
  }
  return kCommands;
}

// Saving is enabled at all times. Loading needs a job store with a first part and a control kind
// of 0. Each path that does not throw returns true; the answer itself is in Enabled.
bool NcProgramFilesObj::UpdateToolStatus(const std::shared_ptr<host::Tool>& tool, bool& Enabled,
                                         bool& Checked) {
  if (!tool) throw com::ComError(com::E_POINTER, "no tool", kProgId);
  Checked = false;
  if (tool->CommandIndex() == 0) {
    Enabled = true;
    return true;
  }
  Enabled = false;
  auto store = ncpostgen::JobStoreRoot();
  if (!store) return true;
  if (store->GetPartsCount() <= 0 || !store->GetPartByInd(0)) return true;
  Variant kind = store->GetPropertyByName("CAM_CNCControlKind");
  // A job that has no kind stored counts as kind 0.
  Enabled = kind.IsEmpty() || kind.ToI4() == 0;
  return true;
}

// True means only that the command was handled: neither a cancelled dialog nor a failed save is
// passed on, and an unknown index does nothing.
bool NcProgramFilesObj::Run(const std::shared_ptr<host::Tool>& tool) {
  if (!tool) throw com::ComError(com::E_POINTER, "no tool", kProgId);
  if (tool->CommandIndex() == 0)
    SaveJobProgram();
  else if (tool->CommandIndex() == 1)
    RunLoadWizard(tool->Application());
  return true;
}

// Large picks picture 301 at 24 pixels, otherwise 300 at 16. Mono makes no difference.
std::optional<host::Picture> NcProgramFilesObj::GetPicture(bool Large, bool Mono) {
  return host::Picture{kComponent, Large ? 301 : 300, Large ? 24 : 16};
}

// True only when the file was written. Cancelling the dialog returns before anything is computed
// or remembered.
bool SaveJobProgram() {
  std::string stored = RememberedPath();
  if (stored.empty()) stored = DefaultProgramFolder();
  ui::FileDialogRequest request;
  const std::string control = ncpostgen::JobControl(ncpostgen::JobStoreRoot());
  request.filters = ncpostgen::ProgramFileFilters(control);
  request.defaultExtension = ncpostgen::ProgramFileExtension(control);
  request.confirmOverwrite = true;
  request.folder = FolderOfPath(stored);
  // They differ when the stored path names a file, which is then offered as the name. For a stored
  // folder the name stays empty.
  if (stored != request.folder) request.initialName = stored;
  std::optional<std::string> chosen = ui::AskSaveFile(std::move(request));
  if (!chosen) return false;

  // The whole program is built before the file is touched: a program that cannot be
  // built in full is never written in part. It is built as `kcam gcode` builds it, each
  // operation computed again first: the same checks refuse the same values, and a program
  // written is the program the command line writes of the saved drawing.
  ncpostgen::RegeneratedJobGCode program;
  int32_t operations = 0;
  // Writing the program is no edit of the drawing: what computing the operations changes
  // (toolpaths, the part's removed material) is taken back once the program is built, and
  // the drawing keeps its changed mark.
  const auto drawing = host::Application::Instance()->ActiveDrawing();
  // Declared before the undo record and so destroyed after it, which means the mark is still being
  // kept while the changes are reverted.
  const host::KeepModifiedMark unchanged(drawing);
  // A record is started only if there is a drawing and none is open on it; otherwise computing is
  // null and nothing is reverted below.
  const auto computing = drawing && !drawing->IsUndoRecordOpen() ? drawing->StartUndoRecord("G-Code") : nullptr;
  // An exception is turned into program.error, so the revert below is reached on failure as well.
  try {
    auto generator =
        com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
    const auto store = ncpostgen::JobStoreRoot();
    if (store) operations = store->GetBlockSetsCount();
    // A job whose control names a code system that is not here gets no program for another.
    if (auto refused = ncpostgen::JobCodeSystemRefusal(generator))
      program.error = *refused;
    else
      program = ncpostgen::BuildRegeneratedJobGCode(store, generator, false);
  } catch (const std::exception& e) {
    program.ok = false;
    program.error = e.what();
  }
  // Comes before the message boxes and the write, so the drawing is already restored while the
  // user reads a message.
  if (computing) computing->Revert();
  bool written = false;
  if (!program.ok) {
    std::string why;
    for (const auto& reason : program.reasons) why += reason + "\n";
    ui::MessageBox(Text(252) + "\n" + why + program.error, kAppName, ui::Buttons::OK, ui::Icon::Error);
  } else {
    // The result holds a reason only when the write failed; an empty one means success.
    if (auto reason = WriteProgramFile(*chosen, program.text))
      ui::MessageBox(FormatText(230, *chosen) + "\n" + *reason, kAppName, ui::Buttons::OK,
                     ui::Icon::Error);
    else
      written = true;
  }
  // A program without operations is written all the same, and the user hears why it is bare.
  if (written && operations == 0)
    ui::MessageBox(FormatText(255, *chosen), kAppName, ui::Buttons::OK, ui::Icon::Information);
  if (written)
    if (hostwin::IPaletteHost* window = hostwin::PaletteHost()) window->ReportStatus(ncpostgen::SavedReport(*chosen));
  // Remembered even if building or writing failed, so the next attempt starts from the same file.
  RememberPath(*chosen);
  return written;
}

// The job store and the generator come first, since this tool's commands create and use them. The
// class is then made known to the factory, and last its id is given to the host.
void RegisterNcProgramFiles() {
  jobstore::RegisterNcJobStore();
  ncpostgen::RegisterNcPostGen();
  com::ObjectFactory::Instance().Register<NcProgramFilesObj>(kProgId, kClsid,
                                                             {kVersionIndependentProgId});
  host::RegisterToolClass(kProgId);
}

}  // namespace progfiles
