// The options dialog and the syntax colouring dialog, with the font and colour dialogs
// and the modal runs answered through their seams.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "GCodeTesting.h"
#include "NcProgramEditorCtrl.h"
#include "Numbers.h"
#include "PanelDialogs.h"
#include "PanelTexts.h"
#include "ResizingDialog.h"
#include "WindowTexts.h"

namespace ncpanel::testing {
namespace {

// Puts the seams back as they were.
class ScopedSeams {
 public:
  // Copies the whole set of seams and writes it back at the end, so a test may replace any of them
  // without undoing it, even when an assertion leaves the test early.
  ScopedSeams() : saved_(PanelDialogSeams()) {}
  ~ScopedSeams() { PanelDialogSeams() = saved_; }

 private:
  DialogSeams saved_;
};

std::vector<std::string> Entries(const QComboBox* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->count(); ++i) out.push_back(list->itemText(i).toStdString());
  return out;
}

class OptionsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    profile.EnsureDefaults();
    // OnOK writes these two process-wide values, so each test hands them back as it found them.
    savedPrecision = common::g_SysVars.nDblUIPrecision;
    savedFull = common::g_SysVars.bDblUIFullPrecision;
  }
  void TearDown() override {
    common::g_SysVars.nDblUIPrecision = savedPrecision;
    common::g_SysVars.bDblUIFullPrecision = savedFull;
  }
  // The cast is unchecked: the id has to be that of a check box that exists in the dialog.
  QCheckBox* Check(CNcPanelSetupDlg& d, int id) { return static_cast<QCheckBox*>(d.Control(id)); }
  // The stored value of a colour component, or -1.
  int Stored(const char* key, const char* component) {
    // A component is stored under a joined name such as "m_clrGCMCode.Red". Zero is a valid
    // component, so a missing value needs the -1, which the byte itself could not hold.
    uint8_t value = 0;
    return ReadProfileValue(std::string(key) + "." + component, value) ? value : -1;
  }

  // Declared first, so the test's own settings folder is in place before the profile and the
  // dialogs use the settings, and goes only after them.
  settings::ScopedConfigDir config;
  CNcPanelProfileInfo profile;
  ScopedSeams seams;
  int savedPrecision = 0;
  BOOL savedFull = 0;
};

// Where a control lies in the dialog, whichever group holds it.
QRect InDialog(const QWidget* w, const QWidget* dialog) {
  // A control at (5, 10) in a group that lies at (20, 30) is given as (25, 40), so controls from
  // different groups can be compared.
  return QRect(w->mapTo(dialog, QPoint(0, 0)), w->size());
}

