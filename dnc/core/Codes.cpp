/*
 * Turns characters into tape bytes and received bytes back into program lines, through tables that
 * Build fills once and Tables hands to the other functions. On the way out, parsit expands the
 * settings notation, FirstUnencodable finds what a code cannot carry, and EncodeText maps each
 * character through one column. On the way in, ConvertReceived settles the code and the
 * end-of-block byte, then filters and decodes byte by byte. Glyph stands apart and supplies the
 * column bytes of punched letters.
 */
#include "Codes.h"

#include <bit>
#include <cstring>

namespace dnc {

namespace {

struct EiaCode {
  unsigned char c;
  uint8_t code;
};

// Some codes stand for two characters: 0x46 is both 'O' and ':', and 0x7C is both ']' and '{'.
// Encoding accepts either one, while decoding can give back only the higher character, here 'O'
// and '{'.
constexpr EiaCode kEiaCodes[] = {
    {'0', 0x20}, {'1', 0x01}, {'2', 0x02}, {'3', 0x13}, {'4', 0x04}, {'5', 0x15},
    {'6', 0x16}, {'7', 0x07}, {'8', 0x08}, {'9', 0x19}, {'A', 0x61}, {'B', 0x62},
    {'C', 0x73}, {'D', 0x64}, {'E', 0x75}, {'F', 0x76}, {'G', 0x67}, {'H', 0x68},
    {'I', 0x79}, {'J', 0x51}, {'K', 0x52}, {'L', 0x43}, {'M', 0x54}, {'N', 0x45},
    {'O', 0x46}, {'P', 0x57}, {'Q', 0x58}, {'R', 0x49}, {'S', 0x32}, {'T', 0x23},
    {'U', 0x34}, {'V', 0x25}, {'W', 0x26}, {'X', 0x37}, {'Y', 0x38}, {'Z', 0x29},
    {' ', 0x10}, {'$', 0x5B}, {'%', 0x0B}, {'&', 0x0E}, {'(', 0x1A}, {')', 0x4A},
    {'+', 0x70}, {',', 0x3B}, {'-', 0x40}, {'.', 0x6B}, {'/', 0x31}, {':', 0x46},
    {'[', 0x2C}, {']', 0x7C}, {'{', 0x7C}, {'}', 0x7A}, {0, 0x10},    {8, 0x2A},
    {9, 0x3E},   {10, 0x80},  {18, 0x4C},  {20, 0x2F},  {209, 0x3E},
};

CodeTables Build() {
  CodeTables t;
  for (int c = 0; c < 128; ++c) {
    // Bit 7 makes the number of one bits even or odd. 'A' (65) has two, so it is 65 in the even
    // column and 193 in the odd one; 'C' (67) has three, so it is 195 and 67.
    bool odd = std::popcount(static_cast<unsigned>(c)) % 2 == 1;
    t.Code_table[c][kAsciiEven] = static_cast<uint8_t>(odd ? c + 128 : c);
    t.Code_table[c][kAsciiOdd] = static_cast<uint8_t>(odd ? c : c + 128);
    t.Code_table[c][kAsciiNone] = static_cast<uint8_t>(c);
    // Characters from 128 up keep has false in the three ASCII columns, since bit 7 is taken by
    // the parity.
    for (int k = 0; k < 3; ++k) t.has[c][k] = true;
    t.Decode_table[c][0] = static_cast<uint16_t>(c);
    t.Decode_table[c + 128][0] = static_cast<uint16_t>(c);
  }
  for (const auto& e : kEiaCodes) {
    t.Code_table[e.c][kEia] = e.code;
    t.has[e.c][kEia] = true;
  }
  // Later characters overwrite earlier ones, so a shared code decodes to the higher
  // character and every code also decodes without its parity track.
  for (int c = 0; c < 256; ++c) {
    uint8_t e = t.Code_table[c][kEia];
    t.Decode_table[e][1] = static_cast<uint16_t>(c);
    t.Decode_table[e & 0xEF][1] = static_cast<uint16_t>(c);
  }
  // This must follow the decode loop. Lower case shares the upper-case codes, and as the higher
  // characters 'a' to 'z' would otherwise win, received EIA text would come out in lower case.
  for (int c = 'a'; c <= 'z'; ++c) {
    t.Code_table[c][kEia] = t.Code_table[c - 32][kEia];
    t.has[c][kEia] = true;
  }
  return t;
}

// A replacement step of the notation: every `from` becomes `to`, repeated until none is
// left (a replacement can form a new match, as "CCRR" does).
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  // The search starts again from the beginning each time, so the loop ends only if `to` never
  // brings back `from`. The calls in parsit keep to this by replacing a word with a single control
  // character.
  for (size_t pos; (pos = s.find(from)) != std::string::npos;) s.replace(pos, from.size(), to);
}

}  // namespace

