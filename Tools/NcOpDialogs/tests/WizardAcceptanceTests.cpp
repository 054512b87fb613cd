// A new user's first job: the CAM Setup Wizard on a new metric drawing, the saved drawing
// read back by `kcam info`, then a tool and a pocket added as the example plate adds them
// and the program of `kcam gcode` run through the interpreter.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <filesystem>
#include <regex>

#include "Fixture.h"
#include "KcamProgram.h"
#include "MachiningOracle.h"
#include "MillPocket.h"
#include "SetupPages.h"

namespace opdialogs::test {
namespace {

namespace fs = std::filesystem;
using com::Variant;

std::string KcamInfo(const fs::path& drawing) {
  const fs::path out = drawing.parent_path() / "info.txt";
  const std::string cmd = std::string("'") + KCAM_EXE + "' info '" + drawing.string() + "' >'" +
                          out.string() + "' 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return ReadText(out);
}

class WizardAcceptanceTest : public DialogsTest {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("wizard-accept-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(WizardAcceptanceTest, ANewMetricJobThroughTheWizardGivesANumberedMetricProgram) {
  static bool registered = false;
  if (!registered) {
    registered = true;
    pocketmill::RegisterNcPocketMill(com::ObjectFactory::Instance());
  }
  auto d = NewDrawing(true);
  const fs::path file = dir_ / "job.kcd";
  d->SetPath(file);
  auto o = com::ObjectFactory::Instance().CreateAs<CCNcOpDialogs>(kProgId);
  std::vector<std::string> seen;
  RunCommand(o, 0, [&](CSetupSheet& s, int) {
    for (int guard = 0; guard < 10; ++guard) {
      CSetupPage* page = s.ActivePage();
      seen.push_back(page->Caption());
      if (dynamic_cast<CMachinePage*>(page)) {
        auto* machines = Control<QComboBox>(page, 201);
        machines->setCurrentIndex(machines->findText("LINUXCNC"));
        emit machines->activated(machines->currentIndex());
        Control<QLineEdit>(page, 202)->setText("5000");
      } else if (dynamic_cast<CPartPage*>(page)) {
        Control<QLineEdit>(page, 221)->setText("Plate");
      } else if (dynamic_cast<CGCodePage*>(page)) {
        auto* numeration = Control<QCheckBox>(page, 346);
        if (!numeration->isChecked()) numeration->click();
      } else if (dynamic_cast<C3DModelPage*>(page)) {
        auto* model = Control<QCheckBox>(page, 226);
        if (!model->isChecked()) model->click();
      }
      if (s.ActiveIndex() == s.PageCount() - 1) break;
      s.PressNext();
    }
    s.PressFinish();
  });
  ASSERT_TRUE(BoxTexts().empty()) << BoxTexts()[0];
  EXPECT_GE(seen.size(), 5u);
  EXPECT_EQ(d->UndoName(), "CAM Wizard");
  d->Save();

  const std::string info = KcamInfo(file);
  for (const char* line : {"Job kind: milling", "Code system: LINUXCNC", "Parts: 1",
                           "Tool set: 0 tools", "Operations: 0"})
    EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
  EXPECT_TRUE(std::regex_search(info, std::regex("Plate .*stock 200 x 100 x 20"))) << info;

  // A 10 mm flat end mill at T1 and a pocket of 24 mm in the blank's middle.
  auto store = CreateJobStore();
  auto set = JobStoreGetToolSet(store);
  ASSERT_NE(set, nullptr);
  auto tool = CreateToolObject();
  for (auto [k, v] :
       std::vector<std::pair<const char*, Variant>>{{"ToolNumber", Variant(int32_t{1})},
                                                    {"CAM_ToolType", Variant("Mill")},
                                                    {"CAM_ToolSubType", Variant("Flat End Mill")},
                                                    {"Diameter", Variant(10.0)},
                                                    {"Measure", Variant("mm")},
                                                    {"Speed", Variant(6000.0)},
                                                    {"Feed", Variant(600.0)},
                                                    {"CAM_ToolSecondFeed", Variant(200.0)}})
    SetToolProperty(tool, k, v);
  ASSERT_TRUE(ToolSetAddTool(set, tool));
  auto pocket = d->Graphics().AddCircle(100, 50, 0, 112, 50, 0);
  auto engine =
      com::ObjectFactory::Instance().CreateAs<pocketmill::MillPocket>(pocketmill::kProgId);
  for (auto [k, v] :
       std::vector<std::pair<const char*, Variant>>{{"ToolNumber", Variant(int32_t{1})},
                                                    {"Diameter", Variant(10.0)},
                                                    {"RapidZPlane", Variant(20.0)},
                                                    {"ClearPlaneHeight", Variant(2.0)},
                                                    {"MaterialZTop", Variant(0.0)},
                                                    {"FinalZDepth", Variant(-4.0)},
                                                    {"Speed", Variant(6000.0)},
                                                    {"Feed", Variant(600.0)},
                                                    {"CAM_MillDepthOnPass", Variant(2.0)},
                                                    {"CAM_MillOffsetAmount", Variant(4.0)},
                                                    {"CAM_ToolSecondFeed", Variant(200.0)}})
    ASSERT_TRUE(engine->SetParameter(k, v)) << k;
  auto contours = d->CreateGraphicSet();
  contours->AddGraphic(pocket);
  auto bs = engine->CreateBlockSet(*contours);
  ASSERT_NE(bs, nullptr);
  bs->SetPropertyByName("ToolNumber", Variant(int32_t{1}));
  ASSERT_TRUE(engine->DoMillPocket(*bs));
  ASSERT_TRUE(store->InsertBlockSet(bs));
  d->Save();

  const std::string program = Program(file, "LINUXCNC");
  ASSERT_FALSE(program.empty());
  std::smatch first;
  ASSERT_TRUE(std::regex_search(program, first, std::regex("N([0-9]+)"))) << program;
  EXPECT_EQ(first[1].str(), "5");
  EXPECT_NE(program.find("\nN10 "), std::string::npos) << program;
  EXPECT_NE(program.find("\nN15 "), std::string::npos) << program;
  EXPECT_TRUE(std::regex_search(program, std::regex("\\bG21\\b"))) << program;
  EXPECT_FALSE(std::regex_search(program, std::regex("\\bG20\\b")));
  std::ofstream(dir_ / "job.ngc") << program;
  const auto run = machining::RunRs274(dir_ / "job.ngc", {{1, 10.0}});
  if (run.available) {
    EXPECT_EQ(run.status, 0) << run.messages;
  }
}

}  // namespace
}  // namespace opdialogs::test
