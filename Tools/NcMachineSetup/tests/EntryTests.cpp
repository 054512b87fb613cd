/*
 * Drives the setup from the outside, through cncCreate, as a caller with a tool, a drawing or no
 * object would. The object decides which systems the sheet offers, which one opens and in what
 * units; when the sheet closes, by OK or Cancel, the callback is told the control's name. Tests
 * reach the controls by number and run processEvents() after closing a sheet, so that the closing
 * is finished before the next cncCreate or check.
 */
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include "Application.h"
#include "CncSetup.h"
#include "CncSetupPages.h"
#include "Controls.h"
#include "Drawing.h"
#include "Graphic.h"
#include "GuiApp.h"
#include "Lingo.h"
#include "Tools.h"
#include "WorkspaceFixture.h"

namespace ncsetup::test {
namespace {

class EntryTest : public WorkspaceTest {
 protected:
  // QApplication must exist before a sheet is built. The drawing starts in mm, so a test that
  // expects inches has to set them or open the setup without a tool.
  void SetUp() override {
    WorkspaceTest::SetUp();
    EnsureApplication();
    app = host::Application::Create();
    drawing = app->NewDrawing();
    SetUnit("mm");
  }
  // A sheet still open here would make the next test's cncCreate return null, because one setup at
  // a time is the rule.
  void TearDown() override {
    if (auto* sheet = ActiveSetup()) sheet->reject();
    QApplication::processEvents();
  }
  void SetUnit(const std::string& unit) {
    if (!drawing->Properties().Set("LinearUnitName", com::Variant(unit)))
      FAIL() << "the drawing refuses LinearUnitName";
  }
  // The property is added even for an empty control, so the "" case tests an empty value and not a
  // missing property.
  std::shared_ptr<host::Tool> MakeTool(const std::string& control) {
    auto tool = std::make_shared<host::Tool>(app, 7, 0, host::CommandInfo{}, nullptr);
    tool->Properties().Add("CAM_CNCControl", com::Variant(control));
    return tool;
  }
  static std::vector<std::string> Offered(CncSetupSheet* sheet) {
    auto* combo = qobject_cast<QComboBox*>(common::FindControl(sheet, 1016));
    std::vector<std::string> out;
    for (int i = 0; combo && i < combo->count(); ++i)
      out.push_back(combo->itemText(i).toStdString());
    return out;
  }
  static std::string Open(CncSetupSheet* sheet) {
    auto* combo = qobject_cast<QComboBox*>(common::FindControl(sheet, 1016));
    return combo ? combo->currentText().toStdString() : "";
  }

  std::shared_ptr<host::Application> app;
  std::shared_ptr<host::Drawing> drawing;
  std::vector<std::string> results;
  std::function<void(const std::string&)> record = [this](const std::string& v) {
    results.push_back(v);
  };
};

// A known name, in whatever case, opens that system and narrows the list to its kind: FANUC-LATHE
// stands alone, LINUXCNC brings FANUC with it. An empty name, or one with a path in it, narrows
// nothing, and the first system, FANUC, opens.
TEST_F(EntryTest, TheControlChoosesTheKindAndTheOpenSystem) {
  struct Case {
    std::string control;
    std::vector<std::string> offered;
    std::string open;
  } cases[] = {{"FANUC-LATHE", {"FANUC-LATHE"}, "FANUC-LATHE"},
               {"LINUXCNC", {"FANUC", "LINUXCNC"}, "LINUXCNC"},
               {"fanuc", {"FANUC", "LINUXCNC"}, "FANUC"},
               {"", {"FANUC", "FANUC-LATHE", "LINUXCNC"}, "FANUC"},
               {"../FANUC", {"FANUC", "FANUC-LATHE", "LINUXCNC"}, "FANUC"},
               {"/x/y", {"FANUC", "FANUC-LATHE", "LINUXCNC"}, "FANUC"}};
  for (const auto& c : cases) {
    auto tool = MakeTool(c.control);
    CncSetupSheet* sheet = cncCreate(nullptr, tool, record);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(Offered(sheet), c.offered) << c.control;
    EXPECT_EQ(Open(sheet), c.open) << c.control;
    sheet->reject();
    QApplication::processEvents();
    // Cancel must leave the property letter for letter as it was: "fanuc" does not become "FANUC",
    // nor is "../FANUC" replaced by the system that opened.
    EXPECT_EQ(tool->Properties().Find("CAM_CNCControl")->Value().ToString(), c.control);
  }
  EXPECT_EQ(results.size(), std::size(cases));
  // Neither a null object nor a drawing names a control, so the three systems are offered. The
  // label reads IPM although the fixture's drawing is in mm: its unit counts when a tool is
  // passed.
  for (auto object :
       {std::shared_ptr<com::Object>(), std::static_pointer_cast<com::Object>(drawing)}) {
    CncSetupSheet* sheet = cncCreate(nullptr, object, record);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(Offered(sheet).size(), 3u);
    EXPECT_EQ(Open(sheet), "FANUC");
    EXPECT_EQ(qobject_cast<QLabel*>(common::FindControl(sheet, 1056))->text(), "IPM");
    sheet->reject();
    QApplication::processEvents();
  }
}

TEST_F(EntryTest, TheDrawingUnitChoosesTheUnits) {
  for (auto [unit, label] :
       {std::pair{"IN", "IPM"}, std::pair{"mm", "MMPM"}, std::pair{"cm", "MMPM"}}) {
    SetUnit(unit);
    CncSetupSheet* sheet = cncCreate(nullptr, MakeTool("FANUC"), record);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(common::FindControl(sheet, 1056))->text(), label) << unit;
    sheet->reject();
    QApplication::processEvents();
  }
}

TEST_F(EntryTest, OneSetupAtATimeAndOkWritesTheChoice) {
  QWidget owner;
  owner.show();
  auto tool = MakeTool("LINUXCNC");
  std::vector<std::string> backups;
  std::string saved;
  // What the caller sees when it is told: the files final and the choice written.
  auto check = [&](const std::string& value) {
    results.push_back(value);
    EXPECT_EQ(tool->Properties().Find("CAM_CNCControl")->Value().ToString(), "FANUC");
    // Looked up inside the callback, because the backups must be gone by the time the caller hears
    // of the choice, not merely after the sheet has closed.
    for (const fs::path& folder : {Systems(), cam.UserSystems()})
      for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".gcr") backups.push_back(e.path().string());
    // The edit went into the user's copy; the shipped system stays as it was.
    saved = DumpOf(cam.UserSystems() / "FANUC.gcs");
  };
  const Snapshot shipped = TakeSnapshot(Systems());
  CncSetupSheet* sheet = cncCreate(&owner, tool, check);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
  EXPECT_EQ(sheet->parentWidget(), &owner);
  // The refused call must not report either: results holds a single FANUC at the end.
  EXPECT_EQ(cncCreate(&owner, tool, check), nullptr);

