// Pacing of a send: XON/XOFF, RTS/CTS and the character delay, seen through a port
// wrapper that records every write, read and CTS query.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "Codes.h"
#include "Device.h"
#include "MessageSink.h"
#include "Pty.h"
#include "SendPlan.h"
#include "Sender.h"
#include "TempDir.h"

namespace dnc::handshake {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::TempDir;
using testing::Write;

// Qt allows one application object per process, so the tests share this one, made on first use. It
// refers to argc and argv for its whole life, which is why they are static too.
QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "dnc-handshake-tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// One recorded port action. The position in the log gives the order of actions, and the time is
// used for gaps between them; cts has a meaning only for kCts entries.
struct Event {
  enum Kind { kWrite, kRead, kCts } kind;
  Clock::time_point at;
  std::string bytes;
  bool cts = false;
};

// Passes everything to the real port and records it; CTS comes from the test.
class RecordingPort : public SerialPort {
 public:
  // The port owns the real one but only borrows the log and the CTS flag, so both must outlive it.
  // A null flag sends CTS queries to the real port, unrecorded.
  RecordingPort(std::unique_ptr<SerialPort> real, std::vector<Event>& log, std::atomic<bool>* cts)
      : real_(std::move(real)), log_(log), cts_(cts) {
    // Passes the real port's signal on, so that code connected to the wrapper still hears of
    // activity.
    connect(real_.get(), &SerialPort::activity, this, &SerialPort::activity);
  }
  bool Open(const PortSettings& s, std::string& e, std::string& n) override { return real_->Open(s, e, n); }
  void Close() override { real_->Close(); }
  bool IsOpen() const override { return real_->IsOpen(); }
  qint64 InputCount() override { return real_->InputCount(); }
  std::string Read(qint64 max) override {
    std::string b = real_->Read(max);
    // Empty reads are left out, so a kRead entry always carries bytes.
    if (!b.empty()) log_.push_back({Event::kRead, Clock::now(), b});
    return b;
  }
  void DiscardInput() override { real_->DiscardInput(); }
  void Write(const std::string& b) override {
    // Logged before the real write, so the time is that of the sender's request and does not
    // include the write itself.
    log_.push_back({Event::kWrite, Clock::now(), b});
    real_->Write(b);
  }
  qint64 OutputCount() override { return real_->OutputCount(); }
  void DiscardOutput() override { real_->DiscardOutput(); }
  std::optional<bool> Cts() override {
    if (!cts_) return real_->Cts();
    // The flag is read once, because the peer thread may change it at any moment and the log must
    // show exactly the answer the sender got.
    bool on = *cts_;
    log_.push_back({Event::kCts, Clock::now(), {}, on});
    return on;
  }
  void SetModemLines(bool on) override { real_->SetModemLines(on); }
  bool Lost() override { return real_->Lost(); }

 private:
  std::unique_ptr<SerialPort> real_;
  std::vector<Event>& log_;
  std::atomic<bool>* cts_;
};

// Gives each test a sender on one end of a pseudo-terminal pair while the test plays the machine
// on the other end. Tests adjust config first, then build the sender, start a peer thread and run
// the transfer.
class HandshakeTest : public ::testing::Test {
 protected:
  HandshakeTest() : pty(dir.path()) {
    App();
    folder = dir / "user";
    std::filesystem::create_directory(folder);
    pty.MapTo(folder);
    config.baudCode = 3;
  }

  // Writes the settings file from config as it stands now, so changes to config must come before
  // this call. A CTS flag passed in must live as long as the sender's ports.
  std::unique_ptr<Sender> MakeSender(std::atomic<bool>* cts = nullptr) {
    Write(folder / "Editor COM port settings", FormatDeviceConfig(config));
    return std::make_unique<Sender>(folder, [this, cts](const fs::path& f) {
      return std::make_unique<RecordingPort>(std::make_unique<QtSerialPort>(f), log, cts);
    });
  }

