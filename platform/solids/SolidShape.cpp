// The shape a graphic carries: kept current with its definition, moved with it, saved
// in the drawing file as BREP text with a CRC-32, and read back.
#include "SolidShape.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Shell.hxx>
#include <BRepCheck_Solid.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <gp_Pln.hxx>
#include <locale>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

#include "Boolean3D.h"
#include "ComError.h"
#include "Guard.h"
#include "HostInterfaces.h"
#include "ObjectFactory.h"
#include "SolidBuild.h"
#include "Solids.h"
#include "TryConvert.h"

namespace solids {

using host::Box3;
using host::Graphic;

namespace {

constexpr const char* kHeader = "KCAM-SOLID 1 ";

uint32_t Crc32(std::string_view data) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::shared_ptr<const ShapeExtra> ExtraOf(const Graphic& g) {
  return std::dynamic_pointer_cast<const ShapeExtra>(g.Extra());
}

// The counts that open the sections of BREP text must fit in the text, so that a
// damaged count cannot make the reader reserve memory for billions of entries.
bool CountsFit(const std::string& brep, std::string& problem) {
  static const char* const kSections[] = {
      "Locations", "Curve2ds",       "Curves", "Polygon3D", "PolygonOnTriangulations",
      "Surfaces",  "Triangulations", "TShapes"};
  size_t lines = 1;
  for (char c : brep) lines += c == '\n';
  std::istringstream in(brep);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    words.imbue(std::locale::classic());
    std::string first;
    words >> first;
    for (const char* s : kSections) {
      if (first != s) continue;
      long long n = -1;
      if (!(words >> n) || n < 0 || static_cast<unsigned long long>(n) > lines) {
        problem = std::string("the count of \"") + s + "\" does not fit the text";
        return false;
      }
    }
  }
  return true;
}

// Reads BREP text into a valid solid shape; false with `problem` set otherwise.
bool ReadSolidBody(const std::string& body, TopoDS_Shape& shape, std::string& problem) {
  try {
    std::istringstream in(body);
    in.imbue(std::locale::classic());  // written with a decimal point (ShapeText)
    // OpenCASCADE's reader waits for closing marks in loops that never end on a stream
    // that has failed; a failed read throws instead.
    in.exceptions(std::ios::failbit | std::ios::badbit);
    BRep_Builder builder;
    BRepTools::Read(shape, in, builder);
  } catch (const Standard_Failure& x) {
    problem = std::string("unreadable shape: ") + x.GetMessageString();
    return false;
  } catch (const std::exception& x) {
    problem = std::string("unreadable shape: ") + x.what();
    return false;
  }
  if (shape.IsNull()) {
    problem = "no shape in the text";
    return false;
  }
  bool valid = false;
  try {
    valid = HasSolid(shape) && IsValidShape(shape) && ShapeVolume(shape) > 0;
  } catch (const Standard_Failure&) {
    // A shape the checks cannot measure is no valid solid: refused just below.
  }
  if (!valid) {
    problem = "the text holds no valid solid";
    shape.Nullify();
  }
  return valid;
}

// OpenCASCADE's BREP reader trusts its input: crafted text can crash it or keep it busy
// for ever. Text that passed the CRC is therefore read once in a child process first;
// only when that child reads it cleanly in time is it read here.
bool ProbeInChild(const std::string& body, std::string& problem) {
  constexpr auto kLimit = std::chrono::seconds(20);
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    problem = "no process to check the shape in";
    return false;
  }
  if (pid == 0) {
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    TopoDS_Shape shape;
    std::string why;
    _exit(ReadSolidBody(body, shape, why) ? 0 : 1);
  }
  auto end = std::chrono::steady_clock::now() + kLimit;
  int status = 0;
  for (auto pause = std::chrono::microseconds(50);;
       pause = std::min(pause * 2, std::chrono::microseconds(20000))) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      problem = "the shape check failed";
      return false;
    }
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      problem = "reading the shape does not end";
      return false;
    }
    std::this_thread::sleep_for(pause);
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  problem = WIFSIGNALED(status) ? "the shape text breaks the reader" : "unreadable shape";
  return false;
}

