// Corners of the machine: the return to home inside a sequence, the cycle-parameter warning
// of a read program, subprograms of a program file, cycle codes that select no cycle, tool
// moves and work offsets, and the LinuxCNC program run through LinuxCNC's interpreter.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "CodeSystem.h"
#include "Files.h"
#include "MachineFixture.h"
#include "NcPostApi.h"
#include "RunProgram.h"
#include "TestSupport.h"

namespace {

using namespace machinetest;
using namespace testsupport;

// The line without its line number word.
std::string Unnumbered(const std::string& line) {
  if (line.empty() || line[0] != 'N') return line;
  size_t blank = line.find(' ');
  return blank == std::string::npos ? std::string() : line.substr(blank + 1);
}

// The lines of a text holding a word, without their line numbers.
std::vector<std::string> LinesWith(const std::string& text, const std::string& word) {
  std::vector<std::string> out;
  for (const auto& line : Lines(text))
    if (line.find(word) != std::string::npos) out.push_back(Unnumbered(line));
  return out;
}

class MachineEdges : public ::testing::Test {
 protected:
  void SetUp() override { gcClearErrInfo(); }
  void TearDown() override {
    Close();
    gcClearErrInfo();
  }
  CGMachine* Open(const char* name) {
    Close();
    system = gcGCodeSystemExCreate(name);
    EXPECT_NE(system, nullptr) << name;
    machine = gcMachineCreate(system);
    gcMachineReset(machine);
    return machine;
  }
  void Close() {
    gcMachineDispose(machine);
    gcGCodeSystemExDispose(system);
    system = nullptr;
  }
  double Get(const char* name) { return gcMachineGetPropertyDouble(machine, name); }

