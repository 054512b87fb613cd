#pragma once
// The table of host generations behind the host API wrappers. Each generation has one
// function table per library; an empty entry is a function its library does not export.
// Only generation 12 is live; the older ones are listed as not installed. Tests swap in
// tables of their own with ScopedGenerations.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hostapi {

struct DrawingApi {
  std::function<int32_t()> WFWDrawingActive;
  std::function<int32_t(int32_t, int32_t)> WFWGraphicAt;
  std::function<int32_t(int32_t, int32_t)> WFWVertexAt;
  std::function<int32_t(int32_t, std::string&)> WFWUndoRecordStart;
  std::function<int32_t(int32_t, int32_t)> WFWUndoRecordAddGraphic;
  std::function<int32_t(int32_t)> WFWUndoRecordEnd;
  std::function<int32_t(int32_t)> WFWUndo;
  std::function<int32_t()> WFWViewRedraw;
  std::function<int32_t()> WFWViewActive;
  std::function<int32_t()> wfIsAutoAddConstraint;
};

struct DatabaseApi {
  std::function<int32_t(int32_t)> GraphicGetMatrix;
  std::function<int16_t(int32_t, int32_t)> GraphicSetMatrix;
  std::function<int16_t(int32_t, double&, double&, double&, double&)> MatrixGetPlane;
  std::function<int16_t(int32_t, int32_t)> MatrixEqual;
  std::function<int32_t(int32_t)> ViewportGetMatrix;
  std::function<int16_t(int32_t, int32_t, int32_t, int32_t)> WorldToWorkPlane;
  std::function<int32_t(int32_t)> VertexGetID;
};

struct Generation {
  int number = 0;               // 12, 11, 10, 90, 80
  std::string drawingLibrary;   // "WFAPI12.DLL" ...
  std::string databaseLibrary;  // "DBKIT12.dll" ...
  bool installed = false;
  DrawingApi drawing;
  DatabaseApi database;
};

// Newest first.
using GenerationTable = std::vector<Generation>;

// The five generations with their library labels, none installed and no functions.
GenerationTable EmptyGenerationTable();
// The live functions over the host drawing model (platform/host).
DrawingApi LiveDrawingApi();
DatabaseApi LiveDatabaseApi();
// The table in use by default: generation 12 live, the others not installed.
GenerationTable DefaultGenerationTable();

// The table the wrappers use.
const GenerationTable& CurrentGenerations();

// Puts a table in place for its lifetime and restores the previous one.
class ScopedGenerations {
 public:
  explicit ScopedGenerations(GenerationTable table);
  ~ScopedGenerations();
  ScopedGenerations(const ScopedGenerations&) = delete;
  ScopedGenerations& operator=(const ScopedGenerations&) = delete;

 private:
  GenerationTable previous_;
};

// Generations that carry VertexGetID and wfIsAutoAddConstraint.
inline bool HasNewerFunctions(int generation) {
  return generation == 12 || generation == 11 || generation == 10;
}

}  // namespace hostapi
