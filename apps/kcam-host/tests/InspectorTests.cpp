// The Inspector while a command runs on the plate: each property under the name the
// palette's format gives it, numbers at the palette's precision, and an edit begun right
// after working in the view is taken.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <optional>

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
  std::string Boxes() const {
    std::string all;
    for (const auto& box : messages->Boxes()) all += box.request.text + "\n";
    return all;
  }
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
  // A code reads by its words, as the selection's rows read: the job's unit system by the
  // name the setup sheets give it, shown rather than typed over.
  auto units = tool->Properties().Find("CAM_UnitsSystem");
  ASSERT_NE(units, nullptr);
  const int32_t system = units->Value().ToI4();
  ASSERT_TRUE(system == 1 || system == 2) << system;
  int unitsRow = -1;
  for (int row = 0; row < table->rowCount(); ++row)
    if (table->item(row, 0)->data(Qt::UserRole).toString() == "CAM_UnitsSystem") unitsRow = row;
  ASSERT_GE(unitsRow, 0);
  EXPECT_EQ(table->item(unitsRow, 1)->text().toStdString(), system == 1 ? "English" : "Metric");
  EXPECT_EQ(table->cellWidget(unitsRow, 1), nullptr);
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

// While a command runs, a pick in the view, then a double click on a value in the Inspector
// and typing, as a user does it: the first edit is kept, Enter closes the edit and hands
// the keys back to the drawing, and Tab keeps what was typed too.
TEST_F(InspectorTest, InspectorFirstEditIsKept) {
  const struct {
    const char* drawing;
    const char* command;  // its menu entry under CAM|Functions
    const char* first;    // the keys or shown names of the values typed, by Enter and by Tab
    const char* second;
    std::optional<host::Point3> pick;  // on a contour of the drawing; none: the view's middle
    const char* tool;                  // a word of the tool chosen in the palette first, or none
    double typed;                      // the value typed into the first
  } cases[] = {
      {"plate.kcd", "Chain-Offset Milling", "Depth", "Depth/Pass", host::Point3{20, 60, 0}, nullptr,
       -7.25},
      {"holes.kcd", "Drilling", "Depth", "Clear Z Plane", std::nullopt, nullptr, -7.25},
      {"shaft.kcd", "Lathe PartOff", "ZPartOff", "Depth/Pass", std::nullopt, "Cut-off", 7.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    StartOnExample(c.drawing);
    Pump(200);
    if (c.tool) ChooseTool(c.tool);
    if (HasFatalFailure()) return;
    QAction* entry = MenuBarAction({"CAM", "Functions", c.command});
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    Pump(200);
    auto tool = host::Application::Instance()->ToolUi().Attached();
    ASSERT_NE(tool, nullptr) << "the command attached no properties: " << Boxes();
    hostwin::Inspector* inspector = window->findChild<hostwin::Inspector*>();
    // Where the user sees each value, found before working in the view.
    const auto CellOf = [&](const char* name) {
      QLineEdit* editor = inspector->Editor(name);
      EXPECT_NE(editor, nullptr) << name;
      return editor ? editor->mapTo(Table()->viewport(), editor->rect().center()) : QPoint();
    };
    const QPoint first = CellOf(c.first), second = CellOf(c.second);
    if (HasFailure()) return;
    QWidget* view = window->ActiveView();
    ASSERT_NE(view, nullptr);
    const auto KeyOf = [&](const char* name) {
      for (int row = 0; row < Table()->rowCount(); ++row)
        if (const QString key = Table()->item(row, 0)->data(Qt::UserRole).toString();
            key == name || Table()->item(row, 0)->text() == name)
          return key.toStdString();
      return std::string();
    };
    const std::string firstKey = KeyOf(c.first), secondKey = KeyOf(c.second);
    // Work in the view: the pointer moves over the drawing and picks a contour.
    QPoint at = view->rect().center();
    if (c.pick) {
      auto v = window->ActiveView()->View();
      double px = 0, py = 0;
      v->ViewToWindow(v->WorldToView(*c.pick), px, py);
      at = QPoint(static_cast<int>(px), static_cast<int>(py));
    }
    QTest::mouseMove(view, at - QPoint(20, 20));
    QTest::mouseMove(view, at);
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    Pump();
    const auto TypeInto = [&](const QPoint& cell, const char* text, Qt::Key end) {
      QWidget* under = Table()->viewport()->childAt(cell);
      ASSERT_NE(under, nullptr) << "no editor where the value was";
      QTest::mouseDClick(under, Qt::LeftButton, {}, under->mapFrom(Table()->viewport(), cell));
      Pump();
      QWidget* focus = QApplication::focusWidget();
      ASSERT_NE(focus, nullptr);
      ASSERT_NE(qobject_cast<QLineEdit*>(focus), nullptr) << "the double click left no editor open";
      qobject_cast<QLineEdit*>(focus)->selectAll();
      QTest::keyClicks(focus, text);
      QTest::keyClick(focus, end);
      Pump();
    };
    const QString typed = QString::number(c.typed);
    TypeInto(first, typed.toLatin1().constData(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(tool->Properties().Find(firstKey)->Value().ToDouble(), c.typed);
    EXPECT_EQ(inspector->ValueOf(c.first), typed);
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr)
        << "Enter left the editor open";
    TypeInto(second, "1.75", Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(tool->Properties().Find(secondKey)->Value().ToDouble(), 1.75);
    EXPECT_EQ(inspector->ValueOf(c.second), "1.75");
    window->Host().Escape();
    Pump();
    CloseWindow();
  }
}

}  // namespace inspectortests
