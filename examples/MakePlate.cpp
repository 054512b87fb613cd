// Writes the example drawing plate.kcd: a plate outline with rounded corners, a pocket
// with round ends and a bore, in millimetres.
#include <cstdio>
#include <iostream>

#include "ComError.h"
#include "Drawing.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kcam-make-plate OUTPUT.kcd\n";
    return 2;
  }
  try {
    auto d = host::Drawing::Create();
    d->Properties().Set("$LUNITSYS", int16_t{2});
    d->Properties().Set("LinearUnitName", "mm");
    d->Properties().Set("TileMode", int16_t{1});
    d->Layers().Add("Plate", true, true);
    d->SetActiveLayer("Plate");

    // Adds an arc group from the last vertex about (cx, cy) to (x, y); mx, my is the
    // arc's middle point, which shows its direction.
    auto arc = [](host::Vertices& v, double cx, double cy, double mx, double my, double x, double y) {
      v.Add(cx, cy, 0, true, true, true);
      v.Add(mx, my, 0, true, true, true);
      v.Add(x, y, 0);
    };
    const double h = 0.70710678118654752;  // cos 45 degrees

    // Plate 120 x 80 with corners of radius 10, counter-clockwise.
    auto plate = d->Graphics().Add("WFW50Polyline");
    plate->SetName("Plate");
    auto& p = plate->Vertices();
    p.Add(10, 0, 0, false);
    p.Add(110, 0, 0);
    arc(p, 110, 10, 110 + 10 * h, 10 - 10 * h, 120, 10);
    p.Add(120, 70, 0);
    arc(p, 110, 70, 110 + 10 * h, 70 + 10 * h, 110, 80);
    p.Add(10, 80, 0);
    arc(p, 10, 70, 10 - 10 * h, 70 + 10 * h, 0, 70);
    p.Add(0, 10, 0);
    arc(p, 10, 10, 10 - 10 * h, 10 - 10 * h, 10, 0);
    p.Close();

    // Pocket 50 x 20 with round ends, centred at (45, 40).
    auto pocket = d->Graphics().Add("WFW50Polyline");
    pocket->SetName("Pocket");
    auto& k = pocket->Vertices();
    k.Add(30, 30, 0, false);
    k.Add(60, 30, 0);
    arc(k, 60, 40, 70, 40, 60, 50);
    k.Add(30, 50, 0);
    arc(k, 30, 40, 20, 40, 30, 30);
    k.Close();

    // A bore of diameter 20 at (95, 40).
    auto bore = d->Graphics().AddCircle(95, 40, 0, 105, 40, 0);
    bore->SetName("Bore");

    d->Save(argv[1]);
  } catch (const com::ComError& e) {
    std::cerr << "kcam-make-plate: " << e.Description() << "\n";
    return 1;
  }
  return 0;
}
