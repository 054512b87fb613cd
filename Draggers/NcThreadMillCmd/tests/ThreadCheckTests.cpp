// The thread check over a table: the first refused value names its texts and title, pitch
// ranges compare exactly, and the thread geometry is judged in the drawing's unit whatever
// the tool's measure.
#include <gtest/gtest.h>

#include <optional>

#include "ThreadMillCmd.h"
#include "ThreadMillTexts.h"

namespace threadmillcmd {
namespace {

// An internal M0.5 x 0.05 thread in a millimetre drawing, milled by a 0.41 tool of one pitch.
ThreadInput Internal() {
  return {.pitch = 0.05, .threadDiameter = 0.5, .direction = "Internal", .top = 0, .depth = -2,
          .toolDiameter = 0.41, .pitchMax = 0.05, .pitchMin = 0.05, .toolMeasure = "mm", .drawingUnit = "mm"};
}

struct ThreadCase {
  const char* what;
  ThreadInput in;
  std::optional<int32_t> text;
  int32_t title = text::kCheckTitle;
};

ThreadInput With(ThreadInput in, void (*change)(ThreadInput&)) {
  change(in);
  return in;
}

const ThreadCase kThreadCases[] = {
    {"internal, D - h = 0.4134 above the tool", Internal(), std::nullopt},
    {"internal, tool 0.42", With(Internal(), [](ThreadInput& v) { v.toolDiameter = 0.42; }), text::kToolTooLarge,
     text::kTitle},
    {"external D 1.0, p 0.6", With(Internal(), [](ThreadInput& v) {
       v.direction = "External", v.threadDiameter = 1.0, v.pitch = v.pitchMax = v.pitchMin = 0.6;
     }),
     text::kPitchTooLarge},
    {"thread depth 0.04 below p 0.05", With(Internal(), [](ThreadInput& v) { v.depth = -0.04; }),
     text::kDepthBelowPitch},
    {"pitch 0 wins over diameter 0", With(Internal(), [](ThreadInput& v) { v.pitch = 0, v.threadDiameter = 0; }),
     text::kPitchZero},
    {"tool diameter 0", With(Internal(), [](ThreadInput& v) { v.toolDiameter = 0; }), text::kToolDiameterZero},
    {"one pitch 1.5 takes 1.5", With(Internal(), [](ThreadInput& v) {
       v.threadDiameter = 20, v.toolDiameter = 10, v.pitch = v.pitchMax = v.pitchMin = 1.5;
     }),
     std::nullopt},
    {"one pitch 1.5 refuses 1.25", With(Internal(), [](ThreadInput& v) {
       v.threadDiameter = 20, v.pitchMax = v.pitchMin = 1.5, v.pitch = 1.25;
     }),
     text::kPitchNotOfTool},
    {"one pitch 1.5 refuses 1.5000001", With(Internal(), [](ThreadInput& v) {
       v.threadDiameter = 20, v.pitchMax = v.pitchMin = 1.5, v.pitch = 1.5000001;
     }),
     text::kPitchNotOfTool},
    // An inch thread mill of 16 to 24 threads per inch in an inch drawing: p = 1/20 = 0.05.
    {"16-24 tpi takes 20", With(Internal(), [](ThreadInput& v) {
       v.toolMeasure = v.drawingUnit = "in", v.pitchMin = 16, v.pitchMax = 24, v.pitch = 20;
       v.threadDiameter = 0.5, v.toolDiameter = 0.41;
     }),
     std::nullopt},
    {"16-24 tpi refuses 12", With(Internal(), [](ThreadInput& v) {
       v.toolMeasure = v.drawingUnit = "in", v.pitchMin = 16, v.pitchMax = 24, v.pitch = 12;
     }),
     text::kPitchNotOfTool},
    // A metric tool in an inch drawing: 10 mm is 0.3937 in, under D - h = 0.4134.
    {"metric tool, inch drawing, 10 mm", With(Internal(), [](ThreadInput& v) {
       v.drawingUnit = "in", v.toolDiameter = 10, v.pitch = v.pitchMax = v.pitchMin = 1.27;
     }),
     std::nullopt},
    {"metric tool, inch drawing, 10.6 mm", With(Internal(), [](ThreadInput& v) {
       v.drawingUnit = "in", v.toolDiameter = 10.6, v.pitch = v.pitchMax = v.pitchMin = 1.27;
     }),
     text::kToolTooLarge, text::kTitle},
    {"unknown unit", With(Internal(), [](ThreadInput& v) { v.drawingUnit = "furlong"; }), 0},
};

TEST(ThreadCheck, FirstRefusalNamesItsTextAndTitle) {
  for (const auto& c : kThreadCases) {
    const auto fault = FirstThreadFault(c.in);
    ASSERT_EQ(fault.has_value(), c.text.has_value()) << c.what;
    if (!fault) continue;
    EXPECT_EQ(fault->text, *c.text) << c.what;
    EXPECT_EQ(fault->title, c.title) << c.what;
  }
}

// Property: for an internal thread the check passes exactly when the minor diameter of the
// sharp thread is above the tool, over a sweep of pitches and tools.
TEST(ThreadCheck, InternalThreadPassesExactlyWhenTheToolFitsTheMinorDiameter) {
  for (double p = 0.05; p < 1.0; p += 0.05)
    for (double tool = 0.1; tool < 10; tool += 0.37) {
      ThreadInput in = Internal();
      in.threadDiameter = 10;
      in.depth = -5;
      in.pitch = in.pitchMax = in.pitchMin = p;
      in.toolDiameter = tool;
      const double minor = 10 - 2 * p * 0.8660254037844386;
      const auto fault = FirstThreadFault(in);
      if (std::abs(minor - tool) < 1e-9) continue;
      EXPECT_EQ(!fault.has_value(), minor > tool) << "p " << p << " tool " << tool;
    }
}

}  // namespace
}  // namespace threadmillcmd
