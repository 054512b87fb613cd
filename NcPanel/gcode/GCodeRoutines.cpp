/*
 * Wraps the late-bound calls to a G-code generator, so the pane works with plain text and true or
 * false instead of argument arrays and COM errors. The pane's callers run GeneratorFinish without
 * a text first, then GeneratorGetGCode for each operation, and last GeneratorFinish with a text,
 * whose result they append as the program's end. The way back, from edited text to operations,
 * expects the caller to have opened the undo record and to revert it on false.
 */
#include "GCodeRoutines.h"

#include "ComError.h"
#include "GCGenerator.h"
#include "MessageSink.h"
#include "PanelTexts.h"

namespace ncpanel {

// An array gives only its first element, and only if that is a string; an empty array or any other
// type gives "".
std::string TextOf(const GCodeText& text) {
  if (text.IsArray()) {
    const auto& items = text.ArrayRef();
    return !items.empty() && items[0].IsString() ? items[0].StringRef() : std::string();
  }
  return text.IsString() ? text.StringRef() : std::string();
}

bool GeneratorFinish(const std::shared_ptr<com::Object>& generator, GCodeText* text,
                     std::string* error) {
  // `error` stays untouched here and on success, so callers pass it in empty and read a false with
  // no text as "no reason given".
  if (!generator) return false;
  std::vector<com::Variant> args{com::Variant::Missing()};
  if (text) args.emplace_back(std::string());
  try {
    generator->Invoke("Finish", com::InvokeKind::Method, args);
  } catch (const com::ComError& e) {
    if (error) *error = e.Description();
    return false;
  }
  // Invoke writes its results back into `args`; slot 1 exists only when a text was asked for,
  // hence the same test as above.
  if (text) *text = args[1];
  return true;
}

bool GeneratorGetGCode(const std::shared_ptr<com::Object>& generator,
                       const jobstore::CAMBlockSetPtr& blockSet, GCodeText& text,
                       std::string* error) {
  if (!generator || !blockSet) return false;
  std::vector<com::Variant> args{com::Variant(std::shared_ptr<com::Object>(blockSet)),
                                 com::Variant::Missing(), com::Variant(std::string())};
  // The generator notes on the toolpath which code line each move made (for the pane's
  // caret); showing a program is no change of the drawing the user must save.
  const KeepDrawingMark showing;
  try {
    generator->Invoke("GetGCode", com::InvokeKind::Method, args);
  } catch (const com::ComError& e) {
    if (error) *error = e.Description();
    return false;
  }
  text = args[2];
  return true;
}

bool CreateBlockSetsFromGCode(const jobstore::CAMBlockSetPtr& blockSet, int32_t index,
                              const std::string& text, const UndoRecordPtr& record,
                              std::string& error) {
  error.clear();
  const auto generator = CreateGCodeGenerator();
  DrawingPtr drawing;
  if (!generator || com::Failed(GetActiveDrawingDispatch(drawing)) || !drawing) return false;
  // Goes in as the old operation and comes back as what the generator made.
  com::Variant made{std::shared_ptr<com::Object>(blockSet)};
  bool succeeded = false;
  try {
    if (const auto typed = std::dynamic_pointer_cast<ncpostgen::IGCGenerator>(generator)) {
      // The typed call gives the status itself: only S_OK is success; S_FALSE (the text
      // made no operation) fails like an error.
      int32_t count = 0;
      const com::HRESULT hr = typed->GetBlockSetFromGCode(drawing, text, index, made, error, count);
      succeeded = hr == com::S_OK;
      if (!succeeded && error.empty()) error = typed->ErrorDescription();
    } else {
      std::vector<com::Variant> args{com::Variant(std::shared_ptr<com::Object>(drawing)),
                                     com::Variant(text),
                                     com::Variant(index),
                                     made,
                                     com::Variant(std::string()),
                                     com::Variant(int32_t{0})};
      try {
        generator->Invoke("GetBlockSetFromGCode", com::InvokeKind::Method, args);
        made = args[3];
        succeeded = true;
      } catch (const com::ComError& e) {
        // The generator's own message, if it left one in slot 4, wins over the exception's
        // description.
        error = args[4].IsString() && !args[4].StringRef().empty() ? args[4].StringRef()
                                                                   : std::string(e.Description());
      }
    }
  } catch (const com::ComError& e) {
    error = e.Description();
  } catch (const std::exception&) {
    error.clear();  // an error outside the generator's own is told as an unknown one
  }
  if (!succeeded) {
    if (error.empty()) error = PanelText(text::kUnknownError);
    return false;
  }
  error.clear();
  if (made.IsArray()) {
    for (const com::Variant& item : made.ArrayRef()) {
      auto op = std::dynamic_pointer_cast<jobstore::CAMBlockSet>(item.IsObject() ? item.ToObject()
                                                                                 : nullptr);
      if (!op) continue;
      // Caught per operation, so one failure neither skips the rest nor returns false, which would
      // make Apply revert the new operations.
      try {
        if (const auto contours = op->ContourGraphics()) RecordGraphicSetInUndo(record, contours);
      } catch (const com::ComError& e) {
        // The operations are made; that Undo may leave their contours is the user's to know.
        ui::MessageBox("The undo step cannot hold the contours of the operations read: " + com::CauseText(e),
                       PanelText(text::kModify), ui::Buttons::OK, ui::Icon::Warning);
      }
    }
  }
  return true;
}

// Compacts in place, as `out` never passes `i`: "a\r\nb" skips index 1, ends with `out` at 3 and
// is cut to "a\nb". A '\r' without '\n' right after it stays.
std::string ToLf(std::string text) {
  size_t out = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    text[out++] = text[i];
  }
  text.resize(out);
  return text;
}

}  // namespace ncpanel
