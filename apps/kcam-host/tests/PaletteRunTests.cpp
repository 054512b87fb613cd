// The plate example through the palette in the host window: the job tree, the program of
// the part in the G-code pane against `kcam gcode` of the same drawing, an edited depth
// as one undo step that the toolpath, the removed material and the program follow, the
// caret marking a toolpath segment, and a drawing with a broken operation.
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <algorithm>
#include <limits>

#include "Commands.h"
#include "EditListCtrl.h"
#include "HostPaletteFixture.h"
#include "Nodes.h"
#include "OperationTypes.h"
#include "Solids.h"
#include "StoreAccess.h"

namespace {

using hostpalette::kSettleMs;
using hostpalette::Lf;
using hostpalette::Pump;
using hostpalette::ReadWhole;
namespace fs = std::filesystem;

// The window's own host interface with the repaint requests noted on the way.
class ObservedUi : public host::IHostUi {
 public:
  explicit ObservedUi(host::IHostUi* inner) : inner_(inner) {}
  void OnCall(const std::string& t, const std::string& m, const std::string& d) override {
    if (inner_) inner_->OnCall(t, m, d);
  }
  void OnPrompt(const std::string& s, const std::string& t, const std::string& l) override {
    if (inner_) inner_->OnPrompt(s, t, l);
  }
  void OnLocalMenu(const std::string& s, const host::LocalMenu* m) override {
    if (inner_) inner_->OnLocalMenu(s, m);
  }
  void OnPropertyDisplay(const std::shared_ptr<host::Tool>& t) override {
    if (inner_) inner_->OnPropertyDisplay(t);
  }
  void OnConnect(const std::string& s, uint32_t m, int32_t c) override {
    if (inner_) inner_->OnConnect(s, m, c);
  }
  void OnDisconnect(const std::string& s, int32_t c) override {
    if (inner_) inner_->OnDisconnect(s, c);
  }
  void OnModeWrite(host::ModeWriter w, int32_t v, int32_t a) override {
    if (inner_) inner_->OnModeWrite(w, v, a);
  }
  void OnCursor(host::WindowHandle w, bool c, const host::Cursor& cursor) override {
    if (inner_) inner_->OnCursor(w, c, cursor);
  }
  void OnFocus(host::WindowHandle w) override {
    if (inner_) inner_->OnFocus(w);
  }
  void OnPrepareForTool(host::WindowHandle v) override {
    if (inner_) inner_->OnPrepareForTool(v);
  }
  void OnHelp(int32_t id) override {
    if (inner_) inner_->OnHelp(id);
  }
  void OnHostCommand(int32_t n) override {
    if (inner_) inner_->OnHostCommand(n);
  }
  void OnRepaint(const host::Drawing* d) override {
    repaints.push_back(d);
    if (inner_) inner_->OnRepaint(d);
  }
  void OnError(const std::string& line) override {
    if (inner_) inner_->OnError(line);
  }
  host::IHostUi* Inner() const { return inner_; }
  std::vector<const host::Drawing*> repaints;

