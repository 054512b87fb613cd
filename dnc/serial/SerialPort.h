#pragma once
// The serial port as the sender drives it: open with a settings text, read what is
// waiting, write, the output count, CTS and the modem lines. Activity (data arrived,
// data written) is announced by a signal so that waits need no polling of the input.
#include <QObject>
#include <QSerialPort>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace dnc {

struct PortSettings {
  int port = 1;              // COMn
  std::string baud;          // "9600"; empty: not set
  char parity = 'N';         // 'N', 'E', 'O'
  std::string stopBits;      // "1", "1.5", "2"
};

class SerialPort : public QObject {
  Q_OBJECT
 public:
  ~SerialPort() override = default;
  // Opens the port; on failure `error` holds the extra line of the "Com port error"
  // message (may be empty). `note` gets a status remark ("1.5 stop bits: using 2").
  virtual bool Open(const PortSettings& settings, std::string& error, std::string& note) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual qint64 InputCount() = 0;
  virtual std::string Read(qint64 maxBytes) = 0;
  virtual void DiscardInput() = 0;
  virtual void Write(const std::string& bytes) = 0;
  // Bytes not yet on the line: held by the port class and by the driver.
  virtual qint64 OutputCount() = 0;
  virtual void DiscardOutput() = 0;
  // nullopt: the port cannot report CTS.
  virtual std::optional<bool> Cts() = 0;
  virtual void SetModemLines(bool on) = 0;
  // True once the line has gone away under an open port (an adapter unplugged, the far
  // end of a pseudo-terminal closed): nothing more will come or go.
  virtual bool Lost() = 0;

 signals:
  void activity();
};

// The device file of COMn: the per-user "serial ports" file maps "COMn=/dev/..."; the
// default is /dev/ttyS<n-1>.
std::filesystem::path PortDevice(const std::filesystem::path& folder, int port);

// The port over Qt Serial Port.
class QtSerialPort : public SerialPort {
  Q_OBJECT
 public:
  explicit QtSerialPort(std::filesystem::path folder);
  bool Open(const PortSettings& settings, std::string& error, std::string& note) override;
  void Close() override;
  bool IsOpen() const override;
  qint64 InputCount() override;
  std::string Read(qint64 maxBytes) override;
  void DiscardInput() override;
  void Write(const std::string& bytes) override;
  qint64 OutputCount() override;
  void DiscardOutput() override;
  std::optional<bool> Cts() override;
  void SetModemLines(bool on) override;
  bool Lost() override;

 private:
  std::filesystem::path folder_;
  QSerialPort port_;
  bool lost_ = false;
};

}  // namespace dnc
