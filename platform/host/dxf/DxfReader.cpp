// Reading a DXF file through dxflib into the importer's model. Before dxflib sees the
// text, its line structure is checked and mended where every CAD program reads it (see
// Prepare); while it reads, every group passes a guard that
// refuses values dxflib would read as 0 without a word (not a number, not finite) and
// counts it would allocate without limit.
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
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
// A VERTEX flag: a control point of a spline-fit polyline's frame.
constexpr long long kSplineFrameVertex = 16;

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

// The text as dxflib can read it, every line where it was in the file. Lines that end in
// a carriage return alone (old Macintosh files) end in a line feed; a comment longer than
// dxflib's line buffer is cut short; whatever follows the EOF marker (an end-of-file
// character, blank lines, junk) is left out, as CAD programs read it. What is left has
// the line structure dxflib relies on: pairs of lines, each code line an integer group
// code, no line longer than dxflib's buffer.
std::string Prepare(std::string text, const std::string& name) {
  size_t firstBreak = text.find_first_of("\r\n");
  if (firstBreak != std::string::npos && text[firstBreak] == '\r' &&
      (firstBreak + 1 == text.size() || text[firstBreak + 1] != '\n')) {
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) text[i] = '\n';
  }
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  long long line = 0, code = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    ++line;
    std::string_view l(text.data() + pos, end - pos);
    const bool codeLine = line % 2 == 1;
    if (codeLine) {
      if (!ParseInteger(l, code) || code < 0 || code > 1071)
        throw com::ComError(com::E_INVALIDARG,
                            name + ": line " + std::to_string(line) + ": \"" +
                                std::string(Trim(l).substr(0, 40)) + "\" is not a group code",
                            "KcamDxf");
    } else if (code == 999 && l.size() > kMaxLineChars) {
      l = l.substr(0, kMaxLineChars);
    }
    if (l.size() > kMaxLineChars)
      throw com::ComError(com::E_INVALIDARG,
                          name + ": line " + std::to_string(line) + " is longer than " +
                              std::to_string(kMaxLineChars) + " characters",
                          "KcamDxf");
    out.append(l);
    out.push_back('\n');
    pos = end + 1;
    if (!codeLine && code == 0 && UpperCase(std::string(Trim(l))) == "EOF") return out;
  }
  if (line % 2 == 1)
    throw com::ComError(com::E_INVALIDARG,
                        name + ": line " + std::to_string(line) + ": a group code without a value",
                        "KcamDxf");
  return out;
}

bool IsAscii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The length of the UTF-8 sequence at s[i], 0 when none starts there.
size_t Utf8Sequence(const std::string& s, size_t i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) return 1;
  size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((b(i + k) & 0xC0) != 0x80) return 0;
  // No overlong forms, surrogates or code points beyond U+10FFFF.
  if ((c == 0xE0 && b(i + 1) < 0xA0) || (c == 0xED && b(i + 1) >= 0xA0) ||
      (c == 0xF0 && b(i + 1) < 0x90) || (c == 0xF4 && b(i + 1) >= 0x90))
    return 0;
  return n;
}

