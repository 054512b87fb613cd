/*
 * Turns a call by method name into the matching typed call, converting the arguments by position,
 * and registers the site that does nothing. Derived sites override just the typed methods and get
 * the late-bound form from here.
 */
#include "EventSite.h"

#include "ObjectFactory.h"

namespace ncpanel {

namespace {

// Throws when argument `i` is missing, which stops the call before the typed method runs. Surplus
// arguments are ignored.
const com::Variant& Arg(const std::vector<com::Variant>& args, size_t i, std::string_view member) {
  if (args.size() <= i)
    throw com::ComError(com::DISP_E_BADPARAMCOUNT, std::string(member) + ": too few arguments",
                        jobstore::kDataStoreEventsSiteProgId);
  return args[i];
}

}  // namespace

// The nine names are matched whatever `kind` says and answer an empty Variant. Any other name goes
// to com::Object.
com::Variant EventSiteBase::Invoke(std::string_view name, com::InvokeKind kind,
                                   std::vector<com::Variant>& args) {
  auto i4 = [&](size_t i) { return Arg(args, i, name).ToI4(); };
  if (name == "OnAddPart")
    OnAddPart(i4(0));
  else if (name == "OnAddBlockSet")
    OnAddBlockSet(i4(0), i4(1));
  else if (name == "OnChange")
    OnChange(i4(0), i4(1));
  else if (name == "OnSetCustomPanel")
    OnSetCustomPanel(Arg(args, 0, name).ToObject(), i4(1), Arg(args, 2, name).ToBool(),
                     Arg(args, 3, name).ToBool());
  else if (name == "OnSelectBlockSet")
    OnSelectBlockSet(i4(0), i4(1));
  else if (name == "OnDeletePart")
    OnDeletePart(i4(0));
  else if (name == "OnDeleteBlockSet")
    OnDeleteBlockSet(i4(0));
  else if (name == "OnAddToolSet")
    OnAddToolSet(i4(0));
  else if (name == "OnDeleteToolSet")
    OnDeleteToolSet(i4(0));
  else
    return com::Object::Invoke(name, kind, args);
  return {};
}

void RegisterNcPanelSite() {
  auto& factory = com::ObjectFactory::Instance();
  // A site registered earlier keeps the name, so a repeated call changes nothing.
  if (factory.IsRegistered(jobstore::kDataStoreEventsSiteProgId)) return;
  factory.Register<NullEventSite>(jobstore::kDataStoreEventsSiteProgId,
                                  jobstore::kDataStoreEventsSiteClsid);
}

}  // namespace ncpanel
