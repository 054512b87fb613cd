// Transfers over a real pseudo-terminal pair made by socat.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <future>
#include <thread>

#include "Device.h"
#include "EventWait.h"
#include "MessageSink.h"
#include "Pty.h"
#include "Sender.h"
#include "TempDir.h"

namespace dnc {
namespace {

using namespace std::chrono_literals;
using testing::Read;
using testing::TempDir;
using testing::Write;

// Takes ints because values above 0x7F in a braced list of char would be a narrowing error. The
// string keeps its length even when a byte is zero.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += static_cast<char>(v);
  return s;
}

// Qt keeps references to argc and argv for the life of the application, so they are static like
// the object itself. Repeated calls return the same instance.
QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "dnc-tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// Runs the event loop until `done` or the limit.
void RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
  // Nothing tells the caller whether the condition or the limit ended the wait, so a test has to
  // check the resulting state afterwards.
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < end) testing::WaitForEvents();
}

// Gives each test its own folder, a line mapped to COM1, a device configuration and a sink that
// records message boxes. Tests change config first, then call MakeSender, set the file name and
// start: StartTransfer(0) sends and returns when the send is over, while StartTransfer(1) returns
// at once and needs the event loop to run.
class SerialTest : public ::testing::Test {
 protected:
  SerialTest() : pty(dir.path()) {
    App();
    folder = dir / "user";
    // The folder has to exist before MapTo writes its "serial ports" file there.
    std::filesystem::create_directory(folder);
    pty.MapTo(folder);
    config.baudCode = 3;  // 9600
    config.receiveMode = 1;
    config.timeout = "2";
  }

  // The configuration reaches the sender through this file in the user folder, so a change to
  // config has no effect until it is saved.
  void SaveConfig() { Write(folder / "Editor COM port settings", FormatDeviceConfig(config)); }

  // Saves config first, so tests make their changes before this call. The connected lambda holds
  // the fixture's this pointer, so a sender must not outlive the fixture.
  std::unique_ptr<Sender> MakeSender() {
    SaveConfig();
    auto s = std::make_unique<Sender>(folder);
    QObject::connect(s.get(), &Sender::jobEnded, [this](int status) { exitStatus = status; });
    // In this mode a failed transfer ends the job with status 1; without it the window stays open
    // and no status comes, as FailedReceivesLeaveTheTarget shows.
    s->Command_line = true;
    return s;
  }

  // The titles come in the order the boxes were shown, so a comparison with a list also proves
  // that no further box appeared.
  std::vector<std::string> Titles() const {
    std::vector<std::string> t;
    for (const auto& b : sink->Boxes()) t.push_back(b.request.title);
    return t;
  }

  // Declared before pty because members are built in this order and pty needs the folder;
  // destruction runs the other way, so the line goes before its folder. In the same way sink must
  // precede scoped.
  TempDir dir;
  testing::PtyPair pty;
  std::filesystem::path folder;
  DeviceConfig config;
  std::shared_ptr<ui::RecordingSink> sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped{sink};
  // -1 means that no jobEnded has arrived. Senders in a test share this field, so loops that check
  // it set it back before a new transfer.
  int exitStatus = -1;
};

const std::string kProgram = "N10G0X1\r\nM30\r\n";

