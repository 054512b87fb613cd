// Tool-set files and printing of the Tools Setup page.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QPrinter>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "CamFolders.h"
#include "FileDialogs.h"
#include "IniStrings.h"
#include "NameMap.h"
#include "Paths.h"
#include "ToolSetFixture.h"

namespace opdialogs::test {
namespace {

namespace fs = std::filesystem;
using com::Variant;

// Saves, loads and prints tool sets through the buttons of the Tools Setup page. The file tests
// queue the answer of the file dialog before each click and compare the page's tools as lines of
// text, along with the messages shown and the remembered path. Loads of damaged files and saves to
// locked places must leave the page, the old file and that path as they were. The print tests
// replace the print dialog, print to a PDF and read its text back page by page.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The property's type comes from the variant, so the caller's choice between int16_t and int32_t
// matters. Properties are appended in call order, and a name added twice would be there twice.
void Add(CCAMToolInfo& t, const std::string& name, const Variant& v) {
  auto p = std::make_unique<common::CCommonProperty>(name, &v, nullptr, nullptr);
  p->m_strUIName = common::g_NameMap.ConvertName(name.c_str());
  t.m_Props.push_back(std::move(p));
}

// A queued answer stands for the user's choice in the file dialog and has to be queued before the
// click that opens it. An empty answer is a cancel.
class ToolSetFilesTest : public ToolSetTest {
 protected:
  ToolSetFilesTest() : dialogs_(std::make_shared<ui::RecordingFileDialogs>()), scoped_(dialogs_) {}
  // The two tools of the golden file.
  static void TwoTools(CCAMToolSetInfo& set) {
    // Whatever the set held is dropped, so the result is the same for a new record and for a page
    // in use.
    set.tools.clear();
    set.PartName = "Job tools";
    auto a = std::make_unique<CCAMToolInfo>();
    a->Name = "End mill 10";
    a->DBTableName = "Flat End Mills";
    a->DBToolID = 12;
    a->DBToolType = "MILL";
    a->DBToolSubType = "FLAT";
    a->ToolPlace = 1;
    a->SeqToolLoad = "$ToolLoad";
    Add(*a, "Diameter", Variant(10.0));
    Add(*a, "Feed", Variant(254.0));
    Add(*a, "Flutes_#", Variant(int32_t{4}));
    auto b = std::make_unique<CCAMToolInfo>();
    b->Name = "Drill 5";
    b->DBTableName = "Drills";
    b->DBToolID = 3;
    b->DBToolType = "DRILL";
    b->DBToolSubType = "TWIST";
    // The numbers 1 and 5 leave a gap, so a reader that merely counted the tools would be noticed.
    b->ToolPlace = 5;
    b->SeqToolUnload = "Unload with air";
    Add(*b, "Diameter", Variant(5.0));
    Add(*b, "CAM_Material", Variant("HSS"));
    // A short field of the database: its type comes back from the file too.
    Add(*b, "Flutes_#", Variant(int16_t{2}));
    set.tools.push_back(std::move(a));
    set.tools.push_back(std::move(b));
  }
  std::unique_ptr<CToolSetPage> PageWithTwoTools(bool metric = true) {
    auto page = Page(JobWithTools({}, metric));
    TwoTools(page->m_ToolSet);
    // The tools were put straight into the record, so the list has to be filled from it before a
    // test looks at its rows.
    page->FillList();
    return page;
  }
  // Gives one line for each tool, with its properties in order. The variant type is part of the
  // line, so a number that comes back from a file as another type counts as a difference.
  static std::vector<std::string> Describe(const CCAMToolSetInfo& set) {
    std::vector<std::string> out;
    for (const auto& t : set.tools) {
      std::string line = t->Name + "|" + t->DBTableName + "|" + std::to_string(t->DBToolID) + "|" +
                         t->DBToolType + "|" + t->DBToolSubType + "|" +
                         std::to_string(t->ToolPlace) + "|" + t->SeqToolLoad + "|" +
                         t->SeqToolUnload;
      for (const auto& p : t->m_Props)
        line +=
            "|" + p->m_strName + ":" + std::to_string(p->m_vtType) + ":" + p->m_varValue.ToString();
      out.push_back(line);
    }
    return out;
  }
  // Declared before scoped_, which is built from it: members are initialised in the order of their
  // declaration.
  std::shared_ptr<ui::RecordingFileDialogs> dialogs_;
  ui::ScopedFileDialogs scoped_;
};

TEST_F(ToolSetFilesTest, SavingWritesTheGoldenFileAndLoadingGivesTheToolsBack) {
  auto page = PageWithTwoTools();
  const fs::path file = config_.Dir() / "my tools.cts";
  // The space in the file name is part of the test, since the path must reach the writer
  // unchanged.
  dialogs_->QueueAnswer(file.string());
  Click(page.get(), toolset::kSaveFile);
  EXPECT_TRUE(sink_->Boxes().empty());
  // The test needs KCAM_SOURCE_DIR in the environment to find the golden file. Both files are read
  // as binary, so line ends must match too.
  const fs::path golden =
      fs::path(std::getenv("KCAM_SOURCE_DIR")) / "Tools/NcOpDialogs/tests/golden/my tools.cts";
  EXPECT_EQ(ReadAll(file), ReadAll(golden));
  EXPECT_EQ(dialogs_->Requests().back().defaultExtension, "cts");
  EXPECT_EQ(dialogs_->Requests().back().filters,
            (std::vector<std::pair<std::string, std::string>>{{"WFC ToolSet (*.cts)", "*.cts"},
                                                              {"Text File (*.txt)", "*.txt"}}));

  auto other = Page(JobStoreGetToolSet(CreateJobStore()));
  dialogs_->QueueAnswer(file.string());
  Click(other.get(), toolset::kLoadFile);
  EXPECT_TRUE(sink_->Boxes().empty());
  // Equal lines mean that names, numbers, load sequences, values and value types all came through
  // the file.
  EXPECT_EQ(Describe(other->m_ToolSet), Describe(page->m_ToolSet));
  EXPECT_EQ(other->List()->GetItemCount(), 2);
  EXPECT_EQ(common::ListCtrl_GetFirstSelectedItem(other->List()), 0);
  EXPECT_TRUE(common::FindControl(other.get(), toolset::kClear)->isEnabled());
}

TEST_F(ToolSetFilesTest, ValuesFollowTheDrawingsUnits) {
  struct Case {
    bool writtenMetric;  // the drawing the file was written in
    bool dropUnits;      // the file without "DrawingUnits"
    bool readMetric;
    double feed;
  } cases[] = {
      {true, false, false, 10.0}, {true, false, true, 254.0}, {false, true, true, 254.0 * 25.4}};
  // The feed is 254 in the file. Written in millimetres it reads as 254 / 25.4 = 10 in an inch
  // drawing and stays 254 in a metric one. Without the unit the file counts as inches, so a metric
  // drawing gets 254 × 25.4 = 6451.6.
  for (const auto& c : cases) {
    auto set = NewToolSetRecord();
    TwoTools(set);
    for (const char* name : {"CAM_ToolSecondFeed", "CAM_ToolRoughOffset", "CAM_ToolFinishOffset",
                             "CAM_ToolStepoverOffset"})
      Add(*set.tools[0], name, Variant(254.0));
    // WriteToolSetFile is not told a unit and takes it from the open drawing, so this drawing must
    // exist before the write and be closed before the one for reading is made.
    NewDrawing(c.writtenMetric);
    const fs::path file = config_.Dir() / "units.cts";
    std::string reason;
    ASSERT_TRUE(WriteToolSetFile(file.string(), set, reason)) << reason;
    // Saving a null value removes the key, which leaves a file that does not say its unit.
    if (c.dropUnits) common::SaveIniString("ToolSet", "DrawingUnits", nullptr, file.c_str());
    app_->CloseDrawing(app_->ActiveDrawing());
    NewDrawing(c.readMetric);
    auto read = NewToolSetRecord();
    ASSERT_TRUE(ReadToolSetFile(file.string(), read, reason)) << reason;
    for (const char* name : {"Feed", "CAM_ToolSecondFeed", "CAM_ToolRoughOffset",
                             "CAM_ToolFinishOffset", "CAM_ToolStepoverOffset"})
      EXPECT_NEAR(read.tools[0]->FindProp(name)->m_varValue.ToDouble(), c.feed, 1e-9) << name;
    // The diameter is 10 in every case, since the read does not convert it to the drawing's unit
    // as it does the feeds and offsets.
    EXPECT_EQ(read.tools[0]->FindProp("Diameter")->m_varValue.ToDouble(), 10.0);
    app_->CloseDrawing(app_->ActiveDrawing());
  }
}

TEST_F(ToolSetFilesTest, TheLastFileIsRememberedWithCarets) {
  auto page = PageWithTwoTools();
  EXPECT_EQ(RememberedToolSetFile(), "");
  // A cancelled dialog. With no file remembered yet, it opens in the TOOLSETS folder.
  dialogs_->QueueAnswer(std::nullopt);
  Click(page.get(), toolset::kLoadFile);
  EXPECT_EQ(dialogs_->Requests().back().folder, common::GetUserCAMFolder("TOOLSETS"));
  EXPECT_EQ(page->m_ToolSet.tools.size(), 2u);  // cancelled: nothing changes
  EXPECT_EQ(RememberedToolSetFile(), "");

  const fs::path folder = config_.Dir() / "x y";
  fs::create_directories(folder);
  const std::string file = (folder / "my tools.cts").string();
  dialogs_->QueueAnswer(file);
  Click(page.get(), toolset::kSaveFile);
  // Spaces are stored as carets, in the folder as well as in the file name: "x y/my tools.cts"
  // becomes "x^y/my^tools.cts".
  EXPECT_EQ(common::LoadIniText(".\\Common", "strToolSetFilePath"),
            (config_.Dir() / "x^y/my^tools.cts").string());
  dialogs_->QueueAnswer(std::nullopt);
  Click(page.get(), toolset::kLoadFile);
  // The next dialog gets the name with its spaces back, and the folder with a slash at its end.
  EXPECT_EQ(dialogs_->Requests().back().initialName, file);
  EXPECT_EQ(dialogs_->Requests().back().folder, folder.string() + "/");
}

TEST_F(ToolSetFilesTest, ADamagedFileChangesNothing) {
  const fs::path good = config_.Dir() / "good.cts";
  {
    // The good file is made in a drawing of its own, closed again before the page under test gets
    // its job.
    auto set = NewToolSetRecord();
    TwoTools(set);
    std::string reason;
    NewDrawing(true);
    ASSERT_TRUE(WriteToolSetFile(good.string(), set, reason));
    app_->CloseDrawing(app_->ActiveDrawing());
  }
  const std::string text = ReadAll(good);
  std::string random(4096, '\0');
  // The bytes come from a formula, so each run tests the same content and a failure can be
  // repeated.
  for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 7919 + 13) % 251);
  // The search for "P2=" starts at the section's heading, so an earlier tool's line is not taken.
  // The truncated case ends just before it, in the middle of a tool.
  const size_t cut = text.find("P2=", text.find("[ToolSet_Tool_1]"));
  std::string noCount = text;
  // Removes the whole line, with the newline after it.
  noCount.erase(noCount.find("ToolsCount"),
                noCount.find('\n', noCount.find("ToolsCount")) - noCount.find("ToolsCount") + 1);
  std::string huge = text;
  // The 12 is the length of "ToolsCount=2". The new count is the largest a signed 32-bit integer
  // holds, far beyond the tools that follow.
  huge.replace(huge.find("ToolsCount=2"), 12, "ToolsCount=2147483647");
  // A carriage return inside a value reads, but no line of the file could write it back.
  std::string innerReturn = text;
  innerReturn.replace(innerReturn.find("Drill"), 5, "Dr\rill");
  const std::pair<const char*, std::string> cases[] = {
      {"no count", noCount},
      {"random", random},
      {"truncated", text.substr(0, cut)},
      {"huge count", huge},
      {"tiny file with a huge count", "[ToolSet]\nToolsCount=99999999\n"},
      {"carriage return inside a line", innerReturn},
      {"long line", "[ToolSet]\nName=" + std::string(1 << 20, 'x') + "\nToolsCount=0\n"},
      {"empty", ""},
  };
  // The page already holds two tools, so a load that cleared the set or added some tools before it
  // failed would be seen.
  auto page = PageWithTwoTools();
  common::SaveIniString(".\\Common", "strToolSetFilePath", "before");
  const auto before = Describe(page->m_ToolSet);
  for (const auto& [label, content] : cases) {
    const fs::path file = config_.Dir() / ("bad " + std::string(label) + ".cts");
    // The temporary stream closes at the end of the statement, so the content is in the file
    // before the click reads it.
    std::ofstream(file, std::ios::binary) << content;
    sink_->Clear();
    dialogs_->QueueAnswer(file.string());
    Click(page.get(), toolset::kLoadFile);
    // Each bad file gives exactly one message, and it names the file.
    ASSERT_EQ(sink_->Boxes().size(), 1u) << label;
    EXPECT_NE(sink_->Boxes()[0].request.text.find(file.string()), std::string::npos) << label;
    EXPECT_EQ(Describe(page->m_ToolSet), before) << label;
    EXPECT_EQ(page->List()->GetItemCount(), 2) << label;
    // Only a file that was read may become the remembered one, so the earlier path stays.
    EXPECT_EQ(common::LoadIniText(".\\Common", "strToolSetFilePath"), "before") << label;
  }
}

