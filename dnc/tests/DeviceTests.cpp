/*
 * Checks how device settings are read, written and limited, mostly by writing small files into a
 * temporary folder and reading them back. One known settings text, kDefaultFile, is the base: a
 * test replaces entries by index, joins the lines again and passes the file to
 * ReadTransferSettings or ReadDeviceConfig. The two readers take the same file but treat it
 * differently, so each has its own expectations. The remaining tests cover the machine list,
 * number and line parsing, and the reasons given when a file cannot be read or written.
 */
#include <gtest/gtest.h>

#include <random>

#include "Device.h"
#include "TempDir.h"
#include "Text.h"

namespace dnc {
namespace {

using testing::Read;
using testing::TempDir;
using testing::Write;

// SplitLines cuts this text into 25 entries, 0 to 24, and the tests address them by that index, so
// adding or removing a line here shifts them. Entry 0 is the port, 1 the baud rate, 3 the tape
// code, 11 the check-every count, 14 the timeout and 24 the eight-bit flag.
const char* kDefaultFile =
    "COM1\r\nBAUD 1\r\n 2\r\n 0\r\n 1\r\n 3\r\n%LFCR\r\n%\r\nYES\r\nYES\r\nNO\r\n5\r\nYES\r\n\r\n3\r\n"
    "\r\n\r\n 0 \r\n0\r\nNO\r\nNO\r\n0\r\n\r\n\r\nFalse\r\n";

std::string Lines(std::initializer_list<std::string> lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// A full device file with the given first lines; the rest as the default file.
std::string DeviceFile(const std::vector<std::string>& first) {
  auto lines = SplitLines(kDefaultFile);
  // The list may hold at most 25 entries, because they are written over existing lines without a
  // bounds check.
  for (size_t i = 0; i < first.size(); ++i) lines[i] = first[i];
  return JoinCrLf(lines);
}

TEST(DeviceConfig, DefaultsWriteTheKnownFile) {
  DeviceConfig c;
  // The comparison is byte for byte, so spaces around numbers and the CR LF after the last line
  // are part of the format.
  EXPECT_EQ(FormatDeviceConfig(c), kDefaultFile);
  EXPECT_EQ(c.timeout, "3");
}

TEST(DeviceConfig, TimeOutSavingRules) {
  DeviceConfig c;
  // The limit applies to the saved text only: 70 is written as 65 while the config keeps 70. In
  // receive mode 2 the saved number carries a star, so 10 becomes *10.
  c.timeout = "70";
  c.receiveMode = 1;
  EXPECT_EQ(SplitLines(FormatDeviceConfig(c))[14], "65");
  EXPECT_EQ(c.timeout, "70");
  c.timeout = "10";
  c.receiveMode = 2;
  EXPECT_EQ(SplitLines(FormatDeviceConfig(c))[14], "*10");
}

TEST(DeviceConfig, ReadsBackWhatItWrites) {
  TempDir dir;
  DeviceConfig c;
  c.port = 100;
  c.baudCode = -2;
  c.tapeCode = 3;
  c.eob = 4;
  // Every value set here is read back below, including the timeout, which must return as 10
  // without the star that mode 2 adds in the file.
  c.customEob = "13";
  c.receiveMode = 2;
  c.timeout = "10";
  c.separateFiles = 1;
  c.skipLines = "(MSG";
  c.eightBits = true;
  Write(dir / "f", FormatDeviceConfig(c));
  DeviceConfig r;
  ASSERT_TRUE(ReadDeviceConfig(dir / "f", r));
  EXPECT_EQ(r.port, 100);
  EXPECT_EQ(r.baudCode, -2);
  EXPECT_EQ(r.tapeCode, 3);
  EXPECT_EQ(r.eob, 4);
  EXPECT_EQ(r.customEob, "13");  // "413" is the custom form, not code 413
  EXPECT_EQ(r.receiveMode, 2);
  EXPECT_EQ(r.timeout, "10");
  EXPECT_EQ(r.separateFiles, 1);
  EXPECT_EQ(r.skipLines, "(MSG");
  EXPECT_TRUE(r.eightBits);
}

TEST(DeviceConfig, DialogReadingRules) {
  TempDir dir;
  auto lines = SplitLines(kDefaultFile);
  lines[8] = "yes";    // lower case is off
  lines[11] = "0";     // check-every 0 shows 5
  lines[24] = "true";  // any case of TRUE is 8 bits
  Write(dir / "f", JoinCrLf(lines));
  DeviceConfig r;
  ASSERT_TRUE(ReadDeviceConfig(dir / "f", r));
  EXPECT_FALSE(r.ignoreBefore);
  EXPECT_EQ(r.hsLoop, "5");
  EXPECT_TRUE(r.eightBits);
  // A port the list cannot show ends the reading: the rest keeps what it had.
  Write(dir / "g", DeviceFile({"COM200", "BAUD 5"}));
  DeviceConfig g;
  // The preset 7 differs from the 5 in the file, so finding 7 afterwards proves that the baud line
  // was not taken over.
  g.baudCode = 7;
  ReadDeviceConfig(dir / "g", g);
  EXPECT_EQ(g.port, 1);
  EXPECT_EQ(g.baudCode, 7);
}

// One case: the opening lines of a settings file, and the check to run on what the reader made of
// them. The other lines come from kDefaultFile.
struct TransferCase {
  std::vector<std::string> first;
  std::function<void(const TransferSettings&)> check;
};

TEST(TransferSettings, LinesAsTheSetUpReadsThem) {
  TempDir dir;
  // The first rows pin the accepted forms of the port and baud lines. A bare 1 or 0 without COM
  // means port 3 or 4, and a number too long for an integer marks the port invalid instead of
  // wrapping round. An unknown code such as BAUD 10 leaves the rate empty.
  std::vector<TransferCase> cases = {
      {{"COM12"}, [](auto& s) { EXPECT_EQ(s.port, 12); }},
      {{"COM123"}, [](auto& s) { EXPECT_EQ(s.port, 123); EXPECT_TRUE(s.portValid); }},
      {{"COM129"}, [](auto& s) { EXPECT_FALSE(s.portValid); }},
      {{"COM99999999999999999999"}, [](auto& s) { EXPECT_FALSE(s.portValid); }},
      {{"1"}, [](auto& s) { EXPECT_EQ(s.port, 3); }},
      {{"0"}, [](auto& s) { EXPECT_EQ(s.port, 4); }},
      {{"COM1", "BAUD 3"}, [](auto& s) { EXPECT_EQ(s.baud, "9600"); }},
      {{"COM1", "1"}, [](auto& s) { EXPECT_EQ(s.baud, "9600"); }},
      {{"COM1", "BAUD 10"}, [](auto& s) { EXPECT_EQ(s.baud, ""); }},
      {{"COM1", "BAUD-2"}, [](auto& s) { EXPECT_EQ(s.baud, "115200"); }},
      {{"COM1", "BAUD 1", " 1"}, [](auto& s) { EXPECT_EQ(s.stopBits, "1.5"); }},
      {{"COM1", "BAUD 3", " 2", " 3", " 1", " 0"},
       [](auto& s) {
         // Tape code 3 with end-of-block choice 0 keeps a plain line feed as the text's line end
         // but puts byte 128 on the line, and the same 128 is looked for on receipt. XOFF becomes
         // 0x93, which is 0x13 with the top bit set (19 + 128 = 147).
         EXPECT_EQ(s.eob, "\n");
         EXPECT_EQ(s.TX_eob, "\x80");
         EXPECT_EQ(s.RX_eob, 128);
         EXPECT_EQ(s.RX_code, 1);
         EXPECT_EQ(s.Xoff_char, '\x93');
         EXPECT_EQ(s.leader, "%\n\n");
       }},
      {{"COM1", "BAUD 3", " 2", " 1", " 2", " 3"},
       [](auto& s) {
         // Tape code 1 sets the top bit of XON, 0x11 to 0x91. The 2 in entry 4 selects RTS/CTS
         // alone, so XON/XOFF is off.
         EXPECT_EQ(s.Xon_char, '\x91');
         EXPECT_TRUE(s.RTShs);
         EXPECT_FALSE(s.Xonhs);
         EXPECT_EQ(s.RX_eob, 13);
       }},
      {{"COM1", "BAUD 3", " 2", " 0", " 1", "4<59>"}, [](auto& s) {
         // The leading 4 selects a custom end of block and <59> gives its character code, a
         // semicolon. On receipt the end is still 10.
         EXPECT_EQ(s.eob, ";");
         EXPECT_EQ(s.RX_eob, 10);
       }},
  };
  for (auto& c : cases) {
    Write(dir / "f", DeviceFile(c.first));
    auto r = ReadTransferSettings(dir / "f");
    EXPECT_FALSE(r.readError) << c.first[0];
    c.check(r.settings);
  }
}

TEST(TransferSettings, DataBitsMakeTheSettingsText) {
  TempDir dir;
  // The first index is the eight-bit flag and the second the tape code. Parity appears only with
  // the flag on and tape code 0 (even) or 1 (odd); for example, True with code 0 gives 9600,E,8,1.
  const char* expected[2][4] = {{",N,8,", ",N,8,", ",N,8,", ",N,8,"},
                                {",E,8,", ",O,8,", ",N,8,", ",N,8,"}};
  for (int bits = 0; bits < 2; ++bits)
    for (int tape = 0; tape < 4; ++tape) {
      auto lines = SplitLines(kDefaultFile);
      lines[1] = "BAUD 3";
      lines[3] = Num(tape);
      lines[24] = bits ? "True" : "False";
      Write(dir / "f", JoinCrLf(lines));
      auto s = ReadTransferSettings(dir / "f").settings;
      EXPECT_EQ(s.SettingsText(), std::string("9600") + expected[bits][tape] + "1");
    }
}

// The first use of a machine: no settings file yet is no error, the defaults serve.
TEST(TransferSettings, MissingFileUsesTheDefaults) {
  TempDir dir;
  auto r = ReadTransferSettings(dir / "none");
  // The streamed text is evaluated only when the check fails, so readError is dereferenced only
  // when it holds something.
  EXPECT_FALSE(r.readError) << *r.readError;
  const auto& s = r.settings;
  EXPECT_EQ(s.port, 1);
  EXPECT_EQ(s.SettingsText(), "9600,N,8,1");
  EXPECT_TRUE(s.Xonhs && s.RTShs);
  EXPECT_EQ(s.eob, "\r\n");
  EXPECT_EQ(s.leader, "%\r\n");
  EXPECT_EQ(s.trailer, "%");
  EXPECT_FALSE(s.title);
}

TEST(TransferSettings, ShortFiles) {
  TempDir dir;
  auto lines = SplitLines(kDefaultFile);
  lines[13] = "(";
  lines[15] = "X";
  lines[17] = " 1 ";
  lines[18] = "20";
  lines[19] = "YES";
  lines[20] = "YES";
  lines[21] = "70000";
  lines[22] = "Y";
  // Dropping entry 24 removes the eight-bit line, yet the fields of the earlier lines must still
  // be read.
  lines.pop_back();  // 24 lines
  Write(dir / "f", JoinCrLf(lines));
  auto s = ReadTransferSettings(dir / "f").settings;
  EXPECT_EQ(s.skipit, "");
  EXPECT_EQ(s.TX_Mask, "");
  EXPECT_EQ(s.RX_Mask, "");
  EXPECT_EQ(s.timeoutSeconds, 3);
  EXPECT_EQ(s.Separate_files, 1);
  EXPECT_EQ(s.Character_delay, 20);
  EXPECT_TRUE(s.Delete_blank_lines);
  EXPECT_TRUE(s.Send_TV_parity);
  // 70000 is cut to the largest 16-bit value.
  EXPECT_EQ(s.Block_delay, 65535);
  // A character delay above zero forces chunks of one byte, although entry 11 still asks for 5.
  EXPECT_EQ(s.ChunkSize(), 1);

  // Three lines are too few to use, and the reader reports this as an error, unlike a file that
  // does not exist.
  lines.resize(3);
  Write(dir / "f", JoinCrLf(lines));
  auto r = ReadTransferSettings(dir / "f");
  EXPECT_TRUE(r.readError);
}

TEST(TransferSettings, FieldLimits) {
  TempDir dir;
  auto lines = SplitLines(kDefaultFile);
  // Zero or negative counts fall back to a default instead of the nearest limit: -4 gives 5, and a
  // timeout of 0 gives 3. Values that are too large are cut to the upper limit.
  lines[11] = "-4";
  lines[14] = "0";
  Write(dir / "f", JoinCrLf(lines));
  auto s = ReadTransferSettings(dir / "f").settings;
  EXPECT_EQ(s.HS_loop, 5);
  EXPECT_EQ(s.timeoutSeconds, 3);
  lines[11] = "99999999";
  // The star means receiving until aborted. The number behind it is still read and limited, so 70
  // becomes 65.
  lines[14] = "*70";
  Write(dir / "f", JoinCrLf(lines));
  s = ReadTransferSettings(dir / "f").settings;
  EXPECT_EQ(s.HS_loop, 32767);
  EXPECT_TRUE(s.RX_until_aborted);
  EXPECT_EQ(s.timeoutSeconds, 65);
}

// Bad content never crashes a reader or makes it hang.
TEST(TransferSettings, SurvivesBadContent) {
  TempDir dir;
  // The fixed seed makes the random bytes the same in every run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::string random(64 * 1024, '\0');
  for (char& c : random) c = static_cast<char>(rng());
  // In order: an empty file, one cut off after three lines, a valid one followed by 10 MiB of line
  // feeds, a single line of 1 MiB of digits, and 64 KiB of random bytes.
  std::vector<std::string> contents = {
      "",
      Lines({"COM1", "BAUD 3", " 2"}),
      std::string(kDefaultFile) + std::string(10 << 20, '\n'),
      std::string(1 << 20, '9'),
      random,
  };
  for (const auto& content : contents) {
    Write(dir / "f", content);
    auto r = ReadTransferSettings(dir / "f");
    EXPECT_LE(r.settings.port, 1 << 30);
    EXPECT_GE(r.settings.HS_loop, 1);
    EXPECT_LE(r.settings.Character_delay, 65535);
    // A new config for each content keeps values from an earlier file out of the range checks.
    DeviceConfig c;
    ReadDeviceConfig(dir / "f", c);
    EXPECT_GE(c.port, 1);
    EXPECT_LE(c.port, 128);
    // This field is kept as text, so its bound is a length and not a number.
    EXPECT_LE(c.hsLoop.size(), kMaxLineBytes);
  }
}

TEST(Machines, RegistrationAndLookup) {
  TempDir dir;
  // The blank line takes no number: Lathe 1 is machine 2. Lookup ignores case but returns the name
  // as the list spells it.
  Write(dir / "Editor IO device list", "MILL 2\r\n\r\nLathe 1\r\n");
  auto found = FindMachine(dir.path(), "Mill 2");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->first, 1);
  EXPECT_EQ(found->second, "MILL 2");
  EXPECT_EQ(FindMachine(dir.path(), "lathe 1")->first, 2);

  // The new machine's own settings file must end up with the same content as this common one.
  Write(dir / "Editor COM port settings", kDefaultFile);
  ASSERT_TRUE(AddMachineName(dir.path(), "Lathe 9"));
  EXPECT_EQ(FindMachine(dir.path(), "Lathe 9")->first, 3);
  EXPECT_EQ(Read(dir / "Editor COM port settings for Lathe 9"), kDefaultFile);

  // A name that climbs out of the folder: one no other program uses, so its absence shows.
  const std::string escape = dir.path().filename().string() + "-escape";
  // Refused are names with a slash or colon, the empty name, the parent folder and the reserved
  // default name in capitals.
  for (const std::string& bad : {"../" + escape, std::string("A:B"), std::string("a/b"), std::string(),
                                std::string(".."), std::string("(DEFAULT)")}) {
    EXPECT_FALSE(AddMachineName(dir.path(), bad)) << bad;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / escape));
  // The two listed machines and Lathe 9 make three, so no refused name was added to the list.
  EXPECT_EQ(ReadDeviceList(dir.path()).size(), 3u);
}

TEST(Text, ValAndLines) {
  // Val skips spaces inside a number and stops at the first character that does not fit, so 1 2x
  // reads as 12. Text without a number gives 0.
  EXPECT_EQ(Val(" 1 2x"), 12);
  EXPECT_EQ(Val("-3.5"), -3.5);
  EXPECT_EQ(Val("abc"), 0);
  // Halves round to the even neighbour: 2.5 goes down to 2 and 3.5 up to 4.
  EXPECT_EQ(ValClamped("2.5", 0, 9), 2);
  EXPECT_EQ(ValClamped("3.5", 0, 9), 4);
  EXPECT_EQ(ValClamped("1e999", 0, 9), 1);
  TempDir dir;
  // The explicit length 10 keeps the NUL byte and the e behind it, which a plain C string would
  // lose. A lone CR does not end a line, and the 5000-character line is cut to kMaxLineBytes
  // without its remainder becoming a line of its own.
  Write(dir / "f", std::string("a\r\nb\nc\rd\0e", 10) + "\n" + std::string(5000, 'x') + "\r\nlast");
  auto l = ReadLines(dir / "f", 10);
  ASSERT_TRUE(l);
  ASSERT_EQ(l->size(), 5u);
  EXPECT_EQ((*l)[2], std::string("c\rd\0e", 5));
  EXPECT_EQ((*l)[3].size(), kMaxLineBytes);
  EXPECT_EQ((*l)[4], "last");
  EXPECT_EQ(ReadLines(dir / "f", 2)->size(), 2u);
}

// A file that cannot be written or read answers with the reason, for the window to show.
TEST(Files, AFailedWriteOrReadGivesItsReason) {
  TempDir dir;
  const auto missing = dir / "no such folder" / "settings";
  std::string cause;
  EXPECT_FALSE(WriteAtomic(missing, "x", &cause));
  EXPECT_FALSE(cause.empty());
  EXPECT_NE(CannotWrite(missing, cause).find(missing.string() + "\n" + cause), std::string::npos);
  // Clearing the text first ensures that what is checked next comes from the next call.
  cause.clear();
  EXPECT_FALSE(ReadAll(dir.path(), 100, &cause));
  EXPECT_EQ(cause, "no file: " + dir.path().string());
  // A file of 200 bytes against a limit of 100 is refused, not cut short. With a limit of 1000 it
  // is returned whole and the reason stays empty.
  Write(dir / "big", std::string(200, 'x'));
  cause.clear();
  EXPECT_FALSE(ReadAll(dir / "big", 100, &cause));
  EXPECT_FALSE(cause.empty());
  cause.clear();
  EXPECT_EQ(ReadAll(dir / "big", 1000, &cause), std::string(200, 'x'));
  EXPECT_TRUE(cause.empty());
}

}  // namespace
}  // namespace dnc
