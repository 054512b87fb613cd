// Pictures: files, the resampling filter, blending and masking.
#include "BitmapEx.h"
#include "ErrorRecord.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

#include "ComError.h"
#include "Files.h"
#include "AsciiText.h"

namespace common {

namespace {

// The largest picture file read, and the reader's allocation limit in megabytes.
constexpr size_t kMaxPictureFile = size_t{64} << 20;
constexpr int kAllocationLimitMb = 64;
// Sizes are 16-bit values in the filter and the BMP header check.
constexpr int kMaxSide = 32767;

// Assembles four bytes in little-endian order, whatever the byte order of the host. Each byte goes
// through unsigned char first, since a negative char would spread its sign bits over the higher
// bytes. The bytes 36 00 0C 00 give 0x000C0036. The caller must have checked that at + 3 lies
// inside the view.
uint32_t U32(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
uint16_t U16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               static_cast<unsigned char>(b[at + 1]) << 8);
}

using com::LowerAscii;

// Reads a picture from memory with the allocation limit; null on any failure.
QImage ReadPicture(const std::string& bytes, const char* format) {
  // The reader keeps a pointer to the buffer and the buffer one to the array, so they are declared
  // in this order and outlive the read.
  QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  if (!buffer.open(QIODevice::ReadOnly)) return {};
  // A null format lets Qt work out the kind of picture from the content.
  QImageReader reader(&buffer, format);
  reader.setAllocationLimit(kAllocationLimitMb);
  const QImage image = reader.read();
  if (image.isNull()) return {};
  // Three bytes per pixel, red first: the filter, the blending and Save all index scan lines as 3
  // * x + channel and rely on this layout.
  return image.convertToFormat(QImage::Format_RGB888);
}

std::string ReadWhole(const char* path) {
  if (!path) return {};
  try {
    return files::ReadFile(path, kMaxPictureFile);
  } catch (const com::ComError& e) {
    // Missing, unreadable or too large: no picture, the load answers FALSE, and its caller
    // reads why in the error record.
    return AnswerWithCause(e, std::string());
  }
}

}  // namespace

// Checks a BMP header before any decoder sees the file. The fields are stored in h before most of
// the checks run, so after a false answer h may hold rejected values. The minimum of 54 bytes is
// the 14-byte file header plus the 40-byte info header, and it covers every offset read below.
bool ReadBmpHeader(std::string_view file, BmpHeader& h) {
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return false;
  h.fileSize = U32(file, 2);
  h.bitsOffset = U32(file, 10);
  h.headerSize = U32(file, 14);
  h.width = static_cast<int32_t>(U32(file, 18));
  h.height = static_cast<int32_t>(U32(file, 22));
  h.planes = U16(file, 26);
  h.bitCount = U16(file, 28);
  h.compression = U32(file, 30);
  h.imageSize = U32(file, 34);
  h.colorsUsed = U32(file, 46);
  // The upper bound also keeps file.size() - h.bitsOffset, further down, from wrapping below zero.
  if (h.bitsOffset < 54 || h.bitsOffset > file.size()) return false;
  static constexpr uint32_t kHeaderSizes[] = {40, 52, 56, 108, 124};
  // The info header must have a known size and end before the pixels begin: with 40 bytes,
  // bitsOffset must be at least 54.
  if (std::find(std::begin(kHeaderSizes), std::end(kHeaderSizes), h.headerSize) ==
          std::end(kHeaderSizes) ||
      14 + h.headerSize > h.bitsOffset)
    return false;
  // A negative height is legal in a BMP and means that the rows are stored top-down; zero is
  // refused.
  if (h.width < 1 || h.width > kMaxSide || h.height == 0 || h.height < -kMaxSide ||
      h.height > kMaxSide || h.planes != 1)
    return false;
  static constexpr uint16_t kBitCounts[] = {1, 4, 8, 16, 24, 32};
  if (std::find(std::begin(kBitCounts), std::end(kBitCounts), h.bitCount) == std::end(kBitCounts))
    return false;
  // A palette cannot have more entries than the pixel values can name, for example 16 at 4 bits.
  // The test of bitCount comes first, so the shift stays small.
  if (h.bitCount <= 8 && h.colorsUsed > (1u << h.bitCount)) return false;
  if (h.compression > 3) return false;
  // Kinds 0 and 3 store plain rows, so the pixel size follows from the header and can be held
  // against the file. The run-length kinds 1 and 2 have no such fixed size and pass without this
  // test.
  if (h.compression == 0 || h.compression == 3) {
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes. The 64-bit arithmetic keeps the product with the row count from
    // overflowing.
    const uint64_t row = (static_cast<uint64_t>(h.width) * h.bitCount + 31) / 32 * 4;
    const uint64_t rows = static_cast<uint64_t>(std::abs(static_cast<int64_t>(h.height)));
    if (row * rows > file.size() - h.bitsOffset) return false;
  }
  return true;
}

