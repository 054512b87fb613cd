#pragma once
// A conversion of a value that may not take: where a value that does not convert has a
// meaning of its own (a text that is no number, an ID that is no whole number), asked for as
// a value rather than caught as an error.
#include <optional>

#include "ComError.h"
#include "Variant.h"

namespace com {

// Whether a failure is a value's own refusal to convert (a text that is no number, an object
// or array for a number, a number beyond the type), which a reader may answer with a value
// of its own; any other failure (a store that cannot be read) is the caller's to pass on.
inline bool IsConversionFailure(const ComError& e) {
  return e.Hr() == DISP_E_TYPEMISMATCH || e.Hr() == DISP_E_OVERFLOW;
}

// The value converted as Variant::ChangeType does, or nothing where it does not convert
// (DISP_E_TYPEMISMATCH: a text that is no number, an object or array for a number;
// DISP_E_OVERFLOW: beyond the type). Any other failure is raised.
inline std::optional<Variant> TryChangeType(const Variant& value, VarType to) {
  try {
    return value.ChangeType(to);
  } catch (const ComError& e) {
    if (IsConversionFailure(e)) return std::nullopt;
    throw;
  }
}

}  // namespace com