 private:
  host::IHostUi* inner_;
};

// The lowest point of every move below the graphic.
double LowestZ(host::Graphic& g) {
  double z = std::numeric_limits<double>::infinity();
  for (const auto& p : g.Vertices().Data()) z = std::min(z, p.z);
  for (const auto& child : g.Graphics().Live()) z = std::min(z, LowestZ(*child));
  return z;
}

class PaletteRunTest : public hostpalette::HostPaletteTest {
 protected:
  // The store ID of the first operation in the tree: the plate's side milling.
  int32_t SideMilling() {
    const auto ops = OperationItems();
    EXPECT_EQ(ops.size(), 2u);
    const auto* node =
        ops.empty() ? nullptr
                    : dynamic_cast<ncpanel::CCAMBlockSet*>(Dlg().Tree()->GetItemDwgObject(ops[0]));
    return node ? static_cast<int32_t>(node->m_nID) : 0;
  }
  jobstore::CAMBlockSetPtr Operation(int32_t id) {
    return ncpanel::CreateJobStore()->GetBlockSetByID(id);
  }
  double Stored(int32_t id, const char* key) {
    return Operation(id)->GetPropertyByName(key).ToDouble();
  }
  double LowestCut(int32_t id) {
    const auto trajectory = Operation(id)->GetGraphic()->Graphics().Find("Trajectory");
    return trajectory ? LowestZ(*trajectory) : std::numeric_limits<double>::quiet_NaN();
  }
  double RemovedVolume(int32_t id) {
    const auto body = Operation(id)->GetGraphic()->Graphics().Find("RemovedMaterial");
    return body ? solids::Volume(*body).value_or(-1) : -1;
  }
  // Types the depth into the operation's "FinalZDepth" row with Autoapply off and presses
  // Apply, as the user does.
  void RaiseDepthInThePane(int32_t id, double value) { ApplyInThePane(id, "FinalZDepth", value); }
  // The value typed into the operation's row of the property pane, Autoapply off, then Apply.
  void ApplyInThePane(int32_t id, const char* key, double value) {
    // The Refresh that the palette posts when it first sees the drawing ready has run.
    QTest::qWait(kSettleMs);
    Pump();
    Dlg().OnCommand(ncpanel::cmd::kViewProperties);
    Dlg().SelectNodeItem(Dlg().FindNodeItem(Dlg().Objects().FindObjectById(id)));
    Pump();
    Dlg().AutoapplyBox()->setChecked(false);
    auto* list = Dlg().PropList();
    int row = -1;
    for (int r = 0; r < list->GetItemCount() && row < 0; ++r) {
      const size_t index = list->topLevelItem(r)->data(0, Qt::UserRole).toULongLong();
      if (index < Dlg().Rows().size() && Dlg().Rows()[index].key == key) row = r;
    }
    ASSERT_GE(row, 0);
    const double stored = Stored(id, key);
    list->EditSubItem(row, 1);
    auto* edit = qobject_cast<QLineEdit*>(list->ItemControl());
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::number(value, 'g', 17));
    list->DeleteItemControl();
    Pump();
    EXPECT_EQ(Stored(id, key), stored);  // nothing written before Apply
    ASSERT_TRUE(Dlg().ApplyButton()->isEnabled());
    Dlg().ApplyButton()->click();
    Pump();
  }
};

