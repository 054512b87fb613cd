#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Drawing.h"
#include "Graphic.h"
#include "HostAccess.h"
#include "HostInterfaces.h"
#include "ObjectFactory.h"

using com::HRESULT;
using com::Variant;

namespace {

// The three marks must differ from the values TypedCases expects for their type. If a case
// expected 12345, a read that wrote it could not be told from one that left the destination alone.
constexpr int32_t kLongMark = 12345;
constexpr double kDoubleMark = -777.5;
const std::string kTextMark = "untouched";

// GoogleTest builds a new fixture object for each test, so properties, vertices and matrices set
// in one test do not reach the next. The drawing has to be declared before the graphic, because
// members are initialised in declaration order and the graphic is made from the drawing.
class HostAccess : public ::testing::Test {
 protected:
  std::shared_ptr<host::Drawing> drawing = host::Drawing::Create();
  host::GraphicPtr graphic = drawing->Graphics().Add("WFW50Polyline");
};

// What each typed destination makes of one stored value; nullopt: refused.
struct TypedCase {
  const char* what;
  Variant stored;
  // In these four fields it is the presence of a value that means success, not the value itself.
  // An asBool holding false expects S_OK; an empty asBool expects E_FAIL.
  std::optional<int32_t> asLong;
  std::optional<bool> asBool;
  std::optional<double> asDouble;
  std::optional<std::string> asText;
};

// A row fills at most one of the four destinations, because the typed reads do not convert between
// kinds: 7 is refused as a double, 3.0 as a long, "12" as a number and true as a long. Integers of
// the listed widths, signed or not, share the long destination as long as the value fits.
std::vector<TypedCase> TypedCases() {
  return {
      {"I1 -1", Variant(int8_t{-1}), -1, {}, {}, {}},
      {"I1 -128", Variant(int8_t{-128}), -128, {}, {}, {}},
      {"I2 -2", Variant(int16_t{-2}), -2, {}, {}, {}},
      {"I4 min", Variant(INT32_MIN), INT32_MIN, {}, {}, {}},
      {"I4 7", Variant(7), 7, {}, {}, {}},
      {"UI1 255", Variant(uint8_t{255}), 255, {}, {}, {}},
      {"UI2 65535", Variant(uint16_t{65535}), 65535, {}, {}, {}},
      {"UI4 max long", Variant(uint32_t{2147483647u}), 2147483647, {}, {}, {}},
      // Above the long range: refused rather than wrapped to a negative number.
      {"UI4 above long", Variant(uint32_t{4294967295u}), {}, {}, {}, {}},
      {"Bool true", Variant(true), {}, true, {}, {}},
      {"Bool false", Variant(false), {}, false, {}, {}},
      {"R8", Variant(2.5), {}, {}, 2.5, {}},
      {"R8 whole", Variant(3.0), {}, {}, 3.0, {}},
      {"String number", Variant("12"), {}, {}, {}, "12"},
      {"String empty", Variant(""), {}, {}, {}, ""},
      {"Date", Variant::Date(45000.5), {}, {}, {}, {}},
      {"Empty", Variant(), {}, {}, {}, {}},
      {"Null", Variant::Null(), {}, {}, {}, {}},
      {"Array", Variant(std::vector<Variant>{Variant(1)}), {}, {}, {}, {}},
      {"Object", Variant(std::make_shared<com::Object>()), {}, {}, {}, {}},
  };
}

// Reads `name` into every typed destination through `source` (a graphic or a property
// collection) and checks each against the case.
template <class Source>
void CheckTypedReads(Source* source, const TypedCase& c) {
  // Adds the case name to failures reported from here, since the same checks run for all rows and
  // for two kinds of source.
  SCOPED_TRACE(c.what);
  int32_t l = kLongMark;
  bool b = false;
  double d = kDoubleMark;
  std::string s = kTextMark;
  // The type of the last argument picks the overload, so the same stored value is asked for in
  // four ways before the first check.
  HRESULT hl = jGetProperty(source, "Value", l);
  HRESULT hb = jGetProperty(source, "Value", b);
  HRESULT hd = jGetProperty(source, "Value", d);
  HRESULT hs = jGetProperty(source, "Value", s);
  EXPECT_EQ(hl, c.asLong ? com::S_OK : com::E_FAIL);
  EXPECT_EQ(l, c.asLong.value_or(kLongMark));
  EXPECT_EQ(hb, c.asBool ? com::S_OK : com::E_FAIL);
  // A bool has no spare value to act as a mark. With false stored, b ends false whether or not it
  // was written, so hb is what tells success from refusal; the second read further down starts
  // from true.
  EXPECT_EQ(b, c.asBool.value_or(false));
  EXPECT_EQ(hd, c.asDouble ? com::S_OK : com::E_FAIL);
  EXPECT_EQ(d, c.asDouble.value_or(kDoubleMark));
  EXPECT_EQ(hs, c.asText ? com::S_OK : com::E_FAIL);
  EXPECT_EQ(s, c.asText.value_or(kTextMark));
  // A refused bool read must not have touched a true either.
  if (!c.asBool) {
    bool t = true;
    EXPECT_EQ(jGetProperty(source, "Value", t), com::E_FAIL);
    EXPECT_TRUE(t);
  }
}

TEST_F(HostAccess, TypedReadsTakeOnlyTheirOwnTypesAndLeaveTheDestinationOtherwise) {
  for (const auto& c : TypedCases()) {
    // The cases reuse one property name, so each pass also replaces a value of another type left
    // by the pass before.
    graphic->SetProperty("Value", c.stored);
    CheckTypedReads(graphic.get(), c);
    CheckTypedReads(&graphic->Properties(), c);
    // The untyped read gives the value exactly as stored.
    Variant v("mark");
    // S_OK is expected for the Empty and Null rows too: a property that exists but holds nothing
    // is not the same as a missing one, which fails.
    EXPECT_EQ(jGetProperty(graphic.get(), "Value", v), com::S_OK) << c.what;
    EXPECT_EQ(v, c.stored) << c.what;
  }
}

TEST_F(HostAccess, MissingPropertyOrSourceFailsAndTouchesNothing) {
  // Taken before the reads to show that looking up an unknown name does not create an entry for
  // it.
  const size_t before = graphic->Properties().Entries().size();
  // The cast is needed because the braced list must have one element type; a bare nullptr beside a
  // Graphic pointer would not compile. A null source gives E_FAIL here, whereas the vertex and
  // matrix helpers answer E_POINTER.
  for (host::Graphic* g : {graphic.get(), static_cast<host::Graphic*>(nullptr)}) {
    int32_t l = kLongMark;
    bool b = true;
    double d = kDoubleMark;
    std::string s = kTextMark;
    Variant v("mark");
    EXPECT_EQ(jGetProperty(g, "Absent", l), com::E_FAIL);
    EXPECT_EQ(jGetProperty(g, "Absent", b), com::E_FAIL);
    EXPECT_EQ(jGetProperty(g, "Absent", d), com::E_FAIL);
    EXPECT_EQ(jGetProperty(g, "Absent", s), com::E_FAIL);
    EXPECT_EQ(jGetProperty(g, "Absent", v), com::E_FAIL);
    EXPECT_EQ(l, kLongMark);
    EXPECT_TRUE(b);
    EXPECT_EQ(d, kDoubleMark);
    EXPECT_EQ(s, kTextMark);
    EXPECT_EQ(v, Variant("mark"));
  }
  double d = kDoubleMark;
  // The cast selects the collection overload, which a bare nullptr could not do.
  EXPECT_EQ(jGetProperty(static_cast<host::Properties*>(nullptr), "X", d), com::E_FAIL);
  EXPECT_EQ(graphic->Properties().Entries().size(), before);
  EXPECT_FALSE(graphic->Properties().Has("Absent"));
}

TEST_F(HostAccess, NamesIgnoreCaseAndHostAttributesAnswer) {
  graphic->SetProperty("ToolNumber", 4);
  graphic->SetPenColor(65535);
  graphic->SetLayer("CAMToolPaths");
  int32_t tool = 0, colour = 0, id = 0;
  std::string layer;
  EXPECT_EQ(jGetProperty(graphic.get(), "TOOLNUMBER", tool), com::S_OK);
  // The colour was set with SetPenColor, not stored as a named property, yet it is read by name
  // like one.
  EXPECT_EQ(jGetProperty(graphic.get(), "PenColor", colour), com::S_OK);
  EXPECT_EQ(jGetProperty(graphic.get(), "ID", id), com::S_OK);
  EXPECT_EQ(jGetProperty(graphic.get(), "Layer", layer), com::S_OK);
  EXPECT_EQ(tool, 4);
  EXPECT_EQ(colour, 65535);
  EXPECT_EQ(id, graphic->ID());
  EXPECT_EQ(layer, "CAMToolPaths");
  // The drawing's own properties read through the collection form.
  drawing->Properties().Set("LinearUnitName", Variant("in"));
  std::string unit;
  EXPECT_EQ(jGetProperty(&drawing->Properties(), "LinearUnitName", unit), com::S_OK);
  EXPECT_EQ(unit, "in");
}

TEST_F(HostAccess, WritingChangesOnlyPropertiesTheGraphicHas) {
  graphic->SetProperty("Feed", 100.0);
  graphic->SetProperty("Info", Variant("old"));
  EXPECT_EQ(jSetProperty(graphic.get(), "Feed", Variant(uint16_t{250})), com::S_OK);
  // The property held the double 100.0 and now holds an unsigned 16-bit 250. A later typed read as
  // double would therefore be refused, while one as long would succeed.
  EXPECT_EQ(graphic->GetProperty("Feed"), Variant(uint16_t{250}));  // the type goes with it
  EXPECT_EQ(jSetProperty(graphic.get(), "info", std::string("N10 G0 X1")), com::S_OK);
  EXPECT_EQ(graphic->GetProperty("Info"), Variant("N10 G0 X1"));
  EXPECT_EQ(jSetProperty(graphic.get(), "PenColor", Variant(255)), com::S_OK);
  EXPECT_EQ(graphic->PenColor(), 255);

  // Declared without a reference, so this is a copy of the entries and later changes to the
  // graphic cannot alter it.
  const auto before = graphic->Properties().Entries();
  EXPECT_EQ(jSetProperty(graphic.get(), "Missing", Variant(1)), com::E_FAIL);
  EXPECT_EQ(jSetProperty(graphic.get(), "Missing", std::string("x")), com::E_FAIL);
  EXPECT_FALSE(graphic->Properties().Has("Missing"));
  EXPECT_EQ(graphic->Properties().Entries(), before);
  // A read-only host attribute and a missing graphic.
  const int32_t id = graphic->ID();
  EXPECT_EQ(jSetProperty(graphic.get(), "ID", Variant(99)), com::E_FAIL);
  EXPECT_EQ(graphic->ID(), id);
  EXPECT_EQ(jSetProperty(nullptr, "Feed", Variant(1.0)), com::E_FAIL);
}

// A regeneration method that refuses or raises on property changes, as a host graphic
// with a failing method of its own does.
struct StubbornRegen : com::Object, host::IRegenMethod {
  // Static because the object factory makes the instance and the test never holds it. The value
  // outlives a test, so set it before relying on it.
  static inline int mode = 0;  // 0 refuse, 1 raise ComError, 2 raise something else
  bool OnPropertyChanging(const host::GraphicPtr&, const Variant&, const Variant&,
                          const Variant&) override {
    if (mode == 1) throw com::ComError(com::E_ACCESSDENIED, "locked");
    if (mode == 2) throw std::runtime_error("host fell over");
    // Reached in mode 0, where false turns the change down without an exception.
    return false;
  }
  Variant Regen(const host::GraphicPtr&) override { return {}; }
};

TEST_F(HostAccess, AddedGraphicHasTheTypeAndKindAsked) {
  host::GraphicPtr polyline = jAddGraphic(&drawing->Graphics(), 11, "WFW50Polyline");
  ASSERT_NE(polyline, nullptr);
  EXPECT_EQ(polyline->TypeName(), "WFW50Polyline");
  EXPECT_EQ(polyline->KindCode(), 11);
  // A new graphic goes to the end of the collection, hence the item at Count() - 1.
  EXPECT_EQ(drawing->Graphics().Item(drawing->Graphics().Count() - 1), polyline);
  EXPECT_TRUE(polyline->InDrawing());
  // Without a kind name the host's default kind for the type.
  host::GraphicPtr plain = jAddGraphic(&graphic->Graphics(), 11);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->TypeName(), "GRAPHIC");
  EXPECT_EQ(plain->Parent(), graphic);
  EXPECT_EQ(jAddGraphic(nullptr, 11, "WFW50Polyline"), nullptr);
}