TEST_F(SerialTest, SendWaitsForXonAndSendsEachTapeCode) {
  struct Case {
    int tape;
    std::string expected;
  } cases[] = {
      {0, Bytes({0xA5, 0x0A, 0x8D, 0x4E, 0xB1, 0x30, 0x47, 0x30, 0xD8, 0xB1, 0x8D, 0x0A, 0x4D,
                 0x33, 0x30, 0x8D, 0x0A, 0xA5})},
      {3, Bytes({0x0B, 0x80, 0x80, 0x45, 0x01, 0x20, 0x67, 0x20, 0x37, 0x01, 0x80, 0x54, 0x13,
                 0x20, 0x80, 0x0B})},
      {1, Bytes({0x25, 0x8A, 0x0D, 0xCE, 0x31, 0xB0, 0xC7, 0xB0, 0x58, 0x31, 0x0D, 0x8A, 0xCD,
                 0xB3, 0xB0, 0x0D, 0x8A, 0x25})},
  };
  for (const auto& c : cases) {
    Write(dir / "prog.nc", kProgram);
    config.tapeCode = c.tape;
    auto sender = MakeSender();
    sender->filename = (dir / "prog.nc").string();
    exitStatus = -1;
    // The far end needs its own thread because StartTransfer(0) occupies this one until the send
    // ends. The lambda captures by reference, so get() has to be called before the loop variable
    // goes away.
    auto peer = std::async(std::launch::async, [&] {
      std::string early = pty.Read(1, 400ms);
      pty.Write("\x11");
      return early + pty.Read(c.expected.size(), 10s);
    });
    sender->StartTransfer(0);
    std::string got = peer.get();
    EXPECT_EQ(got, c.expected) << c.tape;
    EXPECT_EQ(exitStatus, 0);
    EXPECT_FALSE(sender->busy());
    // The working file is gone after a completed send; a stopped one leaves it, as
    // StopTwiceEndsTheSendAndKeepsTheWorkingFile checks.
    EXPECT_FALSE(std::filesystem::exists(folder / "scratchpad data 5"));
    EXPECT_EQ(Read(dir / "prog.nc"), kProgram);
  }
}

TEST_F(SerialTest, SwitchboxCodesGoFirst) {
  Write(dir / "prog.nc", kProgram);
  // The numbers in angle brackets are decimal: <18> is sent as 0x12 and <20> as 0x14, with the
  // plain A between them, three bytes in all.
  Write(folder / "Switchbox codes", "<18>A<20>\r\n");
  auto sender = MakeSender();
  sender->filename = (dir / "prog.nc").string();
  auto peer = std::async(std::launch::async, [&] {
    // These bytes must arrive before XON is given, so the switchbox codes do not wait for the
    // machine.
    std::string first = pty.Read(3, 5s);
    pty.Write("\x11");
    // Takes the program off the line so that the send can finish: 3 leader bytes, 14 of program
    // and 1 trailer.
    pty.Read(18, 10s);
    return first;
  });
  sender->StartTransfer(0);
  // The literal is in two pieces because A is a hex digit and would otherwise become part of the
  // \x12 escape.
  EXPECT_EQ(peer.get(), "\x12" "A\x14");
}

TEST_F(SerialTest, RefusedSendsPutNothingOnTheLine) {
  struct Case {
    int tape;
    std::string program, line, character;
  } cases[] = {
      {3, "N10\r\n#1=5\r\n", "Line 2", "\"#\""},
      {0, "G0X1\n(\xC3\x98" "10 DRILL)\n", "Line 2", "\xC3\x98"},
  };
  for (const auto& c : cases) {
    // The sink lives for the whole test, so the exact title list below needs the boxes of the
    // earlier round removed.
    sink->Clear();
    Write(dir / "prog.nc", c.program);
    config.tapeCode = c.tape;
    auto sender = MakeSender();
    sender->filename = (dir / "prog.nc").string();
    exitStatus = -1;
    auto peer = std::async(std::launch::async, [&] {
      // XON is given so that silence means a refusal and not a sender still waiting for
      // permission.
      pty.Write("\x11");
      return pty.Read(1, 800ms);
    });
    sender->StartTransfer(0);
    EXPECT_EQ(peer.get(), "");
    ASSERT_EQ(Titles(), std::vector<std::string>{"Cannot send"});
    const std::string text = sink->Boxes()[0].request.text;
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
    EXPECT_NE(text.find(c.character), std::string::npos) << text;
    EXPECT_EQ(Read(dir / "prog.nc"), c.program);
    EXPECT_EQ(exitStatus, 1);
  }
}