// The shape moved by a transform: a new location for rigid moves, a transformed copy
// for others; null when OpenCASCADE refuses the transform. A rigid move folds into one
// location: stacking a location per move makes every later use of a body that is moved
// again and again (the simulator's tool) slower with each move.
TopoDS_Shape MovedShape(const TopoDS_Shape& s, const gp_Trsf& t) {
  try {
    if (IsRigid(t))
      return s.Located(TopLoc_Location(t.Multiplied(s.Location().Transformation())));
    BRepBuilderAPI_Transform copy(s, t, Standard_True);
    return copy.IsDone() ? copy.Shape() : TopoDS_Shape();
  } catch (const Standard_Failure&) {
    return {};
  }
}

// Numbers of the saved text always carry a decimal point, whatever the program's locale.
std::string FrameText(const gp_Trsf& t) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.precision(17);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 4; ++c) out << ' ' << t.Value(r, c);
  return out.str();
}

// The kind geometry of every kind that may carry a solid: the solid's box when it has
// one, else the box of the definition as the host gives it.
class SolidKindGeometry : public host::IKindGeometry {
 public:
  explicit SolidKindGeometry(std::shared_ptr<host::IKindGeometry> plain)
      : plain_(std::move(plain)) {}

  Box3 BoundingBox(const Graphic& g) const override {
    return Guard("solids.BoundingBox", [&]() -> Box3 {
      auto e = CurrentExtra(g);
      if (e && !e->shape.IsNull()) return ExtraBox(*e);
      if (plain_) return plain_->BoundingBox(g);
      Box3 b;
      for (const auto& v : g.Vertices().Data()) b.Add({v.x, v.y, v.z});
      return b;
    });
  }

  // A shape that no longer matches its definition is dropped before the move, so that
  // the moved definition is built afresh instead.
  void Transforming(const Graphic& g) const override {
    Guard("solids.Transforming", [&]() -> void {
      auto e = ExtraOf(g);
      if (!e || e->result || !e->built) return;
      if (e->fingerprint == Fingerprint(g)) return;
      auto stale = std::make_shared<ShapeExtra>();
      stale->frame = e->frame;
      g.SetExtra(stale);
    });
  }

  void Transformed(Graphic& g, const host::Matrix4& t, bool verticesMoved) const override {
    Guard("solids.Transformed", [&]() -> void {
      if (!verticesMoved) return;  // the graphic's matrix carries the move
      auto e = ExtraOf(g);
      gp_Trsf move;
      try {
        move = ToTrsf(t);
      } catch (const Standard_Failure&) {
        if (e && !e->result) g.SetExtra(std::make_shared<ShapeExtra>());  // rebuilt when needed
        return;
      }
      if (!e) {
        if (move.Form() == gp_Identity || move.Form() == gp_Translation) return;
        if (g.TypeName() == kResultKind) return;
        auto framed = std::make_shared<ShapeExtra>();
        framed->frame = move;
        g.SetExtra(framed);
        return;
      }
      if (!e->damagedText.empty()) {
        // A definition is built afresh where it now lies; a result's damaged text is all
        // there is of it and stays as it was read.
        if (!e->result) g.SetExtra(nullptr);
        return;
      }
      auto n = std::make_shared<ShapeExtra>(*e);
      n->text.clear();
      n->validFaces = nullptr;  // the moved faces are not the faces checked
      n->volume.reset();
      n->stack = nullptr;
      n->cutStack = nullptr;
      n->cutPrism.Nullify();
      n->within.clear();
      n->cutFrom.Nullify();
      n->cutOut.Nullify();
      gp_Trsf frame = move;
      frame.Multiply(e->frame);
      n->frame = frame;
      if (!n->shape.IsNull()) n->shape = MovedShape(n->shape, move);
      if (n->box && !n->box->IsEmpty() && !n->shape.IsNull() && IsTranslation(t)) {
        const host::Point3 d{t.At(0, 3), t.At(1, 3), t.At(2, 3)};
        n->box->min = {n->box->min.x + d.x, n->box->min.y + d.y, n->box->min.z + d.z};
        n->box->max = {n->box->max.x + d.x, n->box->max.y + d.y, n->box->max.z + d.z};
      } else {
        n->box.reset();
      }
      // The mesh of a shape moved rigidly is the mesh moved: it goes on with the move noted.
      if (n->display && !n->shape.IsNull() && IsRigid(move)) {
        n->displayMove = t * e->displayMove;
      } else {
        n->display = nullptr;
        n->displayMove = host::Matrix4();
      }
      if (!e->shape.IsNull() && n->shape.IsNull()) n->built = false;  // rebuilt from the definition
      if (!n->result && n->built) n->fingerprint = Fingerprint(g);
      g.SetExtra(n);
    });
  }

