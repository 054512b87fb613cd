// The operation's property page: filled from the graphic, shown through the host's
// ShowProperties, and only the display switches saved.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cmath>
#include <string>

#include "MessageSink.h"
#include "NcJobStoreRegistration.h"
#include "Operation.h"
#include "OperationDialog.h"
#include "ScopedConfigDir.h"
#include "ScriptedHost.h"

namespace {

using com::Variant;
using host::GraphicPtr;
using opregenui::Form1;

// QApplication keeps referring to argc and argv for as long as it lives, so they are static rather
// than locals of this call.
void EnsureQt() {
  static int argc = 1;
  static char name[] = "NcOpRegenUiTests";
  static char* argv[] = {name, nullptr};
  // Qt allows one application object per process, so the first caller creates it and later tests
  // share it. It is left alive until the process ends.
  if (!QApplication::instance()) new QApplication(argc, argv);
}

class PageTest : public ::testing::Test {
 protected:
  // The order counts: Qt must be up before a widget is made, and the registrations must be in
  // place before "CAM.Operation" is added by that name.
  PageTest() {
    EnsureQt();
    jobstore::RegisterNcJobStore();
    opregenui::RegisterNcOpRegenUi();
    d_ = host_.NewDrawing();
    // With TileMode 1 the lengths take LinearUnitName, and the inch mark stored there is shown as
    // "in".
    d_->Properties().Set("TileMode", int16_t{1});
    d_->Properties().Set("LinearUnitName", "\"");
    op_ = d_->Graphics().Add("CAM.Operation");
    // The Variant types are part of the data: the switches and numbers are 16-bit integers and the
    // measures doubles, and the OK test checks that saving keeps each type.
    const std::pair<const char*, Variant> values[] = {
        {"CAM_ParentName", Variant("Plate")},     {"ShowTrajectory", Variant(int16_t{1})},
        {"ShowBody", Variant(int16_t{1})},        {"GCode", Variant("G0 X1\r\nG1 X2")},
        {"OperationType", Variant("Pocket")},     {"OperationNumber", Variant(int16_t{7})},
        {"ToolNumber", Variant(int16_t{2})},      {"ToolDiameter", Variant(0.5)},
        {"Feed", Variant(3.0)},                   {"Speed", Variant(345.0)},
        {"OperationTime", Variant(12.3456)},      {"RapidZPlane", Variant(20.0)},
        {"ClearPlaneHeight", Variant(2.0)},       {"MaterialZTop", Variant(0.0)},
        {"FinalZDepth", Variant(-5.0)},
    };
    for (const auto& [name, value] : values) op_->SetProperty(name, value);
    // Gives ShowBody something to act on, so that a test can see the saved switch hide the body.
    auto body = op_->Graphics().Add(7, "GRAPHIC");
    body->SetName("RemovedMaterial");
  }
  // The hook is static and many of the lambdas capture a test's locals by reference. Clearing it
  // keeps a later showing from calling into a finished test.
  ~PageTest() override { Form1::SetShowHook(nullptr); }

  std::shared_ptr<opregen::Operation> Method() {
    return com::ObjectFactory::Instance().CreateAs<opregen::Operation>(opregen::kProgId);
  }
  // Fills the page from `g` and answers the label's text, read while the page is shown.
  std::map<std::string, std::string> Filled(const GraphicPtr& g) {
    auto method = Method();
    std::map<std::string, std::string> texts;
    // The three calls belong together: PageControls fills the dialog, PropertyPages shows it and
    // says whether it was accepted, and PageDone ends the session.
    EXPECT_TRUE(method->PageControls(method, g, 0, false));
    // Runs from within PropertyPages while the dialog is up, which is the moment the labels hold
    // what a user would read.
    Form1::SetShowHook([&texts](Form1& f) {
      for (const char* n : {"PartName", "OperationType", "OperationNumber", "ToolDiameter", "ToolNumber", "Feed",
                            "Speed", "OperationTime", "RapidZPlane", "ClearPlaneHeight", "MaterialZTop", "FinalZDepth"})
        texts[n] = f.Value(n)->text().toStdString();
      texts["GCode"] = f.GCode()->toPlainText().toStdString();
      // Ends the showing, so PropertyPages returns, with false because of the cancel.
      f.CmdCancel()->click();
    });
    EXPECT_FALSE(method->PropertyPages(method, 0));
    method->PageDone(method, 0);
    return texts;
  }

