#pragma once
// An operation graphic as the engines leave it: a child "Trajectory" whose children are
// the moves, and a child "RemovedMaterial", both on "CAMOperations".
#include <gtest/gtest.h>

#include "Application.h"
#include "Drawing.h"
#include "MoveReader.h"
#include "SimulatorState.h"

namespace cutsim::testing {

class SimFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    app = host::Application::Create();
    drawing = app->NewDrawing();
    operation = drawing->Graphics().Add(7, "GRAPHIC");
    operation->SetName("Operation");
    operation->SetLayer("CAMOperations");
    trajectory = operation->Graphics().Add(7, "GRAPHIC");
    trajectory->SetName("Trajectory");
    trajectory->SetLayer("CAMOperations");
    removed = operation->Graphics().Add("WFW40EXTRUDE");
    removed->SetName("RemovedMaterial");
    removed->SetLayer("CAMOperations");
  }

  host::GraphicPtr Line(host::Point3 a, host::Point3 b, int32_t pen = 255) {
    auto g = trajectory->Graphics().Add(11);
    g->Vertices().Add(a.x, a.y, a.z);
    g->Vertices().Add(b.x, b.y, b.z);
    g->SetPenColor(pen);
    return g;
  }
  host::GraphicPtr Curve(const char* kind, std::initializer_list<host::Point3> points) {
    auto g = trajectory->Graphics().Add(kind);
    for (const auto& p : points) g->Vertices().Add(p.x, p.y, p.z);
    return g;
  }

  // Reads the toolpath and sets the references as the simulator does while its window is
  // open, with a flat end mill of diameter D and length 5.
  void OpenReferences(double D) {
    geometry::Contour moves;
    ASSERT_TRUE(ReadTrajectoryMoves(*trajectory, moves));
    state.SimMoves = std::move(moves);
    state.SimOperationGraphic = operation;
    state.SimDrawingGraphics = &drawing->Graphics();
    state.SimView = drawing->ActiveView();
    state.SimCamera = state.SimView->Camera();
    state.SimToolSubType = "Flat End Mill";
    state.SimToolDiameter = D;
    state.SimToolLength = 5;
  }

  std::shared_ptr<host::Application> app;
  std::shared_ptr<host::Drawing> drawing;
  host::GraphicPtr operation, trajectory, removed;
  SimulatorState state;
};

}  // namespace cutsim::testing
