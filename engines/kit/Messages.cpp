/*
 * Finds an engine's texts and shows them through a message sink, keeping the reason of a refused
 * check beside the box. The check and tool boxes hand their text to KeepCheck before Show, so the
 * cause is there even when a quiet engine shows nothing. A kept cause stays until TakeFailure
 * clears it.
 */
#include "Messages.h"

#include "ContourGeometry.h"
#include "KitTexts.h"
#include "Lingo.h"

namespace enginekit {

std::string LoadLangString(std::string_view component, int32_t id) {
  try {
    return lingo::TryLoadLangString(component, id).value_or(std::string());
  } catch (const std::exception& e) {
    // A language file that cannot be read: the text's place, and why it is missing.
    return lingo::Placeholder(component, id) + " (" + e.what() + ")";
  }
}

double DegToRad(double degrees) {
  return degrees * geometry::kPi / 180.0;
}

std::string FillFirst(std::string text, const std::string& value) {
  // A text without the marker comes back unchanged; "Tool %1" with "7" gives "Tool 7".
  const auto at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

std::shared_ptr<ui::MessageSink> Messages::Sink() const {
  return sink_ ? sink_ : ui::CurrentSink();
}

void Messages::Show(const std::string& text, const std::string& title, bool beep) {
  auto sink = Sink();
  if (quiet_) {
    if (beep && beepWhenQuiet_) sink->Beep(ui::BeepKind::Simple);
    return;
  }
  if (beep) sink->Beep(ui::BeepKind::Simple);
  ui::MessageBoxRequest request;
  request.text = text;
  request.title = title;
  sink->ShowMessage(request);
}

void Messages::KeepCheck(const std::string& text) {
  // The first cause wins here, while RecordFailure overwrites, so a check cannot hide an error
  // recorded before it.
  if (!failure_ && !text.empty()) failure_ = com::Failure{com::E_INVALIDARG, 0, text, component_};
}

void Messages::ShowCheckText(const std::string& text) {
  // Only the bare text is kept as the cause; the blank line and text 105 belong to the box.
  KeepCheck(text);
  Show(text + "\r\n\r\n" + Text(msg::kCheckParameters), Text(msg::kCannotPerform));
}

std::string ValueRefusedText(std::string_view operation, std::string_view key, double value) {
  return lingo::FormatArgs(KitText(text::kValueDoesNotFit), {operation, key, value});
}

void Messages::ShowValueRefused(std::string_view operation, std::string_view key, double value) {
  ShowCheckText(ValueRefusedText(operation, key, value));
}

void Messages::ShowToolRefused(const std::string& subType) {
  const std::string text = Text(msg::kCurrentTool) + "\"" + subType + "\"" + Text(msg::kCantPerform);
  KeepCheck(text);
  Show(text, Text(msg::kToolTitle));
}

void Messages::ReportError(const std::string& source, const std::string& text) {
  // A quiet engine drops the error whole, with no beep and no cause kept.
  if (quiet_) return;
  ui::MessageBoxRequest request;
  request.text = text;
  request.title = source;
  request.icon = ui::Icon::Error;
  Sink()->ShowMessage(request);
}

}  // namespace enginekit
