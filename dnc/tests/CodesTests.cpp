/*
 * Checks the code tables, the notation parser and the conversion of received bytes against fixed
 * values. The later tests feed ConvertReceived with whole streams, first written out by hand and
 * then made by EncodeText, so that sending and receiving are held to the same tables. Each
 * conversion test builds its own options, and no state passes between tests.
 */
#include <gtest/gtest.h>

#include "Codes.h"

namespace dnc {
namespace {

// Takes ints because a byte such as 0xA5 in a list of char would be a narrowing error where char
// is signed. Zeros are kept, which the blank tape below needs.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += static_cast<char>(v);
  return s;
}

TEST(CodeTable, Columns) {
  // The second index is the tape code. 'A' is 65 with two bits set, so even parity (0) leaves it
  // and odd parity (1) adds the eighth bit, 193; 'C' has three bits set, so there it is the other
  // way round.
  const auto& t = Tables().Code_table;
  struct Case {
    int c, code, expected;
  } cases[] = {
      {'A', 0, 65},   {'A', 1, 193}, {'A', 2, 65},   {'A', 3, 0x61}, {'C', 0, 195}, {'C', 1, 67},
      {0, 0, 0},      {0, 1, 128},   {'a', 3, 0x61}, {'*', 3, 0},    {'#', 3, 0},   {200, 0, 0},
      {200, 1, 0},    {200, 2, 0},   {200, 3, 0},    {'N', 3, 0x45}, {10, 3, 0x80}, {209, 3, 0x3E},
  };
  for (const auto& c : cases) EXPECT_EQ(t[c.c][c.code], c.expected) << c.c << " in " << c.code;
  EXPECT_FALSE(CanEncode('#', kEia));
  EXPECT_FALSE(CanEncode(200, kAsciiEven));
  // A table entry of 0 can mean NUL itself or a character without a code, so CanEncode has to tell
  // the two apart.
  EXPECT_TRUE(CanEncode(0, kEia));
}

TEST(DecodeTable, Fields) {
  // Field 0 reads a byte as ASCII with the parity bit dropped, field 1 as EIA. In EIA 0x73 and
  // 0x63 both give 'C', and blank tape gives the marker 255, which must not reach the converted
  // text.
  const auto& d = Tables().Decode_table;
  struct Case {
    int byte, field, expected;
  } cases[] = {
      {193, 0, 'A'}, {0x73, 1, 'C'}, {0x63, 1, 'C'}, {0x46, 1, 'O'}, {0x7C, 1, '{'},
      {0x10, 1, ' '}, {0x80, 1, 10}, {0x3E, 1, 209}, {0x2E, 1, 209}, {0x00, 1, 255},
      {0x00, 0, 0},  {0x13, 1, '3'}, {0x03, 1, '3'},
  };
  for (const auto& c : cases) EXPECT_EQ(d[c.byte][c.field], c.expected) << c.byte;
}

// Names are replaced even inside a word, so "SCRAP" loses its CR. Under EIA (3) both LF and CR
// become the one end of block. A number that does not fit a byte stays as text, and parsing goes
// on behind it.
TEST(Parsit, Notation) {
  struct Case {
    std::string text;
    int code;
    std::string expected;
  } cases[] = {
      {"%LFCR", 0, "%\n\r"},
      {"%LFCR", 3, "%\n\n"},
      {"SCRAP", 0, "S\rAP"},
      {"<18>ABC<20>", 0, "\x12" "ABC\x14"},
      {"<65><66>", 0, "AB"},
      {"<65", 0, "<65"},
      {"<300>X", 0, "<300>X"},
      {"<abc>X", 0, "<abc>X"},
      {"<300><65>", 0, "<300>A"},
      {"<4294967296000><65>", 0, "<4294967296000>A"},  // far too many digits: text
      {"NUL<0>ESC", 0, std::string("\0\0\x1b", 3)},
      {"", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(parsit(c.text, c.code), c.expected) << c.text;
}

TEST(Convert, AutoRecognitionTakesNulLeaderAsAscii) {
  // 0x80 is NUL with odd parity but also the EIA end of block, so sixty of them must not tip the
  // recognition towards EIA.
  std::string raw = std::string(60, '\x80') + "O1234\r\n";
  ConvertOptions o;
  auto r = ConvertReceived(raw, o);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.status, "Code converting ASCII/ISO data");
  EXPECT_EQ(r.text, "O1234\r\n");
}

TEST(Convert, EiaRunOutGivesNoNulOrCharacter255) {
  // "%" EOB "N1" EOB with blank tape around and inside.
  std::string raw = Bytes({0, 0, 0x0B, 0x80, 0, 0, 0x45, 0x01, 0x80, 0, 0, 0x0B});
  ConvertOptions o;
  auto r = ConvertReceived(raw, o);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.status, "Code converting EIA data");
  EXPECT_EQ(r.text, "%\r\nN1\r\n%");
  EXPECT_EQ(r.text.find('\0'), std::string::npos);
  EXPECT_EQ(r.text.find('\xff'), std::string::npos);
}

TEST(Convert, IgnoreBeforeAndAfter) {
  ConvertOptions o;
  o.ignore_beforeE = true;
  o.ignore_afterE = true;
  auto r = ConvertReceived("%\r\nN10G0\r\nM30%", o);
  ASSERT_TRUE(r.ok);
  // The last line goes as a whole, M30 included, because it holds the closing percent sign.
  EXPECT_EQ(r.text, "N10G0\r\n");
  o.ignore_beforeE = o.ignore_afterE = false;
  EXPECT_EQ(ConvertReceived("N1\r\nM30%", o).text, "N1\r\nM30%");
}

TEST(Convert, NothingDecidesIsRefused) {
  ConvertOptions o;
  EXPECT_FALSE(ConvertReceived("%", o).ok);
  EXPECT_FALSE(ConvertReceived("", o).ok);
  o.Use_auto_code_recognition = false;
  auto r = ConvertReceived("N1", o);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.text, "N1");
}