TEST_F(SerialTest, ParityPunchedFileIsSentAsText) {
  // "N1" LF "M30" LF punched with even parity.
  Write(dir / "prog.nc", Bytes({0x4E, 0xB1, 0x0A, 0x4D, 0x33, 0x30, 0x0A}));
  // Without leader and trailer the line carries the program alone, which makes the count exact: 7
  // file bytes plus a CR for each of the 2 line ends give 9.
  config.leader = "";
  config.trailer = "";
  config.tapeCode = 2;
  auto sender = MakeSender();
  sender->filename = (dir / "prog.nc").string();
  auto peer = std::async(std::launch::async, [&] {
    pty.Write("\x11");
    return pty.Read(9, 5s);
  });
  sender->StartTransfer(0);
  EXPECT_EQ(peer.get(), "N1\r\nM30\r\n");
}

TEST_F(SerialTest, BinarySendIsByteExact) {
  std::string data;
  // 16 rounds of all 256 values make 4096 bytes. They include CR, LF, XON and XOFF, so a
  // translated, dropped or parity-changed value would show up in the comparison.
  for (int r = 0; r < 16; ++r)
    for (int b = 0; b < 256; ++b) data += static_cast<char>(b);
  Write(dir / "bin", data);
  auto sender = MakeSender();
  sender->binaryfilename = sender->filename = (dir / "bin").string();
  sender->TX_binary = true;
  auto peer = std::async(std::launch::async, [&] {
    pty.Write("\x11");
    return pty.Read(data.size(), 20s);
  });
  sender->StartTransfer(0);
  EXPECT_EQ(peer.get(), data);
  EXPECT_EQ(exitStatus, 0);
}

TEST_F(SerialTest, MissingDeviceIsAComPortError) {
  config.port = 9;
  // Replaces the mapping the fixture wrote, so COM9 is known but leads to a path that does not
  // exist. No far end is needed, as the send fails at opening the port.
  Write(folder / "serial ports", "COM9=" + (dir / "nothing").string() + "\r\n");
  Write(dir / "prog.nc", kProgram);
  auto sender = MakeSender();
  sender->filename = (dir / "prog.nc").string();
  sender->StartTransfer(0);
  ASSERT_EQ(Titles(), std::vector<std::string>{"Com port error"});
  EXPECT_EQ(sink->Boxes()[0].request.text, "COM9 port is not available\nSelect a different COM port");
  EXPECT_EQ(exitStatus, 1);
  EXPECT_FALSE(sender->busy());
}

TEST_F(SerialTest, RtsCtsOnAPortWithoutCtsDoesNotStart) {
  // A pseudo-terminal has no modem lines, so CTS can never be raised; the send has to refuse
  // instead of waiting for it.
  config.handshake = 2;
  Write(dir / "prog.nc", kProgram);
  auto sender = MakeSender();
  sender->filename = (dir / "prog.nc").string();
  sender->StartTransfer(0);
  ASSERT_EQ(Titles(), std::vector<std::string>{"Com port error"});
  EXPECT_NE(sink->Boxes()[0].request.text.find("this port has no CTS line"), std::string::npos);
  // Reading in this thread is enough, since StartTransfer has already returned; an empty result
  // means not even a leader was sent.
  EXPECT_EQ(pty.Read(1, 200ms), "");
}

class ReceiveTest : public SerialTest {
 protected:
  // Runs after the base constructor and before a test calls MakeSender, so these values are in the
  // saved file.
  ReceiveTest() {
    config.tapeCode = 2;
    config.eightBits = true;
  }
  // A sender into `target`, which holds `old`, with the overwrite question answered Yes.
  std::unique_ptr<Sender> Overwriting(const std::filesystem::path& target, const std::string& old) {
    Write(target, old);
    auto s = MakeSender();
    s->filename = target.string();
    // The answer must be queued before Check_receive, which asks about overwriting as soon as it
    // finds the existing file.
    sink->QueueAnswer(ui::IDYES);
    // ASSERT_TRUE returns without a value, so it cannot be used in a function that returns one.
    EXPECT_TRUE(s->Check_receive());
    return s;
  }
  // The receive is started before the peer thread, so no byte is written to a port that isn't open
  // yet. This thread then runs the event loop on which the receive depends; the peer may sleep
  // without holding it up. The join comes before the captured locals of the caller go away.
  void Receive(Sender& s, const std::function<void()>& peer) {
    s.StartTransfer(1);
    std::thread t(peer);
    RunUntil([&] { return !s.busy(); });
    t.join();
  }
};

