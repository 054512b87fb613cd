// Help: the command table, the opening of topics and the routing of F1 and What's This.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWhatsThis>

#include "Fixture.h"
#include "HelpRouter.h"
#include "HelpRouting.h"
#include "HostWindow.h"
#include "OpDialogsTexts.h"
#include "RecordingTool.h"
#include "ScriptedHost.h"
#include "SetupSheet.h"
#include "UrlRecorder.h"

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace opdialogs::test {
namespace {

// Checks which help page opens for a help context, a host command id or a window, and that the
// host's own help gets its turn when none of ours opens. The tests put stub pages into a scoped
// help folder, trigger help through the free functions, the router, a scripted host or real Qt
// widgets, and then compare what the URL recorder caught. The running command is set through the
// keyboard hook, and command ids come from the host's tool list. Hook, module application and id
// table are reset at the end of the tests that set them. A last test reads the shipped help
// itself.
const char* const kPages[] = {"WFC-ch04Machining/WFC-ch04Machining.htm",
                              "WFC-ch05Toolpaths/WFC-ch05Toolpaths.htm",
                              "WFC-ch03NcOpDialogs/WFC-ch03NcOpDialogs.htm",
                              "WFC-ch03NcOpDialogs/The_CAM_Palette.htm",
                              "WFC-ch03NcOpDialogs/CAM_Setup.htm",
                              "WFC-ch01Intro/WFC-ch01Intro.htm",
                              "A/b.htm#c",
                              "index.html"};

// The host's drilling command, whose help context is 1019, and the topic it opens.
std::shared_ptr<host::testing::RecordingTool> DrillCommand() {
  return std::make_shared<host::testing::RecordingTool>(
      host::testing::OneCommand("&CAM|&Functions|&Drilling", "&Drilling", "Drill", "1019"));
}
// The page stands before the '#' and the anchor behind it. The missing-page test looks for the
// page alone and for this whole string in the message.
const char* const kDrillingTopic =
    "WFC-ch04Machining/WFC-ch04Machining.htm#XREF_Drilling_Procedures";

// Adds a help folder and a recorder of opened pages to the dialogs fixture. An expected "" from
// urls_.Last() stands for no page opened since the last clear.
class HelpTest : public DialogsTest {
 protected:
  // home_ is a member, so it exists before this body runs. gtest builds a new fixture for each
  // test, so the pages are added again after the test that deletes one.
  HelpTest() {
    for (const char* p : kPages) home_.AddHelpPage(p);
  }
  // Gives the keyboard hook to `command` (none: unhooks) and forgets the pages opened so far.
  void Hook(CCNcOpDialogs& o, const std::shared_ptr<com::Object>& command, int32_t id) {
    // A failed ASSERT leaves only this helper, not the test. The table-driven tests therefore wrap
    // the call in ASSERT_NO_FATAL_FAILURE.
    if (command)
      ASSERT_EQ(o.SetKeyboardHook(command, id), com::S_OK);
    else
      o.SetKeyboardHook(nullptr, 0);
    // Clearing here lets a case table check "nothing opened" for the current case, without pages
    // left by the one before.
    urls_.opened.clear();
  }
  // A drawing, the drilling command loaded in the host, and the dialogs object initialized
  // on a tool of its own.
  void LoadDrillAndDialogs(std::shared_ptr<host::testing::RecordingTool>& drill,
                           std::shared_ptr<CCNcOpDialogs>& o, std::shared_ptr<host::Tool>& tool) {
    NewDrawing();
    drill = DrillCommand();
    ASSERT_EQ(app_->Tools().Load(drill, "drill"), 1);
    o = com::ObjectFactory::Instance().CreateAs<CCNcOpDialogs>(kProgId);
    tool = std::make_shared<host::Tool>(app_, 1, 0, host::CommandInfo{}, o);
    // As in Hook, a failure returns to the caller, which has to look at HasFatalFailure() before
    // it uses the three pointers.
    ASSERT_TRUE(o->Initialize(tool));
  }
  ScopedCamHome home_;
  UrlRecorder urls_;
};

// The number handed back with a topic found by context is the context less 1000: 1019 gives 19,
// 1032 gives 32, and 0 gives -1000. Context 0 thus has a topic of its own and does not mean
// "none". Context 7 comes with an explicit topic, which is opened as it stands with number 0,
// while 1002 has nothing to open.
TEST_F(HelpTest, ShowHelpTopicFindsTheRowOfAContext) {
  struct Case {
    int32_t context;
    const char* topic;
    const char* opened;  // null: nothing
    int32_t number;
  } cases[] = {
      {1019, "", "WFC-ch04Machining/WFC-ch04Machining.htm#XREF_Drilling_Procedures", 19},
      {1048, "", "WFC-ch04Machining/WFC-ch04Machining.htm#XREF_Tapping_and_Tapping_Head", 48},
      {0, "", "WFC-ch05Toolpaths/WFC-ch05Toolpaths.htm#XREF_Getting_G-Code", -1000},
      {1002, "", nullptr, 0},
      {1032, "", "WFC-ch04Machining/WFC-ch04Machining.htm#XREF_Chain_Offset", 32},
      {7, "A/b.htm#c", "A/b.htm#c", 0},
  };
  for (const auto& c : cases) {
    urls_.opened.clear();
    // None of the expected numbers is 12345, so a lookup that found a topic but left the number
    // unwritten would fail the comparison below.
    int32_t number = 12345;
    const std::string topic = HelpTopicOf(c.context, c.topic, &number);
    const int shown = ShowHelpTopic(c.context, c.topic);
    if (!c.opened) {
      // With no topic both signs must agree, the zero result and the empty recorder. The number is
      // not checked for such a case, since the loop goes on before that comparison.
      EXPECT_EQ(shown, 0) << c.context;
      EXPECT_TRUE(urls_.opened.empty()) << c.context;
      continue;
    }
    EXPECT_NE(shown, 0) << c.context;
    EXPECT_EQ(urls_.Last(home_.Help()), c.opened) << c.context;
    EXPECT_EQ(number, c.number) << c.context;
  }
}

TEST_F(HelpTest, TheHelpCommandOpensTheIntroductionAndMessagesTakeTheirTexts) {
  NewDrawing();
  auto o = com::ObjectFactory::Instance().CreateAs<CCNcOpDialogs>(kProgId);
  // The 8 in the tool's third argument makes Run open the introduction. Tests that only initialize
  // the object pass 0 there.
  EXPECT_TRUE(o->Run(std::make_shared<host::Tool>(app_, 1, 8, host::CommandInfo{}, o)));
  EXPECT_EQ(urls_.Last(home_.Help()), "WFC-ch01Intro/WFC-ch01Intro.htm");
  EXPECT_TRUE(sink_->Boxes().empty());

  // No box has been shown up to here, so the count of one below belongs to this call. The text is
  // found by its number, and the icon is derived from the MB_ flags.
  ResMessageBox(306, ui::MB_OK | ui::MB_ICONINFORMATION);
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  EXPECT_EQ(sink_->Boxes()[0].request.text, "Feed/Speed calculation unavailable for this tool.");
  EXPECT_EQ(sink_->Boxes()[0].request.icon, ui::Icon::Information);
  // The argument 7 lands between the quotes of the text, and the line break inside the text is
  // kept.
  EXPECT_EQ(FormatResString(57404, 7),
            "Tool Number \"7\" already exists.\n Please, enter unique number.");
}

// Uses an application of its own, with both commands loaded before the dialogs object is
// initialized. The opposite order has its own test below.
TEST_F(HelpTest, CommandIdsComeFromTheHostsTools) {
  auto app = host::Application::Create();
  auto drill = DrillCommand();
  auto offset = std::make_shared<host::testing::RecordingTool>(
      host::testing::OneCommand("&CAM|&Contours|&Offset", "&Offset", "Offset", "1038"));
  ASSERT_EQ(app->Tools().Load(drill, "drill"), 1);
  ASSERT_EQ(app->Tools().Load(offset, "offset"), 1);
  auto o = com::ObjectFactory::Instance().CreateAs<CCNcOpDialogs>(kProgId);
  auto tool = std::make_shared<host::Tool>(app, 1, 0, host::CommandInfo{}, o);
  ASSERT_TRUE(o->Initialize(tool));
  // The host hands out the ids, so they are looked up by menu path and not written as constants.
  // The help context is then reached from the id: drillId leads to 1019, and that to the drilling
  // topic.
  const int32_t drillId = app->Tools().FindToolID("&CAM|&Functions|&Drilling");
  const int32_t offsetId = app->Tools().FindToolID("&CAM|&Contours|&Offset");
  EXPECT_EQ(GetCommandHelpContext(drillId), 1019);
  EXPECT_EQ(GetCommandHelpContext(offsetId), 1038);
  EXPECT_EQ(GetCommandHelpTopic(drillId),
            "WFC-ch04Machining/WFC-ch04Machining.htm#XREF_Drilling_Procedures");
  EXPECT_TRUE(IsCamCommand(drillId));
  EXPECT_TRUE(IsCamCommand(offsetId));
  // Scans the low ids around the two loaded commands, to show that an id without a command of ours
  // is not taken for one.
  for (int32_t id = 1; id < 40; ++id) {
    if (id != drillId && id != offsetId) {
      EXPECT_FALSE(IsCamCommand(id)) << id;
    }
  }
  // Id 0 means no command and must give an empty topic. Context 0 does have a topic, as the first
  // test shows, so a lookup that simply passed the resulting 0 on would open the G-Code page.
  EXPECT_EQ(GetCommandHelpContext(0), 0);
  EXPECT_EQ(GetCommandHelpTopic(0), "");

  // Menu F1 and What's This, as the host asks the router.
  HelpRequest menu;
  menu.kind = HelpRequest::Kind::Menu;
  menu.commandId = drillId;
  EXPECT_TRUE(RouteHelp(menu));
  EXPECT_EQ(urls_.Last(home_.Help()),
            "WFC-ch04Machining/WFC-ch04Machining.htm#XREF_Drilling_Procedures");
  // An answer of false tells the host that the entry is not ours, and it can then show its own
  // help.
  menu.commandId = 9999;  // a host entry such as File|Open
  EXPECT_FALSE(RouteHelp(menu));
  // The drilling command is hooked on purpose for the two clicks that follow. CAMSettings must
  // still open its own page, and Layers must be refused although a command of ours is running.
  ASSERT_EQ(o->SetKeyboardHook(drill, drillId), com::S_OK);
  HelpRequest click;
  click.kind = HelpRequest::Kind::WhatsThis;
  click.windowTitle = "CAMSettings";
  // The drilling page from the menu request is still recorded, so it is dropped before the click
  // is judged.
  urls_.opened.clear();
  EXPECT_TRUE(RouteHelp(click));
  EXPECT_EQ(urls_.Last(home_.Help()), "WFC-ch03NcOpDialogs/CAM_Setup.htm");
  click.windowTitle = "Layers";
  EXPECT_FALSE(RouteHelp(click));
  o->SetKeyboardHook(nullptr, 0);
  o->Terminate(tool);
  // The call takes no object, because the known command ids are shared beyond this test's locals.
  // The next test has another host with its own ids, so none may be left behind.
  ClearCommandHelpIds();
}

// A command the host loads after the dialogs' object is known to the router all the same:
// F1 on the offset-copy entry opens its own row's topic, not that of the number it shares.
TEST_F(HelpTest, CommandsLoadedLaterAreKnownWhenHelpIsAsked) {
  auto app = host::Application::Create();
  auto o = com::ObjectFactory::Instance().CreateAs<CCNcOpDialogs>(kProgId);
  auto tool = std::make_shared<host::Tool>(app, 1, 0, host::CommandInfo{}, o);
  // The object is initialized while the host has no other command loaded, so an id list taken at
  // this moment would miss the copy command.
  ASSERT_TRUE(o->Initialize(tool));
  const std::string path = "&CAM|&Functions|Offset Co&pying";
  auto copy = std::make_shared<host::testing::RecordingTool>(
      host::testing::OneCommand(path, "Offset Co&pying", "Copy", "1008"));
  ASSERT_EQ(app->Tools().Load(copy, "copy"), 1);
  HelpRequest menu;
  menu.kind = HelpRequest::Kind::Menu;
  // This id exists only since the Load above. The router has to consult the host's tools when
  // asked, and has to tell the row by more than the help number 1008.
  menu.commandId = app->Tools().FindToolID(path);
  urls_.opened.clear();
  EXPECT_TRUE(RouteHelp(menu));
  EXPECT_EQ(urls_.Last(home_.Help()),
            "WFC-ch04Machining/WFC-ch04Machining.htm#XREF_Copying_and_Moving");
  o->Terminate(tool);
  ClearCommandHelpIds();
}

// While a command holds the hook, F1 in the drawing view and on the palette opens that command's
// topic. Without a hook the palette falls back to its own page and the view opens nothing.
TEST_F(HelpTest, F1InCamWindowsOpensTheRunningCommandsHelp) {
  host::testing::ScriptedHost host;
  host.NewDrawing();
  host.SetView(200, 100, 1.0);
  const host::WindowHandle view = host.Host().ShowView(host.Host().ActiveView());
  const host::WindowHandle palette = host.App().Windows().Open(host::WindowKind::Palette);
  auto drill = DrillCommand();
  ASSERT_EQ(host.Register(drill, "drill"), 1);
  ASSERT_EQ(host.Register(kProgId), 9);
  const int32_t drillId = host.App().Tools().FindToolID("&CAM|&Functions|&Drilling");
  auto o = com::ObjectFactory::Instance().CreateAs<CCNcOpDialogs>(kProgId);
  const std::string drilling = kDrillingTopic;

  // A command hooks with its host tool's id, or (most commands) with its help context.
  for (int32_t hookNumber : {drillId, int32_t{1019}}) {
    // Both numbers must lead to the same topic, so the router has to recognise a host tool id as
    // well as a help context in the one hook argument.
    ASSERT_EQ(o->SetKeyboardHook(drill, hookNumber), com::S_OK);
    // Counted after hooking, so that the comparison after the key presses sees just what F1
    // caused.
    const size_t calls = drill->Calls().size();
    for (host::WindowHandle w : {view, palette}) {
      urls_.opened.clear();
      // Press and release are both sent, as a real key would do. Neither may be passed on to the
      // running command.
      host.Key(host::kVkF1, true, w);
      host.Key(host::kVkF1, false, w);
      EXPECT_EQ(urls_.Last(home_.Help()), drilling) << w << " hooked with " << hookNumber;
    }
    // An unchanged count shows that F1 was used up by help and never reached the drilling command
    // as a call.
    EXPECT_EQ(drill->Calls().size(), calls);
  }
  // The host logs requests for its own help under "help". None may appear, since our page was
  // opened for each press.
  EXPECT_TRUE(host.Entries("help").empty());

  // With the hook gone, the window under the key decides alone: the palette has a page of its own,
  // the drawing view has none.
  o->SetKeyboardHook(nullptr, 0);
  urls_.opened.clear();
  host.Key(host::kVkF1, true, palette);
  EXPECT_EQ(urls_.Last(home_.Help()), "WFC-ch03NcOpDialogs/The_CAM_Palette.htm");
  urls_.opened.clear();
  host.Key(host::kVkF1, true, view);
  EXPECT_TRUE(urls_.opened.empty());
  host.Exit();
  // The scripted host is a local of this test, so the module's application is reset before it goes
  // out of scope.
  SetModuleApplication(nullptr);
  ClearCommandHelpIds();
}

// What the router answers the host for F1: true only when it opened a page, so that the
// window's own help gets its turn exactly when nothing of ours opened.
TEST_F(HelpTest, F1LeavesTheWindowsOwnHelpItsTurnWhenNothingOfOursOpens) {
  host::testing::ScriptedHost host;
  host.NewDrawing();
  host.SetView(200, 100, 1.0);
  host::HostWindows& windows = host.App().Windows();
  const host::WindowHandle view = host.Host().ShowView(host.Host().ActiveView());
  const host::WindowHandle palette = windows.Open(host::WindowKind::Palette);
  const host::WindowHandle layers = windows.Open(host::WindowKind::Other);
  windows.SetText(layers, "Layers");
  auto drill = DrillCommand();
  ASSERT_EQ(host.Register(drill, "drill"), 1);
  ASSERT_EQ(host.Register(kProgId), 9);
  const int32_t drillId = host.App().Tools().FindToolID("&CAM|&Functions|&Drilling");
  const std::string drilling = kDrillingTopic;
  // The expected page serves as the expected answer too: a non-empty `opened` demands true from
  // the router, an empty one false.
  struct Case {
    const char* what;
    host::WindowHandle window;
    bool running;        // the drilling command holds the keyboard hook
    std::string opened;  // empty: nothing, and the router answers false
  } cases[] = {
      {"view, no command", view, false, ""},
      {"palette, no command", palette, false, "WFC-ch03NcOpDialogs/The_CAM_Palette.htm"},
      {"view, drilling", view, true, drilling},
      {"window outside CAM, no command", layers, false, ""},
  };
  auto o = com::ObjectFactory::Instance().CreateAs<CCNcOpDialogs>(kProgId);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Hook also empties the recorder, so the "" expected in two of the cases really means that
    // this request opened nothing.
    ASSERT_NO_FATAL_FAILURE(Hook(*o, c.running ? drill : nullptr, drillId));
    // As the host asks for F1: the hooked command's id, or 0.
    EXPECT_EQ(
        host::AskHelpRouter(&host.App(), host::HelpKind::Key, c.running ? drillId : 0, c.window),
        !c.opened.empty());
    EXPECT_EQ(urls_.Last(home_.Help()), c.opened);
  }
  o->SetKeyboardHook(nullptr, 0);
  host.Exit();
  SetModuleApplication(nullptr);
  ClearCommandHelpIds();
}

// A window with a page of its own wins over the running command, and the drawing view takes the
// command's topic. A window outside CAM goes to the host's help with the widget's help id.
TEST_F(HelpTest, WhatsThisClickInACamWindowOpensTheRunningCommandsHelp) {
  host::testing::ScriptedHost host;
  host.NewDrawing();
  host.SetView(200, 100, 1.0);
  host::HostWindows& windows = host.App().Windows();
  const host::WindowHandle view = host.Host().ShowView(host.Host().ActiveView());
  // Parent 0 makes a top-level window. The text is what the router can recognise a CAM window by,
  // so it is set on each one.
  auto open = [&](const std::string& text, host::WindowHandle parent) {
    const host::WindowHandle h = windows.Open(host::WindowKind::Other);
    windows.SetText(h, text);
    windows.SetParent(h, parent);
    return h;
  };
  const host::WindowHandle settings = open("CAMSettings", 0);
  // The button sits two levels below CAMSettings, with an untitled window between. Looking at the
  // clicked window or its direct parent would not find the title, so the router must climb
  // further.
  const host::WindowHandle control = open("&Reset", open("", settings));
  const host::WindowHandle dnc = open("CAMDNC", 0);
  const host::WindowHandle layers = open("Layers", 0);
  auto drill = DrillCommand();
  ASSERT_EQ(host.Register(drill, "drill"), 1);
  ASSERT_EQ(host.Register(kProgId), 9);
  const int32_t drillId = host.App().Tools().FindToolID("&CAM|&Functions|&Drilling");
  auto o = com::ObjectFactory::Instance().CreateAs<CCNcOpDialogs>(kProgId);
  const std::string drilling = kDrillingTopic;

  struct Case {
    const char* what;
    host::WindowHandle window;
    int32_t helpId;  // of the widget under the click, -1: none
    bool running;    // the drilling command holds the keyboard hook
    std::string opened;
    // An id of -1 must lead to neither help, even in CAMSettings, where 5001 opens our page. That
    // is why both expectations of the last case are empty, while the Layers case expects the host
    // to be asked for "5001".
    std::string hostHelp;  // what the host's own help was asked for
  } cases[] = {
      {"body of CAMSettings", settings, 5001, true, "WFC-ch03NcOpDialogs/CAM_Setup.htm", ""},
      {"control in CAMSettings", control, 5002, true, "WFC-ch03NcOpDialogs/CAM_Setup.htm", ""},
      {"CAMDNC", dnc, 5001, true, "WFC-ch05Toolpaths/DNC.htm", ""},
      {"drawing view", view, 5001, true, drilling, ""},
      {"CAMSettings, no command", settings, 5001, false, "WFC-ch03NcOpDialogs/CAM_Setup.htm", ""},
      {"window outside CAM", layers, 5001, true, "", "5001"},
      {"no help id", settings, -1, true, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Hook(*o, c.running ? drill : nullptr, drillId));
    // The log is emptied for each case, so the entry count and the last help entry below describe
    // one click.
    host.ClearLog();
    EXPECT_EQ(host.WhatsThis(c.window, c.helpId), !c.opened.empty());
    // The click is logged once whether or not a page of ours opened.
    EXPECT_EQ(host.Entries("whatsthis").size(), 1u);
    if (c.opened.empty())
      EXPECT_TRUE(urls_.opened.empty());
    else
      EXPECT_EQ(urls_.Last(home_.Help()), c.opened);
    const auto help = host.Entries("help");
    // An empty log is turned into "", so cases without host help can be compared in the same way
    // as the one with it.
    EXPECT_EQ(help.empty() ? std::string() : help.back(), c.hostHelp);
  }
  // The router's own request enters the host's mode.
  host.ClearLog();
  // Here the request comes from our side and has to reach the host. The log was just cleared, so
  // its single entry is this call's.
  EXPECT_TRUE(RunContextHelpMode());
  EXPECT_EQ(host.Entries("whatsthis").size(), 1u);

  o->SetKeyboardHook(nullptr, 0);
  host.Exit();
  SetModuleApplication(nullptr);
  ClearCommandHelpIds();
}

TEST_F(HelpTest, F1OnAHighlightedMenuEntryOfTheHostWindow) {
  NewDrawing();
  auto drill = DrillCommand();
  // A command outside the CAM menu with a help id of its own, to show that F1 on it is left to the
  // host.
  auto line = std::make_shared<host::testing::RecordingTool>(
      host::testing::OneCommand("&Draw|&Line", "&Line", "Line", "4321"));
  ASSERT_EQ(app_->Tools().Load(drill, "drill"), 1);
  ASSERT_EQ(app_->Tools().Load(line, "line"), 1);
  auto o = com::ObjectFactory::Instance().CreateAs<CCNcOpDialogs>(kProgId);
  auto tool = std::make_shared<host::Tool>(app_, 1, 0, host::CommandInfo{}, o);
  ASSERT_TRUE(o->Initialize(tool));
  {
    // The window lives in an inner scope, so it and its menus are gone before the object is
    // terminated and the ids are cleared.
    hostwin::HostWindow window(app_);
    window.BuildToolMenus();
    auto f1On = [&](const std::string& path) {
      urls_.opened.clear();
      QAction* entry = window.ToolAction(path);
      ASSERT_NE(entry, nullptr) << path;
      // The entry's parent must be the menu that shows it, and the cast gives null for any other
      // parent. The ASSERTs leave only the lambda, so the checks after the call still run.
      auto* menu = qobject_cast<QMenu*>(entry->parent());
      ASSERT_NE(menu, nullptr) << path;
      // popup() returns at once, where exec() would wait for the menu to close and the key could
      // not be sent.
      menu->popup(QPoint(10, 10));
      // F1 asks about the highlighted entry, so it is made active before the key arrives.
      menu->setActiveAction(entry);
      QTest::keyClick(menu, Qt::Key_F1);
      menu->close();
    };
    f1On("&CAM|&Functions|&Drilling");  // ours: the command's topic, not the host's help
    EXPECT_EQ(urls_.Last(home_.Help()),
              "WFC-ch04Machining/WFC-ch04Machining.htm#XREF_Drilling_Procedures");
    EXPECT_TRUE(window.HelpRequests().empty());
    f1On("&Draw|&Line");  // the host's: its own help id
    // The list is compared as a whole: exactly one request, with the id 4321, and none added by
    // the drilling entry before it.
    EXPECT_EQ(window.HelpRequests(), std::vector<int32_t>{4321});
  }
  o->Terminate(tool);
  ClearCommandHelpIds();
}

// F1 on each page of the setup wizard opens that page's section.
TEST_F(HelpTest, F1OnEachSetupPageOpensItsSection) {
  NewDrawing();
  auto o = com::ObjectFactory::Instance().CreateAs<CCNcOpDialogs>(kProgId);
  std::vector<std::string> opened;
  // The callback works on the sheet while the command is running. It only collects results, which
  // are compared once the command has returned.
  RunCommand(o, 0, [&](CSetupSheet& s, int) {
    // Qt matches window shortcuts in the active window, so the sheet is activated before any key
    // is sent.
    QApplication::setActiveWindow(&s);
    for (int i = 0; i < s.PageCount(); ++i) {
      s.SetActivePage(i);
      urls_.opened.clear();
      QTest::keyClick(s.Page(i), Qt::Key_F1);
      // A page counts only if exactly one was opened. Opening nothing, or the same section twice,
      // records "" and fails the comparison.
      opened.push_back(urls_.opened.size() == 1 ? urls_.Last(home_.Help()) : "");
    }
    s.PressCancel();
  });
  const std::string page = "WFC-ch03NcOpDialogs/WFC-ch03NcOpDialogs.htm#XREF_";
  // Order and length matter here: the sections must follow the order of the sheet's pages, and a
  // page more or less fails as well.
  EXPECT_EQ(opened, (std::vector<std::string>{page + "General", page + "Machine", page + "Part",
                                              page + "Tools_Setup", page + "G-Code_Setup",
                                              page + "3D_Modeling_Setup"}));
}

// The drilling page gone from the help folder: F1 on the drilling entry names the page and
// the folder once, opens nothing, and the host's own help stays out.
TEST_F(HelpTest, F1OnAMenuEntryWhosePageIsMissingSaysSoOnce) {
  std::shared_ptr<host::testing::RecordingTool> drill;
  std::shared_ptr<CCNcOpDialogs> o;
  std::shared_ptr<host::Tool> tool;
  LoadDrillAndDialogs(drill, o, tool);
  if (HasFatalFailure()) return;
  // Removed after the object was initialized, so the missing file has to be noticed when F1 is
  // pressed.
  std::filesystem::remove(home_.Help() / "WFC-ch04Machining/WFC-ch04Machining.htm");
  {
    hostwin::HostWindow window(app_);
    window.BuildToolMenus();
    // A separate sink for this block, so the count of one covers just the boxes shown while it is
    // in place.
    auto reports = std::make_shared<ui::RecordingSink>();
    ui::ScopedSink scoped(reports);
    QAction* entry = window.ToolAction("&CAM|&Functions|&Drilling");
    ASSERT_NE(entry, nullptr);
    auto* menu = qobject_cast<QMenu*>(entry->parent());
    ASSERT_NE(menu, nullptr);
    urls_.opened.clear();
    menu->popup(QPoint(10, 10));
    menu->setActiveAction(entry);
    QTest::keyClick(menu, Qt::Key_F1);
    menu->close();
    EXPECT_TRUE(urls_.opened.empty());
    // The entry is still ours without its page. The message takes the place of the help, and the
    // host must not be asked as well.
    EXPECT_TRUE(window.HelpRequests().empty());
    const auto boxes = reports->Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The single box must hold the page, the topic with its anchor, and the full path of the help
    // folder, so that the user can tell which file is missing and where.
    for (const std::string& part : {std::string("WFC-ch04Machining/WFC-ch04Machining.htm"),
                                    std::string(kDrillingTopic), home_.Help().string()})
      EXPECT_NE(boxes[0].request.text.find(part), std::string::npos) << boxes[0].request.text;
  }
  o->Terminate(tool);
  ClearCommandHelpIds();
}

TEST_F(HelpTest, WhatsThisInTheHostWindowOnTheCamSettingsWindowOpensItsPage) {
  std::shared_ptr<host::testing::RecordingTool> drill;
  std::shared_ptr<CCNcOpDialogs> o;
  std::shared_ptr<host::Tool> tool;
  LoadDrillAndDialogs(drill, o, tool);
  if (HasFatalFailure()) return;
  const int32_t drillId = app_->Tools().FindToolID("&CAM|&Functions|&Drilling");
  {
    hostwin::HostWindow window(app_);
    // The dialogs are locals declared after their parent window. They are destroyed first and
    // leave its child list, so the window does not delete them a second time. The button is on the
    // heap and belongs to `settings`.
    QDialog settings(&window);
    settings.setWindowTitle("CAMSettings");
    settings.resize(220, 120);
    auto* reset = new QPushButton("&Reset", &settings);
    // The button covers x 10 to 89 and y 10 to 34 of the 220 by 120 dialog, so the click at (150,
    // 90) below hits the bare body.
    reset->setGeometry(10, 10, 80, 25);
    QDialog layers(&window);
    layers.setWindowTitle("Layers");
    settings.show();
    layers.show();
    auto click = [&](QWidget* on, QPoint at) {
      urls_.opened.clear();
      // Shift+F1 is the key Qt enters What's This mode with. The next mouse click is then a
      // question about the widget and does not press it, and it must also end the mode.
      QTest::keyClick(on, Qt::Key_F1, Qt::ShiftModifier);
      ASSERT_TRUE(QWhatsThis::inWhatsThisMode());
      QTest::mouseClick(on, Qt::LeftButton, Qt::NoModifier, at);
      EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    };
    // The drilling command is hooked, so a CAMSettings page below proves that the window's title
    // counts for more than the running command.
    ASSERT_EQ(o->SetKeyboardHook(drill, drillId), com::S_OK);
    click(&settings, QPoint(150, 90));  // the body, not a control
    EXPECT_EQ(urls_.Last(home_.Help()), "WFC-ch03NcOpDialogs/CAM_Setup.htm");
    click(reset, QPoint(5, 5));
    EXPECT_EQ(urls_.Last(home_.Help()), "WFC-ch03NcOpDialogs/CAM_Setup.htm");
    click(&layers, QPoint(5, 5));  // not ours: the host's help index
    EXPECT_EQ(urls_.Last(home_.Help()), "index.html");
    // The mode can be entered without a key as well. No click follows here, so Escape has to end
    // it before the next test.
    EXPECT_TRUE(RunContextHelpMode());
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    QTest::keyClick(&settings, Qt::Key_Escape);
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    o->SetKeyboardHook(nullptr, 0);
  }
  o->Terminate(tool);
  ClearCommandHelpIds();
}

// The shipped help folder's text of a page, or "" when it cannot be read.
std::string ShippedHelpText(const std::string& page) {
  const char* source = std::getenv("KCAM_SOURCE_DIR");
  std::ifstream in(std::string(source ? source : ".") + "/data/CAM/Help/" + page, std::ios::binary);
  std::stringstream text;
  // If the file did not open, this insertion adds nothing and the text stays empty, which the
  // caller takes as "no such page".
  text << in.rdbuf();
  return text.str();
}

// Every topic help can open (the command table's rows, the CAM windows' own pages, the
// numbers of the context map) is a page of the shipped help of at least a few hundred
// words, holding the anchor the topic names.
TEST(ShippedHelp, EveryHelpTargetIsARealPageWithItsAnchor) {
  if (!std::getenv("KCAM_SOURCE_DIR")) GTEST_SKIP() << "KCAM_SOURCE_DIR is not set";
  constexpr size_t kLeastWords = 300;
  // A set, because several contexts can name the same topic, and a page need be checked just once
  // per distinct target.
  std::set<std::string> targets;
  // Tries the numbers 0 to 1999 and keeps those that the command table knows, so new rows in that
  // range are covered without a change here.
  for (int32_t context = 0; context < 2000; ++context)
    if (IsCamHelpContext(context)) targets.insert(HelpTopicOf(context, {}));
  // These titles stand for windows with a page of their own. The topic is taken from the router's
  // window check, so the test follows what help would really open.
  for (const std::string& title : {std::string("CAM"), Text(57454), Text(57455)}) {
    HelpRequest where;
    where.windowTitle = title;
    std::string topic;
    ASSERT_TRUE(IsCamWindow(where, &topic)) << title;
    targets.insert(topic);
  }
  targets.insert("WFC-ch03NcOpDialogs/CAM_Setup.htm");  // What's This on the CAMSettings bar
  std::istringstream map(ShippedHelpText("context.map"));
  for (std::string line; std::getline(map, line);)
    if (!line.empty() && line[0] != '#' && line.find('=') != std::string::npos) targets.insert(line.substr(line.find('=') + 1));
  // Guards the loop below: with few or no targets it would pass without having checked much.
  ASSERT_GT(targets.size(), 20u);
  const std::regex tag("<[^>]*>");
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    // A target without '#' is kept whole, since find() then returns npos and substr() takes
    // everything.
    const std::string page = target.substr(0, target.find('#'));
    const std::string html = ShippedHelpText(page);
    ASSERT_FALSE(html.empty()) << "no such page";
    // A tag becomes a space and not nothing, so "one</td><td>two" counts as two words.
    std::istringstream words(std::regex_replace(html, tag, " "));
    size_t count = 0;
    for (std::string w; words >> w;) ++count;
    EXPECT_GE(count, kLeastWords);
    if (const size_t hash = target.find('#'); hash != std::string::npos) {
      // The closing quote is part of the search, so an anchor is not taken as present because a
      // longer id begins with the same letters.
      EXPECT_NE(html.find("id=\"" + target.substr(hash + 1) + "\""), std::string::npos) << "no such anchor";
    }
  }
}

}  // namespace
}  // namespace opdialogs::test
