#pragma once
// The regeneration method "CAM.Operation" of operation graphics. The host calls it to
// learn the operation properties, to fill, show and save the operation's property page,
// on graphic events and on every Graphic::Update of an operation. Regen computes no
// toolpath: it ties joined contours to their sources again, gives the "Trajectory" and
// "RemovedMaterial" children their pens, visibility and layer, and estimates the run time.
#include <cstdint>
#include <memory>
#include <string>

#include "Graphic.h"
#include "HostInterfaces.h"
#include "Object.h"
#include "Variant.h"

namespace opregen {

inline constexpr const char* kProgId = "CAM.Operation";
// The class text the method answers as ClassID (not the id the class is registered under).
inline constexpr const char* kClassID = "{D25185FF-6A20-11d0-A115-00A024158DAF}";
inline constexpr const char* kDescription = "CAMOperation";
// The join-contour tie that keeps a joined contour on its source graphics.
inline constexpr const char* kJoinTieProgId = "NcJoinTie.JoinContourTie";
// The caption of the operation's one property page, and the host's stock pages shown with it.
inline constexpr const char* kPageCaption = "CAM Operation";
inline constexpr int32_t kStockPages = 35;

// The operation's property page as a window system shows it. The regeneration method
// holds one page for the life of the process; without one it shows nothing.
class OperationPage {
 public:
  virtual ~OperationPage() = default;
  // Fills the page from the graphic (save false) or writes what the user may change back
  // into it (save true). False when the page could not be filled or saved.
  virtual bool Controls(const std::shared_ptr<host::Graphic>& graphic, bool save) = 0;
  // Shows the page modally; true when the user accepted it.
  virtual bool Show() = 0;
  // The page is finished: its window goes.
  virtual void Done() = 0;
};

// Registers "CAM.Operation"; the page, when given, serves the property page.
void RegisterNcOpRegen(std::shared_ptr<OperationPage> page = nullptr);

class Operation : public com::Object, public host::IRegenMethod {
 public:
  explicit Operation(std::shared_ptr<OperationPage> page = nullptr) : page_(std::move(page)) {}

  std::string Description() override { return kDescription; }
  std::string ClassID() override { return kClassID; }
  int32_t GetPropertyInfo(com::Variant& Names, com::Variant& Types, com::Variant& IDs,
                          com::Variant& Defaults) override;
  int32_t GetPageInfo(const std::shared_ptr<host::Graphic>& AGraphic, com::Variant& StockPages,
                      com::Variant& Names) override;
  int32_t GetWizardInfo(com::Variant& Names) override;
  bool PageControls(const std::shared_ptr<com::Object>& ThisRegenMethod,
                    const std::shared_ptr<host::Graphic>& Graphic, int32_t PageNumber,
                    bool SaveProperties) override;
  com::Variant PageDone(const std::shared_ptr<com::Object>& ThisRegenMethod,
                        int32_t PageNumber) override;
  bool PropertyPages(const std::shared_ptr<com::Object>& ThisRegenMethod,
                     int32_t PageNumber) override;
  bool OnNewGraphic(const std::shared_ptr<host::Graphic>& grfThis1, bool boolCopy) override;
  // Phase A (contour ties), then phase B (display and time). Phase A raises only before
  // its first contour is read; from there on a failing step is passed over.
  com::Variant Regen(const std::shared_ptr<host::Graphic>& grfThis1) override;

 private:
  std::shared_ptr<OperationPage> page_;
};

// Phase A: ties each joined contour of the operation to its sources again and moves
// contours that are not joined, or whose source is gone, onto "CAMContours". Only an
// operation of the active drawing that the store lists is worked on.
void RetieContours(const host::GraphicPtr& operation);
// Phase B: pens, visibility and layer of the toolpath and the removed material, then the
// time estimate; nothing when an update of the graphic is already under way.
void RefreshDisplay(host::Graphic& operation);

}  // namespace opregen
