#pragma once
// A job with a tool set of milling tools, and the page of the setup sheet on it.
#include <QAbstractButton>
#include <QHeaderView>
#include <QLayout>
#include <QTreeWidget>
#include <map>

#include "EditListCtrl.h"
#include "Fixture.h"
#include "RunProgram.h"
#include "ToolSetPage.h"

namespace opdialogs::test {

struct SampleTool {
  std::string name;
  int32_t number;
  double diameter, speed, feed;
  std::string material = "HSS";
};

// What a program writes to its standard output and error.
inline std::string ProgramOutput(const std::vector<std::string>& argv) {
  testrun::Options merged;
  merged.errorsToOutput = true;
  return testrun::Run(argv, merged).out;
}

// A variable of the environment pointing at a new empty folder while it lives.
class ScopedFolderVar {
 public:
  explicit ScopedFolderVar(const char* name) : name_(name) {
    const char* was = std::getenv(name);
    had_ = was != nullptr;
    if (was) before_ = was;
    dir_ = std::filesystem::temp_directory_path() /
           ("toolset-" + std::string(name) + "-" + std::to_string(::getpid()) + "-" +
            std::to_string(++count_));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ::setenv(name, dir_.c_str(), 1);
  }
  ~ScopedFolderVar() {
    if (had_)
      ::setenv(name_, before_.c_str(), 1);
    else
      ::unsetenv(name_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& Dir() const { return dir_; }

 private:
  const char* name_;
  bool had_ = false;
  std::string before_;
  std::filesystem::path dir_;
  static inline int count_ = 0;
};

class ToolSetTest : public DialogsTest {
 protected:
  ScopedCamHome home_;
  ScopedFolderVar config_{"KCAM_CONFIG_DIR"};
  ScopedFolderVar data_{"KCAM_DATA_DIR"};
  std::shared_ptr<CCNcOpDialogs> Make() {
    return com::ObjectFactory::Instance().CreateAs<CCNcOpDialogs>(kProgId);
  }
  // A store tool of the active drawing with the properties a database tool brings.
  static ToolPtr StoreTool(const SampleTool& t, int32_t dbId = 7) {
    auto tool = CreateToolObject();
    EXPECT_NE(tool, nullptr);
    tool->SetName(t.name);
    tool->SetPosition(t.number);
    tool->SetPropByName("Diameter", com::Variant(t.diameter));
    tool->SetPropByName("Speed", com::Variant(t.speed));
    tool->SetPropByName("Feed", com::Variant(t.feed));
    tool->SetPropByName("CAM_Material", com::Variant(t.material));
    tool->SetPropByName("CAM_ToolDBTable", com::Variant("Flat End Mills"));
    tool->SetPropByName("CAM_ToolDBID", com::Variant(dbId));
    tool->SetPropByName("CAM_ToolType", com::Variant("MILL"));
    tool->SetPropByName("CAM_ToolSubType", com::Variant("FLAT"));
    return tool;
  }
  // A job whose tool set holds the tools, in a mm (or inch) drawing.
  ToolSetPtr JobWithTools(const std::vector<SampleTool>& tools, bool metric = true,
                          int32_t kind = 0) {
    NewDrawing(metric);
    auto store = CreateJobStore();
    auto set = CreateToolSetObject();
    EXPECT_NE(JobStoreAddToolSet(store, set), 0);
    set->SetPropertyByName("CAM_CNCControl", com::Variant("FANUC"));
    set->SetPropertyByName("CAM_CNCControlKind", com::Variant(kind));
    int32_t id = 100;
    for (const auto& t : tools) EXPECT_TRUE(ToolSetAddTool(set, StoreTool(t, ++id)));
    return JobStoreGetToolSet(store);
  }
  static std::vector<SampleTool> ThreeTools() {
    return {{"Drill 5", 3, 5, 1400, 100, "HSS"},
            {"End mill 10", 1, 10, 900, 250, "Carbide"},
            {"end mill 6", 2, 6, 1800, 150, "cobalt"}};
  }
  // The page loaded from the job's tool set and initialised, as a sheet shows it.
  std::unique_ptr<CToolSetPage> Page(const ToolSetPtr& set) {
    auto page = std::make_unique<CToolSetPage>();
    page->resize(800, 400);
    page->show();
    QApplication::processEvents();
    LoadToolSetPage(set, page.get(), nullptr);
    page->OnInitDialog();
    return page;
  }
  static std::string Cell(CToolSetPage& p, int row, int column) {
    return p.List()->GetItemText(row, column).toStdString();
  }
  static std::vector<std::string> Headers(CToolSetPage& p) {
    std::vector<std::string> out;
    for (int c = 0; c < p.List()->columnCount(); ++c)
      out.push_back(p.List()->headerItem()->text(c).toStdString());
    return out;
  }
  // Ends an edit of a cell with a text, as the list reports it.
  static void Edit(CToolSetPage& p, int row, int column, const std::string& text) {
    common::EditListRecord record{toolset::kList, common::MakeCellKey(row, column)};
    p.List()->SetItemText(row, column, QString::fromStdString(text));
    p.EndEditItem(record, &text);
  }
  static int EditorType(CToolSetPage& p, int row, int column) {
    return static_cast<int>(p.GetSubItemType({toolset::kList, common::MakeCellKey(row, column)}) &
                            0xFFFF);
  }
  static void Click(QWidget* w, int id) {
    auto* b = qobject_cast<QAbstractButton*>(common::FindControl(w, id));
    ASSERT_NE(b, nullptr) << id;
    b->click();
  }
};

}  // namespace opdialogs::test
