/*
 * Drives the four send and receive commands through a scripted host, with the file dialog, the
 * message box and the process launcher replaced by recorders. The fixture gives a test its own
 * settings, temporary folder and sender path, queues a dialog answer, runs a command by its menu
 * path and then reads what was asked, launched, stored or reported. Two tests go around the
 * recording launcher and start real processes, so they depend on the test sender program and on
 * its output file. The queued answer must be in place before the command runs, because the command
 * asks while it runs.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "FileDialogs.h"
#include "Files.h"
#include "MessageSink.h"
#include "NcLinkUtilObj.h"
#include "ProcessLauncher.h"
#include "ScriptedHost.h"
#include "ScopedConfigDir.h"
#include "Settings.h"
#include "Tools.h"

namespace fs = std::filesystem;
using com::Variant;

namespace {

// The position in this array is the command index that RunCommand and the row tables use, so a new
// order here needs the same order there. The ampersands belong to the path that is looked up.
const char* const kPaths[] = {"&CAM|&G-code|&Send from file (RS232)",
                              "&CAM|&G-code|&Receive to file (RS232)",
                              "&CAM|&G-code|Se&nd from file in binary mode (RS232)",
                              "&CAM|&G-code|Re&ceive to file in binary mode (RS232)"};

// One recorded Start call, copied so that it can be checked after the command has returned.
struct Launch {
  std::string program;
  std::vector<std::string> arguments;
  std::string folder;
};

// Takes the place of the real launcher and starts nothing. An empty failure means the program
// started; a text in it is handed back as the reason why it did not.
class RecordingLauncher : public nclink::ProcessLauncher {
 public:
  std::optional<std::string> Start(const std::string& program,
                                   const std::vector<std::string>& arguments,
                                   const std::string& folder) override {
    // The call is recorded before the result is given, so a refused start also counts as a launch.
    // AFailedStartIsReported relies on that when it expects exactly one.
    launches.push_back({program, arguments, folder});
    return failure;
  }
  std::vector<Launch> launches;
  std::optional<std::string> failure;
};

// Sets an environment variable for one test.
class ScopedEnv {
 public:
  // Only the pointer to the name is kept, so the name must outlive the object; the callers here
  // pass string literals.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied into a string before setenv runs, because the memory getenv points
    // to may change with the environment.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  // A variable that was not set before is removed again and not left as an empty string, since
  // getenv tells the two apart.
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class NcLinkUtil : public ::testing::Test {
 protected:
  void SetUp() override {
    nclink::RegisterNcLinkUtil();
    host.Register(nclink::kLinkProgId);
    // The process id and the test name together make the folder unique, so tests that run at the
    // same time in separate processes do not delete each other's files.
    dir = fs::temp_directory_path() /
          ("nclink-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier process with the same id is cleared first, so old files cannot
    // satisfy a check.
    fs::remove_all(dir);
    fs::create_directories(dir);
    answer = (dir / "part 1.txt").string();
    // From here on the commands reach the recorder. A test that wants real processes sets a null
    // launcher again after SetUp.
    nclink::SetLauncher(launcher);
    profile.DeleteEntry(".\\Common", "strGCodeFilePath");
  }
  // The launcher is set for the whole process and not for this fixture, so it has to be put back
  // here or the next test would start with this one's recorder.
  void TearDown() override {
    nclink::SetLauncher(nullptr);
    profile.DeleteEntry(".\\Common", "strGCodeFilePath");
    fs::remove_all(dir);
  }
  // Runs command `index` through its tool with the dialog answering `reply`.
  bool RunCommand(int index, std::optional<std::string> reply) {
    dialogs->QueueAnswer(std::move(reply));
    auto tool = host.App().Tools().Find(kPaths[index]);
    EXPECT_TRUE(tool);
    // A command that was not found has already failed the expectation above; the test then gets
    // false instead of a call through a null pointer.
    return tool && tool->HostTool()->Run(tool);
  }
  std::string Setting() const { return profile.GetString(".\\Common", "strGCodeFilePath"); }

  // Each test keeps its settings to itself: tests run side by side and write the same entry.
  settings::ScopedConfigDir config;
  // Members are built in this order and destroyed in reverse, so the settings folder declared
  // above is in place before the host and the profile exist and is still there when they go.
  host::testing::ScriptedHost host;
  std::shared_ptr<ui::RecordingFileDialogs> dialogs = std::make_shared<ui::RecordingFileDialogs>();
  ui::ScopedFileDialogs scopedDialogs{dialogs};
  std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
  settings::Profile profile{"NcLinkUtil"};
  fs::path dir;
  std::string answer;
  // Points the commands at the test sender. A test may override or unset the variable, since this
  // object's destructor puts back the value from before the fixture.
  ScopedEnv sender{"KCAM_FEEDLINK", STAND_IN_SENDER};
};

// Checks the description in two ways: the raw arrays from GetToolInfo, and the menu texts the host
// made out of them at registration.
TEST_F(NcLinkUtil, DescribesItsFourCommands) {
  nclink::CNcLinkUtilObj obj;
  EXPECT_EQ(obj.ClassID(), "{594F2C3B-B3F3-4802-A1E5-2F89EB89C54A}");
  EXPECT_EQ(obj.Description(), "Kelvor CAM DNC utility");
  Variant names, captions, prompts, tips, enabled, updates;
  ASSERT_EQ(obj.GetToolInfo(names, captions, prompts, tips, enabled, updates), 4);
  auto infos = host::ReadToolInfo(4, names, captions, prompts, tips, enabled, updates);
  const char* const rows[4][3] = {
      {"&Send from file (RS232)", "Send G-code from file to CNC controller (RS232)",
       "Send G-code from file"},
      {"&Receive to file (RS232)", "Receive G-code from CNC controller to file (RS232)",
       "Receive G-code to file"},
      {"Se&nd from file in binary mode (RS232)",
       "Send G-code from file in binary mode to CNC controller (RS232)",
       "Send G-code from file (bin)"},
      {"Re&ceive to file in binary mode (RS232)",
       "Receive G-code from CNC controller to file in binary mode (RS232)",
       "Receive G-code to file (bin)"}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    auto tool = host.App().Tools().Find(kPaths[i]);
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->MenuText(1), rows[i][0]);
    EXPECT_EQ(tool->MenuText(2), rows[i][1]);
    EXPECT_EQ(tool->MenuText(3), rows[i][2]);
    EXPECT_EQ(infos[i].group, "CAMDNC");
    EXPECT_EQ(enabled.At(i, 0).ToI4(), 1);
    EXPECT_EQ(updates.At(i, 0).ToI4(), 1);
    // The two flags start out different, so a call that forced both to the same value would fail
    // one of the checks below.
    bool on = false, checked = true;
    EXPECT_TRUE(obj.UpdateToolStatus(tool, on, checked));
    EXPECT_FALSE(on);
    EXPECT_TRUE(checked);
  }
}

// The sender gets one argument, the job number and the path joined by a bar. Command 2 with the
// usual answer gives "5|" followed by the path of "part 1.txt", and the space in that name must
// not split it. The two binary commands use the text job numbers plus four: 1 becomes 5 and 2
// becomes 6.
TEST_F(NcLinkUtil, EachCommandAsksAndStartsTheSenderWithItsJob) {
  const struct {
    bool save;
    const char* title;
    const char* job;
  } rows[] = {{false, "Send G-code From File ...", "1"},
              {true, "Receive G-code To File ...", "2"},
              {false, "Send G-code From File ...", "5"},
              {true, "Receive G-code To File ...", "6"}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Emptied in each round, so that the size check below counts the launches of this command
    // alone.
    launcher->launches.clear();
    EXPECT_TRUE(RunCommand(i, answer));
    const ui::FileDialogRequest& r = dialogs->Requests().back();
    EXPECT_EQ(r.save, rows[i].save);
    EXPECT_EQ(r.title, rows[i].title);
    EXPECT_EQ(r.defaultExtension, "txt");
    EXPECT_TRUE(r.confirmOverwrite);
    ASSERT_EQ(r.filters.size(), 2u);
    EXPECT_EQ(r.filters[0].first, "G-Code text files(*.txt)");
    EXPECT_EQ(r.filters[1].second, "*.*");
    ASSERT_EQ(launcher->launches.size(), 1u);
    EXPECT_EQ(launcher->launches[0].program, STAND_IN_SENDER);
    EXPECT_EQ(launcher->launches[0].arguments,
              std::vector<std::string>{std::string(rows[i].job) + "|" + answer});
    EXPECT_EQ(fs::path(launcher->launches[0].folder), dir);
  }
  nclink::CNcLinkUtilObj obj;
  // Index 4 is one past the last command. The unchanged number of requests shows that it is
  // refused before a dialog opens.
  size_t asked = dialogs->Requests().size();
  EXPECT_FALSE(obj.RunCommand(4));
  EXPECT_EQ(dialogs->Requests().size(), asked);
}

// The setting starts with a known word, so both a cleared and a rewritten entry would be noticed
// after the four cancelled dialogs.
TEST_F(NcLinkUtil, CancelStartsNothingAndKeepsTheSetting) {
  profile.WriteString(".\\Common", "strGCodeFilePath", "kept");
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(RunCommand(i, std::nullopt));
  EXPECT_TRUE(launcher->launches.empty());
  EXPECT_EQ(Setting(), "kept");
}

TEST_F(NcLinkUtil, StartFolderAndSetting) {
  // Programs are saved in the user's CAM folder, made on first use.
  fs::path data = dir / "user data";
  // The folder name "user data" holds a space on purpose, so that the stored form of the path
  // differs from the real one.
  const fs::path home = data / "CAM";
  {
    ScopedEnv userData("KCAM_DATA_DIR", data.string());
    EXPECT_TRUE(RunCommand(0, answer));
  }
  // Paths compare element by element, and a trailing slash counts as an empty last element, so the
  // slash in "GPrograms/" is part of what is checked.
  EXPECT_EQ(fs::path(dialogs->Requests().back().folder), home / "GPrograms/");
  EXPECT_TRUE(fs::is_directory(home / "GPrograms"));
  std::string expected = (home / "GPrograms/").string();
  // The setting stores spaces as '^', so "user data" is kept as "user^data". The expected text is
  // built by hand here, so the stored form is checked without the help of ReplaceSpace.
  for (char& c : expected)
    if (c == ' ') c = '^';
  EXPECT_EQ(Setting(), expected);

  // A setting that names an existing file opens the dialog in that file's folder with the file
  // preselected. The last check shows that answering with another file does not replace the
  // setting.
  fs::path existing = dir / "old prog.txt";
  std::ofstream(existing) << "G0\n";
  profile.WriteString(".\\Common", "strGCodeFilePath", settings::ReplaceSpace(existing.string()));
  EXPECT_TRUE(RunCommand(1, answer));
  EXPECT_EQ(fs::path(dialogs->Requests().back().folder), dir / "");
  EXPECT_EQ(dialogs->Requests().back().initialName, existing.string());
  EXPECT_EQ(settings::RestoreSpace(Setting()), existing.string());
}

// The bar separates the job number from the path in the sender's argument, so a path that holds
// one is refused with a message before the launcher is called.
TEST_F(NcLinkUtil, APathWithABarIsRefused) {
  auto sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped(sink);
  std::string barred = (dir / "a|b.txt").string();
  EXPECT_FALSE(RunCommand(0, barred));
  EXPECT_TRUE(launcher->launches.empty());
  ASSERT_EQ(sink->Boxes().size(), 1u);
  EXPECT_EQ(sink->Boxes()[0].request.text,
            "The DNC sender cannot take a file whose path holds \"|\":\n" + barred);
  EXPECT_EQ(sink->Boxes()[0].request.title, "Kelvor CAM DNC utility");
}

// Covers two failures: the launcher gives a reason, and the sender's path names no file. Only the
// first reaches the launcher, which is why a single launch is expected at the end although two
// messages were shown.
TEST_F(NcLinkUtil, AFailedStartIsReported) {
  auto sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped(sink);
  launcher->failure = "no permission";
  EXPECT_FALSE(RunCommand(0, answer));
  std::string missing = (dir / "no-sender").string();
  {
    ScopedEnv gone("KCAM_FEEDLINK", missing);
    EXPECT_FALSE(RunCommand(2, answer));
  }
  ASSERT_EQ(sink->Boxes().size(), 2u);
  EXPECT_EQ(sink->Boxes()[0].request.text, std::string("The DNC sender could not be started:\n") +
                                               STAND_IN_SENDER + "\nno permission");
  EXPECT_EQ(sink->Boxes()[0].request.icon, ui::Icon::Error);
  // Searching backwards from position 0 can only match at the start, so this is a test for a
  // prefix; the reason that follows the path is left open.
  EXPECT_EQ(sink->Boxes()[1].request.text.rfind(
                "The DNC sender could not be started:\n" + missing + "\n", 0),
            0u);
  EXPECT_EQ(sink->Boxes()[1].request.title, "Kelvor CAM DNC utility");
  EXPECT_FALSE(Setting().empty());
  ASSERT_EQ(launcher->launches.size(), 1u);
}

TEST_F(NcLinkUtil, TheRealLauncherStartsTheSenderDetachedWithOneArgument) {
  // A null launcher brings the real one back, so this test starts a process. The output path
  // travels to it through the environment it inherits.
  nclink::SetLauncher(nullptr);
  fs::path out = dir / "stand-in.txt";
  ScopedEnv where("NCLINK_STAND_IN_OUT", out.string());
  // A descriptor of ours without close-on-exec must not reach the sender either.
  int leaked = ::open("/dev/null", O_RDONLY);
  auto begin = std::chrono::steady_clock::now();
  dialogs->QueueAnswer(answer);
  EXPECT_TRUE(host.Run(kPaths[0]));
  // The test sender sleeps two seconds before it ends, so a run that waited for it could not
  // finish within 1.5 seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(1500));
  ::close(leaked);
  // Waits at most 100 times 50 milliseconds, about five seconds. The sender writes to a temporary
  // name and renames it at the end, so once the file exists its text is complete.
  for (int i = 0; i < 100 && !fs::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::ifstream f(out);
  std::stringstream text;
  text << f.rdbuf();
  // The count leaves out the program name. Descriptors 0, 1 and 2 alone prove that the one opened
  // above was not inherited.
  EXPECT_EQ(text.str(), "argc 1\narg 1|" + answer + "\ncwd " + dir.string() + "\nfds 0 1 2\n");
}

// The three cases are a file without execute permission, a program that does not exist, and a good
// program with a working folder that does not exist. The reason must come back to the caller in
// the system's own words.
TEST_F(NcLinkUtil, TheRealLauncherReportsWhyAProgramDidNotStart) {
  fs::path plain = dir / "not-a-program.txt";
  std::ofstream(plain) << "text";
  struct Case {
    std::string program, folder, reason;
  } cases[] = {
      {plain.string(), dir.string(), "Permission denied"},
      {(dir / "missing").string(), dir.string(), "No such file or directory"},
      {STAND_IN_SENDER, (dir / "no-such-folder").string(), "No such file or directory"},
  };
  // This local object hides the fixture's recorder of the same name, so the calls below really try
  // to start a process.
  nclink::ProcessLauncher launcher;
  for (const auto& c : cases) {
    auto failure = launcher.Start(c.program, {"x"}, c.folder);
    ASSERT_TRUE(failure.has_value()) << c.program;
    EXPECT_EQ(*failure, c.reason) << c.program;
  }
}

TEST_F(NcLinkUtil, ButtonPicturesAreStripsOfFourCellsRegisteredWithTheHost) {
  nclink::CNcLinkUtilObj obj;
  for (bool large : {false, true}) {
    auto picture = obj.GetPicture(large, false);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->cell, large ? 24 : 16);
    auto file = host.App().Windows().FindPictureImage(picture->component, picture->resource);
    ASSERT_TRUE(file.has_value()) << large;
    // The PNG header holds the width and height: four cells side by side.
    std::string bytes = files::ReadFile(*file);
    ASSERT_GT(bytes.size(), 24u);
    // Reads a big-endian 32-bit number. The cast to uint8_t comes first because a plain char may
    // be negative, and its sign bits would spill into the higher bytes.
    auto word = [&](size_t at) {
      return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
             (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
    };
    // A PNG starts with an 8-byte signature, a 4-byte length and a 4-byte chunk type, which puts
    // the width at byte 16 and the height at byte 20. The large strip is 96 by 24 and the small
    // one 64 by 16.
    EXPECT_EQ(word(16), uint32_t(4 * picture->cell));
    EXPECT_EQ(word(20), uint32_t(picture->cell));
  }
}

TEST_F(NcLinkUtil, WithoutTheVariableTheBuiltSenderIsFound) {
  // Removes the value the fixture has set; the fixture's own guard still restores the earlier
  // environment afterwards.
  unsetenv("KCAM_FEEDLINK");
  EXPECT_EQ(nclink::FindSender(), FEEDLINK_BUILT);
  EXPECT_TRUE(fs::exists(nclink::FindSender()));
}

}  // namespace
