// Reading a DXF file through dxflib into the importer's model. Before dxflib sees the
// text, its line structure is checked (every group code a number dxflib reads, no line
// longer than dxflib's line buffer); while it reads, every group passes a guard that
// refuses values dxflib would read as 0 without a word (not a number, not finite) and
// counts it would allocate without limit.
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <sstream>
#include <string_view>

#include "ComError.h"
#include "DxfImport.h"
#include "DxfModel.h"

namespace host::dxfimport {

namespace {

// dxflib reads a line into a buffer of this many characters, the line end included.
constexpr size_t kMaxLineChars = DL_DXF_MAXLINE - 2;
constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";

// Raised inside the dxflib callbacks; it unwinds through dxflib to ReadModel.
struct ReadFault {
  std::string message;
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// An integer value; false when the text is not one.
bool ParseInteger(std::string_view s, long long& v) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

// A real value as dxflib takes it (a decimal comma reads as a point). Not a number:
// nullopt; out of range or "inf"/"nan": a value that is not finite.
std::optional<double> ParseReal(std::string_view s) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  std::string t(s);
  std::replace(t.begin(), t.end(), ',', '.');
  double v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || end != t.data() + t.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) return HUGE_VAL;
  if (ec != std::errc()) return std::nullopt;
  return v;
}

enum class ValueKind { Text, Integer, Coordinate, Real };

// The value type of a group code, as the DXF format assigns them.
ValueKind KindOf(unsigned code) {
  if ((code >= 10 && code <= 39) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
      (code >= 1010 && code <= 1039))
    return ValueKind::Coordinate;
  if ((code >= 40 && code <= 59) || (code >= 460 && code <= 469) || (code >= 1040 && code <= 1042))
    return ValueKind::Real;
  if ((code >= 60 && code <= 99) || (code >= 160 && code <= 179) || (code >= 270 && code <= 299) ||
      (code >= 370 && code <= 389) || (code >= 400 && code <= 409) ||
      (code >= 420 && code <= 429) || (code >= 440 && code <= 459) ||
      (code >= 1060 && code <= 1071))
    return ValueKind::Integer;
  return ValueKind::Text;
}

// The line structure dxflib relies on: pairs of lines, each code line an integer group
// code, no line longer than dxflib's buffer.
void CheckLines(const std::string& text, const std::string& name) {
  size_t pos = 0;
  long long line = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    ++line;
    std::string_view l(text.data() + pos, end - pos);
    if (l.size() > kMaxLineChars)
      throw com::ComError(com::E_INVALIDARG,
                          name + ": line " + std::to_string(line) + " is longer than " +
                              std::to_string(kMaxLineChars) + " characters",
                          "KcamDxf");
    if (line % 2 == 1) {
      long long code = 0;
      if (!ParseInteger(l, code) || code < 0 || code > 1071)
        throw com::ComError(com::E_INVALIDARG,
                            name + ": line " + std::to_string(line) + ": \"" +
                                std::string(Trim(l).substr(0, 40)) + "\" is not a group code",
                            "KcamDxf");
    }
    pos = end + 1;
  }
  if (line % 2 == 1)
    throw com::ComError(com::E_INVALIDARG,
                        name + ": line " + std::to_string(line) + ": a group code without a value",
                        "KcamDxf");
}

V3 Extrusion(DL_CreationInterface& c) {
  const double* d = c.getExtrusion()->getDirection();
  return {d[0], d[1], d[2]};
}

class Reader : public DL_CreationAdapter {
 public:
  // `bytes`: the size of the file, which bounds every count it can honestly announce.
  Reader(Model& model, size_t bytes) : m_(model), bytes_(bytes) {}
  bool SawEof() const { return sawEof_; }
  long long Line() const { return line_; }

  // Every group, before dxflib acts on it.
  void processCodeValuePair(unsigned int code, const std::string& value) override {
    ++pairs_;
    line_ = 2 * pairs_ - 1;
    if (sawEof_) return;
    CheckValue(code, value);
    if (code == 0) {
      StartGroup(UpperCase(std::string(Trim(value))));
    } else if (code == 2 && awaitingSection_) {
      section_ = UpperCase(std::string(Trim(value)));
      awaitingSection_ = false;
    } else {
      GuardCount(code, value);
    }
  }

  void setVariableInt(const std::string& key, int value, int) override {
    if (key == "$INSUNITS") m_.insunits = value;
    if (key == "$MEASUREMENT") m_.measurement = value;
  }

  void addLayer(const DL_LayerData& d) override {
    LayerDef l;
    l.name = d.name;
    int colour = getAttributes().getColor();
    l.colour = std::abs(colour);
    l.hidden = d.off || colour < 0 || (d.flags & 1) != 0;
    m_.layers.push_back(l);
  }

  void addBlock(const DL_BlockData& d) override {
    FinishPolyline();
    Block b;
    b.name = d.name;
    b.line = static_cast<int>(closingLine_);
    b.base = {d.bpx, d.bpy, d.bpz};
    std::string key = UpperCase(d.name);
    // A second definition of a name replaces the first, as CAD programs read it.
    m_.blocks[key] = std::move(b);
    block_ = &m_.blocks[key];
  }
  void endBlock() override {
    FinishPolyline();
    block_ = nullptr;
  }