TEST(Convert, RoundTripOfEncodedStreams) {
  // The bytes a send puts on the line come back as the program.
  std::string even = Bytes({0xA5, 0x0A, 0x8D, 0x4E, 0xB1, 0x30, 0x47, 0x30, 0xD8, 0xB1, 0x8D,
                            0x0A, 0x4D, 0x33, 0x30, 0x8D, 0x0A, 0xA5});
  std::string eia = Bytes({0x0B, 0x80, 0x80, 0x45, 0x01, 0x20, 0x67, 0x20, 0x37, 0x01, 0x80,
                           0x54, 0x13, 0x20, 0x80, 0x0B});
  ConvertOptions o;
  o.ignore_beforeE = o.ignore_afterE = true;
  EXPECT_EQ(ConvertReceived(even, o).text, "N10G0X1\r\nM30\r\n");
  // The EIA stream opens with 0x0B 0x80 0x80. The first end of block closes the percent line and
  // is dropped with it; the second remains as an empty line.
  EXPECT_EQ(ConvertReceived(eia, o).text, "\r\nN10G0X1\r\nM30\r\n");
}

// Every printable character a tape code carries comes back from the line as it went,
// whether the code is recognised or set; EIA gives capitals and the one character of
// each shared code.
TEST(Convert, EveryCarriedCharacterRoundTrips) {
  std::string ascii;
  for (int c = 32; c < 127; ++c) ascii += static_cast<char>(c);
  struct Case {
    int code;
    std::string line, expected;
  } cases[] = {
      {kAsciiEven, ascii, ascii},
      {kAsciiOdd, ascii, ascii},
      {kAsciiNone, ascii, ascii},
      {kEia, "N10 G01 X-1.5 Y+2.25 (DRILL, 5/8) $1 & [a] {B} :7", "N10 G01 X-1.5 Y+2.25 (DRILL, 5/8) $1 & [A{ {B} O7"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(FirstUnencodable(c.line, c.code), std::string::npos) << c.code;
    const std::string eob = c.code == kEia ? "\n" : "\r\n";
    const std::string raw = EncodeText(c.line + eob + c.line + eob, c.code);
    for (bool automatic : {true, false}) {
      ConvertOptions o;
      o.Use_auto_code_recognition = automatic;
      o.RX_code = c.code == kEia ? 1 : 0;
      // This is the byte as it stands on the line, not the character: CR under even parity is
      // 0x8D. Without the cast it would be negative where char is signed.
      o.RX_eob = static_cast<unsigned char>(EncodeText(eob.substr(0, 1), c.code)[0]);
      auto r = ConvertReceived(raw, o);
      ASSERT_TRUE(r.ok) << c.code;
      EXPECT_EQ(r.text, c.expected + "\r\n" + c.expected + "\r\n") << c.code << (automatic ? " recognised" : " set");
    }
  }
}

TEST(Convert, MaskDropsDecodedCharacters) {
  ConvertOptions o;
  o.RX_Mask = " ";
  // The mask works on the decoded text, and a lone LF still comes out as CR LF.
  EXPECT_EQ(ConvertReceived("G0 X1\n", o).text, "G0X1\r\n");
}

}  // namespace
}  // namespace dnc
