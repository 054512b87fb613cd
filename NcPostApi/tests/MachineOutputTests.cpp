// Block sets of a job written as G programs: golden programs and the variants of the
// milling job.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "CodeSystem.h"
#include "MachineFixture.h"
#include "NcPostApi.h"
#include "TestSupport.h"

namespace {

using namespace machinetest;
using namespace testsupport;

std::string Golden(const char* name) { return ReadText(fs::path(KCAM_TEST_GOLDEN_DIR) / name); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
    start = end + 1;
  }
  return out;
}

bool HasLine(const std::string& text, const std::string& line) {
  for (const auto& l : Lines(text))
    if (l == line) return true;
  return false;
}

class MachineOutput : public ::testing::Test {
 protected:
  void SetUp() override { gcClearErrInfo(); }
  void TearDown() override {
    gcMachineDispose(machine);
    gcGCodeSystemExDispose(system);
    gcClearErrInfo();
  }
  CGMachine* Machine(const char* name) {
    system = gcGCodeSystemExCreate(name);
    EXPECT_NE(system, nullptr);
    machine = gcMachineCreate(system);
    return machine;
  }
  // The golden milling job on a code system, with a variant applied to the job.
  std::string SquareAndHoles(const char* systemName, Job& job, Pt reference = {0, 0, 0},
                             const char* offset = "#CoordinateOffset1") {
    job.AddPart();
    job.AddToolSet({{1, "D10 flat end mill"}, {2, "D6 twist drill"}});
    square = job.Square(1, offset);
    holes = job.Holes("G81", 2, offset);
    Generator gen(Machine(systemName));
    gen.Begin(true, 1234, "Square and holes", reference);
    results.push_back(gen.Add(square));
    results.push_back(gen.Add(holes));
    gen.End();
    return gen.text;
  }

  TraceFolder trace;
  CamFolder cam;
  CGCodeSystem* system = nullptr;
  CGMachine* machine = nullptr;
  CAMBlockSetPtr square, holes;
  std::vector<int> results;
};

TEST_F(MachineOutput, GoldenMillingJobOnFanuc) {
  Job job;
  std::string program = SquareAndHoles("FANUC", job);
  EXPECT_EQ(program, Golden("square-and-holes.FANUC.nc"));
  EXPECT_EQ(results, (std::vector<int>{1, 1}));
  EXPECT_TRUE(ErrorEntries().empty());
  auto children = square->GetToolPathGraphics()->Live();
  EXPECT_EQ(children[0]->GetProperty("Info").ToString(), "10:N60 Z2.5\r\n");
  EXPECT_EQ(children[1]->GetProperty("Info").ToString(), "11:N70 G01 Z-5. F100.\r\n");
  auto drilling = holes->GetToolPathGraphics()->Live();
  EXPECT_EQ(drilling[0]->GetProperty("Info").ToString(), "30:N230 G98 G81 X15. Y25. Z-20. R2.5\r\n");
  EXPECT_EQ(drilling[1]->GetProperty("Info").ToString(), "");
}

TEST_F(MachineOutput, GoldenMillingJobOnLinuxCnc) {
  Job job;
  EXPECT_EQ(SquareAndHoles("LINUXCNC", job), Golden("square-and-holes.LINUXCNC.ngc"));
  EXPECT_EQ(results, (std::vector<int>{1, 1}));
}

