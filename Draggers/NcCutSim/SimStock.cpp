#include "SimStock.h"

#include <algorithm>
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

}  // namespace

SimStock SimStock::ForMilling(const host::GraphicPtr& partBlank, std::vector<host::GraphicPtr> removed) {
  SimStock stock;
  stock.pieces_ = std::move(removed);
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

SimStock SimStock::ForLathe(const host::GraphicPtr& partBlank, std::vector<host::GraphicPtr> startBlanks) {
  SimStock stock;
  stock.lathe_ = true;
  stock.pieces_ = std::move(startBlanks);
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
      shown_(other.shown_),
      problem_(std::move(other.problem_)) {
  other.stages_.clear();
  other.made_.clear();
  other.revealed_.clear();
}

SimStock::~SimStock() {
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

host::GraphicPtr SimStock::ShownGraphic() {
  if (shown_ < 0) return nullptr;
  return Stage(static_cast<size_t>(shown_));
}

void SimStock::Show(int32_t done) {
  if (!shows_) return;
  done = std::clamp<int32_t>(done, 0, static_cast<int32_t>(pieces_.size()));
  if (done == shown_) return;
  host::GraphicPtr next = Stage(static_cast<size_t>(done));
  host::GraphicPtr now = shown_ >= 0 ? Stage(static_cast<size_t>(shown_)) : nullptr;
  if (lathe_ && shown_ < 0) Reveal(blank_, false);  // the finished profile waits for the end
  if (now && now != next) Reveal(now, false);
  if (next) Reveal(next, true);
  shown_ = done;
  Repaint(next ? next : blank_);
}

}  // namespace cutsim
