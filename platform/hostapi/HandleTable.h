#pragma once
// Handles of the host API: non-zero 32-bit values standing for drawings, graphics,
// vertices, views and matrices of the host drawing model. 0 means none. A drawing,
// graphic or view keeps its handle while it lives; a vertex handle names a graphic and a
// vertex index; a matrix handle holds a matrix value.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

#include "Drawing.h"

namespace hostapi {

struct VertexRef {
  std::weak_ptr<host::Graphic> graphic;
  int32_t index = 0;
};

class HandleTable {
 public:
  static HandleTable& Instance();

  int32_t Of(const std::shared_ptr<host::Drawing>& d);
  int32_t Of(const std::shared_ptr<host::Graphic>& g);
  int32_t Of(const std::shared_ptr<host::View>& v);
  int32_t OfVertex(const std::shared_ptr<host::Graphic>& g, int32_t index);
  int32_t OfMatrix(const host::Matrix4& m);

  // The object behind a handle; a handle of another kind, a stale or an unknown handle
  // raises com::ComError(E_INVALIDARG).
  std::shared_ptr<host::Drawing> Drawing(int32_t h) const;
  std::shared_ptr<host::Graphic> Graphic(int32_t h) const;
  std::shared_ptr<host::View> View(int32_t h) const;
  VertexRef Vertex(int32_t h) const;
  host::Matrix4 Matrix(int32_t h) const;
  // The live drawing behind a handle, or null for any other handle.
  std::shared_ptr<host::Drawing> FindDrawing(int32_t h) const;

 private:
  using Entry = std::variant<std::weak_ptr<host::Drawing>, std::weak_ptr<host::Graphic>,
                             std::weak_ptr<host::View>, VertexRef, host::Matrix4>;
  int32_t Add(Entry e, const void* key, int32_t index);
  const Entry& At(int32_t h, const char* kind) const;

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;  // handle h is entries_[h - 1]
  std::map<std::pair<const void*, int32_t>, int32_t> byKey_;
  // Equal matrices share one handle, so repeated queries do not grow the table.
  std::map<std::array<double, 16>, int32_t> byMatrix_;
};

// Application settings that the host API answers.
void SetAutoAddConstraint(bool on);
bool AutoAddConstraint();
// "Auto Add Constraints" as the user saved it (on when never saved), then set as above.
bool LoadAutoAddConstraint();
// Sets it and saves it for the next run; a settings file that cannot be written raises
// com::ComError with the setting left as it was.
void SaveAutoAddConstraint(bool on);

}  // namespace hostapi
