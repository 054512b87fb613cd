// The CAM setup sheet and wizard: pages, buttons, the page list, the units round trip,
// and what Finish and Cancel write into the job.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include "Controls.h"
#include "Fixture.h"
#include "HostBuilders.h"
#include "SetupPages.h"

namespace opdialogs::test {
namespace {

using com::Variant;

// Tests drive a sheet from the callback given to RunCommand, which runs while the sheet is open.
// What they need later is copied into locals there, because the checks come after the command has
// returned.
class SheetTest : public DialogsTest {
 protected:
  std::shared_ptr<CCNcOpDialogs> Make() {
    return com::ObjectFactory::Instance().CreateAs<CCNcOpDialogs>(kProgId);
  }
  // A drawing with a fresh undo history.
  std::shared_ptr<host::Drawing> Fresh(bool metric = true) { return NewDrawing(metric); }
  // Joins the texts of those buttons that are both visible and enabled, without the mnemonic sign,
  // so a middle wizard page reads "< Back Next >". A hidden or disabled button leaves no trace,
  // which lets one string check the whole row.
  std::string Buttons(CSetupSheet& s) {
    std::string out;
    for (int id : {kIdBack, kIdNext, kIdFinish}) {
      auto* b = Control<QPushButton>(&s, id);
      if (b->isVisible() && b->isEnabled())
        out += out.empty() ? "" : " ", out += b->text().remove('&').toStdString();
    }
    return out;
  }
};

TEST_F(SheetTest, WizardOnAnEmptyJobShowsSixPagesAndItsButtons) {
  Fresh();
  std::vector<std::string> titles, buttons;
  int plainWidth = 0, wizardWidth = 0;
  QRect panel;
  int clientHeight = 0;
  auto o = Make();
  RunCommand(o, 0, [&](CSetupSheet& s, int) {
    titles = s.PageTitles();
    wizardWidth = s.width();
    panel = s.Panel()->geometry();
    clientHeight = s.height();
    // Turning to a page updates the buttons, so they are read after SetActivePage, once for each
    // page.
    for (int i = 0; i < s.PageCount(); ++i) {
      s.SetActivePage(i);
      buttons.push_back(Buttons(s));
    }
    s.PressCancel();
  });
  // Command 6 shows a sheet without the side panel; its width is the measure for how much the
  // panel adds.
  RunCommand(o, 6, [&](CSetupSheet& s, int) {
    plainWidth = s.width();
    s.PressCancel();
  });
  EXPECT_EQ(titles,
            (std::vector<std::string>{"General", "Machine", "Part", "Tool Setup", "G-Code",
                                      "3D Modeling"}));
  EXPECT_EQ(buttons, (std::vector<std::string>{"Next >", "< Back Next >", "< Back Next >",
                                               "< Back Next >", "< Back Next >", "< Back Finish"}));
  EXPECT_EQ(wizardWidth - plainWidth, 135);
  // The panel covers x 5 up to 135, so it is 130 wide, and with its margin of 5 it accounts for
  // the 135 by which the wizard is wider. QRect's right() and bottom() name the last pixel inside,
  // hence the + 1.
  EXPECT_EQ(panel.left(), 5);
  EXPECT_EQ(panel.right() + 1, 135);
  EXPECT_EQ(panel.bottom() + 1, clientHeight - 5);
}

// A job that has a part gets five pages instead of six, and the first one shown is Machine.
TEST_F(SheetTest, WithAPartTheWizardOpensOnMachine) {
  Fresh();
  ASSERT_NE(JobStoreInsertPart(CreateJobStore(), CreatePartObject()), nullptr);
  std::string caption;
  int pages = 0;
  RunCommand(Make(), 1, [&](CSetupSheet& s, int) {
    caption = s.ActivePage()->Caption();
    pages = s.PageCount();
    s.PressCancel();
  });
  EXPECT_EQ(caption, "- Machine -");
  EXPECT_EQ(pages, 5);
}

TEST_F(SheetTest, SinglePageSheetsShowOkAndTheirTitle) {
  Fresh();
  std::string title, buttons;
  // Both flags start as true, so a callback that did not run would fail the checks below instead
  // of passing them.
  bool backShown = true, nextShown = true;
  RunCommand(Make(), 2, [&](CSetupSheet& s, int) {
    title = s.windowTitle().toStdString();
    buttons = Buttons(s);
    backShown = Control<QPushButton>(&s, kIdBack)->isVisible();
    nextShown = Control<QPushButton>(&s, kIdNext)->isVisible();
    s.PressCancel();
  });
  EXPECT_EQ(title, "Kelvor CAM Setup - Machine -");
  // The finish button carries the text OK here; Buttons finds it by its ID, whatever its text is.
  EXPECT_EQ(buttons, "OK");
  EXPECT_FALSE(backShown);
  EXPECT_FALSE(nextShown);
}

TEST_F(SheetTest, PagePicturesAndMarkersAreShippedImages) {
  // Each page has its own picture of the panel's size, and the markers show the panel
  // where their mask colour is.
  const int ids[] = {212, 213, 214, 215, 216, 217};
  std::vector<QImage> pictures;
  for (int id : ids) {
    const QImage picture = PagePicture(id);
    ASSERT_FALSE(picture.isNull()) << id;
    EXPECT_EQ(picture.size(), QSize(126, 250)) << id;
    // Compares the picture with all those loaded before it, so two IDs that share one image are
    // caught.
    for (size_t i = 0; i < pictures.size(); ++i) EXPECT_NE(picture, pictures[i]) << id;
    pictures.push_back(picture);
  }
  // An ID without a picture gives a null image.
  EXPECT_TRUE(PagePicture(999).isNull());
  for (bool active : {false, true}) {
    const QImage marker = PanelMarker(active);
    ASSERT_EQ(marker.size(), QSize(7, 7)) << active;
    // The corner pixel must be fully transparent and the centre fully opaque; the paint test below
    // relies on both.
    EXPECT_EQ(marker.pixelColor(6, 0).alpha(), 0) << active;
    EXPECT_EQ(marker.pixelColor(3, 3).alpha(), 255) << active;
  }
  EXPECT_NE(PanelMarker(true).pixelColor(3, 3), PanelMarker(false).pixelColor(3, 3));
}

TEST_F(SheetTest, PanelPaintsTitlesMarkersAndTheActivePagesPicture) {
  Fresh();
  // The wizard of an empty job: General, Machine, Part, Tool Setup, G-Code, 3D Modeling.
  const int pictureOf[] = {214, 215, 216, 213, 217, 212};
  const int pages = static_cast<int>(std::size(pictureOf));
  std::vector<QImage> shots;
  RunCommand(Make(), 0, [&](CSetupSheet& s, int) {
    for (int i = 0; i < s.PageCount(); ++i) {
      s.SetActivePage(i);
      // RGB32 holds no transparency, so the pixels compare directly with the opaque colours of the
      // markers and pictures.
      shots.push_back(s.Panel()->grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
    s.PressCancel();
  });
  ASSERT_EQ(shots.size(), std::size(pictureOf));
  // Titles stand one and a half font heights apart, in whole pixels. With a height of 16 the tops
  // are 10, 34, 58 and so on, and the first 7 pixel marker starts at 10 + (16 - 7) / 2 = 14. The
  // height comes from the application font, so the test holds for other fonts too.
  const int h = QFontMetrics(QApplication::font()).height();
  const QColor active = PanelMarker(true).pixelColor(3, 3);
  const QColor normal = PanelMarker(false).pixelColor(3, 3);
  for (int a = 0; a < pages; ++a) {
    const QImage& image = shots[a];
    // The point (5, 5) lies left of the markers at x 13 and above the first title at y 10, so it
    // shows bare background.
    const QColor background = image.pixelColor(5, 5);
    for (int i = 0, y = 10; i < pages; ++i, y += h * 3 / 2) {
      const int markerTop = y + (h - 7) / 2;
      // The marker's left edge is at x 13, so its centre is at 16. Only the title of the page
      // being shown may have the active colour.
      EXPECT_EQ(image.pixelColor(13 + 3, markerTop + 3), i == a ? active : normal)
          << "active " << a << ", title " << i;
      // The mask colour of the marker is not painted.
      EXPECT_EQ(image.pixelColor(13 + 6, markerTop), background) << a << ", " << i;
      // The title's text starts at x 25: nothing between the marker and it, ink after
      // (a glyph's smoothed edge may reach one pixel to the left).
      int firstInk = -1;
      // Goes column by column from x 20, just past the marker's last column at 19, and stops at
      // the first pixel that differs from the background. If there is none, firstInk stays -1 and
      // fails the lower bound.
      for (int x = 20; x < 60 && firstInk < 0; ++x)
        for (int row = y; row < y + h && firstInk < 0; ++row)
          if (image.pixelColor(x, row) != background) firstInk = x;
      EXPECT_GE(firstInk, 24) << a << ", " << i;
      EXPECT_LE(firstInk, 28) << a << ", " << i;
    }
    // The active page's picture, centred at the panel's foot, and nothing of it above.
    const QImage picture = PagePicture(pictureOf[a]);
    ASSERT_FALSE(picture.isNull());
    // The gap below the picture equals the gap at its sides. For a panel 130 wide and a picture of
    // 126 by 250, left is 2 and top is the panel's height less 252.
    const int left = (image.width() - picture.width()) / 2;
    const int top = image.height() - (picture.height() + (image.width() - picture.width()) / 2);
    for (QPoint probe : {QPoint(0, 0), QPoint(60, 100), QPoint(125, 249), QPoint(5, 245)})
      EXPECT_EQ(image.pixelColor(left + probe.x(), top + probe.y()), picture.pixelColor(probe))
          << "active " << a << " at " << probe.x() << ", " << probe.y();
    // The row just above the picture must be background, so a picture painted too high or left
    // over from another page shows up.
    EXPECT_EQ(image.pixelColor(left + 60, top - 1), background) << a;
  }
}

TEST_F(SheetTest, UnitsButtonRunsTheHostCommandAndReopens) {
  auto d = Fresh(true);
  std::vector<std::string> units;
  std::vector<int> gcodeUnits;
  // The callback runs once for each time the sheet opens, and n tells which: 0 for the first
  // sheet, 1 for the one reopened after the units command.
  RunCommand(Make(), 0, [&](CSetupSheet& s, int n) {
    auto* general = s.FindPage<CGeneralPage>();
    units.push_back(Control<QTextEdit>(general, 328)->toPlainText().toStdString());
    gcodeUnits.push_back(s.FindPage<CGCodePage>()->m_nUnits);
    if (n == 0) {
      // The host's units command switches the drawing to inches.
      d->Properties().Set("LinearUnitName", Variant("in"));
      d->Properties().Set("LinearUnitSystem", Variant(int32_t{1}));
      // The drawing's units must be changed before the click, because the click runs the command
      // and the reopened sheet then takes its units from the drawing.
      Control<QPushButton>(general, 315)->click();
    } else {
      s.PressCancel();
    }
  });
  EXPECT_EQ(ui_.commands, std::vector<int32_t>{39254});
  // The two vectors grow together, so this check also guards gcodeUnits[1] below; it has to stop
  // the test if the sheet did not reopen.
  ASSERT_EQ(units.size(), 2u);
  EXPECT_NE(units[0].find("Metric"), std::string::npos);
  EXPECT_NE(units[1].find("English"), std::string::npos);
  EXPECT_EQ(gcodeUnits[1], 0);
}

TEST_F(SheetTest, FinishOnAnEmptyMetricJobIsOneUndoStep) {
  auto d = Fresh(true);
  RecordPalette();
  const std::string before = UndoableState(*d);
  RunCommand(Make(), 0, [&](CSetupSheet& s, int) {
    while (s.ActiveIndex() < s.PageCount() - 1) s.PressNext();
    s.PressFinish();
  });
  EXPECT_TRUE(sink_->Boxes().empty())
      << (sink_->Boxes().empty() ? "" : sink_->Boxes()[0].request.text);
  EXPECT_EQ(d->UndoName(), "CAM Wizard");
  // CreateJobStore finds the job that Finish wrote into the active drawing, so what is read here
  // is the stored result and not a fresh, empty job.
  auto store = CreateJobStore();
  EXPECT_NE(JobStoreGetToolSet(store), nullptr);
  EXPECT_NE(JobStoreGetGCodeUnit(store), nullptr);
  EXPECT_EQ(JobStoreGetPartsCount(store), 1);
  Variant units;
  EXPECT_TRUE(GetGCodeUnitProperty(JobStoreGetGCodeUnit(store), "CAM_GCodeUnitsSystem", units));
  EXPECT_EQ(units.ToI4(), 1);  // metric
  EXPECT_NE(std::find(RecordingSite::Log().begin(), RecordingSite::Log().end(), "OnChange(2, 0)"),
            RecordingSite::Log().end());
  EXPECT_GT(ui_.repaints, 0);
  ASSERT_TRUE(d->Undo());
  // One Undo must bring back the starting state and leave nothing more to undo. Together these
  // show that Finish made a single record and wrote nothing undoable outside it.
  EXPECT_EQ(UndoableState(*d), before);
  EXPECT_FALSE(d->CanUndo());
}

TEST_F(SheetTest, CancelWritesNothing) {
  auto d = Fresh(true);
  const std::string before = host::testing::Snapshot(*d);
  RunCommand(Make(), 0, [&](CSetupSheet& s, int) {
    // Moving on before Cancel makes the sheet leave a page, which must not write that page's
    // values.
    s.PressNext();
    s.PressCancel();
  });
  EXPECT_FALSE(d->CanUndo());
  EXPECT_FALSE(d->IsUndoRecordOpen());
  // The undo checks alone would miss a write made without a record; comparing the whole drawing
  // finds it.
  EXPECT_EQ(host::testing::Snapshot(*d), before);
}

// What a sheet makes only to read it (a part or tool set for their defaults) leaves the
// drawing's changed mark alone when the sheet is cancelled; Finish marks what it wrote.
TEST_F(SheetTest, CancelLeavesTheDrawingUnmarkedAndFinishMarksIt) {
  for (const int command : {0, 2, 4, 5, 6}) {
    auto d = Fresh(true);
    // Making the drawing may itself mark it, so the mark is cleared first and whatever is seen
    // later comes from the sheet.
    d->SetModified(false);
    RunCommand(Make(), command, [&](CSetupSheet& s, int) { s.PressCancel(); });
    // The count is for one RunCommand, so it is 1 in each round. Without this check, a command
    // that opened no sheet would pass the test below.
    EXPECT_EQ(sheetsShown_, 1) << command;
    EXPECT_FALSE(d->Modified()) << command;
    app_->CloseDrawing(d);
  }
  auto d = Fresh(true);
  d->SetModified(false);
  RunCommand(Make(), 0, [&](CSetupSheet& s, int) {
    while (s.ActiveIndex() < s.PageCount() - 1) s.PressNext();
    s.PressFinish();
  });
  EXPECT_TRUE(d->Modified());
}

// An empty record means that the undo stack's top name must stay as it was. toolsChanged is the
// exact number of tool notifications expected, so a repeated one fails as well.
struct SinglePageCase {
  int command;
  bool withToolSet;
  const char* record;
  int toolsChanged;
};

TEST_F(SheetTest, SinglePageProceduresWriteOneRecord) {
  const SinglePageCase cases[] = {
      {2, false, "CAM Machining Setup", 1},
      {3, true, "CAM G-Code Setup", 0},
      {5, true, "CAM Part(s) Setup", 0},
      {9, true, "", 0},
  };
  for (const auto& c : cases) {
    auto d = Fresh(true);
    RecordPalette();
    RecordingSite::Log().clear();
    auto store = CreateJobStore();
    // The G-Code sheet does not open on a job without a machine, so its row needs a tool set
    // first. The Machine row goes without one, to show that Finish makes it.
    if (c.withToolSet) {
      ASSERT_NE(JobStoreAddToolSet(store, CreateToolSetObject()), 0);
    }
    const std::string undoBefore = d->UndoName();
    // The repaint counter runs on through the rounds, so it is compared with its value at the
    // start of this one.
    const int repaints = ui_.repaints;
    const int partsBefore = JobStoreGetPartsCount(store);
    RunCommand(Make(), c.command, [&](CSetupSheet& s, int) { s.PressFinish(); });
    EXPECT_EQ(sheetsShown_, 1) << c.command;
    EXPECT_EQ(d->UndoName(), *c.record ? std::string(c.record) : undoBefore) << c.command;
    EXPECT_EQ(
        std::count(RecordingSite::Log().begin(), RecordingSite::Log().end(), "OnChange(2, 0)"),
        c.toolsChanged)
        << c.command;
    // Undo must take the new tool set away again, so making it belongs to the same record as the
    // settings.
    if (c.command == 2) {
      EXPECT_NE(JobStoreGetToolSet(store), nullptr);
      ASSERT_TRUE(d->Undo());
      EXPECT_EQ(JobStoreGetToolSet(store), nullptr);
    }
    // Finish on the Part sheet adds a part of its own; the job had none before.
    if (c.command == 5) {
      EXPECT_EQ(JobStoreGetPartsCount(store), partsBefore + 1);
      EXPECT_GT(ui_.repaints, repaints);
    }
    EXPECT_TRUE(sink_->Boxes().empty()) << c.command;
    app_->CloseDrawing(d);
  }
}

TEST_F(SheetTest, ThreeDSheetCancelWritesNothingAndOkOneRecord) {
  auto d = Fresh(true);
  ASSERT_NE(JobStoreInsertPart(CreateJobStore(), CreatePartObject()), nullptr);
  const std::string undoBefore = d->UndoName();
  auto o = Make();
  RunCommand(o, 6, [&](CSetupSheet& s, int) { s.PressCancel(); });
  EXPECT_EQ(d->UndoName(), undoBefore);
  const int repaints = ui_.repaints;
  RunCommand(o, 6, [&](CSetupSheet& s, int) {
    // Control 226 is the box for making the 3D model.
    Control<QAbstractButton>(s.ActivePage(), 226)->setChecked(true);
    s.PressFinish();
  });
  EXPECT_EQ(d->UndoName(), "CAM 3D Model Setup");
  EXPECT_GT(ui_.repaints, repaints);
  EXPECT_TRUE(sink_->Boxes().empty());
}

// The records on a drawing's undo stack, counted by undoing them all and redoing them.
int UndoDepth(host::Drawing& d) {
  int n = 0;
  while (d.Undo()) ++n;
  // Redoes exactly as many records as were undone, so the drawing is back at the top of its stack
  // and the caller can go on with it.
  for (int i = 0; i < n; ++i) d.Redo();
  return n;
}

// The top name alone could not tell one new record from two of the same name, so the depth of the
// stack is compared too. OK adds a record even when nothing on the page was changed.
TEST_F(SheetTest, ThreeDSheetAddsOneRecordOnOkAndNoneOnCancel) {
  struct Case {
    const char* what;
    bool ok;
    bool createModel;  // tick "Create 3D Model For The Part" first
    int records;       // added to the undo stack
  } cases[] = {
      {"Cancel", false, true, 0},
      {"OK unchanged", true, false, 1},
      {"OK with the model ticked", true, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = Fresh(true);
    ASSERT_NE(JobStoreInsertPart(CreateJobStore(), CreatePartObject()), nullptr);
    // Taken after the part is inserted, so records left by that setup are not put down to the
    // sheet.
    const int before = UndoDepth(*d);
    const std::string top = d->UndoName();
    RunCommand(Make(), 6, [&](CSetupSheet& s, int) {
      if (c.createModel) Control<QAbstractButton>(s.ActivePage(), 226)->setChecked(true);
      c.ok ? s.PressFinish() : s.PressCancel();
    });
    EXPECT_FALSE(d->IsUndoRecordOpen());
    EXPECT_EQ(UndoDepth(*d), before + c.records);
    EXPECT_EQ(d->UndoName(), c.records ? std::string("CAM 3D Model Setup") : top);
    EXPECT_TRUE(sink_->Boxes().empty());
    app_->CloseDrawing(d);
  }
}

TEST_F(SheetTest, RefusedWritesAreNamedOnceAndTheOthersWritten) {
  // A job without a part has no blank: the store refuses the lights key of the 3D page.
  Fresh();
  RunCommand(Make(), 6, [&](CSetupSheet& s, int) {
    auto* type = qobject_cast<QComboBox*>(common::FindControl(s.ActivePage(), 230));
    type->setCurrentIndex(type->findText("OpenGL"));
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends it itself to let the page react as to a real choice.
    emit type->activated(type->currentIndex());
    s.PressFinish();
  });
  // Must stop the test on a mismatch, since the first box is read next.
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  const std::string text = sink_->Boxes()[0].request.text;
  EXPECT_NE(text.find("These settings could not be written:"), std::string::npos) << text;
  EXPECT_NE(text.find("CAM_AddDefLights"), std::string::npos) << text;
  // The message may name only the refused key. CAM_RenderType is stored although another key of
  // the same Finish was refused, so one refusal does not hold back the rest.
  EXPECT_EQ(text.find("CAM_RenderType"), std::string::npos) << text;
  Variant type;
  ASSERT_TRUE(GetStoreProperty(CreateJobStore(), "CAM_RenderType", type));
  EXPECT_EQ(type, Variant("OpenGL"));
}

// The ticked button lives on in the pages that the command object keeps, even after Cancel: a
// second command on the same object still shows it, while a new object starts unticked.
TEST_F(SheetTest, PagesAreCachedPerObject) {
  Fresh();
  auto o = Make();
  RunCommand(o, 0, [&](CSetupSheet& s, int) {
    Control<QRadioButton>(s.ActivePage(), 366)->setChecked(true);
    s.PressNext();
    s.PressCancel();
  });
  // -1 stands for a callback that did not run; it matches neither expected value.
  int kindAgain = -1, kindNew = -1;
  RunCommand(o, 9, [&](CSetupSheet& s, int) {
    kindAgain = Control<QRadioButton>(s.ActivePage(), 366)->isChecked() ? 1 : 0;
    s.PressCancel();
  });
  RunCommand(Make(), 9, [&](CSetupSheet& s, int) {
    kindNew = Control<QRadioButton>(s.ActivePage(), 366)->isChecked() ? 1 : 0;
    s.PressCancel();
  });
  EXPECT_EQ(kindAgain, 1);
  EXPECT_EQ(kindNew, 0);
}

// No callback is passed because no sheet may open; the command must end with the message alone.
TEST_F(SheetTest, GCodeSheetWithoutAUnitSaysSoAndOpensNothing) {
  Fresh();
  RunCommand(Make(), 3);
  EXPECT_EQ(sheetsShown_, 0);
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{
                "The job has no machine yet. Run Start CAM Job or Machine Setup first."});
}

}  // namespace
}  // namespace opdialogs::test
