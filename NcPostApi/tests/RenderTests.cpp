// Code words and sequences rendered into numbered lines with a colour class per character.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "CodeSystem.h"
#include "Command.h"
#include "NcPostApi.h"
#include "Program.h"
#include "TestSupport.h"
#include "Text.h"

namespace {

using namespace testsupport;

class FormatTest : public ::testing::Test {
 protected:
  // Formats one word without a program around it. The unit system matters because a code can have
  // different precisions for metric and inch.
  std::string Word(CGCodeSystem* cs, const char* name, double x, const char* units = "M") {
    CGCommand w(name);
    w.Value.Name = name;
    w.Value.SetReal(x);
    w.UnitSystem = units;
    std::string text;
    w.Format(*cs, text);
    return text;
  }
  std::string IntWord(CGCodeSystem* cs, const char* name, int32_t n) {
    CGCommand w(name);
    w.Value.Name = name;
    w.Value.SetInt(n);
    std::string text;
    w.Format(*cs, text);
    return text;
  }
  TraceFolder trace;
  CamFolder cam;
};

// Numbers are written as printf's "%.*f" writes them (trailing zeros then dropped), for
// every precision and whatever the value: ties of the binary value included.
TEST_F(FormatTest, FixedNotationMatchesPrintfForAnyValue) {
  CGCodeSystem* cs = gcGCodeSystemExCreate("FANUC");
  ASSERT_NE(cs, nullptr);
  // With 0 the decimal point is always written, which the expected text below relies on.
  cs->Properties.Get("@CanOmitDacimalPoint")->SetInt(0);
  // With no decimals printf writes no point, so one is added. Otherwise trailing zeros go but the
  // point stays: 2.500 becomes "X2.5" and 2.000 becomes "X2.".
  auto expected = [](double x, int n) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", n, x);
    std::string v = buf;
    if (v.find('.') == std::string::npos) return "X" + v + ".";
    while (v.back() == '0') v.pop_back();
    return "X" + v;
  };
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> any(-5000, 5000);
  for (int n : {0, 1, 3, 4, 6, 9, 12, 16}) {
    gcSetCodePrecisionMetric(cs, "@Current_X", "", n);
    // These are the edge values: both zeros, the exact tie 2.5 at no decimals, numbers with more
    // digits than a double holds, and the smallest positive double.
    std::vector<double> values = {0.0, -0.0, 0.0005, -0.0005, 2.5, 0.125, 1e15, -1e16, 123456.7895,
                                  1.0 / 3, 1e-9, 5e-324};
    for (int i = 0; i < 3000; ++i) {
      double x = any(rng);
      values.push_back(x);
      // Multiples of 0.0005 fall on or beside a tie at three decimals, where only the exact binary
      // value tells whether to round up or down.
      values.push_back(std::round(x * 2000) / 2000);  // halves of the last digit
      values.push_back(std::round(x * 1000) / 1000);
    }
    for (double x : values) ASSERT_EQ(Word(cs, "@Current_X", x), expected(x, n)) << x << " n " << n;
  }
  gcGCodeSystemExDispose(cs);
}

