#pragma once
// Help pages and the error records of automation methods.
//
// The help of the system is a folder of HTML pages, "<CAM folder>/Help/", with a map
// "context.map" of lines "<number>=<page>" for the help numbers of windows. Pages open
// in the program's own help viewer (CHelpViewer), or, in a process without widgets, in
// the user's browser (QDesktopServices); nothing is loaded by name.
#include <exception>
#include <string>

#include "ComError.h"
#include "CommonTypes.h"

namespace common {

class CHtmlHelpAPI {
 public:
  // Opens `<folder>/<page>#<anchor>` for a topic "page#anchor", or, without a topic, the
  // page that context.map gives for the number. `helpFolder` null means the CAM folder's
  // "Help". Non-zero when a page was opened (in the help viewer when the process has
  // widgets), or when the page exists but no browser could show it; 0 when the folder, the map, its line, the page or its anchor is not there, or
  // the page leads out of the folder. Each failure, and a missing browser, is reported once
  // (ui::ShowStatus) naming the topic or number and the help folder, and nothing else is
  // opened in its place. Without a window system nothing is shown and the result is 0.
  int HtmlHelpShow(const char* helpFolder, void* caller, const char* topic, long contextId);
};

// The help folder of the system, "<CAM folder>/Help/".
std::string GetHelpFolder();

// An automation error that carries the help of the failure too (the dispatch exception).
// Its code is either a small error number (below 0x10000) or a failure result.
class CDispatchError : public com::ComError {
 public:
  CDispatchError(com::HRESULT code, std::string description, std::string source = {},
                 std::string helpFile = {}, uint32_t helpContext = 0)
      : com::ComError(code, std::move(description), std::move(source)),
        helpFile_(std::move(helpFile)),
        helpContext_(helpContext) {}
  const std::string& HelpFile() const noexcept { return helpFile_; }
  uint32_t HelpContext() const noexcept { return helpContext_; }

 private:
  std::string helpFile_;
  uint32_t helpContext_;
};

// The texts of the two exceptions that carry none.
inline constexpr const char* kUnexpectedErrorText = "An unexpected error occurred.";
inline constexpr const char* kOutOfMemoryText = "Out of memory.";

// Turns an exception caught in an automation method into the calling thread's last error
// record (com::SetLastErrorInfo) and the method's result:
//  - com::ComError (and CDispatchError): its description, source and help; a small error
//    number n gives 0x80040200 + n, a failure result is passed on unchanged;
//  - std::bad_alloc: E_OUTOFMEMORY;
//  - anything else (or no exception): E_UNEXPECTED.
// A missing source becomes the application's name; a help context without a help file
// gets the system's help folder. Never throws.
com::HRESULT DualHandleException(const std::string& riidSource, std::exception_ptr exception);
// The same for the exception being handled; call it inside a catch block.
com::HRESULT DualHandleCurrentException(const std::string& riidSource);

}  // namespace common