// The dialog is template 1019's size, or larger where its contents need more room; its
// controls go top to bottom in the template's order, each list beside its label, the font
// button beside the sample, and no two shown controls overlap or leave the dialog.
TEST_F(OptionsDialogTest, TheControlsLieAsTheTemplatePlacesThem) {
  CNcPanelSetupDlg d(profile);
  d.OnInitDialog();
  // expandedTo takes the larger value of each dimension separately: 400 by 300 against a minimum
  // of 380 by 320 gives 400 by 320.
  EXPECT_EQ(d.size(), common::DluToPixels(QSize(276, 252), d.font()).expandedTo(d.minimumSizeHint()));
  auto at = [&](int id) {
    // A missing control is recorded as a failure and yields an empty rectangle, so the remaining
    // checks still run.
    QWidget* w = d.Control(id);
    EXPECT_NE(w, nullptr) << id;
    return w ? InDialog(w, &d) : QRect();
  };
  // Each id is compared with the one before it, and strictly: two neighbours of this list whose
  // tops are level would fail.
  const int order[] = {1129, 1130, 1131, 1066, 1169, 1166, 1163, 1164, 1172, 1};
  for (size_t i = 1; i < std::size(order); ++i)
    EXPECT_LT(at(order[i - 1]).top(), at(order[i]).top()) << order[i - 1] << " " << order[i];
  // Pairs 1129 with 1132, 1130 with 1133 and 1131 with 1134. The row check only asks that the
  // first reaches down to the top of the second, so their heights may differ.
  for (int level = 0; level < 3; ++level) {
    EXPECT_LT(at(1129 + level).right(), at(1132 + level).left());
    EXPECT_GE(at(1129 + level).bottom(), at(1132 + level).top());  // one row
  }
  EXPECT_LT(at(1066).right(), at(1063).left());
  EXPECT_LT(at(1063).right(), at(1175).left());
  EXPECT_LT(at(1169).right(), at(1171).left());
  EXPECT_LT(at(1166).right(), at(1165).left());
  EXPECT_LT(at(1).right(), at(2).left());
  EXPECT_EQ(at(1).top(), at(2).top());
  // The controls of the dialog and of its groups, each group inside the dialog and each
  // control inside its group.
  std::vector<QWidget*> shown;
  for (QWidget* w : d.findChildren<QWidget*>()) {
    // The search also returns the inner parts of compound widgets, which are dropped by their
    // parent. isHidden asks whether a control itself was hidden; isVisible would be false for all
    // of them while the dialog is not shown.
    if (w->isHidden() || (w->parentWidget() != &d && !qobject_cast<QGroupBox*>(w->parentWidget()))) continue;
    // A group box necessarily overlaps its own contents, so it takes part in the containment check
    // but not in the overlap check.
    if (!qobject_cast<QGroupBox*>(w)) shown.push_back(w);
    // geometry is relative to the parent, hence the parent's rectangle starts at (0, 0).
    EXPECT_TRUE(QRect(QPoint(0, 0), w->parentWidget()->size()).contains(w->geometry()))
        << w->objectName().toStdString();
  }
  // Guards against a filter that lets too little through, with which the checks on pairs would
  // pass without testing anything.
  ASSERT_GT(shown.size(), 20u);
  const QRect inside(QPoint(0, 0), d.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_TRUE(inside.contains(InDialog(shown[i], &d))) << shown[i]->objectName().toStdString();
    // Starting behind i compares each pair once and no control with itself.
    for (size_t j = i + 1; j < shown.size(); ++j)
      EXPECT_FALSE(InDialog(shown[i], &d).intersects(InDialog(shown[j], &d)))
          << shown[i]->objectName().toStdString() << " " << shown[j]->objectName().toStdString();
  }
  for (int id : {1135, 1136}) EXPECT_TRUE(d.Control(id)->isHidden());
}

TEST_F(OptionsDialogTest, TheGroupingListsFollowTheStoredOrdersAndTheFirstChoice) {
  const std::vector<std::string> none3{"None", "Part", "Tool", "Operation"};
  // An order array has one place each for part, tool and operation, holding the level at which
  // that grouping comes, with 65535 for unused. So {0, 1, 2} shows Part, then Tool, and each list
  // offers only what the lists before it have not taken. Choosing Tool first leaves None, Part and
  // Operation for the second list, which falls to None and so disables the third.
  const struct {
    const char* action;
    std::array<uint16_t, 3> orders;
    int firstChoice;  // -1: none made
    std::vector<std::string> list1, list2;
    std::string shown0, shown1;
    bool enabled1, enabled2;
  } cases[] = {
      {"open",
       {0, 1, 2},
       -1,
       {"None", "Tool", "Operation"},
       {"None", "Operation"},
       "Part",
       "Tool",
       true,
       true},
      {"Tool first", {0, 1, 2}, 2, {"None", "Part", "Operation"}, {}, "Tool", "None", true, false},
      {"None first", {0, 1, 2}, 0, {}, {}, "None", "", false, false},
      {"open", {65535, 65535, 65535}, -1, {}, {}, "None", "", false, false},
  };
  for (const auto& c : cases) {
    // Set anew for each case, because OK in one of them writes the profile.
    profile.m_arrSortOrder = c.orders;
    CNcPanelSetupDlg dialog(profile);
    dialog.OnInitDialog();
    EXPECT_EQ(Entries(dialog.List(0)), none3);
    if (c.firstChoice >= 0) {
      dialog.List(0)->setCurrentIndex(c.firstChoice);
      // The handler is called directly, so the result does not depend on which signal of the list
      // it is connected to.
      dialog.OnSelchangeFirst();
    }
    EXPECT_EQ(dialog.List(0)->currentText().toStdString(), c.shown0) << c.action;
    EXPECT_EQ(dialog.List(1)->isEnabled(), c.enabled1) << c.action;
    EXPECT_EQ(dialog.List(2)->isEnabled(), c.enabled2) << c.action;
    // Entries are compared only for an enabled list; the empty vectors and texts in the table
    // stand for "not checked", not for an expected empty list.
    if (c.enabled1) {
      EXPECT_EQ(Entries(dialog.List(1)), c.list1) << c.action;
      EXPECT_EQ(dialog.List(1)->currentText().toStdString(), c.shown1) << c.action;
    }
    if (c.enabled2) {
      EXPECT_EQ(Entries(dialog.List(2)), c.list2) << c.action;
    }
    // Choosing None at the first level switches off all three: OK replaces the stored {0, 1, 2} by
    // 65535 in every place.
    if (std::string(c.action) == "None first") {
      dialog.OnOK();
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      EXPECT_EQ(profile.m_arrSortOrder, (std::array<uint16_t, 3>{65535, 65535, 65535}));
    }
  }
}

