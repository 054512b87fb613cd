// `kcam-host --screenshot` of the example plate and of an imported DXF drawing against the
// committed golden images.
// At most 0.5 % of the pixels may differ by more than 16 in a channel. A failing case
// writes its image beside the test's output; KCAM_RENEW_GOLDEN=1 writes the golden image
// instead (after a deliberate change of the drawing or the painter).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The share of pixels that may differ, and by how much a channel may differ unnoticed.
constexpr double kMaxDifferentShare = 0.005;
constexpr int kChannelTolerance = 16;

struct GoldenCase {
  const char* golden;
  QStringList options;
  // A DXF file of the importer's test data imported by `kcam import` first; the plate when empty.
  const char* dxf = "";
};

class GoldenTest : public ::testing::TestWithParam<GoldenCase> {};

double DifferentShare(const QImage& a, const QImage& b) {
  size_t different = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
      if (std::abs(p.red() - q.red()) > kChannelTolerance || std::abs(p.green() - q.green()) > kChannelTolerance ||
          std::abs(p.blue() - q.blue()) > kChannelTolerance)
        ++different;
    }
  return static_cast<double>(different) / (static_cast<double>(a.width()) * a.height());
}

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
  const fs::path golden = fs::path(KCAM_GOLDEN_DIR) / (std::string(c.golden) + ".png");
  QImage actual = Screenshot(c, out);
  ASSERT_EQ(actual.size(), QSize(800, 600));
  if (const char* renew = std::getenv("KCAM_RENEW_GOLDEN"); renew && std::string(renew) == "1") {
    fs::copy_file(out, golden, fs::copy_options::overwrite_existing);
    GTEST_SKIP() << "renewed " << golden;
  }
  QImage expected(QString::fromStdString(golden.string()));
  ASSERT_FALSE(expected.isNull()) << "no golden image " << golden;
  ASSERT_EQ(expected.size(), actual.size());
  double share = DifferentShare(actual.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
  EXPECT_LE(share, kMaxDifferentShare) << "the actual image is " << out;
  if (share <= kMaxDifferentShare) fs::remove(out);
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

std::string CaseName(size_t index) {
  const char* names[] = {"Top", "IsoSEShaded", "ImportedDxf"};
  return names[index];
}

INSTANTIATE_TEST_SUITE_P(Plate, GoldenTest,
                         ::testing::Values(GoldenCase{"plate-top", {}},
                                           GoldenCase{"plate-isose-shaded", {"--view", "isose", "--shaded"}},
                                           GoldenCase{"dxf-colour7", {}, "colour7.dxf"}),
                         [](const auto& info) { return CaseName(info.index); });

}  // namespace
