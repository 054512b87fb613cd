// Late-bound calls of a graphic: the turns and moves that automation callers make by
// name. Their numbers arrive as any numeric variant (16-bit integers from literal
// arguments included) and are taken as doubles.
#include "Graphic.h"

namespace host {

namespace {

// Argument i as a double; a missing optional one is `fallback`.
double Number(const std::vector<com::Variant>& args, size_t i, std::string_view member,
              std::optional<double> fallback = std::nullopt) {
  if (i >= args.size() || args[i].IsEmpty()) {
    if (fallback) return *fallback;
    throw com::ComError(com::DISP_E_BADPARAMCOUNT, std::string(member) + ": too few arguments",
                        "Graphic");
  }
  return args[i].ToDouble();
}

}  // namespace

com::Variant Graphic::Invoke(std::string_view name, com::InvokeKind kind,
                             std::vector<com::Variant>& args) {
  if (kind == com::InvokeKind::Method && name == "Rotate") {
    Rotate(Number(args, 0, name), Number(args, 1, name), Number(args, 2, name),
           Number(args, 3, name), Number(args, 4, name, 0.0), Number(args, 5, name, 0.0),
           Number(args, 6, name, 0.0));
    return {};
  }
  if (kind == com::InvokeKind::Method && name == "Move") {
    Move(Number(args, 0, name), Number(args, 1, name), Number(args, 2, name));
    return {};
  }
  return com::Object::Invoke(name, kind, args);
}

}  // namespace host
