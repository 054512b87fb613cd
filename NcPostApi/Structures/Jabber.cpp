/*
 * Counts live trace objects by weight and appends assertion and exception reports to a text file.
 * Constructors and destructors adjust an atomic count, while file work runs under one mutex. The
 * file is opened by the first report, or by the destructor that brings the count to zero, which
 * also writes a closing line.
 */
#include "Jabber.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "Files.h"

namespace {

// The count runs on when the file is closed and reopened; only ResetTraceState clears it.
constexpr long kLineLimit = 10000;

struct TraceState {
  std::mutex mutex;
  // Counted without the lock: every code word is a trace object.
  std::atomic<long> live{0};
  std::FILE* file = nullptr;
  bool failed = false;
  long linesWritten = 0;
};

TraceState& State() {
  static TraceState* state = new TraceState;  // outlives every static trace object
  return *state;
}

std::string LocalTime() {
  std::time_t now = std::time(nullptr);
  std::tm tmv{};
  localtime_r(&now, &tmv);
  char buf[64];
  std::strftime(buf, sizeof buf, "%m.%d.%Y %H:%M", &tmv);
  return buf;
}

// The caller holds the mutex and has opened the file. Flushing each line keeps it if the process
// then crashes.
void WriteRaw(TraceState& s, std::string_view text) {
  if (s.linesWritten >= kLineLimit) return;
  std::fwrite(text.data(), 1, text.size(), s.file);
  std::fputc('\n', s.file);
  std::fflush(s.file);
  ++s.linesWritten;
}

// Opens the trace file when needed; false when the trace is off.
bool Open(TraceState& s) {
  if (s.failed) return false;
  if (s.file) return true;
  try {
    const std::filesystem::path path = files::ConfigDir() / "jabber.out";
    std::error_code ec;
    // On failure file_size returns the largest possible value, so the error code must be tested
    // too, or a missing file would count as oversized.
    if (std::filesystem::file_size(path, ec) >= CJabber::kTraceFileLimit && !ec) {
      std::filesystem::path old = path;
      old += ".old";
      std::filesystem::rename(path, old, ec);  // left to grow on when it cannot be moved
    }
    s.file = std::fopen(path.c_str(), "a");
  } catch (const std::exception&) {
    s.file = nullptr;  // no configuration folder: the developer's trace stays off
  }
  if (!s.file) {
    // Remembered so that later reports do not retry the open, until ResetTraceState.
    s.failed = true;
    return false;
  }
  WriteRaw(s, "Yo! Jabber activated at " + LocalTime());
  return true;
}

void Report(std::string_view header, std::string_view module, int line,
            std::string_view description) {
  TraceState& s = State();
  // Held across all four lines so that reports from different threads do not mix.
  std::lock_guard lock(s.mutex);
  if (!Open(s) || s.linesWritten >= kLineLimit) return;
  WriteRaw(s, header);
  WriteRaw(s, "\tFile: " + std::string(module));
  WriteRaw(s, "\tLine: " + std::to_string(line));
  WriteRaw(s, "\tDescription: " + std::string(description));
}

}  // namespace

CJabber::CJabber() { State().live.fetch_add(1, std::memory_order_relaxed); }

// The source's weight is not taken over: a copy counts as an object of its own.
CJabber::CJabber(const CJabber&) : CJabber() {}

CJabber::CJabber(Weight weight) : weight_(weight.value) {
  if (weight_ > 0) State().live.fetch_add(weight_, std::memory_order_relaxed);
}

CJabber::~CJabber() {
  if (weight_ == 0) return;  // counted by the object that holds it
  TraceState& s = State();
  // fetch_sub returns the count before subtracting: with weight 2, a count of 5 returns here,
  // while 2 means none are left.
  if (s.live.fetch_sub(weight_, std::memory_order_acq_rel) > weight_) return;
  std::lock_guard lock(s.mutex);
  if (s.live.load(std::memory_order_acquire) > 0) return;  // a new one came meanwhile
  if (Open(s)) {
    WriteRaw(s, "Jabber have fallen dead at " + LocalTime() + ". Mata ne...");
    std::fclose(s.file);
    s.file = nullptr;
  }
}

void CJabber::ReportAssertion(std::string_view module, int line, std::string_view description) {
  Report("Asserting failed :", module, line, description);
}

void CJabber::ReportException(std::string_view module, int line, std::string_view description) {
  Report("Exception raised:", module, line, description);
}

long CJabber::LiveCount() { return State().live.load(std::memory_order_acquire); }

std::filesystem::path CJabber::TraceFilePath() { return files::ConfigDir() / "jabber.out"; }

void CJabber::ResetTraceState() {
  TraceState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  s.failed = false;
  s.linesWritten = 0;
}
