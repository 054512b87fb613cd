/*
 * Builds a fresh one-part lathe job before each test and gives the tests the blank as the commands
 * see it. SetUp runs BuildJob, which lets the base fixture's Build make the job, then fills in the
 * part, the G-code unit and the tools, and sets up the view last. The drawing, store, part and
 * tool set are inherited members, while region_ is the fixture's own and keeps its contents when a
 * test calls BuildJob again. A test that needs the blank outline calls ShowBlank itself, because
 * SetUp does not.
 */
#pragma once
// The small lathe job the lathe commands' tests share: a millimetre drawing with the part
// "Bar" (flat blank (0, 0)–(100, 0)–(100, 25)–(0, 25)), the lathe tool set of the shaft
// example with its G-code unit, the five lathe tools T1 to T5 (T1 selected), no operation,
// and a view 800 × 600 pixels at 0.25 units per pixel centred on (50, 0).
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "LatheJobFixture.h"
#include "LatheRegion.h"

namespace lathecmd::testing {

using lathekit::testing::Points;
using lathekit::testing::ToolProps;

// The start point is not repeated: BuildJob's close flag closes the outline. The area is 100 × 25
// = 2500, the total that the region tests split up.
inline const Points kBarBlank{{0, 0}, {100, 0}, {100, 25}, {0, 25}};
inline constexpr int32_t kViewWidth = 800, kViewHeight = 600;
// The window shows 800 × 0.25 = 200 by 600 × 0.25 = 150 drawing units; the region tests expect
// ViewSize() to be 150.
inline constexpr double kViewScale = 0.25;
inline constexpr double kViewCentreX = 50;

// A contour of lines through the points given.
inline Contour Lines(const Points& pts) {
  // n points give n - 1 segments and nothing closes the contour, so a closed one must repeat its
  // first point. With no point or just one, the contour stays empty.
  Contour c;
  for (size_t i = 1; i < pts.size(); ++i)
    c.AddSegment(geometry::lathe::LineMove(pts[i - 1].first, pts[i - 1].second, pts[i].first,
                                           pts[i].second, 0));
  return c;
}

class LatheCommandTest : public lathekit::testing::LatheJobTest {
 protected:
  LatheCommandTest() : LatheJobTest([] {}) {}

  void SetUp() override { BuildJob(kBarBlank); }

  // The job with another blank outline.
  void BuildJob(const Points& blank, bool close = true) {
    // Build comes first because the steps below write to the drawing, part and tool set it
    // provides.
    Build(blank, false, close);
    d_->Properties().Set("TileMode", com::Variant(int32_t{1}));
    part_->SetPropertyByName("CAM_PartBlankBodyX0", com::Variant(0.0));
    part_->SetPropertyByName("CAM_PartBlankBodyY0", com::Variant(0.0));
    // Length and width stay 100 and 50 whatever outline is passed, so a test with another blank
    // must not expect them to follow it.
    part_->SetPropertyByName("CAM_PartBlankBodyLength", com::Variant(100.0));
    part_->SetPropertyByName("CAM_PartBlankBodyWidth", com::Variant(50.0));
    ConfigureToolSet();
    AddTools();
    // A view that is already there is used again, so a second BuildJob does not add another
    // "View1" beside it.
    auto view = d_->ActiveView() ? d_->ActiveView() : d_->AddView("View1");
    view->SetWindow(kViewWidth, kViewHeight, kViewScale);
    // Moving the drawing by -50 in x brings the point (50, 0) to the view's origin.
    view->SetViewMatrix(host::Matrix4::Translation(-kViewCentreX, 0, 0));
  }

  double ViewSize() const { return d_->ActiveView()->ViewSize(); }

  // The blank read and drawn as the commands read it.
  void ShowBlank() { ShowBlankOutline(region_, *store_, *d_); }

  LatheRegion region_;

 private:
  void ConfigureToolSet() {
    toolSet_->SetPropertyByName("CAM_CNCControlKind", com::Variant(int32_t{1}));
    toolSet_->SetPropertyByName("CAM_CNCControl", com::Variant("LINUXCNC-LATHE"));
    auto unit = store_->GetGCodeUnit();
    // Without a G-code unit the set-up goes on and leaves these properties unset.
    if (!unit) return;
    const std::pair<const char*, com::Variant> unitProps[] = {
        {"CAM_GCodeUnitsSystem", com::Variant(int32_t{1})},
        {"CAM_GCodeCoordValues", com::Variant(int32_t{0})},
        {"CAM_GCodeSpacing", com::Variant(int32_t{1})},
        {"CAM_GCodeOutput", com::Variant(int32_t{1})},
        {"CAM_GCodeGCodes", com::Variant(int32_t{1})},
        {"CAM_GCodeComment", com::Variant(int32_t{1})},
        {"CAM_GCodeNumeration", com::Variant(int32_t{10})},
        {"CAM_GProgNumber", com::Variant(int32_t{2000})},
        {"CAM_GProgComments", com::Variant("SHAFT EXAMPLE")},
        {"CAM_SeqProgramBegin", com::Variant("")},
        {"CAM_SeqProgramEnd", com::Variant("")}};
    for (const auto& [name, value] : unitProps) unit->SetPropertyByName(name, value);
  }

  static ToolProps Lathe(const char* subType, ToolProps more) {
    ToolProps p{{"CAM_ToolType", com::Variant("Lathe")},
                {"CAM_ToolSubType", com::Variant(subType)},
                {"Measure", com::Variant("mm")},
                {"Feed", com::Variant(100.0)},
                {"Speed", com::Variant(800.0)}};
    // The entries of `more` follow the common ones, so a name given in both would be in the list
    // twice, the tool's own value last.
    p.insert(p.end(), more.begin(), more.end());
    return p;
  }

  void AddTools() {
    AddTool(1, Lathe("Turning", {{"Name", com::Variant("Turning")},
                                 {"Angle", com::Variant(55.0)},
                                 {"CAM_ToolFrontAngle", com::Variant(3.0)},
                                 {"CAM_ToolCornerRadius", com::Variant(0.8)},
                                 {"CAM_ToolInscribedCircle", com::Variant(12.7)}}));
    AddTool(2, Lathe("Groove", {{"Name", com::Variant("Groove")},
                                {"CAM_ToolWidth", com::Variant(3.0)},
                                {"CAM_ToolCornerRadius", com::Variant(0.2)}}));
    AddTool(3, Lathe("Threading", {{"Name", com::Variant("Threading")}}));
    AddTool(4, Lathe("Twist Drill", {{"Name", com::Variant("Twist Drill")},
                                     {"Diameter", com::Variant(8.0)}}));
    AddTool(5, Lathe("Cut", {{"Name", com::Variant("Cut")}, {"CAM_ToolWidth", com::Variant(3.0)}}));
    // Selected last, once all five tools exist; a test that needs another tool selects it after
    // SetUp.
    toolSet_->SelectToolByPosition(1);
  }
};

}  // namespace lathecmd::testing