  // Members are destroyed in reverse order, so the configuration directory and the message sink
  // outlast the host that runs between them.
  settings::ScopedConfigDir config_;
  std::shared_ptr<ui::RecordingSink> sink_ = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scopedSink_{sink_};
  host::testing::ScriptedHost host_;
  std::shared_ptr<host::Drawing> d_;
  GraphicPtr op_;
};

TEST_F(PageTest, TheReadOutShowsEveryValueWithItsUnit) {
  auto texts = Filled(op_);
  EXPECT_EQ(texts["PartName"], "Plate");
  EXPECT_EQ(texts["OperationType"], "Pocket");
  EXPECT_EQ(texts["OperationNumber"], "7");
  EXPECT_EQ(texts["ToolNumber"], "2");
  EXPECT_EQ(texts["ToolDiameter"], "0.5 in");
  EXPECT_EQ(texts["Feed"], "3 IPM");
  EXPECT_EQ(texts["Speed"], "345 RPM");
  // Two decimals, with no space before the unit: 12.3456 becomes 12.35min.
  EXPECT_EQ(texts["OperationTime"], "12.35min");
  EXPECT_EQ(texts["RapidZPlane"], "20 in");
  EXPECT_EQ(texts["FinalZDepth"], "-5 in");
  // Compares the first line only, as a Qt text widget does not have to give back the stored CR LF
  // pair as it was.
  EXPECT_EQ(texts["GCode"].substr(0, 5), "G0 X1");
}

TEST_F(PageTest, PaperSpaceNamesThePaperUnitAndFeedsStayPerMinuteInches) {
  // TileMode 0 switches the lengths to PaperLinearUnitName, while the feed keeps IPM even with
  // millimetres named.
  d_->Properties().Set("TileMode", int16_t{0});
  d_->Properties().Set("PaperLinearUnitName", "mm");
  // A stored zero is a value and gets the two-decimal format; the label's own starting text is
  // "0.0 min".
  op_->SetProperty("OperationTime", Variant(0.0));
  auto texts = Filled(op_);
  EXPECT_EQ(texts["ToolDiameter"], "0.5 mm");
  EXPECT_EQ(texts["Feed"], "3 IPM");
  EXPECT_EQ(texts["Speed"], "345 RPM");
  EXPECT_EQ(texts["OperationTime"], "0.00min");
}

TEST_F(PageTest, UnsetLevelsKeepTheirLabels) {
  op_->Properties().Remove("RapidZPlane");
  // -9999999 stands for a level that was not set and is treated like the removed property above:
  // the label keeps its starting text.
  op_->SetProperty("FinalZDepth", Variant(-9999999.0));
  auto texts = Filled(op_);
  EXPECT_EQ(texts["RapidZPlane"], "1.0");
  EXPECT_EQ(texts["FinalZDepth"], "-1.0");
  EXPECT_EQ(texts["ClearPlaneHeight"], "2 in");
}

TEST_F(PageTest, AGraphicWithoutAnyPropertyFillsNothingAndFailsNothing) {
  auto bare = d_->Graphics().Add(7, "GRAPHIC");
  const auto before = bare->Properties().Entries();
  auto texts = Filled(bare);
  EXPECT_EQ(texts["PartName"], "Part_1");
  EXPECT_EQ(texts["Feed"], "3.0");
  // Filling must not create the properties it looks for, or just opening the page would change the
  // graphic.
  EXPECT_EQ(bare->Properties().Entries(), before);
}

// A stored value that is no number shows on its label that it cannot be read, and every
// other label still shows its own value: none keeps a text a page shown before left there.
TEST_F(PageTest, AValueThatIsNoNumberIsShownAsUnreadableAndTheOthersAsTheyAre) {
  const struct {
    const char* property;
    const char* label;
  } cases[] = {{"OperationNumber", "OperationNumber"}, {"ToolDiameter", "ToolDiameter"},
               {"Feed", "Feed"},                       {"OperationTime", "OperationTime"},
               {"FinalZDepth", "FinalZDepth"}};
  // The readout with every value good, against which each spoiled page is compared label by label.
  const auto shown = Filled(op_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.property);
    const Variant kept = op_->GetProperty(c.property);
    op_->SetProperty(c.property, Variant("a lot"));
    auto texts = Filled(op_);
    // Put back before the checks, so that each case has exactly one unreadable value.
    op_->SetProperty(c.property, kept);
    // rfind with position 0 can match only at the start, which makes this a prefix test; the rest
    // of the message is left open.
    EXPECT_EQ(texts[c.label].rfind("cannot be read: ", 0), 0u) << texts[c.label];
    for (const auto& [label, text] : shown)
      if (label != c.label) {
        EXPECT_EQ(texts[label], text) << label;
      }
  }
}

