#pragma once
// Help of the CAM commands: the table that ties each CAM menu command to its help context
// and topic, the opening of a topic, and the decisions of the help router that the host
// asks before its own help runs.
#include <cstdint>
#include <string>

namespace opdialogs {

// Opens a topic ("page#anchor"), or without one the topic of the first row holding the
// context. Answers the help viewer's result: 0 when nothing was shown.
int ShowHelpTopic(int32_t context, const std::string& topic = {});
// The topic and number ShowHelpTopic would open, without opening it ("" when none).
std::string HelpTopicOf(int32_t context, const std::string& topic, int32_t* number = nullptr);

// Fills the host command ids of the table from the host's registered tools (again each
// time the router is asked, so tools loaded later count too).
void RegisterCommandHelpIds();
// Forgets them (a host that goes away).
void ClearCommandHelpIds();
bool IsCamCommand(int32_t id);
bool IsCamHelpContext(int32_t context);
// The context of the last row holding the host command id; 0 for none (and for id 0).
int32_t GetCommandHelpContext(int32_t id);
// The topic of the first row holding the id; empty for none.
std::string GetCommandHelpTopic(int32_t id);
// The help of the running CAM command, whose hook number is its host tool's id or, for the
// commands that hook with it, its help context: the row's context and topic (the topic
// empty when the number is neither).
int32_t RunningCommandHelp(int32_t running, std::string& topic);

// What asks for help, as the host tells the router.
struct HelpRequest {
  enum class Kind { Key, Menu, WhatsThis } kind = Kind::Key;
  // F1 on a menu entry: the entry's host command id.
  int32_t commandId = 0;
  // What's This: the help id found under the click (-1: none, the host's default help).
  int32_t helpId = 0;
  // The window where the key or click happened: whether it is the drawing view, and its
  // title (or that of its nearest titled ancestor).
  bool inView = false;
  bool inToolbarEdit = false;
  std::string windowTitle;
};
// Whether a window belongs to CAM, and the topic it brings.
bool IsCamWindow(const HelpRequest& where, std::string* topic);
// The router: answers true when it opened our help (the host's own help then stays out).
bool RouteHelp(const HelpRequest& request);
// Asks the host window to enter its What's This mode; the click that ends it comes back
// to the router. False without a host.
bool RunContextHelpMode();

}  // namespace opdialogs
