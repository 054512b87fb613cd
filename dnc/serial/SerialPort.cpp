/*
 * Finds the device file of a COM number, opens it through Qt Serial Port and passes reads and
 * writes on to it. The driver's queue, CTS, the modem lines and a vanished line are asked of the
 * kernel on the same handle. Open begins a new session by clearing the lost flag; once Lost has
 * set it, it stays set until the next Open.
 */
#include "SerialPort.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>

#include <cerrno>
#include <cmath>

#include "Text.h"

namespace dnc {

std::filesystem::path PortDevice(const std::filesystem::path& folder, int port) {
  // With the line "COM1=/dev/ttyUSB0", port 1 gives /dev/ttyUSB0. The equals sign is part of the
  // key, so COM1 does not match "COM12=", and the first match wins.
  if (auto lines = ReadLines(folder / "serial ports", 1000)) {
    std::string key = "COM" + std::to_string(port) + "=";
    for (const auto& line : *lines)
      if (ToUpper(line.substr(0, key.size())) == key) return line.substr(key.size());
  }
  return "/dev/ttyS" + std::to_string(port - 1);
}

QtSerialPort::QtSerialPort(std::filesystem::path folder) : folder_(std::move(folder)) {
  connect(&port_, &QSerialPort::readyRead, this, &SerialPort::activity);
  connect(&port_, &QSerialPort::bytesWritten, this, &SerialPort::activity);
}

bool QtSerialPort::Open(const PortSettings& s, std::string& error, std::string& note) {
  error.clear();
  note.clear();
  lost_ = false;
  if (s.port < 1 || s.port > 128) return false;
  std::filesystem::path device = PortDevice(folder_, s.port);
  struct stat st {};
  // stat follows links, so a link to a terminal passes; a missing or ordinary file fails here with
  // an empty error text.
  if (::stat(device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  if (s.baud.empty()) return false;
  port_.setPortName(QString::fromStdString(device.string()));
  if (!port_.open(QIODevice::ReadWrite)) return false;
  const int rate = std::atoi(s.baud.c_str());
  bool ok = port_.setBaudRate(rate) && port_.setDataBits(QSerialPort::Data8) &&
            port_.setFlowControl(QSerialPort::NoFlowControl);
  ok = ok && port_.setParity(s.parity == 'E'   ? QSerialPort::EvenParity
                             : s.parity == 'O' ? QSerialPort::OddParity
                                               : QSerialPort::NoParity);
  // Only "1" selects one stop bit, so 1.5 ends up as two. An empty setting does too, but the check
  // below refuses it and closes the port.
  if (s.stopBits == "1.5") note = "1.5 stop bits: using 2";
  ok = ok && port_.setStopBits(s.stopBits == "1" ? QSerialPort::OneStop : QSerialPort::TwoStop);
  if (!ok || s.stopBits.empty()) {
    port_.close();
    return false;
  }
  // A rate the port does not really take would garble every character.
  termios t {};
  if (::tcgetattr(port_.handle(), &t) == 0) {
    qint32 actual = port_.baudRate();
    if (actual <= 0 || std::fabs(actual - rate) > rate * 0.02) {
      port_.close();
      error = s.baud + " baud is not supported by this port";
      return false;
    }
  }
  SetModemLines(true);
  return true;
}

void QtSerialPort::Close() {
  if (port_.isOpen()) port_.close();
}

bool QtSerialPort::IsOpen() const { return port_.isOpen(); }

qint64 QtSerialPort::InputCount() { return port_.bytesAvailable(); }

std::string QtSerialPort::Read(qint64 maxBytes) {
  QByteArray data = port_.read(maxBytes);
  return std::string(data.constData(), static_cast<size_t>(data.size()));
}

void QtSerialPort::DiscardInput() {
  port_.readAll();
  port_.clear(QSerialPort::Input);
}

void QtSerialPort::Write(const std::string& bytes) {
  port_.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

qint64 QtSerialPort::OutputCount() {
  int queued = 0;
  if (port_.isOpen() && ::ioctl(port_.handle(), TIOCOUTQ, &queued) != 0) queued = 0;
  // Bytes leave Qt's buffer before they leave the driver: 100 in Qt and 40 in the driver make 140.
  // A driver that cannot tell its queue counts as 0.
  return port_.bytesToWrite() + queued;
}

void QtSerialPort::DiscardOutput() { port_.clear(QSerialPort::Output); }

std::optional<bool> QtSerialPort::Cts() {
  int lines = 0;
  if (!port_.isOpen() || ::ioctl(port_.handle(), TIOCMGET, &lines) != 0) return std::nullopt;
  return (lines & TIOCM_CTS) != 0;
}

void QtSerialPort::SetModemLines(bool on) {
  // A port without modem lines refuses these; that is no error.
  int bits = TIOCM_DTR | TIOCM_RTS;
  if (port_.isOpen()) (void)::ioctl(port_.handle(), on ? TIOCMBIS : TIOCMBIC, &bits);
}

bool QtSerialPort::Lost() {
  if (lost_ || !port_.isOpen()) return lost_;
  // A line that hung up refuses every terminal request; the port class itself only
  // notices when it next tries to read or write, and then not always.
  termios t {};
  // Other errors do not count as a loss, so an interrupted call cannot end a transfer.
  if (::tcgetattr(port_.handle(), &t) != 0 && (errno == EIO || errno == ENXIO || errno == ENODEV))
    lost_ = true;
  return lost_;
}

}  // namespace dnc
