#pragma once
// What every engine says and how: its texts by number, and the three box layouts of the
// engines' checks, each shown through the engine object's own message sink.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Failure.h"
#include "MessageSink.h"

namespace enginekit {

// The component's text of a number: a language file's entry, else the built-in table,
// else an empty text. Never throws.
std::string LoadLangString(std::string_view component, int32_t id);
// Degrees to radians with the engines' pi.
double DegToRad(double degrees);
// The text with its first "%1" replaced by `value`.
std::string FillFirst(std::string text, const std::string& value);
// The refusal of `key` = `value`, which does not fit the operation's other values.
std::string ValueRefusedText(std::string_view operation, std::string_view key, double value);

// The texts every engine's table numbers alike.
namespace msg {
inline constexpr int32_t kCurrentTool = 101, kCantPerform = 102, kToolTitle = 103,
                         kCheckParameters = 105, kCannotPerform = 106;
}  // namespace msg

// The boxes of one engine object. A quiet engine shows nothing (it may beep instead, when
// told to), for computations that nobody asked for directly.
class Messages {
 public:
  explicit Messages(std::string component) : component_(std::move(component)) {}

  const std::string& Component() const { return component_; }
  std::string Text(int32_t id) const { return LoadLangString(component_, id); }

  // Messages go to this sink when set, else to the process's.
  void SetSink(std::shared_ptr<ui::MessageSink> sink) { sink_ = std::move(sink); }
  std::shared_ptr<ui::MessageSink> Sink() const;

  bool Quiet() const { return quiet_; }
  bool BeepWhenQuiet() const { return beepWhenQuiet_; }
  void SetQuiet(bool quiet, bool beepWhenQuiet = false) {
    quiet_ = quiet;
    beepWhenQuiet_ = beepWhenQuiet;
  }

  // A text with a title and an OK button, after a beep when asked.
  void Show(const std::string& text, const std::string& title, bool beep = false);
  void ShowText(int32_t id, int32_t titleId, bool beep = false) {
    Show(Text(id), Text(titleId), beep);
  }
  // A failed check: the text, a blank line and text 105, titled 106.
  void ShowCheck(int32_t id) { ShowCheckText(Text(id)); }
  void ShowCheckText(const std::string& text);
  // ShowCheckText of the refusal of `key` = `value`, which does not fit the operation's
  // other values (work without a sensible end, a path of no sensible shape).
  void ShowValueRefused(std::string_view operation, std::string_view key, double value);
  // A tool that cannot do the operation: 101, the sub-type in double quotes, 102, titled
  // 103.
  void ShowToolRefused(const std::string& subType);
  // An error the user must see that is no check: with the error icon and its source.
  void ReportError(const std::string& source, const std::string& text);

  // The cause of the failure of the step under way, for the engine to answer with its
  // false (the message shown says what failed; this says why). The last one kept wins.
  // A check or a tool refusal shown (or kept back by a quiet engine) is kept as the cause
  // when none is kept yet, so that a computation its own check stops says why.
  void RecordFailure(com::Failure failure) { failure_ = std::move(failure); }
  // The failure recorded since the last take, cleared.
  std::optional<com::Failure> TakeFailure() { return std::exchange(failure_, std::nullopt); }

 private:
  std::string component_;
  std::shared_ptr<ui::MessageSink> sink_;
  bool quiet_ = false;
  bool beepWhenQuiet_ = false;
  void KeepCheck(const std::string& text);

  std::optional<com::Failure> failure_;
};

// Keeps an engine quiet (or not) for a scope and restores what was before.
class QuietScope {
 public:
  QuietScope(Messages& m, bool quiet, bool beepWhenQuiet)
      : m_(m), quiet_(m.Quiet()), beep_(m.BeepWhenQuiet()) {
    m.SetQuiet(quiet, beepWhenQuiet);
  }
  ~QuietScope() { m_.SetQuiet(quiet_, beep_); }
  QuietScope(const QuietScope&) = delete;
  QuietScope& operator=(const QuietScope&) = delete;

 private:
  Messages& m_;
  bool quiet_, beep_;
};

}  // namespace enginekit
