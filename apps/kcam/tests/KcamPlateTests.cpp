// kcam gcode on the shipped example: the golden programs for FANUC and LINUXCNC, and the
// LINUXCNC program through LinuxCNC's RS-274/NGC interpreter.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>

#include "Files.h"
#include "KcamRun.h"

namespace {

using namespace kcamtest;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The line numbers run N10, N20, N30... with none repeated or missing, so no line was lost
// or doubled where the generator's pieces meet.
void ExpectNumberedByTens(const std::string& program) {
  static const std::regex number(R"(^N(\d+) )", std::regex::multiline);
  int expected = 10, lines = 0;
  for (auto it = std::sregex_iterator(program.begin(), program.end(), number);
       it != std::sregex_iterator(); ++it, expected += 10, ++lines)
    ASSERT_EQ(std::stoi((*it)[1]), expected) << "after " << lines << " numbered lines";
  EXPECT_GT(lines, 20);
}

TEST(KcamPlate, FanucProgramToStandardOutputIsTheGoldenOne) {
  fs::path plate = Source("examples/plate.kcd");
  std::string before = files::ReadFile(plate);
  Result r = Kcam("gcode " + Quote(plate));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, files::ReadFile(Source("apps/kcam/tests/golden/plate-FANUC.nc")))
      << "rewrite the golden file with kcam gcode examples/plate.kcd when the change is meant";
  ExpectNumberedByTens(r.out);
  EXPECT_EQ(files::ReadFile(plate), before);
}

// Runs the interpreter in batch mode over the program with a table of tools (the plate
// example's by default); returns its canonical output, and its messages in `messages`.
std::string RunRs274(
    const fs::path& program, std::string& messages, int& status,
    const std::string& table = "T1 P1 D10 ;flat end mill\nT2 P2 D6 ;flat end mill\n") {
  fs::path dir = Scratch() / "rs274";
  fs::create_directories(dir);
  files::WriteFileAtomic(dir / "tools.tbl", table);
  const testrun::Result rs274 =
      testrun::RunRs274(dir, {"-g", "-t", "tools.tbl", program.string(), "canon.txt"});
  status = rs274.status;
  messages = rs274.out + rs274.err;
  return files::ReadFile(dir / "canon.txt");
}

TEST(KcamPlate, LinuxCncProgramIsTheGoldenOneAndRunsInTheInterpreter) {
  fs::path plate = Source("examples/plate.kcd");
  std::string before = files::ReadFile(plate);
  fs::path out = Scratch() / "plate.ngc";
  Result r = Kcam("gcode " + Quote(plate) + " --control LINUXCNC -o " + Quote(out));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  std::string program = files::ReadFile(out);
  EXPECT_EQ(program, files::ReadFile(Source("apps/kcam/tests/golden/plate-LINUXCNC.ngc")));
  EXPECT_EQ(files::ReadFile(plate), before);

  if (!testrun::OnPath("rs274")) {
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  std::string messages;
  int status = -1;
  std::string canon = RunRs274(out, messages, status);
  EXPECT_EQ(status, 0) << messages;
  EXPECT_EQ(messages.find("rror"), std::string::npos) << messages;
  // Both tools of the example are changed in, and the end is reached.
  EXPECT_EQ(Count(program, "M06"), 2u);
  EXPECT_EQ(Count(canon, "CHANGE_TOOL("), 2u) << canon;
  EXPECT_NE(canon.find("PROGRAM_END"), std::string::npos) << canon;
}

// The lathe example: the turning operation recomputed and written for FANUC-LATHE and for
// LINUXCNC-LATHE, the latter read back by rs274 with a user's tool table of tools 1 to 20.
TEST(KcamShaft, FanucLatheProgramIsTheGoldenOne) {
  fs::path shaft = Source("examples/shaft.kcd");
  std::string before = files::ReadFile(shaft);
  Result r = Kcam("gcode " + Quote(shaft) + " --control FANUC-LATHE");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, files::ReadFile(Source("apps/kcam/tests/golden/shaft-FANUC-LATHE.nc")))
      << "rewrite the golden file with kcam gcode examples/shaft.kcd --control FANUC-LATHE when "
         "the change is meant";
  ExpectNumberedByTens(r.out);
  EXPECT_EQ(files::ReadFile(shaft), before);
  // The final pass, without its line numbers (FANUC-LATHE ends its lines with CR LF).
  static const std::regex numbers(R"((^|\n)N\d+ )");
  std::string plain = r.out;
  plain.erase(std::remove(plain.begin(), plain.end(), '\r'), plain.end());
  plain = std::regex_replace(plain, numbers, "$1");
  EXPECT_NE(plain.find("X31.6\nG01 Z100.\nZ40.8\nX50.\nX55.8\nG00 Z102.9\nX51. Z101.\n"),
            std::string::npos)
      << plain;
  // The semi-finish and finish passes carry their own feeds.
  EXPECT_EQ(Count(r.out, "F80."), 1u);
  EXPECT_EQ(Count(r.out, "F60."), 1u);
  // The groove plunges in pecks from the turned stock; its finish passes run at F50.
  EXPECT_NE(plain.find("( GROOVING )\nZ60.6\nX34.\nG01 X31.067\nG00 X35.067\n"), std::string::npos)
      << plain;
  EXPECT_NE(plain.find("G01 X30.\nX24.8 F50.\n"), std::string::npos) << plain;
  // The thread's six passes are thread moves; only the first states the lead, and the
  // drilling after them states its feed again.
  EXPECT_EQ(Count(plain, "G32 Z72."), 6u);
  EXPECT_EQ(Count(plain, "G32 Z72. F1.5\n"), 1u);
  EXPECT_NE(plain.find("F115.\n( LATHE DRILLING )"), std::string::npos) << plain;
}

TEST(KcamShaft, LinuxCncLatheProgramIsTheGoldenOneAndRunsInTheInterpreter) {
  fs::path shaft = Source("examples/shaft.kcd");
  fs::path out = Scratch() / "shaft.ngc";
  Result r = Kcam("gcode " + Quote(shaft) + " --control LINUXCNC-LATHE -o " + Quote(out));
  ASSERT_EQ(r.status, 0) << r.err;
  std::string program = files::ReadFile(out);
  EXPECT_EQ(program, files::ReadFile(Source("apps/kcam/tests/golden/shaft-LINUXCNC-LATHE.ngc")));
  if (!testrun::OnPath("rs274")) {
    if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";
    GTEST_SKIP() << "rs274 is not installed";
  }
  std::string table;
  for (int t = 1; t <= 20; ++t)
    table += "T" + std::to_string(t) + " P" + std::to_string(t) + " D0.8 ;lathe tool\n";
  std::string messages;
  int status = -1;
  std::string canon = RunRs274(out, messages, status, table);
  EXPECT_EQ(status, 0) << messages;
  EXPECT_EQ(messages.find("rror"), std::string::npos) << messages;
  EXPECT_NE(canon.find("CHANGE_TOOL(1)"), std::string::npos) << canon;
  EXPECT_NE(canon.find("CHANGE_TOOL(2)"), std::string::npos) << canon;
  // The thread, the drill and the part-off blade.
  for (const char* change : {"CHANGE_TOOL(3)", "CHANGE_TOOL(4)", "CHANGE_TOOL(5)"})
    EXPECT_NE(canon.find(change), std::string::npos) << canon;
  // Every thread pass is a spindle-synchronised move with its lead.
  EXPECT_EQ(Count(program, "G33 Z72. K1.5"), 6u);
  EXPECT_NE(canon.find("PROGRAM_END"), std::string::npos) << canon;
}

}  // namespace
