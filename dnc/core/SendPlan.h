#pragma once
// What a text send puts on the line, worked out before anything is sent: the working
// copy of the job, the man-readable title, and every line after the skip rules, the
// mask and the tape code.
#include <optional>
#include <variant>
#include <string>
#include <string_view>
#include <vector>

#include "Device.h"

namespace dnc {

// The working copy of a job file: a file with a CR in its first 4,096 bytes is kept
// byte for byte; otherwise LF becomes CR LF, CR is dropped and, when every byte of the
// file has the same parity (a file punched with parity), bit 8 is cleared.
std::string MakeWorkingCopy(std::string_view file);

struct Title {
  std::string title;          // sent in tape code 2 before the leader
  std::string trailerSuffix;  // appended to the trailer
  std::string tail;           // sent in tape code 2 after the trailer
};

// The man-readable title for `filename` (the whole name, in capitals).
Title MakeTitle(std::string_view filename, int tapeCode);

struct PlannedLine {
  std::string bytes;        // encoded line with its end of block; empty when nothing is sent
  bool send = false;        // false: skipped
  bool pause = false;       // a "!" line that only pauses
  size_t counted = 0;       // what the line adds to the progress count (length + 2)
  size_t textStart = 0;     // offset of the line in the working copy, for marking it
  size_t textLength = 0;
};

struct SendPlan {
  std::string title, leader, trailer, tail;  // encoded
  std::vector<PlannedLine> lines;
  size_t total = 0;  // size of the working copy
};

struct SendRefusal {
  std::string text;  // the "Cannot send" message
};

// Builds the send; a character that the tape code cannot carry refuses the whole send.
// `pauseLines`: lines beginning "!" are pauses ("!delay" exists).
std::variant<SendPlan, SendRefusal> PlanTextSend(std::string_view working,
                                                 const TransferSettings& s,
                                                 std::string_view filename, bool pauseLines);

}  // namespace dnc