TEST_F(FormatTest, NumbersDecimalPointAndSign) {
  CGCodeSystem* cs = gcGCodeSystemExCreate("FANUC");
  ASSERT_NE(cs, nullptr);
  gcSetCodePrecisionMetric(cs, "@Current_X", "", 4);
  // At precision 4, omitting the point scales by 10000: 0.5 gives 5000. A value very close to a
  // whole number is written with a point instead: 0.9999995 gives "X1.", while 0.9999989 is too
  // far off and rounds to 10000. The sign survives rounding to zero, as in "X-0.".
  struct Case {
    int omit;  // -1: the property is not declared
    bool plus;
    double x;
    const char* text;
  } cases[] = {{0, false, 1.5, "X1.5"},       {0, false, 2.0, "X2."},          {0, false, 0.0, "X0."},
               {0, false, -0.00001, "X-0."},  {0, false, 12.34567, "X12.3457"}, {1, false, 0.5, "X5000"},
               {1, false, -0.25, "X-2500"},   {1, false, 0.00004, "X0"},        {1, false, 0.9999995, "X1."},
               {1, false, 0.9999989, "X10000"}, {1, true, 0.5, "X+5000"},       {0, true, 1.25, "X+1.25"},
               {0, true, -1.25, "X-1.25"},    {-1, false, 0.5, "X0.5"}};
  for (const auto& c : cases) {
    // The removed property behaves like 0. This case stands last, so the FANUC words after the
    // loop are also formatted without it.
    if (c.omit < 0)
      cs->Properties.Remove("@CanOmitDacimalPoint");
    else
      cs->Properties.Get("@CanOmitDacimalPoint")->SetInt(c.omit);
    gcSetCodeAlwaysPlus(cs, "@Current_X", "", c.plus);
    EXPECT_EQ(Word(cs, "@Current_X", c.x), c.text) << c.x << " omit " << c.omit;
  }
  // The feed has one decimal in metric and two in inch, so the same value gives 12.3 and 12.35.
  EXPECT_EQ(Word(cs, "@Feed", 12.345), "F12.3");
  EXPECT_EQ(Word(cs, "@Feed", 12.345, "In"), "F12.35");
  EXPECT_EQ(Word(cs, "@Current_Y", 12.5), "Y12.5");
  EXPECT_EQ(IntWord(cs, "@PrepToolNumber", 3), "T3");
  CGCommand unknown("#NoSuchCode");
  // Formatting an unknown code must fail and also empty the text passed in, hence the leftover
  // "x".
  std::string text = "x";
  EXPECT_FALSE(unknown.Format(*cs, text));
  EXPECT_EQ(text, "");
  gcGCodeSystemExDispose(cs);

  CGCodeSystem* lathe = gcGCodeSystemExCreate("FANUC-LATHE");
  ASSERT_NE(lathe, nullptr);
  // On the lathe this coordinate goes out as an X word with twice the value, 2 * 12.5 = 25. The
  // tool number is padded to two digits and written twice.
  EXPECT_EQ(Word(lathe, "@Current_Y", 12.5), "X25.");
  EXPECT_EQ(IntWord(lathe, "@PrepToolNumber", 3), "T0303");
  EXPECT_EQ(IntWord(lathe, "@PrepToolNumber", 12), "T1212");
  gcGCodeSystemExDispose(lathe);
}

TEST(CommandTest, LongChainIsFreedWithoutRecursion) {
  auto* first = new CGCommand("a");
  CGCommand* last = first;
  // A destructor that deleted Next recursively would nest 200001 calls deep and could exhaust the
  // stack.
  for (int i = 0; i < 200000; ++i) last = last->Next = new CGCommand("b");
  // Counted after the chain is built, so the difference is exactly what the delete frees.
  long before = CJabber::LiveCount();
  delete first;
  EXPECT_EQ(CJabber::LiveCount(), before - 200001 * 2);  // each word and its value count
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cs = static_cast<CGCodeSystemEx*>(gcGCodeSystemExCreate("FANUC"));
    ASSERT_NE(cs, nullptr);
    cs->CopySystemProperties(map);
    map.Get("@Dimensioning")->SetString("Absolute");
    map.Get("@DrawingCoordFactor")->SetReal(1);
    map.Get("@ProgramCoordFactor")->SetReal(1);
    // Only values set after this point count as changed, so the words a test expects come from its
    // own settings.
    map.ClearChanged();
    program.SetCodeSystem(cs);
    program.SetPropertyMap(&map);
  }
  void TearDown() override {
    // The program still refers to the code system and the map, so it is emptied before the system
    // is disposed of.
    program.Clear();
    CGCodeSystem* handle = cs;
    gcGCodeSystemExDispose(handle);
  }
  std::string Text(std::vector<int32_t>* colours = nullptr) {
    std::string text;
    program.TextOfLines(nullptr, nullptr, text, colours, false);
    return text;
  }
  void Set(const char* name, double x) { map.Get(name)->SetReal(x); }

  TraceFolder trace;
  CamFolder cam;
  CGCodeSystemEx* cs = nullptr;
  // Declared before the program, which keeps a pointer to it: members are destroyed in reverse
  // order, so the map outlives the program.
  CGPropertyMap map;
  CGProgram program;
};

