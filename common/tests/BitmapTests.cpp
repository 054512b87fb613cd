// Pictures: placing, the resampling filter, blending and masking, BMP files good and bad.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "BitmapEx.h"
#include "ErrorInfo.h"
#include "TestFolders.h"

namespace common {
namespace {

// A picture whose pixels are all one grey level per column (red, green and blue equal).
QImage Grey(std::initializer_list<int> columns) {
  QImage image(static_cast<int>(columns.size()), 1, QImage::Format_RGB888);
  int x = 0;
  // qRgb keeps only the low eight bits of each argument, so the listed values must lie in 0 to
  // 255. They fill row 0 from left to right in list order.
  for (int v : columns) image.setPixel(x++, 0, qRgb(v, v, v));
  return image;
}

// Reads row 0 alone, which is enough for pictures from Grey. Comparing the returned list checks
// the width as well as the levels.
std::vector<int> Reds(const QImage& image) {
  std::vector<int> reds;
  for (int x = 0; x < image.width(); ++x) reds.push_back(qRed(image.pixel(x, 0)));
  return reds;
}

CBitmapEx Picture(int w, int h, QRgb colour) {
  CBitmapEx b;
  b.CreateDIBitmap(w, h);
  b.Image().fill(colour);
  return b;
}

// A 100x50 picture fitted into 50x50 is halved to 50x25; the 25 spare rows are split with rounding
// down, hence top 12. A 10x10 picture in 40x20 grows to 20x20 only with kEnlargeToFit, otherwise
// it stays 10x10 and is centred at (15, 5). Without flags the target comes back unchanged, its
// offset (3, 4) included.
TEST(Bitmap, CalcDestRect) {
  struct Case {
    QSize picture;
    QRect target;
    uint16_t flags;
    QRect result;
  } cases[] = {
      {{100, 50}, {0, 0, 50, 50}, kFitProportional, {0, 12, 50, 25}},
      {{10, 10}, {0, 0, 40, 20}, kFitProportional | kEnlargeToFit, {10, 0, 20, 20}},
      {{10, 10}, {0, 0, 40, 20}, kFitProportional, {15, 5, 10, 10}},
      {{100, 50}, {3, 4, 50, 50}, 0, {3, 4, 50, 50}},
  };
  for (const Case& c : cases) {
    CBitmapEx b = Picture(c.picture.width(), c.picture.height(), qRgb(0, 0, 0));
    EXPECT_EQ(b.CalcDestRect(&c.target, nullptr, c.flags), c.result) << c.flags;
  }
}

TEST(Bitmap, ResamplingFilter) {
  // Each result is the average of the source pixels it covers, rounded down: 10 and 21 give 15.5,
  // kept as 15, and 100 and 201 give 150.5, kept as 150.
  EXPECT_EQ(Reds(ResampleImage(Grey({10, 21, 100, 201}), 2, 1)), (std::vector<int>{15, 150}));
  EXPECT_EQ(Reds(ResampleImage(Grey({10, 21}), 4, 1)), (std::vector<int>{10, 10, 21, 21}));
  // Each target pixel covers one and a half source pixels. The exact averages are 85 and 255, but
  // the expected values are one lower because the filter loses a fraction. The flat picture check
  // below accepts 254 for the same reason.
  EXPECT_EQ(Reds(ResampleImage(Grey({0, 255, 255}), 2, 1)), (std::vector<int>{84, 254}));
  QImage square(100, 100, QImage::Format_RGB888);
  square.fill(Qt::red);
  // 100x100 to 50x200 shrinks one side and enlarges the other. The filter answers that mix with a
  // null image, so callers need another way to draw it.
  EXPECT_TRUE(ResampleImage(square, 50, 200).isNull());
  // A flat picture stays flat whichever way it is resampled.
  for (QSize size : {QSize(33, 17), QSize(100, 100), QSize(250, 130)}) {
    const QImage r = ResampleImage(square, size.width(), size.height());
    ASSERT_EQ(r.size(), size);
    for (int y = 0; y < r.height(); y += 7)
      for (int x = 0; x < r.width(); x += 5) EXPECT_GE(qRed(r.pixel(x, y)), 254);
  }

  // Drawing with 0x2 into a target the filter cannot make falls back to stretching.
  CBitmapEx b;
  // The source is the red square, so any black left in the target shows a place the drawing did
  // not reach.
  ASSERT_EQ(b.CreateDIBitmap(100, 100, &square), 1);
  QImage target(50, 200, QImage::Format_RGB888);
  target.fill(Qt::black);
  QPainter painter(&target);
  const QRect all(0, 0, 50, 200);
  EXPECT_EQ(b.Draw(painter, &all, nullptr, kResample), 1);
  painter.end();
  // Row 199 is the last one, so red here shows that the fallback filled the full height.
  EXPECT_EQ(target.pixelColor(25, 199), QColor(Qt::red));
  // Unlike Draw, this changes the stored picture itself, as the new size shows.
  EXPECT_EQ(b.ScaleBitmap(50, 50, kFitProportional), 1);
  EXPECT_EQ(b.Image().size(), QSize(50, 50));
}

TEST(Bitmap, TransparencyAndMasks) {
  const QRect place(0, 0, 2, 2);
  CBitmapEx b = Picture(2, 2, qRgb(100, 100, 100));
  QImage target(2, 2, QImage::Format_RGB888);
  // n is the percentage of the target that remains. With target 200 and picture 100, n = 25 gives
  // 50 + 75 = 125. Values outside 0 to 100 act like the nearest end, so -5 draws the picture fully
  // and 130 leaves the target alone.
  struct Case {
    int n;
    int result;
  } cases[] = {{100, 200}, {0, 100}, {25, 125}, {75, 175}, {-5, 100}, {130, 200}};
  for (const Case& c : cases) {
    // Drawing blends into the target, so it needs a fresh fill or the previous case would enter
    // the next result.
    target.fill(qRgb(200, 200, 200));
    EXPECT_EQ(b.DrawTransparentEx(target, &place, 0, c.n), 1);
    EXPECT_EQ(qRed(target.pixel(1, 1)), c.result) << c.n;
  }

  // The key colour leaves the target; with a tolerance its shading is added.
  const COLORREF key = RGB(10, 20, 30);
  // The key is built with RGB and the pixels with qRgb because COLORREF and QRgb hold red and blue
  // in opposite places. Swapping the two helpers would make the key miss these pixels.
  CBitmapEx keyed = Picture(2, 2, qRgb(10, 20, 30));
  keyed.Image().setPixel(1, 1, qRgb(15, 25, 35));
  target.fill(qRgb(100, 100, 100));
  EXPECT_EQ(keyed.DrawMaskEx(target, &place, 0, key, 0, 0), 1);
  EXPECT_EQ(target.pixel(0, 0), qRgb(100, 100, 100));
  EXPECT_EQ(target.pixel(1, 1), qRgb(15, 25, 35));  // not the key: drawn
  target.fill(qRgb(100, 100, 100));
  // Pixel (1, 1) is 5 above the key in each channel, within the tolerance of 10, so 5 is added to
  // the target's 100. A pixel equal to the key adds 0 and leaves 100.
  EXPECT_EQ(keyed.DrawMaskEx(target, &place, 0, key, RGB(10, 10, 10), 0), 1);
  EXPECT_EQ(target.pixel(0, 0), qRgb(100, 100, 100));
  EXPECT_EQ(target.pixel(1, 1), qRgb(105, 105, 105));
  EXPECT_EQ(BlendChannel(250, 0, 50), 125);
}

TEST(Bitmap, PainterOnThePicture) {
  CBitmapEx b = Picture(4, 4, qRgb(0, 0, 0));
  QPainter* dc = b.GetMemDC();
  ASSERT_NE(dc, nullptr);
  dc->fillRect(QRect(0, 0, 2, 2), Qt::white);
  // The painter is released before the pixels are read, so that the drawing is finished by then.
  b.ReleaseMemDC();
  EXPECT_EQ(b.Image().pixel(1, 1), qRgb(255, 255, 255));
  EXPECT_EQ(b.Image().pixel(3, 3), qRgb(0, 0, 0));
  EXPECT_NE(b.GetBits(), nullptr);
  // After deletion there is neither a painter nor pixel memory: both getters return null, which
  // callers have to check for.
  b.DeleteObject();
  EXPECT_EQ(b.GetMemDC(), nullptr);
  EXPECT_EQ(b.GetBits(), nullptr);
}

TEST(Bitmap, CombinePlacesThePicture) {
  CBitmapEx base = Picture(10, 10, qRgb(0, 0, 0));
  CBitmapEx dot = Picture(2, 2, qRgb(255, 255, 255));
  SCombineParams params;
  // Position 11 puts the 2x2 dot in the bottom right corner: (9, 9) turns white while (7, 7) lies
  // just outside it.
  params.nPosition = 11;
  base.CombineWithBitmap(&dot, &params);
  EXPECT_EQ(base.Image().pixel(9, 9), qRgb(255, 255, 255));
  EXPECT_EQ(base.Image().pixel(7, 7), qRgb(0, 0, 0));
  // Position 1 stretches the dot over the whole base, and the call resizes the dot object itself
  // to 10x10. This case has to come second, since the corner case needs the dot at its small size.
  params.nPosition = 1;
  base.CombineWithBitmap(&dot, &params);
  EXPECT_EQ(dot.Image().size(), QSize(10, 10));
  EXPECT_EQ(base.Image().pixel(0, 0), qRgb(255, 255, 255));
}

// Binary mode keeps line-end translation from altering the bytes or their count. A file that
// cannot be opened yields an empty string.
std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes v in place with the lowest byte first, the order BMP headers use: 1000 becomes E8 03 00
// 00. The string must already hold four bytes from position at.
void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

TEST(Bitmap, SaveAndLoadBack) {
  testing::TempDir dir;
  CBitmapEx b;
  ASSERT_EQ(b.CreateDIBitmap(3, 2), 1);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) b.Image().setPixel(x, y, qRgb(10 * x, 100 + y, 7 * x + y));
  const std::string path = (dir.Path() / "pic.bmp").string();
  ASSERT_EQ(b.Save(path.c_str()), 1);
  const std::string bytes = ReadBytes(path);
  // A row of 3 pixels takes 9 bytes and is padded to 12, so two rows take 24; with 54 bytes of
  // headers that makes 78.
  ASSERT_EQ(bytes.size(), 78u);
  BmpHeader header;
  ASSERT_TRUE(ReadBmpHeader(bytes, header));
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  EXPECT_EQ(header.fileSize, 78u);
  EXPECT_EQ(header.bitsOffset, 54u);
  EXPECT_EQ(header.imageSize, 24u);
  EXPECT_EQ(header.bitCount, 24);