CBitmapEx::CBitmapEx(const CBitmapEx* other) {
  if (other && other->HasBitmap()) image_ = other->image_.convertToFormat(QImage::Format_RGB888);
}

BOOL CBitmapEx::Load(const char* path) {
  DeleteObject();
  if (!path) return 0;
  return LowerAscii(path).find(".bmp") != std::string::npos ? BmpLoad(path) : OleLoad(path);
}

// A null path or a failed read arrives here as an empty string, which the header check refuses for
// its length, so neither needs a branch of its own.
BOOL CBitmapEx::BmpLoad(const char* path) {
  DeleteObject();
  const std::string bytes = ReadWhole(path);
  BmpHeader header;
  if (!ReadBmpHeader(bytes, header)) return 0;
  image_ = ReadPicture(bytes, "bmp");
  return HasBitmap() ? 1 : 0;
}

BOOL CBitmapEx::OleLoad(const char* path) {
  DeleteObject();
  if (!path) return 0;
  const std::string lower = LowerAscii(path);
  // The extension decides whether the file is tried at all, not how it is decoded: the reader gets
  // no format and goes by the content. The loop ends at the first extension found in the path,
  // with success or failure.
  for (const char* ext : {".bmp", ".gif", ".jpg", ".jpeg", ".png", ".ico"}) {
    if (lower.find(ext) == std::string::npos) continue;
    const std::string bytes = ReadWhole(path);
    BmpHeader header;
    // A file that starts like a BMP must pass the header check under any of these extensions, so a
    // BMP named .png is checked too.
    if (bytes.substr(0, 2) == "BM" && !ReadBmpHeader(bytes, header)) return 0;
    image_ = ReadPicture(bytes, nullptr);
    return HasBitmap() ? 1 : 0;
  }
  return 0;  // metafiles and unknown kinds
}

namespace {

// Guards g_resources, which registration and lookup may reach from different threads.
std::mutex g_resourceMutex;
std::map<unsigned, std::string> g_resources;

}  // namespace

// Registering an id again replaces its path; pictures already loaded from the old path are not
// touched.
void RegisterBitmapResource(unsigned id, std::string path) {
  std::lock_guard lock(g_resourceMutex);
  g_resources[id] = std::move(path);
}

// The reader opens the name itself, so a Qt resource path works here as well as a file path.
BOOL CBitmapEx::LoadBitmap(const char* resource) {
  DeleteObject();
  if (!resource) return 0;
  QImageReader reader(QString::fromUtf8(resource));
  reader.setAllocationLimit(kAllocationLimitMb);
  const QImage image = reader.read();
  if (!image.isNull()) image_ = image.convertToFormat(QImage::Format_RGB888);
  return HasBitmap() ? 1 : 0;
}

// The path is copied under the lock and the lock is released before the slow decoding. An unknown
// id returns before the other overload runs, so the present picture stays as it is.
BOOL CBitmapEx::LoadBitmap(unsigned id) {
  std::string path;
  {
    std::lock_guard lock(g_resourceMutex);
    const auto it = g_resources.find(id);
    if (it == g_resources.end()) return 0;
    path = it->second;
  }
  return LoadBitmap(path.c_str());
}