  // The program file and the bytes its send puts on the line.
  std::string BigProgram() {
    // The program is at least 1 MiB, starting with N10G01X1.5Y2.25, so much of it is still unsent
    // when a peer stops the output after 1000 bytes. The expected stream is planned from the
    // settings read back from the file and joined as title, leader, lines, trailer and tail.
    std::string program;
    for (int n = 10; program.size() < (1 << 20); n += 10) program += "N" + std::to_string(n) + "G01X1.5Y2.25\r\n";
    Write(dir / "big.nc", program);
    Write(folder / "Editor COM port settings", FormatDeviceConfig(config));
    auto s = ReadTransferSettings(folder / "Editor COM port settings").settings;
    auto plan = std::get<SendPlan>(PlanTextSend(program, s, "", false));
    std::string stream = plan.title + plan.leader;
    for (const auto& l : plan.lines) stream += l.bytes;
    return stream + plan.trailer + plan.tail;
  }

  // Describes the first difference with up to 20 bytes before it and 60 in all, so a failure does
  // not print a megabyte. A difference at 100 shows the text from 80; below 20 it starts at 0,
  // since an unsigned subtraction would wrap.
  static std::string Mismatch(const std::string& got, const std::string& expected) {
    size_t i = 0;
    while (i < got.size() && i < expected.size() && got[i] == expected[i]) ++i;
    return "sizes " + std::to_string(got.size()) + "/" + std::to_string(expected.size()) +
           ", first difference at " + std::to_string(i) + ": got [" + got.substr(i > 20 ? i - 20 : 0, 60) +
           "] expected [" + expected.substr(i > 20 ? i - 20 : 0, 60) + "]";
  }

