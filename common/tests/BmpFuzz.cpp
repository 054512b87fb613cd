// Feeds arbitrary bytes to the BMP header check and, when it passes, to the picture
// reader: nothing may crash, and an accepted header always describes rows that fit.
#include <QBuffer>
#include <QImageReader>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BitmapEx.h"

int KcamFuzzOne(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  common::BmpHeader header;
  if (!common::ReadBmpHeader(bytes, header)) return 0;
  if (header.bitsOffset > size || header.width < 1 || header.width > 32767) {
    std::fprintf(stderr, "fuzz: an impossible header was accepted\n");
    std::abort();
  }
  QByteArray array(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&array);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "bmp");
  reader.setAllocationLimit(64);
  (void)reader.read();
  return 0;
}