TEST_F(ReceiveTest, TextIntoANewFile) {
  auto sender = MakeSender();
  sender->filename = (dir / "new.nc").string();
  ASSERT_TRUE(sender->Check_receive());
  Receive(*sender, [&] { pty.Write("%\r\nN10G0\r\nM30\r\n%"); });
  EXPECT_EQ(Read(dir / "new.nc"), "N10G0\r\nM30\r\n");
  // rfind with position 0 tests for a prefix, so what follows the size is left open. The 12 bytes
  // are "N10G0" and "M30" with their line ends; the "%" lines around them are not stored.
  EXPECT_EQ(sender->Text1().rfind("File " + sender->filename + " has been saved\r\nFile size: 12 bytes", 0), 0u)
      << sender->Text1();
  EXPECT_EQ(exitStatus, 0);
}

TEST_F(ReceiveTest, BurstsKeepTheReceiveOpen) {
  auto sender = MakeSender();
  sender->filename = (dir / "b.nc").string();
  Receive(*sender, [&] {
    pty.Write("%\r\nN1\r\n");
    // A second of silence must not end the receive with the fixture's timeout of "2". If it did,
    // N2 or N3 would be missing from the file.
    std::this_thread::sleep_for(1s);
    pty.Write("N2\r\n");
    std::this_thread::sleep_for(1s);
    pty.Write("N3\r\n%");
  });
  EXPECT_EQ(Read(dir / "b.nc"), "N1\r\nN2\r\nN3\r\n");
}

TEST_F(ReceiveTest, LoneDc2GetsXonASecondLater) {
  // The second value is the same code with the eighth bit set, as a machine with odd parity sends
  // it; both have to be recognized.
  for (int dc2 : {0x12, 0x92}) {
    auto sender = MakeSender();
    sender->filename = (dir / "d.nc").string();
    sender->StartTransfer(1);
    // Taken before the code is written, so the measured time includes the delay of the writing
    // thread. The bound of 950 ms leaves 50 ms of slack below the full second.
    auto start = std::chrono::steady_clock::now();
    std::string answer;
    std::thread t([&] {
      pty.Write(std::string(1, static_cast<char>(dc2)));
      answer = pty.Read(1, 3s);
      auto waited = std::chrono::steady_clock::now() - start;
      EXPECT_GE(waited, 950ms);
      pty.Write("%\r\nN1\r\n%");
    });
    RunUntil([&] { return !sender->busy(); });
    // The thread writes answer, so it may be read here only after the join.
    t.join();
    EXPECT_EQ(answer, "\x11");
    EXPECT_EQ(Read(dir / "d.nc"), "N1\r\n");
  }
}

TEST_F(ReceiveTest, SplitByProgramNumbers) {
  config.separateFiles = 1;
  auto sender = MakeSender();
  sender->filename = (dir / "JOB").string();
  Receive(*sender, [&] {
    // Both "O" and ":" begin a program. The file name drops the leading zero, so 0100 gives "JOB O
    // 100", and the second program with that number gets "(2)" instead of replacing the first.
    // Each file ends with an extra CR LF.
    pty.Write("%\r\nO0100\r\nG0X1\r\nM30\r\n:0200\r\nG0X2\r\nM30\r\nO0100\r\nX\r\n%");
  });
  EXPECT_EQ(Read(dir / "JOB O 100"), "O0100\r\nG0X1\r\nM30\r\n\r\n");
  EXPECT_EQ(Read(dir / "JOB O 200"), ":0200\r\nG0X2\r\nM30\r\n\r\n");
  EXPECT_EQ(Read(dir / "JOB O 100 (2)"), "O0100\r\nX\r\n\r\n");
}

