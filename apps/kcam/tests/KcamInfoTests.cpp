// kcam info on the shipped example and on bad drawing files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Files.h"
#include "KcamRun.h"

namespace fs = std::filesystem;

namespace {

using namespace kcamtest;

// The example is read before and after the run, so the test also proves that info leaves its input
// byte for byte as it was. The summary must equal the golden text exactly, so a change to the
// layout, even of a space, needs the golden file changed with it.
TEST(KcamInfo, SummarisesTheShippedExample) {
  fs::path plate = Source("examples/plate.kcd");
  std::string before = files::ReadFile(plate);
  Result r = Kcam("info " + Quote(plate));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, files::ReadFile(Source("apps/kcam/tests/golden/plate-info.txt")));
  EXPECT_EQ(files::ReadFile(plate), before);
}

// A contour the reader mends below the drawing's accuracy is listed under its operation
// with what was mended: here a vertex of the stock outline 0.00015 behind its corner.
TEST(KcamInfo, ListsTheContoursHealedBelowTheAccuracy) {
  std::string text = files::ReadFile(Source("examples/plate.kcd"));
  // The match includes the line breaks and indents of the saved JSON, so it holds only while the
  // example keeps that layout.
  const std::string corner = "[\n     100.0,\n     0.0,\n     0.0,\n     3\n    ],";
  const size_t at = text.find(corner);
  // Without this stop a failed search would go on: npos plus the length wraps round to a small
  // offset, and the vertex would land near the start of the file.
  ASSERT_NE(at, std::string::npos);
  // The new vertex follows the corner (100, 0) at (100, -0.00015), which gives a piece 0.00015
  // long. The expected messages below quote that length.
  text.insert(at + corner.size(), "\n    [100.0, -0.00015, 0.0, 3],");
  const fs::path drawn = Scratch() / "healed-plate.kcd";
  files::WriteFileAtomic(drawn, text);
  Result r = Kcam("info " + Quote(drawn));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(
      r.out.find(
          "  1: SideMilling, T1, 2 contours, 131 toolpath elements (ID 10)\n"
          "     contour 1: healed below the drawing's accuracy: a piece of 0.00015 at (100, "),
      std::string::npos)
      << r.out;
  // The program says it too, once, for the operation that machines the mended outline.
  Result g = Kcam("gcode " + Quote(drawn));
  EXPECT_EQ(g.status, 0) << g.err;
  // rfind with position 0 matches only at the start, so the notice must be the first thing on the
  // error stream, while the exit status stays 0.
  EXPECT_EQ(
      g.err.rfind("kcam: operation 1 (SideMilling, ID 10): contour 1: healed below the drawing's "
                  "accuracy: a piece of 0.00015 at (100, ",
                  0),
      0u)
      << g.err;
}

// A stock size the drawing holds as a text that is no number is shown as unknown ("nan"),
// never as a size of 0 that reads like a value.
TEST(KcamInfo, AStockSizeThatIsNoNumberIsShownAsUnknown) {
  std::string text = files::ReadFile(Source("examples/plate.kcd"));
  const std::string length =
      "\"n\": \"CAM_PartBlankBodyLength\",\n     \"t\": \"r8\",\n     \"v\": 100.0";
  const size_t at = text.find(length);
  ASSERT_NE(at, std::string::npos);
  // Type tag and value change together, so the file stays well formed and only the length is
  // unusable; width and height still print as 80 and 20.
  text.replace(at, length.size(),
               "\"n\": \"CAM_PartBlankBodyLength\",\n     \"t\": \"str\",\n     \"v\": \"long\"");
  const fs::path drawn = Scratch() / "textual-stock.kcd";
  files::WriteFileAtomic(drawn, text);
  Result r = Kcam("info " + Quote(drawn));
  EXPECT_NE(r.out.find("  1: Plate (ID 4, selected) stock nan x 80 x 20\n"), std::string::npos)
      << r.status << "\n" << r.out << r.err;
}

