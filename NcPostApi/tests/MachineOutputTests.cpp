// Block sets of a job written as G programs: golden programs and the variants of the
// milling job.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <vector>

#include "CodeSystem.h"
#include "MachineFixture.h"
#include "NcPostApi.h"
#include "TestSupport.h"

namespace {

using namespace machinetest;
using namespace testsupport;

// The folder comes from a macro the build has to define. Callers compare the whole returned text
// with a generated program, so a changed block number, a missing decimal point or a different line
// order is enough to fail them.
std::string Golden(const char* name) {
  return ReadText(fs::path(KCAM_TEST_GOLDEN_DIR) / name);
}

// Compares whole lines, not parts of them: "N80 X40." does not match a line "N80 X40. F400.". An
// expected line therefore also pins its block number and shows that no further word was written
// into the block.
bool HasLine(const std::string& text, const std::string& line) {
  for (const auto& l : Lines(text))
    if (l == line) return true;
  return false;
}

// Fixture that owns the machine and code system of a test, so that a test may stop at a failed
// ASSERT without cleaning up. The folders come first among the members, and the raw pointers are
// released in TearDown, while the folders still exist.
class MachineOutput : public ::testing::Test {
 protected:
  // ErrorEntries takes no machine, so the error list is shared between tests. It is emptied before
  // and after, because many tests here expect exactly one entry or none.
  void SetUp() override { gcClearErrInfo(); }
  void TearDown() override {
    // A machine is created on a code system, so in each pair the machine is disposed of first and
    // its system after it. The current pair follows in the same order.
    for (auto [m, s] : older) {
      gcMachineDispose(m);
      gcGCodeSystemExDispose(s);
    }
    gcMachineDispose(machine);
    gcGCodeSystemExDispose(system);
    gcClearErrInfo();
  }
  // A machine on the named code system; one made earlier in the test lives on till its end.
  CGMachine* Machine(const char* name) {
    // The old pair has to be stored before the two members are overwritten, or nothing would
    // dispose of it. On the first call both are null and nothing is stored. Tests that write
    // several programs in a row, such as one for `held` and one for `moves`, rely on this.
    if (machine || system) older.emplace_back(machine, system);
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
    // The operations refer to their tool by number and to the work offset by property name, so the
    // tool set with tools 1 and 2 has to be there when they are written, and `offset` has to name
    // a property that the job knows.
    square = job.Square(1, offset);
    holes = job.Holes("G81", 2, offset);
    Generator gen(Machine(systemName));
    gen.Begin(true, 1234, "Square and holes", reference);
    // Add answers 1 for a block set that was written and 0 for one that was refused. The answers
    // are gathered instead of checked here, so the calling test decides what it expects; they are
    // appended, so a second call in one test would give four.
    results.push_back(gen.Add(square));
    results.push_back(gen.Add(holes));
    gen.End();
    return gen.text;
  }

