#pragma once
// The base of every object that crosses components: it names its class and answers calls
// by name.
// Early binding is a dynamic_pointer_cast to the interface class; late binding by
// name goes through Invoke, which a class overrides only where callers use names.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ComError.h"
#include "Variant.h"

namespace com {

enum class InvokeKind { Method, PropertyGet, PropertyPut };

class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;

  // The ProgID the object was created under, for error sources and traces.
  virtual std::string ClassName() const { return {}; }

  // Late-bound call. Arguments are passed by reference so that by-reference
  // parameters can be written back. Unknown names raise DISP_E_UNKNOWNNAME.
  virtual Variant Invoke(std::string_view name, InvokeKind kind, std::vector<Variant>& args);

  Variant Call(std::string_view name, std::vector<Variant> args = {}) {
    return Invoke(name, InvokeKind::Method, args);
  }
  Variant Get(std::string_view name) {
    std::vector<Variant> none;
    return Invoke(name, InvokeKind::PropertyGet, none);
  }
  void Put(std::string_view name, Variant value) {
    std::vector<Variant> args{std::move(value)};
    Invoke(name, InvokeKind::PropertyPut, args);
  }
};

// QueryInterface: the object as interface T, or E_NOINTERFACE.
template <class T>
std::shared_ptr<T> QueryInterface(const std::shared_ptr<Object>& obj, std::string_view what = {}) {
  if (!obj) throw ComError(E_POINTER, "no object" + (what.empty() ? "" : " for " + std::string(what)));
  auto p = std::dynamic_pointer_cast<T>(obj);
  if (!p)
    throw ComError(E_NOINTERFACE, "interface not supported" +
                                      (what.empty() ? "" : " (" + std::string(what) + ")"),
                   obj->ClassName());
  return p;
}

}  // namespace com
