// kcam import on files it must refuse: exit status 2, one line on standard error, no
// drawing written (an existing one left alone), the input unchanged. And the skips: an
// entity with a fault of its own is left out and reported, the rest imports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "DxfTestSupport.h"
#include "Files.h"
#include "KcamRun.h"

namespace {

using namespace kcamtest;
using dxftest::Fixture;

// Gives the whole content as one string, so the tests can compare a file before and after a run
// with a plain ==.
std::string Text(const fs::path& p) {
  return files::ReadFile(p);
}

// A scratch file with the given bytes.
fs::path Write(const std::string& name, const std::string& bytes) {
  // An earlier file of the same name is replaced, so cases sharing Scratch() need distinct names.
  // The stream is a temporary: it is flushed and closed at the end of its statement, before the
  // path is handed out.
  fs::path p = Scratch() / name;
  std::ofstream(p, std::ios::binary) << bytes;
  return p;
}

// plate.dxf with its bytes changed by `edit`.
fs::path Edited(const std::string& name, const std::function<void(std::string&)>& edit) {
  // The edit works on a copy in memory, so the fixture stays as it is for the other cases.
  std::string t = Text(Fixture("plate.dxf"));
  edit(t);
  return Write(name, t);
}

// One input to refuse. `input` is a function so that building the table touches no disk: the file
// is made when the loop calls it, and its fault is the only thing that differs from case to case.
struct Case {
  std::string name;
  std::function<fs::path()> input;
  std::string message;  // a part of the one line
};

// Most edits search plate.dxf for a landmark and change the bytes after it, so they depend on its
// layout: group codes padded to three columns, as in "\n 70\n", and lines ending in a bare
// newline.
std::vector<Case> Cases() {
  return {
      {"missing", [] { return Scratch() / "absent.dxf"; }, "no such file"},
      {"directory",
       [] {
         fs::create_directories(Scratch() / "dir.dxf");
         return Scratch() / "dir.dxf";
       },
       "a directory"},
      {"empty", [] { return Write("empty.dxf", ""); }, "empty"},
      {"binary",
       [] {
         // The length is given because the text holds NUL bytes: without it the string would stop
         // at the first one, after 21 bytes. 26 counts the literal's 25 characters and its closing
         // NUL.
         return Write("binary.dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0\0\x02\x10", 26));
       },
       "binary DXF"},
      {"larger than 512 MB",
       [] {
         // The size set next is 536,870,912 + 1 bytes, the smallest that is over the limit.
         fs::path p = Write("huge.dxf", "0\nSECTION\n");
         fs::resize_file(p, (std::uintmax_t{512} << 20) + 1);  // sparse: nothing is written
         return p;
       },
       "larger than 512 MB"},
      {"truncated",
       [] { return Edited("truncated.dxf", [](std::string& t) { t.resize(t.size() * 2 / 3); }); },
       "line"},
      {"truncated at a line end",
       [] {
         // The cut falls just before the word and the word goes back as a full line, so the last
         // line is whole. What is missing is the rest of the file, not part of a line.
         return Edited("cut.dxf", [](std::string& t) {
           t.resize(t.find("ENTITIES"));
           t += "ENTITIES\n";
         });
       },
       "before its EOF marker"},
      {"bit flipped in a group code",
       [] {
         return Edited("flipped.dxf", [](std::string& t) {
           // The search starts at ENTITIES to pass over coordinates in earlier sections. `at` is
           // the newline before the code and at + 1 the padding space, so at + 2 is the '1'.
           size_t at = t.find("\n 10\n", t.find("ENTITIES"));
           t[at + 2] ^= 0x40;  // '1' becomes 'q'
         });
       },
       "is not a group code"},
      {"not a number",
       [] {
         // "\n 70\n" is five characters long, so + 5 is the start of the value: a value of 0 would
         // become x0.
         return Edited("nan.dxf", [](std::string& t) { t.insert(t.find("\n 70\n") + 5, "x"); });
       },
       "is not an integer"},
      {"line too long",
       [] {
         // The long line becomes the value of the file's first code, and the "0" after it serves
         // as the code for the value that was pushed down. Codes and values stay in step, leaving
         // the length as the only fault.
         return Edited("long.dxf", [](std::string& t) {
           t.insert(t.find("\n") + 1, std::string(3000, 'A') + "\n0\n");
         });
       },
       "longer than"},
      {"too many polyline vertices",
       [] {
         return Edited("vertices.dxf", [](std::string& t) {
           // Code 90 of an LWPOLYLINE is its vertex count. Only the announced number changes; the
           // vertices that follow stay as they were.
           size_t at = t.find("\n 90\n", t.find("LWPOLYLINE", t.find("ENTITIES")));
           size_t value = at + 5;
           t.replace(value, t.find('\n', value) - value, "30000000");
         });
       },
       "polyline vertices"},
      {"a unit neither metric nor imperial",
       [] {
         return Edited("astronomical.dxf", [](std::string& t) {
           // The + 1 steps past the newline that opens the match, so the outer find stops at the
           // one ending the code line; the value starts right after it.
           size_t value = t.find('\n', t.find("\n 70\n", t.find("$INSUNITS")) + 1) + 1;
           t.replace(value, t.find('\n', value) - value, "18");
         });
       },
       "$INSUNITS 18"},
      {"a count the file cannot hold",
       [] {
         // The spline goes in ahead of the code line of the section's ENDSEC, in whole pairs, so
         // the section still closes properly.
         return Edited("knots.dxf", [](std::string& t) {
           // A spline that announces 1,000,000 knots in a file of a few kilobytes.
           t.insert(t.find("  0\nENDSEC", t.find("ENTITIES")), "  0\nSPLINE\n 72\n1000000\n");
         });
       },
       "that the file cannot hold"},
      {"coordinate not finite", [] { return Fixture("nan_coordinate.dxf"); }, "not finite"},
      {"block inserting itself", [] { return Fixture("self_insert.dxf"); }, "inserts itself"},
      {"blocks inserting each other", [] { return Fixture("mutual_insert.dxf"); },
       "inserts itself"},
      {"nesting deeper than 64", [] { return Fixture("deep_nesting.dxf"); }, "deeper than 64"},
      {"array of more than 1000000", [] { return Fixture("big_array.dxf"); }, "1001000 inserts"},
  };
}

