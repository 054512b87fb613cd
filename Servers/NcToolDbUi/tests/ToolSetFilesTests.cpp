// Tool-set files: the exact keys of the three builds, the atomic write and the folder rules.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "Application.h"
#include "ComError.h"
#include "IniFile.h"
#include "ToolSetFiles.h"

namespace nctooldbui {
namespace {

namespace fs = std::filesystem;
using com::Variant;

std::string ReadText(const fs::path& p) {
  // Binary mode keeps line ends and NUL characters as they are, so two texts are equal only if the
  // files are, byte for byte.
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ToolSetFilesTest : public ::testing::Test {
 protected:
  ToolSetFilesTest() {
    static std::atomic<int> n{0};
    // Process id and counter give each test object its own folder, also when several test
    // processes run at once. A folder left by an earlier process with the same id is emptied
    // first.
    dir_ = fs::temp_directory_path() /
           ("kcam-toolsets-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Only a path so far: no file exists until a test writes one. The blank in the name is part of
    // what is tested.
    file_ = (dir_ / "Set A.cts").string();
  }
  ~ToolSetFilesTest() override { fs::remove_all(dir_); }

  // Table, id and diameter vary. The name, place and type texts are the same for each tool, so
  // tests can compare them with fixed strings.
  static std::unique_ptr<CCAMToolInfo> Tool(const char* table, int32_t id, double diameter) {
    auto t = std::make_unique<CCAMToolInfo>();
    t->Name = "Tool one";
    t->DBTableName = table;
    t->DBToolID = id;
    t->DBToolType = "END MILL";
    t->DBToolSubType = "FLAT_END_MILL";
    t->ToolPlace = 3;
    auto p = std::make_unique<common::CCommonProperty>();
    p->m_strName = "Diameter";
    p->m_vtType = common::VT_R8;
    p->m_varValue = Variant(diameter);
    t->m_Props.push_back(std::move(p));
    return t;
  }

  fs::path dir_;
  std::string file_;
};

TEST_F(ToolSetFilesTest, ToolDbBuildWritesItsKeysAndReadsTableAndId) {
  CCAMToolSetInfo set;
  set.PartName = "Bracket left";
  set.tools.push_back(Tool("FLAT END MILL", 12, 0.5));
  ASSERT_TRUE(set.WriteToolSet(file_, nullptr, true, true));
  settings::IniFile ini(file_);
  EXPECT_EQ(ini.GetString("ToolSet", "PartName"), "Bracket^left");
  EXPECT_EQ(ini.GetString("ToolSet", "ToolsCount"), "1");
  // Blanks become carets in the part name and the table name, while the tool type just below keeps
  // its blank. A reader has to treat the keys differently.
  EXPECT_EQ(ini.GetString("ToolSet_Tool_1", "DBTableName"), "FLAT^END^MILL");
  EXPECT_EQ(ini.GetString("ToolSet_Tool_1", "DBToolID"), "12");
  EXPECT_EQ(ini.GetString("ToolSet_Tool_1", "DBToolType"), "END MILL");
  EXPECT_EQ(ini.GetString("ToolSet_Tool_1", "PropsCount"), "1");
  EXPECT_FALSE(ini.GetString("ToolSet_Tool_1", "P1").empty());
  // This build does not write the tool's name, so after a read the table and the id are what
  // identifies the tool.
  EXPECT_FALSE(ini.HasKey("ToolSet_Tool_1", "Name"));

  CCAMToolSetInfo back;
  ASSERT_TRUE(back.ReadToolSet(file_, nullptr));
  EXPECT_EQ(back.PartName, "Bracket left");
  ASSERT_EQ(back.tools.size(), 1u);
  // A table name with a blank round-trips.
  EXPECT_EQ(back.tools[0]->DBTableName, "FLAT END MILL");
  EXPECT_EQ(back.tools[0]->DBToolID, 12);
}

TEST_F(ToolSetFilesTest, SetupSheetBuildBringsFeedsAndOffsetsIntoTheDrawingUnits) {
  auto app = host::Application::Instance();
  auto drawing = app->NewDrawing();
  struct Case {
    // 1 goes with inches and 2 with millimetres, both in the file and in the drawing. From an inch
    // file into an mm drawing, a feed of 10 becomes 254. The last case has equal units and the
    // factor 1.
    int32_t fileUnits, drawingSystem;
    const char* unitName;
    double factor;
  } cases[] = {{1, 2, "mm", 25.4}, {2, 1, "in", 1 / 25.4}, {2, 2, "mm", 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileUnits);
    drawing->Properties().Set("LinearUnitName", Variant(c.unitName));
    drawing->Properties().Set("LinearUnitSystem", Variant(c.drawingSystem));
    CCAMToolSetInfo set(ToolSetVariant::SetupSheet);
    set.drawingUnits = c.fileUnits;
    set.tools.push_back(Tool("FLAT_END_MILL", 1, 0.5));
    // The properties that depend on the drawing unit. The 0.0 has to stay zero in each case.
    const std::pair<const char*, double> cutting[] = {{"Feed", 10.0},
                                                      {"CAM_ToolSecondFeed", 5.0},
                                                      {"CAM_ToolRoughOffset", 0.1},
                                                      {"CAM_ToolFinishOffset", 0.0},
                                                      {"CAM_ToolStepoverOffset", 0.25}};
    for (auto [name, value] : cutting) {
      auto p = std::make_unique<common::CCommonProperty>();
      p->m_strName = name;
      p->m_vtType = common::VT_R8;
      p->m_varValue = Variant(value);
      set.tools[0]->m_Props.push_back(std::move(p));
    }
    ASSERT_TRUE(set.WriteToolSet(file_, nullptr, true, true));
    CCAMToolSetInfo back(ToolSetVariant::SetupSheet);
    ASSERT_TRUE(back.ReadToolSet(file_, nullptr));
    ASSERT_EQ(back.tools.size(), 1u);
    // After the read the set carries the unit system of the drawing, not that of the file, so its
    // values and its unit agree again.
    EXPECT_EQ(back.drawingUnits, c.drawingSystem);
    for (auto [name, value] : cutting)
      EXPECT_NEAR(back.tools[0]->FindProp(name)->m_varValue.ToDouble(), value * c.factor, 1e-12)
          << name;
    // Tool lengths stay in the tool's own unit.
    EXPECT_EQ(back.tools[0]->FindProp("Diameter")->m_varValue.ToDouble(), 0.5);
    // The other builds never convert.
    CCAMToolSetInfo palette(ToolSetVariant::Palette);
    ASSERT_TRUE(palette.ReadToolSet(file_, nullptr));
    EXPECT_EQ(palette.tools[0]->FindProp("Feed")->m_varValue.ToDouble(), 10.0);
  }
  app->CloseDrawing(drawing);
}

// A feed stored as a whole number in one unit is a fraction in the other: converted, it is
// kept and written back whole, not rounded to the integer its type first declared.
TEST_F(ToolSetFilesTest, AnIntegerFeedConvertedIntoTheDrawingUnitsIsWrittenBackWhole) {
  auto app = host::Application::Instance();
  auto drawing = app->NewDrawing();
  drawing->Properties().Set("LinearUnitName", Variant("in"));
  drawing->Properties().Set("LinearUnitSystem", Variant(1));
  CCAMToolSetInfo set(ToolSetVariant::SetupSheet);
  // The file is in millimetres and the drawing in inches, so the whole number 15 becomes about
  // 0.59.
  set.drawingUnits = 2;
  set.tools.push_back(Tool("FLAT_END_MILL", 1, 0.5));
  auto feed = std::make_unique<common::CCommonProperty>();
  feed->m_strName = "Feed";
  // The declared type is an integer. If it survived the conversion, the next write could store
  // only a whole number in place of 0.59.
  feed->m_vtType = common::VT_I2;
  feed->m_varValue = Variant(15);
  set.tools[0]->m_Props.push_back(std::move(feed));
  ASSERT_TRUE(set.WriteToolSet(file_, nullptr, true, true));
  CCAMToolSetInfo back(ToolSetVariant::SetupSheet);
  ASSERT_TRUE(back.ReadToolSet(file_, nullptr));
  ASSERT_EQ(back.tools.size(), 1u);
  EXPECT_NEAR(back.tools[0]->FindProp("Feed")->m_varValue.ToDouble(), 15 / 25.4, 1e-12);
  // The set now carries the drawing's inches, so the file is written in inches and the read below
  // applies no second factor. The same value has to come back.
  ASSERT_TRUE(back.WriteToolSet(file_, nullptr, true, true));
  CCAMToolSetInfo again(ToolSetVariant::SetupSheet);
  ASSERT_TRUE(again.ReadToolSet(file_, nullptr));
  ASSERT_EQ(again.tools.size(), 1u);
  EXPECT_NEAR(again.tools[0]->FindProp("Feed")->m_varValue.ToDouble(), 15 / 25.4, 1e-12);
  app->CloseDrawing(drawing);
}

TEST_F(ToolSetFilesTest, SetupSheetAndPaletteBuildsUseTheirKeys) {
  for (auto variant : {ToolSetVariant::SetupSheet, ToolSetVariant::Palette}) {
    CCAMToolSetInfo set(variant);
    set.PartName = "Job 7";
    set.drawingUnits = 2;
    set.tools.push_back(Tool("DRILL", 4, 6.0));
    ASSERT_TRUE(set.WriteToolSet(file_, "Set", true, true));
    settings::IniFile ini(file_);
    // These two builds store the part name under Name, where the tool database build uses
    // PartName.
    EXPECT_EQ(ini.GetString("Set", "Name"), "Job^7");
    EXPECT_FALSE(ini.HasKey("Set", "PartName"));
    // Of the two, only the setup sheet stores the units, because it is the one that converts on
    // reading.
    EXPECT_EQ(ini.HasKey("Set", "DrawingUnits"), variant == ToolSetVariant::SetupSheet);
    // KeyNames is compared as a list, so the order of the keys in the section is fixed as well.
    EXPECT_EQ(ini.KeyNames("Set_Tool_1"),
              (std::vector<std::string>{"Name", "DBTableName", "DBToolID", "DBToolType",
                                        "DBToolSubType", "ToolPlace", "PropsCount", "P1"}));
    EXPECT_EQ(ini.GetString("Set_Tool_1", "Name"), "Tool^one");

    CCAMToolSetInfo back(variant);
    ASSERT_TRUE(back.ReadToolSet(file_, "Set"));
    EXPECT_EQ(back.PartName, "Job 7");  // read from "Name"
    ASSERT_EQ(back.tools.size(), 1u);
    EXPECT_EQ(back.tools[0]->Name, "Tool one");
    EXPECT_EQ(back.tools[0]->ToolPlace, 3);
    EXPECT_EQ(back.tools[0]->DBToolSubType, "FLAT_END_MILL");
    ASSERT_EQ(back.tools[0]->m_Props.size(), 1u);
    EXPECT_EQ(back.tools[0]->m_Props[0]->m_varValue.ToDouble(), 6.0);
  }
  // The tool database's reader takes "Name" too.
  CCAMToolSetInfo db;
  ASSERT_TRUE(db.ReadToolSet(file_, "Set"));
  EXPECT_EQ(db.PartName, "Job 7");
}

TEST_F(ToolSetFilesTest, ShorterSetKeepsOldSectionsAndReadsItsCount) {
  CCAMToolSetInfo set;
  set.tools.push_back(Tool("A", 1, 1.0));
  set.tools.push_back(Tool("B", 2, 2.0));
  ASSERT_TRUE(set.WriteToolSet(file_, nullptr, true, true));
  // The second write stores one tool, but the section of the second tool stays in the file.
  // Readers have to go by ToolsCount and not by the sections they find.
  set.tools.pop_back();
  ASSERT_TRUE(set.WriteToolSet(file_, nullptr, true, true));
  settings::IniFile ini(file_);
  EXPECT_TRUE(ini.HasSection("ToolSet_Tool_1"));
  EXPECT_TRUE(ini.HasSection("ToolSet_Tool_2"));
  CCAMToolSetInfo back;
  ASSERT_TRUE(back.ReadToolSet(file_, nullptr));
  EXPECT_EQ(back.tools.size(), 1u);
}

TEST_F(ToolSetFilesTest, MalformedFilesAreRefusedAndLoseNothing) {
  // No tool count: false, tools unchanged.
  std::ofstream(file_) << "[ToolSet]\nPartName=x\n[ToolSet_Tool_1]\nDBTableName=A\n";
  CCAMToolSetInfo set;
  set.tools.push_back(Tool("KEEP", 9, 1.0));
  EXPECT_FALSE(set.ReadToolSet(file_, nullptr));
  EXPECT_NE(set.failure.find("ToolsCount"), std::string::npos) << set.failure;
  ASSERT_EQ(set.tools.size(), 1u);
  EXPECT_EQ(set.tools[0]->DBTableName, "KEEP");
  // A tool without its id is left out; a huge count reads what is there.
  std::ofstream(file_) << "[ToolSet]\nToolsCount=99999999\n[ToolSet_Tool_1]\nDBTableName=A\n"
                          "[ToolSet_Tool_2]\nDBTableName=B\nDBToolID=5\n";
  // The first section has no id and is dropped, the second is taken, and the count of 99999999
  // causes no error. A successful read replaces the former tools, so KEEP is gone.
  ASSERT_TRUE(set.ReadToolSet(file_, nullptr));
  ASSERT_EQ(set.tools.size(), 1u);
  EXPECT_EQ(set.tools[0]->DBTableName, "B");
}

TEST_F(ToolSetFilesTest, ANulInAValueIsRefusedOnReadAndNeverCutOnWrite) {
  // A value with a NUL could only be written back cut short: the set is not read.
  const std::string nul("\0", 1);
  const std::string head = "[ToolSet]\nName=Set\nToolsCount=1\n";
  const std::string tool = "[ToolSet_Tool_1]\nDBTableName=A\nDBToolID=5\nPropsCount=1\n";
  const std::string files[] = {
      "[ToolSet]\nName=S" + nul + "et\nToolsCount=1\n" + tool + "P1=Diameter VT_R8 10\n",
      head + "[ToolSet_Tool_1]\nName=End" + nul + "mill\nDBTableName=A\nDBToolID=5\n",
      head + tool + "P1=Diameter VT_R8 1" + nul + "0\n",
      head + tool + "P1=Diameter VT_R8 10\nSeqToolLoad=M6" + nul + "\n",
      // A carriage return inside a line cannot be written back either.
      head + tool + "P1=Diameter VT_R8 10\nSeqToolLoad=M6\rM3\n",
  };
  for (const std::string& text : files) {
    // Binary mode, so that the NUL and the carriage return reach the file unchanged.
    std::ofstream(file_, std::ios::binary) << text;
    CCAMToolSetInfo set(ToolSetVariant::SetupSheet);
    set.PartName = "Kept";
    set.tools.push_back(Tool("KEEP", 9, 1.0));
    EXPECT_FALSE(set.ReadToolSet(file_, nullptr)) << text.size();
    EXPECT_NE(set.failure.find("holds a line break or a NUL"), std::string::npos) << set.failure;
    // The refused read has to leave tools and part name as they were, so the set is filled only
    // once the whole file has been accepted.
    ASSERT_EQ(set.tools.size(), 1u);
    EXPECT_EQ(set.tools[0]->DBTableName, "KEEP");
    EXPECT_EQ(set.PartName, "Kept");
    CCAMToolInfo entry;
    // In the first text the NUL stands in the set's own section and the tool's section is sound,
    // so reading that single entry is not expected to fail. In the others the character comes
    // after the tool's header, and ReadEntry has to refuse it too.
    if (text.find_first_of(nul + "\r") > text.find("[ToolSet_Tool_1]")) {
      EXPECT_FALSE(ReadEntry(entry, file_, "ToolSet_Tool_1", ToolSetVariant::SetupSheet));
    }
  }
  // A NUL in a tool's name or property is refused on write, and the file stays as it was.
  CCAMToolSetInfo set(ToolSetVariant::SetupSheet);
  set.tools.push_back(Tool("OLD", 1, 1.0));
  ASSERT_TRUE(set.WriteToolSet(file_, nullptr, true, true));
  const std::string before = ReadText(file_);
  set.tools[0]->Name = "End" + nul + "mill";
  EXPECT_FALSE(set.WriteToolSet(file_, nullptr, true, true));
  EXPECT_FALSE(set.failure.empty());
  EXPECT_EQ(ReadText(file_), before);
  set.tools[0]->Name = "End mill";
  // The name is valid again at this point, so the refusal can only come from the property.
  set.tools[0]->m_Props[0]->m_strName = "Dia" + nul + "meter";
  EXPECT_FALSE(set.WriteToolSet(file_, nullptr, true, true));
  EXPECT_EQ(ReadText(file_), before);
}

TEST_F(ToolSetFilesTest, FailedWriteLeavesTheOldFile) {
  CCAMToolSetInfo set;
  set.tools.push_back(Tool("OLD", 1, 1.0));
  ASSERT_TRUE(set.WriteToolSet(file_, nullptr, true, true));
  const std::string before = ReadText(file_);
  set.tools.push_back(Tool("NEW", 2, 2.0));
  // Takes the place of the step that puts the finished text into the file. Its exception does not
  // leave WriteToolSet: the call returns false and the message goes into failure.
  set.commit = [](const fs::path&, std::string_view) {
    throw com::ComError(com::E_FAIL, "disk full");
  };
  EXPECT_FALSE(set.WriteToolSet(file_, nullptr, true, true));
  EXPECT_NE(set.failure.find("disk full"), std::string::npos) << set.failure;
  EXPECT_EQ(ReadText(file_), before);
  // No scratch file is left behind.
  size_t files = 0;
  // is_regular_file adds 0 or 1 for each entry. The one file expected is the set written at the
  // start.
  for (const auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
}

TEST_F(ToolSetFilesTest, NamesStayInsideTheToolSetsFolder) {
  const char* data = std::getenv("KCAM_DATA_DIR");
  // Copied at once, because the pointer from getenv may become invalid when the variable is set
  // below.
  const std::string dataBefore = data ? data : "";
  ::setenv("KCAM_HOME", (dir_ / "shipped").c_str(), 1);
  ::setenv("KCAM_DATA_DIR", (dir_ / "data").c_str(), 1);
  // Tool sets are saved in the user's folder and read from it first, else from the shipped.
  const fs::path user = dir_ / "data" / "CAM" / "TOOLSETS";
  // Asking for the folder also creates it, as the next check shows.
  EXPECT_EQ(GetToolSetsFolder(), user);
  EXPECT_TRUE(fs::is_directory(user));
  // The user's folder has no such file yet, so the path leads to the shipped folder, although
  // nothing exists there either. Once the user's file is written below, the same name leads to
  // that one.
  EXPECT_EQ(ToolSetFilePath("Mill/Roughing.cts"),
            dir_ / "shipped" / "TOOLSETS" / "Mill" / "Roughing.cts");
  fs::create_directories(user / "Mill");
  std::ofstream(user / "Mill" / "Roughing.cts") << "x";
  EXPECT_EQ(ToolSetFilePath("Mill/Roughing.cts"), user / "Mill" / "Roughing.cts");
  // A step up at the start, a step up hidden behind a valid folder, a step up with a backslash,
  // and an absolute path. Mill/../../evil.cts first goes back to the tool-set folder and then out
  // of it.
  for (const char* bad : {"../evil.cts", "Mill/../../evil.cts", "..\\evil.cts", "/etc/passwd"}) {
    try {
      ToolSetFilePath(bad);
      // Reached only if no exception came, and records the failure without ending the loop, so the
      // remaining names are tried as well.
      ADD_FAILURE() << bad;
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.Hr(), com::E_ACCESSDENIED) << bad;
    }
  }
  ::unsetenv("KCAM_HOME");
  ::setenv("KCAM_DATA_DIR", dataBefore.c_str(), 1);
}

TEST_F(ToolSetFilesTest, CollectFollowsTheCurrentRules) {
  fs::create_directories(dir_ / "Mill");
  for (const char* f :
       {"current.cts", "Roughing.cts", "notes.txt", "Mill/CURRENT.CTS", "Mill/Finish.CTS"})
    std::ofstream(dir_ / f) << "";
  fs::remove(file_);
  // Gives the paths relative to the test folder, as a set, so the order of the collected list is
  // not tested.
  auto names = [&](bool includeCurrent) {
    std::vector<ToolSetFileEntry> list;
    EXPECT_TRUE(CollectToolSetFiles(list, dir_, includeCurrent));
    std::set<std::string> out;
    for (const auto& e : list) out.insert(fs::relative(e.path, dir_).string());
    return out;
  };
  // Folders are entries of their own, the extension is matched without regard to case, and
  // notes.txt is left out. The flag brings back only the current.cts at the top; Mill/CURRENT.CTS
  // stays out in both cases.
  EXPECT_EQ(names(false), (std::set<std::string>{"Mill", "Mill/Finish.CTS", "Roughing.cts"}));
  EXPECT_EQ(names(true),
            (std::set<std::string>{"Mill", "Mill/Finish.CTS", "Roughing.cts", "current.cts"}));
}

TEST(ToolSetNames, CountersOfTheProcess) {
  // The counters live as long as the process, so these numbers hold only if nothing has asked for
  // a name before. The category counter starts at 2.
  EXPECT_EQ(NewCategoryName(), "NewCategory2");
  EXPECT_EQ(NewCategoryName(), "NewCategory3");
  EXPECT_EQ(NewToolsetName("current"), "NewToolset1");
  // A usable name is returned unchanged but still uses up a number: the next generated name is
  // NewToolset3, not 2. The name current is replaced in any mix of cases, and so is a null
  // pointer.
  EXPECT_EQ(NewToolsetName("Roughing"), "Roughing");
  EXPECT_EQ(NewToolsetName("CuRRent"), "NewToolset3");
  EXPECT_EQ(NewToolsetName(nullptr), "NewToolset4");
}

}  // namespace
}  // namespace nctooldbui