TEST_F(ToolSetFilesTest, ADamagedToolSetOfTheUsersFallsBackToTheShippedOne) {
  auto page = PageWithTwoTools();
  const auto expected = Describe(page->m_ToolSet);
  const fs::path shipped = files::ShippedCamFile("TOOLSETS/Shop.cts");
  std::string reason;
  ASSERT_TRUE(WriteToolSetFile(shipped.string(), page->m_ToolSet, reason)) << reason;
  // The page is emptied, so the tools found after the load can only have come from the shipped
  // file.
  page->m_ToolSet.tools.clear();
  page->FillList();
  // The user's copy in front of it lost its tools.
  const fs::path user = files::UserCamFolder("TOOLSETS") / "Shop.cts";
  std::ofstream(user, std::ios::binary) << "[ToolSet]\nToolsCount=2\n";
  dialogs_->QueueAnswer(user.string());
  Click(page.get(), toolset::kLoadFile);
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  const std::string text = sink_->Boxes()[0].request.text;
  EXPECT_NE(text.find(user.string()), std::string::npos) << text;
  // The message names both files, so the user learns which one failed and which was loaded in its
  // place.
  EXPECT_NE(text.find(shipped.string()), std::string::npos) << text;
  EXPECT_EQ(Describe(page->m_ToolSet), expected);
  EXPECT_EQ(page->List()->GetItemCount(), 2);

  // A damaged file that stands in front of nothing shipped still changes nothing.
  const fs::path alone = files::UserCamFolder("TOOLSETS") / "Alone.cts";
  std::ofstream(alone, std::ios::binary) << "[ToolSet]\nToolsCount=2\n";
  sink_->Clear();
  dialogs_->QueueAnswer(alone.string());
  Click(page.get(), toolset::kLoadFile);
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  // These are still the tools from the load before. With no shipped file of that name there is
  // nothing to fall back to.
  EXPECT_EQ(Describe(page->m_ToolSet), expected);
}