TEST_F(OptionsDialogTest, FullPrecisionDisablesThePrecisionAndKeepsIt) {
  common::g_SysVars.nDblUIPrecision = 3;
  common::g_SysVars.bDblUIFullPrecision = 0;
  CNcPanelSetupDlg dialog(profile);
  dialog.OnInitDialog();
  // click acts as the user would and emits clicked, which setChecked does not.
  Check(dialog, 1170)->click();
  for (int id : {1169, 1113, 1171}) EXPECT_FALSE(dialog.Control(id)->isEnabled()) << id;
  dialog.OnOK();
  // The number survives although its field was disabled, so switching full precision off later can
  // return to 3.
  EXPECT_EQ(common::g_SysVars.nDblUIPrecision, 3);
  EXPECT_TRUE(common::g_SysVars.bDblUIFullPrecision);
}

TEST_F(OptionsDialogTest, ClearingAFlyOutSwitchDisablesItsChildrenAndKeepsTheirValues) {
  // One child on and one off, so that an OK which cleared or set both would be noticed.
  profile.m_bTTip_ShowParams = 1;
  profile.m_bTTip_ShowGeometry = 0;
  CNcPanelSetupDlg dialog(profile);
  dialog.OnInitDialog();
  Check(dialog, 1166)->click();
  EXPECT_FALSE(dialog.Control(1163)->isEnabled());
  EXPECT_FALSE(dialog.Control(1164)->isEnabled());
  // Not a child of the cleared switch, so it has to stay usable.
  EXPECT_TRUE(dialog.Control(1167)->isEnabled());
  dialog.OnOK();
  EXPECT_EQ(profile.m_bTTip_ShowInPal, 0);
  EXPECT_EQ(profile.m_bTTip_ShowParams, 1);
  EXPECT_EQ(profile.m_bTTip_ShowGeometry, 0);
}

TEST_F(OptionsDialogTest, ColoursReachTheSettingsOnlyWithOK) {
  PanelDialogSeams().askColour = [](const QColor&, QWidget*) { return QColor(10, 20, 30); };
  // Stands in for the modal run: it works the dialog through its handler and returns the answer.
  // The cast holds because OnSyntaxColors is the only thing here that runs a dialog.
  PanelDialogSeams().runModal = [](QDialog& d) {
    auto& colours = static_cast<CSyntaxColoringSetupDlg&>(d);
    colours.OnColorButton(2);  // M-code
    return int(QDialog::Accepted);
  };
  {
    CNcPanelSetupDlg dialog(profile);
    dialog.OnInitDialog();
    dialog.OnSyntaxColors();
    // Button 2 fills slot 3, since slot 1, the error colour, has no button and the later ones are
    // shifted by one. The accepted colour has reached the options dialog's table, but not the
    // settings.
    EXPECT_EQ(dialog.m_colors[3], (GCColor{10, 20, 30}));
    dialog.reject();
  }
  EXPECT_EQ(Stored("m_clrGCMCode", "Red"), -1);
  // Nothing stored: OK writes all 21 values, the defaults where nothing was chosen.
  CNcPanelSetupDlg dialog(profile);
  // A new dialog starts again from the settings, so the colour dropped with the first one must not
  // turn up among the values OK writes.
  dialog.OnInitDialog();
  dialog.OnOK();
  const auto& defaults = SyntaxColourDefaults();
  for (const auto& c : defaults) {
    EXPECT_EQ(Stored(c.key, "Red"), c.red) << c.key;
    EXPECT_EQ(Stored(c.key, "Green"), c.green) << c.key;
    EXPECT_EQ(Stored(c.key, "Blue"), c.blue) << c.key;
  }
}