  void Update(Graphic& g) const override {
    Guard("solids.Update", [&]() -> void {
      auto e = CurrentExtra(g);
      Definition def = DefinitionOf(g);
      if (def == Definition::None) return;
      if (!e || e->shape.IsNull())
        throw com::ComError(
            com::E_FAIL,
            "graphic " + std::to_string(g.ID()) + " gives no solid: " +
                (e && !e->problem.empty() ? e->problem : std::string("no solid is stored")),
            "NcSolidBool");
    });
  }

  // A solid draws the feature edges of its mesh; other graphics of these kinds draw
  // as the host or the kind registered before draws them.
  bool DrawnLines(const Graphic& g, double tolerance,
                  std::vector<host::Stroke>& out) const override {
    return Guard("solids.DrawnLines", [&]() -> bool {
      if (DrawsAsSolid(g)) {
        out = DisplayEdges(*CurrentExtra(g));
        return true;
      }
      return plain_ && plain_->DrawnLines(g, tolerance, out);
    });
  }

  std::shared_ptr<const host::GraphicExtra> ReadExtra(const Graphic& g, const std::string& text,
                                                      std::string& problem) const override {
    return Guard("solids.ReadExtra", [&]() -> std::shared_ptr<const host::GraphicExtra> {
      auto e = ParseShapeText(text, problem);
      if (!e) {
        e = std::make_shared<ShapeExtra>();
        e->damagedText = text;
        e->problem = "the stored solid is damaged (" + problem + ")";
      }
      e->result = g.TypeName() == kResultKind;
      e->built = true;
      e->fingerprint = e->result ? 0 : Fingerprint(g);
      return e;
    });
  }

 private:
  std::shared_ptr<host::IKindGeometry> plain_;
};

}  // namespace

bool IsTranslation(const host::Matrix4& t) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      if (t.At(r, c) != (r == c ? 1 : 0)) return false;
  return t.At(3, 3) == 1;
}

bool IsRigid(const gp_Trsf& t) {
  return std::abs(std::abs(t.ScaleFactor()) - 1) < 1e-12 && !t.IsNegative();
}

namespace {

// Displays are made on first use, possibly by two threads at once.
std::mutex displayMutex;

// The extra's display and the move from its coordinates to the shape's.
std::pair<std::shared_ptr<const ShapeExtra::Display>, host::Matrix4> DisplayOf(const ShapeExtra& e) {
  std::lock_guard lock(displayMutex);
  if (!e.display) {
    auto d = std::make_shared<ShapeExtra::Display>();
    if (!e.shape.IsNull()) d->mesh = MeshOf({e.shape});
    d->edges = FeatureEdges(d->mesh);
    e.display = d;
    e.displayMove = host::Matrix4();
  }
  return {e.display, e.displayMove};
}

}  // namespace

host::Box3 ExtraBox(const ShapeExtra& e) {
  {
    std::lock_guard lock(displayMutex);
    if (e.box) return *e.box;
  }
  const Box3 box = ShapeBox(e.shape);  // outside the lock: shapes never change
  std::lock_guard lock(displayMutex);
  e.box = box;
  return box;
}

Mesh DisplayMesh(const ShapeExtra& e) {
  const auto [display, move] = DisplayOf(e);
  Mesh m = display->mesh;
  if (!move.IsIdentity())
    for (auto& p : m.vertices) p = move.Apply(p);
  return m;
}

std::vector<host::Stroke> DisplayEdges(const ShapeExtra& e) {
  const auto [display, move] = DisplayOf(e);
  std::vector<host::Stroke> edges = display->edges;
  if (!move.IsIdentity())
    for (auto& s : edges)
      for (auto& p : s) p = move.Apply(p);
  return edges;
}

