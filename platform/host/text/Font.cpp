// The shipped font through FreeType: unhinted outlines in font units, cached per
// character, with their flattened contours.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "CamFolders.h"
#include "ComError.h"
#include "Files.h"
#include "HostText.h"
#include "MessageSink.h"

namespace hosttext {

namespace {

// Flattening tolerance in font units: h / 1000 at any height, with a margin for rounding.
constexpr double kFlatTolerance = kCapHeightUnits / 1000 * 0.95;
// Pieces per curve at most: a damaged outline must not make millions of points.
constexpr int kMaxCurveSteps = 256;
// Handed to ReadFile as its size limit: 64 << 20 is 67,108,864 bytes.
constexpr size_t kMaxFontBytes = size_t{64} << 20;

// A font file whose table directory points past its end was cut short.
bool TablesInside(const std::string& data) {
  // Font files are big-endian. The casts to uint8_t keep a byte of 0x80 or more from being
  // sign-extended. There is no bounds check here, so the sizes are tested before each use.
  auto u16 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(data[at]) << 8 | static_cast<uint8_t>(data[at + 1]));
  };
  auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
  if (data.size() < 12) return false;
  const size_t tables = u16(4);
  // The directory itself must fit before its entries are read: 20 tables need 12 + 16 * 20 = 332
  // bytes.
  if (data.size() < 12 + 16 * tables) return false;
  for (size_t i = 0; i < tables; ++i) {
    const size_t entry = 12 + 16 * i;
    // 64 bits, so that the sum cannot wrap: offset 0xFFFFFFF0 with length 0x20 would come out as
    // 0x10 in 32 bits and pass.
    const uint64_t offset = u32(entry + 8), length = u32(entry + 12);
    if (offset + length > data.size()) return false;
  }
  return true;
}

// Turns FreeType's outline callbacks into contours. FreeType passes only the points after a
// segment's start, so x and y carry the pen from one piece to the next.
struct Decomposer {
  std::vector<OutlineContour> contours;
  double x = 0, y = 0;

  // `pts` holds `order` points, the control points first and the end last. A Move must have opened
  // a contour before.
  void Piece(int order, const FT_Vector* const* pts) {
    OutlinePiece piece;
    piece.order = order;
    piece.p[0][0] = x;
    piece.p[0][1] = y;
    for (int k = 0; k < order; ++k) {
      piece.p[k + 1][0] = static_cast<double>(pts[k]->x);
      piece.p[k + 1][1] = static_cast<double>(pts[k]->y);
    }
    x = piece.p[order][0];
    y = piece.p[order][1];
    // FreeType closes a contour with a line to its start, which has no length when the outline
    // already ended there. Curves are kept even when their ends coincide, since they can still
    // enclose a loop.
    if (order == 1 && piece.p[0][0] == x && piece.p[0][1] == y) return;
    contours.back().push_back(piece);
  }

  static int Move(const FT_Vector* to, void* user) {
    auto* d = static_cast<Decomposer*>(user);
    d->contours.emplace_back();
    d->x = static_cast<double>(to->x);
    d->y = static_cast<double>(to->y);
    // Zero lets the decomposition go on; any other value would stop it with an error.
    return 0;
  }
  static int Line(const FT_Vector* to, void* user) {
    const FT_Vector* pts[] = {to};
    static_cast<Decomposer*>(user)->Piece(1, pts);
    return 0;
  }
  static int Conic(const FT_Vector* c, const FT_Vector* to, void* user) {
    const FT_Vector* pts[] = {c, to};
    static_cast<Decomposer*>(user)->Piece(2, pts);
    return 0;
  }
  static int Cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    const FT_Vector* pts[] = {c1, c2, to};
    static_cast<Decomposer*>(user)->Piece(3, pts);
    return 0;
  }
};

double Norm(double x, double y) { return std::hypot(x, y); }

