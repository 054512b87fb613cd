#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "CncSetupPages.h"
#include "GuiApp.h"
#include "WorkspaceFixture.h"

namespace ncsetup::test {
namespace {

class ProgramPageTest : public WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    EnsureApplication();
    Start("FANUC");
  }
};

TEST_F(ProgramPageTest, SequencesAndTheirTexts) {
  CCNCProgramPage page(ws);
  page.show();
  auto* combo = Control<QComboBox>(&page, 1032);
  std::vector<std::string> entries;
  for (int i = 0; i < combo->count(); ++i) entries.push_back(combo->itemText(i).toStdString());
  EXPECT_EQ(entries,
            (std::vector<std::string>{"Program begin", "Program end", "Tool load", "Tool unload"}));
  EXPECT_FALSE(Control<QPushButton>(&page, 1066)->isEnabled());
  EXPECT_EQ(Control<QLineEdit>(&page, 1068)->text().toStdString(), ws.SequenceType());

  // A click inside "N598" at the start of line 2 of the example.
  auto* example = Control<QPlainTextEdit>(&page, 1010);
  QString text = example->toPlainText();
  int n598 = static_cast<int>(text.indexOf("N598"));
  ASSERT_GE(n598, 0);
  EXPECT_EQ(text.left(n598).count('\n'), 2);
  page.ClickAt(true, n598 + 2);
  ASSERT_GE(ws.CurrentCode(), 0);
  EXPECT_EQ(ws.Codes()[ws.CurrentCode()], "@LineNumber");
  EXPECT_EQ(Control<QPlainTextEdit>(&page, 1027)->textCursor().selectedText(), "Block number   ");
  EXPECT_EQ(example->textCursor().selectedText(), "N598 ");
}

TEST_F(ProgramPageTest, TypingRenamesAndAddMakesACustomCopy) {
  CCNCProgramPage page(ws);
  page.show();
  auto* edit = Control<QComboBox>(&page, 1032)->lineEdit();
  edit->setText("My begin");
  emit edit->textEdited("My begin");
  EXPECT_EQ(edit->text(), "My begin");
  Control<QPushButton>(&page, 1065)->click();
  EXPECT_TRUE(Control<QPushButton>(&page, 1066)->isEnabled());
  EXPECT_TRUE(ws.IsSequenceCustom());
  ASSERT_TRUE(ws.FinishSaving());
  CGCodeSystem* saved = gcGCodeSystemCreate(File("FANUC.gcs").string());
  EXPECT_EQ(gcGetSequenceDescription(saved, "$ProgramBegin"), "My begin");
  gcGCodeSystemRelease(saved);
}

TEST_F(ProgramPageTest, TheSplitFactorStaysInsideTheEnds) {
  CCNCProgramPage page(ws);
  page.show();
  page.SetSplitFactor(-3);
  EXPECT_FLOAT_EQ(page.SplitFactor(), 0.05f);
  page.SetSplitFactor(7);
  EXPECT_FLOAT_EQ(page.SplitFactor(), 0.95f);
}

}  // namespace
}  // namespace ncsetup::test
