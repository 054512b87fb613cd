// The window as a new user sees it, against committed golden images: the first start with
// its empty drawing, and the example plate open with the CAM palette. The window is shown
// at 1000 x 700 on the offscreen screen.
#include "GoldenImages.h"
#include "HostAppFixture.h"

namespace {

using hostapp::Pump;
namespace fs = std::filesystem;

// The size the window is shown at for its pictures.
constexpr QSize kShotSize(1000, 700);

class WindowShotTest : public hostapp::HostAppTest {
 protected:
  void ExpectShot(const std::string& name) {
    window->showNormal();
    window->setGeometry(QRect(window->geometry().topLeft(), kShotSize));
    // The palette's timers and the view's first paint settle before the picture is taken.
    QTest::qWait(1200);
    Pump();
    const QImage image = window->grab().toImage();
    const fs::path out = fs::path(KCAM_BINARY_DIR) / (name + ".actual.png");
    ASSERT_TRUE(image.save(QString::fromStdString(out.string()), "PNG"));
    goldenimages::ExpectGolden(image, out, KCAM_GOLDEN_DIR, name);
  }
};

TEST_F(WindowShotTest, TheFirstStart) {
  ncpanel::WriteProfileValue("bNotFirstRun", int32_t{0});
  messages->QueueAnswer(ui::IDYES);
  StartWindow();
  ExpectShot("window-first-start");
}

TEST_F(WindowShotTest, ThePlateOpenWithThePalette) {
  StartWindow({Plate()});
  ExpectShot("window-plate-palette");
}

}  // namespace