TEST_F(HostAccess, AddedVertexCarriesTheFlagsInTheHostsOrder) {
  struct FlagCase {
    // The values are passed to itAddVertex in this order: pen down, selectable, arc control, then
    // flags 3, 4 and 5.
    int16_t f[6];
    uint32_t expected;
  };
  // Any nonzero value sets its flag, not just 1. In the fifth row -1, 2 and 7 stand at positions
  // 0, 1 and 5 and give pen down, selectable and flag 5.
  const FlagCase cases[] = {
      {{1, 1, 0, 0, 0, 0}, host::VertexPenDown | host::VertexSelectable},
      {{1, 0, 1, 0, 0, 0}, host::VertexPenDown | host::VertexArcControl},
      {{0, 0, 0, 1, 1, 1}, host::VertexFlag3 | host::VertexFlag4 | host::VertexFlag5},
      {{0, 0, 0, 0, 0, 0}, 0},
      {{-1, 2, 0, 0, 0, 7}, host::VertexPenDown | host::VertexSelectable | host::VertexFlag5},
      {{1, 1, 1, 1, 1, 1}, host::VertexAllFlags},
  };
  // Counts the vertices added so far, so it is also the index the next one must get. It picks the
  // overload by parity as well.
  int32_t index = 0;
  for (const auto& c : cases) {
    std::shared_ptr<host::Vertex> vertex;
    const CGPoint3D p(index, 2.0 * index, -0.5);
    // The graphic and collection forms alternate; both land in the same vertices.
    HRESULT hr = index % 2 == 0
                     ? itAddVertex(graphic.get(), p, c.f[0], c.f[1], c.f[2], c.f[3], c.f[4], c.f[5], &vertex)
                     : itAddVertex(&graphic->Vertices(), p, c.f[0], c.f[1], c.f[2], c.f[3], c.f[4],
                                   c.f[5], &vertex);
    // Fatal checks, because the lines after them dereference the vertex.
    ASSERT_EQ(hr, com::S_OK);
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(vertex->Index(), index);
    EXPECT_EQ(vertex->Flags(), c.expected) << index;
    EXPECT_EQ(graphic->Vertices().Point(index), (host::Point3{p.X, p.Y, p.Z}));
    ++index;
  }
  // Without a result pointer the vertex is still added.
  EXPECT_EQ(itAddVertex(graphic.get(), CGPoint3D(9, 9, 9), 1, 1, 0, 0, 0, 0), com::S_OK);
  // The six cases leave index at 6, and the vertex added without a result pointer makes the count
  // 7.
  EXPECT_EQ(graphic->Vertices().Count(), index + 1);
  EXPECT_EQ(itAddVertex(static_cast<host::Graphic*>(nullptr), CGPoint3D(), 1, 1, 0, 0, 0, 0),
            com::E_POINTER);
}

