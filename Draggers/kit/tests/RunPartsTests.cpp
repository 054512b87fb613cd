// The pieces of the run skeleton a command uses directly: texts, prompts and local menus,
// the setup link, the palette's panel notice, the run's own graphic sets and layers, and
// the command cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KitFixture.h"
#include "Lingo.h"
#include "LocalMenu.h"
#include "RecordingSetup.h"
#include "SetupLink.h"
#include "Texts.h"

namespace cmdkit::testing {
namespace {

// Both array shapes of GetToolInfo read back by the host as the same command.
TEST(ToolInfo, BothShapesGiveTheHostTheSameCommand) {
  for (auto shape : {ToolInfoShape::PromptRows, ToolInfoShape::PromptColumns}) {
    CommandTable table = KitTestTable();
    table.shape = shape;
    table.group = shape == ToolInfoShape::PromptColumns ? "Contours" : "";
    KitTestCommand command(table);
    com::Variant names, captions, prompts, tips, enabled, wants;
    ASSERT_EQ(command.GetToolInfo(names, captions, prompts, tips, enabled, wants), 1);
    const auto info = host::ReadToolInfo(1, names, captions, prompts, tips, enabled, wants);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].path, kKitTestPath);
    EXPECT_EQ(info[0].caption, "&Kit Test");
    EXPECT_EQ(info[0].group, table.group);
    EXPECT_EQ(info[0].prompt, "Kit Test");
    EXPECT_EQ(info[0].helpId, 1013);
    EXPECT_TRUE(info[0].enabled);
    EXPECT_TRUE(info[0].wantsUpdates);
  }
  EXPECT_EQ(HelpText(1013), " 1013");
}

// A command whose help entry is a text: the host reads it as it can, and no id is made up.
TEST(ToolInfo, AHelpTextTakesThePlaceOfTheHelpId) {
  CommandTable table = KitTestTable();
  table.shape = ToolInfoShape::PromptColumns;
  table.helpText = "Lathe &Turning";
  KitTestCommand command(table);
  com::Variant names, captions, prompts, tips, enabled, wants;
  ASSERT_EQ(command.GetToolInfo(names, captions, prompts, tips, enabled, wants), 1);
  EXPECT_EQ(prompts.At(0, 1).ToString(), "Lathe &Turning");
  const auto info = host::ReadToolInfo(1, names, captions, prompts, tips, enabled, wants);
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0].helpId, 0);
}

// A table that leaves every press but the left one to the host clears Cancel for it,
// running or not; any other table, and the left press, leave Cancel to the run.
TEST(MouseDown, OnlyTheFlaggedTableLeavesOtherButtonsToTheHost) {
  struct Case {
    bool toHost;
    int16_t button;
    bool cancel;  // after a press that came with Cancel true
  };
  const Case cases[] = {{true, host::kButtonRight, false},  {true, host::kButtonMiddle, false},
                        {true, host::kButtonLeft, true},    {false, host::kButtonRight, true},
                        {false, host::kButtonMiddle, true}, {false, host::kButtonLeft, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "to host " << c.toHost << ", button " << c.button);
    KitTestCommand command(c.toHost ? OtherButtonsToHost(KitTestTable()) : KitTestTable());
    EXPECT_EQ(command.Table().otherButtonsToHost, c.toHost);
    bool cancel = true;
    command.MouseDown(nullptr, nullptr, nullptr, c.button, 0, 10, 10, cancel);
    EXPECT_EQ(cancel, c.cancel);
  }
}

TEST(Texts, LingoFirstThenTheCommandsTableThenEmpty) {
  lingo::RegisterStrings("KitTextsTest", {{101, "Registered"}});
  static constexpr lingo::Entry kTable[] = {{101, "Table"}, {102, "Only in the table"}};
  const Texts texts("KitTextsTest", kTable);
  EXPECT_EQ(texts.Text(101), "Registered");
  EXPECT_EQ(texts.Text(102), "Only in the table");
  EXPECT_EQ(texts.Text(103), "");
}

TEST(Texts, BoringCmdTextFallsBackOnTheDisplayNames) {
  EXPECT_EQ(BoringCmdText(127), "Clear Z Plane");
  EXPECT_EQ(BoringCmdText(146), "ANSI31");
  EXPECT_EQ(BoringCmdText(99999), "");
}

// A command with a setup panel and the keyboard hook, that makes its properties on its
// first run only.
class PanelCommand : public KitTestCommand {
 public:
  explicit PanelCommand(CommandTable table) : KitTestCommand(std::move(table)) {}
  std::shared_ptr<host::GraphicSet> own;

 protected:
  bool OnMakeProperties(host::Tool& tool) override {
    if (tool.Properties().Find("Depth")) return false;
    tool.Properties().Add("Depth", com::Variant(5.0));
    return true;
  }
  void OnClick(const MouseEvent&) override { own = NewGraphicSet(); }
};

class RunParts : public KitFixture {
 protected:
  std::shared_ptr<PanelCommand> AddPanelCommand() {
    CommandTable table = KitTestTable();
    table.path = "&CAM|&Contours|&Panel";
    table.description = "Panel";
    table.helpId = 1013;
    table.start.setupPanel = "PocketMilling";
    table.start.keyboardHook = true;
    table.start.layers = {"CAMContours", "CAMOperations"};
    auto command = std::make_shared<PanelCommand>(table);
    host.Register(command, "Panel");
    return command;
  }
};

TEST_F(RunParts, SetupPanelAndKeyboardHookComeAndGoInPairs) {
  const auto setup = RecordingSetup::Register();
  auto command = AddPanelCommand();
  ASSERT_TRUE(host.Run("&CAM|&Contours|&Panel"));
  host.Escape();
  EXPECT_EQ(RecordingSetup::Calls(),
            (std::vector<std::string>{"DoModelessPocketMillingSetup(tool, true)", "SetKeyboardHook(command, 1013)",
                                      "SetKeyboardHook(nothing, 0)", "DoModelessPocketMillingSetup(tool, false)"}));
}