TEST_F(ReceiveTest, BinaryGoesToTheFileAndTheKeptCopy) {
  std::string data;
  // 7 has no common factor with 256, so 512 steps produce each byte value twice. The cast keeps
  // the low eight bits: i = 37 gives 259, stored as 3.
  for (int i = 0; i < 512; ++i) data += static_cast<char>(i * 7);
  auto sender = MakeSender();
  sender->filename = (dir / "bin").string();
  sender->RX_binary = true;
  Receive(*sender, [&] { pty.Write(data); });
  EXPECT_EQ(Read(dir / "bin"), data);
  EXPECT_EQ(Read(folder / "Received Binary data"), data);
  EXPECT_EQ(sender->Text1(), "Received:  512 bytes of BINARY data ...");
}

TEST_F(ReceiveTest, BackupStaysBesideTheTarget) {
  std::filesystem::create_directory(dir / "my.dir");
  Write(dir / "my.dir/PROG", "old");
  // Cutting the path at its last dot would turn my.dir/PROG into my.bak. This file already has
  // that name, so such a mistake would overwrite it.
  Write(dir / "my.bak", "unrelated");
  auto sender = MakeSender();
  sender->filename = (dir / "my.dir/PROG").string();
  sink->QueueAnswer(ui::IDYES);
  ASSERT_TRUE(sender->Check_receive());
  Receive(*sender, [&] { pty.Write("%\r\nN1\r\n%"); });
  EXPECT_EQ(Read(dir / "my.dir/PROG.bak"), "old");
  EXPECT_EQ(Read(dir / "my.dir/PROG"), "N1\r\n");
  EXPECT_EQ(Read(dir / "my.bak"), "unrelated");
}

TEST_F(ReceiveTest, FailedReceivesLeaveTheTarget) {
  struct Case {
    std::string data, title;
  } cases[] = {{"%\r\n", "Serial data error"}, {"%", "Received data error"}};
  for (const auto& c : cases) {
    sink->Clear();
    // A new folder per round makes the count of one file below meaningful: neither a backup nor a
    // partial file was left beside the target.
    std::filesystem::remove_all(dir / "t");
    std::filesystem::create_directory(dir / "t");
    auto sender = Overwriting(dir / "t/T", "keep");
    exitStatus = -1;
    Receive(*sender, [&] { pty.Write(c.data); });
    EXPECT_EQ(Read(dir / "t/T"), "keep");
    // Started from the command line, the program ends with status 1 instead of waiting.
    EXPECT_EQ(exitStatus, 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "t"), {}), 1);
    ASSERT_FALSE(sink->Boxes().empty());
    // The last box is the failure; the overwrite question came before it.
    EXPECT_EQ(sink->Boxes().back().request.title, c.title);
  }
  // Started from the window, the window stays with its message.
  auto fromWindow = Overwriting(dir / "t/W", "keep");
  fromWindow->Command_line = false;
  exitStatus = -1;
  Receive(*fromWindow, [&] { pty.Write("%"); });
  // Still -1, so jobEnded never came and the window can go on showing its message.
  EXPECT_EQ(exitStatus, -1);
  EXPECT_EQ(Read(dir / "t/W"), "keep");
  // What arrived is kept in the user folder even though nothing was stored in the target.
  EXPECT_EQ(Read(folder / "Received raw data"), "%");
}