gp_Trsf ToTrsf(const host::Matrix4& m) {
  gp_Trsf t;
  t.SetValues(m.At(0, 0), m.At(0, 1), m.At(0, 2), m.At(0, 3), m.At(1, 0), m.At(1, 1), m.At(1, 2),
              m.At(1, 3), m.At(2, 0), m.At(2, 1), m.At(2, 2), m.At(2, 3));
  return t;
}

std::string ShapeExtra::SavedText(const Graphic& g) const {
  return Guard("solids.SavedText", [&]() -> std::string {
    if (!damagedText.empty()) return damagedText;
    if (!result && (!built || fingerprint != Fingerprint(g))) {
      // Stale: the current definition's shape is saved (when it gives one).
      auto current = CurrentExtra(g);
      return current && current.get() != this ? current->SavedText(g) : std::string();
    }
    if (shape.IsNull()) return {};
    if (text.empty()) text = ShapeText(*this);
    return text;
  });
}

std::string ShapeText(const ShapeExtra& e) {
  std::ostringstream brep;
  brep.imbue(std::locale::classic());
  try {
    BRepTools::Write(e.shape, brep, Standard_False, Standard_False, TopTools_FormatVersion_CURRENT);
  } catch (const Standard_Failure&) {
    return {};
  }
  std::string body = brep.str();
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08x", Crc32(body));
  return std::string(kHeader) + "crc=" + crc + " frame=" + FrameText(e.frame) + "\n" + body;
}

std::shared_ptr<ShapeExtra> ParseShapeText(const std::string& text, std::string& problem) {
  problem.clear();
  if (text.rfind(kHeader, 0) != 0) {
    problem = "wrong header";
    return nullptr;
  }
  size_t eol = text.find('\n');
  if (eol == std::string::npos) {
    problem = "no shape after the header";
    return nullptr;
  }
  std::istringstream head(text.substr(std::strlen(kHeader), eol - std::strlen(kHeader)));
  head.imbue(std::locale::classic());
  std::string crcWord, frameWord;
  head >> crcWord >> frameWord;
  unsigned long crc = 0;
  if (crcWord.rfind("crc=", 0) != 0 || crcWord.size() != 12 ||
      std::sscanf(crcWord.c_str() + 4, "%8lx", &crc) != 1 || frameWord != "frame=") {
    problem = "wrong header";
    return nullptr;
  }
  double f[12];
  for (double& x : f)
    if (!(head >> x) || !std::isfinite(x)) {
      problem = "wrong header";
      return nullptr;
    }
  std::string body = text.substr(eol + 1);
  if (Crc32(body) != crc) {
    problem = "the CRC does not match";
    return nullptr;
  }
  if (!CountsFit(body, problem)) return nullptr;
  auto e = std::make_shared<ShapeExtra>();
  try {
    e->frame.SetValues(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11]);
  } catch (const Standard_Failure&) {
    problem = "wrong header";
    return nullptr;
  }
  if (!ProbeInChild(body, problem)) return nullptr;
  if (!ReadSolidBody(body, e->shape, problem)) return nullptr;
  e->text = text;
  return e;
}

std::shared_ptr<const ShapeExtra> CurrentExtra(const Graphic& g) {
  if (!CarriesSolids(g.TypeName())) return nullptr;
  auto e = ExtraOf(g);
  if (g.TypeName() == kResultKind) return e;
  Definition def = DefinitionOf(g);
  if (def == Definition::None && (!e || e->shape.IsNull())) return e;
  uint64_t fp = Fingerprint(g);
  if (e && e->built && e->fingerprint == fp) return e;
  auto n = std::make_shared<ShapeExtra>();
  if (e) n->frame = e->frame;
  n->built = true;
  n->fingerprint = fp;
  n->shape = BuildShape(g, n->problem, &n->failed);
  g.SetExtra(n);
  return n;
}

TopoDS_Shape WorldShape(const Graphic& g) {
  auto e = CurrentExtra(g);
  if (!e || e->shape.IsNull()) return {};
  if (g.Matrix().IsIdentity()) return e->shape;
  try {
    return e->shape.Moved(TopLoc_Location(ToTrsf(g.Matrix())));
  } catch (const Standard_Failure&) {
    return {};
  }
}

