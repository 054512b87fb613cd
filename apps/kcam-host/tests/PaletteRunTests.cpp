// The plate example through the palette in the host window: the job tree, the program of
// the part in the G-code pane against `kcam gcode` of the same drawing, the caret marking
// a toolpath segment, and a drawing with a broken operation.
#include <QDockWidget>

#include "HostPaletteFixture.h"

namespace {

using namespace hostpalette;

using PaletteRunTest = HostPaletteTest;

TEST_F(PaletteRunTest, ThePlateShowsItsJobAndThePartsProgramIsKcamsProgram) {
  ASSERT_NE(Open(fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd"), nullptr);
  QDockWidget* dock = window->PaletteDock("CAM");
  ASSERT_NE(dock, nullptr);
  EXPECT_TRUE(dock->isVisible());
  const auto ops = OperationItems();
  ASSERT_EQ(ops.size(), 2u);
  // The side milling under T1, the pocket under T2, both below the one part.
  EXPECT_EQ(ops[0]->parent()->parent()->text(0).toStdString().rfind("T1 - ", 0), 0u);
  EXPECT_EQ(ops[1]->parent()->parent()->text(0).toStdString().rfind("T2 - ", 0), 0u);
  EXPECT_EQ(Dlg().Tree()->topLevelItemCount(), 1);

  QTreeWidgetItem* part = Dlg().Tree()->topLevelItem(0);
  Dlg().SelectNodeItem(part);
  Pump();
  const std::string pane = PaneText();
  ASSERT_FALSE(pane.empty());
  // The drawing as it stands now, written out and given to kcam.
  const fs::path saved = work / "plate-now.kcd";
  ASSERT_TRUE(window->SaveAs(saved));
  EXPECT_EQ(pane, Lf(KcamGCode(saved)));

  // The caret on a cutting line of the pocket marks its segment in the view.
  const auto d = host::Application::Instance()->ActiveDrawing();
  const auto& keys = Dlg().GCodeMap().Keys();
  ASSERT_EQ(keys.size(), 3u);
  const int32_t line = keys[1].nFirstLine + (keys[1].nLastLine - keys[1].nFirstLine) / 2;
  d->SetHighlight(nullptr);
  Dlg().GCodeEditor().SelectText(line, 0, 0);
  Pump();
  const auto segment = d->Highlight();
  ASSERT_NE(segment, nullptr);
  EXPECT_NE(segment->GetProperty("Info").ToString().find(std::to_string(line) + ":"),
            std::string::npos);
}

TEST_F(PaletteRunTest, ABrokenPocketShowsWithoutACrashAndTheFileStaysAsItWas) {
  std::string text = ReadWhole(fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd");
  const size_t pocket = text.find("\"v\": \"PocketMilling\"");
  ASSERT_NE(pocket, std::string::npos);
  const size_t type = text.rfind("\"t\": \"str\"", pocket);
  text.replace(pocket, std::string("\"v\": \"PocketMilling\"").size(), "\"v\": 12345");
  text.replace(type, std::string("\"t\": \"str\"").size(), "\"t\": \"i4\"");
  const size_t tool = text.rfind("\"n\": \"ToolNumber\"", pocket);
  ASSERT_NE(tool, std::string::npos);
  const size_t toolType = text.find("\"t\": \"i4\"", tool);
  text.replace(toolType, std::string("\"t\": \"i4\"").size(), "\"t\": \"str\"");
  const size_t toolValue = text.find("\"v\": 2", tool);
  text.replace(toolValue, std::string("\"v\": 2").size(), "\"v\": \"x\"");
  const fs::path broken = work / "broken.kcd";
  { std::ofstream(broken, std::ios::binary) << text; }
  const std::string before = ReadWhole(broken);

  ASSERT_NE(Open(broken), nullptr);
  const auto ops = OperationItems();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[1]->data(0, Qt::UserRole + 1).toInt(), 2);
  Dlg().SelectNodeItem(ops[0]);
  Pump();
  const std::string side = PaneText();
  EXPECT_NE(side.find("( MILLING SIDE )"), std::string::npos);
  EXPECT_EQ(ReadWhole(broken), before);
}

}  // namespace
