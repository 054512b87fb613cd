// Running and ending tools, tool properties, event masks, cancel answers, selection
// changes, double clicks, re-entry, failing tools and saving while a command runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "Files.h"
#include "HostBuilders.h"
#include "InteractiveFixture.h"

namespace host::testing {
namespace {

namespace fs = std::filesystem;

// The path doubles as the caption. The description is the name that the log puts before each call,
// as in "A.Run", and the first prompt is what the status line shows during a run.
RecordingToolConfig Command(const std::string& path, const std::string& description, uint32_t mask) {
  RecordingToolConfig c = OneCommand(path, path, description, "1");
  c.description = description;
  c.mask = mask;
  c.firstPrompt = description + " prompt";
  return c;
}

// The log lines of calls into tools and palette events, without the answers.
std::vector<std::string> CallsAndPalette(const ScriptedHost& host) {
  // Both kinds go into one list in log order, which lets a test check how calls into tools and
  // palette events interleave.
  std::vector<std::string> out;
  for (const auto& e : host.Log())
    if (e.kind == "call" || e.kind == "palette") out.push_back(e.kind + ": " + e.text);
  return out;
}

// Member names only, from a recording tool's calls.
std::vector<std::string> Members(const RecordingTool& t) {
  std::vector<std::string> out;
  // Cuts at the opening bracket, so "MouseMove(x 500, y 200)" becomes "MouseMove".
  for (const auto& c : t.Calls()) out.push_back(c.substr(0, c.find('(')));
  return out;
}

TEST_F(InteractiveHostTest, RunningAnotherToolEndsTheRunningOneFirst) {
  // Both masks include the RunTool event. That is how A hears that another tool is about to run
  // and can end itself.
  auto a = AddTool(Command("&CAM|&A", "A", 0x3004147F));
  auto b = AddTool(Command("&CAM|&B", "B", 0x3004147F));
  // The palette events name tools by identifier, so the numbers are needed as text to build the
  // expected lines.
  const std::string idA = std::to_string(host.App().Tools().FindToolID("&CAM|&A"));
  const std::string idB = std::to_string(host.App().Tools().FindToolID("&CAM|&B"));
  ASSERT_TRUE(host.Run("&CAM|&A"));
  EXPECT_EQ(host.App().Tools().Current()->MenuText(0), "&CAM|&A");
  EXPECT_EQ(host.StatusLine(), "A prompt");
  // Drops the registration and A's own start, leaving only the change from A to B.
  host.ClearLog();
  ASSERT_TRUE(host.Run("&CAM|&B"));
  // The tool to run is polled first; A's end (OnChange 32) reaches the palette before B's
  // start (OnChange 16).
  EXPECT_EQ(CallsAndPalette(host), (std::vector<std::string>{
                                       "call: B.UpdateToolStatus(&CAM|&B)",
                                       "call: A.RunTool(&CAM|&B)",
                                       "palette: OnChange(32, " + idA + ")",
                                       "call: B.Run(&CAM|&B)",
                                       "palette: OnChange(16, " + idB + ")",
                                   }));
  EXPECT_FALSE(a->Running());
  EXPECT_TRUE(b->Running());
  EXPECT_EQ(host.StatusLine(), "B prompt");

  // Running B again: no RunTool to B (A, ended, hears nothing); its Run toggles it off.
  host.ClearLog();
  ASSERT_TRUE(host.Run("&CAM|&B"));
  EXPECT_EQ(CallsAndPalette(host), (std::vector<std::string>{
                                       "call: B.UpdateToolStatus(&CAM|&B)",
                                       "call: B.Run(&CAM|&B)",
                                       "palette: OnChange(32, " + idB + ")",
                                   }));
  EXPECT_FALSE(b->Running());
  // When a command ends and no other follows, the selection tool becomes current again and the
  // status line returns to "Ready".
  EXPECT_EQ(host.App().Tools().Current(), host.App().Tools().SelectionTool());
  EXPECT_EQ(host.StatusLine(), "Ready");
}

TEST_F(InteractiveHostTest, DisabledToolIsNotRun) {
  RecordingToolConfig c = Command("&CAM|&Off", "Off", 0x3004147F);
  c.enabledAnswer = false;
  auto off = AddTool(c);
  EXPECT_FALSE(host.Run("&CAM|&Off"));
  // The poll is the last call: its answer stops the host before Run. The first three calls come
  // from registration.
  EXPECT_EQ(Members(*off), (std::vector<std::string>{"Initialize", "GetToolInfo", "Description", "UpdateToolStatus"}));
  ASSERT_EQ(host.Entries("error").size(), 1u);
  EXPECT_NE(host.Entries("error")[0].find("disabled"), std::string::npos);
  // An unknown path also answers false, without any tool to ask.
  EXPECT_FALSE(host.Run("&CAM|&NoSuchTool"));
}

TEST_F(InteractiveHostTest, StatusPollEndsTheRunOutsideModelSpace) {
  RecordingToolConfig c = Command("&CAM|&A", "A", 0x3004147F);
  // The first element belongs to the only command and asks for status polls on refresh. Without it
  // Refresh would not reach the tool.
  c.wants = com::Variant(std::vector<com::Variant>{com::Variant(true), com::Variant()});
  auto a = AddTool(c);
  ASSERT_TRUE(host.Run("&CAM|&A"));
  host.Refresh();
  EXPECT_TRUE(host.App().Tools().Find("&CAM|&A")->Checked());
  // This takes the drawing out of model space. Nothing happens at once; the command notices at the
  // next poll.
  drawing->Properties().Set("TileMode", int16_t{0});
  host.Refresh();
  ToolPtr t = host.App().Tools().Find("&CAM|&A");
  // One poll has three effects: the entry loses its check mark, it is disabled and the run ends.
  EXPECT_FALSE(t->Checked());
  EXPECT_FALSE(t->Enabled());
  EXPECT_FALSE(a->Running());
  EXPECT_EQ(host.App().Tools().Current(), host.App().Tools().SelectionTool());
  // 32 is the palette's event for a tool that ended, so the palette hears of an end that came from
  // a poll as well.
  EXPECT_EQ(host.Entries("palette").back(), "OnChange(32, " + std::to_string(t->ID()) + ")");
}

TEST_F(InteractiveHostTest, ToolPropertiesKeepTypeTagAndLiveAcrossRuns) {
  RecordingToolConfig c = Command("&CAM|&A", "A", 0x3004147F);
  c.properties = {{"Speed", com::Variant(int16_t{1300}), 250}};
  auto a = AddTool(c);
  ToolPtr t = host.App().Tools().Find("&CAM|&A");
  // Property names are found without regard to case: "speed" finds "Speed".
  auto speed = t->Properties().Item("speed");
  // The 16-bit type must survive, not just the value 1300.
  EXPECT_EQ(speed->Value().Type(), com::VarType::I2);
  EXPECT_EQ(speed->Value().ToI4(), 1300);
  EXPECT_EQ(speed->Tag(), 250);
  // "SPEED" counts as the same name, so adding it throws. The two lines below check that the
  // failed attempt added nothing and did not overwrite the value.
  EXPECT_THROW(t->Properties().Add("SPEED", com::Variant(int32_t{1}), com::Variant::Missing(), 1), com::ComError);
  EXPECT_EQ(t->Properties().Count(), 1);
  EXPECT_EQ(t->Properties().Item("Speed")->Value().ToI4(), 1300);
  // By name, as the commands reach them.
  auto props = t->Get("Properties").ToObject();
  EXPECT_EQ(props->Get("Count").ToI4(), 1);
  auto item = props->Call("Item", {com::Variant("SPEED")}).ToObject();
  // Sets the value through the by-name route on the same item, which must leave the tag of 250
  // alone.
  item->Put("Value", com::Variant(int16_t{1400}));
  EXPECT_EQ(item->Get("Tag").ToI4(), 250);
  // The runs start the command, end it and start it again. The 1400 set before them must still be
  // there, so neither start nor end may reset the properties to the configured 1300.
  ASSERT_TRUE(host.Run("&CAM|&A"));
  ASSERT_TRUE(host.Run("&CAM|&A"));  // ends it
  ASSERT_TRUE(host.Run("&CAM|&A"));
  EXPECT_EQ(t->Properties().Item("Speed")->Value(), com::Variant(int16_t{1400}));
}

// Fires every event that the host fires once, straight through the connections.
void FireEach(AppEventHub& hub) {
  // An empty object serves for all object arguments, because only the names of the events are
  // compared.
  ObjectPtr o;
  // Goes through the hub, so that each connection's mask decides whether the call gets through.
  // The order of the calls below is the order the expected lists must follow.
  auto fire = [&](AppEvent e, std::function<void(IAppEvents&, bool&)> f) { hub.Fire(e, "", f); };
  // Handlers that can cancel pass the hub's flag on; the others leave the second parameter unused.
  fire(AppEvent::BeforeExit, [&](IAppEvents& s, bool& c) { s.BeforeExit(o, c); });
  fire(AppEvent::DrawingNew, [&](IAppEvents& s, bool&) { s.DrawingNew(o); });
  fire(AppEvent::DrawingOpen, [&](IAppEvents& s, bool&) { s.DrawingOpen(o); });
  fire(AppEvent::DrawingActivate, [&](IAppEvents& s, bool&) { s.DrawingActivate(o); });
  fire(AppEvent::DrawingDeactivate, [&](IAppEvents& s, bool&) { s.DrawingDeactivate(o); });
  fire(AppEvent::DrawingBeforeClose, [&](IAppEvents& s, bool& c) { s.DrawingBeforeClose(o, c); });
  fire(AppEvent::DrawingBeforeSave, [&](IAppEvents& s, bool& c) {
    bool saveAs = false;
    s.DrawingBeforeSave(o, saveAs, c);
  });
  fire(AppEvent::DrawingAfterSave, [&](IAppEvents& s, bool&) { s.DrawingAfterSave(o); });
  fire(AppEvent::WindowActivate, [&](IAppEvents& s, bool&) { s.WindowActivate(o, o, o); });
  fire(AppEvent::WindowDeactivate, [&](IAppEvents& s, bool&) { s.WindowDeactivate(o, o, o); });
  fire(AppEvent::MouseDown, [&](IAppEvents& s, bool& c) { s.MouseDown(o, o, o, 1, 1, 0, 0, c); });
  fire(AppEvent::MouseUp, [&](IAppEvents& s, bool& c) { s.MouseUp(o, o, o, 1, 0, 0, 0, c); });
  fire(AppEvent::MouseMove, [&](IAppEvents& s, bool& c) { s.MouseMove(o, o, o, 0, 0, 0, c); });
  fire(AppEvent::BeforeDoubleClick, [&](IAppEvents& s, bool& c) { s.BeforeDoubleClick(o, o, o, o, c); });
  fire(AppEvent::BeforeRightClick, [&](IAppEvents& s, bool& c) { s.BeforeRightClick(o, o, o, o, c); });
  fire(AppEvent::SelectionChange, [&](IAppEvents& s, bool&) { s.SelectionChange(o, o, o, o); });
  fire(AppEvent::RunTool, [&](IAppEvents& s, bool&) { s.RunTool(o); });
  fire(AppEvent::ViewBeforeRedraw, [&](IAppEvents& s, bool&) { s.ViewBeforeRedraw(o, o); });
  fire(AppEvent::ViewAfterRedraw, [&](IAppEvents& s, bool&) { s.ViewAfterRedraw(o, o); });
}

TEST_F(InteractiveHostTest, EachCommandMaskDeliversExactlyItsEvents) {
  // The seven drawing and exit events that the first three masks have in common.
  const std::vector<std::string> drawingSeven = {"BeforeExit",         "DrawingNew",       "DrawingOpen",
                                                 "DrawingActivate",    "DrawingDeactivate", "DrawingBeforeClose",
                                                 "DrawingBeforeSave"};
  // Appends to a copy, leaving the common list unchanged. The extra events must be given in the
  // order of firing, since the lists are compared element by element.
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> v = drawingSeven;
    v.insert(v.end(), extra.begin(), extra.end());
    return v;
  };
  struct Case {
    // Wide enough for the positive masks and for -1, which asks for every event.
    int64_t mask;
    std::vector<std::string> events;
  } cases[] = {
      {0x3004147F, with({"MouseDown", "MouseMove", "RunTool"})},
      {0x30042C7F, with({"MouseDown", "MouseUp", "BeforeDoubleClick", "RunTool"})},
      {0x30043C7F, with({"MouseDown", "MouseUp", "MouseMove", "BeforeDoubleClick", "RunTool"})},
      {0x3004B610, {"DrawingDeactivate", "WindowDeactivate", "MouseDown", "MouseMove", "BeforeDoubleClick",
                    "SelectionChange", "RunTool"}},
      {0x3004A210, {"DrawingDeactivate", "WindowDeactivate", "BeforeDoubleClick", "SelectionChange", "RunTool"}},
      {0x30049E10, {"DrawingDeactivate", "WindowDeactivate", "MouseDown", "MouseUp", "MouseMove", "SelectionChange",
                    "RunTool"}},
      {-1, {"BeforeExit", "DrawingNew", "DrawingOpen", "DrawingActivate", "DrawingDeactivate", "DrawingBeforeClose",
            "DrawingBeforeSave", "DrawingAfterSave", "WindowActivate", "WindowDeactivate", "MouseDown", "MouseUp",
            "MouseMove", "BeforeDoubleClick", "BeforeRightClick", "SelectionChange", "RunTool", "ViewBeforeRedraw",
            "ViewAfterRedraw"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    RecordingToolConfig config;
    // The sink has to stay connected past BeforeExit, which is fired first, or the later events
    // would never reach it.
    config.endsOnWaysOut = false;
    auto sink = std::make_shared<RecordingTool>(config);
    int32_t cookie = 0;
    // The mask as a 32-bit number: a signed long for -1 and the commands' masks alike.
    ASSERT_GT(host.App().ConnectEvents(sink, com::Variant(static_cast<int32_t>(c.mask)), cookie), 0);
    FireEach(host.App().AppEvents());
    // Checks both directions: an event missing from the mask's list fails, and so does one too
    // many.
    EXPECT_EQ(Members(*sink), c.events);
    EXPECT_TRUE(host.App().DisconnectEvents(cookie));
    // The cookie is used up by the first call, so the second must answer false.
    EXPECT_FALSE(host.App().DisconnectEvents(cookie));
  }
  int32_t cookie = 0;
  // Without a sink the connection is refused: the answer is -1 and the cookie is set to -1 too, so
  // no earlier value is left in it.
  EXPECT_EQ(host.App().ConnectEvents(nullptr, com::Variant(int32_t{-1}), cookie), -1);
  EXPECT_EQ(cookie, -1);
  // A mask that is not a number is refused in the same way.
  EXPECT_EQ(host.App().ConnectEvents(std::make_shared<RecordingTool>(RecordingToolConfig{}), com::Variant("x"), cookie), -1);
  EXPECT_FALSE(host.App().DisconnectEvents(12345));
  // By name, as the commands connect.
  auto sink = std::make_shared<RecordingTool>(RecordingToolConfig{});
  // The arguments need a vector of their own, because the cookie comes back by overwriting the
  // third one.
  std::vector<com::Variant> args{com::Variant(std::static_pointer_cast<com::Object>(sink)),
                                 com::Variant(int32_t{0x3004147F}), com::Variant(int32_t{-1})};
  host.App().Invoke("ConnectEvents", com::InvokeKind::Method, args);
  EXPECT_GT(args[2].ToI4(), 0);
  EXPECT_TRUE(host.App().Call("DisconnectEvents", {args[2]}).ToBool());
}

TEST_F(InteractiveHostTest, ACommandsCancelIsNotUndoneByALaterSinkAnsweringFalse) {
  AddRectangle(drawing->Graphics(), 0, 0, 4, 3);
  auto cmd = AddTool(Command("&CAM|&A", "A", 0x3004147F));
  // Connected after the command, answering false to every mouse event.
  ASSERT_TRUE(host.Run("&CAM|&A"));
  // Connecting after the command makes its false the last answer. If the last answer decided, the
  // command's cancel would be lost and the click would select.
  auto palette = ConnectListener();
  host.Click({1, 0, 0});  // on the rectangle's bottom edge
  // The click hits the rectangle, so an empty selection can only mean that the cancel held.
  EXPECT_EQ(drawing->Selection().Count(), 0);
  // With the command ended, both answer false and the host selects.
  ASSERT_TRUE(host.Run("&CAM|&A"));
  host.Click({1, 0, 0});
  EXPECT_EQ(drawing->Selection().Count(), 1);
}

TEST_F(InteractiveHostTest, SelectionChangeIsNotToldToTheSinkThatCausedIt) {
  auto line = AddRectangle(drawing->Graphics(), 0, 0, 4, 3);
  // Something must be selected first, or emptying the selection in the command would change
  // nothing and raise no event.
  host.SelectByUser(line);
  ASSERT_EQ(drawing->Selection().Count(), 1);
  auto tool = AddTool(Command("&CAM|&Copy", "Copy", 0x30049E10));
  // The change is made inside the tool's own Run, which makes the tool the cause of the event.
  tool->onRun = [](RecordingTool& t) { t.HostToolObject()->Application()->ActiveDrawing()->Graphics().UnselectAll(); };
  auto palette = ConnectListener();
  ASSERT_TRUE(host.Run("&CAM|&Copy"));
  EXPECT_EQ(drawing->Selection().Count(), 0);
  auto count = [](const RecordingTool& t) {
    auto m = Members(t);
    return std::count(m.begin(), m.end(), "SelectionChange");
  };
  // The tool hears nothing of its own change, while the palette, which did not cause it, hears it
  // once.
  EXPECT_EQ(count(*tool), 0);
  EXPECT_EQ(count(*palette), 1);
  // This change comes from the user, so now both are told: the tool's count goes from 0 to 1 and
  // the palette's from 1 to 2.
  host.SelectByUser(line);
  EXPECT_EQ(count(*tool), 1);
  EXPECT_EQ(count(*palette), 2);
}

TEST_F(InteractiveHostTest, DoubleClickDeliversOneMouseDown) {
  auto tool = AddTool(Command("&CAM|&A", "A", 0x30042C7F));
  ASSERT_TRUE(host.Run("&CAM|&A"));
  // Marks where the double click begins in the record, so that the calls from registration and
  // start are left out.
  size_t before = tool->Calls().size();
  host.DoubleClick({1, 2, 0});
  std::vector<std::string> after(tool->Calls().begin() + static_cast<std::ptrdiff_t>(before), tool->Calls().end());
  std::vector<std::string> members;
  for (const auto& c : after) members.push_back(c.substr(0, c.find('(')));
  // The second press arrives as BeforeDoubleClick in place of a second MouseDown, yet its release
  // is still delivered as a MouseUp.
  EXPECT_EQ(members, (std::vector<std::string>{"MouseDown", "MouseUp", "BeforeDoubleClick", "MouseUp"}));
}

TEST_F(InteractiveHostTest, NoStatusPollReachesAToolInsideItsOwnCall) {
  RecordingToolConfig c = Command("&CAM|&A", "A", 0x3004147F);
  // Polls must be wanted, or the zero counted below would be true for the wrong reason.
  c.wants = com::Variant(std::vector<com::Variant>{com::Variant(true), com::Variant()});
  auto tool = AddTool(c);
  ASSERT_TRUE(host.Run("&CAM|&A"));
  size_t pollsInBox = 0;
  // The message box holds the tool inside its MouseDown while the code queued below runs.
  tool->onMouseDown = [&](RecordingTool& t) {
    ui::MessageBox("Pick a contour", "A");
    t.onMouseDown = nullptr;
  };
  // Runs while the box is up, so its Refresh comes in the middle of the tool's MouseDown. The
  // difference in the number of calls shows whether a poll got in.
  host.OnNextMessage([&] {
    size_t before = tool->Calls().size();
    host.Refresh();  // the user's answer makes the window refresh
    pollsInBox = tool->Calls().size() - before;
  });
  size_t start = tool->Calls().size();
  host.Click(500, 100);
  EXPECT_EQ(pollsInBox, 0u);
  auto m = Members(*tool);
  // The poll is only put off: it does arrive after the click began, once the tool has returned
  // from its call.
  EXPECT_NE(std::find(m.begin() + static_cast<std::ptrdiff_t>(start), m.end(), "UpdateToolStatus"), m.end());
  EXPECT_TRUE(tool->Running());
}

TEST_F(InteractiveHostTest, AThrowingMouseDownCountsAsCancelledAndIsReportedOnce) {
  AddRectangle(drawing->Graphics(), 0, 0, 4, 3);
  RecordingToolConfig c = Command("&CAM|&A", "A", 0x3004147F);
  // The command does not claim clicks itself, so the empty selection below can come only from the
  // exception being treated as a cancel.
  c.takesLeftClicks = false;
  c.throwIn = {"MouseDown"};
  auto tool = AddTool(c);
  ASSERT_TRUE(host.Run("&CAM|&A"));
  host.Click({1, 0, 0});
  // A second identical failure, to show that it adds no further error line.
  host.Click({1, 0, 0});
  EXPECT_EQ(drawing->Selection().Count(), 0);
  EXPECT_EQ(host.Entries("error"), (std::vector<std::string>{"A: MouseDown: MouseDown failed on purpose"}));
  // A failing handler does not disconnect the tool. It still gets the next event, with world (1,
  // 1) arriving as pixel (500, 200).
  host.Move({1, 1, 0});
  EXPECT_EQ(tool->Calls().back(), "MouseMove(x 500, y 200)");
}

TEST_F(InteractiveHostTest, TerminatingDropsWhatAFailedRunLeftBehind) {
  RecordingToolConfig c = Command("&CAM|&A", "A", 0x3004147F);
  // The command does not tidy up after itself on exit, so whatever is gone afterwards was removed
  // by the host.
  c.endsOnWaysOut = false;
  c.menu = {{"Finish", "Finish", true, false}};
  auto tool = AddTool(c);
  // Start comes before the exception, so the failure leaves a live connection and a menu behind.
  tool->onRun = [](RecordingTool& t) {
    t.Start();
    throw std::runtime_error("no contour layer");
  };
  // Answers true although the command threw: the tool was started, and the failure shows only in
  // the log.
  ASSERT_TRUE(host.Run("&CAM|&A"));
  EXPECT_EQ(host.Entries("error"), (std::vector<std::string>{"A: Run: no contour layer"}));
  int32_t cookie = tool->Cookie();
  // The connection and the menu must exist at this point, or their absence after the exit would
  // prove nothing.
  ASSERT_GT(cookie, 0);
  ASSERT_TRUE(host.App().ToolUi().MenuOf(tool.get()));
  EXPECT_TRUE(host.Exit());
  EXPECT_FALSE(host.App().DisconnectEvents(cookie));  // dropped by the host already
  EXPECT_FALSE(host.App().AppEvents().IsConnected(tool.get()));
  // Connection, menu, prompt and attached tool all have to go, and Terminate is the last call the
  // command gets.
  EXPECT_EQ(host.App().ToolUi().MenuOf(tool.get()), nullptr);
  EXPECT_EQ(host.StatusLine(), "Ready");
  EXPECT_EQ(host.App().ToolUi().Attached(), nullptr);
  EXPECT_EQ(tool->Calls().back(), "Terminate()");
}

// A drawing with one rectangle is saved, then a command is started that shows a preview point.
// Each test queues the answer to the question and saves once more over the same file.
class SaveWhileRunning : public InteractiveHostTest {
 protected:
  void SetUp() override {
    // The base has to run first, because the lines below use its host and drawing.
    InteractiveHostTest::SetUp();
    // The process number keeps test programs running at the same time out of each other's
    // directory.
    dir = fs::temp_directory_path() / ("kcam-save-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    file = dir / "part.kcd";
    AddRectangle(drawing->Graphics(), 0, 0, 4, 3);
    // Saved before the command starts, so no question is asked here. The bytes read next are the
    // state that a refused save must leave.
    ASSERT_TRUE(host.SaveDrawing(file));
    before = files::ReadFile(file);
    tool = AddTool(Command("&CAM|&Copy", "CAMOffsetCopy", 0x3004B610));
    tool->onRun = [this](RecordingTool&) { preview = drawing->Graphics().AddPoint(9, 9, 0); };
    // The preview goes when the command ends. A save made before that end would write the point
    // into the file.
    tool->onEnd = [this](RecordingTool&) { preview->Delete(); };
    ASSERT_TRUE(host.Run("&CAM|&Copy"));
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir, file;
  std::string before;
  std::shared_ptr<RecordingTool> tool;
  GraphicPtr preview;
};

TEST_F(SaveWhileRunning, AnsweredNoSavesNothing) {
  // The answer is queued before saving, because the question comes up inside SaveDrawing.
  host.Messages().QueueAnswer(ui::IDNO);
  EXPECT_FALSE(host.SaveDrawing(file));
  // Compares the whole contents, so even a rewritten file with small changes would be noticed.
  EXPECT_EQ(files::ReadFile(file), before);
  EXPECT_TRUE(tool->Running());
  EXPECT_EQ(host.Entries("box"),
            (std::vector<std::string>{"Save: End the running command \"CAMOffsetCopy\" and save the drawing?"}));
}

TEST_F(SaveWhileRunning, AnsweredYesEndsTheCommandThenSaves) {
  host.Messages().QueueAnswer(ui::IDYES);
  EXPECT_TRUE(host.SaveDrawing(file));
  EXPECT_FALSE(tool->Running());
  // The command is not ended by force: it is told that the selection tool is to run and ends
  // itself, as on any change of tool.
  EXPECT_NE(std::find(tool->Calls().begin(), tool->Calls().end(), "RunTool(Edit|Select)"), tool->Calls().end());
  auto saved = OpenDrawing(file);
  EXPECT_EQ(saved->Graphics().Count(), 1);  // the rectangle, no preview point
}

TEST_F(InteractiveHostTest, EscapeAsksTheCommandOrEmptiesTheSelection) {
  auto line = AddRectangle(drawing->Graphics(), 0, 0, 4, 3);
  // With no command running, Escape goes to the selection and empties it.
  host.SelectByUser(line);
  host.Escape();
  EXPECT_EQ(drawing->Selection().Count(), 0);
  auto tool = AddTool(Command("&CAM|&A", "A", 0x3004147F));
  ASSERT_TRUE(host.Run("&CAM|&A"));
  host.SelectByUser(line);
  host.Escape();
  // While a command runs, Escape goes to the command alone and the selection stays.
  EXPECT_EQ(drawing->Selection().Count(), 1);
  auto m = Members(*tool);
  // Guards the index size - 2 below, which would wrap round on a record with fewer than two calls.
  ASSERT_GE(m.size(), 2u);
  // Escape works in two steps: it first asks whether the command may be cancelled, then tells it
  // to.
  EXPECT_EQ(tool->Calls()[tool->Calls().size() - 2], "Cancel(DoItPlease false)");
  EXPECT_EQ(tool->Calls().back(), "Cancel(DoItPlease true)");
  EXPECT_FALSE(tool->Running());
}

// A command that ends without an undo record (cancelled, or run again to end it) leaves
// no start behind: the Undo of the next edit made outside any command gives back its own
// numbers only, not the previews the ended command drew before it.
TEST_F(InteractiveHostTest, ACommandEndedWithoutARecordLeavesNoStartForTheNextEdit) {
  RecordingToolConfig c = Command("&CAM|&A", "A", 0x3004147F);
  c.wants = com::Variant(std::vector<com::Variant>{com::Variant(true), com::Variant()});  // polled on refresh
  AddTool(c);
  // The two ways out that write no undo record. Both are tried in turn on the same drawing.
  const std::vector<std::pair<const char*, std::function<void()>>> ends = {
      {"Escape", [&] { host.Escape(); }},
      {"run again", [&] { host.Run("&CAM|&A"); }},
  };
  for (const auto& [how, end] : ends) {
    SCOPED_TRACE(how);
    const int32_t beforeCommand = drawing->NextID();
    ASSERT_TRUE(host.Run("&CAM|&A"));
    // Nothing remains of the preview, but its number is used up, so the drawing's next ID has
    // moved on.
    drawing->Graphics().Add("ARC")->Delete();  // the command's preview
    end();
    ASSERT_EQ(host.App().Tools().Current(), host.App().Tools().SelectionTool());
    const int32_t beforeEdit = drawing->NextID();
    // If the preview had used no numbers, both marks would be equal and the last check could not
    // tell a leftover start from a right one.
    ASSERT_GT(beforeEdit, beforeCommand);
    auto edit = drawing->StartUndoRecord("Edit");
    edit->AddGraphic(drawing->Graphics().Add("ARC"));
    edit->Close();
    ASSERT_TRUE(drawing->Undo());
    // The undo goes back to the mark taken after the command. Had the command's start been left
    // behind, the next ID would fall back to the lower one.
    EXPECT_EQ(drawing->NextID(), beforeEdit);
  }
}

}  // namespace
}  // namespace host::testing

namespace host::testing {
namespace {

// A status poll without a drawing fails in the command: the entry is disabled for that
// refresh and the error is reported once, not on every poll.
TEST_F(InteractiveHostTest, AFailingStatusPollDisablesTheEntryAndIsReportedOnce) {
  RecordingToolConfig c = OneCommand("&CAM|&A", "&A", "A", "1", true, true);
  c.description = "A";
  AddTool(c);
  // The command's poll needs an active drawing, so every refresh from here on makes it fail.
  ASSERT_TRUE(host.CloseDrawing(drawing));
  host.ClearLog();
  host.Refresh();
  // The second poll fails with the same error and must add no line to the log.
  host.Refresh();
  ToolPtr t = host.App().Tools().Find("&CAM|&A");
  EXPECT_FALSE(t->Enabled());
  EXPECT_EQ(host.Entries("error"), (std::vector<std::string>{"A: UpdateToolStatus: no active drawing"}));
  // Running polls the tool first. The poll fails again, and the run is refused.
  EXPECT_FALSE(host.Run("&CAM|&A"));
  // With a drawing again the poll answers, and a later failure is reported anew.
  host.NewDrawing();
  // A poll that succeeds enables the entry and also clears the memory of the reported error.
  host.Refresh();
  EXPECT_TRUE(t->Enabled());
  host.CloseDrawing(host.App().ActiveDrawing());
  host.Refresh();
  // The three lines are the first failed poll, the refused run and the failure after the recovery.
  EXPECT_EQ(host.Entries("error").size(), 3u);  // the refused run counts one line
}

}  // namespace
}  // namespace host::testing

namespace host::testing {
namespace {

// A committed edit of the running command's entry asks it once whether it may be cancelled,
// without telling it to; a refused edit asks nothing.
TEST_F(InteractiveHostTest, ACommittedPropertyEditAsksTheRunningCommandOnce) {
  RecordingToolConfig c = Command("&CAM|&A", "A", 0x3004147F);
  c.properties = {{"Speed", com::Variant(int16_t{1300}), 250}};
  auto tool = AddTool(c);
  ASSERT_TRUE(host.Run("&CAM|&A"));
  ToolPtr t = host.App().Tools().Find("&CAM|&A");
  // Puts the running command's properties up for editing, so that the edits by name below have an
  // entry to work on.
  host.App().ToolUi().ToolChangeProperties(1, t);
  // Counts the exact text with "false", which separates the question from the order to cancel.
  const auto asked = [&] {
    return std::count(tool->Calls().begin(), tool->Calls().end(), std::string("Cancel(DoItPlease false)"));
  };
  EXPECT_TRUE(host.EditProperty("Speed", "1400"));
  EXPECT_EQ(asked(), 1);
  EXPECT_EQ(std::count(tool->Calls().begin(), tool->Calls().end(), std::string("Cancel(DoItPlease true)")), 0);
  EXPECT_TRUE(tool->Running());
  // The property holds a number and "fast" cannot become one, so the edit fails before the command
  // is asked.
  EXPECT_FALSE(host.EditProperty("Speed", "fast"));
  EXPECT_EQ(asked(), 1);
}

}  // namespace
}  // namespace host::testing