TEST_F(OptionsDialogTest, AFontChosenWithTheButtonStaysAfterCancel) {
  PanelDialogSeams().askFont = [](const QFont*, QWidget*) {
    return std::optional<QFont>(QFont("DejaVu Sans Mono", 11));
  };
  CNcPanelSetupDlg dialog(profile);
  dialog.OnInitDialog();
  dialog.OnFontButton();
  dialog.reject();
  // Unlike the colours, the font goes into the profile as soon as it is chosen, so rejecting the
  // dialog does not take it back.
  EXPECT_EQ(profile.m_GCodeEdLF.lfFaceName, "DejaVu Sans Mono");
  EXPECT_EQ(static_cast<QTextEdit*>(dialog.Control(1066))->toPlainText().toStdString(),
            "DejaVu Sans Mono");
}

TEST_F(OptionsDialogTest, APrecisionThatIsNoWholeNumberKeepsTheDialogOpenAndStoresNothing) {
  // A trailing letter, a sign, nothing at all, one more than the largest 32-bit signed integer,
  // and a fraction.
  for (const char* typed : {"12a", "-1", "", "2147483648", "1.5"}) {
    const CNcPanelProfileInfo before = profile;
    common::g_SysVars.nDblUIPrecision = 4;
    // A new sink for each text, so that the count of boxes starts from zero every time.
    ui::ScopedSink sink(std::make_shared<ui::RecordingSink>());
    auto recording = std::static_pointer_cast<ui::RecordingSink>(ui::CurrentSink());
    CNcPanelSetupDlg dialog(profile);
    dialog.OnInitDialog();
    // Both switches are turned over so that there is something to store; with unchanged controls,
    // an unchanged profile would prove nothing.
    Check(dialog, 1132)->setChecked(!Check(dialog, 1132)->isChecked());
    Check(dialog, 1172)->setChecked(!Check(dialog, 1172)->isChecked());
    static_cast<QLineEdit*>(dialog.Control(1169))->setText(typed);
    dialog.OnOK();
    EXPECT_NE(dialog.result(), QDialog::Accepted) << typed;
    EXPECT_EQ(recording->Boxes().size(), 1u) << typed;
    EXPECT_EQ(profile.m_arrExpandLevel, before.m_arrExpandLevel) << typed;
    EXPECT_EQ(profile.m_bShowNcSplash, before.m_bShowNcSplash) << typed;
    EXPECT_EQ(common::g_SysVars.nDblUIPrecision, 4) << typed;
    // No colour is stored either, so the precision must be checked before OK writes its first
    // value.
    EXPECT_EQ(Stored("m_clrGCError", "Red"), -1) << typed;
  }
}

// ---- syntax colouring --------------------------------------------------------------------

TEST_F(OptionsDialogTest, TheSamplesShowTheirClassInItsColourAndThePaneFont) {
  profile.m_GCodeEdLF = QFontToLogFont(QFont("DejaVu Sans Mono", 13));
  // The window's texts share the table: their numbers must not hide the samples'.
  EXPECT_EQ(WindowText(wtext::kAutoapply), "Autoapply");
  CSyntaxColoringSetupDlg dialog;
  // Set before OnInitDialog, which gives the samples their colours from this table.
  dialog.m_colors[3] = {1, 2, 3};
  dialog.OnInitDialog(profile);
  QTextEdit* sample = static_cast<QTextEdit*>(common::FindControl(&dialog, 1178));
  EXPECT_EQ(sample->toPlainText().toStdString(), "M-code");
  // Read from the disabled colour group, the one Qt draws with while a widget is not enabled.
  EXPECT_EQ(sample->palette().color(QPalette::Disabled, QPalette::Text), QColor(1, 2, 3));
  EXPECT_EQ(sample->font().family(), "DejaVu Sans Mono");
}

TEST_F(OptionsDialogTest, CancellingAnyColourDialogLeavesEveryColour) {
  // An empty optional is the answer of a cancelled colour dialog.
  PanelDialogSeams().askColour = [](const QColor&, QWidget*) { return std::nullopt; };
  CSyntaxColoringSetupDlg dialog;
  const GCColorTable before = dialog.m_colors;
  for (int id = 1182; id <= 1187; ++id)
    static_cast<QPushButton*>(common::FindControl(&dialog, id))->click();
  EXPECT_EQ(dialog.m_colors, before);
}