bool IsUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    size_t n = Utf8Sequence(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

void AppendUtf8(std::string& out, unsigned long cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

constexpr unsigned long kReplacement = 0xFFFD;

// The iconv name of a $DWGCODEPAGE value ("ANSI_1252", "DOS850" ...); CP1252 when the
// file names none.
std::string IconvName(std::string page) {
  page = UpperCase(std::string(Trim(page)));
  if (page.empty()) return "CP1252";
  if (page.rfind("ANSI_", 0) == 0) return "CP" + page.substr(5);
  if (page.rfind("DOS", 0) == 0) return "CP" + page.substr(3);
  if (page.rfind("ISO8859-", 0) == 0) return "ISO-8859-" + page.substr(8);
  if (page == "KSC5601") return "CP949";
  if (page == "GB2312") return "GBK";
  return page;
}

// Text of an old file, written in its code page, as UTF-8. A byte the code page has no
// character for becomes U+FFFD.
std::string FromCodePage(const std::string& s, const std::string& page) {
  iconv_t cd = iconv_open("UTF-8", IconvName(page).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("UTF-8", "CP1252");
  std::string out;
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (char c : s) AppendUtf8(out, static_cast<unsigned char>(c) < 0x80 ? static_cast<unsigned char>(c) : kReplacement);
    return out;
  }
  std::string in = s;
  char* src = in.data();
  size_t left = in.size();
  std::string buf(4 * in.size() + 16, '\0');
  while (left > 0) {
    char* dst = buf.data();
    size_t room = buf.size();
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buf.data(), static_cast<size_t>(dst - buf.data()));
    if (r == static_cast<size_t>(-1) && left > 0) {
      if (errno == E2BIG) continue;
      AppendUtf8(out, kReplacement);  // an invalid or cut-off sequence: skip one byte
      ++src;
      --left;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

// \U+XXXX escapes of a name or text as their characters.
std::string Unescape(const std::string& s) {
  if (s.find("\\U+") == std::string::npos && s.find("\\u+") == std::string::npos) return s;
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 6 < s.size() && (s[i + 1] == 'U' || s[i + 1] == 'u') &&
        s[i + 2] == '+' && std::all_of(s.begin() + static_cast<long>(i) + 3,
                                       s.begin() + static_cast<long>(i) + 7,
                                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; })) {
      unsigned long cp = std::stoul(s.substr(i + 3, 4), nullptr, 16);
      AppendUtf8(out, cp >= 0xD800 && cp <= 0xDFFF ? kReplacement : cp);
      i += 6;
      continue;
    }
    out.push_back(s[i]);
  }
  return out;
}

// A TEXT's value without its control codes: %%c, %%d and %%p are their signs, %%nnn the
// character of that code, %%u and %%o (underline, overline) nothing.
std::string TextLine(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s.compare(i, 2, "%%") != 0 || i + 2 >= s.size()) {
      out.push_back(s[i]);
      continue;
    }
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i + 2])));
    i += 2;
    if (c == 'c') out += "\u00D8";
    else if (c == 'd') out += "\u00B0";
    else if (c == 'p') out += "\u00B1";
    else if (c == '%') out += "%";
    else if (std::isdigit(static_cast<unsigned char>(c))) {
      size_t end = i;
      while (end < s.size() && end < i + 3 && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
      AppendUtf8(out, std::stoul(s.substr(i, end - i)));
      i = end - 1;
    } else if (c != 'u' && c != 'o' && c != 'k') {
      out += "%%";
      out.push_back(s[i]);
    }
  }
  return out;
}

