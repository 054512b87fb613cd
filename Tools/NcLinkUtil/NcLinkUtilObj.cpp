/*
 * Offers four commands to the host and, for the one picked, asks for a file and starts the sender
 * program on it. GetToolInfo describes the commands by index; Run takes that index back from the
 * tool and passes it to RunCommand, which goes from stored path to file dialog to launcher. The
 * index ties everything together: it selects a block of five string ids, an entry in the job table
 * and the dialog to open. User-visible text goes through Text, which registers the string table
 * before its first lookup.
 */
#include "NcLinkUtilObj.h"

#include <filesystem>
#include <iterator>
#include <mutex>

#include "Application.h"
#include "CamFolders.h"
#include "FileDialogs.h"
#include "Files.h"
#include "Lingo.h"
#include "MessageSink.h"
#include "ObjectFactory.h"
#include "Paths.h"
#include "ProcessLauncher.h"
#include "Settings.h"
#include "Tools.h"

namespace nclink {

namespace fs = std::filesystem;
using com::Variant;

namespace {

constexpr const char* kComponent = "NcLinkUtil";
// Ids 201 to 220 form four blocks of five, one per command in index order: name, two captions,
// prompt, tooltip. GetToolInfo computes these ids, so a new entry inside a block would shift the
// texts of the commands after it.
constexpr lingo::Entry kStrings[] = {
    {101, "Kelvor CAM DNC utility"},
    {201, "&CAM|&G-code|&Send from file (RS232)"},
    {202, "&Send from file (RS232)"},
    {203, "CAMDNC"},
    {204, "Send G-code from file to CNC controller (RS232)"},
    {205, "Send G-code from file"},
    {206, "&CAM|&G-code|&Receive to file (RS232)"},
    {207, "&Receive to file (RS232)"},
    {208, "CAMDNC"},
    {209, "Receive G-code from CNC controller to file (RS232)"},
    {210, "Receive G-code to file"},
    {211, "&CAM|&G-code|Se&nd from file in binary mode (RS232)"},
    {212, "Se&nd from file in binary mode (RS232)"},
    {213, "CAMDNC"},
    {214, "Send G-code from file in binary mode to CNC controller (RS232)"},
    {215, "Send G-code from file (bin)"},
    {216, "&CAM|&G-code|Re&ceive to file in binary mode (RS232)"},
    {217, "Re&ceive to file in binary mode (RS232)"},
    {218, "CAMDNC"},
    {219, "Receive G-code from CNC controller to file in binary mode (RS232)"},
    {220, "Receive G-code to file (bin)"},
    {221, "G-Code text files(*.txt)|*.txt|All files(*.*)|*.*||"},
    {222, "Send G-code From File ..."},
    {223, "Receive G-code To File ..."},
    {224, "The DNC sender could not be started:"},
    {225, "The DNC sender cannot take a file whose path holds \"|\":"},
};

constexpr int32_t kCommands = 4;
// Indexed by command; the number goes before the bar in the sender's argument. Command 2 with
// /a/b.txt gives "5|/a/b.txt".
constexpr int32_t kJobs[kCommands] = {1, 2, 5, 6};
constexpr const char* kSection = ".\\Common";
constexpr const char* kEntry = "strGCodeFilePath";

std::string Text(int32_t id) {
  static std::once_flag once;
  // Registration waits for the first lookup and happens once, even when several threads ask at the
  // same time.
  std::call_once(once, [] { lingo::RegisterStrings(kComponent, kStrings, std::size(kStrings)); });
  return lingo::LoadLangString(kComponent, id);
}

// The filter text "label|pattern|label|pattern||" as pairs. The patterns match either
// case, as the user's files come from machines that write upper-case names.
std::vector<std::pair<std::string, std::string>> Filters(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Only text that ends in a bar becomes a part, so anything after the last bar is dropped. The
  // doubled bar at the end yields one empty part.
  for (size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
    parts.push_back(text.substr(start, bar - start));
  std::vector<std::pair<std::string, std::string>> out;
  // Stops at an empty label or a label without a pattern. String 221 splits into five parts, the
  // last one empty, and gives two pairs.
  for (size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2)
    out.emplace_back(parts[i], parts[i + 1]);
  return out;
}

void Refuse(const std::string& text) {
  ui::MessageBox(text, Text(101), ui::Buttons::OK, ui::Icon::Error);
}

}  // namespace

std::string CNcLinkUtilObj::Description() {
  return Text(101);
}

int32_t CNcLinkUtilObj::GetToolInfo(Variant& CommandNames, Variant& MenuCaptions,
                                    Variant& StatusPrompts, Variant& ToolTips, Variant& Enabled,
                                    Variant& WantsUpdates) {
  CommandNames = Variant::Array2(kCommands, 1);
  MenuCaptions = Variant::Array2(kCommands, 2);
  StatusPrompts = Variant::Array2(kCommands, 1);
  ToolTips = Variant::Array2(kCommands, 1);
  Enabled = Variant::Array2(kCommands, 1);
  WantsUpdates = Variant::Array2(kCommands, 1);
  for (int32_t i = 0; i < kCommands; ++i) {
    // For i = 2 the base is 211: name 211, captions 212 and 213, prompt 214, tooltip 215.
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

// Registers the button images under the ids that GetPicture hands out. Without a tool or
// application it skips this and still reports success.
bool CNcLinkUtilObj::Initialize(const std::shared_ptr<host::Tool>& tool) {
  if (auto app = tool ? tool->Application() : nullptr) {
    app->Windows().RegisterPictureImage(kComponent, kSmallButtons,
                                        files::CamRead("Pictures/NcLinkUtil16.png").string());
    app->Windows().RegisterPictureImage(kComponent, kLargeButtons,
                                        files::CamRead("Pictures/NcLinkUtil24.png").string());
  }
  return true;
}

std::optional<host::Picture> CNcLinkUtilObj::GetPicture(bool Large, bool) {
  return host::Picture{kComponent, Large ? kLargeButtons : kSmallButtons, Large ? 24 : 16};
}

bool CNcLinkUtilObj::Run(const std::shared_ptr<host::Tool>& tool) {
  if (!tool) throw com::ComError(com::E_POINTER, "no tool", kLinkProgId);
  return RunCommand(tool->CommandIndex());
}

// Returns true only when the sender was started; a bad index, a cancelled dialog, a refused path
// and a failed start all give false.
bool CNcLinkUtilObj::RunCommand(int32_t index) {
  if (index < 0 || index >= kCommands) return false;
  settings::Profile profile(kComponent);
  std::string stored = settings::RestoreSpace(profile.GetString(kSection, kEntry));
  if (stored.empty()) stored = common::GetUserCAMFolder("GPrograms");

  ui::FileDialogRequest request;
  request.filters = Filters(Text(221));
  request.defaultExtension = "txt";
  request.confirmOverwrite = true;
  std::error_code ec;
  // The error code overload keeps a missing or unreadable path from throwing; such a path is then
  // treated as a folder.
  bool namesFile = fs::is_regular_file(stored, ec);
  request.folder = namesFile ? common::GetPath(stored) : stored;
  if (namesFile) request.initialName = stored;
  // Even indexes send and odd ones receive, so sending opens an existing file while receiving asks
  // for a name to save under.
  bool send = index == 0 || index == 2;
  request.title = Text(send ? 222 : 223);
  std::optional<std::string> chosen =
      send ? ui::AskOpenFile(std::move(request)) : ui::AskSaveFile(std::move(request));
  if (!chosen) return false;

  // The value read is written back, not the chosen path.
  auto writeSetting = [&] {
    profile.WriteString(kSection, kEntry, settings::ReplaceSpace(stored));
  };
  // The sender splits its argument at "|": such a path would send another file.
  if (chosen->find('|') != std::string::npos) {
    Refuse(Text(225) + "\n" + *chosen);
    return false;
  }
  std::string program = FindSender();
  std::optional<std::string> failure;
  if (!fs::is_regular_file(program, ec))
    failure = "the program does not exist";
  else
    failure = CurrentLauncher()->Start(program, {std::to_string(kJobs[index]) + "|" + *chosen},
                                       fs::path(*chosen).parent_path().string());
  // Runs whether or not the start succeeded, and before the error box. A cancelled dialog or a
  // path with a bar has already returned, leaving the setting untouched.
  writeSetting();
  if (failure) {
    Refuse(Text(224) + "\n" + program + "\n" + *failure);
    return false;
  }
  return true;
}

void RegisterNcLinkUtil() {
  com::ObjectFactory::Instance().Register<CNcLinkUtilObj>(kLinkProgId, kLinkClsid,
                                                          {"NcLinkUtil.CNcLinkUtilObj"});
  host::RegisterToolClass(kLinkProgId);
}

}  // namespace nclink
