// The Inspector while a command runs on the plate: each property under the name the
// palette's format gives it, numbers at the palette's precision, and an edit begun right
// after working in the view is taken.
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>

#include "HostAppFixture.h"
#include "Inspector.h"
#include "Mnemonics.h"
#include "Numbers.h"
#include "PropsFormat.h"
#include "ViewWidget.h"

namespace inspectortests {

using hostapp::Pump;
namespace fs = std::filesystem;

class InspectorTest : public hostapp::HostAppTest {
 protected:
  void StartPocketMilling() {
    const fs::path copy = work / "plate.kcd";
    fs::copy_file(Plate(), copy, fs::copy_options::overwrite_existing);
    StartWindow({copy});
    QTest::qWait(1200);
    Pump();
    QAction* pocket = nullptr;
    for (QAction* top : window->menuBar()->actions())
      if (top->menu() && hostwin::WithoutMnemonic(top->text()) == "CAM")
        for (QAction* group : top->menu()->actions())
          if (group->menu())
            for (QAction* a : group->menu()->actions())
              if (hostwin::WithoutMnemonic(a->text()) == "Pocket Milling") pocket = a;
    ASSERT_NE(pocket, nullptr);
    pocket->trigger();
    Pump(200);
  }
  QTableWidget* Table() { return window->findChild<hostwin::Inspector*>()->Table(); }
};

TEST_F(InspectorTest, PropertiesShowTheirDisplayNamesAtThePalettesPrecision) {
  StartPocketMilling();
  auto tool = host::Application::Instance()->ToolUi().Attached();
  ASSERT_NE(tool, nullptr) << "the command attached no properties";
  ncpanel::PropertyFormat format;
  ASSERT_TRUE(format.Load(ncpanel::DefaultFormatPath())) << format.Problem();
  QTableWidget* table = Table();
  ASSERT_GT(table->rowCount(), 0);
  int named = 0;
  const int precision = common::g_SysVars.GetDblUIPrecision();
  const QRegularExpression tooPrecise(QString("\\.\\d{%1,}").arg(precision + 1));
  for (int row = 0; row < table->rowCount(); ++row) {
    const std::string key = tool->Properties().All()[static_cast<size_t>(row)]->Name();
    const QString shown = table->item(row, 0)->text();
    SCOPED_TRACE(key);
    if (auto name = format.DisplayName(key)) {
      EXPECT_EQ(shown.toStdString(), *name);
      ++named;
    }
    // The whole name is readable in its column.
    EXPECT_GE(table->columnWidth(0), table->fontMetrics().horizontalAdvance(shown));
    const QString value = table->item(row, 1)->text();
    EXPECT_FALSE(value.contains(tooPrecise)) << value.toStdString();
  }
  EXPECT_GT(named, 0);
}

// Working in the view, then a double click into a numeric field and a new value: the
// first edit reaches the command's properties.
TEST_F(InspectorTest, TheFirstEditAfterWorkingInTheViewIsTaken) {
  StartPocketMilling();
  auto tool = host::Application::Instance()->ToolUi().Attached();
  ASSERT_NE(tool, nullptr);
  hostwin::Inspector* inspector = window->findChild<hostwin::Inspector*>();
  QLineEdit* editor = nullptr;
  std::string key;
  for (const auto& entry : tool->Properties().All())
    if (entry->Value().Type() == com::VarType::R8) {
      key = entry->Name();
      editor = inspector->Editor(QString::fromStdString(key));
      break;
    }
  ASSERT_NE(editor, nullptr) << "no numeric property";
  QWidget* view = window->ActiveView();
  ASSERT_NE(view, nullptr);
  QTest::mouseMove(view, QPoint(30, 30));
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(30, 30));
  Pump();
  editor = inspector->Editor(QString::fromStdString(key));
  ASSERT_NE(editor, nullptr);
  QTest::mouseDClick(editor, Qt::LeftButton, {}, QPoint(5, 5));
  Pump();
  editor = inspector->Editor(QString::fromStdString(key));
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "3.5");
  QTest::keyClick(editor, Qt::Key_Return);
  Pump();
  EXPECT_DOUBLE_EQ(tool->Properties().Find(key)->Value().ToDouble(), 3.5);
  window->Host().Escape();
  Pump();
}

}  // namespace inspectortests
