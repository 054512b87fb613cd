#pragma once
// A pseudo-terminal pair made by socat: side A is the sender's COM port, the test
// reads and writes side B.
#include <chrono>
#include <filesystem>
#include <string>

namespace dnc::testing {

class PtyPair {
 public:
  explicit PtyPair(const std::filesystem::path& dir);
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  const std::filesystem::path& A() const { return a_; }
  // Maps COMn to side A in the "serial ports" file of `folder`.
  void MapTo(const std::filesystem::path& folder, int port = 1) const;

  void Write(const std::string& bytes);
  // Reads until `count` bytes came or `timeout` passed.
  std::string Read(size_t count, std::chrono::milliseconds timeout);
  // Reads everything that arrives until the line stays quiet for `quiet`.
  std::string ReadUntilQuiet(std::chrono::milliseconds quiet,
                             std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Waits up to `limit` for a send to begin (a loaded or sanitized build can take seconds to
  // open its port), then reads it until the line stays quiet for `quiet`.
  std::string ReadSend(std::chrono::milliseconds quiet,
                       std::chrono::milliseconds limit = std::chrono::seconds(60));
  // Takes the line away, as an unplugged adapter does: socat ends and both sides hang up.
  void Hangup();

 private:
  std::filesystem::path a_, b_;
  int pid_ = -1;
  int fd_ = -1;
};

}  // namespace dnc::testing
