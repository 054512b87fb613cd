// `kcam-host --screenshot` of the example plate and of an imported DXF drawing against the
// committed golden images.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GoldenImages.h"

namespace {

namespace fs = std::filesystem;

struct GoldenCase {
  const char* golden;
  QStringList options;
  // A DXF file of the importer's test data imported by `kcam import` first; the plate when empty.
  const char* dxf = "";
  // A drawing of this folder's test data shown as it is, in place of the plate.
  const char* drawing = "";
};

// The golden's name stands for the case in test listings, which stay the same run to run.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.golden; }

class GoldenTest : public ::testing::TestWithParam<GoldenCase> {};

void StartApp() {
  static int argc = 1;
  static char name[] = "kcamHostGoldenTests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  (void)app;
}

// Runs a program to its end; its standard error when it failed.
std::string Run(const char* program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(120000)) return std::string(program) + " did not finish";
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return std::string(program) + ": " + p.readAllStandardError().toStdString();
  return {};
}

// The drawing a case shows: the plate, or its DXF file imported by `kcam import`.
fs::path DrawingOf(const GoldenCase& c) {
  if (*c.drawing) return fs::path(KCAM_SOURCE_DIR) / "apps" / "kcam-host" / "tests" / "data" / c.drawing;
  if (!*c.dxf) return fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd";
  const fs::path drawing = fs::path(KCAM_BINARY_DIR) / (std::string(c.golden) + ".kcd");
  fs::remove(drawing);
  const std::string error =
      Run(KCAM_CLI, {"import", QString(KCAM_DATA_DIR) + "/" + c.dxf, "-o", QString::fromStdString(drawing.string())});
  EXPECT_EQ(error, "");
  return drawing;
}

// A screenshot of a case's drawing, or a null image (with the failure recorded).
QImage Screenshot(const GoldenCase& c, const fs::path& out) {
  fs::remove(out);
  QStringList args{"--screenshot", QString::fromStdString(out.string())};
  args << c.options << QString::fromStdString(DrawingOf(c).string());
  const std::string error = Run(KCAM_HOST, args);
  EXPECT_EQ(error, "");
  return error.empty() ? QImage(QString::fromStdString(out.string())) : QImage();
}

TEST_P(GoldenTest, ScreenshotMatchesTheGoldenImage) {
  StartApp();
  const auto& c = GetParam();
  const fs::path out = fs::path(KCAM_BINARY_DIR) / (std::string(c.golden) + ".actual.png");
  QImage actual = Screenshot(c, out);
  ASSERT_EQ(actual.size(), QSize(800, 600));
  goldenimages::ExpectGolden(actual, out, KCAM_GOLDEN_DIR, c.golden);
}

// The darkest channel value a pixel may have to count as a dark line.
constexpr int kDarkChannel = 96;

int DarkPixelsInColumn(const QImage& image, int x) {
  int dark = 0;
  for (int y = 0; y < image.height(); ++y) {
    const QColor p = image.pixelColor(x, y);
    if (std::max({p.red(), p.green(), p.blue()}) < kDarkChannel) ++dark;
  }
  return dark;
}

// A rectangle drawn in DXF colour 7 "by layer" and a circle in colour 7 of its own, as
// imported by `kcam import`: on the light background every edge shows dark. The fitted
// rectangle's left and right edges are columns of dark pixels as tall as the rectangle.
TEST(ImportedDrawing, ColourSevenIsDrawnDarkOnTheLightBackground) {
  StartApp();
  const GoldenCase c{"colour7-check", {}, "colour7.dxf"};
  QImage shot = Screenshot(c, fs::path(KCAM_BINARY_DIR) / "colour7-dark.png");
  ASSERT_FALSE(shot.isNull());
  QImage image = shot.convertToFormat(QImage::Format_RGB32);
  std::vector<int> columns;
  for (int x = 0; x < image.width(); ++x) columns.push_back(DarkPixelsInColumn(image, x));
  // A rectangle 100 x 60 fitted into 800 x 600 is at least 200 pixels tall.
  const int tall = std::count_if(columns.begin(), columns.end(), [](int n) { return n >= 200; });
  EXPECT_GE(tall, 2);
  // The background stays light.
  EXPECT_EQ(image.pixelColor(2, 2), QColor(255, 255, 255));
}

// The texts of a DXF file, TEXT and MTEXT, as `kcam import` reads them: each is drawn, its
// letters dark on the light background.
TEST(ImportedDrawing, ItsTextsAreDrawn) {
  StartApp();
  const GoldenCase c{"text-check", {}, "text.dxf"};
  QImage shot = Screenshot(c, fs::path(KCAM_BINARY_DIR) / "text-drawn.png");
  ASSERT_FALSE(shot.isNull());
  QImage image = shot.convertToFormat(QImage::Format_RGB32);
  int columns = 0;
  for (int x = 0; x < image.width(); ++x) columns += DarkPixelsInColumn(image, x) > 0 ? 1 : 0;
  // Four texts of several letters each cover far more than a few columns.
  EXPECT_GE(columns, 200);
}

std::string CaseName(size_t index) {
  const char* names[] = {"Top", "IsoSEShaded", "ImportedDxf", "JoinedCornerArcs"};
  return names[index];
}

INSTANTIATE_TEST_SUITE_P(Plate, GoldenTest,
                         ::testing::Values(GoldenCase{"plate-top", {}},
                                           GoldenCase{"plate-isose-shaded", {"--view", "isose", "--shaded"}},
                                           GoldenCase{"dxf-colour7", {}, "colour7.dxf"},
                                           // Rounded corners joined clockwise and counter-clockwise:
                                           // each arc drawn the quarter it stores.
                                           GoldenCase{"joined-r5-pockets", {}, "", "joined-r5-pockets.kcd"}),
                         [](const auto& info) { return CaseName(info.index); });

}  // namespace