TEST_F(RenderTest, ModalWordsAndCoordinates) {
  // The second block changes only Y. Modal coordinates leave out the unchanged X and Z, and modal
  // G codes leave out the repeated G01; switching either off brings those words back.
  struct Case {
    bool modalCoordinates, modalGCodes;
    const char* text;
  } cases[] = {{true, true, "N10 G01 X10. F250.\r\nN20 Y5.\r\n"},
               {true, false, "N10 G01 X10. F250.\r\nN20 G01 Y5.\r\n"},
               {false, true, "N10 G01 X10. Y0. Z0. F250.\r\nN20 X10. Y5. Z0.\r\n"}};
  for (const auto& c : cases) {
    program.Clear();
    // The previous case ended in linear motion. Going back to rapid before the flags are cleared
    // makes the later switch to linear a real change, so G01 is written again.
    map.Get("@Moving")->SetString("Rapid");
    Set("@Current_X", 0);
    Set("@Current_Y", 0);
    Set("@Feed", 0);
    map.ClearChanged();
    program.SetOptions(true, c.modalCoordinates, c.modalGCodes, true, 10);
    map.Get("@Moving")->SetString("Linear");
    Set("@Current_X", 10);
    Set("@Feed", 250);
    ASSERT_TRUE(program.RenderSequence("$MOV_Linear", map));
    // Clears the flags of the first block, so that X10 and F250 do not count as changed in the
    // second.
    cs->ClearSequenceFlags("$MOV_Linear", map);
    Set("@Current_Y", 5);
    program.RenderSequence("$MOV_Linear", map);
    std::vector<int32_t> colours;
    std::string text = Text(&colours);
    EXPECT_EQ(text, c.text);
    // Every character has a colour entry, the line ends included.
    EXPECT_EQ(colours.size(), text.size());
  }
  EXPECT_FALSE(program.RenderSequence("$Nope", map));
}

TEST_F(RenderTest, UnusedLineNumberIsGivenBack) {
  program.SetOptions(true, true, true, true, 10);
  // The empty line had taken number 10. The next sequence has to start with N10 again, not N20.
  program.RenderSequence("$MOV_Rapid", map);  // nothing changed: the line stays empty
  Set("@Current_X", 10);
  map.Get("@Feed")->SetReal(250);
  program.RenderSequence("$MOV_Linear", map);
  EXPECT_EQ(Text(), "N10 G01 X10. F250.\r\n");
}

TEST_F(RenderTest, CommentsAreUpperCaseOneLineEachAndCannotEndEarly) {
  program.SetOptions(true, true, true, true, 10);
  program.AddCommentText("Drill (HSS)\nsecond");
  // A closing bracket inside the text would end the comment and leave G0 Z-50 to run as code.
  // Brackets therefore become spaces, and the trailing carriage return adds no character.
  program.AddCommentText("X) G0 Z-50 (\r");
  EXPECT_EQ(Text(), "( DRILL  HSS  )\r\n( SECOND )\r\n( X  G0 Z-50   )\r\n");
  program.Clear();
  program.AddCommentText("D10 flat end mill");
  std::vector<int32_t> colours;
  EXPECT_EQ(Text(&colours), "( D10 FLAT END MILL )\r\n");
  // The comment line has 21 characters in the comment colour; the two zeros belong to the line
  // end.
  std::vector<int32_t> expected(21, CC_Comment);
  expected.push_back(0);
  expected.push_back(0);
  EXPECT_EQ(colours, expected);
}

TEST_F(RenderTest, WorkOffsetsAndReferencePointShiftAbsoluteWords) {
  program.SetOptions(true, true, true, true, 10);
  Set("@CoordOffset_X", 1e-6);
  Set("@Current_X", 10);
  map.Get("@Moving")->SetString("Linear");
  program.RenderSequence("$MOV_Linear", map);
  EXPECT_EQ(map.Get("@Current_X")->PreviousReal, 10.0);  // an offset of exactly 1e-6 is not applied
  program.Clear();
  program.SetOptions(true, true, true, true, 10);
  // Here the reference point is subtracted, the reverse of what reading a program does: Z is -20 -
  // 5 = -25 and R is 2.5 - 5 = -2.5.
  Set("@ReferencePoint_Z", 5);
  map.Get("@Moving")->SetString("DC");
  Set("@Current_X", 1);
  Set("@Current_Y", 2);
  Set("@FinalZBottom", -20);
  Set("@ClearZPlane", 2.5);
  map.Get("@Current_FCReturn_Act")->SetString("#ReturnToInitialInFC");
  // Set by hand so that G98 is written whether or not the string above differs from the value held
  // before.
  map.Get("@Current_FCReturn_Act")->Changed = true;
  program.RenderSequence("$MOV_DC", map);
  EXPECT_EQ(Text(), "N10 G98 G81 X1. Y2. Z-25. R-2.5\r\n");
  EXPECT_DOUBLE_EQ(map.Get("@FinalZBottom")->RealValue, -20);  // the machine keeps its own value
}

