#pragma once
// The one way a computation fails inside a deliverable: a value carrying the code, the
// message number where the component's table gives one, the text the user reads (what
// failed and why) and where it arose. It travels by value (Expected<T>) up to the
// deliverable's edge, where Raise turns it into a ComError and FailureOf turns a caught
// exception back into one, so each edge shows or prints a failure once.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "ComError.h"

namespace com {

struct Failure {
  HRESULT code = E_FAIL;
  int32_t messageId = 0;  // the component's text number; 0 when the failure has none
  std::string text;       // what failed and why, as the user reads it
  std::string where;      // the component or "Component.Method" it arose in

  // The text, or the code's when no text was given: never empty.
  std::string Text() const;
  // The text with `context` in front ("operation 3 (PocketMilling, ID 147): " + text).
  Failure In(std::string_view context) const;
};

// The failure of a caught exception: a ComError's code, description and source; any other
// exception's what() with E_FAIL. `where` fills in a source the exception did not name.
Failure FailureOf(const std::exception& e, std::string_view where = {});
// The failure as the COM edge raises it: code, text and where.
ComError ToComError(const Failure& failure);
[[noreturn]] void Raise(const Failure& failure);

// A value or the failure that took its place.
template <class T>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Expected(Failure failure) : v_(std::in_place_index<1>, std::move(failure)) {}

  bool HasValue() const { return v_.index() == 0; }
  explicit operator bool() const { return HasValue(); }
  // The value; raises the failure when there is none.
  T& Value() & {
    if (!HasValue()) Raise(Error());
    return std::get<0>(v_);
  }
  const T& Value() const& {
    if (!HasValue()) Raise(Error());
    return std::get<0>(v_);
  }
  T&& Value() && {
    if (!HasValue()) Raise(Error());
    return std::get<0>(std::move(v_));
  }
  const T& operator*() const { return Value(); }
  const T* operator->() const { return &Value(); }
  const Failure& Error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Failure> v_;
};

// Success with nothing to give, or the failure.
template <>
class [[nodiscard]] Expected<void> {
 public:
  Expected() = default;
  Expected(Failure failure) : failure_(std::move(failure)) {}

  bool HasValue() const { return !failure_; }
  explicit operator bool() const { return HasValue(); }
  void Value() const {
    if (failure_) Raise(*failure_);
  }
  const Failure& Error() const { return *failure_; }

 private:
  std::optional<Failure> failure_;
};

// Runs `f` and answers its result, or the failure of what it threw (FailureOf, `where`).
// For the one call at an edge where code that raises meets code that answers values.
template <class F>
auto Capture(std::string_view where, F&& f) -> Expected<std::invoke_result_t<F>> {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
      std::forward<F>(f)();
      return {};
    } else {
      return std::forward<F>(f)();
    }
  } catch (const std::exception& e) {
    return FailureOf(e, where);
  }
}

}  // namespace com
