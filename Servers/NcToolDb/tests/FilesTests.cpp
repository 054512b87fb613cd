// Files: opening and refusing files, versions and upgrades, two programs at once, a full
// disk, and the tool record files.
#include <sys/wait.h>
#include <unistd.h>

#include "Builder.h"
#include "ToolDbFixture.h"

namespace nctooldb::testing {
namespace {

// ---- Opening -----------------------------------------------------------------------------

TEST_F(ToolDbTest, SetMdbFileKeepsTheFirstFileAndRefusesASecond) {
  // The fixture's server already has this file open, so naming it again must pass, while a second
  // file is refused with both paths in the message.
  fs::path user = paths_.UserFile();
  EXPECT_NO_THROW(db_->SetMdbFile(user.string()));
  fs::path other = tmp_.path / "other.db";
  fs::copy_file(user, other);
  std::string e = ErrorOf([&] { db_->SetMdbFile(other.string()); });
  EXPECT_NE(e.find(user.string()), std::string::npos);
  EXPECT_NE(e.find(other.string()), std::string::npos);
  EXPECT_EQ(db_->OpenFile(), fs::weakly_canonical(user));
  // Naming the shipped file opens the user's database in its place.
  auto fresh = NewServer();
  BuildToolDatabase(paths_.camTools, paths_.ShippedFile());
  // The server reports the user's file although the shipped one was named, so later writes do not
  // reach the shipped file.
  fresh->SetMdbFile(paths_.ShippedFile().string());
  EXPECT_EQ(fresh->OpenFile(), fs::weakly_canonical(user));
}

TEST(ToolDbFiles, DamagedForeignOrUnreadableFilesFailAndStayAsTheyWere) {
  TempDir tmp;
  fs::path src = MakeFixtureSources(tmp.path / "src");
  fs::path good = tmp.path / "good.db";
  BuildToolDatabase(src, good);
  std::string bytes = ReadAll(good);
  // noise.db keeps its length and its first 8192 bytes and has the next 4096 overwritten. Its file
  // header is intact, so the damage shows only when the content is checked.
  struct Case {
    const char* name;
    std::string content;
    const char* reason;
  } cases[] = {
      {"empty.db", "", "is empty"},
      {"truncated.db", bytes.substr(0, bytes.size() / 3), "damaged"},
      {"text.db", "this is not a database\n", "not a tool database"},
      {"noise.db", bytes.substr(0, 8192) + std::string(4096, '\x5a') + bytes.substr(12288),
       "damaged"},
  };
  for (const auto& c : cases) {
    fs::path f = tmp.path / c.name;
    WriteAll(f, c.content);
    // A new server for each case, because a server stays with the first file it has opened.
    NcToolDbObj db(PathsIn(tmp.path, src));
    std::string e = ErrorOf([&] { db.SetMdbFile(f.string()); });
    EXPECT_NE(e.find(f.string()), std::string::npos) << c.name << ": " << e;
    EXPECT_NE(e.find(c.reason), std::string::npos) << c.name << ": " << e;
    // The bytes are compared after the refusal: looking at a file must not repair, fill or convert
    // it. empty.db must still be empty, for instance.
    EXPECT_EQ(ReadAll(f), c.content) << c.name;
    EXPECT_NE(CheckToolDatabase(f), "ok");
  }
  fs::create_directory(tmp.path / "folder.db");
  // This one server is given three bad paths in turn. Each gives its own reason, which shows that
  // a refused file is not kept as the server's first file.
  NcToolDbObj db(PathsIn(tmp.path, src));
  EXPECT_NE(ErrorOf([&] { db.SetMdbFile((tmp.path / "folder.db").string()); }).find("is a folder"),
            std::string::npos);
  // Root can read a file without any permissions, so the case would not fail for that user.
  if (::geteuid() != 0) {
    fs::path locked = tmp.path / "locked.db";
    fs::copy_file(good, locked);
    fs::permissions(locked, fs::perms::none);
    EXPECT_NE(ErrorOf([&] { db.SetMdbFile(locked.string()); }).find("cannot be read"),
              std::string::npos);
    fs::permissions(locked, fs::perms::owner_all);
  }
  // A missing cutting-data table fails the open, naming the table.
  fs::path partial = tmp.path / "partial.db";
  fs::copy_file(good, partial);
  {
    Connection c(partial, OpenMode::ReadWrite);
    // The result is still a sound SQLite file, so the refusal has to come from the check of its
    // tables and views. The inner block closes the connection before the server opens the file.
    c.Exec("DROP VIEW Q_T33");
  }
  EXPECT_NE(ErrorOf([&] { db.SetMdbFile(partial.string()); }).find("Q_T33"), std::string::npos);
}

// A file with the meta table but without TOOL_TYPES is refused before anything is written to
// it: not its journal mode, not the reference data, though the shipped data are newer.
TEST(ToolDbFiles, ARefusedDatabaseKeepsEveryByte) {
  TempDir tmp;
  fs::path src = MakeFixtureSources(tmp.path / "src");
  fs::path refused = tmp.path / "refused.db";
  BuildToolDatabase(src, refused);
  {
    Connection c(refused, OpenMode::ReadWrite);
    c.Exec("DROP VIEW TOOL_TYPES");
    c.Exec("UPDATE KCAM_META SET Value = '1' WHERE Key = 'data_version'");
  }
  auto paths = PathsIn(tmp.path, src);
  BuildToolDatabase(src, paths.ShippedFile());
  // The first round opens the file at the current schema version, where only newer reference data
  // are waiting; the second sets it one version back, so that an upgrade is due as well. Neither
  // may begin before the missing view is noticed.
  for (int version : {paths.schemaVersion, paths.schemaVersion - 1}) {
    SCOPED_TRACE(version);
    if (version < 1) continue;  // no older version to upgrade from
    if (version < paths.schemaVersion) {
      Connection c(refused, OpenMode::ReadWrite);
      c.Exec("UPDATE KCAM_META SET Value = '" + std::to_string(version) +
             "' WHERE Key = 'schema_version'");
    }
    // Read after the connection above has closed, so the version set by the test is part of the
    // expected bytes.
    const std::string bytes = ReadAll(refused);
    NcToolDbObj db(paths);
    const std::string e = ErrorOf([&] { db.SetMdbFile(refused.string()); });
    EXPECT_NE(e.find("TOOL_TYPES"), std::string::npos) << e;
    EXPECT_EQ(ReadAll(refused), bytes);
    // A switch to write-ahead logging would show as a file of this name beside the database.
    EXPECT_FALSE(fs::exists(refused.string() + "-wal"));
  }
}

// ---- Versions ----------------------------------------------------------------------------

void SetVersion(const fs::path& file, int v) {
  Connection c(file, OpenMode::ReadWrite);
  c.Exec("UPDATE KCAM_META SET Value = '" + std::to_string(v) + "' WHERE Key = 'schema_version'");
  c.Exec("PRAGMA user_version = " + std::to_string(v));
}

TEST_F(ToolDbTest, AnOlderDatabaseIsUpgradedKeepingItsTools) {
  int32_t id = Add("FLAT_END_MILL", {"Name", "Diameter"}, {Variant("mine"), Variant(7.0)});
  // Closes the fixture's server, so that the file is not in use when the next one upgrades it.
  db_.reset();
  fs::path user = paths_.UserFile();
  ToolDbPaths next = paths_;
  // Pretends that the program is one schema version ahead. The step is found by the number it
  // leads to: going from version N to N + 1 runs the file "N+1.sql", with the number filled in.
  next.schemaVersion = kSchemaVersion + 1;
  fs::create_directories(next.migrations);
  // The script adds the column and also its row in KCAM_FIELDS, where columns are described to the
  // server; the test then reads Shank through the server like any other property.
  WriteAll(
      next.migrations / (std::to_string(next.schemaVersion) + ".sql"),
      "ALTER TABLE FLAT_END_MILL ADD COLUMN Shank REAL DEFAULT 6;\n"
      "INSERT INTO KCAM_FIELDS VALUES ('FLAT_END_MILL', 11, 'Shank', 'DOUBLE', '6', NULL, NULL);\n"
      "CREATE TABLE HOLDER (ID INTEGER PRIMARY KEY, Name TEXT) STRICT;\n");
  NcToolDbObj upgraded(next);
  upgraded.OpenDefaultDataBase();
  Variant n, v;
  upgraded.GetToolProps("FLAT_END_MILL", id, n, v);
  EXPECT_EQ(Field(n, v, "Name"), Variant("mine"));
  // The tool was added before the column existed, so its 6.0 comes from the column's default.
  EXPECT_EQ(Field(n, v, "Shank"), Variant(6.0));
  // The copy from before the upgrade lies beside the user's file, named after the old version: the
  // file name followed by ".v", that number and ".bak".
  fs::path backup = user;
  backup += ".v" + std::to_string(kSchemaVersion) + ".bak";
  EXPECT_TRUE(fs::exists(backup));
  EXPECT_EQ(CheckToolDatabase(backup), "ok");
}

TEST_F(ToolDbTest, AFailingUpgradeLeavesTheFileAsItWas) {
  db_.reset();
  fs::path user = paths_.UserFile();
  {
    Connection c(user, OpenMode::ReadWrite);
    // Moves everything from the write-ahead log into the main file and empties the log. Without
    // this, comparing the main file's bytes could miss or misplace earlier changes.
    c.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  std::string before = ReadAll(user);
  ToolDbPaths next = paths_;
  next.schemaVersion = kSchemaVersion + 1;
  fs::create_directories(next.migrations);
  // The first statement succeeds and the second names a table that does not exist, so the test
  // shows that a step already done is undone too.
  WriteAll(next.migrations / (std::to_string(next.schemaVersion) + ".sql"),
           "ALTER TABLE FLAT_END_MILL ADD COLUMN Shank REAL;\nALTER TABLE NO_TABLE ADD COLUMN X "
           "REAL;\n");
  NcToolDbObj failing(next);
  std::string e = ErrorOf([&] { failing.OpenDefaultDataBase(); });
  EXPECT_NE(e.find("undone"), std::string::npos) << e;
  EXPECT_EQ(ReadAll(user), before);
}

TEST_F(ToolDbTest, ANewerDatabaseOpensReadOnly) {
  db_.reset();
  // A version five ahead cannot be upgraded or understood in full, so the server still reads tools
  // but refuses to add one, giving the reason.
  SetVersion(paths_.UserFile(), kSchemaVersion + 5);
  auto db = NewServer();
  db->OpenDefaultDataBase();
  EXPECT_TRUE(db->IsReadOnly());
  Variant n, v;
  db->GetFirstTool("FLAT_END_MILL", n, v);
  EXPECT_TRUE(v.IsArray());
  int32_t id = 0;
  std::string e = ErrorOf([&] {
    db->AddNewRecord("DRILL", Texts({"Name"}), Variant(std::vector<Variant>{Variant("x")}), id);
  });
  EXPECT_NE(e.find("made by a newer Kelvor CAM; opened read-only"), std::string::npos);
}

TEST_F(ToolDbTest, NewerReferenceDataAreTakenKeepingTheUsersTools) {
  // The tool is given the material under its old name, "Carbide"; the new reference data rename
  // that entry.
  int32_t id = Add("FLAT_END_MILL", {"Name", "Material"}, {Variant("mine"), Variant("Carbide")});
  db_.reset();
  // Version 2 of the shipped data: a lookup renamed, a material and a tool kind added.
  fs::path src = paths_.camTools;
  // The higher data_version tells the server that the reference data are newer; the schema version
  // stays the same throughout this test.
  WriteAll(src / "seed" / "KCAM_META.csv", "Key,Value\ndata_version,2\n");
  WriteAll(src / "seed" / "TOOL_MATERIAL.csv", "ID,Name\n1,HSS\n2,Solid carbide\n3,Cermet\n");
  // The shipped tool has to use the new name as well, since a seed value that names no row of its
  // lookup fails the build.
  WriteAll(src / "seed" / "FLAT_END_MILL.csv", "Name,Material\nshipped,Solid carbide\n");
  WriteAll(src / "seed" / "STOCK_MATERIAL.csv",
           ReadAll(src / "seed" / "STOCK_MATERIAL.csv") + "5,Brass,Cu,90,60,150\n");
  WriteAll(src / "seed" / "TOOL_TYPES_BASE.csv",
           ReadAll(src / "seed" / "TOOL_TYPES_BASE.csv") +
               "5,Q_REAMER,Reamer,Straight Reamer,,,,R%Diameter%,Reaming,,0\n");
  // A new kind of tool takes three parts: its row among the tool types above, its columns here and
  // its seed file below. The last line also gives the existing DRILL table a further column with
  // the default 2.
  WriteAll(src / "fields.csv",
           ReadAll(src / "fields.csv") +
               "REAMER,1,ID,LONG,,,\nREAMER,2,Name,TEXT,,,\nREAMER,3,Diameter,DOUBLE,8,,\n"
               "DRILL,7,Flutes_#,SHORT,2,,\n");
  WriteAll(src / "seed" / "REAMER.csv", "Name,Diameter\nR8,8\n");
  auto db = NewServer();
  db->OpenDefaultDataBase();
  Variant n, v;
  db->GetToolProps("FLAT_END_MILL", id, n, v);
  EXPECT_EQ(Field(n, v, "Name"), Variant("mine"));
  // The user's tool shows the new name, so it is tied to the lookup's row and not to the text it
  // was added with.
  EXPECT_EQ(Field(n, v, "Material"), Variant("Solid carbide"));
  Variant sn, sv;
  db->GetStockMaterialByName("Brass", sn, sv);
  EXPECT_EQ(Field(sn, sv, "DispType"), Variant("Brass"));
  Variant rn, rv;
  db->GetFirstTool("REAMER", rn, rv);
  EXPECT_EQ(Field(rn, rv, "Name"), Variant("R8"));
  Variant dn, dv;
  db->GetFirstTool("DRILL", dn, dv);
  // The drill was there before the column, so it shows the default, as a 16-bit integer because
  // the column is SHORT.
  EXPECT_EQ(Field(dn, dv, "Flutes_#"), Variant(int16_t{2}));
  fs::path backup = paths_.UserFile();
  // The backup's name carries the unchanged schema version and the old data version, here
  // "-data1", which keeps it apart from the backup of a schema upgrade.
  backup += ".v" + std::to_string(kSchemaVersion) + "-data1.bak";
  EXPECT_TRUE(fs::exists(backup));
}

// ---- Two programs ------------------------------------------------------------------------

TEST_F(ToolDbTest, ASecondProgramsWritesAreSeenWithoutLockErrors) {
  constexpr int kTools = 1000;
  pid_t child = ::fork();
  if (child == 0) {
    int rc = 0;
    try {
      // The child opens a server of its own: an SQLite connection must not be used across a fork,
      // so it leaves the parent's db_ alone. It ends through _exit, which runs neither the
      // fixture's clean-up nor the rest of the tests.
      NcToolDbObj writer(paths_);
      writer.OpenDefaultDataBase();
      for (int i = 0; i < kTools; ++i) {
        int32_t id = 0;
        writer.AddNewRecord("DRILL", Texts({"Name"}),
                            Variant(std::vector<Variant>{Variant("w" + std::to_string(i))}), id);
      }
    } catch (...) {
      rc = 1;
    }
    ::_exit(rc);
  }
  int seen = 0, status = 0;
  std::string failure;
  // The goal is 1001 rows: the fixture's one drill and the 1000 written by the child. The limit of
  // 400 rounds ends the loop even if the child is slow; the count after waitpid is the one that
  // must be exact.
  for (int round = 0; round < 400 && seen < kTools + 1; ++round) {
    try {
      seen = static_cast<int>(AllRows("DRILL").size());
      db_->IsToolNameUnique("DRILL", "w5");
    } catch (const com::ComError& e) {
      // The error is kept and judged after the child has been waited for, so a failure here leaves
      // no process behind.
      failure = e.Description();
      break;
    }
  }
  ::waitpid(child, &status, 0);
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(AllRows("DRILL").size(), static_cast<size_t>(kTools + 1));
}

TEST_F(ToolDbTest, ALockHeldTooLongFailsTheWriteWhichThenSucceeds) {
  // The other writer holds its lock until told to let go, so a slow machine cannot end the
  // wait early and make the write succeed.
  int held[2], release[2];
  // Two pipes order the processes: through held the child says that it has the lock, through
  // release the parent lets it go.
  ASSERT_EQ(::pipe(held), 0);
  ASSERT_EQ(::pipe(release), 0);
  pid_t child = ::fork();
  if (child == 0) {
    Connection c(paths_.UserFile(), OpenMode::ReadWrite);
    // BEGIN IMMEDIATE takes the write lock at once, without any change to the file; a plain BEGIN
    // would wait for the first write.
    c.Exec("BEGIN IMMEDIATE");
    char go = 1;
    (void)!::write(held[1], &go, 1);
    (void)!::read(release[0], &go, 1);
    c.Exec("ROLLBACK");
    ::_exit(0);
  }
  // The read below blocks until the child has written its byte, so the parent's Add cannot run
  // before the lock is held.
  char got = 0;
  (void)!::read(held[0], &got, 1);
  // Reading works while the other program holds the write lock; only the Add below runs into it.
  size_t before = AllRows("DRILL").size();
  std::string e = ErrorOf([&] { Add("DRILL", {"Name"}, {Variant("blocked")}); });
  EXPECT_NE(e.find("is busy (another program is writing)"), std::string::npos) << e;
  (void)!::write(release[1], &got, 1);
  // The child has rolled back and ended once waitpid returns, so the second Add cannot meet a lock
  // that is still held. It uses the same server, which must have recovered from the failed write.
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(AllRows("DRILL").size(), before);
  EXPECT_GT(Add("DRILL", {"Name"}, {Variant("free")}), 0);
  for (int fd : {held[0], held[1], release[0], release[1]}) ::close(fd);
}

// ---- A full disk -------------------------------------------------------------------------

TEST_F(ToolDbTest, AFullDiskFailsAnAddAndLeavesTheTable) {
  // The page limit belongs to a connection and not to the file, so it has to be set on the
  // server's own one.
  Connection& c = db_->Database();
  auto pages = std::get<int64_t>(c.Scalar("PRAGMA page_count"));
  // Leaves room for two more pages. The name of 1 << 20, or 1,048,576, characters needs more than
  // that, as an SQLite page has at most 65,536 bytes.
  c.Exec("PRAGMA max_page_count = " + std::to_string(pages + 2));
  size_t before = AllRows("DRILL").size();
  std::string e = ErrorOf([&] { Add("DRILL", {"Name"}, {Variant(std::string(1 << 20, 'x'))}); });
  EXPECT_NE(e.find("cannot be written: no space is left on the disk"), std::string::npos) << e;
  EXPECT_EQ(AllRows("DRILL").size(), before);
  // A short name fits into the two pages left, provided that the failed add has given back what it
  // took.
  EXPECT_GT(Add("DRILL", {"Name"}, {Variant("small")}), 0);
}

// ---- Tool record files -------------------------------------------------------------------

TEST_F(ToolDbTest, ExportWritesTheHeaderAndColumnLine) {
  fs::path file = tmp_.path / "fem.tdb";
  db_->ExportToolRecordsToFile("FLAT_END_MILL", file.string(), 0);
  std::string text = ReadAll(file);
  // The key, IsFavorite and the AUX_ columns are left out; a NULL name is an empty token.
  EXPECT_EQ(text.substr(0, text.find("\"Alpha\"")),
            "WFC_tool_table_version=1.0\r\nWFC_tool_table_name=FLAT_END_MILL\r\n"
            "WFC_table_export_type=WFC_exported_by_"
            "table\r\n\"Name\"\t\"ToolUnit\"\t\"Comment\"\t\"Material\"\t"
            "\"Coating\"\t\"Diameter\"\t\"Flutes_#\"\t\"Center_Cutting\"\t\r\n"
            "\"\"\t\"mm\"\t\"\"\t\"HSS\"\t\"Uncoated\"\t\"10.000000\"\t\"4\"\t\"TRUE\"\t\r\n");
  EXPECT_FALSE(
      ErrorOf([&] { db_->ExportToolRecordsToFile("FLAT_END_MILL", "relative.tdb", 0); }).empty());
}

TEST_F(ToolDbTest, ExportAndImportRoundTripExactly) {
  // Holds each character that the export has to escape: quote, tab, carriage return, line feed,
  // vertical tab and backslash.
  std::string odd = "q\"t\tc\rl\nv\vb\\e";
  // 0.0234375 has seven decimals, so six would change it; the round trip fails if the number is
  // written with "%f" alone.
  Add("FLAT_END_MILL", {"Name", "Comment", "Diameter"},
      {Variant("odd"), Variant(odd), Variant(0.0234375)});
  fs::path file = tmp_.path / "fem.tdb";
  db_->ExportToolRecordsToFile("FLAT_END_MILL", file.string(), 0);
  // Into a second database whose table is empty.
  TempDir other;
  NcToolDbObj second(PathsIn(other.path, paths_.camTools));
  second.OpenDefaultDataBase();
  // The second database starts with the shipped tools, which would make most lines duplicates. The
  // first tool is deleted again and again until GetFirstTool gives no array.
  for (;;) {
    Variant n, v;
    second.GetFirstTool("FLAT_END_MILL", n, v);
    if (!v.IsArray()) break;
    second.DeleteTool("FLAT_END_MILL", Field(n, v, "FLAT_END_MILL.ID").ToI4());
  }
  ImportReport r = second.ImportToolRecordsFromFile(file.string(), 0);
  EXPECT_EQ(r.added, 5);
  EXPECT_EQ(r.duplicates, 0);
  auto strip = [](std::vector<Variant> rows) {
    // The key is not exported, so the second database numbers its rows itself; index 0 is cleared
    // on both sides before they are compared.
    for (auto& r : rows) r.ArrayRef()[0] = Variant();  // IDs differ
    return rows;
  };
  auto mine = AllRows("FLAT_END_MILL");
  std::vector<Variant> theirs;
  {
    Variant n, v;
    second.GetFirstTool("FLAT_END_MILL", n, v);
    while (v.IsArray()) {
      theirs.push_back(v);
      // v is emptied before each call, so the loop ends when GetNextTool puts no further row into
      // it.
      v = Variant();
      second.GetNextTool("FLAT_END_MILL", v);
    }
  }
  // The first row's empty name was filled by GetFirstTool on both sides alike.
  EXPECT_EQ(strip(mine), strip(theirs));
  // Importing the same file again adds nothing: every line is a duplicate.
  ImportReport again = second.ImportToolRecordsFromFile(file.string(), 0);
  EXPECT_EQ(again.added, 0);
  // Now the five rows are in the table before the import starts, so they are found through the
  // copy made from its view.
  EXPECT_EQ(again.duplicates, 5);
}

TEST_F(ToolDbTest, ImportReportsBadLinesAndRefusesForeignFiles) {
  const std::string head =
      "WFC_tool_table_version=1.0\r\nWFC_tool_table_name=DRILL\r\nWFC_table_export_type=WFC_"
      "exported_by_table\r\n";
  fs::path file = tmp_.path / "in.tdb";
  WriteAll(file, head +
                     "\"Name\"\t\"Diameter\"\t\r\n\"a\"\t\"3."
                     "5\"\t\r\n\"b\"\t\r\n\"c\"\t\"abc\"\t\r\n\"D5\"\t\"5\"\t\r\n"
                     "\"\"\t\"\"\t\r\n");
  ImportReport r = db_->ImportToolRecordsFromFile(file.string(), 0);
  EXPECT_EQ(r.added, 2);       // "a" and the empty line of NULLs
  EXPECT_EQ(r.duplicates, 1);  // D5 is there already
  ASSERT_EQ(r.skipped.size(), 2u);
  EXPECT_EQ(r.skipped[0].first, 6);
  EXPECT_EQ(r.skipped[1].first, 7);
  EXPECT_NE(r.skipped[1].second.find("abc"), std::string::npos);
  // An empty token matches NULL: the NULL row is now a duplicate.
  WriteAll(file, head + "\"Name\"\t\"Diameter\"\t\r\n\"\"\t\"\"\t\r\n");
  EXPECT_EQ(db_->ImportToolRecordsFromFile(file.string(), 0).duplicates, 1);
  // "True" is not "TRUE": it imports as false.
  WriteAll(file, head + "\"Name\"\t\r\n");
  const std::string femHead =
      "WFC_tool_table_version=1.0\r\nWFC_tool_table_name=FLAT_END_MILL\r\nWFC_table_export_type="
      "WFC_exported_by_table\r\n";
  WriteAll(
      file,
      femHead + "\"Name\"\t\"Center_Cutting\"\t\r\n\"t1\"\t\"True\"\t\r\n\"t2\"\t\"TRUE\"\t\r\n");
  db_->ImportToolRecordsFromFile(file.string(), 0);
  // The pattern finds t1 and t2 but none of the other tools, and the order by Name makes rows[0]
  // the one imported with "True".
  db_->SetTabFilter("FLAT_END_MILL", "Name LIKE 't?'", "Name");
  auto rows = AllRows("FLAT_END_MILL");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].ArrayRef()[9], Variant(false));
  EXPECT_EQ(rows[1].ArrayRef()[9], Variant(true));
  // 1.1 is refused as well as 2.0: a higher minor version is not read as if it were 1.0. The
  // message has to name the version found.
  for (const char* version : {"1.1", "2.0"}) {
    WriteAll(file, std::string("WFC_tool_table_version=") + version +
                       "\r\nWFC_tool_table_name=DRILL\r\nWFC_table_export_type=WFC_exported_by_"
                       "table\r\n\"Name\"\t\r\n\"z\"\t\r\n");
    EXPECT_NE(ErrorOf([&] { db_->ImportToolRecordsFromFile(file.string(), 0); }).find(version),
              std::string::npos);
  }
  WriteAll(file, head + "\"Name\"\t\"Colour\"\t\r\n\"z\"\t\"red\"\t\r\n");
  EXPECT_NE(ErrorOf([&] { db_->ImportToolRecordsFromFile(file.string(), 0); }).find("Colour"),
            std::string::npos);
  // The unknown column refuses the file as a whole, so "z" was not added with its one good value.
  EXPECT_TRUE(db_->IsToolNameUnique("DRILL", "z"));
  // A file in Windows-1252.
  WriteAll(file, head + "\"Name\"\t\r\n\"Fr\xe4ser\"\t\r\n");
  db_->ImportToolRecordsFromFile(file.string(), 0);
  EXPECT_FALSE(db_->IsToolNameUnique("DRILL", "Fr\xc3\xa4ser"));
}

}  // namespace
}  // namespace nctooldb::testing
