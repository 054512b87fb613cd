// Every step a job reaches (an offset, a boolean, an intersection, a containment test, a
// store read or write, a tool read, a solid built, a block of the program, the program's
// file), made to fail in turn, one call at a time: kcam gcode ends with a non-zero status
// and the failure's cause, writes no program and leaves the drawing as it was. Each
// operation kind of the shipped examples runs alone in a copy of its example.
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <set>
#include <utility>

#include "FaultInjection.h"
#include "OperationKinds.h"

namespace {

using namespace kcamtest;

// What the user reads of the injected failure of the `n`th call of `step`: its text, or for
// a file's write the system's reason, as a full disk gives it.
std::string Cause(const std::string& step, int n) {
  return step == "file write" ? std::string(std::strerror(ENOSPC))
                              : com::faults::InjectedText(step, n);
}

// The steps whose failure a family still drops somewhere, so that a call failed there can
// end in a program with exit 0 or without its cause: offsets whose failure an engine reads
// as "no room", and lathe work areas and tools whose failure is told without its cause.
// Each entry must still drop one failure at least: one mended leaves the list.
// clang-format off
const std::set<std::pair<std::string, std::string>> kStillDropped = {
    {"ChainOffsetMilling", "offset"},
    {"Groove", "boolean"},
    {"Groove", "intersection"},
    {"Groove", "offset"},
    {"Groove", "store read"},
    {"Groove", "store write"},
    {"LatheDrilling", "tool read"},
    {"LathePartOff", "tool read"},
    {"PocketMilling", "offset"},
    {"SideMilling", "boolean"},
    {"SideMilling", "offset"},
    {"TextMilling", "tool read"},
    {"Turning", "intersection"},
    {"Turning", "offset"},
    {"Turning", "store read"},
    {"Turning", "store write"},
};
// clang-format on

// Whether the run answered the failure with `cause`: kcam failed with it and wrote no
// program, or the program stands and the user was told that the removed material, which the
// program does not use, could not be built because of it.
bool Answered(const GCodeRun& r, const std::string& cause) {
  if (r.status != 0) return r.program.empty() && r.messages.find(cause) != std::string::npos;
  for (size_t at = r.messages.find("could not be built: "); at != std::string::npos;
       at = r.messages.find("could not be built: ", at + 1)) {
    const std::string line = r.messages.substr(at, r.messages.find('\n', at) - at);
    if (line.find(cause) != std::string::npos) return !r.program.empty();
  }
  return false;
}

class FaultInjection : public ::testing::TestWithParam<const char*> {};

TEST_P(FaultInjection, EveryStepTheJobReachesFailsTheProgramWithItsCause) {
  const Kind* kind = KindOf(GetParam());
  ASSERT_NE(kind, nullptr) << GetParam() << " is in no example";
  const std::string drawing = files::ReadFile(kind->drawing);
  com::faults::Calls calls;
  {
    com::faults::Scope counting;
    const GCodeRun plain = GCode(kind->drawing);
    ASSERT_EQ(plain.status, 0) << plain.messages;
    calls = com::faults::Counted();
  }
  int reached = 0;
  std::string counts;
  for (const auto& [step, count] : calls) {
    counts += " " + step + " " + std::to_string(count);
    const bool open = kStillDropped.count({GetParam(), step}) > 0;
    int dropped = 0;
    for (int n = 1; n <= count; ++n) {
      SCOPED_TRACE(step + " call " + std::to_string(n));
      com::faults::Scope armed(step, n);
      const GCodeRun r = GCode(kind->drawing);
      EXPECT_TRUE(com::faults::Tripped());
      EXPECT_EQ(files::ReadFile(kind->drawing), drawing);
      ++reached;
      const bool answered = Answered(r, Cause(step, n));
      if (!answered) ++dropped;
      if (open) continue;
      EXPECT_TRUE(answered) << "status " << r.status << ", " << r.program.size()
                            << " bytes of program\n"
                            << r.messages;
    }
    if (open)
      EXPECT_GT(dropped, 0) << step << " is answered on every call now: take it off the list";
  }
  std::cout << GetParam() << ": " << reached << " steps failed:" << counts << "\n";
  EXPECT_GT(reached, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FaultInjection, ::testing::ValuesIn(KindWords()),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
