/*
 * Provides a pair of linked pseudo-terminals, run by a socat child process, so tests can talk to a
 * serial port without hardware. The code under test opens end A through the mapping that MapTo
 * writes, while Write and the Read methods work on end B. Hangup closes the descriptor and stops
 * the child, and the destructor calls it too.
 */
#include "Pty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <thread>

namespace dnc::testing {

PtyPair::PtyPair(const std::filesystem::path& dir) {
  static int serial = 0;
  // Process id and counter keep the link names apart, both between pairs of one run and between
  // runs at the same time.
  std::string tag = std::to_string(::getpid()) + "-" + std::to_string(++serial);
  a_ = dir / ("ptyA-" + tag);
  b_ = dir / ("ptyB-" + tag);
  std::string linkA = "pty,raw,echo=0,link=" + a_.string();
  std::string linkB = "pty,raw,echo=0,link=" + b_.string();
  pid_ = ::fork();
  if (pid_ == 0) {
    // The child's error output is discarded. Exec returns only on failure, and _exit then ends the
    // child without running the parent's exit handlers.
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    ::execlp("socat", "socat", linkA.c_str(), linkB.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Waits up to 5 seconds (500 times 10 ms) for socat to create both links.
  for (int i = 0; i < 500 && !(std::filesystem::exists(a_) && std::filesystem::exists(b_)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // O_NOCTTY keeps the terminal from becoming the controlling one, and non-blocking mode lets the
  // loops below keep to their time limits.
  fd_ = ::open(b_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd_ < 0) throw std::runtime_error("socat pty pair not available");
  termios t {};
  ::tcgetattr(fd_, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(fd_, TCSANOW, &t);
}

PtyPair::~PtyPair() { Hangup(); }

// May be called repeatedly: both fields become -1, so a second call does nothing. Waiting for the
// child leaves no zombie process.
void PtyPair::Hangup() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

void PtyPair::MapTo(const std::filesystem::path& folder, int port) const {
  std::ofstream(folder / "serial ports", std::ios::binary)
      << "COM" << port << "=" << a_.string() << "\r\n";
}

void PtyPair::Write(const std::string& bytes) {
  if (fd_ < 0) return;
  size_t done = 0;
  while (done < bytes.size()) {
    // The descriptor may take only part of the data or none, so the rest is offered again after a
    // short pause.
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) done += static_cast<size_t>(n);
    else std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Returns fewer bytes than asked for when the time runs out.
std::string PtyPair::Read(size_t count, std::chrono::milliseconds timeout) {
  std::string out;
  auto end = std::chrono::steady_clock::now() + timeout;
  char buf[65536];
  while (out.size() < count) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    // Never takes more than is still wanted, so later bytes remain for the next call.
    ssize_t n = ::read(fd_, buf, std::min(sizeof buf, count - out.size()));
    if (n > 0) out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

// The quiet time starts anew after each piece received; limit bounds the whole wait.
std::string PtyPair::ReadUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
  std::string out;
  auto end = std::chrono::steady_clock::now() + limit;
  char buf[65536];
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(quiet.count())) <= 0) break;
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

std::string PtyPair::ReadSend(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
  // Waits for the first byte separately, because silence before the send starts would otherwise
  // count as its end.
  std::string out = Read(1, limit);
  return out.empty() ? out : out + ReadUntilQuiet(quiet, limit);
}

}  // namespace dnc::testing
