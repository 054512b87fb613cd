// The shipped database: its content serves the store's tool kinds, the bridge's field
// names and the calculator's tables; the job store lists its materials; kcam tooldb.
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <set>

#include "Application.h"
#include "Builder.h"
#include "CAMProps.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "RunProgram.h"
#include "ToolDbFixture.h"

namespace nctooldb::testing {
namespace {

// Gives each test its own copy of the shipped database in a temporary folder, with an object
// already opened on it. The members are destroyed in reverse order, so `db_` goes before `tmp_`,
// and the folder is not removed under an object still using it. Keep `tmp_` first.
class Shipped : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::path tools = tmp_.path / "cam" / "TOOLS";
    fs::create_directories(tools);
    fs::copy_file(KCAM_SHIPPED_TOOLS_DB, tools / "tools.db");
    // Everyone's write permission is taken away, so the object has to work with a shipped file it
    // is not meant to change.
    fs::permissions(tools / "tools.db", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The bytes are kept from before the object is created, so any later change to the file will
    // show.
    shippedBytes_ = ReadAll(tools / "tools.db");
    paths_ = PathsIn(tmp_.path, tools);
    db_ = std::make_shared<NcToolDbObj>(paths_);
    db_->OpenDefaultDataBase();
  }
  // The type list is flat with three texts for each tool, so the tables stand at indexes 2, 5, 8
  // and so on.
  std::vector<std::string> Tables() {
    Variant types;
    db_->GetToolTypes(types);
    std::vector<std::string> out;
    for (size_t i = 2; i < types.ArrayRef().size(); i += 3)
      out.push_back(types.ArrayRef()[i].StringRef());
    return out;
  }
  TempDir tmp_;
  ToolDbPaths paths_;
  std::shared_ptr<NcToolDbObj> db_;
  std::string shippedBytes_;
};

TEST_F(Shipped, TheShippedFileIsNeverWritten) {
  // Naming the shipped file works on the user's copy.
  auto other = std::make_shared<NcToolDbObj>(paths_);
  other->SetMdbFile(paths_.ShippedFile().string());
  // The path handed back is that of the user's file, although the shipped one was named. The
  // expected path is made canonical, since a temporary folder may be reached through a symbolic
  // link.
  EXPECT_EQ(other->OpenFile(), fs::weakly_canonical(paths_.UserFile()));
  int32_t id = 0;
  other->AddNewRecord("DRILL", Texts({"Name"}), Variant(std::vector<Variant>{Variant("user drill")}), id);
  // Both objects are released before the files are compared, so nothing they would still write on
  // closing can be missed.
  other.reset();
  db_.reset();
  EXPECT_EQ(ReadAll(paths_.ShippedFile()), shippedBytes_);
  // A file with this ending is the write-ahead log of SQLite. One beside the shipped database
  // would mean that it had been opened for writing.
  EXPECT_FALSE(fs::exists(paths_.ShippedFile().string() + "-wal"));
}

// Every operation word of the store with its tool kinds.
std::set<std::string> StoreToolKinds() {
  std::set<std::string> kinds;
  for (const auto& row : camprops::OperationTypes())
    if (auto k = camprops::ToolKindsFor(row.operationType)) kinds.insert(k->begin(), k->end());
  // These words are asked for by hand, in addition to those in the operation table.
  for (const char* op :
       {"TappingHead", "LathePartOff", "LatheThread", "LatheDrilling", "Groove", "Turning"})
    if (auto k = camprops::ToolKindsFor(op)) kinds.insert(k->begin(), k->end());
  return kinds;
}

TEST_F(Shipped, EveryToolKindIsOneTheStoreKnowsAndHasItsView) {
  auto kinds = StoreToolKinds();
  Variant types;
  db_->GetToolTypes(types);
  const auto& t = types.ArrayRef();
  // At least 26 tools of three texts each. Without this check an empty list would pass, as the
  // loop below would not run.
  ASSERT_GE(t.size(), 3u * 26);
  for (size_t i = 0; i < t.size(); i += 3) {
    // The second text of each triple, the subtype, is the word that must match a tool kind of the
    // store exactly.
    EXPECT_TRUE(kinds.count(t[i + 1].StringRef())) << t[i + 1].StringRef();
    Variant names, values;
    db_->GetFirstTool(t[i + 2].StringRef(), names, values);
    // The check must stop the test here, because the next line indexes the names, and they are an
    // array only when the table has a tool.
    ASSERT_TRUE(names.IsArray()) << t[i + 2].StringRef() << " has no tools";
    EXPECT_EQ(names.ArrayRef()[0], Variant(t[i + 2].StringRef() + ".ID"));
    // Only an Empty value fails, which is what a missing column gives. A Null passes, so a tool
    // may leave a comment or coating unset.
    for (const char* common : {"Name", "ToolUnit", "IsFavorite", "Comment", "Material", "Coating"})
      EXPECT_FALSE(Field(names, values, common).IsEmpty()) << t[i + 2].StringRef() << " " << common;
    // Tapping heads are exempt from the rule that each table names a primary operation.
    if (t[i + 2].StringRef() != "TAPPING_HEAD") {
      std::string op;
      db_->GetPrimaryOpByTable(t[i + 2].StringRef(), op);
      EXPECT_FALSE(op.empty()) << t[i + 2].StringRef();
    }
  }
}

TEST_F(Shipped, TheBridgesFieldsExistWithTheTypesItExpects) {
  // Field name -> the automation type the bridge and the dialogs rely on (8 text, 5 double,
  // 2 short, 11 boolean).
  const std::pair<const char*, uint16_t> fields[] = {{"ToolUnit", 8},
                                                     {"Material", 8},
                                                     {"Coating", 8},
                                                     {"Diameter", 5},
                                                     {"Cut_Diameter", 5},
                                                     {"Cutter_Diameter", 5},
                                                     {"Flute_Length", 5},
                                                     {"Cut_Width", 5},
                                                     {"Cutter_Width", 5},
                                                     {"Cutter_Len", 5},
                                                     {"Angle", 5},
                                                     {"Point", 5},
                                                     {"TipAngle", 5},
                                                     {"Degree_Of_Taper", 5},
                                                     {"Flutes_#", 2},
                                                     {"Teeth_#", 2},
                                                     {"Comment", 8},
                                                     {"Pitch", 5},
                                                     {"Pilot_Diameter", 5},
                                                     {"Pilot_Length", 5},
                                                     {"Corner_Radius", 5},
                                                     {"TipRadius", 5},
                                                     {"Radius", 5},
                                                     {"Large_Diameter", 5},
                                                     {"Small_Diameter", 5},
                                                     {"Small_End_Diameter", 5},
                                                     {"Center_Cutting", 11},
                                                     {"Approach_Height", 5},
                                                     {"Retraction_Height", 5},
                                                     {"Extra_Depth", 5},
                                                     {"Retraction_Ratio", 5},
                                                     {"TappingHead", 8},
                                                     {"FrontAngle", 5},
                                                     {"InscribedCircle", 5},
                                                     {"Length", 5},
                                                     {"HeadLength", 5},
                                                     {"Height", 5},
                                                     {"Width", 5},
                                                     {"Touch_X_Offset", 5},
                                                     {"Touch_Z_Offset", 5},
                                                     {"InsertType", 8},
                                                     {"Hand", 8},
                                                     {"IsSide", 11},
                                                     {"IsCutoff", 11},
                                                     {"TipToBack", 5},
                                                     {"Finish", 8},
                                                     {"Rotation", 8},
                                                     {"Max_Pitch", 5},
                                                     {"Min_Pitch", 5}};
  // Guards the table itself: an entry lost or added in editing is noticed here.
  ASSERT_EQ(std::size(fields), 49u);
  for (const auto& [name, vt] : fields) {
    // A field need not be in every table, but at least one must have it, and each table that has
    // it must give the same type. A name found nowhere fails after the inner loop.
    bool found = false;
    for (const auto& table : Tables()) {
      uint16_t type = 0;
      try {
        db_->GetFieldType(table, name, type);
      } catch (const com::ComError&) {
        // GetFieldType throws for a table without the field, which is the normal case here, so the
        // search goes on with the next table.
        continue;
      }
      found = true;
      EXPECT_EQ(type, vt) << table << "." << name;
    }
    EXPECT_TRUE(found) << name;
  }
}

TEST_F(Shipped, MaterialsHaveCuttingDataAndSources) {
  // Both names contain a comma, so they must be found as whole names and not be split or treated
  // as a list.
  for (const char* name :
       {"Free-machining stainless steels, Austenitic", "Stainless steels, Martensitic"}) {
    Variant n, v;
    db_->GetStockMaterialByName(name, n, v);
    EXPECT_EQ(Field(n, v, "DispType"), Variant(name));
  }
  // Columns that must hold a positive number for each material at its default hardness. A zero or
  // a missing value would leave a calculation without a speed or feed.
  const char* ops[] = {"HSS_Mill_Speed",       "HSS_Drill_Speed",       "HSS_Reamer_Speed",
                       "HSS_Turning_Speed",    "Carbide_Mill_Speed",    "Carbide_Drill_Speed",
                       "Carbide_Reamer_Speed", "Carbide_Turning_Speed", "HSS_End_Feed",
                       "HSS_Face_Feed",        "HSS_Slit_Feed",         "Threading_Speed0",
                       "Threading_Speed3"};
  Variant names, row;
  db_->GetFirstStockMaterial(names, row);
  int count = 0;
  // The loop ends when the row is no longer an array. This also covers an empty table, for which
  // the count stays 0 and fails the lower bound below.
  while (row.IsArray()) {
    ++count;
    std::string material = Field(names, row, "DispType").ToString();
    double hb = Field(names, row, "DefaultHB").ToDouble();
    Variant n, v;
    db_->GetRowByMaterialHardness("RECOMMENDED_FS", material, hb, n, v);
    // Stops the test at the first material without a row, since the fields checked next would have
    // nothing to be read from.
    ASSERT_TRUE(v.IsArray()) << material;
    // Getting a row is not proof enough, because the lookup also answers for a hardness outside
    // all ranges with the nearest row it has. Both bounds are therefore checked against the
    // default hardness.
    EXPECT_LE(Field(n, v, "MinHB").ToDouble(), hb) << material;
    EXPECT_GE(Field(n, v, "MaxHB").ToDouble(), hb) << material;
    for (const char* op : ops) EXPECT_GT(Field(n, v, op).ToDouble(), 0) << material << " " << op;
    Variant pn, pv;
    // The same material and hardness must also find a row in this second table, with a positive
    // Kp.
    db_->GetRowByMaterialHardness("T24_27_30_31", material, hb, pn, pv);
    EXPECT_GT(Field(pn, pv, "Kp").ToDouble(), 0) << material;
    // Cleared so that the end of the materials shows as an Empty row and not as the last one
    // again.
    row = Variant();
    db_->GetNextStockMaterial(row);
  }
  EXPECT_GE(count, 15);
  EXPECT_LE(count, 20);
  std::string sources = ReadAll(ShippedSources() / "SOURCES.md");
  // The table name is looked for between backticks, so a longer name that merely contains it does
  // not count.
  for (const char* t : kDataTables)
    EXPECT_NE(sources.find(std::string("`") + t + "`"), std::string::npos) << t;
}

TEST_F(Shipped, TheJobStoreListsTheShippedMaterials) {
  // While `reg` lives, the factory answers both identifiers with the test's own object, so a store
  // that asks for the tool database gets the temporary copy. The lambda holds a shared pointer,
  // which keeps the object alive for as long as the registration does.
  com::ObjectFactory::ScopedRegistration reg(kToolDbProgId, kToolDbClsid,
                                             [db = db_] { return db; });
  jobstore::RegisterNcJobStore();
  auto store =
      com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  host::Application::Instance()->NewDrawing();
  Variant names, lo, hi, def;
  int32_t n = store->GetPartMaterialsList(names, lo, hi, def);
  // The same lower bound as for the materials counted directly in the database, so the store must
  // not lose rows on the way.
  EXPECT_GE(n, 15);
  bool found = false;
  for (const auto& v : names.ArrayRef()) found |= v == Variant("Stainless steels, Martensitic");
  EXPECT_TRUE(found);
}

// ---- kcam tooldb -------------------------------------------------------------------------

struct KcamRun {
  // The exit status of the program. The tests below expect 0 for success and 2 for a refused
  // command.
  int status;
  std::string out, err;
};

// `kcam tooldb` with the words of `args` on the data folder.
KcamRun Kcam(const fs::path& dataDir, const std::string& args) {
  testrun::Options options;
  // Points the program at the test's folder, so that it does not touch the data of whoever runs
  // the tests.
  options.env = {"KCAM_DATA_DIR=" + dataDir.string()};
  const testrun::Result r = testrun::RunLine(KCAM_EXE, "tooldb " + args, options);
  return {r.status, r.out, r.err};
}

// The arguments travel as one line that is split into words again, so a path has to be quoted to
// stay one word if it contains a space.
std::string Quote(const fs::path& p) {
  return testrun::Quote(p.string());
}

TEST(KcamToolDb, CommandsWorkOnATemporaryDataFolder) {
  TempDir tmp;
  fs::path data = tmp.path / "data";
  fs::create_directories(data);
  fs::path built = tmp.path / "built.db";
  EXPECT_EQ(Kcam(data, "build " + Quote(built)).status, 0);
  KcamRun check = Kcam(data, "check " + Quote(built));
  EXPECT_EQ(check.status, 0) << check.err;
  // The data folder is still empty at this point. Listing alone must create the user's database,
  // which is checked two steps further on.
  KcamRun list = Kcam(data, "list");
  EXPECT_EQ(list.status, 0) << list.err;
  // A line of the list holds the table, the type and the subtype, separated by tabs.
  EXPECT_NE(list.out.find("FLAT_END_MILL\tEnd Mill\tFlat End Mill"), std::string::npos);
  EXPECT_TRUE(fs::exists(data / "tools.db"));
  KcamRun taps = Kcam(data, "list TAP");
  EXPECT_NE(taps.out.find("Tap M6x1"), std::string::npos);
  fs::path file = tmp.path / "taps.tdb";
  EXPECT_EQ(Kcam(data, "export TAP " + Quote(file)).status, 0);
  KcamRun imported = Kcam(data, "import " + Quote(file));
  EXPECT_EQ(imported.status, 0) << imported.err;
  // The taps are imported into the very database they came from, so all 20 count as duplicates and
  // none is added. Adding a tap to the shipped data changes this number.
  EXPECT_NE(imported.out.find("TAP: 0 added, 20 duplicate, 0 skipped"), std::string::npos)
      << imported.out;
  KcamRun dumpA = Kcam(data, "dump " + Quote(built));
  Connection shipped(KCAM_SHIPPED_TOOLS_DB, OpenMode::ReadOnly);
  // A database built just now must dump to the same text as the shipped one. If the sources change
  // and the shipped file is not built again, this comparison fails.
  EXPECT_EQ(dumpA.out, DumpDatabase(shipped));
  // In turn: an unknown command, a command without its arguments, a table that does not exist, a
  // path that is no tool database, and no command at all.
  for (const std::string& bad :
       {std::string("frobnicate"), std::string("export"), std::string("list NO_TABLE"),
        "check " + Quote(tmp.path / "stdout.txt"), std::string("")}) {
    KcamRun r = Kcam(data, bad);
    EXPECT_EQ(r.status, 2) << bad;
    // An error is exactly one line, so a script can show or log it whole.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << bad << ": " << r.err;
  }
}


// A tool database that cannot be written is listed, checked, dumped and exported as it is,
// and a write to it is refused naming the file, leaving every byte. Modes bind every user
// but root, so under root the commands run as nobody (setpriv), who owns the folder.
TEST(KcamToolDb, AReadOnlyDatabaseIsListedAndRefusesWrites) {
  const bool root = ::geteuid() == 0;
  // Must agree with the IDs passed to setpriv below: `own` gives the folders to this user, and the
  // commands run as it.
  constexpr uid_t kNobody = 65534;
  if (root && !testrun::OnPath("setpriv")) GTEST_SKIP() << "root without setpriv: modes bind no one";
  TempDir tmp;
  // The other user has to enter this folder and read in it, so it is opened to all for reading but
  // not for writing.
  fs::permissions(tmp.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  auto run = [&](const fs::path& data, const std::string& args) {
    testrun::Options options;
    // The home and configuration folders are also moved below the temporary one, because under
    // root the inherited ones may be closed to the user the command runs as.
    options.env = {"KCAM_DATA_DIR=" + data.string(), "HOME=" + tmp.path.string(),
                   "KCAM_CONFIG_DIR=" + (tmp.path / "config").string()};
    std::vector<std::string> argv = testrun::Words("tooldb " + args);
    argv.insert(argv.begin(), KCAM_EXE);
    // setpriv goes in front of the program, so the line becomes setpriv, its options, "--", then
    // the program and its words. Clearing the groups matters too, or permissions granted to a
    // group of root would still apply.
    if (root)
      argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    const testrun::Result r = testrun::Run(argv, options);
    return KcamRun{r.status, r.out, r.err};
  };
  // Does something only under root. Otherwise whoever runs the tests already owns the folders.
  auto own = [&](const fs::path& p) {
    if (root && ::chown(p.c_str(), kNobody, kNobody) != 0) ADD_FAILURE() << "chown " << p;
  };
  fs::create_directories(tmp.path / "config");
  own(tmp.path / "config");
  fs::path out = tmp.path / "out";
  fs::create_directories(out);
  own(out);
  // An unknown command exits with 2 if the program starts at all. Any other status means that it
  // could not be run as this user, so the test is skipped and does not fail.
  if (root && run(tmp.path, "frobnicate").status != 2)
    GTEST_SKIP() << "nobody cannot run " << KCAM_EXE;
  // Someone's export of the taps, to import.
  fs::path taps = out / "taps.tdb";
  {
    // The export uses a data folder of its own, so the cases below each start from a folder
    // without a database.
    fs::path scratch = tmp.path / "scratch";
    fs::create_directories(scratch);
    own(scratch);
    const KcamRun exported = run(scratch, "export TAP " + Quote(taps));
    // As nobody the shipped database must be readable: a checkout in a folder only its owner
    // may enter (a 0700 temporary folder) lets nobody start the program but not read it.
    if (root && exported.status != 0)
      GTEST_SKIP() << "nobody cannot read the shipped tools here: " << exported.err;
    ASSERT_EQ(exported.status, 0) << exported.err;
  }
  using P = fs::perms;
  // Read and enter, but not write. Execute permission must stay, since without it the files inside
  // could not be reached at all.
  const P folderRo = P::owner_read | P::owner_exec | P::group_read | P::group_exec |
                     P::others_read | P::others_exec;
  const P fileRo = P::owner_read | P::group_read | P::others_read;
  // `why` is the reason the refusal must give. When both the file and the folder are read-only,
  // the file is the one named.
  struct Case {
    const char* name;
    bool folderWritable, fileWritable;
    const char* why;
  } cases[] = {
      {"read-only folder and file", false, false, "the file is read-only"},
      {"read-only file", true, false, "the file is read-only"},
      {"read-only folder", false, true, "its folder is read-only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path data = tmp.path / c.name;
    fs::create_directories(data);
    own(data);
    // This first run needs the folder still writable. The permissions are narrowed only after the
    // database exists.
    ASSERT_EQ(run(data, "list").status, 0);  // makes the user's database, in WAL mode
    const fs::path db = data / "tools.db";
    ASSERT_TRUE(fs::exists(db));
    // No log may be left over: the database file then holds everything by itself, so comparing its
    // bytes is enough and the read-only runs need no log.
    ASSERT_FALSE(fs::exists(data / "tools.db-wal"));
    if (!c.fileWritable) fs::permissions(db, fileRo);
    if (!c.folderWritable) fs::permissions(data, folderRo);
    // Gives the write permissions back at the end of each turn, also when an ASSERT leaves the
    // test early, so that the temporary folder can be removed. The error code versions are used
    // because a destructor must not throw.
    struct Restore {
      fs::path data;
      ~Restore() {
        std::error_code ec;
        fs::permissions(data, P::owner_all, fs::perm_options::add, ec);
        fs::permissions(data / "tools.db", P::owner_read | P::owner_write, fs::perm_options::add, ec);
      }
    } restore{data};
    const std::string bytes = ReadAll(db);

    KcamRun list = run(data, "list");
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("FLAT_END_MILL\tEnd Mill\tFlat End Mill"), std::string::npos);
    KcamRun listed = run(data, "list TAP");
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("Tap M6x1"), std::string::npos);
    KcamRun check = run(data, "check");
    EXPECT_EQ(check.status, 0) << check.err;
    KcamRun dump = run(data, "dump");
    EXPECT_EQ(dump.status, 0) << dump.err;
    EXPECT_NE(dump.out.find("Tap M6x1"), std::string::npos);
    // The export goes to a folder that stays writable, as only the database and its folder are
    // under test.
    fs::path exported = out / (std::string(c.name) + ".tdb");
    KcamRun exportRun = run(data, "export TAP " + Quote(exported));
    EXPECT_EQ(exportRun.status, 0) << exportRun.err;
    // The same bytes as the export made from a writable database, so reading in read-only mode
    // loses or reorders nothing.
    EXPECT_EQ(ReadAll(exported), ReadAll(taps));

    // Importing taps the database already holds must be refused too. The command may not succeed
    // on the ground that there would be nothing to add.
    KcamRun import = run(data, "import " + Quote(taps));
    EXPECT_EQ(import.status, 2);
    EXPECT_NE(import.err.find(db.string()), std::string::npos) << import.err;
    // The message has to give the cause as well as the file, so the user knows whether to change
    // the file or its folder.
    EXPECT_NE(import.err.find(std::string("cannot be written: ") + c.why), std::string::npos)
        << import.err;
    EXPECT_EQ(std::count(import.err.begin(), import.err.end(), '\n'), 1) << import.err;
    EXPECT_EQ(ReadAll(db), bytes);
    // Checked only where the folder is read-only. In a writable folder SQLite may create these
    // side files even to read a database in WAL mode.
    if (!c.folderWritable) {
      EXPECT_FALSE(fs::exists(data / "tools.db-shm"));
      EXPECT_FALSE(fs::exists(data / "tools.db-wal"));
    }
  }
}

}  // namespace
}  // namespace nctooldb::testing
