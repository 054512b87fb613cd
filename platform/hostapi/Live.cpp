// The live host generation: the drawing and database API functions over the host
// drawing model.
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

#include "Application.h"
#include "ComError.h"
#include "Generations.h"
#include "HandleTable.h"

namespace hostapi {

namespace {

std::atomic<bool> autoAddConstraint{false};

// The first graphic ID not yet given out when each drawing's open undo record started,
// so that graphics made inside the record are entered as created.
struct UndoStarts {
  std::mutex mutex;
  std::map<const host::Drawing*, int32_t> firstNewId;
};
UndoStarts& Starts() {
  static UndoStarts s;
  return s;
}

HandleTable& Handles() {
  return HandleTable::Instance();
}

std::shared_ptr<host::Drawing> ActiveDrawing() {
  return host::Application::Instance()->ActiveDrawing();
}

std::shared_ptr<host::UndoRecord> OpenRecord(const std::shared_ptr<host::Drawing>& d) {
  auto r = d->OpenUndoRecord();
  if (!r) throw com::ComError(com::E_UNEXPECTED, "no undo record is open on the drawing");
  return r;
}

}  // namespace

void SetAutoAddConstraint(bool on) {
  autoAddConstraint = on;
}

bool AutoAddConstraint() {
  return autoAddConstraint;
}

DrawingApi LiveDrawingApi() {
  DrawingApi a;
  a.WFWDrawingActive = [] { return Handles().Of(ActiveDrawing()); };
  a.WFWGraphicAt = [](int32_t drawing, int32_t index) {
    auto d = Handles().Drawing(drawing);
    if (index < 0 || index >= d->Graphics().Count()) return 0;
    return Handles().Of(d->Graphics().Item(index));
  };
  a.WFWVertexAt = [](int32_t graphic, int32_t index) {
    auto g = Handles().Graphic(graphic);
    if (index < 0 || index >= g->Vertices().Count()) return 0;
    return Handles().OfVertex(g, index);
  };
  a.WFWUndoRecordStart = [](int32_t drawing, std::string& name) {
    auto d = Handles().Drawing(drawing);
    bool outer = !d->IsUndoRecordOpen();
    d->StartUndoRecord(name);
    if (outer) {
      std::lock_guard lock(Starts().mutex);
      Starts().firstNewId[d.get()] = d->NextID();
    }
    return 1;
  };
  a.WFWUndoRecordAddGraphic = [](int32_t drawing, int32_t graphic) {
    auto d = Handles().Drawing(drawing);
    auto g = Handles().Graphic(graphic);
    auto r = OpenRecord(d);
    int32_t firstNew = 0;
    {
      std::lock_guard lock(Starts().mutex);
      auto it = Starts().firstNewId.find(d.get());
      firstNew = it == Starts().firstNewId.end() ? d->NextID() : it->second;
    }
    r->AddGraphic(g, g->ID() >= firstNew ? host::UndoAction::Added : host::UndoAction::Modified);
    return 1;
  };
  a.WFWUndoRecordEnd = [](int32_t drawing) {
    auto d = Handles().Drawing(drawing);
    OpenRecord(d)->Close();
    if (!d->IsUndoRecordOpen()) {
      std::lock_guard lock(Starts().mutex);
      Starts().firstNewId.erase(d.get());
    }
    return 1;
  };
  a.WFWUndo = [](int32_t count) {
    auto d = ActiveDrawing();
    int32_t done = 0;
    while (d && done < count && d->Undo()) ++done;
    return done;
  };
  a.WFWViewRedraw = [] {
    auto d = ActiveDrawing();
    if (d) d->RequestRepaint();
    return d && d->ActiveView() ? 1 : 0;
  };
  a.WFWViewActive = [] {
    auto d = ActiveDrawing();
    return d ? Handles().Of(d->ActiveView()) : 0;
  };
  // This host binds touching ends only as it imports a drawing ("Auto Add Constraints"),
  // never the graphics a command makes: none is tied behind the user's back.
  a.wfIsAutoAddConstraint = [] { return 0; };
  return a;
}

DatabaseApi LiveDatabaseApi() {
  DatabaseApi a;
  a.GraphicGetMatrix = [](int32_t graphic) {
    return Handles().OfMatrix(Handles().Graphic(graphic)->Matrix());
  };
  a.GraphicSetMatrix = [](int32_t graphic, int32_t matrix) -> int16_t {
    Handles().Graphic(graphic)->SetMatrix(Handles().Matrix(matrix));
    return 1;
  };
  a.MatrixGetPlane = [](int32_t matrix, double& A, double& B, double& C, double& D) -> int16_t {
    host::Matrix4 m = Handles().Matrix(matrix);
    // The frame's z axis is the matrix's third column, its origin the fourth.
    double zx = m.At(0, 2), zy = m.At(1, 2), zz = m.At(2, 2);
    A = -zx;
    B = -zy;
    C = -zz;
    D = zx * m.At(0, 3) + zy * m.At(1, 3) + zz * m.At(2, 3);
    return 1;
  };
  a.MatrixEqual = [](int32_t m1, int32_t m2) -> int16_t {
    host::Matrix4 a1 = Handles().Matrix(m1), a2 = Handles().Matrix(m2);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        if (!(std::fabs(a1.At(r, c) - a2.At(r, c)) <= 1e-9)) return 0;
    return 1;
  };
  a.ViewportGetMatrix = [](int32_t view) {
    // World to view coordinates, so that HostWorldToWorkPlane with it takes a point of
    // the view back into the world, as the pick commands use it.
    return Handles().OfMatrix(Handles().View(view)->ViewMatrix());
  };
  a.WorldToWorkPlane = [](int32_t drawing, int32_t vertexIn, int32_t vertexOut,
                          int32_t matrix) -> int16_t {
    Handles().Drawing(drawing);
    VertexRef in = Handles().Vertex(vertexIn), out = Handles().Vertex(vertexOut);
    auto gi = in.graphic.lock(), go = out.graphic.lock();
    host::Point3 p = gi->Vertices().Point(in.index);
    host::Point3 q = Handles().Matrix(matrix).Inverse().Apply(p);
    go->Vertices().SetPoint(out.index, q);
    return 1;
  };
  a.VertexGetID = [](int32_t vertex) {
    VertexRef v = Handles().Vertex(vertex);
    return v.graphic.lock()->Vertices().ID(v.index);
  };
  return a;
}

}  // namespace hostapi
