/*
 * Supplies the hash and comparison that the string-keyed maps use by default.
 */
#include "HashMap.h"

bool StringHashFunction::Compare(std::string_view searchKey, std::string_view storedKey) const {
  return ignoreCase ? EqualsNoCase(searchKey, storedKey) : searchKey == storedKey;
}

int32_t StringHashFunction::Hash(std::string_view key, int32_t size) const {
  if (size <= 0) return 0;
  // This shortcut must give the same bucket as the loop below.
  if (size == kDefaultHashSize) return hashdetail::HashDefaultSize(key, ignoreCase);
  int32_t h = 0;
  int32_t m = 1;
  for (char ch : key) {
    unsigned char u = static_cast<unsigned char>(ch);
    if (ignoreCase) u = hashdetail::UpperAscii(u);
    int32_t c = static_cast<int8_t>(u);  // bytes count as signed 8-bit on every platform
    h = static_cast<int32_t>((static_cast<int64_t>(c) * m + h) % size);
    m = static_cast<int32_t>((static_cast<int64_t>(m) * 997) % size);
  }
  // Remainders keep the dividend's sign: a lone byte 0xFF with size 10 leaves -1, which becomes
  // bucket 9.
  if (h < 0) h += size;
  return h;
}

const StringHashFunction DefaultStringHash;