TEST(KcamInfo, ShippedExampleIsWhatItsGeneratorWrites) {
  fs::path made = Scratch() / "plate.kcd";
  Result r = Execute(KCAM_MAKE_PLATE, Quote(made));
  ASSERT_EQ(r.status, 0) << r.err;
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both drawings in full. The
  // generator must give the same bytes on each run for this to hold.
  EXPECT_TRUE(files::ReadFile(made) == files::ReadFile(Source("examples/plate.kcd")))
      << "run make-example-plate examples/plate.kcd and commit the file";
}

TEST(KcamInfo, ShippedLatheExampleIsWhatItsGeneratorWrites) {
  fs::path made = Scratch() / "shaft.kcd";
  Result r = Execute(KCAM_MAKE_SHAFT, Quote(made));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(files::ReadFile(made) == files::ReadFile(Source("examples/shaft.kcd")))
      << "run make-example-shaft examples/shaft.kcd and commit the file";
}

TEST(KcamInfo, VersionAndUsage) {
  Result v = Kcam("--version");
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out.rfind("kcam ", 0), 0u) << v.out;
  EXPECT_EQ(Kcam("info").status, 2);
  EXPECT_EQ(Kcam("").status, 2);
}

struct BadCase {
  const char* name;
  std::string text;
};

TEST(KcamInfo, BadFilesExitTwoWithOneLineAndStayUnchanged) {
  std::string good = files::ReadFile(Source("examples/plate.kcd"));
  std::string junk(100u << 20, '\0');
  // A fixed formula gives the same 100 MiB on each run: byte 0 is 0, byte 1 is 2654435761 >> 13 =
  // 324027, cut to its low 8 bits, 187.
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 2654435761u) >> 13);
  std::string vertexStrings = good;
  size_t at = vertexStrings.find("\"verts\": [");
  ASSERT_NE(at, std::string::npos);
  // The searched text is 10 characters long, so the two strings become the first elements of the
  // vertex array and the JSON still parses.
  vertexStrings.insert(at + 10, "\"a\", \"b\", ");
  std::string wrongVersion = good;
  // If the text is not found, replace throws std::out_of_range, so the test fails instead of
  // running on an unspoiled copy.
  wrongVersion.replace(wrongVersion.find("\"version\": 1"), 12, "\"version\": 7");
  std::string wrongTypes = good;
  wrongTypes.replace(wrongTypes.find("\"layer\": \"Plate\""), 16, "\"layer\": 12");
  std::vector<BadCase> cases = {
      {"empty", ""},
      {"truncated", good.substr(0, good.size() / 3)},
      {"wrong version", wrongVersion},
      {"wrong types", wrongTypes},
      {"junk", junk},
      {"vertex strings", vertexStrings},
  };
  fs::path file = Scratch() / "bad drawing.kcd";
  for (const auto& c : cases) {
    files::WriteFileAtomic(file, c.text);
    Result r = Kcam("info " + Quote(file));
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    // This must come before the newline check: on an empty text size() - 1 wraps to npos, which is
    // also what find returns, and the check would pass.
    ASSERT_FALSE(r.err.empty()) << c.name;
    // The first newline is also the last character, which means exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find("bad drawing.kcd"), std::string::npos) << c.name << ": " << r.err;
    // The bound keeps a message from quoting large parts of the bad file.
    EXPECT_LT(r.err.size(), 300u) << c.name;
    EXPECT_TRUE(files::ReadFile(file) == c.text) << c.name;
  }
  Result missing = Kcam("info " + Quote(Scratch() / "absent.kcd"));
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("absent.kcd"), std::string::npos) << missing.err;
  fs::remove_all(Scratch());
}

// Output that cannot be written (a full disk) is a failure with a message, not a success.
TEST(KcamInfo, UnwritableStandardOutputFails) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  testrun::Options full;
  full.output = "/dev/full";
  for (const char* command : {"info", "gcode"}) {
    const testrun::Result r =
        testrun::Run({KCAM_EXE, command, Source("examples/plate.kcd").string()}, full);
    // Status 1 marks output that cannot be written, as against 2 for a bad drawing or wrong usage.
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_EQ(r.err, "kcam: standard output: cannot write\n") << command;
  }
  fs::remove_all(Scratch());
}

}  // namespace
