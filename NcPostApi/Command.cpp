/*
 * Turns one word of G code into text for a given code system and looks after the chain of words
 * behind it. Format clears the caller's text and hands over to AppendFormatted, which finds the
 * word's code map entry through CodeEntry, writes the entry's text and then the value if the entry
 * takes one. The entry found is remembered in the word and looked up again once the system or its
 * code map's generation differs. Formatting is const but updates that memory.
 */
#include "Command.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "CodeSystem.h"
#include "Text.h"

namespace {

// Fixed notation with n decimals for the common case, the same text as printf's "%.*f":
// the value times 10^n rounded to an integer, done in double arithmetic, gives the digits
// printf gives from the exact binary value unless that product lies within its own
// rounding error of a half; then (and for large values) null is returned and the caller
// formats the general way.
char* FixedDecimals(char* out, double x, int n) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  if (n < 0 || n > 9 || !std::isfinite(x)) return nullptr;
  const double scaled = std::fabs(x) * kPowers[n];
  // Below this limit the scaled value fits uint64_t with room to spare, and a double still holds a
  // fraction beside the whole part.
  if (scaled >= 1e15) return nullptr;
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  // 2.675 with 2 decimals scales to 267.5, a tie, although the stored double lies slightly below
  // 2.675; the general way gives 2.67.
  if (std::fabs(fraction - 0.5) <= scaled * 1e-15 + 1e-300) return nullptr;
  uint64_t q = static_cast<uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  char digits[32];
  int count = 0;
  // Collects digits from the last to the first. The count test pads with zeros up to one digit
  // before the point: 0.05 with 3 decimals gives 50 and is written "0.050".
  do {
    digits[count++] = static_cast<char>('0' + q % 10);
    q /= 10;
  } while (q > 0 || count <= n);
  if (std::signbit(x)) *out++ = '-';
  for (int i = count - 1; i >= n; --i) *out++ = digits[i];
  if (n > 0) {
    *out++ = '.';
    for (int i = n - 1; i >= 0; --i) *out++ = digits[i];
  }
  return out;
}

}  // namespace

CGCommand::~CGCommand() {
  // Free the chain behind this word one word at a time, without recursion.
  while (CGCommand* next = Next) {
    // Unhooks each word before deleting it, so its own destructor finds no chain to walk.
    Next = next->Next;
    next->Next = nullptr;
    delete next;
  }
}

// Next is dropped, not deleted, so a caller must have taken over the chain before.
void CGCommand::Reset() {
  Flags = 0;
  ColorClass = 0;
  Priority = 0;
  Silent = Handled = false;
  Code.clear();
  Mode.clear();
  UnitSystem = "M";
  Next = nullptr;
  entrySystem = nullptr;
  Value.Kind = CGProperty::KindNone;
}

// The chain is not copied, as each word is owned by one predecessor. The remembered entry is
// dropped because Code and Mode change.
void CGCommand::Assign(const CGCommand& other) {
  Value.Name = other.Value.Name;
  Value.Assign(other.Value);
  Flags = other.Flags;
  Code = other.Code;
  Mode = other.Mode;
  Priority = other.Priority;
  Silent = other.Silent;
  entrySystem = nullptr;
}

std::string CGCommand::DisplayText() const {
  if (HasFlags(FlagCode)) return Code;
  if (HasFlags(FlagValue)) return Value.ToText();
  return {};
}

const CGCodeMapEntry* CGCommand::CodeEntry(const CGCodeSystem& system) const {
  // Code and Mode are not part of this test, so whoever changes them on a used word must also
  // clear entrySystem, as Reset and Assign do. A lookup that found nothing is remembered too.
  if (entrySystem != &system || entryGeneration != system.CodeMap.Generation()) {
    entry = system.FindCodeEntry(Code, Mode, true);
    entrySystem = &system;
    entryGeneration = system.CodeMap.Generation();
  }
  return entry;
}

void CGCommand::RememberEntry(const CGCodeSystem& system, const CGCodeMapEntry* found) const {
  entry = found;
  entrySystem = &system;
  entryGeneration = system.CodeMap.Generation();
}