TEST_F(MachineOutput, VariantsOfTheMillingJob) {
  struct Case {
    const char* name;
    const char* unit;
    Pt reference;
    bool secondOffset;
    std::vector<std::string> lines;
  } cases[] = {
      {"reference point", "mm", {0, 0, 5}, false,
       {"N40 G43 Z15. H1 M08", "N60 Z-2.5", "N70 G01 Z-10. F100.", "N230 G98 G81 X15. Y25. Z-25. R-2.5"}},
      {"second work offset", "mm", {0, 0, 0}, true,
       {"N30 G00 G55 X-10. Y-25. S3000 M03", "N80 X40. F400.", "N230 G98 G81 X5. Y5. Z-20. R2.5"}},
      {"centimetres", "cm", {0, 0, 0}, false,
       {"N40 G43 Z200. H1 M08", "N80 X500. F4000.", "N230 G98 G81 X150. Y250. Z-200. R25."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Job job(c.unit);
    job.AddPart();
    auto ts = job.AddToolSet({{1, "D10 flat end mill"}, {2, "D6 twist drill"}});
    if (c.secondOffset) ts->SetPropertyByName("#CoordinateOffset2", Variant("10 20 0"));
    const char* offset = c.secondOffset ? "#CoordinateOffset2" : "#CoordinateOffset1";
    auto sq = job.Square(1, offset);
    auto ho = job.Holes("G81", 2, offset);
    system = gcGCodeSystemExCreate("FANUC");
    machine = gcMachineCreate(system);
    Generator gen(machine);
    gen.Begin(true, 1234, "Square and holes", c.reference);
    EXPECT_EQ(gen.Add(sq), 1);
    EXPECT_EQ(gen.Add(ho), 1);
    gen.End();
    for (const auto& line : c.lines) EXPECT_TRUE(HasLine(gen.text, line)) << line << "\n" << gen.text;
    EXPECT_TRUE(ErrorEntries().empty());
    gcMachineDispose(machine);
    gcGCodeSystemExDispose(system);
  }
}

TEST_F(MachineOutput, UnknownDrawingUnitFailsTheBlockSetAndWritesNothing) {
  Job job("furlong");
  job.AddPart();
  job.AddToolSet({{1, "D10 flat end mill"}});
  auto sq = job.Square();
  Generator gen(Machine("FANUC"));
  gen.Begin();
  EXPECT_EQ(gen.Add(sq), 0);
  auto errors = ErrorEntries();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Operation Square (1) was not written: the drawing unit \"furlong\" is not known");
  std::string all;
  std::vector<ENGCOLOR> colours;
  ASSERT_EQ(gcProgramGetGCodeAfterMarker(machine, nullptr, all, colours), 1);
  EXPECT_EQ(Lines(all).size(), 3u) << all;
}

TEST_F(MachineOutput, ProgramBeginWithoutOptionsAndMarkers) {
  Generator gen(Machine("FANUC"));
  gen.Begin(false);
  auto lines = Lines(gen.text);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "%");
  EXPECT_EQ(lines[1], "O1");
  EXPECT_EQ(lines[2], "G17 G21 G40 G49 G80 G90 G94");
  EXPECT_EQ(lines.size(), 3u) << "the begin is written once";
  // Nothing after the last marker: nothing is handed out and the outputs stay.
  void* marker = nullptr;
  ASSERT_EQ(gcGetProgramEndMarker(machine, &marker), 1);
  std::string text = "keep";
  std::vector<ENGCOLOR> colours{CC_G};
  EXPECT_EQ(gcProgramGetGCodeAfterMarker(machine, marker, text, colours), 0);
  EXPECT_EQ(text, "keep");
  EXPECT_EQ(colours.size(), 1u);
  // A marker that is no line of the main program is never followed.
  CGLine stranger;
  EXPECT_EQ(gcProgramGetGCodeAfterMarker(machine, &stranger, text, colours), 0);
  // A program end naming a sequence of another type writes nothing.
  gcMachineSetPropertyString(machine, "@SeqProgramEnd", "$MOV_Rapid");
  gcMachineEndMainProgram(machine);
  EXPECT_EQ(gcProgramGetGCodeAfterMarker(machine, marker, text, colours), 0);
}

}  // namespace