TopoDS_Shape SolidShape(const Graphic& g) {
  if (!g.InDrawing() || !SolidFlag(g)) return {};
  TopoDS_Shape s = WorldShape(g);
  return HasSolid(s) ? s : TopoDS_Shape();
}

host::GraphicPtr MakeResultGraphic(const Graphic& like, const TopoDS_Shape& shape, bool valid) {
  auto d = like.Drawing();
  if (!d) return nullptr;
  auto r = d->AddFreeGraphic(kResultKind);
  r->SetLayer(like.Layer());
  r->SetPenColor(like.PenColor());
  r->SetPenWidth(like.PenWidth());
  r->SetVisible(like.Visible());
  ReplaceResultShape(*r, shape, valid);
  return r;
}

void ReplaceResultShape(const Graphic& g, const TopoDS_Shape& shape, bool valid) {
  auto e = std::make_shared<ShapeExtra>();
  e->result = true;
  e->built = true;
  e->shape = shape;
  if (valid) e->validFaces = std::make_shared<ValidFaceList>(shape);
  g.SetExtra(e);
}

std::shared_ptr<const TopTools_MapOfShape> ValidFaceList::Faces() const {
  std::call_once(listed_, [this] {
    auto faces = std::make_shared<TopTools_MapOfShape>();
    for (TopExp_Explorer f(shape_, TopAbs_FACE); f.More(); f.Next()) faces->Add(f.Current());
    faces_ = std::move(faces);
  });
  return faces_;
}

std::shared_ptr<const TopTools_MapOfShape> ValidFaces(const Graphic& g) {
  // A graphic with a matrix gives its faces moved: none of them is the face checked.
  if (!g.Matrix().IsIdentity()) return nullptr;
  auto e = CurrentExtra(g);
  return e && e->validFaces ? e->validFaces->Faces() : nullptr;
}

std::optional<double> KnownVolume(const Graphic& g) {
  if (!g.Matrix().IsIdentity()) return std::nullopt;
  auto e = CurrentExtra(g);
  return e ? e->volume : std::nullopt;
}

void RememberVolume(const Graphic& g, double volume) {
  auto e = CurrentExtra(g);
  if (!e || !e->result) return;
  auto n = std::make_shared<ShapeExtra>(*e);
  n->volume = volume;
  g.SetExtra(n);
}

std::shared_ptr<const Stack> StackOf(const Graphic& g) {
  if (!g.Matrix().IsIdentity()) return nullptr;
  auto e = CurrentExtra(g);
  return e ? e->stack : nullptr;
}

void RememberStack(const Graphic& g, std::shared_ptr<const Stack> stack) {
  auto e = CurrentExtra(g);
  if (!e || !e->result) return;
  auto n = std::make_shared<ShapeExtra>(*e);
  n->stack = std::move(stack);
  g.SetExtra(n);
}

TopoDS_Shape PrismBeforeCut(const Graphic& g, const std::shared_ptr<const Stack>& stack) {
  if (!stack || !g.Matrix().IsIdentity()) return {};
  auto e = CurrentExtra(g);
  return e && e->cutStack == stack ? e->cutPrism : TopoDS_Shape();
}

void RememberCut(const Graphic& g, std::shared_ptr<const Stack> stack, const TopoDS_Shape& prism) {
  auto e = CurrentExtra(g);
  if (!e || !e->result) return;
  auto n = std::make_shared<ShapeExtra>(*e);
  n->cutStack = std::move(stack);
  n->cutPrism = prism;
  g.SetExtra(n);
}

bool LiesWithin(const Graphic& g, const TopoDS_Shape& s) {
  if (s.IsNull() || !g.Matrix().IsIdentity()) return false;
  auto e = CurrentExtra(g);
  if (!e) return false;
  return std::any_of(e->within.begin(), e->within.end(),
                     [&](const TopoDS_Shape& w) { return w.IsSame(s); });
}

void RememberWithin(const Graphic& g, std::vector<TopoDS_Shape> shapes) {
  auto e = CurrentExtra(g);
  if (!e || !e->result || (shapes.empty() && e->within.empty())) return;
  auto n = std::make_shared<ShapeExtra>(*e);
  n->within = std::move(shapes);
  g.SetExtra(n);
}

