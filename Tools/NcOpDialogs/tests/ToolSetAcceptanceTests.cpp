// The Tools Setup page as a new user goes through it, with the real tool store on the shipped
// database: a job on LINUXCNC gets a flat end mill and a drill, the drill becomes T5, the mill
// loads with a sequence of the user's own ("Tool load with mist"), the set is saved to a file
// and finished. A pocket on T1 then comes out of `kcam gcode` with the mist word at its tool
// change, and LinuxCNC's `rs274` reads the program. Cleared, loaded from the file and finished
// again, the job keeps both.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <regex>

#include "FileDialogs.h"
#include "Files.h"
#include "HostBuilders.h"
#include "MachiningOracle.h"
#include "MillPocket.h"
#include "NcPostApi.h"
#include "NcToolDbUiObj.h"
#include "SelToolDlg.h"
#include "SetupPages.h"
#include "ToolSetFixture.h"
#include "ToolStoreSteps.h"

namespace opdialogs::test {
namespace {

namespace fs = std::filesystem;
using com::Variant;

class ToolSetAcceptanceTest : public ToolSetTest {
 protected:
  ToolSetAcceptanceTest()
      : dialogs_(std::make_shared<ui::RecordingFileDialogs>()), scoped_(dialogs_) {
    nctooldbui::RegisterNcToolDbUi();
    pocketmill::RegisterNcPocketMill(com::ObjectFactory::Instance());
    previous_ = nctooldbui::InstallToolStoreDialog();
  }
  ~ToolSetAcceptanceTest() override { nctooldbui::SetToolSelectionRunner(previous_); }

  // The CAM folder's LINUXCNC gets a second tool-load sequence that also turns the mist on,
  // made as the CNC setup makes one: a copy of the tool load, its words and description
  // changed. The library names a new sequence itself; the test gives it the name the user
  // would.
  std::string AddMistSequence() {
    const fs::path file = home_.CodeSystems() / "LINUXCNC.gcs";
    CGCodeSystem* gcs = gcGCodeSystemCreate(file.string());
    EXPECT_NE(gcs, nullptr);
    std::string made;
    gcNewSequence(gcs, "$ToolLoad", made);
    EXPECT_FALSE(made.empty());
    std::vector<std::string> codes;
    gcGetSequenceCodes(gcs, made, codes);
    EXPECT_EQ(gcGetSequenceType(gcs, made), "Tool load");
    // The coolant comes on as mist: one coolant word to a block, as the control wants.
    auto flood = std::find(codes.begin(), codes.end(), "#CoolantFlood");
    EXPECT_NE(flood, codes.end());
    if (flood != codes.end()) *flood = "#CoolantMist";
    gcSetSequenceCodes(gcs, made, codes);
    gcSetSequenceDescription(gcs, made, "Tool load with mist");
    EXPECT_TRUE(gcGCodeSystemSave(gcs, file.string()));
    gcGCodeSystemRelease(gcs);
    std::string text = files::ReadFile(file);
    for (size_t at; (at = text.find(made)) != std::string::npos;)
      text.replace(at, made.size(), "$ToolLoadMist");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    gcs = gcGCodeSystemCreate(file.string());
    EXPECT_EQ(gcGetSequenceDescription(gcs, "$ToolLoadMist"), "Tool load with mist");
    gcGCodeSystemRelease(gcs);
    return "$ToolLoadMist";
  }

  // In the tool store: the first 10 mm flat end mill and the first drill, each added.
  static void PickTwoTools() {
    auto* dlg = qobject_cast<nctooldbui::CSelToolDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(nctooldbui::testing::SelectTable(*dlg, "FLAT_END_MILL"));
    ASSERT_TRUE(nctooldbui::testing::Search(*dlg, "Diameter", "10"));
    nctooldbui::testing::AddFirstTool(*dlg);
    ASSERT_TRUE(nctooldbui::testing::SelectTable(*dlg, "DRILL"));
    nctooldbui::testing::AddFirstTool(*dlg);
    QTest::mouseClick(dlg->m_Close, Qt::LeftButton);
  }

  fs::path Saved(const std::shared_ptr<host::Drawing>& d) {
    const fs::path file = config_.Dir() / "job.kcd";
    d->Save(file);
    return file;
  }
  std::string Info(const std::shared_ptr<host::Drawing>& d) {
    return ProgramOutput({"timeout", "30", KCAM_EXE, "info", Saved(d).string()});
  }
  // The program of the drawing for LINUXCNC, or "" when `kcam gcode` failed.
  std::string Program(const std::shared_ptr<host::Drawing>& d, const fs::path& out) {
    testrun::Options merged;
    merged.errorsToOutput = true;
    const testrun::Result said =
        testrun::Run({"timeout", "60", KCAM_EXE, "gcode", Saved(d).string(), "--control",
                      "LINUXCNC", "-o", out.string()},
                     merged);
    EXPECT_EQ(said.status, 0) << said.out;
    return files::ReadFile(out);
  }
  // The lines from T1's tool change to the next cutting move: where the load sequence is.
  static std::string ToolChangeOf(const std::string& program, int tool) {
    const std::regex change("(^|\\n)[^\\n]*T" + std::to_string(tool) + " ?M0?6[^\\n]*");
    std::smatch m;
    if (!std::regex_search(program, m, change)) return {};
    const size_t from = static_cast<size_t>(m.position(0));
    const size_t to = program.find("G1", from);
    return program.substr(from, to == std::string::npos ? std::string::npos : to - from);
  }