// The run time the pane and the status line show follows an applied step-over at once.
TEST_F(PaletteRunTest, TheShownRunTimeFollowsAnAppliedStepOver) {
  fs::copy_file(fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd", work / "plate.kcd");
  ASSERT_NE(Open(work / "plate.kcd"), nullptr);
  constexpr int32_t kPocket = 147;
  // The run time is estimated when the operation is computed.
  ASSERT_TRUE(Operation(kPocket)->Update(true, false));
  Dlg().Refresh();
  const double before = Stored(kPocket, "OperationTime");
  ASSERT_GT(before, 0);
  ApplyInThePane(kPocket, "CAM_MillOffsetAmount", Stored(kPocket, "CAM_MillOffsetAmount") / 2);
  if (HasFatalFailure()) return;
  const double after = Stored(kPocket, "OperationTime");
  ASSERT_GT(after, before) << "half the step-over takes longer";
  const std::string status = Dlg().Progress()->GetText().toStdString();
  EXPECT_NE(status.find(ncpanel::OperationTimeText(after)), std::string::npos) << status;
  bool shown = false;
  auto* list = Dlg().PropList();
  for (int r = 0; r < list->GetItemCount(); ++r) {
    const size_t index = list->topLevelItem(r)->data(0, Qt::UserRole).toULongLong();
    if (index < Dlg().Rows().size() && Dlg().Rows()[index].key == "OperationTime") {
      shown = true;
      EXPECT_NEAR(list->GetItemText(r, 1).toDouble(), after, 0.01) << list->GetItemText(r, 1).toStdString();
    }
  }
  EXPECT_TRUE(shown) << "no run time row";

  // Closed (its edit not saved), the drawing's operations are no longer what the status
  // line speaks of.
  messages->QueueAnswer(ui::IDNO);
  window->CloseDrawing(host::Application::Instance()->ActiveDrawing());
  QTest::qWait(kSettleMs);
  hostpalette::Pump();
  EXPECT_EQ(Dlg().Progress()->GetText().toStdString().find(ncpanel::OperationTimeText(after)), std::string::npos)
      << Dlg().Progress()->GetText().toStdString();
}

TEST_F(PaletteRunTest, ThePlateShowsItsJobAndThePartsProgramIsKcamsProgram) {
  ASSERT_NE(Open(fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd"), nullptr);
  QDockWidget* dock = window->PaletteDock("CAM");
  ASSERT_NE(dock, nullptr);
  EXPECT_TRUE(dock->isVisible());
  const auto ops = OperationItems();
  ASSERT_EQ(ops.size(), 2u);
  // The side milling under T1, the pocket under T2, both below the one part.
  EXPECT_EQ(ops[0]->parent()->parent()->text(0).toStdString().rfind("T1 - ", 0), 0u);
  EXPECT_EQ(ops[1]->parent()->parent()->text(0).toStdString().rfind("T2 - ", 0), 0u);
  EXPECT_EQ(Dlg().Tree()->topLevelItemCount(), 1);

  QTreeWidgetItem* part = Dlg().Tree()->topLevelItem(0);
  Dlg().SelectNodeItem(part);
  Pump();
  const std::string pane = PaneText();
  ASSERT_FALSE(pane.empty());
  // Opening and browsing changed nothing: the program is `kcam gcode` of the file itself
  // and the committed program of the example, line for line.
  const fs::path plate = fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd";
  EXPECT_EQ(pane, Lf(KcamGCode(plate)));
  EXPECT_EQ(pane, Lf(ReadWhole(fs::path(KCAM_SOURCE_DIR) / "apps" / "kcam" / "tests" / "golden" /
                               "plate-FANUC.nc")));

  // The caret on a cutting line of the pocket marks its segment in the view.
  const auto d = host::Application::Instance()->ActiveDrawing();
  const auto& keys = Dlg().GCodeMap().Keys();
  ASSERT_EQ(keys.size(), 3u);
  const int32_t line = keys[1].nFirstLine + (keys[1].nLastLine - keys[1].nFirstLine) / 2;
  d->SetHighlight(nullptr);
  auto* app = host::Application::Instance().get();
  ObservedUi observed(app->HostUi());
  app->SetHostUi(&observed);
  Dlg().GCodeEditor().SelectText(line, 0, 0);
  app->SetHostUi(observed.Inner());
  Pump();
  const auto segment = d->Highlight();
  ASSERT_NE(segment, nullptr);
  // The view was asked to show the marked segment.
  EXPECT_NE(std::find(observed.repaints.begin(), observed.repaints.end(), d.get()),
            observed.repaints.end());
  EXPECT_NE(segment->GetProperty("Info").ToString().find(std::to_string(line) + ":"),
            std::string::npos);
}

// Opening the plate, selecting each node and closing it leave the drawing unmarked and the
// file as it was; closing asks nothing.
TEST_F(PaletteRunTest, OpeningBrowsingAndClosingChangeNothing) {
  const fs::path copy = work / "plate.kcd";
  fs::copy_file(fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd", copy);
  const std::string before = ReadWhole(copy);
  const auto d = Open(copy);
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->Modified());
  Dlg().SelectNodeItem(Dlg().Tree()->topLevelItem(0));
  for (QTreeWidgetItem* item : OperationItems()) {
    Dlg().SelectNodeItem(item);
    Pump();
  }
  QTest::qWait(kSettleMs);
  EXPECT_FALSE(d->Modified());
  EXPECT_FALSE(window->windowTitle().endsWith("*")) << window->windowTitle().toStdString();
  const size_t asked = messages->Boxes().size();
  ASSERT_TRUE(window->CloseDrawing(d));
  EXPECT_EQ(messages->Boxes().size(), asked);
  EXPECT_TRUE(ReadWhole(copy) == before) << "the file changed";
}

// Texts typed one after another into the pocket's depth in the property pane, as the user
// does it (a click on the value, the text, Enter), Autoapply on: a box speaks of the text
// just typed, never of one typed before; Reset puts back the value the operation keeps.
TEST_F(PaletteRunTest, PropertyErrorsAreCurrent) {
  const fs::path copy = work / "plate.kcd";
  fs::copy_file(fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd", copy);
  ASSERT_NE(Open(copy), nullptr);
  QTest::qWait(kSettleMs);
  Pump();
  const auto ops = OperationItems();
  ASSERT_EQ(ops.size(), 2u);
  const auto* pocket = dynamic_cast<ncpanel::CCAMBlockSet*>(Dlg().Tree()->GetItemDwgObject(ops[1]));
  ASSERT_NE(pocket, nullptr);
  const auto id = static_cast<int32_t>(pocket->m_nID);
  Dlg().OnCommand(ncpanel::cmd::kViewProperties);
  Dlg().SelectNodeItem(ops[1]);
  Pump();
  ASSERT_TRUE(Dlg().AutoapplyBox()->isChecked());
  auto* list = Dlg().PropList();
  const auto RowOf = [&](const char* key) {
    for (int r = 0; r < list->GetItemCount(); ++r) {
      const size_t index = list->topLevelItem(r)->data(0, Qt::UserRole).toULongLong();
      if (index < Dlg().Rows().size() && Dlg().Rows()[index].key == key) return r;
    }
    return -1;
  };
  const auto Type = [&](const std::string& text) {
    const int row = RowOf("FinalZDepth");
    ASSERT_GE(row, 0);
    list->scrollTo(list->model()->index(row, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 1)).center());
    Pump();
    auto* edit = qobject_cast<QLineEdit*>(list->ItemControl());
    ASSERT_NE(edit, nullptr) << "no editor on the value";
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(text));
    QTest::keyClick(edit, Qt::Key_Return);
    Pump();
    QTest::qWait(kSettleMs);
    Pump();
  };
  std::vector<std::string> typedBefore;
  for (const std::string text : {"abc", "-100", "0"}) {
    SCOPED_TRACE(text);
    messages->Clear();
    Type(text);
    if (HasFatalFailure()) return;
    const auto boxes = messages->Boxes();
    for (const auto& box : boxes)
      for (const auto& earlier : typedBefore)
        EXPECT_EQ(box.request.text.find('"' + earlier + '"'), std::string::npos)
            << "a box about an earlier text: " << box.request.text;
    // The text was taken, or a box said why not.
    if (boxes.empty()) {
      char* end = nullptr;
      const double value = std::strtod(text.c_str(), &end);
      EXPECT_EQ(*end, '\0') << "no box about a text that is no number";
      EXPECT_EQ(Stored(id, "FinalZDepth"), value);
    }
    typedBefore.push_back(text);
  }
  // A text left refused in the cell: Reset shows the value the operation keeps.
  messages->Clear();
  Type("abc");
  ASSERT_EQ(messages->Boxes().size(), 1u);
  const double kept = Stored(id, "FinalZDepth");
  ASSERT_TRUE(Dlg().ResetButton()->isEnabled());
  QTest::mouseClick(Dlg().ResetButton(), Qt::LeftButton);
  Pump();
  const QString shown = list->GetItemText(RowOf("FinalZDepth"), 1);
  EXPECT_FALSE(shown.trimmed().isEmpty()) << "Reset blanked the cell";
  EXPECT_DOUBLE_EQ(shown.toDouble(), kept) << shown.toStdString();
}

// The side milling's final depth raised by 1 mm in the property pane and applied: one undo
// step "Modify Final Z Depth" that recomputes the toolpath; the part's program is then
// `kcam gcode` of the drawing as it is, and Undo brings back the depth, the toolpath and
// the program.
TEST_F(PaletteRunTest, AnEditedDepthIsOneUndoStepThatTheToolpathAndTheProgramFollow) {
  const auto d = Open(fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd");
  ASSERT_NE(d, nullptr);
  QTreeWidgetItem* part = Dlg().Tree()->topLevelItem(0);
  Dlg().SelectNodeItem(part);
  Pump();
  const std::string original = PaneText();
  ASSERT_FALSE(original.empty());
  const int32_t side = SideMilling();
  const double depth = Stored(side, "FinalZDepth");
  const double lowestBefore = LowestCut(side);
  ASSERT_NEAR(lowestBefore, depth, 1e-6);
  const std::string undoBefore = d->UndoName();

  // Step 3: the depth typed into the property pane, Autoapply off, then Apply.
  RaiseDepthInThePane(side, depth + 1.0);
  EXPECT_NEAR(Stored(side, "FinalZDepth"), depth + 1.0, 1e-9);
  EXPECT_FALSE(d->IsUndoRecordOpen());
  EXPECT_EQ(d->UndoName(), "Modify Final Z Depth");
  emit window->EditMenu()->aboutToShow();
  EXPECT_EQ(window->UndoAction()->text().toStdString(), "&Undo Modify Final Z Depth");
  EXPECT_TRUE(messages->Boxes().empty());
  // The toolpath reaches the new depth and no lower.
  EXPECT_NEAR(LowestCut(side), depth + 1.0, 1e-6);

  // Step 4: the part's program is kcam's program of the drawing as it stands (the tree may
  // have been rebuilt meanwhile: its items are taken again).
  Dlg().OnCommand(ncpanel::cmd::kViewCode);
  Dlg().SelectNodeItem(Dlg().Tree()->topLevelItem(0));
  Dlg().ShowSelection();
  Pump();
  const std::string edited = PaneText();
  EXPECT_NE(edited, original);
  const fs::path saved = work / "plate-shallower.kcd";
  ASSERT_TRUE(window->SaveAs(saved));
  EXPECT_EQ(edited, Lf(KcamGCode(saved)));

  // Step 5: Undo brings back the depth and the toolpath; after Refresh the pane shows the
  // program of the start again.
  window->Undo();
  Pump();
  EXPECT_EQ(Stored(side, "FinalZDepth"), depth);
  EXPECT_NEAR(LowestCut(side), lowestBefore, 1e-9);
  EXPECT_EQ(d->UndoName(), undoBefore);
  Dlg().OnCommand(ncpanel::cmd::kRefresh);
  Pump();
  Dlg().SelectNodeItem(Dlg().Tree()->topLevelItem(0));
  Dlg().ShowSelection();
  Pump();
  EXPECT_EQ(PaneText(), original);
}

// With the part's 3D model on, the side milling's removed material is cut from the solid
// blank: raising the depth by 1 mm takes the outline's area times 1 mm off it (the body is
// the outline swept from the top of the material down to the depth).
TEST_F(PaletteRunTest, ARaisedDepthTakesTheOutlineTimesOneMillimetreOffTheRemovedMaterial) {
  const auto d = Open(fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd");
  ASSERT_NE(d, nullptr);
  Dlg().OnCommand(ncpanel::cmd::kCreate3D);
  Pump();
  const int32_t side = SideMilling();
  ASSERT_TRUE(ncpanel::RegenerateBlockSet(Operation(side)));
  const double depth = Stored(side, "FinalZDepth");
  const double top = Stored(side, "MaterialZTop");
  const double before = RemovedVolume(side);
  ASSERT_GT(before, 0);
  ASSERT_GT(top - depth, 1.0);
  RaiseDepthInThePane(side, depth + 1.0);
  EXPECT_EQ(d->UndoName(), "Modify Final Z Depth");
  EXPECT_NEAR(LowestCut(side), depth + 1.0, 1e-6);
  const double area = before / (top - depth);
  EXPECT_NEAR(before - RemovedVolume(side), area, area * 1e-4);
  // The edit recorded the operation and its part, whose solid the recomputation changed;
  // Undo gives both back whole, with their removed material.
  const std::string undoneTo = d->UndoName();
  window->Undo();
  Pump();
  EXPECT_NE(d->UndoName(), undoneTo);
  EXPECT_EQ(Stored(side, "FinalZDepth"), depth);
  EXPECT_NEAR(LowestCut(side), depth, 1e-6);
  EXPECT_NEAR(RemovedVolume(side), before, before * 1e-9);
}

TEST_F(PaletteRunTest, ABrokenPocketShowsWithoutACrashAndTheFileStaysAsItWas) {
  std::string text = ReadWhole(fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd");
  const size_t pocket = text.find("\"v\": \"PocketMilling\"");
  ASSERT_NE(pocket, std::string::npos);
  const size_t type = text.rfind("\"t\": \"str\"", pocket);
  text.replace(pocket, std::string("\"v\": \"PocketMilling\"").size(), "\"v\": 12345");
  text.replace(type, std::string("\"t\": \"str\"").size(), "\"t\": \"i4\"");
  const size_t tool = text.rfind("\"n\": \"ToolNumber\"", pocket);
  ASSERT_NE(tool, std::string::npos);
  const size_t toolType = text.find("\"t\": \"i4\"", tool);
  text.replace(toolType, std::string("\"t\": \"i4\"").size(), "\"t\": \"str\"");
  const size_t toolValue = text.find("\"v\": 2", tool);
  text.replace(toolValue, std::string("\"v\": 2").size(), "\"v\": \"x\"");
  const fs::path broken = work / "broken.kcd";
  { std::ofstream(broken, std::ios::binary) << text; }
  const std::string before = ReadWhole(broken);

  ASSERT_NE(Open(broken), nullptr);
  const auto ops = OperationItems();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[1]->data(0, Qt::UserRole + 1).toInt(), 2);
  Dlg().SelectNodeItem(ops[0]);
  Pump();
  const std::string side = PaneText();
  EXPECT_NE(side.find("( MILLING SIDE )"), std::string::npos);
  EXPECT_EQ(ReadWhole(broken), before);
}

}  // namespace
