#pragma once
// The calling thread's last error record: what a failed automation call leaves for its
// caller to read (the interface, description, help file and context, source and result
// code).
#include <string>

#include "ComError.h"

namespace com {

struct ErrorInfo {
  std::string guid;  // interface identifier; empty means all zero
  std::string description;
  uint32_t helpContext = 0;
  std::string helpFile;
  std::string source;
  HRESULT hr = S_OK;
};

namespace detail {
inline thread_local ErrorInfo tlsLastErrorInfo;
inline thread_local bool tlsHasErrorInfo = false;
}  // namespace detail

// Makes the record the calling thread's last error (replacing any earlier one).
inline void SetLastErrorInfo(ErrorInfo info) {
  detail::tlsLastErrorInfo = std::move(info);
  detail::tlsHasErrorInfo = true;
}
// The calling thread's last error record, if any; reading it clears it, as the platform's
// error information is handed over once.
inline bool GetLastErrorInfo(ErrorInfo& out) {
  if (!detail::tlsHasErrorInfo) return false;
  out = std::move(detail::tlsLastErrorInfo);
  detail::tlsLastErrorInfo = ErrorInfo{};
  detail::tlsHasErrorInfo = false;
  return true;
}

}  // namespace com
