// `kcam-host --screenshot` of the example plate against the committed golden images.
// At most 0.5 % of the pixels may differ by more than 16 in a channel. A failing case
// writes its image beside the test's output; KCAM_RENEW_GOLDEN=1 writes the golden image
// instead (after a deliberate change of the drawing or the painter).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The share of pixels that may differ, and by how much a channel may differ unnoticed.
constexpr double kMaxDifferentShare = 0.005;
constexpr int kChannelTolerance = 16;

struct GoldenCase {
  const char* golden;
  QStringList options;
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

TEST_P(GoldenTest, ScreenshotMatchesTheGoldenImage) {
  static int argc = 1;
  static char name[] = "kcamHostGoldenTests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  (void)app;
  const auto& c = GetParam();
  const fs::path out = fs::path(KCAM_BINARY_DIR) / (std::string(c.golden) + ".actual.png");
  const fs::path golden = fs::path(KCAM_GOLDEN_DIR) / (std::string(c.golden) + ".png");
  fs::remove(out);
  QStringList args{"--screenshot", QString::fromStdString(out.string())};
  args << c.options << QString(KCAM_SOURCE_DIR) + "/examples/plate.kcd";
  QProcess host;
  host.start(KCAM_HOST, args);
  ASSERT_TRUE(host.waitForFinished(120000));
  ASSERT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
  QImage actual(QString::fromStdString(out.string()));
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

INSTANTIATE_TEST_SUITE_P(Plate, GoldenTest,
                         ::testing::Values(GoldenCase{"plate-top", {}},
                                           GoldenCase{"plate-isose-shaded", {"--view", "isose", "--shaded"}}),
                         [](const auto& info) { return info.index == 0 ? "Top" : "IsoSEShaded"; });

}  // namespace
