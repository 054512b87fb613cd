/*
 * Joins a failure's description with its cause and sends the line one of two ways: a note goes to
 * the last FailureNotes registered in Living, or to standard error when none lives, and a warning
 * opens a message box.
 */
#include "PaletteFailures.h"

#include <cstdio>
#include <vector>

#include "ComError.h"
#include "MessageSink.h"
#include "PanelTexts.h"

namespace ncpanel {

namespace {

// The palette lives on the user-interface thread: its notes need no lock. Each living
// FailureNotes, oldest first, whatever order they end in.
std::vector<FailureNotes*>& Living() {
  static std::vector<FailureNotes*> living;
  return living;
}

void Note(const std::string& text) {
  if (!Living().empty()) {
    Living().back()->Show(text);
    return;
  }
  std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

FailureNotes::FailureNotes(std::function<void(const std::string&)> show) : show_(std::move(show)) {
  Living().push_back(this);
}

FailureNotes::~FailureNotes() {
  // Removal goes by address, so objects may end in any order; when the newest ends, the one before
  // it receives the notes again.
  std::erase(Living(), this);
}

void FailureNotes::Show(const std::string& text) const {
  // With an empty function the text is dropped: Note has already chosen this object and does not
  // turn to standard error.
  if (show_) show_(text);
}

void DisplayReadFailed(const std::exception& e) {
  Note("A display value could not be read: " + com::CauseText(e));
}

void NoteFailure(std::string_view what, const std::exception& e) {
  Note(std::string(what) + ": " + com::CauseText(e));
}

void WarnOfFailure(std::string_view what, const std::exception& e) {
  WarnOfFailure(what, com::CauseText(e));
}

void WarnOfFailure(std::string_view what, std::string_view cause) {
  ui::MessageBox(std::string(what) + ": " + std::string(cause), PanelText(text::kCamCaption),
                 ui::Buttons::OK, ui::Icon::Warning);
}

}  // namespace ncpanel