TEST_F(HostAccess, VertexAddedInDrawingCoordinatesGoesThroughTheMatrix) {
  graphic->SetMatrix(host::Matrix4::Translation(10, 0, 0));
  // With world coordinates on, incoming points are taken as drawing coordinates and brought back
  // through the inverse matrix before they are stored: x 12 less the shift of 10 is kept as 2.
  graphic->Vertices().SetWorldCoordinates(true);
  ASSERT_EQ(itAddVertex(graphic.get(), CGPoint3D(12, 1, 0), 1, 1, 0, 0, 0, 0), com::S_OK);
  EXPECT_EQ(graphic->Vertices().Data()[0].x, 2);
  // A matrix without an inverse: the host raises, the code comes back unchanged and no
  // half-made vertex stays behind.
  host::Matrix4 flat;
  flat.At(0, 0) = flat.At(1, 1) = flat.At(2, 2) = 0;
  graphic->SetMatrix(flat);
  std::shared_ptr<host::Vertex> vertex;
  EXPECT_EQ(itAddVertex(graphic.get(), CGPoint3D(1, 1, 1), 1, 1, 0, 0, 0, 0, &vertex),
            com::E_INVALIDARG);
  EXPECT_EQ(vertex, nullptr);
  EXPECT_EQ(graphic->Vertices().Count(), 1);
}

