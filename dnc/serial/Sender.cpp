/*
 * Runs serial transfers on the Qt event loop. StartTransfer loads the settings and opens the port;
 * a send then runs to its end inside that call and closes the port in Finish, while a receive
 * returns at once and continues through timers, from PollReceive to ReceiveTimeout and
 * StoreReceive. Waits during a send go through WaitUntil, whose nested event loop lets buttons
 * act. The buttons only set flags such as escape_, IOsend_cancel_ and XoffE_ and emit wake; the
 * waiting code reads them and cleans up.
 */
#include "Sender.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cmath>

#include "Codes.h"
#include "MessageSink.h"
#include "SendPlan.h"
#include "Store.h"
#include "Text.h"

namespace dnc {

namespace {

// Output that does not fall for this long means a port that takes no data.
constexpr qint64 kStallMs = 10000;

int Message(const std::string& text, const std::string& title, ui::Buttons buttons = ui::Buttons::OK,
            ui::Icon icon = ui::Icon::Warning) {
  return ui::MessageBox(text, title, buttons, icon);
}

std::string LostLineText(int port) {
  return "COM" + std::to_string(port) + " port is no longer available\nCheck the cable and the machine.";
}

}  // namespace

Sender::Sender(fs::path folder, std::function<std::unique_ptr<SerialPort>(const fs::path&)> makePort)
    : folder_(std::move(folder)), makePort_(std::move(makePort)) {
  if (!makePort_) makePort_ = [](const fs::path& f) { return std::make_unique<QtSerialPort>(f); };
  // Single-shot timers fire once per start, so PollReceive must start Timer5_ again for polling to
  // go on, and no poll begins while one is still running.
  for (QTimer* t : {&Timer5_, &Timer6_, &Timer8_}) {
    t->setSingleShot(true);
    t->setTimerType(Qt::PreciseTimer);
  }
  Timer5_.setInterval(50);
  Timer8_.setInterval(1000);
  connect(&Timer5_, &QTimer::timeout, this, &Sender::PollReceive);
  connect(&Timer6_, &QTimer::timeout, this, &Sender::ReceiveTimeout);
  connect(&Timer8_, &QTimer::timeout, this, &Sender::AnswerDc2);
}

Sender::~Sender() {
  escape_ = 1;
  if (port_) port_->Close();
}

void Sender::SetText(const std::string& text) {
  text1_ = text;
  emit textChanged(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void Sender::SetProgress(int percent) {
  progress_ = std::clamp(percent, 0, 100);
  emit progressChanged(progress_);
}

// Every listener gets jobResult; only a job from the command line also emits jobEnded, with 0 for
// success and 1 for failure.
void Sender::EndProgram(bool ok) {
  emit jobResult(ok);
  if (Command_line) emit jobEnded(ok ? 0 : 1);
}

// Blocks the caller but keeps events running. The condition is tested before the loop starts and
// then on each port signal, wake and tick, so it must bear being called many times.
void Sender::WaitUntil(const std::function<bool()>& done) {
  if (done()) return;
  QEventLoop loop;
  auto check = [&] {
    if (done()) loop.quit();
  };
  // With the loop as context object, these connections end when it is destroyed on return.
  if (port_) connect(port_.get(), &SerialPort::activity, &loop, check);
  connect(this, &Sender::wake, &loop, check);
  // What no signal announces (CTS, the driver's queue, the stall clock) is looked at
  // on a short timer while the wait lasts.
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  connect(&tick, &QTimer::timeout, &loop, check);
  tick.start(5);
  loop.exec();
}

// Runs its full time even after a cancel, so callers test escape_ afterwards. The wake signal ends
// the wait without waiting for the next tick.
void Sender::Delay(int ms) {
  bool fired = false;
  QTimer t;
  t.setSingleShot(true);
  t.setTimerType(Qt::PreciseTimer);
  connect(&t, &QTimer::timeout, this, [&] {
    fired = true;
    emit wake();
  });
  t.start(ms);
  WaitUntil([&] { return fired; });
}

// The flags are set before the box opens, so code that runs meanwhile already sees the transfer as
// ended. Queued output is dropped because Finish waits for an empty queue.
void Sender::StallMessage() {
  stalled_ = true;
  escape_ = 1;
  port_->DiscardOutput();
  Message("The port accepts no data.\nCheck the cable and the machine.", "Transfer stopped");
}

// The port went away under an open transfer: said once, and the transfer ends.
bool Sender::LineLost() {
  // After the first report this returns true without a second message; without a port it just
  // returns lost_.
  if (lost_ || !port_ || !port_->Lost()) return lost_;
  lost_ = true;
  escape_ = 1;
  Message(LostLineText(s_.port), "Com port error");
  return true;
}

// Waits until the next chunk may be written: no Xoff in force, at most two bytes queued, and CTS
// on when RTShs is set. Bytes that arrive from the machine are consumed here, and only 17 (Xon)
// and 19 (Xoff) have an effect. False means the transfer has ended, not that the caller should try
// again.
bool Sender::ClearToSend(bool afterXonDelay) {
  QElapsedTimer sinceFall;
  sinceFall.start();
  qint64 lastCount = -1;
  bool clear = false;
  WaitUntil([&] {
    if (escape_ == 1 || LineLost()) return true;
    while (port_->InputCount() > 0) {
      std::string c = port_->Read(1);
      if (c.empty()) break;
      // Dropping the top bit recognizes control codes that carry a parity bit: 147 becomes 19.
      int b = static_cast<unsigned char>(c[0]) & 0x7F;
      if (b == 17) {
        XoffE_ = 0;
        if (afterXonDelay) {
          Delay(250);
          if (escape_ == 1) return true;
        }
      } else if (b == 19) {
        XoffE_ = 1;
      }
    }
    // StopButton also sets XoffE_, so a first Stop holds the output at this same test.
    if (s_.Xonhs && XoffE_ == 1) return false;
    qint64 count = port_->OutputCount();
    if (count > 2) {
      // The clock restarts on the first look and on each fall of the queue. A queue that stays at
      // 40 bytes for 10,000 ms is a stall; a fall to 39 gives it another 10,000 ms.
      if (lastCount < 0 || count < lastCount) sinceFall.restart();
      lastCount = count;
      if (sinceFall.elapsed() >= kStallMs) {
        StallMessage();
        return true;
      }
      return false;
    }
    // An unknown CTS state counts as off.
    if (s_.RTShs && !port_->Cts().value_or(false)) return false;
    clear = true;
    return true;
  });
  return clear && escape_ != 1;
}

// Handshake and cancel take effect between chunks: with a chunk size of 16, 40 bytes go out as 16,
// 16 and 8. The size must be at least 1, or the loop would not advance. Empty bytes write nothing,
// but the block delay still applies.
bool Sender::SendChunks(const std::string& bytes, bool blockDelay) {
  const size_t chunk = static_cast<size_t>(s_.ChunkSize());
  for (size_t at = 0; at < bytes.size(); at += chunk) {
    if (!ClearToSend()) return false;
    port_->Write(bytes.substr(at, chunk));
    if (s_.Character_delay != 0) Delay(s_.Character_delay);
  }
  if (blockDelay && s_.Block_delay != 0) Delay(s_.Block_delay);
  return escape_ != 1;
}

void Sender::SendSwitchboxCodes(int code) {
  ui::Beep();
  std::string codes = ReadSwitchboxCodes(folder_, IO_device_name);
  if (codes.empty()) return;
  std::string text = parsit(codes, 0);
  // The whole text is checked first, so a character that the tape code lacks stops it before any
  // byte goes out.
  if (FirstUnencodable(text, code) != std::string::npos) {
    Message("Error when trying to open file\n" + SwitchboxFile(folder_, IO_device_name).string(),
            "File read error");
    return;
  }
  SendText(EncodeText(text, code));
}

bool Sender::OpenPort(const TransferSettings& s) {
  PortSettings ps;
  ps.port = s.port;
  ps.baud = s.baud;
  ps.stopBits = s.stopBits;
  std::string text = s.SettingsText();
  // Parity comes from the settings text; without ",E," or ",O," it is none.
  ps.parity = text.find(",E,") != std::string::npos ? 'E' : text.find(",O,") != std::string::npos ? 'O' : 'N';
  port_ = makePort_(folder_);
  std::string error, note;
  // An invalid port number skips Open, and the message then has no reason line.
  bool ok = s.portValid && port_->Open(ps, error, note);
  // Without a CTS line, ClearToSend would wait for a signal that cannot come, so the port is
  // refused here.
  if (ok && s.RTShs && !port_->Cts()) {
    port_->Close();
    ok = false;
    error = "this port has no CTS line; choose Xon/Xoff or no handshake";
  }
  if (!ok) {
    port_.reset();
    busy_ = false;
    Message("COM" + std::to_string(s.port) + " port is not available\nSelect a different COM port" +
                (error.empty() ? "" : "\n" + error),
            "Com port error");
    return false;
  }
  if (!note.empty()) SetText(note);
  return true;
}

void Sender::StartTransfer(int direction) {
  IOsend_cancel_ = Sendit_now_ = escape_ = 0;
  if (busy_) {
    ui::Beep();
    return;
  }
  escape_ = 0;
  busy_ = true;
  jobOk_ = false;
  // Left over from an earlier job, stalled_ or lost_ would make Finish report this one as failed.
  stalled_ = false;
  lost_ = false;
  Timer5_.stop();
  Timer6_.stop();

  pauseLines_ = false;
  if (auto delay = ReadLines(folder_ / "!delay", 1); delay && !delay->empty()) {
    // The file's first line turns pauses on whatever it holds; text without a number gives a pause
    // of 0 ms.
    pauseMs_ = static_cast<int>(ValClamped((*delay)[0], 0, 65535));
    pauseLines_ = true;
  }
  TransferRead read = ReadTransferSettings(DeviceSettingsFile(folder_, IO_device_name));
  s_ = read.settings;
  if (read.readError) Message(*read.readError, "File read error");

  if (!OpenPort(s_)) {
    EndProgram(false);
    return;
  }
  Timer6_.setInterval(s_.timeoutSeconds * 1000);

  if (direction == 1) {
    sendingE_ = 0;
    escape_ = 0;
    received_.clear();
    SendSwitchboxCodes(s_.tapeCode);
    SetText(RX_binary ? "Ready to receive BINARY data ..." : "Ready to receive data ...");
    RXbytecount_ = 0;
    receivingE_ = 0;
    // Only polling starts here. Timer6_ waits for the first data, so the time until the machine
    // begins to send is not limited by the timeout.
    Timer5_.start();
    return;
  }

  sendingE_ = 1;
  escape_ = 0;
  // The buttons must work before WaitForGo, which waits for one of them or for the machine.
  emit buttonsEnabled(true);
  if (TX_binary) {
    std::error_code ec;
    auto size = fs::file_size(binaryfilename, ec);
    SetText("Ready to send binary file " + binaryfilename + "\r\nFile size:" +
            Num(ec ? 0 : static_cast<long long>(size)) + " bytes");
    WaitForGo();
    SetText("Sending binary file " + binaryfilename);
    if (IOsend_cancel_ == 1) ui::Beep();
    else if (escape_ != 1) SendBinaryFile();
    Finish();
    return;
  }
  SendTextFile();
  Finish();
}

// Ends on Send, on an Xon from the machine, on a cancel or when the line is lost. Callers must
// look at the flags to tell which it was.
void Sender::WaitForGo() {
  WaitUntil([&] {
    if (LineLost()) return true;
    while (port_->InputCount() > 0) {
      std::string c = port_->Read(1);
      if (c.empty()) break;
      int b = static_cast<unsigned char>(c[0]) & 0x7F;
      if (b == 17) {
        XoffE_ = 0;
        Sendit_now_ = 1;
      } else if (b == 19) {
        XoffE_ = 1;
      }
      // Stops reading at the Xon, so an Xoff right behind it is left for ClearToSend.
      if (Sendit_now_) break;
    }
    // escape_ is not tested here, which is why Cancel and NewJob set IOsend_cancel_ as well.
    return IOsend_cancel_ != 0 || Sendit_now_ != 0;
  });
}

// Copies the file, plans the whole send, waits for the go and then sends title, leader, lines,
// trailer and tail in that order. Each early return leaves jobOk_ false, which Finish reports as a
// failure.
void Sender::SendTextFile() {
  SetText("Creating copy of file " + filename);
  const fs::path working = folder_ / "scratchpad data 5";
  auto file = ReadAll(filename);
  std::string copy;
  if (!file || !WriteAtomic(working, copy = MakeWorkingCopy(*file))) {
    Message("Cannot access file\n" + working.string(), "Disk write error");
    return;
  }
  auto planned = PlanTextSend(copy, s_, filename, pauseLines_);
  // A refusal comes before the switchbox codes, so nothing has been sent yet.
  if (auto* refusal = std::get_if<SendRefusal>(&planned)) {
    Message(refusal->text, "Cannot send", ui::Buttons::OK, ui::Icon::Error);
    return;
  }
  const SendPlan& plan = std::get<SendPlan>(planned);
  // The marks emitted below are positions from the plan made of this copy, so the same text must
  // be on display.
  SetText(copy);
  // A stored receive or an earlier Stop may have left XoffE_ set, which would hold this send when
  // Xonhs is on.
  XoffE_ = 0;
  SendSwitchboxCodes(s_.tapeCode);
  WaitForGo();
  if (IOsend_cancel_ == 1) {
    std::error_code ec;
    fs::remove(working, ec);
    ui::Beep();
    return;
  }
  if (escape_ == 1) return;
  SendChunks(plan.title, true);
  if (escape_ == 1) return;
  SendChunks(plan.leader, true);
  if (escape_ == 1) return;
  size_t sent = 0;
  for (const PlannedLine& line : plan.lines) {
    emit textMarked(static_cast<int>(line.textStart), static_cast<int>(line.textLength));
    if (line.pause) {
      Delay(pauseMs_);
    } else if (line.send) {
      // When the port is ready at once, ClearToSend enters no event loop, so a button press and
      // the repainting get their turn here.
      QCoreApplication::processEvents();
      SendChunks(line.bytes, true);
    }
    sent += line.counted;
    // Unsent lines count too. 50 of 200 gives 25 percent, and a total of 0 shows 100 instead of
    // dividing by zero.
    SetProgress(plan.total ? static_cast<int>(std::nearbyint(sent * 100.0 / plan.total)) : 100);
    if (escape_ == 1) return;
  }
  SendChunks(plan.trailer, true);
  SendChunks(plan.tail, true);
  if (escape_ == 1) return;
  std::error_code ec;
  fs::remove(working, ec);
  ui::Beep();
  // Reached only when no step set escape_; Finish can still take the success back.
  jobOk_ = true;
}

// Sends the bytes unconverted and one at a time, whatever the chunk size. An unreadable file
// returns with jobOk_ still false, while an empty one counts as sent.
void Sender::SendBinaryFile() {
  auto data = ReadAll(binaryfilename);
  if (!data) return;
  const size_t n = data->size();
  for (size_t i = 1; i <= n; ++i) {
    if (i % 100 == 0) {
      QCoreApplication::processEvents();
      // i counts from 1, so i - 1 bytes are out: at i = 200 of 1000 the bar shows 19.
      SetProgress(static_cast<int>((i - 1) * 100 / n));
    }
    if (!ClearToSend()) return;
    port_->Write(data->substr(i - 1, 1));
    if (s_.Character_delay != 0) Delay(s_.Character_delay);
  }
  jobOk_ = true;
}

// Common end of both kinds of send. It lets the output queue drain before closing, so the last
// bytes are not cut off, and gives up after the same stall time as ClearToSend.
void Sender::Finish() {
  emit buttonsEnabled(false);
  SetText("");
  SetProgress(0);
  sendingE_ = 0;
  if (port_) {
    port_->DiscardInput();
    QElapsedTimer sinceFall;
    sinceFall.start();
    qint64 last = -1;
    WaitUntil([&] {
      if (lost_) return true;
      qint64 count = port_->OutputCount();
      if (count == 0) return true;
      if (last < 0 || count < last) sinceFall.restart();
      last = count;
      if (sinceFall.elapsed() >= kStallMs) {
        StallMessage();
        return true;
      }
      return false;
    });
    Delay(1);
    port_->SetModemLines(false);
    port_->Close();
    port_.reset();
  }
  Timer5_.stop();
  // Cleared before the result is announced, so a listener may start the next transfer from the
  // signal.
  busy_ = false;
  // A stall can come up while the queue drains, after the send routine has already set jobOk_.
  if (stalled_ || lost_) jobOk_ = false;
  EndProgram(jobOk_);
}

// Starts a send that waits in WaitForGo and also lifts the hold of a first Stop.
void Sender::SendButton() {
  Sendit_now_ = 1;
  Stopped_ = 0;
  XoffE_ = 0;
  emit stopCaptionChanged("Stop");
  emit wake();
}

// Works in two steps: the first press sets the hold and ends a wait for the go; the second sets
// escape_, which ends the transfer. PollReceive already acts on the first press.
void Sender::StopButton() {
  IOsend_cancel_ = 1;
  Sendit_now_ = 0;
  if (Stopped_ == 0) {
    Stopped_ = 1;
    XoffE_ = 1;
    emit stopCaptionChanged("Reset");
  } else {
    Stopped_ = 0;
    escape_ = 1;
    emit stopCaptionChanged("Stop");
  }
  emit wake();
}

void Sender::NewJob() {
  escape_ = 1;
  IOsend_cancel_ = 1;
  busy_ = false;
  Stopped_ = 0;
  emit stopCaptionChanged("Stop");
  emit wake();
}

// Leaves the port alone: Finish or PollReceive closes it after seeing escape_.
void Sender::Cancel() {
  escape_ = 1;
  IOsend_cancel_ = 1;
  emit wake();
}

// Belongs before a receive, since the answer sets makeBackup_, which StoreReceive uses much later.
// A refusal ends the job here.
bool Sender::Check_receive() {
  fs::path target(filename);
  // A bare file name has no parent path, so the current folder is tested.
  fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (!FolderWritable(folder)) {
    Message("Can't write to directory " + folder.string() +
                "\nCheck to see if you have write priviledges to this directory",
            "Can't write ..", ui::Buttons::OK, ui::Icon::Error);
    EndProgram(false);
    return false;
  }
  std::error_code ec;
  makeBackup_ = false;
  if (!fs::exists(target, ec)) return true;
  int answer = Message("File " + filename + " already exists.\nDo you want to overwrite the exiting file?",
                       "Overwrite?", ui::Buttons::YesNo, ui::Icon::Question);
  if (answer != ui::IDYES) {
    EndProgram(false);
    return false;
  }
  makeBackup_ = true;
  return true;
}

// One polling step. Each path that ends the receive returns without starting Timer5_ again.
void Sender::PollReceive() {
  if (!port_) return;
  bool firstStop = Stopped_ == 1 && escape_ != 1;
  if (escape_ == 1 || Stopped_ == 1) {
    // Receiving until aborted: the first Stop ends the receive and keeps the data.
    if (firstStop && s_.RX_until_aborted && receivingE_ == 1) {
      ReceiveTimeout();
      return;
    }
    receivingE_ = 0;
    Timer6_.stop();
    port_->Close();
    port_.reset();
    SetText("Receive aborted. File " + filename + " not saved.");
    emit buttonsEnabled(false);
    EndProgram(false);
    return;
  }
  if (port_->InputCount() > 0) {
    if (receivingE_ == 0) {
      SetText("Receiving data ... 0 bytes");
      ui::Beep();
    }
    std::string data = port_->Read(port_->InputCount());
    // A lone 18 (DC2) as the first input is a request, not data: it is answered a second later
    // unless data arrives first.
    if (receivingE_ == 0 && data.size() == 1 && (static_cast<unsigned char>(data[0]) & 0x7F) == 18) {
      Timer8_.start();
    } else if (!data.empty()) {
      received_ += data;
      RXbytecount_ += static_cast<long long>(data.size());
      SetText("Receiving data ..." + Num(RXbytecount_) + " bytes");
      // Restarted by each arrival, the timer measures silence and not total time. With
      // RX_until_aborted it stays off, and Stop ends the receive.
      Timer6_.stop();
      if (!s_.RX_until_aborted) Timer6_.start();
      receivingE_ = 1;
      Timer8_.stop();
    }
  }
  // Tested after the read, so bytes that came in before the loss are kept.
  if (port_->Lost()) {
    EndLostReceive();
    return;
  }
  Timer5_.start();
}

// What came before the line went away may be cut anywhere: it is kept aside, and the
// target stays as it was.
void Sender::EndLostReceive() {
  lost_ = true;
  receivingE_ = 0;
  Timer5_.stop();
  Timer6_.stop();
  Timer8_.stop();
  port_->Close();
  port_.reset();
  SetText("Receive aborted. File " + filename + " not saved.");
  emit buttonsEnabled(false);
  std::string text = LostLineText(s_.port);
  fs::path raw = folder_ / "Received raw data";
  // The message names the raw file only when it was really written.
  if (!received_.empty() && WriteAtomic(raw, received_)) text += "\nThe received bytes are kept in " + raw.string();
  busy_ = false;
  RX_binary = false;
  Message(text, "Com port error");
  EndProgram(false);
}

void Sender::AnswerDc2() {
  Timer8_.stop();
  // The port may have been closed during the second since the request.
  if (port_) port_->Write(std::string(1, s_.Xon_char));
}

void Sender::ReceiveTimeout() {
  // Silence may come from a lost port; such data may be incomplete and must not reach the target.
  if (port_ && port_->Lost()) {
    EndLostReceive();
    return;
  }
  Timer6_.stop();
  Timer5_.stop();
  emit buttonsEnabled(false);
  if (port_) {
    port_->Close();
    port_.reset();
  }
  ui::Beep();
  // Holds the raw bytes until StoreReceive replaces them with the converted text; the file is
  // removed only after a successful text save.
  WriteAtomic(folder_ / "scratchpad data 5", received_);
  StoreReceive();
  busy_ = false;
}

void Sender::StoreReceive() {
  if (RX_binary) {
    SetText("Received: " + Num(RXbytecount_) + " bytes of BINARY data ...");
    // This copy is tried before the target, so a failed target write need not cost the received
    // bytes.
    WriteAtomic(folder_ / "Received Binary data", received_);
    bool ok = true;
    try {
      ReplaceWithBackup(filename, received_, makeBackup_);
    } catch (const std::exception&) {
      ok = false;
      Message("Cannot access file\n" + filename, "Disk write error");
    }
    // Binary mode lasts for one receive; the next is text unless it is set again.
    RX_binary = false;
    jobOk_ = ok;
    emit jobResult(ok);
    return;
  }
  ConvertOptions o;
  o.Use_auto_code_recognition = s_.Use_auto_code_recognition;
  o.RX_code = s_.RX_code;
  o.RX_eob = s_.RX_eob;
  o.ignore_beforeE = s_.ignore_beforeE;
  o.ignore_afterE = s_.ignore_afterE;
  o.RX_Mask = s_.RX_Mask;
  ConvertResult r = ConvertReceived(received_, o);
  if (!r.status.empty()) SetText(r.status);
  if (!r.ok) {
    fs::path raw = folder_ / "Received raw data";
    WriteAtomic(raw, received_);
    Message("Cannot recognize received data.\nCheck I/O device settings.\nThe received bytes are kept in " +
                raw.string(),
            "Received data error", ui::Buttons::OK, ui::Icon::Error);
    // Nothing can be stored: a receive started from the command line ends, so a caller
    // that waits for the program does not wait for ever.
    jobOk_ = false;
    EndProgram(false);
    return;
  }
  WriteAtomic(folder_ / "scratchpad data 5", r.text);
  // Checked before any target write, so an existing file is not replaced by an empty one.
  if (r.text.empty()) {
    Message("Illegal characters received via serial port.\nBe sure baudrate, stop-bits, and tape code\n"
            "match the CNCs parameter settings.\n(Hint: use automatic code recognition)\n"
            "If CNC sends man-readable leaders,\nuse option to ignore data before 1st EOB",
            "Serial data error", ui::Buttons::OK, ui::Icon::Error);
    jobOk_ = false;
    EndProgram(false);
    return;
  }
  try {
    if (s_.Separate_files) {
      // A program's path equals filename only when the text has no program start, so only then is
      // the backup made that the overwrite question led to.
      for (const ProgramFile& p : SplitPrograms(r.text, filename))
        ReplaceWithBackup(p.path, p.text, makeBackup_ && p.path == fs::path(filename));
    } else {
      ReplaceWithBackup(filename, r.text, makeBackup_);
      QDateTime now = QDateTime::currentDateTime();
      SetText("File " + filename + " has been saved\r\nFile size:" +
              Num(static_cast<long long>(r.text.size())) + " bytes\r\nDate: " +
              now.toString("MM-dd-yyyy").toStdString() + "\r\nTime: " +
              now.toString("hh:mm:ss").toStdString() + "\r\n" + std::string(50, '-') + "\r\n" + r.text);
      // Leaves the state of a first Stop: the next StopButton press sets escape_, and SendButton
      // clears the hold.
      Stopped_ = 1;
      XoffE_ = 1;
      emit stopCaptionChanged("Reset");
    }
  } catch (const std::exception&) {
    Message("Cannot access file\n" + filename, "Disk write error");
    jobOk_ = false;
    emit jobResult(false);
    return;
  }
  std::error_code ec;
  fs::remove(folder_ / "scratchpad data 5", ec);
  jobOk_ = true;
  EndProgram(true);
}

}  // namespace dnc