// A display switch that is no number leaves its box disabled, and OK leaves it stored as it
// is rather than writing the box's state over it.
TEST_F(PageTest, ASwitchThatIsNoNumberIsNotWrittenOver) {
  op_->SetProperty("ShowBody", Variant("maybe"));
  // Starts as true so that the check below also fails if the hook never ran.
  bool enabled = true;
  Form1::SetShowHook([&enabled](Form1& f) {
    enabled = f.ShowBody()->isEnabled();
    // The other switch is changed to show that OK does save: it goes from 1 to 0 while "maybe"
    // stays.
    f.ShowTrajectory()->setChecked(false);
    f.CmdOk()->click();
  });
  EXPECT_TRUE(host_.Host().ShowProperties(op_));
  EXPECT_FALSE(enabled);
  EXPECT_EQ(op_->GetProperty("ShowBody"), Variant("maybe"));
  EXPECT_EQ(op_->GetProperty("ShowTrajectory"), Variant(int16_t{0}));
}

TEST_F(PageTest, OkSavesOnlyTheSwitchesInOnePropertiesStepAndShowsThemAtOnce) {
  // This value and the third below would lose digits if OK read the labels' formatted text back
  // into the properties. Both must come back exactly equal.
  op_->SetProperty("ToolDiameter", Variant(1e-5));
  op_->SetProperty("Feed", Variant(1.0 / 3));
  const auto before = op_->Properties().Entries();
  Form1::SetShowHook([](Form1& f) {
    f.ShowBody()->setChecked(false);
    f.CmdOk()->click();
  });
  EXPECT_TRUE(host_.Host().ShowProperties(op_));
  EXPECT_EQ(op_->GetProperty("ShowBody"), Variant(int16_t{0}));
  for (const auto& [name, value] : before) {
    SCOPED_TRACE(name);
    const Variant now = op_->GetProperty(name);
    if (name == "ShowBody") continue;
    EXPECT_EQ(now.Type(), value.Type());
    EXPECT_EQ(now, value);
  }
  EXPECT_EQ(d_->UndoName(), "Properties");
  auto body = op_->Graphics().Find("RemovedMaterial");
  // The test calls no Update itself, so the hidden body shows that OK applied the switch at once.
  EXPECT_FALSE(body->Visible());
  EXPECT_EQ(body->Layer(), "CAMHide3DBodies");
  // A single undo must bring back both the property and the body's visibility, which proves they
  // were recorded as one step.
  ASSERT_TRUE(d_->Undo());
  EXPECT_EQ(op_->GetProperty("ShowBody"), Variant(int16_t{1}));
  EXPECT_TRUE(op_->Graphics().Find("RemovedMaterial")->Visible());
}

TEST_F(PageTest, CancelChangesNothingAndRecordsNothing) {
  const auto before = op_->Properties().Entries();
  Form1::SetShowHook([](Form1& f) {
    f.ShowBody()->setChecked(false);
    f.CmdCancel()->click();
  });
  EXPECT_FALSE(host_.Host().ShowProperties(op_));
  EXPECT_EQ(op_->Properties().Entries(), before);
  // Also rules out an empty undo entry, which comparing the properties alone would not notice.
  EXPECT_FALSE(d_->CanUndo());
}

TEST_F(PageTest, TheCloseBoxCountsAsTheLastButtonPressed) {
  // A freshly loaded dialog closed by its close box: cancelled.
  Form1::SetShowHook([](Form1& f) { f.close(); });
  EXPECT_FALSE(host_.Host().ShowProperties(op_));

  // Ok and then the close box on the next showing of the same dialog: accepted.
  auto method = Method();
  // One method object is used for both showings, so the second sees the state the first left
  // behind.
  ASSERT_TRUE(method->PageControls(method, op_, 0, false));
  Form1::SetShowHook([](Form1& f) { f.CmdOk()->click(); });
  EXPECT_TRUE(method->PropertyPages(method, 0));
  Form1::SetShowHook([](Form1& f) { f.close(); });
  // Closing sets no answer of its own, so the Ok of the showing before still stands and the page
  // is accepted again.
  EXPECT_TRUE(method->PropertyPages(method, 0));
  method->PageDone(method, 0);
}

