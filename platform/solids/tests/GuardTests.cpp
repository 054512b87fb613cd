// The solids' guard: an OpenCASCADE error, which is no std::exception, leaves the layer as
// this project's ComError with the modeller's reason, so that callers can catch what they
// expect; everything else passes as it was.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <Standard_DomainError.hxx>
#include <gp_Pnt.hxx>
#include <functional>
#include <stdexcept>
#include <string>

#include "ComError.h"
#include "Guard.h"

namespace {

TEST(SolidGuard, AnOpenCascadeErrorLeavesAsTheProjectsFailureWithItsReason) {
  struct Case {
    const char* what;
    std::function<int()> work;
    std::string text;
  };
  const Case cases[] = {
      {"raised by the modeller itself",
       [] {
         // An edge between two equal points is never made: asking for it raises.
         BRepBuilderAPI_MakeEdge edge(gp_Pnt(1, 2, 3), gp_Pnt(1, 2, 3));
         return edge.Edge().IsNull() ? 1 : 2;
       },
       "the solid modeller failed: StdFail_NotDone"},
      {"a subtype with a message",
       []() -> int { throw Standard_DomainError("the axis lies in the face"); },
       "the solid modeller failed: Standard_DomainError: the axis lies in the face"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      (void)solids::Guard("NcSolidBool.Union", c.work);
      ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.Hr(), com::E_FAIL);
      EXPECT_EQ(e.Description().rfind(c.text, 0), 0u) << e.Description();
      EXPECT_EQ(e.Source(), "NcSolidBool.Union");
    }
  }
}

TEST(SolidGuard, AResultAndAnyOtherErrorPassUnchanged) {
  EXPECT_EQ(solids::Guard("solids.Volume", [] { return 42; }), 42);
  int ran = 0;
  solids::Guard("solids.Refresh", [&] { ++ran; });
  EXPECT_EQ(ran, 1);
  EXPECT_THROW(solids::Guard("solids.Volume", []() -> int { throw std::out_of_range("index 3"); }),
               std::out_of_range);
  try {
    solids::Guard("solids.Update", []() -> int {
      throw com::ComError(com::E_INVALIDARG, "graphic 7 gives no solid", "NcSolidBool");
    });
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.Hr(), com::E_INVALIDARG);
    EXPECT_EQ(e.Description(), "graphic 7 gives no solid");
    EXPECT_EQ(e.Source(), "NcSolidBool");
  }
}

}  // namespace