CGCommand::SystemTraits CGCommand::TraitsOf(const CGCodeSystem& system) {
  return {system.GetMachineKind() == 1, system.CanOmitDecimalPoint(),
          system.LatheToolNumberWithOffset()};
}

bool CGCommand::Format(const CGCodeSystem& system, std::string& text) const {
  return Format(system, TraitsOf(system), text);
}

bool CGCommand::Format(const CGCodeSystem& system, const SystemTraits& traits,
                       std::string& text) const {
  text.clear();
  return AppendFormatted(system, traits, text);
}

bool CGCommand::AppendFormatted(const CGCodeSystem& system, const SystemTraits& traits,
                                std::string& text) const {
  const bool lathe = traits.lathe;
  if (Silent) return true;
  if (HasFlags(FlagComment)) {
    text += system.GetCommentStart() + " " + Code + " " + system.GetCommentEnd();
    return true;
  }
  if (HasFlags(FlagLiteral)) {
    text += Code;
    return true;
  }
  const CGCodeMapEntry* entry = CodeEntry(system);
  // Checked before anything is appended, so the caller's text is unchanged on false.
  if (!entry || entry->Name.empty()) return false;
  text += entry->Name;
  if (!(entry->TypeBits & FlagValue)) return true;
  if (Value.Kind == CGProperty::KindInt && !lathe) {
    char digits[16];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, Value.IntValue).ptr);
  } else if (Value.Kind == CGProperty::KindInt) {
    std::string digits = std::to_string(Value.IntValue);
    // The tool number is padded to two digits and then doubled: 5 becomes "0505" and 12 becomes
    // "1212".
    if (lathe && traits.toolNumberWithOffset && EqualsNoCase(Value.Name, "@PrepToolNumber")) {
      if (digits.size() < 2) digits = "0" + digits;
      digits += digits;
    }
    text += digits;
  } else if (Value.Kind == CGProperty::KindReal) {
    double x = Value.RealValue;
    // Doubled before rounding, so the decimals apply to the doubled value: 12.5 is written as 25.
    if (lathe && EqualsNoCase(Value.Name, "@Current_Y")) x *= 2;
    int n = entry->PrecisionFor(UnitSystem);
    if (n < 0) n = 0;
    if (n > gcode::kMaxDecimals) n = gcode::kMaxDecimals;
    // Small values are written as a count of the last decimal: 0.5 with 3 decimals becomes 500.
    if (std::fabs(x) < 0.999999 && traits.omitDecimalPoint) {
      int scaled = gcode::RoundHalfUp(x * std::pow(10.0, n));
      if (entry->AlwaysPlus && x >= 0) text += "+";
      text += std::to_string(scaled);
    } else {
      // Fixed notation with n decimals, as printf's "%.*f" writes it (to_chars gives the
      // same digits without printf's cost; one number is formatted per word written).
      char buf[512];
      // Starts one place in, which leaves room to put a plus sign in front.
      char* begin = buf + 1;
      char* end = FixedDecimals(begin, x, n);
      std::errc ec = std::errc();
      if (!end) {
        std::to_chars_result r = std::to_chars(begin, buf + sizeof buf, x, std::chars_format::fixed, n);
        end = r.ptr;
        ec = r.ec;
      }
      if (ec != std::errc()) {
        int written = std::snprintf(begin, sizeof buf - 1, "%.*f", n, x);
        // snprintf returns the length it wanted, not what it stored, so the end is held to the 510
        // characters that fit before the null.
        end = begin + std::max(0, std::min(written, static_cast<int>(sizeof buf) - 2));
      }
      if (entry->AlwaysPlus && *begin != '-') *--begin = '+';
      std::string_view value(begin, static_cast<size_t>(end - begin));
      // The point is kept in every case: 12.500 becomes "12.5", 3.000 becomes "3.", and 25 with no
      // decimals becomes "25.".
      if (value.find('.') == std::string_view::npos) {
        text += value;
        text += '.';
      } else {
        while (!value.empty() && value.back() == '0') value.remove_suffix(1);
        text += value;
      }
    }
  }
  return true;
}

void CGCommand::Dump() const {
  if (Value.Kind > CGProperty::KindString)
    ReportAssertion("Command", 357, "Trace of an invalid property");
}
