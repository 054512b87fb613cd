#pragma once
// How the palette answers a failure that is no edit's own: a value it reads only to show
// it (a property's text, a part's name, the tool list, the selected operation), a selection,
// a display switch. What could be read stays shown, and the status line says what could not
// be and why, so that a view short of a value never passes for the whole one. A failure of
// something the user asked to be done is a message box (WarnOfFailure).
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace ncpanel {

// The note "A display value could not be read: <cause>".
void DisplayReadFailed(const std::exception& e);
// The note "<what>: <cause>".
void NoteFailure(std::string_view what, const std::exception& e);
// A message box "<what>: <cause>" under the palette's caption, with a warning.
void WarnOfFailure(std::string_view what, const std::exception& e);
void WarnOfFailure(std::string_view what, std::string_view cause);

// Where the notes go while it lives: the palette's status line. Without one a note goes to
// standard error; with several, the newest is used.
class FailureNotes {
 public:
  explicit FailureNotes(std::function<void(const std::string&)> show);
  ~FailureNotes();
  FailureNotes(const FailureNotes&) = delete;
  FailureNotes& operator=(const FailureNotes&) = delete;
  void Show(const std::string& text) const;

 private:
  std::function<void(const std::string&)> show_;
};

}  // namespace ncpanel
