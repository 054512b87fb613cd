// The acceptance run of the interactive host: the offset command registered, run,
// clicked, its local menu opened and chosen from, and the host left. The log is compared
// in full.
#include <gtest/gtest.h>

#include "InteractiveFixture.h"

namespace host::testing {
namespace {

TEST_F(InteractiveHostTest, OffsetCommandRunFromRegistrationToExit) {
  auto tool = AddOffset();
  ASSERT_TRUE(host.Run("&CAM|&Contours|&Offset"));
  const int32_t id = host.App().Tools().FindToolID("&CAM|&Contours|&Offset");
  const WindowHandle view = drawing->ActiveView()->WindowHandle();
  host.Move({1, 2, 0});
  host.Click({1, 2, 0});
  EXPECT_EQ(drawing->Selection().Count(), 0);
  auto menu = host.RightClick({1, 2, 0});
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->items.size(), 4u);
  EXPECT_EQ(menu->picture, (Picture{"RecordingTool", 1003, 16}));
  EXPECT_TRUE(host.ChooseLocalMenu("Show Offset Parameters Page"));
  EXPECT_FALSE(host.ChooseLocalMenu("One Step Back"));  // disabled: the step fails
  EXPECT_TRUE(host.Exit());

  const std::string ids = std::to_string(id);
  const std::vector<std::string> expected = {
      "call: CAMCreateOffset.Initialize()",
      "call: CAMCreateOffset.GetToolInfo()",
      "call: CAMCreateOffset.UpdateToolStatus(&CAM|&Contours|&Offset)",
      "answer: CAMCreateOffset.UpdateToolStatus => Enabled true, Checked false",
      "call: CAMCreateOffset.Run(&CAM|&Contours|&Offset)",
      "connect: CAMCreateOffset mask 0x3004147F cookie 1",
      "properties: attached &CAM|&Contours|&Offset",
      "menu: CAMCreateOffset: One Step Back|One Step Back|off|unchecked; "
      "Show Offset Parameters Page|Show Offset Parameters Page|on|unchecked; "
      "Finish Create Offset|Finish Create Offset|off|unchecked; Cancel|Cancel|on|unchecked",
      "prompt: CAMCreateOffset: \"\"",
      "prompt: CAMCreateOffset: \"Select a contour\"",
      "palette: OnChange(16, " + ids + ")",
      "call: CAMCreateOffset.MouseMove(x 500, y 100)",
      "focus: " + std::to_string(view),
      // The left button is down during its own message (Shift 1).
      "call: CAMCreateOffset.MouseDown(Button 1, Shift 1, x 500, y 100)",
      "answer: CAMCreateOffset.MouseDown => Cancel true",
      // Neither MouseUp (bit 11) nor BeforeRightClick (bit 16) is in the mask.
      "call: CAMCreateOffset.MouseDown(Button 2, Shift 2, x 500, y 100)",
      "call: CAMCreateOffset.GetLMPicture()",
      "call: CAMCreateOffset.DoLMCommand(1)",
      "call: CAMCreateOffset.BeforeExit()",
      "prompt: CAMCreateOffset: \"\"",
      "disconnect: CAMCreateOffset cookie 1",
      "menu: CAMCreateOffset: removed",
      "properties: detached",
      "palette: OnChange(32, " + ids + ")",
      "focus: 0",
      "call: CAMCreateOffset.Terminate()",
  };
  EXPECT_EQ(host.Lines(), expected);

  // After Terminate the prompt and the menu are gone, and nothing reaches the tool.
  EXPECT_EQ(host.App().ToolUi().MenuOf(tool.get()), nullptr);
  EXPECT_EQ(host.StatusLine(), "Ready");
  size_t calls = tool->Calls().size();
  host.NewDrawing();
  host.SetView(800, 600, 0.01);
  host.Move(500, 100);
  host.Refresh();
  EXPECT_FALSE(host.Run("&CAM|&Contours|&Offset"));
  EXPECT_EQ(tool->Calls().size(), calls);
}

}  // namespace
}  // namespace host::testing
