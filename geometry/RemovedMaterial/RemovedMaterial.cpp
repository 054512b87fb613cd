#include "RemovedMaterial.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <numeric>
#include <optional>
#include <set>

#include "ContourGeometry.h"
#include "ContourRoles.h"
#include "FlatRegions.h"
#include "ObjectFactory.h"
#include "PointIntoContour.h"
#include "Segments.h"
#include "Solids.h"
#include "ToolSweep.h"

namespace geometry {

namespace {

// The flat regions pad their discs by 1e-4 and their bands by 2e-5 against tangent contacts;
// a step's regions are found for a diameter this much smaller, so that they stray from the
// step's radius by no more than 5e-5 either way.
constexpr double kPadding = 1e-4;

// A level's regions found from the whole path have the halves of their first two divisions
// found on threads of their own: such levels are few and slow.
constexpr int kScratchSplits = 2;

// The longest time limit a call keeps (about four months): a longer one means no limit.
constexpr double kLongest = 1e7;
constexpr const char* kBodyName = "RemovedMaterial";

bool Finite(const ToolData& t) {
  for (double v :
       {t.Diameter, t.Angle, t.CornerRadius, t.TopDiameter, t.BottomDiameter, t.FluteLength})
    if (!std::isfinite(v)) return false;
  return true;
}

// The largest coordinate a body is built at. Beyond it the rounding of a coordinate
// nears the body tolerance and OpenCASCADE's own (1e-7), and the pieces no longer meet
// as they should: such a toolpath gets no body rather than a wrong one.
constexpr double kFarthest = 1e8;

bool InReach(double v) {
  return std::isfinite(v) && std::abs(v) < kFarthest;
}

bool ContourInReach(const Contour& c) {
  for (int32_t i = 0; i < c.NumSegm && i < static_cast<int32_t>(c.Segm.size()); ++i) {
    const Segment& s = c.Segm[i];
    for (const auto* p : {&s.xyBeg, &s.xyEnd, &s.xyCent, &s.xyMid})
      for (double v : *p)
        if (!InReach(v)) return false;
    if (!InReach(s.R) || !InReach(s.L)) return false;
  }
  return true;
}

// The boolean server made by its class id, as the chain form's final unions use.
std::shared_ptr<solids::Boolean3D> OwnServer() {
  try {
    return com::ObjectFactory::Instance().CreateAs<solids::Boolean3D>(solids::kBoolean3DClsid);
  } catch (const com::ComError& e) {
    // Without the solids registered there is no body to show; a server that fails to start
    // fails the body with its cause, which the display reports.
    if (e.Hr() != com::REGDB_E_CLASSNOTREG) throw;
    return nullptr;
  }
}

// Combines a piece with the body: the result, or the body when the server gives none
// (the piece is then deleted).
host::GraphicPtr Combine(const host::GraphicPtr& body, const host::GraphicPtr& piece,
                         const std::shared_ptr<solids::Boolean3D>& server, bool subtract) {
  if (!piece) return body;
  if (!body) return piece;
  server->SetSwitchA(true);
  server->SetSwitchB(true);
  host::GraphicPtr r = subtract ? server->Subtract(body, piece) : server->Union(body, piece);
  if (r) return r;
  if (piece->InDrawing()) piece->Delete();
  return body;
}

// What a call answers: the body only when it holds a solid. A piece whose definition
// gives none (a pass outline that crosses itself) can end up as the body when nothing
// else united with it; that is no removed material.
host::GraphicPtr SolidOrNothing(const host::GraphicPtr& body) {
  return body && solids::IsSolid(*body) ? body : nullptr;
}

// Solid outlines of the regions `list` from 0 down to -h: each "External" region, less the
// "Internal" ones inside it. Text regions get their short arcs straightened.
std::vector<host::GraphicPtr> Extrusions(host::Graphics& scratch, const Contours& list, double h,
                                         const std::shared_ptr<solids::Boolean3D>& server,
                                         bool text) {
  PointIntoContour pic;
  std::vector<host::GraphicPtr> outlines;
  for (int32_t i = 0; i < list.NumCont; ++i) {
    Contour outer = list.Cont[i];
    if (!HasRole(outer, ContourRole::External) || outer.NumSegm == 0) continue;
    if (text) StraightenShortArcs(outer);
    host::GraphicPtr G = ContourToPolyline(outer, scratch);
    if (!G) continue;
    G->SetClosed(true);
    G->SetProperty("Thickness", -h);
    G->SetProperty("Solid", 1);
    for (int32_t j = 0; j < list.NumCont; ++j) {
      Contour inner = list.Cont[j];
      if (!HasRole(inner, ContourRole::Internal) || inner.NumSegm == 0) continue;
      if (pic.PointInsideContour(list.Cont[i], inner.Segm[0].xyBeg[0], inner.Segm[0].xyBeg[1]) != 1)
        continue;
      if (text) StraightenShortArcs(inner);
      host::GraphicPtr I = ContourToPolyline(inner, scratch);
      I->SetClosed(true);
      I->Move(0, 0, 0.001);
      I->SetProperty("Thickness", -h - 0.002);
      I->SetProperty("Solid", 1);
      G = Combine(G, I, server, true);
    }
    outlines.push_back(G);
  }
  return outlines;
}

// A region's outline for the stacked solids; a "Circle" becomes two half turns.
solids::Outline OutlineOf(const Contour& region) {
  Contour c = region;
  SplitCircles(c);
  solids::Outline o;
  for (size_t i = 0; i < removed::UsedSegments(c); ++i) {
    const Segment& s = c.Segm[i];
    solids::OutlinePiece p{s.xyBeg[0], s.xyBeg[1], s.IsArc(), s.xyMid[0], s.xyMid[1]};
    o.push_back(p);
  }
  return o;
}

// The regions standing from zBot up to zTop as one level of a stacked solid: each
// "External" region and the "Internal" ones inside one of them, as Extrusions takes them.
solids::StackLevel UprightLevel(const Contours& list, double zBot, double zTop) {
  PointIntoContour pic;
  solids::StackLevel level{zBot, zTop, {}};
  for (int32_t i = 0; i < list.NumCont; ++i) {
    const Contour& c = list.Cont[i];
    if (c.NumSegm == 0) continue;
    if (HasRole(c, ContourRole::External)) {
      level.outlines.push_back(OutlineOf(c));
    } else if (HasRole(c, ContourRole::Internal)) {
      for (int32_t j = 0; j < list.NumCont; ++j) {
        const Contour& outer = list.Cont[j];
        if (!HasRole(outer, ContourRole::External) || outer.NumSegm == 0) continue;
        if (pic.PointInsideContour(outer, c.Segm[0].xyBeg[0], c.Segm[0].xyBeg[1]) != 1) continue;
        level.outlines.push_back(OutlineOf(c));
        break;
      }
    }
  }
  return level;
}

}  // namespace

// One call: the drawing, the free container whose children are the scratch collection,
// and the free graphics that existed before, so that everything the call made but the
// body can be deleted at the end.
struct RemovedMaterial::Call {
  std::shared_ptr<host::Drawing> drawing;
  host::GraphicPtr container;
  std::set<host::Graphic*> freeBefore;
  host::Graphics& Scratch() { return container->Graphics(); }

