/*
 * Ties CAM commands to their help contexts and manual pages, and decides which help requests are
 * answered here and which are left to the host. A fixed table holds menu path, context and topic;
 * a second array of the same length holds the host's command id for each row, and lookups by id
 * read the two side by side. RouteHelp takes a request, works out the help of the running command,
 * which also refreshes the ids, and then acts by the kind of request. Its false result means the
 * request was not handled here.
 */
#include "HelpRouting.h"

#include <array>

#include "Application.h"
#include "Help.h"
#include "NcOpDialogs.h"
#include "OpDialogsTexts.h"
#include "StoreAccess.h"

namespace opdialogs {

namespace {

// Several rows may share a context, as the DNC rows share 1017; such rows also share their topic,
// so a search by context may stop at the first.
struct HelpRow {
  int32_t menuPath;  // string of the menu path, 0 for none
  int32_t context;
  const char* topic;
};

constexpr const char* kSetup = "WFC-ch03NcOpDialogs/WFC-ch03NcOpDialogs.htm#XREF_CAM_Setup";
constexpr const char* kDnc = "WFC-ch05Toolpaths/WFC-ch05Toolpaths.htm#XREF_DNC";
constexpr const char* kDrilling =
    "WFC-ch04Machining/WFC-ch04Machining.htm#XREF_Drilling_Procedures";
constexpr const char* kTapping =
    "WFC-ch04Machining/WFC-ch04Machining.htm#XREF_Tapping_and_Tapping_Head";
constexpr const char* kMilling = "WFC-ch04Machining/WFC-ch04Machining.htm#XREF_Milling_Procedures";

// Row 32 carries the chain-offset sheet's context, so its help opens its page.
constexpr std::array<HelpRow, 42> kRows = {{
    {57407, 1010, kSetup},
    {57408, 1010, kSetup},
    {0, 1028, "WFC-ch03NcOpDialogs/WFC-ch03NcOpDialogs.htm#XREF_General"},
    {57409, 1030, "WFC-ch03NcOpDialogs/WFC-ch03NcOpDialogs.htm#XREF_Machine"},
    {57410, 1027, "WFC-ch03NcOpDialogs/WFC-ch03NcOpDialogs.htm#XREF_G-Code_Setup"},
    {57411, 1054, "WFC-ch03NcOpDialogs/WFC-ch03NcOpDialogs.htm#XREF_Tools_Setup"},
    {57412, 1041, "WFC-ch03NcOpDialogs/WFC-ch03NcOpDialogs.htm#XREF_Part"},
    {57413, 1003, "WFC-ch03NcOpDialogs/WFC-ch03NcOpDialogs.htm#XREF_3D_Modeling_Setup"},
    {57414, 1017, kDnc},
    {57415, 1017, kDnc},
    {57416, 1017, kDnc},
    {57417, 1017, kDnc},
    {57418, 1008, "WFC-ch05Toolpaths/WFC-ch05Toolpaths.htm#XREF_Saving_G-Code"},
    {57419, 1015, "WFC-ch05Toolpaths/WFC-ch05Toolpaths.htm#XREF_Loading_G-Code"},
    {57420, 1019, kDrilling},
    {57421, 1048, kTapping},
    {57422, 1020, kDrilling},
    {57423, 1049, kMilling},
    {57424, 1006, kMilling},
    {57425, 1048, kTapping},
    {57426, 1005, "WFC-ch04Machining/WFC-ch04Machining.htm#XREF_Milling"},
    {57427, 1047, "WFC-ch05Toolpaths/WFC-ch05Toolpaths.htm#XREF_Simulating_Procedures"},
    {57428, 1007, "WFC-ch04Machining/WFC-ch04Machining.htm#XREF_Side"},
    {57429, 1014, "WFC-ch03NcOpDialogs/WFC-ch03NcOpDialogs.htm#XREF_Contour_by_Join_Polyline"},
    {57430, 1018, "WFC-ch03NcOpDialogs/WFC-ch03NcOpDialogs.htm#XREF_Direction_and"},
    {57431, 1053, "WFC-ch04Machining/WFC-ch04Machining.htm#XREF_Tool_Move_Procedures"},
    {57432, 1038, "WFC-ch03NcOpDialogs/WFC-ch03NcOpDialogs.htm#XREF_Offset_Contours"},
    {57433, 1001, "WFC-ch03NcOpDialogs/WFC-ch03NcOpDialogs.htm#XREF_Add_Lead_In_Lead_Out"},
    {57434, 1013, "WFC-ch03NcOpDialogs/WFC-ch03NcOpDialogs.htm#XREF_Chain_Contours"},
    {57435, 1011, "WFC-ch04Machining/WFC-ch04Machining.htm#XREF_Copying_and_Moving"},
    {57436, 0, "WFC-ch05Toolpaths/WFC-ch05Toolpaths.htm#XREF_Getting_G-Code"},
    {57437, 1009, "WFC-ch04Machining/WFC-ch04Machining.htm#XREF_Milling_Thread"},
    {57438, 1032, "WFC-ch04Machining/WFC-ch04Machining.htm#XREF_Chain_Offset"},
    {57439, 1004, "WFC-ch03NcOpDialogs/WFC-ch03NcOpDialogs.htm#XREF_Contour_by_Pick"},
    {57440, 1012, "WFC-ch03NcOpDialogs/WFC-ch03NcOpDialogs.htm#XREF_CNC_Setup"},
    {57441, 1055, "WFC-ch04Machining/WFC-ch04Machining.htm#Turning"},
    {57442, 1056, "WFC-ch04Machining/WFC-ch04Machining.htm#Groove"},
    {57443, 1057, "WFC-ch04Machining/WFC-ch04Machining.htm#Part-off"},
    {57444, 1058, "WFC-ch04Machining/WFC-ch04Machining.htm#Drilling"},
    {57445, 1059, "WFC-ch04Machining/WFC-ch04Machining.htm#treading"},
    {57446, 1060, "WFC-ch03NcOpDialogs/WFC-ch03NcOpDialogs.htm#XREF_Creating_Lathe_Contours"},
    {57447, 1061, "WFC-ch03NcOpDialogs/WFC-ch03NcOpDialogs.htm#XREF_Editing_Lathe_Contours"},
}};

// The host command ids of the rows, filled at run time (0: no command).
std::array<int32_t, kRows.size()>& Ids() {
  // Slot i belongs to row i of kRows. The slots start at 0 and stay so until
  // RegisterCommandHelpIds has run.
  static std::array<int32_t, kRows.size()> ids{};
  return ids;
}

}  // namespace

// A topic passed in wins over the context and sets the number to 0. Otherwise the first row with
// the context gives the page: 1019 yields the drilling topic and the number 19. Without a match
// the result is empty and the number is left untouched, so the caller must set it beforehand.
std::string HelpTopicOf(int32_t context, const std::string& topic, int32_t* number) {
  if (!topic.empty()) {
    if (number) *number = 0;
    return topic;
  }
  for (const auto& row : kRows)
    if (row.context == context) {
      if (number) *number = context - 1000;
      return row.topic;
    }
  return {};
}

int ShowHelpTopic(int32_t context, const std::string& topic) {
  int32_t number = 0;
  const std::string page = HelpTopicOf(context, topic, &number);
  // Returns 0 when there is no page to show, otherwise what the help call returns.
  if (page.empty()) return 0;
  return common::CHtmlHelpAPI().HtmlHelpShow(nullptr, nullptr, page.c_str(), number);
}

void RegisterCommandHelpIds() {
  auto app = ModuleApplication();
  if (!app) return;
  // A command not found answers 0: it keeps no help ID of its own.
  auto& tools = app->Tools();
  // Commands are found by their menu path text, so the strings must match the host's menu. Each
  // run overwrites the earlier ids, which makes repeated calls harmless; a row without a path
  // keeps 0.
  for (size_t i = 0; i < kRows.size(); ++i) {
    if (kRows[i].menuPath == 0) continue;
    Ids()[i] = tools.FindToolID(Text(kRows[i].menuPath));
  }
}

void ClearCommandHelpIds() {
  // From here on no id counts as a CAM command until the ids are registered again, which the next
  // RouteHelp call does through RunningCommandHelp.
  Ids().fill(0);
}

bool IsCamCommand(int32_t id) {
  // Rows without a command hold 0, so without this test an id of 0 would match them. The two
  // lookups by id below start with the same test.
  if (id == 0) return false;
  for (int32_t v : Ids())
    if (v == id) return true;
  return false;
}

bool IsCamHelpContext(int32_t context) {
  // Searches the fixed table and not the ids, so the answer does not depend on registration.
  for (const auto& row : kRows)
    if (row.context == context) return true;
  return false;
}

int32_t GetCommandHelpContext(int32_t id) {
  int32_t context = 0;
  if (id == 0) return 0;
  // The loop runs to the end, so the last matching row would decide if two rows had the same id.
  for (size_t i = 0; i < kRows.size(); ++i)
    if (Ids()[i] == id) context = kRows[i].context;
  return context;
}

std::string GetCommandHelpTopic(int32_t id) {
  if (id == 0) return {};
  for (size_t i = 0; i < kRows.size(); ++i)
    if (Ids()[i] == id && *kRows[i].topic) return kRows[i].topic;
  return {};
}

// The number may be a host command id or a help context itself. It is tried as an id first; if no
// row has that id, 1019 for example is taken as the context of drilling and returned with its
// topic.
int32_t RunningCommandHelp(int32_t running, std::string& topic) {
  // Tools the host loaded after this one are known by the time help is asked.
  RegisterCommandHelpIds();
  topic = GetCommandHelpTopic(running);
  if (!topic.empty()) return GetCommandHelpContext(running);
  if (running != 0 && IsCamHelpContext(running)) {
    topic = HelpTopicOf(running, {});
    return running;
  }
  return 0;
}

// True with an empty topic means that the place belongs to CAM but has no page of its own, as in
// the view or during toolbar editing. The topic pointer may be null.
bool IsCamWindow(const HelpRequest& where, std::string* topic) {
  if (topic) topic->clear();
  if (where.inView) return true;
  if (where.windowTitle == "CAM") {
    if (topic) *topic = "WFC-ch03NcOpDialogs/The_CAM_Palette.htm";
    return true;
  }
  if (where.windowTitle == Text(57454)) {
    if (topic) *topic = "WFC-ch05Toolpaths/DNC.htm";
    return true;
  }
  if (where.windowTitle == Text(57455)) {
    if (topic) *topic = "WFC-ch03NcOpDialogs/CAM_Toolbars.htm";
    return true;
  }
  return where.inToolbarEdit;
}

bool RouteHelp(const HelpRequest& request) {
  const int32_t current = CurrentCamCommandId();
  std::string runningTopic;
  // This must come before the switch: it registers the command ids that IsCamCommand checks for a
  // menu request.
  const int32_t runningContext = RunningCommandHelp(current, runningTopic);
  switch (request.kind) {
    case HelpRequest::Kind::Menu:
      // F1 on a highlighted menu entry: ours only for the CAM commands.
      if (!IsCamCommand(request.commandId)) return false;
      // A CAM command's topic is not empty, so it decides the page and the context number is not
      // passed on.
      ShowHelpTopic(GetCommandHelpContext(request.commandId),
                    GetCommandHelpTopic(request.commandId));
      return true;
    case HelpRequest::Kind::Key: {
      std::string topic;
      if (!IsCamWindow(request, &topic)) return false;
      // A running CAM command's help comes first; else the window's own topic.
      if (current != 0) {
        ShowHelpTopic(runningContext, runningTopic);
        return true;
      }
      // A press in the view with no command running ends here and goes to the host.
      if (topic.empty()) return false;
      ShowHelpTopic(0, topic);
      return true;
    }
    case HelpRequest::Kind::WhatsThis: {
      // Nothing under the click has a help id: the host's default help.
      if (request.helpId == -1) return false;
      std::string topic;
      if (!IsCamWindow(request, &topic)) return false;
      const int32_t context = runningContext;
      std::string page;
      // The two titled windows bring their own page here, and for the second it is another one
      // than F1 shows. Elsewhere the page stays empty, and ShowHelpTopic finds it by the running
      // command's context.
      if (request.windowTitle == Text(57454)) page = "WFC-ch05Toolpaths/DNC.htm";
      if (request.windowTitle == Text(57455)) page = "WFC-ch03NcOpDialogs/CAM_Setup.htm";
      if (!IsCamHelpContext(context)) return false;
      ShowHelpTopic(context, page);
      return true;
    }
  }
  return false;
}

bool RunContextHelpMode() {
  auto app = ModuleApplication();
  auto* ui = app ? app->HostUi() : nullptr;
  // False tells the caller that there is no application or no user interface to switch into help
  // mode.
  if (!ui) return false;
  ui->OnContextHelpMode();
  return true;
}

}  // namespace opdialogs
