// Late-bound calls of a graphic: the turns and moves that automation callers make by
// name. Their numbers arrive as any numeric variant (16-bit integers from literal
// arguments included) and are taken as doubles.
#include "Graphic.h"
#include "ReferencePoint.h"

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

// A vertex object that stands alone: one row of a list no graphic owns.
com::Variant LoneVertex(const Point3& p) {
  auto list = std::make_shared<Vertices>(nullptr);
  list->Add(p.x, p.y, p.z);
  return com::Variant(std::static_pointer_cast<com::Object>(list->Item(0)));
}

}  // namespace

std::optional<Point3> ReferencePoint(const Graphic& g, bool world) {
  std::optional<Point3> own = g.ReferenceVertex();
  if (!own && g.Vertices().Count() > 0) {
    const VertexData& v = g.Vertices().Data()[0];
    own = Point3{v.x, v.y, v.z};
  }
  for (int32_t i = 0; !own && i < g.Graphics().Count(); ++i) own = ReferencePoint(*g.Graphics().Item(i), world);
  if (!own || !world || g.HasIdentityMatrix()) return own;
  return g.Matrix().Apply(*own);
}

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
  if (name == "ReferencePoint") {
    const bool world = !args.empty() && !args[0].IsEmpty() && args[0].ToBool();
    const auto p = ReferencePoint(*this, world);
    if (!p) throw com::ComError(com::E_FAIL, "ReferencePoint: the graphic has no vertex", "Graphic");
    return LoneVertex(*p);
  }
  return com::Object::Invoke(name, kind, args);
}

}  // namespace host