  using Clock = solids::Boolean3D::Clock;
  Clock::time_point deadline;
  // The servers whose deadline the call set, with what they had before.
  std::vector<std::pair<std::shared_ptr<solids::Boolean3D>, std::optional<Clock::time_point>>>
      limited;

  Call(const std::shared_ptr<host::Drawing>& d, double seconds) : drawing(d) {
    for (const auto& g : d->FreeGraphics()) freeBefore.insert(g.get());
    container = d->AddFreeGraphic("GRAPHIC", 7);
    double s = std::isfinite(seconds) ? std::clamp(seconds, 0.0, kLongest) : kLongest;
    deadline = Clock::now() +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
  }
  ~Call() { Unlimit(); }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
  bool Late() const { return Clock::now() >= deadline; }
  // The server's operations stop at the call's deadline.
  void Limit(const std::shared_ptr<solids::Boolean3D>& server) {
    if (!server) return;
    limited.emplace_back(server, server->Deadline());
    server->SetDeadline(deadline);
  }
  void Unlimit() {
    for (auto& [server, before] : limited) server->SetDeadline(before);
    limited.clear();
  }
  // Deletes every graphic the call made but `keep`.
  void CleanUp(const host::GraphicPtr& keep) {
    if (keep && keep->Parent() == container) container->Graphics().Remove(keep->Index());
    std::vector<host::GraphicPtr> made;
    for (const auto& g : drawing->FreeGraphics())
      if (!freeBefore.count(g.get()) && g != keep && g->InDrawing()) made.push_back(g);
    for (const auto& g : made)
      if (g->InDrawing()) g->Delete();
  }
};

RemovedMaterial::RemovedMaterial(RemovedMaterialForm form, ToolData tool,
                                 std::shared_ptr<solids::Boolean3D> server, bool textMark)
    : form_(form), tool_(std::move(tool)), server_(std::move(server)), textMark_(textMark) {
  solids::Register();  // the solid kinds its bodies are made of
}

namespace {

// The drawing of the operation's graphic set; null when it has no member in a drawing.
std::shared_ptr<host::Drawing> DrawingOf(const std::shared_ptr<host::GraphicSet>& set) {
  if (!set) return nullptr;
  for (const auto& g : set->Live())
    if (auto d = g->Drawing()) return d;
  return nullptr;
}

bool Usable(const ToolData& tool, double toolDiameter, double zTop, double zBot) {
  return Finite(tool) && InReach(toolDiameter) && InReach(zTop) && InReach(zBot) &&
         tool.Diameter > 1e-6 && toolDiameter > 1e-6 && std::sin(tool.Angle) >= 1e-6 &&
         zTop - zBot > 1e-6;
}

}  // namespace

host::GraphicPtr RemovedMaterial::RemovedBody(const std::shared_ptr<host::GraphicSet>& gxGrSet,
                                              const Contour& ContTraj, double ToolDiameter,
                                              double zTop, double zBot) {
  auto d = DrawingOf(gxGrSet);
  if (!d || !Usable(tool_, ToolDiameter, zTop, zBot) || !ContourInReach(ContTraj)) return nullptr;
  toolDiameter_ = ToolDiameter;
  timedOut_ = false;
  Call call(d, timeLimit_);
  call.Limit(server_);
  host::GraphicPtr body;
  try {
    body = SolidOrNothing(TrajectoryBody(call, ContTraj, zTop, zBot));
  } catch (const std::exception&) {
    // The scratch pieces go; the failure goes on to the display, which reports it.
    call.CleanUp(nullptr);
    throw;
  }
  call.CleanUp(body);
  return body;
}

host::GraphicPtr RemovedMaterial::RemovedBody(const std::shared_ptr<host::GraphicSet>& gxGrSet,
                                              const Contours& Conts, double ToolDiameter,
                                              double zTop, double zBot) {
  auto d = DrawingOf(gxGrSet);
  if (!d || !Usable(tool_, ToolDiameter, zTop, zBot) || !server_) return nullptr;
  for (int32_t i = 0; i < Conts.NumCont && i < static_cast<int32_t>(Conts.Cont.size()); ++i)
    if (!ContourInReach(Conts.Cont[i])) return nullptr;
  toolDiameter_ = ToolDiameter;
  timedOut_ = false;
  Call call(d, timeLimit_);
  call.Limit(server_);
  host::GraphicPtr body;
  try {
    body = SolidOrNothing(PassBody(call, Conts, zTop, zBot));
    // A body finished late may lack the pieces that were given up: none at all instead.
    if (call.Late()) {
      timedOut_ = true;
      body = nullptr;
    }
    if (body) {
      body->SetPenColor(removed::kRemovedPen);
      body->SetName(kBodyName);
    }
  } catch (const std::exception&) {
    // The scratch pieces go; the failure goes on to the display, which reports it.
    call.CleanUp(nullptr);
    throw;
  }
  call.CleanUp(body);
  return body;
}

host::GraphicPtr RemovedMaterial::TrajectoryBody(Call& call, const Contour& path, double zTop,
                                                 double zBot) {
  Contours runs = SplitIntoRuns(path, zBot, form_, textMark_);
  for (int32_t i = 0; i < runs.NumCont; ++i) {
    Contour& run = runs.Cont[i];
    if (form_ == RemovedMaterialForm::NcTextMill) {
      JoinShortTextLines(run, toolDiameter_);
    } else {
      FlattenShallowArcs(run, toolDiameter_);
      JoinNearlyCollinearLines(run, toolDiameter_);
      RemoveDuplicateSegments(run);
    }
  }
  bool chain = form_ == RemovedMaterialForm::NcChainMill;
  std::shared_ptr<solids::Boolean3D> unions = chain ? OwnServer() : server_;
  if (!unions) return nullptr;
  bool flat = tool_.SubType == "Flat End Mill" || tool_.SubType == "Shell Mill";
  if (form_ == RemovedMaterialForm::NcTextMill || flat)
    return FlatBody(call, runs, unions, zTop, zBot);
  if (!server_) return nullptr;

  call.Limit(unions);
  // The stacked body; should it fail, the sweeps united. What is late may lack pieces.
  host::GraphicPtr body = StackedBody(call, runs, zTop, zBot);
  if (!body && !call.Late()) {
    SweepSetting setting{tool_, form_, server_};
    body = UnitedSweeps(runs, zTop, zBot, call.Scratch(), setting, unions);
  }
  if (call.Late()) {
    timedOut_ = true;
    body = nullptr;
  }
  if (!body) {
    call.Unlimit();  // the flat tool's body is quick and comes whatever the time
    return FlatBody(call, runs, unions, zTop, zBot);
  }
  body->SetPenColor(removed::kRemovedPen);
  body->SetName(kBodyName);
  return body;
}

host::GraphicPtr RemovedMaterial::FlatBody(Call& call, const Contours& runs,
                                           const std::shared_ptr<solids::Boolean3D>& server,
                                           double zTop, double zBot) {
  bool text = form_ == RemovedMaterialForm::NcTextMill;
  // The marked run of the text form is a region list of its own.
  int32_t mainRuns = text && textMark_ && runs.NumCont > 1 ? runs.NumCont - 1 : runs.NumCont;
  Contour merged;
  for (int32_t i = 0; i < mainRuns; ++i)
    for (int32_t k = 0; k < runs.Cont[i].NumSegm; ++k) merged.AddSegment(runs.Cont[i].Segm[k]);
  SplitCircles(merged);
  Contours regions;
  // The regions found by halves of the path and built face by face as one level of a
  // stacked solid: no union of their outlines, and the cut from the blank and its give-back
  // need no boolean either. Should that fail, the outlines extruded and united.
  const bool stacked = !text && !byUnions_;
  if (!stacked || !SweptRegions(merged, regions, toolDiameter_))
    FlatToolRegions(merged, regions, toolDiameter_);
  if (stacked) {
    solids::StackLevel level = UprightLevel(regions, zBot, zTop);
    if (!level.outlines.empty())
      if (host::GraphicPtr body = solids::StackedSolid(*call.container, {level})) {
        body->SetPenColor(removed::kRemovedPen);
        return body;
      }
  }
  const double h = zTop - zBot;
  auto extrude = [&](const Contours& list) {
    return Extrusions(call.Scratch(), list, h, server, text);
  };
  std::vector<host::GraphicPtr> outlines = extrude(regions);
  host::GraphicPtr body = UniteAll(outlines, server);
  if (text && textMark_ && runs.NumCont > 1) {
    Contour marked = runs.Cont[runs.NumCont - 1];
    SplitCircles(marked);
    Contours markedRegions;
    FlatToolRegions(marked, markedRegions, toolDiameter_);
    if (markedRegions.NumCont == 2) {
      std::vector<host::GraphicPtr> more = extrude(markedRegions);
      for (const auto& g : more) body = Combine(body, g, server, false);
    }
  }
  if (!body) return nullptr;
  body->Move(0, 0, zTop);
  body->SetPenColor(removed::kRemovedPen);
  if (text) body->SetName(kBodyName);
  return body;
}

host::GraphicPtr RemovedMaterial::StackedBody(Call& call, const Contours& runs, double zTop,
                                              double zBot) {
  Contour merged;
  for (int32_t i = 0; i < runs.NumCont; ++i)
    for (int32_t k = 0; k < runs.Cont[i].NumSegm; ++k) merged.AddSegment(runs.Cont[i].Segm[k]);
  SplitCircles(merged);
  size_t n = removed::UsedSegments(merged);
  if (n == 0) return nullptr;
  ToolDims d = SweepDimensions(tool_, zTop, zBot);
  Contour section = SectionContour(d, d.Largest() + 1);
  const bool passes =
      form_ == RemovedMaterialForm::NcSideMill || form_ == RemovedMaterialForm::NcPocketMill;
  double shift = 0;
  if (d.kind == "Ball End Mill" && !passes) {  // the tip at zBot, as the ball's sweeps place it
    double lowest = 1e300;
    for (size_t i = 0; i < removed::UsedSegments(section); ++i)
      lowest = std::min({lowest, section.Segm[i].xyBeg[0], section.Segm[i].xyEnd[0]});
    shift = -lowest;
  }
  std::vector<Terrace> steps = SectionTerraces(section, TerraceTolerance(tool_.Diameter), shift);
  if (passes) {  // the pass forms' sweeps end at the material top
    const double top = zTop - zBot;
    while (!steps.empty() && steps.back().a0 >= top - 1e-9) steps.pop_back();
    if (!steps.empty()) steps.back().a1 = std::min(steps.back().a1, top);
  }
  if (steps.empty()) return nullptr;

  // Each step's regions, several at a time, each level's walls built by the worker that
  // found its regions. A step whose regions cannot be made, or are late, gives no body.
  auto late = [&] { return call.Late(); };
  std::vector<double> diameters(steps.size());
  for (size_t j = 0; j < steps.size(); ++j)
    diameters[j] = 2 * steps[j].r > 10 * kPadding ? 2 * steps[j].r - kPadding : 2 * steps[j].r;
  // Steps whose arcs all get envelopes of the same kind share a base, the narrowest of them:
  // the others' regions are the base's grown by the difference, when that is cheaper than
  // the path's own union (outlines no longer than the path) and the base has no islands.
  std::vector<size_t> byWidth(steps.size()), baseOf(steps.size());
  std::iota(byWidth.begin(), byWidth.end(), size_t{0});
  std::stable_sort(byWidth.begin(), byWidth.end(),
                   [&](size_t a, size_t b) { return diameters[a] < diameters[b]; });
  for (size_t i = 0; i < byWidth.size(); ++i) {
    const size_t j = byWidth[i];
    const size_t b = i > 0 ? baseOf[byWidth[i - 1]] : j;
    baseOf[j] = i > 0 && SameEnvelopes(merged, diameters[b], diameters[j]) ? b : j;
  }
  // A base's regions are found once, by whichever worker first needs them; they are written
  // before its state tells whether others grow from them.
  enum State : int { kPending, kGrows, kStays };
  struct Base {
    std::once_flag once;
    Contours regions;
    bool made = false;
    std::atomic<int> state{kPending};
  };
  std::vector<Base> bases(steps.size());
  auto settled = [&](size_t b) -> Base& {
    Base& base = bases[b];
    std::call_once(base.once, [&] {
      base.made = SweptRegions(merged, base.regions, diameters[b], late, kScratchSplits);
      size_t outline = 0;
      bool islands = false;
      for (int32_t i = 0; i < base.regions.NumCont; ++i) {
        outline += removed::UsedSegments(base.regions.Cont[i]);
        islands = islands || !HasRole(base.regions.Cont[i], ContourRole::External);
      }
      base.state = base.made && !islands && outline <= n ? kGrows : kStays;
    });
    return base;
  };
  auto level = [&](size_t j, solids::StackLevel& out) {
    Contours own;
    const Contours* regions = &own;
    if (baseOf[j] == j) {
      const Base& base = settled(j);
      if (!base.made) return false;
      regions = &base.regions;
    } else {
      // While its base is being found, a level unites its own pieces, and gives them up as
      // soon as the base is found to grow. Either way its regions are the base's grown when
      // the base grows, and its own otherwise.
      Base& base = bases[baseOf[j]];
      bool made = false;
      if (base.state == kPending) {
        made = SweptRegions(merged, own, diameters[j],
                            [&] { return call.Late() || base.state == kGrows; });
        if (!made && call.Late()) return false;
      }
      settled(baseOf[j]);
      Contours grown;
      if (base.state == kGrows &&
          GrownRegions(base.regions, (diameters[j] - diameters[baseOf[j]]) / 2, grown)) {
        own = std::move(grown);
        made = true;
      }
      if (!made && !SweptRegions(merged, own, diameters[j], late, kScratchSplits)) return false;
    }
    out = {zBot + steps[j].a0, zBot + steps[j].a1, {}};
    for (int32_t i = 0; i < regions->NumCont; ++i)
      if (const Contour& c = regions->Cont[i];
          c.NumSegm > 0 && (HasRole(c, ContourRole::External) || HasRole(c, ContourRole::Internal)))
        out.outlines.push_back(OutlineOf(c));
    return true;
  };
  host::GraphicPtr body = solids::StackedSolid(*call.container, steps.size(), level);
  return call.Late() ? nullptr : body;
}

host::GraphicPtr RemovedMaterial::PassBody(Call& call, const Contours& passes, double zTop,
                                           double zBot) {
  std::vector<Contour> outer, inner, intExt;
  for (int32_t i = 0; i < passes.NumCont && i < static_cast<int32_t>(passes.Cont.size()); ++i) {
    const Contour& p = passes.Cont[i];
    if (HasRole(p, ContourRole::InternalBase)) continue;
    if (HasRole(p, ContourRole::IntExt)) {
      intExt.push_back(p);
      continue;
    }
    std::string head = p.ConType.substr(0, 3);
    (head == "Ext" || head == "Div" ? outer : inner).push_back(p);
  }
  const double up = zTop + 0.5 - zBot;
  host::GraphicPtr body;
  auto extrusion = [&](Contour pass, double thickness, double dz) {
    if (form_ == RemovedMaterialForm::NcSideMill && pass.NumSegm > 0) {
      Contour cleaned;
      RemoveBacktrackSegments(pass, cleaned);
      pass = std::move(cleaned);
    }
    host::GraphicPtr g = ContourToPolyline(pass, call.Scratch());
    if (!g) return g;
    if (dz != 0) g->Move(0, 0, dz);
    g->SetProperty("Thickness", thickness);
    g->SetProperty("Solid", 1);
    return g;
  };
  for (const auto& p : outer) body = Combine(body, extrusion(p, up, 0), server_, false);
  if (!body) return nullptr;
  for (const auto& p : inner) body = Combine(body, extrusion(p, up + 0.1, -0.05), server_, true);
  for (const auto& p : intExt) body = Combine(body, extrusion(p, up, 0), server_, false);
  body->Move(0, 0, zBot);

  // Every outer pass is swept, in both engines' forms.
  SweepSetting setting{tool_, form_, server_};
  for (auto* group : {&outer, &inner, &intExt}) {
    for (Contour pass : *group) {
      if (pass.NumSegm == 1 && !pass.Segm.empty() && pass.Segm[0].IsCircle()) SplitCircles(pass);
      // The stacked sweep of the pass (cleaned up as the united sweeps clean it), or those.
      Contour cleaned = pass;
      FlattenShallowArcs(cleaned, tool_.Diameter);
      JoinNearlyCollinearLines(cleaned, tool_.Diameter);
      RemoveDuplicateSegments(cleaned);
      Contours one;
      one.AddContour(cleaned);
      host::GraphicPtr solid = StackedBody(call, one, zTop, zBot);
      if (!solid && !call.Late()) solid = ToolSweepSolid(pass, zTop, zBot, call.Scratch(), setting);
      body = Combine(body, solid, server_, false);
    }
  }

  // Trim at the material top.
  server_->Refresh(body);
  host::GraphicPtr top = TopBox(call.Scratch(), body->BoundingBox(), zTop);
  return Combine(body, top, server_, true);
}

}  // namespace geometry