TEST(DxfBadInput, RefusedWithOneLineAndNothingWritten) {
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.name);
    fs::path in = c.input();
    std::error_code ec;
    bool regular = fs::is_regular_file(in, ec);
    std::uintmax_t size = regular ? fs::file_size(in) : 0;
    // Content is compared only below 1 MB (1,048,576 bytes); the huge file is checked by its size
    // alone.
    std::string before = regular && size < (1u << 20) ? Text(in) : std::string();
    fs::path out = Scratch() / "out.kcd";
    // A drawing left by an earlier case would make the check that none was written fail.
    fs::remove(out);
    Result r = Kcam("import " + Quote(in) + " -o " + Quote(out));
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // rfind from position 0 can match only at the very start, so this tests a prefix.
    EXPECT_EQ(r.err.rfind("kcam: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out));
    if (regular) {
      EXPECT_EQ(fs::file_size(in), size);
      if (size < (1u << 20)) {
        EXPECT_EQ(Text(in), before);
      }
    }
  }
  fs::remove(Scratch() / "huge.dxf");
}

TEST(DxfBadInput, ExistingDrawingKeptAndInputNeverOverwritten) {
  fs::path out = Write("keep.kcd", "keep");
  Result r = Kcam("import " + Quote(Fixture("self_insert.dxf")) + " -o " + Quote(out));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(Text(out), "keep");

  // A copy is imported, so an overwrite would hit the scratch file and not the fixture.
  fs::path in = Write("same.dxf", Text(Fixture("line.dxf")));
  std::string before = Text(in);
  // The extra "." makes the two paths differ as text while naming one file, so comparing the
  // strings would not be enough to refuse this.
  r = Kcam("import " + Quote(in) + " -o " + Quote(Scratch() / "." / "same.dxf"));
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("overwrite"), std::string::npos) << r.err;
  EXPECT_EQ(Text(in), before);

  // An output that cannot be written: exit 1, nothing left behind.
  fs::path nowhere = Scratch() / "no-such-dir" / "x.kcd";
  r = Kcam("import " + Quote(in) + " -o " + Quote(nowhere));
  EXPECT_EQ(r.status, 1) << r.err;
  // The missing parent folder must not be created on the way to failing.
  EXPECT_FALSE(fs::exists(nowhere.parent_path()));

  // The input is the valid file from above, so the unknown unit name is what gets refused.
  r = Kcam("import " + Quote(in) + " -o " + Quote(Scratch() / "u.kcd") + " --units furlong");
  EXPECT_EQ(r.status, 2);
}

