#pragma once
// The join-polyline command "Joint.Polyline" ("&CAM|&Contours|&Join Polyline"): drawing
// graphics whose ends touch become red polyline CAM contours on "CAMContours". One click
// joins the chain through the clicked graphic ("Auto joining"); unchecked, graphics are
// picked one by one and finished from the local menu; graphics selected before the start
// are joined by Finish. Graphics that carry host constraints join along coincident
// vertices, and their contour is tied to its sources.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CommandBase.h"
#include "HitTest.h"
#include "ObjectFactory.h"

namespace joincmd {

inline constexpr const char* kProgId = "Joint.Polyline";
inline constexpr const char* kComponent = "NcContourJoinCmd";
inline constexpr const char* kMenuPath = "&CAM|&Contours|&Join Polyline";
// The event masks of an activation without and with graphics selected before it.
inline constexpr int32_t kPickMask = 0x30042C7F;
inline constexpr int32_t kPreselectionMask = 0x30043C7F;

// The local menu's entries.
enum MenuItem : int32_t { kDeleteOriginals = 0, kAutoJoining = 1, kStepBack = 2, kFinish = 3, kCancel = 4 };

// The command's text of a number (strings 101 to 121).
std::string JoinText(int32_t id);

class Polyline : public cmdkit::CommandBase {
 public:
  Polyline();

  void MouseUp(const host::ObjectPtr& drawing, const host::ObjectPtr& view, const host::ObjectPtr& window,
               int16_t Button, int32_t Shift, int32_t x, int32_t y, bool& Cancel) override;
  void BeforeDoubleClick(const host::ObjectPtr& drawing, const host::ObjectPtr& view, const host::ObjectPtr& window,
                         const host::ObjectPtr& point, bool& Cancel) override;

  // For tests: whether this activation joins constrained graphics, and the picks so far.
  bool TiedPick() const { return tiedPick_; }
  size_t PickCount() const { return picks_.size(); }

 protected:
  bool OnStart() override;
  void OnCleanUp() override;
  void OnClick(const cmdkit::MouseEvent& event) override;
  void OnMove(const cmdkit::MouseEvent& event) override;
  void OnMenuCommand(int32_t index) override;
  bool OnFinish() override;
  std::vector<cmdkit::MenuEntry> MenuEntries() const override;
  com::Variant EventMask() const override;
  std::string FirstPrompt() const override;

 private:
  // A graphic picked in sequence and the pen colour it had.
  struct Picked {
    host::GraphicPtr graphic;
    int32_t savedColor = 0;
  };

  void AutoJoinClick(host::Drawing& d, const host::View& view, const cmdkit::MouseEvent& event);
  void SequenceClick(host::Drawing& d, const host::View& view, const cmdkit::MouseEvent& event);
  // The pick of a click with the application's aperture; `tolerance` gets its length.
  std::vector<host::PickEntry> ClickPick(const host::View& view, const cmdkit::MouseEvent& event,
                                         double& tolerance) const;
  bool SequenceCandidate(const host::Drawing& d, const host::Graphic& g) const;
  void NoteConstrained(const host::Drawing& d, const std::vector<host::PickEntry>& hits);
  void RestorePickColours();
  void StepBack();
  // Runs a builder; a failure is taken back by its undo scope and shown in one message.
  template <class Step>
  void Build(Step&& step);
  void Reject(int32_t messageId) const;

  bool usePreselection_ = false;
  bool deleteOriginals_ = false;
  bool autoJoinOn_ = true;
  bool autoJoinEnabled_ = true;
  bool tiedPick_ = false;
  std::vector<Picked> picks_;
  std::vector<host::GraphicPtr> preselection_;
};

// Registers "Joint.Polyline" with the object factory.
void RegisterNcContourJoinCmd();

}  // namespace joincmd
