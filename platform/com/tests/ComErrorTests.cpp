// The cause of a failure as a message shows it: no code, the named file once.
#include <gtest/gtest.h>

#include "ComError.h"

namespace {

TEST(CauseText, GivesTheDescriptionWithoutCodeAndTheSubjectOnce) {
  struct Case {
    std::exception_ptr error;
    std::string subject;
    std::string expected;
  } cases[] = {
      {std::make_exception_ptr(com::ComError(com::E_FAIL, "/x.kcd: line 3: a bracket is missing", "files")),
       "/x.kcd", "line 3: a bracket is missing"},
      {std::make_exception_ptr(com::ComError(com::E_ACCESSDENIED, "Cannot open file: /x.kcd (No such file)")),
       "/x.kcd", "Cannot open file (No such file)"},
      {std::make_exception_ptr(com::ComError(com::E_INVALIDARG, "Not a readable file: /x.kcd")), "/x.kcd",
       "Not a readable file"},
      {std::make_exception_ptr(com::ComError(com::E_FAIL, "/y.kcd: the file is empty")), "/x.kcd",
       "/y.kcd: the file is empty"},
      {std::make_exception_ptr(com::ComError(com::E_FAIL, "the tool is missing")), "", "the tool is missing"},
      {std::make_exception_ptr(com::ComError(com::E_FAIL, "")), "", "the cause was not given"},
      {std::make_exception_ptr(std::runtime_error("disk full")), "/x.kcd", "disk full"},
  };
  for (const Case& c : cases) {
    try {
      std::rethrow_exception(c.error);
    } catch (const std::exception& e) {
      const std::string text = com::CauseText(e, c.subject);
      EXPECT_EQ(text, c.expected);
      EXPECT_EQ(text.find("0x"), std::string::npos) << text;
    }
  }
}

}  // namespace
