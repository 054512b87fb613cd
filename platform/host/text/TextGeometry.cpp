// The "TEXT" kind: letters laid out from the font, its bounding box, and the free copy and
// explode that the machining code takes a text apart with.
#include <cmath>
#include <string>

#include "AsciiText.h"
#include "ComError.h"
#include "Drawing.h"
#include "HostInterfaces.h"
#include "HostText.h"
#include "MathConstants.h"
#include "ObjectFactory.h"
#include "TryConvert.h"

namespace hosttext {

namespace {

bool Finite(const host::Point3& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A numeric property, or `missing` when it is empty; NaN when it does not convert.
double Number(const host::Graphic& g, std::string_view name, double missing) {
  com::Variant v = g.GetProperty(name);
  if (v.IsEmpty()) return missing;
  try {
    return v.ToDouble();
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return std::nan("");
  }
}

bool ShowsLetters(const host::Graphic& g) {
  return Number(g, "TextMode", 0) == kLettersMode;
}

// The letters as kind-11 children of `parent`, on the layer and with the pen of `like`.
void AddLetters(host::Graphics& into, const std::vector<Letter>& letters,
                const host::Graphic& like) {
  for (const Letter& letter : letters) {
    host::GraphicPtr child = into.Add(kLetterKind);
    if (!like.Layer().empty() && child->Layer() != like.Layer()) child->SetLayer(like.Layer());
    child->SetPenColor(like.PenColor());
    child->SetPenWidth(like.PenWidth());
    child->SetMatrix(like.Matrix());
    auto& data = child->Vertices().MutableData();
    data.reserve(letter.size());
    for (const LetterPoint& p : letter)
      data.push_back(host::VertexData{
          p.x, p.y, p.z,
          p.pen ? host::VertexPenDown | host::VertexSelectable : uint32_t{host::VertexSelectable}});
  }
}

class TextGeometry : public host::IKindGeometry {
 public:
  host::Box3 BoundingBox(const host::Graphic& g) const override {
    host::Box3 b;
    for (const auto& v : g.Vertices().Data()) b.Add({v.x, v.y, v.z});
    if (!ShowsLetters(g))
      for (const Letter& letter : LayOut(g))
        for (const LetterPoint& p : letter) b.Add({p.x, p.y, p.z});
    return b;
  }

  void Update(host::Graphic& g) const override {
    if (!g.InDrawing()) return;
    auto& kids = g.Graphics();
    while (kids.Count() > 0) kids.Item(kids.Count() - 1)->Delete();
    if (ShowsLetters(g)) AddLetters(kids, LayOut(g), g);
  }

  void Opened(host::Graphic& g) const override { Update(g); }

  // A text turned with its vertices keeps its letters along its baseline: the angle turns
  // with the baseline's direction. A transform kept in the matrix turns the letters itself.
  void Transformed(host::Graphic& g, const host::Matrix4& t, bool verticesMoved) const override {
    const double angle = Number(g, "TextAngle", 0);
    if (!verticesMoved || !std::isfinite(angle)) return;
    const host::Point3 o = t.Apply({0, 0, 0}), d = t.Apply({std::cos(angle), std::sin(angle), 0});
    const double dx = d.x - o.x, dy = d.y - o.y;
    if (!std::isfinite(dx) || !std::isfinite(dy) || std::hypot(dx, dy) < 1e-12) return;
    const double turned = std::atan2(dy, dx);
    if (std::fabs(std::remainder(turned - angle, kcam::kFullTwoPi)) < 1e-15) return;
    g.SetProperty("TextAngle", turned);
  }

  bool DerivesChildren() const override { return true; }

  // The text draws its letters itself, as a text read from a file or typed in shows, unless
  // they are presented as its children (which then draw, and are picked, in its place).
  bool DrawnLines(const host::Graphic& g, double, std::vector<host::Stroke>& out) const override {
    if (ShowsLetters(g)) return true;
    for (const Letter& letter : LayOut(g))
      for (const LetterPoint& p : letter) {
        if (!p.pen || out.empty()) out.emplace_back();
        out.back().push_back({p.x, p.y, p.z});
      }
    return true;
  }
};

// A text's own regeneration method: a change of what the letters derive from lays them
// out again at once, so that setting "TextMode" to 3 presents them.
class TextMethod : public com::Object, public host::IRegenMethod {
 public:
  com::Variant OnPropertyChanged(const std::shared_ptr<host::Graphic>& g,
                                 const com::Variant& PropID, const com::Variant& ValueOld,
                                 const com::Variant& ValueNew) override {
    static constexpr std::string_view kInputs[] = {"Text", "TextHeight", "TextAngle", "TextMode"};
    const std::string name = PropID.IsString() ? PropID.ToString() : std::string();
    for (std::string_view input : kInputs)
      if (com::EqualsNoCase(name, input)) {
        if (auto geometry = host::FindKindGeometry(g->TypeName())) geometry->Update(*g);
        break;
      }
    return {};
  }
  // Graphic::Update has rebuilt the letters through the kind's geometry already.
  com::Variant Regen(const std::shared_ptr<host::Graphic>&) override { return {}; }
};

}  // namespace

void Register() {
  host::RegisterKindGeometry("TEXT", std::make_shared<TextGeometry>());
  com::ObjectFactory::Instance().Register<TextMethod>("TEXT", "");
}

void Unregister() {
  host::RegisterKindGeometry("TEXT", nullptr);
  com::ObjectFactory::Instance().Unregister("TEXT");
}

std::vector<Letter> LayOut(std::string_view text, double height, double angle,
                           const host::Point3& at) {
  std::vector<Letter> out;
  if (text.empty() || !std::isfinite(height) || !(height > 0) || !std::isfinite(angle) ||
      !Finite(at))
    return out;
  const double s = height / kCapHeightUnits, c = std::cos(angle), sn = std::sin(angle);
  double advance = 0;
  for (char32_t ch : DecodeUtf8(text)) {
    if (IsControlCharacter(ch)) continue;
    std::shared_ptr<const Glyph> glyph = GlyphOf(ch);
    if (!glyph) return {};
    if (!glyph->flat.empty()) {
      Letter letter;
      for (const auto& contour : glyph->flat)
        for (size_t i = 0; i < contour.size(); ++i) {
          const double u = advance + contour[i].first, v = contour[i].second;
          LetterPoint p{at.x + s * (c * u - sn * v), at.y + s * (sn * u + c * v), at.z, i != 0};
          if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
          letter.push_back(p);
        }
      out.push_back(std::move(letter));
    }
    advance += glyph->advance;
  }
  return out;
}

std::vector<Letter> LayOut(const host::Graphic& text) {
  const auto& v = text.Vertices().Data();
  if (v.empty()) return {};
  com::Variant t = text.GetProperty("Text");
  if (!t.IsString()) return {};
  return LayOut(t.ToString(), Number(text, "TextHeight", std::nan("")),
                Number(text, "TextAngle", 0), {v[0].x, v[0].y, v[0].z});
}

host::GraphicPtr DuplicateFree(host::Graphic& text) {
  auto d = text.Drawing();
  if (!d) throw com::ComError(com::E_UNEXPECTED, "the text is not in a drawing");
  host::GraphicPtr copy = d->AddFreeGraphic(text.TypeName(), text.KindCode());
  if (!text.Layer().empty()) copy->SetLayer(text.Layer());
  copy->SetPenColor(text.PenColor());
  copy->SetPenWidth(text.PenWidth());
  copy->SetMatrix(text.Matrix());
  copy->Properties().Assign(text.Properties().Entries());
  copy->Vertices().MutableData() = text.Vertices().Data();
  copy->Update();
  return copy;
}

std::shared_ptr<host::GraphicSet> Explode(host::Graphic& text) {
  auto d = text.Drawing();
  if (!d) throw com::ComError(com::E_UNEXPECTED, "the text is not in a drawing");
  std::vector<Letter> letters = LayOut(text);
  host::GraphicPtr group = d->AddFreeGraphic("GRAPHIC", kGroupKind);
  if (!text.Layer().empty()) group->SetLayer(text.Layer());
  AddLetters(group->Graphics(), letters, text);
  text.Delete();
  auto set = d->CreateGraphicSet();
  set->AddGraphic(group);
  return set;
}

}  // namespace hosttext