// Points of the piece after its start, within the tolerance of the curve: the chord of a
// span of parameter 1/n lies within |B''|max / (8 n²) of the curve.
void Flatten(const OutlinePiece& c, std::vector<std::pair<double, double>>& out) {
  if (c.order == 1) {
    out.emplace_back(c.p[1][0], c.p[1][1]);
    return;
  }
  double bound;  // max |B''|
  if (c.order == 2) {
    // The second derivative of a quadratic is constant, so this is exact.
    bound = 2 * Norm(c.p[0][0] - 2 * c.p[1][0] + c.p[2][0], c.p[0][1] - 2 * c.p[1][1] + c.p[2][1]);
  } else {
    // For a cubic it runs linearly between two vectors, so its greatest length is at one end.
    bound = 6 * std::max(Norm(c.p[0][0] - 2 * c.p[1][0] + c.p[2][0], c.p[0][1] - 2 * c.p[1][1] + c.p[2][1]),
                         Norm(c.p[1][0] - 2 * c.p[2][0] + c.p[3][0], c.p[1][1] - 2 * c.p[2][1] + c.p[3][1]));
  }
  // Solves bound / (8 n²) <= tolerance for n. A quadratic (0, 0), (500, 500), (1000, 0) has bound
  // 2000; with the tolerance 1.41835 the root is 13.3, so n is 14.
  int n = static_cast<int>(std::ceil(std::sqrt(bound / (8 * kFlatTolerance))));
  // A curve with bound 0 still needs one piece. At the upper limit the tolerance may no longer be
  // met.
  n = std::clamp(n, 1, kMaxCurveSteps);
  for (int k = 1; k < n; ++k) {
    const double t = static_cast<double>(k) / n, u = 1 - t;
    double x, y;
    if (c.order == 2) {
      x = u * u * c.p[0][0] + 2 * u * t * c.p[1][0] + t * t * c.p[2][0];
      y = u * u * c.p[0][1] + 2 * u * t * c.p[1][1] + t * t * c.p[2][1];
    } else {
      x = u * u * u * c.p[0][0] + 3 * u * u * t * c.p[1][0] + 3 * u * t * t * c.p[2][0] + t * t * t * c.p[3][0];
      y = u * u * u * c.p[0][1] + 3 * u * u * t * c.p[1][1] + 3 * u * t * t * c.p[2][1] + t * t * t * c.p[3][1];
    }
    out.emplace_back(x, y);
  }
  out.emplace_back(c.p[c.order][0], c.p[c.order][1]);  // the end exactly
}

