#pragma once
// Pictures of the dialogs (previews, tool photographs): loaded from BMP, GIF, JPEG, PNG
// or icon files, saved as 24-bit BMP, drawn stretched, fitted with kept proportions,
// resampled by the library's own integer filter, blended with a transparency, or with a
// key colour masked out.
//
// The picture is a QImage (RGB888 for the pictures this class makes). Every file goes
// through QImageReader with a 64 MB allocation limit; a BMP header is checked before
// anything is read, so a hostile file loads nothing. Blending works on QImage targets.
#include <QImage>
#include <QPainter>
#include <QRect>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "CommonTypes.h"

namespace common {

using COLORREF = uint32_t;  // 0x00BBGGRR
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16);
}

// Drawing flags.
inline constexpr uint16_t kFitProportional = 0x1;  // keep proportions, centre, shrink to fit
inline constexpr uint16_t kResample = 0x2;         // resample with the library's filter
inline constexpr uint16_t kEnlargeToFit = 0x4;     // with 0x1, also enlarge

// The fields of a BMP file's headers that the reader checks.
struct BmpHeader {
  uint32_t fileSize = 0, bitsOffset = 0, headerSize = 0;
  int32_t width = 0, height = 0;
  uint16_t planes = 0, bitCount = 0;
  uint32_t compression = 0, imageSize = 0, colorsUsed = 0;
};
// Reads and checks the headers of a whole BMP file: "BM", a bits offset within
// [54, file size], a known header size, a width and height of 1 to 32767, a known bit
// count, and pixel rows that fit in the file (uncompressed). False when any is not so.
bool ReadBmpHeader(std::string_view file, BmpHeader& header);

struct SCombineParams {
  int nPosition = 0;  // 0 to 11
  BOOL bUseMask = 0;
  COLORREF crMask = 0;
  COLORREF crTolerance = 0;
  BOOL bUseTransparency = 0;
  int nTransparency = 0;  // percent
};

class CBitmapEx {
 public:
  CBitmapEx() = default;
  // A 24-bit copy of the other's pixels.
  explicit CBitmapEx(const CBitmapEx* other);
  virtual ~CBitmapEx() { ReleaseMemDC(); }
  CBitmapEx(CBitmapEx&& other) noexcept : image_(std::move(other.image_)) {}

  void DeleteObject() {
    ReleaseMemDC();
    image_ = QImage();
  }
  bool HasBitmap() const { return !image_.isNull(); }

  // ".bmp" anywhere in the lower-cased path goes to BmpLoad, everything else to OleLoad.
  BOOL Load(const char* path);
  // A checked BMP file; FALSE (nothing loaded) for anything else.
  BOOL BmpLoad(const char* path);
  // ".bmp", ".gif", ".jpg", ".png" and ".ico" pictures; ".emf" and ".wmf" are not
  // supported (FALSE).
  BOOL OleLoad(const char* path);
  // A Qt resource path (":/...") or an id given to RegisterBitmapResource.
  BOOL LoadBitmap(const char* resource);
  BOOL LoadBitmap(unsigned id);
  // A 24-bit BMP: file header, 40-byte info header, bottom-up rows padded to 4 bytes.
  // Written to a temporary file and renamed.
  BOOL Save(const char* path) const;
  // A new 24-bit picture of cx × cy, with the pixels of `source` (of that size) when
  // given, else black.
  BOOL CreateDIBitmap(int cx, int cy, const QImage* source = nullptr);

  // A painter on the picture, owned by the object until ReleaseMemDC or the next call;
  // null without a picture.
  QPainter* GetMemDC();
  BOOL ReleaseMemDC();
  // The pixel rows (RGB888, each padded to 4 bytes); null without a picture.
  uchar* GetBits() { return HasBitmap() ? image_.bits() : nullptr; }
  // Pictures of this class have no colour table.
  unsigned GetNumPaletteColors() const { return 0; }

  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }
  QRect GetRect() const { return HasBitmap() ? QRect(0, 0, Width(), Height()) : QRect(); }
  const QImage& Image() const { return image_; }
  QImage& Image() { return image_; }

  // Where the picture goes in the target: the target itself without 0x1; with it, the
  // source size (scaled down to fit, or up with 0x4) centred in the target.
  QRect CalcDestRect(const QRect* dest, const QRect* src, uint16_t flags) const;
  // Draws the picture (or its `src` part) into the target rectangle by the flags.
  BOOL Draw(QPainter& painter, const QRect* dest, const QRect* src, uint16_t flags);
  // At (0, 0) at its own size, or at the rectangle's top left at its own size.
  BOOL Draw(QPainter* painter);
  BOOL Draw(QPainter* painter, const QRect* at);

  // Blends the picture over the target: n is the target's share in percent (100 leaves
  // the target, 0 is a plain Draw).
  BOOL DrawTransparentEx(QImage& target, const QRect* dest, uint16_t flags, int n);
  BOOL DrawTransparent(QImage& target, const QRect* dest, const QRect* src, uint16_t flags, int n);
  // As DrawTransparentEx, leaving the target where the picture has the key colour (with a
  // tolerance: adding the picture's difference from the key to the target).
  BOOL DrawMaskEx(QImage& target, const QRect* dest, uint16_t flags, COLORREF mask,
                  COLORREF tolerance, int n);
  BOOL DrawMask(QImage& target, const QRect* dest, const QRect* src, uint16_t flags, COLORREF mask,
                COLORREF tolerance, int n);
  // Resamples the picture to the size CalcDestRect gives for (0, 0, cx, cy); whether the
  // object then holds a picture of that size.
  BOOL ScaleBitmap(int cx, int cy, uint16_t flags);
  // Draws the other picture into this one at the place nPosition picks.
  void CombineWithBitmap(CBitmapEx* other, const SCombineParams* params);

 private:
  QImage image_;
  std::unique_ptr<QPainter> memDC_;
};

// The library's resampling filter: integer weights with 4096 = 1. Shrinking and
// enlarging at once (one axis each way) gives a null image, as do sizes beyond 32767.
QImage ResampleImage(const QImage& source, int width, int height);
// The blend of target colour c0 and picture colour c1 with c0's share p percent.
int BlendChannel(int c0, int c1, int p);

// Pictures by id for LoadBitmap(unsigned).
void RegisterBitmapResource(unsigned id, std::string path);

}  // namespace common
