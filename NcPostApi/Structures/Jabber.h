#pragma once
// Trace base of the G-code library: every container, declared item and code word counts
// as a live trace object, and misuse is reported to the trace file "jabber.out" in the
// user's configuration folder. The file is opened on first write and closed whenever the
// last live trace object goes away. Nothing in the library reads it back. A file that has
// grown past kTraceFileLimit is kept as "jabber.out.old" when it is next opened, and a new
// one begun, so the two together stay bounded however many programs are written.
#include <cstdint>
#include <filesystem>
#include <string_view>

class CJabber {
 public:
  static constexpr std::uintmax_t kTraceFileLimit = 256 * 1024;

  CJabber();
  CJabber(const CJabber&);
  CJabber& operator=(const CJabber&) { return *this; }
  virtual ~CJabber();

  // An object that holds other trace objects as members counts them with itself, so that
  // making and freeing the whole touches the shared count once each: the owner is made with
  // the whole weight, each member with none (a code word is made for every word written).
  struct Weight {
    uint8_t value;
  };
  explicit CJabber(Weight weight);

  static void ReportAssertion(std::string_view module, int line, std::string_view description);
  static void ReportException(std::string_view module, int line, std::string_view description);

  // Test support: the number of live trace objects, the trace file's path, and a fresh
  // trace state (closed file, no failure, no lines written) as at library load.
  static long LiveCount();
  static std::filesystem::path TraceFilePath();
  static void ResetTraceState();

 private:
  uint8_t weight_ = 1;  // how many live trace objects this one stands for
};