// The paragraphs of an MTEXT as lines, without its formatting: \P (and a column break)
// ends a line, \\ \{ \} are those signs, \~ a space, \S a stacked fraction "a/b"; the
// switches with a value up to ";" (\f font, \H height, \C colour ...) and the toggles
// (\L \O \K ...) and braces take no place.
std::vector<std::string> MTextLines(const std::string& s) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '{' || c == '}') continue;
    if (c != '\\' || i + 1 >= s.size()) {
      lines.back().push_back(c);
      continue;
    }
    char d = s[++i];
    switch (d) {
      case 'P':
      case 'N':
        lines.emplace_back();
        break;
      case '\\':
      case '{':
      case '}':
        lines.back().push_back(d);
        break;
      case '~':
        lines.back().push_back(' ');
        break;
      case 'L': case 'l': case 'O': case 'o': case 'K': case 'k':
        break;
      case 'S': {
        size_t end = s.find(';', i);
        std::string stack = s.substr(i + 1, (end == std::string::npos ? s.size() : end) - i - 1);
        for (char& k : stack)
          if (k == '^' || k == '#') k = '/';
        lines.back() += stack;
        i = end == std::string::npos ? s.size() : end;
        break;
      }
      default: {
        size_t end = s.find(';', i);
        i = end == std::string::npos ? s.size() : end;
        break;
      }
    }
  }
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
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
    if (section_ == "HEADER") {
      if (code == 9) headerVariable_ = std::string(Trim(value));
      if (code == 3 && headerVariable_ == "$DWGCODEPAGE") codePage_ = std::string(Trim(value));
      if (code == 1 && headerVariable_ == "$ACADVER") unicode_ = std::string(Trim(value)) >= "AC1021";
    }
    if (code == 0) {
      StartGroup(UpperCase(std::string(Trim(value))));
    } else if (code == 2 && awaitingSection_) {
      section_ = UpperCase(std::string(Trim(value)));
      awaitingSection_ = false;
    } else {
      if (openKind_ == "TEXT" || openKind_ == "MTEXT") openText_.push_back({code, value});
      if (code == 70 && openKind_ == "VERTEX") {
        long long flags = 0;
        ParseInteger(value, flags);
        openVertexFlags_ = flags;
      }
      GuardCount(code, value);
    }
  }

  void setVariableInt(const std::string& key, int value, int) override {
    if (key == "$INSUNITS") m_.insunits = value;
    if (key == "$MEASUREMENT") m_.measurement = value;
  }

  void addLayer(const DL_LayerData& d) override {
    LayerDef l;
    l.name = Decode(d.name);
    int colour = getAttributes().getColor();
    l.colour = std::abs(colour);
    l.hidden = d.off || colour < 0 || (d.flags & 1) != 0;
    m_.layers.push_back(l);
  }

  void addBlock(const DL_BlockData& d) override {
    FinishPolyline();
    Block b;
    b.name = Decode(d.name);
    b.line = static_cast<int>(closingLine_);
    b.base = {d.bpx, d.bpy, d.bpz};
    std::string key = UpperCase(b.name);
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
    i.block = Decode(d.name);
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
    // The frame of a spline-fit polyline only steered the fitting: the outline is its
    // fitted vertices.
    if ((closingVertexFlags_ & kSplineFrameVertex) != 0) return;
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

  void addText(const DL_TextData&) override { AddText(false); }
  void addMText(const DL_MTextData&) override { AddText(true); }

  void Finish() { FinishPolyline(); }

  // A name or text of the file as UTF-8. Files before AutoCAD 2007 write them in their
  // code page, later ones in UTF-8; text that is valid UTF-8 is taken as such in any file
  // (programs write it into old versions too), other bytes are read in the code page.
  std::string Decode(const std::string& raw) const {
    if (IsAscii(raw) || IsUtf8(raw)) return Unescape(raw);
    return Unescape(FromCodePage(raw, unicode_ ? std::string() : codePage_));
  }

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
    closingVertexFlags_ = openVertexFlags_;
    openVertexFlags_ = 0;
    closingText_ = std::move(openText_);
    openText_.clear();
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
    e.layer = a.getLayer().empty() ? "0" : Decode(a.getLayer());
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

  // A TEXT or MTEXT from its groups (the values are checked already).
  void AddText(bool mtext) {
    TextE t;
    t.mtext = mtext;
    std::string text, chunks;
    for (const auto& [code, value] : closingText_) {
      double v = ParseReal(value).value_or(0);
      long long n = 0;
      switch (code) {
        case 1: text = value; break;
        case 3: chunks += value; break;
        case 10: t.ip.x = v; break;
        case 20: t.ip.y = v; break;
        case 30: t.ip.z = v; break;
        case 11: t.ap.x = v, t.hasAp = true; break;
        case 21: t.ap.y = v; break;
        case 31: t.ap.z = v; break;
        case 40: t.height = v; break;
        case 44: t.spacing = v; break;
        case 50: t.angle = v; break;
        case 71: ParseInteger(value, n), t.attach = static_cast<int>(n); break;
        case 72: ParseInteger(value, n), t.halign = mtext ? 0 : static_cast<int>(n); break;
        case 73: ParseInteger(value, n), t.valign = mtext ? 0 : static_cast<int>(n); break;
        default: break;
      }
    }
    if (mtext) {
      t.dir = t.ap;
      t.lines = MTextLines(Decode(chunks + text));
    } else {
      t.lines = {TextLine(Decode(text))};
    }
    Add(std::move(t));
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
  long long openVertexFlags_ = 0, closingVertexFlags_ = 0;
  std::vector<std::pair<unsigned, std::string>> openText_, closingText_;
  std::string headerVariable_, codePage_;
  bool unicode_ = false;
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
  const std::string prepared = Prepare(text, name);

  Model m;
  Reader reader(m, prepared.size());
  std::unique_ptr<FILE, int (*)(FILE*)> fp(
      fmemopen(const_cast<char*>(prepared.data()), prepared.size(), "r"), &std::fclose);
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