namespace {

TEST_F(MachineOutput, GoldenLatheJob) {
  Job job;
  job.AddPart();
  job.AddToolSet({{1, "OD rough tool"}, {2, "OD finish tool"}});
  auto turning = [&](const char* name, int32_t number, int32_t speed, double feed) {
    return job.AddOperation({{"OperationType", Variant("Turning")},
                             {"OperationGroupName", Variant(name)},
                             {"OperationNumber", Variant(number)},
                             {"ToolNumber", Variant(number)},
                             {"Speed", Variant(speed)},
                             {"Feed", Variant(feed)}});
  };
  auto face = turning("Face", 1, 800, 100);
  Job::Line(face, kYellow, {2, 22, 0}, {0, 22, 0});
  Job::Line(face, kRed, {0, 22, 0}, {0, 0, 0});
  Job::Line(face, kCyan, {0, 0, 0}, {1, 1, 0});
  Job::Line(face, kYellow, {1, 1, 0}, {2, 22, 0});
  auto profile = turning("Profile", 2, 1200, 80);
  Job::Line(profile, kYellow, {2, 22, 0}, {2, 15, 0});
  Job::Line(profile, kRed, {2, 15, 0}, {-20, 15, 0});
  const double h = std::sqrt(0.5) * 5;
  Job::Arc(profile, {-25, 15, 0}, {-20, 15, 0}, {-25, 20, 0}, {-25 + h, 15 + h, 0});
  Job::Line(profile, kRed, {-25, 20, 0}, {-25, 22, 0});
  Job::Line(profile, kYellow, {-25, 22, 0}, {2, 22, 0});
  Generator gen(Machine("FANUC-LATHE"));
  gen.Begin(true, 2000, "Shaft");
  EXPECT_EQ(gen.Add(face), 1);
  EXPECT_EQ(gen.Add(profile), 1);
  gen.End();
  EXPECT_EQ(gen.text, Golden("shaft.FANUC-LATHE.nc"));
  EXPECT_TRUE(ErrorEntries().empty());
}

}  // namespace

namespace {

std::string From(const std::string& text, const std::string& firstLine) {
  size_t at = text.find(firstLine);
  return at == std::string::npos ? std::string() : text.substr(at);
}

TEST_F(MachineOutput, FailedBlockSetLeavesNoTrace) {
  Job job;
  job.AddPart();
  job.AddToolSet({{1, "D10 flat end mill"}, {2, "D6 twist drill"}});
  auto sq = job.Square();
  auto broken = job.Holes(nullptr);
  auto ho = job.Holes();
  Generator gen(Machine("FANUC"));
  gen.Begin();
  ASSERT_EQ(gen.Add(sq), 1);
  void* marker = nullptr;
  gcGetProgramEndMarker(machine, &marker);
  EXPECT_EQ(gcMachineAddBlockSet(machine, broken), 0);
  auto errors = ErrorEntries();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Operation Holes (2) was not written: ", 0), 0u) << errors[0];
  std::string text;
  std::vector<ENGCOLOR> colours;
  EXPECT_EQ(gcProgramGetGCodeAfterMarker(machine, marker, text, colours), 0) << text;
  EXPECT_EQ(gen.Add(ho), 1);
  gen.End();
  std::string golden = Golden("square-and-holes.FANUC.nc");
  EXPECT_EQ(From(gen.text, "N180"), From(golden, "N180"));
  EXPECT_EQ(gen.text, golden);
}

TEST_F(MachineOutput, BlockSetsThatCannotBeWritten) {
  struct Case {
    const char* name;
    const char* system;
    std::function<CAMBlockSetPtr(Job&)> make;
    std::string error;  // "#" stands for the ID of the first Trajectory child
  } cases[] = {
      {"missing tool", "FANUC", [](Job& j) { return j.Square(7); },
       "Operation Square (1) was not written: no tool 7 in the tool set"},
      {"text child", "FANUC",
       [](Job& j) {
         auto bs = j.Square();
         auto text = Job::Trajectory(bs).Graphics().Add("TEXT");
         Job::Trajectory(bs).Graphics().AddGraphic(text, 0);
         return bs;
       },
       "Operation Square (1) was not written: toolpath graphic # has a kind that cannot be written"},
      {"tapping without a tapping cycle", "LINUXCNC",
       [](Job& j) { return j.Holes("G84", 2, "#CoordinateOffset1", "Tapping", "CAM_TapCicle"); },
       "Operation Holes (2) was not written: the code system has no sequence $MOV_TCS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gcClearErrInfo();
    Job job;
    job.AddPart();
    job.AddToolSet({{1, "D10 flat end mill"}, {2, "D6 twist drill"}});
    auto bs = c.make(job);
    system = gcGCodeSystemExCreate(c.system);
    machine = gcMachineCreate(system);
    Generator gen(machine);
    gen.Begin();
    std::string begin = gen.text;
    EXPECT_EQ(gen.Add(bs), 0);
    std::string error = c.error;
    if (auto at = error.find('#'); at != std::string::npos)
      error.replace(at, 1, std::to_string(bs->GetToolPathGraphics()->Item(0)->ID()));
    auto errors = ErrorEntries();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], error);
    EXPECT_EQ(gen.text, begin);
    gcMachineDispose(machine);
    gcGCodeSystemExDispose(system);
  }
}

