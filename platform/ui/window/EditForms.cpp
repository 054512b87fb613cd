/*
 * Asks for a move through the current message sink and turns the typed text into two finite
 * numbers. The request carries the inputs, and CheckMoveFields refuses an OK whose text is no
 * number. RegisterMoveForm supplies the window for the same component and form names, so the
 * request and the window must keep sharing their field constants.
 */
#include "EditForms.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "Forms.h"

namespace hostwin {

namespace {

constexpr const char* kMoveCaption = "Move";
// The inputs start at no move: a form answered as shown moves nothing.
constexpr const char* kZero = "0";

std::string Trimmed(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return text.substr(b, e - b);
}

ui::FormRequest MoveRequest() {
  ui::FormRequest r;
  r.component = kEditComponent;
  r.form = kMoveForm;
  r.caption = kMoveCaption;
  r.inputs = {ui::FormField::TextBox(kMoveDx, kZero), ui::FormField::TextBox(kMoveDy, kZero)};
  return r;
}

}  // namespace

std::optional<double> ReadFiniteNumber(const std::string& text) {
  const std::string t = Trimmed(text);
  double value = 0;
  const char* begin = t.data();
  const char* end = begin + t.size();
  if (begin != end && *begin == '+') ++begin;  // from_chars takes no plus sign
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // Text left over after the number is refused, so "1.5mm" and "1 2" give nothing; from_chars also
  // reads "inf" and "nan", which isfinite turns away.
  if (t.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

ui::FormRefusal CheckMoveFields(const std::vector<ui::FormField>& fields) {
  for (const char* name : {kMoveDx, kMoveDy}) {
    const ui::FormField* f = ui::FindField(fields, name);
    // Stops at the first bad field, so with both wrong the message names kMoveDx only.
    if (!f || !ReadFiniteNumber(f->text)) return {std::string("Type a number for ") + name + ".", kMoveCaption};
  }
  return {};
}

void RegisterMoveForm() {
  RegisterForm(kEditComponent, kMoveForm, [](QWidget* parent) {
    using C = TwipsControl;
    return BuildTwipsForm(parent, kMoveCaption, 3000, 1800,
                          {{C::Label, "LabelDx", 120, 150, 600, 285, "d&x"},
                           {C::Edit, kMoveDx, 840, 120, 1900, 288, kZero},
                           {C::Label, "LabelDy", 120, 630, 600, 285, "d&y"},
                           {C::Edit, kMoveDy, 840, 600, 1900, 288, kZero},
                           {C::Button, "CmdOk", 480, 1200, 972, 372, "OK", true},
                           {C::Button, "CmdCancel", 1560, 1200, 972, 372, "Cancel", false, true}});
  });
}

std::optional<MoveOffset> AskMoveOffset() {
  const ui::FormAnswer answer = ui::CurrentSink()->AskForm(MoveRequest(), CheckMoveFields);
  if (!answer.Ok()) return std::nullopt;
  const ui::FormField* dx = answer.Field(kMoveDx);
  const ui::FormField* dy = answer.Field(kMoveDy);
  // The answer carries text, so the numbers are read again here; a missing or unreadable field
  // ends like a Cancel, with no offset.
  auto x = dx ? ReadFiniteNumber(dx->text) : std::nullopt;
  auto y = dy ? ReadFiniteNumber(dy->text) : std::nullopt;
  if (!x || !y) return std::nullopt;
  return MoveOffset{*x, *y};
}

}  // namespace hostwin