  TraceFolder trace;
  CamFolder cam;
  CGCodeSystem* system = nullptr;
  CGMachine* machine = nullptr;
  std::vector<std::pair<CGMachine*, CGCodeSystem*>> older;
  // Kept after the program is finished because writing leaves a trace in the job as well: the
  // "Info" property of the toolpath children, which tests read through these pointers.
  CAMBlockSetPtr square, holes;
  std::vector<int> results;
};

TEST_F(MachineOutput, GoldenMillingJobOnFanuc) {
  Job job;
  std::string program = SquareAndHoles("FANUC", job);
  EXPECT_EQ(program, Golden("square-and-holes.FANUC.nc"));
  EXPECT_EQ(results, (std::vector<int>{1, 1}));
  EXPECT_TRUE(ErrorEntries().empty());
  // "Info" holds a number, a colon and the block the child produced, with its line end. The number
  // rises with the child: 10 for the first and 11 for the second, as the block number goes from
  // N60 to N70.
  auto children = square->GetToolPathGraphics()->Live();
  EXPECT_EQ(children[0]->GetProperty("Info").ToString(), "10:N60 Z2.5\r\n");
  EXPECT_EQ(children[1]->GetProperty("Info").ToString(), "11:N70 G01 Z-5. F100.\r\n");
  auto drilling = holes->GetToolPathGraphics()->Live();
  // A drilling cycle is written as one block for the hole, not move by move. The block is noted at
  // the first child, and the second child, whose move the cycle already covers, keeps an empty
  // "Info".
  EXPECT_EQ(drilling[0]->GetProperty("Info").ToString(),
            "30:N230 G99 G81 X15. Y25. Z-20. R2.5\r\n");
  EXPECT_EQ(drilling[1]->GetProperty("Info").ToString(), "");
}

TEST_F(MachineOutput, GoldenMillingJobOnLinuxCnc) {
  Job job;
  EXPECT_EQ(SquareAndHoles("LINUXCNC", job), Golden("square-and-holes.LINUXCNC.ngc"));
  EXPECT_EQ(results, (std::vector<int>{1, 1}));
}

// Each case changes one thing and lists whole lines with the values it must shift. The reference
// point is subtracted: with Z 5, the heights 20, 2.5, -5 and -20 become 15, -2.5, -10 and -25. The
// second offset (10, 20) turns the hole at X15 Y25 into X5 Y5. Centimetres multiply lengths and
// feeds by ten, so X50 becomes X500. and F400 becomes F4000., while the speed S3000 stays.
TEST_F(MachineOutput, VariantsOfTheMillingJob) {
  struct Case {
    const char* name;
    const char* unit;
    Pt reference;
    bool secondOffset;
    std::vector<std::string> lines;
  } cases[] = {
      {"reference point",
       "mm",
       {0, 0, 5},
       false,
       {"N30 G00 G54 G43 Z15. H1 S3000 M03", "N60 Z-2.5", "N70 G01 Z-10. F100.",
        "N230 G99 G81 X15. Y25. Z-25. R-2.5"}},
      {"second work offset",
       "mm",
       {0, 0, 0},
       true,
       {"N40 X-10. Y-25. M08", "N80 X40. F400.", "N230 G99 G81 X5. Y5. Z-20. R2.5"}},
      {"centimetres",
       "cm",
       {0, 0, 0},
       false,
       {"N30 G00 G54 G43 Z200. H1 S3000 M03", "N80 X500. F4000.", "N230 G99 G81 X150. Y250. Z-200. R25."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Job job(c.unit);
    job.AddPart();
    auto ts = job.AddToolSet({{1, "D10 flat end mill"}, {2, "D6 twist drill"}});
    // The property holds X, Y and Z in one text, separated by spaces. It is set before the
    // operations are written, since they carry just the name "#CoordinateOffset2" and the numbers
    // are looked up in the tool set.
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
    for (const auto& line : c.lines)
      EXPECT_TRUE(HasLine(gen.text, line)) << line << "\n" << gen.text;
    EXPECT_TRUE(ErrorEntries().empty());
    gcMachineDispose(machine);
    gcGCodeSystemExDispose(system);
  }
}

// The unit is judged when a block set is added, so the program's beginning is already written by
// then. The failure has to leave that beginning alone and add nothing to it.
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
  EXPECT_EQ(errors[0],
            "Operation Square (1) was not written: the drawing unit \"furlong\" is not known");
  std::string all;
  std::vector<ENGCOLOR> colours;
  // A null marker asks for the text from the start of the program, while a marker from
  // gcGetProgramEndMarker asks for what came after it. Three lines is the length of the beginning
  // alone.
  ASSERT_EQ(gcProgramGetGCodeAfterMarker(machine, nullptr, all, colours), 1);
  EXPECT_EQ(Lines(all).size(), 3u) << all;
}

TEST_F(MachineOutput, ProgramBeginWithoutOptionsAndMarkers) {
  Generator gen(Machine("FANUC"));
  gen.Begin(false);
  auto lines = Lines(gen.text);
  // An ASSERT, not an EXPECT, because the next checks index the first three lines and would read
  // past the end of a shorter program. The exact count is checked after them.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "%");
  EXPECT_EQ(lines[1], "O1");
  EXPECT_EQ(lines[2], "G17 G21 G40 G49 G80 G90 G94");
  EXPECT_EQ(lines.size(), 3u) << "the begin is written once";
  // Nothing after the last marker: nothing is handed out and the outputs stay.
  void* marker = nullptr;
  ASSERT_EQ(gcGetProgramEndMarker(machine, &marker), 1);
  // Both outputs are filled beforehand, so that a call which clears them before finding that it
  // has nothing to hand out is noticed. An empty text and list could not show the difference.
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
  // One number serves as operation number and tool number, so operation 1 loads tool 1 and
  // operation 2 loads tool 2. The second operation therefore goes through a tool change in the
  // middle of the program.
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
  // Arc takes the centre, the start, the end and a point on the arc between them. Here the radius
  // is 5 about (-25, 15), from (-20, 15) to (-25, 20). The point in between lies at 45 degrees, 5
  // * sqrt(0.5) = 3.536 along both axes, at about (-21.464, 18.536).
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

// Cuts off what precedes the first occurrence of `firstLine`, which may be just the start of a
// line. A text without it gives an empty string, so two texts that both lack it compare equal; the
// caller also compares the whole programs.
std::string From(const std::string& text, const std::string& firstLine) {
  size_t at = text.find(firstLine);
  return at == std::string::npos ? std::string() : text.substr(at);
}

// The job is written piece by piece, with each piece's lines freed once its text is out
// (as a job's generator does) or all kept: the same program either way, and a failed block
// set in between leaves no trace.
class MachineOutputPieces : public MachineOutput, public ::testing::WithParamInterface<bool> {};

TEST_P(MachineOutputPieces, FailedBlockSetLeavesNoTrace) {
  Job job;
  job.AddPart();
  job.AddToolSet({{1, "D10 flat end mill"}, {2, "D6 twist drill"}});
  auto sq = job.Square();
  // Holes without a cycle name cannot be written, which makes this the block set that fails. It is
  // built between two good ones, so the program around it must come out as if it had not been
  // there.
  auto broken = job.Holes(nullptr);
  auto ho = job.Holes();
  Generator gen(Machine("FANUC"));
  gen.release = GetParam();
  gen.Begin();
  ASSERT_EQ(gen.Add(sq), 1);
  CGProgram* main = machine->MainProgram();
  ASSERT_NE(main, nullptr);
  // Freed, only the line being written stays.
  if (gen.release) { EXPECT_EQ(main->FirstLine(), main->LastLine()); }
  void* marker = nullptr;
  // Taken just before the failing call, so that anything the call leaves behind would lie after
  // it. The block set is then added directly to the machine instead of through the generator,
  // which keeps `gen.text` out of the attempt.
  gcGetProgramEndMarker(machine, &marker);
  EXPECT_EQ(gcMachineAddBlockSet(machine, broken), 0);
  auto errors = ErrorEntries();
  ASSERT_EQ(errors.size(), 1u);
  // rfind with position 0 can match at the very start alone, so this checks the beginning of the
  // message and leaves the reason after the colon open.
  EXPECT_EQ(errors[0].rfind("Operation Holes (2) was not written: ", 0), 0u) << errors[0];
  std::string text;
  std::vector<ENGCOLOR> colours;
  EXPECT_EQ(gcProgramGetGCodeAfterMarker(machine, marker, text, colours), 0) << text;
  EXPECT_EQ(gen.Add(ho), 1);
  gen.End();
  std::string golden = Golden("square-and-holes.FANUC.nc");
  // The square ends at N170, so N180 is where a failure in between would first shift the numbering
  // or the modal words. Comparing this tail first gives a short difference to read; the whole
  // program is compared right after.
  EXPECT_EQ(From(gen.text, "N180"), From(golden, "N180"));
  EXPECT_EQ(gen.text, golden);
  // The program still counts the moves and the end it may no longer hold.
  bool motion = false, end = false;
  gcProgramGetShape(machine, motion, end);
  EXPECT_TRUE(motion);
  EXPECT_TRUE(end);
}

// Runs the test twice, with GetParam() false (lines kept) and then true (lines released). Both
// runs are held against the same golden file, which is what proves the two ways equal.
INSTANTIATE_TEST_SUITE_P(FreedOrKept, MachineOutputPieces, ::testing::Bool());

// A program read afresh counts none of the moves a freed program held.
TEST_F(MachineOutput, FreedLinesBelongToTheirProgram) {
  Job job;
  job.AddPart();
  job.AddToolSet({{1, "D10 flat end mill"}});
  Generator gen(Machine("FANUC"));
  gen.release = true;
  gen.Begin();
  ASSERT_EQ(gen.Add(job.Square()), 1);
  gen.End();
  // Reads a program with no moves and no end into the machine that has just released a complete
  // one. The flags below start as true, the opposite of what is expected, so a call that left them
  // untouched would fail.
  ASSERT_EQ(gcProgramRead(machine, "%\nO1\n"), 1);
  bool motion = true, end = true;
  gcProgramGetShape(machine, motion, end);
  EXPECT_FALSE(motion);
  EXPECT_FALSE(end);
}

// Each case builds a block set that has to be refused with exactly one message. Some fail at their
// first child and some after good children have been converted. In both situations the program
// text must stay as Begin left it and no child may keep an "Info", so lines and notes already made
// have to be taken back.
TEST_F(MachineOutput, BlockSetsThatCannotBeWritten) {
  struct Case {
    const char* name;
    const char* system;
    std::function<CAMBlockSetPtr(Job&)> make;
    std::string error;  // "#" and "{last}" stand for the IDs of the first and last Trajectory child
  } cases[] = {
      {"missing tool", "FANUC", [](Job& j) { return j.Square(7); },
       "Operation Square (1) was not written: no tool 7 in the tool set"},
      {"text child", "FANUC",
       [](Job& j) {
         auto bs = j.Square();
         // The text is put at index 0, so the refusal comes before any move of the square is
         // written. The next case leaves the same kind of child at the end, where the square's own
         // moves have gone through first.
         auto text = Job::Trajectory(bs).Graphics().Add("TEXT");
         Job::Trajectory(bs).Graphics().AddGraphic(text, 0);
         return bs;
       },
       "Operation Square (1) was not written: toolpath graphic # has a kind that cannot be "
       "written"},
      {"text child after written ones", "FANUC",
       [](Job& j) {
         auto bs = j.Square();
         Job::Trajectory(bs).Graphics().Add("TEXT");
         return bs;
       },
       "Operation Square (1) was not written: toolpath graphic {last} has a kind that cannot be "
       "written"},
      {"arc of three vertices after written ones", "FANUC",
       [](Job& j) {
         auto bs = j.Square();
         auto arc = Job::Trajectory(bs).Graphics().Add("ARC");
         // A writable arc has four vertices: centre, start, end and a point between. With three,
         // the graphic is of a known type but cannot be read as an arc, so it is refused in the
         // same words as a kind that is not supported.
         for (Pt p : {Pt{0, 0, 20}, Pt{0, -5, 20}, Pt{5, 0, 20}}) arc->Vertices().Add(p.x, p.y, p.z);
         return bs;
       },
       "Operation Square (1) was not written: toolpath graphic {last} has a kind that cannot be "
       "written"},
      {"circle after written ones", "FANUC",
       [](Job& j) {
         auto bs = j.Square();
         Job::Trajectory(bs).Graphics().AddCircle(0, 0, 20, 0, -5, 20);
         return bs;
       },
       "Operation Square (1) was not written: toolpath graphic {last} has a kind that cannot be "
       "written"},
      {"first arc without its start vertex", "FANUC",
       [](Job& j) {
         auto bs = j.Square();
         auto arc = Job::Trajectory(bs).Graphics().Add("ARC");
         // The one vertex is the centre, so there is no start point. As the arc is also the first
         // child, the operation's first toolpath point cannot be found, and the message names the
         // reading of vertices instead of the kind.
         arc->Vertices().Add(50, 0, -5);
         Job::Trajectory(bs).Graphics().AddGraphic(arc, 0);
         return bs;
       },
       "Operation Square (1) was not written: step reading the vertices of graphic # failed"},
      // The spindle would start at whatever speed the word held before (S0 at first).
      {"milling operation without a speed", "FANUC",
       [](Job& j) {
         // No operation number is set here, and the message shows it as 0: "Bare (0)". The speed
         // is left out while the feed is there, so the refusal can be traced to the one missing
         // value.
         auto bs = j.AddOperation({{"OperationType", Variant("Milling")},
                                   {"OperationGroupName", Variant("Bare")},
                                   {"ToolNumber", Variant(int32_t{1})},
                                   {"Feed", Variant(300.0)}});
         Job::Line(bs, kRed, {0, 0, 0}, {10, 0, 0});
         return bs;
       },
       "Operation Bare (0) was not written: step reading the operation's Speed failed"},
      // The tool would move at the feed of the operation before.
      {"milling operation without a feed", "FANUC",
       [](Job& j) {
         auto bs = j.AddOperation({{"OperationType", Variant("Milling")},
                                   {"OperationGroupName", Variant("Bare")},
                                   {"ToolNumber", Variant(int32_t{1})},
                                   {"Speed", Variant(int32_t{3000})}});
         Job::Line(bs, kRed, {0, 0, 0}, {10, 0, 0});
         return bs;
       },
       "Operation Bare (0) was not written: step reading the operation's Feed failed"},
      {"operation type held as a number", "FANUC",
       [](Job& j) {
         auto bs = j.Square();
         // The property exists but holds a number instead of a text. It must not be turned into a
         // type name or treated as missing, so the step that reads it fails.
         bs->GetGraphic()->SetProperty("OperationType", Variant(int32_t{3}));
         return bs;
       },
       "Operation Square (1) was not written: step OperationType failed"},
      {"left-hand cycle with a right-hand tap", "LINUXCNC",
       [](Job& j) { return j.Holes("G74", 2, "#CoordinateOffset1", "Tapping", "CAM_TapCicle"); },
       "Operation Holes (2) was not written: the tapping cycle G74 turns the tap CCW, but the tap "
       "turns CW: it would be driven against its own thread"},
      {"right-hand cycle with a left-hand tap", "FANUC",
       [](Job& j) {
         // The direction belongs to the tool, not to the operation. G84 turns clockwise, so
         // marking tool 2 as "CCW" makes the two disagree. In the case before, the tool has no
         // such mark and counts as clockwise, which clashes with G74.
         j.store->GetToolSet()->GetToolByPosition(2)->SetPropByName("CAM_ToolRotation",
                                                                    Variant("CCW"));
         return j.Holes("G84", 2, "#CoordinateOffset1", "Tapping", "CAM_TapCicle");
       },
       "Operation Holes (2) was not written: the tapping cycle G84 turns the tap CW, but the tap "
       "turns CCW: it would be driven against its own thread"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The list would otherwise still hold the message of the previous case, and the check for
    // exactly one entry would fail from the second case on.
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
    // The graphics get their IDs while the job is built, so the expected text can be completed
    // only now. Item(0) is the child that a case has put in front, and the last item is the one it
    // has appended.
    if (auto at = error.find('#'); at != std::string::npos)
      error.replace(at, 1, std::to_string(bs->GetToolPathGraphics()->Item(0)->ID()));
    if (auto at = error.find("{last}"); at != std::string::npos) {
      auto toolpath = bs->GetToolPathGraphics();
      error.replace(at, 6, std::to_string(toolpath->Item(toolpath->Count() - 1)->ID()));
    }
    auto errors = ErrorEntries();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], error);
    // Compared with the text saved right after Begin, which shows that the refused block set
    // contributed nothing, not even its tool change.
    EXPECT_EQ(gen.text, begin);
    for (const auto& child : bs->GetToolPathGraphics()->Live())
      EXPECT_EQ(child->GetProperty("Info").ToString(), "") << "no lines of a block set that failed";
    gcMachineDispose(machine);
    gcGCodeSystemExDispose(system);
  }
}

// However the host holds a toolpath's children, each writes as the moves it stands for.
TEST_F(MachineOutput, ChildrenWriteAsTheMovesTheyStandFor) {
  using Children = std::function<void(const CAMBlockSetPtr&)>;
  const Pt a{0, -5, -5}, b{50, -5, -5}, c{50, 50, -5};
  auto polyline = [](const CAMBlockSetPtr& bs, const char* type, int32_t pen, std::initializer_list<Pt> points) {
    auto g = Job::Trajectory(bs).Graphics().Add(type);
    g->SetPenColor(pen);
    for (Pt p : points) g->Vertices().Add(p.x, p.y, p.z);
  };
  struct Case {
    const char* name;
    Children held;
    Children moves;
  };
  const Case cases[] = {
      {"a polyline of three vertices", [&](const CAMBlockSetPtr& bs) { polyline(bs, "WFW50Polyline", kRed, {a, b, c}); },
       [&](const CAMBlockSetPtr& bs) {
         Job::Line(bs, kRed, a, b);
         Job::Line(bs, kRed, b, c);
       }},
      {"a line of no kind's pen after a cut",
       [&](const CAMBlockSetPtr& bs) {
         Job::Line(bs, kRed, a, b);
         // Pen 77 stands for no kind of move, so the line takes over the kind of the move before
         // it. That was a red cut, and the equal program is therefore the one with two red lines.
         Job::Line(bs, 77, b, c);
       },
       [&](const CAMBlockSetPtr& bs) {
         Job::Line(bs, kRed, a, b);
         Job::Line(bs, kRed, b, c);
       }},
      {"a deleted child",
       [&](const CAMBlockSetPtr& bs) {
         Job::Line(bs, kRed, a, b);
         // The deleted move leads to a far point, (99, 99, 99), that nothing else uses. Were it
         // still written, its coordinates would appear in the program and the comparison would
         // fail.
         Job::Line(bs, kYellow, b, {99, 99, 99})->Delete();
         Job::Line(bs, kRed, b, c);
       },
       [&](const CAMBlockSetPtr& bs) {
         Job::Line(bs, kRed, a, b);
         Job::Line(bs, kRed, b, c);
       }},
      {"an arc and a line named in lower case, a line by its kind code",
       [&](const CAMBlockSetPtr& bs) {
         polyline(bs, "wfw50polyline", kRed, {a, b});
         // The vertices follow the order centre, start, end, point between: centre (50, 0), from
         // (50, -5) to (55, 0). The same four points are given to Job::Arc below, so the case
         // differs just in the spelling of the type names and in how the last line is created.
         polyline(bs, "arc", kRed, {{50, 0, -5}, b, {55, 0, -5}, {53.5, -3.5, -5}});
         auto g = Job::Trajectory(bs).Graphics().Add(11, "SEGMENT");
         g->SetPenColor(kRed);
         g->Vertices().Add(55, 0, -5);
         g->Vertices().Add(55, 50, -5);
       },
       [&](const CAMBlockSetPtr& bs) {
         Job::Line(bs, kRed, a, b);
         Job::Arc(bs, {50, 0, -5}, b, {55, 0, -5}, {53.5, -3.5, -5});
         Job::Line(bs, kRed, {55, 0, -5}, {55, 50, -5});
       }},
  };
  // Writes one complete program with the given cut between a fixed approach and a fixed retreat.
  // The job, the tool set and the machine are new for each call, so no modal state or tool passes
  // from one text to the other. Machine keeps the earlier pair alive until the test ends.
  auto program = [&](const Children& cut) {
    Job job;
    job.AddPart();
    job.AddToolSet({{1, "D10 flat end mill"}});
    auto bs = job.Milling("Cut");
    Job::Line(bs, kYellow, {0, -5, 20}, {0, -5, 2.5});
    Job::Line(bs, kCyan, {0, -5, 2.5}, a);
    cut(bs);
    Job::Line(bs, kYellow, {55, 50, -5}, {55, 50, 20});
    Generator gen(Machine("FANUC"));
    gen.Begin();
    EXPECT_EQ(gen.Add(bs), 1) << ErrorEntries().size();
    gen.End();
    return gen.text;
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string held = program(k.held), moves = program(k.moves);
    // Equality alone would also hold if both programs had lost the cut, so the second check makes
    // sure that the far side at Y50 really appears.
    EXPECT_EQ(held, moves);
    EXPECT_NE(moves.find("Y50."), std::string::npos) << "the cut reaches its far side:\n" << moves;
  }
}

// A tap whose cycle turns with its thread is written on both code systems.
TEST_F(MachineOutput, TappingCyclesThatFitTheTap) {
  struct Case {
    const char* system;
    const char* cycle;
    const char* rotation;
    const char* line;
  };
  const Case cases[] = {{"LINUXCNC", "G84", nullptr, "G99 G84 X15. Y25. Z-20. R2.5"},
                        {"LINUXCNC", "G74", "CCW", "G99 G74 X15. Y25. Z-20. R2.5"},
                        {"FANUC", "G84", "CW", "G99 G84 X15. Y25. Z-20. R2.5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.system) + " " + c.cycle);
    gcClearErrInfo();
    Job job;
    job.AddPart();
    // Only tool 2 is in the set, and it is fetched with GetToolByPosition(2), so the position
    // meant there is the tool number and not an index in the list.
    job.AddToolSet({{2, "M8 tap"}});
    // A null rotation leaves the property unset instead of storing an empty text. The first case
    // relies on this: a tap without a stated direction is accepted for the clockwise G84.
    if (c.rotation)
      job.store->GetToolSet()->GetToolByPosition(2)->SetPropByName("CAM_ToolRotation",
                                                                   Variant(c.rotation));
    auto bs = job.Holes(c.cycle, 2, "#CoordinateOffset1", "Tapping", "CAM_TapCicle");
    system = gcGCodeSystemExCreate(c.system);
    machine = gcMachineCreate(system);
    Generator gen(machine);
    gen.Begin();
    EXPECT_EQ(gen.Add(bs), 1);
    gen.End();
    EXPECT_TRUE(ErrorEntries().empty()) << ::testing::PrintToString(ErrorEntries());
    EXPECT_NE(gen.text.find(c.line), std::string::npos) << gen.text;
    gcMachineDispose(machine);
    gcGCodeSystemExDispose(system);
    // TearDown hands whatever the two members hold to the dispose calls. They were disposed of
    // above, so they are set to null here.
    machine = nullptr;
    system = nullptr;
  }
}

TEST_F(MachineOutput, ChildWithoutInfoGetsItBack) {
  Job job;
  job.AddPart();
  job.AddToolSet({{1, "D10 flat end mill"}});
  auto sq = job.Square();
  auto first = sq->GetToolPathGraphics()->Item(0);
  // The property is removed altogether, not emptied, so writing has to create it again. The first
  // and the last of the twelve moves are taken: eleven children apart, their numbers go from 10 to
  // 21 and their blocks from N60 to N170.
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
  // The switch takes a bool but is also visible as the text property "@WriteGCodeInGraphics",
  // where false reads "No". A fresh square is then written, and its first child must keep an empty
  // "Info" although the block itself goes into the program.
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
  // The second offset is added after the first program has already used the tool set. If the
  // machine kept the offsets it read then, it would not know this one; the second Begin has to
  // make it read them again, which gives X = 10 from "10 20 0".
  ts->SetPropertyByName("#CoordinateOffset2", Variant("10 20 0"));
  gen.Begin();
  EXPECT_EQ(gen.Add(job.Square()), 1);
  EXPECT_DOUBLE_EQ(gcMachineGetPropertyDouble(machine, "@CoordOffset2_X"), 10);
}

// The comment at a tool change is the tool's own comment, or its name as the palette shows
// it, or nothing; never a placeholder, and never the comment of the tool before.
TEST_F(MachineOutput, ToolChangeCommentNamesTheTool) {
  Job job;
  job.AddPart();
  auto tools = job.AddToolSet({{1, "D10 flat end mill"}, {2, ""}, {3, ""}});
  // Tools 2 and 3 are both created with an empty text, but tool 3 also has its "Name" emptied.
  // That separates the two fallbacks: tool 2 still has a name to show, tool 3 has nothing.
  tools->GetToolByPosition(3)->SetPropByName("Name", Variant(""));
  Generator gen(Machine("LINUXCNC"));
  gen.Begin();
  gen.Add(job.Square(1));
  gen.Add(job.Holes("G81", 2));
  gen.Add(job.Holes("G81", 3));
  gen.End();
  const auto lines = Lines(gen.text);
  std::vector<std::string> before;  // the line before each tool change
  // Starts at 1 because the line before is read. Tool 3 has no comment, so the line found before
  // its change is the block that stops the spindle, "N270 M05 M09", and not a comment left from
  // tool 2.
  for (size_t i = 1; i < lines.size(); ++i)
    if (lines[i].find("M06") != std::string::npos) before.push_back(lines[i - 1]);
  EXPECT_EQ(before, (std::vector<std::string>{"( D10 FLAT END MILL )", "( T2 - T2 )", "N270 M05 M09"}))
      << gen.text;
  EXPECT_EQ(gen.text.find("NOT FOUND"), std::string::npos) << gen.text;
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

namespace {

// Every action of the base file declared again with an empty action list.
std::string EmptyActions(const CamFolder& cam) {
  std::string base = ReadText(cam.Systems() / "base.gcb"), out;
  for (size_t at = 0; (at = base.find("\n#", at)) != std::string::npos;) {
    size_t end = base.find('}', at);
    std::string block = base.substr(at, end + 1 - at);
    at = end;
    size_t actions = block.find(".Actions");
    if (actions == std::string::npos) continue;
    size_t lineEnd = block.find('\n', actions);
    // Replaces the text from ".Actions" up to the line end and leaves the rest of the block as it
    // was, so the code and its format stay the same and just the effect on the machine's state is
    // emptied.
    block.replace(actions, lineEnd - actions, ".Actions\t= \"\";");
    out += "\n" + block + "\n";
  }
  return out;
}

// Serves as the text to be found and replaced in the FANUC system, so it has to match the file
// character by character, spaces included. If the tool load sequence of that system changes, this
// has to change with it.
const char* const kFanucToolLoad =
    "#LineFeed, @ToolComment, #LineFeed, @LineNumber, +@PrepToolNumber, #ToolChange, #LineFeed, "
    "@LineNumber, +#MOV_Rapid, @Current_CoordinateOffset_Act, #ZToolOffsetPlus, "
    "@FirstToolpathPoint_Z, +@ToolZCompRegister, @Speed, @Current_Spindle_Act, #LineFeed, "
    "@LineNumber, @FirstToolpathPoint_X, @FirstToolpathPoint_Y, #CoolantFlood, #LineFeed";

// Gives the lines after the first one that equals `line`. An empty result means either that the
// line is missing or that nothing follows it.
std::vector<std::string> LinesAfter(const std::string& text, const std::string& line) {
  auto lines = Lines(text);
  auto it = std::find(lines.begin(), lines.end(), line);
  return it == lines.end() ? std::vector<std::string>{}
                           : std::vector<std::string>(it + 1, lines.end());
}

// Both pockets have the same group name, and the added property makes that name the subprogram's
// name, so they share one body. They differ by 60 in X, which is why the body must be incremental:
// the main program moves to X0 or X60 and then calls it. The holes come first, so a drilling cycle
// has to be cancelled before the first call.
TEST_F(MachineOutput, SharedSubprogramIsWrittenOnceAndCalled) {
  FixtureSystem(
      cam, "FANUC", "FANUCSUB", {},
      "\nOperationProperties Milling\n{\n\t.BSSubprogramName\t= \"OperationGroupName\";\n}\n");
  Job job;
  job.AddPart();
  job.AddToolSet({{2, "D6 twist drill"}});
  auto holes = job.Holes();
  auto pocket = [&](double dx) {
    auto bs = job.AddOperation({{"OperationType", Variant("Milling")},
                                {"OperationGroupName", Variant("Pocket")},
                                {"OperationNumber", Variant(int32_t{3})},
                                {"ToolNumber", Variant(int32_t{2})},
                                {"Speed", Variant(int32_t{3000})},
                                {"Feed", Variant(400.0)}});
    Job::Line(bs, kYellow, {dx, 0, 20}, {dx, 0, 2});
    Job::Line(bs, kRed, {dx, 0, 2}, {dx, 0, -2});
    Job::Line(bs, kRed, {dx, 0, -2}, {dx + 10, 0, -2});
    Job::Line(bs, kYellow, {dx + 10, 0, -2}, {dx + 10, 0, 20});
    return bs;
  };
  auto p1 = pocket(0), p2 = pocket(60);
  Generator gen(Machine("FANUCSUB"));
  gen.Begin();
  EXPECT_EQ(gen.Add(holes), 1);
  EXPECT_EQ(gen.Add(p1), 1);
  EXPECT_EQ(gen.Add(p2), 1);
  gen.End();
  EXPECT_TRUE(ErrorEntries().empty());
  auto lines = Lines(gen.text);
  // Answers lines.size() when nothing matches. Each search below starts where the last one ended,
  // so a miss carries through to the end, and `call2 < end` then proves that the moves and both
  // calls were found in this order.
  auto find = [&](const std::string& l, size_t from = 0) {
    for (size_t i = from; i < lines.size(); ++i)
      if (lines[i].find(l) != std::string::npos) return i;
    return lines.size();
  };
  size_t cancel = find(" G80");
  size_t rapid1 = find("X0. Y0.", cancel);
  size_t call1 = find("M98 P2", rapid1);
  size_t rapid2 = find("X60.", call1);
  size_t call2 = find("M98 P2", rapid2);
  size_t end = find("M30");
  size_t sub = find("O2");
  EXPECT_LT(cancel, rapid1);
  EXPECT_LT(call2, end) << gen.text;
  EXPECT_EQ(find("O2", sub + 1), lines.size()) << "the body is there once";
  EXPECT_GT(sub, end);
  ASSERT_LT(sub + 1, lines.size());
  EXPECT_EQ(lines[sub + 1], "N10 G91") << gen.text;
  // The body's heights are differences: from 20 down to 2 is Z-18., and from -2 up to 20 is Z22.
  // Absolute values would read Z2. and Z20. here.
  EXPECT_NE(find("N20 Z-18.", sub), lines.size()) << "incremental moves\n" << gen.text;
  EXPECT_NE(find("N50 G00 Z22.", sub), lines.size()) << gen.text;
  EXPECT_EQ(lines.back(), "%");
  EXPECT_NE(find("M99", sub), lines.size());
  EXPECT_LT(find("M99", sub), lines.size() - 1);
  // Back in the main program, absolute dimensioning follows each call.
  EXPECT_NE(lines[call1 + 1].find("G90"), std::string::npos) << gen.text;
  // Read back, each call runs the incremental body once from where the call was made. (The
  // pocket's feed line falls into the drilling cycle, which the reader notes with a warning.)
  gcMachineReset(machine);
  ASSERT_EQ(gcProgramRead(machine, gen.text), 1) << ::testing::PrintToString(ErrorEntries());
  gcClearErrInfo();
  EXPECT_EQ(gcProgramExecute(machine, nullptr), 1);
  EXPECT_TRUE(ErrorEntries().empty()) << ::testing::PrintToString(ErrorEntries()) << gen.text;
  // The second call starts at X60 and the body moves by 10, so the end is X70. In Z the steps -18,
  // -4 and +22 add up to zero, which brings the tool back to 20. A body run twice or read as
  // absolute would end elsewhere.
  EXPECT_DOUBLE_EQ(gcMachineGetPropertyDouble(machine, "@Current_X"), 70);
  EXPECT_DOUBLE_EQ(gcMachineGetPropertyDouble(machine, "@Current_Y"), 0);
  EXPECT_DOUBLE_EQ(gcMachineGetPropertyDouble(machine, "@Current_Z"), 20);
}

TEST_F(MachineOutput, FirstMoveAfterToolChangeWritesEveryAxis) {
  // The tool load is cut down to the change itself, so no position is written there and the first
  // move has to supply it. The home position's Y is set to -5, the Y of the square's first point,
  // so that the machine already seems to be there. Words dropped as unchanged would be missed
  // after the change.
  FixtureSystem(cam, "FANUC", "NOCOORDS",
                {{kFanucToolLoad,
                  "#LineFeed, @ToolComment, #LineFeed, @LineNumber, +@PrepToolNumber, #ToolChange, "
                  "#LineFeed"},
                 {".Value\t= \"100.0000\"", ".Value\t= \"20.0000\""},
                 {"@HomePositionY\n{\n\t.Description\t= \"Home position Y\";\n\t.Type\t= "
                  "\"_FLT_\";\n\t.Value\t= \"0.0000\"",
                  "@HomePositionY\n{\n\t.Description\t= \"Home position Y\";\n\t.Type\t= "
                  "\"_FLT_\";\n\t.Value\t= \"-5.0000\""}});
  Job job;
  job.AddPart();
  job.AddToolSet({{1, "D10 flat end mill"}});
  auto sq = job.Square();
  Generator gen(Machine("NOCOORDS"));
  gen.Begin();
  EXPECT_EQ(gen.Add(sq), 1);
  auto after = LinesAfter(gen.text, "N20 T1 M06");
  auto move = std::find_if(after.begin(), after.end(), [](const std::string& l) {
    return l.find("G00") != std::string::npos || l.find("G01") != std::string::npos;
  });
  ASSERT_NE(move, after.end()) << gen.text;
  for (const char* word : {"X0.", "Y-5.", "Z20."})
    EXPECT_NE(move->find(word), std::string::npos) << gen.text;
}

// With the action lists emptied, the codes no longer tell the machine what they change, so it has
// to follow the motion mode from the codes it writes. The first part checks a drilling cycle after
// a tool change, the second a cut after a rapid move inside the tool load.
TEST_F(MachineOutput, MoveStateFollowsTheWrittenCodesWithoutActions) {
  std::string noMove =
      "#LineFeed, @ToolComment, #LineFeed, @LineNumber, +@PrepToolNumber, #ToolChange, #LineFeed, "
      "@LineNumber, @Current_CoordinateOffset_Act, @FirstToolpathPoint_X, @FirstToolpathPoint_Y, "
      "@Speed, @Current_Spindle_Act, #LineFeed";
  FixtureSystem(cam, "FANUC", "NOACTIONS", {{kFanucToolLoad, noMove}}, EmptyActions(cam));
  FixtureSystem(cam, "FANUC", "NOACTIONSRAPID", {}, EmptyActions(cam));
  {
    Job job;
    job.AddPart();
    job.AddToolSet({{1, "D10 flat end mill"}, {2, "D6 twist drill"}, {3, "D8 drill"}});
    auto sq = job.Square();
    auto ho = job.Holes();
    auto third = job.Holes("G81", 3);
    Generator gen(Machine("NOACTIONS"));
    gen.Begin();
    EXPECT_EQ(gen.Add(sq), 1);
    EXPECT_EQ(gen.Add(ho), 1);
    size_t before = gen.text.size();
    EXPECT_EQ(gen.Add(third), 1);
    // The third operation drills the same holes as the second with the same cycle. If the machine
    // took G81 or the position as still in force across the tool change, the block would lack some
    // of these words.
    std::string added = gen.text.substr(before);
    EXPECT_NE(added.find("G99 G81 X15. Y25."), std::string::npos) << added;
    gcMachineDispose(machine);
    gcGCodeSystemExDispose(system);
  }
  {
    Job job;
    job.AddPart();
    job.AddToolSet({{1, "D10 flat end mill"}, {2, "D6 twist drill"}});
    auto first = job.AddOperation({{"OperationType", Variant("Milling")},
                                   {"OperationGroupName", Variant("A")},
                                   {"ToolNumber", Variant(int32_t{1})},
                                   {"Speed", Variant(int32_t{2000})},
                                   {"Feed", Variant(300.0)}});
    Job::Line(first, kRed, {0, 0, 0}, {10, 0, 0});
    auto second = job.AddOperation({{"OperationType", Variant("Milling")},
                                    {"OperationGroupName", Variant("B")},
                                    {"ToolNumber", Variant(int32_t{2})},
                                    {"Speed", Variant(int32_t{2000})},
                                    {"Feed", Variant(300.0)}});
    Job::Line(second, kRed, {20, 0, 0}, {30, 0, 0});
    Generator gen(Machine("NOACTIONSRAPID"));
    gen.Begin();
    EXPECT_EQ(gen.Add(first), 1);
    size_t before = gen.text.size();
    EXPECT_EQ(gen.Add(second), 1);
    std::string added = gen.text.substr(before);
    // The first operation ends in G01, then the tool load writes G00. A machine that still
    // believed in G01 would write just "X30.", and the control would run the cut as a rapid move.
    EXPECT_NE(added.find("G01 X30."), std::string::npos) << added;
  }
}

}  // namespace

namespace {

const char* const kLatheCycles =
    "\n$MOV_LatheDrilling_G74\n{\n\t.Type\t= \"Moving\";\n\t.Description\t= \"Lathe "
    "drilling\";\n\t.Mode\t= \"\";\n"
    "\t.Sequence\t= \"#LineFeed, @LineNumber, #LatheDrillingCycle, #LineFeed\";\n}\n"
    "\n$MOV_LatheThread_G76\n{\n\t.Type\t= \"Moving\";\n\t.Description\t= \"Lathe "
    "threading\";\n\t.Mode\t= \"\";\n"
    "\t.Sequence\t= \"#LineFeed, @LineNumber, #LatheThreadCycle, #LineFeed\";\n}\n"
    "\nOperationProperties LatheDrilling\n{\n\t.LDStartPosZ\t= \"CAM_LatheDrillStartPosZ\";\n}\n"
    "\nOperationProperties LatheThread\n{\n\t.LTHStartPosX\t= \"CAM_LatheThreadStartPosX\";\n"
    "\t.LTHStartPosZ\t= \"CAM_LatheThreadStartPosZ\";\n}\n";

// Adds a lathe system that knows the drilling and threading cycles to the fixture's folder, so the
// same operations can be written with them and, on the shipped systems, without. The base SetUp
// runs first, and the system file is written before a test asks for a machine on it.
class LatheCycles : public MachineOutput {
 protected:
  void SetUp() override {
    MachineOutput::SetUp();
    FixtureSystem(cam, "FANUC-LATHE", "LATHECYCLES",
                  {{"[CodeMap]\n",
                    "[CodeMap]\nG74\t\t,#LatheDrillingCycle\t\t,\t\t,.0|.0\t\t,\n"
                    "G76\t\t,#LatheThreadCycle\t\t,\t\t,.0|.0\t\t,\n"}},
                  kLatheCycles);
  }
  // Both start positions are set whatever the type, with values that differ from the path: the
  // path starts its cut at (3, 0), the thread properties say X40 Z5. So the line before a cycle
  // shows where the position was taken from.
  CAMBlockSetPtr Operation(Job& job, const char* type) {
    auto bs = job.AddOperation({{"OperationType", Variant(type)},
                                {"OperationGroupName", Variant("Bore")},
                                {"OperationNumber", Variant(int32_t{1})},
                                {"ToolNumber", Variant(int32_t{1})},
                                {"Speed", Variant(int32_t{500})},
                                {"Feed", Variant(50.0)},
                                {"CAM_LatheDrillStartPosZ", Variant(3.0)},
                                {"CAM_LatheThreadStartPosX", Variant(40.0)},
                                {"CAM_LatheThreadStartPosZ", Variant(5.0)}});
    Job::Line(bs, kYellow, {10, 5, 0}, {3, 0, 0});
    Job::Line(bs, kRed, {3, 0, 0}, {-20, 0, 0});
    Job::Line(bs, kYellow, {-20, 0, 0}, {3, 0, 0});
    return bs;
  }
  // The job lives just for this call, so afterwards a test has the text, the error list and the
  // machine's properties to look at. Begin is not followed by End, so the program has no ending.
  std::string Write(const char* systemName, const char* type, int expected = 1) {
    Job job;
    job.AddPart();
    job.AddToolSet({{1, "Lathe tool"}});
    auto bs = Operation(job, type);
    Generator gen(Machine(systemName));
    gen.Begin();
    EXPECT_EQ(gen.Add(bs), expected) << ::testing::PrintToString(ErrorEntries());
    return gen.text;
  }
};

TEST_F(LatheCycles, DrillingCycleStartsOnTheSpindleAxis) {
  std::string text = Write("LATHECYCLES", "LatheDrilling");
  auto lines = Lines(text);
  auto cycle = std::find_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("G74") != l.npos; });
  ASSERT_NE(cycle, lines.end()) << text;
  // The position is written as its own block before the cycle. In the drawing the spindle axis is
  // X, in the program it is Z: the point (3, 0) becomes X0. Z3. The check for "X3. Z0." below
  // guards against the two being exchanged.
  EXPECT_NE((cycle - 1)->find("X0. Z3."), std::string::npos) << text;
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("G74") != l.npos; }),
            1);
  EXPECT_EQ(text.find("X3. Z0."), std::string::npos) << text;
  // The machine's own position stays in drawing axes, so it is X that holds 3 and Y that holds 0,
  // although the program says the reverse. The 3 also shows that the tool is taken to be back at
  // the start after the cycle.
  EXPECT_DOUBLE_EQ(gcMachineGetPropertyDouble(machine, "@Current_X"), 3);
  EXPECT_DOUBLE_EQ(gcMachineGetPropertyDouble(machine, "@Current_Y"), 0);
}