class Font {
 public:
  explicit Font(const std::filesystem::path& path) {
    try {
      // The bytes go into a member because FT_New_Memory_Face does not copy them.
      data_ = files::ReadFile(path, kMaxFontBytes);
    } catch (const std::exception& e) {
      cause_ = com::CauseText(e, path.string());  // told once, when a text first asks
      return;
    }
    // Failures from here on leave cause_ empty, so the message then gives no reason.
    if (!TablesInside(data_) || FT_Init_FreeType(&library_) != 0) return;
    if (FT_New_Memory_Face(library_, reinterpret_cast<const FT_Byte*>(data_.data()),
                           static_cast<FT_Long>(data_.size()), 0, &face_) != 0) {
      face_ = nullptr;
      return;
    }
    // Glyph 0 is loaded as a trial, since it stands in for each character the font lacks.
    ok_ = face_->units_per_EM > 0 && (face_->face_flags & FT_FACE_FLAG_SCALABLE) != 0 &&
          Load(0) != nullptr;
  }
  ~Font() {
    // The face goes first: FT_Done_FreeType also destroys the faces still open in the library.
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  bool Ok() const { return ok_; }
  // Why the file could not be read, when reading it failed.
  const std::string& Cause() const { return cause_; }

  // Once ok_ is false this gives null for characters already cached too, so a text is not laid out
  // from a half-readable font.
  std::shared_ptr<const Glyph> Of(char32_t c) {
    if (!ok_) return nullptr;
    auto it = byChar_.find(c);
    if (it != byChar_.end()) return it->second;
    // FT_Get_Char_Index gives 0 for a character the font lacks, which loads the missing glyph
    // rather than failing.
    auto g = Load(FT_Get_Char_Index(face_, c));
    if (!g) ok_ = false;  // a glyph that cannot be read: the file is damaged
    byChar_[c] = g;
    return g;
  }

 private:
  std::shared_ptr<const Glyph> Load(FT_UInt index) {
    // Without scaling, the outline and the advance come in font units, the unit of
    // kCapHeightUnits.
    if (FT_Load_Glyph(face_, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
      return nullptr;
    FT_GlyphSlot slot = face_->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
    auto g = std::make_shared<Glyph>();
    g->advance = static_cast<double>(slot->metrics.horiAdvance);
    Decomposer d;
    FT_Outline_Funcs funcs{&Decomposer::Move, &Decomposer::Line, &Decomposer::Conic,
                           &Decomposer::Cubic, 0, 0};
    // A space has no contours: it keeps its advance and an empty outline, so the layout moves on
    // without making a letter.
    if (slot->outline.n_contours > 0 && FT_Outline_Decompose(&slot->outline, &funcs, &d) != 0)
      return nullptr;
    // Keeps the exact and the flattened form of a contour together, so that sorting cannot
    // separate them.
    struct Traced {
      OutlineContour outline;
      std::vector<std::pair<double, double>> flat;
      double area = 0;
    };
    std::vector<Traced> traced;
    for (auto& contour : d.contours) {
      // A contour of zero-length lines has no pieces left, and front() below needs one.
      if (contour.empty()) continue;
      Traced t;
      // Flatten leaves out a piece's start, so the first point is put in here, before the contour
      // is moved away.
      t.flat.emplace_back(contour.front().p[0][0], contour.front().p[0][1]);
      t.outline = std::move(contour);
      for (const auto& piece : t.outline) Flatten(piece, t.flat);
      // Twice the signed area by the shoelace formula; a 10 by 10 square gives 200 or -200 by its
      // direction. The order needs only the size, hence the fabs below.
      for (size_t i = 1; i < t.flat.size(); ++i)
        t.area += t.flat[i - 1].first * t.flat[i].second - t.flat[i].first * t.flat[i - 1].second;
      traced.push_back(std::move(t));
    }
    // The largest contour first: the readers of a letter take its first contour as the one
    // the holes lie in, and the font lists an "O"'s hole before its outline.
    std::stable_sort(traced.begin(), traced.end(),
                     [](const Traced& a, const Traced& b) { return std::fabs(a.area) > std::fabs(b.area); });
    for (auto& t : traced) {
      g->outline.push_back(std::move(t.outline));
      g->flat.push_back(std::move(t.flat));
    }
    return g;
  }

  // Must outlive face_, which reads from this buffer.
  std::string data_;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  bool ok_ = false;
  std::string cause_;
  std::map<char32_t, std::shared_ptr<const Glyph>> byChar_;
};

// Guards both containers below and also the glyph cache and FreeType face inside each Font.
std::mutex fontsMutex;
// Entries are never removed, so a file that failed is not read again under the same path.
std::map<std::filesystem::path, std::unique_ptr<Font>> fonts;
std::set<std::filesystem::path> reported;

}  // namespace

std::filesystem::path FontFile() {
  return files::CamRead("Fonts/DejaVuSans.ttf");
}

std::shared_ptr<const Glyph> GlyphOf(char32_t c) {
  const std::filesystem::path path = FontFile();
  std::shared_ptr<const Glyph> g;
  bool report = false;
  std::string cause;
  {
    std::lock_guard lock(fontsMutex);
    auto& font = fonts[path];
    if (!font) font = std::make_unique<Font>(path);
    g = font->Of(c);
    // insert runs only for a failed font and succeeds once per path, which limits the message to
    // one.
    report = !font->Ok() && reported.insert(path).second;
    if (report) cause = font->Cause();
  }
  // Shown after the lock is released: a sink that lays out a text meanwhile would come back here
  // and lock the same mutex.
  if (report) {
    ui::MessageBoxRequest box;
    box.text = "The font file \"" + path.string() + "\" cannot be read; texts show no letters.";
    if (!cause.empty()) box.text += "\n" + cause;
    box.title = "Kelvor CAM";
    box.icon = ui::Icon::Error;
    ui::CurrentSink()->ShowMessage(box);
  }
  return g;
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<uint8_t>(s[i]);
    // Continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up cannot start a sequence and give
    // -1.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    // The whole sequence must lie within the text, so that the loop below cannot read past its
    // end.
    bool ok = extra >= 0 && i + static_cast<size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto n = static_cast<uint8_t>(s[i + static_cast<size_t>(k)]);
      if ((n & 0xC0) != 0x80) ok = false;
      c = c << 6 | (n & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no characters.
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (ok && (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      // Only one byte is skipped, so that a good character after a broken sequence survives: E2 82
      // 41 gives U+FFFD twice, then "A".
      ++i;
      continue;
    }
    // For E2 82 AC, c went from 0x2 through 0x82 to 0x20AC.
    out.push_back(c);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

}  // namespace hosttext