  void addPoint(const DL_PointData& d) override { Add(PointE{{d.x, d.y, d.z}}); }
  void addLine(const DL_LineData& d) override {
    Add(LineE{{d.x1, d.y1, d.z1}, {d.x2, d.y2, d.z2}});
  }
  void addCircle(const DL_CircleData& d) override { Add(CircleE{{d.cx, d.cy, d.cz}, d.radius}); }
  void addArc(const DL_ArcData& d) override {
    Add(ArcE{{d.cx, d.cy, d.cz}, d.radius, d.angle1, d.angle2});
  }
  void addEllipse(const DL_EllipseData& d) override {
    Add(EllipseE{{d.cx, d.cy, d.cz}, {d.mx, d.my, d.mz}, d.ratio, d.angle1, d.angle2});
  }
  void addInsert(const DL_InsertData& d) override {
    InsertE i;
    i.block = d.name;
    i.ip = {d.ipx, d.ipy, d.ipz};
    i.scale = {d.sx, d.sy, d.sz};
    i.angle = d.angle;
    i.cols = d.cols;
    i.rows = d.rows;
    i.colSp = d.colSp;
    i.rowSp = d.rowSp;
    Add(i);
  }

  void addPolyline(const DL_PolylineData& d) override {
    FinishPolyline();
    PolylineE p;
    p.closed = (d.flags & 1) != 0;
    p.world = (d.flags & 8) != 0;
    p.elevation = d.elevation;
    Entity e = Begin(closingKind_ == "LWPOLYLINE" ? "LWPOLYLINE" : "POLYLINE");
    // Meshes and polyface meshes are surfaces, not outlines.
    if ((d.flags & (16 | 64)) != 0) e.fault = "a polygon mesh is not an outline";
    e.shape = std::move(p);
    polyline_ = std::move(e);
  }
  void addVertex(const DL_VertexData& d) override {
    if (!polyline_) return;
    if (++vertices_ > kMaxDxfPolylineVertices) TooManyVertices();
    if (!closingFault_.empty() && polyline_->fault.empty()) polyline_->fault = closingFault_;
    std::get<PolylineE>(polyline_->shape).v.push_back({d.x, d.y, d.z, d.bulge});
  }
  void endEntity() override {
    if (polyline_ && polyline_->kind == "LWPOLYLINE") FinishPolyline();
  }
  void endSequence() override { FinishPolyline(); }

  void addSpline(const DL_SplineData& d) override {
    SplineE s;
    s.degree = static_cast<int>(d.degree);
    s.closed = (d.flags & 1) != 0;
    Add(s);
    spline_ = &std::get<SplineE>(Last().shape);
  }
  void addControlPoint(const DL_ControlPointData& d) override {
    if (spline_) {
      spline_->control.push_back({d.x, d.y, d.z});
      spline_->weights.push_back(d.w);
    }
  }
  void addKnot(const DL_KnotData& d) override {
    if (spline_) spline_->knots.push_back(d.k);
  }
  void addFitPoint(const DL_FitPointData& d) override {
    if (spline_) spline_->fit.push_back({d.x, d.y, d.z});
  }

  void Finish() { FinishPolyline(); }

 private:
  [[noreturn]] void Fault(const std::string& what) const {
    throw ReadFault{"line " + std::to_string(line_) + ": " + what};
  }
  [[noreturn]] void TooManyVertices() const {
    Fault("more than " + std::to_string(kMaxDxfPolylineVertices) + " polyline vertices in all");
  }

  void CheckValue(unsigned code, const std::string& value) {
    switch (KindOf(code)) {
      case ValueKind::Text:
        return;
      case ValueKind::Integer:
        if (long long v = 0; !ParseInteger(value, v))
          Fault("\"" + value.substr(0, 40) + "\" is not an integer");
        return;
      case ValueKind::Coordinate: {
        auto v = ParseReal(value);
        if (!v) Fault("\"" + value.substr(0, 40) + "\" is not a number");
        if (!std::isfinite(*v))
          Fault("a coordinate that is not finite (\"" + value.substr(0, 40) + "\")");
        return;
      }
      case ValueKind::Real: {
        auto v = ParseReal(value);
        if (!v) Fault("\"" + value.substr(0, 40) + "\" is not a number");
        // A radius, angle or bulge that is not finite spoils its entity only.
        if (!std::isfinite(*v))
          valueFault_ = code == 42
                            ? "a bulge that is not finite"
                            : "a value (group " + std::to_string(code) + ") that is not finite";
        return;
      }
    }
  }

