#include "CAMContours.h"

#include <cmath>
#include <set>

#include "Application.h"
#include "CAMProps.h"
#include "ComError.h"
#include "ContourRoles.h"
#include "Failure.h"
#include "HandleTable.h"
#include "HitTest.h"
#include "HostApi.h"
#include "InitializeContour.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"
#include "ParseIdList.h"
#include "RecordVariant.h"

using geometry::ContourRole;
using geometry::RoleText;

namespace geometry {

namespace {

constexpr const char* kSetName = "CAM Contours";
constexpr const char* kJoinProperty = "IDsJoinContour";
constexpr const char* kGeometryTitle = "CAM Geometry";
constexpr double kPlaneTolerance = 1e-6;

bool IsText(const host::Graphic& g) {
  return g.TypeName() == "TEXT";
}

bool IsJoined(const host::Graphic& g) {
  com::Variant v = g.GetProperty(kJoinProperty);
  return v.IsString() && !v.ToString().empty();
}

// The plane (A, B, C, D) of a graphic as the host API gives it; false when the host
// cannot tell.
bool GraphicPlane(const host::GraphicPtr& g, std::array<double, 4>& plane) {
  try {
    int32_t h = hostapi::HandleTable::Instance().Of(g);
    int32_t m = hostapi::HostGraphicGetMatrix(h);
    return hostapi::HostMatrixGetPlane(m, plane[0], plane[1], plane[2], plane[3]) != 0;
  } catch (const com::ComError& e) {
    // The plane serves only the warning about contours on other workplanes: a plane the
    // host cannot give skips that warning, which the status line tells with why, and the
    // contour is still read and checked when its operation is built.
    ui::ShowStatus("The workplane of graphic " + std::to_string(g ? g->ID() : 0) +
                       " cannot be read: " + com::FailureOf(e).Text() +
                       "; contours on other workplanes are not warned of.",
                   kGeometryTitle);
    return false;
  }
}

// The IDs listed in the contour lists of the drawing's operations. False when a list
// cannot be read, so that nothing is deleted on a guess.
bool OperationContourIds(const std::vector<host::GraphicPtr>& operations, std::set<int32_t>& ids) {
  // No store: each operation's list is read from its own property below.
  std::shared_ptr<jobstore::CAMBlockSet> reader;
  if (com::ObjectFactory::Instance().IsRegistered(jobstore::progid::kCAMBlockSet))
    reader = std::dynamic_pointer_cast<jobstore::CAMBlockSet>(
        com::ObjectFactory::Instance().Create(jobstore::progid::kCAMBlockSet));
  for (const auto& op : operations) {
    // A list too long or with an ID out of range cannot be told apart from one that
    // names our copies: keep everything.
    std::vector<int32_t> found;
    int32_t count = 0;
    if (!ParseIdList(op->GetProperty(camprops::key::CAM_CtrGrs).ToString(), found, count))
      return false;
    if (reader) {
      try {
        reader->Init(op);
        com::Variant list = reader->ContourIDs();
        if (list.IsArray())
          for (const auto& v : list.ArrayRef()) ids.insert(v.ToI4());
        continue;
      } catch (const com::ComError& e) {
        // A list the store cannot read: nothing is deleted on a guess, and the status line
        // tells that the copies stay and why.
        ui::ShowStatus("The copies of the picked contours are kept: the contour list of operation " +
                           std::to_string(op->ID()) + " cannot be read: " + com::FailureOf(e).Text(),
                       kGeometryTitle);
        return false;
      }
    }
    ids.insert(found.begin(), found.end());
  }
  return true;
}

}  // namespace

CAMContours::~CAMContours() {
  try {
    Clear(false);
  } catch (const std::exception&) {
    // A destructor reports nothing; the pens stay as they are.
  }
}

std::shared_ptr<host::Drawing> CAMContours::EnsureSet(const std::shared_ptr<host::Drawing>& d) {
  if (setCreated_) return SetDrawing();
  if (!d) throw com::ComError(com::E_INVALIDARG, "no drawing to collect contours in", ClassName());
  // Always a set of our own: the saved pens and made flags follow its positions.
  set_ = d->GraphicSets().AddNew(kSetName);
  drawing_ = d;
  setCreated_ = true;
  return d;
}

std::shared_ptr<host::Drawing> CAMContours::DrawingOfGraphic(const host::GraphicPtr& g,
                                                             const char* method) const {
  if (!g) throw com::ComError(com::E_POINTER, "no graphic", method);
  auto d = g->Drawing();
  if (!d)
    throw com::ComError(com::E_INVALIDARG,
                        "graphic " + std::to_string(g->ID()) + " is not in a drawing", method);
  if (setCreated_ && d != SetDrawing())
    throw com::ComError(
        com::E_INVALIDARG,
        "graphic " + std::to_string(g->ID()) + " belongs to another drawing than the collection",
        method);
  return d;
}

void CAMContours::AddWithPen(const host::GraphicPtr& g, int32_t pen, bool made) {
  set_->AddGraphic(g);
  auto n = static_cast<size_t>(set_->Count());
  savedPens_.resize(n);
  made_.resize(n);
  savedPens_[n - 1] = g->PenColor();
  made_[n - 1] = made;
  g->SetPenColor(pen);
  g->Redraw();
}

void CAMContours::CheckWorkplane(const host::GraphicPtr& g) const {
  if (!set_ || set_->Count() == 0) return;
  std::array<double, 4> first{}, plane{};
  if (!GraphicPlane(set_->Item(0), first) || !GraphicPlane(g, plane)) return;
  for (size_t k = 0; k < 4; ++k)
    if (!(std::fabs(first[k] - plane[k]) <= kPlaneTolerance)) {
      ui::MessageBox("Current Contour belongs on different workplanes to first selected",
                     kGeometryTitle);
      return;
    }
}

bool CAMContours::StartRoleAdd(const host::GraphicPtr& g, const char* method) {
  try {
    EnsureSet(DrawingOfGraphic(g, method));
    return true;
  } catch (const com::ComError& e) {
    // The graphic is refused (none, in no drawing, in another drawing than the collection),
    // DrawingOfGraphic's refusals all: the role adds answer false, which the picking command
    // answers with its beep. A set that cannot be made is a failure of its own.
    if (e.Hr() != com::E_POINTER && e.Hr() != com::E_INVALIDARG) throw;
    return false;
  }
}

bool CAMContours::AddCopyOrItself(const host::GraphicPtr& gxGr, bool itself, int32_t pen,
                                  const std::string* name, bool setExisted) {
  const auto pens = savedPens_;
  const auto made = made_;
  const int32_t before = set_->Count();
  host::GraphicPtr target;
  std::string oldLayer = gxGr->Layer(), oldName = gxGr->Name();
  try {
    target = itself ? gxGr : gxGr->Duplicate();
    if (!target) throw com::ComError(com::E_FAIL, "the graphic could not be copied", ClassName());
    target->SetLayer(camprops::ContoursLayer());
    if (target->Layer() != camprops::ContoursLayer())
      throw com::ComError(com::E_FAIL, "the graphic could not be put on its layer", ClassName());
    if (name) target->SetName(*name);
    AddWithPen(target, pen, !itself);
    return true;
  } catch (const std::exception& e) {
    // Everything as it was: no stray copy, the caller's graphic untouched. A graphic that
    // cannot be taken (the two refusals above) is answered false, which the picking command
    // answers with its beep; any other failure is raised.
    if (set_->Count() > before) set_->Remove(set_->Count() - 1);
    savedPens_ = pens;
    made_ = made;
    if (target && !itself) {
      target->Delete();
    } else if (target) {
      target->SetLayer(oldLayer);
      target->SetName(oldName);
    }
    if (!setExisted) Clear(false);
    const auto* refusal = dynamic_cast<const com::ComError*>(&e);
    if (!refusal || refusal->Source() != ClassName()) throw;
    return false;
  }
}

bool CAMContours::AddContourGraphic(const host::GraphicPtr& gxGr) {
  const bool wasCreated = setCreated_;
  try {
    EnsureSet(DrawingOfGraphic(gxGr, "NcGeometry.AddContourGraphic"));
    AddWithPen(gxGr, kPenLightMagenta, false);
    return true;
  } catch (const com::ComError& e) {
    if (!wasCreated && setCreated_ && set_->Count() == 0) Clear(false);
    ui::MessageBox(e.Description(), "NcGeometry.AddContourGraphic");
    return false;
  }
}

bool CAMContours::AddPocketContourGraphic(const host::GraphicPtr& gxGr, const std::string& strType,
                                          bool bClose) {
  const bool wasCreated = setCreated_;
  if (!StartRoleAdd(gxGr, "NcGeometry.AddPocketContourGraphic")) return false;
  const int32_t pen = set_->Count() == 0 ? kPenLightMagenta : kPenLightCyan;
  CheckWorkplane(gxGr);
  if (bClose && !IsText(*gxGr)) {
    std::string problem;
    try {
      InitializeContour reader(InitializeOptions::ForGeometry());
      Contour c;
      reader.RunInitialize(*gxGr, c, 0, 0);
      if (!c.Closed) problem = "Current Contour not closed and couldn't be processed.";
    } catch (const com::ComError& e) {
      problem = e.Description();  // a contour that cannot be read is told as such, not as open
    }
    if (!problem.empty()) ui::MessageBox(problem, kGeometryTitle);
  }
  const std::string name = strType == RoleText(ContourRole::External) ? "ExternalPocketContour"
                                                                      : "InternalPocketContour";
  return AddCopyOrItself(gxGr, IsJoined(*gxGr), pen, IsText(*gxGr) ? nullptr : &name, wasCreated);
}

bool CAMContours::AddSideContourGraphic(const host::GraphicPtr& gxGr, const std::string& strType,
                                        bool bClose) {
  (void)bClose;  // the closed test belongs to pockets only
  const bool wasCreated = setCreated_;
  if (!StartRoleAdd(gxGr, "NcGeometry.AddSideContourGraphic")) return false;
  int32_t pen = kPenLightMagenta;
  if (set_->Count() > 0)
    pen = gxGr->Name() == RoleText(ContourRole::OutBorder) ? gxGr->PenColor() : kPenLightCyan;
  CheckWorkplane(gxGr);
  const bool outBorder = strType == RoleText(ContourRole::OutBorder);
  const std::string name =
      strType == RoleText(ContourRole::External) ? "ExternalSideContour" : "InternalSideContour";
  const std::string* newName = IsText(*gxGr) || outBorder ? nullptr : &name;
  return AddCopyOrItself(gxGr, outBorder || IsJoined(*gxGr), pen, newName, wasCreated);
}

bool CAMContours::AddMillingContourGraphic(const host::GraphicPtr& gxGr) {
  auto d = DrawingOfGraphic(gxGr, "NcGeometry.AddMillingContourGraphic");
  // Read first, so that a graphic the reader refuses changes nothing.
  InitializeContour reader(InitializeOptions::ForGeometry());
  Contour c;
  reader.RunInitialize(*gxGr, c, 0, 0);
  c.ConType = RoleText(ContourRole::ExternalBase);
  c.ParentIndex = -1;
  c.TakePart = false;
  const bool wasCreated = setCreated_;
  EnsureSet(d);
  CheckWorkplane(gxGr);
  try {
    AddWithPen(gxGr, kPenLightMagenta, false);
  } catch (const std::exception&) {
    if (!wasCreated) Clear(false);
    throw;
  }
  base_.Clear();
  base_.AddContour(c);
  return true;
}

bool CAMContours::AddTextGraphic(const host::GraphicPtr& gxGr) {
  auto d = DrawingOfGraphic(gxGr, "NcGeometry.AddTextGraphic");
  EnsureSet(d);
  CheckWorkplane(gxGr);
  AddWithPen(gxGr, kPenLightMagenta, false);
  return true;
}

host::GraphicPtr CAMContours::PickNearest(const host::View& view, const host::Drawing& d, double x,
                                          double y) const {
  auto hits = host::PickAt(d, view, x, y);
  if (hits.empty()) return nullptr;
  // Nearest first; of equal distances the first hit.
  const auto& g = hits.front().graphic;
  if (set_)
    for (const auto& c : set_->Live())
      if (c->ID() == g->ID()) return nullptr;
  return g;
}

bool CAMContours::AddContourGraphicFromPoint(const std::shared_ptr<host::View>& gxVw, int32_t xScr,
                                             int32_t yScr, const std::string& strType,
                                             bool bClose) {
  if (!gxVw) return false;
  auto d = gxVw->OwnerDrawing();
  if (!d || (setCreated_ && d != SetDrawing())) return false;
  host::Point3 p = gxVw->WindowToView(xScr, yScr);
  auto g = PickNearest(*gxVw, *d, p.x, p.y);
  if (!g) return false;
  return AddPocketContourGraphic(g, strType, bClose);
}

bool CAMContours::CreateContourGraphicFromPoint(const std::shared_ptr<host::View>& gxVw,
                                                int32_t xScr, int32_t yScr,
                                                const std::string& strType) {
  try {
    if (!gxVw) return false;
    auto d = gxVw->OwnerDrawing();
    if (!d || (setCreated_ && d != SetDrawing())) return false;
    // A snap that finds nothing (no graphic under a points snap, no grid) makes no point.
    const auto w = host::SnapPick(*d, *gxVw, xScr, yScr);
    if (!w) return false;
    return CreateContourGraphicFromPoint3D(d, w->x, w->y, w->z, strType);
  } catch (const std::exception& e) {
    // A pick answers the user: the point was not made, and why.
    ui::MessageBox(com::CauseText(e), kGeometryTitle);
    return false;
  }
}

bool CAMContours::CreateContourGraphicFromPoint3D(const std::shared_ptr<host::Drawing>& gxDwg,
                                                  double xW, double yW, double zW,
                                                  const std::string& strType) {
  if (!gxDwg || (setCreated_ && gxDwg != SetDrawing())) return false;
  if (strType != "WFW30POINT" && strType != "POINT") {
    ui::MessageBox("Sorry, unimplemnted case ...", "NcGeometry");
    return false;
  }
  const bool wasCreated = setCreated_;
  host::GraphicPtr g;
  try {
    EnsureSet(gxDwg);
    g = gxDwg->Graphics().Add(strType);
    g->Vertices().Add(xW, yW, zW);
    g->SetName("Center");
    if (strType == "WFW30POINT") {
      const bool inch = gxDwg->Properties().Get("$LUNITSYS").ToI4() == 1;
      g->SetProperty("$POINTSIZE", com::Variant(inch ? 0.25 : 6.35));
    } else {
      g->Vertices().SetFlags(0, 0);
    }
    g->SetLayer(camprops::ContoursLayer());
    AddWithPen(g, kPenLightMagenta, true);
    return true;
  } catch (const std::exception&) {
    if (g) {
      if (set_ && set_->Count() > 0 && set_->Item(set_->Count() - 1) == g)
        set_->Remove(set_->Count() - 1);
      g->Delete();
    }
    if (!wasCreated) Clear(false);
    throw;  // a point left out would be a move left out of the toolpath built from them
  }
}

host::GraphicPtr CAMContours::RemoveLastContourGraphic() {
  if (!set_ || set_->Count() == 0) return nullptr;
  const int32_t last = set_->Count() - 1;
  host::GraphicPtr g = set_->Item(last);
  set_->Remove(last);
  if (static_cast<size_t>(last) < savedPens_.size()) g->SetPenColor(savedPens_[last]);
  g->Redraw();
  return g;
}

com::Variant CAMContours::Contours() const {
  return RecordToVariant(base_);
}

com::Variant CAMContours::CountoursSet() const {
  return com::Variant(std::shared_ptr<com::Object>(set_));
}

com::Variant CAMContours::Count() const {
  if (!setCreated_) return com::Variant(int16_t{0});
  return com::Variant(static_cast<int32_t>(set_->Count()));
}

bool CAMContours::Clear(bool bDelete) {
  if (!setCreated_) return false;
  auto d = SetDrawing();
  const auto graphics = set_->Live();
  if (bDelete && d) {
    auto operations = d->Graphics().Query("RegenMethod=CAM.Operation")->Live();
    // An operation made but not yet placed in the job is a free graphic; its contours
    // are just as much in use.
    for (const auto& g : d->FreeGraphics())
      if (g->InDrawing() && !g->Deleted() && g->RegenMethod() == "CAM.Operation")
        operations.push_back(g);
    std::set<int32_t> listed;
    const bool known = OperationContourIds(operations, listed);
    for (size_t i = 0; i < graphics.size(); ++i) {
      const auto& g = graphics[i];
      if (IsJoined(*g)) continue;
      g->Redraw();
      if (!known || i >= made_.size() || !made_[i] || listed.count(g->ID())) continue;
      bool tied = false;
      for (const auto& op : operations)
        if (d->TieSets().Item(op->ID(), g->ID()) || d->TieSets().Item(g->ID(), op->ID())) {
          tied = true;
          break;
        }
      if (!tied) g->Delete();
    }
  } else if (!bDelete) {
    for (size_t i = 0; i < graphics.size(); ++i) {
      if (i < savedPens_.size()) graphics[i]->SetPenColor(savedPens_[i]);
      graphics[i]->Redraw();
    }
  }
  if (d) d->GraphicSets().RemoveSet(set_);
  set_.reset();
  drawing_.reset();
  setCreated_ = false;
  return false;
}

}  // namespace geometry
