// The window's G-code Save takes the road of `kcam gcode`: a drawing whose operation holds
// a value no machine can run is refused with the command line's reason and no file, and a
// drawing in order gives the bytes the command line writes.
#include "HostPaletteFixture.h"
#include "FileDialogs.h"
#include "NcProgramFilesObj.h"

namespace {

using com::Variant;
namespace fs = std::filesystem;

class WindowSaveRefuses : public hostpalette::HostPaletteTest {
 protected:
  struct Run {
    int status = 0;
    std::string out, err;
  };
  Run Kcam(const fs::path& drawing) {
    QProcess kcam;
    kcam.start(KCAM_CLI, {"gcode", QString::fromStdString(drawing.string())});
    EXPECT_TRUE(kcam.waitForFinished(60000));
    return {kcam.exitCode(), kcam.readAllStandardOutput().toStdString(), kcam.readAllStandardError().toStdString()};
  }
  // CAM > G-code > Save with the file dialog answered `target`.
  bool SaveThroughWindow(const fs::path& target) {
    auto dialogs = std::make_shared<ui::RecordingFileDialogs>();
    ui::ScopedFileDialogs scoped(dialogs);
    dialogs->QueueAnswer(target.string());
    return progfiles::SaveJobProgram();
  }
  std::string BoxTexts() {
    std::string all;
    for (const auto& b : messages->Boxes()) all += b.request.text + "\n";
    return all;
  }
};

TEST_F(WindowSaveRefuses, AnUnrunnableValueWithTheCommandLinesReasonAndWritesNothing) {
  constexpr int32_t kPocket = 147;
  const fs::path bad = work / "unrunnable.kcd";
  {
    auto d = host::OpenDrawing(fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd");
    d->GraphicByID(kPocket)->SetProperty("FinalZDepth", Variant(-1e300));
    d->Save(bad);
  }
  const Run cli = Kcam(bad);
  ASSERT_EQ(cli.status, 2) << cli.err;
  ASSERT_NE(cli.err.find("could not be regenerated"), std::string::npos) << cli.err;

  ASSERT_TRUE(Open(bad));
  const fs::path target = work / "unrunnable.nc";
  EXPECT_FALSE(SaveThroughWindow(target));
  EXPECT_FALSE(fs::exists(target));
  // Every line the command line gave, without its "kcam: " and the drawing's name.
  std::istringstream lines(cli.err);
  for (std::string line; std::getline(lines, line);) {
    line = line.substr(line.find(": ") + 2);
    if (line.rfind(bad.string() + ": ", 0) == 0) line = line.substr(bad.string().size() + 2);
    EXPECT_NE(BoxTexts().find(line), std::string::npos) << "window: " << BoxTexts() << "\ncommand line: " << line;
  }
}

TEST_F(WindowSaveRefuses, NothingInADrawingInOrderAndWritesTheCommandLinesBytes) {
  fs::copy_file(fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd", work / "plate.kcd");
  const Run cli = Kcam(work / "plate.kcd");
  ASSERT_EQ(cli.status, 0) << cli.err;
  ASSERT_TRUE(Open(work / "plate.kcd"));
  const fs::path target = work / "plate.nc";
  ASSERT_TRUE(SaveThroughWindow(target)) << BoxTexts();
  EXPECT_EQ(hostpalette::ReadWhole(target), cli.out);
  EXPECT_TRUE(messages->Boxes().empty()) << BoxTexts();
}

}  // namespace
