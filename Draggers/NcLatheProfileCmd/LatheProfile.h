#pragma once
// The lathe polyline command "NcLatheProfileCmd.WFTool" ("&CAM|&Contours|&Lathe Polyline"):
// the user draws a lathe profile of lines and arcs from clicks, or from the tool properties
// "X", "Z" and "Radius" confirmed with Enter, and commits it with "Create Contour" or a
// double click: one undo record "CAM Lathe PolylineContour" per profile. The lathe axes: "Z"
// is the drawing's X and "X" the drawing's Y. Every end of the run takes the uncommitted
// outline out of the drawing.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CommandBase.h"
#include "LatheOutline.h"
#include "ObjectFactory.h"
#include "SegmentPanel.h"

namespace lathepoly {

using lathecmd::LatheOutline;
using lathecmd::SegmentKind;
using lathecmd::SegmentPanel;

inline constexpr const char* kProgId = "NcLatheProfileCmd.WFTool";
inline constexpr const char* kClsid = "{3D9C6B14-2E8F-4A57-9C31-7B0E5F2A8D61}";

enum MenuItem : int32_t {
  kPolylineSetupItem = 0,
  kOneStepBack = 1,
  kLineItem = 2,
  kCWItem = 3,
  kCCWItem = 4,
  kSharpItem = 5,
  kCreateContour = 6,
  kCancelItem = 7
};

// The cursors of the three segment kinds.
inline constexpr int32_t kLineCursor = 101, kArcCWCursor = 102, kArcCCWCursor = 103;

// The tool properties of the typed point.
inline constexpr const char* kXProperty = "X";
inline constexpr const char* kZProperty = "Z";

cmdkit::CommandTable LatheProfileTable();
// The segment entry panel's captions and tool tips.
lathecmd::PanelTexts PanelCaptions();

class WFTool : public cmdkit::CommandBase {
 public:
  explicit WFTool(cmdkit::CommandTable table = LatheProfileTable())
      : CommandBase(cmdkit::OtherButtonsToHost(std::move(table))) {}

  // A start also opens the segment entry panel once.
  bool Run(const std::shared_ptr<host::Tool>& tool) override;

  // Enter (13) with the focus outside the view takes the typed point when it changed.
  void UpdatePropertiesStatus(int32_t wParam, int32_t lParam) override;

  const LatheOutline& Outline() const { return outline_; }
  SegmentKind Kind() const { return kind_; }
  // The cursor of the segment kind the next point adds.
  int32_t CurrentCursor() const;
  bool Sharp() const { return sharp_; }

 protected:
  bool OnStart() override;
  void OnCleanUp() override;
  bool OnMakeProperties(host::Tool& tool) override;
  void OnClick(const cmdkit::MouseEvent& event) override;
  void OnMove(const cmdkit::MouseEvent& event) override;
  void OnMenuCommand(int32_t index) override;
  // "Create Contour" (the menu's and the double click's): the run goes on.
  bool OnFinish() override;
  std::vector<cmdkit::MenuEntry> MenuEntries() const override;
  std::string FirstPrompt() const override { return PromptText(); }

 private:
  std::string PromptText() const;
  void ShowState();
  void SwitchKind(SegmentKind kind);
  void ShowCursor();
  std::optional<double> Number(const std::string& name);
  std::optional<double> ReadNumber(const std::string& text);
  std::string WriteNumber(double value);
  std::string PropertyText(const std::string& name);
  // Shows the segment entry panel through the panel service and waits until it is hidden.
  void OpenSegmentPanel();
  // The placed outline into the drawing in one undo record; a new outline starts.
  void CommitOutline();
  void ShowPoint();
  void ApplyTypedPoint();

  LatheOutline outline_;
  SegmentKind kind_ = SegmentKind::Line;
  // Arcs start sharp (at most a half turn), as a turned profile mostly has them.
  bool sharp_ = true;
  host::WindowHandle viewWindow_ = 0;
  SegmentPanel panel_;
};

void RegisterNcLatheProfileCmd();

}  // namespace lathepoly
