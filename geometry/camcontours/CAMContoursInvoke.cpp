// The contour collection answers its members by name too: the G-code machine and the
// tool-move engine create it by class id and call it that way.
#include <functional>
#include <map>
#include <string>

#include "CAMContours.h"
#include "ComError.h"

namespace geometry {

namespace {

using Args = std::vector<com::Variant>;

// Looks an argument up by position, so a call that passes too few ends in DISP_E_BADPARAMCOUNT
// with the member's name in the text. Extra arguments are not noticed. The result is a reference
// into the caller's vector and lives no longer than that.
const com::Variant& Arg(const Args& args, size_t i, std::string_view member) {
  if (i >= args.size())
    throw com::ComError(com::DISP_E_BADPARAMCOUNT, std::string(member) + ": too few arguments",
                        ids::kCAMContours.progId);
  return args[i];
}

// Fetches an argument that has to be an object of class T. A conversion that ends in null is
// refused with E_INVALIDARG, so a member called by name never receives a null graphic, view or
// drawing and its own null handling is reached only by direct calls. The message counts from 1:
// index 0 is reported as argument 1.
template <class T>
std::shared_ptr<T> ObjectArg(const Args& args, size_t i, std::string_view member) {
  auto object = Arg(args, i, member).ToObjectAs<T>();
  if (!object)
    throw com::ComError(com::E_INVALIDARG, std::string(member) + ": argument " +
                                               std::to_string(i + 1) + " is not the object it needs",
                        ids::kCAMContours.progId);
  return object;
}

}  // namespace

com::Variant CAMContours::Invoke(std::string_view name, com::InvokeKind kind, Args& a) {
  using Member = std::function<com::Variant(CAMContours&, Args&)>;
  // Built on the first call and shared by all collections, which is why the entries take the
  // collection as a parameter and capture nothing. std::less<> lets find() compare a string_view
  // without making a string. Names must match exactly, including case.
  static const std::map<std::string, Member, std::less<>> members = {
      {"Clear", [](CAMContours& c, Args& a) { return com::Variant(c.Clear(Arg(a, 0, "Clear").ToBool())); }},
      {"Count", [](CAMContours& c, Args&) { return c.Count(); }},
      {"CountoursSet", [](CAMContours& c, Args&) { return c.CountoursSet(); }},
      {"Contours", [](CAMContours& c, Args&) { return c.Contours(); }},
      {"AddContourGraphic",
       [](CAMContours& c, Args& a) {
         return com::Variant(c.AddContourGraphic(ObjectArg<host::Graphic>(a, 0, "AddContourGraphic")));
       }},
      {"AddMillingContourGraphic",
       [](CAMContours& c, Args& a) {
         return com::Variant(
             c.AddMillingContourGraphic(ObjectArg<host::Graphic>(a, 0, "AddMillingContourGraphic")));
       }},
      {"AddTextGraphic",
       [](CAMContours& c, Args& a) {
         return com::Variant(c.AddTextGraphic(ObjectArg<host::Graphic>(a, 0, "AddTextGraphic")));
       }},
      {"AddPocketContourGraphic",
       [](CAMContours& c, Args& a) {
         const char* m = "AddPocketContourGraphic";
         // C++ leaves the order in which these arguments are evaluated open, so when several are
         // bad, which one the error reports is not fixed.
         return com::Variant(c.AddPocketContourGraphic(ObjectArg<host::Graphic>(a, 0, m),
                                                       Arg(a, 1, m).ToString(), Arg(a, 2, m).ToBool()));
       }},
      {"AddSideContourGraphic",
       [](CAMContours& c, Args& a) {
         const char* m = "AddSideContourGraphic";
         return com::Variant(c.AddSideContourGraphic(ObjectArg<host::Graphic>(a, 0, m),
                                                     Arg(a, 1, m).ToString(), Arg(a, 2, m).ToBool()));
       }},
      {"AddContourGraphicFromPoint",
       [](CAMContours& c, Args& a) {
         const char* m = "AddContourGraphicFromPoint";
         return com::Variant(c.AddContourGraphicFromPoint(
             ObjectArg<host::View>(a, 0, m), Arg(a, 1, m).ToI4(), Arg(a, 2, m).ToI4(),
             Arg(a, 3, m).ToString(), Arg(a, 4, m).ToBool()));
       }},
      {"CreateContourGraphicFromPoint",
       [](CAMContours& c, Args& a) {
         const char* m = "CreateContourGraphicFromPoint";
         return com::Variant(c.CreateContourGraphicFromPoint(ObjectArg<host::View>(a, 0, m),
                                                             Arg(a, 1, m).ToI4(),
                                                             Arg(a, 2, m).ToI4(), Arg(a, 3, m).ToString()));
       }},
      {"CreateContourGraphicFromPoint3D",
       [](CAMContours& c, Args& a) {
         const char* m = "CreateContourGraphicFromPoint3D";
         return com::Variant(c.CreateContourGraphicFromPoint3D(
             ObjectArg<host::Drawing>(a, 0, m), Arg(a, 1, m).ToDouble(), Arg(a, 2, m).ToDouble(),
             Arg(a, 3, m).ToDouble(), Arg(a, 4, m).ToString()));
       }},
      {"RemoveLastContourGraphic",
       [](CAMContours& c, Args&) {
         // The cast to the base pointer makes the Variant hold an object; with an empty collection
         // it holds a null one.
         return com::Variant(std::static_pointer_cast<com::Object>(c.RemoveLastContourGraphic()));
       }},
      {"UpdateJoinContour",
       [](CAMContours& c, Args& a) {
         return com::Variant(c.UpdateJoinContour(ObjectArg<host::Graphic>(a, 0, "UpdateJoinContour")));
       }},
  };
  auto it = members.find(name);
  // Names outside the table go to the base class, which answers for unknown ones. For names in the
  // table `kind` plays no part: a property read and a method call run the same entry.
  if (it == members.end()) return com::Object::Invoke(name, kind, a);
  return it->second(*this, a);
}

}  // namespace geometry