TEST_F(LatheCycles, DrillingWithoutTheCycleIsWrittenMoveByMove) {
  // LinuxCNC's lathe has no drilling cycle of this kind: the toolpath's moves stand.
  std::string text = Write("LINUXCNC-LATHE", "LatheDrilling");
  EXPECT_TRUE(HasLine(text, "N80 G01 Z-20.")) << text;
  EXPECT_TRUE(HasLine(text, "N90 G00 Z3.")) << text;
  EXPECT_EQ(text.find("G74"), std::string::npos) << text;
}

TEST_F(LatheCycles, ThreadingWritesOneCycleFromItsStartPosition) {
  std::string text = Write("LATHECYCLES", "LatheThread");
  auto lines = Lines(text);
  auto cycle = std::find_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("G76") != l.npos; });
  ASSERT_NE(cycle, lines.end()) << text;
  EXPECT_NE((cycle - 1)->find("X40. Z5."), std::string::npos) << text;
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("G76") != l.npos; }),
            1);
  // The red move of the path is a cut, but here the cycle stands for it. A G01 in the text would
  // mean that the path was written in addition to the cycle.
  EXPECT_EQ(text.find("G01"), std::string::npos) << text;
}

// A code system with both roads: the cycle word picks one per operation.
TEST_F(LatheCycles, TheCycleWordPicksTheCycleOrTheThreadMoves) {
  for (const char* word : {"G76", "g76", ""}) {
    SCOPED_TRACE(std::string("cycle \"") + word + "\"");
    Job job;
    job.AddPart();
    job.AddToolSet({{1, "Lathe tool"}});
    auto bs = Operation(job, "LatheThread");
    // The word is accepted in upper and lower case, and an empty word chooses the path written as
    // thread moves. The pitch is set in all three cases, but it shows in the last one: F1.5 is the
    // lead, not the operation's feed of 50.
    bs->SetPropertyByName("CAM_LatheThreadCycle", Variant(word));
    bs->SetPropertyByName("CAM_LatheThreadPitch", Variant(1.5));
    Generator gen(Machine("LATHECYCLES"));
    gen.Begin();
    ASSERT_EQ(gen.Add(bs), 1) << ::testing::PrintToString(ErrorEntries());
    const auto lines = Lines(gen.text);
    auto count = [&](const char* code) {
      return std::count_if(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(code) != l.npos; });
    };
    if (*word) {
      EXPECT_EQ(count("G76"), 1) << gen.text;
      EXPECT_EQ(count("G32"), 0) << gen.text;
    } else {
      // The feed move of the path is one thread move carrying the lead.
      EXPECT_EQ(count("G76"), 0) << gen.text;
      EXPECT_TRUE(HasLine(gen.text, "N70 G32 Z-20. F1.5")) << gen.text;
    }
  }
}

