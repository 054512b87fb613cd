// The segment entry panel on Qt: its rows as a lathe drawing reads them ("X :" above
// "Z :"), controls that fit their texts without overlapping, the tab order, the controls
// following the panel (Add disabled after Finish), Escape hiding it, and the modal service.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <memory>

#include "Application.h"
#include "LatheProfile.h"
#include "SegmentPanelDialog.h"

namespace lathepoly {
namespace {

// Creates the one QApplication a process may have, on first use, and shares it among the tests.
// argc and argv are static because Qt keeps referring to them for the application's whole life.
QApplication& QtApp() {
  static int argc = 1;
  static char name[] = "segment-panel-tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: the events the tests send leave input state that must not be torn
  // down after the application at exit.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Gives each test its own drawing, outline and panel, with a dialog bound directly and shown
// without a modal loop, so the test can go on sending it events.
class DialogFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application must exist before any widget is created, which is also why the dialog is
    // held by pointer and built further down.
    QtApp();
    drawing = app->NewDrawing();
    outline.Reset(drawing);
    lathecmd::PanelLink link;
    link.texts = PanelCaptions();
    link.outline = &outline;
    link.readNumber = lathecmd::PlainNumber;
    link.writeNumber = [](double v) { return std::to_string(v); };
    // Plays the command's part on Finish: counts the commit, takes the outline and starts a new
    // one on the same drawing.
    link.commit = [this] {
      ++commits;
      outline.Take();
      outline.Reset(drawing);
    };
    link.zText = "0";
    link.xText = "0";
    link.radiusText = "1";
    panel.Init(std::move(link));
    dialog_ = std::make_unique<SegmentPanelDialog>();
    Dialog().Bind(&panel);
    Dialog().show();
    // Lets the pending show and layout events run, so that the geometry tests read final
    // positions.
    QApplication::processEvents();
  }
  void TearDown() override {
    // Unbinding comes first, so the dialog, which lives on until the fixture is destroyed, no
    // longer refers to the panel; the outline leaves the drawing before the drawing is closed.
    Dialog().Bind(nullptr);
    outline.Reset(nullptr);
    app->CloseDrawing(drawing);
  }
  template <class W = QWidget>
  W* Child(const char* name) {
    W* w = Dialog().findChild<W*>(name);
    // An ASSERT cannot be used in a function that returns a value, so a missing control is
    // reported by name and null is still returned.
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void Click(const char* name) { QTest::mouseClick(Child(name), Qt::LeftButton); }
  void TypeInto(const char* name, const char* text) {
    auto* box = Child<QLineEdit>(name);
    // The selection makes the typed keys replace the old text. Real key events are needed, since
    // setText would not send textEdited and the panel would learn nothing.
    box->selectAll();
    QTest::keyClicks(box, text);
  }

  std::shared_ptr<host::Application> app = host::Application::Instance();
  std::shared_ptr<host::Drawing> drawing;
  LatheOutline outline;
  SegmentPanel panel;
  // Built once the application is there.
  std::unique_ptr<SegmentPanelDialog> dialog_;
  SegmentPanelDialog& Dialog() { return *dialog_; }
  int commits = 0;
};

// The object names of all controls, labels included, for the layout test.
constexpr const char* kControls[] = {"Label4", "btnSegmLine", "btnSegmArcCW", "btnSegmArcCCW", "Label1",
                                     "txtY",   "Label2",      "txtX",         "Label3",        "txtRadius",
                                     "btnCheckSharp", "btnBack", "btnAdd", "btnFinish", "btnClose"};

TEST_F(DialogFixture, ControlsFitTheirTextsAndDoNotOverlap) {
  EXPECT_EQ(Dialog().windowTitle(), "Setup Lathe Polyline contour");
  std::vector<QWidget*> widgets;
  for (const char* name : kControls) widgets.push_back(Child(name));
  for (size_t i = 0; i < widgets.size(); ++i) {
    SCOPED_TRACE(kControls[i]);
    const QRect r = widgets[i]->geometry();
    EXPECT_GE(r.width(), widgets[i]->minimumSizeHint().width());
    EXPECT_TRUE(Dialog().rect().contains(r));
    // Starting at i + 1 compares each pair once: 15 controls make 105 pairs.
    for (size_t j = i + 1; j < widgets.size(); ++j)
      EXPECT_FALSE(r.intersects(widgets[j]->geometry())) << kControls[j];
  }
}

TEST_F(DialogFixture, RowsReadAsOnALathe) {
  // Only the order of the edges is compared, so spacing, fonts and styles may differ.
  const auto top = [&](const char* name) { return Child(name)->geometry().top(); };
  const auto left = [&](const char* name) { return Child(name)->geometry().left(); };
  EXPECT_LT(top("btnSegmLine"), top("txtY"));
  EXPECT_LT(top("txtY"), top("txtX")) << "\"X :\" above \"Z :\"";
  EXPECT_LT(top("txtX"), top("txtRadius"));
  EXPECT_LT(top("txtRadius"), top("btnAdd"));
  EXPECT_LT(top("btnAdd"), top("btnClose"));
  EXPECT_LT(left("btnSegmLine"), left("btnSegmArcCW"));
  EXPECT_LT(left("btnSegmArcCW"), left("btnSegmArcCCW"));
  EXPECT_LT(left("btnBack"), left("btnAdd"));
  EXPECT_LT(left("btnAdd"), left("btnFinish"));
  EXPECT_LT(left("Label1"), left("txtY"));
  EXPECT_EQ(Child<QAbstractButton>("btnBack")->toolTip(), "One Step Back");
  EXPECT_EQ(Child<QAbstractButton>("btnAdd")->toolTip(), "Add Next Point");
  EXPECT_EQ(Child<QAbstractButton>("btnClose")->toolTip(), "Hide dialog box");
}

TEST_F(DialogFixture, TabOrderRunsFromTheBoxesToHide) {
  const char* order[] = {"txtY",          "txtX",         "txtRadius", "btnCheckSharp",
                         "btnSegmLine",   "btnSegmArcCW", "btnSegmArcCCW", "btnBack",
                         "btnAdd",        "btnFinish",    "btnClose"};
  std::vector<std::string> chain;
  QWidget* start = Child(order[0]);
  QWidget* w = start;
  // The focus chain is a ring, so the walk ends when it comes back to its start. Widgets that Tab
  // does not stop at, such as the labels, are passed over.
  do {
    if (w->focusPolicy() & Qt::TabFocus) chain.push_back(w->objectName().toStdString());
    w = w->nextInFocusChain();
  } while (w != start);
  EXPECT_EQ(chain, std::vector<std::string>(std::begin(order), std::end(order)));
}

TEST_F(DialogFixture, ControlsFollowThePanel) {
  EXPECT_TRUE(Child<QAbstractButton>("btnSegmLine")->isChecked());
  // A line needs neither radius nor sharpness, and an empty outline has nothing to take back or
  // finish.
  EXPECT_FALSE(Child("txtRadius")->isEnabled());
  EXPECT_FALSE(Child("btnCheckSharp")->isEnabled());
  EXPECT_FALSE(Child("btnBack")->isEnabled());
  EXPECT_FALSE(Child("btnFinish")->isEnabled());
  EXPECT_EQ(Child<QLineEdit>("txtX")->text(), "0");
  // The press must reach the outline through the panel and come back as a changed set of checked
  // and enabled controls.
  Click("btnSegmArcCW");
  EXPECT_EQ(outline.kind, SegmentKind::ArcCW);
  EXPECT_TRUE(Child<QAbstractButton>("btnSegmArcCW")->isChecked());
  EXPECT_FALSE(Child<QAbstractButton>("btnSegmLine")->isChecked());
  EXPECT_TRUE(Child("txtRadius")->isEnabled());
  EXPECT_TRUE(Child("btnCheckSharp")->isEnabled());
  Click("btnSegmLine");
  Click("btnAdd");  // the start at (0, 0)
  // txtX is the "Z :" box, so the second point is (4, 0). The box keeps its 4 when txtY becomes 3,
  // and the third point is (4, 3).
  TypeInto("txtX", "4");
  Click("btnAdd");
  TypeInto("txtY", "3");
  Click("btnAdd");
  EXPECT_EQ(outline.Count(), 3);
  EXPECT_DOUBLE_EQ(outline.x1, 4) << "\"Z :\" is the drawing's X";
  EXPECT_DOUBLE_EQ(outline.y1, 3) << "\"X :\" is the drawing's Y";
  ASSERT_TRUE(Child("btnFinish")->isEnabled());
  Click("btnFinish");
  EXPECT_EQ(commits, 1);
  EXPECT_FALSE(Child("btnAdd")->isEnabled()) << "Add is disabled once Finish gave the tool back";
  EXPECT_TRUE(Dialog().isVisible()) << "Finish keeps the panel open";
}

TEST_F(DialogFixture, EnterInABoxAddsNothingAndEscapeHides) {
  // A changed value is waiting in the box, so an Enter that pressed "Add" would show up as a count
  // of 1.
  TypeInto("txtX", "7");
  QTest::keyClick(Child("txtX"), Qt::Key_Return);
  EXPECT_EQ(outline.Count(), 0);
  // Escape reaches the dialog's reject(), which presses Hide on the panel before the dialog
  // closes.
  QTest::keyClick(&Dialog(), Qt::Key_Escape);
  EXPECT_FALSE(panel.Open());
  EXPECT_FALSE(Dialog().isVisible());
}

TEST(QtPanelServiceTest, ShowsThePanelModallyUntilHide) {
  QtApp();
  auto drawing = host::Application::Instance()->NewDrawing();
  LatheOutline outline;
  outline.Reset(drawing);
  SegmentPanel panel;
  lathecmd::PanelLink link;
  // The outline alone is linked, with no texts or callbacks, because this test presses nothing but
  // Hide.
  link.outline = &outline;
  panel.Init(std::move(link));
  QtPanelService service;
  // ShowModal blocks, so the press is queued beforehand and runs once the dialog's own event loop
  // has started. Without it the call below would not return.
  QTimer::singleShot(0, [&] {
    ASSERT_NE(service.Dialog(), nullptr);
    EXPECT_TRUE(service.Dialog()->isModal());
    if (auto* hide = service.Dialog()->findChild<QAbstractButton*>("btnClose")) hide->click();
  });
  service.ShowModal(panel);
  EXPECT_FALSE(panel.Open());
  // The outline lets go of the drawing before the drawing is closed, as in the fixture's TearDown.
  outline.Reset(nullptr);
  host::Application::Instance()->CloseDrawing(drawing);
}

}  // namespace
}  // namespace lathepoly
