/*
 * Sets up the surroundings an operation panel needs before each test and takes them down
 * afterwards. A test calls MakeJob for a drawing, store, tool set and two tools, then hands an
 * object made by HostTool to the code under test. The constructor makes a PanelFrame the default
 * one and installs a calculator that reads calcAnswers_, calcFeed_ and calcSpeed_ at each call, so
 * a test can change the answer midway. TypeInto and Pump play the user and the event loop, and
 * PropsOf takes snapshots to compare.
 */
#pragma once
// The operation editors' fixture: a drawing in mm or inches, a tool set with factors and
// machine limits, tools 1 and 2, a host tool object as an operation command fills it, a
// fake feed/speed calculator and a PanelFrame.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <map>

#include "Fixture.h"
#include "OperationKinds.h"
#include "PanelFrame.h"

namespace opdialogs::test {

using com::Variant;

// The properties of a pocket operation as its command fills the host tool object.
inline std::vector<std::pair<std::string, Variant>> PocketProps() {
  // The stored feed of 120 differs from the 100 of tool 1 in MakeJob, so a field shows which
  // source filled it.
  return {{"OperationGroupName", Variant("Pocket 1")},
          {"CAM_OperationWorkCoordOffset", Variant("#CoordinateOffset2")},
          {"ToolNumber", Variant(int32_t{1})},
          {"Clear Z Plane", Variant(5.0)},
          {"RapidZPlane", Variant(10.0)},
          {"Depth", Variant(-10.0)},
          {"Top Of Material", Variant(0.0)},
          {"Depth/Pass", Variant(4.0)},
          {"CAM_MillEntryMethod", Variant("Plunge")},
          {"CAM_MillTrajectoryType", Variant("Horizontal Zig-Zag")},
          {"CAM_MillCutDirection", Variant("Climb Milling")},
          {"CAM_MillFinishFinishPassCut", Variant(int32_t{0})},
          {"CAM_MillFinishPass", Variant("Return To Start")},
          {"CAM_MillLineLineFillet", Variant(int32_t{0})},
          {"CAM_MillOffsetAmount", Variant(3.0)},
          {"CAM_MillFinishThickness", Variant(0.5)},
          {"Speed", Variant(1000.0)},
          {"Feed", Variant(120.0)},
          {"CAM_ToolSecondFeed", Variant(40.0)},
          {"CAM_SpeedFactor", Variant(1.0)},
          {"CAM_FeedFactor", Variant(0.0)},
          {"CAM_MillZFeedFactor", Variant(2.0)}};
}

class PanelTest : public DialogsTest {
 protected:
  PanelTest() {
    frame_ = std::make_unique<PanelFrame>();
    PanelFrame::SetDefault(frame_.get());
    // The lambda holds this and is registered outside the object, so the destructor has to replace
    // it.
    SetFeedSpeedCalculation(
        [this](const ToolPtr&, const PartPtr&, bool show, double& feed, double& speed) {
          // Recorded before the answer is chosen, so refused calls are counted too.
          calcShown_.push_back(show);
          if (!calcAnswers_) return false;
          feed = calcFeed_;
          speed = calcSpeed_;
          return true;
        });
  }
  // Panels go first, while their frame still exists. The default pointer is cleared before the
  // frame is freed, so it does not dangle, and the empty hooks drop what a test installed.
  ~PanelTest() override {
    DestroyOperationPanels();
    PanelFrame::SetDefault(nullptr);
    frame_.reset();
    SetFeedSpeedCalculation({});
    SetPropertyWriteObserver({});
    SetOperationSheetHook({});
  }

  // The drawing, its store, the tool set and the two tools.
  void MakeJob(bool metric = true, bool zFeedFactor = true) {
    NewDrawing(metric);
    auto store = CreateJobStore();
    // A failed ASSERT leaves just this function; the calling test goes on.
    ASSERT_NE(store, nullptr);
    SetStoreProperty(store, "CAM_UnitsSystem", Variant(int32_t{metric ? 0 : 1}), false);
    ASSERT_NE(JobStoreAddToolSet(store, CreateToolSetObject()), 0);
    auto set = JobStoreGetToolSet(store);
    // With tool 1 these give a base speed of 1000 × 0.8 = 800 and a base feed of 100 × 0.9 = 90.
    SetToolSetProperty(set, "CAM_SpeedFactor", Variant(0.8), false);
    SetToolSetProperty(set, "CAM_FeedFactor", Variant(0.9), false);
    if (zFeedFactor) SetToolSetProperty(set, "CAM_ZFeedFactor", Variant(0.5), false);
    // The limits lie above the values of both tools, so a tool change alone stays within them.
    SetToolSetProperty(set, "CAM_MaxFeed_XY", Variant(2000.0), false);
    SetToolSetProperty(set, "CAM_MaxFeed_Z", Variant(500.0), false);
    SetToolSetProperty(set, "CAM_MaxSpeed", Variant(8000.0), false);
    AddTool(set, 1, 1000, 100, 40, 4, 0.2, 0.5, "D10 end mill");
    AddTool(set, 2, 2000, 300, 90, 6, 0.3, 0.8, "D6 end mill");
  }

  static void AddTool(const ToolSetPtr& set, int32_t number, double speed, double feed,
                      double secondFeed, double stepover, double finish, double rough,
                      const char* comment) {
    auto tool = CreateToolObject();
    SetToolProperty(tool, "ToolNumber", Variant(number));
    SetToolProperty(tool, "Speed", Variant(speed));
    SetToolProperty(tool, "Feed", Variant(feed));
    SetToolProperty(tool, "CAM_ToolSecondFeed", Variant(secondFeed));
    SetToolProperty(tool, "CAM_ToolStepoverOffset", Variant(stepover));
    SetToolProperty(tool, "CAM_ToolFinishOffset", Variant(finish));
    SetToolProperty(tool, "CAM_ToolRoughOffset", Variant(rough));
    SetToolProperty(tool, "Comment", Variant(comment));
    SetToolProperty(tool, "Diameter", Variant(10.0));
    ASSERT_TRUE(ToolSetAddTool(set, tool));
  }

  // A host tool object with the properties given.
  HostToolPtr HostTool(const std::vector<std::pair<std::string, Variant>>& props) {
    auto tool = std::make_shared<host::Tool>(app_, 7, 0, host::CommandInfo{}, nullptr);
    for (const auto& [k, v] : props) tool->Properties().Add(k, v);
    return tool;
  }
  // The properties of a host tool object by name.
  static std::map<std::string, Variant> PropsOf(const HostToolPtr& tool) {
    // The map sorts by name, so two snapshots compare equal whatever the order of the properties.
    std::map<std::string, Variant> out;
    for (const auto& p : tool->Properties().All()) out[p->Name()] = p->Value();
    return out;
  }

  // One user edit of the whole text (one change notification).
  static void TypeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    // setText emits textChanged but not textEdited, so the signal of a user edit is emitted by
    // hand. Key clicks would send one for each character.
    edit->setText(text);
    emit edit->textEdited(text);
  }
  static void Pump() {
    // Several rounds, so that events posted while handling others get their turn as well.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }

  std::unique_ptr<PanelFrame> frame_;
  std::vector<bool> calcShown_;
  bool calcAnswers_ = true;
  double calcFeed_ = 40, calcSpeed_ = 1500;
};

}  // namespace opdialogs::test