TopoDS_Shape ShapeBeforeCut(const Graphic& g, const TopoDS_Shape& cutOut) {
  if (cutOut.IsNull() || !g.Matrix().IsIdentity()) return {};
  auto e = CurrentExtra(g);
  return e && !e->cutOut.IsNull() && e->cutOut.IsSame(cutOut) ? e->cutFrom : TopoDS_Shape();
}

void RememberCutOut(const Graphic& g, const TopoDS_Shape& from, const TopoDS_Shape& out) {
  auto e = CurrentExtra(g);
  if (!e || !e->result) return;
  auto n = std::make_shared<ShapeExtra>(*e);
  n->cutFrom = from;
  n->cutOut = out;
  g.SetExtra(n);
}

bool HasSolid(const TopoDS_Shape& s) {
  if (s.IsNull()) return false;
  TopExp_Explorer ex(s, TopAbs_SOLID);
  return ex.More();
}

bool IsValidShape(const TopoDS_Shape& s) {
  try {
    return BRepCheck_Analyzer(s).IsValid();
  } catch (const Standard_Failure&) {
    return false;
  }
}

namespace {

bool NoError(const BRepCheck_ListOfStatus& statuses) {
  for (BRepCheck_Status status : statuses)
    if (status != BRepCheck_NoError) return false;
  return true;
}

}  // namespace

bool IsValidShape(const TopoDS_Shape& s, const TopTools_MapOfShape& known) {
  try {
    BRep_Builder builder;
    TopoDS_Compound fresh;
    builder.MakeCompound(fresh);
    for (TopExp_Explorer f(s, TopAbs_FACE); f.More(); f.Next())
      if (!known.Contains(f.Current())) builder.Add(fresh, f.Current());
    if (TopoDS_Iterator(fresh).More() && !BRepCheck_Analyzer(fresh).IsValid()) return false;
    for (TopExp_Explorer ex(s, TopAbs_SHELL); ex.More(); ex.Next()) {
      BRepCheck_Shell shell(TopoDS::Shell(ex.Current()));
      if (!NoError(shell.Status())) return false;
      if (shell.Closed() != BRepCheck_NoError || shell.Orientation() != BRepCheck_NoError)
        return false;
    }
    for (TopExp_Explorer ex(s, TopAbs_SOLID); ex.More(); ex.Next()) {
      BRepCheck_Solid solid(TopoDS::Solid(ex.Current()));
      if (!NoError(solid.Status())) return false;
    }
    return true;
  } catch (const Standard_Failure&) {
    return false;
  }
}

namespace {

// A plane face's share of the volume about the origin, a third of the flux of the position
// through it: the plane's distance along the face's outward normal times its area, a third.
double PlaneShare(const TopoDS_Face& face, const std::vector<gp_Pnt>& corners) {
  gp_Dir normal = BRepAdaptor_Surface(face, Standard_False).Plane().Axis().Direction();
  if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
  gp_XYZ twiceArea(0, 0, 0);
  for (size_t i = 0; i < corners.size(); ++i)
    twiceArea += corners[i].XYZ().Crossed(corners[(i + 1) % corners.size()].XYZ());
  return corners.front().XYZ().Dot(normal.XYZ()) * twiceArea.Modulus() / 6;
}

}  // namespace

double ShapeVolume(const TopoDS_Shape& s) {
  if (s.IsNull()) return 0;
  bool many = false;
  for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More() && !many; ex.Next())
    many = ManySidedPolygon(TopoDS::Face(ex.Current())).has_value();
  GProp_GProps props;
  if (!many) {
    BRepGProp::VolumeProperties(s, props);
    return props.Mass();
  }
  // A shape with a plane face of many sides (an outline of many vertices extruded, its
  // sides as many plane faces): its plane polygon faces are summed from their corners, the
  // other faces as the library measures them.
  double planes = 0;
  TopoDS_Compound rest;
  BRep_Builder builder;
  builder.MakeCompound(rest);
  for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next()) {
    const TopoDS_Face& face = TopoDS::Face(ex.Current());
    if (auto corners = ManySidedPolygon(face, 2))
      planes += PlaneShare(face, *corners);
    else
      builder.Add(rest, face);
  }
  BRepGProp::VolumeProperties(rest, props);
  return props.Mass() + planes;
}

