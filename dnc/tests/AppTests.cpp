// The Feedlink_lite program run as a subprocess, for the events that end it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <future>
#include <thread>

#include "Device.h"
#include "Pty.h"
#include "TempDir.h"

namespace dnc {
namespace {

using namespace std::chrono_literals;
using testing::Read;
using testing::TempDir;
using testing::Write;

class Program {
 public:
  Program(const std::filesystem::path& config, const std::string& arg, const std::filesystem::path& log) {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("KCAM_CONFIG_DIR", config.c_str(), 1);
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(fd, 2);
      ::execl(FEEDLINK_EXE, FEEDLINK_EXE, arg.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~Program() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // The exit status, or -1 when the program still runs after `limit`.
  int Wait(std::chrono::milliseconds limit = 30s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (status_ < 0 && std::chrono::steady_clock::now() < end) {
      int st = 0;
      if (::waitpid(pid_, &st, WNOHANG) == pid_) status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
      else std::this_thread::sleep_for(20ms);
    }
    return status_;
  }
  // Whether the program opened `device` (a link to a terminal) within `limit`. Once the
  // port is open, what the peer writes waits in the terminal for the program to read.
  bool WaitForPort(const std::filesystem::path& device, std::chrono::milliseconds limit = 30s) {
    const std::filesystem::path target = std::filesystem::canonical(device);
    const std::filesystem::path fds = "/proc/" + std::to_string(pid_) + "/fd";
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (Holds(fds, target)) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
  void Kill() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    status_ = 137;
  }

 private:
  static bool Holds(const std::filesystem::path& fds, const std::filesystem::path& target) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(fds, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code gone;
      if (std::filesystem::read_symlink(it->path(), gone) == target) return true;
    }
    return false;
  }

  pid_t pid_ = -1;
  int status_ = -1;
};

class AppTest : public ::testing::Test {
 protected:
  AppTest() : pty(dir.path()) {
    std::filesystem::create_directories(user);
    pty.MapTo(user);
    config.baudCode = 3;
    config.receiveMode = 1;
    config.timeout = "2";
  }
  void Save() { Write(user / "Editor COM port settings", FormatDeviceConfig(config)); }
  std::string Log() { return Read(dir / "log"); }

  TempDir dir;
  std::filesystem::path cfg = dir / "cfg";
  std::filesystem::path user = dir / "cfg" / "dnc";
  testing::PtyPair pty;
  DeviceConfig config;
};

TEST_F(AppTest, SendEndsTheProgramWithStatusZero) {
  Save();
  Write(dir / "part 1.nc", "N10G0X1\r\nM30\r\n");
  Program p(cfg, "1|" + (dir / "part 1.nc").string(), dir / "log");
  std::string early = pty.Read(1, 1500ms);
  pty.Write("\x11");
  std::string got = early + pty.Read(18, 10s);
  EXPECT_EQ(got.size(), 18u);
  EXPECT_EQ(p.Wait(), 0) << Log();
  EXPECT_FALSE(std::filesystem::exists(user / "scratchpad data 5"));
  EXPECT_EQ(Read(user / "Feedlink Lite settings"), " 0\r\n(default)\r\n");
}

TEST_F(AppTest, MissingFileEndsWithStatusOne) {
  Save();
  Program p(cfg, "1|" + (dir / "none.nc").string(), dir / "log");
  EXPECT_EQ(p.Wait(), 1);
  EXPECT_NE(Log().find("File " + (dir / "none.nc").string() + " does not exist"), std::string::npos);
}

TEST_F(AppTest, ReceiveIntoANewFile) {
  config.tapeCode = 2;
  config.eightBits = true;
  Save();
  Program p(cfg, "2|" + (dir / "new.nc").string(), dir / "log");
  ASSERT_TRUE(p.WaitForPort(pty.A())) << Log();
  pty.Write("%\r\nN10G0\r\nM30\r\n%");
  EXPECT_EQ(p.Wait(), 0) << Log();
  EXPECT_EQ(Read(dir / "new.nc"), "N10G0\r\nM30\r\n");
}

TEST_F(AppTest, SecondCopyIsRefusedAndAStaleLockIsTakenOver) {
  config.tapeCode = 2;
  Save();
  Program first(cfg, "2|" + (dir / "a.nc").string(), dir / "log");
  // The port opens after the lock is taken.
  ASSERT_TRUE(first.WaitForPort(pty.A())) << Log();
  Program second(cfg, "1|" + (dir / "a.nc").string(), dir / "log2");
  EXPECT_EQ(second.Wait(), 1);
  EXPECT_NE(Read(dir / "log2").find("Feedlink Lite is currently busy.\nTry sending your file later."),
            std::string::npos);
  pty.Write("%\r\nN1\r\n%");
  EXPECT_EQ(first.Wait(), 0) << Log();
  EXPECT_EQ(Read(dir / "a.nc"), "N1\r\n");

  Program killed(cfg, "2|" + (dir / "b.nc").string(), dir / "log3");
  ASSERT_TRUE(killed.WaitForPort(pty.A())) << Read(dir / "log3");
  killed.Kill();
  // The killed copy leaves its terminal in exclusive use, which on a pseudo-terminal lasts
  // while socat holds the other side (a real port is freed as the copy ends): the next copy
  // finds the line on a fresh pair, as after plugging the adapter in again. Only root could
  // open the old one.
  const std::filesystem::path again = dir / "again";
  std::filesystem::create_directories(again);
  testing::PtyPair line(again);
  line.MapTo(user);
  Program next(cfg, "2|" + (dir / "b.nc").string(), dir / "log4");
  ASSERT_TRUE(next.WaitForPort(line.A())) << Read(dir / "log4");
  line.Write("%\r\nN2\r\n%");
  EXPECT_EQ(next.Wait(), 0) << Read(dir / "log4");
  EXPECT_EQ(Read(dir / "b.nc"), "N2\r\n");
}

// The send stops ten seconds after the driver's queue last moved; filling the queue
// before that takes a few seconds more, and several times more under the sanitizers,
// whose instrumented writes are slow.
#if defined(__SANITIZE_ADDRESS__)
constexpr auto kSendStopsWithin = 45s;
#else
constexpr auto kSendStopsWithin = 16s;
#endif

TEST_F(AppTest, APeerThatNeverReadsStopsTheSend) {
  Save();
  std::string program;
  while (program.size() < (1 << 20)) program += "N" + std::to_string(program.size()) + "G01X1.2345Y6.789\r\n";
  Write(dir / "big.nc", program);
  Program p(cfg, "1|" + (dir / "big.nc").string(), dir / "log");
  ASSERT_TRUE(p.WaitForPort(pty.A())) << Log();
  pty.Write("\x11");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(p.Wait(kSendStopsWithin + 10s), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kSendStopsWithin);
  EXPECT_NE(Log().find("The port accepts no data."), std::string::npos) << Log();
  EXPECT_EQ(Read(dir / "big.nc"), program);
}

TEST_F(AppTest, ComPortErrorEndsWithStatusOne) {
  config.port = 9;
  Save();
  Write(user / "serial ports", "COM9=" + (dir / "nothing").string() + "\r\n");
  Write(dir / "p.nc", "N1\r\n");
  Program p(cfg, "1|" + (dir / "p.nc").string(), dir / "log");
  EXPECT_EQ(p.Wait(), 1);
  EXPECT_NE(Log().find("COM9 port is not available\nSelect a different COM port"), std::string::npos);
}

}  // namespace
}  // namespace dnc
