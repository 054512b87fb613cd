// kcam gcode and the job lines of kcam info on drawings the tests build with the store.
#include <gtest/gtest.h>

#include <random>

#include "Application.h"
#include "KcamRun.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"

namespace {

using com::Variant;
using namespace kcamtest;

// Builds job drawings in process through the job store, saves them to the scratch folder, and then
// runs the kcam program on them as a command. SaveJob is the common source: JobContents switches
// off parts of the job, so one builder serves the full listing, the empty listing and the
// refusals. The tests judge a run by its exit status, its two output streams and the files it
// leaves. Any drawing given to kcam must be saved and closed first, since the command sees just
// the file.
template <class T>
std::shared_ptr<T> Create(const char* progId) {
  return com::ObjectFactory::Instance().CreateAs<T>(progId);
}

// The flags are filled by position, in the order operations, part, tool set: {true, true, false}
// is a job without a tool set, and {} keeps all three.
struct JobContents {
  bool operations = true;
  bool part = true;
  bool toolSet = true;
};

// Saves a millimetre job: part "Plate" (selected, stock 100 x 80 x 20), tools T2 and T1
// (added in that order), and an operation whose contour list names a missing graphic.
fs::path SaveJob(const std::string& name, JobContents contents = {}) {
  jobstore::RegisterNcJobStore();
  auto app = host::Application::Instance();
  auto d = app->NewDrawing();
  d->Properties().Set("LinearUnitName", Variant("mm"));
  // The store is never handed the drawing, yet what is added through it is saved with d, so it is
  // made after NewDrawing.
  auto store = Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  if (contents.part) {
    auto part = Create<jobstore::CAMPart>(jobstore::progid::kCAMPart);
    part->Init();
    part->SetPropertyByName("CAM_PartName", Variant("Plate"));
    part->SetPropertyByName("CAM_PartBlankBodyLength", Variant(100.0));
    // Negative, while the info test expects "100 x 80 x 20.5": the listing must drop the sign.
    part->SetPropertyByName("CAM_PartBlankBodyWidth", Variant(-80.0));
    part->SetPropertyByName("CAM_PartBlankBodyHeight", Variant(20.5));
    // The part that InsertPart returns replaces the local one, and its ID is the one to select by.
    part = store->InsertPart(part);
    store->SelectPartByID(part->ID(), true);
  }
  if (contents.toolSet) {
    auto ts = Create<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
    ts->Init();
    ts->SetPropertyByName("CAM_CNCControl", Variant("FANUC"));
    // Added as 2, 1 while the listing must show T1 before T2, so a listing in order of insertion
    // fails the info test.
    for (int32_t n : {2, 1}) {
      auto tool = Create<jobstore::CAMTool>(jobstore::progid::kCAMTool);
      tool->Init();
      tool->SetPosition(n);
      tool->SetPropByName("CAM_ToolSubType", Variant("Flat End Mill"));
      tool->SetPropByName("Diameter", Variant(n == 1 ? 10.0 : 6.35));
      tool->SetPropByName("Measure", Variant("mm"));
      ts->AddTool(tool);
    }
    store->AddToolSet(ts);
  }
  if (contents.operations) {
    auto bs = Create<jobstore::CAMBlockSet>(jobstore::progid::kCAMBlockSet);
    bs->Init();
    bs->SetPropertyByName("OperationType", Variant("SideMilling"));
    bs->SetPropertyByName("ToolNumber", Variant(int32_t{1}));
    // No graphic with this ID is made here. The info listing still counts it as 1 contour with 0
    // toolpath elements, while the gcode command cannot regenerate the operation.
    bs->SetPropertyByName("CAM_CtrGrs", Variant("99999"));
    store->InsertBlockSet(bs);
  }
  fs::path path = Scratch() / name;
  d->Save(path);
  app->CloseDrawing(d);
  return path;
}

TEST(KcamJobInfo, ListsPartsToolsAndOperations) {
  fs::path job = SaveJob("job.kcd");
  Result r = Kcam("info " + Quote(job));
  ASSERT_EQ(r.status, 0) << r.err;
  // Keeps the job lines only; if "Graphics:" is absent, find gives npos and the whole output is
  // kept.
  std::string head = r.out.substr(0, r.out.find("Graphics:"));
  EXPECT_NE(
      head.find("Drawing: job.kcd\nUnits: mm\nJob kind: milling\nCode system: FANUC\nParts: 1\n"
                "  1: Plate (ID "),
      std::string::npos)
      << head;
  // The expected text is split around the part's ID, which the test does not fix; this half starts
  // right after it.
  EXPECT_NE(head.find(", selected) stock 100 x 80 x 20.5\nTool set: 2 tools\n"
                      "  T1: Flat End Mill, diameter 10 mm\n  T2: Flat End Mill, diameter 6.35 mm\n"
                      "Operations: 1\n  1: SideMilling, T1, 1 contour, 0 toolpath elements (ID "),
            std::string::npos)
      << head;

  // With nothing in the store the listing still prints each job line, with milling as the job
  // kind.
  Result bare = Kcam("info " + Quote(SaveJob("bare.kcd", {false, false, false})));
  ASSERT_EQ(bare.status, 0) << bare.err;
  EXPECT_NE(
      bare.out.find(
          "Job kind: milling\nCode system: (none)\nParts: 0\nTool set: none\nOperations: 0\n"),
      std::string::npos)
      << bare.out;
}

TEST(KcamGCode, Usage) {
  Result help = Kcam("--help");
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 is a starts-with check, so more help text may follow these two lines.
  EXPECT_EQ(
      help.out.rfind(
          "usage: kcam gcode DRAWING [-o FILE] [--control NAME]\n       kcam info DRAWING\n", 0),
      0u)
      << help.out;
  // In turn: no command, no drawing, two drawings, an unknown command, and two options without
  // their value. Each must print the same text as --help, but to the error stream and with status
  // 2.
  for (const char* args : {"", "gcode", "gcode a b", "frob x", "gcode -o", "gcode x --control"}) {
    Result r = Kcam(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.err, help.out) << args;
    EXPECT_EQ(r.out, "") << args;
  }
}

// The message is a piece that the error output must contain, not the whole of it.
struct BadCase {
  std::string name;
  std::string args;  // after "gcode"
  std::string message;
  int status;
};

// Every case: the message and status, no output file made, an existing one unchanged.
TEST(KcamGCode, BadInput) {
  fs::path dir = Scratch();
  fs::path job = SaveJob("bad-input.kcd");
  fs::path noOps = SaveJob("no-ops.kcd", {false, true, true});
  fs::path noUnit = SaveJob("no-unit.kcd", {true, true, false});
  // These bytes make the truncated drawing below and later prove that the input was not
  // overwritten.
  std::string good = files::ReadFile(job);
  auto write = [&](const char* name, const std::string& text) {
    files::WriteFileAtomic(dir / name, text);
    return dir / name;
  };
  fs::path empty = write("empty.kcd", "");
  fs::path half = write("half.kcd", good.substr(0, good.size() / 2));
  fs::path notJson = write("not-json.kcd", "this is no drawing\n");
  // Valid JSON with an array at its root, so it gets past a parser and must be refused for its
  // structure.
  fs::path otherShape = write("other-shape.kcd", "[1, 2, {\"a\": null}]");
  fs::path folder = dir / "a-folder.kcd";
  fs::create_directories(folder);
  fs::path link = dir / "link.nc";
  // create_symlink fails when the name is taken, as by an earlier run; remove deletes the link and
  // not the drawing it points to.
  fs::remove(link);
  fs::create_symlink(job, link);
  const std::string open = "cannot open drawing: ";
  std::vector<BadCase> cases = {
      {"no operations", Quote(noOps), ": the job has no operations\n", 2},
      {"no G-code unit", Quote(noUnit), ": No CNC control.", 2},
      {"empty", Quote(empty), open, 2},
      {"half", Quote(half), open, 2},
      {"not JSON", Quote(notJson), open, 2},
      {"other shape", Quote(otherShape), open, 2},
      {"directory", Quote(folder), open, 2},
      {"missing", Quote(dir / "missing.kcd"), open, 2},
      {"missing graphics", Quote(job), "operation 1 (SideMilling, ID ", 2},
      {"unknown control", Quote(job) + " --control NOSUCH",
       "kcam: unknown code system \"NOSUCH\"; available: FANUC, FANUC-LATHE, LINUXCNC, LINUXCNC-LATHE\n", 2},
      {"control outside", Quote(job) + " --control ../FANUC", "unknown code system \"../FANUC\"",
       2},
  };
  for (const auto& c : cases) {
    for (bool existing : {false, true}) {
      fs::path out = dir / "out.nc";
      // The pass with an existing file leaves one behind, so each pass starts by deleting it;
      // otherwise the next case would find a file that kcam did not make.
      fs::remove(out);
      if (existing) files::WriteFileAtomic(out, "old program\n");
      Result r = Kcam("gcode " + c.args + " -o " + Quote(out));
      EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
      EXPECT_EQ(r.out, "") << c.name;
      EXPECT_EQ(fs::exists(out), existing) << c.name;
      if (existing) {
        EXPECT_EQ(files::ReadFile(out), "old program\n") << c.name;
      }
    }
  }
  Result noOpsText = Kcam("gcode " + Quote(noOps));
  EXPECT_EQ(noOpsText.err, "kcam: " + noOps.string() + ": the job has no operations\n");
  Result regen = Kcam("gcode " + Quote(job));
  EXPECT_NE(regen.err.find("could not be regenerated\n"), std::string::npos) << regen.err;
  // The output names the drawing, also through a link or another path.
  for (const fs::path& same : {job, link, dir / "." / job.filename()}) {
    // The refusal must quote the path as it was typed, although the comparison has to see through
    // the link and the "." to find the same file.
    Result r = Kcam("gcode " + Quote(job) + " -o " + Quote(same));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "kcam: " + same.string() + ": is the input drawing\n");
    EXPECT_TRUE(files::ReadFile(job) == good);
  }
}