TEST_F(ToolSetFilesTest, AFailedSaveKeepsTheOldFile) {
  auto page = PageWithTwoTools();
  // The first target is an ordinary file in a folder that takes no new entries, the second a
  // read-only file in a folder that does. The folder gets its write permission back at the end,
  // because its content could not be deleted otherwise.
  const fs::path lockedFolder = config_.Dir() / "locked";
  fs::create_directories(lockedFolder);
  const fs::path inLocked = lockedFolder / "set.cts";
  std::ofstream(inLocked) << "old";
  const fs::path lockedFile = config_.Dir() / "readonly.cts";
  std::ofstream(lockedFile) << "old too";
  ::chmod(lockedFolder.c_str(), 0555);
  ::chmod(lockedFile.c_str(), 0444);
  common::SaveIniString(".\\Common", "strToolSetFilePath", "before");
  for (const fs::path& target : {inLocked, lockedFile}) {
    // Read before the click, since a save that emptied the file first and then failed would lose
    // it.
    const std::string old = ReadAll(target);
    sink_->Clear();
    dialogs_->QueueAnswer(target.string());
    Click(page.get(), toolset::kSaveFile);
    ASSERT_EQ(sink_->Boxes().size(), 1u) << target;
    EXPECT_NE(sink_->Boxes()[0].request.text.find(target.string()), std::string::npos);
    EXPECT_EQ(ReadAll(target), old);
    EXPECT_EQ(common::LoadIniText(".\\Common", "strToolSetFilePath"), "before");
  }
  ::chmod(lockedFolder.c_str(), 0755);
}

