#include "Command.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "CodeSystem.h"
#include "Text.h"

CGCommand::~CGCommand() {
  // Free the chain behind this word one word at a time, without recursion.
  while (CGCommand* next = Next) {
    Next = next->Next;
    next->Next = nullptr;
    delete next;
  }
}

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
  if (entrySystem != &system || entryGeneration != system.CodeMap.Generation()) {
    entry = system.FindCodeEntry(Code, Mode, true);
    entrySystem = &system;
    entryGeneration = system.CodeMap.Generation();
  }
  return entry;
}

CGCommand::SystemTraits CGCommand::TraitsOf(const CGCodeSystem& system) {
  return {system.GetMachineKind() == 1, system.CanOmitDecimalPoint()};
}

bool CGCommand::Format(const CGCodeSystem& system, std::string& text) const {
  return Format(system, TraitsOf(system), text);
}

bool CGCommand::Format(const CGCodeSystem& system, const SystemTraits& traits,
                       std::string& text) const {
  text.clear();
  const bool lathe = traits.lathe;
  if (Silent) return true;
  if (HasFlags(FlagComment)) {
    text = system.GetCommentStart() + " " + Code + " " + system.GetCommentEnd();
    return true;
  }
  if (HasFlags(FlagLiteral)) {
    text = Code;
    return true;
  }
  const CGCodeMapEntry* entry = CodeEntry(system);
  if (!entry || entry->Name.empty()) return false;
  text = entry->Name;
  if (!(entry->TypeBits & FlagValue)) return true;
  if (Value.Kind == CGProperty::KindInt) {
    std::string digits = std::to_string(Value.IntValue);
    if (lathe && EqualsNoCase(Value.Name, "@PrepToolNumber")) {
      if (digits.size() < 2) digits = "0" + digits;
      digits += digits;
    }
    text += digits;
  } else if (Value.Kind == CGProperty::KindReal) {
    double x = Value.RealValue;
    if (lathe && EqualsNoCase(Value.Name, "@Current_Y")) x *= 2;
    int n = entry->PrecisionFor(UnitSystem);
    if (n < 0) n = 0;
    if (n > 15) n = 15;
    if (std::fabs(x) < 0.999999 && traits.omitDecimalPoint) {
      int scaled = gcode::RoundHalfUp(x * std::pow(10.0, n));
      if (entry->AlwaysPlus && x >= 0) text += "+";
      text += std::to_string(scaled);
    } else {
      // Fixed notation with n decimals, as printf's "%.*f" writes it (to_chars gives the
      // same digits without printf's cost; one number is formatted per word written).
      char buf[512];
      char* begin = buf + 1;
      auto [end, ec] = std::to_chars(begin, buf + sizeof buf, x, std::chars_format::fixed, n);
      if (ec != std::errc()) {
        int written = std::snprintf(begin, sizeof buf - 1, "%.*f", n, x);
        end = begin + std::max(0, std::min(written, static_cast<int>(sizeof buf) - 2));
      }
      if (entry->AlwaysPlus && *begin != '-') *--begin = '+';
      std::string_view value(begin, static_cast<size_t>(end - begin));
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
