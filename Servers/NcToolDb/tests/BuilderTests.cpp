// The builder: the same sources give the same content, a user copy of the built file and
// one built straight from the sources are equal, and bad sources fail naming file and line.
#include <fstream>

#include "Builder.h"
#include "ToolDbFixture.h"

namespace nctooldb::testing {
namespace {

// Opens the file read-only and compares content as text, so two files with equal rows match even
// if their bytes are laid out differently.
std::string Dump(const fs::path& file) {
  Connection c(file, OpenMode::ReadOnly);
  return DumpDatabase(c);
}

TEST(Builder, SameSourcesGiveTheSameContent) {
  TempDir tmp;
  BuildToolDatabase(ShippedSources(), tmp.path / "a.db");
  BuildToolDatabase(ShippedSources(), tmp.path / "b.db");
  std::string a = Dump(tmp.path / "a.db");
  EXPECT_EQ(a, Dump(tmp.path / "b.db"));
  // The shipped file must equal a fresh build as well, so a change to the sources fails here until
  // that file is built again.
  EXPECT_EQ(a, Dump(KCAM_SHIPPED_TOOLS_DB));
  // Two empty dumps would also be equal; this makes sure that there are tools in them.
  EXPECT_NE(a.find("INSERT INTO \"FLAT_END_MILL\""), std::string::npos);
}

TEST(Builder, UserCopiesOfTheBuiltFileAndOfTheSourcesAreEqual) {
  TempDir tmp;
  fs::path built = tmp.path / "cam" / "TOOLS";
  fs::create_directories(built);
  fs::copy_file(KCAM_SHIPPED_TOOLS_DB, built / "tools.db");
  // The first user takes the database from a folder holding the built file, the second from the
  // folder of sources. Both ways must end in the same content.
  ToolDbPaths fromFile = PathsIn(tmp.path / "one", built);
  ToolDbPaths fromSources = PathsIn(tmp.path / "two", ShippedSources());
  fs::path a = EnsureUserDatabase(fromFile), b = EnsureUserDatabase(fromSources);
  EXPECT_EQ(Dump(a), Dump(b));
  // The mask leaves the permission bits alone: the user's file is 0600 and its folder 0700,
  // whatever the copied file had.
  EXPECT_EQ(fs::status(a).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(a.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(Builder, BadSourcesFailNamingFileAndLine) {
  struct Case {
    const char* file;
    const char* text;
    const char* expected;  // in the message after the file name
  } cases[] = {
      {"seed/FLAT_END_MILL.csv", "Name,Colour\nx,red\n",
       "FLAT_END_MILL.csv:1: unknown column \"Colour\""},
      {"seed/FLAT_END_MILL.csv", "Name,Diameter\nx,1\ny,ten\n",
       "FLAT_END_MILL.csv:3: Diameter: \"ten\" is not a number"},
      {"seed/FLAT_END_MILL.csv", "Name,Material\nx,Unobtainium\n",
       "FLAT_END_MILL.csv:2: Material: \"Unobtainium\" names no row"},
      {"seed/COATING.csv", "ID,Name\n1,A\n1,B\n", "COATING.csv:3: duplicate key"},
      {"seed/FLAT_END_MILL.csv", "Name,Flutes_#\nx,70000\n",
       "FLAT_END_MILL.csv:2: Flutes_#: 70000 is out of range"},
      {"seed/NO_SUCH.csv", "A\n1\n", "NO_SUCH.csv: no table is named NO_SUCH"},
  };
  for (const auto& c : cases) {
    TempDir tmp;
    fs::path src = MakeFixtureSources(tmp.path / "src");
    WriteAll(src / c.file, c.text);
    fs::path out = tmp.path / "out" / "tools.db";
    std::string e = ErrorOf([&] { BuildToolDatabase(src, out); });
    EXPECT_NE(e.find(c.expected), std::string::npos) << e;
    EXPECT_FALSE(fs::exists(out));
    // No temporary file may remain either. is_empty throws for a folder that does not exist, so
    // this also needs the builder to have created it.
    EXPECT_TRUE(fs::is_empty(out.parent_path()));
  }
  TempDir tmp;
  fs::path src = MakeFixtureSources(tmp.path / "src");
  // This fault is in the column definitions, not in a seed: a DRILL column with a type the builder
  // does not know.
  WriteAll(src / "fields.csv", ReadAll(src / "fields.csv") + "DRILL,7,Bits,DATETIME,,,\n");
  EXPECT_NE(ErrorOf([&] { BuildToolDatabase(src, tmp.path / "x.db"); }).find("DATETIME is not one"),
            std::string::npos);
}

}  // namespace
}  // namespace nctooldb::testing