Box3 ShapeBox(const TopoDS_Shape& s) {
  Box3 b;
  if (s.IsNull()) return b;
  Bnd_Box box;
  try {
    BRepBndLib::AddOptimal(s, box, Standard_False, Standard_False);
  } catch (const Standard_Failure&) {
    return b;
  }
  if (box.IsVoid()) return b;
  double x0, y0, z0, x1, y1, z1;
  box.Get(x0, y0, z0, x1, y1, z1);
  b.Add({x0, y0, z0});
  b.Add({x1, y1, z1});
  return b;
}

// ---------------------------------------------------------------- public

com::Failure OccFailure(const Standard_Failure& e, std::string_view where) {
  std::string text = "the solid modeller failed: ";
  text += e.DynamicType()->Name();
  const char* message = e.GetMessageString();
  if (message && *message) text += std::string(": ") + message;
  return {com::E_FAIL, 0, std::move(text), std::string(where)};
}

void Register() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const char* kind :
         {"WFW50Polyline", "GRAPHIC", "CIRCLE", "WFW40SPIN", "WFW40EXTRUDE", kResultKind})
      host::RegisterKindGeometry(kind,
                                 std::make_shared<SolidKindGeometry>(host::FindKindGeometry(kind)));
  });
  RegisterBoolean3D();
}

bool HoldsShape(const Graphic& g) {
  return Guard("solids.HoldsShape", [&]() -> bool {
    auto e = CurrentExtra(g);
    return e && !e->shape.IsNull();
  });
}

bool DrawsAsSolid(const Graphic& g) {
  return Guard("solids.DrawsAsSolid", [&]() -> bool {
    // Compared as views (lengths first): this runs for every graphic of every paint.
    const std::string_view kind = g.TypeName();
    bool solidKind = kind == "WFW40SPIN" || kind == "WFW40EXTRUDE" || kind == kResultKind;
    if (!solidKind) {
      // "Solid" as a number or a text of a number, as the display reads it.
      const com::Variant flag = g.GetProperty("Solid");
      if (flag.IsNumeric() || flag.IsString()) {
        // A text that is no number is no solid flag.
        if (auto d = com::TryChangeType(flag, com::VarType::R8))
          solidKind = std::isfinite(d->ToDouble()) && d->ToDouble() != 0;
      }
    }
    return solidKind && HoldsShape(g);
  });
}

bool IsSolid(const Graphic& g) {
  return Guard("solids.IsSolid", [&]() -> bool {
    return !SolidShape(g).IsNull();
  });
}

std::string WhyNoShape(const Graphic& g) {
  return Guard("solids.WhyNoShape", [&]() -> std::string {
    auto e = CurrentExtra(g);
    return e && e->shape.IsNull() ? e->problem : std::string();
  });
}

bool IsValidSolid(const Graphic& g) {
  return Guard("solids.IsValidSolid", [&]() -> bool {
    TopoDS_Shape s = SolidShape(g);
    return !s.IsNull() && IsValidShape(s);
  });
}

std::optional<double> Volume(const Graphic& g) {
  return Guard("solids.Volume", [&]() -> std::optional<double> {
    TopoDS_Shape s = WorldShape(g);
    if (s.IsNull()) return std::nullopt;
    try {
      return ShapeVolume(s);
    } catch (const Standard_Failure&) {
      return std::nullopt;
    }
  });
}

bool ReadSolidText(const std::string& text, std::string& problem) {
  return Guard("solids.ReadSolidText", [&]() -> bool {
    try {
      return ParseShapeText(text, problem) != nullptr;
    } catch (const Standard_Failure& e) {
      problem = e.GetMessageString();
      return false;
    }
  });
}

std::string WrapSolidText(const std::string& brep) {
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08x", Crc32(brep));
  return std::string(kHeader) + "crc=" + crc + " frame=" + FrameText(gp_Trsf()) + "\n" + brep;
}

}  // namespace solids
