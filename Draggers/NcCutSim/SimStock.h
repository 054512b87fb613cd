#pragma once
// The stock a simulation of several operations shows: the blank when the tool starts, and
// after each operation the stock without what that operation removed, so that an operation
// yet to come never shows as machined. Milling stock is the part's solid: the blank is the
// part's finished stock with the run's removed-material bodies united back, and each stage
// takes one of them away again (made when first shown, kept for the way back). Lathe stock
// is the profile each operation starts from (its "LastPartBlank"), and the part's own
// profile once every operation is done; while an operation plays, a few times along it,
// the start profile less what the insert has swept, never less than the profile that
// operation leaves.
//
// While it lives, the part's stock graphic is hidden (it shows the finished part) and the
// stages are shown one at a time on the simulation layer; when it goes, every stage it
// made is deleted and what it hid or showed is as it was.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Graphic.h"
#include "LatheSweep.h"

namespace cutsim {

// The name of the lathe profile shown while an operation plays.
inline constexpr const char* kShownProfileName = "SimulatedStock";

class SimStock {
 public:
  // What the tool of operation `op` has surely cut along `count` of its moves from `first`
  // (counted within the operation), as free solids the stock loses.
  using SweepMaker = std::function<std::vector<host::GraphicPtr>(size_t op, int32_t first, int32_t count)>;
  // `partBlank`: the part's "PartBlank". `removed`: each operation's removed-material body
  // in run order, null for one without. A blank that is no solid gives no stages. With
  // `moveCounts` (each operation's number of moves) and `sweep`, the stock also loses what
  // the tool cut while an operation plays, a few times along it.
  static SimStock ForMilling(const host::GraphicPtr& partBlank, std::vector<host::GraphicPtr> removed,
                             std::vector<int32_t> moveCounts = {}, SweepMaker sweep = {});
  // What the tool of operation `op` swept in the profile plane along its first `count`
  // moves, as outlines the stock loses (united by the stock); none when it cannot be told.
  using ProfileSweepMaker = std::function<std::optional<Rings>(size_t op, int32_t count)>;
  // `startBlanks`: each operation's "LastPartBlank" in run order, null for one without.
  // With `moveCounts` and `sweep`, the profile also loses what the tool swept while an
  // operation plays, a few times along it.
  static SimStock ForLathe(const host::GraphicPtr& partBlank, std::vector<host::GraphicPtr> startBlanks,
                           std::vector<int32_t> moveCounts = {}, ProfileSweepMaker sweep = {});

  SimStock(SimStock&&) noexcept;
  SimStock& operator=(SimStock&&) = delete;
  SimStock(const SimStock&) = delete;
  SimStock& operator=(const SimStock&) = delete;
  ~SimStock();

  // Whether there are stages to show.
  bool Shows() const { return shows_; }
  // Shows the stock once `done` operations are machined (clamped to 0 .. count) and
  // `movesDone` moves of the next one. A stage that cannot be made shows the one before it
  // and keeps why in Problem().
  void Show(int32_t done, int32_t movesDone = 0);
  // The moves of operation `op` between two looks of its stock while it plays.
  int32_t MovesPerLook(size_t op) const;
  int32_t Shown() const { return shown_; }
  // The graphic showing the current stage; null before the first Show.
  host::GraphicPtr ShownGraphic();
  const std::string& Problem() const { return problem_; }

 private:
  SimStock() = default;
  // Stage k, made when needed.
  host::GraphicPtr Stage(size_t k);
  // Stage k less what the tool of operation k cut along its first `looks` looks.
  host::GraphicPtr Partial(size_t k, int32_t looks);
  // The same for a lathe profile: made from the outlines, or null when it cannot be.
  host::GraphicPtr LatheLook(size_t k, int32_t looks);
  void Reveal(const host::GraphicPtr& g, bool on);

  bool shows_ = false;
  bool lathe_ = false;
  host::GraphicPtr blank_;
  bool blankVisible_ = true;
  bool blankHidden_ = false;
  std::vector<host::GraphicPtr> pieces_;  // removed bodies (milling) or start profiles (lathe)
  std::vector<host::GraphicPtr> stages_;  // milling: made stages, null where not made yet
  std::vector<bool> made_;
  // Lathe profiles shown for the run, with their own visibility to give back.
  std::vector<std::pair<host::GraphicPtr, bool>> revealed_;
  std::vector<int32_t> moveCounts_;
  SweepMaker sweep_;
  ProfileSweepMaker profileSweep_;
  std::map<std::pair<size_t, int32_t>, std::pair<host::GraphicPtr, bool>> partial_;  // graphic, made
  host::GraphicPtr shownGraphic_;
  // The operations whose looks took too long: their stock waits for their end.
  std::vector<bool> gaveUp_;
  int32_t shown_ = -1;
  std::string problem_;
};

}  // namespace cutsim
