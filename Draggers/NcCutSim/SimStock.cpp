#include "SimStock.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

#include "Boolean3D.h"
#include "CAMProps.h"
#include "ComError.h"
#include "Drawing.h"
#include "Solids.h"

namespace cutsim {

namespace {

bool Live(const host::GraphicPtr& g) { return g && g->InDrawing() && !g->Deleted(); }

void Repaint(const host::GraphicPtr& g) {
  if (auto d = g ? g->Drawing() : nullptr) d->RequestRepaint();
}

// A stage made by the boolean server (a free graphic) joins the drawing's graphics, which
// the views draw, on the simulation layer in the blank's colour, hidden until it is shown.
void Place(const host::GraphicPtr& stage, const host::GraphicPtr& like) {
  if (auto d = stage->Drawing(); d && stage->IsFree()) d->Graphics().AddGraphic(stage);
  stage->SetLayer(camprops::SimulationLayer());
  stage->SetPenColor(like->PenColor());
  stage->SetProperty("PenWidth", int32_t{0});
  stage->SetVisible(false);
}

// The profile a lathe stock graphic draws: a solid blank body draws it through its flat
// outline child.
host::GraphicPtr ProfileOf(const host::GraphicPtr& g) {
  if (!g || !solids::IsSolid(*g)) return g;
  for (const auto& child : g->Graphics().Live())
    if (child->TypeName() != "DATA" && !solids::IsSolid(*child)) return child;
  return nullptr;
}

// An operation's stock is looked at about this often while it plays, never after fewer
// moves than the least.
constexpr int32_t kLooksPerOperation = 6, kLeastMovesPerLook = 4;
// How long one look may take, in seconds.
constexpr double kLookSeconds = 1.5;

}  // namespace

SimStock SimStock::ForMilling(const host::GraphicPtr& partBlank, std::vector<host::GraphicPtr> removed,
                              std::vector<int32_t> moveCounts, SweepMaker sweep) {
  SimStock stock;
  stock.pieces_ = std::move(removed);
  if (moveCounts.size() == stock.pieces_.size()) {
    stock.moveCounts_ = std::move(moveCounts);
    stock.sweep_ = std::move(sweep);
  }
  if (!Live(partBlank) || !solids::IsSolid(*partBlank)) return stock;
  std::vector<host::GraphicPtr> back;
  for (const auto& piece : stock.pieces_)
    if (Live(piece) && solids::IsSolid(*piece)) back.push_back(piece);
  if (back.empty()) return stock;  // nothing removed: the part's stock is the blank
  solids::Boolean3D server;
  server.SetSwitchA(false);
  server.SetSwitchB(false);
  host::GraphicPtr blank = server.UnionAll(partBlank, back);
  if (!blank) {
    stock.problem_ = "the blank could not be made again from the part's stock and the removed material";
    return stock;
  }
  Place(blank, partBlank);
  stock.stages_.assign(stock.pieces_.size() + 1, nullptr);
  stock.made_.assign(stock.pieces_.size() + 1, false);
  stock.stages_[0] = blank;
  stock.made_[0] = true;
  stock.blank_ = partBlank;
  stock.blankVisible_ = partBlank->Visible();
  partBlank->SetVisible(false);
  partBlank->Draw();
  stock.blankHidden_ = true;
  stock.shows_ = true;
  return stock;
}

SimStock SimStock::ForLathe(const host::GraphicPtr& partBlank, std::vector<host::GraphicPtr> startBlanks,
                            std::vector<int32_t> moveCounts, ProfileSweepMaker sweep) {
  SimStock stock;
  stock.lathe_ = true;
  stock.pieces_ = std::move(startBlanks);
  if (moveCounts.size() == stock.pieces_.size()) {
    stock.moveCounts_ = std::move(moveCounts);
    stock.profileSweep_ = std::move(sweep);
  }
  // The first operation's start profile is the blank; without it there is nothing to
  // show the start by.
  if (!Live(partBlank) || stock.pieces_.empty() || !Live(stock.pieces_.front())) return stock;
  stock.blank_ = partBlank;
  stock.blankVisible_ = partBlank->Visible();
  stock.shows_ = true;
  return stock;
}

SimStock::SimStock(SimStock&& other) noexcept
    : shows_(std::exchange(other.shows_, false)),
      lathe_(other.lathe_),
      blank_(std::move(other.blank_)),
      blankVisible_(other.blankVisible_),
      blankHidden_(std::exchange(other.blankHidden_, false)),
      pieces_(std::move(other.pieces_)),
      stages_(std::move(other.stages_)),
      made_(std::move(other.made_)),
      revealed_(std::move(other.revealed_)),
      moveCounts_(std::move(other.moveCounts_)),
      sweep_(std::move(other.sweep_)),
      profileSweep_(std::move(other.profileSweep_)),
      partial_(std::move(other.partial_)),
      shownGraphic_(std::move(other.shownGraphic_)),
      gaveUp_(std::move(other.gaveUp_)),
      shown_(other.shown_),
      problem_(std::move(other.problem_)) {
  other.stages_.clear();
  other.made_.clear();
  other.revealed_.clear();
  other.partial_.clear();
}

SimStock::~SimStock() {
  for (const auto& [key, entry] : partial_)
    if (entry.second && Live(entry.first)) {
      entry.first->SetVisible(false);
      entry.first->Draw();
      entry.first->Delete();
    }
  for (size_t k = 0; k < stages_.size(); ++k)
    if (made_[k] && Live(stages_[k])) {
      stages_[k]->SetVisible(false);
      stages_[k]->Draw();
      stages_[k]->Delete();
    }
  for (const auto& [g, visible] : revealed_)
    if (Live(g)) {
      g->SetVisible(visible);
      g->Draw();
    }
  if (blankHidden_ && Live(blank_)) {
    blank_->SetVisible(blankVisible_);
    blank_->Draw();
  }
  if (shows_) Repaint(blank_);
}

host::GraphicPtr SimStock::Stage(size_t k) {
  if (lathe_) {
    if (k >= pieces_.size()) return blank_;
    for (size_t j = k + 1; j-- > 0;)
      if (Live(pieces_[j])) return pieces_[j];
    return nullptr;
  }
  if (k >= stages_.size()) return nullptr;
  if (stages_[k] || k == 0) return stages_[k];
  host::GraphicPtr before = Stage(k - 1);
  const host::GraphicPtr& piece = pieces_[k - 1];
  host::GraphicPtr after = before;
  if (before && Live(piece) && solids::IsSolid(*piece)) {
    solids::Boolean3D server;
    server.SetSwitchA(false);
    server.SetSwitchB(false);
    if (auto cut = server.Subtract(before, piece)) {
      Place(cut, before);
      after = cut;
      made_[k] = true;
    } else {
      problem_ = "the removed material of operation " + std::to_string(k) +
                 " of the run could not be taken from the stock";
    }
  }
  stages_[k] = after;
  return after;
}

void SimStock::Reveal(const host::GraphicPtr& g, bool on) {
  if (!Live(g)) return;
  if (lathe_ && g != blank_ &&
      std::none_of(revealed_.begin(), revealed_.end(), [&](const auto& r) { return r.first == g; }))
    revealed_.emplace_back(g, g->Visible());
  if (lathe_ && g == blank_) {
    if (on && blankHidden_) {
      blank_->SetVisible(blankVisible_);
      blankHidden_ = false;
    } else if (!on && !blankHidden_) {
      blank_->SetVisible(false);
      blankHidden_ = true;
    }
  } else {
    g->SetVisible(on);
  }
  g->Draw();
}

int32_t SimStock::MovesPerLook(size_t op) const {
  if (op >= moveCounts_.size()) return 0;
  return std::max(kLeastMovesPerLook, (moveCounts_[op] + kLooksPerOperation - 1) / kLooksPerOperation);
}

host::GraphicPtr SimStock::LatheLook(size_t k, int32_t looks) {
  // Another part's operation (no start profile of its own) leaves this part's stock alone.
  if (k >= pieces_.size() || !Live(pieces_[k])) return nullptr;
  const host::GraphicPtr start = ProfileOf(Stage(k)), end = ProfileOf(Stage(k + 1));
  auto drawing = start ? start->Drawing() : nullptr;
  if (!drawing || !Live(end)) return nullptr;
  const std::optional<Rings> swept = profileSweep_(k, looks * MovesPerLook(k));
  if (!swept) return nullptr;
  const std::optional<Rings> shown = StockAfterSweep(ProfileRings(*start), ProfileRings(*end), *swept);
  if (!shown || shown->empty()) return nullptr;
  // One polyline, each outline of the stock drawn closed from a pen-up start.
  auto g = drawing->Graphics().Add("WFW50Polyline");
  auto& v = g->Vertices();
  for (const Ring& ring : *shown) {
    for (size_t i = 0; i <= ring.size(); ++i) {
      const PlanPoint& p = ring[i % ring.size()];
      v.Add(p[0], p[1], 0, i != 0);
    }
  }
  g->Update();
  g->SetName(kShownProfileName);
  g->SetLayer(camprops::SimulationLayer());
  g->SetPenColor(start->PenColor());
  g->SetProperty("PenWidth", int32_t{0});
  g->SetVisible(false);
  return g;
}

host::GraphicPtr SimStock::Partial(size_t k, int32_t looks) {
  const bool sweeps = lathe_ ? static_cast<bool>(profileSweep_) : static_cast<bool>(sweep_);
  if (looks <= 0 || !sweeps || (k < gaveUp_.size() && gaveUp_[k])) return Stage(k);
  if (lathe_) {
    const auto key = std::make_pair(k, looks);
    if (auto it = partial_.find(key); it != partial_.end()) return it->second.first;
    host::GraphicPtr look = LatheLook(k, looks);
    if (!look) {
      // The insert's sweep cannot be told: this operation's stock waits for its end.
      if (gaveUp_.size() < pieces_.size()) gaveUp_.resize(pieces_.size(), false);
      if (k < gaveUp_.size()) gaveUp_[k] = true;
      return Stage(k);
    }
    partial_[key] = {look, true};
    return look;
  }
  const auto key = std::make_pair(k, looks);
  if (auto it = partial_.find(key); it != partial_.end()) return it->second.first;
  // From the operation's start stock each time: the walls of what an earlier look cut would
  // lie on the walls of the next one and make the boolean slow.
  host::GraphicPtr start = Stage(k);
  host::GraphicPtr after = Partial(k, looks - 1);
  if (k < gaveUp_.size() && gaveUp_[k]) return after;
  bool made = false;
  if (start) {
    // A look may hold the play up only so long: past it, this operation's stock waits for
    // its end, which its removed-material body gives exactly.
    const auto deadline = solids::Boolean3D::Clock::now() + std::chrono::duration_cast<solids::Boolean3D::Clock::duration>(
                                                              std::chrono::duration<double>(kLookSeconds));
    const int32_t n = MovesPerLook(k);
    std::vector<host::GraphicPtr> cuts = sweep_(k, 0, looks * n);
    host::GraphicPtr cut;
    if (!cuts.empty() && solids::Boolean3D::Clock::now() < deadline) {
      solids::Boolean3D server;
      server.SetSwitchA(false);
      server.SetSwitchB(false);
      server.SetDeadline(deadline);
      cut = server.SubtractAll(start, cuts);
    }
    for (const auto& piece : cuts)
      if (Live(piece)) piece->Delete();
    if (cut) {
      Place(cut, start);
      after = cut;
      made = true;
    } else if (!cuts.empty()) {
      if (gaveUp_.size() < pieces_.size()) gaveUp_.resize(pieces_.size(), false);
      gaveUp_[k] = true;
    }
  }
  partial_[key] = {after, made};
  return after;
}

host::GraphicPtr SimStock::ShownGraphic() { return shownGraphic_; }

void SimStock::Show(int32_t done, int32_t movesDone) {
  if (!shows_) return;
  done = std::clamp<int32_t>(done, 0, static_cast<int32_t>(pieces_.size()));
  const size_t k = static_cast<size_t>(done);
  const int32_t perLook = MovesPerLook(k);
  const int32_t looks = perLook > 0 && k < moveCounts_.size()
                            ? std::clamp(movesDone, 0, moveCounts_[k]) / perLook
                            : 0;
  host::GraphicPtr next = Partial(k, looks);
  shown_ = done;
  if (next == shownGraphic_ && shownGraphic_) return;
  if (lathe_ && !shownGraphic_) Reveal(blank_, false);  // the finished profile waits for the end
  if (shownGraphic_ && shownGraphic_ != next) Reveal(shownGraphic_, false);
  if (next) Reveal(next, true);
  shownGraphic_ = next;
  Repaint(next ? next : blank_);
}

}  // namespace cutsim