TEST_F(ReceiveTest, StopDiscardsAndUntilAbortedStores) {
  Write(dir / "T", "keep");
  auto sender = MakeSender();
  sender->filename = (dir / "T").string();
  sender->StartTransfer(1);
  pty.Write("%\r\nN1\r\n");
  // Waits until the sender shows that data has come in, so Stop interrupts a running receive and
  // not one that is still idle.
  RunUntil([&] { return sender->Text1().find("Receiving") != std::string::npos; }, 5s);
  sender->StopButton();
  RunUntil([&] { return !sender->PortOpen(); }, 5s);
  EXPECT_EQ(sender->Text1(), "Receive aborted. File " + sender->filename + " not saved.");
  EXPECT_EQ(Read(dir / "T"), "keep");

  // The new mode applies to the sender made next. Stop then ends the receive by storing the data
  // instead of discarding it.
  config.receiveMode = 2;
  config.timeout = "2";
  auto aborted = MakeSender();
  aborted->filename = (dir / "U").string();
  aborted->StartTransfer(1);
  pty.Write("%\r\nN1\r\n%");
  RunUntil([&] { return aborted->Text1().find("Receiving data ... 9") != std::string::npos; }, 5s);
  aborted->StopButton();
  RunUntil([&] { return !aborted->busy(); }, 5s);
  EXPECT_EQ(Read(dir / "U"), "N1\r\n");
}

}  // namespace
}  // namespace dnc

namespace dnc {
namespace {

TEST_F(SerialTest, StopTwiceEndsTheSendAndKeepsTheWorkingFile) {
  std::string program;
  while (program.size() < (1 << 20)) program += "N1G01X1.5Y2.5\r\n";
  Write(dir / "big.nc", program);
  auto sender = MakeSender();
  sender->filename = (dir / "big.nc").string();
  std::vector<int> progress;
  // The peer lets a little through, then the user presses Stop twice: once the send has
  // visibly begun, so that a slow start cannot make the stop come before the working file.
  bool stopped = false;
  // Called both from the progress handler and from the timer below. The copies Qt makes of this
  // lambda refer to the one stopped flag, so the two presses happen once.
  auto stopTwice = [&] {
    if (stopped) return;
    stopped = true;
    sender->StopButton();
    sender->StopButton();
  };
  QObject::connect(sender.get(), &Sender::progressChanged, [&](int p) {
    progress.push_back(p);
    // A zero timer puts the stop off to the next turn of the event loop, so StopButton is not
    // called from inside the sender's own signal.
    if (p > 0) QTimer::singleShot(0, sender.get(), stopTwice);
  });
  // Ends the test if progress never rises above 0. It can fire because StartTransfer(0) runs the
  // event loop while it sends.
  QTimer::singleShot(10000, sender.get(), stopTwice);
  auto peer = std::async(std::launch::async, [&] {
    pty.Write("\x11");
    // The count is unknown for a stopped send, so the peer reads until the line has been quiet for
    // 1.5 seconds.
    return pty.ReadSend(1500ms).size();
  });
  sender->StartTransfer(0);
  size_t got = peer.get();
  EXPECT_LT(got, program.size());
  EXPECT_EQ(exitStatus, 1);
  EXPECT_TRUE(std::filesystem::exists(folder / "scratchpad data 5"));
  EXPECT_EQ(Read(dir / "big.nc"), program);
  for (int p : progress) {
    EXPECT_GE(p, 0);
    EXPECT_LE(p, 100);
  }
}

TEST_F(SerialTest, ProgressReachesAHundred) {
  std::string program;
  for (int i = 0; i < 200; ++i) program += "N" + std::to_string(i) + "X1\r\n";
  Write(dir / "p.nc", program);
  auto sender = MakeSender();
  sender->filename = (dir / "p.nc").string();
  std::vector<int> progress;
  QObject::connect(sender.get(), &Sender::progressChanged, [&](int p) { progress.push_back(p); });
  auto peer = std::async(std::launch::async, [&] {
    pty.Write("\x11");
    return pty.ReadSend(800ms).size();
  });
  sender->StartTransfer(0);
  peer.get();
  // size() is unsigned, so subtracting 2 from a shorter list would wrap round to a huge index.
  ASSERT_GE(progress.size(), 2u);
  EXPECT_EQ(progress[progress.size() - 2], 100);  // the last line, before the finish resets it
  EXPECT_EQ(progress.back(), 0);
}

}  // namespace
}  // namespace dnc