TEST_F(MachineOutput, ChildWithoutInfoGetsItBack) {
  Job job;
  job.AddPart();
  job.AddToolSet({{1, "D10 flat end mill"}});
  auto sq = job.Square();
  auto first = sq->GetToolPathGraphics()->Item(0);
  first->Properties().Remove("Info");
  auto last = sq->GetToolPathGraphics()->Item(11);
  last->Properties().Remove("Info");
  Generator gen(Machine("FANUC"));
  gen.Begin();
  EXPECT_EQ(gen.Add(sq), 1);
  EXPECT_EQ(first->GetProperty("Info").ToString(), "10:N60 Z2.5\r\n");
  EXPECT_EQ(last->GetProperty("Info").ToString(), "21:N170 G00 Z20.\r\n");
  // Switched off, nothing is written into the graphics.
  first->SetProperty("Info", Variant(""));
  gcMachineSetWriteGCodeInGraphics(machine, false);
  EXPECT_EQ(gcMachineGetPropertyString(machine, "@WriteGCodeInGraphics"), "No");
  auto again = job.Square();
  gen.Add(again);
  EXPECT_EQ(again->GetToolPathGraphics()->Item(0)->GetProperty("Info").ToString(), "");
}

TEST_F(MachineOutput, WorkOffsetsAreReadAgainAfterReset) {
  Job job;
  job.AddPart();
  auto ts = job.AddToolSet({{1, "D10 flat end mill"}});
  Generator gen(Machine("FANUC"));
  gen.Begin();
  EXPECT_EQ(gen.Add(job.Square()), 1);
  ts->SetPropertyByName("#CoordinateOffset2", Variant("10 20 0"));
  gen.Begin();
  EXPECT_EQ(gen.Add(job.Square()), 1);
  EXPECT_DOUBLE_EQ(gcMachineGetPropertyDouble(machine, "@CoordOffset2_X"), 10);
}

TEST_F(MachineOutput, SameToolTwiceWritesNoToolChange) {
  Job job;
  job.AddPart();
  job.AddToolSet({{1, "D10 flat end mill"}});
  auto first = job.Square();
  auto second = job.Square();
  Generator gen(Machine("FANUC"));
  gen.Begin();
  gen.Add(first);
  // The tool set is gone: a second load would fail.
  job.store->GetToolSet()->Clear();
  size_t before = gen.text.size();
  EXPECT_EQ(gen.Add(second), 1);
  std::string added = gen.text.substr(before);
  EXPECT_EQ(added.find("M06"), std::string::npos) << added;
  EXPECT_EQ(added.find("M05"), std::string::npos) << added;
}

}  // namespace