TEST_F(HostAccess, VertexPointsOfEveryFormAndIndexesOutOfRange) {
  // Gives the vertices (0, 10, 0), (1, 11, -1) and (2, 12, -2). With the shift of (100, 200, 300),
  // vertex 2 lies at (102, 212, 298) in the drawing.
  for (int i = 0; i < 3; ++i) graphic->Vertices().Add(i, 10.0 + i, -1.0 * i);
  graphic->SetMatrix(host::Matrix4::Translation(100, 200, 300));
  const CGPoint3D mark(-1, -2, -3);
  for (bool worldBefore : {false, true}) {
    SCOPED_TRACE(worldBefore ? "world mode on" : "world mode off");
    graphic->Vertices().SetWorldCoordinates(worldBefore);
    CGPoint3D a = mark, b = mark;
    EXPECT_EQ(jGetVertexPoint(graphic.get(), 2, a), com::S_OK);
    EXPECT_EQ(jGetVertexPoint(&graphic->Vertices(), 1, b), com::S_OK);
    // Drawing coordinates, and the collection's mode as it was.
    EXPECT_EQ(a, CGPoint3D(102, 212, 298));
    EXPECT_EQ(b, CGPoint3D(101, 211, 299));
    // The graphic and collection forms answer in drawing coordinates whatever the mode, so the
    // caller must find the mode unchanged afterwards. The same is checked below for failing
    // indexes.
    EXPECT_EQ(graphic->Vertices().WorldCoordinates(), worldBefore);
    // The vertex form reads as the collection does at the time.
    CGPoint3D c = mark;
    auto vertex = graphic->Vertices().Item(0);
    EXPECT_EQ(jGetVertexPoint(vertex.get(), c), com::S_OK);
    EXPECT_EQ(c, worldBefore ? CGPoint3D(100, 210, 300) : CGPoint3D(0, 10, 0));

    // With three vertices, 3 is the first index past the end; the others are a negative one and
    // one far out of range.
    for (int32_t bad : {3, -1, 1 << 30}) {
      CGPoint3D p = mark, q = mark;
      EXPECT_EQ(jGetVertexPoint(graphic.get(), bad, p), com::DISP_E_BADINDEX) << bad;
      EXPECT_EQ(jGetVertexPoint(&graphic->Vertices(), bad, q), com::DISP_E_BADINDEX) << bad;
      EXPECT_EQ(p, mark);
      EXPECT_EQ(q, mark);
      EXPECT_EQ(graphic->Vertices().WorldCoordinates(), worldBefore);
    }
  }
  // A vertex handle whose vertex has gone.
  auto last = graphic->Vertices().Item(2);
  // The handle was taken before the removal and stays a valid pointer, so the read must report a
  // bad index rather than a null pointer.
  graphic->Vertices().Remove(2);
  CGPoint3D p = mark;
  EXPECT_EQ(jGetVertexPoint(last.get(), p), com::DISP_E_BADINDEX);
  EXPECT_EQ(p, mark);
  EXPECT_EQ(jGetVertexPoint(static_cast<host::Vertex*>(nullptr), p), com::E_POINTER);
  EXPECT_EQ(jGetVertexPoint(static_cast<host::Graphic*>(nullptr), 0, p), com::E_POINTER);
}