  // Counts by which dxflib sizes its arrays: refused before it allocates them.
  void GuardCount(unsigned code, const std::string& value) {
    bool counted = (openKind_ == "LWPOLYLINE" && code == 90) ||
                   (openKind_ == "SPLINE" && (code == 72 || code == 73 || code == 74)) ||
                   (openKind_ == "LEADER" && code == 76);
    if (!counted) return;
    long long n = 0;
    ParseInteger(value, n);
    if (n < 0) Fault("a negative count");
    if (openKind_ == "LWPOLYLINE") {
      announced_ += n;
      if (announced_ > kMaxDxfPolylineVertices) TooManyVertices();
    } else if (n > kMaxDxfPolylineVertices) {
      Fault("a count of " + std::to_string(n) + " is more than the importer reads");
    }
    // Every element counted takes a group of at least four bytes in the file.
    if (static_cast<unsigned long long>(n) > bytes_ / 4)
      Fault("a count of " + std::to_string(n) + " that the file cannot hold");
  }

  void StartGroup(const std::string& kind) {
    closingKind_ = openKind_;
    closingLine_ = openLine_;
    closingSection_ = section_;
    closingFault_ = valueFault_;
    valueFault_.clear();
    openKind_ = kind;
    openLine_ = line_;
    if (kind == "EOF") {
      sawEof_ = true;
      return;
    }
    if (kind == "SECTION") {
      awaitingSection_ = true;
      return;
    }
    if (kind == "ENDSEC") {
      section_.clear();
      return;
    }
    static const char* const kNotEntities[] = {"BLOCK", "ENDBLK", "SEQEND", "VERTEX", "ATTRIB"};
    if (section_ == "ENTITIES" && std::none_of(std::begin(kNotEntities), std::end(kNotEntities),
                                               [&](const char* k) { return kind == k; }))
      ++m_.seen[kind];
  }

  Entity Begin(const std::string& kind) {
    Entity e;
    e.kind = kind;
    e.line = static_cast<int>(closingLine_);
    DL_Attributes a = getAttributes();
    e.layer = a.getLayer().empty() ? "0" : a.getLayer();
    e.colour = a.getColor();
    e.extrusion = Extrusion(*this);
    e.fault = closingFault_;
    paperSpace_ = a.isInPaperSpace();
    return e;
  }

  template <class S>
  void Add(S shape) {
    FinishPolyline();
    spline_ = nullptr;
    Entity e = Begin(closingKind_);
    e.shape = std::move(shape);
    Store(std::move(e));
  }

  void Store(Entity e) {
    if (block_) {
      block_->entities.push_back(std::move(e));
      last_ = &block_->entities.back();
    } else if (closingSection_ == "ENTITIES" && !paperSpace_) {
      m_.entities.push_back(std::move(e));
      last_ = &m_.entities.back();
    } else {
      last_ = &scratch_;
      scratch_ = std::move(e);
    }
  }
  Entity& Last() { return *last_; }

  void FinishPolyline() {
    if (!polyline_) return;
    Entity e = std::move(*polyline_);
    polyline_.reset();
    Store(std::move(e));
  }

  Model& m_;
  size_t bytes_;
  long long pairs_ = 0, line_ = 0;
  std::string section_, closingSection_;
  bool awaitingSection_ = false;
  bool sawEof_ = false;
  // The entity whose groups are being read, and the one dxflib hands over now (it calls
  // the callbacks of an entity when the next one starts).
  std::string openKind_, closingKind_;
  long long openLine_ = 0, closingLine_ = 0;
  std::string valueFault_, closingFault_;
  bool paperSpace_ = false;
  long long announced_ = 0, vertices_ = 0;
  Block* block_ = nullptr;
  std::optional<Entity> polyline_;
  SplineE* spline_ = nullptr;
  Entity* last_ = nullptr;
  Entity scratch_;
};

}  // namespace

Model ReadModel(const std::string& text, const std::string& name) {
  auto fail = [&](const std::string& what) {
    throw com::ComError(com::E_INVALIDARG, name + ": " + what, "KcamDxf");
  };
  if (text.empty()) fail("the file is empty");
  if (text.compare(0, kBinarySentinel.size(), kBinarySentinel) == 0)
    fail("a binary DXF file; save the drawing as ASCII DXF");
  CheckLines(text, name);

  Model m;
  Reader reader(m, text.size());
  std::unique_ptr<FILE, int (*)(FILE*)> fp(
      fmemopen(const_cast<char*>(text.data()), text.size(), "r"), &std::fclose);
  if (!fp) fail("cannot be read");
  try {
    DL_Dxf dxf;
    // dxflib's constructor leaves its reading state unset; `in` sets it before reading.
    // Reading an empty stream does only that, so our groups can be fed one by one.
    std::istringstream nothing;
    DL_CreationAdapter ignore;
    dxf.in(nothing, &ignore);
    while (dxf.readDxfGroups(fp.get(), &reader) && !reader.SawEof()) {
    }
    reader.Finish();
  } catch (const ReadFault& f) {
    fail(f.message);
  } catch (const std::bad_alloc&) {
    fail("line " + std::to_string(reader.Line()) + ": more than memory holds");
  } catch (const std::exception& e) {
    fail("line " + std::to_string(reader.Line()) + ": " + e.what());
  }
  if (!reader.SawEof())
    fail("the file ends at line " + std::to_string(reader.Line() + 1) + " before its EOF marker");
  return m;
}

}  // namespace host::dxfimport