  // The order matters: the pair creates its links inside dir, so dir is built first and destroyed
  // later. The same holds for sink and the scoped object that uses it.
  TempDir dir;
  testing::PtyPair pty;
  std::filesystem::path folder;
  DeviceConfig config;
  // It has no lock. The peer threads leave it alone, and the tests examine it after StartTransfer
  // has returned.
  std::vector<Event> log;
  std::shared_ptr<ui::RecordingSink> sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped{sink};
};

TEST_F(HandshakeTest, XoffHoldsTheOutputUntilXon) {
  // XOFF must work both plain and with the top bit set.
  for (char xoff : {'\x13', '\x93'}) {
    log.clear();
    std::string expected = BigProgram();
    auto sender = MakeSender();
    sender->filename = (dir / "big.nc").string();
    std::string quietRead;
    // The explicit launch policy gives the peer its own thread. A deferred task would run only at
    // get, after the transfer it is meant to answer.
    auto peer = std::async(std::launch::async, [&] {
      pty.Write("\x11");
      std::string got = pty.Read(1000, 60s);
      pty.Write(std::string(1, xoff));
      // Bytes already on their way may still arrive after XOFF, so they are drained until 300 ms
      // pass in silence. Only then must a further second bring nothing.
      got += pty.ReadUntilQuiet(300ms);
      quietRead = pty.Read(1, 1s);
      pty.Write("\x11");
      return got + quietRead + pty.Read(expected.size() - got.size() - quietRead.size(), 600s);
    });
    sender->StartTransfer(0);
    std::string got = peer.get();
    EXPECT_EQ(quietRead, "");
    EXPECT_TRUE(got == expected) << Mismatch(got, expected);

    // Between the sender's reading of XOFF and of XON it writes nothing; the first write
    // after the XON comes no sooner than 250 ms later.
    size_t xoffAt = 0, xonAt = 0;
    // Zero means not found. An XON read before the XOFF is skipped, so the one that starts the
    // peer's script is not mistaken for the release.
    for (size_t i = 0; i < log.size(); ++i) {
      if (log[i].kind != Event::kRead) continue;
      if (log[i].bytes == std::string(1, xoff) && !xoffAt) xoffAt = i;
      else if (log[i].bytes == "\x11" && xoffAt) xonAt = i;
    }
    ASSERT_TRUE(xoffAt && xonAt);
    size_t writtenAfter = 0;
    for (size_t i = xoffAt; i < log.size(); ++i) {
      if (log[i].kind != Event::kWrite) continue;
      EXPECT_GT(i, xonAt) << "a write while held";
      writtenAfter += log[i].bytes.size();
    }
    size_t firstAfter = xonAt + 1;
    while (firstAfter < log.size() && log[firstAfter].kind != Event::kWrite) ++firstAfter;
    ASSERT_LT(firstAfter, log.size());
    EXPECT_GE(log[firstAfter].at - log[xonAt].at, 250ms);
    // At least half of the stream must follow the XOFF, which shows that the hold fell within the
    // transfer and not at its end.
    EXPECT_GE(writtenAfter, expected.size() / 2);
  }
}

TEST_F(HandshakeTest, WithoutHandshakeXoffHoldsNothing) {
  config.handshake = 0;
  // Without leader and trailer the line carries just the program: 2000 letters plus CR LF, 2002
  // bytes.
  config.leader = config.trailer = "";
  Write(dir / "p.nc", std::string(2000, 'X') + "\r\n");
  auto sender = MakeSender();
  sender->filename = (dir / "p.nc").string();
  auto peer = std::async(std::launch::async, [&] {
    pty.Write("\x11");
    std::string got = pty.Read(500, 5s);
    // No XON follows, so a sender that obeyed this XOFF would leave the count short when the read
    // times out.
    pty.Write("\x13");
    return got + pty.Read(2002 - got.size(), 5s);
  });
  sender->StartTransfer(0);
  EXPECT_EQ(peer.get().size(), 2002u);
}

TEST_F(HandshakeTest, CtsOffHoldsTheOutput) {
  config.handshake = 2;
  std::string expected = BigProgram();
  std::atomic<bool> cts{true};
  auto sender = MakeSender(&cts);
  sender->filename = (dir / "big.nc").string();
  auto peer = std::async(std::launch::async, [&] {
    pty.Write("\x11");
    std::string got = pty.Read(1000, 60s);
    cts = false;
    got += pty.ReadUntilQuiet(300ms);
    std::string held = pty.Read(1, 1s);
    cts = true;
    return got + held + pty.Read(expected.size() - got.size() - held.size(), 600s);
  });
  sender->StartTransfer(0);
  std::string got = peer.get();
  EXPECT_TRUE(got == expected) << Mismatch(got, expected);
  // Follows the last answer the sender received, not the flag itself: a write between the change
  // of the flag and the next query is allowed.
  bool off = false;
  size_t queries = 0;
  for (const Event& e : log) {
    if (e.kind == Event::kCts) {
      off = !e.cts;
      ++queries;
    } else if (e.kind == Event::kWrite) {
      EXPECT_FALSE(off) << "a write while CTS is off";
    }
  }
  // Without any query the loop above would pass while proving nothing.
  EXPECT_GT(queries, 0u);
}

TEST_F(HandshakeTest, XonXoffOnlyNeverLooksAtCts) {
  // The flag is passed only because a query is recorded when there is one; otherwise it would go
  // to the real port unseen.
  std::atomic<bool> cts{true};
  Write(dir / "p.nc", "N1\r\n");
  auto sender = MakeSender(&cts);
  sender->filename = (dir / "p.nc").string();
  auto peer = std::async(std::launch::async, [&] {
    pty.Write("\x11");
    return pty.ReadSend(500ms);
  });
  sender->StartTransfer(0);
  EXPECT_FALSE(peer.get().empty());
  for (const Event& e : log) EXPECT_NE(e.kind, Event::kCts);
}

TEST_F(HandshakeTest, CharacterDelaySendsOneByteAtATime) {
  // The count of 8 would allow larger chunks, so single-byte writes show that the delay takes
  // precedence.
  config.hsLoop = "8";
  config.characterDelay = "20";
  Write(dir / "p.nc", "N1\r\n");
  auto sender = MakeSender();
  sender->filename = (dir / "p.nc").string();
  auto peer = std::async(std::launch::async, [&] {
    pty.Write("\x11");
    return pty.ReadSend(500ms);
  });
  sender->StartTransfer(0);
  peer.get();
  std::vector<Clock::time_point> writes;
  for (const Event& e : log)
    if (e.kind == Event::kWrite) {
      EXPECT_EQ(e.bytes.size(), 1u);
      writes.push_back(e.at);
    }
  ASSERT_GE(writes.size(), 6u);
  // Only the lower bound is checked, since a busy machine may stretch a gap but must not shorten
  // it.
  for (size_t i = 1; i < writes.size(); ++i) EXPECT_GE(writes[i] - writes[i - 1], 20ms);
}

}  // namespace
}  // namespace dnc::handshake