TEST_F(HostAccess, MatricesTravelEntryForEntryAndMapPointsAlike) {
  CGMatrix m;
  // Gives all sixteen entries different values, for instance 4 at row 0, column 3 and 31 at row 3,
  // column 0, so a transposed copy would show.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = 10 * r + c + 1;
  ASSERT_EQ(jSetMatrix(m, graphic.get()), com::S_OK);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(graphic->Matrix().At(r, c), 10 * r + c + 1);
  CGMatrix back;
  ASSERT_EQ(jGetMatrix(graphic.get(), back), com::S_OK);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(back.m[r][c], m.m[r][c]);

  // A rigid motion taken over from the library maps points as the host maps them.
  CGMatrix motion;
  motion.RotateZ(0.7);
  motion.Translate(CGPoint3D(5, -3, 2));
  ASSERT_EQ(jSetMatrix(motion, graphic.get()), com::S_OK);
  for (const CGPoint3D& p : {CGPoint3D(1, 0, 0), CGPoint3D(-2, 3, 4), CGPoint3D(0, 0, 0)}) {
    host::Point3 h = graphic->Matrix().Apply({p.X, p.Y, p.Z});
    // The library multiplies the point on the left of the matrix. Agreement with the host's Apply
    // shows that copying entries unchanged is right and no transposing is needed.
    CGPoint3D g = p * motion;
    EXPECT_NEAR(h.x, g.X, 1e-12);
    EXPECT_NEAR(h.y, g.Y, 1e-12);
    EXPECT_NEAR(h.z, g.Z, 1e-12);
  }
  EXPECT_EQ(jGetMatrix(nullptr, back), com::E_POINTER);
  EXPECT_EQ(jSetMatrix(m, nullptr), com::E_POINTER);
}