// ---------------------------------------------------------------- printing

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  // The search goes on one character after each hit, so overlapping hits count too: "aa" is found
  // twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Replaces the print dialog by a function that sends the output to a PDF. The function refers to
// the local variables of PrintPages, so the tests print only through that method, and the
// destructor removes it.
class ToolSetPrintTest : public ToolSetTest {
 protected:
  ~ToolSetPrintTest() override { SetPrintDialogSeam(nullptr); }
  // Prints the page to a PDF; the pages' texts (empty when no file was written).
  std::vector<std::string> PrintPages(CToolSetPage& page, bool details, bool selection = false,
                                      bool cancel = false) {
    const fs::path pdf = config_.Dir() / "print.pdf";
    // Removes the PDF of an earlier call, so a file found after the click was written by this one.
    fs::remove(pdf);
    SetPrintDialogSeam([&](QPrinter& printer, QWidget*) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(pdf.string()));
      if (selection) printer.setPrintRange(QPrinter::Selection);
      return !cancel;
    });
    Click(&page, details ? toolset::kPrintDetails : toolset::kPrintSummary);
    // A cancelled print writes no file and gives no pages, unlike a blank page, which gives one.
    if (!fs::exists(pdf)) return {};
    // The title is not part of the page text and is read with pdfinfo. Lines of several calls add
    // up in title_.
    std::stringstream info(ProgramOutput({"pdfinfo", pdf.string()}));
    for (std::string line; std::getline(info, line);)
      if (line.rfind("Title", 0) == 0) title_ += line + "\n";
    const std::string text = ProgramOutput({"pdftotext", "-layout", pdf.string(), "-"});
    std::vector<std::string> pages;
    std::stringstream s(text);
    // pdftotext ends each page with a form feed, so the text is split there.
    for (std::string p; std::getline(s, p, '\f');) pages.push_back(p);
    // A last piece of only spaces and newlines is dropped unless it is the only one, so that a
    // print of one blank page still counts as a page.
    if (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos &&
        pages.size() > 1)
      pages.pop_back();
    return pages;
  }
  std::string title_;
};