// The import only reads a setting (whether to bind the ends): a settings folder that cannot
// be made is no reason to refuse it. The setting's default is taken, and the warning says so.
TEST(DxfBadInput, ASettingsFolderThatCannotBeMadeLeavesTheImportToTheDefault) {
  // A regular file cannot have a folder beneath it, so creating "config" under this path fails.
  const fs::path blocker = Write("not-a-folder", "a file");
  const char* before = std::getenv("KCAM_CONFIG_DIR");
  // Copied because setenv may invalidate the text getenv points to. Afterwards `before` is only
  // tested for null.
  const std::string saved = before ? before : "";
  ::setenv("KCAM_CONFIG_DIR", (blocker / "config").c_str(), 1);
  const fs::path out = Scratch() / "defaulted.kcd";
  Result r = Kcam("import " + Quote(Fixture("line.dxf")) + " -o " + Quote(out));
  // The environment belongs to the whole test process, so later tests would see the change. A
  // variable that was unset is unset again, not left empty.
  if (before)
    ::setenv("KCAM_CONFIG_DIR", saved.c_str(), 1);
  else
    ::unsetenv("KCAM_CONFIG_DIR");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(out));
  EXPECT_NE(r.err.find("kcam: warning: Cannot create folder: " + (blocker / "config").string()),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("the settings cannot be read, so the ends are bound as by default"),
            std::string::npos)
      << r.err;
}

TEST(DxfBadInput, FaultyEntitiesSkippedAndReported) {
  struct Row {
    const char* file;
    std::vector<std::string> reasons;
  } rows[] = {{"degenerate.dxf",
               {"LINE skipped: of zero length", "ARC skipped: of zero radius",
                "ARC skipped: of zero sweep", "LWPOLYLINE skipped: a bulge that is not finite"}},
              {"bad_splines.dxf",
               {"SPLINE skipped: fewer control points than its degree + 1",
                "SPLINE skipped: knots that decrease", "SPLINE skipped: a weight of 0 or below"}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    fs::path out = Scratch() / "skips.kcd";
    Result r = Kcam("import " + Quote(Fixture(row.file)) + " -o " + Quote(out));
    // ASSERT leaves the test here, since without a successful import there is no drawing to open.
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto& reason : row.reasons)
      EXPECT_NE(r.err.find(reason), std::string::npos) << reason << "\n" << r.err;
    // The one good line (0, 0)-(10, 0) is imported.
    auto d = host::OpenDrawing(out);
    // A count of exactly 1 also shows that the skipped entities left nothing behind.
    ASSERT_EQ(d->Graphics().Count(), 1);
    EXPECT_EQ(d->Graphics().Item(0)->Vertices().Point(1), (host::Point3{10, 0, 0}));
  }
}

// A unit the file only suggests, or contradicts, is one warning line naming --units; a
// drawing whose names are in an old code page saves (it once failed after "graphics made").
TEST(DxfBadInput, GuessedUnitsWarnOnceAndOldCodePagesSave) {
  struct Row {
    const char* file;
    int warnings;
  } rows[] = {{"units_disagree.dxf", 1}, {"measurement_inch.dxf", 1}, {"codepage_r12.dxf", 1},
              {"codepage_r2000.dxf", 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    fs::path out = Scratch() / "warned.kcd";
    // With the old file gone, the drawing opened below can only come from this run.
    fs::remove(out);
    Result r = Kcam("import " + Quote(Fixture(row.file)) + " -o " + Quote(out));
    ASSERT_EQ(r.status, 0) << r.err;
    int warnings = 0;
    // Every warning found must name --units, so an unrelated warning fails the row even if the
    // count happens to match. Searching on from at + 1 keeps the same match from being counted
    // twice.
    for (size_t at = r.err.find("kcam: warning: "); at != std::string::npos;
         at = r.err.find("kcam: warning: ", at + 1)) {
      ++warnings;
      std::string line = r.err.substr(at, r.err.find('\n', at) - at);
      EXPECT_NE(line.find("--units"), std::string::npos) << line;
    }
    EXPECT_EQ(warnings, row.warnings) << r.err;
    // Opening the result shows that the drawing was really saved, beyond the exit status.
    EXPECT_GT(host::OpenDrawing(out)->Graphics().Count(), 0);
  }
}

}  // namespace
