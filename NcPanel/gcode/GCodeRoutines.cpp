#include "GCodeRoutines.h"

#include "ComError.h"

namespace ncpanel {

std::string TextOf(const GCodeText& text) {
  if (text.IsArray()) {
    const auto& items = text.ArrayRef();
    return !items.empty() && items[0].IsString() ? items[0].StringRef() : std::string();
  }
  return text.IsString() ? text.StringRef() : std::string();
}

bool GeneratorFinish(const std::shared_ptr<com::Object>& generator, GCodeText* text) {
  if (!generator) return false;
  std::vector<com::Variant> args{com::Variant::Missing()};
  if (text) args.emplace_back(std::string());
  try {
    generator->Invoke("Finish", com::InvokeKind::Method, args);
  } catch (const com::ComError&) {
    return false;
  }
  if (text) *text = args[1];
  return true;
}

bool GeneratorGetGCode(const std::shared_ptr<com::Object>& generator,
                       const jobstore::CAMBlockSetPtr& blockSet, GCodeText& text) {
  if (!generator || !blockSet) return false;
  std::vector<com::Variant> args{com::Variant(std::shared_ptr<com::Object>(blockSet)),
                                 com::Variant::Missing(), com::Variant(std::string())};
  try {
    generator->Invoke("GetGCode", com::InvokeKind::Method, args);
  } catch (const com::ComError&) {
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
  std::vector<com::Variant> args{com::Variant(std::shared_ptr<com::Object>(drawing)),
                                 com::Variant(text),
                                 com::Variant(index),
                                 com::Variant(std::shared_ptr<com::Object>(blockSet)),
                                 com::Variant(std::string()),
                                 com::Variant(int32_t{0})};
  try {
    generator->Invoke("GetBlockSetFromGCode", com::InvokeKind::Method, args);
  } catch (const com::ComError& e) {
    error = args[4].IsString() && !args[4].StringRef().empty() ? args[4].StringRef()
                                                               : std::string(e.Description());
    return false;
  }
  if (args[3].IsArray()) {
    for (const com::Variant& item : args[3].ArrayRef()) {
      auto made = std::dynamic_pointer_cast<jobstore::CAMBlockSet>(item.IsObject() ? item.ToObject()
                                                                                   : nullptr);
      if (!made) continue;
      try {
        if (const auto contours = made->ContourGraphics()) RecordGraphicSetInUndo(record, contours);
      } catch (const com::ComError&) {
      }
    }
  }
  return true;
}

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
