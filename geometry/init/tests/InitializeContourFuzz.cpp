// Arbitrary graphics through the contour reader under every preset: it either fails with
// com::ComError and leaves the contour as passed, or gives segments that are all finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "ComError.h"
#include "Drawing.h"
#include "InitFixtures.h"
#include "Nurbs.h"

namespace {

using geometry::Contour;
using geometry::InitializeContour;

class Bytes {
 public:
  Bytes(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  bool More() const { return i_ < n_; }
  uint8_t Next() { return i_ < n_ ? d_[i_++] : 0; }
  // Mostly small coordinates on a half-unit grid, sometimes values that break arithmetic.
  double Coordinate() {
    uint8_t kind = Next();
    switch (kind % 16) {
      case 0:
        return std::numeric_limits<double>::quiet_NaN();
      case 1:
        return (kind & 16) ? std::numeric_limits<double>::infinity() : 1e300;
      case 2:
        return 1e-9 * static_cast<int8_t>(Next());
      default:
        return 0.5 * static_cast<int8_t>(Next());
    }
  }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t i_ = 0;
};

}  // namespace

int KcamFuzzOne(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  static const char* const kinds[] = {"WFW50Polyline", "GRAPHIC", "CIRCLE", "ARC",
                                      "WFW30CURVE",    "TEXT",    "FOO"};
  auto d = host::Drawing::Create();
  auto g = d->Graphics().Add(kinds[in.Next() % 7]);
  uint8_t ratio = in.Next();
  if (ratio % 4 == 1) g->SetProperty("$AXISRATIO", 0.5);
  if (ratio % 4 == 2) g->SetProperty("$AXISRATIO", 2.0);
  if (ratio % 4 == 3) g->SetProperty("$AXISRATIO", in.Coordinate());
  double xP = in.Coordinate(), yP = in.Coordinate();
  // A spline curve defined by its NURBS: control points on the half-unit grid, positive
  // weights, knots that never decrease (any of them repeated), whatever degree 1 to 5.
  std::optional<host::NurbsCurve> nurbs;
  if (g->TypeName() == "WFW30CURVE" && (ratio & 16)) {
    host::NurbsCurve n;
    n.degree = 1 + in.Next() % 5;
    const size_t count = static_cast<size_t>(n.degree) + 1 + in.Next() % 8;
    for (size_t i = 0; i < count; ++i) {
      double x = 0.5 * static_cast<int8_t>(in.Next()), y = 0.5 * static_cast<int8_t>(in.Next());
      n.control.push_back({x, y, 0});
      n.weights.push_back(0.25 * (1 + in.Next() % 16));
    }
    double knot = 0;
    for (size_t i = 0; i < count + static_cast<size_t>(n.degree) + 1; ++i) {
      knot += in.Next() % 3;
      n.knots.push_back(knot);
    }
    if (n.Check().empty()) nurbs = std::move(n);
  }
  for (int k = 0; k < 64 && in.More(); ++k) {
    uint8_t flags = in.Next();
    double x = in.Coordinate(), y = in.Coordinate();
    g->Vertices().Add(x, y, 0, true, true, (flags & 1) != 0);
  }
  if (ratio & 8) g->Vertices().Close();
  if (nurbs)
    host::SetSplineNurbs(*g, std::move(*nurbs), (ratio & 32) ? 1e-3 : 1e-2);
  else if (g->TypeName() == "WFW30CURVE")
    g->Update();
  const std::string before = host::testing::Snapshot(*d);
  for (const auto& [name, options] : geometry::testing::AllPresets()) {
    InitializeContour reader(options);
    Contour c;
    c.GrID = 5;
    const Contour passed = c;
    try {
      reader.RunInitialize(*g, c, xP, yP);
      if (c.NumSegm < 1 || static_cast<size_t>(c.NumSegm) != c.Segm.size() ||
          !geometry::testing::AllFinite(c))
        std::abort();
    } catch (const com::ComError&) {
      if (!(c == passed)) std::abort();
    }
  }
  if (host::testing::Snapshot(*d) != before) std::abort();
  return 0;
}
