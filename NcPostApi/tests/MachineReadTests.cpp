// G programs read back into a machine: words, messages, execution, tools and offsets.
#include <gtest/gtest.h>

#include <random>

#include "CodeSystem.h"
#include "Machine.h"
#include "NcPostApi.h"
#include "TestSupport.h"

namespace {

using namespace testsupport;

// Each test starts with a new FANUC system and machine. The error info is cleared before and
// after, because the tests compare the exact number of entries and leftovers would be counted.
class ProgramRead : public ::testing::Test {
 protected:
  void SetUp() override {
    gcClearErrInfo();
    Open("FANUC");
  }
  void TearDown() override {
    // The machine goes first because it was created on the code system; Open keeps the same order.
    gcMachineDispose(m);
    gcGCodeSystemExDispose(system);
    gcClearErrInfo();
  }
  void Open(const char* name) {
    // On the first call, from SetUp, both handles are still null. A later call from a test
    // replaces the machine and system that SetUp made.
    gcMachineDispose(m);
    gcGCodeSystemExDispose(system);
    system = gcGCodeSystemExCreate(name);
    ASSERT_NE(system, nullptr);
    m = gcMachineCreate(system);
    gcMachineReset(m);
  }
  // The words of the main program, line by line, as "name=value" texts.
  std::vector<std::string> Words() {
    // Lines without words are left out, so an index in the result is not a line index of the
    // program.
    std::vector<std::string> out;
    for (CGLine* line = m->MainProgram()->FirstLine(); line; line = line->GetNext()) {
      std::string text;
      for (auto* n = line->GetWords().GetHead(); n; n = n->GetNext())
        text += n->Value()->DisplayText() + ";";
      if (!text.empty()) out.push_back(text);
    }
    return out;
  }
  double Get(const char* name) { return gcMachineGetPropertyDouble(m, name); }

  TraceFolder trace;
  CamFolder cam;
  CGCodeSystem* system = nullptr;
  CGMachine* m = nullptr;
};

TEST_F(ProgramRead, GoldenProgramToolsAndOffsets) {
  std::string golden = ReadText(fs::path(KCAM_TEST_GOLDEN_DIR) / "square-and-holes.FANUC.nc");
  EXPECT_EQ(gcProgramRead(m, golden), 1);
  EXPECT_TRUE(ErrorEntries().empty()) << ::testing::PrintToString(ErrorEntries());
  long count = 0;
  // The two lists run in parallel: tool 1 has mask 8 and tool 2 has mask 1.
  std::vector<long> tools, masks;
  EXPECT_EQ(gcProgramGetToolSet(m, count, tools, masks), 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(tools, (std::vector<long>{1, 2}));
  EXPECT_EQ(masks, (std::vector<long>{8, 1}));
  std::vector<long> offsets;
  EXPECT_EQ(gcProgramGetOffsets(m, count, offsets), 1);
  EXPECT_EQ(offsets, (std::vector<long>{1}));
  // Executed, the machine ends where the program ends.
  EXPECT_EQ(gcProgramExecute(m, nullptr), 1);
  EXPECT_DOUBLE_EQ(Get("@Current_X"), 35);
  EXPECT_DOUBLE_EQ(Get("@Current_Y"), 25);
}

// Spaces between a letter and its number make no difference, and a line number such as N10 yields
// no word. Text in parentheses is skipped, and an unclosed comment swallows the rest of its line,
// so Y9 never becomes a word.
TEST_F(ProgramRead, WordsOfALine) {
  EXPECT_EQ(gcProgramRead(m, "G01X10.5Y-3"), 1);
  auto packed = Words();
  EXPECT_EQ(gcProgramRead(m, "G01 X 10.5 Y -3"), 1);
  EXPECT_EQ(Words(), packed);
  ASSERT_EQ(packed.size(), 1u);
  EXPECT_EQ(packed[0], "#MOV_Linear;@Current_X = 10.500000;@Current_Y = -3.000000;");
  EXPECT_EQ(gcProgramRead(m, "N10 G00 X0"), 1);
  EXPECT_EQ(Words(), (std::vector<std::string>{"#MOV_Rapid;@Current_X = 0.000000;"}));
  EXPECT_EQ(gcProgramRead(m, "G00 X1 (a comment X5) Y2\nG00 X3 (unclosed Y9"), 1);
  EXPECT_EQ(Words(),
            (std::vector<std::string>{"#MOV_Rapid;@Current_X = 1.000000;@Current_Y = 2.000000;",
                                      "#MOV_Rapid;@Current_X = 3.000000;"}));
  EXPECT_TRUE(ErrorEntries().empty());
  // Reading an empty text succeeds and still replaces the program read before it.
  EXPECT_EQ(gcProgramRead(m, ""), 1);
  EXPECT_TRUE(Words().empty());
}

TEST_F(ProgramRead, MessagesForWordsThatCannotBeRead) {
  // Each text must fail with exactly one message. The 400 nines exceed the range of a double
  // (about 1.8e308), and the quoted line is cut to 200 characters: X and 199 nines. 99999999999 is
  // beyond a 32-bit integer.
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"G01 Q5 X1", "Unknown G-Code encountered:\r\nLine: G01 Q5 X1\r\nCode(s): Q5"},
      {"X" + std::string(400, '9'),
       "Float number parameter is required for G-Code:X\r\nLine: X" + std::string(199, '9')},
      {"N99999999999", "Integer parameter is required for G-Code:N\r\nLine: N99999999999"},
  };
  for (const auto& c : cases) {
    gcClearErrInfo();
    EXPECT_EQ(gcProgramRead(m, c.text), 0) << c.text;
    auto errors = ErrorEntries();
    ASSERT_EQ(errors.size(), 1u) << c.text;
    EXPECT_EQ(errors[0], c.message);
  }
  // A failed read still keeps what could be understood: Q5 is dropped, while G01 and X1 stay as
  // words of the line.
  gcClearErrInfo();
  gcProgramRead(m, "G01 Q5 X1");
  EXPECT_EQ(Words(), (std::vector<std::string>{"#MOV_Linear;@Current_X = 1.000000;"}));
}

