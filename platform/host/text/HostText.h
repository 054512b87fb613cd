#pragma once
// The letters of "TEXT" graphics, laid out from the shipped DejaVu Sans font.
//
// A text holds its characters ("Text", UTF-8), its height h ("TextHeight", the height of
// the capital letters in drawing units), its angle ("TextAngle", radians counter-clockwise,
// 0 when missing) and its insertion point (vertex 0, the left end of the baseline). Each
// character's outline is scaled by h / 1493 (the capitals stand 1493 font units high),
// placed at the sum of the advances of the characters before it (one line, no kerning),
// rotated about the insertion point and moved to it. Curve pieces are flattened into lines
// within h / 1000 of the curve; straight pieces keep their end points.
//
// A letter is one polyline per character that has an outline, in text order: its contours
// one after another, the largest first, each starting with the pen up and coming back to
// its first point.
// With "TextMode" 3 the letters are the text's children (kind 11); they are derived, so
// the drawing file and undo records leave them out.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Graphic.h"

namespace host {
class GraphicSet;
}

namespace hosttext {

// The height of the capital letters in font units.
inline constexpr double kCapHeightUnits = 1493;
// The "TextMode" that presents the letters as the text's children.
inline constexpr int32_t kLettersMode = 3;
// Kind code of a letter graphic and of the group an explode makes.
inline constexpr int32_t kLetterKind = 11;
inline constexpr int32_t kGroupKind = 7;

// Registers the geometry of "TEXT" graphics with the host, and their regeneration method
// that lays the letters out again when "Text", "TextHeight", "TextAngle" or "TextMode"
// changes. Unregister takes both away: texts then keep whatever children they have.
void Register();
void Unregister();

// The font file: Fonts/DejaVuSans.ttf in the CAM folder.
std::filesystem::path FontFile();

struct LetterPoint {
  double x = 0, y = 0, z = 0;
  bool pen = false;  // the edge from the previous point to this one is drawn
};
using Letter = std::vector<LetterPoint>;

// The letters of `text` at height h and angle `angle` about `at`. None when the text is
// empty, h is not a positive finite number, the angle or the point is not finite, any
// coordinate would not be finite, or the font cannot be read (reported once per file
// through the message sink).
std::vector<Letter> LayOut(std::string_view text, double height, double angle,
                           const host::Point3& at);
// The letters of a "TEXT" graphic from its properties and vertex 0.
std::vector<Letter> LayOut(const host::Graphic& text);

// One piece of a glyph's exact outline in font units: a line (order 1), a quadratic
// (order 2) or a cubic (order 3) Bézier curve through p[0] .. p[order].
struct OutlinePiece {
  int order = 1;
  double p[4][2] = {};
};
using OutlineContour = std::vector<OutlinePiece>;

struct Glyph {
  double advance = 0;                    // font units
  std::vector<OutlineContour> outline;   // exact
  std::vector<std::vector<std::pair<double, double>>> flat;  // each contour closed, font units
};

// Control characters (C0, DEL and C1) take no place and have no letter.
inline bool IsControlCharacter(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The glyph a character is laid out with (the font's missing glyph for a character the
// font lacks); null when the font cannot be read.
std::shared_ptr<const Glyph> GlyphOf(char32_t c);

// The characters of UTF-8 text; a byte that starts no valid sequence gives U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

// A free copy of the text with the same properties, vertices and letters.
host::GraphicPtr DuplicateFree(host::Graphic& text);
// The pieces of the text: a graphic set holding one free group graphic (kind 7) whose
// children are the letters, whatever the "TextMode". The text is deleted.
std::shared_ptr<host::GraphicSet> Explode(host::Graphic& text);

}  // namespace hosttext