// Unlike drilling, which falls back to its plain moves when the cycle is missing, threading is
// refused here. Plain feed moves are not tied to the spindle's turning, so they would not cut a
// thread.
TEST_F(LatheCycles, ThreadingWithoutTheCycleIsRefused) {
  Write("FANUC", "LatheThread", 0);
  auto errors = ErrorEntries();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0],
            "Operation Bore (1) was not written: the code system has no lathe threading cycle");
}

}  // namespace

namespace {

// The arcs of a program as a control reads them: from the point the words before them left
// the tool at to the point of their own words.
struct WrittenArc {
  double x0, y0, x1, y1;
};
// A small reader that keeps what a control keeps between blocks: the position and the motion code.
// Missing X or Y words mean no change along that axis, so "X50." after Y-5 ends at (50, -5). It
// reads absolute coordinates and does not look at Z.
std::vector<WrittenArc> ArcsAsWritten(const std::string& text) {
  std::vector<WrittenArc> arcs;
  double x = 0, y = 0;
  int motion = 0;
  for (const auto& line : Lines(text)) {
    std::istringstream words(line);
    std::string w;
    double x1 = x, y1 = y;
    bool moves = false;
    while (words >> w) {
      if (w.size() < 2 || w[0] == '(') continue;
      const double v = std::strtod(w.c_str() + 1, nullptr);
      // Codes such as G54 or G43 may stand in any block and must not end the current motion, so
      // they are passed over. From 73 up lie the drilling cycles, whose points must not be counted
      // as arcs even if an arc came before.
      if (w[0] == 'G' && (v == 0 || v == 1 || v == 2 || v == 3 || v >= 73)) motion = static_cast<int>(v);
      if (w[0] == 'X') x1 = v, moves = true;
      if (w[0] == 'Y') y1 = v, moves = true;
      if (w[0] == 'I' || w[0] == 'J') moves = true;
    }
    // Decided after the whole block is read, because the G word and the coordinates belong
    // together whatever their order. The position moves on for straight blocks too, since the next
    // arc starts from there.
    if (moves && (motion == 2 || motion == 3)) arcs.push_back({x, y, x1, y1});
    x = x1, y = y1;
  }
  return arcs;
}

// A control runs an arc whose ends are written as one point as a whole circle: only a whole
// circle is written so; an arc too short for its ends to be written apart is its line.
TEST_F(MachineOutput, OnlyAWholeCircleIsWrittenWithItsEndsAsOnePoint) {
  struct Row {
    const char* name;
    double sweep;  // from the square's first corner, counter-clockwise about (50, -2)
    int wholeCircles;
  };
  // The radius is 3, so the arc lengths are 3 * 1e-6 = 0.000003 and 3 * 1e-4 = 0.0003, both too
  // short for their ends to differ in the written digits. The last row turns by two pi and is the
  // one that may be written with equal ends.
  const Row rows[] = {{"a corner turned by a hair", 1e-6, 0},
                      {"a corner shorter than a step of the last digit", 3e-4 / 3, 0},
                      {"a whole circle", 2 * std::acos(-1.0), 1}};
  for (const Row& row : rows)
    for (const char* system : {"LINUXCNC", "FANUC"}) {
      SCOPED_TRACE(std::string(row.name) + " in " + system);
      Job job;
      job.AddPart();
      job.AddToolSet({{1, "D10 flat end mill"}, {2, "D6 twist drill"}});
      auto sq = job.Square();
      // A circle about (50, -2) that starts at (50, -5) for t = 0 and passes (53, -2) at a quarter
      // turn, so growing angles run counter-clockwise. For the whole circle start and end
      // coincide, and the point at half the sweep, (50, 1), is what tells it from an arc of no
      // length.
      auto at = [&](double t) -> Pt { return {50 + 3 * std::sin(t), -2 - 3 * std::cos(t), -5}; };
      auto arc = Job::Arc(sq, {50, -2, -5}, at(0), at(row.sweep), at(row.sweep / 2));
      // Index 3 places the arc after the two moves down and the first edge, which ends at (50,
      // -5), the arc's own start. The tool is therefore already at the right point, and the square
      // carries on from there.
      Job::Trajectory(sq).Graphics().AddGraphic(arc, 3);
      Generator gen(Machine(system));
      gen.Begin();
      ASSERT_EQ(gen.Add(sq), 1);
      gen.End();
      EXPECT_TRUE(ErrorEntries().empty());
      const auto arcs = ArcsAsWritten(gen.text);
      int onePoint = 0;
      for (const auto& a : arcs) onePoint += a.x0 == a.x1 && a.y0 == a.y1;
      EXPECT_EQ(onePoint, row.wholeCircles) << gen.text;
      // The square's own corners stay arcs.
      EXPECT_EQ(arcs.size(), 4u + row.wholeCircles) << gen.text;
    }
}

}  // namespace