TEST_F(ProgramRead, NumbersWithoutDecimalPoint) {
  // With two decimals, a number without a point counts hundredths: X105 becomes 105 / 100 = 1.05.
  // A written point switches this off, so X105. stays 105.
  system->Properties.Get("@CanOmitDacimalPoint")->SetInt(1);
  gcSetCodePrecisionMetric(system, "@Current_X", "", 2);
  EXPECT_EQ(gcProgramRead(m, "X105\nX105."), 1);
  EXPECT_EQ(Words(),
            (std::vector<std::string>{"@Current_X = 1.050000;", "@Current_X = 105.000000;"}));
}

TEST_F(ProgramRead, PriorityOrderOfExecution) {
  // Lower priorities run first, equal ones keep their written order, and 0 runs after the others.
  // With {2, 1, 2, 1} the words Y and F run before X and Z, giving 1, 3, 0, 2; with {200, 0} X
  // still runs before Y.
  struct Case {
    std::vector<int> priorities;
    std::vector<int> order;  // word indexes in execution order
  } cases[] = {{{3, 1, 2}, {1, 2, 0}}, {{2, 1, 2, 1}, {1, 3, 0, 2}}, {{200, 0}, {0, 1}}};
  const char* names[] = {"@Current_X", "@Current_Y", "@Current_Z", "@Feed"};
  const char* letters[] = {"X", "Y", "Z", "F"};
  for (const auto& c : cases) {
    std::string text;
    // Word i carries the value i + 1, so three priorities give the line "X1. Y2. Z3. ".
    for (size_t i = 0; i < c.priorities.size(); ++i) {
      system->Priorities.Get(names[i])->Value = c.priorities[i];
      text += std::string(letters[i]) + std::to_string(i + 1) + ". ";
    }
    gcMachineReset(m);
    ASSERT_EQ(gcProgramRead(m, text), 1);
    ASSERT_EQ(gcProgramExecute(m, nullptr), 1);
    // The order is read from the positions of the property names in the executed text. Comparing
    // neighbours is enough to prove the whole order.
    const std::string& executed = m->ExecutedText();
    for (size_t k = 1; k < c.order.size(); ++k)
      EXPECT_LT(executed.find(names[c.order[k - 1]]), executed.find(names[c.order[k]])) << executed;
    // All four names are removed, so no priority from this case reaches the next one.
    for (const char* n : names) system->Priorities.Remove(n);
  }
}

TEST_F(ProgramRead, ProgramEndAndSubprogramCalls) {
  ASSERT_EQ(gcProgramRead(m, "G00 X1.\nM30\nG00 X5.\n"), 1);
  gcProgramExecute(m, nullptr);
  EXPECT_DOUBLE_EQ(Get("@Current_X"), 1) << "nothing after the program end runs";

  gcMachineReset(m);
  ASSERT_EQ(gcProgramRead(m, "M98 P9\n"), 1);
  gcProgramExecute(m, nullptr);
  auto errors = ErrorEntries();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Subprogram not found:9\r\nLine: M98 P9");

  // The program calls itself, so only the nesting limit ends it. Each run adds 1 to X in
  // incremental mode, and the reset makes X start from 0, so the final 8 counts the runs.
  gcMachineReset(m);
  ASSERT_EQ(gcProgramRead(m, "G91 G01 X1.\nM98 P1\n"), 1);
  gcProgramExecute(m, nullptr);
  EXPECT_DOUBLE_EQ(Get("@Current_X"), 8) << "eight nested runs";
}