  std::shared_ptr<ui::RecordingFileDialogs> dialogs_;
  ui::ScopedFileDialogs scoped_;
  nctooldbui::ToolSelectionRunner previous_;
};

TEST_F(ToolSetAcceptanceTest, ANewUsersToolsReachTheProgramWithTheirOwnLoadSequence) {
  const std::string mist = AddMistSequence();
  auto d = NewDrawing(true);
  const fs::path file = config_.Dir() / "job tools.cts";

  // 1-5: the wizard on LINUXCNC; two tools from the store; the drill T5; T1 loads with mist;
  // the set saved, and Finish.
  bool picked = false;
  RunCommand(Make(), 0, [&](CSetupSheet& s, int) {
    auto* machine = s.FindPage<CMachinePage>();
    ASSERT_NE(machine, nullptr);
    while (s.ActivePage() != machine) s.PressNext();
    auto* combo = Control<QComboBox>(machine, 201);
    combo->setCurrentIndex(combo->findText("LINUXCNC"));
    auto* page = s.FindPage<CToolSetPage>();
    ASSERT_NE(page, nullptr);
    while (s.ActivePage() != page) s.PressNext();
    QTimer::singleShot(0, [&] {
      PickTwoTools();
      picked = true;
    });
    Click(page, toolset::kAdd);
    ASSERT_EQ(page->m_ToolSet.tools.size(), 2u);
    EXPECT_EQ(page->m_ToolSet.tools[0]->ToolPlace, 1);
    Edit(*page, 1, 1, "5");
    page->SelectRow(0);
    auto* load = Control<QComboBox>(page, toolset::kToolLoad);
    const int entry = load->findText("Tool load with mist");
    ASSERT_GE(entry, 0);
    load->setCurrentIndex(entry);
    emit load->activated(entry);
    dialogs_->QueueAnswer(file.string());
    Click(page, toolset::kSaveFile);
    s.PressFinish();
  });
  ASSERT_TRUE(picked);
  EXPECT_TRUE(sink_->Boxes().empty()) << sink_->Boxes()[0].request.text;
  const std::string info = Info(d);
  EXPECT_NE(info.find("Tool set: 2 tools"), std::string::npos) << info;
  EXPECT_TRUE(std::regex_search(info, std::regex("T1: [^\\n]*diameter 10 mm"))) << info;
  EXPECT_NE(info.find("T5: "), std::string::npos) << info;
  EXPECT_NE(files::ReadFile(file).find("SeqToolLoad=" + mist), std::string::npos);

  // A pocket on T1, made by the pocket engine.
  auto engine =
      com::ObjectFactory::Instance().CreateAs<pocketmill::MillPocket>(pocketmill::kProgId);
  ASSERT_NE(engine, nullptr);
  host::testing::PolylineBuilder outline(d->Graphics());
  outline.MoveTo(0, 0).LineTo(60, 0).LineTo(60, 40).LineTo(0, 40).LineTo(0, 0).Close();
  auto contours = d->CreateGraphicSet();
  contours->AddGraphic(outline.Graphic());
  engine->SetParameter("ToolNumber", Variant(int32_t{1}));
  engine->SetParameter("FinalZDepth", Variant(-4.0));
  engine->SetParameter("CAM_MillDepthOnPass", Variant(2.0));
  engine->SetParameter("CAM_MillOffsetAmount", Variant(4.0));
  auto pocket = engine->CreateBlockSet(*contours);
  ASSERT_TRUE(pocket);
  auto store = CreateJobStore();
  ASSERT_TRUE(store->InsertBlockSet(pocket));
  store->SetPropertyByName("CAM_OperationsCount", Variant(int32_t{1}));
  pocket->SetPropertyByName("OperationNumber", Variant(int32_t{1}));

  const fs::path program = config_.Dir() / "job.ngc";
  const std::string text = Program(d, program);
  const std::string change = ToolChangeOf(text, 1);
  ASSERT_FALSE(change.empty()) << text;
  EXPECT_TRUE(std::regex_search(change, std::regex("M0?7\\b"))) << change;
  EXPECT_FALSE(std::regex_search(change, std::regex("M0?8\\b"))) << change;
  const machining::Rs274Run run = machining::RunRs274(program, {{1, 10.0}, {5, 10.0}});
  ASSERT_TRUE(run.available) << "rs274 is not installed";
  EXPECT_EQ(run.status, 0) << run.messages;

  const std::string withPocket = Info(d);

  // Tool Set Setup again: cleared, loaded from the file, finished.
  RunCommand(Make(), 4, [&](CSetupSheet& s, int) {
    auto* page = s.FindPage<CToolSetPage>();
    Click(page, toolset::kClear);
    ASSERT_TRUE(page->m_ToolSet.tools.empty());
    dialogs_->QueueAnswer(file.string());
    Click(page, toolset::kLoadFile);
    s.PressFinish();
  });
  EXPECT_TRUE(sink_->Boxes().empty()) << sink_->Boxes()[0].request.text;
  EXPECT_EQ(Info(d), withPocket);
  const std::string again = ToolChangeOf(Program(d, program), 1);
  EXPECT_TRUE(std::regex_search(again, std::regex("M0?7\\b"))) << again;
}

}  // namespace
}  // namespace opdialogs::test