// The next widget the Tab key reaches.
QWidget* NextTab(QWidget* w) {
  // Qt's focus chain is a ring that also holds widgets Tab skips, such as labels. The walk passes
  // those over and ends at the start, returning w itself if nothing else takes Tab.
  QWidget* n = w->nextInFocusChain();
  while (n != w && !(n->focusPolicy() & Qt::TabFocus)) n = n->nextInFocusChain();
  return n;
}

// A value longer than the designed texts widens the dialog as it shows, so it is read whole.
TEST_F(PageTest, ALongValueWidensTheDialogToShowItWhole) {
  const std::string name = "A part name far longer than the designed dialog leaves room for";
  op_->SetProperty("CAM_ParentName", Variant(name));
  auto method = Method();
  ASSERT_TRUE(method->PageControls(method, op_, 0, false));
  // The checks sit inside the hook and would pass unnoticed if it were never called; this flag,
  // tested at the end, catches that.
  bool shown = false;
  Form1::SetShowHook([&](Form1& f) {
    shown = true;
    QLabel* value = f.Value("PartName");
    EXPECT_EQ(value->text().toStdString(), name);
    // A label narrower than its size hint would cut the text off, and the next check makes sure
    // the wider label still lies inside the dialog.
    EXPECT_GE(value->width(), value->sizeHint().width());
    EXPECT_TRUE(f.rect().contains(value->geometry()));
    f.CmdCancel()->click();
  });
  EXPECT_FALSE(method->PropertyPages(method, 0));
  method->PageDone(method, 0);
  EXPECT_TRUE(shown);
}

TEST(OperationDialog, CaptionsButtonsAndTabOrder) {
  // This test has no fixture, so it has to start Qt itself before making the form.
  EnsureQt();
  Form1 f;
  EXPECT_EQ(f.windowTitle(), "CAM Operation");
  // The designed size at least, as much as its texts need, and kept while it shows.
  EXPECT_EQ(f.size(), f.size().expandedTo(QSize(387, 354)).expandedTo(f.sizeHint()));
  // Equal minimum and maximum sizes are how Qt fixes a window's size.
  EXPECT_EQ(f.minimumSize(), f.maximumSize());
  EXPECT_EQ(f.CmdOk()->text(), "Ok");
  EXPECT_EQ(f.CmdCancel()->text(), "Cancel");
  // Push buttons in a Qt dialog are auto-default unless told otherwise; with these flags off,
  // Enter does not press one by default.
  EXPECT_FALSE(f.CmdOk()->isDefault());
  EXPECT_FALSE(f.CmdOk()->autoDefault());
  EXPECT_FALSE(f.CmdCancel()->autoDefault());
  // A new form counts as cancelled until a button says otherwise, which is why closing it at once
  // is a cancel.
  EXPECT_TRUE(f.DialogCanceled());
  EXPECT_EQ(f.ShowBody()->text(), "Show Removed Body");
  EXPECT_EQ(f.ShowTrajectory()->text(), "Show Trajectory");
  EXPECT_TRUE(f.ShowBody()->isChecked());
  EXPECT_EQ(NextTab(f.GCode()), f.CmdOk());
  EXPECT_EQ(NextTab(f.CmdOk()), f.CmdCancel());
  EXPECT_EQ(NextTab(f.CmdCancel()), f.ShowBody());
  EXPECT_EQ(NextTab(f.ShowBody()), f.ShowTrajectory());
  EXPECT_EQ(f.Value("OperationTime")->text(), "0.0 min");
  EXPECT_EQ(f.Value("PartName")->font().pointSizeF(), 9.75);
  EXPECT_EQ(f.GCode()->font().pointSizeF(), 6.75);
  // Escape closes nothing and answers nothing.
  f.show();
  // Qt dialogs normally reject on Escape, so the form has to take the key itself to stay open.
  QTest::keyClick(&f, Qt::Key_Escape);
  EXPECT_TRUE(f.isVisible());
}

}  // namespace