  auto* combo = qobject_cast<QComboBox*>(common::FindControl(sheet, 1016));
  int fanuc = combo->findText("FANUC");
  combo->setCurrentIndex(fanuc);
  // setCurrentIndex() does not emit activated(), nor setText() editingFinished(); both signals
  // stand for the user's action and are emitted by hand.
  emit combo->activated(fanuc);
  auto* speed = qobject_cast<QLineEdit*>(common::FindControl(sheet, 1051));
  speed->setText("12000");
  emit speed->editingFinished();
  sheet->accept();
  QApplication::processEvents();
  EXPECT_EQ(ActiveSetup(), nullptr);
  ASSERT_EQ(results, std::vector<std::string>{"FANUC"});
  EXPECT_TRUE(backups.empty());
  EXPECT_NE(saved.find("@SpeedMax _FLT_ 12000"), std::string::npos);
  EXPECT_EQ(TakeSnapshot(Systems()), shipped);
}

TEST_F(EntryTest, FivePagesWithTheirCaptionsAndAPictureEach) {
  // The captions are the component's texts, so a language file of the CAM folder renames
  // a page.
  fs::create_directories(Systems().parent_path() / "Lang");
  testsupport::WriteText(Systems().parent_path() / "Lang" / "NcMachineSetup.lng",
                         "1016=Drilling cycles\n");
  // The texts must be read again for the new file to count. Text 1016 is the caption of the fourth
  // page; the other four keep theirs.
  lingo::ReloadLanguageFiles();
  CncSetupSheet* sheet = cncCreate(nullptr, nullptr, record);
  ASSERT_NE(sheet, nullptr);
  std::vector<std::string> captions;
  for (int i = 0; i < sheet->GetPageCount(); ++i)
    captions.push_back(sheet->GetPage(i)->Caption().toStdString());
  EXPECT_EQ(captions, (std::vector<std::string>{"CNC System", "NC codes", "Moving codes",
                                                "Drilling cycles", "Program"}));
  ASSERT_NE(sheet->Tree(), nullptr);
  EXPECT_EQ(sheet->Tree()->topLevelItem(3)->text(0), "Drilling cycles");
  auto* splash = sheet->findChild<common::CPageSplashWnd*>();
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(splash->isVisible());
  ASSERT_EQ(splash->m_arrPictures.size(), 5u);
  for (const QImage& picture : splash->m_arrPictures) {
    EXPECT_EQ(picture.size(), QSize(126, 250));
    EXPECT_NE(picture.pixel(5, 5), picture.pixel(90, 100));  // something is drawn
  }
  // The list and its columns read as the texts say.
  auto* codes = qobject_cast<QTreeWidget*>(common::FindControl(sheet->GetPage(1), 1033));
  ASSERT_NE(codes, nullptr);
  EXPECT_EQ(codes->headerItem()->text(0), "G-code");
  EXPECT_EQ(codes->headerItem()->text(1), "CAM parameters");
  // Removing the folder alone would not undo the rename: the texts have to be read again without
  // it.
  fs::remove_all(Systems().parent_path() / "Lang");
  lingo::ReloadLanguageFiles();
}

TEST_F(EntryTest, CancelLeavesTheControlAndTheFolder) {
  Snapshot before = TakeSnapshot(Systems());
  auto tool = MakeTool("LINUXCNC");
  CncSetupSheet* sheet = cncCreate(nullptr, tool, record);
  ASSERT_NE(sheet, nullptr);
  auto* combo = qobject_cast<QComboBox*>(common::FindControl(sheet, 1016));
  int fanuc = combo->findText("FANUC");
  // FANUC is chosen before Cancel, so the name reported below has to be the tool's own and not the
  // last one picked.
  emit combo->activated(fanuc);
  sheet->reject();
  QApplication::processEvents();
  EXPECT_EQ(tool->Properties().Find("CAM_CNCControl")->Value().ToString(), "LINUXCNC");
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], "LINUXCNC");
  EXPECT_EQ(TakeSnapshot(Systems()), before);
  EXPECT_TRUE(TakeSnapshot(cam.UserSystems()).empty());
}

}  // namespace
}  // namespace ncsetup::test
