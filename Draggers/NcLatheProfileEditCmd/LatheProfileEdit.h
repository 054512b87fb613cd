#pragma once
// The lathe polyline edit command "NcLatheProfileEditCmd.WFTool" ("&CAM|&Contours|&Edit
// Lathe Polyline"): the user picks a lathe polyline and edits its points in the setup
// object's "Edit Lathe Polyline" grid; a confirmed grid rewrites the polyline in place in one
// undo record "Edit Lathe Polyline Contour". The new vertices are built before anything
// changes, and point vertices keep their IDs row by row; a grid cancelled, or an answer that
// cannot be written, changes nothing and leaves no record.
#include <cstdint>
#include <memory>
#include <vector>

#include "CommandBase.h"
#include "LathePolyline.h"
#include "ObjectFactory.h"

namespace latheedit {

inline constexpr const char* kProgId = "NcLatheProfileEditCmd.WFTool";
inline constexpr const char* kClsid = "{8E5B3C21-4A7D-4C19-B2E6-5F0A9D1C7E43}";

enum MenuItem : int32_t { kPolylineSetupItem = 0, kCancelItem = 1 };

cmdkit::CommandTable EditTable();

// Whether a picked graphic is a lathe polyline this command edits: a polyline whose
// regeneration method is "Internal" or "WFW50Polyline".
bool IsEditableContour(const host::Graphic& g);

class WFTool : public cmdkit::CommandBase {
 public:
  explicit WFTool(cmdkit::CommandTable table = EditTable())
      : CommandBase(cmdkit::OtherButtonsToHost(std::move(table))) {}

  host::GraphicPtr Picked() const;

 protected:
  void OnCleanUp() override;
  void OnClick(const cmdkit::MouseEvent& event) override;
  // "Polyline Setup" (the menu's entry and the double click): the run goes on.
  bool OnFinish() override;
  std::vector<cmdkit::MenuEntry> MenuEntries() const override;

  // Appends one vertex of the rewritten polyline.
  virtual void AppendVertex(host::Vertices& vertices, const lathecmd::LatheVertex& v);

 private:
  void PolylineSetup();
  // Rewrites the picked polyline from the rows in one undo record; false, with nothing
  // changed, when a step fails.
  void Rewrite(const std::shared_ptr<host::Drawing>& d, const host::GraphicPtr& g,
               const std::vector<lathecmd::LatheRow>& rows);

  // The rewrite when the layout stays (points moved in place), and when it changes (the
  // vertices written anew).
  void MovePoints(host::Vertices& v, const std::vector<lathecmd::LatheVertex>& vertices);
  void Relayout(host::Vertices& v, const std::vector<lathecmd::LatheVertex>& vertices);

  int32_t pickedId_ = 0;
};

void RegisterNcLatheProfileEditCmd();

}  // namespace latheedit
