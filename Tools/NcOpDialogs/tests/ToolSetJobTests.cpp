// The Tools Setup page on a job, as a user goes through it: tools picked, renumbered and given
// a load sequence, saved to a tool-set file, finished; then the set cleared, loaded from the
// file and finished again. `kcam info` reads what reached the drawing.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "FileDialogs.h"
#include "ToolSetFixture.h"

namespace opdialogs::test {
namespace {

namespace fs = std::filesystem;
using com::Variant;

class ToolSetJobTest : public ToolSetTest {
 protected:
  ToolSetJobTest() : dialogs_(std::make_shared<ui::RecordingFileDialogs>()), scoped_(dialogs_) {}
  // A record of a database tool, as the selection hands it over.
  static std::unique_ptr<CCAMToolInfo> Picked(const SampleTool& sample, const char* subType) {
    auto tool = StoreTool(sample);
    tool->SetPropByName("CAM_ToolSubType", Variant(subType));
    tool->SetPropByName("Measure", Variant("mm"));
    auto record = std::make_unique<CCAMToolInfo>();
    ToolInfoFromStoreTool(record.get(), tool);
    record->ToolID = -1;
    tool->GetGraphic()->Delete();
    return record;
  }
  std::string Info(const std::shared_ptr<host::Drawing>& d) {
    const fs::path file = config_.Dir() / "job.kcd";
    d->Save(file);
    return ProgramOutput({"timeout", "20", KCAM_EXE, "info", file.string()});
  }
  std::shared_ptr<ui::RecordingFileDialogs> dialogs_;
  ui::ScopedFileDialogs scoped_;
};

TEST_F(ToolSetJobTest, ToolsReachTheJobAndComeBackFromTheirFile) {
  auto d = NewDrawing(true);
  const fs::path file = config_.Dir() / "job tools.cts";
  RunCommand(Make(), 4, [&](CSetupSheet& s, int) {
    auto* page = s.FindPage<CToolSetPage>();
    page->m_ToolSet.tools.push_back(Picked({"Flat end mill 10", 1, 10, 3000, 400}, "FLAT"));
    page->m_ToolSet.tools.push_back(Picked({"Drill 6.8", 2, 6.8, 900, 80}, "TWIST"));
    page->FillList();
    Edit(*page, 1, 1, "5");
    page->SelectRow(0);
    auto* load = Control<QComboBox>(page, toolset::kToolLoad);
    load->setCurrentIndex(load->findText("Tool load"));
    emit load->activated(load->currentIndex());
    dialogs_->QueueAnswer(file.string());
    Click(page, toolset::kSaveFile);
    s.PressFinish();
  });
  EXPECT_TRUE(sink_->Boxes().empty());
  std::string info = Info(d);
  EXPECT_NE(info.find("Tool set: 2 tools"), std::string::npos) << info;
  EXPECT_NE(info.find("T1: FLAT, diameter 10 mm"), std::string::npos) << info;
  EXPECT_NE(info.find("T5: TWIST"), std::string::npos) << info;
  auto set = JobStoreGetToolSet(CreateJobStore());
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetToolByInd(0)->GetPropByName("CAM_ToolSeqToolLoad").ToString(), "$ToolLoad");

  // Cleared, loaded from the file and finished: the same tools, the sequence too.
  RunCommand(Make(), 4, [&](CSetupSheet& s, int) {
    auto* page = s.FindPage<CToolSetPage>();
    Click(page, toolset::kClear);
    dialogs_->QueueAnswer(file.string());
    Click(page, toolset::kLoadFile);
    s.PressFinish();
  });
  EXPECT_TRUE(sink_->Boxes().empty());
  EXPECT_EQ(Info(d), info);
  set = JobStoreGetToolSet(CreateJobStore());
  EXPECT_EQ(set->GetToolByInd(0)->GetPropByName("CAM_ToolSeqToolLoad").ToString(), "$ToolLoad");
}

}  // namespace
}  // namespace opdialogs::test
