/*
 * Each Host function hands Fallback a function name, a library, a member selector and a call, and
 * Fallback walks a copy of the process-wide generation table until one call returns. The table is
 * built on first use, with the live API in its first entry, and ScopedGenerations swaps another
 * table in for its own lifetime. A mutex guards the copy and the swap, but it is not held while a
 * host function runs.
 */
#include "HostApi.h"

#include <exception>
#include <mutex>
#include <optional>
#include <string>

#include "ComError.h"
#include "Generations.h"

namespace hostapi {

namespace {

// HRESULTs of a library that cannot be loaded and of a missing export.
constexpr com::HRESULT kModuleNotFound = static_cast<com::HRESULT>(0x8007007E);
constexpr com::HRESULT kProcNotFound = static_cast<com::HRESULT>(0x8007007F);

std::mutex& TableMutex() {
  static std::mutex m;
  return m;
}
GenerationTable& Table() {
  static GenerationTable t = DefaultGenerationTable();
  return t;
}

// Selects only the library label used in error texts; the function itself comes from `pick`.
enum class Library { Drawing, Database };

// Runs `call` against each generation newest first, skipping the generations that do not
// bind the function, and answers the first result. The last failure is raised.
template <class R, class Pick, class Call>
R Fallback(const char* function, Library library, bool newerOnly, Pick pick, Call call) {
  // Walking a copy keeps the lock out of the host call: a host function that called a wrapper
  // again would otherwise lock this non-recursive mutex twice, and a swap on another thread cannot
  // change the entries in mid-walk.
  GenerationTable table;
  {
    std::lock_guard lock(TableMutex());
    table = Table();
  }
  std::optional<com::ComError> last;
  for (const Generation& g : table) {
    // Skipped without touching `last`, so a newer-only function that fails everywhere reports
    // generation 10, not 80.
    if (newerOnly && !HasNewerFunctions(g.number)) continue;
    const std::string& label = library == Library::Drawing ? g.drawingLibrary : g.databaseLibrary;
    const std::string source = label + "!" + function;
    if (!g.installed) {
      last = com::ComError(kModuleNotFound, label + " is not installed (" + function + ")", source);
      continue;
    }
    const auto& f = pick(g);
    if (!f) {
      last = com::ComError(kProcNotFound, label + " has no function " + function, source);
      continue;
    }
    try {
      return call(f);
    } catch (const com::ComError& e) {
      // Keeps the HRESULT and prefixes the text: "busy" thrown by WFWDrawingActive of generation
      // 12 becomes "WFAPI12.DLL WFWDrawingActive: busy".
      last = com::ComError(e.Hr(), label + " " + function + ": " + e.Description(), source);
    } catch (const std::exception& e) {
      // Other standard exceptions carry no HRESULT, so E_FAIL is used. Anything not derived from
      // std::exception leaves the loop at once, without trying older generations.
      last = com::ComError(com::E_FAIL, label + " " + function + ": " + e.what(), source);
    }
  }
  // `last` is still empty here only if the table has no entries or the newer-only filter skipped
  // them all.
  if (!last) last = com::ComError(kModuleNotFound, std::string("no host library has ") + function);
  throw *last;
}

// NAME serves both as message text and as the member to pick. The arguments are evaluated again
// inside the lambda on each attempt, so pass plain variables, not expressions with side effects.
#define KCAM_DRAWING(R, NAME, NEWER, ...)                                \
  Fallback<R>(                                                           \
      #NAME, Library::Drawing, NEWER,                                    \
      [](const Generation& g) -> const auto& { return g.drawing.NAME; }, \
      [&](const auto& f) { return f(__VA_ARGS__); })
#define KCAM_DATABASE(R, NAME, NEWER, ...)                                \
  Fallback<R>(                                                            \
      #NAME, Library::Database, NEWER,                                    \
      [](const Generation& g) -> const auto& { return g.database.NAME; }, \
      [&](const auto& f) { return f(__VA_ARGS__); })

}  // namespace

// Callers fill entries by position: index 0 is generation 12, 1 is 11, 4 is 80. The numbers do not
// sort by age, since 90 and 80 are older than 10.
GenerationTable EmptyGenerationTable() {
  GenerationTable t;
  for (int n : {12, 11, 10, 90, 80}) {
    Generation g;
    g.number = n;
    g.drawingLibrary = "WFAPI" + std::to_string(n) + ".DLL";
    g.databaseLibrary = "DBKIT" + std::to_string(n) + ".dll";
    t.push_back(std::move(g));
  }
  return t;
}

GenerationTable DefaultGenerationTable() {
  GenerationTable t = EmptyGenerationTable();
  t[0].installed = true;
  t[0].drawing = LiveDrawingApi();
  t[0].database = LiveDatabaseApi();
  return t;
}

const GenerationTable& CurrentGenerations() {
  return Table();
}

// Scopes must end in reverse order of creation, because each one puts back the table it found. A
// call already running keeps its own copy.
ScopedGenerations::ScopedGenerations(GenerationTable table) {
  std::lock_guard lock(TableMutex());
  previous_ = std::move(Table());
  Table() = std::move(table);
}

ScopedGenerations::~ScopedGenerations() {
  std::lock_guard lock(TableMutex());
  Table() = std::move(previous_);
}

int32_t HostDrawingActive() {
  return KCAM_DRAWING(int32_t, WFWDrawingActive, false);
}
int32_t HostGraphicAt(int32_t drawing, int32_t index) {
  return KCAM_DRAWING(int32_t, WFWGraphicAt, false, drawing, index);
}
int32_t HostVertexAt(int32_t graphic, int32_t index) {
  return KCAM_DRAWING(int32_t, WFWVertexAt, false, graphic, index);
}
int32_t HostUndoRecordStart(int32_t drawing, std::string& name) {
  // Each attempt works on its own copy; the caller's text takes what the succeeding
  // attempt left.
  std::string result;
  // If every attempt fails, Fallback throws before the assignment below and the caller's name
  // stays as passed.
  int32_t r = Fallback<int32_t>(
      "WFWUndoRecordStart", Library::Drawing, false,
      [](const Generation& g) -> const auto& { return g.drawing.WFWUndoRecordStart; },
      [&](const auto& f) {
        std::string text = name;
        int32_t v = f(drawing, text);
        result = std::move(text);
        return v;
      });
  name = std::move(result);
  return r;
}
int32_t HostUndoRecordAddGraphic(int32_t drawing, int32_t graphic) {
  return KCAM_DRAWING(int32_t, WFWUndoRecordAddGraphic, false, drawing, graphic);
}
int32_t HostUndoRecordEnd(int32_t drawing) {
  return KCAM_DRAWING(int32_t, WFWUndoRecordEnd, false, drawing);
}
int32_t HostUndo(int32_t count) {
  return KCAM_DRAWING(int32_t, WFWUndo, false, count);
}
int32_t HostViewRedraw() {
  return KCAM_DRAWING(int32_t, WFWViewRedraw, false);
}
int32_t HostViewActive() {
  return KCAM_DRAWING(int32_t, WFWViewActive, false);
}
int32_t HostIsAutoAddConstraint() {
  return KCAM_DRAWING(int32_t, wfIsAutoAddConstraint, true);
}
int32_t HostGraphicGetMatrix(int32_t graphic) {
  return KCAM_DATABASE(int32_t, GraphicGetMatrix, false, graphic);
}
int16_t HostGraphicSetMatrix(int32_t graphic, int32_t matrix) {
  return KCAM_DATABASE(int16_t, GraphicSetMatrix, false, graphic, matrix);
}
int16_t HostMatrixGetPlane(int32_t matrix, double& A, double& B, double& C, double& D) {
  return KCAM_DATABASE(int16_t, MatrixGetPlane, false, matrix, A, B, C, D);
}
int16_t HostMatrixEqual(int32_t matrix1, int32_t matrix2) {
  return KCAM_DATABASE(int16_t, MatrixEqual, false, matrix1, matrix2);
}
int32_t HostViewportGetMatrix(int32_t view) {
  return KCAM_DATABASE(int32_t, ViewportGetMatrix, false, view);
}
int16_t HostWorldToWorkPlane(int32_t drawing, int32_t vertexIn, int32_t vertexOut, int32_t matrix) {
  return KCAM_DATABASE(int16_t, WorldToWorkPlane, false, drawing, vertexIn, vertexOut, matrix);
}
int32_t HostVertexGetID(int32_t vertex) {
  return KCAM_DATABASE(int32_t, VertexGetID, true, vertex);
}

}  // namespace hostapi
