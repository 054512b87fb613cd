// Fuzz target: arbitrary polylines and circles as the contours of a side-milling
// operation, through the intake, the boss outline and the offset passes. Any input ends
// in passes or a refusal; nothing crashes or hangs.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Application.h"
#include "MillSide.h"
#include "NcJobStoreRegistration.h"

namespace {

class Bytes {
 public:
  Bytes(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  uint8_t Next() { return at_ < n_ ? d_[at_++] : 0; }
  bool Done() const { return at_ >= n_; }
  // A coordinate on a coarse grid, so that vertices often coincide and edges touch.
  double Coord() { return (Next() % 64) * 2.5 - 20; }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t at_ = 0;
};

}  // namespace

int KcamFuzzOne(const uint8_t* data, size_t size) {
  static const bool once = [] {
    jobstore::RegisterNcJobStore();
    sidemill::RegisterNcSideMill(com::ObjectFactory::Instance());
    ui::InstallSink(std::make_shared<ui::RecordingSink>());
    return true;
  }();
  (void)once;
  auto app = host::Application::Instance();
  auto d = app->NewDrawing();
  Bytes in(data, size);
  auto set = d->CreateGraphicSet();
  const int graphics = 1 + in.Next() % 4;
  for (int g = 0; g < graphics && !in.Done(); ++g) {
    if (in.Next() % 5 == 0) {
      set->AddGraphic(
          d->Graphics().AddCircle(in.Coord(), in.Coord(), 0, in.Coord(), in.Coord(), 0));
      continue;
    }
    auto poly = d->Graphics().Add("WFW50Polyline");
    const int vertices = 1 + in.Next() % 8;
    const double x0 = in.Coord(), y0 = in.Coord();
    poly->Vertices().Add(x0, y0, 0, false);
    for (int v = 1; v < vertices; ++v) poly->Vertices().Add(in.Coord(), in.Coord(), 0);
    if (in.Next() % 4 != 0) {
      poly->Vertices().Add(x0, y0, 0);
      poly->Vertices().Close();
    }
    if (in.Next() % 7 == 0) poly->SetName("OutBorder");
    set->AddGraphic(poly);
  }
  auto e = com::ObjectFactory::Instance().CreateAs<sidemill::MillSide>(sidemill::kProgId);
  const double D = 1 + in.Next() % 20;
  e->SetParameter("Diameter", com::Variant(D));
  e->SetParameter("CAM_MillOffsetAmount", com::Variant(D * (0.3 + (in.Next() % 8) / 10.0)));
  e->SetParameter("CAM_MillFinishThickness", com::Variant((in.Next() % 4) * 0.5));
  const char* kinds[] = {"Spiral", "Horizontal Zig-Zag", "Vertical Zig-Zag"};
  e->SetParameter("CAM_MillTrajectoryType", com::Variant(kinds[in.Next() % 3]));
  if (auto area = e->ReadArea(e->Number("Diameter"))) {
    try {
      auto services = sidemill::MakeSideServices();
      auto work = sidemill::ReadContours(*area, sidemill::ReadSideContours(*set), *services);
      if (work) {
        sidemill::ContourLists lists = work->lists;
        if (work->machiningKind == "Boss")
          lists.BossOutline = sidemill::PrepareBossOutline(*area, lists.PartContours);
        (void)sidemill::BuildOffsetPasses(*area, work->machiningKind, std::move(lists));
      }
    } catch (const com::ComError&) {
      // An unreadable graphic; the computation reports it with its own message.
    }
  }
  app->CloseDrawing(d);
  return 0;
}
