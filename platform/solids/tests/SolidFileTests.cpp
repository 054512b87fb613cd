// Solids in drawing files (round trip, byte-identical text, damaged text) and STEP and
// STL export read back.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <Interface_Static.hxx>
#include <STEPControl_Controller.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <StepData_StepModel.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shape.hxx>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <locale>
#include <nlohmann/json.hpp>
#include <regex>

#include "ComError.h"
#include "Files.h"
#include "SolidFixtures.h"
#include "SolidShape.h"
#include "StepLongLoops.h"

using namespace solids::testing;
using host::GraphicPtr;
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

class SolidFiles : public SolidsTest {
 protected:
  void SetUp() override {
    SolidsTest::SetUp();
    dir_ = fs::temp_directory_path() /
           ("kcam-solids-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A drawing with several kinds of solid and a union of two boxes.
  std::vector<GraphicPtr> MakeSolids() {
    std::vector<GraphicPtr> out;
    out.push_back(Slot(d_->Graphics(), 3.0));
    auto circle = d_->Graphics().AddCircle(0, 0, 0, 3, 0, 0);
    circle->SetProperty("Thickness", 4.0);
    out.push_back(circle);
    auto turned = Rect(d_->Graphics(), 0, 0, 10, 10);
    turned->SetProperty("Thickness", 2.0);
    turned->SetProperty("Solid", 1);
    turned->Rotate(-kPi / 2, 0, 1, 0);
    out.push_back(turned);
    auto spin = Spin(d_->Graphics());
    spin->SetProperty("$ROTATIONANGLE", -kPi / 2);
    out.push_back(spin);
    solids::Boolean3D op;
    auto u = op.Union(Box(d_->Graphics(), 0, 0, 0, 10, 10, 10),
                      Box(d_->Graphics(), 5, 5, 5, 15, 15, 15));
    d_->Graphics().AddGraphic(u);
    out.push_back(u);
    return out;
  }

  static std::vector<std::string> ExtraTexts(const std::string& file) {
    std::vector<std::string> out;
    Json doc = Json::parse(file);
    for (const auto& g : doc["graphics"])
      if (g.contains("extra")) out.push_back(g["extra"]);
    return out;
  }

  fs::path dir_;
};

TEST_F(SolidFiles, SaveAndOpenKeepEverySolidAndSaveAgainWritesTheSameText) {
  auto solidsMade = MakeSolids();
  std::vector<double> volumes;
  for (const auto& g : solidsMade) volumes.push_back(*solids::Volume(*g));  // built before saving
  fs::path path = dir_ / "solids.kcd";
  d_->Save(path);
  std::string first = files::ReadFile(path);
  auto back = host::OpenDrawing(path);
  EXPECT_TRUE(back->OpenWarnings().empty());
  for (size_t i = 0; i < solidsMade.size(); ++i) {
    const auto& g = solidsMade[i];
    auto h = back->GraphicByID(g->ID());
    ASSERT_NE(h, nullptr);
    ExpectVolume(*h, volumes[i], 1e-9);
    auto a = g->BoundingBox(), b = h->BoundingBox();
    ExpectBox(b, a.min, a.max, 1e-9);
    EXPECT_EQ(solids::IsSolid(*h), solids::IsSolid(*g));
  }
  EXPECT_EQ(ExtraTexts(first).size(), solidsMade.size() + 2);  // and the two united boxes
  back->Save(dir_ / "again.kcd");
  EXPECT_EQ(ExtraTexts(files::ReadFile(dir_ / "again.kcd")), ExtraTexts(first));
}

TEST_F(SolidFiles, DamagedSolidTextOpensWithOneWarningAndIsWrittenBackAsItStands) {
  auto box = Box(d_->Graphics(), 0, 0, 0, 10, 10, 10);
  solids::Boolean3D op;
  auto u = op.Union(Box(d_->Graphics(), 20, 0, 0, 30, 10, 10),
                    Box(d_->Graphics(), 25, 5, 5, 35, 15, 15));
  d_->Graphics().AddGraphic(u);
  auto good = Box(d_->Graphics(), 50, 0, 0, 51, 1, 1);
  for (const auto& g : {box, u, good}) ASSERT_TRUE(solids::HoldsShape(*g));
  Json doc = Json::parse(host::WriteDrawing(*d_));
  std::string text;
  for (const auto& g : doc["graphics"])
    if (g["id"] == box->ID()) text = g["extra"];
  ASSERT_FALSE(text.empty());
  size_t eol = text.find('\n');
  std::string header = text.substr(0, eol + 1), body = text.substr(eol + 1);

  std::string edge =
      "\nCASCADE Topology V1, (c) Matra-Datavision\nLocations 0\nCurve2ds 0\nCurves 1\n1 0 0 0 1 0 "
      "0 \nPolygon3D 0\n"
      "PolygonOnTriangulations 0\nSurfaces 0\nTriangulations 0\n\nTShapes 3\nVe\n1e-07\n0 0 0\n0 "
      "0\n\n0101101\n*\nVe\n"
      "1e-07\n1 0 0\n0 0\n\n0101101\n*\nEd\n 1e-07 1 1 0\n1  1 0 0 1\n0\n\n0101000\n+3 0 -2 0 "
      "*\n\n+1 0 ";
  std::vector<std::pair<const char*, std::string>> damage = {
      {"truncated", text.substr(0, text.size() / 2)},
      {"wrong header", "KCAM-SOLID 9 " + text.substr(13)},
      {"crc mismatch", header + body + " "},
      {"lone edge", edge},
      {"empty", ""},
      {"huge count", header +
                         [&] {
                           std::string b = body;
                           size_t at = b.find("TShapes ");
                           return b.substr(0, at) + "TShapes 2147483648" +
                                  b.substr(b.find('\n', at));
                         }()},
  };
  // Inputs that once crashed or hung the shape reader, behind a matching CRC.
  const char* root = std::getenv("KCAM_SOURCE_DIR");
  ASSERT_NE(root, nullptr) << "KCAM_SOURCE_DIR names the source tree (ctest sets it)";
  fs::path seeds = fs::path(root) / "platform/solids/tests/fuzz/seeds";
  for (const char* found : {"crash-offset-curve.txt", "hang-failed-stream.txt"}) {
    std::string t = files::ReadFile(seeds / found);
    damage.emplace_back(found, solids::WrapSolidText(t.substr(t.find('\n') + 1)));
  }
  for (const auto& [name, bad] : damage) {
    SCOPED_TRACE(name);
    Json copy = doc;
    for (auto& g : copy["graphics"])
      if (g["id"] == box->ID() || g["id"] == u->ID()) g["extra"] = bad;
    std::string file = copy.dump(1);
    auto back = host::ReadDrawing(file, "damaged.kcd");
    ASSERT_EQ(back->OpenWarnings().size(), 1u);
    EXPECT_NE(back->OpenWarnings()[0].find(std::to_string(box->ID())), std::string::npos);
    EXPECT_NE(back->OpenWarnings()[0].find(std::to_string(u->ID())), std::string::npos);
    auto b = back->GraphicByID(box->ID());
    auto r = back->GraphicByID(u->ID());
    EXPECT_FALSE(solids::HoldsShape(*b));
    EXPECT_FALSE(solids::HoldsShape(*r));
    ExpectBox(b->BoundingBox(), {0, 0, 0}, {10, 10, 0});
    solids::Boolean3D op2;
    EXPECT_EQ(op2.Union(b, back->GraphicByID(good->ID())), nullptr);
    ExpectVolume(*back->GraphicByID(good->ID()), 1);
    r->Move(1, 0, 0);  // the damaged result keeps its text through a move
    Json again = Json::parse(host::WriteDrawing(*back));
    for (const auto& g : again["graphics"]) {
      if (g["id"] == box->ID() || g["id"] == u->ID()) {
        EXPECT_EQ(g.value("extra", std::string("<none>")), bad.empty() ? "<none>" : bad);
      }
    }
  }
}

class NumpunctComma : public std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

// Solid text is written and read with a decimal point whatever the program's locale, so
// that a drawing saved under one locale opens under any other.
TEST_F(SolidFiles, SolidTextKeepsItsDecimalPointWhateverTheLocale) {
  auto turned = Box(d_->Graphics(), 0, 0, 0, 10, 5, 2);
  turned->Rotate(0.5, 0, 0, 1);
  solids::Boolean3D op;
  auto u = op.Union(Box(d_->Graphics(), 0, 0, 0, 10, 10, 10),
                    Box(d_->Graphics(), 2.5, 2.5, 2.5, 12.5, 12.5, 12.5));
  d_->Graphics().AddGraphic(u);
  u->Rotate(0.25, 1, 0, 0);
  std::vector<double> volumes{*solids::Volume(*turned), *solids::Volume(*u)};
  std::locale old = std::locale::global(std::locale(std::locale(), new NumpunctComma));
  d_->Save(dir_ / "comma.kcd");
  auto back = host::OpenDrawing(dir_ / "comma.kcd");
  std::locale::global(old);
  EXPECT_TRUE(back->OpenWarnings().empty()) << back->OpenWarnings().front();
  for (const std::string& text : ExtraTexts(files::ReadFile(dir_ / "comma.kcd")))
    EXPECT_FALSE(std::regex_search(text, std::regex("[0-9],[0-9]"))) << text.substr(0, 200);
  ExpectVolume(*back->GraphicByID(turned->ID()), volumes[0], 1e-9);
  ExpectVolume(*back->GraphicByID(u->ID()), volumes[1], 1e-9);
}

double StepVolume(const fs::path& p) {
  STEPControl_Reader reader;
  EXPECT_EQ(reader.ReadFile(p.string().c_str()), IFSelect_RetDone);
  reader.TransferRoots();
  TopoDS_Shape s = reader.OneShape();
  GProp_GProps props;
  BRepGProp::VolumeProperties(s, props);
  return props.Mass();
}

TEST_F(SolidFiles, StepExportReadsBackInMillimetres) {
  solids::Boolean3D op;
  auto u =
      op.Union(Box(d_->Graphics(), 0, 0, 0, 10, 10, 10), Box(d_->Graphics(), 5, 5, 5, 15, 15, 15));
  solids::ExportStep({u}, dir_ / "union.step");
  EXPECT_NEAR(StepVolume(dir_ / "union.step"), 1875, 1875 * 1e-6);

  auto inch = host::Drawing::Create();
  inch->Properties().Set("LinearUnitName", "in");
  auto cube = Box(inch->Graphics(), 0, 0, 0, 1, 1, 1);
  solids::ExportStep({cube}, dir_ / "cube.stp");
  EXPECT_NEAR(StepVolume(dir_ / "cube.stp"), 16387.064, 16387.064 * 1e-6);

  // A unit that cannot be read is no millimetre: the export fails with why, the target as it was.
  inch->Properties().Set("LinearUnitName", com::Variant(std::vector<com::Variant>{com::Variant("in")}));
  files::WriteFileAtomic(dir_ / "unit.stp", "old");
  try {
    solids::ExportStep({cube}, dir_ / "unit.stp");
    ADD_FAILURE() << "exported with a unit that cannot be read";
  } catch (const com::ComError& e) {
    EXPECT_NE(std::string(e.Description()).find("mismatch"), std::string::npos) << e.Description();
  }
  EXPECT_EQ(files::ReadFile(dir_ / "unit.stp"), "old");
}

TopoDS_Shape StepShape(const fs::path& p) {
  STEPControl_Reader reader;
  EXPECT_EQ(reader.ReadFile(p.string().c_str()), IFSelect_RetDone);
  reader.TransferRoots();
  return reader.OneShape();
}

int Count(const TopoDS_Shape& s, TopAbs_ShapeEnum kind) {
  TopTools_IndexedMapOfShape all;
  TopExp::MapShapes(s, kind, all);
  return all.Extent();
}

// A closed outline of `n` corners on a wavy circle about (50, 50), extruded 5 up.
GraphicPtr WavyExtrusion(host::Graphics& into, int n) {
  auto e = into.Add("WFW40EXTRUDE");
  e->Vertices().Add(0, 0, 0);
  e->Vertices().Add(0, 0, 5);
  e->SetProperty("Solid", 1);
  auto outline = e->Graphics().Add("WFW50Polyline");
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * i / n, r = 40 * (1 + 0.1 * std::sin(9 * a));
    outline->Vertices().Add(50 + r * std::cos(a), 50 + r * std::sin(a), 0);
  }
  outline->Vertices().Close();
  return e;
}

// The text after the header (whose file name line carries the time of writing), without
// the count of transfers that the product's name ends with.
std::string StepData(const fs::path& p) {
  const std::string text = files::ReadFile(p);
  const size_t data = text.find("\nDATA;\n");
  EXPECT_NE(data, std::string::npos) << p;
  if (data == std::string::npos) return {};
  return std::regex_replace(text.substr(data), std::regex("(STEP translator [^' ]+) [0-9]+'"),
                            "$1'");
}

// What the solid library's own writer, running every step of its shape processing and
// building its check graph, writes for `s` in millimetres; with the curves of edges in their
// faces' parameters when `surfaceCurves`.
std::string LibraryStep(const TopoDS_Shape& s, bool surfaceCurves, const fs::path& p) {
  STEPControl_Controller::Init();
  const TCollection_AsciiString old = Interface_Static::CVal("write.surfacecurve.mode");
  Interface_Static::SetCVal("write.surfacecurve.mode", surfaceCurves ? "On" : "Off");
  STEPControl_Writer writer;
  writer.Model(Standard_True)->SetLocalLengthUnit(1.0);
  writer.Model()->SetWriteLengthUnit(1.0);
  EXPECT_EQ(writer.Transfer(s, STEPControl_AsIs), IFSelect_RetDone);
  EXPECT_EQ(writer.Write(p.string().c_str()), IFSelect_RetDone);
  Interface_Static::SetCVal("write.surfacecurve.mode", old.ToCString());
  return StepData(p);
}

// Whatever faces a solid has (planes only, planes placed turned or mirrored, planes of
// left-handed axes, curved faces, faces with holes, edge loops of many edges), its STEP file
// holds what the solid library's own writer makes of it, without the curves in faces'
// parameters when every face is a plane, and reads back as a valid solid of the same faces,
// edges, vertices, volume and place.
TEST_F(SolidFiles, StepReadsBackAsTheSameSolid) {
  host::Matrix4 mirror;
  mirror.At(0, 0) = -1;
  auto turned = WavyExtrusion(d_->Graphics(), 40);
  turned->Rotate(kPi / 3, 1, 1, 0, 5, 5, 5);
  auto mirrored = WavyExtrusion(d_->Graphics(), 30);
  mirrored->Transform(mirror);
  solids::Boolean3D op;
  auto holed = op.Subtract(Box(d_->Graphics(), 0, 0, 0, 30, 30, 4),
                           Box(d_->Graphics(), 10, 10, -1, 20, 20, 5));
  d_->Graphics().AddGraphic(holed);
  auto mirroredHoled = op.Subtract(Box(d_->Graphics(), 0, 0, 0, 30, 30, 4),
                                   Box(d_->Graphics(), 10, 10, -1, 20, 20, 5));
  d_->Graphics().AddGraphic(mirroredHoled);
  mirroredHoled->Transform(mirror);
  // A result mirrored is a copy whose planes have left-handed axes.
  auto mirroredUnion =
      op.Union(Box(d_->Graphics(), 0, 0, 0, 10, 10, 10), Box(d_->Graphics(), 5, 5, 5, 15, 15, 15));
  d_->Graphics().AddGraphic(mirroredUnion);
  mirroredUnion->Transform(mirror);
  // Outlines of many sides, whose long edge loops the writer is handed in pieces: mirrored
  // (planes of left-handed axes, turned over first), and cut as a hole through a plate
  // (faces of a short and a long loop, processed first as the writer processes every face
  // with a hole).
  auto mirroredMany = WavyExtrusion(d_->Graphics(), 200);
  mirroredMany->Transform(mirror);
  auto hole = WavyExtrusion(d_->Graphics(), 150);
  hole->Move(0, 0, -0.5);
  auto plate = op.Subtract(Box(d_->Graphics(), 0, 0, 0, 100, 100, 4), hole);
  d_->Graphics().AddGraphic(plate);
  const struct {
    const char* name;
    GraphicPtr g;
    bool planes;
  } cases[] = {
      {"many sides", WavyExtrusion(d_->Graphics(), 200), true},
      {"a loop cut with a last piece of one edge", WavyExtrusion(d_->Graphics(), 129), true},
      {"mirrored many sides", mirroredMany, true},
      {"plate with a many-sided hole", plate, true},
      {"turned", turned, true},
      {"mirrored", mirrored, true},
      {"frame with a hole", holed, true},
      {"mirrored frame with a hole", mirroredHoled, true},
      {"mirrored union", mirroredUnion, true},
      {"slot with round ends", Slot(d_->Graphics(), 3), false},
      {"spin", Spin(d_->Graphics()), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TopoDS_Shape source = solids::WorldShape(*c.g);
    ASSERT_FALSE(source.IsNull()) << solids::WhyNoShape(*c.g);
    const fs::path p = dir_ / (std::string(c.name) + ".step");
    solids::ExportStep({c.g}, p);
    EXPECT_TRUE(StepData(p) == LibraryStep(source, !c.planes, dir_ / "library.step"));
    EXPECT_EQ(StepData(p).find("PCURVE") == std::string::npos, c.planes);
    const TopoDS_Shape back = StepShape(p);
    ASSERT_FALSE(back.IsNull());
    EXPECT_TRUE(BRepCheck_Analyzer(back).IsValid());
    for (TopAbs_ShapeEnum kind : {TopAbs_SOLID, TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX})
      EXPECT_EQ(Count(back, kind), Count(source, kind)) << "shape kind " << kind;
    GProp_GProps props;
    BRepGProp::VolumeProperties(back, props);
    const double volume = *solids::Volume(*c.g);
    EXPECT_GT(volume, 0);
    EXPECT_NEAR(props.Mass(), volume, volume * 1e-6);
    const host::Box3 want = solids::ShapeBox(source);
    ExpectBox(solids::ShapeBox(back), want.min, want.max, 1e-4);
  }
}

// A prism of `n` sides whose top loop holds its edges in the order `reorder` makes of them.
TopoDS_Shape PrismWithTopLoop(int n, void (*reorder)(std::vector<TopoDS_Shape>&)) {
  BRepBuilderAPI_MakePolygon outline;
  for (int i = 0; i < n; ++i)
    outline.Add(gp_Pnt(10 * std::cos(2 * kPi * i / n), 10 * std::sin(2 * kPi * i / n), 0));
  outline.Close();
  BRepPrimAPI_MakePrism prism(BRepBuilderAPI_MakeFace(outline.Wire()).Face(), gp_Vec(0, 0, 5));
  const TopoDS_Shape top = prism.LastShape();
  BRep_Builder b;
  TopoDS_Shell shell;
  b.MakeShell(shell);
  for (TopExp_Explorer f(prism.Shape(), TopAbs_FACE); f.More(); f.Next()) {
    if (!f.Current().IsSame(top)) {
      b.Add(shell, f.Current());
      continue;
    }
    TopoDS_Shape face = f.Current().EmptyCopied().Oriented(TopAbs_FORWARD);
    for (TopoDS_Iterator w(f.Current().Oriented(TopAbs_FORWARD)); w.More(); w.Next()) {
      std::vector<TopoDS_Shape> edges;
      for (TopoDS_Iterator e(w.Value().Oriented(TopAbs_FORWARD)); e.More(); e.Next())
        edges.push_back(e.Value());
      reorder(edges);
      TopoDS_Wire wire;
      b.MakeWire(wire);
      for (const auto& e : edges) b.Add(wire, e);
      b.Add(face, wire.Oriented(w.Value().Orientation()));
    }
    b.Add(shell, face.Oriented(f.Current().Orientation()));
  }
  shell.Closed(Standard_True);
  TopoDS_Solid solid;
  b.MakeSolid(solid);
  b.Add(solid, shell);
  return solid;
}

// A long loop is handed to the writer in pieces, in the order the writer would put it in,
// whatever order its wire holds the edges in; one whose edges do not close a loop head to
// tail (an edge turned round) is left whole, for the writer to mend. The pieces are the
// solid's own edges and vertices.
TEST_F(SolidFiles, LongLoopsAreCutOnlyWhenTheyCloseHeadToTail) {
  const int n = 200, extras = 3;  // 200 edges: pieces of 64, 64, 64 and 8
  const struct {
    const char* name;
    void (*reorder)(std::vector<TopoDS_Shape>&);
    int pieces;  // extra faces for the top loop
  } cases[] = {
      {"as made", [](std::vector<TopoDS_Shape>&) {}, extras},
      {"from another edge",
       [](std::vector<TopoDS_Shape>& e) { std::rotate(e.begin(), e.begin() + 77, e.end()); },
       extras},
      {"two edges swapped", [](std::vector<TopoDS_Shape>& e) { std::swap(e[10], e[11]); }, extras},
      {"backwards", [](std::vector<TopoDS_Shape>& e) { std::reverse(e.begin(), e.end()); }, extras},
      {"an edge turned round", [](std::vector<TopoDS_Shape>& e) { e[10].Reverse(); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TopoDS_Shape solid = PrismWithTopLoop(n, c.reorder);
    Handle(solids::LongLoops) cut = solids::LongLoops::Cut(solid, nullptr);
    ASSERT_FALSE(cut.IsNull());  // the bottom loop is in order in every case
    EXPECT_EQ(Count(cut->Pieces(), TopAbs_FACE), n + 2 + extras + c.pieces);
    for (TopAbs_ShapeEnum kind : {TopAbs_EDGE, TopAbs_VERTEX}) {
      TopTools_IndexedMapOfShape own, pieces;
      TopExp::MapShapes(solid, kind, own);
      TopExp::MapShapes(cut->Pieces(), kind, pieces);
      EXPECT_EQ(pieces.Extent(), own.Extent());
      for (int i = 1; i <= pieces.Extent(); ++i) EXPECT_TRUE(own.Contains(pieces(i)));
    }
  }
  // Loops of a piece's length are handed over whole.
  const TopoDS_Shape short_ =
      PrismWithTopLoop(solids::LongLoops::kPiece, [](std::vector<TopoDS_Shape>&) {});
  EXPECT_TRUE(solids::LongLoops::Cut(short_, nullptr).IsNull());
}

TEST_F(SolidFiles, StlIsBinaryWithTheSolidsVolumeInsideItsBox) {
  solids::Boolean3D op;
  auto u =
      op.Union(Box(d_->Graphics(), 0, 0, 0, 10, 10, 10), Box(d_->Graphics(), 5, 5, 5, 15, 15, 15));
  fs::path p = dir_ / "union.stl";
  solids::ExportStl({u}, p);
  std::string data = files::ReadFile(p);
  ASSERT_GE(data.size(), 84u);
  uint32_t n;
  std::memcpy(&n, data.data() + 80, 4);
  ASSERT_EQ(data.size(), 84u + 50u * n);
  double volume = 0;
  host::Box3 box = u->BoundingBox();
  for (uint32_t i = 0; i < n; ++i) {
    float f[12];
    std::memcpy(f, data.data() + 84 + 50 * i, 48);
    const float *a = f + 3, *b = f + 6, *c = f + 9;
    volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
               a[2] * (b[0] * c[1] - b[1] * c[0])) /
              6.0;
    for (const float* p3 : {a, b, c}) {
      EXPECT_GE(p3[0], box.min.x - 1e-6);
      EXPECT_LE(p3[0], box.max.x + 1e-6);
      EXPECT_GE(p3[2], box.min.z - 1e-6);
      EXPECT_LE(p3[2], box.max.z + 1e-6);
    }
  }
  EXPECT_NEAR(volume, 1875, 1875 * 0.01);
}

TEST_F(SolidFiles, ExportRefusesWithoutTouchingTheTarget) {
  auto flat = Rect(d_->Graphics(), 0, 0, 1, 1);
  fs::path p = dir_ / "keep.step";
  files::WriteFileAtomic(p, "old");
  EXPECT_THROW(solids::ExportStep({flat}, p), com::ComError);
  EXPECT_THROW(solids::ExportStl({flat}, p), com::ComError);
  EXPECT_EQ(files::ReadFile(p), "old");
  auto box = Box(d_->Graphics(), 0, 0, 0, 1, 1, 1);
  EXPECT_THROW(solids::ExportStl({box}, dir_ / "missing" / "x.stl"), com::ComError);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// A target that cannot be replaced (a folder of that name) is refused with the reason the
// system gives, and no temporary stays behind.
TEST_F(SolidFiles, ExportOverAFolderSaysWhy) {
  auto box = Box(d_->Graphics(), 0, 0, 0, 1, 1, 1);
  fs::create_directories(dir_ / "taken.step");
  fs::create_directories(dir_ / "taken.stl");
  std::string why = std::error_code(EISDIR, std::generic_category()).message();
  for (const char* name : {"taken.step", "taken.stl"}) {
    SCOPED_TRACE(name);
    try {
      if (std::string(name).ends_with(".stl"))
        solids::ExportStl({box}, dir_ / name);
      else
        solids::ExportStep({box}, dir_ / name);
      ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
      EXPECT_NE(e.Description().find(why), std::string::npos) << e.Description();
    }
    EXPECT_TRUE(fs::is_directory(dir_ / name));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

}  // namespace
