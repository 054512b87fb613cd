// The window over a read-only shipped CAM folder: KCAM_HOME as given (the install test
// points it at an installed prefix; the suite at the source tree's data/CAM). The plate is
// opened, a tool set and a G program are saved and a code system is edited in CNC Setup;
// every file written lands in the user's CAM folder and the shipped one stays as it was.
#include <QLineEdit>
#include <cstdlib>
#include <map>

#include "CncSetup.h"
#include "CncSetupPages.h"
#include "Controls.h"
#include "FileDialogs.h"
#include "HostPaletteFixture.h"
#include "Tools.h"

namespace hostpalette {
namespace {

// Every entry below the folder (relative path -> content; folders as "<dir>").
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    out[fs::relative(e.path(), folder).string()] = e.is_directory() ? "<dir>" : ReadWhole(e.path());
  return out;
}

class InstalledFoldersTest : public HostPaletteTest {
 protected:
  void SetUp() override {
    const char* home = std::getenv("KCAM_HOME");
    shipped = home && *home ? fs::path(home) : fs::path(KCAM_SOURCE_DIR) / "data" / "CAM";
    const char* data = std::getenv("KCAM_DATA_DIR");
    dataBefore = data ? data : "";
    HostPaletteTest::SetUp();
    // The folder under test instead of the fixture's copy, and a user's folder of our own.
    ::setenv("KCAM_HOME", shipped.c_str(), 1);
    ::setenv("KCAM_DATA_DIR", (work / "data").c_str(), 1);
    before = Snapshot(shipped);
  }
  void TearDown() override {
    EXPECT_EQ(Snapshot(shipped), before) << "the shipped CAM folder " << shipped << " changed";
    ::setenv("KCAM_DATA_DIR", dataBefore.c_str(), 1);
    HostPaletteTest::TearDown();
  }
  fs::path User() const { return work / "data" / "CAM"; }

  fs::path shipped;
  std::string dataBefore;
  std::map<std::string, std::string> before;
};

TEST_F(InstalledFoldersTest, ToolSetProgramAndCodeSystemGoToTheUsersFolder) {
  ASSERT_NE(Open(fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd"), nullptr);
  ASSERT_GT(Dlg().Tree()->topLevelItemCount(), 0);
  Dlg().SelectNodeItem(Dlg().Tree()->topLevelItem(0));
  Pump();

  // The working tool set.
  Dlg().WriteToolMagazine();
  EXPECT_TRUE(fs::is_regular_file(User() / "TOOLSETS" / "#CurrentToolMagazine.cts"));

  // A G program, saved where the dialog starts.
  auto dialogs = std::make_shared<ui::RecordingFileDialogs>();
  ui::ScopedFileDialogs scopedDialogs(dialogs);
  const fs::path program = User() / "GPrograms" / "plate.txt";
  dialogs->QueueAnswer(program.string());
  Dlg().OnSaveGCodeToFile();
  ASSERT_EQ(dialogs->Requests().size(), 1u);
  EXPECT_EQ(dialogs->Requests()[0].folder, (User() / "GPrograms").string() + "/");
  EXPECT_EQ(Lf(ReadWhole(program)), PaneText());

  // LINUXCNC edited in CNC Setup: the user's copy holds the edit.
  auto tool = std::make_shared<host::Tool>(host::Application::Instance(), 7, 0, host::CommandInfo{},
                                           nullptr);
  tool->Properties().Add("CAM_CNCControl", com::Variant("LINUXCNC"));
  ncsetup::CncSetupSheet* sheet = ncsetup::cncCreate(window.get(), tool, nullptr);
  ASSERT_NE(sheet, nullptr);
  auto* speed = qobject_cast<QLineEdit*>(common::FindControl(sheet, 1051));
  ASSERT_NE(speed, nullptr);
  speed->setText("12345");
  emit speed->editingFinished();
  sheet->accept();
  Pump();
  const fs::path edited = User() / "CodeSystems" / "LINUXCNC.gcs";
  ASSERT_TRUE(fs::is_regular_file(edited));
  EXPECT_NE(ReadWhole(edited), ReadWhole(shipped / "CodeSystems" / "LINUXCNC.gcs"));
  EXPECT_TRUE(messages->Boxes().empty());
}

}  // namespace
}  // namespace hostpalette
