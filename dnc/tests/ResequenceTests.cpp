/*
 * Runs the renumbering of program text over short inputs with hand-written results, then the text
 * form of its options. Reseq turns the result variant into one string, so a finished program and a
 * refusal are compared in the same way. The table cases start from default options and change what
 * they need; the GOTO, stop and round-trip tests follow with inputs of their own.
 */
#include <gtest/gtest.h>

#include "Resequence.h"
#include "TempDir.h"
#include "Text.h"

namespace dnc {
namespace {

// The "ERROR: " prefix keeps a refusal from being mistaken for program text. The error is looked
// for first, because std::get for the string would throw if the variant held an error.
std::string Reseq(const std::string& in, const ResequenceOptions& o = {}) {
  auto r = Resequence(in, o);
  if (auto* e = std::get_if<ResequenceError>(&r)) return "ERROR: " + e->text;
  return std::get<std::string>(r);
}

TEST(Resequence, Numbering) {
  struct Case {
    std::string in, out;
    // Null means the default options, so the loop tests it before the call; calling an empty
    // std::function throws.
    std::function<void(ResequenceOptions&)> set;
  } cases[] = {
      {"N100 G01 X5\r\nG00 Z1\r\n", "N010 G01 X5\r\nN020 G00 Z1\r\n", nullptr},
      {"N10 G01 X5\r\n", "N010G01 X5\r\n", [](auto& o) { o.addSpace = false; }},
      {"/2N60 G01 X5\r\n", "/2N010 G01 X5\r\n", nullptr},
      {"N100\r\n\r\n", "\r\n\r\n", nullptr},
      {"N100\r\n", "N010 \r\n", [](auto& o) { o.blanks = true; }},
      {"N30 (TOOL 2)\r\n", "(TOOL 2)\r\n", nullptr},
      {"/N40 X5\r\nN50 T0202\r\n", "/X5\r\nN010 T0202\r\n", [](auto& o) { o.tCodes = true; }},
      {"O20 X5\r\n", "O010 X5\r\n", [](auto& o) { o.oSameAsN = true; }},
      {"O20 X5\r\n", "O20 X5\r\n", nullptr},
      {"G01 W5\r\nG01 X5 (W)\r\n", "H010 G01 W5\r\nN020 G01 X5 (W)\r\n", [](auto& o) { o.hWithW = true; }},
      {"A\r\nB\r\nC\r\nD\r\nE\r\n", "N10A\r\nN20B\r\nN30C\r\nN10D\r\nN20E\r\n",
       [](auto& o) { o.maximum = "30"; o.gotos = false; o.leadingZeros = false; o.addSpace = false; }},
      {"A\r\nB\r\n", "N10A\r\nN10B\r\n",
       [](auto& o) { o.maximum = "0"; o.leadingZeros = false; o.addSpace = false; }},
      {"A\r\n", "N.005A\r\n", [](auto& o) { o.start = "5"; o.dynapath = true; o.addSpace = false; o.leadingZeros = false; }},
      {"A\r\n", "N1.234A\r\n", [](auto& o) { o.start = "1234"; o.dynapath = true; o.addSpace = false; }},
      {"A\r\n", "N.010 A\r\n", [](auto& o) { o.dynapath = true; }},
      {"A\r\n", "N0.010 A\r\n", [](auto& o) { o.dynapath = true; o.digits = "4"; }},
      {"%\r\nN5 X1\r\n", "%;\r\nN010 X1;\r\n", [](auto& o) { o.addTo = true; o.addText = ";"; }},
      {"[IF\r\nN5 X1\r\nEND]\r\nN6\r\n", "[IF\r\nX1\r\nEND]\r\nN010 \r\n", [](auto& o) { o.blanks = true; }},
  };
  for (auto& c : cases) {
    // Fresh options for each case keep one setter from leaking into the next. With maximum "30"
    // the numbers run 10, 20, 30 and then start again at 10. With dynapath the number counts
    // thousandths: start "5" gives N.005 and "1234" gives N1.234.
    ResequenceOptions o;
    if (c.set) c.set(o);
    EXPECT_EQ(Reseq(c.in, o), c.out) << c.in;
  }
}

TEST(Resequence, GotoTargets) {
  std::string in = "%\r\nO1000\r\nN100 G00 X0\r\nN110 IF [#1 EQ 1] GOTO 100\r\nN120 M30\r\n%\r\n";
  // N100 becomes N010, so GOTO 100 has to become GOTO 010. The blank after the new target comes
  // with the default spacing; the cases below that clear addSpace have none.
  EXPECT_EQ(Reseq(in),
            "%\r\nO1000\r\nN010 G00 X0\r\nN020 IF [#1 EQ 1] GOTO 010 \r\nN030 M30\r\n%\r\n");
  EXPECT_EQ(Reseq("N1 GOTO 999\r\n"), "ERROR: Cannot resolve GOTO 999\nwith an existing N-number.");
  EXPECT_EQ(Reseq("N1 GOTO 999 X\r\n"), "ERROR: Cannot resolve GOTO 999 \nwith an existing N-number");
  // A target held in a variable can't be looked up, so it stays as written while the line number
  // changes.
  EXPECT_EQ(Reseq("N5 GOTO #1\r\n"), "N010 GOTO #1\r\n");
  // Two GOTOs on one line, new numbers shorter than the old ones.
  ResequenceOptions o;
  o.leadingZeros = false;
  o.addSpace = false;
  EXPECT_EQ(Reseq("N1000 X\r\nN2000 Y\r\nN5 GOTO1000 GOTO2000\r\n", o),
            "N10X\r\nN20Y\r\nN30GOTO10 GOTO20\r\n");
  // A maximum lets numbers repeat, which would make a GOTO target ambiguous, so the two settings
  // together are refused.
  o.maximum = "50";
  EXPECT_EQ(Reseq("N1\r\n", o), "ERROR: Can't set maximum N# when\nresequencing GOTO statements");
}

TEST(Resequence, StopEndsTheRun) {
  // A callback that returns false ends the run with an error whose text is empty; that is what
  // tells a stop from a real failure.
  auto r = Resequence("N1\r\nN2\r\n", {}, [](int) { return false; });
  ASSERT_TRUE(std::holds_alternative<ResequenceError>(r));
  EXPECT_TRUE(std::get<ResequenceError>(r).text.empty());
}

TEST(ResequenceData, RoundTrip) {
  testing::TempDir dir;
  ResequenceOptions o;
  o.tCodes = true;
  o.increment = "5";
  o.start = "100";
  // Scroll 2 and digits "5" belong together: reading yields digits as 7 minus scroll, as the last
  // assertion of this test shows.
  o.scroll = 2;
  o.digits = "5";
  o.addTo = true;
  o.addText = "X";
  o.nCharacter = "O";
  o.dynapath = true;
  testing::Write(dir / "r", FormatResequenceData(o));
  ResequenceOptions back;
  ReadResequenceData(dir / "r", back);
  EXPECT_EQ(FormatResequenceData(back), FormatResequenceData(o));
  // A comma in the add text shifts the following fields.
  o.addText = "A,B";
  testing::Write(dir / "r", FormatResequenceData(o));
  ResequenceOptions shifted;
  ReadResequenceData(dir / "r", shifted);
  EXPECT_EQ(shifted.addText, "A");
  EXPECT_EQ(shifted.nCharacter, "B");
  // Garbage keeps the defaults and never crashes.
  testing::Write(dir / "r", std::string(1 << 20, ','));
  ResequenceOptions junk;
  ReadResequenceData(dir / "r", junk);
  EXPECT_EQ(junk.digits, std::to_string(7 - junk.scroll));
}

}  // namespace
}  // namespace dnc
