/*
 * Checks how program text is turned into the bytes of a send, without opening a port. Settings
 * supplies a tape code with its leader and trailer, PlanTextSend returns a plan or a refusal, and
 * Stream and Hex make a plan comparable with a written byte list. Further tests cover skipped and
 * masked text, the readable title, and the working copy made from a file before planning.
 */
#include <gtest/gtest.h>

#include "Codes.h"
#include "SendPlan.h"

namespace dnc {
namespace {

// The loop variable is unsigned so that a byte such as 0xA5 prints as A5 and is not sign-extended.
// The buffer holds two digits, a blank and the terminator.
std::string Hex(const std::string& s) {
  std::string out;
  char buf[4];
  for (unsigned char c : s) {
    std::snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  // Drops the last blank; pop_back on an empty string is undefined, hence the test.
  if (!out.empty()) out.pop_back();
  return out;
}

// Joins the parts in sending order. It adds the bytes of each line without looking at its send
// flag.
std::string Stream(const SendPlan& p) {
  std::string s = p.title + p.leader;
  for (const auto& l : p.lines) s += l.bytes;
  return s + p.trailer + p.tail;
}

TransferSettings Settings(int tape, const std::string& eob = "\r\n") {
  TransferSettings s;
  s.tapeCode = tape;
  // EIA gets a bare LF as its line end whatever the caller passes, and the expected EIA stream
  // shows one 80 per line where the ASCII streams show two bytes.
  s.eob = tape == kEia ? "\n" : eob;
  s.leader = parsit("%LFCR", tape);
  s.trailer = "%";
  return s;
}

TEST(SendPlan, EncodedStreams) {
  const std::string program = "N10G0X1\r\nM30\r\n";
  struct Case {
    int tape;
    std::string hex;
  } cases[] = {
      {0, "A5 0A 8D 4E B1 30 47 30 D8 B1 8D 0A 4D 33 30 8D 0A A5"},
      {3, "0B 80 80 45 01 20 67 20 37 01 80 54 13 20 80 0B"},
      {1, "25 8A 0D CE 31 B0 C7 B0 58 31 0D 8A CD B3 B0 0D 8A 25"},
  };
  // In the first stream the eighth bit makes the count of set bits even: "%" is 25 with three bits
  // and becomes A5, while LF is 0A with two and stays. The third stream does the reverse, giving
  // 25 and 8A.
  for (const auto& c : cases) {
    auto plan = PlanTextSend(program, Settings(c.tape), "p.nc", false);
    ASSERT_TRUE(std::holds_alternative<SendPlan>(plan));
    EXPECT_EQ(Hex(Stream(std::get<SendPlan>(plan))), c.hex) << c.tape;
    // The total counts the 14 characters of the program, not the 18 or 16 bytes of the encoded
    // stream with its leader and trailer.
    EXPECT_EQ(std::get<SendPlan>(plan).total, program.size());
  }
}

TEST(SendPlan, RefusesCharactersTheTapeCodeCannotCarry) {
  auto eia = PlanTextSend("N10\r\n#1=5\r\n", Settings(kEia), "p", false);
  ASSERT_TRUE(std::holds_alternative<SendRefusal>(eia));
  const auto& text = std::get<SendRefusal>(eia).text;
  EXPECT_NE(text.find("Line 2"), std::string::npos) << text;
  EXPECT_NE(text.find("\"#\""), std::string::npos) << text;
  EXPECT_NE(text.find("EIA"), std::string::npos) << text;

  // UTF-8 text is not a parity-punched file: it is refused, not sent as "C" and CAN.
  std::string utf8 = MakeWorkingCopy("G0X1\n(\xC3\x98" "10 DRILL)\n");
  auto even = PlanTextSend(utf8, Settings(kAsciiEven), "p", false);
  ASSERT_TRUE(std::holds_alternative<SendRefusal>(even));
  EXPECT_NE(std::get<SendRefusal>(even).text.find("Line 2"), std::string::npos);
  EXPECT_NE(std::get<SendRefusal>(even).text.find("\xC3\x98"), std::string::npos);

  // A masked-out character is not checked; a leader the code cannot carry is.
  auto s = Settings(kEia);
  // The mask removes "#" before the check, so the program passes; the leader is checked too and
  // "*" fails although the program itself is fine.
  s.TX_Mask = "#";
  EXPECT_TRUE(std::holds_alternative<SendPlan>(PlanTextSend("#1\r\n", s, "p", false)));
  s.leader = "%*";
  EXPECT_TRUE(std::holds_alternative<SendRefusal>(PlanTextSend("N1\r\n", s, "p", false)));
  // A line that is skipped is never checked.
  s = Settings(kEia);
  s.skipLines = "#";
  EXPECT_TRUE(std::holds_alternative<SendPlan>(PlanTextSend("#1\r\n", s, "p", false)));
}

TEST(SendPlan, LineRules) {
  auto s = Settings(kAsciiNone);
  s.skipit = "(";
  s.Delete_blank_lines = true;
  auto plan = std::get<SendPlan>(PlanTextSend("G0 X1 (MOVE)\r\n(NOTE)\r\n\r\n \r\n  \r\n", s, "p", false));
  // Skipped lines stay in the plan, so indexes match the source lines. A line with one blank
  // counts as blank and is not sent, but one with two blanks goes out.
  ASSERT_EQ(plan.lines.size(), 5u);
  EXPECT_EQ(plan.lines[0].bytes, "G0 X1 \r\n");
  // The count is that of the source line, 6 characters kept, 6 cut off and 2 for the line end,
  // although 8 bytes are sent.
  EXPECT_EQ(plan.lines[0].counted, 14u);
  EXPECT_FALSE(plan.lines[1].send);
  EXPECT_EQ(plan.lines[1].counted, 8u);
  EXPECT_FALSE(plan.lines[2].send);
  EXPECT_FALSE(plan.lines[3].send);
  EXPECT_EQ(plan.lines[4].bytes, "  \r\n");

  s = Settings(kAsciiNone);
  s.Send_TV_parity = true;
  s.TX_Mask = " ";
  plan = std::get<SendPlan>(PlanTextSend("ABCD\r\nABC\r\n!\r\n", s, "p", true));
  EXPECT_EQ(plan.lines[0].bytes, "ABCD\r\n");
  EXPECT_EQ(plan.lines[1].bytes, "ABC\r\n");  // the padding blank is masked out again
  EXPECT_TRUE(plan.lines[2].pause);
  EXPECT_FALSE(plan.lines[2].send);
}

TEST(Title, ManReadableName) {
  Title even = MakeTitle("A-1", kAsciiEven);
  std::string expected = "\x12" + std::string(150, '\0') + "\x1F\x28\x48\x28\x1F" +
                         std::string(2, '\0') + "\x18\x18\x18\x18" + std::string(2, '\0') +
                         "\x21\x7F\x01" + std::string(2, '\0') + std::string(60, '\0');
  // One start byte and 150 nulls, then columns followed by two nulls per character (5+2, 4+2,
  // 3+2), then 60 nulls: 1+150+7+6+5+60 = 229.
  EXPECT_EQ(even.title.size(), 229u);
  EXPECT_EQ(even.title, expected);
  EXPECT_EQ(even.tail, std::string(200, '\0') + "\x14");
  Title odd = MakeTitle("a-1", kAsciiOdd);
  // The first 169 bytes are equal although the name is in lower case here; the closing 60 bytes
  // are blanks instead of nulls.
  EXPECT_EQ(odd.title, expected.substr(0, 169) + std::string(60, ' '));
  EXPECT_EQ(odd.tail, std::string(180, '\0') + "\x14");
  EXPECT_EQ(odd.trailerSuffix, std::string(60, ' '));
}

TEST(WorkingCopy, Forms) {
  EXPECT_EQ(MakeWorkingCopy("A\rB\n\xC3"), "A\rB\n\xC3");  // CR in the head: byte for byte
  // Even parity punched: "N1" LF as 0x4E 0xB1 0x0A; "C" as 0xC3.
  EXPECT_EQ(MakeWorkingCopy("\x4E\xB1\x0A\xC3\x0A"), "N1\r\nC\r\n");
  // A bare LF becomes CR LF, but a last line without an ending gets none added.
  EXPECT_EQ(MakeWorkingCopy("N1\nM30"), "N1\r\nM30");
  EXPECT_EQ(MakeWorkingCopy(""), "");
}

}  // namespace
}  // namespace dnc
