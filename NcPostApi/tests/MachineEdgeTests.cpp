// Corners of the machine: the return to home inside a sequence, the cycle-parameter warning
// of a read program, subprograms of a program file, cycle codes that select no cycle, tool
// moves and work offsets, and the LinuxCNC program run through LinuxCNC's interpreter.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CodeSystem.h"
#include "Files.h"
#include "MachineFixture.h"
#include "NcPostApi.h"
#include "TestSupport.h"

namespace {

using namespace machinetest;
using namespace testsupport;

std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
    start = end + 1;
  }
  return out;
}

// The line without its line number word.
std::string Unnumbered(const std::string& line) {
  if (line.empty() || line[0] != 'N') return line;
  size_t blank = line.find(' ');
  return blank == std::string::npos ? std::string() : line.substr(blank + 1);
}

// The lines of a text holding a word, without their line numbers.
std::vector<std::string> LinesWith(const std::string& text, const std::string& word) {
  std::vector<std::string> out;
  for (const auto& line : TextLines(text))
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
  std::string head = std::string("@HomePosition") + axis + "\n{\n\t.Description\t= \"Home position " +
                     axis + "\";\n\t.Type\t= \"_FLT_\";\n\t.Value\t= \"";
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
      {"millimetres", "mm", {0, 0, 0}, "Absolute", {"G28 Z100.", "G28 X150. Y-40."}, {150, -40, 100}},
      {"centimetres", "cm", {0, 0, 0}, "Absolute", {"G28 Z100.", "G28 X150. Y-40."}, {15, -4, 10}},
      {"part zero moved", "mm", {1, 2, 5}, "Absolute", {"G28 Z95.", "G28 X149. Y-42."}, {150, -40, 100}},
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
  // subprogram O1 is still the one called.
  for (const std::string& program :
       {std::string(kTwoCalls), Replaced(Replaced(kTwoCalls, "P2", "P1"), "O2", "O1")}) {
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
    for (const auto& line : TextLines(program)) expected.push_back(Unnumbered(line));
    EXPECT_EQ(TextLines(text), expected);
  }
}

}  // namespace
