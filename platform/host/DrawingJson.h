#pragma once
// Drawing file pieces shared by the file reader and writer and by undo records, which
// keep the states of graphics in the same form.
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "IdMap.h"
#include <vector>

#include "Drawing.h"

namespace host {

using Json = nlohmann::json;

// Where in the file a value sits, built into text only for messages.
struct Place {
  const Place* parent = nullptr;
  const char* key = nullptr;  // member name, or null for an array index
  size_t index = 0;
  std::string Text() const;
};

// What a graphic's text is for. An undo state leaves the extra data out (it keeps it
// apart, shared rather than written out) and keeps reserved vertex IDs, which files do not.
enum class StateUse { File, Undo };

class DrawingWriter {
 public:
  static Json GraphicJson(const Graphic& g, StateUse use = StateUse::File);
  static Json TieSetJson(const TieSet& s);
  static Json VariantJson(const com::Variant& v, const char* what);
  static Json RecordJson(const TieRecord& record);
};

// The elements of a document's long top-level lists ("graphics", "free", "ties") as they
// stand in its text, and the document's text without them. A reader given them parses
// each element when it comes to it and drops it once read, so that the parsed text of a
// whole drawing is never held next to the graphics made from it.
struct ListTexts {
  std::map<std::string, std::vector<std::string_view>, std::less<>> elements;
  std::string rest;  // the document with those lists empty
  // Splits a text whose brackets nest no deeper than a drawing's may; it need not be valid
  // JSON (the parts are parsed later). False when it is not one object whose member names
  // read plainly (no escapes) and name each of those lists once: it is then read whole.
  static bool Split(std::string_view text, ListTexts& out);
};

class DrawingReader {
 public:
  DrawingReader(Drawing& d, std::string fileName, StateUse use = StateUse::File)
      : d_(d), file_(std::move(fileName)), use_(use) {}
  // Reads a whole document into the (empty) drawing; with `lists`, `doc` is their `rest`
  // and the elements of those lists come from them.
  void ReadDocument(const Json& doc, const ListTexts* lists = nullptr);
  // Reads a graphic's fields and children into `g` (its ID included); registers nothing.
  void ReadGraphicInto(const Json& j, Graphic& g, const Place& at, int depth);
  GraphicPtr ReadGraphic(const Json& j, const Place& at, int depth);
  void ReadTieSet(const Json& j, const Place& at);
  [[noreturn]] void Fail(const Place& at, const std::string& what) const;

 private:
  const Json& Member(const Json& obj, const char* key, const Place& at) const;
  const Json* Optional(const Json& obj, const char* key) const;
  std::string String(const Json& j, const Place& at) const;
  double Double(const Json& j, const Place& at) const;
  int32_t Int(const Json& j, const Place& at) const;
  bool Bool(const Json& j, const Place& at) const;
  com::Variant ReadVariant(const Json& j, const Place& at, int depth) const;
  std::shared_ptr<TieRecord> ReadRecord(const Json& j, const Place& at) const;
  // An array of the given dimensions ([count, lower bound] each) holding `items`.
  com::Variant ReadShape(const Json& j, const Place& at, std::vector<com::Variant> items) const;
  Matrix4 ReadMatrix(const Json& j, const Place& at) const;
  Point3 ReadPoint(const Json& j, const Place& at) const;

  void ReadExtra(const Json& j, Graphic& g, const Place& at);
  void ReadVertices(const Json& list, Graphic& g, const Place& at);
  void ReadConstraints(const Json& list, const Place& at);

  Drawing& d_;
  std::string file_;
  StateUse use_;
  IdMap<uint8_t> vertexIds_;  // read so far: none may come twice
  std::vector<int32_t> damagedExtras_;  // graphics whose extra text could not be read
  std::string firstExtraProblem_;
};

}  // namespace host
