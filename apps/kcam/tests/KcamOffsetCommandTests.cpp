// The offset command's result used as a job's geometry: the example job's 40 x 30
// rectangle offset outward by 2 with rounded corners through the command under the scripted
// driver, a pocket milled in the offset, the drawing written by `kcam gcode --control
// LINUXCNC`, read back by LinuxCNC's interpreter and judged by the machining check over the
// 44 x 34 rounded outline; the window's screenshot of the drawing shows the green offset.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>

#include "ExampleJob.h"
#include "InitOffset.h"
#include "InitializeContour.h"
#include "MillPocket.h"
#include "PocketJob.h"
#include "PocketProgram.h"

namespace {

using namespace kcamtest;
using namespace cmdkit::testing;

const host::Point3 kOutsideRectangle{20, 25, 0};
// A channel above this is lit, one below the other is dark: the offsets' pen is pure green.
inline constexpr int kBright = 160, kDark = 90;

// The offset made and finished by the command; null when a step failed.
host::GraphicPtr OffsetByCommand(PocketDriver& run) {
  offsetcmd::RegisterNcContourOffsetCmd();
  run.host.Register(offsetcmd::kProgId);
  if (!run.host.Run("&CAM|&Contours|&Offset")) return nullptr;
  run.host.Messages().QueueFormAnswer(ui::IDOK, {{offsetcmd::kValueBox, "2"},
                                                 {offsetcmd::kCornerGroup, offsetcmd::kRoundedOption}});
  run.host.Click(kOnRectangle);
  run.host.Click(kOutsideRectangle);
  if (!run.host.RightClick(kOutsideRectangle) || !run.host.ChooseLocalMenu("Finish Create Offset")) return nullptr;
  return run.job.drawing->Graphics().Find(offsetcmd::kOffsetName);
}

TEST(KcamOffsetCommand, APocketInTheOffsetRunsInTheInterpreterAndStaysInside) {
  PocketDriver run;
  const host::GraphicPtr offset = OffsetByCommand(run);
  ASSERT_NE(offset, nullptr) << ::testing::PrintToString(run.host.Lines());
  EXPECT_EQ(run.job.drawing->UndoName(), "Offset Curves");

  geometry::Contour outline;
  geometry::InitializeContour(geometry::InitializeOptions::ForContourOffsetCmd()).RunInitialize(*offset, outline, 0, 0);
  const host::Box3 box = offset->BoundingBox();
  EXPECT_NEAR(box.max.x - box.min.x, 44, 1e-6);
  EXPECT_NEAR(box.max.y - box.min.y, 34, 1e-6);

  const cmdkit::OperationRequest request = PocketRequest(run.job);
  examples::Values parameters;
  for (const auto& [key, value] : request.parameters) parameters.emplace_back(key.c_str(), value);
  auto engine = examples::Create<pocketmill::MillPocket>(pocketmill::kProgId);
  examples::AddOperation(*run.job.store, *engine, *run.job.drawing, std::vector<host::GraphicPtr>{offset}, parameters,
                         "Operation-1");
  ASSERT_EQ(run.job.store->GetBlockSetsCount(), 1);
  const fs::path drawing = Scratch() / "offset-pocket.kcd";
  run.job.drawing->Save(drawing);

  ExpectPocketProgramCuts(drawing, machining::RingOf(outline), kPocketToolDiameter, kPocketFinalZ);

  // The window's picture of the saved drawing shows the green offset, 44 wide to 34 high.
  const fs::path shot = Scratch() / "offset.png";
  const Result r = Execute(KCAM_HOST_EXE, "--screenshot " + Quote(shot) + " " + Quote(drawing));
  ASSERT_EQ(r.status, 0) << r.err;
  const QImage image(QString::fromStdString(shot.string()));
  ASSERT_FALSE(image.isNull());
  QRect green;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.green() > kBright && c.red() < kDark && c.blue() < kDark) green |= QRect(x, y, 1, 1);
    }
  ASSERT_FALSE(green.isEmpty());
  EXPECT_NEAR(static_cast<double>(green.width()) / green.height(), 44.0 / 34.0, 0.1);
}

}  // namespace