const CodeTables& Tables() {
  static const CodeTables tables = Build();
  return tables;
}

// The range test comes first because `code` indexes the table directly; a code outside 0 to 3
// carries no character.
bool CanEncode(unsigned char c, int code) {
  return code >= 0 && code < 4 && Tables().has[c][code];
}

std::string EncodeText(std::string_view text, int code) {
  const auto& t = Tables();
  std::string out(text.size(), '\0');
  if (code < 0 || code > 3) return out;
  // The cast to unsigned char keeps characters above 127 from becoming negative indexes where char
  // is signed.
  for (size_t i = 0; i < text.size(); ++i)
    out[i] = static_cast<char>(t.Code_table[static_cast<unsigned char>(text[i])][code]);
  return out;
}

size_t FirstUnencodable(std::string_view text, int code) {
  for (size_t i = 0; i < text.size(); ++i)
    if (!CanEncode(static_cast<unsigned char>(text[i]), code)) return i;
  return std::string_view::npos;
}

std::string TapeCodeName(int code) {
  switch (code) {
    case kAsciiEven: return "ASCII even parity";
    case kAsciiOdd: return "ASCII odd parity";
    case kAsciiNone: return "ASCII no parity";
    case kEia: return "EIA RS-244-B";
  }
  return "tape code " + std::to_string(code);
}

std::string parsit(std::string_view em, int code) {
  std::string s(em);
  ReplaceAll(s, "LF", "\n");
  // EIA has one end-of-block character, so CR and LF both become "\n" there: "%LFCR" gives "%\n\n"
  // in EIA and "%\n\r" in the ASCII codes.
  ReplaceAll(s, "CR", code == kEia ? "\n" : "\r");
  ReplaceAll(s, "ESC", "\x1b");
  // The length is given because a view built from "\0" alone would be empty, and the word would
  // vanish instead of becoming a zero byte.
  ReplaceAll(s, "NUL", std::string_view("\0", 1));
  size_t from = 0;
  while (true) {
    size_t open = s.find('<', from);
    if (open == std::string::npos) break;
    size_t close = s.find('>', open + 1);
    if (close == std::string::npos) break;
    std::string_view digits(s.data() + open + 1, close - open - 1);
    bool number = !digits.empty() && digits.size() <= 3;
    int value = 0;
    // At most three digits count: a longer run stays text (and never overflows the value).
    for (char ch : digits) {
      if (!number) break;
      if (ch < '0' || ch > '9') number = false;
      else value = value * 10 + (ch - '0');
    }
    if (number && value <= 255) {
      s.replace(open, close - open + 1, 1, static_cast<char>(value));
      // The scan goes on behind the new byte, so "<60>", which yields '<', cannot open another
      // number.
      from = open + 1;
    } else {
      from = close + 1;
    }
  }
  return s;
}

