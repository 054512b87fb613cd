#pragma once
// Texts with hand-made letters (the I and the H of a text whose capitals stand 14.93 high),
// stroke chains built in code, and the standard engine drawing: a millimetre drawing with a
// part whose blank is (-10, -10, -10)-(30, 30, 0), a tool set holding tool 1, a flat end
// mill of diameter 0.5, and a recording message sink.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Application.h"
#include "JobFixture.h"
#include "MessageSink.h"
#include "MillText.h"
#include "NcJobStore.h"

namespace textmill::testing {

// A letter: its vertices with their pen flags.
using Letter = std::vector<std::tuple<double, double, bool>>;
Letter LetterI(double dx = 0);
Letter LetterH(double dx = 0);
// A chain of strokes through the points, all drawn.
geometry::Contour Strokes(const std::vector<std::pair<double, double>>& pts);

// The path values: R 5, C 1, D 0.5, the levels, the entry.
TextPathValues Values(std::vector<double> levels, bool zigZag = false);

class TextTest : public testsupport::JobFixture {
 protected:
  TextTest();

  // A "TEXT" graphic with those letters as its children (kind 11).
  host::GraphicPtr Text(const std::string& text, const std::vector<Letter>& letters, double x = 0,
                        double y = 0);
  host::GraphicPtr IText() { return Text("I", {LetterI()}); }
  host::GraphicPtr IHText() { return Text("IH", {LetterI(), LetterH(6.04)}); }

  std::shared_ptr<MillText> NewEngine();
  jobstore::CAMToolPtr AddTool(int32_t position, const char* subType, double diameter,
                               const char* measure = "mm");
  std::shared_ptr<host::GraphicSet> SetOf(const std::vector<host::GraphicPtr>& graphics);
  // A block set made by `engine` for the graphics, with ToolNumber 1.
  jobstore::CAMBlockSetPtr MakeBlockSet(MillText& engine, const std::vector<host::GraphicPtr>& gs);
  // The engine of the worked examples: R 5, C 1, top 0, final -0.5, one level, plunge.
  std::shared_ptr<MillText> ExampleEngine();
  // The operation's "Trajectory" read back.
  geometry::Contour Toolpath(jobstore::CAMBlockSet& bs);
  double BlankVolume() const;
};

std::string CheckText(const std::string& message);
inline const char* kCheckTitle = "CAMTextMilling function cannot be performed.";

}  // namespace textmill::testing
