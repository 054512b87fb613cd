// The layout checks on small windows made for them: a group box drawn over controls that
// are its siblings covers them, a group box that holds its controls in a layout covers
// nothing; only a form drawn in twips may keep a frame laid under its boxes, and even there
// a box that sticks out of its frame covers it.
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QIntValidator>
#include <QHeaderView>
#include <QListWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

#include "Forms.h"
#include "HostAppFixture.h"
#include "LayoutChecks.h"

namespace {

// The faults of `window` that name an overlap.
std::vector<std::string> Overlaps(const QWidget* window) {
  std::vector<std::string> out;
  for (const std::string& fault : layoutchecks::LayoutFaults(window))
    if (fault.rfind("overlap", 0) == 0) out.push_back(fault);
  return out;
}

void ShowSettled(QWidget* window) {
  window->show();
  hostapp::Pump();
}

// A file dialog looking in a folder whose path is far wider than the dialog: Qt draws the
// path elided in the middle, so nothing is cut, wherever the program runs from.
TEST(LayoutChecksTest, AFileDialogLookingInADeepFolderCutsNoText) {
  hostapp::App();
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString deep = root.path() + "/a-folder-whose-name-is-long/another-folder-whose-name-is-long/"
                                     "and-a-third-folder-whose-name-is-longer-still";
  ASSERT_TRUE(QDir().mkpath(deep));
  QFileDialog dialog(nullptr, "Open", deep);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.resize(400, 300);
  ShowSettled(&dialog);
  auto* lookIn = dialog.findChild<QComboBox*>("lookInCombo");
  ASSERT_NE(lookIn, nullptr);
  ASSERT_GT(lookIn->fontMetrics().horizontalAdvance(lookIn->currentText()), lookIn->width());
  for (const std::string& fault : layoutchecks::LayoutFaults(&dialog))
    EXPECT_EQ(fault.find("lookInCombo"), std::string::npos) << fault;
}

TEST(LayoutChecksTest, AGroupBoxDrawnOverItsSiblingsCoversThem) {
  hostapp::App();
  QDialog dialog;
  dialog.resize(300, 200);
  auto* group = new QGroupBox("Numeric Precision", &dialog);
  group->setGeometry(10, 10, 280, 120);
  auto* edit = new QLineEdit(&dialog);
  edit->setGeometry(20, 40, 80, 24);
  auto* check = new QCheckBox("Full Precision", &dialog);
  check->setGeometry(120, 40, 150, 24);
  ShowSettled(&dialog);
  EXPECT_EQ(Overlaps(&dialog).size(), 2u) << ::testing::PrintToString(Overlaps(&dialog));
}

TEST(LayoutChecksTest, AGroupBoxHoldingItsControlsCoversNothing) {
  hostapp::App();
  QDialog dialog;
  auto* column = new QVBoxLayout(&dialog);
  auto* group = new QGroupBox("Numeric Precision", &dialog);
  auto* inside = new QVBoxLayout(group);
  inside->addWidget(new QLineEdit(group));
  inside->addWidget(new QCheckBox("Full Precision", group));
  column->addWidget(group);
  column->addWidget(new QCheckBox("Show Splash Screen", &dialog));
  ShowSettled(&dialog);
  EXPECT_TRUE(layoutchecks::LayoutFaults(&dialog).empty())
      << ::testing::PrintToString(layoutchecks::LayoutFaults(&dialog));
}

// A form drawn in twips: a frame round one box, and a second box drawn half over the frame's
// edge. The first is grouped by its frame; the second covers it.
TEST(LayoutChecksTest, OnlyAFormDrawnInTwipsKeepsItsFramesUnderItsBoxes) {
  hostapp::App();
  using C = hostwin::TwipsControl;
  const std::unique_ptr<QDialog> form(
      hostwin::BuildTwipsForm(nullptr, "Framed", 6000, 3000,
                              {{C::Edit, "Inside", 300, 300, 900, 300, "1.0"},
                               {C::Edit, "Across", 2700, 300, 900, 300, "2.0"},
                               {C::Frame, "Frame", 120, 120, 3000, 1200, ""}}));
  ShowSettled(form.get());
  const std::vector<std::string> overlaps = Overlaps(form.get());
  ASSERT_EQ(overlaps.size(), 1u) << ::testing::PrintToString(overlaps);
  EXPECT_NE(overlaps[0].find("#Across"), std::string::npos) << overlaps[0];
}


// The faults of `window` that start with `kind`.
std::vector<std::string> FaultsOf(const QWidget* window, const std::string& kind) {
  std::vector<std::string> out;
  for (const std::string& fault : layoutchecks::LayoutFaults(window))
    if (fault.rfind(kind, 0) == 0) out.push_back(fault);
  return out;
}

// A number field as wide as its text shows it whole; narrower by a few pixels it shows
// "000" of "1000", which is a cut text.
TEST(LayoutChecksTest, ATextFieldNarrowerThanItsTextCutsIt) {
  hostapp::App();
  const struct {
    const char* text;
    int shortBy;  // pixels under the width the text needs
    bool cut;
  } cases[] = {{"1000", 0, false}, {"1000", 3, true}, {"129.080", 1, true}, {"", 10, false}};
  for (const auto& c : cases) {
    QDialog dialog;
    dialog.resize(300, 80);
    auto* edit = new QLineEdit(QString::fromUtf8(c.text), &dialog);
    const int needed = std::max(common::LineEditWidthShowing(edit, edit->text()), 20);
    edit->setGeometry(10, 10, needed - c.shortBy, edit->sizeHint().height());
    ShowSettled(&dialog);
    EXPECT_EQ(FaultsOf(&dialog, "text cut").size(), c.cut ? 1u : 0u) << c.text << " short by " << c.shortBy;
  }
}

// A field a path is typed into scrolls a long path, as the print dialog's output file in a
// deep working folder; a read-only field showing the same path cuts it, as a field too narrow
// for its number does.
// A field a label names as a speed or a feed, before it or as its unit after it, is asked
// to show 24000 rpm and 12500.5 mm/min whole; other fields, and values its validator
// refuses, are not asked.
TEST(LayoutChecksTest, ASpeedOrFeedFieldTooNarrowForLargeValuesIsFound) {
  hostapp::App();
  const struct {
    const char* label;
    int width;
    bool integers;  // the field takes whole numbers only
    size_t faults;
  } cases[] = {
      {"Speed :", 30, false, 3}, {"Speed :", 30, true, 1}, {"RPM", 30, false, 3},
      {"XY Feed :", 200, false, 0}, {"Depth :", 30, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " " + std::to_string(c.width));
    QDialog dialog;
    dialog.resize(400, 100);
    auto* label = new QLabel(c.label, &dialog);
    label->setGeometry(10, 10, 80, 22);
    auto* edit = new QLineEdit("600", &dialog);
    edit->setGeometry(100, 10, c.width, 22);
    if (c.integers) edit->setValidator(new QIntValidator(0, 100000, edit));
    ShowSettled(&dialog);
    EXPECT_EQ(layoutchecks::CutSpeedAndFeedFields(&dialog).size(), c.faults);
  }
}

TEST(LayoutChecksTest, OnlyAFieldAPathIsTypedIntoScrollsALongText) {
  hostapp::App();
  const std::string longPath =
      "/home/user/.cache/projects/" + std::string(40, 'k') + "/p/print.pdf";
  const struct {
    std::string text;
    bool readOnly;
    bool cut;
  } cases[] = {{longPath, false, false},
               {longPath, true, true},
               {"relative/" + std::string(60, 'k'), false, false},
               {std::string(60, '1'), false, true}};
  for (const auto& c : cases) {
    QDialog dialog;
    dialog.resize(300, 80);
    auto* edit = new QLineEdit(QString::fromStdString(c.text), &dialog);
    edit->setReadOnly(c.readOnly);
    edit->setGeometry(10, 10, 180, edit->sizeHint().height());
    ShowSettled(&dialog);
    EXPECT_EQ(FaultsOf(&dialog, "text cut").size(), c.cut ? 1u : 0u)
        << c.text << (c.readOnly ? " read-only" : "");
  }
}

// A list of twenty rows shows at least five of them whole; a list of three that shows them
// all is not short, however small.
TEST(LayoutChecksTest, AListThatScrollsShowsAtLeastFiveWholeRows) {
  hostapp::App();
  const struct {
    int rows;
    double shown;  // the viewport's height in rows
    bool shortList;
  } cases[] = {{20, 4.5, true}, {20, 5.2, false}, {3, 3.1, false}, {6, 2.0, true}};
  for (const auto& c : cases) {
    QDialog dialog;
    dialog.resize(300, 400);
    auto* list = new QListWidget(&dialog);
    for (int i = 0; i < c.rows; ++i) list->addItem(QString("Tool %1").arg(i + 1));
    const int row = list->sizeHintForRow(0);
    const int frame = list->height() - list->viewport()->height();
    list->setGeometry(10, 10, 200, frame + int(row * c.shown));
    ShowSettled(&dialog);
    const int frameNow = list->height() - list->viewport()->height();
    list->setGeometry(10, 10, 200, frameNow + int(row * c.shown));
    hostapp::Pump();
    EXPECT_EQ(FaultsOf(&dialog, "list too short").size(), c.shortList ? 1u : 0u) << c.rows << " rows, " << c.shown;
  }
}

// A grid of five columns that needs more width than it has leaves its last title cut at
// the edge; one that fits does not, nor a table of many columns, which scrolls by design.
TEST(LayoutChecksTest, AGridOfAFewColumnsShowsThemAll) {
  hostapp::App();
  const struct {
    int columns;
    int width;  // of the grid
    bool cut;
  } cases[] = {{5, 260, true}, {5, 620, false}, {12, 260, false}};
  for (const auto& c : cases) {
    QDialog dialog;
    dialog.resize(700, 300);
    auto* grid = new QTableWidget(3, c.columns, &dialog);
    QStringList titles;
    for (int i = 0; i < c.columns; ++i) titles << QString("Column title %1").arg(i + 1);
    grid->setHorizontalHeaderLabels(titles);
    for (int i = 0; i < c.columns; ++i) grid->horizontalHeader()->resizeSection(i, 100);
    grid->setGeometry(10, 10, c.width, 200);
    ShowSettled(&dialog);
    EXPECT_EQ(FaultsOf(&dialog, "columns wider").size(), c.cut ? 1u : 0u) << c.columns << " columns in " << c.width;
  }
}

}  // namespace
