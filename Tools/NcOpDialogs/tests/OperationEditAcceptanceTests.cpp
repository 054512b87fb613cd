// End to end: the plate's pocket edited through its panel and its sheet, saved, and turned
// into a program by `kcam gcode` as a process.
#include <QPushButton>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <sstream>

#include "MillPocket.h"
#include "MillSide.h"
#include "KcamProgram.h"
#include "OperationEdit.h"
#include "PanelFixture.h"

namespace opdialogs::test {
namespace {

namespace fs = std::filesystem;

// The lowest Z the pocket's part of the program (from its comment on) moves to.
double LowestPocketZ(const std::string& program) {
  // Stays infinite when no Z word is found, so a comparison with a real depth fails.
  double lowest = std::numeric_limits<double>::infinity();
  const size_t from = program.find("( MILLING POCKET )");
  EXPECT_NE(from, std::string::npos);
  // An ASSERT cannot be used in a function that returns a value, so the missing comment is
  // reported above and the function leaves here, because substr would throw on npos.
  if (from == std::string::npos) return lowest;
  const std::string pocket = program.substr(from);
  // Takes an optional sign and an optional fraction: "Z-1.25" gives -1.25 and "Z.5" gives 0.5.
  const std::regex z("Z(-?[0-9]*\\.?[0-9]+)");
  for (auto it = std::sregex_iterator(pocket.begin(), pocket.end(), z);
       it != std::sregex_iterator(); ++it)
    lowest = std::min(lowest, std::stod((*it)[1].str()));
  return lowest;
}

class AcceptanceTest : public PanelTest {
 protected:
  void SetUp() override {
    // The object factory outlives the fixture, so the two engines are registered once per process.
    static bool registered = false;
    if (!registered) {
      registered = true;
      pocketmill::RegisterNcPocketMill(com::ObjectFactory::Instance());
      sidemill::RegisterNcSideMill(com::ObjectFactory::Instance());
    }
    // The process id keeps test processes that run at the same time out of each other's folders.
    root_ = fs::temp_directory_path() / ("opedit-e2e-" + std::to_string(::getpid()));
    for (const char* copy : {"edited", "unchanged", "direct"}) {
      fs::create_directories(root_ / copy);
      fs::copy_file(fs::path(KCAM_SOURCE_ROOT) / "examples" / "plate.kcd",
                    root_ / copy / "plate.kcd", fs::copy_options::overwrite_existing);
    }
  }
  void TearDown() override {
    // With an error code remove_all does not throw, so a failed cleanup cannot fail the test.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  jobstore::CAMBlockSetPtr Pocket() {
    auto store = CreateJobStore();
    // Without a store the loop is skipped and the result is null, as it is when no block set is a
    // pocket.
    for (int32_t i = 0; store && i < store->GetBlockSetsCount(); ++i) {
      auto bs = store->GetBlockSetByInd(i);
      if (bs->GetPropertyByName("OperationType").ToString() == "PocketMilling") return bs;
    }
    return nullptr;
  }
  // Compares by the number of toolpath graphics alone, so the stepovers used below have to change
  // that number to be noticed.
  static std::string Trajectory(const jobstore::CAMBlockSetPtr& bs) {
    auto paths = bs->GetToolPathGraphics();
    return paths ? std::to_string(paths->Count()) : "none";
  }
  fs::path root_;
};

TEST_F(AcceptanceTest, ThePocketEditedInItsPanelAndSheetCutsToTheNewBottom) {
  auto drawing = app_->OpenDrawing((root_ / "edited" / "plate.kcd").string());
  ASSERT_NE(drawing, nullptr);
  auto pocket = Pocket();
  ASSERT_NE(pocket, nullptr);
  // The sheet takes the depth as a distance down from the material's top, so a depth of 3 is
  // stored as top - 3.
  const double top = pocket->GetPropertyByName("MaterialZTop").ToDouble();
  auto edit = OperationEdit::Open(pocket->ID());
  ASSERT_NE(edit, nullptr);

  // 1. The panel: a new stepover, then Apply.
  const std::string trajectory0 = Trajectory(pocket);
  edit->ShowPanel(*frame_);
  frame_->show();
  auto* stepover = Control<QLineEdit>(frame_.get(), 310);
  stepover->setFocus();
  // The old text is selected first so that the typed digit replaces it instead of joining it.
  stepover->selectAll();
  QTest::keyClicks(stepover, "2");
  QTest::mouseClick(Control<QPushButton>(frame_.get(), 1158), Qt::LeftButton);
  Pump();
  EXPECT_EQ(pocket->GetPropertyByName("CAM_MillOffsetAmount").ToDouble(), 2);
  EXPECT_NE(Trajectory(pocket), trajectory0);

  // 2. The sheet: a depth of 3 and a stepover of 1.5.
  const std::string trajectory1 = Trajectory(pocket);
  // The hook stands in for the user while RunSheet has the sheet up. Its last click, on control 1,
  // accepts the sheet and lets RunSheet return true.
  SetOperationSheetHook([&](common::CNewPropSheet& sheet) {
    sheet.SetActivePage(1);
    Pump();
    auto* depth = Control<QLineEdit>(sheet.GetPage(1), 270);
    depth->setFocus();
    depth->selectAll();
    QTest::keyClicks(depth, "3");
    sheet.SetActivePage(2);
    Pump();
    auto* step = Control<QLineEdit>(sheet.GetPage(2), 310);
    step->setFocus();
    step->selectAll();
    QTest::keyClicks(step, "1.5");
    Control<QPushButton>(&sheet, 1)->click();
  });
  ASSERT_TRUE(edit->RunSheet());
  EXPECT_EQ(pocket->GetPropertyByName("CAM_MillOffsetAmount").ToDouble(), 1.5);
  EXPECT_EQ(pocket->GetPropertyByName("FinalZDepth").ToDouble(), top - 3);
  EXPECT_NE(Trajectory(pocket), trajectory1);
  drawing->Save();
  edit.reset();
  app_->CloseDrawing(drawing);

  // 3. The same two values given to a second copy through the block set.
  auto direct = app_->OpenDrawing((root_ / "direct" / "plate.kcd").string());
  ASSERT_NE(direct, nullptr);
  auto other = Pocket();
  ASSERT_TRUE(other->SetPropertyByName("CAM_MillOffsetAmount", Variant(1.5)));
  ASSERT_TRUE(other->SetPropertyByName("FinalZDepth", Variant(top - 3)));
  // The panel and the sheet recomputed the toolpath themselves; here the test has to ask for it.
  ASSERT_TRUE(other->Update(true, false));
  direct->Save();
  app_->CloseDrawing(direct);

  const std::string edited = Program(root_ / "edited" / "plate.kcd");
  const std::string unchanged = Program(root_ / "unchanged" / "plate.kcd");
  const std::string given = Program(root_ / "direct" / "plate.kcd");
  // Two empty programs would be equal, so this guards the final comparison.
  ASSERT_FALSE(edited.empty());
  EXPECT_NE(edited, unchanged);
  EXPECT_EQ(LowestPocketZ(unchanged), -4);
  EXPECT_EQ(LowestPocketZ(edited), top - 3);
  // The first copy also passed through a stepover of 2, so equal text shows that only the last
  // values count and that editing leaves no other trace in the program.
  EXPECT_EQ(edited, given);
}

}  // namespace
}  // namespace opdialogs::test
