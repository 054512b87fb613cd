#include <cctype>

#include "ComError.h"
#include "NcJobStore.h"

namespace jobstore {

namespace {
std::string_view Unbraced(std::string_view s) {
  if (s.size() >= 2 && s.front() == '{' && s.back() == '}') return s.substr(1, s.size() - 2);
  return s;
}
}  // namespace

bool SameId(std::string_view a, std::string_view b) {
  a = Unbraced(a);
  b = Unbraced(b);
  if (a.size() != b.size() || a.empty()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::shared_ptr<com::Object> QueryInterfaceById(const std::shared_ptr<com::Object>& obj,
                                                std::string_view iidText) {
  if (!obj) throw com::ComError(com::E_POINTER, "no object");
  auto store = std::dynamic_pointer_cast<StoreObject>(obj);
  if (!store || !store->SupportsInterface(iidText))
    throw com::ComError(com::E_NOINTERFACE, "interface " + std::string(iidText) + " not supported",
                        obj->ClassName());
  return obj;
}

}  // namespace jobstore
