#pragma once
// The contour collection of a host command that creates an operation: each picked
// graphic is tagged with its role (its host name), moved or copied onto the contour
// layer and highlighted, the collected set is handed to the engine, and clearing puts
// the pens back or deletes the copies that no operation uses. The same class rebuilds a
// joined contour graphic from its source graphics.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ContourRecords.h"
#include "Drawing.h"
#include "NcGeometryIds.h"
#include "Object.h"
#include "Variant.h"

namespace geometry {

// Highlight pens: palette entries 13 (light magenta) and 11 (light cyan) as RGB values.
inline constexpr int32_t kPenLightMagenta = 0xFF00FF;
inline constexpr int32_t kPenLightCyan = 0xFFFF00;

class CAMContours : public com::Object {
 public:
  CAMContours() = default;
  // Puts the pens of the graphics still collected back.
  ~CAMContours() override;
  CAMContours(const CAMContours&) = delete;
  CAMContours& operator=(const CAMContours&) = delete;
  std::string ClassName() const override { return ids::kCAMContours.progId; }
  // Every member below by its name, with the same arguments in the same order.
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;

  // Ends the collection: with bDelete the copies and points it made that no operation
  // uses are deleted; without, every pen is put back. The set leaves the drawing.
  // Always False.
  bool Clear(bool bDelete);
  // Collects, through the pocket method, the nearest graphic at a window pixel that is
  // not collected yet.
  bool AddContourGraphicFromPoint(const std::shared_ptr<host::View>& gxVw, int32_t xScr,
                                  int32_t yScr, const std::string& strType, bool bClose);
  // Collects the graphic itself; an error is shown in a box and gives False.
  bool AddContourGraphic(const host::GraphicPtr& gxGr);
  bool AddPocketContourGraphic(const host::GraphicPtr& gxGr, const std::string& strType,
                               bool bClose);
  bool AddSideContourGraphic(const host::GraphicPtr& gxGr, const std::string& strType, bool bClose);
  // Reads the graphic as the base contour and collects it; errors reach the caller.
  bool AddMillingContourGraphic(const host::GraphicPtr& gxGr);
  bool AddTextGraphic(const host::GraphicPtr& gxGr);
  // A point graphic at a window pixel, snapped as the application's snap mode says.
  bool CreateContourGraphicFromPoint(const std::shared_ptr<host::View>& gxVw, int32_t xScr,
                                     int32_t yScr, const std::string& strType);
  bool CreateContourGraphicFromPoint3D(const std::shared_ptr<host::Drawing>& gxDwg, double xW,
                                       double yW, double zW, const std::string& strType);
  // Takes the last graphic out of the collection with its pen restored; null when empty.
  host::GraphicPtr RemoveLastContourGraphic();

  // A copy of the base contours inside a Variant.
  com::Variant Contours() const;
  // The contour set inside a Variant; an empty object before the first add.
  com::Variant CountoursSet() const;
  // The 16-bit 0 while no set exists, else the set's count as a 32-bit integer.
  com::Variant Count() const;

  // Rebuilds a joined contour graphic from the graphics its "IDsJoinContour" names. False,
  // changing nothing, for a graphic that is no joined contour or whose sources cannot be
  // joined; a source or a change that fails raises, so a stale contour is never cut.
  bool UpdateJoinContour(const host::GraphicPtr& GrCont);

  // State for callers that look inside (tests, diagnostics).
  const std::vector<int32_t>& SavedPens() const { return savedPens_; }
  const std::vector<bool>& MadeFlags() const { return made_; }
  std::shared_ptr<host::GraphicSet> ContourSet() const { return set_; }

 private:
  std::shared_ptr<host::Drawing> EnsureSet(const std::shared_ptr<host::Drawing>& d);
  std::shared_ptr<host::Drawing> SetDrawing() const { return drawing_.lock(); }
  // The graphic's drawing, refused when it is not the collection's drawing.
  std::shared_ptr<host::Drawing> DrawingOfGraphic(const host::GraphicPtr& g,
                                                  const char* method) const;
  void AddWithPen(const host::GraphicPtr& g, int32_t pen, bool made);
  void CheckWorkplane(const host::GraphicPtr& g) const;
  // The first steps of the pocket and side methods: a graphic of the collection's
  // drawing, and the set made when missing. False for a graphic that cannot be collected.
  bool StartRoleAdd(const host::GraphicPtr& g, const char* method);
  // Collects the graphic or a copy of it on the contour layer, named when `name` is
  // given. On failure everything is as before the add (the set too, when the add made it).
  bool AddCopyOrItself(const host::GraphicPtr& gxGr, bool itself, int32_t pen,
                       const std::string* name, bool setExisted);
  host::GraphicPtr PickNearest(const host::View& view, const host::Drawing& d, double x,
                               double y) const;

  std::shared_ptr<host::GraphicSet> set_;
  std::weak_ptr<host::Drawing> drawing_;
  std::vector<int32_t> savedPens_;
  std::vector<bool> made_;
  bool setCreated_ = false;
  geometry::Contours base_;
};

}  // namespace geometry