  CBitmapEx back;
  ASSERT_EQ(back.BmpLoad(path.c_str()), 1);
  // The loaded picture may have another pixel format, so it is converted before the comparison.
  EXPECT_EQ(back.Image().convertToFormat(QImage::Format_RGB888), b.Image());
  // "PIC.BMP" goes the BMP way, whatever the case.
  const std::string upper = (dir.Path() / "PIC.BMP").string();
  std::filesystem::copy_file(path, upper);
  CBitmapEx loaded;
  EXPECT_EQ(loaded.Load(upper.c_str()), 1);
  EXPECT_EQ(loaded.Image(), b.Image());
}

TEST(Bitmap, BadFilesLoadNothing) {
  testing::TempDir dir;
  CBitmapEx good;
  good.CreateDIBitmap(3, 2);
  const std::string goodPath = (dir.Path() / "good.bmp").string();
  ASSERT_EQ(good.Save(goodPath.c_str()), 1);
  const std::string bytes = ReadBytes(goodPath);

  std::vector<std::pair<std::string, std::string>> files;
  // Each damaged copy changes one thing in a valid file. Position 10 holds the offset of the
  // pixels: 10 would place them inside the headers, 1000 beyond the 78 bytes.
  std::string lowOffset = bytes;
  Put32(lowOffset, 10, 10);
  files.emplace_back("offset10.bmp", lowOffset);
  std::string pastEnd = bytes;
  Put32(pastEnd, 10, 1000);
  files.emplace_back("pastend.bmp", pastEnd);
  // Positions 18 and 22 hold width and height. The file is 100 bytes long but claims 30000 by
  // 30000 pixels, far more than it can contain.
  std::string huge = bytes + std::string(22, '\0');
  Put32(huge, 18, 30000);
  Put32(huge, 22, 30000);
  files.emplace_back("huge.bmp", huge);
  std::string notBm = bytes;
  notBm[0] = 'X';
  files.emplace_back("notbm.bmp", notBm);
  files.emplace_back("short.bmp", bytes.substr(0, 30));
  // The explicit length 13 is needed because the data contains zero bytes, at which a plain C
  // string would end.
  files.emplace_back("truncated.gif", std::string("GIF89a\x10\x00\x10\x00\x80\x00\x00", 13));
  // The bytes are a valid BMP, so it is the name's extension that makes this load fail.
  files.emplace_back("picture.emf", bytes);
  files.emplace_back("empty.jpg", "");
  for (const auto& [name, data] : files) {
    const std::string path = dir.Write(name, data).string();
    CBitmapEx b;
    // Starting with a picture shows that a failed Load also drops what the object held before.
    b.CreateDIBitmap(1, 1);
    EXPECT_EQ(b.Load(path.c_str()), 0) << name;
    EXPECT_FALSE(b.HasBitmap()) << name;
  }
  CBitmapEx none;
  com::ErrorInfo info;
  (void)com::GetLastErrorInfo(info);
  EXPECT_EQ(none.Load((dir.Str() + "/missing.bmp").c_str()), 0);
  // The FALSE leaves why in the thread's error record.
  ASSERT_TRUE(com::GetLastErrorInfo(info));
  EXPECT_NE(info.description.find("missing.bmp"), std::string::npos) << info.description;
  EXPECT_EQ(none.Save((dir.Str() + "/x.bmp").c_str()), 0);
  CBitmapEx some;
  // Save also fails without a picture, as just checked, so this one needs a picture for the
  // missing folder to be the cause.
  ASSERT_EQ(some.CreateDIBitmap(2, 2), 1);
  EXPECT_EQ(some.Save((dir.Str() + "/no folder/x.bmp").c_str()), 0);
  ASSERT_TRUE(com::GetLastErrorInfo(info));
  EXPECT_NE(info.description.find("no folder"), std::string::npos) << info.description;
  EXPECT_EQ(none.LoadBitmap(12345u), 0);
}

}  // namespace
}  // namespace common
