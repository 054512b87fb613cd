#pragma once
// Tape codes of the serial line: the byte sent for each character in each code, the
// character received for each byte, the settings-text notation and the conversion of a
// received byte stream into program lines.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dnc {

// Tape codes, the column of Code_table.
enum TapeCode : int { kAsciiEven = 0, kAsciiOdd = 1, kAsciiNone = 2, kEia = 3 };

struct CodeTables {
  // Code_table[c][code]: byte sent for character c; has[c][code] false when the tape
  // code cannot carry c (the byte is then 0).
  uint8_t Code_table[256][4]{};
  bool has[256][4]{};
  // Decode_table[b][field]: field 0 strips the parity bit, field 1 decodes EIA.
  uint16_t Decode_table[256][2]{};
};

// Built once on first use.
const CodeTables& Tables();

// Whether tape code `code` can carry character c.
bool CanEncode(unsigned char c, int code);

// Every character of `text` through the column of `code` (characters it cannot carry
// become 0; callers check with FirstUnencodable first).
std::string EncodeText(std::string_view text, int code);

// Index of the first character that `code` cannot carry, or npos.
size_t FirstUnencodable(std::string_view text, int code);

// Name of a tape code for messages ("ASCII even parity" ...).
std::string TapeCodeName(int code);

// The settings-text notation: LF, CR, ESC, NUL and <n>. A "<n>" whose n is not a whole
// number 0 to 255 stays as it stands and the scan goes on after its ">".
std::string parsit(std::string_view em, int code);

// What the conversion of a received stream needs of the transfer settings.
struct ConvertOptions {
  bool Use_auto_code_recognition = true;
  int RX_code = 0;
  int RX_eob = 10;
  bool ignore_beforeE = false;
  bool ignore_afterE = false;
  std::string unwanted = std::string("\x0a\x0d\x80\x8a\x8d\x1a", 6);
  std::string RX_Mask;
};

struct ConvertResult {
  bool ok = false;     // false: the data could not be recognised
  std::string status;  // "Code converting EIA data" / "Code converting ASCII/ISO data"
  std::string text;    // the lines, each ended by CR LF (the last one maybe not)
};

// Turns the raw received bytes into program text.
ConvertResult ConvertReceived(std::string_view raw, const ConvertOptions& options);

// Column bytes of the punched-tape letter for character c.
std::string_view Glyph(unsigned char c);

}  // namespace dnc
