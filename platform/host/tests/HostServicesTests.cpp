// The mode word, the tool-UI object, the keyboard hook and focus, host commands, views
// and drawings through the dispatcher.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Files.h"
#include "HostBuilders.h"
#include "InteractiveFixture.h"

namespace host::testing::services {
namespace {

namespace fs = std::filesystem;
using com::Variant;

Variant List(std::vector<Variant> v) { return Variant(std::move(v)); }

// ---------------------------------------------------------------- mode word

TEST_F(InteractiveHostTest, ModeWordWorkedExamplesThroughToggle) {
  // Each row starts from a set mode and toggles in turn. A toggle flips the bits it is given: from
  // 3, writes 1, 256 and 2 give 2, then 258, then 256. The row with no writes shows that the start
  // value stands by itself.
  struct Case {
    int32_t start;
    std::vector<int32_t> writes;
    int32_t after;
  } cases[] = {
      {0, {1, 256, 1}, 256}, {3, {1, 256, 2}, 256}, {257, {1}, 256}, {256, {}, 256},
      {256, {256}, 0},        // restore with saved 0: writes the value read
      {256, {1, 0}, 257},     // restore with saved 257
  };
  Application& app = host.App();
  EXPECT_EQ(app.AppMode(), 1);
  for (const auto& c : cases) {
    app.SetAppMode(c.start);
    // SetAppMode writes to the "mode" log as well, so the log is emptied after the start value is
    // set. The count below then covers the toggles alone, including the toggle by 0, which is
    // logged though it changes no bit.
    host.ClearLog();
    for (int32_t w : c.writes) app.ToggleAppMode(w);
    EXPECT_EQ(app.AppMode(), c.after) << c.start;
    EXPECT_EQ(host.Entries("mode").size(), c.writes.size());
  }
  host.ClearLog();
  app.SetAppMode(256);
  app.SetAppMode(1);
  EXPECT_EQ(app.AppMode(), 1);
  // A set replaces the whole word: 1 set over 256 gives 1, not 257. The toggle that follows
  // combines instead, 1 with 256 giving 257.
  EXPECT_EQ(host.Entries("mode"), (std::vector<std::string>{"set 256 -> 256", "set 1 -> 1"}));
  app.ToggleAppMode(256);
  EXPECT_EQ(host.Entries("mode").back(), "toggle 256 -> 257");
}

// ---------------------------------------------------------------- tool UI

struct MenuArrays {
  Variant captions = List({Variant("One"), Variant("Two"), Variant("Three"), Variant("Four")});
  Variant texts = List({Variant("1"), Variant("2"), Variant("3"), Variant("4")});
  // The flags mix types on purpose. An Integer 0 must read as off and a Long -1 as on, just as the
  // Booleans do, so the four entries come out off, on, off, on.
  Variant enabled = List({Variant(false), Variant(true), Variant(int16_t{0}), Variant(int32_t{-1})});
  Variant checked = List({Variant(false), Variant(false), Variant(true), Variant(false)});
};

TEST_F(InteractiveHostTest, LocalMenuByNameAndTypedGiveTheSameMenu) {
  AppToolUi& ui = host.App().ToolUi();
  auto a = std::make_shared<RecordingTool>(RecordingToolConfig{});
  auto b = std::make_shared<RecordingTool>(RecordingToolConfig{});
  MenuArrays m;
  ui.ToolChangeCommand(a, Variant(int32_t{4}), m.captions, m.texts, m.enabled, m.checked, true);
  std::string typed = MenuText(*ui.MenuOf(a.get()));
  EXPECT_EQ(typed, "One|1|off|unchecked; Two|2|on|unchecked; Three|3|off|checked; Four|4|on|unchecked");
  // The call by name must accept the count as a 16-bit or a 32-bit integer and build the menu that
  // the typed call built for the other tool.
  for (Variant count : {Variant(int16_t{4}), Variant(int32_t{4})}) {
    ui.Call("ToolChangeCommand", {Variant(std::static_pointer_cast<com::Object>(b)), count, m.captions, m.texts,
                                  m.enabled, m.checked, Variant(true)});
    EXPECT_EQ(MenuText(*ui.MenuOf(b.get())), typed);
  }
  // Texts may be two-dimensional, the prompt at (i, 0).
  Variant texts2 = Variant::Array2(4, 2);
  // Only column 0 is filled, with "1" to "4", the same prompts as in the one-dimensional list. The
  // resulting menu can therefore be compared with the same expected text.
  for (int32_t i = 0; i < 4; ++i) texts2.At(i, 0) = Variant(std::to_string(i + 1));
  ui.ToolChangeCommand(b, Variant(int16_t{4}), m.captions, texts2, m.enabled, m.checked, true);
  EXPECT_EQ(MenuText(*ui.MenuOf(b.get())), typed);
  // The removal form removes only that sink's menu.
  ui.Call("ToolChangeCommand", {Variant(std::static_pointer_cast<com::Object>(b)), Variant(int32_t{0}),
                                Variant::Missing(), Variant::Missing(), Variant::Missing(), Variant::Missing(),
                                Variant(false)});
  // The removal passed a count of 0, missing arrays and false as the last argument. A removed menu
  // is answered as null, so the other sink's pointer is asserted before it is dereferenced.
  EXPECT_EQ(ui.MenuOf(b.get()), nullptr);
  ASSERT_NE(ui.MenuOf(a.get()), nullptr);
  EXPECT_EQ(MenuText(*ui.MenuOf(a.get())), typed);
}

TEST_F(InteractiveHostTest, LocalMenuRefusalsLeaveTheMenuAsItWas) {
  AppToolUi& ui = host.App().ToolUi();
  auto a = std::make_shared<RecordingTool>(RecordingToolConfig{});
  MenuArrays m;
  ui.ToolChangeCommand(a, Variant(int32_t{4}), m.captions, m.texts, m.enabled, m.checked, true);
  const std::string before = MenuText(*ui.MenuOf(a.get()));
  MenuArrays abc;
  // The flag that does not convert stands second, after one that does. A menu filled entry by
  // entry straight into the old one would already be changed when the error comes.
  abc.enabled = List({Variant(false), Variant("abc"), Variant(true), Variant(true)});
  struct Case {
    const char* name;
    Variant count;
    MenuArrays arrays;
  } cases[] = {{"count beyond the arrays", Variant(int32_t{5}), m},
               {"negative count", Variant(int32_t{-1}), m},
               {"flag that does not convert", Variant(int32_t{4}), abc}};
  for (const auto& c : cases) {
    // A refused call must throw and leave the earlier menu whole. The same sink is used for all
    // rows, so damage done by one row would also show in the next.
    EXPECT_THROW(ui.ToolChangeCommand(a, c.count, c.arrays.captions, c.arrays.texts, c.arrays.enabled,
                                      c.arrays.checked, true),
                 com::ComError)
        << c.name;
    EXPECT_EQ(MenuText(*ui.MenuOf(a.get())), before) << c.name;
  }
}

TEST_F(InteractiveHostTest, PropertyDisplayAttachEditAndDetach) {
  // The property is a 16-bit 1300 with tag 250. Type and tag both appear in the log line checked
  // below, and the type must also survive an edit made as text.
  RecordingToolConfig c = OffsetConfig();
  c.properties = {{"Speed", Variant(int16_t{1300}), 250}};
  auto tool = AddTool(c);
  auto other = AddTool(OneCommand("&CAM|&Other", "&Other", "Other", "2"), "Other");
  AppToolUi& ui = host.App().ToolUi();
  ToolPtr t = host.App().Tools().Find("&CAM|&Contours|&Offset");
  ToolPtr o = host.App().Tools().Find("&CAM|&Other");
  auto toolObject = Variant(std::static_pointer_cast<com::Object>(t));
  // (kind, tool) and (tool, mode) both attach; the tool argument comes back unchanged.
  for (auto args : {std::vector<Variant>{Variant(int32_t{1}), toolObject},
                    std::vector<Variant>{toolObject, Variant(int16_t{1})}}) {
    ui.Invoke("ToolChangeProperties", com::InvokeKind::Method, args);
    EXPECT_EQ(ui.Attached(), t);
    // The tool stands second in one argument order and first in the other, so the check picks
    // whichever argument holds an object. Kind 1 attaches and kind 2 detaches.
    EXPECT_EQ(args[0].IsObject() ? args[0] : args[1], toolObject);
    ToolPtr again = t;
    ui.ToolChangeProperties(2, again);
    EXPECT_EQ(ui.Attached(), nullptr);
  }
  ui.ToolChangeProperties(1, t);
  ui.ToolChangeProperties(1, t);  // no harm
  ui.ToolChangeProperties(2, o);  // another tool's detach leaves it
  EXPECT_EQ(ui.Attached(), t);
  // The fixture empties the log in its set-up, so the front entry is the first attachment made in
  // the loop above.
  EXPECT_EQ(host.Entries("properties").front(), "attached &CAM|&Contours|&Offset; Speed=1300 (Integer, tag 250)");

  EXPECT_TRUE(host.EditProperty("Speed", "1400"));
  // The typed text is converted to the type the property already has: "1400" is stored as a 16-bit
  // integer, not as text.
  EXPECT_EQ(t->Properties().Item("Speed")->Value(), Variant(int16_t{1400}));
  host.ClearLog();
  // Text that does not convert shows one message box, returns false and keeps 1400. An unknown
  // property name, tried last, returns false too.
  EXPECT_FALSE(host.EditProperty("Speed", "fast"));
  EXPECT_EQ(host.Entries("box").size(), 1u);
  EXPECT_EQ(t->Properties().Item("Speed")->Value(), Variant(int16_t{1400}));
  EXPECT_FALSE(host.EditProperty("NoSuchEntry", "1"));
}

TEST_F(InteractiveHostTest, PromptsAreKeptPerSink) {
  RecordingToolConfig ca = OneCommand("&CAM|&A", "&A", "A", "1"), cb = OneCommand("&CAM|&B", "&B", "B", "2");
  ca.description = "A";
  cb.description = "B";
  auto a = AddTool(ca);
  auto b = AddTool(cb);
  AppToolUi& ui = host.App().ToolUi();
  // B's prompt is set first, and A's is then set and emptied. With one prompt shared by all sinks,
  // B's text would be gone by the time its command runs.
  ui.StatusPrompt(b, "Pick a point\non the contour");
  ui.StatusPrompt(a, "Select");
  ui.StatusPrompt(a, "");
  EXPECT_EQ(host.Entries("prompt").back(), "A: \"\"");
  // B is the current command: its prompt shows, line breaks as blanks.
  b->Config().endsOnWaysOut = false;
  ASSERT_TRUE(host.Run("&CAM|&B"));
  EXPECT_EQ(host.StatusLine(), "Pick a point on the contour");
}

// ---------------------------------------------------------------- keyboard hook, focus

TEST_F(InteractiveHostTest, KeyboardHookPassesKeysInCamWindows) {
  // This receiver is handed straight to the key hook and is not registered as a command. It needs
  // no attached properties or running command to be sent keys.
  auto receiver = std::make_shared<RecordingTool>(RecordingToolConfig{});
  HostWindows& w = host.App().Windows();
  const WindowHandle view = drawing->ActiveView()->WindowHandle();
  const WindowHandle props = host.Host().PropertyDisplayWindow();
  w.InstallKeyHook(receiver, 1059);
  host.Key(kVkReturn, true, view);
  host.Key(kVkReturn, false, view);
  // The second argument is 1 for the press and 3221225473 for the release. That exceeds the
  // largest int32_t, the type of the parameter, so the log shows the value as unsigned.
  EXPECT_EQ(receiver->Calls(), (std::vector<std::string>{"UpdatePropertiesStatus(13, 1)",
                                                         "UpdatePropertiesStatus(13, 3221225473)"}));
  // F1 becomes a help request for the id and is not passed on.
  host.Key(kVkF1, true, view);
  host.Key(kVkF1, false, view);
  EXPECT_EQ(receiver->Calls().size(), 2u);
  // The press and release of F1 together make one help request, not two.
  EXPECT_EQ(host.Entries("help"), (std::vector<std::string>{"1059"}));
  // The focus in no CAM window: nothing.
  host.Key('A', true, w.MainWindow());
  EXPECT_EQ(receiver->Calls().size(), 2u);
  // In the property display the edit commits before Enter goes on.
  RecordingToolConfig c = OffsetConfig();
  c.properties = {{"Pitch", Variant(1.5), 1}};
  AddTool(c);
  ToolPtr t = host.App().Tools().Find("&CAM|&Contours|&Offset");
  host.App().ToolUi().ToolChangeProperties(1, t);
  double seen = 0;
  // Typing puts the focus in the property display, and the new value is not yet expected in the
  // property. The later Enter has to commit it, which is why the Enter is sent without naming a
  // window.
  host.Host().TypeProperty("Pitch", "2.5");
  EXPECT_EQ(w.FocusWindow(), props);
  auto before = receiver->Calls().size();
  // The receiver reads the value when Enter arrives.
  struct Reader : RecordingTool {
    using RecordingTool::RecordingTool;
    ToolPtr watched;
    double* out = nullptr;
    // The base class still records the call, so the calls of this receiver can be compared as
    // usual. The value is read only on the press (data 1); a release would come too late to prove
    // the order.
    void UpdatePropertiesStatus(int32_t vk, int32_t data) override {
      RecordingTool::UpdatePropertiesStatus(vk, data);
      if (vk == kVkReturn && data == 1) *out = watched->Properties().Item("Pitch")->Value().ToDouble();
    }
  };
  auto reader = std::make_shared<Reader>(RecordingToolConfig{});
  reader->watched = t;
  reader->out = &seen;
  // Installing a second hook replaces the first: the count of the earlier receiver, kept in
  // "before", must not grow when Enter arrives.
  w.InstallKeyHook(reader, 1059);
  host.Key(kVkReturn, true);
  // 2.5 shows that the commit came first. 1.5 would mean the receiver was called before it, and 0
  // that the value was never read.
  EXPECT_EQ(seen, 2.5);
  EXPECT_EQ(reader->Calls(), (std::vector<std::string>{"UpdatePropertiesStatus(13, 1)"}));
  EXPECT_EQ(receiver->Calls().size(), before);
  w.RemoveKeyHook();
  host.Key(kVkReturn, true, view);
  EXPECT_EQ(reader->Calls().size(), 1u);
}

TEST_F(InteractiveHostTest, FocusFollowsClicksAndEdits) {
  HostWindows& w = host.App().Windows();
  // A click in the drawing gives the view the focus, and the edit further down takes it to the
  // property display. Both are read back as window handles.
  host.Click(10, 10);
  EXPECT_EQ(w.FocusWindow(), drawing->ActiveView()->WindowHandle());
  RecordingToolConfig c = OffsetConfig();
  c.properties = {{"Speed", Variant(int16_t{1300}), 1}};
  AddTool(c);
  ToolPtr t = host.App().Tools().Find("&CAM|&Contours|&Offset");
  host.App().ToolUi().ToolChangeProperties(1, t);
  host.EditProperty("Speed", "1");
  EXPECT_EQ(w.FocusWindow(), host.Host().PropertyDisplayWindow());
  EXPECT_TRUE(w.IsWindow(w.FocusWindow()));
  // Handle 0 stands for no window, so it is never reported as one.
  EXPECT_FALSE(w.IsWindow(0));
}

// ---------------------------------------------------------------- host commands, cursors

TEST_F(InteractiveHostTest, HostCommandsByNumber) {
  const WindowHandle view = drawing->ActiveView()->WindowHandle();
  // The focus is cleared first. Otherwise the later check could pass just because the view had the
  // focus already.
  host.App().Windows().SetFocus(0);
  host.ClearLog();
  EXPECT_TRUE(host.App().HostCommand(38075));
  EXPECT_EQ(host.Entries("prepare"), (std::vector<std::string>{std::to_string(view)}));
  EXPECT_EQ(host.App().Windows().FocusWindow(), view);
  EXPECT_TRUE(host.App().HostCommand(39254));
  EXPECT_EQ(host.Entries("command"), (std::vector<std::string>{"39254"}));
  // A number the host does not know is answered with false and not with an error.
  EXPECT_FALSE(host.App().HostCommand(1));
}

TEST_F(InteractiveHostTest, CursorsAreRecordedAndTheWaitCursorRestores) {
  HostWindows& w = host.App().Windows();
  const WindowHandle view = drawing->ActiveView()->WindowHandle();
  w.SetClassCursor(view, Cursor::Resource("CAM.InitOffset", 101));
  EXPECT_EQ(w.ClassCursor(view), Cursor::Resource("CAM.InitOffset", 101));
  // A resource cursor is kept by name and number even when there is no image for it, so it can be
  // read back all the same.
  EXPECT_FALSE(w.HasCursorImage("CAM.InitOffset", 101));
  w.SetClassCursor(view, Cursor{});
  EXPECT_TRUE(w.ClassCursor(view).IsNone());
  {
    // The wait cursor lasts as long as this object: leaving the block destroys it, and the arrow
    // comes back. The braces are therefore part of the test.
    HostWindows::WaitCursor wait(w, view);
    EXPECT_EQ(w.CurrentCursor(), Cursor::Standard("wait"));
  }
  EXPECT_EQ(w.CurrentCursor(), Cursor::Standard("arrow"));
  const std::string v = std::to_string(view);
  EXPECT_EQ(host.Entries("cursor"), (std::vector<std::string>{"class " + v + " CAM.InitOffset#101", "class " + v + " none",
                                                              v + " wait", v + " arrow"}));
}

// ---------------------------------------------------------------- views and drawings

TEST_F(InteractiveHostTest, ViewOfTheFixture) {
  auto view = drawing->ActiveView();
  // The sizes follow from the fixture's view: 600 pixels at 0.01 make 6 units of height, 800 make
  // 8 of width, and the diagonal is the root of 36 + 64, which is 10.
  EXPECT_DOUBLE_EQ(view->ViewSize(), 6.0);
  EXPECT_DOUBLE_EQ(view->ViewWidth(), 8.0);
  EXPECT_DOUBLE_EQ(view->ViewDiagonal(), 10.0);
  EXPECT_EQ(view->SpaceMode(), 1);
  EXPECT_NE(view->WindowHandle(), 0);
  // The origin is at pixel (400, 300) and y counts downwards: 400 + 1 / 0.01 = 500 and 300 - 2 /
  // 0.01 = 100.
  EXPECT_EQ(host.Pixel({1, 2, 0}), (std::pair<int32_t, int32_t>{500, 100}));
  // 1.005 falls on pixel 500.5, between two pixels, and is refused. With the last argument true, a
  // point off the grid is rounded: 1.004 gives 500.4 and so 500.
  EXPECT_THROW(host.Pixel({1.005, 2, 0}), std::invalid_argument);
  EXPECT_EQ(host.Pixel({1.004, 2, 0}, true), (std::pair<int32_t, int32_t>{500, 100}));
  drawing->Properties().Set("TileMode", int16_t{0});
  // The view follows the drawing's "TileMode" at once; it needs no new view or reopening.
  EXPECT_EQ(view->SpaceMode(), 0);
}

TEST_F(InteractiveHostTest, DrawingEventsComeInTheirOrder) {
  auto sink = ConnectListener();
  auto second = host.NewDrawing();
  host.ActivateDrawing(drawing);
  ASSERT_TRUE(host.CloseDrawing(second));
  // Making a drawing gives three events, switching back gives two, and closing gives one. The
  // closed drawing is no longer active then, so no deactivation belongs to the close.
  EXPECT_EQ(sink->Calls(), (std::vector<std::string>{"DrawingDeactivate()", "DrawingNew()", "DrawingActivate()",
                                                     "DrawingDeactivate()", "DrawingActivate()",
                                                     "DrawingBeforeClose()"}));
  EXPECT_EQ(host.App().ActiveDrawing(), drawing);
  EXPECT_EQ(second->Properties().Value("TileMode"), Variant(int16_t{1}));
}

TEST_F(InteractiveHostTest, OpeningDrawingsGivesModelSpaceAndRefusesDamagedFiles) {
  // The process id in the folder name keeps test runs going on at the same time out of each
  // other's files.
  fs::path dir = fs::temp_directory_path() / ("kcam-open-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path plain = dir / "plain.kcd", bad = dir / "bad.kcd";
  Drawing::Create()->Save(plain);  // no "TileMode"
  auto d = host.OpenDrawing(plain);
  EXPECT_EQ(d->ActiveView()->SpaceMode(), 1);
  EXPECT_EQ(host.App().ActiveDrawing(), d);

  // The text breaks off inside the graphics list. The stream is a temporary that ends with this
  // statement, so the file is written and closed before it is opened below.
  std::ofstream(bad, std::ios::binary) << "{\"format\":\"kcam-drawing\",\"version\":1,\"graphics\":[{";
  host.ClearLog();
  EXPECT_THROW(host.OpenDrawing(bad), com::ComError);
  EXPECT_EQ(host.App().ActiveDrawing(), d);
  EXPECT_EQ(d->Path(), plain);
  // A failed open changes nothing that can be seen: the active drawing and its path stay, and no
  // entry reaches the log.
  EXPECT_TRUE(host.Log().empty());
  fs::remove_all(dir);
}

TEST_F(InteractiveHostTest, PaintFiresTheRedrawEventsAndCountsTheRepaint) {
  auto sink = ConnectListener();
  host.Paint();
  EXPECT_EQ(sink->Calls(), (std::vector<std::string>{"ViewBeforeRedraw()", "ViewAfterRedraw()"}));
  EXPECT_EQ(host.Repaints(), 1);
  // Redraw requests of graphics and of the drawing are counted too.
  PolylineBuilder b(drawing->Graphics());
  b.MoveTo(0, 0).LineTo(1, 0).Graphic()->Redraw();
  drawing->RequestRepaint();
  // One repaint comes from the paint, one from the graphic's redraw and one from the drawing's
  // request.
  EXPECT_EQ(host.Repaints(), 3);
}

}  // namespace
}  // namespace host::testing::services

namespace host::testing::services {
namespace {

// A regeneration method whose pages answer as a test says.
struct PageMethod : com::Object, IRegenMethod {
  // These are the answers the pages give: fill for loading the controls, ok for the dialog itself
  // and save for storing the controls.
  bool fill = true, ok = true, save = true;
  std::vector<std::string> calls;
  int32_t GetPageInfo(const GraphicPtr&, Variant&, Variant& names) override {
    calls.push_back("GetPageInfo");
    names = List({Variant("Parameters")});
    return 1;
  }
  bool PageControls(const ObjectPtr&, const GraphicPtr& g, int32_t, bool saving) override {
    calls.push_back(saving ? "PageControls(true)" : "PageControls(false)");
    // Storing writes a property, so the undo record made around the pages has a change that the
    // test can see and take back.
    if (saving && save) g->SetProperty("Depth", Variant(2.0));
    return saving ? save : fill;
  }
  bool PropertyPages(const ObjectPtr&, int32_t) override {
    calls.push_back("PropertyPages");
    return ok;
  }
  Variant PageDone(const ObjectPtr&, int32_t) override {
    calls.push_back("PageDone");
    return {};
  }
  Variant Regen(const GraphicPtr&) override { return {}; }
};

TEST_F(InteractiveHostTest, PropertyPagesGoInTheHostsOrder) {
  auto method = std::make_shared<PageMethod>();
  // The factory hands out this one object, so the test can change its answers and read its calls
  // after the graphic has been made.
  com::ObjectFactory::ScopedRegistration reg("Test.PageMethod", "", [method] { return method; });
  auto g = drawing->Graphics().Add("Test.PageMethod");
  struct Case {
    const char* name;
    bool fill, ok;
    std::vector<std::string> calls;
    bool record;
  } cases[] = {
      {"OK", true, true, {"GetPageInfo", "PageControls(false)", "PropertyPages", "PageControls(true)", "PageDone"}, true},
      {"Cancel", true, false, {"GetPageInfo", "PageControls(false)", "PropertyPages", "PageDone"}, false},
      {"fill refused", false, true, {"GetPageInfo", "PageControls(false)", "PageDone"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    method->calls.clear();
    method->fill = c.fill;
    method->ok = c.ok;
    bool couldUndo = drawing->CanUndo();
    EXPECT_EQ(host.Host().ShowProperties(g), c.record);
    EXPECT_EQ(method->calls, c.calls);
    // Only the confirmed run leaves an undo step, named "Properties". It is undone at the end of
    // its pass, so the runs after it start with nothing to undo and must leave it so.
    EXPECT_EQ(drawing->CanUndo() && drawing->UndoName() == "Properties", c.record || couldUndo);
    // The record must be closed on each way out, also after Cancel and after a refused fill.
    EXPECT_FALSE(drawing->IsUndoRecordOpen());
    if (c.record) {
      EXPECT_EQ(g->GetProperty("Depth"), Variant(2.0));
      ASSERT_TRUE(drawing->Undo());
      EXPECT_FALSE(drawing->CanUndo());
    }
  }
}

// ---------------------------------------------------------------- forms

TEST_F(InteractiveHostTest, AskedFormsAreLoggedAndAnsweredFromTheQueue) {
  ui::FormRequest r;
  r.component = "NcContourOffsetCmd";
  r.form = "Form1";
  r.inputs = {ui::FormField::TextBox("ToolRadius", "0.25")};
  host.Messages().QueueFormAnswer(ui::IDOK, {{"ToolRadius", "1.5"}});
  const ui::FormAnswer a = ui::CurrentSink()->AskForm(r, nullptr);
  ASSERT_TRUE(a.Ok());
  EXPECT_EQ(a.Field("ToolRadius")->text, "1.5");
  EXPECT_EQ(host.Entries("form"), std::vector<std::string>{"NcContourOffsetCmd Form1"});
  // The one queued answer was used up by the first request. With the queue empty, a form is
  // answered as cancelled.
  EXPECT_EQ(ui::CurrentSink()->AskForm(r, nullptr).answer, ui::IDCANCEL);
}

}  // namespace
}  // namespace host::testing::services