TEST_F(ProgramRead, ExecutionLeavesTheWordsAsTheyWere) {
  ASSERT_EQ(gcProgramRead(m, "G00 X10. Y20.\nG98 G81 X1. Y1. Z-20. R2.5\nG80\n"), 1);
  auto before = Words();
  // The factor divides and the reference point is then added: Z-20 gives -20 / 10 + 5 = 3, and
  // R2.5 gives 2.5 / 10 + 5 = 5.25.
  gcMachineSetPropertyDouble(m, "@DrawingCoordFactor", 10);
  gcMachineSetReferencePoint(m, 0, 0, 5);
  gcProgramExecute(m, nullptr);
  EXPECT_DOUBLE_EQ(Get("@FinalZBottom"), 3) << "scaled, then moved with the part zero";
  EXPECT_DOUBLE_EQ(Get("@ClearZPlane"), 5.25);
  // A second run must give 1 / 10 = 0.1 again. If the first run had written its scaled values back
  // into the words, this one would scale them twice and end at 0.01.
  gcProgramExecute(m, nullptr);
  EXPECT_DOUBLE_EQ(Get("@Current_X"), 0.1);
  EXPECT_EQ(Words(), before);
}

TEST_F(ProgramRead, LatheSystemsCannotRead) {
  // This replaces the FANUC machine from SetUp; reading is refused with a single message that
  // names the system.
  Open("FANUC-LATHE");
  EXPECT_EQ(gcProgramRead(m, "G00 X1."), 0);
  auto errors = ErrorEntries();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "G programs cannot be read with a lathe code system:FANUC-LATHE");
}

TEST_F(ProgramRead, BadFiles) {
  auto folder = MakeTempFolder("programs");
  EXPECT_EQ(gcProgramLoad(m, (folder / "missing.nc").string()), 0);
  auto errors = ErrorEntries();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Can not find specified g-code program" + (folder / "missing.nc").string());

  // The fixed seed gives the same noise in each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string noise(64 * 1024, '\0');
  for (char& c : noise) c = static_cast<char>(random() % 256);
  WriteText(folder / "noise.nc", noise);
  gcClearErrInfo();
  EXPECT_EQ(gcProgramLoad(m, (folder / "noise.nc").string()), 0);
  for (const auto& e : ErrorEntries()) {
    size_t line = e.find("Line: ");
    if (line == std::string::npos) continue;
    size_t codes = e.find("\r\nCode(s): ", line);
    // The quoted line starts after the six characters of "Line: " and ends at the code list, or at
    // the end of the message if there is none.
    size_t quoted = (codes == std::string::npos ? e.size() : codes) - line - 6;
    EXPECT_LE(quoted, 200u);
  }
  // The return value is not checked: executing whatever was kept from the noise only has to come
  // to an end.
  gcProgramExecute(m, nullptr);

  // Five million unreadable letters in one line must add up to one message, not one for each
  // letter.
  WriteText(folder / "long.nc", "G01 X1. " + std::string(5 * 1024 * 1024, 'Y') + "\n");
  gcClearErrInfo();
  EXPECT_EQ(gcProgramLoad(m, (folder / "long.nc").string()), 0);
  ASSERT_EQ(ErrorEntries().size(), 1u);

  WriteText(folder / "empty.nc", "");
  gcClearErrInfo();
  EXPECT_EQ(gcProgramLoad(m, (folder / "empty.nc").string()), 1);
  EXPECT_TRUE(Words().empty());
  fs::remove_all(folder);
}

}  // namespace

namespace {

// Every run holds ten calls to itself. A limit of eight nested runs alone would still allow 1 + 10
// + ... + 10^7 = 11111111 runs, so execution has to give up by itself and return 0.
TEST_F(ProgramRead, CallsThatMultiplyStop) {
  std::string text = "G91 G01 X1.\n";
  for (int i = 0; i < 10; ++i) text += "M98 P1\n";
  ASSERT_EQ(gcProgramRead(m, text), 1);
  EXPECT_EQ(gcProgramExecute(m, nullptr), 0);
}

}  // namespace