TEST_F(RunParts, AHookByToolNumberPassesTheHostToolsNumber) {
  const auto setup = RecordingSetup::Register();
  CommandTable table = KitTestTable();
  table.path = "&CAM|&Contours|&Hooked";
  table.description = "Hooked";
  table.helpId = 1013;
  table.start.keyboardHook = true;
  table.start.hookNumber = HookNumber::ToolNumber;
  auto command = std::make_shared<PanelCommand>(table);
  host.Register(command, "Hooked");
  const int32_t id = host.App().Tools().Find(table.path)->ID();
  ASSERT_TRUE(host.Run("&CAM|&Contours|&Hooked"));
  host.Escape();
  EXPECT_EQ(RecordingSetup::Calls(), (std::vector<std::string>{"SetKeyboardHook(command, " + std::to_string(id) + ")",
                                                                "SetKeyboardHook(nothing, 0)"}));
}

TEST_F(RunParts, WithoutTheSetupObjectOneReportAndTheCommandRuns) {
  auto command = AddPanelCommand();
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(host.Run("&CAM|&Contours|&Panel"));
    EXPECT_TRUE(command->Running());
    host.Escape();
  }
  ASSERT_EQ(host.Entries("error").size(), 1u);
  EXPECT_NE(host.Entries("error")[0].find(kSetupProgId), std::string::npos);
}

TEST_F(RunParts, PropertiesMadeNowAreAnnouncedBeforeTheStart) {
  AddPanelCommand();
  const std::string id = std::to_string(host.App().Tools().FindToolID("&CAM|&Contours|&Panel"));
  ASSERT_TRUE(host.Run("&CAM|&Contours|&Panel"));
  host.Escape();
  ASSERT_TRUE(host.Run("&CAM|&Contours|&Panel"));
  EXPECT_EQ(host.Entries("palette"), (std::vector<std::string>{"OnChange(64, " + id + ")", "OnChange(16, " + id + ")",
                                                               "OnChange(32, " + id + ")", "OnChange(16, " + id + ")"}));
}

TEST_F(RunParts, TheEndRemovesOnlyTheRunsOwnGraphicSetsAndKeepsTheLayers) {
  auto parts = drawing->GraphicSets().Add("CAMParts");
  auto command = AddPanelCommand();
  ASSERT_TRUE(host.Run("&CAM|&Contours|&Panel"));
  EXPECT_NE(drawing->Layers().Item("CAMContours"), nullptr);
  EXPECT_NE(drawing->Layers().Item("CAMOperations"), nullptr);
  host.Click({1, 0, 0});
  ASSERT_NE(command->own, nullptr);
  EXPECT_EQ(drawing->GraphicSets().Count(), 2);
  host.Escape();
  ASSERT_EQ(drawing->GraphicSets().Count(), 1);
  EXPECT_EQ(drawing->GraphicSets().Item(0), parts);
}

TEST_F(RunParts, TheCommandCursorReplacesTheViewsClassCursorUntilTheEnd) {
  auto& windows = host.App().Windows();
  const host::WindowHandle view = drawing->ActiveView()->WindowHandle();
  windows.SetClassCursor(view, host::Cursor::Standard("cross"));
  ASSERT_TRUE(host.Run(kKitTestPath));
  host.Move({1, 1, 0});
  EXPECT_EQ(windows.ClassCursor(view), host::Cursor::Resource("KitTest", kCommandCursor));
  // The commands' mask leaves WindowDeactivate out: the host calls it for masks with it.
  Command().WindowDeactivate(drawing, drawing->ActiveView(), nullptr);
  EXPECT_EQ(windows.ClassCursor(view), host::Cursor::Standard("cross"));
  host.Move({1, 1, 0});
  host.Escape();
  EXPECT_EQ(windows.ClassCursor(view), host::Cursor::Standard("cross"));
}

TEST_F(RunParts, MenusGrowPastAnyFixedSizeAndCarryHelpTexts) {
  auto command = std::dynamic_pointer_cast<KitTestCommand>(host.App().Tools().Find(kKitTestPath)->Command());
  host::ToolPtr tool = host.App().Tools().Find(kKitTestPath);
  std::vector<MenuEntry> entries;
  for (int i = 0; i < 1500; ++i) entries.push_back({"Entry " + std::to_string(i), "", i == 1400 ? "help" : "", i % 2 == 0});
  ShowLocalMenu(host.App(), command, tool, entries);
  const host::LocalMenu* menu = host.App().ToolUi().MenuOf(command.get());
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->items.size(), 1500u);
  EXPECT_EQ(menu->items[1400].text, "Entry 1400");
  EXPECT_FALSE(menu->items[1401].enabled);
  EXPECT_EQ(host.App().ToolUi().Attached(), tool);
  RemoveLocalMenu(host.App(), command, tool);
  EXPECT_EQ(host.App().ToolUi().MenuOf(command.get()), nullptr);
  EXPECT_EQ(host.App().ToolUi().Attached(), nullptr);
  ShowLocalMenu(host.App(), command, tool, entries);
  host.ClearLog();
  RefreshLocalMenu(host.App(), command, tool, {{"Only", "", "", true, false}});
  EXPECT_EQ(host.Lines(), (std::vector<std::string>{"properties: detached", "menu: KitTest: removed",
                                                    "properties: attached &CAM|&Contours|&Kit Test",
                                                    "menu: KitTest: Only|Only|on|unchecked"}));
}

}  // namespace
}  // namespace cmdkit::testing