// Seeded mutations of a job drawing through the open-and-list path: status 0 or 2, never a
// crash or a hang.
TEST(KcamGCode, MutatedDrawingsNeverCrash) {
  std::string good = files::ReadFile(SaveJob("seed.kcd"));
  // A fixed seed repeats the same choices on each run, so the mutation number in a failure message
  // can be followed up.
  std::mt19937 rng(20261216);
  fs::path file = Scratch() / "mutant.kcd";
  for (int i = 0; i < 200; ++i) {
    // Each round starts from the intact text, so mutations do not pile up.
    std::string text = good;
    std::uniform_int_distribution<size_t> at(0, text.size() - 1);
    switch (i % 3) {
      case 0:
        // Flips one random bit in each of four picks; two picks may hit the same byte.
        for (int k = 0; k < 4; ++k) text[at(rng)] ^= static_cast<char>(1u << (rng() % 8));
        break;
      case 1:
        // The new length is at most size - 1, so at least one byte is lost, and it may be 0.
        text.resize(at(rng));
        break;
      default: {
        // The length is clipped to what follows from: with 1000 bytes and from 950, at most 50 are
        // copied. The copy then goes in at an unrelated place.
        size_t from = at(rng), len = std::min<size_t>(rng() % 200, text.size() - from);
        text.insert(at(rng), text.substr(from, len));
      }
    }
    files::WriteFileAtomic(file, text);
    // timeout ends a run after 20 seconds and exits with 124, so a hang fails the status check
    // below just as a crash does.
    Result r = Execute("timeout", "20 '" KCAM_EXE "' info " + Quote(file));
    EXPECT_TRUE(r.status == 0 || r.status == 2)
        << "mutation " << i << " status " << r.status << ": " << r.err;
  }
}

}  // namespace
