#include "RemovedMaterialDisplay.h"

#include <sstream>

#include "Boolean3D.h"
#include "MessageSink.h"
#include "Solids.h"
#include "TryConvert.h"

namespace enginekit {

namespace {

// The part's graphic and its "PartBlank"; either may be null.
host::GraphicPtr PartBlank(jobstore::CAMBlockSet& blockSet, host::GraphicPtr& partGraphic) {
  auto part = blockSet.GetPart();
  partGraphic = part ? part->GetGraphic() : nullptr;
  return partGraphic ? partGraphic->Graphics().Find("PartBlank") : nullptr;
}

void MakeBlank(const host::GraphicPtr& blank, const host::GraphicPtr& partGraphic) {
  blank->SetName("PartBlank");
  blank->SetProperty("PenWidth", int32_t{0});
  if (blank->Parent() != partGraphic) partGraphic->Graphics().AddGraphic(blank);
}

}  // namespace

bool ShowBodyVisible(const com::Variant& showBody) {
  try {
    return showBody.ToDouble() != 0;
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return false;  // a flag that is no number shows nothing
  }
}

void ReportBodyNotBuilt(jobstore::CAMBlockSet& blockSet, const com::Failure& failure) {
  std::string operation = "the operation";
  try {
    const com::Variant type = blockSet.GetPropertyByName("OperationType");
    if (type.IsString() && !type.StringRef().empty())
      operation = "operation " + std::to_string(blockSet.Index() + 1) + " (" + type.StringRef() + ", ID " +
                  std::to_string(blockSet.ID()) + ")";
  } catch (const com::ComError& e) {
    // An operation whose type cannot be read is told as "the operation", with why.
    operation = "the operation (whose type cannot be read: " + com::FailureOf(e).Text() + ")";
  }
  ui::ShowStatus("The removed material of " + operation + " could not be built: " + failure.Text() +
                     "; the toolpath stands without it.",
                 "Removed material");
}

void ReportFlatBodyInstead(Messages& messages, const std::string& subType, bool timedOut,
                           double limitSeconds, const std::string& cause) {
  std::ostringstream text;
  text << "The removed material of the tool \"" << subType << "\" could not be built";
  if (timedOut) text << " within " << limitSeconds << " s";
  if (!cause.empty()) text << ": " << cause;
  text << "; the body of a flat end mill of its diameter is shown instead.";
  messages.Show(text.str(), "Removed material");
}

bool ShowRemovedMaterial(jobstore::CAMBlockSet& blockSet, solids::Boolean3D* server,
                         const std::function<host::GraphicPtr()>& makeBody,
                         const DisplayOptions& options) {
  auto opGraphic = blockSet.GetGraphic();
  host::GraphicPtr partGraphic;
  host::GraphicPtr blank = PartBlank(blockSet, partGraphic);
  if (!opGraphic || !blank || !server || !partGraphic) return false;
  host::GraphicPtr m = opGraphic->Graphics().Find("RemovedMaterial");
  host::GraphicPtr fresh;
  if (!m) {
    host::GraphicPtr body;
    try {
      body = makeBody ? makeBody() : nullptr;
    } catch (const std::exception& e) {
      ReportBodyNotBuilt(blockSet, com::FailureOf(e));
      return false;
    }
    if (!body) return false;
    server->SetSwitchA(true);
    server->SetSwitchB(false);
    // A blank made without its solid (a flat outline) gives no intersection: the body's
    // shape, which costs more than the toolpath itself, is then never built.
    try {
      if (solids::IsSolid(*blank)) fresh = server->Intersect(body, blank);
    } catch (const std::exception& e) {
      if (body->InDrawing()) body->Delete();
      ReportBodyNotBuilt(blockSet, com::FailureOf(e));
      return false;
    }
    if (!fresh) {
      if (body->InDrawing()) body->Delete();
      return false;
    }
    m = fresh;
  }
  server->SetSwitchA(true);
  server->SetSwitchB(false);
  bool result = false;
  if (auto rest = server->Subtract(blank, m)) {
    blank = rest;
    result = true;
  }
  MakeBlank(blank, partGraphic);
  if (!fresh) return result;
  fresh->SetName("RemovedMaterial");
  fresh->SetPenColor(kRemovedMaterialPen);
  fresh->SetProperty("PenWidth", int32_t{0});
  opGraphic->Graphics().AddGraphic(fresh);
  // No flag reads as empty: hidden, as an operation that never had one.
  const bool shown = ShowBodyVisible(opGraphic->Properties().Get("ShowBody"));
  fresh->SetVisible(shown);
  fresh->SetLayer(shown ? "CAMOperations" : "CAMHide3DBodies");
  if (!shown && options.repaintWhenHidden)
    if (auto d = opGraphic->Drawing()) d->RequestRepaint();
  if (options.afterNewBody) options.afterNewBody(blockSet, *opGraphic);
  return result;
}

bool ReturnBodyToPart(jobstore::CAMBlockSet& blockSet, solids::Boolean3D* server,
                      bool keepOldBody) {
  auto opGraphic = blockSet.GetGraphic();
  host::GraphicPtr m = opGraphic ? opGraphic->Graphics().Find("RemovedMaterial") : nullptr;
  if (!m) return false;
  if (!opGraphic->Drawing()) return false;
  host::GraphicPtr partGraphic;
  host::GraphicPtr blank = PartBlank(blockSet, partGraphic);
  if (!blank || !partGraphic || !server) {
    if (!keepOldBody) m->Delete();
    return false;
  }
  host::GraphicPtr whole = server->AddBack(blank, m);
  if (!whole) return false;
  MakeBlank(whole, partGraphic);
  return true;
}

bool AddBodyToPart(jobstore::CAMBlockSet& blockSet) {
  // False where there is nothing to give back; a give-back that fails raises its cause.
  auto part = blockSet.GetPart();
  if (!part) return false;
  auto self = std::static_pointer_cast<jobstore::CAMBlockSet>(blockSet.shared_from_this());
  return part->AddBodyToPart(self);
}

bool CommitToolpath(jobstore::CAMBlockSet& blockSet, const host::GraphicPtr& toolpath,
                    const std::function<void()>& giveBack, const std::function<void()>& show,
                    const CommitOptions& options) {
  // A toolpath that cannot be attached fails the operation with the cause.
  if (giveBack) giveBack();
  if (options.clearOld) {
    auto graphic = blockSet.GetGraphic();
    for (const char* name : {"RemovedMaterial", "PartBlank"})
      if (auto child = graphic ? graphic->Graphics().Find(name) : nullptr) {
        if (options.redrawBeforeDelete) child->Redraw();
        child->Delete();
      }
  }
  blockSet.AddToolPathGraphic(toolpath);
  try {
    if (show) show();
  } catch (const std::exception& e) {
    // The toolpath is attached and is what the program is written from; a removed
    // material that cannot be shown is told, and made again at the next regeneration.
    ReportBodyNotBuilt(blockSet, com::FailureOf(e));
  }
  return true;
}

}  // namespace enginekit