ConvertResult ConvertReceived(std::string_view raw, const ConvertOptions& o) {
  ConvertResult r;
  const auto& t = Tables();
  int field = o.RX_code == 1 ? 1 : 0;
  int eob = o.RX_eob;
  if (o.Use_auto_code_recognition) {
    std::string_view head = raw.substr(0, 2048);
    // A run of 50 bytes of 0x80 is taken as leader, and 128 then no longer counts as a sign of EIA
    // data.
    bool leaderRun = head.find(std::string(50, '\x80')) != std::string_view::npos;
    bool decided = false;
    for (unsigned char b : head) {
      if (b == 128 && !leaderRun) {
        field = 1;
        eob = 128;
        r.status = "Code converting EIA data";
        decided = true;
      } else if (b == 10 || b == 13 || b == 138 || b == 141) {
        field = 0;
        // The byte found becomes the line end. For "A\r\nB" that is 13, and the 10 after it is
        // dropped by the default `unwanted` set.
        eob = b;
        r.status = "Code converting ASCII/ISO data";
        decided = true;
      }
      if (decided) break;
    }
    if (!decided) return r;
  }
  bool ignoreBefore = o.ignore_beforeE;
  std::string line;
  for (unsigned char b : raw) {
    // The line end is tested before `unwanted`, whose default holds 10, 13 and 128 and would
    // otherwise swallow it.
    if (b == eob) {
      if (ignoreBefore) ignoreBefore = false;
      else r.text += line + "\r\n";
      line.clear();
      continue;
    }
    // The end-of-file mark 26 is also the EIA code of "(": EIA data keeps it.
    bool eiaOpen = field == 1 && b == t.Code_table['('][kEia];
    if (!eiaOpen && o.unwanted.find(static_cast<char>(b)) != std::string::npos) continue;
    uint16_t c = t.Decode_table[b][field];
    // Blank tape and bytes no EIA code reaches carry no character.
    if (field == 1 && (b == 0 || c == 0)) continue;
    // RX_Mask is matched against the decoded character, whereas `unwanted` is matched against the
    // raw byte.
    if (o.RX_Mask.find(static_cast<char>(c)) != std::string::npos) continue;
    line += static_cast<char>(c);
  }
  if (!o.ignore_afterE) r.text += line;
  r.ok = true;
  return r;
}

std::string_view Glyph(unsigned char c) {
  static const char* const kGlyphs[49] = {
      "\x03\x03",
      "\x01\x02\x04\x08\x10\x20",
      "\x3E\x45\x49\x51\x3E",
      "\x21\x7F\x01",
      "\x23\x45\x49\x49\x31",
      "\x42\x41\x49\x59\x66",
      "\x0C\x1C\x24\x7F\x04",
      "\x72\x49\x49\x49\x46",
      "\x1E\x29\x49\x49\x46",
      "\x40\x47\x48\x50\x60",
      "\x36\x49\x49\x49\x36",
      "\x31\x49\x49\x4A\x3C",
      "\x33\x33",
      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
      "\x1F\x28\x48\x28\x1F",
      "\x7F\x49\x49\x49\x36",
      "\x3E\x41\x41\x41\x22",
      "\x7F\x41\x41\x41\x3E",
      "\x7F\x49\x49\x49\x41",
      "\x7F\x48\x48\x48\x40",
      "\x3E\x41\x41\x45\x47",
      "\x7F\x08\x08\x08\x7F",
      "\x41\x7F\x41",
      "\x02\x01\x01\x01\x7E",
      "\x7F\x0C\x1C\x22\x41",
      "\x7F\x01\x01\x01\x01",
      "\x7F\x20\x18\x20\x7F",
      "\x7F\x10\x08\x04\x7F",
      "\x3E\x41\x41\x41\x3E",
      "\x7F\x48\x48\x48\x30",
      "\x3E\x41\x45\x42\x3D",
      "\x7F\x48\x4C\x4A\x31",
      "\x32\x49\x49\x49\x26",
      "\x40\x40\x7F\x40\x40",
      "\x7E\x01\x01\x01\x7E",
      "\x7C\x02\x01\x02\x7C",
      "\x7F\x02\x0C\x02\x7F",
      "\x63\x1C\x0C\x1C\x63",
      "\x60\x10\x0F\x10\x60",
      "\x4B\x4D\x49\x59\x69",
      nullptr,
      "\x20\x10\x08\x04\x02\x01",
      "\x18\x18\x18\x18",
      "\x03\x03\x03\x03",
  };
  static const std::string kBlank(5, '\0');
  // The table runs from '.' (46) to '\\' (92), then holds '-' and '_'. Index 45 is a null entry,
  // so characters without a letter, lower case among them, give five blank columns.
  int index = 45;
  if (c >= 46 && c <= 92) index = c - 46;
  else if (c == '-') index = 47;
  else if (c == '_') index = 48;
  const char* g = kGlyphs[index];
  return g ? std::string_view(g) : std::string_view(kBlank);
}

}  // namespace dnc
