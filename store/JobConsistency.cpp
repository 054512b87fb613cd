/*
 * Gathers one text for each place where a drawing's graphics, operation set or ties disagree with
 * its job. A single recursive walk covers the top-level graphics and then the free ones, judging
 * each by its regen method or name and by where it sits. Ties are checked afterwards by id, and
 * the one-line form only joins the texts.
 */
#include "JobConsistency.h"

#include <algorithm>
#include <functional>
#include <map>

#include "StoreImpl.h"

namespace jobstore {

namespace {

constexpr const char* kRemovedMaterial = "RemovedMaterial";

std::string Named(const char* what, const host::Graphic& g) {
  return std::string(what) + " " + std::to_string(g.ID());
}

// Matches by pointer, not by ID; a drawing without the set holds nothing, so each live top-level
// operation is then reported.
bool InSet(const host::Drawing& d, const char* setName, const GraphicPtr& g) {
  auto set = d.GraphicSets().Item(setName);
  if (!set) return false;
  const auto& all = set->All();
  return std::find(all.begin(), all.end(), g) != all.end();
}

// A missing or non-string name reads as empty, so two unnamed parts count as sharing a name.
std::string PartName(const GraphicPtr& part) {
  const com::Variant v = ReadProperty(part, camprops::key::CAM_PartName);
  return v.IsString() ? v.ToString() : std::string();
}

}  // namespace

std::vector<std::string> JobOrphans(const host::Drawing& d) {
  std::vector<std::string> out;
  std::map<std::string, int> partNames;
  // `parent`: the graphic the walk is in, null at the top; `free`: under a free graphic.
  std::function<void(const GraphicPtr&, const GraphicPtr&, bool)> walk = [&](const GraphicPtr& g,
                                                                          const GraphicPtr& parent, bool free) {
    // Leaves out the whole subtree, so material under a deleted operation is not reported either.
    if (g->Deleted()) return;
    const bool topLevel = !parent && !free;
    if (g->RegenMethod() == kOperationMethod) {
      // When `free` is false here, `parent` is not null, so its ID can be read.
      if (!topLevel)
        out.push_back(Named("operation graphic", *g) + (free ? " lies outside the drawing's graphics"
                                                             : " lies inside graphic " + std::to_string(parent->ID())));
      else if (!InSet(d, kBlockSetsSet, g))
        out.push_back(Named("operation graphic", *g) + " is not in the job's operations");
    }
    // Testing for exactly 2 gives one text per name: three parts named "A" are reported once.
    if (g->RegenMethod() == kPartMethod) {
      if (!topLevel)
        out.push_back(Named("part graphic", *g) + " is not one of the job's parts");
      else if (const std::string name = PartName(g); ++partNames[name] == 2)
        out.push_back("two parts are named \"" + name + "\"");
    }
    // Only the direct parent counts; an operation further up does not own the material.
    if (g->Name() == kRemovedMaterial && !(parent && parent->RegenMethod() == kOperationMethod && IsLive(parent)))
      out.push_back(Named("removed material", *g) + " belongs to no operation");
    for (const auto& c : g->Graphics().All()) walk(c, g, free);
  };
  for (const auto& g : d.Graphics().All()) walk(g, nullptr, false);
  for (const auto& g : d.FreeGraphics()) walk(g, nullptr, true);
  // A graphic marked deleted still counts: its ties leave the file with it.
  auto present = [&](int32_t id) { return d.FindGraphic(id) != nullptr; };
  for (const auto& t : d.TieSets().All())
    for (int32_t id : {t->SubjectID(), t->SubordinateID()})
      if (!present(id)) {
        out.push_back("a tie of " + t->Server() + " names graphic " + std::to_string(id) +
                      ", which the drawing does not hold");
        // A tie with both ends missing gives one text, naming the subject.
        break;
      }
  return out;
}

std::string JobOrphansLine(const host::Drawing& d) {
  const auto faults = JobOrphans(d);
  if (faults.empty()) return {};
  std::string line = "the drawing holds what its job does not: ";
  for (size_t i = 0; i < faults.size(); ++i) line += (i ? "; " : "") + faults[i];
  return line;
}

}  // namespace jobstore