  TraceFolder trace;
  CamFolder cam;
  CGCodeSystem* system = nullptr;
  CGMachine* machine = nullptr;
};

// ---- the return to home inside a sequence ----

std::pair<std::string, std::string> HomeValue(const char* axis, const char* value) {
  std::string head = std::string("@HomePosition") + axis +
                     "\n{\n\t.Description\t= \"Home position " + axis +
                     "\";\n\t.Type\t= \"_FLT_\";\n\t.Value\t= \"";
  return {head + "0.0000\"", head + value + "\""};
}

TEST_F(MachineEdges, ReturnHomeWritesTheHomePositionAndStaysThere) {
  FixtureSystem(cam, "FANUC", "HOMEFANUC",
                {{"[CodeMap]\n", "[CodeMap]\nG28\t\t,#ReturnHome\t\t,\t\t,.0|.0\t\t,\n"},
                 {"#CoolantOff, #LineFeed, @LineNumber, #EndProgram",
                  "#CoolantOff, #LineFeed, @LineNumber, #ReturnHome, @Current_Z, #LineFeed, "
                  "@LineNumber, #ReturnHome, @Current_X, @Current_Y, #LineFeed, @LineNumber, "
                  "#EndProgram"},
                 HomeValue("X", "150.0000"),
                 HomeValue("Y", "-40.0000")});
  struct Case {
    const char* name;
    const char* unit;
    Pt reference;
    const char* dimensioning;
    std::vector<std::string> lines;
    Pt position;  // in drawing units
  } cases[] = {
      {"millimetres",
       "mm",
       {0, 0, 0},
       "Absolute",
       {"G28 Z100.", "G28 X150. Y-40."},
       {150, -40, 100}},
      {"centimetres", "cm", {0, 0, 0}, "Absolute", {"G28 Z100.", "G28 X150. Y-40."}, {15, -4, 10}},
      {"part zero moved",
       "mm",
       {1, 2, 5},
       "Absolute",
       {"G28 Z95.", "G28 X149. Y-42."},
       {150, -40, 100}},
      {"incremental", "mm", {0, 0, 0}, "Incremental", {"G28 Z0.", "G28 X0. Y0."}, {150, -40, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Job job(c.unit);
    job.AddPart();
    job.AddToolSet({{1, "D10 flat end mill"}});
    auto square = job.Square();
    Generator gen(Open("HOMEFANUC"));
    gen.Begin(true, 1234, "Home", c.reference);
    gcSetMachineDimensioning(machine, c.dimensioning);
    ASSERT_EQ(gen.Add(square), 1) << ::testing::PrintToString(ErrorEntries());
    gen.End();
    EXPECT_EQ(LinesWith(gen.text, "G28"), c.lines) << gen.text;
    EXPECT_DOUBLE_EQ(Get("@Current_X"), c.position.x);
    EXPECT_DOUBLE_EQ(Get("@Current_Y"), c.position.y);
    EXPECT_DOUBLE_EQ(Get("@Current_Z"), c.position.z);
    EXPECT_TRUE(ErrorEntries().empty());
  }
}

TEST_F(MachineEdges, ReturnHomeOfAReadProgram) {
  FixtureSystem(cam, "FANUC", "HOMEFANUC",
                {{"[CodeMap]\n", "[CodeMap]\nG28\t\t,#ReturnHome\t\t,\t\t,.0|.0\t\t,\n"},
                 HomeValue("X", "150.0000"),
                 HomeValue("Y", "-40.0000")});
  Open("HOMEFANUC");
  gcMachineSetPropertyDouble(machine, "@DrawingCoordFactor", 10);
  gcMachineSetReferencePoint(machine, 1, 2, 3);
  ASSERT_EQ(gcProgramRead(machine, "G00 X10. Y10. Z10.\nG28 Z0.\n"), 1);
  ASSERT_EQ(gcProgramExecute(machine, nullptr), 1);
  // The words after the return take the home position; the others stay.
  EXPECT_DOUBLE_EQ(Get("@Current_X"), 2);
  EXPECT_DOUBLE_EQ(Get("@Current_Y"), 3);
  EXPECT_DOUBLE_EQ(Get("@Current_Z"), 10);
  ASSERT_EQ(gcProgramRead(machine, "G28 X5. Y5.\n"), 1);
  ASSERT_EQ(gcProgramExecute(machine, nullptr), 1);
  EXPECT_DOUBLE_EQ(Get("@Current_X"), 15);
  EXPECT_DOUBLE_EQ(Get("@Current_Y"), -4);
  EXPECT_DOUBLE_EQ(Get("@Current_Z"), 10);
  EXPECT_NE(machine->ExecutedText().find("#ReturnHome"), std::string::npos);
  // A drawing factor of 0 set from outside counts as 1 rather than sending the tool to infinity.
  gcMachineSetPropertyDouble(machine, "@DrawingCoordFactor", 0);
  ASSERT_EQ(gcProgramExecute(machine, nullptr), 1);
  EXPECT_DOUBLE_EQ(Get("@Current_X"), 150);
}

// ---- the cycle-parameter warning of a read program ----

const std::string kCycleWarning =
    "Warning: Please, check whether you included the code in the cycle parameters list for "
    "current system.";

TEST_F(MachineEdges, WordOutsideTheCycleParametersIsAWarning) {
  Open("FANUC");
  struct Case {
    std::string program;
    int result;
    std::vector<std::string> errors;
  } cases[] = {
      {"G98 G81 X15. Y25. Z-20. R2.5 S1200",
       1,
       {kCycleWarning + "\r\nLine: G98 G81 X15. Y25. Z-20. R2.5 S1200\r\nCode(s): S"}},
      {"G98 G81 X15. Y25. Z-20. R2.5\nN20 X35. S900 H2\nG80\nS1000",
       1,
       {kCycleWarning + "\r\nLine: N20 X35. S900 H2\r\nCode(s): S, H"}},
      {"G98 G81 X15. Y25. Z-20. R2.5 F150.", 1, {}},
      {"G98 G81 X15. W5 S1200",
       0,
       {"Unknown G-Code encountered:\r\nLine: G98 G81 X15. W5 S1200\r\nCode(s): W5",
        kCycleWarning + "\r\nLine: G98 G81 X15. W5 S1200\r\nCode(s): S"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    gcClearErrInfo();
    EXPECT_EQ(gcProgramRead(machine, c.program), c.result);
    EXPECT_EQ(ErrorEntries(), c.errors);
  }
}

// ---- subprograms of a program file ----

// A main program that calls its incremental subprogram twice, as the machine writes it.
const char* const kTwoCalls =
    "%\nO1234\nN10 G17 G21 G90\nN20 T1 M06\nN30 G00 X0. Y0. Z20.\nN40 M98 P2\nN50 G90\n"
    "N60 G00 X60. Y0. Z20.\nN70 M98 P2\nN80 G90\nN90 M30\nO2\nN10 G91\nN20 G00 Z-18.\n"
    "N30 G01 Z-4. F100.\nN40 X10. F300.\nN50 G00 Z22.\nN60 M99\n%\n";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

TEST_F(MachineEdges, SubprogramOfTheFileRunsOncePerCall) {
  // The main program's number comes from the options (1 here), not from the file: a
  // subprogram O1 is still the one called. A line number may come before the program number.
  for (const std::string& program :
       {std::string(kTwoCalls), Replaced(Replaced(kTwoCalls, "P2", "P1"), "O2", "O1"),
        Replaced(kTwoCalls, "\nO2\n", "\nN5 O2\n")}) {
    SCOPED_TRACE(program);
    Open("FANUC");
    gcClearErrInfo();
    ASSERT_EQ(gcProgramRead(machine, program), 1) << ::testing::PrintToString(ErrorEntries());
    EXPECT_EQ(gcProgramExecute(machine, nullptr), 1);
    EXPECT_TRUE(ErrorEntries().empty()) << ::testing::PrintToString(ErrorEntries());
    EXPECT_DOUBLE_EQ(Get("@Current_X"), 70);
    EXPECT_DOUBLE_EQ(Get("@Current_Y"), 0);
    EXPECT_DOUBLE_EQ(Get("@Current_Z"), 20);
    const std::string& executed = machine->ExecutedText();
    size_t ends = 0;
    for (size_t at = executed.find("#SubprogramEnd"); at != std::string::npos;
         at = executed.find("#SubprogramEnd", at + 1))
      ++ends;
    EXPECT_EQ(ends, 2u) << executed;
    long count = 0;
    std::vector<long> tools, masks;
    EXPECT_EQ(gcProgramGetToolSet(machine, count, tools, masks), 1);
    EXPECT_EQ(tools, (std::vector<long>{1}));
    // The text of the read program is the file again, the subprogram after the main program
    // (line numbers are the writer's business).
    std::string text;
    std::vector<ENGCOLOR> colours;
    ASSERT_EQ(gcProgramGetGCodeAfterMarker(machine, nullptr, text, colours), 1);
    std::vector<std::string> expected;
    for (const auto& line : Lines(program)) expected.push_back(Unnumbered(line));
    EXPECT_EQ(Lines(text), expected);
  }
}

// ---- cycle codes that select no cycle, tool moves and work offsets ----

// The text that one more block set adds.
std::string Added(Generator& gen, const CAMBlockSetPtr& bs, int expected = 1) {
  size_t before = gen.text.size();
  EXPECT_EQ(gen.Add(bs), expected) << ::testing::PrintToString(ErrorEntries());
  return gen.text.substr(before);
}

TEST_F(MachineEdges, DrillingCodeWithoutCycleLeavesTheMoveKind) {
  // "G85" is a boring code: a drilling operation with it selects no cycle and is written as
  // the moves of its toolpath, after a milling operation and after a drilling cycle alike.
  struct Case {
    const char* name;
    bool afterCycle;
    std::vector<std::string> lines;  // the added lines from the operation's comment on
  } cases[] = {
      {"after milling",
       false,
       {"Z2.5", "G01 Z-20.", "G00 Z2.5", "X35.", "G01 Z-20.", "G00 Z2.5", "Z20."}},
      // The drilling cycle before ended with its toolpath's climb to the rapid plane, in Z
      // alone: the tool crosses from there.
      {"after a drilling cycle",
       true,
       {"X15.", "Z2.5", "G01 Z-20.", "G00 Z2.5", "X35.", "G01 Z-20.", "G00 Z2.5", "Z20."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Job job;
    job.AddPart();
    job.AddToolSet({{1, "D10 flat end mill"}, {2, "D6 twist drill"}});
    auto before = c.afterCycle ? job.Holes("G81") : job.Square();
    auto holes = job.Holes("G85");
    Generator gen(Open("FANUC"));
    gen.Begin();
    ASSERT_EQ(gen.Add(before), 1);
    const std::string kind = gcMachineGetPropertyString(machine, "@Moving");
    std::string added = Added(gen, holes);
    auto lines = Lines(added);
    auto from = std::find(lines.begin(), lines.end(), "( DRILLING )");
    ASSERT_NE(from, lines.end()) << added;
    std::vector<std::string> moves;
    for (auto it = from + 1; it != lines.end(); ++it) moves.push_back(Unnumbered(*it));
    EXPECT_EQ(moves, c.lines) << kind << "\n" << gen.text;
    gen.End();
    EXPECT_TRUE(ErrorEntries().empty());
  }
}

CAMBlockSetPtr ToolMove(Job& job, const char* type, double feed, const char* offset) {
  auto bs = job.AddOperation({{"OperationType", Variant(type)},
                              {"OperationGroupName", Variant("Away")},
                              {"OperationNumber", Variant(int32_t{3})},
                              {"ToolNumber", Variant(int32_t{1})},
                              {"Speed", Variant(int32_t{3000})},
                              {"Feed", Variant(feed)},
                              {"CAM_OperationWorkCoordOffset", Variant(offset)}});
  Job::Line(bs, kYellow, {0, -5, 20}, {80, 10, 20});
  Job::Line(bs, kYellow, {80, 10, 20}, {80, 10, 50});
  return bs;
}

TEST_F(MachineEdges, ToolMoveWritesNoFeedLine) {
  struct Case {
    const char* name;
    const char* type;
    double feed;
    const char* offset;
    std::vector<std::string> lines;  // the words of the added lines, without comments
  } cases[] = {
      {"same feed", "ToolMoving", 400, "#CoordinateOffset1", {"X80. Y10.", "Z50."}},
      {"changed feed", "ToolMoving", 999, "#CoordinateOffset1", {"X80. Y10.", "Z50."}},
      {"changed offset", "ToolMoving", 999, "#CoordinateOffset2", {"G55", "X70. Y-10.", "Z50."}},
      // Only the exact type name leaves the feed out.
      {"other spelling", "ToolMove", 999, "#CoordinateOffset1", {"F999.", "X80. Y10.", "Z50."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Job job;
    job.AddPart();
    auto ts = job.AddToolSet({{1, "D10 flat end mill"}});
    ts->SetPropertyByName("#CoordinateOffset2", Variant("10 20 0"));
    auto square = job.Square();
    auto away = ToolMove(job, c.type, c.feed, c.offset);
    Generator gen(Open("FANUC"));
    gen.Begin();
    ASSERT_EQ(gen.Add(square), 1);
    std::vector<std::string> words;
    for (const auto& line : Lines(Added(gen, away)))
      if (!line.empty() && line[0] != '(') words.push_back(Unnumbered(line));
    EXPECT_EQ(words, c.lines);
    // The feed of the tool move is still to be written by the next operation that cuts.
    EXPECT_NE(Added(gen, job.Square()).find("F400."), std::string::npos);
  }
}

// A feed no control can run fails the block set with its entry; the program text keeps
// nothing of it. The engines refuse such values first; this is the machine's own guard for
// block sets that reach it another way (a read program, an older drawing, another caller).
TEST_F(MachineEdges, FeedsNoControlTakesFailTheBlockSet) {
  struct Case {
    const char* name;
    double feed;
    const char* says;
  } cases[] = {
      {"negative feed", -400, "F-400 is negative"},
      {"feed of 1e308", 1e308, "does not fit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gcClearErrInfo();
    Job job;
    job.AddPart();
    job.AddToolSet({{1, "D10 flat end mill"}});
    auto square = job.Square();
    auto away = ToolMove(job, "ToolMove", c.feed, "#CoordinateOffset1");
    Generator gen(Open("FANUC"));
    gen.Begin();
    ASSERT_EQ(gen.Add(square), 1);
    EXPECT_NE(gen.Add(away), 1);
    auto errors = ErrorEntries();
    ASSERT_FALSE(errors.empty());
    bool named = false;
    for (const auto& e : errors) named = named || e.find(c.says) != std::string::npos;
    EXPECT_TRUE(named) << errors.front();
    EXPECT_EQ(gen.text.find("F-"), std::string::npos) << gen.text;
  }
}

TEST_F(MachineEdges, OnlyTheWorkOffsetChanges) {
  Job job;
  job.AddPart();
  auto ts = job.AddToolSet({{1, "D10 flat end mill"}});
  ts->SetPropertyByName("#CoordinateOffset2", Variant("10 20 0"));
  auto first = job.Square();
  auto second = job.Square(1, "#CoordinateOffset2");
  Generator gen(Open("FANUC"));
  gen.Begin();
  ASSERT_EQ(gen.Add(first), 1);
  // The offset word on a line of its own, no tool change, no feed line; the tool is where
  // the first square left it, and every later position is shifted by the offset.
  std::vector<std::string> lines;
  for (const auto& line : Lines(Added(gen, second))) lines.push_back(Unnumbered(line));
  EXPECT_EQ(lines,
            (std::vector<std::string>{"G55", "( MILLING )", "Z2.5", "G01 Z-5. F100.", "X40. F400.",
                                      "G03 X45. Y-20. J5.", "G01 Y30.", "G03 X40. Y35. I-5.",
                                      "G01 X-10.", "G03 X-15. Y30. J-5.", "G01 Y-20.",
                                      "G03 X-10. Y-25. I5.", "G01 Z2.5", "G00 Z20."}));
  EXPECT_DOUBLE_EQ(Get("@CoordOffset_X"), 10);
}

// ---- the LinuxCNC program in LinuxCNC's interpreter ----

TEST(LinuxCncInterpreter, GoldenProgramIsReadToTheEnd) {
  if (!testrun::OnPath("rs274")) {
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  const std::string program =
      ReadText(fs::path(KCAM_TEST_GOLDEN_DIR) / "square-and-holes.LINUXCNC.ngc");
  ASSERT_FALSE(program.empty());
  fs::path dir = MakeTempFolder("rs274");
  files::WriteFileAtomic(dir / "job.ngc", program);
  files::WriteFileAtomic(dir / "tools.tbl", "T1 P1 D10 ;flat end mill\nT2 P2 D6 ;twist drill\n");
  const testrun::Result rs274 =
      testrun::RunRs274(dir, {"-g", "-t", "tools.tbl", "job.ngc", "canon.txt"});
  std::string canon = ReadText(dir / "canon.txt");
  std::string out = rs274.out + rs274.err;
  EXPECT_EQ(rs274.status, 0) << out;
  EXPECT_EQ(out.find("rror"), std::string::npos) << out;
  // Every numbered line reached the interpreter (it stops at the first line it cannot
  // read), every comment was passed on, and the program ran to its end.
  size_t comments = 0;
  for (const auto& line : Lines(program)) {
    if (line.rfind("N", 0) == 0) {
      std::string number = line.substr(0, line.find(' '));
      EXPECT_NE(canon.find(" " + number + " "), std::string::npos) << number << "\n" << canon;
    } else if (line.rfind("(", 0) == 0) {
      ++comments;
    }
  }
  size_t passed = 0;
  for (size_t at = canon.find("COMMENT(\""); at != std::string::npos;
       at = canon.find("COMMENT(\"", at + 1))
    if (canon.compare(at + 9, 12, "interpreter:") != 0) ++passed;
  EXPECT_EQ(passed, comments) << canon;
  for (const char* call : {"CHANGE_TOOL(1)", "CHANGE_TOOL(2)", "PROGRAM_END()"})
    EXPECT_NE(canon.find(call), std::string::npos) << call << "\n" << canon;
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
