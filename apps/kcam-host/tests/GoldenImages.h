#pragma once
// Images compared with the committed golden images of apps/kcam-host/tests/golden: at most
// 0.5 % of the pixels may differ by more than 16 in a channel. A failing case writes its
// image as `<name>.actual.png` beside the test's output; KCAM_RENEW_GOLDEN=1 writes the
// golden image instead (after a deliberate change, looked at before it is committed).
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace goldenimages {

// The share of pixels that may differ, and by how much a channel may differ unnoticed.
inline constexpr double kMaxDifferentShare = 0.005;
inline constexpr int kChannelTolerance = 16;

inline double DifferentShare(const QImage& a, const QImage& b) {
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

inline bool Renewing() {
  const char* renew = std::getenv("KCAM_RENEW_GOLDEN");
  return renew && std::string(renew) == "1";
}

// Compares `actual` (saved as `actualFile`) with the golden image `name`.png; renews it
// when asked (the test is then skipped).
inline void ExpectGolden(const QImage& actual, const std::filesystem::path& actualFile,
                         const std::filesystem::path& goldenDir, const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path golden = goldenDir / (name + ".png");
  if (Renewing()) {
    fs::copy_file(actualFile, golden, fs::copy_options::overwrite_existing);
    GTEST_SKIP() << "renewed " << golden;
  }
  QImage expected(QString::fromStdString(golden.string()));
  ASSERT_FALSE(expected.isNull()) << "no golden image " << golden;
  ASSERT_EQ(expected.size(), actual.size()) << "the actual image is " << actualFile;
  const double share = DifferentShare(actual.convertToFormat(QImage::Format_RGB32),
                                      expected.convertToFormat(QImage::Format_RGB32));
  EXPECT_LE(share, kMaxDifferentShare) << "the actual image is " << actualFile;
  if (share <= kMaxDifferentShare) fs::remove(actualFile);
}

// Saves `actual` as `<name>.actual.png` in `outDir` and compares it with the golden image.
inline void ExpectSavedGolden(const QImage& actual, const std::filesystem::path& outDir,
                              const std::filesystem::path& goldenDir, const std::string& name) {
  const std::filesystem::path out = outDir / (name + ".actual.png");
  ASSERT_TRUE(actual.save(QString::fromStdString(out.string()), "PNG"));
  ExpectGolden(actual, out, goldenDir, name);
}

}  // namespace goldenimages
