// A program run from a test gets its arguments, folder and environment as they are, whatever
// letters a path holds, and its output and exit status come back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "RunProgram.h"

namespace {

namespace fs = std::filesystem;

// A folder named as a user may name one, removed when the test ends.
struct Folder {
  fs::path path;
  Folder() {
    path = fs::temp_directory_path() /
           ("Fräsen und Drehen (Werkstatt) 'a' $HOME `x` \"q\" " + std::to_string(::getpid()));
    fs::create_directories(path);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

TEST(RunProgram, ArgumentsFolderAndEnvironmentReachTheProgramAsTheyAre) {
  Folder folder;
  const std::string odd = (folder.path / "a;b|c&d>e*f?").string();
  testrun::Options options;
  options.workingDir = folder.path;
  options.env = {"KCAM_RUN_TEST=x y $PATH", "PATH=/usr/bin:/bin"};
  const testrun::Result r = testrun::Run(
      {"sh", "-c", "printf '%s\\n' \"$1\" \"$PWD\" \"$KCAM_RUN_TEST\"; echo said >&2; exit 3", "sh",
       odd},
      options);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, odd + "\n" + folder.path.string() + "\nx y $PATH\n");
  EXPECT_EQ(r.err, "said\n");
}

TEST(RunProgram, OutputGoesWhereItIsSent) {
  Folder folder;
  testrun::Options together;
  together.errorsToOutput = true;
  const testrun::Result both = testrun::Run({"sh", "-c", "echo one; echo two >&2"}, together);
  EXPECT_EQ(both.out, "one\ntwo\n");
  EXPECT_EQ(both.err, "");
  testrun::Options toFile;
  toFile.output = folder.path / "out (1).txt";
  const testrun::Result filed = testrun::Run({"echo", "kept"}, toFile);
  EXPECT_EQ(filed.status, 0);
  EXPECT_EQ(filed.out, "");
  std::ifstream in(toFile.output);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "kept");
  // Standard input is empty unless a file is given.
  EXPECT_EQ(testrun::Run({"cat"}).out, "");
}

TEST(RunProgram, AProgramThatCannotStartOrIsKilledHasNoExitStatus) {
  const testrun::Result missing = testrun::Run({"kcam-no-such-program"});
  EXPECT_EQ(missing.status, -1);
  EXPECT_NE(missing.err.find("kcam-no-such-program"), std::string::npos) << missing.err;
  EXPECT_EQ(testrun::Run({"sh", "-c", "kill -9 $$"}).status, -1);
  EXPECT_TRUE(testrun::OnPath("sh"));
  EXPECT_FALSE(testrun::OnPath("kcam-no-such-program"));
}

// Two runs under one lock take turns: the second starts after the first has ended.
TEST(RunProgram, RunsUnderOneLockTakeTurns) {
  Folder folder;
  const fs::path lock = folder.path / "turns.lock", log = folder.path / "log";
  const std::string script = "echo start >>\"$1\"; sleep 0.3; echo end >>\"$1\"";
  std::thread first([&] { testrun::RunLocked(lock, {"sh", "-c", script, "sh", log.string()}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  testrun::RunLocked(lock, {"sh", "-c", script, "sh", log.string()});
  first.join();
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "start\nend\nstart\nend\n");
}

// The interpreter's tool table lives in a file of its home folder; suites of one user with
// other lock files (another TMPDIR, another clone) ran it at once and read each other's
// tools ("Requested tool 4 not found in the tool table"). Each run keeps it in its own folder.
TEST(RunProgram, TheInterpretersToolTableStaysInItsOwnFolder) {
  if (!testrun::OnPath("rs274")) GTEST_SKIP() << "rs274 is not installed";
  Folder folder;
  std::ofstream(folder.path / "tools.tbl") << "T4 P4 D6 ;flat end mill\n";
  std::ofstream(folder.path / "p.ngc") << "T4 M6\nG0 X1\nM2\n";
  const testrun::Result run =
      testrun::RunRs274(folder.path, {"-g", "-t", "tools.tbl", "p.ngc", "canon.txt"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(fs::exists(folder.path / ".tool.mmap"));
}

TEST(RunProgram, WordsReadBackWhatQuoteWrote) {
  const std::vector<std::string> words{
      "gcode", "/home/a b/Fräsen (1)/it's.kcd", "", "$HOME", "a\\b", "\"x\""};
  std::string line;
  for (const std::string& w : words) line += testrun::Quote(w) + " ";
  EXPECT_EQ(testrun::Words(line), words);
  EXPECT_EQ(testrun::Words("  info  'a b'c \"d \\\" e\" f\\ g "),
            (std::vector<std::string>{"info", "a bc", "d \" e", "f g"}));
  EXPECT_TRUE(testrun::Words("   ").empty());
}

}  // namespace
