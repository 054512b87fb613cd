#pragma once
// The failure answer of the host-SDK forms (a FALSE, an empty text): the cause goes into the
// calling thread's last error record, where the SDK's caller reads why (com::GetLastErrorInfo),
// as the automation methods leave theirs (DualHandleException).
#include <exception>
#include <utility>

#include "ErrorInfo.h"
#include "Failure.h"

namespace common {

// Leaves the failure of `e` (its text, code and source) as the calling thread's last error
// record and answers `answer`.
template <class T>
T AnswerWithCause(const std::exception& e, T answer) {
  const com::Failure failure = com::FailureOf(e);
  com::ErrorInfo info;
  info.description = failure.Text();
  info.source = failure.where;
  info.hr = failure.code;
  com::SetLastErrorInfo(std::move(info));
  return answer;
}

}  // namespace common