// Builds the whole file in memory as an uncompressed 24-bit BMP and writes it in one go. For 5 x 2
// pixels a row takes 16 bytes, the pixels 32 and the file 54 + 32 = 86.
BOOL CBitmapEx::Save(const char* path) const {
  if (!HasBitmap() || !path) return 0;
  const QImage rgb = image_.convertToFormat(QImage::Format_RGB888);
  const uint32_t w = static_cast<uint32_t>(rgb.width()), h = static_cast<uint32_t>(rgb.height());
  const uint32_t row = (w * 24 + 31) / 32 * 4;
  const uint32_t imageSize = row * h;
  const uint32_t offset = 14 + 40;
  std::string out;
  out.reserve(offset + imageSize);
  // Writes the low byte first, as BMP requires, independent of the host; put32 sends its low half
  // first for the same reason.
  const auto put16 = [&out](uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
  };
  const auto put32 = [&put16](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  out += "BM";
  put32(offset + imageSize);
  put16(0);
  put16(0);
  put32(offset);
  put32(40);
  put32(w);
  // A positive height declares bottom-up rows and must agree with the direction of the pixel loop
  // below.
  put32(h);
  put16(1);
  put16(24);
  put32(0);  // no compression
  put32(imageSize);
  put32(0);
  put32(0);
  put32(0);  // no colour table for 24 bits
  put32(0);
  // The test comes before the decrement, so the unsigned counter runs from h - 1 down to 0 and the
  // loop ends without using a wrapped value.
  for (uint32_t y = h; y-- > 0;) {  // bottom-up
    const uchar* line = rgb.constScanLine(static_cast<int>(y));
    for (uint32_t x = 0; x < w; ++x) {
      // BMP stores blue, green, red, the reverse of the RGB888 line.
      out += static_cast<char>(line[3 * x + 2]);
      out += static_cast<char>(line[3 * x + 1]);
      out += static_cast<char>(line[3 * x]);
    }
    // Fills the row up to its 4-byte boundary with 0 to 3 zero bytes; a width of 5 needs 16 - 15 =
    // 1.
    out.append(row - 3 * w, '\0');
  }
  try {
    files::WriteFileAtomic(path, out);
    return 1;
  } catch (const com::ComError& e) {
    // Not written, the file as it was: FALSE in this host-SDK form, and why in the error record.
    return AnswerWithCause(e, BOOL{0});
  }
}

// A given source must have exactly the size cx by cy, as nothing is scaled here. Without a source
// the picture starts black.
BOOL CBitmapEx::CreateDIBitmap(int cx, int cy, const QImage* source) {
  DeleteObject();
  if (cx < 1 || cy < 1 || cx > kMaxSide || cy > kMaxSide) return 0;
  if (source && (source->width() != cx || source->height() != cy)) return 0;
  image_ = source ? source->convertToFormat(QImage::Format_RGB888)
                  : QImage(cx, cy, QImage::Format_RGB888);
  // A new QImage has undefined pixels, so it must be filled; it is null when its memory could not
  // be allocated.
  if (!source && !image_.isNull()) image_.fill(Qt::black);
  return HasBitmap() ? 1 : 0;
}

// Returns a painter that draws straight into image_ and stays owned by this object. A further call
// ends the earlier painter, so a pointer from before must not be used again.
QPainter* CBitmapEx::GetMemDC() {
  ReleaseMemDC();
  if (!HasBitmap()) return nullptr;
  memDC_ = std::make_unique<QPainter>(&image_);
  return memDC_->isActive() ? memDC_.get() : nullptr;
}

BOOL CBitmapEx::ReleaseMemDC() {
  if (!memDC_) return 1;
  memDC_->end();
  memDC_.reset();
  return 1;
}

// ---- placing and drawing -----------------------------------------------------------------------

QRect CBitmapEx::CalcDestRect(const QRect* dest, const QRect* src, uint16_t flags) const {
  // A null src stands for the whole picture, and a null dest for the source rectangle itself,
  // which means no scaling.
  const QRect source = src ? *src : GetRect();
  const QRect target = dest ? *dest : source;
  // The size test also keeps the divisions below away from a zero target side.
  if (!(flags & kFitProportional) || target.width() <= 0 || target.height() <= 0) return target;
  int w = source.width(), h = source.height();
  // Without kEnlargeToFit a picture that already fits keeps its size and is just centred.
  if ((flags & kEnlargeToFit) || target.width() < w || target.height() < h) {
    const float sx = static_cast<float>(source.width()) / static_cast<float>(target.width());
    const float sy = static_cast<float>(source.height()) / static_cast<float>(target.height());
    // The larger ratio belongs to the tighter side, and dividing both sides by it keeps the
    // proportions. 200 x 100 into 100 x 100 gives ratios 2 and 1, so the result is 100 x 50,
    // placed 25 below the top.
    const float s = std::max(sx, sy);
    w = static_cast<int>(static_cast<float>(source.width()) / s);
    h = static_cast<int>(static_cast<float>(source.height()) / s);
  }
  return QRect(target.left() + (target.width() - w) / 2, target.top() + (target.height() - h) / 2,
               w, h);
}

BOOL CBitmapEx::Draw(QPainter& painter, const QRect* dest, const QRect* src, uint16_t flags) {
  if (!HasBitmap() || !painter.isActive()) return 0;
  const QRect source = src ? *src : GetRect();
  const QRect target = CalcDestRect(dest, &source, flags);
  // The filter gives a null image when one side would grow and the other shrink; the painter's own
  // stretching below then takes over.
  if ((flags & kResample) && target.size() != image_.size()) {
    const QImage resampled = ResampleImage(image_, target.width(), target.height());
    if (!resampled.isNull()) {
      painter.drawImage(target.topLeft(), resampled);
      return 1;
    }
  }
  painter.drawImage(target, image_, source);  // stretched to the target
  return 1;
}

BOOL CBitmapEx::Draw(QPainter* painter) {
  if (!painter || !HasBitmap() || !painter->isActive()) return 0;
  painter->drawImage(QPoint(0, 0), image_);
  return 1;
}

// Takes just the top-left corner of the rectangle; its size neither scales nor clips the picture.
BOOL CBitmapEx::Draw(QPainter* painter, const QRect* at) {
  if (!painter || !at || !HasBitmap() || !painter->isActive()) return 0;
  painter->drawImage(at->topLeft(), image_);
  return 1;
}

// ---- the resampling filter ---------------------------------------------------------------------

namespace {

// Fixed-point 1.0 for the weights, 2^12. A horizontal weight times a vertical one is therefore
// scaled by 2^24, which TopByte shifts out again.
constexpr int64_t kOne = 4096;

// One entry of an axis: the index it starts at and the weights of that index and the
// next one.
struct Weight {
  int index;
  int64_t w0, w1;
};

// Shrinking n source samples to m: one entry per source sample, naming its target.
std::vector<Weight> ShrinkWeights(int n, int m) {
  std::vector<Weight> table;
  const int64_t step = (static_cast<int64_t>(m) * kOne) / n;
  int64_t position = 0;
  int target = 0;
  for (int i = 0; i < n; ++i) {
    const int64_t next = position + m;
    if (next < n) {
      table.push_back({target, step, 0});
      position = next;
    } else if (next == n) {
      table.push_back({target, step, 0});
      ++target;
      position = 0;
    } else {
      table.push_back({target, ((n - position) * kOne) / n, ((next - n) * kOne) / n});
      ++target;
      position = next - n;
    }
  }
  return table;
}

// Enlarging n source samples to m: one entry per target sample, naming its source.
std::vector<Weight> EnlargeWeights(int n, int m) {
  std::vector<Weight> table;
  int64_t position = 0;
  int source = 0;
  for (int i = 0; i < m; ++i) {
    const int64_t next = position + n;
    if (next < m) {
      table.push_back({source, kOne, 0});
      position = next;
    } else if (next == m) {
      table.push_back({source, kOne, 0});
      ++source;
      position = 0;
    } else {
      table.push_back({source, ((m - position) * kOne) / n, ((next - m) * kOne) / n});
      ++source;
      position = next - m;
    }
  }
  return table;
}

// Removes the 2^24 scale of two multiplied weights: 4096 * 4096 * 200 gives 200 again.
uchar TopByte(uint64_t sum) {
  return static_cast<uchar>(std::min<uint64_t>(sum >> 24, 255));
}

}  // namespace

QImage ResampleImage(const QImage& source, int width, int height) {
  const int w = source.width(), h = source.height();
  if (source.isNull() || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide ||
      w > kMaxSide || h > kMaxSide)
    return {};
  // Equal sizes satisfy both tests and take the shrinking path, where every weight is kOne and the
  // pixels come out unchanged. A mix of growing and shrinking is refused with a null image, which
  // callers must expect.
  const bool shrink = width <= w && height <= h;
  const bool enlarge = width >= w && height >= h;
  if (!shrink && !enlarge) return {};
  const QImage src = source.convertToFormat(QImage::Format_RGB888);
  QImage out(width, height, QImage::Format_RGB888);
  if (out.isNull()) return {};
  if (shrink) {
    const auto wx = ShrinkWeights(w, width), wy = ShrinkWeights(h, height);
    std::vector<uint64_t> sums(static_cast<size_t>(width) * height * 3, 0);
    const auto add = [&](int tx, int ty, int64_t weight, const uchar* px) {
      // The neighbour at index + 1 may lie past the last column or row. Its weight is zero there,
      // because the last source sample ends exactly on a target border.
      if (weight == 0 || tx >= width || ty >= height) return;
      uint64_t* s = &sums[(static_cast<size_t>(ty) * width + tx) * 3];
      for (int c = 0; c < 3; ++c) s[c] += static_cast<uint64_t>(weight) * px[c];
    };
    for (int y = 0; y < h; ++y) {
      const uchar* line = src.constScanLine(y);
      for (int x = 0; x < w; ++x) {
        const uchar* px = line + 3 * x;
        const Weight& X = wx[x];
        const Weight& Y = wy[y];
        // One source pixel can touch up to four target pixels, two per axis, each receiving the
        // product of its two weights. The sums are complete only after all source rows, so the
        // output is written in a second pass.
        add(X.index, Y.index, X.w0 * Y.w0, px);
        add(X.index + 1, Y.index, X.w1 * Y.w0, px);
        add(X.index, Y.index + 1, X.w0 * Y.w1, px);
        add(X.index + 1, Y.index + 1, X.w1 * Y.w1, px);
      }
    }
    for (int y = 0; y < height; ++y) {
      uchar* line = out.scanLine(y);
      for (int x = 0; x < width * 3; ++x)
        line[x] = TopByte(sums[static_cast<size_t>(y) * width * 3 + x]);
    }
    return out;
  }
  const auto wx = EnlargeWeights(w, width), wy = EnlargeWeights(h, height);
  for (int y = 0; y < height; ++y) {
    uchar* line = out.scanLine(y);
    const Weight& Y = wy[y];
    // The last source row has no successor. Its second weight is zero, but the pixel is still read
    // below, so the index must stay inside the image; x1 does the same for columns.
    const int y1 = std::min(Y.index + 1, h - 1);
    for (int x = 0; x < width; ++x) {
      const Weight& X = wx[x];
      const int x1 = std::min(X.index + 1, w - 1);
      for (int c = 0; c < 3; ++c) {
        const auto at = [&](int sx, int sy) {
          return static_cast<uint64_t>(src.constScanLine(sy)[3 * sx + c]);
        };
        const uint64_t sum = static_cast<uint64_t>(X.w0 * Y.w0) * at(X.index, Y.index) +
                             static_cast<uint64_t>(X.w1 * Y.w0) * at(x1, Y.index) +
                             static_cast<uint64_t>(X.w0 * Y.w1) * at(X.index, y1) +
                             static_cast<uint64_t>(X.w1 * Y.w1) * at(x1, y1);
        line[3 * x + c] = TopByte(sum);
      }
    }
  }
  return out;
}

// When the filter refuses the size, the answer is 0 and the picture stays as it was. A picture
// that already has the wanted size is not resampled and counts as success.
BOOL CBitmapEx::ScaleBitmap(int cx, int cy, uint16_t flags) {
  if (!HasBitmap()) return 0;
  const QRect box(0, 0, cx, cy);
  const QRect size = CalcDestRect(&box, nullptr, flags);
  if (size.size() != image_.size()) {
    const QImage resampled = ResampleImage(image_, size.width(), size.height());
    if (resampled.isNull()) return 0;
    image_ = resampled;
  }
  return image_.size() == size.size() ? 1 : 0;
}

// ---- blending and masking
// -------------------------------------------------------------------------

int BlendChannel(int c0, int c1, int p) {
  // p is the percentage of c0 that remains: c0 = 200, c1 = 100 and p = 25 give 100 + 100 * 25 /
  // 100 = 125. Values of p outside 0 to 100 act like the nearer end.
  if (p >= 100) return c0;
  if (p <= 0) return c1;
  return std::clamp(c1 + (c0 - c1) * p / 100, 0, 255);
}

namespace {

// A COLORREF keeps red in its lowest byte: 0x00FF8040 has red 0x40, green 0x80 and blue 0xFF.
int Red(COLORREF c) {
  return static_cast<int>(c & 0xFF);
}
int Green(COLORREF c) {
  return static_cast<int>((c >> 8) & 0xFF);
}
int Blue(COLORREF c) {
  return static_cast<int>((c >> 16) & 0xFF);
}

// Applies `pixel(target rgb, picture rgb)` to every pixel of the placed picture.
template <class PixelRule>
BOOL Blend(const QImage& picture, QImage& target, const QRect& place, PixelRule rule) {
  if (target.isNull()) return 0;
  // The rule works on three-byte pixels, so the caller's target itself is converted and keeps this
  // format afterwards.
  if (target.format() != QImage::Format_RGB888)
    target = target.convertToFormat(QImage::Format_RGB888);
  // Nothing is scaled here: the pixels common to the place and the picture are used one to one.
  const int w = std::min(place.width(), picture.width());
  const int h = std::min(place.height(), picture.height());
  for (int y = 0; y < h; ++y) {
    const int ty = place.top() + y;
    // Pixels outside the target are skipped while y and x go on counting from the corner of the
    // place, so a place with a negative corner shows the remaining part of the picture in its
    // right position.
    if (ty < 0 || ty >= target.height()) continue;
    const uchar* src = picture.constScanLine(y);
    uchar* dst = target.scanLine(ty);
    for (int x = 0; x < w; ++x) {
      const int tx = place.left() + x;
      if (tx < 0 || tx >= target.width()) continue;
      rule(dst + 3 * tx, src + 3 * x);
    }
  }
  return 1;
}

}  // namespace

// n is the percentage of the target that shows through. 100 leaves the target alone and succeeds
// even without a picture; 0 is a plain Draw, which stretches to the place; values between blend
// pixel for pixel without scaling.
BOOL CBitmapEx::DrawTransparentEx(QImage& target, const QRect* dest, uint16_t flags, int n) {
  n = std::clamp(n, 0, 100);
  if (n == 100) return 1;
  if (!HasBitmap()) return 0;
  const QRect place = CalcDestRect(dest, nullptr, flags);
  if (n == 0) {
    QPainter painter(&target);
    return Draw(painter, dest, nullptr, flags);
  }
  return Blend(image_, target, place, [n](uchar* t, const uchar* p) {
    for (int c = 0; c < 3; ++c) t[c] = static_cast<uchar>(BlendChannel(t[c], p[c], n));
  });
}

BOOL CBitmapEx::DrawMaskEx(QImage& target, const QRect* dest, uint16_t flags, COLORREF mask,
                           COLORREF tolerance, int n) {
  if (!HasBitmap()) return 0;
  n = std::clamp(n, 0, 100);
  const QRect place = CalcDestRect(dest, nullptr, flags);
  const int key[3] = {Red(mask), Green(mask), Blue(mask)};
  const int tol[3] = {Red(tolerance), Green(tolerance), Blue(tolerance)};
  return Blend(image_, target, place, [&](uchar* t, const uchar* p) {
    // With zero tolerance a pixel of exactly the key colour leaves the target untouched.
    if (tolerance == 0) {
      if (p[0] == key[0] && p[1] == key[1] && p[2] == key[2]) return;
    } else if (std::abs(p[0] - key[0]) <= tol[0] && std::abs(p[1] - key[1]) <= tol[1] &&
               std::abs(p[2] - key[2]) <= tol[2]) {
      // A pixel near the key passes on its difference from the key instead of its colour, so soft
      // shading over the key survives: target 100, picture 250 and key 255 give 95. An exact match
      // adds zero.
      for (int c = 0; c < 3; ++c)
        t[c] = static_cast<uchar>(std::clamp(t[c] + p[c] - key[c], 0, 255));
      return;
    }
    for (int c = 0; c < 3; ++c) t[c] = static_cast<uchar>(BlendChannel(t[c], p[c], n));
  });
}

namespace {

// The picture resampled to the placed size when that differs; the picture itself when
// the filter gives nothing.
CBitmapEx FittedCopy(const CBitmapEx& bitmap, const QRect& place) {
  // Works on a copy, so drawing at another size leaves the original picture's resolution intact.
  CBitmapEx copy(&bitmap);
  if (place.size() != bitmap.Image().size()) {
    const QImage resampled = ResampleImage(bitmap.Image(), place.width(), place.height());
    if (!resampled.isNull()) copy.Image() = resampled;
  }
  return copy;
}

}  // namespace

BOOL CBitmapEx::DrawTransparent(QImage& target, const QRect* dest, const QRect*, uint16_t flags,
                                int n) {
  if (!HasBitmap()) return 0;
  const QRect place = CalcDestRect(dest, nullptr, flags);
  CBitmapEx fitted = FittedCopy(*this, place);
  // The place is already computed, so it is passed with flags 0, which makes CalcDestRect return
  // it unchanged instead of fitting a second time.
  return fitted.DrawTransparentEx(target, &place, 0, n);
}

BOOL CBitmapEx::DrawMask(QImage& target, const QRect* dest, const QRect*, uint16_t flags,
                         COLORREF mask, COLORREF tolerance, int n) {
  if (!HasBitmap()) return 0;
  const QRect place = CalcDestRect(dest, nullptr, flags);
  CBitmapEx fitted = FittedCopy(*this, place);
  // The mask is compared after resampling, so pixels at the edge of a key-coloured area may be
  // mixtures of the key and its neighbours; the tolerance decides how many of them still count as
  // key.
  return fitted.DrawMaskEx(target, &place, 0, mask, tolerance, n);
}

// Draws other onto this picture. Positions 1 and 2 resize other itself, so the caller's overlay is
// changed, not a copy of it.
void CBitmapEx::CombineWithBitmap(CBitmapEx* other, const SCombineParams* p) {
  if (!other || !other->HasBitmap() || !p || !HasBitmap()) return;
  const int W = Width(), H = Height();
  if (p->nPosition == 1) {
    const QImage resampled = ResampleImage(other->Image(), W, H);
    if (!resampled.isNull()) other->Image() = resampled;
  } else if (p->nPosition == 2) {
    other->ScaleBitmap(W, H, kFitProportional | kResample | kEnlargeToFit);
  }
  const int w = other->Width(), h = other->Height();
  // An overlay larger than this picture gets a negative offset and loses an equal part on both
  // sides; with W = 100 and w = 40 the offset is 30.
  int x = (W - w) / 2, y = (H - h) / 2;  // 0, 2 and 7: centred
  // Each case overrides just the axis that is not centred: 3 to 5 are the top row from left to
  // right, 6 to 8 the middle and 9 to 11 the bottom.
  switch (p->nPosition) {
    case 1:
      x = 0, y = 0;
      break;
    case 3:
      x = 0, y = 0;
      break;
    case 4:
      y = 0;
      break;
    case 5:
      x = W - w, y = 0;
      break;
    case 6:
      x = 0;
      break;
    case 8:
      x = W - w;
      break;
    case 9:
      x = 0, y = H - h;
      break;
    case 10:
      y = H - h;
      break;
    case 11:
      x = W - w, y = H - h;
      break;
    default:
      break;
  }
  const QRect place(x, y, w, h);
  if (p->bUseMask) {
    // nTransparency counts only when bUseTransparency is set; otherwise 0 makes the pixels outside
    // the mask opaque.
    other->DrawMaskEx(image_, &place, 6, p->crMask, p->crTolerance,
                      p->bUseTransparency ? p->nTransparency : 0);
  } else if (p->bUseTransparency) {
    other->DrawTransparentEx(image_, &place, 6, p->nTransparency);
  } else {
    QPainter painter(&image_);
    other->Draw(painter, &place, nullptr, 0);
  }
}

}  // namespace common