TEST_F(ToolSetPrintTest, SummaryAndDetails) {
  auto page = Page(JobWithTools(ThreeTools()));
  auto summary = PrintPages(*page, false);
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_NE(title_.find("Current Tools Magazine"), std::string::npos);
  EXPECT_EQ(Count(summary[0], "Description"), 1);
  EXPECT_EQ(Count(summary[0], "XYFeed"), 1);
  const size_t header = summary[0].find("Description");
  // Each name must stand further on than the one before, starting at the header, which checks the
  // order of the rows as well as their presence.
  size_t last = header;
  for (const char* name : {"Drill 5", "End mill 10", "end mill 6"}) {
    const size_t at = summary[0].find(name);
    ASSERT_NE(at, std::string::npos) << name;
    EXPECT_GT(at, last) << name;
    last = at;
  }
  std::string all;
  // The details may run over several pages, so the pages are joined before counting. Each of the
  // three tools has its own header and its own "Details:".
  for (const auto& p : PrintPages(*page, true)) all += p;
  EXPECT_EQ(Count(all, "XYFeed"), 3);
  EXPECT_EQ(Count(all, "Details:"), 3);
  EXPECT_NE(all.find("ToolNumber = 1"), std::string::npos);
  EXPECT_NE(all.find("ToolDBTable = Flat End Mills"), std::string::npos);
  // The database fields are printed under names such as ToolDBTable, and no name beginning with
  // CAM_ToolDB may show.
  EXPECT_EQ(all.find("CAM_ToolDB"), std::string::npos);
}

TEST_F(ToolSetPrintTest, ALongSummaryGoesOnWithoutHeaders) {
  std::vector<SampleTool> tools;
  // Sixty rows do not fit on one page. The column headers belong to the first page only, and the
  // last tool must still be printed.
  for (int i = 1; i <= 60; ++i) tools.push_back({"Tool " + std::to_string(i), i, 5, 1000, 100});
  auto page = Page(JobWithTools(tools));
  auto pages = PrintPages(*page, false);
  ASSERT_GE(pages.size(), 2u);
  EXPECT_EQ(Count(pages[0], "Description"), 1);
  for (size_t i = 1; i < pages.size(); ++i) EXPECT_EQ(Count(pages[i], "Description"), 0) << i;
  std::string all;
  for (const auto& p : pages) all += p;
  EXPECT_NE(all.find("Tool 60"), std::string::npos);
}

TEST_F(ToolSetPrintTest, SelectionAndCancel) {
  auto page = Page(JobWithTools(ThreeTools()));
  page->SelectRow(1);
  auto pages = PrintPages(*page, false, true);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(Count(pages[0], "Description"), 1);
  EXPECT_NE(pages[0].find("End mill 10"), std::string::npos);
  EXPECT_EQ(pages[0].find("Drill 5"), std::string::npos);
  page->List()->clearSelection();
  // Printing a selection with no row selected gives one page without text, not even the headers.
  pages = PrintPages(*page, false, true);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].find_first_not_of(" \n"), std::string::npos);
  // The last argument makes the dialog answer no, so no file is written.
  EXPECT_TRUE(PrintPages(*page, false, false, true).empty());
}

}  // namespace
}  // namespace opdialogs::test
