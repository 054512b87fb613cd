// The program-file tool: its commands and their status, and the Save command.
#include <QMenu>
#include <QMenuBar>

#include "Files.h"
#include "Fixture.h"
#include "HostWindow.h"
#include "MillPocket.h"
#include "MillSide.h"
#include "Palette.h"
#include "Tools.h"

namespace progfiles::test {
namespace {

// Menu levels are split at the bar, and the ampersand stands before the mnemonic letter. The texts
// must match the tool's own paths character for character, since the tests look commands up by
// them.
constexpr const char* kSavePath = "&CAM|&G-code|Sa&ve";
constexpr const char* kLoadPath = "&CAM|&G-code|L&oad";

TEST_F(ProgramFilesTest, TheToolDescribesItsTwoCommands) {
  NcProgramFilesObj obj;
  EXPECT_EQ(obj.ClassID(), "{44673B52-DF2C-45E3-95F2-05BC559638A1}");
  EXPECT_EQ(obj.Description(), "Kelvor CAM G-code file utility");
  for (const char* name : {"NcProgramFiles.NcProgramFilesObj.1", "NcProgramFiles.NcProgramFilesObj",
                           "{44673B52-DF2C-45E3-95F2-05BC559638A1}"})
    EXPECT_NE(
        std::dynamic_pointer_cast<NcProgramFilesObj>(com::ObjectFactory::Instance().Create(name)),
        nullptr)
        << name;
  Variant names, captions, prompts, tips, enabled, updates;
  ASSERT_EQ(obj.GetToolInfo(names, captions, prompts, tips, enabled, updates), 2);
  auto infos = host::ReadToolInfo(2, names, captions, prompts, tips, enabled, updates);
  const struct {
    const char *path, *caption, *prompt, *tip;
  } rows[] = {{kSavePath, "Sa&ve", "Save G-code to a file", "Save G-code"},
              {kLoadPath, "L&oad", "Load G-code from a file", "Load G-code"}};
  // The first index of the arrays is the command and the second its column, so row 0 is Save and
  // row 1 Load.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(infos[i].path, rows[i].path);
    EXPECT_EQ(infos[i].caption, rows[i].caption);
    EXPECT_EQ(infos[i].group, "CAMDNC");
    EXPECT_EQ(infos[i].prompt, rows[i].prompt);
    EXPECT_EQ(infos[i].tip, rows[i].tip);
    EXPECT_EQ(enabled.At(i, 0).ToI4(), 1);
    EXPECT_EQ(updates.At(i, 0).ToI4(), 1);
    EXPECT_NE(host.App().Tools().Find(rows[i].path), nullptr);
  }
  EXPECT_EQ(obj.GetPicture(false, false)->cell, 16);
  EXPECT_EQ(obj.GetPicture(true, true)->cell, 24);
}

// Walks four jobs through both commands: Save is enabled for each row, Load where the row says so.
// A control kind of 0 and one that was not set both allow Load; kind 1 refuses it even with a
// part, and a missing part refuses it even with kind 0.
TEST_F(ProgramFilesTest, LoadNeedsAMillingJobWithAPart) {
  const struct {
    bool part;
    std::optional<int32_t> kind;
    bool load;
  } rows[] = {{true, 0, true}, {true, std::nullopt, true}, {true, 1, false}, {false, 0, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.part << " " << (row.kind ? *row.kind : -1));
    TestJob job(row.part);
    if (row.kind) job.toolSet->SetPropertyByName("CAM_CNCControlKind", Variant(*row.kind));
    for (const char* path : {kSavePath, kLoadPath}) {
      auto tool = host.App().Tools().Find(path);
      ASSERT_NE(tool, nullptr);
      // Checked starts as true, so the false expected below can come only from the call.
      bool on = !true, checked = true;
      EXPECT_TRUE(tool->HostTool()->UpdateToolStatus(tool, on, checked));
      // Compares pointers, not text. It works because the loop runs over these same two constants;
      // a path built at run time would need a string comparison.
      EXPECT_EQ(on, path == kSavePath || row.load) << path;
      EXPECT_FALSE(checked);
    }
  }
}

TEST_F(ProgramFilesTest, KcamHostShowsBothCommandsUnderGCode) {
  hostwin::HostWindow window;
  window.LoadTools();
  QMenu* cam = nullptr;
  for (QAction* a : window.menuBar()->actions())
    if (a->text() == "&CAM") cam = a->menu();
  ASSERT_NE(cam, nullptr);
  QMenu* gcode = nullptr;
  for (QAction* a : cam->actions())
    if (a->text() == "&G-code") gcode = a->menu();
  ASSERT_NE(gcode, nullptr);
  QStringList texts;
  for (QAction* a : gcode->actions()) texts << a->text();
  EXPECT_TRUE(texts.contains("Sa&ve")) << texts.join(",").toStdString();
  EXPECT_TRUE(texts.contains("L&oad")) << texts.join(",").toStdString();
}

class SaveTest : public ProgramFilesTest {
 protected:
  void SetUp() override {
    ProgramFilesTest::SetUp();
    // The engines of the plate: Save computes every operation again before its code is
    // written.
    sidemill::RegisterNcSideMill(com::ObjectFactory::Instance());
    pocketmill::RegisterNcPocketMill(com::ObjectFactory::Instance());
  }
  // Runs the command to its end with the dialog's answer already waiting. The answer has to be
  // queued first because the dialog is asked inside Run; nullopt stands for a cancelled dialog.
  bool Save(std::optional<std::string> answer) {
    dialogs->QueueAnswer(std::move(answer));
    return host.Run(kSavePath);
  }
};

TEST_F(SaveTest, WritesTheJobsProgramByteForByteAndRemembersThePath) {
  auto drawing =
      host::Application::Instance()->OpenDrawing(fs::path(KCAM_EXAMPLES_DIR) / "plate.kcd");
  // Blanks in both the folder and the file name give the settings check below something to show: a
  // blank is stored as ^, so "my progs/part 1.nc" is kept as "my^progs/part^1.nc".
  const fs::path target = dir / "my progs" / "part 1.nc";
  fs::create_directories(target.parent_path());
  ASSERT_TRUE(Save(target.string()));
  ASSERT_EQ(dialogs->Requests().size(), 1u);
  const ui::FileDialogRequest& first = dialogs->Requests()[0];
  EXPECT_TRUE(first.save);
  EXPECT_EQ(first.defaultExtension, "nc");
  EXPECT_EQ(first.folder, DefaultProgramFolder());
  // The plate's control is a FANUC: its own program type is offered first, then plain text.
  EXPECT_EQ(first.filters,
            (std::vector<std::pair<std::string, std::string>>{{"FANUC programs(*.nc)", "*.nc"},
                                                              {"G-Code text files(*.txt)", "*.txt"},
                                                              {"All files(*.*)", "*.*"}}));
  // Builds the same job again with a generator of its own, so the comparison does not lean on
  // state left by the save.
  auto expected = ncpostgen::BuildJobGCode(ncpostgen::JobStoreRoot(), NewGenerator());
  ASSERT_TRUE(expected.ok) << expected.error;
  const std::string written = ReadText(target);
  EXPECT_EQ(written, expected.text);
  // The text already carries CR LF. Written in a translating text mode it could come out as CR CR
  // LF, which the second check rules out.
  EXPECT_NE(written.find("\r\n"), std::string::npos);
  EXPECT_EQ(written.find("\r\r\n"), std::string::npos);
  EXPECT_EQ(Setting(".\\Common", "strGCodeFilePath"), (dir / "my^progs" / "part^1.nc").string());
  EXPECT_TRUE(Boxes().empty());

  // A cancelled second save is enough to see the proposal: the dialog must get the stored path
  // back with blanks in place of ^.
  Save(std::nullopt);
  ASSERT_EQ(dialogs->Requests().size(), 2u);
  EXPECT_EQ(dialogs->Requests()[1].folder, target.parent_path().string());
  EXPECT_EQ(dialogs->Requests()[1].initialName, target.string());
  host::Application::Instance()->CloseDrawing(drawing);
}

// What the window's status line was told.
class StatusRecorder : public hostwin::IPaletteHost {
 public:
  bool ApplyLayout(const std::string&) override { return false; }
  void ReportStatus(const std::string& text) override { reports.push_back(text); }
  std::vector<std::string> reports;
};

TEST_F(SaveTest, TheStatusLineConfirmsAWrittenProgramAndOnlyThat) {
  StatusRecorder window;
  // The recorder is a local object behind a registered pointer, so it is taken back with nullptr
  // below before it goes out of scope.
  hostwin::SetPaletteHost(&window);
  auto drawing = host::Application::Instance()->OpenDrawing(fs::path(KCAM_EXAMPLES_DIR) / "plate.kcd");
  const fs::path target = dir / "plate.nc";
  Save(target.string());
  ASSERT_TRUE(fs::exists(target));
  EXPECT_EQ(window.reports, std::vector<std::string>{"G-code saved to " + target.string()});
  // A file that cannot be created is no save: the box says why and the status line nothing.
  window.reports.clear();
  Save((dir / "no such folder" / "p.nc").string());
  EXPECT_FALSE(fs::exists(dir / "no such folder" / "p.nc"));
  EXPECT_TRUE(window.reports.empty());
  EXPECT_FALSE(Boxes().empty());
  hostwin::SetPaletteHost(nullptr);
  host::Application::Instance()->CloseDrawing(drawing);
}

TEST_F(SaveTest, AJobWithoutOperationsGetsTheClosingTextAloneAndSaysSo) {
  TestJob job;
  // The expected file comes from a generator alone: the second Finish hands its text to closing,
  // and with no operations nothing else may stand in the file.
  auto generator = NewGenerator();
  generator->Finish(nullptr, nullptr);
  Variant closing;
  const Variant textOnly(int32_t{2});
  generator->Finish(&textOnly, &closing);
  ASSERT_TRUE(Save((dir / "empty.txt").string()));
  EXPECT_EQ(ReadText(dir / "empty.txt"), closing.ToString());
  // The file is written, and the user hears why it holds no moves.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].request.text.find("no operations"), std::string::npos) << Boxes()[0].request.text;
  EXPECT_NE(Boxes()[0].request.text.find((dir / "empty.txt").string()), std::string::npos);
}

TEST_F(SaveTest, ACancelledDialogWritesNothing) {
  TestJob job;
  // A recognisable value is stored beforehand, so an overwritten or cleared path would show after
  // the cancel.
  settings::Profile(kComponent).WriteString(".\\Common", "strGCodeFilePath", "/kept^path.nc");
  Save(std::nullopt);
  EXPECT_EQ(FolderNames(dir), std::vector<std::string>{});
  EXPECT_EQ(Setting(".\\Common", "strGCodeFilePath"), "/kept^path.nc");
  EXPECT_TRUE(Boxes().empty());
}

// A generator that fails on the second operation, as an engine's broken toolpath would.
class FailingGenerator : public ncpostgen::CGCGenerator {
 public:
  void GetGCode(const std::shared_ptr<com::Object>& blockSet, const Variant* flags,
                Variant* text) override {
    // Counts per object: the first operation gets its code from the base class, the second throws.
    // The failure thus comes when part of the program already exists, which is the case where a
    // file written piece by piece would be damaged.
    if (++calls == 2) throw com::ComError(com::E_FAIL, "the toolpath cannot be read", "Test");
    CGCGenerator::GetGCode(blockSet, flags, text);
  }
  int calls = 0;
};

// Save computes every operation through its engine before its code is written: the jobs of
// these cases are ones their engines compute, so that what fails is what each case is about.
std::shared_ptr<host::Drawing> OpenPlate() {
  return host::Application::Instance()->OpenDrawing(fs::path(KCAM_EXAMPLES_DIR) / "plate.kcd");
}

TEST_F(SaveTest, AProgramThatCannotBeBuiltLeavesTheFileAsItWas) {
  auto drawing = OpenPlate();
  // For the rest of this scope, whatever creates the generator by this name or class id gets the
  // failing one, so Save runs its usual path up to the error.
  com::ObjectFactory::ScopedRegistration failing(
      ncpostgen::kProgId, ncpostgen::kClsid, [] { return std::make_shared<FailingGenerator>(); });
  WriteText(dir / "prog.nc", "%\nO0001\nG00 X0 Y0\nM30\n%\n");
  Save((dir / "prog.nc").string());
  EXPECT_EQ(ReadText(dir / "prog.nc"), "%\nO0001\nG00 X0 Y0\nM30\n%\n");
  // The old file alone is left: no partial or temporary file beside it.
  EXPECT_EQ(FolderNames(dir), std::vector<std::string>{"prog.nc"});
  ASSERT_EQ(Boxes().size(), 1u);
  // rfind with position 0 tests for a prefix: it looks at the start only and gives 0 on a match,
  // npos otherwise.
  EXPECT_EQ(Boxes()[0].request.text.rfind("G-code could not be generated:\n", 0), 0u)
      << Boxes()[0].request.text;
  EXPECT_NE(Boxes()[0].request.text.find("the toolpath cannot be read"), std::string::npos);
  EXPECT_EQ(Boxes()[0].request.icon, ui::Icon::Error);
  EXPECT_EQ(Boxes()[0].request.title, "Kelvor CAM");
  // The chosen path is remembered all the same.
  EXPECT_EQ(Setting(".\\Common", "strGCodeFilePath"), (dir / "prog.nc").string());
  host::Application::Instance()->CloseDrawing(drawing);
}

TEST_F(SaveTest, AFolderThatDoesNotExistIsReportedAndNothingIsCreated) {
  auto drawing = OpenPlate();
  const fs::path target = dir / "missing" / "prog.nc";
  Save(target.string());
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_EQ(FolderNames(dir), std::vector<std::string>{});
  ASSERT_EQ(Boxes().size(), 1u);
  const std::string text = Boxes()[0].request.text;
  const std::string head = "File \"" + target.string() + "\"\n cannot be created.\n";
  // Only the head is fixed, since the rest is the system's wording. A text shorter than the head
  // fails here without an exception, as substr cuts at the end.
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_GT(text.size(), head.size());  // the system's reason follows
  EXPECT_EQ(Boxes()[0].request.icon, ui::Icon::Error);
  host::Application::Instance()->CloseDrawing(drawing);
}

}  // namespace
}  // namespace progfiles::test
