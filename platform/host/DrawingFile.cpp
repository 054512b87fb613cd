/*
 * Turns a drawing into indented JSON text and back again. Saving converts the drawing's objects to
 * JSON values and streams the text through a sink, making the elements of the three long lists one
 * at a time. Opening checks size and bracket depth, cuts those long lists out of the text so that
 * their elements can be parsed singly, and fills a new Drawing through a DrawingReader, which
 * remembers the vertex IDs seen and the damaged extras across its calls. Graphics have to be read
 * and registered before the graphic sets, ties and constraints, which look them up by ID. What the
 * reader refuses becomes a ComError naming the file and, through a chain of Place links, the spot
 * in the document.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <set>

#include "Application.h"
#include "AsciiText.h"
#include "ComError.h"
#include "Curves.h"
#include "DrawingJson.h"
#include "Files.h"
#include "GraphicExtra.h"

namespace host {

using com::ComError;
using com::Variant;
using com::VarType;
using files::FileSink;

namespace {

// Written as the "format" member and compared exactly on opening, so a changed spelling would shut
// out the files already saved.
constexpr const char* kFormatName = "kcam-drawing";
// Counts open brackets of either kind in the raw text. A level of graphics costs two (the object
// and its "children" list) and a level of array values two as well, so the two limits below
// together need about 200 and are met before this one in an ordinary file.
constexpr size_t kMaxJsonDepth = 400;
// Bounds the recursion of ReadGraphicInto. A top-level graphic is at depth 0, so 64 levels of
// children may hang below it and the 65th is refused.
constexpr int kMaxGraphicDepth = 64;
// Bounds the recursion of ReadVariant for arrays within arrays; the outermost value counts as 0.
constexpr int kMaxVariantDepth = 32;

// JSON numbers cannot express NaN or the infinities, so these go out as three fixed texts.
// DrawingReader::Double accepts exactly the same spellings, and the two have to change together.
Json DoubleJson(double v) {
  if (std::isfinite(v)) return v;
  if (std::isnan(v)) return "nan";
  return v > 0 ? "inf" : "-inf";
}

// The tags belong to the file format: ReadVariant compares them letter by letter. An Error value
// is saved as "missing" and comes back as Variant::Missing(). "object" does not reach a file,
// because VariantJson either replaces such a value by a record or throws.
const char* TypeTag(VarType t) {
  switch (t) {
    case VarType::Empty: return "empty";
    case VarType::Null: return "null";
    case VarType::Bool: return "bool";
    case VarType::I1: return "i1";
    case VarType::I2: return "i2";
    case VarType::I4: return "i4";
    case VarType::UI1: return "ui1";
    case VarType::UI2: return "ui2";
    case VarType::UI4: return "ui4";
    case VarType::R8: return "r8";
    case VarType::Date: return "date";
    case VarType::String: return "str";
    case VarType::Array: return "array";
    case VarType::Object: return "object";
    case VarType::Error: return "missing";
  }
  return "?";
}

// A text from the file as it appears in a message: quoted, short, one line.
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size() && i < 40; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The comparison needs the unsigned byte. As a signed char, a byte from 0x80 up, such as part
    // of a UTF-8 character, would be negative, count as below 0x20 and be replaced by a question
    // mark.
    out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
  }
  if (s.size() > 40) out += "...";
  return out + "\"";
}

}  // namespace

// Builds the path from the root down by asking the parent first: root, "graphics", 3, "pen", 0
// gives graphics[3].pen[0]. A Place holds only a pointer to its parent, usually a local of a
// calling reader, so it must not outlive that caller. The text is put together only when a message
// needs it, which keeps reading without errors cheap.
std::string Place::Text() const {
  if (!parent && !key) return {};  // the document itself
  std::string parentText = parent ? parent->Text() : std::string();
  if (key) return parentText.empty() ? std::string(key) : parentText + "." + key;
  return parentText + "[" + std::to_string(index) + "]";
}

// ---------------------------------------------------------------- writer

Json DrawingWriter::VariantJson(const Variant& v, const char* what) {
  // Gives an object with the type tag "t" and, where the type carries one, the value "v". Empty,
  // Null and Error have the tag alone, and ReadVariant does not ask for "v" with them. `what`
  // serves only the error message and is handed down unchanged to array elements.
  Json j = Json::object();
  j["t"] = TypeTag(v.Type());
  switch (v.Type()) {
    case VarType::Empty:
    case VarType::Null:
    case VarType::Error:
      break;
    case VarType::Bool: j["v"] = v.ToBool(); break;
    case VarType::I1:
    case VarType::I2:
    case VarType::I4:
    case VarType::UI1:
    case VarType::UI2:
    // The integer kinds share one JSON form; the width and sign survive in the tag, which
    // ReadVariant uses to choose the range check and the C++ type.
    case VarType::UI4: j["v"] = v.Integer(); break;
    case VarType::R8: j["v"] = DoubleJson(v.ToDouble()); break;
    case VarType::Date: j["v"] = DoubleJson(v.ToDate()); break;
    case VarType::String: j["v"] = v.StringRef(); break;
    case VarType::Array: {
      Json a = Json::array();
      // Elements are written in their stored order as one flat list, whatever the number of
      // dimensions; "dims" below carries the shape apart from them.
      for (const auto& e : v.ArrayRef()) a.push_back(VariantJson(e, what));
      j["v"] = std::move(a);
      // A plain list from 0 is written as before; any other shape goes with it.
      auto shape = v.Shape();
      // An array of 2 by 3 elements with both lower bounds 1 gives six entries in "v" and "dims":
      // [[2, 1], [3, 1]]. Each pair is count, then lower bound, the order ReadShape expects.
      if (shape.size() != 1 || shape[0].lowerBound != 0) {
        Json dims = Json::array();
        for (const auto& d : shape) dims.push_back(Json::array({d.count, d.lowerBound}));
        j["dims"] = std::move(dims);
      }
      break;
    }
    case VarType::Object:
      // A record is the one kind of object with a saved form. Its JSON takes the place of `j`, so
      // the tag in the file is "record" and not "object". Any other object makes the whole save
      // fail instead of being left out silently.
      if (auto record = v.ToObjectAs<TieRecord>()) return RecordJson(*record);
      throw ComError(com::E_FAIL, std::string("cannot save ") + what + ": it holds an object reference");
  }
  return j;
}

// {"t": "record", "name": ..., "fields": [{"n": name, "t": type, "v": value}...]}.
Json DrawingWriter::RecordJson(const TieRecord& record) {
  Json fields = Json::array();
  for (const auto& f : record.Fields()) {
    Json value;
    if (f.type == TieRecord::FieldType::R8Array) {
      value = Json::array();
      // The elements go out as bare numbers without a tag of their own, since the field's type
      // already says what they are.
      for (const auto& e : f.value.ArrayRef()) value.push_back(DoubleJson(e.ToDouble()));
    } else if (f.type == TieRecord::FieldType::Bool) {
      value = f.value.ToBool();
    } else if (f.type == TieRecord::FieldType::R8) {
      value = DoubleJson(f.value.ToDouble());
    } else {
      // The whole-number fields share this branch; the field's "t" tells ReadRecord which range to
      // hold the number to.
      value = f.value.Integer();
    }
    fields.push_back(Json::object({{"n", f.name}, {"t", TieRecord::TypeTag(f.type)}, {"v", std::move(value)}}));
  }
  return Json::object({{"t", "record"}, {"name", record.Name()}, {"fields", std::move(fields)}});
}

// Members that hold their default are left out, and ReadGraphicInto puts the same defaults back:
// code 0, no name, visible, not closed, excluded or deleted, no matrix, no reference vertex. A
// default changed on one side only would alter existing drawings on opening. `use` is passed on to
// the children; states other than File leave out the extra and keep the sign of vertex IDs.
Json DrawingWriter::GraphicJson(const Graphic& g, StateUse use) {
  const bool withExtra = use == StateUse::File;
  Json j = Json::object();
  j["id"] = g.ID();
  j["kind"] = g.TypeName();
  if (g.KindCode() != 0) j["code"] = g.KindCode();
  if (!g.Name().empty()) j["name"] = g.Name();
  j["layer"] = g.Layer();
  // Left out when it equals the kind, which is what the reader falls back to.
  if (g.RegenMethod() != g.TypeName()) j["regen"] = g.RegenMethod();
  j["pen"] = Json::array({g.PenColor(), DoubleJson(g.PenWidth())});
  if (!g.Visible()) j["visible"] = false;
  if (g.Closed()) j["closed"] = true;
  if (g.Excluded()) j["excluded"] = true;
  if (g.Deleted()) j["deleted"] = true;
  if (!g.Matrix().IsIdentity()) {
    Json m = Json::array();
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) m.push_back(DoubleJson(g.Matrix().At(r, c)));
    j["matrix"] = std::move(m);
  }
  if (g.ReferenceVertex()) {
    const Point3& p = *g.ReferenceVertex();
    j["ref"] = Json::array({DoubleJson(p.x), DoubleJson(p.y), DoubleJson(p.z)});
  }
  if (g.Properties().Count() > 0) {
    Json props = Json::array();
    for (const auto& [name, value] : g.Properties().Entries()) {
      std::string what = "property \"" + name + "\" of graphic " + std::to_string(g.ID());
      Json p = VariantJson(value, what.c_str());
      // The name sits in the same object as the value's own members, so ReadVariant can be given
      // the whole property and simply ignores "n". A record value keeps its own name under "name",
      // which leaves "n" free.
      p["n"] = name;
      props.push_back(std::move(p));
    }
    j["props"] = std::move(props);
  }
  const auto& verts = g.Vertices().Data();
  if (!verts.empty()) {
    // A vertex's ID goes with it once it has been handed out (or a coincidence names it);
    // undo states keep reserved IDs as well.
    auto drawing = g.Drawing();
    Json vs = Json::array();
    for (size_t i = 0; i < verts.size(); ++i) {
      const auto& v = verts[i];
      Json row = Json::array({DoubleJson(v.x), DoubleJson(v.y), DoubleJson(v.z), v.flags});
      // 0 stands for no ID, a positive number for one handed out and a negative one for one merely
      // reserved.
      int32_t id = g.Vertices().StoredID(i);
      // In a file, a reserved -7 that no coincidence names becomes 0 and the row stays at four
      // values; if one names vertex 7, the row ends in 7, because the constraint would otherwise
      // point at nothing after opening. An undo state writes -7 as it is.
      if (use == StateUse::File && id < 0 && !(drawing && drawing->Constraints().NamesVertex(-id))) id = 0;
      if (id != 0) row.push_back(use == StateUse::File ? std::abs(id) : id);
      vs.push_back(std::move(row));
    }
    j["verts"] = std::move(vs);
  }
  const auto& children = g.Graphics().All();
  // Children that the kind's geometry derives are not saved; ReadDrawing calls
  // RebuildDerivedGeometry once the document has been read. The geometry is looked up only when
  // there are children to decide about.
  auto geometry = children.empty() ? nullptr : FindKindGeometry(g.TypeName());
  if (!children.empty() && !(geometry && geometry->DerivesChildren())) {
    Json cs = Json::array();
    for (const auto& c : children) cs.push_back(GraphicJson(*c, use));
    j["children"] = std::move(cs);
  }
  if (withExtra && g.Extra()) {
    // An empty text means there is nothing to store, and the member is left out; the reader then
    // leaves the graphic without an extra.
    std::string text = g.Extra()->SavedText(g);
    if (!text.empty()) j["extra"] = std::move(text);
  }
  return j;
}

// Names the two graphics by ID only. ReadTieSet refuses a set whose graphics are not in the
// drawing, so the caller has to leave out those of dropped graphics, as WriteDrawing does.
Json DrawingWriter::TieSetJson(const TieSet& s) {
  Json j = Json::object();
  j["subject"] = s.SubjectID();
  j["subordinate"] = s.SubordinateID();
  j["server"] = s.Server();
  Json ties = Json::array();
  for (const auto& t : s.All()) {
    std::string what = "tie data of graphics " + std::to_string(s.SubjectID()) + " and " +
                       std::to_string(s.SubordinateID());
    ties.push_back(Json::object({{"name", t->Name()},
                                 {"type", DoubleJson(t->Type())},
                                 {"data", VariantJson(t->Data(), what.c_str())}}));
  }
  j["ties"] = std::move(ties);
  return j;
}

namespace {

// Coincidences as [entry, vertex, vertex] (their graphics are the vertices' owners), other
// constraints as [entry, kind, graphic...]: plain lists, which read and write quickly.
Json ConstraintsJson(const Constraints& store, const std::set<int32_t>& dropped) {
  Json coincidences = Json::array(), graphics = Json::array();
  for (const auto& e : store.All()) {
    // One dropped graphic is enough to leave the entry out. Were it written, opening would find no
    // graphic for that ID and warn about a constraint lost.
    if (std::any_of(e.graphics.begin(), e.graphics.end(), [&](int32_t g) { return dropped.count(g) != 0; }))
      continue;
    if (e.IsCoincidence()) {
      coincidences.push_back(Json::array({e.id, e.vertices[0], e.vertices[1]}));
    } else {
      // The row's length varies with the number of graphics: entry 5 of kind 2 between graphics 10
      // and 11 is [5, 2, 10, 11].
      Json row = Json::array({e.id, e.kind});
      for (int32_t g : e.graphics) row.push_back(g);
      graphics.push_back(std::move(row));
    }
  }
  return Json::object({{"coincidences", std::move(coincidences)}, {"graphics", std::move(graphics)}});
}

// A top-level graphic marked deleted is out of the drawing for all but the undo records
// that may bring it back (an operation removed from the job, the copy an edit keeps of
// it); undo records are not saved, so neither is it, nor its children, nor what names them.
std::set<int32_t> DroppedFromFile(const Drawing& d) {
  // Collects the IDs of the deleted top-level graphics together with all their descendants,
  // whether or not those are marked themselves. A deleted child of a live graphic is not
  // collected; it is saved with its parent and carries "deleted": true.
  std::set<int32_t> ids;
  std::function<void(const Graphic&)> add = [&](const Graphic& g) {
    ids.insert(g.ID());
    for (const auto& c : g.Graphics().All()) add(*c);
  };
  for (const auto& g : d.Graphics().All())
    if (g->Deleted()) add(*g);
  return ids;
}

}  // namespace

namespace {

// Writes a value that sits `depth` levels into a document as `Json::dump` with an indent of
// one lays it out there: its own lines moved in by the depth. (A text inside the value
// holds no line break of its own: the dump escapes them.)
void WriteNested(const Json& value, size_t depth, const FileSink& out) {
  // The first line gets no margin, since the caller has already placed the cursor after a key or
  // an element's indent. With depth 2, the three lines of an object with one member come out with
  // two extra spaces before the second and the third.
  const std::string text = value.dump(1);
  const std::string margin(depth, ' ');
  size_t from = 0;
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
    // The piece includes its line break, so the margin that follows lands at the start of the next
    // line.
    out(std::string_view(text).substr(from, at + 1 - from));
    out(margin);
    from = at + 1;
  }
  out(std::string_view(text).substr(from));
}

// The long lists of a drawing, written element by element as each is made.
using ListWriter = std::function<void(const std::function<void(const Json&)>&)>;

}  // namespace

// Builds one JSON document of everything but the long lists, then writes its members in turn and
// fills in the lists as their names come up. The dropped IDs are worked out first because ties,
// sets and constraints are all filtered by them.
void WriteDrawing(const Drawing& d, const FileSink& out) {
  const std::set<int32_t> dropped = DroppedFromFile(d);
  Json doc = Json::object();
  doc["format"] = kFormatName;
  doc["version"] = kDrawingFormatVersion;
  doc["nextId"] = d.NextID();
  // Drawings that never handed out a vertex ID are written as before.
  if (d.VertexIDsHandedOut()) doc["nextVertexId"] = d.NextVertexID();
  doc["activeLayer"] = d.ActiveLayer();
  if (!d.Ucs().IsIdentity()) {
    Json m = Json::array();
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) m.push_back(DoubleJson(d.Ucs().At(r, c)));
    doc["ucs"] = std::move(m);
  }
  Json props = Json::array();
  for (const auto& [name, value] : d.Properties().Entries()) {
    std::string what = "drawing property \"" + name + "\"";
    Json p = DrawingWriter::VariantJson(value, what.c_str());
    p["n"] = name;
    props.push_back(std::move(p));
  }
  doc["properties"] = std::move(props);
  Json layers = Json::array();
  for (const auto& l : d.Layers().All())
    layers.push_back({{"name", l->Name()}, {"visible", l->Visible()}, {"selectable", l->Selectable()}});
  doc["layers"] = std::move(layers);
  // The graphics, the free graphics and the ties are written one at a time, in their
  // places among the document's members (which the dump orders by name).
  std::map<std::string, ListWriter> lists;
  // This only stores a function; no graphic is converted until the member loop below calls it.
  // Thus the JSON of one element at a time is held in memory, not that of the whole list.
  lists["graphics"] = [&](const auto& put) {
    for (const auto& g : d.Graphics().All())
      if (!g->Deleted()) put(DrawingWriter::GraphicJson(*g));
  };
  // Free graphics are written whatever their deleted flag says; the flag goes into the file with
  // them.
  lists["free"] = [&](const auto& put) {
    for (const auto& g : d.FreeGraphics()) put(DrawingWriter::GraphicJson(*g));
  };
  lists["ties"] = [&](const auto& put) {
    for (const auto& s : d.TieSets().All())
      if (!dropped.count(s->SubjectID()) && !dropped.count(s->SubordinateID()))
        put(DrawingWriter::TieSetJson(*s));
  };
  // The null only reserves the name's place in the document's order. Without it the loop below
  // would not come across the key, and the list would be missing from the file.
  for (const auto& [key, write] : lists) doc[key] = nullptr;
  Json sets = Json::array();
  for (const auto& s : d.GraphicSets().All()) {
    Json ids = Json::array();
    // ReadDocument refuses a set that names an ID without a graphic, so members outside the
    // drawing or dropped from the file have to be left out here.
    for (const auto& g : s->All())
      if (g->InDrawing() && !dropped.count(g->ID())) ids.push_back(g->ID());
    sets.push_back({{"name", s->Name()}, {"ids", std::move(ids)}});
  }
  doc["graphicSets"] = std::move(sets);
  Json views = Json::array();
  for (const auto& v : d.Views()) {
    Json m = Json::array();
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) m.push_back(DoubleJson(v->ViewMatrix().At(r, c)));
    views.push_back({{"name", v->Name()},
                     {"matrix", std::move(m)},
                     {"window", Json::array({v->Width(), v->Height(), DoubleJson(v->Scale())})}});
  }
  doc["views"] = std::move(views);
  if (!d.Constraints().Empty()) doc["constraints"] = ConstraintsJson(d.Constraints(), dropped);

  // The layout of `doc.dump(1) + "\n"`, members in the dump's order.
  out("{");
  bool firstMember = true;
  for (const auto& [key, value] : doc.items()) {
    // The comma belongs to the member that follows, so the last one needs no special handling.
    out(firstMember ? "\n " : ",\n ");
    firstMember = false;
    out(Json(key).dump());
    out(": ");
    auto list = lists.find(key);
    if (list == lists.end()) {
      WriteNested(value, 1, out);
      continue;
    }
    // Stays true if the list turns out to have no element, which is known only after the writer
    // has run.
    bool firstElement = true;
    // An element lies two levels deep, inside the root object and the member's list, hence the two
    // spaces in the separators and the depth of 2.
    list->second([&](const Json& element) {
      out(firstElement ? "[\n  " : ",\n  ");
      firstElement = false;
      WriteNested(element, 2, out);
    });
    // An empty list has no opening bracket written yet, so both come here on one line, as the dump
    // writes an empty list.
    out(firstElement ? "[]" : "\n ]");
  }
  out("\n}\n");
}

// Collects the same pieces in memory, so the text is what Save would put in the file; no size
// limit applies here.
std::string WriteDrawing(const Drawing& d) {
  std::string text;
  WriteDrawing(d, [&](std::string_view piece) { text.append(piece); });
  return text;
}

// Uses the limit that ReadDrawing and OpenDrawing hold a text to, so that a drawing is not saved
// at a size that would keep it from being opened.
void Drawing::Save(const std::filesystem::path& path) { Save(path, kMaxDrawingFileBytes); }

// Writes the drawing to `path` and takes that path over as its own. `largestFile` is in bytes; an
// empty path is refused before anything is touched.
void Drawing::Save(const std::filesystem::path& path, size_t largestFile) {
  if (path.empty()) throw ComError(com::E_INVALIDARG, "the drawing has no file name");
  try {
    files::WriteFileAtomicFrom(path, [&](const FileSink& out) {
      size_t written = 0;
      WriteDrawing(*this, [&](std::string_view piece) {
        written += piece.size();
        // Tested before the piece is passed on, so the sink does not receive the one that crosses
        // the limit. The exception leaves through WriteFileAtomicFrom and ends the writing early.
        // The shift turns bytes into MB for the message: 104857600 reads as 100.
        if (written > largestFile)
          throw ComError(com::E_OUTOFMEMORY,
                         "the drawing's file would be larger than the " +
                             std::to_string(largestFile >> 20) +
                             " MB a drawing can be opened from; nothing was written");
        out(piece);
      });
    });
  } catch (const ComError& e) {
    // A value that cannot be saved names the file; a failed write names it already.
    if (e.Source() == "files") throw;
    // The error code is kept, so a caller can still tell a file too large from a value that cannot
    // be saved.
    throw ComError(e.Hr(), path.string() + ": " + e.Description());
  }
  // Reached only when the write has gone through. After a failed save the drawing keeps its former
  // path and modified state.
  path_ = path;
  modified_ = false;
}

// ---------------------------------------------------------------- reader

void DrawingReader::Fail(const Place& at, const std::string& what) const {
  // Always throws, which is why readers that return a value can end in a call to it. The message
  // runs from file to place to problem, as in "part: graphics[3].id: a graphic ID must be
  // positive"; a problem with the document itself has no place.
  std::string place = at.Text();
  throw ComError(com::E_FAIL, file_ + ": " + (place.empty() ? "" : place + ": ") + what);
}

// A null pointer means that the member is absent. A member holding a JSON null is present, so it
// is returned and then refused by whichever typed reader gets it.
const Json* DrawingReader::Optional(const Json& obj, const char* key) const {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

// Also checks that `obj` is an object, so callers can pass an element of a list without testing it
// first. The reference points into `obj` and is good only as long as that lives, which matters for
// elements parsed one at a time.
const Json& DrawingReader::Member(const Json& obj, const char* key, const Place& at) const {
  if (!obj.is_object()) Fail(at, "expected an object");
  auto it = obj.find(key);
  if (it == obj.end()) Fail(at, std::string("\"") + key + "\" is missing");
  return *it;
}

std::string DrawingReader::String(const Json& j, const Place& at) const {
  if (!j.is_string()) Fail(at, "expected a text");
  return j.get<std::string>();
}

// Takes whole numbers as well as fractions, since 5 is a valid way to write 5.0. Apart from
// numbers, only the three texts made by DoubleJson pass; "NaN" in capitals does not.
double DrawingReader::Double(const Json& j, const Place& at) const {
  if (j.is_number()) return j.get<double>();
  if (j.is_string()) {
    const auto& s = j.get_ref<const std::string&>();
    if (s == "nan") return std::numeric_limits<double>::quiet_NaN();
    if (s == "inf") return std::numeric_limits<double>::infinity();
    if (s == "-inf") return -std::numeric_limits<double>::infinity();
  }
  Fail(at, "expected a number");
}

int32_t DrawingReader::Int(const Json& j, const Place& at) const {
  // A number written with a fraction or an exponent is parsed as floating point, so 3.0 is refused
  // here even though its value is whole.
  if (j.is_number_integer()) {
    int64_t v = j.get<int64_t>();
    // Large positive numbers have to be caught in their unsigned form. 18446744073709551615 turns
    // into -1 as a signed 64-bit integer and would pass the range test below.
    if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX))
      Fail(at, "number out of range");
    if (v < INT32_MIN || v > INT32_MAX) Fail(at, "number out of range");
    return static_cast<int32_t>(v);
  }
  Fail(at, "expected a whole number");
}

bool DrawingReader::Bool(const Json& j, const Place& at) const {
  if (!j.is_boolean()) Fail(at, "expected true or false");
  return j.get<bool>();
}

// The counterpart of VariantJson and RecordJson. `at` is the place of the object that holds the
// tag; `depth` starts at 0 and grows by one for each array entered.
Variant DrawingReader::ReadVariant(const Json& j, const Place& at, int depth) const {
  if (depth > kMaxVariantDepth) Fail(at, "values nested too deeply");
  Place tp{&at, "t"}, vp{&at, "v"};
  std::string t = String(Member(j, "t", at), tp);
  // Fetched on demand, because Empty, Null and Missing have no "v" and must not fail for lack of
  // it.
  auto value = [&]() -> const Json& { return Member(j, "v", at); };
  if (t == "empty") return Variant();
  if (t == "null") return Variant::Null();
  if (t == "missing") return Variant::Missing();
  if (t == "bool") return Variant(Bool(value(), vp));
  // An integer of the kind's range; the kinds other than i2 and i4 came with later files,
  // so older files read as they always did.
  auto whole = [&](int64_t lo, int64_t hi, const char* kind) -> int64_t {
    const Json& v = value();
    if (!v.is_number_integer()) Fail(vp, "expected a whole number");
    // The parser stores numbers without a minus sign as unsigned, so each form is compared in its
    // own type. For i1, 200 fails as unsigned above 127 and -129 as signed below -128. The
    // unsigned form needs no lower test, since no `lo` passed in is above 0.
    if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(hi)
                               : (v.get<int64_t>() < lo || v.get<int64_t>() > hi))
      Fail(vp, std::string("number out of range for ") + kind);
    return v.get<int64_t>();
  };
  if (t == "i1") return Variant(static_cast<int8_t>(whole(INT8_MIN, INT8_MAX, "an 8-bit integer")));
  if (t == "i2") return Variant(static_cast<int16_t>(whole(INT16_MIN, INT16_MAX, "a 16-bit integer")));
  if (t == "i4") return Variant(Int(value(), vp));
  if (t == "ui1") return Variant(static_cast<uint8_t>(whole(0, UINT8_MAX, "an unsigned 8-bit integer")));
  if (t == "ui2") return Variant(static_cast<uint16_t>(whole(0, UINT16_MAX, "an unsigned 16-bit integer")));
  if (t == "ui4") return Variant(static_cast<uint32_t>(whole(0, UINT32_MAX, "an unsigned 32-bit integer")));
  if (t == "r8") return Variant(Double(value(), vp));
  if (t == "date") return Variant::Date(Double(value(), vp));
  if (t == "str") return Variant(String(value(), vp));
  // The record's members lie beside the tag and not under "v", so the whole object is handed on.
  if (t == "record") return Variant(std::static_pointer_cast<com::Object>(ReadRecord(j, at)));
  if (t == "array") {
    const Json& a = value();
    if (!a.is_array()) Fail(vp, "expected a list");
    std::vector<Variant> items;
    items.reserve(a.size());
    for (size_t i = 0; i < a.size(); ++i) items.push_back(ReadVariant(a[i], Place{&vp, nullptr, i}, depth + 1));
    auto dims = j.find("dims");
    // No "dims" means one dimension counted from 0, the shape VariantJson does not write out.
    if (dims == j.end()) return Variant(std::move(items));
    return ReadShape(*dims, Place{&at, "dims"}, std::move(items));
  }
  Fail(tp, "unknown value type " + Quote(t));
}

// Rebuilds a record by declaring its fields in file order. A field's type is settled before its
// value is looked at, because the type decides which reader the value goes to.
std::shared_ptr<TieRecord> DrawingReader::ReadRecord(const Json& j, const Place& at) const {
  auto record = std::make_shared<TieRecord>(String(Member(j, "name", at), Place{&at, "name"}));
  Place fp{&at, "fields"};
  const Json& fields = Member(j, "fields", at);
  if (!fields.is_array()) Fail(fp, "expected a list of record fields");
  for (size_t i = 0; i < fields.size(); ++i) {
    Place ip{&fp, nullptr, i};
    const Json& f = fields[i];
    if (!f.is_object()) Fail(ip, "expected a record field");
    std::string name = String(Member(f, "n", ip), Place{&ip, "n"});
    // Refused before Declare is reached, so that the message can point to the second of the two
    // fields.
    if (record->Has(name)) Fail(Place{&ip, "n"}, "the field " + Quote(name) + " comes twice");
    Place tp{&ip, "t"}, vp{&ip, "v"};
    TieRecord::FieldType type;
    const std::string tag = String(Member(f, "t", ip), tp);
    // TagType fills `type` when it knows the tag. The switch below relies on that, so an unknown
    // tag has to stop here.
    if (!TieRecord::TagType(tag, type)) Fail(tp, "unknown record field type " + Quote(tag));
    const Json& v = Member(f, "v", ip);
    Variant value;
    switch (type) {
      case TieRecord::FieldType::Bool: value = Variant(Bool(v, vp)); break;
      case TieRecord::FieldType::I2: {
        int32_t n = Int(v, vp);
        // Tested before narrowing: 40000 cast to 16 bits would quietly become -25536.
        if (n < INT16_MIN || n > INT16_MAX) Fail(vp, "number out of range for a 16-bit integer");
        value = Variant(static_cast<int16_t>(n));
        break;
      }
      case TieRecord::FieldType::I4: value = Variant(Int(v, vp)); break;
      case TieRecord::FieldType::R8: value = Variant(Double(v, vp)); break;
      case TieRecord::FieldType::R8Array: {
        if (!v.is_array()) Fail(vp, "expected a list of numbers");
        std::vector<Variant> items;
        items.reserve(v.size());
        for (size_t k = 0; k < v.size(); ++k) items.emplace_back(Double(v[k], Place{&vp, nullptr, k}));
        value = Variant(std::move(items));
        break;
      }
    }
    record->Declare(name, type, value);
  }
  return record;
}

// Gives a flat list of elements its dimensions back. The counts multiplied together have to equal
// the number of elements: [[2, 1], [3, 1]] needs six. A count of 0 is allowed and then fits only
// an empty list.
Variant DrawingReader::ReadShape(const Json& j, const Place& at, std::vector<Variant> items) const {
  if (!j.is_array() || j.empty() || j.size() > 2) Fail(at, "expected one or two dimensions");
  std::vector<com::ArrayDim> shape;
  int64_t total = 1;
  for (size_t k = 0; k < j.size(); ++k) {
    Place dp{&at, nullptr, k};
    if (!j[k].is_array() || j[k].size() != 2) Fail(dp, "expected [count, lower bound]");
    com::ArrayDim d{Int(j[k][0], Place{&dp, nullptr, 0}), Int(j[k][1], Place{&dp, nullptr, 1})};
    if (d.count < 0) Fail(dp, "negative element count");
    total *= d.count;
    // Once the product exceeds the number of elements the check below is usually bound to fail,
    // and stopping keeps the multiplication from growing further. The shape left incomplete is not
    // used in that case.
    if (total > static_cast<int64_t>(items.size())) break;
    shape.push_back(d);
  }
  if (total != static_cast<int64_t>(items.size()))
    Fail(at, "the dimensions do not match the number of elements");
  // The array is first made in the wanted shape and then given the elements. The check above
  // guarantees that their number fits it.
  Variant v = Variant::Shaped(std::move(shape));
  v.ArrayRef() = std::move(items);
  return v;
}

Matrix4 DrawingReader::ReadMatrix(const Json& j, const Place& at) const {
  if (!j.is_array() || j.size() != 16) Fail(at, "expected a list of 16 numbers");
  Matrix4 m;
  // Row by row, the order the writers use: entry 6 goes to row 1, column 2.
  for (size_t i = 0; i < 16; ++i)
    m.At(static_cast<int>(i / 4), static_cast<int>(i % 4)) = Double(j[i], Place{&at, nullptr, i});
  return m;
}

Point3 DrawingReader::ReadPoint(const Json& j, const Place& at) const {
  if (!j.is_array() || j.size() != 3) Fail(at, "expected a list of 3 numbers");
  return {Double(j[0], Place{&at, nullptr, 0}), Double(j[1], Place{&at, nullptr, 1}),
          Double(j[2], Place{&at, nullptr, 2})};
}

// Sets each member it handles from the JSON or back to its default, so that a graphic that already
// holds something keeps none of it. The order matters toward the end: kind, vertices and children
// are in place before the extra, whose reader is given the graphic.
void DrawingReader::ReadGraphicInto(const Json& j, Graphic& g, const Place& at, int depth) {
  if (depth > kMaxGraphicDepth) Fail(at, "graphics nested too deeply");
  if (!j.is_object()) Fail(at, "expected a graphic");
  Place idp{&at, "id"};
  int32_t id = Int(Member(j, "id", at), idp);
  if (id <= 0) Fail(idp, "a graphic ID must be positive");
  g.id_ = id;
  g.kind_ = String(Member(j, "kind", at), Place{&at, "kind"});
  if (g.kind_.empty()) Fail(Place{&at, "kind"}, "a graphic needs a kind");
  const Json* p;
  // `p` is assigned inside the condition here and below: it points to the member if there is one,
  // and otherwise the default after the colon applies.
  g.kindCode_ = (p = Optional(j, "code")) ? Int(*p, Place{&at, "code"}) : 0;
  g.name_ = (p = Optional(j, "name")) ? String(*p, Place{&at, "name"}) : std::string();
  g.layer_ = String(Member(j, "layer", at), Place{&at, "layer"});
  g.regenMethod_ = (p = Optional(j, "regen")) ? String(*p, Place{&at, "regen"}) : g.kind_;
  Place penp{&at, "pen"};
  const Json& pen = Member(j, "pen", at);
  if (!pen.is_array() || pen.size() != 2) Fail(penp, "expected colour and width");
  g.penColor_ = Int(pen[0], Place{&penp, nullptr, 0});
  g.penWidth_ = Double(pen[1], Place{&penp, nullptr, 1});
  g.visible_ = (p = Optional(j, "visible")) ? Bool(*p, Place{&at, "visible"}) : true;
  g.closed_ = (p = Optional(j, "closed")) ? Bool(*p, Place{&at, "closed"}) : false;
  g.excluded_ = (p = Optional(j, "excluded")) ? Bool(*p, Place{&at, "excluded"}) : false;
  const bool wasDeleted = g.deleted_;
  g.deleted_ = (p = Optional(j, "deleted")) ? Bool(*p, Place{&at, "deleted"}) : false;
  // Sets that list this graphic depend on its deleted flag, so a real change is announced. A
  // graphic that is not listed, or whose flag stays as it was, causes no notice.
  if (g.deleted_ != wasDeleted && g.listed_) GraphicSet::MemberLivenessChanged();
  g.StoreMatrix((p = Optional(j, "matrix")) ? ReadMatrix(*p, Place{&at, "matrix"}) : Matrix4());
  if ((p = Optional(j, "ref")))
    g.reference_ = ReadPoint(*p, Place{&at, "ref"});
  else
    g.reference_.reset();

  std::vector<Properties::Entry> props;
  if ((p = Optional(j, "props"))) {
    Place pp{&at, "props"};
    if (!p->is_array()) Fail(pp, "expected a list of properties");
    props.reserve(p->size());
    for (size_t i = 0; i < p->size(); ++i) {
      Place ip{&pp, nullptr, i};
      const Json& e = (*p)[i];
      std::string name = String(Member(e, "n", ip), Place{&ip, "n"});
      props.emplace_back(std::move(name), ReadVariant(e, ip, 0));
    }
  }
  // Drawings written without it still give every graphic its "Info".
  if (std::none_of(props.begin(), props.end(),
                   [](const Properties::Entry& e) { return com::EqualsNoCase(e.first, kInfoProperty); }))
    props.emplace(props.begin(), std::string(kInfoProperty), Variant(std::string()));
  // The list is replaced as a whole, in the file's order, with an added "Info" at the front.
  g.properties_->Assign(std::move(props));

  // IDs and vertices are matched by position, and ReadVertices appends to what it finds. Anything
  // left from before would shift the new IDs onto the wrong vertices.
  g.vertices_->MutableData().clear();
  g.vertices_->ids_.clear();
  g.vertices_->localIds_ = false;
  if ((p = Optional(j, "verts"))) ReadVertices(*p, g, Place{&at, "verts"});

  // A graphic read without children makes no collection for them.
  if (g.children_) {
    auto& children = *g.children_;
    // A former child may still be held elsewhere, so its pointer back to this collection is
    // cleared before the collection lets go of it. The counts below describe the removed items and
    // go back to 0 with them.
    for (auto& c : children.items_) c->container_ = nullptr;
    children.items_.clear();
    children.deleted_ = 0;
    children.numbered_ = 0;
    children.Touch();
    children.drawing_ = &d_;
  }
  if ((p = Optional(j, "children"))) {
    Place cp{&at, "children"};
    if (!p->is_array()) Fail(cp, "expected a list of graphics");
    for (size_t i = 0; i < p->size(); ++i) {
      // The child is complete, with its own children, before it is inserted. Only the depth passed
      // on limits how far this recursion goes.
      GraphicPtr child = ReadGraphic((*p)[i], Place{&cp, nullptr, i}, depth + 1);
      auto& children = g.Graphics();
      children.drawing_ = &d_;
      children.Insert(child, -1);
    }
  }
  // Cleared even if the file has no extra, so that a previous one does not survive.
  g.extra_.reset();
  if ((p = Optional(j, "extra"))) ReadExtra(*p, g, Place{&at, "extra"});
}

// Rows of x, y, z, flags and, once handed out, the vertex's ID (files: positive; undo
// states also keep reserved ones, negative). No ID may come twice.
void DrawingReader::ReadVertices(const Json& list, Graphic& g, const Place& at) {
  if (!list.is_array()) Fail(at, "expected a list of vertices");
  auto& verts = g.vertices_->data_;
  // Runs parallel to the vertices but may be shorter: vertices after the last one with an ID have
  // no entry.
  auto& ids = g.vertices_->ids_;
  verts.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    Place ip{&at, nullptr, i};
    const Json& v = list[i];
    if (!v.is_array() || (v.size() != 4 && v.size() != 5)) Fail(ip, "expected x, y, z and flags (and an ID)");
    VertexData d;
    d.x = Double(v[0], Place{&ip, nullptr, 0});
    d.y = Double(v[1], Place{&ip, nullptr, 1});
    d.z = Double(v[2], Place{&ip, nullptr, 2});
    int32_t flags = Int(v[3], Place{&ip, nullptr, 3});
    // Bits outside the known set are refused and not masked off, since dropping them would change
    // the vertex without notice.
    if (flags < 0 || static_cast<uint32_t>(flags) & ~uint32_t{VertexAllFlags})
      Fail(Place{&ip, nullptr, 3}, "unknown vertex flags");
    d.flags = static_cast<uint32_t>(flags);
    verts.push_back(d);
    if (v.size() < 5) continue;
    Place idp{&ip, nullptr, 4};
    int32_t id = Int(v[4], idp);
    // INT32_MIN is excluded because its absolute value does not fit in 32 bits, and std::abs is
    // applied to the ID next. Negative IDs pass only for states other than a file.
    if (id == 0 || id == INT32_MIN || (id < 0 && use_ == StateUse::File)) Fail(idp, "a vertex ID must be positive");
    // Keyed by the absolute value, so 7 and -7 count as the same ID. The map belongs to the
    // reader, which makes the check hold across all graphics it reads and not just within this
    // list.
    uint8_t& seen = vertexIds_[std::abs(id)];
    if (seen) Fail(idp, "the vertex ID " + std::to_string(std::abs(id)) + " is held by another vertex");
    seen = 1;
    // Fills the gap left by rows without an ID with zeros. If only the third of four vertices has
    // ID 9, the list becomes 0, 0, 9 and the fourth row adds nothing.
    ids.resize(verts.size(), 0);
    ids.back() = id;
  }
  g.vertices_->Touched();
}

// The kind's geometry reads the extra; damaged text is kept as it stands, so that the
// rest of the drawing opens and saving writes the text back unchanged.
void DrawingReader::ReadExtra(const Json& j, Graphic& g, const Place& at) {
  std::string text = String(j, at);
  std::string problem;
  std::shared_ptr<const GraphicExtra> extra;
  // A kind without a geometry is no problem in itself: its text is stored unread and no warning is
  // raised.
  if (auto geometry = FindKindGeometry(g.kind_)) {
    try {
      extra = geometry->ReadExtra(g, text, problem);
    } catch (const std::exception& e) {
      // An exception counts the same as a reported problem, so one damaged extra does not end the
      // reading of the drawing.
      problem = e.what();
      extra = nullptr;
    }
  }
  if (!problem.empty()) {
    // Gathered for the single warning at the end of ReadDocument, which lists all the IDs but
    // gives only the first reason.
    damagedExtras_.push_back(g.id_);
    if (firstExtraProblem_.empty()) firstExtraProblem_ = problem;
  }
  // Without an extra from the geometry, the original text is wrapped as it is, so that it can be
  // saved again.
  g.extra_ = extra ? std::move(extra) : std::make_shared<StoredExtra>(std::move(text));
}

// Starts from placeholder arguments that ReadGraphicInto overwrites. The graphic is not yet
// entered in the drawing; for top-level and free graphics readList does that afterwards.
GraphicPtr DrawingReader::ReadGraphic(const Json& j, const Place& at, int depth) {
  auto g = std::make_shared<Graphic>(&d_, 0, std::string(), 0);
  ReadGraphicInto(j, *g, at, depth);
  return g;
}

// Needs both graphics to be registered already. Unlike a constraint, a tie set naming an unknown
// ID makes the whole file fail.
void DrawingReader::ReadTieSet(const Json& j, const Place& at) {
  if (!j.is_object()) Fail(at, "expected a tie set");
  int32_t sbj = Int(Member(j, "subject", at), Place{&at, "subject"});
  int32_t sbd = Int(Member(j, "subordinate", at), Place{&at, "subordinate"});
  std::string server = String(Member(j, "server", at), Place{&at, "server"});
  if (!d_.FindGraphic(sbj)) Fail(Place{&at, "subject"}, "no graphic has the ID " + std::to_string(sbj));
  if (!d_.FindGraphic(sbd)) Fail(Place{&at, "subordinate"}, "no graphic has the ID " + std::to_string(sbd));
  // A set already there for the pair was made by an earlier element of the list. The test has to
  // come before Ensure, after which a set for the pair would exist in either case.
  if (d_.TieSets().Item(sbj, sbd)) Fail(at, "the pair is tied twice");
  auto set = d_.TieSets().Ensure(sbj, sbd, server);
  Place tp{&at, "ties"};
  const Json& ties = Member(j, "ties", at);
  if (!ties.is_array()) Fail(tp, "expected a list of ties");
  for (size_t i = 0; i < ties.size(); ++i) {
    Place ip{&tp, nullptr, i};
    const Json& t = ties[i];
    set->Add(String(Member(t, "name", ip), Place{&ip, "name"}),
             Double(Member(t, "type", ip), Place{&ip, "type"}),
             ReadVariant(Member(t, "data", ip), Place{&ip, "data"}, 0));
  }
}

// {"coincidences": [[entry, vertex, vertex]...], "graphics": [[entry, kind, graphic...]...]},
// either list optional. An entry naming a graphic or vertex the file lacks is dropped, and
// one warning lists them.
void DrawingReader::ReadConstraints(const Json& member, const Place& at) {
  // Two kinds of trouble are told apart: a malformed row (wrong length, an ID not positive or
  // repeated) fails the whole file, while a sound row that cannot be restored is dropped and its
  // place noted for the warning.
  if (!member.is_object()) Fail(at, "expected an object of coincidences and graphic constraints");
  std::vector<std::string> dropped;
  IdMap<uint8_t> entryIds;
  // A row's numbers; the first is its entry ID, positive and once in the member.
  auto row = [&](const Json& j, const Place& p, size_t least, size_t most) {
    if (!j.is_array() || j.size() < least || j.size() > most)
      Fail(p, least == most ? "expected " + std::to_string(least) + " numbers" : "expected at least " + std::to_string(least) + " numbers");
    std::vector<int32_t> out;
    for (size_t k = 0; k < j.size(); ++k) out.push_back(Int(j[k], Place{&p, nullptr, k}));
    Place idp{&p, nullptr, 0};
    if (out[0] <= 0) Fail(idp, "an entry ID must be positive");
    // Shared by both lists, so a coincidence and a graphic constraint cannot have the same entry
    // ID.
    uint8_t& seen = entryIds[out[0]];
    if (seen) Fail(idp, "the entry ID " + std::to_string(out[0]) + " comes twice");
    seen = 1;
    return out;
  };
  // The row's IDs from `first` on: positive, none twice.
  auto ids = [&](const std::vector<int32_t>& r, size_t first, const Place& p) {
    std::vector<int32_t> out;
    for (size_t k = first; k < r.size(); ++k) {
      Place kp{&p, nullptr, k};
      if (r[k] <= 0) Fail(kp, "an ID must be positive");
      // For [12, 40, 40] in the coincidences, 40 is taken at index 1 and refused at index 2, and
      // the message points to that third number.
      if (std::find(out.begin(), out.end(), r[k]) != out.end()) Fail(kp, "the ID " + std::to_string(r[k]) + " comes twice");
      out.push_back(r[k]);
    }
    return out;
  };
  auto list = [&](const char* key, auto&& read) {
    const Json* l = Optional(member, key);
    if (!l) return;
    Place lp{&at, key};
    if (!l->is_array()) Fail(lp, "expected a list");
    for (size_t i = 0; i < l->size(); ++i) {
      Place ip{&lp, nullptr, i};
      // `read` returns false for a row to be dropped; a malformed one does not return but throws.
      if (!read((*l)[i], ip)) dropped.push_back(ip.Text());
    }
  };
  list("coincidences", [&](const Json& j, const Place& p) {
    std::vector<int32_t> r = row(j, p, 3, 3);
    // [5, 21, 34] becomes entry 5 with vertices 21 and 34. Its graphics are not in the file and
    // are found through the owners of the vertices below.
    ConstraintEntry e{r[0], kCoincidenceKind, {}, ids(r, 1, p)};
    for (int32_t vid : e.vertices) {
      GraphicPtr owner = d_.VertexOwner(vid);
      if (!owner) return false;
      // Two vertices of the same graphic name it once.
      if (std::find(e.graphics.begin(), e.graphics.end(), owner->ID()) == e.graphics.end()) e.graphics.push_back(owner->ID());
    }
    return d_.Constraints().Restore(e);
  });
  list("graphics", [&](const Json& j, const Place& p) {
    std::vector<int32_t> r = row(j, p, 3, SIZE_MAX);
    // Entry and kind come first, so the IDs start at index 2. The least length of 3 ensures at
    // least one graphic.
    ConstraintEntry e{r[0], r[1], ids(r, 2, p), {}};
    return d_.Constraints().Restore(e);
  });
  if (!dropped.empty()) {
    std::string places;
    for (const auto& d : dropped) places += (places.empty() ? "" : ", ") + d;
    d_.openWarnings_.push_back(file_ + ": " + std::to_string(dropped.size()) + " constraint" +
                               (dropped.size() > 1 ? "s name" : " names") +
                               " graphics or vertices that the drawing lacks and " +
                               (dropped.size() > 1 ? "were" : "was") + " dropped (" + places + ")");
  }
}

namespace {

// Split cuts the elements of these members out of the text, and ReadDocument gets them back
// through forEach. A name added here without reading its member that way would seem to hold an
// empty list.
constexpr std::string_view kSplitLists[] = {"graphics", "free", "ties"};

// The four characters that JSON allows as white space between its tokens.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

namespace {

// The characters a scan of a drawing's text outside its strings stops at: the quotes and
// brackets, and `,` where it separates a list's elements. Half a saved drawing is the
// spaces of its indentation and most of the rest is numbers, which both scans below skip
// in a tight loop instead of walking them through their state one by one.
struct ScanStops {
  // One entry per byte value, so a test costs a single lookup. The index must be an unsigned char,
  // or bytes from 0x80 up would reach before the table.
  bool structure[256] = {};
  constexpr ScanStops() {
    for (unsigned char c : std::string_view("\"[]{},")) structure[c] = true;
  }
};
constexpr ScanStops kScanStops;

// The first position from `from` on that holds one of the stops (or the text's size).
size_t NextStop(std::string_view text, size_t from) {
  while (from < text.size() && !kScanStops.structure[static_cast<unsigned char>(text[from])]) ++from;
  return from;
}

// The first position from `from` on that holds a quote or a backslash (or the text's size):
// the end of an ordinary run of a string's characters.
size_t NextQuoteOrEscape(std::string_view text, size_t from) {
  while (from < text.size() && text[from] != '"' && text[from] != '\\') ++from;
  return from;
}

}  // namespace

// Takes the text {"ties": [1, 2], "version": 3} apart into the elements "1" and "2" and the rest
// {"ties": [], "version": 3}. The elements are views into `text`, which has to outlive `out`.
// False means that the text does not suit this shortcut, not that it is invalid; the caller then
// parses it whole.
bool ListTexts::Split(std::string_view text, ListTexts& out) {
  out = ListTexts{};
  std::vector<std::pair<size_t, size_t>> cuts;  // each list's inside, [first, last)
  // Depth 0 is outside the root object, 1 among its members and 2 directly inside a member's list.
  // `keyStart` is set only while the name of a root member is being scanned, `elementStart` only
  // while an element of a split list is open.
  size_t depth = 0, keyStart = std::string_view::npos, elementStart = std::string_view::npos, open = 0;
  bool inString = false, escaped = false, expectKey = false, sawRoot = false;
  std::string_view key;
  std::vector<std::string_view>* list = nullptr;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
        // Names are compared as raw text, and an escaped one could spell "free" in another way.
        // Giving up leaves such a text to the full parser.
        if (keyStart != std::string_view::npos) return false;
      } else if (c == '"') {
        inString = false;
        if (keyStart != std::string_view::npos) key = text.substr(keyStart, i - keyStart);
        keyStart = std::string_view::npos;
      } else {
        // Jumps to just before the next quote or backslash; the loop's own increment then lands on
        // it.
        i = NextQuoteOrEscape(text, i + 1) - 1;
      }
      continue;
    }
    // Also catches elements that begin with a quote or a bracket, which is why it comes before the
    // switch. The closing bracket is excluded so that an empty list gives no element.
    if (list && depth == 2 && elementStart == std::string_view::npos && !IsSpace(c) && c != ']')
      elementStart = i;
    switch (c) {
      case '"':
        inString = true;
        // At depth 1 the first string after the opening brace or a comma is a name. Clearing
        // `expectKey` keeps a text value after the colon from being taken for one.
        if (depth == 1 && expectKey) keyStart = i + 1;
        expectKey = false;
        break;
      case '{':
      case '[':
        if (depth == 0) {
          // The text has to hold a single root, and it has to be an object.
          if (c != '{' || sawRoot) return false;
          sawRoot = true;
          expectKey = true;
        } else if (depth == 1 && c == '[' &&
                   std::find(std::begin(kSplitLists), std::end(kSplitLists), key) != std::end(kSplitLists)) {
          // A list named twice is left to the full parser, since its elements cannot be kept apart
          // here.
          if (out.elements.count(key)) return false;
          list = &out.elements[std::string(key)];
          open = i;
          elementStart = std::string_view::npos;
        }
        ++depth;
        break;
      case '}':
      case ']':
        // The end of a split list also ends its last element. Spaces before the bracket stay in
        // the view and do no harm, as the parser skips them.
        if (list && depth == 2) {
          if (elementStart != std::string_view::npos) list->push_back(text.substr(elementStart, i - elementStart));
          cuts.emplace_back(open + 1, i);
          list = nullptr;
        }
        // A stray closing bracket must not take the unsigned depth below 0, where it would wrap to
        // a huge number.
        if (depth > 0) --depth;
        break;
      case ',':
        if (depth == 1) {
          expectKey = true;
        } else if (list && depth == 2) {
          if (elementStart == std::string_view::npos) return false;  // no element before it
          list->push_back(text.substr(elementStart, i - elementStart));
          elementStart = std::string_view::npos;
        }
        break;
      default:
        // Nothing up to the next stop changes the state, unless it is the first character
        // of a list's element.
        if (!(list && depth == 2 && elementStart == std::string_view::npos)) i = NextStop(text, i + 1) - 1;
        break;
    }
  }
  if (!sawRoot) return false;
  // Joins the stretches between the cuts. The brackets of each list lie outside its cut, so the
  // member stays in the rest as an empty list and passes the test for a list in ReadDocument.
  size_t from = 0;
  for (const auto& [first, last] : cuts) {
    out.rest.append(text.substr(from, first - from));
    from = last;
  }
  out.rest.append(text.substr(from));
  return true;
}

// Fills the drawing from a parsed document. With `lists`, the long lists in `doc` are empty and
// their elements come from the texts; with null, all comes from `doc`. Header and version are
// checked first, graphics come before whatever refers to them by ID, and the ID counters are
// settled last.
void DrawingReader::ReadDocument(const Json& doc, const ListTexts* lists) {
  // The elements of a list member: those of the document, or parsed one at a time from
  // `lists` and dropped once read.
  auto forEach = [&](const char* key, const Json& list, auto&& read) {
    const std::vector<std::string_view>* texts = nullptr;
    if (lists) {
      auto it = lists->elements.find(std::string_view(key));
      if (it != lists->elements.end()) texts = &it->second;
    }
    if (!texts) {
      for (size_t i = 0; i < list.size(); ++i) read(list[i], i);
      return;
    }
    // The parsed element is a temporary that lives until `read` returns, so what is kept from it
    // has to be copied. A syntax error inside it comes out as an exception from here.
    for (size_t i = 0; i < texts->size(); ++i) read(Json::parse((*texts)[i]), i);
  };
  Place root;
  if (!doc.is_object()) Fail(root, "not a drawing file (expected a JSON object)");
  const Json* format = Optional(doc, "format");
  if (!format || !format->is_string() || format->get<std::string>() != kFormatName)
    Fail(root, "not a Kelvor CAM drawing (\"format\" is not \"kcam-drawing\")");
  Place vp{&root, "version"};
  int32_t version = Int(Member(doc, "version", root), vp);
  // Checked ahead of the contents, so a newer file is reported as newer and not through a
  // complaint about some member this reader does not understand.
  if (version > kDrawingFormatVersion)
    Fail(vp, "the drawing has format version " + std::to_string(version) +
                 ", newer than this program reads (" + std::to_string(kDrawingFormatVersion) + ")");
  if (version < 1) Fail(vp, "unknown format version " + std::to_string(version));

  const Json* p;
  Place pp{&root, "properties"};
  std::vector<Properties::Entry> props;
  if ((p = Optional(doc, "properties"))) {
    if (!p->is_array()) Fail(pp, "expected a list of properties");
    for (size_t i = 0; i < p->size(); ++i) {
      Place ip{&pp, nullptr, i};
      std::string name = String(Member((*p)[i], "n", ip), Place{&ip, "n"});
      props.emplace_back(std::move(name), ReadVariant((*p)[i], ip, 0));
    }
  }
  d_.Properties().Assign(std::move(props));

  if ((p = Optional(doc, "layers"))) {
    Place lp{&root, "layers"};
    if (!p->is_array()) Fail(lp, "expected a list of layers");
    for (size_t i = 0; i < p->size(); ++i) {
      Place ip{&lp, nullptr, i};
      const Json& l = (*p)[i];
      std::string name = String(Member(l, "name", ip), Place{&ip, "name"});
      if (name.empty()) Fail(ip, "a layer needs a name");
      bool visible = Bool(Member(l, "visible", ip), Place{&ip, "visible"});
      bool selectable = Bool(Member(l, "selectable", ip), Place{&ip, "selectable"});
      // The two setters make the file's values hold whichever layer Add hands back.
      auto layer = d_.Layers().Add(name, visible, selectable);
      layer->SetVisible(visible);
      layer->SetSelectable(selectable);
    }
  }
  if ((p = Optional(doc, "activeLayer"))) d_.activeLayer_ = String(*p, Place{&root, "activeLayer"});
  if ((p = Optional(doc, "ucs"))) d_.ucs_ = ReadMatrix(*p, Place{&root, "ucs"});

  // Shared by "graphics" and "free", which differ only in where `put` stores the graphic.
  auto readList = [&](const char* key, auto&& put) {
    const Json* list = Optional(doc, key);
    if (!list) return;
    Place lp{&root, key};
    if (!list->is_array()) Fail(lp, "expected a list of graphics");
    forEach(key, *list, [&](const Json& element, size_t i) {
      Place ip{&lp, nullptr, i};
      GraphicPtr g = ReadGraphic(element, ip, 0);
      try {
        // Stored before it is registered: Register receives only a raw pointer, and once this call
        // ends it is the place filled by `put` that keeps the graphic alive.
        put(g);
        d_.Register(g.get());
      } catch (const ComError& e) {
        // Errors from storing or registering know nothing of the file, so they are raised again
        // with the element's place. ReadGraphic stays outside the try because its errors carry one
        // already.
        Fail(ip, e.Description());
      }
    });
  };
  readList("graphics", [&](const GraphicPtr& g) { d_.Graphics().Insert(g, -1); });
  readList("free", [&](const GraphicPtr& g) { d_.free_.push_back(g); });

  if ((p = Optional(doc, "graphicSets"))) {
    Place sp{&root, "graphicSets"};
    if (!p->is_array()) Fail(sp, "expected a list of graphic sets");
    for (size_t i = 0; i < p->size(); ++i) {
      Place ip{&sp, nullptr, i};
      const Json& s = (*p)[i];
      std::string name = String(Member(s, "name", ip), Place{&ip, "name"});
      // Sets may share a name or have none (a collection's own set beside another of its
      // name): each is read back as the set it was.
      auto set = d_.GraphicSets().AddNew(name);
      Place idp{&ip, "ids"};
      const Json& ids = Member(s, "ids", ip);
      if (!ids.is_array()) Fail(idp, "expected a list of graphic IDs");
      for (size_t k = 0; k < ids.size(); ++k) {
        Place kp{&idp, nullptr, k};
        int32_t id = Int(ids[k], kp);
        auto g = d_.FindGraphic(id);
        // An unknown ID fails the file here; the writer leaves such members out of its sets.
        if (!g) Fail(kp, "no graphic has the ID " + std::to_string(id));
        set->AddGraphic(g);
      }
    }
  }

  if ((p = Optional(doc, "views"))) {
    Place vwp{&root, "views"};
    if (!p->is_array()) Fail(vwp, "expected a list of views");
    // Only a file that lists views replaces those the drawing was created with; without the member
    // they stay.
    d_.views_.clear();
    for (size_t i = 0; i < p->size(); ++i) {
      Place ip{&vwp, nullptr, i};
      const Json& v = (*p)[i];
      auto view = std::make_shared<View>(String(Member(v, "name", ip), Place{&ip, "name"}));
      view->SetViewMatrix(ReadMatrix(Member(v, "matrix", ip), Place{&ip, "matrix"}));
      Place wp{&ip, "window"};
      const Json& w = Member(v, "window", ip);
      if (!w.is_array() || w.size() != 3) Fail(wp, "expected width, height and scale");
      // The ranges for width, height and scale are the view's to check; its refusal is given the
      // place in the file.
      try {
        view->SetWindow(Int(w[0], Place{&wp, nullptr, 0}), Int(w[1], Place{&wp, nullptr, 1}),
                        Double(w[2], Place{&wp, nullptr, 2}));
      } catch (const ComError& e) {
        Fail(wp, e.Description());
      }
      view->SetOwnerDrawing(d_.Self());
      d_.views_.push_back(view);
    }
  }

  if ((p = Optional(doc, "ties"))) {
    Place tp{&root, "ties"};
    if (!p->is_array()) Fail(tp, "expected a list of tie sets");
    forEach("ties", *p, [&](const Json& element, size_t i) { ReadTieSet(element, Place{&tp, nullptr, i}); });
  }

  // Has to follow the graphics, since coincidences find their graphics through the owners of the
  // vertices.
  if ((p = Optional(doc, "constraints"))) ReadConstraints(*p, Place{&root, "constraints"});

  if ((p = Optional(doc, "nextVertexId"))) {
    Place np{&root, "nextVertexId"};
    int32_t next = Int(*p, np);
    if (next <= 0) Fail(np, "the vertex-ID counter must be positive");
    // The counter is only ever raised, so a value in the file that is too low does not bring back
    // numbers already passed.
    if (next > d_.nextVertexId_) d_.nextVertexId_ = next;
    // The member's presence alone sets this, and with it the next save writes the counter again.
    d_.vertexIdsHandedOut_ = true;
  }

  if ((p = Optional(doc, "nextId"))) {
    int32_t next = Int(*p, Place{&root, "nextId"});
    // Likewise only raised. Unlike the vertex counter, a value of 0 or below is not refused but
    // has no effect.
    if (next > d_.nextId_) d_.nextId_ = next;
  }

  if (!damagedExtras_.empty()) {
    std::string ids;
    for (int32_t id : damagedExtras_) ids += (ids.empty() ? "" : ", ") + std::to_string(id);
    d_.openWarnings_.push_back(file_ + ": the stored data of graphic" +
                               (damagedExtras_.size() > 1 ? "s " : " ") + ids +
                               " could not be read (" + firstExtraProblem_ + "); kept as it stands");
  }
}

// Reads a drawing from text in up to two passes: first with the long lists split off, then, if
// that fails and the text is not valid JSON, or if it cannot be split or its rest does not parse,
// as a whole. `name` is used in messages only. Size and nesting are checked before either pass.
std::shared_ptr<Drawing> ReadDrawing(std::string_view text, const std::string& name,
                                     const std::shared_ptr<Application>& app) {
  if (text.empty()) throw ComError(com::E_FAIL, name + ": the file is empty");
  if (text.size() > kMaxDrawingFileBytes)
    throw ComError(com::E_OUTOFMEMORY, name + ": the file is too large for a drawing");
  // Deeply nested brackets cost little text but much memory once parsed; refuse them
  // before parsing. (The parser itself does not recurse.)
  size_t depth = 0;
  bool inString = false, escaped = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      else i = NextQuoteOrEscape(text, i + 1) - 1;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // Both kinds of bracket share one count, and those inside strings are not counted. The 401st
      // bracket open at once is refused.
      if (++depth > kMaxJsonDepth) {
        // The line and column of the bracket, counted only for the message.
        const size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + i, '\n'));
        const size_t lineStart = text.rfind('\n', i);
        // Columns start at 1: a bracket at position 14 after a line break at position 10 is in
        // column 4. On the first line there is no break to subtract, so the position plus one is
        // taken.
        const size_t col = lineStart == std::string_view::npos ? i + 1 : i - lineStart;
        throw ComError(com::E_FAIL, name + ": line " + std::to_string(line) + ", column " +
                                        std::to_string(col) + ": the file is nested too deeply");
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    } else {
      // One less than the next stop, because the loop adds one. Closing brackets at depth 0 and
      // commas end up here too and are passed over.
      i = NextStop(text, i + 1) - 1;
    }
  }
  // Reads a parsed document into a new drawing; what is wrong with it is the reader's to say.
  auto read = [&](const Json& doc, const ListTexts* lists) {
    // Each pass gets its own drawing and reader, so nothing from a failed first pass, such as
    // registered graphics or seen vertex IDs, gets into the second.
    auto d = Drawing::Create(app);
    DrawingReader reader(*d, name);
    try {
      reader.ReadDocument(doc, lists);
    } catch (const ComError&) {
      throw;
    } catch (const std::exception& e) {
      // Errors from the reader already name the file and place and pass unchanged above; others,
      // such as a syntax error in a split element, are given at least the file's name.
      throw ComError(com::E_FAIL, name + ": not a valid drawing file (" + e.what() + ")");
    }
    RebuildDerivedGeometry(*d, text.size());
    // Comes after the rebuilding, so a change it makes to the drawing does not leave a freshly
    // opened one marked as modified.
    d->SetModified(false);
    return d;
  };
  // The text is read first without its long lists parsed whole (ListTexts). A text that
  // fails that way and does not parse is read whole below, so that what the parser finds
  // wrong is said before anything the reader would.
  ListTexts lists;
  if (ListTexts::Split(text, lists)) {
    try {
      // What is left of the text is small enough to parse at once. `lists` holds views into
      // `text`, which stays valid throughout this call.
      return read(Json::parse(lists.rest), &lists);
    } catch (const ComError&) {
      // If the text as a whole is valid JSON, the reader's complaint is the right one and goes
      // out. Otherwise the full parse below reports the syntax error with its line and column.
      // This second look at the text is paid for only after a failure.
      if (Json::accept(text)) throw;
    } catch (const Json::exception&) {
      // What is left does not parse: the whole text is read below.
    }
  }
  lists = ListTexts{};
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::parse_error& e) {
    size_t pos = e.byte > 0 ? e.byte - 1 : 0;
    size_t line = 1, col = 1;
    for (size_t i = 0; i < pos && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    // An error at the last character or beyond it is described as a file that ends early; one
    // further forward counts as a syntax error.
    throw ComError(com::E_FAIL, name + ": line " + std::to_string(line) + ", column " +
                                    std::to_string(col) + ": not a valid drawing file (" +
                                    (pos + 1 >= text.size() ? "the file ends early" : "syntax error") +
                                    ")");
  } catch (const std::exception& e) {
    throw ComError(com::E_FAIL, name + ": not a valid drawing file (" + e.what() + ")");
  }
  // With no split texts, the reader takes the elements of the long lists from the document itself.
  return read(doc, nullptr);
}

// The path is set only on a drawing that was read completely; any failure before that leaves as an
// exception and no drawing is returned.
std::shared_ptr<Drawing> OpenDrawing(const std::filesystem::path& path,
                                     const std::shared_ptr<Application>& app) {
  std::string text = files::ReadFile(path, kMaxDrawingFileBytes);
  auto d = ReadDrawing(text, path.string(), app);
  d->SetPath(path);
  return d;
}

}  // namespace host