namespace dnc {
namespace {

// An unplugged adapter or a machine switched off mid-transfer: the transfer ends with an
// error at once, and a receive stores nothing over the target.
TEST_F(ReceiveTest, LostLineEndsTheReceiveWithoutStoring) {
  config.timeout = "5";
  // The first round loses the line before anything arrives, the second in the middle of a line of
  // the program.
  for (std::string before : {std::string(), std::string("%\r\nN1\r\nN2")}) {
    sink->Clear();
    // Each round needs a new pair because a hangup cannot be undone. Mapping it to COM1 takes the
    // place of the fixture's line, which stays unused here.
    testing::PtyPair line(dir.path());
    line.MapTo(folder);
    // Otherwise a copy left by an earlier receive could pass for one written in this round.
    std::filesystem::remove(folder / "Received raw data");
    auto sender = Overwriting(dir / "T", "keep");
    exitStatus = -1;
    sender->StartTransfer(1);
    line.Write(before);
    // The text shows when the sender is in the state under test: "Ready" with no data, or
    // "Receiving data ... 9" once the nine bytes are in.
    const std::string shown = before.empty() ? "Ready" : "Receiving data ... " + std::to_string(before.size());
    RunUntil([&] { return sender->Text1().find(shown) != std::string::npos; }, 5s);
    line.Hangup();
    RunUntil([&] { return !sender->busy(); }, 10s);
    EXPECT_FALSE(sender->busy()) << before;
    EXPECT_EQ(exitStatus, 1) << before;
    EXPECT_EQ(Read(dir / "T"), "keep");
    // The overwrite question was answered Yes, yet the target is not touched before the data is
    // complete, so there is no backup either.
    EXPECT_FALSE(std::filesystem::exists(dir / "T.bak"));
    EXPECT_EQ(sender->Text1(), "Receive aborted. File " + sender->filename + " not saved.");
    // The extra parentheses are needed because the preprocessor would split the macro argument at
    // the comma inside the braces.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Overwrite?", "Com port error"})) << before;
    EXPECT_NE(sink->Boxes().back().request.text.find("COM1 port is no longer available"), std::string::npos);
    if (!before.empty()) EXPECT_EQ(Read(folder / "Received raw data"), before);
    else EXPECT_FALSE(std::filesystem::exists(folder / "Received raw data"));
  }
}

TEST_F(SerialTest, LostLineEndsTheSendWithAnError) {
  std::string program;
  while (program.size() < (1 << 20)) program += "N1G01X1.5Y2.5\r\n";
  Write(dir / "big.nc", program);
  for (size_t sentFirst : {size_t{0}, size_t{5000}}) {
    sink->Clear();
    testing::PtyPair line(dir.path());
    line.MapTo(folder);
    auto sender = MakeSender();
    sender->filename = (dir / "big.nc").string();
    exitStatus = -1;
    // Gone while the sender waits for the machine's XON, or in the middle of the program.
    std::future<void> peer;
    if (sentFirst) {
      peer = std::async(std::launch::async, [&] {
        line.Write("\x11");
        // 5000 bytes are a small part of a program over a million bytes long, so the hangup comes
        // while there is still much to send.
        line.Read(sentFirst, 5s);
        line.Hangup();
      });
    } else {
      // Here the hangup runs in this thread, on the event loop that turns while the sender waits
      // for XON.
      QTimer::singleShot(300, sender.get(), [&] { line.Hangup(); });
    }
    // Only a sender that misses the loss still runs here: the test then ends it.
    QTimer::singleShot(20000, sender.get(), [&] {
      sender->StopButton();
      sender->StopButton();
    });
    sender->StartTransfer(0);
    // Without a peer the future has no shared state, and get() may not be called on it.
    if (peer.valid()) peer.get();
    EXPECT_EQ(exitStatus, 1) << sentFirst;
    EXPECT_FALSE(sender->busy());
    EXPECT_EQ(Titles(), std::vector<std::string>{"Com port error"}) << sentFirst;
    ASSERT_FALSE(sink->Boxes().empty());
    EXPECT_NE(sink->Boxes().back().request.text.find("COM1 port is no longer available"), std::string::npos);
    EXPECT_EQ(Read(dir / "big.nc"), program);
  }
}

}  // namespace
}  // namespace dnc
