/*
 * Checks the fallback between host generations with fake tables, then the live functions against a
 * real host drawing, and last the window procedures kept per form. The fallback tests take an
 * EmptyGenerationTable, fill entries by position and put it in force with ScopedGenerations, which
 * restores the former table at the end of the test. AllWrappers lets one loop drive the wrappers
 * through the same situation. The LiveHostApi tests run on the default table, each with a new
 * drawing, and get their handles through the wrappers, starting from HostDrawingActive.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Application.h"
#include "ComError.h"
#include "FormWindowProc.h"
#include "Generations.h"
#include "HandleTable.h"
#include "HostApi.h"
#include "HostBuilders.h"

namespace hostapi {
namespace {

// Every function of a fake generation answers `value` and counts its calls.
Generation Fake(Generation g, int32_t value, std::shared_ptr<int> calls) {
  // The number must already be set in the entry passed in, because it decides below whether the
  // newer functions are bound.
  g.installed = true;
  // The generic parameter pack lets one lambda fit each int32_t signature. The counter is a shared
  // pointer because Fallback copies the table on each call, and the copies must count into the
  // same int.
  auto v = [value, calls](auto&&...) {
    ++*calls;
    return value;
  };
  // The same for the functions that return int16_t, so `value` has to fit in 16 bits.
  auto v16 = [value, calls](auto&&...) {
    ++*calls;
    return static_cast<int16_t>(value);
  };
  g.drawing.WFWDrawingActive = v;
  g.drawing.WFWGraphicAt = v;
  g.drawing.WFWVertexAt = v;
  g.drawing.WFWUndoRecordStart = v;
  g.drawing.WFWUndoRecordAddGraphic = v;
  g.drawing.WFWUndoRecordEnd = v;
  g.drawing.WFWUndo = v;
  g.drawing.WFWViewRedraw = v;
  g.drawing.WFWViewActive = v;
  g.drawing.wfIsAutoAddConstraint =
      HasNewerFunctions(g.number) ? std::function<int32_t()>(v) : nullptr;
  g.database.GraphicGetMatrix = v;
  g.database.GraphicSetMatrix = v16;
  g.database.MatrixGetPlane = v16;
  g.database.MatrixEqual = v16;
  g.database.ViewportGetMatrix = v;
  g.database.WorldToWorkPlane = v16;
  g.database.VertexGetID =
      HasNewerFunctions(g.number) ? std::function<int32_t(int32_t)>(v) : nullptr;
  return g;
}

// newerOnly must match the flag the wrapper passes to Fallback, since the tests choose the
// expected error by it.
struct Wrapper {
  // The name without its first four letters is searched for in error texts, so it must contain the
  // host function's name from there on: HostViewRedraw gives "ViewRedraw", found in
  // "WFWViewRedraw".
  const char* name;
  std::function<int32_t()> call;
  bool newerOnly = false;
};

std::vector<Wrapper> AllWrappers() {
  return {
      {"HostDrawingActive", [] { return HostDrawingActive(); }},
      {"HostGraphicAt", [] { return HostGraphicAt(1, 0); }},
      {"HostVertexAt", [] { return HostVertexAt(1, 0); }},
      {"HostUndoRecordStart",
       [] {
         std::string n = "x";
         return HostUndoRecordStart(1, n);
       }},
      {"HostUndoRecordAddGraphic", [] { return HostUndoRecordAddGraphic(1, 2); }},
      {"HostUndoRecordEnd", [] { return HostUndoRecordEnd(1); }},
      {"HostUndo", [] { return HostUndo(1); }},
      {"HostViewRedraw", [] { return HostViewRedraw(); }},
      {"HostViewActive", [] { return HostViewActive(); }},
      {"HostIsAutoAddConstraint", [] { return HostIsAutoAddConstraint(); }, true},
      {"HostGraphicGetMatrix", [] { return HostGraphicGetMatrix(1); }},
      {"HostGraphicSetMatrix", [] { return int32_t{HostGraphicSetMatrix(1, 2)}; }},
      {"HostMatrixGetPlane",
       [] {
         double a, b, c, d;
         return int32_t{HostMatrixGetPlane(1, a, b, c, d)};
       }},
      {"HostMatrixEqual", [] { return int32_t{HostMatrixEqual(1, 2)}; }},
      {"HostViewportGetMatrix", [] { return HostViewportGetMatrix(1); }},
      {"HostWorldToWorkPlane", [] { return int32_t{HostWorldToWorkPlane(1, 2, 3, 4)}; }},
      {"HostVertexGetID", [] { return HostVertexGetID(1); }, true},
  };
}

// The loops below cover only what AllWrappers lists, so a new wrapper needs an entry there and a
// new number here.
TEST(HostApiFallback, SeventeenWrappers) {
  EXPECT_EQ(AllWrappers().size(), 17u);
}

// Every wrapper once against the live model; the values that do not name a new matrix.
std::vector<double> LiveRun(const host::GraphicPtr& g, const host::GraphicPtr& point) {
  // Callers read results by position: 0 to 3 are the handles and the vertex ID, 4 to 7 the undo
  // calls, 8 the x of vertex 0 after the undo, and the last is the y of the point.
  std::vector<double> out;
  int32_t d = HostDrawingActive();
  int32_t gr = HostGraphicAt(d, g->Index());
  int32_t pt = HostGraphicAt(d, point->Index());
  int32_t v = HostVertexAt(gr, 2);
  out.insert(out.end(), {double(d), double(gr), double(v), double(HostVertexGetID(v))});
  std::string name = "step";
  out.push_back(HostUndoRecordStart(d, name));
  out.push_back(HostUndoRecordAddGraphic(d, gr));
  // The vertex moves after the graphic was entered in the record and before the record ends, so
  // HostUndo(1) has a change to take back.
  g->Vertices().SetPoint(0, {-1, -1, 0});
  out.push_back(HostUndoRecordEnd(d));
  out.push_back(HostUndo(1));
  out.push_back(g->Vertices().Point(0).x);
  out.push_back(HostViewRedraw());
  int32_t view = HostViewActive();
  out.push_back(view);
  out.push_back(HostIsAutoAddConstraint());
  int32_t m = HostGraphicGetMatrix(gr);
  // Writes back the matrix just read, which leaves the graphic as it was for a second run.
  out.push_back(HostGraphicSetMatrix(gr, m));
  double a, b, c, e;
  out.push_back(HostMatrixGetPlane(m, a, b, c, e));
  out.insert(out.end(), {a, b, c, e});
  out.push_back(HostMatrixEqual(m, HostViewportGetMatrix(view)));
  // Overwrites the point with vertex 2 seen in the graphic's frame. The result does not depend on
  // where the point was, so a second run gives the same values.
  out.push_back(HostWorldToWorkPlane(d, v, HostVertexAt(pt, 0), m));
  out.push_back(point->Vertices().Point(0).x);
  out.push_back(point->Vertices().Point(0).y);
  return out;
}

TEST(HostApiFallback, OnlyGeneration11InstalledGivesTheLiveResult) {
  auto app = host::Application::Instance();
  auto d = app->NewDrawing();
  auto g = host::testing::AddRectangle(d->Graphics(), 0, 0, 3, 4);
  auto point = d->Graphics().AddPoint(0, 0, 0);
  // This first run uses the default table, where generation 12 is live.
  const std::vector<double> live = LiveRun(g, point);
  GenerationTable t = EmptyGenerationTable();
  // Index 1 is generation 11. Generation 12 stays uninstalled, so each call fails there first and
  // then falls back.
  t[1].installed = true;
  t[1].drawing = LiveDrawingApi();
  t[1].database = LiveDatabaseApi();
  ScopedGenerations scope(t);
  // The comparison includes handles, so it also relies on the same drawing, graphic, vertex and
  // view getting the same handle in both runs.
  EXPECT_EQ(LiveRun(g, point), live);
  EXPECT_EQ(live[8], 0);      // the undo put the vertex back
  EXPECT_EQ(live.back(), 4);  // vertex 2 of the rectangle is (3, 4)
}

TEST(HostApiFallback, OnlyGeneration80InstalledSucceedsOnTheFifthAttempt) {
  auto calls = std::make_shared<int>(0);
  GenerationTable t = EmptyGenerationTable();
  // Index 4 is generation 80, the last in the table; the four entries before it are not installed.
  t[4] = Fake(t[4], 80, calls);
  ScopedGenerations scope(t);
  for (const auto& w : AllWrappers()) {
    SCOPED_TRACE(w.name);
    *calls = 0;
    if (!w.newerOnly) {
      EXPECT_EQ(w.call(), 80);
      EXPECT_EQ(*calls, 1);
      continue;
    }
    try {
      w.call();
      ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
      // Generation 80 is skipped for newer-only functions, so the last error recorded is that of
      // generation 10. The two such wrappers belong to different libraries, hence the two names.
      std::string lib = std::string(w.name) == "HostVertexGetID" ? "DBKIT10.dll" : "WFAPI10.DLL";
      EXPECT_NE(e.Description().find(lib), std::string::npos) << e.Description();
    }
    // The fake must not have been called at all, although it is the only generation installed.
    EXPECT_EQ(*calls, 0);
  }
}

TEST(HostApiFallback, NothingInstalledRaisesTheOldestGenerationsError) {
  ScopedGenerations scope(EmptyGenerationTable());
  for (const auto& w : AllWrappers()) {
    SCOPED_TRACE(w.name);
    try {
      w.call();
      ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
      // The dot ties the number to the end of the library name, as in "WFAPI80.DLL" or
      // "DBKIT10.dll".
      std::string gen = w.newerOnly ? "10." : "80.";
      EXPECT_NE(e.Description().find(gen), std::string::npos) << e.Description();
      EXPECT_NE(e.Description().find(std::string(w.name).substr(4)), std::string::npos)
          << e.Description();
    }
  }
}

TEST(HostApiFallback, AGenerationLackingOneFunctionIsSkippedForThatFunctionOnly) {
  auto calls12 = std::make_shared<int>(0), calls11 = std::make_shared<int>(0);
  GenerationTable t = EmptyGenerationTable();
  t[0] = Fake(t[0], 12, calls12);
  t[1] = Fake(t[1], 11, calls11);
  // Only this function is missing from generation 12, so HostGraphicAt answers 11 while the other
  // two calls still answer 12.
  t[0].drawing.WFWGraphicAt = nullptr;
  ScopedGenerations scope(t);
  EXPECT_EQ(HostGraphicAt(1, 1), 11);
  EXPECT_EQ(HostVertexAt(1, 1), 12);
  EXPECT_EQ(HostDrawingActive(), 12);
}

TEST(HostApiFallback, AFailureIsForgottenByTheNextCall) {
  auto calls = std::make_shared<int>(0);
  GenerationTable t = EmptyGenerationTable();
  t[0] = Fake(t[0], 12, calls);
  t[2] = Fake(t[2], 10, calls);
  // The flag is shared because each call runs a copy of the table. A flag held by value in the
  // lambda would be cleared only in that copy, and every call would fail.
  auto failOnce = std::make_shared<bool>(true);
  t[0].drawing.WFWDrawingActive = [failOnce]() -> int32_t {
    if (*failOnce) {
      *failOnce = false;
      throw com::ComError(com::E_FAIL, "busy");
    }
    return 12;
  };
  ScopedGenerations scope(t);
  // Generation 12 throws, 11 is not installed, and 10 answers.
  EXPECT_EQ(HostDrawingActive(), 10);
  // The walk starts again at generation 12, which now works; no generation is remembered as bad or
  // as preferred.
  EXPECT_EQ(HostDrawingActive(), 12);
}

TEST(HostApiFallback, TheUndoNameTakesWhatTheSucceedingGenerationLeft) {
  GenerationTable t = EmptyGenerationTable();
  t[0].installed = true;
  t[0].drawing.WFWUndoRecordStart = [](int32_t, std::string& name) -> int32_t {
    // Changes the text before failing. If the attempts shared one string, generation 11 would
    // append to this and the caller would get "half-written (11)".
    name = "half-written";
    throw com::ComError(com::E_FAIL, "lost");
  };
  t[1].installed = true;
  t[1].drawing.WFWUndoRecordStart = [](int32_t, std::string& name) -> int32_t {
    name += " (11)";
    return 5;
  };
  ScopedGenerations scope(t);
  std::string name = "Décalage";
  EXPECT_EQ(HostUndoRecordStart(1, name), 5);
  EXPECT_EQ(name, "Décalage (11)");
}

TEST(HostApiFallback, AHandleOfZeroIsAResultNotAFailure) {
  auto calls = std::make_shared<int>(0);
  GenerationTable t = EmptyGenerationTable();
  t[0] = Fake(t[0], 0, calls);
  // A working generation 11 stands ready behind the zero. If 0 were taken for a failure, the
  // answer would be 11 and the shared counter would reach 2.
  t[1] = Fake(t[1], 11, calls);
  ScopedGenerations scope(t);
  for (const auto& w : AllWrappers()) {
    SCOPED_TRACE(w.name);
    *calls = 0;
    EXPECT_EQ(w.call(), 0);
    EXPECT_EQ(*calls, 1);
  }
}

// ---------------------------------------------------------------- live generation

class LiveHostApi : public ::testing::Test {
 protected:
  // NewDrawing also makes the drawing active, which is why HostDrawingActive names it in the
  // tests.
  void SetUp() override { drawing = host::Application::Instance()->NewDrawing(); }
  std::shared_ptr<host::Drawing> drawing;
};

TEST_F(LiveHostApi, PlaneOfAGraphicInTheWorldXYPlaneAndAfterSetMatrix) {
  auto g = host::testing::AddRectangle(drawing->Graphics(), 0, 0, 10, 10);
  int32_t gr = HostGraphicAt(HostDrawingActive(), g->Index());
  ASSERT_NE(gr, 0);
  int32_t m0 = HostGraphicGetMatrix(gr);
  double a, b, c, d;
  // With the identity matrix the z axis is (0, 0, 1) and the origin is zero, so the negated axis
  // gives C = -1 and D is 0.
  HostMatrixGetPlane(m0, a, b, c, d);
  EXPECT_NEAR(a, 0, 1e-12);
  EXPECT_NEAR(b, 0, 1e-12);
  EXPECT_NEAR(c, -1, 1e-12);
  EXPECT_NEAR(d, 0, 1e-12);

  // A frame whose z axis is (0, -1, 0): x along world x, y along world z.
  g->SetMatrix(host::Matrix4::Rotation(3.14159265358979323846 / 2, {1, 0, 0}, {0, 0, 0}));
  // The handle stands for the matrix as it was when read. The graphic goes back to the identity
  // next, and m1 still brings the rotation back.
  int32_t m1 = HostGraphicGetMatrix(gr);
  g->SetMatrix(host::Matrix4());
  EXPECT_EQ(HostGraphicSetMatrix(gr, m1), 1);
  HostMatrixGetPlane(HostGraphicGetMatrix(gr), a, b, c, d);
  EXPECT_NEAR(a, 0, 1e-12);
  // The quarter turn about x takes the z axis to (0, -1, 0); negated, that gives B = 1. The origin
  // has not moved, so D stays 0.
  EXPECT_NEAR(b, 1, 1e-12);
  EXPECT_NEAR(c, 0, 1e-12);
  EXPECT_NEAR(d, 0, 1e-12);
  EXPECT_EQ(HostMatrixEqual(m0, m1), 0);
  EXPECT_EQ(HostMatrixEqual(m1, m1), 1);
}

TEST_F(LiveHostApi, IndexOutOfRangeGivesZero) {
  int32_t d = HostDrawingActive();
  // The drawing is still empty, so even index 0 is out of range.
  EXPECT_EQ(HostGraphicAt(d, 0), 0);
  EXPECT_EQ(HostGraphicAt(d, -1), 0);
  auto g = host::testing::AddRectangle(drawing->Graphics(), 0, 0, 10, 10);
  int32_t gr = HostGraphicAt(d, g->Index());
  // The rectangle has vertices 0 to 4, which makes 5 the first index past the end.
  EXPECT_EQ(HostVertexAt(gr, 5), 0);
  EXPECT_NE(HostVertexAt(gr, 4), 0);
  ASSERT_TRUE(drawing->ActiveView());
  EXPECT_EQ(HostViewActive(), HandleTable::Instance().Of(drawing->ActiveView()));
  EXPECT_EQ(HostViewRedraw(), 1);
}

TEST_F(LiveHostApi, VertexIDStaysWhileTheVertexLives) {
  auto g = host::testing::AddRectangle(drawing->Graphics(), 0, 0, 10, 10);
  int32_t gr = HostGraphicAt(HostDrawingActive(), g->Index());
  int32_t id3 = HostVertexGetID(HostVertexAt(gr, 3));
  EXPECT_NE(HostVertexGetID(HostVertexAt(gr, 2)), id3);
  // Removing vertex 1 moves the former vertex 3 to index 2. The ID must follow the vertex, not the
  // index.
  g->Vertices().Remove(1);
  EXPECT_EQ(HostVertexGetID(HostVertexAt(gr, 2)), id3);
}

TEST_F(LiveHostApi, WorldToWorkPlaneExpressesAPointInTheMatrixFrame) {
  auto g = host::testing::AddRectangle(drawing->Graphics(), 0, 0, 10, 10);
  auto out = drawing->Graphics().AddPoint(0, 0, 0);
  int32_t d = HostDrawingActive();
  int32_t gr = HostGraphicAt(d, g->Index()), go = HostGraphicAt(d, out->Index());
  g->SetMatrix(host::Matrix4::Translation(5, 0, 0));
  // m keeps the translation after the graphic is set back to the identity on the next line.
  int32_t m = HostGraphicGetMatrix(gr);
  g->SetMatrix(host::Matrix4());
  EXPECT_EQ(HostWorldToWorkPlane(d, HostVertexAt(gr, 2), HostVertexAt(go, 0), m), 1);
  // Vertex 2 is (10, 10), and the inverse of the translation by (5, 0, 0) takes it to (5, 10).
  EXPECT_DOUBLE_EQ(out->Vertices().Point(0).x, 5);
  EXPECT_DOUBLE_EQ(out->Vertices().Point(0).y, 10);
}

TEST_F(LiveHostApi, AViewPointGoesIntoTheWorldAndThenIntoAGraphicsPlane) {
  auto view = drawing->ActiveView();
  view->SetViewMatrix(host::Matrix4::Rotation(0.4, {1, 2, 3}, {5, -1, 2}));
  auto g = host::testing::AddRectangle(drawing->Graphics(), 0, 0, 10, 10);
  g->SetMatrix(host::Matrix4::Rotation(1.1, {0, 1, 0}, {2, 0, 0}));
  auto temp = drawing->Graphics().AddPoint(3, 4, 0);
  int32_t d = HostDrawingActive();
  int32_t v = HostVertexAt(HostGraphicAt(d, temp->Index()), 0);
  int32_t m = HostGraphicGetMatrix(HostGraphicAt(d, g->Index()));
  // The same vertex is input and output, which works because the live function reads the point
  // before it writes the result. The viewport matrix goes from world to view, so its inverse
  // brings the point into the world.
  HostWorldToWorkPlane(d, v, v, HostViewportGetMatrix(HostViewActive()));
  host::Point3 world = view->ViewToWorld({3, 4, 0});
  host::Point3 p = temp->Vertices().Point(0);
  EXPECT_NEAR(p.x, world.x, 1e-12);
  EXPECT_NEAR(p.y, world.y, 1e-12);
  EXPECT_NEAR(p.z, world.z, 1e-12);
  // The vertex now holds the world point, so this second call continues from the first result; the
  // order of the two calls matters.
  HostWorldToWorkPlane(d, v, v, m);
  host::Point3 local = g->Matrix().Inverse().Apply(world);
  p = temp->Vertices().Point(0);
  EXPECT_NEAR(p.x, local.x, 1e-12);
  EXPECT_NEAR(p.y, local.y, 1e-12);
  EXPECT_NEAR(p.z, local.z, 1e-12);
}

// a and b are made after the record starts, so their IDs are not below the first new ID noted then
// and they are entered as added. The older `third` is entered as modified.
TEST_F(LiveHostApi, OneUndoRevertsARecordWithNewAndChangedGraphics) {
  auto third = host::testing::AddRectangle(drawing->Graphics(), 0, 0, 10, 10);
  third->SetProperty("Depth", 3.0);
  const std::string before = host::testing::Snapshot(*drawing);
  int32_t d = HostDrawingActive();
  std::string name = "CAM Offset";
  HostUndoRecordStart(d, name);
  EXPECT_EQ(name, "CAM Offset");
  auto a = host::testing::AddRectangle(drawing->Graphics(), 20, 0, 30, 10);
  auto b = host::testing::AddCircle(drawing->Graphics(), 0, 0, 5);
  HostUndoRecordAddGraphic(d, HostGraphicAt(d, a->Index()));
  HostUndoRecordAddGraphic(d, HostGraphicAt(d, b->Index()));
  // Entered before its vertex and its property change, while it is still in the state the undo
  // must bring back.
  HostUndoRecordAddGraphic(d, HostGraphicAt(d, third->Index()));
  third->Vertices().SetPoint(2, {12, 12, 0});
  third->SetProperty("Depth", 4.0);
  HostUndoRecordEnd(d);
  EXPECT_EQ(drawing->UndoName(), "CAM Offset");
  EXPECT_EQ(HostUndo(1), 1);
  EXPECT_EQ(host::testing::Snapshot(*drawing), before);
}

TEST_F(LiveHostApi, UndoTwoRevertsTwoRecords) {
  const std::string before = host::testing::Snapshot(*drawing);
  int32_t d = HostDrawingActive();
  for (std::string name : {"one", "two"}) {
    HostUndoRecordStart(d, name);
    auto g = host::testing::AddRectangle(drawing->Graphics(), 0, 0, 1, 1);
    HostUndoRecordAddGraphic(d, HostGraphicAt(d, g->Index()));
    HostUndoRecordEnd(d);
  }
  EXPECT_EQ(drawing->Graphics().Count(), 2);
  // The return value is the number of records undone, which could be lower than the number asked
  // for if the drawing ran out of them.
  EXPECT_EQ(HostUndo(2), 2);
  EXPECT_EQ(host::testing::Snapshot(*drawing), before);
}

TEST_F(LiveHostApi, UndoRecordNamesAreUtf8BothWays) {
  int32_t d = HostDrawingActive();
  for (std::string name : {std::string("Décalage"), std::string()}) {
    // The name is in-out, so a copy is passed and the original is kept to compare with.
    std::string passed = name;
    HostUndoRecordStart(d, passed);
    EXPECT_EQ(passed, name);
    auto g = host::testing::AddRectangle(drawing->Graphics(), 0, 0, 1, 1);
    HostUndoRecordAddGraphic(d, HostGraphicAt(d, g->Index()));
    HostUndoRecordEnd(d);
    EXPECT_EQ(drawing->UndoName(), name);
  }
}

TEST_F(LiveHostApi, RepeatedMatrixQueriesShareAHandle) {
  auto g = host::testing::AddRectangle(drawing->Graphics(), 0, 0, 1, 1);
  int32_t gr = HostGraphicAt(HostDrawingActive(), g->Index());
  int32_t m = HostGraphicGetMatrix(gr);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(HostGraphicGetMatrix(gr), m);
  g->Move(1, 0, 0);  // vertices move, the matrix stays
  g->SetMatrix(host::Matrix4::Translation(0, 0, 2));
  // A different matrix value must get a different handle, or the old handle would change its
  // meaning for whoever still holds it.
  EXPECT_NE(HostGraphicGetMatrix(gr), m);
}

// Only the error type is checked. Generation 12 rejects the handle, but the walk goes on through
// the uninstalled generations, so the error that arrives is the one of generation 80.
TEST_F(LiveHostApi, StaleAndForeignHandlesRaise) {
  auto g = host::testing::AddRectangle(drawing->Graphics(), 0, 0, 1, 1);
  int32_t gr = HostGraphicAt(HostDrawingActive(), g->Index());
  EXPECT_THROW(HostGraphicAt(gr, 0), com::ComError);  // a graphic is no drawing
  EXPECT_THROW(HostGraphicGetMatrix(999999), com::ComError);
  // gr is a live handle, but it names a graphic and not a matrix, so its kind has to be checked
  // too.
  EXPECT_THROW(HostMatrixEqual(gr, gr), com::ComError);
}

// ---------------------------------------------------------------- FormOwnWndProc

TEST(FormOwnWndProc, HelpIsSwallowedOtherMessagesPassUnchanged) {
  int calls = 0;
  intptr_t seen[4] = {};
  InstallFormOwnWndProc(
      101,
      [&](WindowHandle w, uint32_t m, intptr_t wp, intptr_t lp) -> intptr_t {
        ++calls;
        seen[0] = w, seen[1] = m, seen[2] = wp, seen[3] = lp;
        return 42;
      },
      kHelpContextOffsetForm);
  // The help message 0x53 is answered with 0 and does not reach the installed procedure, so the
  // counter stays at 0.
  EXPECT_EQ(FormOwnWndProc(101, 0x53, 1, 2), 0);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(FormOwnWndProc(101, 0x10, 7, 9), 42);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen[0], 101);
  EXPECT_EQ(seen[1], 0x10);
  EXPECT_EQ(seen[2], 7);
  EXPECT_EQ(seen[3], 9);
  EXPECT_EQ(FormHelpContext(101), 38);
  // The installed lambda holds `calls` and `seen` by reference, so it has to be removed before
  // they go out of scope.
  RestoreFormOwnWndProc(101);
}

TEST(FormOwnWndProc, TwoFormsKeepTheirOwnPreviousProcedure) {
  InstallFormOwnWndProc(
      201, [](auto...) -> intptr_t { return 1; }, kHelpContextOffsetForm);
  InstallFormOwnWndProc(
      202, [](auto...) -> intptr_t { return 2; }, kHelpContextLeadPathForm);
  // Each window handle has its own entry, so the second installation must not replace the
  // procedure of the first.
  EXPECT_EQ(FormOwnWndProc(201, 0x10, 0, 0), 1);
  EXPECT_EQ(FormOwnWndProc(202, 0x10, 0, 0), 2);
  EXPECT_EQ(FormHelpContext(202), 1);
  // Restoring hands back the procedure given at installation, which can then be called directly.
  WindowProc p1 = RestoreFormOwnWndProc(201);
  WindowProc p2 = RestoreFormOwnWndProc(202);
  ASSERT_TRUE(p1 && p2);
  EXPECT_EQ(p1(201, 0, 0, 0), 1);
  EXPECT_EQ(p2(202, 0, 0, 0), 2);
  // The first restore removed the entry: a second one gives an empty function, and the help
  // context falls back to 0.
  EXPECT_FALSE(RestoreFormOwnWndProc(201));
  EXPECT_EQ(FormHelpContext(201), 0);
}

}  // namespace
}  // namespace hostapi
