#pragma once
// The sender's transfer state and the transfers themselves: set-up, sending text and
// binary with handshake and pacing, receiving with its timers, and storing what came.
// One thread: a send runs inside StartTransfer, whose waits run the event loop, so the
// Send and Stop buttons and the timers act meanwhile.
#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Device.h"
#include "SerialPort.h"

namespace dnc {

namespace fs = std::filesystem;

class Sender : public QObject {
  Q_OBJECT
 public:
  // `makePort` gives the port of each transfer (tests wrap the real one).
  explicit Sender(fs::path folder,
                  std::function<std::unique_ptr<SerialPort>(const fs::path&)> makePort = {});
  ~Sender() override;

  // Sender state the windows and the dispatch set.
  std::string filename;
  std::string binaryfilename;
  std::string IO_device_name = kDefaultDevice;
  int IO_device = 0;
  bool Command_line = false;
  bool TX_binary = false;
  bool RX_binary = false;

  // Starts a transfer: 0 send, 1 receive (text or binary by TX_binary / RX_binary).
  void StartTransfer(int direction);
  // The check before a command-line receive; false when the job cannot run.
  bool Check_receive();

  // The buttons.
  void SendButton();
  void StopButton();
  // A new job from the File menu: ends what runs and resets the Stop button.
  void NewJob();
  // Ends a running job (the window closing).
  void Cancel();

  bool busy() const { return busy_; }
  bool Stopped() const { return Stopped_ != 0; }
  bool PortOpen() const { return port_ && port_->IsOpen(); }
  const std::string& Text1() const { return text1_; }
  int Progress() const { return progress_; }

  fs::path Folder() const { return folder_; }

 signals:
  void textChanged(const QString& text);
  // The line being sent: its offset and length in the text.
  void textMarked(int start, int length);
  void progressChanged(int percent);
  void buttonsEnabled(bool enabled);
  void stopCaptionChanged(const QString& caption);
  // A transfer has ended, stored or completed (true) or not (false).
  void jobResult(bool ok);
  // A command-line job has ended: the program ends with this status.
  void jobEnded(int exitStatus);
  // State changed by a button or timer: wakes waits.
  void wake();

 private:
  void SetText(const std::string& text);
  void SetProgress(int percent);
  void EndProgram(bool ok);
  bool OpenPort(const TransferSettings& s);
  void WaitUntil(const std::function<bool()>& done);
  void Delay(int ms);
  bool ClearToSend(bool afterXonDelay = true);
  bool SendChunks(const std::string& bytes, bool blockDelay);
  void SendText(const std::string& bytes) { SendChunks(bytes, true); }
  void SendSwitchboxCodes(int code);
  void WaitForGo();
  void SendTextFile();
  void SendBinaryFile();
  void Finish();
  void StallMessage();
  bool LineLost();
  void EndLostReceive();

  void PollReceive();
  void ReceiveTimeout();
  void AnswerDc2();
  void StoreReceive();

  fs::path folder_;
  std::function<std::unique_ptr<SerialPort>(const fs::path&)> makePort_;
  std::unique_ptr<SerialPort> port_;
  TransferSettings s_;
  int pauseMs_ = 0;
  bool pauseLines_ = false;

  bool busy_ = false;
  int escape_ = 0, IOsend_cancel_ = 0, Sendit_now_ = 0, XoffE_ = 0, Stopped_ = 0;
  int sendingE_ = 0, receivingE_ = 0;
  bool jobOk_ = false;
  bool stalled_ = false;
  bool lost_ = false;
  bool makeBackup_ = false;
  std::string text1_;
  int progress_ = 0;

  std::string received_;
  long long RXbytecount_ = 0;
  QTimer Timer5_, Timer6_, Timer8_;
};

}  // namespace dnc
