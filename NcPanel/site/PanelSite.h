#pragma once
// The palette's real event site. One process-wide CNcPanelSite hears the nine notices of
// commands, engines, ties and dialogs and hands them to the palette window through
// IPaletteTarget. It decodes what the notices mean (the flag bits of OnChange, the tool-run
// tracking) so the window only carries them out.
//
// With RegisterPanelSite() done, "NcPanel.DataStoreEventsSite" and its class id answer the
// single site while a target is attached; before that (and after the target detaches)
// creation fails with a ComError, which every caller takes as "no palette".
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "EventSite.h"

namespace ncpanel {

// What the palette window does for the site (it implements this in the window issue).
class IPaletteTarget {
 public:
  virtual ~IPaletteTarget() = default;
  // A part / operation that exists in the store gets its node. `prevId` 0 appends the
  // operation, -1 makes it the first, any other ID places it after that operation.
  virtual void AddPartNode(int32_t partId) = 0;
  virtual void AddOperationNode(int32_t operationId, int32_t prevId) = 0;
  // Removes the part's node; false when no node has that ID.
  virtual bool RemovePartNode(int32_t partId) = 0;
  virtual void RemoveOperationNode(int32_t operationId) = 0;
  virtual void RefreshPartsBox() = 0;
  virtual void ShowGroupName() = 0;
  virtual void RefreshToolsBox() = 0;
  // Posts the palette's Refresh command (32771) to its own queue.
  virtual void PostRefresh() = 0;
  virtual void RefreshOperationNode(int32_t operationId) = 0;
  virtual void SelectOperationAndCodeLine(int32_t operationId, int32_t segmentGraphicId) = 0;
  virtual void PanelChange(const std::shared_ptr<com::Object>& tool, int32_t window, bool set,
                           bool show) = 0;
  // Whether a setup panel window is placed in the palette.
  virtual bool HasPanel() const = 0;
  // Sends a command to the placed panel window and waits for it.
  virtual void SendPanelCommand(int32_t command) = 0;
  // The palette's Apply.
  virtual void Apply() = 0;
  // The operations of the chosen node when it is a part, the job or a group of them, by
  // ID; empty when an operation (or nothing) is chosen. The simulator plays them all.
  virtual std::vector<int32_t> ChosenOperations() const { return {}; }
};

class CNcPanelSite : public EventSiteBase {
 public:
  // The command the site sends to a waiting panel when its tool starts to run.
  static constexpr int32_t kPanelRunCommand = 4;

  // The one site of the process.
  static std::shared_ptr<CNcPanelSite> Instance();

  // The palette window attaches itself when it exists and detaches when it goes.
  void Attach(IPaletteTarget* target);
  void Detach(IPaletteTarget* target);
  bool HasTarget() const;

  // The host tools being tracked (0: none).
  int32_t RunningTool() const;
  int32_t AwaitedTool() const;

  void OnAddPart(int32_t partId) override;
  void OnAddBlockSet(int32_t newId, int32_t prevId) override;
  void OnChange(int32_t flags, int32_t value) override;
  void OnSetCustomPanel(const std::shared_ptr<com::Object>& tool, int32_t window, bool set,
                        bool show) override;
  void OnSelectBlockSet(int32_t operationId, int32_t segmentGraphicId) override;
  void OnDeletePart(int32_t partId) override;
  void OnDeleteBlockSet(int32_t operationId) override;
  void OnAddToolSet(int32_t toolSetId) override;
  void OnDeleteToolSet(int32_t toolSetId) override;
  // Answers "ChosenOperations" (an array of operation IDs, empty without a palette) besides
  // the nine notices.
  com::Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<com::Variant>& args) override;

 private:
  // The palette's OnPendingOperation: 64 awaits a tool, 16 runs one, 32 ends it.
  void PendingOperation(int32_t flags, int32_t value);
  IPaletteTarget* Target() const;

  mutable std::mutex mutex_;
  IPaletteTarget* target_ = nullptr;
  int32_t running_ = 0;
  int32_t awaited_ = 0;
};

// Registers the real site under the site's ProgID and class id in place of the null site.
void RegisterPanelSite();

}  // namespace ncpanel