// A property collection whose host attributes fail, standing in for a host that raises
// while it is read.
struct FailingOwner : host::PropertyOwner {
  bool comError = true;
  // Throws on every call, so reading "Feed" fails even though the collection holds an entry of
  // that name.
  std::optional<Variant> GetAttribute(std::string_view) const override {
    if (comError) throw com::ComError(com::E_UNEXPECTED, "the drawing is closing");
    throw std::logic_error("not a host error at all");
  }
};

TEST_F(HostAccess, ExceptionsInsideTheHostBecomeFailingResults) {
  FailingOwner owner;
  // The collection is given a plain pointer to the owner. The owner is declared first and so is
  // destroyed after this local handle.
  auto properties = std::make_shared<host::Properties>(&owner);
  properties->Assign({{"Feed", Variant(1.5)}});
  for (bool comError : {true, false}) {
    owner.comError = comError;
    Variant v;
    double d = kDoubleMark;
    std::string s = kTextMark;
    // The host's own code, E_UNEXPECTED, is not passed on: property reads answer E_FAIL for both
    // kinds of exception. itAddVertex differs, as it returned the host's E_INVALIDARG.
    EXPECT_EQ(jGetProperty(properties.get(), "Feed", v), com::E_FAIL);
    EXPECT_EQ(jGetProperty(properties.get(), "Feed", d), com::E_FAIL);
    EXPECT_EQ(jGetProperty(properties.get(), "Feed", s), com::E_FAIL);
    EXPECT_EQ(d, kDoubleMark);
    EXPECT_EQ(s, kTextMark);
  }

  // A graphic whose regeneration method refuses or raises on a change.
  com::ObjectFactory::ScopedRegistration reg("Test.StubbornRegen", "",
                                             [] { return std::make_shared<StubbornRegen>(); });
  host::GraphicPtr op = drawing->Graphics().Add("Test.StubbornRegen");
  // The starting value goes in through Assign rather than SetProperty, and the loop below depends
  // on the 3 being there.
  op->Properties().Assign({{"ToolNumber", Variant(3)}});
  for (int mode : {0, 1, 2}) {
    StubbornRegen::mode = mode;
    // A refusal, a ComError carrying E_ACCESSDENIED and a plain runtime_error all give the same
    // E_FAIL, and the old value 3 must survive each.
    EXPECT_EQ(jSetProperty(op.get(), "ToolNumber", Variant(4)), com::E_FAIL) << mode;
    EXPECT_EQ(op->GetProperty("ToolNumber"), Variant(3)) << mode;
  }

  // A deleted graphic: the host refuses new children.
  host::GraphicPtr gone = drawing->Graphics().Add("CAM.Operation");
  gone->Delete();
  // Counted after the deletion, so the comparison shows that the refused add left no child behind.
  const size_t children = gone->Graphics().All().size();
  EXPECT_EQ(jAddGraphic(&gone->Graphics(), 11, "WFW50Polyline"), nullptr);
  EXPECT_EQ(gone->Graphics().All().size(), children);
}

}  // namespace
