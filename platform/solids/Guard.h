#pragma once
// Inside platform/solids only: the one place where OpenCASCADE's own failure type, which
// is no std::exception, becomes this project's. Every public function of the solids runs
// its OpenCASCADE work through Guard, so that callers catch com::ComError (or
// std::exception) and read the modeller's reason, and nothing else leaves this layer.
#include <Standard_Failure.hxx>
#include <string_view>
#include <utility>

#include "Failure.h"

namespace solids {

// The failure of an OpenCASCADE error raised in `where` ("NcSolidBool.Union" ...): the
// modeller's error type and message.
com::Failure OccFailure(const Standard_Failure& e, std::string_view where);

// Runs `f` and answers its result; an OpenCASCADE error it raises leaves as the
// com::ComError of OccFailure. Other exceptions pass unchanged.
template <class F>
decltype(auto) Guard(std::string_view where, F&& f) {
  try {
    return std::forward<F>(f)();
  } catch (const Standard_Failure& e) {
    com::Raise(OccFailure(e, where));
  }
}

}  // namespace solids