TEST_F(RenderTest, ProgramBeginWritesModalStateAndUnitsFollowTheCodes) {
  program.SetOptions(true, true, true, true, 5);
  map.Get("@MainProgramComment")->SetString("Bracket 7");
  // The inch setting puts G20 into the opening line, and the program's units follow it. The lines
  // before that one take no number, so numbering starts at the step, N5.
  map.Get("@Current_Input_System_Act")->SetString("#Input_Inch");
  program.RenderSequence("$ProgramBegin", map);
  EXPECT_EQ(Text(), "%\r\nO1 ( BRACKET 7 )\r\nN5 G17 G20 G40 G49 G80 G90 G94\r\n");
  EXPECT_EQ(program.Units(), "In");
}

TEST_F(RenderTest, IncrementalDimensioningWritesIncrementsAndKeepsFullValues) {
  program.SetOptions(true, true, true, true, 10);
  map.Get("@Dimensioning")->SetString("Incremental");
  Set("@Current_X", 10);
  // This makes 10 the position that the increment is measured from: 15 - 10 gives X5., while Y
  // goes from 0 to -2.5.
  map.ClearChanged();
  Set("@Current_X", 15);
  Set("@Current_Y", -2.5);
  map.Get("@Moving")->SetString("Linear");
  program.RenderSequence("$MOV_Linear", map);
  EXPECT_EQ(Text(), "N10 G01 X5. Y-2.5\r\n");
  EXPECT_DOUBLE_EQ(map.Get("@Current_X")->RealValue, 15);
  // The previous value moves to the full 15 as well, so a next increment would start there and not
  // at the written 5.
  EXPECT_DOUBLE_EQ(map.Get("@Current_X")->PreviousReal, 15);
  std::vector<int32_t> colours;
  // The space after a word takes that word's colour: four entries for "N10 ", four for "G01 ",
  // nine for "X5. Y-2.5", then two for the line end.
  Text(&colours);
  // The line number is a fresh word without a colour class.
  EXPECT_EQ(colours, (std::vector<int32_t>{0, 0, 0, 0, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 4, 4, 4, 0, 0}));
}

TEST_F(RenderTest, LatheReturnHomeUsesTheHomePosition) {
  CGCodeSystem* handle = gcGCodeSystemExCreate("FANUC-LATHE");
  auto* lathe = static_cast<CGCodeSystemEx*>(handle);
  ASSERT_NE(lathe, nullptr);
  CGPropertyMap m;
  lathe->CopySystemProperties(m);
  m.Get("@DrawingCoordFactor")->SetReal(1);
  m.Get("@Dimensioning")->SetString("Absolute");
  m.ClearChanged();
  CGProgram p;
  p.SetCodeSystem(lathe);
  p.SetPropertyMap(&m);
  p.SetOptions(true, true, true, true, 10);
  // The test sets no position itself, so X200. and Z100. come from the lathe system.
  p.RenderSequence("$ToolUnload", m);
  std::string text;
  p.TextOfLines(nullptr, nullptr, text, nullptr, false);
  EXPECT_EQ(text, "N10 M05 M09\r\nN20 G28 X200. Z100.\r\n");
  p.Clear();
  gcGCodeSystemExDispose(handle);
}

TEST(ProgramTest, DeletingAHundredThousandLinesDoesNotRecurse) {
  auto* program = new CGProgram;
  for (int i = 0; i < 100000; ++i) {
    program->AddRawText("L");
    program->NewLine();
  }
  // Each round ends by opening a new line, so one empty line remains after the last. Indexes start
  // at 0, which makes the last one 100000.
  EXPECT_EQ(program->LineCount(), 100001);
  EXPECT_EQ(program->LastLine()->GetIndex(), 100000);
  delete program;
}

TEST(ProgramTest, LineNumbersAndEmptyLines) {
  CGProgram program;
  // A step of 0 turns numbering off, so AddLineNumber must not leave a numbered line behind.
  program.SetOptions(true, true, true, true, 0);
  program.AddLineNumber();
  // The program may still have no line at all here, so the pointer is tested first.
  EXPECT_FALSE(program.LastLine() && program.LastLine()->IsNumbered());
  program.SetOptions(true, true, true, true, 10);
  program.NewNumberedLine();
  EXPECT_TRUE(program.LastLine()->IsNumbered());
  EXPECT_TRUE(program.LastLine()->IsEmpty());
  EXPECT_EQ(program.LastLine()->GetLineNumber(), 10);
  program.NewNumberedLine();  // the empty line is reused and its number given back
  EXPECT_EQ(program.LastLine()->GetLineNumber(), 10);
  EXPECT_EQ(program.LineCount(), 1);
}

}  // namespace