TEST_F(OptionsDialogTest, AColourChosenAndThenCancelledLeavesTheCallersTableAndErrorPassesThrough) {
  PanelDialogSeams().askColour = [](const QColor&, QWidget*) { return QColor(200, 100, 50); };
  for (int answer : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
    // Presses all six colour buttons before answering, so both answers leave the same changes in
    // the inner dialog and only the answer decides whether the caller gets them.
    PanelDialogSeams().runModal = [answer](QDialog& d) {
      for (int id = 1182; id <= 1187; ++id)
        static_cast<QPushButton*>(common::FindControl(&d, id))->click();
      return answer;
    };
    CNcPanelSetupDlg dialog(profile);
    dialog.OnInitDialog();
    // A value no default is likely to share, in the slot without a button: after OK it has to come
    // back as it was passed in.
    dialog.m_colors[1] = {9, 8, 7};
    const GCColorTable before = dialog.m_colors;
    dialog.OnSyntaxColors();
    if (answer == QDialog::Rejected) {
      EXPECT_EQ(dialog.m_colors, before);
      continue;
    }
    EXPECT_EQ(dialog.m_colors[1], (GCColor{9, 8, 7}));
    // The six slots that have a button; slot 1 is left out.
    for (size_t i : {0u, 2u, 3u, 4u, 5u, 6u})
      EXPECT_EQ(dialog.m_colors[i], (GCColor{200, 100, 50}));
  }
}

// ---- options applied to the palette ------------------------------------------------------

class OptionsAppliedTest : public GCodePaneTest {
 protected:
  // Put back when the fixture object is destroyed, that is after TearDown, so the replaced seams
  // still answer while the palette closes.
  ScopedSeams seams;
};

TEST_F(OptionsAppliedTest, OKRegroupsTheTreeAndGivesThePaneItsFontAndColours) {
  PanelDialogSeams().askFont = [](const QFont*, QWidget*) {
    return std::optional<QFont>(QFont("DejaVu Sans Mono", 12));
  };
  // Plays the whole visit to the options dialog: grouping, font, one colour, then OK, whose result
  // is handed on as the modal run's answer.
  PanelDialogSeams().runModal = [](QDialog& d) {
    auto& options = static_cast<CNcPanelSetupDlg&>(d);
    options.List(0)->setCurrentIndex(2);  // Tool first
    options.OnSelchangeFirst();
    options.OnFontButton();
    options.m_colors[3] = {10, 200, 30};
    options.OnOK();
    return options.result();
  };
  Dlg().OnCommand(cmd::kPaletteOptions);
  Pump();
  // Index 2 of the list is Tool, the second place of the array: it gets level 0, and part and
  // operation are unused.
  EXPECT_EQ(Palette().Profile().m_arrSortOrder, (std::array<uint16_t, 3>{65535, 0, 65535}));
  ASSERT_GT(Dlg().Tree()->topLevelItemCount(), 0);
  EXPECT_EQ(Dlg().Tree()->topLevelItem(0)->text(0).toStdString().rfind("T1 - ", 0), 0u);
  EXPECT_EQ(Dlg().CodeView()->font().family(), "DejaVu Sans Mono");
  // Text appended afterwards takes the new M-code colour.
  std::vector<QTreeWidgetItem*> ops;
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
    if (Dlg().Tree()->GetItemDwgObject(item)) ops.push_back(item);
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
  };
  for (int i = 0; i < Dlg().Tree()->topLevelItemCount(); ++i) walk(Dlg().Tree()->topLevelItem(i));
  ASSERT_FALSE(ops.empty());
  // The code is shown only now, after the options were applied, so its text is coloured from the
  // new table.
  Select(ops[0]);
  Dlg().ShowSelection();
  auto* control = qobject_cast<nceditor::CNcProgramEditorCtrl*>(Dlg().CodeView());
  ASSERT_NE(control, nullptr);
  const QString text = TextWindow()->toPlainText();
  const int at = text.indexOf("M06");
  // indexOf gives -1 when the text is missing, and no colour could be asked for at that position.
  ASSERT_GE(at, 0);
  EXPECT_EQ(control->ColourAt(at), (nceditor::Rgb{10, 200, 30}));
}

}  // namespace
}  // namespace ncpanel::testing
